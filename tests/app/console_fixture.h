// A fresh emulated PC bound to the program's seam, with the console layer
// started on it, for tests that call the program's procedures in-process.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/bytes.h"
#include "app/display/console.h"
#include "app/display/console_state.h"
#include "app/startup/app_state.h"
#include "pc/emu/machine.h"

namespace apptest {

// Runs `body` and returns the exit status it ended the program with, or -1
// when it returned.
inline int exit_status_of(const std::function<void()>& body) {
  try {
    body();
  } catch (const emu::ProgramEnded& ended) {
    return ended.status;
  }
  return -1;
}

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { boot(emu::MachineConfig{}); }
  void TearDown() override { emu::bind_machine(nullptr); }

  // A new machine with `config`, the command tail, both program records
  // cleared and the console layer started.
  void boot(const emu::MachineConfig& config, const std::string& tail = "") {
    emu::bind_machine(nullptr);
    machine_ = std::make_unique<emu::Machine>(config);
    machine_->set_command_tail(tail);
    emu::bind_machine(machine_.get());
    app::clear_bytes(&app::app_state, sizeof app::app_state);
    app::reset_console_state();
    app::start_console();
  }

  emu::Machine& machine() { return *machine_; }

  // Text memory cells, 1-based column and row of an 80-column screen.
  uint8_t char_at(int column, int row) const {
    return machine_->text_memory()[((row - 1) * 80 + column - 1) * 2];
  }
  uint8_t attr_at(int column, int row) const {
    return machine_->text_memory()[((row - 1) * 80 + column - 1) * 2 + 1];
  }
  std::string row_text(int row, int from = 1, int to = 80) const {
    std::string s;
    for (int c = from; c <= to; ++c) s += char(char_at(c, row));
    return s;
  }
  // Fills every cell of the visible screen with `ch` in `attribute`, so
  // that what a test writes or clears stands out.
  void paint_screen(uint8_t ch, uint8_t attribute, int rows) {
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= 80; ++c) {
        machine_->poke(0xB800, uint16_t(((r - 1) * 80 + c - 1) * 2), ch);
        machine_->poke(0xB800, uint16_t(((r - 1) * 80 + c - 1) * 2 + 1), attribute);
      }
  }
  std::pair<int, int> cursor() const { return machine_->cursor(); }
  std::string stdout_text() const {
    const auto& bytes = machine_->stdout_bytes();
    return std::string(bytes.begin(), bytes.end());
  }

 private:
  std::unique_ptr<emu::Machine> machine_;
};

inline app::Text text(const std::string& s) {
  app::Text t;
  t.assign(s.data(), s.size());
  return t;
}

inline std::string str(const app::Text& t) { return std::string(reinterpret_cast<const char*>(t.bytes), t.length); }

}  // namespace apptest
