// DOS files on a host directory: names, handles and DOS error numbers.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "emu_fixture.h"
#include "pc/emu/dos_paths.h"

namespace emu_test {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DosFiles : public MachineTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/emu-disk-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "disk" / "Tools" / "set");
    boot({});
  }
  void TearDown() override {
    MachineTest::TearDown();
    fs::remove_all(root_);
  }
  void boot(emu::MachineConfig c) {
    c.disk = (root_ / "disk").string();
    start(c);
  }


  fs::path root_;
};

TEST_F(DosFiles, CreateWriteCloseLandsInTheDiskDirectory) {
  pc::Regs r = named(0x3C00, "C:\\TOOLS\\SET\\tints.bat");
  ASSERT_FALSE(r.carry()) << "error " << r.ax;
  const uint16_t handle = r.ax;
  EXPECT_GE(handle, 5);
  r = write(handle, "Pigmento HI\r\n");
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(r.ax, 13);
  EXPECT_FALSE(dos(0x3E00, handle).carry());
  EXPECT_EQ(read_all(root_ / "disk" / "Tools" / "set" / "tints.bat"), "Pigmento HI\r\n")
      << "existing directories matched without regard to case, the new file named as written";
  EXPECT_TRUE(dos(0x3E00, handle).carry()) << "a closed handle";
  EXPECT_EQ(dos(0x3E00, handle).ax, 6);

  // Creating again empties the file and keeps its host name.
  r = named(0x3C00, "\\tools\\set\\TINTS.bat");
  ASSERT_FALSE(r.carry());
  dos(0x3E00, r.ax);
  EXPECT_EQ(fs::file_size(root_ / "disk" / "Tools" / "set" / "tints.bat"), 0u);
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "disk" / "Tools" / "set"), {}), 1);
}

TEST_F(DosFiles, RelativeNamesStartAtTheCurrentDirectory) {
  emu::MachineConfig c;
  c.drive = 'D';
  c.directory = "TOOLS\\SET";
  boot(c);
  EXPECT_EQ(dos(0x1900).al(), 3);
  char dir[64];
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

// Hostile names: each lands on a DOS error and nothing is made outside the
// drive's root or in place of what a link points to.
TEST_F(DosFiles, CreateErrorsAreDosNumbers) {
  const fs::path disk = root_ / "disk";
  fs::create_directories(root_ / "outside");
  std::ofstream(root_ / "outside" / "KEEP.BAT") << "theirs";
  fs::create_directory_symlink(root_ / "outside", disk / "LINK");
  fs::create_directory_symlink("Tools", disk / "INLINK");              // a link that stays inside
  fs::create_symlink(root_ / "outside" / "KEEP.BAT", disk / "FILELINK.BAT");
  fs::create_symlink(root_ / "outside" / "NEW.BAT", disk / "DANGLE.BAT");  // to a file not yet there
  ASSERT_EQ(::mkfifo((disk / "PIPE.BAT").c_str(), 0644), 0);
  const std::string outside_path = (root_ / "outside" / "X.BAT").string();
  const ErrorCase cases[] = {
      {"", 2},                          // empty
      {"C:", 2},
      {"C:\\NOWHERE\\X.BAT", 3},        // missing directory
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
      {"C:..\\X.BAT", 3},               // above the root from the current directory
      {"\\\\SERVER\\X.BAT", 3},          // an empty part
      {"/tmp/X.BAT", 3},                // a host path is a path on the drive: no TMP there
      {"C:\\INLINK\\X.BAT", 3},         // links are not followed, not even inside
      {"C:\\FILELINK.BAT", 5},          // a link as the file
      {"C:\\DANGLE.BAT", 5},
      {"C:\\PIPE.BAT", 5},              // not a regular file
      {"X.BAT.", 2},                    // a trailing dot makes a second one
      {"X.BAT ", 2},                    // blanks
      {"X\x01.BAT", 2},                 // control codes
      {"X\tY.BAT", 2},
      {".BASHRC", 2},                   // no name before the dot
      {"...", 2},
      {"C:\\TOOLS\\.", 5},              // a directory
      {"C:\\", 5},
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
  // The host's limit on a name's length: 100 box characters are 300 bytes
  // of UTF-8.
  const pc::Regs r = named(0x3C00, std::string(100, '\xCD'));
  EXPECT_EQ(r.ax, 2);
  EXPECT_EQ(named(0x3C00, outside_path).ax, 3) << outside_path;
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "outside"), {}), 1) << "nothing made outside";
  EXPECT_EQ(read_all(root_ / "outside" / "KEEP.BAT"), "theirs");
  EXPECT_EQ(std::distance(fs::directory_iterator(disk), {}), 6) << "Tools and the five planted entries";
}

