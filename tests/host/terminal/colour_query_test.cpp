// Asking the terminal its colours: the questions, the answers as real
// terminals give them, and the record of each terminal kept between runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/terminal/colour_query.h"
#include "host/terminal/terminal_record.h"

namespace pigmento::terminal {
namespace {

// The device attributes request (CSI c) closes the batch because terminals commonly answer it even
// when they ignore colour questions, so its answer marks the end of waiting. With no colour
// wanted, not even that request goes out, since its answer would come for nothing.
TEST(ColourQuestions, EndWithTheDeviceAttributesRequest) {
  ColourQuestions q;
  EXPECT_EQ(question_bytes(q), "") << "nothing to ask: nothing sent";
  q.colour[4] = q.colour[11] = true;
  q.foreground = q.background = true;
  // The order is fixed: palette indices ascending, then foreground (OSC 10), background (OSC 11)
  // and the closing request.
  EXPECT_EQ(question_bytes(q), "\x1b]4;4;?\a\x1b]4;11;?\a\x1b]10;?\a\x1b]11;?\a\x1b[c");
}

TEST(ColourAnswers, AsTerminalsGiveThem) {
  struct {
    const char* who;
    std::string replies;
    int index;  // -1: foreground, -2: background
    // nullopt means the parser must leave that colour unset, not fall back to black.
    std::optional<Rgb> colour;
  } cases[] = {
      {"xterm, BEL", "\x1b]4;1;rgb:cdcd/0000/0000\a\x1b[?64;1;2c", 1, Rgb{0xcd, 0, 0}},
      {"xterm, ST", "\x1b]4;12;rgb:5c5c/5c5c/ffff\x1b\\", 12, Rgb{0x5c, 0x5c, 0xff}},
      {"rxvt-unicode ends ST answers with a lone ESC", "\x1b]4;1;rgb:cdcd/0000/0000\x1b\x1b]4;4;rgb:0000/0000/cdcd\a", 4,
       Rgb{0, 0, 0xcd}},
      {"... the first of them too", "\x1b]4;1;rgb:cdcd/0000/0000\x1b\x1b]4;4;rgb:0000/0000/cdcd\a", 1, Rgb{0xcd, 0, 0}},
      {"tmux 3.3 leaves the index out: whose is it?", "\x1b]4;rgb:1111/2222/3333\a", 1, std::nullopt},
      {"foreground", "\x1b]10;rgb:ffff/ffff/0000\a", -1, Rgb{255, 255, 0}},
      {"background, two digits", "\x1b]11;rgb:00/00/ee\a", -2, Rgb{0, 0, 0xee}},
      {"one digit a channel", "\x1b]4;2;rgb:f/8/0\a", 2, Rgb{255, 0x88, 0}},
      {"three digits", "\x1b]4;2;rgb:fff/800/000\a", 2, Rgb{255, 0x80, 0}},
      {"cut short", "\x1b]4;3;rgb:ffff/ffff/ffff", 3, std::nullopt},
      {"not a colour", "\x1b]4;3;cyan\a", 3, std::nullopt},
      {"an index beyond the 16", "\x1b]4;16;rgb:00/00/00\a", 0, std::nullopt},
      {"keys typed ahead come first", "ls\r\x1b[A\x1b]4;5;rgb:cd/00/cd\a", 5, Rgb{0xcd, 0, 0xcd}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.who);
    ColourAnswers a = parse_answers(c.replies);
    // One slot is checked per case, so a stream with two answers needs a row for each. Channels
    // scale by their digit count: "8" becomes 0x88, "800" becomes 0x80 and "cdcd" becomes 0xcd.
    // The row for index 16 looks at slot 0, to catch an index that wraps round.
    EXPECT_EQ(c.index == -1 ? a.foreground : c.index == -2 ? a.background : a.colour[c.index], c.colour);
  }
}

// Completion needs the whole reply: CSI, a question mark, parameters and the final letter c.
// Colour answers alone, a reply cut before its last letter, and the same shape ending in R all
// mean reading must go on.
TEST(ColourAnswers, CompleteWithTheDeviceAttributes) {
  EXPECT_TRUE(answers_complete("\x1b]4;1;rgb:cd/00/00\a\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"));
  EXPECT_TRUE(answers_complete("\x1b[?1;2c"));
  EXPECT_FALSE(answers_complete("\x1b]4;1;rgb:cd/00/00\a"));
  EXPECT_FALSE(answers_complete("\x1b[?64;1"));
  EXPECT_FALSE(answers_complete("\x1b[?1;2R"));
}

TEST(TerminalRecordFile, KeepsWhatItSaysAndGoesWhenEmpty) {
  char pattern[] = "/tmp/pigmento-record-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  // The terminals folder does not exist yet, so saving has to create it.
  const std::string path = dir + "/terminals/pts-7.json";
  TerminalRecord record;
  record.colour[4] = {true, Rgb{0x55, 0, 0xaa}, Rgb{0, 0, 0xee}};
  // The third value is absent here, and the comparison after loading requires it to come back
  // absent rather than as some colour.
  record.colour[15] = {true, Rgb{1, 2, 3}, std::nullopt};
  record.foreground = {true, Rgb{255, 255, 0}, Rgb{0, 0, 0}};
  std::string error;
  ASSERT_TRUE(save_terminal_record(path, record, &error)) << error;
  EXPECT_EQ(load_terminal_record(path).record, record);
  // Saving an empty record must remove the file written just before, not leave an empty one
  // behind.
  ASSERT_TRUE(save_terminal_record(path, TerminalRecord{}, &error));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(load_terminal_record(path).record.empty()) << "no file: nothing set";
  std::filesystem::create_directories(dir + "/terminals");
  { std::ofstream(path) << "{ \"colours\": { \"4\": { \"shown\": [1, 2] } } }"; }
  // The text is well-formed JSON, but "shown" has two channels where a colour needs three, so this
  // exercises the check of contents rather than of syntax.
  EXPECT_TRUE(load_terminal_record(path).record.empty()) << "what it cannot read it does not believe";
  std::filesystem::remove_all(dir);
}

// A record belongs to the terminal it was kept for: a new terminal on a
// device number used before shows its own colours, whatever the old one's
// record says Pigmento set there.
TEST(TerminalRecordFile, BelongsToTheTerminalItWasKeptFor) {
  char pattern[] = "/tmp/pigmento-record-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string path = dir + "/terminals/pts-7.json";
  TerminalRecord record;
  record.colour[4] = {true, Rgb{0x55, 0, 0xaa}, Rgb{0, 0, 0xee}};
  const struct {
    const char* what;
    // A record is dropped only when loaded_for is non-empty and differs from saved_for. An empty
    // saved_for therefore fails against "1798072273.5", while an empty loaded_for accepts the
    // record as it is.
    std::string saved_for, loaded_for;
    bool kept;
  } cases[] = {
      {"the same terminal", "1798070985.323513970", "1798070985.323513970", true},
      {"another terminal on the device", "1798070985.323513970", "1798072273.5", false},
      {"a record that does not say its terminal", "", "1798072273.5", false},
      {"no terminal to tell", "1798070985.323513970", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    // Each case overwrites the same path, so the load below sees only the identity saved in its
    // own round.
    ASSERT_TRUE(save_terminal_record(path, record, &error, c.saved_for)) << error;
    EXPECT_EQ(load_terminal_record(path, c.loaded_for).record, c.kept ? record : TerminalRecord{});
  }
  std::filesystem::remove_all(dir);
}

TEST(TerminalIdentity, APseudoTerminalKeepsItsOwnThroughItsOutput) {
  // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  // The slave side cannot be opened until the master has been unlocked.
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  const std::string identity = terminal_identity(slave);
  EXPECT_FALSE(identity.empty());
  // Writing can change the device's timestamps, so an identity built on its modification time
  // could fail the comparison below.
  ASSERT_EQ(write(slave, "text\r\n", 6), 6);
  char buffer[16];
  // Only some output is required, not six bytes, because the line discipline may expand the
  // newline.
  ASSERT_GT(read(master, buffer, sizeof buffer), 0);
  EXPECT_EQ(terminal_identity(slave), identity) << "output does not make it another terminal";
  close(slave);
  close(master);
  char name[] = "/tmp/pigmento-identity-XXXXXX";
  const int file = mkstemp(name);
  EXPECT_EQ(terminal_identity(file), "") << "a file is no terminal";
  close(file);
  unlink(name);
}

}  // namespace
}  // namespace pigmento::terminal
