// The emulated DOS on the web page's drive C: (host/web/page_drive.h): the
// program's files land in the page's memory with the names, bytes, DOS
// error numbers and whole-or-nothing saves that the host's file system
// gives them, and the page hears of each file that takes its name.
#include <string>
#include <vector>

#include "pc/emu/emu_fixture.h"
#include "host/web/page_drive.h"

namespace emu_test {
namespace {

using pigmento::web::kDriveCapacity;
using pigmento::web::page_drive;

std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

class PageDriveDos : public MachineTest {
 protected:
  void SetUp() override {
    page_drive().on_change(nullptr);
    page_drive().clear();
    page_drive().on_change([this] { ++changes_; });
    MachineTest::SetUp();
  }
  void TearDown() override {
    MachineTest::TearDown();
    page_drive().on_change(nullptr);
    page_drive().clear();
  }

  // The drive's file `name`, or "<missing>".
  static std::string file(const std::string& name) {
    const auto& files = page_drive().files();
    const auto it = files.find(name);
    return it == files.end() ? "<missing>" : std::string(it->second.bytes.begin(), it->second.bytes.end());
  }

  int changes_ = 0;
};

TEST_F(PageDriveDos, ASavedFileTakesItsNameAtCloseAndThePageHearsOfIt) {
  pc::Regs r = named(0x3C00, "C:\\tints.bat");
  ASSERT_FALSE(r.carry()) << "error " << r.ax;
  const uint16_t handle = r.ax;
  EXPECT_EQ(write(handle, "Pigmento HI\r\n").ax, 13);
  EXPECT_EQ(file("tints.bat"), "<missing>") << "nothing lands before the close";
  EXPECT_EQ(changes_, 0);
  EXPECT_FALSE(dos(0x3E00, handle).carry());
  EXPECT_EQ(file("tints.bat"), "Pigmento HI\r\n") << "named as the program wrote it";
  EXPECT_EQ(changes_, 1);

  // Made again in another case: the same file, emptied, its name kept.
  r = named(0x3C00, "TINTS.BAT");
  ASSERT_FALSE(r.carry());
  dos(0x3E00, r.ax);
  EXPECT_EQ(page_drive().files().size(), 1u);
  EXPECT_EQ(file("tints.bat"), "");
  EXPECT_EQ(changes_, 2);
}

// How a write to an existing file ends: the old file stays whole until the
// program closes its handle (or ends, as DOS closes what it left open).
TEST_F(PageDriveDos, AFileIsReplacedWholeWhenClosedOrNotAtAll) {
  struct Case {
    const char* what;
    uint16_t open_ax;      // 3C00h create, 3D01h open to write, 3D02h open both ways
    int end;               // 0 the handle closed, 1 the program ends (4Ch), 2 the run stopped
    const char* expected;  // the file afterwards
  } const kCases[] = {
      {"create, write, close", 0x3C00, 0, "NEW"},
      {"create, write, the program ends", 0x3C00, 1, "NEW"},
      {"create, write, the run stopped", 0x3C00, 2, "OLD,058,058"},
      {"open to write, write, close", 0x3D01, 0, "NEW,058,058"},
      {"open to write, write, the run stopped", 0x3D01, 2, "OLD,058,058"},
      {"open both ways, write, close", 0x3D02, 0, "NEW,058,058"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(page_drive().put("TINTS.BAT", bytes_of("OLD,058,058"), false));
    start();
    const pc::Regs r = named(c.open_ax, "TINTS.BAT");
    ASSERT_FALSE(r.carry()) << "error " << r.ax;
    EXPECT_EQ(write(r.ax, "NEW").ax, 3);
    if (c.end == 0) {
      EXPECT_FALSE(dos(0x3E00, r.ax).carry());
    } else if (c.end == 1) {
      EXPECT_THROW(dos(0x4C00), emu::ProgramEnded);
    }
    start();  // the machine let go, as a stopped run lets it go
    EXPECT_EQ(file("TINTS.BAT"), c.expected);
    EXPECT_EQ(page_drive().files().size(), 1u) << "nothing aside";
  }
}

TEST_F(PageDriveDos, NamesAreFoundAsOnTheHostsFileSystem) {
  ASSERT_TRUE(page_drive().put("note.txt", bytes_of("lower"), false));
  ASSERT_TRUE(page_drive().put("Note.txt", bytes_of("mixed"), false));
  ASSERT_TRUE(page_drive().put("CAF\xC3\x89.TXT", bytes_of("cafe"), false));
  struct Case {
    const char* name;
    const char* read;  // what the open file reads
  } const kCases[] = {
      {"note.txt", "lower"},            // the exact spelling first
      {"NOTE.TXT", "mixed"},            // else the first in byte order
      {"C:\\Note.txt", "mixed"},
      {"caf\x82.txt", "cafe"},          // code page 437's e acute, matched in its other case
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const pc::Regs r = named(0x3D00, c.name);
    ASSERT_FALSE(r.carry()) << "error " << r.ax;
    EXPECT_EQ(read(r.ax, 16), c.read);
    dos(0x3E00, r.ax);
  }
}

// The DOS error numbers for what the page's drive cannot do: it has one
// folder and no other.
TEST_F(PageDriveDos, WhatTheDriveRefusesIsADosError) {
  ASSERT_TRUE(page_drive().put("NOTE.TXT", bytes_of("hello"), false));
  ASSERT_TRUE(page_drive().put("LOCKED.BAT", bytes_of("kept"), true));
  struct Case {
    uint16_t ax;
    const char* name;
    uint16_t error;
    const char* why;
  } const kCases[] = {
      {0x3D00, "MISSING.TXT", 2, "no such file"},
      {0x3C00, "C:\\TOOLS\\X.BAT", 3, "no folder on the drive"},
      {0x3C00, "NOTE.TXT\\X.BAT", 3, "a file is no folder"},
      {0x3B00, "\\TOOLS", 3, "no folder to change to"},
      {0x3C00, "LOCKED.BAT", 5, "a read-only file is not emptied"},
      {0x3D01, "LOCKED.BAT", 5, "nor opened to be written"},
      {0x3D02, "locked.bat", 5, "in any case"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    const pc::Regs r = named(c.ax, c.name);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, c.error);
  }
  const pc::Regs r = named(0x3D00, "LOCKED.BAT");
  ASSERT_FALSE(r.carry()) << "a read-only file reads";
  EXPECT_EQ(read(r.ax, 8), "kept");
  EXPECT_EQ(file("LOCKED.BAT"), "kept");
}

TEST_F(PageDriveDos, ReadOnlyAttributeHoldsFromTheClose) {
  pc::Regs r = named(0x3C00, "SET.BAT", 0x0001);
  ASSERT_FALSE(r.carry());
  EXPECT_EQ(write(r.ax, "R05").ax, 3) << "its own handle writes";
  EXPECT_FALSE(dos(0x3E00, r.ax).carry());
  EXPECT_TRUE(page_drive().files().at("SET.BAT").read_only);
  r = named(0x3D01, "SET.BAT");
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, 5);
}

TEST_F(PageDriveDos, AFileReadsBackWhatItWroteAndAGapReadsAsZeros) {
  ASSERT_TRUE(page_drive().put("NOTE.TXT", bytes_of("hello"), false));
  pc::Regs r = named(0x3D02, "NOTE.TXT");
  ASSERT_FALSE(r.carry());
  const uint16_t both = r.ax;
  dos(0x4200, both, 0, 7);  // two bytes past the end
  write(both, "world");
  dos(0x4200, both, 0, 0);
  EXPECT_EQ(read(both, 16), std::string("hello\0\0world", 12));
  EXPECT_EQ(file("NOTE.TXT"), "hello") << "not before the close";
  dos(0x3E00, both);
  EXPECT_EQ(file("NOTE.TXT"), std::string("hello\0\0world", 12));

  r = named(0x3D01, "NOTE.TXT");
  ASSERT_FALSE(r.carry());
  EXPECT_EQ(read(r.ax, 4), "<error 5>") << "a handle to write only cannot read";
}

// The drive holds what fits the page's storage: a write past that is short,
// which DOS programs take for a full disk, and the file that missed bytes
// never takes the name (none stays none); the old bytes of a file being
// replaced are room for the new ones.
TEST_F(PageDriveDos, AFullDriveGivesAShortCountAndKeepsTheOldFile) {
  const std::string chunk(60000, 'x');
  for (const char* old : {"", "the old file\r\n"}) {
    SCOPED_TRACE(old);
    page_drive().clear();
    if (*old) {
      ASSERT_TRUE(page_drive().put("BIG.TXT", bytes_of(old), false));
    }
    pc::Regs r = named(0x3C00, "BIG.TXT");
    ASSERT_FALSE(r.carry());
    const uint16_t big = r.ax;
    size_t written = 0;
    for (;;) {
      r = write(big, chunk);
      ASSERT_FALSE(r.carry()) << "DOS reports a full disk by the count";
      written += r.ax;
      if (r.ax < chunk.size()) break;
    }
    EXPECT_EQ(written, kDriveCapacity);
    EXPECT_TRUE(dos(0x3E00, big).carry()) << "the close says it failed";
    EXPECT_EQ(file("BIG.TXT"), *old ? old : "<missing>");
  }

  ASSERT_TRUE(page_drive().put("BIG.TXT", std::vector<uint8_t>(kDriveCapacity, 'o'), false));
  pc::Regs r = named(0x3C00, "MORE.TXT");
  ASSERT_FALSE(r.carry());
  EXPECT_EQ(write(r.ax, "x").ax, 0) << "no room left";
  dos(0x3E00, r.ax);
  EXPECT_EQ(file("MORE.TXT"), "<missing>");
  EXPECT_FALSE(page_drive().put("PUT.TXT", bytes_of("x"), false)) << "nor for the page's own";

  r = named(0x3C00, "BIG.TXT");
  ASSERT_FALSE(r.carry());
  EXPECT_EQ(write(r.ax, chunk).ax, chunk.size()) << "the file made anew gives up its old bytes";
  EXPECT_FALSE(dos(0x3E00, r.ax).carry());
  EXPECT_EQ(page_drive().files().at("BIG.TXT").bytes.size(), chunk.size());
}

// Two files written at once, each fitting alone: the one closed second
// finds the room taken, and its close fails with the old file whole.
TEST_F(PageDriveDos, ACloseThatNoLongerFitsKeepsTheOldFile) {
  const std::string half(kDriveCapacity / 2 + 1000, 'y');
  ASSERT_TRUE(page_drive().put("B.TXT", bytes_of("old"), false));
  const uint16_t a = named(0x3C00, "A.TXT").ax, b = named(0x3C00, "B.TXT").ax;
  for (uint16_t h : {a, b}) {
    for (size_t at = 0; at < half.size(); at += 60000)
      ASSERT_EQ(write(h, half.substr(at, 60000)).ax, std::min<size_t>(60000, half.size() - at));
  }
  EXPECT_FALSE(dos(0x3E00, a).carry());
  EXPECT_TRUE(dos(0x3E00, b).carry()) << "no room for B.TXT any more";
  EXPECT_EQ(file("B.TXT"), "old");
  EXPECT_EQ(page_drive().files().at("A.TXT").bytes.size(), half.size());
}

// Files from outside (uploads) get names that DOS's own rules take: 8.3,
// in capitals, never a device and never one a file has, so an upload
// replaces nothing; and the emulated DOS opens each by the name it got.
TEST_F(PageDriveDos, AFileFromOutsideGetsAnEightDotThreeNameNoFileHas) {
  ASSERT_TRUE(page_drive().put("SET.BAT", bytes_of("old"), false));
  ASSERT_TRUE(page_drive().put("MYTHEM~1.TXT", bytes_of("old"), false));
  struct Case {
    const char* outside;
    const char* name;
    const char* dos = nullptr;  // the name in code page 437, where it differs
  } const kCases[] = {
      {"tints.bat", "TINTS.BAT"},              // already a DOS name: capitals only
      {"set.bat", "SET~1.BAT"},                // taken, in another case
      {"my themes.txt", "MYTHEM~2.TXT"},       // a blank; ~1 is taken
      {"colours.backup.json", "COLOUR~1.JSO"},  // one dot, cut to 8.3
      {"a+b=c.bat", "A_B_C~1.BAT"},            // characters DOS refuses
      {"caf\xC3\xA9.bat", "CAF\xC3\xA9.BAT", "caf\x82.bat"},  // a code page 437 letter stays
      {"\xE2\x9C\x93.txt", "_~1.TXT"},        // one the code page lacks
      {"con.txt", "CON~1.TXT"},                // a device's name
      {".profile", "PROFIL~1"},                // no base before the dot
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.outside);
    const std::string name = page_drive().name_for(c.outside);
    EXPECT_EQ(name, c.name);
    ASSERT_TRUE(page_drive().put(name, bytes_of(c.outside), false));
    const pc::Regs r = named(0x3D00, c.dos != nullptr ? c.dos : name);
    ASSERT_FALSE(r.carry()) << "error " << r.ax;
    EXPECT_EQ(read(r.ax, 32), c.outside);
    dos(0x3E00, r.ax);
    EXPECT_TRUE(page_drive().remove(name));
  }
  EXPECT_EQ(file("SET.BAT"), "old");
  EXPECT_FALSE(page_drive().remove("SET.BAT\\X")) << "no such file";
}

// A drive of a thousand files: each opens, a new one finds its name, and a
// deletion takes one file only.
TEST_F(PageDriveDos, AThousandFilesOnTheDrive) {
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(page_drive().put("F" + std::to_string(i) + ".TXT", bytes_of("x"), false));
  EXPECT_EQ(page_drive().name_for("f999.txt"), "F999~1.TXT");
  pc::Regs r = named(0x3D00, "f999.txt");
  ASSERT_FALSE(r.carry()) << "error " << r.ax;
  dos(0x3E00, r.ax);
  r = named(0x3C00, "NEW.TXT");
  ASSERT_FALSE(r.carry()) << "error " << r.ax;
  write(r.ax, "new");
  EXPECT_FALSE(dos(0x3E00, r.ax).carry());
  EXPECT_TRUE(page_drive().remove("F500.TXT"));
  EXPECT_EQ(page_drive().files().size(), 1000u);
  EXPECT_EQ(file("NEW.TXT"), "new");
}

}  // namespace
}  // namespace emu_test
