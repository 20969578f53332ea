// DOS files on a host directory: names, handles and DOS error numbers.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "emu_fixture.h"

namespace emu_test {
namespace {

namespace fs = std::filesystem;

// Makes INT 21h file calls on an emulated machine whose disk is a temporary host directory, then
// checks both the returned registers and the files on the host. SetUp builds the directory and
// boots a default machine; a test that needs another configuration calls boot() again on the same
// directory. The high byte of AX picks the DOS function, so 3C00h is create. After a call a set
// carry flag means AX holds an error number; otherwise it holds the result, such as a handle or a
// byte count.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DosFiles : public MachineTest {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/emu-disk-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // The mixed case is deliberate: the tests name these directories in other cases and must still
    // reach them.
    fs::create_directories(root_ / "disk" / "Tools" / "set");
    boot({});
  }
  void TearDown() override {
    // The base goes first, so the directory outlives whatever it takes down.
    MachineTest::TearDown();
    fs::remove_all(root_);
  }
  void boot(emu::MachineConfig c) {
    // Replaces any disk the caller set, so no test can write elsewhere by its configuration.
    c.disk = (root_ / "disk").string();
    start(c);
  }

  // INT 21h with the ASCIIZ name at DS:DX.
  pc::Regs named(uint16_t ax, const std::string& name, uint16_t cx = 0) {
    // The explicit zero counts towards z.size(), so the buffer includes the terminator DOS looks
    // for.
    std::string z = name + '\0';
    return dos(ax, 0, cx, 0, pc::Buffer{z.data(), uint16_t(z.size()), pc::BufferReg::DX});
  }
  pc::Regs write(uint16_t handle, const std::string& bytes) {
    std::string copy = bytes;
    // CX takes the count as 16 bits, so the bytes must number less than 65536; 65541 would be
    // asked for as 5.
    return dos(0x4000, handle, uint16_t(copy.size()), 0, pc::Buffer{copy.data(), uint16_t(copy.size()), pc::BufferReg::DX});
  }

  // The disk is a subdirectory of this, which leaves room beside it for a target that no DOS name
  // may reach.
  fs::path root_;
};

TEST_F(DosFiles, CreateWriteCloseLandsInTheDiskDirectory) {
  pc::Regs r = named(0x3C00, "C:\\TOOLS\\SET\\tints.bat");
  ASSERT_FALSE(r.carry()) << "error " << r.ax;
  const uint16_t handle = r.ax;
  // Handles 0 to 4 are the standard devices.
  EXPECT_GE(handle, 5);
  r = write(handle, "Pigmento HI\r\n");
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(r.ax, 13);
  EXPECT_FALSE(dos(0x3E00, handle).carry());
  EXPECT_EQ(read_all(root_ / "disk" / "Tools" / "set" / "TINTS.BAT"), "Pigmento HI\r\n")
      << "existing directories matched without regard to case, the new file upper case";
  EXPECT_TRUE(dos(0x3E00, handle).carry()) << "a closed handle";
  // 6 is DOS's invalid handle.
  EXPECT_EQ(dos(0x3E00, handle).ax, 6);

  // Creating again empties the file and keeps its host name.
  r = named(0x3C00, "\\tools\\set\\TINTS.bat");
  ASSERT_FALSE(r.carry());
  dos(0x3E00, r.ax);
  EXPECT_EQ(fs::file_size(root_ / "disk" / "Tools" / "set" / "TINTS.BAT"), 0u);
}