// DOS keeps its current directory as names; one that holds dots (a machine
// file can give it) leads nowhere, least of all above the root.
TEST_F(DosFiles, ACurrentDirectoryOfDotsLeadsNowhere) {
  for (const char* directory : {"..", ".", "TOOLS\\..", "TOOLS\\..\\.."}) {
    emu::MachineConfig c;
    c.directory = directory;
    boot(c);
    const pc::Regs r = named(0x3C00, "X.BAT");
    EXPECT_TRUE(r.carry()) << directory;
    EXPECT_EQ(r.ax, 3) << directory;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), {}), 1) << "only the disk beside it";
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "disk"), {}), 1) << "only Tools";
}

// What reaches the host: the name as written, in UTF-8, an existing entry
// found without regard to case (that one is overwritten).
TEST_F(DosFiles, HostNamesKeepTheCaseAndAreUtf8) {
  struct Case {
    const char* name;                    // as the program gives it, code page 437
    std::vector<const char*> existing;   // host entries made first
    const char* written;                 // the host entry that takes the bytes
    size_t entries;                      // in the directory afterwards
  } const cases[] = {
      {"mytints.bat", {}, "mytints.bat", 1},
      {"MYTINTS.BAT", {"MyTints.bat"}, "MyTints.bat", 1},
      {"mytints.bat", {"MYTINTS.BAT", "mytints.bat"}, "mytints.bat", 2},  // the exact spelling first
      {"MyTints.bat", {"mytints.bat", "MYTINTS.BAT"}, "MYTINTS.BAT", 2},  // else the first in byte order
      {"averylongname.bat", {}, "averylongname.bat", 1},
      {"X.", {}, "X", 1},                                                 // DOS's "no extension"
      {"CAF\x90.BAT", {}, "CAF\u00c9.BAT", 1},
      {"caf\x82.bat", {"CAF\u00c9.BAT"}, "CAF\u00c9.BAT", 1},
      {"\x9A" "BER.TXT", {"\u00fcber.txt"}, "\u00fcber.txt", 1},
      {"\xE4.TXT", {"\u03c3.txt"}, "\u03c3.txt", 1},                     // Greek sigma
      {"\xE1.TXT", {}, "\u00df.TXT", 1},
      {"CAF\x90.BAT", {"CAF\x90.BAT"}, "CAF\u00c9.BAT", 2},              // raw bytes are no UTF-8 name
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path dir = root_ / "disk" / ("case" + std::to_string(++n));
    fs::create_directory(dir);
    for (const char* e : c.existing) std::ofstream(dir / e) << "old";
    const pc::Regs r = named(0x3C00, "\\CASE" + std::to_string(n) + "\\" + c.name);
    ASSERT_FALSE(r.carry()) << c.name << ": error " << r.ax;
    write(r.ax, "new");
    dos(0x3E00, r.ax);
    EXPECT_EQ(read_all(dir / c.written), "new") << c.name;
    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(dir), {})), c.entries) << c.name;
  }
}

TEST_F(DosFiles, DeviceNamesInAnyCaseAreDevices) {
  for (const char* name : {"CON", "nul", "Prn.bat", "C:\\TOOLS\\aux.txt", "clock$", "lpt1.x"}) {
    const pc::Regs r = named(0x3C00, name);
    ASSERT_FALSE(r.carry()) << name;
    write(r.ax, "");
    dos(0x3E00, r.ax);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "disk"), {}), 1) << "only Tools";
  EXPECT_TRUE(fs::is_empty(root_ / "disk" / "Tools" / "set"));
}

