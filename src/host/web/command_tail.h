// The DOS command tail from the page's command-line field: its text (UTF-8)
// as code page 437, at most 126 bytes, no carriage return (it would end the
// tail). Empty `error` when the text can be given.
#pragma once

#include <string>

namespace pigmento::web {

std::string command_tail(const std::string& text, std::string* error);

}  // namespace pigmento::web