TEST_F(DosFiles, RelativeNamesStartAtTheCurrentDirectory) {
  emu::MachineConfig c;
  c.drive = 'D';
  c.directory = "TOOLS\\SET";
  boot(c);
  // Function 19h counts drives from 0, so D is 3, while 47h below counts from 1 and keeps 0 for
  // the current drive, so there 3 is C.
  EXPECT_EQ(dos(0x1900).al(), 3);
  char dir[64];
  // Filled with x so that a missing terminator shows up in the comparison.
  std::fill(std::begin(dir), std::end(dir), 'x');
  pc::Regs r;
  r.ax = 0x4700;
  r.dx = 0;
  pc::interrupt(pc::Vector::Dos, r, pc::Buffer{dir, 64, pc::BufferReg::SI});
  EXPECT_FALSE(r.carry());
  EXPECT_STREQ(dir, "TOOLS\\SET");
  r = {};
  r.ax = 0x4700;
  r.dx = 3;  // C: has its root as current directory
  pc::interrupt(pc::Vector::Dos, r, pc::Buffer{dir, 64, pc::BufferReg::SI});
  EXPECT_STREQ(dir, "");
  r = {};
  r.ax = 0x4700;
  r.dx = 27;
  pc::interrupt(pc::Vector::Dos, r, pc::Buffer{dir, 64, pc::BufferReg::SI});
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, 15) << "invalid drive";

  r = named(0x3C00, "..\\UP.TXT");
  ASSERT_FALSE(r.carry());
  dos(0x3E00, r.ax);
  EXPECT_TRUE(fs::exists(root_ / "disk" / "Tools" / "UP.TXT"));
  r = named(0x3C00, "HERE.TXT");
  ASSERT_FALSE(r.carry());
  dos(0x3E00, r.ax);
  EXPECT_TRUE(fs::exists(root_ / "disk" / "Tools" / "set" / "HERE.TXT"));
}

struct ErrorCase {
  const char* name;
  uint16_t error;
};

TEST_F(DosFiles, CreateErrorsAreDosNumbers) {
  fs::create_directories(root_ / "outside");
  fs::create_directory_symlink(root_ / "outside", root_ / "disk" / "LINK");
  // A fault in the directory part gives 3 and a bad character or second dot in the last part gives
  // 2: BAD? is refused with 3 as a directory, A.B.C with 2 as a file.
  const ErrorCase cases[] = {
      {"C:\\NOWHERE\\X.BAT", 3},        // missing directory
      {"C:\\TOOLS\\SET\\", 3},          // no file name
      {"C:\\..\\X.BAT", 3},             // above the root
      {"..\\..\\X.BAT", 3},
      {"C:\\TOOLS\\..\\..\\X.BAT", 3},
      {"C:\\LINK\\X.BAT", 3},           // a link out of the disk
      {"C:\\TOOLS", 5},                 // a directory
      {"C:\\A+B.BAT", 2},               // a character DOS refuses
      {"C:\\BAD?\\X.BAT", 3},
      {"C:\\A.B.C", 2},
      {"1:\\X.BAT", 3},                 // no such drive
  };
  EXPECT_EQ(m().last_dos_failure().function, 0) << "no call has failed yet";
  for (const ErrorCase& c : cases) {
    const pc::Regs r = named(0x3C00, c.name);
    EXPECT_TRUE(r.carry()) << c.name;
    EXPECT_EQ(r.ax, c.error) << c.name;
    // What a host reads to explain the failure: the call, its error and the
    // name as the program gave it; a later successful call keeps it.
    dos(0x1900);
    const emu::Machine::DosFailure f = m().last_dos_failure();
    EXPECT_EQ(f.function, 0x3C) << c.name;
    EXPECT_EQ(f.error, c.error) << c.name;
    EXPECT_EQ(f.file_name, c.name);
  }
  EXPECT_TRUE(fs::is_empty(root_ / "outside")) << "nothing was written outside the disk";
}

TEST_F(DosFiles, LongNamePartsAreCutToEightThree) {
  const pc::Regs r = named(0x3C00, "C:\\SETTINGSFILE.BATCH");
  ASSERT_FALSE(r.carry());
  dos(0x3E00, r.ax);
  // Eight characters of the name and three of the extension remain: SETTINGSFILE becomes SETTINGS
  // and BATCH becomes BAT.
  EXPECT_TRUE(fs::exists(root_ / "disk" / "SETTINGS.BAT"));
}

TEST_F(DosFiles, ReadOnlyDiskIsWriteProtected) {
  emu::MachineConfig c;
  c.read_only = true;
  boot(c);
  const pc::Regs r = named(0x3C00, "C:\\X.BAT");
  EXPECT_TRUE(r.carry());
  // 19 is write protect, distinct from the 5 given when the host's permissions refuse.
  EXPECT_EQ(r.ax, 19);
  EXPECT_FALSE(fs::exists(root_ / "disk" / "X.BAT"));
}

