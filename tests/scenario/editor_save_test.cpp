// Alt-S: the settings line edited and written as a batch file, the proposed
// path, the ".BAT" rule, cancelling, going back, and DOS errors in words.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor_support.h"

namespace {

using namespace editor_test;

const std::string kDefaultParams =
    "AH !1 R00 P000,001,002,003,004,005,020,007,056,057,058,059,060,061,062,063";

std::string field_text(const HeadlessRun& run, int row) {
  std::string s = cells(run, 4, row, 74);
  while (!s.empty() && (s.back() == '\xFA')) s.pop_back();
  return s;
}

// Saves that write a file: the script, the machine, the file and its line.
struct SaveCase {
  const char* name;
  nlohmann::json machine;
  std::vector<std::pair<std::string, std::string>> files;
  const char* events;
  const char* file;
  std::string line;
};

const SaveCase kSaves[] = {
    {"root", {}, {}, "key Alt-S;key Enter;text SET;key Enter", "SET.BAT",
     "Pigmento " + kDefaultParams + "\r\n"},
    {"current_directory_is_proposed", {{"directory", "TOOLS"}}, {{"TOOLS/README.TXT", "x"}},
     "key Alt-S;key Enter;text SET;key Enter", "TOOLS/SET.BAT", "Pigmento " + kDefaultParams + "\r\n"},
    {"dot_in_directory_means_no_extension", {}, {{"MY.DIR/README.TXT", "x"}},
     "key Alt-S;key Enter;key Ctrl-E;text C:\\MY.DIR\\SET;key Enter", "MY.DIR/SET",
     "Pigmento " + kDefaultParams + "\r\n"},
    {"own_extension_is_kept", {}, {}, "key Alt-S;key Enter;key Ctrl-E;text C:\\TINTS.CMD;key Tab",
     "TINTS.CMD", "Pigmento " + kDefaultParams + "\r\n"},
    {"edited_line_is_written_unchanged", {}, {},
     "key Alt-S;key Ctrl-E;text CK !0 R05;key Enter;text SET;key Shift-Tab", "SET.BAT",
     "Pigmento CK !0 R05\r\n"},
    {"settings_follow_the_session", {}, {},
     "key Down;key Right;key Alt-B;key PgUp;key Q;key Alt-S;key Enter;text SET;key Enter", "SET.BAT",
     "Pigmento BI !0 R01 P255,001,002,003,004,005,020,007,056,057,058,059,060,061,062,063\r\n"},
    // On the Linux drive the name keeps its case and its length; the
    // extension the dialogue adds is its own upper-case ".BAT".
    {"name_keeps_its_case", {}, {}, "key Alt-S;key Enter;text mytints;key Enter", "mytints.BAT",
     "Pigmento " + kDefaultParams + "\r\n"},
    {"long_name_is_kept_whole", {}, {}, "key Alt-S;key Enter;text averylongname.bat;key Enter",
     "averylongname.bat", "Pigmento " + kDefaultParams + "\r\n"},
    {"existing_file_found_without_regard_to_case", {}, {{"Tints.bat", "old"}},
     "key Alt-S;key Enter;text TINTS.BAT;key Enter", "Tints.bat", "Pigmento " + kDefaultParams + "\r\n"},
    // A three-digit border makes the parameter part 75 characters, one more
    // than the field: it is kept whole.
    {"line_longer_than_field_is_kept_whole", {{"border", 100}}, {},
     "key Alt-S;key Enter;text SET;key Enter", "SET.BAT",
     "Pigmento AH !1 R100 P000,001,002,003,004,005,020,007,056,057,058,059,060,061,062,063\r\n"},
    // Up on the file name goes back to a settings line built anew; the name
    // typed before comes back with its extension.
    {"up_rebuilds_the_settings_line", {}, {},
     "key Alt-S;key Ctrl-E;text XYZ;key Enter;text SET;key Up;key Enter;key Enter", "SET.BAT",
     "Pigmento " + kDefaultParams + "\r\n"},
    // A failed creation asks for the name again and keeps the edited line.
    {"after_failure_the_edited_line_is_written", {}, {},
     "key Alt-S;key Ctrl-E;text CK;key Enter;key Ctrl-E;text C:\\NOPE\\SET;key Enter;"
     "key Ctrl-E;text C:\\SET;key Enter",
     "SET.BAT", "Pigmento CK\r\n"},
    // The insert mode of the palette field holds in the file-name field.
    {"shared_insert_mode", {}, {},
     "key Alt-P;key Q;key Ins;key Esc;key Alt-S;key Enter;key Ctrl-E;text AB.BAT;key Home;text X;"
     "key Enter",
     "XAB.BAT", "Pigmento " + kDefaultParams + "\r\n"},
    {"overwrite_mode_by_default", {}, {},
     "key Alt-S;key Enter;key Ctrl-E;text AB.BAT;key Home;text X;key Enter", "XB.BAT",
     "Pigmento " + kDefaultParams + "\r\n"},
};

class Save : public ::testing::TestWithParam<SaveCase> {};

TEST_P(Save, WritesTheFile) {
  const SaveCase& c = GetParam();
  HeadlessRun run = run_events(c.events, c.machine, c.files);
  ASSERT_EQ(run.end(), "waiting") << describe(run);
  EXPECT_TRUE(run.has_file(c.file)) << c.file;
  EXPECT_EQ(run.file(c.file), c.line);
  // The dialogue is gone: the help panel is back and the loop waits again.
  EXPECT_EQ(run.cp437_row(42).substr(0, 29), "\xBA     foreground/background c");
  EXPECT_EQ(run.attribute(2, 42), 0x6E);
  EXPECT_EQ(adapter(run).at("cursor_shape"), 0x7777);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Save, ::testing::ValuesIn(kSaves),
                         [](const auto& info) { return std::string(info.param.name); });

// Ways out that write nothing.
TEST(SaveCancel, NothingWritten) {
  for (const char* events :
       {"key Alt-S;key Esc", "key Alt-S;key Enter;key Esc", "key Alt-S;key Enter;key Ctrl-E;key Enter",
        "key Alt-S;key Tab;key Ctrl-E;key Tab"}) {
    HeadlessRun run = run_events(events);
    ASSERT_EQ(run.end(), "waiting") << events << describe(run);
    EXPECT_TRUE(std::filesystem::is_empty(run.disk)) << events;
    EXPECT_EQ(run.cp437_row(35).substr(0, 12), "\xBA  Palette: ") << events;
    EXPECT_EQ(count_buzz_tones(run), 0) << events;
  }
}

// The dialogue as it stands while the settings line is edited.
TEST(SaveDialogue, SettingsLineField) {
  HeadlessRun run = run_events("key Alt-S");
  ASSERT_EQ(run.end(), "waiting") << describe(run);
  EXPECT_EQ(cells(run, 2, 32, 78), "\xDA" + std::string(76, '\xC4') + "\xBF");
  EXPECT_EQ(cells(run, 2, 49, 78), "\xC0" + std::string(76, '\xC4') + "\xD9");
  EXPECT_EQ(cells(run, 2, 40, 1), "\xB3");
  EXPECT_EQ(cells(run, 79, 40, 1), "\xB3");
  EXPECT_EQ(run.attribute(2, 32), 0x2B);
  EXPECT_EQ(cells(run, 12, 33, 57),
            "\x0F\x0F\x0F Below are the Settings; Edit then Enter\x11\xD9 to Save \x0F\x0F\x0F");
  EXPECT_EQ(run.attribute(12, 33), 0x2E);
  EXPECT_EQ(cells(run, 3, 35, 1), "[");
  EXPECT_EQ(cells(run, 78, 35, 1), "]");
  EXPECT_EQ(field_text(run, 35), kDefaultParams);
  EXPECT_EQ(run.attribute(4, 35), 0x2F);
  EXPECT_EQ(cells(run, 66, 4, 14), "EDITTING HELP:");
  EXPECT_EQ(run.attribute(66, 4), 0x1D);
}

TEST(SaveDialogue, FileNameFieldProposesThePath) {
  HeadlessRun root = run_events("key Alt-S;key Enter");
  ASSERT_EQ(root.end(), "waiting") << describe(root);
  EXPECT_EQ(field_text(root, 42), "C:\\");
  EXPECT_EQ(root.report.at("cursor"), nlohmann::json({7, 42})) << "the cursor stands after the path";
  EXPECT_EQ(cells(root, 16, 37, 49), "\xE4nter\x11\xD9 the filename to store the Settings above.");
  EXPECT_EQ(cells(root, 14, 38, 54), "If no extension is given, extension \".BAT\" is assumed.");
  EXPECT_EQ(cells(root, 27, 39, 28), "{\xEExample: B:\\PROG\\Tints.BAT}");
  EXPECT_EQ(cells(root, 22, 40, 38), "(Ctrl-E then \xE4nter\x11\xD9 or Esc to cancel)");
  EXPECT_EQ(adapter(root).at("cursor_shape"), 0x070D) << "overwrite mode";

  HeadlessRun sub = run_events("key Alt-S;key Enter", {{"drive", "D"}, {"directory", "TOOLS\\SET"}},
                               {{"TOOLS/SET/README.TXT", "x"}});
  EXPECT_EQ(field_text(sub, 42), "D:\\TOOLS\\SET\\");
}

// Up on the file name shows the settings line as it is built now; the name
// comes back later with ".BAT" added.
TEST(SaveDialogue, UpGoesBackToTheSettingsLine) {
  HeadlessRun back = run_events("key Alt-S;key Ctrl-E;text XYZ;key Enter;text SET;key Up");
  ASSERT_EQ(back.end(), "waiting") << describe(back);
  EXPECT_EQ(field_text(back, 35), kDefaultParams);
  HeadlessRun name = run_events("key Alt-S;key Enter;text SET;key Down;key Enter");
  ASSERT_EQ(name.end(), "waiting") << describe(name);
  EXPECT_EQ(field_text(name, 42), "C:\\SET.BAT");
}

// A name that cannot be created: the error in words, the buzz, the name
// asked for again as it was entered.
TEST(SaveDialogue, CreationFailureIsReported) {
  HeadlessRun run = run_events("key Alt-S;key Enter;key Ctrl-E;text C:\\NOPE\\SET;key Enter");
  ASSERT_EQ(run.end(), "waiting") << describe(run);
  EXPECT_EQ(cells(run, 3, 44, 39), "Storing Settings in C:\\NOPE\\SET.BAT    ");
  EXPECT_EQ(cells(run, 3, 45, 31), " ERROR! No Such Path           ");
  EXPECT_EQ(run.attribute(4, 45), 0xAC) << "blinking light red on green";
  EXPECT_EQ(run.attribute(11, 45), 0x2F);
  EXPECT_GE(count_buzz_tones(run), 1);
  EXPECT_EQ(field_text(run, 42), "C:\\NOPE\\SET.BAT");
  EXPECT_TRUE(std::filesystem::is_empty(run.disk));

  // A failed attempt whose report ran over two rows leaves nothing behind
  // under the next attempt's report.
  const std::string long_name = "C:\\NOPE\\" + std::string(50, 'A');
  HeadlessRun again = run_events("key Alt-S;key Enter;key Ctrl-E;text " + long_name +
                                 ";key Enter;key Ctrl-E;text C:\\NOPE\\B;key Enter");
  ASSERT_EQ(again.end(), "waiting") << describe(again);
  EXPECT_EQ(cells(again, 3, 45, 8), " ERROR! ");
  EXPECT_EQ(cells(again, 3, 46, 76), std::string(76, ' '));
}

// DOS errors in words: " ERROR! ", the 23-character message, the buzz; the
// dialogue asks for the name again and nothing is written.
struct ErrorCase {
  const char* name;
  nlohmann::json machine;
  std::vector<std::pair<std::string, std::string>> files;
  const char* file_name;
  const char* message;
};
const ErrorCase kErrors[] = {
    {"no_such_path", {}, {}, "C:\\NOPE\\SET", "No Such Path           "},
    {"invalid_filename", {}, {}, "A*B", "Invalid filename       "},
    {"access_denied", {}, {{"X.BAT/README.TXT", "x"}}, "X.BAT", "File Access Denied     "},
    {"write_protected", {{"read_only", true}}, {}, "SET", "Disk is Write-Protected"},
};

class SaveError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SaveError, IsReportedInWords) {
  const ErrorCase& c = GetParam();
  HeadlessRun run = run_events(
      std::string("key Alt-S;key Enter;key Ctrl-E;text ") + c.file_name + ";key Enter", c.machine, c.files);
  ASSERT_EQ(run.end(), "waiting") << describe(run);
  EXPECT_EQ(cells(run, 3, 45, 31), std::string(" ERROR! ") + c.message);
  EXPECT_GE(count_buzz_tones(run), 1);
  EXPECT_EQ(run.attribute(14, 42), 0x2F) << "the file-name field is open again";
  EXPECT_FALSE(run.has_file("SET.BAT"));
}

INSTANTIATE_TEST_SUITE_P(Errors, SaveError, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
