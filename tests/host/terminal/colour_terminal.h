// A terminal for the colour tests: a pseudo-terminal whose far end is
// libvterm, with the palette and default colours an xterm keeps (OSC 4,
// 104, 10, 11, 110, 111, set and asked), a theme of its own, and the
// device-attributes answer libvterm gives. Programs run in it as in a
// real terminal: it is their controlling terminal, in the foreground.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/terminal/escapes.h"

namespace pigmento::terminal::testing {

class ColourTerminal {
 public:
  struct Colours {
    Rgb palette[16];
    Rgb foreground, background;
    friend bool operator==(const Colours&, const Colours&) = default;
  };

  explicit ColourTerminal(const Colours& theme) : theme_(theme), shown_(theme) {
    winsize ws{24, 80, 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
    fcntl(master_, F_SETFL, O_NONBLOCK);
    vt_ = vterm_new(24, 80);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &ColourTerminal::on_output, this);
    static const VTermParserCallbacks fallbacks = {nullptr, nullptr, nullptr, nullptr,
                                                   &ColourTerminal::on_osc, nullptr, nullptr};
    VTermScreen* screen = vterm_obtain_screen(vt_);
    vterm_screen_set_unrecognised_fallbacks(screen, &fallbacks, this);
    vterm_screen_reset(screen, 1);
  }
  ~ColourTerminal() {
    if (vt_ != nullptr) vterm_free(vt_);
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  ColourTerminal(const ColourTerminal&) = delete;
  ColourTerminal& operator=(const ColourTerminal&) = delete;

  bool ok() const { return vt_ != nullptr; }
  // A terminal that answers nothing at all (a serial line with no terminal
  // at its end, a terminal that drops every question).
  void answer_nothing() { mute_ = true; }
  // A terminal that answers for its palette but not for its default
  // colours (rxvt-unicode started with -fg and -bg).
  void answer_no_default_colours() { no_defaults_ = true; }
  // The device's name: "/dev/pts/7".
  std::string device() const { return ttyname(slave_); }
  const Colours& shown() const { return shown_; }
  const Colours& theme() const { return theme_; }
  // Everything the programs wrote to it.
  const std::string& output() const { return output_; }

  // Runs `argv` with this terminal as its controlling terminal and all three
  // standard streams, answering what it asks, until it ends and its output
  // is read; its exit status (-1: it did not end normally, as one that
  // hung and was ended after two minutes).
  int run(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    return run(argv, environment, [](const ColourTerminal&) { return std::string(); });
  }
  // The same, with `typist` asked after each read what the user types now
  // (keys as the terminal sends them; empty: nothing).
  int run(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
          const std::function<std::string(const ColourTerminal&)>& typist) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(master_);
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      for (int fd = 0; fd < 3; ++fd) dup2(slave_, fd);
      for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
      alarm(120);  // a run that hangs ends and fails its case rather than the whole suite
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    int status = -1;
    bool ended = false;
    while (!ended || pump(0)) {
      if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
      if (!ended && pump(20)) send(typist(*this));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A cell of the screen, 0-based: its character and colours.
  struct ScreenCell {
    char32_t glyph = 0;
    Rgb fg, bg;
  };
  ScreenCell cell(int row, int column) const {
    VTermScreen* screen = vterm_obtain_screen(vt_);
    VTermScreenCell c{};
    vterm_screen_get_cell(screen, VTermPos{row, column}, &c);
    vterm_screen_convert_color_to_rgb(screen, &c.fg);
    vterm_screen_convert_color_to_rgb(screen, &c.bg);
    return {c.chars[0], Rgb{c.fg.rgb.red, c.fg.rgb.green, c.fg.rgb.blue}, Rgb{c.bg.rgb.red, c.bg.rgb.green, c.bg.rgb.blue}};
  }
  // The screen's text, rows ended by newlines (ASCII; anything else a dot).
  std::string text() const {
    std::string out;
    for (int row = 0; row < 24; ++row) {
      for (int column = 0; column < 80; ++column) {
        const char32_t g = cell(row, column).glyph;
        out.push_back(g == 0 ? ' ' : g < 0x80 ? char(g) : '.');
      }
      out.push_back('\n');
    }
    return out;
  }

 private:
  void send(const std::string& out) {
    for (size_t done = 0; done < out.size();) {
      const ssize_t w = write(master_, out.data() + done, out.size() - done);
      if (w > 0) done += size_t(w);
      else poll(nullptr, 0, 1);
    }
  }

  // Reads what is there (waiting up to timeout_ms), feeds it to the
  // terminal, sends its answers; whether anything came.
  bool pump(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, size_t(n));
    vterm_input_write(vt_, buffer, size_t(n));
    if (mute_) answers_.clear();
    if (!answers_.empty()) {
      const std::string out = std::move(answers_);
      answers_.clear();
      send(out);
    }
    return true;
  }

  static void on_output(const char* bytes, size_t len, void* self) {
    static_cast<ColourTerminal*>(self)->answers_.append(bytes, len);
  }

  static std::string x11(Rgb c) {
    char text[32];
    std::snprintf(text, sizeof text, "rgb:%04x/%04x/%04x", c.r * 257, c.g * 257, c.b * 257);
    return text;
  }
  static std::optional<Rgb> parse(const std::string& colour) {
    unsigned r, g, b;
    if (std::sscanf(colour.c_str(), "rgb:%2x/%2x/%2x", &r, &g, &b) != 3) return std::nullopt;
    return Rgb{uint8_t(r), uint8_t(g), uint8_t(b)};
  }

  static int on_osc(const char* command, size_t length, void* self) {
    static_cast<ColourTerminal*>(self)->osc(std::string(command, length));
    return 1;
  }
  void osc(const std::string& text) {
    const size_t semicolon = text.find(';');
    const int code = std::atoi(text.substr(0, semicolon).c_str());
    const std::string rest = semicolon == std::string::npos ? "" : text.substr(semicolon + 1);
    if (code == 4) {
      // index;colour pairs
      for (size_t at = 0; at < rest.size();) {
        const size_t a = rest.find(';', at);
        if (a == std::string::npos) break;
        size_t b = rest.find(';', a + 1);
        if (b == std::string::npos) b = rest.size();
        const int index = std::atoi(rest.substr(at, a - at).c_str());
        const std::string colour = rest.substr(a + 1, b - a - 1);
        if (index >= 0 && index < 16) {
          if (colour == "?") answers_ += "\x1b]4;" + std::to_string(index) + ";" + x11(shown_.palette[index]) + "\x1b\\";
          else if (auto c = parse(colour)) shown_.palette[index] = *c;
        }
        at = b + 1;
      }
    } else if (code == 104) {
      if (rest.empty()) {
        for (int i = 0; i < 16; ++i) shown_.palette[i] = theme_.palette[i];
      } else {
        for (size_t at = 0; at <= rest.size();) {
          size_t b = rest.find(';', at);
          if (b == std::string::npos) b = rest.size();
          const int index = std::atoi(rest.substr(at, b - at).c_str());
          if (index >= 0 && index < 16) shown_.palette[index] = theme_.palette[index];
          at = b + 1;
        }
      }
    } else if (code == 10 || code == 11) {
      Rgb& colour = code == 10 ? shown_.foreground : shown_.background;
      if (rest == "?") {
        if (!no_defaults_) answers_ += "\x1b]" + std::to_string(code) + ";" + x11(colour) + "\x1b\\";
      }
      else if (auto c = parse(rest)) colour = *c;
    } else if (code == 110) {
      shown_.foreground = theme_.foreground;
    } else if (code == 111) {
      shown_.background = theme_.background;
    }
  }

  Colours theme_, shown_;
  bool mute_ = false, no_defaults_ = false;
  int master_ = -1, slave_ = -1;
  VTerm* vt_ = nullptr;
  std::string answers_, output_;
};

}  // namespace pigmento::terminal::testing
