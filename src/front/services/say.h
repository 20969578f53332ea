// A Linux host's message on standard error (or another descriptor): in the
// lines of message_lines, as wide as the terminal it goes to and at
// most 80 columns, with no control byte of its own.
#pragma once

#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "front/services/message_lines.h"
#include "pc/emu/write_all.h"

namespace pigmento::front {

// The width a message written to `fd` is wrapped to: the terminal's where
// it is a narrower one, else kMessageColumns.
inline int message_width(int fd) {
  winsize ws{};
  if (isatty(fd) == 1 && ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_col < kMessageColumns)
    return ws.ws_col;
  return kMessageColumns;
}

// `message` as written to `fd`: its lines, each ended by a newline.
inline std::string message_for(int fd, std::string_view message) {
  std::string text;
  for (const std::string& line : message_lines(message, message_width(fd))) text += line + "\n";
  return text;
}

inline bool say(int fd, std::string_view message) { return emu::write_all(fd, message_for(fd, message)); }

}  // namespace pigmento::front
