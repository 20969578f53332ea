// A shared library that the program opens at the first call of one of its
// functions rather than at start: libpng and FreeType serve only the headless
// host's screenshot, libtickit (with unibilium and termkey) only the
// interactive terminal, so a command-line run never pays for loading them.
//
// The library's own names are defined beside this (png.cpp, freetype.cpp,
// tickit.cpp) as forwarders to the function looked up here, so that the code
// calling them stays as it is written against the library's header.
#pragma once

#include <stdexcept>
#include <string>

namespace pigmento::libraries {

// The library could not be opened or lacks a function: what it is needed for,
// its name and the loader's reason.
class LibraryMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LoadedLibrary {
 public:
  // `soname`: the name the loader finds it by (libpng16.so.16); `needed_for`:
  // what of Pigmento needs it, for the message when it is missing.
  constexpr LoadedLibrary(const char* soname, const char* needed_for) : soname_(soname), needed_for_(needed_for) {}

  // The library's function `name` as a pointer of type F; throws
  // LibraryMissing when the library or the function cannot be had.
  template <typename F>
  F function(const char* name) {
    return reinterpret_cast<F>(address_of(name));
  }

 private:
  void* address_of(const char* name);

  const char* soname_;
  const char* needed_for_;
  void* handle_ = nullptr;
};

}  // namespace pigmento::libraries

// Inside a forwarder: the library's own function of the same name, looked up
// once.
#define PIGMENTO_LIBRARY_FUNCTION(library, name) \
  static const auto real_##name = (library).function<decltype(&::name)>(#name)
