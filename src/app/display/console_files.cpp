// Text file output through DOS handles, with an I/O result after each
// operation. DOS error numbers are kept as DOS gives them (2 file not found,
// 3 path not found, 4 too many open files, 5 access denied, 15 invalid
// drive ...); where the text-file run-time has numbers of its own, those are
// used: a write that DOS takes only partly is a full disk (101), an
// operation on no open file is 103, and the critical errors 19-31 that DOS
// passes on as extended errors become 150-162 (150 write-protected disk,
// 152 drive not ready, ...).
#include "app/display/console.h"
#include "app/display/console_state.h"
#include "pc/pc.h"

namespace app {

namespace {

constexpr uint8_t DiskFull = 101;
constexpr uint8_t FileNotOpen = 103;
constexpr uint16_t FirstCriticalError = 19;  // DOS: write-protected disk
constexpr uint16_t LastCriticalError = 31;   // DOS: general failure
constexpr uint8_t FirstCriticalResult = 150;

constexpr uint16_t FailedByHandler = 83;  // the critical-error handler failed the call

// After a failed critical error DOS says only 83; its extended error names
// the critical error itself (21 drive not ready, ...).
uint16_t extended_error() {
  pc::Regs r;
  r.ax = 0x5900;  // INT 21h AH=59h, BX=0: extended error -> AX
  r.bx = 0;
  pc::interrupt(pc::Vector::Dos, r);
  return r.ax;
}

uint8_t result_of_dos_error(uint16_t error) {
  if (error == FailedByHandler) error = extended_error();
  if (error >= FirstCriticalError && error <= LastCriticalError)
    return uint8_t(error - FirstCriticalError + FirstCriticalResult);
  return uint8_t(error);
}

void close_open_handle(uint16_t& error) {
  pc::Regs r;
  r.ax = 0x3E00;  // INT 21h AH=3Eh: close handle BX
  r.bx = console_state.file_handle;
  pc::interrupt(pc::Vector::Dos, r);
  console_state.file_open = false;
  error = r.carry() ? r.ax : 0;
}

// Leaves `result` as the I/O result unless an earlier one is still unread:
// the first failure of a sequence is the one reported. A fatal failure ends
// the program here, with the file closed (what was written stays).
void finish(uint8_t result, OnError on_error, FaultSite site) {
  if (result == 0) return;
  if (on_error == OnError::Fatal) {
    if (console_state.file_open) {
      uint16_t ignored;
      close_open_handle(ignored);
    }
    runtime_error(result, uint16_t(site));
  }
  if (console_state.io_result == 0) console_state.io_result = result;
}

void write_bytes(const uint8_t* bytes, uint16_t count, OnError on_error, FaultSite site) {
  if (!console_state.file_open) return finish(FileNotOpen, on_error, site);
  if (count == 0) return;
  pc::Regs r;
  r.ax = 0x4000;  // INT 21h AH=40h: write CX bytes from DS:DX to handle BX
  r.bx = console_state.file_handle;
  r.cx = count;
  pc::interrupt(pc::Vector::Dos, r,
                pc::Buffer{const_cast<uint8_t*>(bytes), count, pc::BufferReg::DX});
  if (r.carry()) return finish(result_of_dos_error(r.ax), on_error, site);
  if (r.ax < count) finish(DiskFull, on_error, site);
}

}  // namespace

void create_text_file(const Text& name, OnError on_error) {
  // A file still open from before is closed first: one file at a time.
  if (console_state.file_open) {
    uint16_t ignored;
    close_open_handle(ignored);
  }
  uint8_t path[256];  // the name as DOS takes it, ended by a zero byte
  for (uint8_t i = 0; i < name.length; ++i) path[i] = name.bytes[i];
  path[name.length] = 0;
  pc::Regs r;
  r.ax = 0x3C00;  // INT 21h AH=3Ch: create or truncate DS:DX, CX attributes
  r.cx = 0;
  pc::interrupt(pc::Vector::Dos, r,
                pc::Buffer{path, uint16_t(name.length + 1), pc::BufferReg::DX});
  if (r.carry()) return finish(result_of_dos_error(r.ax), on_error, FaultSite::CreateFile);
  console_state.file_open = true;
  console_state.file_handle = r.ax;
}

void file_write_text(const Text& text, OnError on_error) {
  write_bytes(text.bytes, text.length, on_error, FaultSite::WriteText);
}

void file_write_line(OnError on_error) {
  static constexpr uint8_t line_end[2] = {13, 10};
  write_bytes(line_end, 2, on_error, FaultSite::WriteLineEnd);
}

void close_file(OnError on_error) {
  if (!console_state.file_open) return finish(FileNotOpen, on_error, FaultSite::CloseFile);
  uint16_t error;
  close_open_handle(error);
  finish(result_of_dos_error(error), on_error, FaultSite::CloseFile);
}

uint8_t io_result() {
  const uint8_t result = console_state.io_result;
  console_state.io_result = 0;
  return result;
}

}  // namespace app
