// Fuzz target: the terminal's answers to the colour questions. Any bytes
// must parse without fault, and a colour found, written back in the form
// Pigmento sends, is read as the same colour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/terminal/colour_query.h"

using namespace pigmento::terminal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const ColourAnswers answers = parse_answers(bytes);
  answers_complete(bytes);
  for (int i = 0; i < 16; ++i) {
    if (!answers.colour[i]) continue;
    // Set in the form Pigmento sends, with 8-bit channels: read back alike.
    std::string again = osc_set_colour(i, *answers.colour[i]);
    if (parse_answers(again).colour[i] != answers.colour[i]) std::abort();
  }
  return 0;
}