// A race: the name is resolved, then another process swaps a directory on
// the way for a link out of the drive before the file is made. The file
// lands in the directory that was resolved, not behind the link.
TEST_F(DosFiles, ASwappedDirectoryCannotLeadOutOfTheDrive) {
  const fs::path disk = root_ / "disk";
  fs::create_directories(root_ / "outside" / "set");
  emu::DosState state;
  state.disk = disk.string();
  state.drive = 2;
  emu::dos::ResolvedPath path = emu::dos::resolve_path(state, "C:\\TOOLS\\SET\\X.BAT", emu::dos::Want::File);
  ASSERT_EQ(path.error, 0);
  fs::rename(disk / "Tools", disk / "Tools.old");
  fs::create_directory_symlink(root_ / "outside", disk / "Tools");
  emu::dos::StoreError error = emu::dos::StoreError::None;
  std::unique_ptr<emu::dos::DriveFile> file = path.folder->create(path.entry, false, error);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->close(), emu::dos::StoreError::None);
  EXPECT_TRUE(fs::exists(disk / "Tools.old" / "set" / "X.BAT"));
  EXPECT_TRUE(fs::is_empty(root_ / "outside" / "set"));

  // Now the link is in place: the walk refuses it.
  path = emu::dos::resolve_path(state, "C:\\TOOLS\\SET\\X.BAT", emu::dos::Want::File);
  EXPECT_EQ(path.error, 3);
}

// The same race one step earlier: between finding a directory's entry and
// opening it, the entry becomes a link.
TEST_F(DosFiles, ADirectorySwappedForALinkIsNotEntered) {
  const fs::path disk = root_ / "disk";
  fs::create_directories(root_ / "outside");
  emu::dos::StoreError error = emu::dos::StoreError::None;
  const std::unique_ptr<emu::dos::DriveFolder> root = emu::dos::open_drive_root(disk.string(), error);
  ASSERT_TRUE(root);
  std::string found;
  ASSERT_TRUE(root->find("TOOLS", found));
  EXPECT_EQ(found, "Tools");
  fs::rename(disk / "Tools", disk / "Tools.old");
  fs::create_directory_symlink(root_ / "outside", disk / "Tools");
  const std::unique_ptr<emu::dos::DriveFolder> next = root->folder(found, error);
  EXPECT_FALSE(next);
  EXPECT_EQ(emu::dos::error_from_store(error, 3), 3) << "the link is no path";
}


TEST_F(DosFiles, LongNamesAreKeptWhole) {
  pc::Regs r = named(0x3B00, "\\TOOLS");
  ASSERT_FALSE(r.carry());
  fs::create_directory(root_ / "disk" / "Tools" / "LongDirectoryName");
  r = named(0x3C00, "longdirectoryname\\SettingsFile.batch");
  ASSERT_FALSE(r.carry()) << "error " << r.ax;
  dos(0x3E00, r.ax);
  EXPECT_TRUE(fs::exists(root_ / "disk" / "Tools" / "LongDirectoryName" / "SettingsFile.batch"));
  EXPECT_FALSE(fs::exists(root_ / "disk" / "Tools" / "SETTINGS.BAT"));

  // The current directory takes 63 characters at most (its buffer is 64
  // bytes with the zero): one longer is refused, not cut.
  const std::string deep(60, 'd');
  fs::create_directories(root_ / "disk" / "Tools" / deep);
  EXPECT_EQ(named(0x3B00, deep).ax, 3) << "TOOLS\\ and 60 characters";
  r = named(0x3B00, "\\" + deep);
  EXPECT_TRUE(r.carry()) << "no such directory in the root";
  fs::create_directories(root_ / "disk" / deep);
  EXPECT_FALSE(named(0x3B00, "\\" + deep).carry()) << "60 characters fit";
}

TEST_F(DosFiles, ReadOnlyDiskIsWriteProtected) {
  emu::MachineConfig c;
  c.read_only = true;
  boot(c);
  const pc::Regs r = named(0x3C00, "C:\\X.BAT");
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, 19);
  EXPECT_FALSE(fs::exists(root_ / "disk" / "X.BAT"));
}

TEST_F(DosFiles, HostReadOnlyDirectoryIsAccessDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  fs::permissions(root_ / "disk" / "Tools", fs::perms::owner_read | fs::perms::owner_exec);
  const pc::Regs r = named(0x3C00, "C:\\TOOLS\\X.BAT");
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
    ASSERT_LT(i, 100);
  }
  EXPECT_EQ(handles.size(), 15u) << "20 handles, 5 of them the standard devices";
  for (uint16_t h : handles) dos(0x3E00, h);
  EXPECT_FALSE(named(0x3C00, "AGAIN").carry());
}

