// The report of a whole run through the command: every key in its form, the
// end and exit status, standard output byte for byte, the screen from the
// machine file, and a "machine" that starts the next run where this one
// ended.
#include <gtest/gtest.h>

#include "pc/emu/machine_file.h"
#include "support/headless_runner.h"

namespace pigmento::headless {
namespace {

using pigmento::test::HeadlessRequest;
using pigmento::test::HeadlessRun;
using pigmento::test::run_headless;

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). For é, C3 A9, the C3 counts
// and the A9 does not, which gives 1.
size_t code_points(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// Checks the form of a text area, not its contents. A failed ASSERT returns from this helper only,
// so the calling test still runs its later checks.
void expect_rows(const nlohmann::json& chars, const nlohmann::json& attrs, size_t rows, const char* what) {
  ASSERT_TRUE(chars.is_array()) << what;
  // The sizes must be settled before the loop, since indexing a const JSON array past its end is
  // undefined.
  ASSERT_EQ(chars.size(), rows) << what;
  ASSERT_EQ(attrs.size(), rows) << what;
  for (size_t r = 0; r < rows; ++r) {
    // A row has 80 cells of one character each. The length in bytes would not do, as a box-drawing
    // character takes three bytes in UTF-8.
    EXPECT_EQ(code_points(chars[r].get<std::string>()), 80u) << what << " row " << r + 1;
    const std::string hex = attrs[r].get<std::string>();
    // Two hex digits for each of the 80 attributes.
    EXPECT_EQ(hex.size(), 160u) << what << " row " << r + 1;
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
  }
}

TEST(Report, CommandLineRunHasEveryKeyInItsForm) {
  HeadlessRequest request;
  request.parameters = {"HI", "!0", "R33"};
  const HeadlessRun run = run_headless(request);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const nlohmann::json& r = run.report;
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["end"], "exit");
  EXPECT_EQ(r["exit_status"], 0);
  EXPECT_TRUE(r["time_ms"].is_number_unsigned());
  EXPECT_TRUE(r["frames"].is_number_unsigned());

  // Standard output: the host's is the program's, byte for byte, and the
  // report holds the same bytes as U+0000-U+00FF.
  EXPECT_FALSE(run.out.empty());
  EXPECT_EQ(run.stdout_bytes(), run.out);
  EXPECT_NE(run.out.find("\x1b["), std::string::npos) << "SGR sequences";

  const nlohmann::json& a = r["adapter"];
  for (const char* key : {"palette", "border", "blink", "palette_loading", "mode", "rows", "refresh",
                          "start_address", "preset_row_scan", "cursor_shape"})
    EXPECT_TRUE(a.contains(key)) << key;
  EXPECT_EQ(a["palette"].size(), 16u);
  // The number from the R33 parameter; !0 accounts for blink being off.
  EXPECT_EQ(a["border"], 33);
  EXPECT_EQ(a["blink"], false);
  EXPECT_TRUE(a["refresh"].is_boolean());
  EXPECT_EQ(a["mode"], 3);
  EXPECT_EQ(a["rows"], 25);

  ASSERT_EQ(r["cursor"].size(), 2u);
  expect_rows(r["screen"], r["attributes"], 25, "screen");
  expect_rows(r["offscreen"], r["offscreen_attributes"], 50, "offscreen");
  EXPECT_TRUE(r["sound"].is_array());

  // "machine" is a machine file, and says what the adapter holds.
  const emu::MachineConfig next = emu::parse_machine_file(r["machine"].dump(), "machine");
  // These values have been through the machine file parser, so they show what a next run would be
  // given, not just what the report spells out.
  EXPECT_EQ(next.border, 33);
  EXPECT_FALSE(next.blink);
}

TEST(Report, ScreenShowsCodePage437AsUnicode) {
  HeadlessRequest request;
  // A cell is column, row, attribute, byte, with columns and rows counted from 1: {80, 1, 0x70,
  // 0xFF} is the last cell of the first row.
  request.machine = nlohmann::json{
      {"cells", {{1, 1, 0x1F, 0x01}, {2, 1, 0x07, 0x00}, {3, 1, 0x4E, 0x7F}, {4, 1, 0x07, 0xC9},
                 {80, 1, 0x70, 0xFF}, {1, 51, 0x2A, 'Z'}, {80, 100, 0x9C, 0x1B}}}};
  request.parameters = {"R1"};
  const HeadlessRun run = run_headless(request);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // Decoded to one element per character, so that index 79 is column 80 even after characters that
  // take several bytes in UTF-8.
  const std::u32string row = pigmento::test::detail::utf8_to_u32(run.screen_row(1));
  ASSERT_EQ(row.size(), 80u);
  EXPECT_EQ(row[0], U'\u263A') << "byte 1 as its picture";
  EXPECT_EQ(row[1], U'\0') << "byte 0 as U+0000";
  EXPECT_EQ(row[2], U'\u2302') << "byte 127 as its picture";
  EXPECT_EQ(row[3], U'\u2554');
  EXPECT_EQ(row[79], U'\u00A0') << "byte 255 as a no-break space";
  // The attributes of the first four cells in order: 1F, 07, 4E, 07.
  EXPECT_EQ(run.report["attributes"][0].get<std::string>().substr(0, 8), "1F074E07");
  EXPECT_EQ(run.attribute(80, 1), 0x70);
  // The off-screen area: 50 rows from offset 8000, which is row 51.
  EXPECT_EQ(run.offscreen_row(1)[0], 'Z');
  EXPECT_EQ(run.report["offscreen_attributes"][0].get<std::string>().substr(0, 2), "2A");
  // Row 100 of the machine file is off-screen row 50, and index 79 is column 80.
  EXPECT_EQ(run.offscreen_row(50)[79], '\x1B');
  // The last cell's two digits come after 79 x 2 = 158 others.
  EXPECT_EQ(run.report["offscreen_attributes"][49].get<std::string>().substr(158), "9C");
}

TEST(Report, NoInputLeftEndsWaitingWithStatus0) {
  const HeadlessRun run = run_headless("wait 1500\n");
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.end(), "waiting");
  // The program did not end by itself, so it has no exit status; the 0 above is the host's.
  EXPECT_TRUE(run.report["exit_status"].is_null());
  EXPECT_GE(run.report["time_ms"].get<uint64_t>(), 1500u) << "the trailing wait passed";
  // 1.5 seconds at 70 retraces a second make about 105 frames.
  EXPECT_GT(run.report["frames"].get<uint64_t>(), 100u) << "70 retraces a second";
}

