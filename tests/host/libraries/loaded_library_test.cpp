// The optional libraries are opened at the first call of one of their
// functions: a function that is there is reached, and a library or function
// that is not gives a message that names what needs it and what is missing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/libraries/loaded_library.h"

namespace pigmento::libraries {
namespace {

TEST(LoadedLibrary, ReachesTheLibrarysFunction) {
  LoadedLibrary libc{"libc.so.6", "the test"};
  const auto length = libc.function<size_t (*)(const char*)>("strlen");
  EXPECT_EQ(length("pigmento"), 8u);
}

struct MissingCase {
  const char* soname;
  const char* function;
  const char* says;  // beside what needs it and the library's name
};

constexpr MissingCase kMissing[] = {
    {"libpigmento-none.so.0", "strlen", "cannot be loaded"},
    {"libc.so.6", "pigmento_no_such_function", "pigmento_no_such_function"},
};

TEST(LoadedLibrary, WhatIsMissingIsNamed) {
  for (const MissingCase& c : kMissing) {
    LoadedLibrary library{c.soname, "the screenshot"};
    for (int attempt = 0; attempt < 2; ++attempt) {  // still missing when asked again
      try {
        library.function<void (*)()>(c.function);
        ADD_FAILURE() << c.soname << " " << c.function << ": no error";
      } catch (const LibraryMissing& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("the screenshot needs"), std::string::npos) << what;
        EXPECT_NE(what.find(c.soname), std::string::npos) << what;
        EXPECT_NE(what.find(c.says), std::string::npos) << what;
      }
    }
  }
}

}  // namespace
}  // namespace pigmento::libraries
