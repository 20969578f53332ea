// Machine files: every key read with its type and range, errors with the
// line they stand on, and the written form reads back to the same machine.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "pc/emu/machine_file.h"

namespace emu {
namespace {

MachineConfig parse(const std::string& text) { return parse_machine_file(text, "pc.json"); }

TEST(MachineFile, EmptyObjectIsAFreshlyBootedVga) {
  const MachineConfig c = parse("{}");
  const MachineConfig fresh;
  EXPECT_EQ(c.adapter, MachineConfig::Adapter::Vga);
  EXPECT_EQ(c.mode, 3);
  EXPECT_EQ(c.rows, 25);
  // Not simply 0 to 15: register 6 holds 20, which gives brown instead of dark yellow, and the
  // bright colours 8 to 15 sit at 56 to 63.
  const uint8_t palette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(c.palette[i], palette[i]) << i;
  EXPECT_EQ(c.border, 0);
  EXPECT_TRUE(c.blink);
  EXPECT_TRUE(c.state_info);
  EXPECT_TRUE(c.palette_loading);
  EXPECT_EQ(c.cursor_column, 1);
  EXPECT_EQ(c.cursor_row, 2);
  EXPECT_EQ(c.attribute, 7);
  EXPECT_TRUE(c.cells.empty());
  EXPECT_TRUE(c.ansi);
  EXPECT_EQ(c.stdout_mode, MachineConfig::Stdout::Console);
  EXPECT_TRUE(c.mouse);
  EXPECT_EQ(c.drive, 'C');
  EXPECT_EQ(c.directory, "");
  EXPECT_EQ(c.disk, ".");
  EXPECT_FALSE(c.read_only);
  // An hour has 360000 hundredths of a second, so the default clock stands at noon, 4320000.
  EXPECT_EQ(c.time_hundredths, 12u * 360000u);
  EXPECT_EQ(c.memory, 600000u);
  // An empty object must agree with a default-constructed config, so the parser has no separate
  // default for the time.
  EXPECT_EQ(c.time_hundredths, fresh.time_hundredths);
}

// Nearly every value here differs from its default, so a key that was accepted but not stored
// would show. Some sit on the edge of their range: cursor column 80, cell row 204, character 65
// beside attribute 255.
TEST(MachineFile, ReadsEveryKey) {
  const MachineConfig c = parse(R"({
    "adapter": "ega", "mode": 7, "rows": 50,
    "palette": [63,62,61,60,59,58,57,56,7,20,5,4,3,2,1,0],
    "border": 33, "blink": false, "state_info": false, "palette_loading": false,
    "cursor": [80, 50], "attribute": 30,
    "cells": [[1, 1, 79], [80, 204, 255, 65]],
    "ansi": false, "stdout": "redirected", "mouse": false, "drive": "a",
    "directory": "TOOLS\\SET", "disk": "/tmp", "read_only": true,
    "time": "23:59:58.99", "memory": 1024, "empty_drives": "ab"
  })");
  EXPECT_EQ(c.adapter, MachineConfig::Adapter::Ega);
  EXPECT_EQ(c.empty_drives, "AB") << "drive letters in upper case";
  EXPECT_EQ(c.mode, 7);
  EXPECT_EQ(c.rows, 50);
  EXPECT_EQ(c.palette[0], 63);
  EXPECT_EQ(c.palette[15], 0);
  EXPECT_EQ(c.border, 33);
  EXPECT_FALSE(c.blink);
  EXPECT_FALSE(c.state_info);
  EXPECT_FALSE(c.palette_loading);
  EXPECT_EQ(c.cursor_column, 80);
  // Row 50 is accepted only because the same text sets 50 rows; with the default of 25 it would be
  // refused.
  EXPECT_EQ(c.cursor_row, 50);
  EXPECT_EQ(c.attribute, 30);
  ASSERT_EQ(c.cells.size(), 2u);
  EXPECT_EQ(c.cells[0].column, 1);
  EXPECT_EQ(c.cells[0].attribute, 79);
  EXPECT_EQ(c.cells[0].character, -1) << "three elements keep the blank";
  // Cells may lie far below the visible rows: 204 is the last row allowed, whatever "rows" says.
  EXPECT_EQ(c.cells[1].row, 204);
  EXPECT_EQ(c.cells[1].character, 65);
  EXPECT_FALSE(c.ansi);
  EXPECT_EQ(c.stdout_mode, MachineConfig::Stdout::Redirected);
  EXPECT_FALSE(c.mouse);
  EXPECT_EQ(c.drive, 'A');
  EXPECT_EQ(c.directory, "TOOLS\\SET");
  EXPECT_EQ(c.disk, "/tmp");
  EXPECT_TRUE(c.read_only);
  // 23:59:58.99 is 86398 full seconds, so 8639899 hundredths.
  EXPECT_EQ(c.time_hundredths, ((23u * 60 + 59) * 60 + 58) * 100 + 99);
  EXPECT_EQ(c.memory, 1024u);
}

TEST(MachineFile, WrittenFormReadsBackToTheSameMachine) {
  MachineConfig c;
  c.adapter = MachineConfig::Adapter::Ega;
  c.rows = 50;
  c.palette[3] = 42;
  c.border = 200;
  c.blink = false;
  c.cursor_column = 17;
  c.cursor_row = 44;
  // One cell with a character and one with -1, which means that the cell keeps its blank; the two
  // are written with different lengths.
  c.cells = {{3, 4, 0x1F, 0xC9}, {80, 100, 0x70, -1}};
  c.stdout_mode = MachineConfig::Stdout::Redirected;
  c.drive = 'D';
  c.directory = "A\\B";
  c.disk = "some dir";
  c.time_hundredths = 1;
  c.memory = 0;
  const nlohmann::ordered_json j = machine_file_json(c);
  for (const char* key : {"adapter", "mode", "rows", "palette", "border", "blink", "state_info",
                          "palette_loading", "cursor", "attribute", "cells", "ansi", "stdout",
                          "mouse", "drive", "directory", "disk", "read_only", "time", "memory"})
    EXPECT_TRUE(j.contains(key)) << key;
  // The smallest step above midnight shows that each field is padded to two digits.
  EXPECT_EQ(j["time"], "00:00:00.01");
  // A character of -1 is left out rather than written, since the reader takes only 0 to 255 there.
  EXPECT_EQ(j["cells"][1].size(), 3u);

  const MachineConfig back = parse(j.dump(2));
  // Both sides are compared in written form, so a value lost or changed by the reader shows up as
  // a difference in the JSON.
  EXPECT_EQ(machine_file_json(back), j);
}

// The hour may have one digit and the hundredths may be missing, but if they are given they need
// two digits. Anything else, trailing text included, gives -1, which cannot be mistaken for a time
// because midnight is 0.
TEST(MachineFile, TimeOfDayForms) {
  EXPECT_EQ(parse_time_of_day("12:00:00.00"), 4320000);
  // 7:05:09 is 25509 seconds, so 2550900 hundredths.
  EXPECT_EQ(parse_time_of_day("7:05:09"), (7 * 3600 + 5 * 60 + 9) * 100);
  EXPECT_EQ(parse_time_of_day("00:00:00.5"), -1);
  EXPECT_EQ(parse_time_of_day("24:00:00.00"), -1);
  EXPECT_EQ(parse_time_of_day("12:60:00"), -1);
  EXPECT_EQ(parse_time_of_day("12:00"), -1);
  EXPECT_EQ(parse_time_of_day("12:00:00.00x"), -1);
  // The last hundredth of the day: 24 * 360000 - 1 = 8639999.
  EXPECT_EQ(format_time_of_day(8639999), "23:59:59.99");
}

TEST(MachineFileErrors, NameTheLineOfTheFault) {
  struct {
    const char* text;
    int line;
    const char* says;
  } cases[] = {
      // JSON syntax: nlohmann's byte position, as a line.
      {"{\n  \"rows\": 25,\n  \"mode\" 3\n}", 3, "not valid JSON"},
      {"{\n  \"rows\": 25,\n", 3, "not valid JSON"},
      {"", 1, "not valid JSON"},
      {"[1, 2]", 1, "a machine file is a JSON object"},
      {"{\n  \"rows\": 25,\n  \"mode\": 5533e939503\n}", 3, "not valid JSON: number overflow"},
      // Keys and values: the line of the key, or of the faulty element.
      {"{\n  \"rows\": 25,\n  \"colour\": 1\n}", 3, "unknown key \"colour\""},
      {"{\n\n  \"rows\": 30\n}", 3, "\"rows\" must be 25 or 50"},
      {"{\"mode\": \"3\"}", 1, "\"mode\" must be an integer"},
      {"{\"mode\": 256}", 1, "\"mode\" must be from 0 to 255"},
      {"{\"mode\": 3.0}", 1, "\"mode\" must be an integer"},
      {"{\n \"palette\": [\n  0, 1, 2, 3,\n  4, 5, 64, 7,\n  8, 9, 10, 11, 12, 13, 14, 15]\n}", 4,
       "palette register 6 must be from 0 to 63"},
      {"{\"palette\": [0, 1, 2]}", 1, "\"palette\" must be an array of 16 elements"},
      {"{\"border\": -1}", 1, "\"border\" must be from 0 to 255"},
      {"{\"blink\": 1}", 1, "\"blink\" must be true or false"},
      {"{\"state_info\": \"yes\"}", 1, "\"state_info\" must be true or false"},
      {"{\"cursor\": [0, 1]}", 1, "the cursor column must be from 1 to 80"},
      {"{\"cursor\": [1, 26]}", 1, "the cursor row 26 is below the 25 rows"},
      {"{\"cursor\": [1]}", 1, "\"cursor\" must be an array of 2 elements"},
      {"{\"attribute\": 300}", 1, "\"attribute\" must be from 0 to 255"},
      {"{\"cells\": {}}", 1, "\"cells\" must be an array"},
      {"{\"cells\": [\n [1, 1, 7],\n [1, 1]\n]}", 3, "cell 2 ([column, row, attribute] or"},
      {"{\"cells\": [\n [1, 1, 7],\n [1,\n  205, 7]\n]}", 4, "cell 2: the row must be from 1 to 204"},
      {"{\"cells\": [[1, 1, 7, 256]]}", 1, "cell 1: the character must be from 0 to 255"},
      {"{\"adapter\": \"cga\"}", 1, "\"adapter\" must be \"vga\" or \"ega\""},
      {"{\"stdout\": \"file\"}", 1, "\"stdout\" must be \"console\" or \"redirected\""},
      {"{\"drive\": \"CD\"}", 1, "\"drive\" must be one letter"},
      {"{\"drive\": \"1\"}", 1, "\"drive\" must be one letter"},
      {"{\"directory\": \"\\\\TOOLS\"}", 1, "without leading or trailing backslash"},
      {"{\"directory\": \"A\\\\\\\\B\"}", 1, "empty path element"},
      {"{\"directory\": \"C:TOOLS\"}", 1, "a character DOS does not allow"},
      {"{\"directory\": \"A/B\"}", 1, "a character DOS does not allow"},
      {"{\"disk\": \"\"}", 1, "\"disk\" must name a host directory"},
      {"{\"read_only\": null}", 1, "\"read_only\" must be true or false"},
      {"{\"time\": \"noon\"}", 1, "\"time\" must be a time of day"},
      {"{\"memory\": 700000}", 1, "\"memory\" must be from 0 to 655360"},
      {"{\"empty_drives\": \"A:\"}", 1, "\"empty_drives\" must be drive letters"},
      {"{\"empty_drives\": [\"A\"]}", 1, "\"empty_drives\" must be a string"},
      {"{\n  \"rows\": 25,\n  \"rows\": 50\n}", 3, "key \"rows\" is given twice"},
  };
  for (const auto& c : cases) {
    try {
      parse(c.text);
      // Reached only when parse returns, which means that a faulty text was accepted; ADD_FAILURE
      // lets the remaining cases run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const MachineFileError& e) {
      EXPECT_EQ(e.file(), "pc.json");
      EXPECT_EQ(e.line(), c.line) << c.text << "\n" << e.what();
      EXPECT_NE(e.message().find(c.says), std::string::npos) << e.what();
      // rfind with position 0 can match only at the start, so this tests that what() begins with
      // "pc.json:LINE: ", the form in which compilers name a place.
      EXPECT_EQ(std::string(e.what()).rfind("pc.json:" + std::to_string(c.line) + ": ", 0), 0u) << e.what();
    }
  }
}

TEST(MachineFileErrors, TheFirstFaultInFileOrderIsReported) {
  // "rows" sorts before "time", but "time" comes first in the file.
  try {
    parse("{\n \"time\": 5,\n \"rows\": 7\n}");
    ADD_FAILURE();
  } catch (const MachineFileError& e) {
    EXPECT_EQ(e.line(), 2) << e.what();
  }
}

// Texts built to hurt the reader: each is refused quickly, in a message of
// one short line with nothing a terminal would act on.
TEST(MachineFileErrors, HostileTextsAreRefusedInAShortPlainMessage) {
  using namespace std::string_literals;
  // Far longer than the 300 characters allowed for a message below, so any message that quotes it
  // has to cut it short.
  const std::string long_text(100000, 'x');
  // The texts are std::string, not const char*, and those with a NUL use the s suffix; as plain C
  // strings they would end at the NUL and the bytes after it would never reach the parser.
  const struct {
    const char* name;
    std::string text;
    int line;
    const char* says;
  } cases[] = {
      {"nested 50,000 deep", "{\"palette\": " + std::string(50000, '[') + std::string(50000, ']') + "}", 1,
       "nest deeper than 16 levels"},
      {"nested under an unknown key", "{\n\"x\": " + std::string(17, '{') + "}", 2, "nest deeper"},
      {"brackets in a string do not nest", "{\"disk\": \"" + std::string(40, '[') + "\", \"rows\": 7}", 1,
       "\"rows\" must be 25 or 50"},
      {"a NUL and garbage after the object", "{\"border\": 1}\n\0garbage"s, 2, "a NUL byte"},
      {"a NUL inside a string", "{\"disk\": \"a\0b\"}"s, 1, "a NUL byte"},
      {"larger than any machine file", "{\"disk\": \"" + std::string(MachineFileMaxBytes, 'a') + "\"}", 0,
       "larger than 4 MiB"},
      {"a long unclosed string", "{\"disk\": \"" + long_text, 1, "missing closing quote"},
      {"a long unknown key", "{\"" + long_text + "\": 1}", 1, "unknown key \"xxx"},
      {"a long value of the wrong type", "{\"rows\": [\"" + long_text + "\", " + long_text + "]}", 1,
       "not valid JSON"},
      {"a huge array where a number belongs",
       "{\"border\": [" + [] { std::string s; for (int i = 0; i < 200000; ++i) s += "[1],"; return s; }() + "0]}", 1,
       "\"border\" must be an integer from 0 to 255, not [[1],[1],"},
      {"escape sequences in a key", R"({"\u001b[2J\u001b]0;x\u0007": 1})", 1, R"(unknown key "\u001b[2J\u001b]0;x\u0007")"},
      {"a C1 control (CSI) in a key", "{\"\xc2\x9b" "31m\": 1}", 1, R"(unknown key "\u009b31m")"},
      {"a raw escape sequence", "{\"border\": \x1b[2J}", 1, "<U+001B>"},
      {"bytes that are not UTF-8", "{\"border\": \xff\xfe\x9b}", 1, "\\xFF"},
  };
  for (const auto& c : cases) {
    try {
      parse(c.text);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const MachineFileError& e) {
      EXPECT_EQ(e.fault(), MachineFileError::Fault::Content) << c.name;
      EXPECT_EQ(e.line(), c.line) << c.name << ": " << e.what();
      EXPECT_NE(e.message().find(c.says), std::string::npos) << c.name << ": " << e.what();
      EXPECT_LT(e.message().size(), 300u) << c.name << ": a message is one short line";
      for (const char ch : e.message())
        EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << c.name << ": a raw byte " << int(uint8_t(ch)) << " in " << e.what();
    }
  }
}

TEST(MachineFileErrors, UnreadableFile) {
  try {
    load_machine_file("/nonexistent/pc.json");
    ADD_FAILURE();
  } catch (const MachineFileError& e) {
    EXPECT_EQ(e.line(), 0);
    EXPECT_EQ(std::string(e.what()), "/nonexistent/pc.json: cannot be read: No such file or directory");
  }
}

// What stands at the file's name: only a regular file is read, and nothing
// waits for a writer or reads without end.
class MachineFilePlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pigmento-machine-XXXXXX";
    // mkdtemp replaces the X's in the array itself, which is why the pattern is a writable array
    // and not a pointer to a literal.
    folder = mkdtemp(pattern);
  }
  // remove_all deletes symbolic links themselves and does not follow them, so the link to
  // /dev/zero leaves the device alone.
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string folder;
};

