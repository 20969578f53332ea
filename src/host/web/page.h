// What the page's script does for the web host (page.cpp, with the script
// in page.js): the browser's clock, sleeping without blocking the page,
// showing a picture, and telling the page how a run went.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pigmento::web {

// The browser's monotonic clock (performance.now), in microseconds.
uint64_t page_now_us();
// Gives the page back for up to `ms` milliseconds (never, below 0, until
// page_wake): the program's stack is kept (Asyncify) while the browser
// draws and handles input. Input and requests from the page wake it early.
void page_sleep(double ms);
// A new picture (RGBA, width x height) of which the rectangle changed.
void page_present(const uint8_t* rgba, int width, int height, int x, int y, int w, int h);
// Bytes the program wrote to DOS standard output.
void page_stdout(const uint8_t* data, size_t count);
// The kept machine file cannot be read (`why`): the page keeps it aside,
// and says so; the run starts from a freshly booted PC.
void page_machine_refused(const char* why);
// A run ended; `json` describes how (main.cpp: run).
void page_run_ended(const char* json);
// The speaker: a tone of `hz` starts, or the one playing ends, at the
// program's time `us` (speaker_feed.h).
void page_tone_start(uint32_t hz, uint64_t us);
void page_tone_end(uint64_t us);
// Drive C:'s files changed (page_drive.h).
void page_drive_changed();
// The machine file the page keeps now (empty: none).
std::string page_kept_machine();

}  // namespace pigmento::web