// A full disk: DOS says so by the count, and the file that missed bytes
// never takes the name: the old file stays byte for byte (none stays none),
// and the close says it failed.
TEST_F(DosFiles, FullDiskGivesAShortCountAndKeepsTheOldFile) {
  for (const char* old : {"", "the old file\r\n"}) {
    SCOPED_TRACE(old);
    const fs::path file = root_ / "disk" / "BIG.TXT";
    fs::remove(file);
    if (*old) std::ofstream(file, std::ios::binary) << old;
    pc::Regs r = named(0x3C00, "BIG.TXT");
    ASSERT_FALSE(r.carry());
    const uint16_t handle = r.ax;
    // The host's file size limit stands in for a full disk.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit;
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    small.rlim_cur = 10;
    ::setrlimit(RLIMIT_FSIZE, &small);
    r = write(handle, "0123456789abcdefghij");
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(r.carry()) << "DOS reports a full disk by the count";
    EXPECT_EQ(r.ax, 10);
    EXPECT_TRUE(dos(0x3E00, handle).carry());
    EXPECT_EQ(fs::exists(file), *old != 0);
    EXPECT_EQ(read_all(file), old);
    for (const auto& e : fs::directory_iterator(root_ / "disk"))
      EXPECT_EQ(e.path().filename().string().find(".pigmento-"), std::string::npos) << "left: " << e.path();
  }
}

// A file written aside by a run that is gone is swept at the next write in
// its folder; one whose writer holds its lock stays, though its number is
// no process here (a run on another system, or in another PID namespace,
// that shares the folder).
TEST_F(DosFiles, AnAsideFileIsSweptOnlyWhenItsWriterIsGone) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const fs::path left = root_ / "disk" / (".pigmento-" + std::to_string(gone) + "-0.tmp");
  const fs::path held = root_ / "disk" / (".pigmento-" + std::to_string(gone) + "-1.tmp");
  std::ofstream(left) << "a run that was killed";
  std::ofstream(held) << "a run elsewhere, writing";
  const int writer = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
  pc::Regs r = named(0x3C00, "NEW.TXT");
  ASSERT_FALSE(r.carry());
  write(r.ax, "new");
  EXPECT_FALSE(dos(0x3E00, r.ax).carry());
  ::close(writer);
  EXPECT_FALSE(fs::exists(left)) << "swept";
  EXPECT_EQ(read_all(held), "a run elsewhere, writing") << "its writer holds it";
  EXPECT_EQ(read_all(root_ / "disk" / "NEW.TXT"), "new");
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
  EXPECT_EQ(r.ax, 5);
  EXPECT_STREQ(buf, "hello");
  r = dos(0x4200, h, 0, 1);
  EXPECT_EQ(r.ax, 1);
  dos(0x3E00, h);
  EXPECT_EQ(named(0x3D00, "MISSING.TXT").ax, 2);
  EXPECT_EQ(named(0x3B00, "\\NOPE").ax, 3);
}

}  // namespace
}  // namespace emu_test

namespace emu_test {
namespace {

// How a write to an existing file ends: the old file stays whole until the
// program closes its handle (or ends, as DOS closes what it left open);
// never half-written, never written through a hard link from outside.
struct ReplaceCase {
  const char* what;
  uint16_t open_ax;      // 3C00h create, 3D01h open to write, 3D02h open both ways
  bool closed;           // closed (or the program ended) before the machine is let go
  bool program_ends;     // ended with 4Ch instead of a close
  const char* expected;  // the file afterwards
};

constexpr ReplaceCase kReplaceCases[] = {
    {"create, write, close", 0x3C00, true, false, "NEW"},
    {"create, write, the run stopped", 0x3C00, false, false, "OLD,058,058"},
    {"open to write, write, close", 0x3D01, true, false, "NEW,058,058"},
    {"open to write, write, the run stopped", 0x3D01, false, false, "OLD,058,058"},
    {"open both ways, write, close", 0x3D02, true, false, "NEW,058,058"},
    {"create, write, the program ends", 0x3C00, true, true, "NEW"},
};

TEST_F(DosFiles, AFileIsReplacedWholeWhenClosedAndNeverWrittenThroughAHardLink) {
  for (const ReplaceCase& c : kReplaceCases) {
    SCOPED_TRACE(c.what);
    const fs::path file = root_ / "disk" / "TINTS.BAT", outside = root_ / "secret";
    fs::remove(file);
    { std::ofstream(outside, std::ios::binary) << "OLD,058,058"; }
    fs::create_hard_link(outside, file);  // a link from outside the drive
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    boot({});
    pc::Regs r = named(c.open_ax, "TINTS.BAT");
    ASSERT_FALSE(r.carry()) << "error " << r.ax;
    const uint16_t handle = r.ax;
    EXPECT_EQ(write(handle, "NEW").ax, 3);
    EXPECT_EQ(read_all(file), "OLD,058,058") << "nothing lands before the close";
    if (c.closed && c.program_ends) {
      EXPECT_THROW(dos(0x4C00), emu::ProgramEnded);
    } else if (c.closed) {
      EXPECT_FALSE(dos(0x3E00, handle).carry());
    }
    boot({});  // the machine let go, as a stopped or killed run lets it go
    EXPECT_EQ(read_all(file), c.expected);
    EXPECT_EQ(read_all(outside), "OLD,058,058") << "the file outside the drive is untouched";
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << "a replaced file keeps its permissions";
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "disk"), {}), 2) << "Tools and TINTS.BAT, nothing aside";
  }
}

