// The DOS command tail a host gives the program, built from the words of a
// command line the one way every host does it.
//
// The policy: the parameters are joined with single blanks; each is read as
// UTF-8 (strictly: no overlong forms, surrogates or cut sequences) and each
// character becomes its code page 437 byte. Control characters (LF, Esc,
// Tab ...) and DEL stand for themselves: the program splits the tail into
// words at every byte of 32 or below, so they separate words as a blank
// does. A carriage return ends a DOS command tail, so it may only be the
// tail's last byte (a line of a settings file run by sh ends its last word
// in one); with anything after it the tail is refused rather than cut
// without a word. A tail is refused too when a character has no code page
// 437 byte or the tail is longer than DOS takes (126 bytes). The host then
// writes "pigmento: " + the error on standard error (the parameter's bytes
// escaped, so that no terminal acts on them) and exits with
// kRefusedTailStatus, before anything else is done.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pigmento::front {

// The longest DOS command tail (the PSP holds 127 bytes with the 0Dh).
inline constexpr size_t kMaxCommandTail = 126;
// A host's exit status when it refuses the parameters: as for a bad option.
inline constexpr int kRefusedTailStatus = 2;

struct CommandTail {
  std::string bytes;  // code page 437
  std::string error;  // non-empty: refused, and why (one line, escaped)
  bool refused() const { return !error.empty(); }
};
CommandTail command_tail(const std::vector<std::string>& parameters);

// Whether the program will find parameters in the tail: it splits words at
// every byte of 32 or below, so blanks and a batch line's carriage return
// alone give none (and the colour chart opens).
bool tail_has_parameters(const std::string& tail);

}  // namespace pigmento::front