TEST(Report, MaxMsEndsInTimeoutWithStatus3) {
  HeadlessRequest request;
  // The wait is far longer than the limit, so the key is not reached before the run is stopped.
  request.script = "wait 60000\nkey Esc\n";
  request.host_options = {"--max-ms", "250"};
  const HeadlessRun run = run_headless(request);
  EXPECT_EQ(run.exit_status, 3) << run.err;
  EXPECT_EQ(run.end(), "timeout");
  // The run stops at the first vertical retrace or time step at the limit.
  EXPECT_GE(run.report["time_ms"].get<uint64_t>(), 250u);
  // A retrace comes about every 14.3 ms, so the run passes the limit by less than 15.
  EXPECT_LT(run.report["time_ms"].get<uint64_t>(), 250u + 15u);
  EXPECT_TRUE(run.report["exit_status"].is_null());
}

TEST(Report, ProgramsExitStatusIsTheHosts) {
  // Saving to a write-protected disk ends the program with a run-time error.
  HeadlessRequest request;
  request.machine = nlohmann::json{{"read_only", true}};
  request.parameters = {"$SAVED.BAT"};
  const HeadlessRun run = run_headless(request);
  EXPECT_EQ(run.end(), "exit");
  EXPECT_NE(run.exit_status, 0) << run.out;
  // The report and the process must agree on the number, whichever error it stands for.
  EXPECT_EQ(run.report["exit_status"], run.exit_status);
  EXPECT_FALSE(run.has_file("SAVED.BAT"));
}

TEST(Report, FilesLandOnTheDisk) {
  HeadlessRequest request;
  request.parameters = {"R5", "$SAVED.BAT"};
  const HeadlessRun run = run_headless(request);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_TRUE(run.has_file("SAVED.BAT"));
  // The saved file spells R5 with two digits.
  EXPECT_NE(run.file("SAVED.BAT").find("R05"), std::string::npos) << run.file("SAVED.BAT");
}

TEST(Report, MachineStartsTheNextRunWhereThisOneEnded) {
  HeadlessRequest first;
  // Gives each palette register its own number. Register 6 tells the most: the VGA's default there
  // is 20, so a 6 in the second run can only have come from this list.
  first.parameters = {"R33", "!0", "P0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15"};
  const HeadlessRun one = run_headless(first);
  ASSERT_EQ(one.exit_status, 0) << one.err;

  HeadlessRequest second;
  second.machine = one.report["machine"];
  // Sets the border alone, so that blink and palette have to come from the machine handed over.
  second.parameters = {"R1"};
  const HeadlessRun two = run_headless(second);
  ASSERT_EQ(two.exit_status, 0) << two.err;
  const nlohmann::json& a = two.report["adapter"];
  EXPECT_EQ(a["border"], 1);
  EXPECT_EQ(a["blink"], false) << "kept from the first run";
  EXPECT_EQ(a["palette"][6], 6) << "kept from the first run";
}

TEST(Report, RedirectedOutputStillReachesTheHostsStandardOutput) {
  HeadlessRequest request;
  request.machine = nlohmann::json{{"stdout", "redirected"}};
  request.parameters = {"HI"};
  const HeadlessRun run = run_headless(request);
  EXPECT_FALSE(run.out.empty());
  EXPECT_EQ(run.stdout_bytes(), run.out);
}

TEST(Report, ScreenshotOfTheRun) {
  HeadlessRequest request;
  request.screenshot = true;
  // 50 rows of 8 scan lines are 400 lines, as many as 25 rows of 16, so the picture's height stays
  // the same.
  request.machine = nlohmann::json{{"rows", 50}, {"cursor", {1, 1}}};
  request.parameters = {"R4"};
  const HeadlessRun run = run_headless(request);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string png = pigmento::test::detail::read_all(run.screenshot);
  // The width and height end at byte 24: 8 bytes of signature, 4 of chunk length, 4 of chunk type,
  // then two numbers of 4.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Width and height from the IHDR chunk: 640 + 2 x 16, 400 + 2 x 16.
  const auto be32 = [&](size_t at) {
    // The cast to uint8_t comes first because char may be signed. 672 is 02A0h, and an A0h widened
    // with its sign would set all the higher bits.
    return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
           uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
  };
  EXPECT_EQ(be32(16), 672u);
  EXPECT_EQ(be32(20), 432u);
}

}  // namespace
}  // namespace pigmento::headless
