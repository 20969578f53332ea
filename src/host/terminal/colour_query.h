// Asking the terminal which colours it shows: its 16 ANSI colours (OSC 4)
// and its default foreground and background (OSC 10/11). The questions end
// with a device-attributes request that every terminal answers, so the
// answers are read up to that reply and a terminal that answers no colour
// question leaves nothing behind in the input.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/terminal/escapes.h"

namespace pigmento::terminal {

struct ColourQuestions {
  bool colour[16] = {};  // by ANSI index
  bool foreground = false, background = false;
  bool any() const;
};

struct ColourAnswers {
  std::optional<Rgb> colour[16];  // by ANSI index
  std::optional<Rgb> foreground, background;
};

// The bytes that ask the questions, ending in the device-attributes request;
// empty when there is nothing to ask.
std::string question_bytes(const ColourQuestions& questions);

// Whether `replies` hold the device-attributes answer (CSI ? ... c) that
// comes after every other answer.
bool answers_complete(std::string_view replies);

// The answers in `replies`: OSC 4;n;COLOUR, OSC 10;COLOUR and OSC 11;COLOUR,
// ended by BEL, ST or a lone ESC; an answer without its colour index (tmux
// 3.3 gives some so) says nothing. Anything else is passed over.
ColourAnswers parse_answers(std::string_view replies);

// An X11 colour "rgb:r/g/b" of 1 to 4 hex digits a channel, scaled to 8 bits.
std::optional<Rgb> parse_rgb_colour(std::string_view text);

}  // namespace pigmento::terminal
