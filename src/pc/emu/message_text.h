// Bytes from outside (a file's text, a name from a script) as they may be
// shown in a one-line message on a terminal: nothing in them can move the
// cursor, change colours or break the line, and a long run is cut short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace emu {

// Printable UTF-8 stays as it is; control characters, DEL, bytes that are
// not UTF-8 and the C1 controls become \xNN (a backslash is doubled). More
// than `max_bytes` of the result ends in "...".
std::string message_text(std::string_view bytes, size_t max_bytes = 60);

// A whole message made safe for a terminal by the same rule, with
// nothing cut and backslashes kept (a DOS path's, or a \xNN that
// message_text wrote for a quoted part): what every host's message goes
// out through.
std::string control_bytes_escaped(std::string_view message);

}  // namespace emu