TEST_F(MachineFilePlaces, OnlyARegularFileIsRead) {
  using Fault = MachineFileError::Fault;
  // Nobody ever writes to this FIFO, so an ordinary blocking open for reading would hang the test.
  ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);
  // Reading through this link would never reach an end of file, so the kind of file has to be
  // judged by the link's target.
  std::filesystem::create_symlink("/dev/zero", folder + "/zero");
  std::filesystem::create_directory(folder + "/folder");
  std::filesystem::create_symlink(folder + "/nowhere", folder + "/dangling");
  std::ofstream(folder + "/good") << "{\"border\": 9}";
  std::filesystem::create_symlink(folder + "/good", folder + "/link");
  {
    // The inner block closes the stream, so the whole text is on disk before the file is loaded.
    std::ofstream big(folder + "/big");
    // The string alone is as long as the limit, and the JSON around it takes the file just over.
    big << "{\"disk\": \"" << std::string(MachineFileMaxBytes, 'a') << "\"}";
  }
  // The kind of fault separates a name with nothing behind it from one where something other than
  // a regular file stands. A dangling link counts as missing, and so does a path that goes on
  // below a regular file, as good/x does.
  const struct {
    std::string path;
    Fault fault;
    const char* says;
  } cases[] = {
      {"/dev/null", Fault::NotRegularFile, "is a device, not a regular file"},
      {folder + "/fifo", Fault::NotRegularFile, "is a FIFO, not a regular file"},
      {folder + "/zero", Fault::NotRegularFile, "is a device"},
      {folder + "/folder", Fault::NotRegularFile, "is a folder"},
      {folder + "/missing", Fault::Missing, "cannot be read: No such file"},
      {folder + "/dangling", Fault::Missing, "cannot be read"},
      {folder + "/good/x", Fault::Missing, "cannot be read"},
      {folder + "/big", Fault::Content, "larger than 4 MiB"},
  };
  for (const auto& c : cases) {
    try {
      load_machine_file(c.path);
      ADD_FAILURE() << c.path << ": read";
    } catch (const MachineFileError& e) {
      EXPECT_EQ(e.fault(), c.fault) << e.what();
      // The error names the path as the caller gave it, not the target of a link.
      EXPECT_EQ(e.file(), c.path);
      EXPECT_EQ(e.line(), 0) << e.what();
      EXPECT_NE(e.message().find(c.says), std::string::npos) << e.what();
    }
  }
  // The value 9 differs from the default border of 0, so it must have come from the file behind
  // the link.
  EXPECT_EQ(load_machine_file(folder + "/link").border, 9) << "a link to a regular file is read";
}

TEST(MachineFile, KeyLines) {
  EXPECT_EQ(machine_file_key_line("{\n\"rows\": 25,\n\n \"disk\": \"x\"}", "disk"), 4);
  EXPECT_EQ(machine_file_key_line("{\"rows\": 25}", "disk"), 0);
  // Text that is not valid JSON gives 0, the same as an absent key, and does not throw.
  EXPECT_EQ(machine_file_key_line("{nope", "disk"), 0);
}

}  // namespace
}  // namespace emu
