// The page's side of the bridge, as JavaScript inside the C++ functions:
// the page's script (page.js) keeps its state on Module.pigmento.
#include "host/web/page.h"

#include <emscripten.h>

#include <cstdlib>

namespace pigmento::web {

namespace {

EM_JS(double, js_now_ms, (), { return performance.now(); });

// Suspends the program until `done` runs, called either by the timer or by the page through
// Module.pigmento.wake, whichever comes first.
EM_ASYNC_JS(void, js_sleep, (double ms), {
  await new Promise(function(resolve) {
    var timer = null;
    var done = function() {
      if (timer !== null) clearTimeout(timer);
      // Once this is cleared, a wake that comes before the next sleep finds nothing to call;
      // wake_program() in main.cpp tests for that.
      Module.pigmento.wake = null;
      resolve();
    };
    Module.pigmento.wake = done;
    Module.pigmento.sleeps++;
    // Rounded up so that a fraction is not lost: 0.2 ms waits 1, not 0. Below 0 no timer is set,
    // and only a wake ends the sleep.
    if (ms >= 0) timer = setTimeout(done, Math.ceil(ms));
  });
});

EM_JS(void, js_present, (const uint8_t* rgba, int width, int height, int x, int y, int w, int h), {
  Module.pigmento.present(rgba, width, height, x, y, w, h);
});

// slice() copies the bytes out of the program's memory, so what the page gets stays the same when
// `data` is reused.
EM_JS(void, js_stdout, (const uint8_t* data, size_t count), {
  Module.pigmento.stdout(HEAPU8.slice(data, data + count));
});

EM_JS(void, js_machine_refused, (const char* why), { Module.pigmento.machineRefused(UTF8ToString(why)); });

EM_JS(void, js_run_ended, (const char* json), { Module.pigmento.runEnded(JSON.parse(UTF8ToString(json))); });

EM_JS(void, js_tone_start, (double hz, double us), { Module.pigmento.toneStart(hz, us); });
EM_JS(void, js_tone_end, (double us), { Module.pigmento.toneEnd(us); });

EM_JS(void, js_drive_changed, (), { Module.pigmento.driveChanged(); });

// A copy in the program's memory, which the caller frees.
EM_JS(char*, js_kept_machine, (), {
  var text = Module.pigmento.keptMachine();
  var size = lengthBytesUTF8(text) + 1, p = _malloc(size);
  stringToUTF8(text, p, size);
  return p;
});

}  // namespace

// Fractions of a microsecond are cut off: 12.3456 ms gives 12345.
uint64_t page_now_us() { return uint64_t(js_now_ms() * 1000.0); }
void page_sleep(double ms) { js_sleep(ms); }
void page_present(const uint8_t* rgba, int width, int height, int x, int y, int w, int h) {
  js_present(rgba, width, height, x, y, w, h);
}
void page_stdout(const uint8_t* data, size_t count) { js_stdout(data, count); }
void page_machine_refused(const char* why) { js_machine_refused(why); }
void page_run_ended(const char* json) { js_run_ended(json); }
void page_tone_start(uint32_t hz, uint64_t us) { js_tone_start(double(hz), double(us)); }
void page_tone_end(uint64_t us) { js_tone_end(double(us)); }
void page_drive_changed() { js_drive_changed(); }
std::string page_kept_machine() {
  char* text = js_kept_machine();
  // Copies the text up to its terminating zero, which has to happen before the buffer allocated in
  // js_kept_machine() is freed.
  std::string kept = text;
  std::free(text);
  return kept;
}

}  // namespace pigmento::web
