// Text files with their I/O results, fatal file errors with the run-time
// report, and memory blocks.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console_fixture.h"

namespace apptest {
namespace {

using namespace app;
namespace fs = std::filesystem;

// Each test gets a host directory of its own as the emulated PC's disk, so results can be checked
// from outside the program.
class FilesTest : public ConsoleTest {
 protected:
  // The base SetUp is not called: boot_on_disk starts the machine itself, once the directory
  // exists.
  void SetUp() override {
    disk_ = fs::temp_directory_path() /
            ("pigmento-app-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run under the same name may have left behind.
    fs::remove_all(disk_);
    fs::create_directories(disk_);
    boot_on_disk(false);
  }
  void TearDown() override {
    // The machine is unbound first, before the directory behind its disk goes away.
    ConsoleTest::TearDown();
    fs::remove_all(disk_);
  }
  void boot_on_disk(bool read_only, uint32_t memory = 600000) {
    emu::MachineConfig config;
    config.disk = disk_.string();
    config.read_only = read_only;
    config.memory = memory;
    boot(config);
  }
  // The file as the host sees it; DOS names show in upper case.
  std::string host_file(const std::string& name) {
    // The name must be passed in upper case, since only the host's spelling is converted. A file
    // that exists but is empty returns "", which stays distinct from "<missing>".
    for (const auto& entry : fs::directory_iterator(disk_)) {
      std::string found = entry.path().filename().string();
      std::string upper = found;
      // The cast matters: toupper is undefined for negative values, which a plain char may hold.
      for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      if (upper == name) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
      }
    }
    return "<missing>";
  }
  fs::path disk_;
};

TEST_F(FilesTest, WritesALineAndClosesWithResultZero) {
  create_text_file(text("TINTS.BAT"));
  EXPECT_EQ(io_result(), 0);
  file_write_text(text("Pigmento R05"));
  file_write_line();
  EXPECT_EQ(io_result(), 0);
  close_file();
  EXPECT_EQ(io_result(), 0);
  EXPECT_EQ(host_file("TINTS.BAT"), "Pigmento R05\r\n");
}

TEST_F(FilesTest, CreatingEmptiesAnExistingFile) {
  {
    // The inner block closes this stream, and so flushes it, before the program creates the file.
    std::ofstream old(disk_ / "OLD.BAT");
    old << "a much longer line than what follows\r\n";
  }
  // The lower-case name must reach the existing OLD.BAT, and no tail of its longer line may remain
  // behind the "x".
  create_text_file(text("old.bat"));
  file_write_text(text("x"));
  close_file();
  EXPECT_EQ(io_result(), 0);
  EXPECT_EQ(host_file("OLD.BAT"), "x");
}

TEST_F(FilesTest, ResultsCarryDosAndRunTimeNumbersAndResetWhenRead) {
  create_text_file(text("NODIR\\A.BAT"));
  EXPECT_EQ(io_result(), 3) << "path not found";
  EXPECT_EQ(io_result(), 0) << "reading the result resets it";

  // The failed create left no file open, so each call from here on gives 103. The result is read
  // after each one, which shows that every call sets it by itself.
  file_write_text(text("x"));
  EXPECT_EQ(io_result(), 103) << "no file open";
  file_write_line();
  EXPECT_EQ(io_result(), 103);
  close_file();
  EXPECT_EQ(io_result(), 103);
}

TEST_F(FilesTest, TheFirstFailureOfASequenceIsTheOneReported) {
  // The three calls after this one would each give 103 on their own, as the test above shows, but
  // the pending 3 is not replaced.
  create_text_file(text("NODIR\\A.BAT"));
  file_write_text(text("x"));
  file_write_line();
  close_file();
  EXPECT_EQ(io_result(), 3);
  EXPECT_EQ(io_result(), 0);
}

TEST_F(FilesTest, AWriteProtectedDiskIs150) {
  boot_on_disk(true);
  create_text_file(text("A.BAT"));
  EXPECT_EQ(io_result(), 150) << "DOS's critical error 19 in the run-time's numbering";
  EXPECT_EQ(host_file("A.BAT"), "<missing>");
}

TEST_F(FilesTest, AFatalFailureEndsWithTheRunTimeReportAndItsNumber) {
  struct Case {
    bool read_only;
    std::string name;
    int status;
    std::string report;
  } const cases[] = {
      {true, "A.BAT", 150, "Runtime error 150 at 0000:0001."},
      {false, "NODIR\\A.BAT", 3, "Runtime error 3 at 0000:0001."},
  };
  for (const Case& c : cases) {
    // Each case needs a new machine, because the fatal call ends the program on the current one.
    boot_on_disk(c.read_only);
    paint_screen(' ', 0x07, 25);
    move_cursor(5, 3);  // mid-line: the report starts on a line of its own
    EXPECT_EQ(exit_status_of([&] { create_text_file(text(c.name), OnError::Fatal); }), c.status);
    // From column 5 of row 3 the report moves down to row 4, and its own line end leaves the
    // cursor in row 5.
    EXPECT_EQ(row_text(4, 1, int(c.report.size())), c.report);
    EXPECT_EQ(cursor(), std::make_pair(1, 5));
  }
}

TEST_F(FilesTest, FatalWritesWithoutAFileReport103AtTheirOwnLocation) {
  // In column 1 the report needs no line end before it and appears in row 3 itself. The offset in
  // it names the failing operation: 0001 for creating, 0002 for writing text, 0004 for closing and
  // 0005 for taking a block.
  move_cursor(1, 3);
  EXPECT_EQ(exit_status_of([] { file_write_text(text("x"), OnError::Fatal); }), 103);
  EXPECT_EQ(row_text(3, 1, 31), "Runtime error 103 at 0000:0002.");
  boot_on_disk(false);
  move_cursor(1, 3);
  EXPECT_EQ(exit_status_of([] { close_file(OnError::Fatal); }), 103);
  EXPECT_EQ(row_text(3, 1, 31), "Runtime error 103 at 0000:0004.");
}

TEST_F(FilesTest, ASecondCreateClosesTheFirstFile) {
  create_text_file(text("ONE.TXT"));
  file_write_text(text("1"));
  // ONE.TXT is never closed explicitly; its text must still arrive on the disk, and the later
  // write must go to TWO.TXT alone.
  create_text_file(text("TWO.TXT"));
  file_write_text(text("2"));
  close_file();
  EXPECT_EQ(io_result(), 0);
  EXPECT_EQ(host_file("ONE.TXT"), "1");
  EXPECT_EQ(host_file("TWO.TXT"), "2");
}

using MemoryTest = FilesTest;

TEST_F(MemoryTest, BlocksAreUsableAndComeBack) {
  const uint16_t a = take_block(8000);
  const uint16_t b = take_block(4000);
  EXPECT_NE(a, b);
  EXPECT_GE(b > a ? b - a : a - b, 500) << "8000 bytes are 500 paragraphs";
  // Offset 7999 is the last byte of the 8000-byte block.
  machine().poke(a, 7999, 0x5A);
  EXPECT_EQ(machine().peek(a, 7999), 0x5A);
  give_back_block(b, 4000);
  give_back_block(a, 8000);
  // All of it is free again: as many blocks as before fit.
  for (int i = 0; i < 50; ++i) give_back_block(take_block(8000), 8000);
}

TEST_F(MemoryTest, NoBlockLeftIsRunTimeError203) {
  // This leaves room for one block of 8000 bytes but not for a second, so the first call below
  // succeeds and the next one fails.
  boot_on_disk(false, 10000);
  const uint16_t first = take_block(8000);
  EXPECT_NE(first, 0);
  move_cursor(1, 10);
  EXPECT_EQ(exit_status_of([] { take_block(8000); }), 203);
  EXPECT_EQ(row_text(10, 1, 31), "Runtime error 203 at 0000:0005.");
}

TEST_F(MemoryTest, GivingBackWhatIsNoBlockIsRunTimeError204) {
  // No take_block call returned this segment, and the error must end the program rather than be
  // ignored.
  EXPECT_EQ(exit_status_of([] { give_back_block(0x0123, 16); }), 204);
}

}  // namespace
}  // namespace apptest