// A folder that takes no new file (its permissions), holding a file that
// may be written: the file is written in place, as DOS would write it; one
// that another name links to is not written at all.
TEST_F(DosFiles, AFolderThatTakesNoNewFileHasItsFilesWrittenInPlace) {
  constexpr uid_t kUser = 54321;  // root writes anywhere: a user the folder's permissions bind
  const fs::path folder = root_ / "disk" / "Tools";
  { std::ofstream(folder / "TINTS.BAT", std::ios::binary) << "OLD"; }
  { std::ofstream(folder / "LINKED.BAT", std::ios::binary) << "OLD"; }
  fs::create_hard_link(folder / "LINKED.BAT", root_ / "elsewhere");
  if (::geteuid() == 0) {
    for (const fs::path& p : {root_, root_ / "disk", folder, folder / "TINTS.BAT", folder / "LINKED.BAT"})
      ASSERT_EQ(::chown(p.c_str(), kUser, kUser), 0);
  }
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(kUser) != 0 || ::setuid(kUser) != 0)) ::_exit(10);
    boot({});
    pc::Regs r = named(0x3C00, "C:\\TOOLS\\TINTS.BAT");
    if (r.carry()) ::_exit(11);
    if (write(r.ax, "NEW").ax != 3 || dos(0x3E00, r.ax).carry()) ::_exit(12);
    r = named(0x3D01, "C:\\TOOLS\\TINTS.BAT");
    if (r.carry() || write(r.ax, "n").ax != 1 || dos(0x3E00, r.ax).carry()) ::_exit(13);
    r = named(0x3C00, "C:\\TOOLS\\LINKED.BAT");
    if (!r.carry() || r.ax != 5) ::_exit(14);
    if (!named(0x3C00, "C:\\TOOLS\\NEW.BAT").carry()) ::_exit(15);
    ::_exit(0);
  }
  int status = -1;
  ::waitpid(pid, &status, 0);
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 setuid, 11-13 the file in place, 14 the linked one, 15 a new file";
  EXPECT_EQ(read_all(folder / "TINTS.BAT"), "nEW");
  EXPECT_EQ(read_all(root_ / "elsewhere"), "OLD");
}

// A handle opened both ways reads back what it wrote, and one opened to
// write only cannot read, as before the file was written aside.
TEST_F(DosFiles, AFileWrittenAsideReadsAsItself) {
  { std::ofstream(root_ / "disk" / "NOTE.TXT", std::ios::binary) << "hello"; }
  pc::Regs r = named(0x3D02, "NOTE.TXT");
  ASSERT_FALSE(r.carry());
  const uint16_t both = r.ax;
  dos(0x4202, both, 0, 0);  // to the end
  write(both, " world");
  dos(0x4200, both, 0, 0);
  char buf[16] = {};
  r = dos(0x3F00, both, 16, 0, pc::Buffer{buf, 16, pc::BufferReg::DX});
  EXPECT_EQ(r.ax, 11);
  EXPECT_STREQ(buf, "hello world");
  dos(0x3E00, both);
  EXPECT_EQ(read_all(root_ / "disk" / "NOTE.TXT"), "hello world");
  r = named(0x3D01, "NOTE.TXT");
  ASSERT_FALSE(r.carry());
  r = dos(0x3F00, r.ax, 16, 0, pc::Buffer{buf, 16, pc::BufferReg::DX});
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, 5);
}

}  // namespace
}  // namespace emu_test