TEST_F(DosFiles, HostReadOnlyDirectoryIsAccessDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  fs::permissions(root_ / "disk" / "Tools", fs::perms::owner_read | fs::perms::owner_exec);
  const pc::Regs r = named(0x3C00, "C:\\TOOLS\\X.BAT");
  // Restored before any check, since TearDown could not remove files from a directory without
  // write permission.
  fs::permissions(root_ / "disk" / "Tools", fs::perms::owner_all);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, 5);
}

TEST_F(DosFiles, TooManyOpenFiles) {
  std::vector<uint16_t> handles;
  for (int i = 0;; ++i) {
    const pc::Regs r = named(0x3C00, "F" + std::to_string(i));
    if (r.carry()) {
      EXPECT_EQ(r.ax, 4);
      break;
    }
    handles.push_back(r.ax);
    // The loop has no bound of its own; this stops it if the machine never refuses.
    ASSERT_LT(i, 100);
  }
  EXPECT_EQ(handles.size(), 15u) << "20 handles, 5 of them the standard devices";
  for (uint16_t h : handles) dos(0x3E00, h);
  EXPECT_FALSE(named(0x3C00, "AGAIN").carry());
}

TEST_F(DosFiles, FullDiskGivesAShortCount) {
  pc::Regs r = named(0x3C00, "BIG.TXT");
  ASSERT_FALSE(r.carry());
  const uint16_t handle = r.ax;
  // The host's file size limit stands in for a full disk.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit;
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  // Only the soft limit is lowered, so it can be raised again afterwards. Of the 20 bytes written,
  // 10 fit.
  small.rlim_cur = 10;
  ::setrlimit(RLIMIT_FSIZE, &small);
  r = write(handle, "0123456789abcdefghij");
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(r.carry()) << "DOS reports a full disk by the count";
  EXPECT_EQ(r.ax, 10);
  dos(0x3E00, handle);
  EXPECT_EQ(read_all(root_ / "disk" / "BIG.TXT"), "0123456789");
}

TEST_F(DosFiles, StandardOutputHandleGoesThroughTheConsole) {
  const pc::Regs r = write(1, "ok");
  EXPECT_EQ(r.ax, 2);
  EXPECT_EQ(m().stdout_bytes(), (std::vector<uint8_t>{'o', 'k'}));
  EXPECT_EQ(char_at(1, 2), 'o');
  const pc::Regs nul = named(0x3C00, "C:\\TOOLS\\NUL");
  ASSERT_FALSE(nul.carry());
  EXPECT_EQ(write(nul.ax, "gone").ax, 4);
  EXPECT_FALSE(fs::exists(root_ / "disk" / "Tools" / "NUL")) << "NUL is the device in every directory";
}

TEST_F(DosFiles, OpenReadSeekAndChangeDirectory) {
  { std::ofstream(root_ / "disk" / "Tools" / "note.txt") << "hello"; }
  pc::Regs r = named(0x3B00, "\\TOOLS");
  EXPECT_FALSE(r.carry());
  r = named(0x3D00, "NOTE.TXT");
  ASSERT_FALSE(r.carry());
  const uint16_t h = r.ax;
  char buf[8] = {};
  r = dos(0x3F00, h, 8, 0, pc::Buffer{buf, 8, pc::BufferReg::DX});
  // Eight bytes were asked for and the file has five, so the end of the file shows as a short
  // count. The zeroed buffer ends the string.
  EXPECT_EQ(r.ax, 5);
  EXPECT_STREQ(buf, "hello");
  // AL 0 seeks from the start and CX:DX is the offset, here 0:1; the new position comes back.
  r = dos(0x4200, h, 0, 1);
  EXPECT_EQ(r.ax, 1);
  dos(0x3E00, h);
  EXPECT_EQ(named(0x3D00, "MISSING.TXT").ax, 2);
  EXPECT_EQ(named(0x3B00, "\\NOPE").ax, 3);
}

}  // namespace
}  // namespace emu_test
