// What DOS does on a break and on a critical error: where it senses a
// break, what it echoes, and how the program's handler code, or the
// shell's handler, decides the end.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "emu_fixture.h"
#include "pc/emu/machine_file.h"

namespace emu_test {
namespace {

namespace fs = std::filesystem;

const std::vector<uint8_t> Iret = {0xCF};

class DosHandlers : public MachineTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/emu-handlers-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    disk_ = pattern;
    boot({});
  }
  void TearDown() override {
    MachineTest::TearDown();
    fs::remove_all(disk_);
  }
  void boot(emu::MachineConfig c) {
    c.disk = disk_.string();
    c.cursor_column = 1;
    c.cursor_row = 1;
    start(c);
  }
  // INT 21h AH=25h with the handler's code at DS:DX.
  static void set_handler(uint8_t vector, std::vector<uint8_t> code) {
    dos(uint16_t(0x2500 | vector), 0, 0, 0, pc::Buffer{code.data(), uint16_t(code.size()), pc::BufferReg::DX});
  }
  // -1 when the call came back, else the exit status it ended the program with.
  static int status_of(const std::function<void()>& body) {
    try {
      body();
    } catch (const emu::ProgramEnded& ended) {
      return ended.status;
    }
    return -1;
  }
  static pc::Regs create(const std::string& name) {
    std::string z = name + '\0';
    return dos(0x3C00, 0, 0, 0, pc::Buffer{z.data(), uint16_t(z.size()), pc::BufferReg::DX});
  }

  fs::path disk_;
};

// DOS looks for a break on entry to its console functions whatever BREAK
// says, and to the others only with BREAK ON; never in 06h/07h or the
// BREAK switch itself. A break is its own Ctrl-Break flag or a ^C word
// first in the keyboard buffer, which it takes out; other words stay.
TEST_F(DosHandlers, WhereDosSensesABreak) {
  struct Case {
    const char* what;
    bool break_on;
    uint16_t ax;          // the function called
    bool ctrl_break;      // Ctrl-Break pressed (else a word in the buffer)
    uint16_t word;
    bool ends;
  } const cases[] = {
      {"string output, BREAK OFF", false, 0x0900, true, 0, true},
      {"character output, BREAK OFF", false, 0x0241, true, 0, true},
      {"input status, BREAK OFF", false, 0x0B00, true, 0, true},
      {"clock read, BREAK OFF", false, 0x2C00, true, 0, false},
      {"clock read, BREAK ON", true, 0x2C00, true, 0, true},
      {"the BREAK query itself", true, 0x3300, true, 0, false},
      {"Ctrl-C first in the buffer", false, 0x0900, false, 0x2E03, true},
      {"Ctrl-2 first in the buffer", false, 0x0900, false, 0x0300, true},
      {"a letter first in the buffer", false, 0x0900, false, 0x1E61, false},
  };
  for (const Case& c : cases) {
    boot({});
    dos(0x3301, 0, 0, c.break_on ? 1 : 0);
    if (c.ctrl_break) m().press_ctrl_break();
    else m().push_key(c.word);
    std::string text = "x$";
    const int status = status_of([&] {
      if (c.ax == 0x0900) dos(0x0900, 0, 0, 0, pc::Buffer{text.data(), uint16_t(text.size()), pc::BufferReg::DX});
      else dos(c.ax, 0, 0, uint16_t(c.ax & 0xFF));
    });
    EXPECT_EQ(status, c.ends ? 0 : -1) << c.what << ": the shell's handler ends the program, status 0";
    EXPECT_EQ(row_text(1, 2) == "^C", c.ends) << c.what << ": DOS echoes the break";
    if (!c.ctrl_break) { EXPECT_EQ(m().keyboard_buffer_empty(), c.ends) << c.what; }
  }
}

// The program's Ctrl-C handler decides: IRET, RETF with the carry clear,
// or RETF 2 go on with the call (which then does its work); RETF with the
// carry set ends the program. DOS echoes ^C first in every case.
TEST_F(DosHandlers, TheProgramsCtrlCHandlerDecides) {
  struct Case {
    const char* what;
    std::vector<uint8_t> code;
    bool goes_on;
  } const cases[] = {
      {"IRET", {0xCF}, true},
      {"STC; IRET (the pushed flags come back)", {0xF9, 0xCF}, true},
      {"CLC; RETF", {0xF8, 0xCB}, true},
      {"STC; RETF", {0xF9, 0xCB}, false},
      {"STC; RETF 2", {0xF9, 0xCA, 0x02, 0x00}, true},
  };
  for (const Case& c : cases) {
    boot({});
    set_handler(0x23, c.code);
    m().press_ctrl_break();
    const int status = status_of([] { dos_print("AB"); });
    EXPECT_EQ(status, c.goes_on ? -1 : 0) << c.what;
    EXPECT_EQ(row_text(1, 2), "^C") << c.what;
    if (c.goes_on) { EXPECT_EQ(row_text(2, 2), "AB") << c.what << ": the call is carried out after the echo"; }
  }
  // Code this machine does not run is an error of the machine, not a guess.
  boot({});
  set_handler(0x23, {0x50, 0xCF});  // PUSH AX; IRET
  m().press_ctrl_break();
  EXPECT_THROW(dos_print("AB"), std::runtime_error);
}

