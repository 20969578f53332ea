// A machine bound to the seam, service calls in one line, and a host that
// records what the machine tells it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/emu/machine.h"
#include "pc/pc.h"

namespace emu_test {

struct RecordingHost : emu::MachineHost {
  int empty_checks = 0;
  std::vector<bool> repeated;
  int pointer_reads = 0;
  int advances = 0;
  int retraces = 0;
  int default_palette_loads = 0;
  std::vector<uint8_t> written;
  std::function<void(emu::Machine&)> on_empty;

  void keyboard_empty(emu::Machine& m, bool rep) override {
    ++empty_checks;
    repeated.push_back(rep);
    if (on_empty) on_empty(m);
  }
  void pointer_read(emu::Machine&) override { ++pointer_reads; }
  void time_advanced(emu::Machine&) override { ++advances; }
  void vertical_retrace(emu::Machine&) override { ++retraces; }
  void default_palette_loaded(emu::Machine&) override { ++default_palette_loads; }
  void stdout_written(emu::Machine&, const uint8_t* data, size_t count) override {
    written.insert(written.end(), data, data + count);
  }
};

class MachineTest : public ::testing::Test {
 protected:
  void start(const emu::MachineConfig& config = {}) {
    emu::bind_machine(nullptr);
    machine_ = std::make_unique<emu::Machine>(config);
    emu::bind_machine(machine_.get());
  }
  void SetUp() override { start(); }
  void TearDown() override { emu::bind_machine(nullptr); }

  emu::Machine& m() { return *machine_; }

  static pc::Regs call(pc::Vector v, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0,
                       pc::Buffer buffer = {}) {
    pc::Regs r;
    r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx;
    pc::interrupt(v, r, buffer);
    return r;
  }
  static pc::Regs video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, pc::Buffer b = {}) {
    return call(pc::Vector::Video, ax, bx, cx, dx, b);
  }
  static pc::Regs dos(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, pc::Buffer b = {}) {
    return call(pc::Vector::Dos, ax, bx, cx, dx, b);
  }
  // DOS string output of `text` (a "$" is added).
  static void dos_print(const std::string& text) {
    std::string t = text + "$";
    dos(0x0900, 0, 0, 0, pc::Buffer{t.data(), uint16_t(t.size()), pc::BufferReg::DX});
  }
  // DOS file calls: INT 21h with the ASCIIZ name at DS:DX; a write of
  // `bytes` and a read of up to `count` (what was read, or "<error N>").
  static pc::Regs named(uint16_t ax, const std::string& name, uint16_t cx = 0) {
    std::string z = name + '\0';
    return dos(ax, 0, cx, 0, pc::Buffer{z.data(), uint16_t(z.size()), pc::BufferReg::DX});
  }
  static pc::Regs write(uint16_t handle, const std::string& bytes) {
    std::string copy = bytes;
    return dos(0x4000, handle, uint16_t(copy.size()), 0, pc::Buffer{copy.data(), uint16_t(copy.size()), pc::BufferReg::DX});
  }
  static std::string read(uint16_t handle, uint16_t count) {
    std::string buffer(count, '\0');
    const pc::Regs r = dos(0x3F00, handle, count, 0, pc::Buffer{buffer.data(), count, pc::BufferReg::DX});
    return r.carry() ? "<error " + std::to_string(r.ax) + ">" : buffer.substr(0, r.ax);
  }

  // Text memory cell (1-based column and row).
  uint8_t char_at(int column, int row) const { return machine_->text_memory()[((row - 1) * 80 + column - 1) * 2]; }
  uint8_t attr_at(int column, int row) const {
    return machine_->text_memory()[((row - 1) * 80 + column - 1) * 2 + 1];
  }
  std::string row_text(int row, int columns = 80) const {
    std::string s;
    for (int c = 1; c <= columns; ++c) s += char(char_at(c, row));
    return s;
  }

  std::unique_ptr<emu::Machine> machine_;
};

}  // namespace emu_test
