/*
 * Opens the shared library at the first lookup and keeps the handle for later ones. The handle is
 * never closed, so the function pointers that forwarders keep stay valid.
 */
#include "host/libraries/loaded_library.h"

#include <dlfcn.h>

namespace pigmento::libraries {

void* LoadedLibrary::address_of(const char* name) {
  if (handle_ == nullptr) {
    // RTLD_NOW makes unresolved symbols fail here, not in a later call.
    handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      const char* reason = dlerror();
      throw LibraryMissing(std::string(needed_for_) + " needs " + soname_ + ", which cannot be loaded" +
                           (reason != nullptr ? std::string(": ") + reason : std::string()));
    }
  }
  dlerror();
  void* address = dlsym(handle_, name);
  if (address == nullptr)
    throw LibraryMissing(std::string(needed_for_) + " needs " + name + " of " + soname_ + ", which it lacks");
  return address;
}

}  // namespace pigmento::libraries