// A Ctrl-Break that no call sensed (BREAK OFF, no console call) is still
// DOS's when the program ends: the machine file keeps it, and the next
// program's first call that looks for a break (BREAK ON) takes it, with
// the shell's handler, as the next line of a batch file does.
TEST_F(DosHandlers, ABreakNotSensedOutlivesTheProgram) {
  dos(0x3301, 0, 0, 0);
  set_handler(0x23, Iret);
  m().press_ctrl_break();
  dos(0x2C00);
  dos(0x3301, 0, 0, 1);  // BREAK back ON: AX=3301h never senses one
  EXPECT_EQ(status_of([] { dos(0x4C00); }), 0);
  const emu::MachineConfig left = m().snapshot();
  EXPECT_TRUE(left.break_pending);
  const emu::MachineConfig read_back = emu::parse_machine_file(emu::machine_file_json(left).dump(), "m.json");
  EXPECT_TRUE(read_back.break_pending) << "the machine file keeps it";
  EXPECT_FALSE(emu::parse_machine_file("{}", "m.json").break_pending);

  start(read_back);
  EXPECT_EQ(status_of([] { dos(0x3000); }), 0) << "the next program ends at its first call";
  EXPECT_FALSE(m().snapshot().break_pending);

  // Sensed by the program (input status, its handler going on), it is gone.
  start(left);
  dos(0x3301, 0, 0, 0);
  set_handler(0x23, Iret);
  EXPECT_EQ(dos(0x0B00).al(), 0x00) << "no keystroke waits";
  EXPECT_FALSE(m().snapshot().break_pending);
  m().push_key(0x1E61);
  EXPECT_EQ(dos(0x0B00).al(), 0xFF) << "a keystroke waits, and stays";
  EXPECT_FALSE(m().keyboard_buffer_empty());
}

// The program's handler is given back at its end, as DOS does from the PSP.
TEST_F(DosHandlers, HandlersEndWithTheProgram) {
  set_handler(0x23, Iret);
  EXPECT_EQ(status_of([] { dos(0x4C05); }), 5);
  m().press_ctrl_break();
  EXPECT_EQ(status_of([] { dos_print("AB"); }), 0) << "the shell's handler again";
}

// A file made on a drive with no disk: DOS asks the critical-error handler.
// The program's answer "fail" gives error 83 with the extended error 21
// (drive not ready); "abort" ends the program; "ignore", not offered, fails.
TEST_F(DosHandlers, ACriticalErrorGoesToTheProgramsHandler) {
  struct Case {
    uint8_t answer;
    int status;  // -1: the call came back failed
  } const cases[] = {{3, -1}, {0, -1}, {2, 0}};
  for (const Case& c : cases) {
    emu::MachineConfig config;
    config.empty_drives = "A";
    boot(config);
    set_handler(0x24, {0xB0, c.answer, 0xCF});  // MOV AL, answer; IRET
    pc::Regs r;
    EXPECT_EQ(status_of([&] { r = create("A:\\SET.BAT"); }), c.status) << int(c.answer);
    if (c.status >= 0) continue;
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, 83);
    EXPECT_EQ(dos(0x5900).ax, 21) << "the extended error names the critical error";
    EXPECT_EQ(row_text(2, 40), std::string(40, ' ')) << "no question on the screen";
    EXPECT_FALSE(fs::exists(disk_ / "SET.BAT"));
  }
  // The drives with a disk work as before.
  emu::MachineConfig config;
  config.empty_drives = "A";
  boot(config);
  EXPECT_FALSE(create("C:\\SET.BAT").carry());
}

// Without a handler of the program's, the shell's asks on the screen and
// takes a key: R tries again (the question comes again), F fails the call,
// A ends the program; other keys are not an answer.
TEST_F(DosHandlers, TheShellsCriticalErrorHandlerAsks) {
  struct Case {
    std::vector<uint16_t> keys;
    int status;
    int questions;
  } const cases[] = {
      {{0x2166}, -1, 1},                  // f
      {{0x1372, 0x2146}, -1, 2},          // r, F
      {{0x1E61}, 0, 1},                   // a
      {{0x2D78, 0x2166}, -1, 1},          // x is no answer, then f
  };
  for (const Case& c : cases) {
    emu::MachineConfig config;
    config.empty_drives = "A";
    boot(config);
    for (uint16_t k : c.keys) m().push_key(k);
    pc::Regs r;
    EXPECT_EQ(status_of([&] { r = create("A:\\SET.BAT"); }), c.status);
    int questions = 0;
    for (int row = 1; row <= 25; ++row) questions += row_text(row, 19) == "Abort, Retry, Fail?";
    EXPECT_EQ(questions, c.questions);
    EXPECT_EQ(row_text(2, 25), "Not ready writing drive A");
    if (c.status < 0) { EXPECT_EQ(r.ax, 83); }
  }
}

}  // namespace
}  // namespace emu_test
