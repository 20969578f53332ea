// libtickit (and through it unibilium and termkey), loaded when the
// interactive colour chart starts its key decoder.
#include <tickit.h>

#include "host/libraries/loaded_library.h"

namespace {
// Nothing is opened until a forwarder below runs; its dependencies then come in with it through
// the loader.
pigmento::libraries::LoadedLibrary tickit{PIGMENTO_TICKIT_SONAME, "the colour chart's keyboard and mouse"};
}

extern "C" {

// Throws LibraryMissing when the library cannot be had, so a returned pointer is always
// libtickit's own answer.
TickitTerm* tickit_term_build(const struct TickitTermBuilder* builder) {
  PIGMENTO_LIBRARY_FUNCTION(tickit, tickit_term_build);
  return real_tickit_term_build(builder);
}

void tickit_term_unref(TickitTerm* tt) {
  PIGMENTO_LIBRARY_FUNCTION(tickit, tickit_term_unref);
  real_tickit_term_unref(tt);
}

void tickit_term_set_utf8(TickitTerm* tt, bool utf8) {
  PIGMENTO_LIBRARY_FUNCTION(tickit, tickit_term_set_utf8);
  real_tickit_term_set_utf8(tt, utf8);
}

// The bytes and length go on unchanged; nothing is buffered here.
void tickit_term_input_push_bytes(TickitTerm* tt, const char* bytes, size_t len) {
  PIGMENTO_LIBRARY_FUNCTION(tickit, tickit_term_input_push_bytes);
  real_tickit_term_input_push_bytes(tt, bytes, len);
}

int tickit_term_input_check_timeout_msec(TickitTerm* tt) {
  PIGMENTO_LIBRARY_FUNCTION(tickit, tickit_term_input_check_timeout_msec);
  return real_tickit_term_input_check_timeout_msec(tt);
}

// `fn` and `user` are handed on as they are, so libtickit calls the handler directly, without
// passing through these forwarders.
int tickit_term_bind_event(TickitTerm* tt, TickitTermEvent ev, TickitBindFlags flags, TickitTermEventFn* fn,
                           void* user) {
  PIGMENTO_LIBRARY_FUNCTION(tickit, tickit_term_bind_event);
  return real_tickit_term_bind_event(tt, ev, flags, fn, user);
}

}  // extern "C"
