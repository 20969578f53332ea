// The files a run writes for its caller (report, screenshot): a file is
// either wholly the new one or left as it was; nothing this run did not
// create is ever removed.
#pragma once

#include <string>
#include <string_view>

namespace pigmento::headless {

// Writes `bytes` to `path`. A regular file (or none yet) is written as a
// temporary file beside it, then renamed over it, keeping an existing
// file's permissions; a symbolic link is followed to the file it names.
// Anything else (/dev/stdout, a FIFO, a terminal) is written in place, as
// the caller asked. False with the reason in *error when it cannot.
bool write_output_file(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace pigmento::headless
