// The mouse through the headless host: chart clicks, zone commands of both
// buttons, held buttons, clicks that do nothing, and a PC without a mouse.
#include <gtest/gtest.h>

#include <string>

#include "support/headless_runner.h"

namespace {

using pigmento::test::HeadlessRequest;
using pigmento::test::HeadlessRun;
using pigmento::test::run_headless;

// The intro slides away on its own (401 frames, under 6 s); then Home puts
// the selection on 0/0 and the loop's passes run.
const std::string AfterIntro = "wait 6000\nkey Home\nwait 200\n";

HeadlessRun run_script(const std::string& script, bool mouse = true) {
  HeadlessRequest request;
  request.script = script;
  if (!mouse) request.machine = nlohmann::json{{"mouse", false}};
  return run_headless(request);
}

int border_of(const HeadlessRun& run) { return run.report.at("adapter").at("border").get<int>(); }
int palette_of(const HeadlessRun& run, int r) { return run.report.at("adapter").at("palette").at(r).get<int>(); }

TEST(MouseScenario, ChartClickSelectsTheCellUnderThePointer) {
  // Column 21, row 10: foreground 5, background 3; then the opposite corner.
  HeadlessRun run = run_script(AfterIntro + "click left 21 10\nwait 300\n");
  ASSERT_EQ(run.end(), "waiting") << run.err;
  EXPECT_EQ(run.attribute(21, 10), 0x80 | 0x35) << "the selected cell's frame carries the blink bit";
  EXPECT_EQ(run.attribute(22, 11), 0x35);
  EXPECT_EQ(run.attribute(1, 1), 0x00) << "the cell of 0/0 lost its mark";

  HeadlessRun corner = run_script(AfterIntro + "click right 64 24\nwait 300\nkey Enter\n");
  ASSERT_EQ(corner.end(), "exit") << corner.err;
  // Accepting returns 15/7: white on light grey.
  EXPECT_NE(corner.stdout_bytes().find("\x1b[47;37;1m"), std::string::npos) << corner.stdout_bytes();
}

TEST(MouseScenario, ZoneClicksGiveTheirCommandsWithoutSound) {
  struct Case {
    const char* clicks;
    int border, palette0;  // palette0: the value the program keeps and shows
  } const cases[] = {
      {"click left 13 34\n", 1, 0},                    // PgUp on the help panel
      {"click left 20 34\n", 63, 0},                   // PgDn: 0 becomes 63
      {"click right 70 26\n", 1, 0},                   // border field, right: up
      {"click left 70 26\nclick left 70 26\n", 62, 0}, // border field, left: down twice
      {"click left 18 29\n", 0, 255},                  // "Q": register 0 down
      {"click left 18 29\nclick right 18 29\nclick right 19 29\n", 0, 1},
      {"click both 13 34\n", 0, 0},                    // both buttons: ignored
      {"click left 20 28\n", 0, 0},                    // between two palette values
      {"click left 29 33\n", 0, 0},                    // between the two accept zones
  };
  HeadlessRun quiet = run_script(AfterIntro + "wait 500\n");
  ASSERT_EQ(quiet.end(), "waiting") << quiet.err;
  for (const Case& c : cases) {
    HeadlessRun run = run_script(AfterIntro + c.clicks + "wait 500\n");
    ASSERT_EQ(run.end(), "waiting") << c.clicks << run.err;
    EXPECT_EQ(border_of(run), c.border) << c.clicks;
    EXPECT_EQ(run.cp437_row(28).substr(16, 3), (c.palette0 < 10 ? "00" : c.palette0 < 100 ? "0" : "") + std::to_string(c.palette0))
        << c.clicks;
    EXPECT_EQ(palette_of(run, 0), c.palette0 & 0x3F) << "the register holds six bits: " << c.clicks;
    EXPECT_EQ(run.report.at("sound"), quiet.report.at("sound")) << "mouse commands make no sound: " << c.clicks;
  }
}

TEST(MouseScenario, EachAltCommandIsAClickOnItsKeyName) {
  // The way in where a terminal's menu takes the Alt key: the key name
  // clicked opens what the key opens. The palette line's click opens the
  // editor on register 0, as Alt-P and then Q (register 0's key) do.
  struct Case {
    const char* keys;
    const char* click;
  } const cases[] = {
      {"key Alt-R", "click left 8 34"},           {"key Alt-R", "click left 25 34"},
      {"key Alt-P\nkey Q", "click left 48 35"},   {"key Alt-S", "click left 15 36"},
      {"key Alt-T", "click left 29 36"},          {"key Alt-B", "click left 16 37"},
  };
  // PgUp first, so that the reset has a border to put back.
  const std::string before = AfterIntro + "key PgUp\nwait 300\n";
  for (const Case& c : cases) {
    HeadlessRun typed = run_script(before + c.keys + "\nwait 500\n");
    HeadlessRun clicked = run_script(before + c.click + "\nwait 500\n");
    ASSERT_EQ(typed.end(), "waiting") << c.keys << typed.err;
    ASSERT_EQ(clicked.end(), "waiting") << c.click << clicked.err;
    EXPECT_EQ(clicked.report.at("screen"), typed.report.at("screen")) << c.click << " shows what " << c.keys << " does";
    EXPECT_EQ(clicked.report.at("cursor"), typed.report.at("cursor")) << c.click;
    EXPECT_EQ(clicked.report.at("adapter"), typed.report.at("adapter")) << c.click;
  }
}

TEST(MouseScenario, HeldButtonRepeatsOncePerPass) {
  HeadlessRun run = run_script(AfterIntro + "hold left 14 34 5\nwait 1000\n");
  ASSERT_EQ(run.end(), "waiting") << run.err;
  EXPECT_EQ(border_of(run), 5) << "PgUp five times, one per poll";

  HeadlessRun right = run_script(AfterIntro + "hold right 46 29 4\nwait 1000\n");  // Ctrl-I: register 7 up
  EXPECT_EQ(palette_of(right, 7), 7 + 4);

  // A held click on the chart keeps selecting the same cell.
  HeadlessRun chart = run_script(AfterIntro + "hold left 45 20 6\nwait 500\n");
  EXPECT_EQ(chart.attribute(45, 19), 0x80 | 0x6B);
}

TEST(MouseScenario, AcceptAndCancelZonesEndTheProgram) {
  HeadlessRun blink = run_script(AfterIntro + "click left 35 33\n");
  ASSERT_EQ(blink.end(), "exit") << blink.err;
  EXPECT_EQ(blink.report.at("exit_status"), 0);
  const std::string with_blink = blink.stdout_bytes();
  EXPECT_NE(with_blink.find("\x1b[40;30;5m"), std::string::npos) << with_blink;
  HeadlessRun plain = run_script(AfterIntro + "click left 10 33\n");
  ASSERT_EQ(plain.end(), "exit") << plain.err;
  EXPECT_NE(plain.stdout_bytes().find("\x1b[40;30m"), std::string::npos) << plain.stdout_bytes();
  HeadlessRun ctrl_home = run_script(AfterIntro + "key Ctrl-Home\n");
  EXPECT_EQ(with_blink, ctrl_home.stdout_bytes()) << "character 119 acts like Ctrl-Home";

  HeadlessRun cancel = run_script(AfterIntro + "click left 13 34\nclick left 6 38\n");
  ASSERT_EQ(cancel.end(), "exit") << cancel.err;
  EXPECT_EQ(border_of(cancel), 0) << "cancel puts the start-up border back";
}

TEST(MouseScenario, WithoutAMouseTheKeyboardDoesEverything) {
  // The clicks have no driver to be read through: they pass without effect.
  HeadlessRun run =
      run_script(AfterIntro + "key PgUp\nclick left 5 1\nkey PgUp\nkey Right\nclick left 1 33\nwait 500\n", false);
  ASSERT_EQ(run.end(), "waiting") << run.err;
  EXPECT_EQ(border_of(run), 2);
  EXPECT_EQ(run.attribute(5, 1), 0x80 | 0x01) << "Right moved the mark to 1/0";
  EXPECT_EQ(run.screen_row(37).find("Mouse"), std::string::npos) << "no mouse hint";
  EXPECT_EQ(run.report.at("adapter").at("start_address"), 0) << "the intro ran";

  HeadlessRun with_mouse = run_script(AfterIntro);
  EXPECT_NE(with_mouse.screen_row(37).find("* Mouse can also be used to select function *"), std::string::npos);
}

}  // namespace
