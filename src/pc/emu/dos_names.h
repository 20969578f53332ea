// One part of a DOS name (a directory or file name between backslashes) as
// the drive on the host takes it. DOS's rules for the characters hold; the
// length and the case are kept, so that a file is named on the host as it
// was written. On the host side names are UTF-8: each code page 437 byte
// stands for its character.
#pragma once

#include <string>

namespace emu::dos {

// Checks a part as DOS does (no blanks, control codes or reserved
// characters, at most one dot, a base name before it) and gives it in `out`
// without a trailing dot ("X." names "X"). False when DOS refuses it.
bool dos_name_part(const std::string& part, std::string& out);

// DOS's upper-case form of a part, as it keeps the current directory.
std::string upper_case(const std::string& part);

// The device a part names (CON, NUL, PRN, ... in any case, whatever its
// extension), or nullptr.
const char* device_name(const std::string& part);

// The host name of a part: its code page 437 characters in UTF-8. False
// when that is longer than a host name may be.
bool host_name(const std::string& part, std::string& out);

// Whether a host entry's name is `wanted` (a host name) without regard to
// case: each letter of code page 437 (ASCII, Latin-1 and Greek ones) matches
// its other case. A name that is not UTF-8 matches nothing.
bool same_name(const std::string& entry, const std::string& wanted);

}  // namespace emu::dos
