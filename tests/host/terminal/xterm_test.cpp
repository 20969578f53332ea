// Alt in a real xterm. Out of the box xterm sends Alt by setting the
// character's eighth bit (metaSendsEscape off, eightBitInput on): UTF-8 eth
// for Alt-P in a UTF-8 locale, the raw byte F0h in an 8-bit one. The chart
// asks for Alt as an Esc prefix while it is up and puts the mode back as
// it found it; the decoder reads the eighth-bit forms for terminals that
// cannot be asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/terminal/input.h"
#include "tmux_session.h"
#include "xterm_session.h"
#include "test_files.h"

namespace pigmento::terminal {
namespace {

namespace fs = std::filesystem;
using testing::shell_quote;
using testing::TmuxSession;
using testing::XtermSession;
using testing::read_file;

const std::vector<std::string> kUtf8Locale = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
const std::vector<std::string> kEightBitLocale = {"LANG=C", "LC_ALL=C"};

struct Variant {
  const char* name;
  std::vector<std::string> environment;
  std::vector<std::string> resources;
  unsigned char first_byte;  // of what this xterm sends for Alt-P on its own
  const char* mode_after;    // its DECRPM answer for mode 1036 after a run
};
const Variant kVariants[] = {
    {"stock xterm, UTF-8 locale", kUtf8Locale, {}, 0xC3, "\x1b[?1036;2$y"},
    {"stock xterm, 8-bit locale", kEightBitLocale, {}, 0xF0, "\x1b[?1036;2$y"},
    {"eightBitInput off", kUtf8Locale, {"XTerm*eightBitInput: false"}, 0x1B, "\x1b[?1036;2$y"},
    {"metaSendsEscape on", kUtf8Locale, {"XTerm*metaSendsEscape: true"}, 0x1B, "\x1b[?1036;1$y"},
    // Alt is lost altogether (a plain p) unless the chart asks for the Esc
    // prefix.
    {"eightBitMeta off", kUtf8Locale, {"XTerm*eightBitMeta: false"}, 'p', "\x1b[?1036;2$y"},
};

class AltInXterm : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XtermSession::available()) GTEST_SKIP() << "Xvfb, xterm or xdotool is not installed";
    char pattern[] = "/tmp/pigmento-xterm-XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  std::string dir;
};

TEST_F(AltInXterm, XtermsOwnFormsOfAltPDecode) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.name);
    fs::remove(dir + "/ready");
    fs::remove(dir + "/bytes");
    XtermSession x(dir, "cd " + shell_quote(dir) + "; stty raw -echo; : > ready; exec cat > bytes", v.resources,
                   v.environment);
    ASSERT_TRUE(x.started());
    ASSERT_TRUE(TmuxSession::wait_for([&] { return fs::exists(dir + "/ready"); }, 20));
    x.keys("alt+p");
    x.keys("Return");
    ASSERT_TRUE(TmuxSession::wait_for([&] { return read_file(dir + "/bytes").find('\r') != std::string::npos; }, 20));
    const std::string bytes = read_file(dir + "/bytes");
    ASSERT_EQ(static_cast<unsigned char>(bytes[0]), v.first_byte) << "xterm sent " << ::testing::PrintToString(bytes);
    InputDecoder decoder("xterm");
    auto events = decoder.push(bytes.data(), bytes.size(), 1000);
    auto later = decoder.flush(1000 + kEscapeDelayMs);
    events.insert(events.end(), later.begin(), later.end());
    ASSERT_EQ(events.size(), 2u) << ::testing::PrintToString(bytes);
    if (v.first_byte == 'p')
      EXPECT_EQ(events[0].key.code, 0x1970) << "a plain p: nothing says Alt";
    else
      EXPECT_EQ(events[0].key.code, 0x1900) << "Alt-P: character 0, scan code 25";
    EXPECT_EQ(events[1].key.code, 0x1C0D) << "Enter";
  }
}

TEST_F(AltInXterm, AltPOpensThePalettePromptAndTheModeIsPutBack) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.name);
    for (const char* f : {"/status", "/mode"}) fs::remove(dir + f);
    // After the run, the terminal is asked how it now sends Alt; its
    // answer (11 bytes) is kept.
    const std::string script = "cd " + shell_quote(dir) + "; export XDG_STATE_HOME=" + shell_quote(dir + "/state") +
                               "; " + shell_quote(PIGMENTO_BINARY) +
                               " --machine machine.json; echo $? > status; stty raw -echo;"
                               " printf '\\033[?1036$p'; dd bs=1 count=11 of=mode 2>/dev/null; exec sleep 1000";
    XtermSession x(dir, script, v.resources, v.environment);
    ASSERT_TRUE(x.started());
    ASSERT_TRUE(TmuxSession::wait_for([&] { return x.screen().find("COMMAND-LINE HELP") != std::string::npos; }, 60))
        << x.screen();
    EXPECT_EQ(x.screen().find("Which palette"), std::string::npos);
    x.keys("alt+p");
    EXPECT_TRUE(TmuxSession::wait_for([&] { return x.screen().find("Which palette") != std::string::npos; }, 20))
        << "the palette prompt opens: " << x.screen();
    // Esc closes the prompt and Esc the chart: the run ends only if the
    // prompt took the first.
    x.keys("Escape");
    x.keys("Escape");
    ASSERT_TRUE(TmuxSession::wait_for([&] { return read_file(dir + "/mode").size() == 11; }, 30));
    EXPECT_EQ(read_file(dir + "/status"), "0\n");
    EXPECT_EQ(read_file(dir + "/mode"), v.mode_after) << "Alt is sent as before the run";
  }
}

}  // namespace
}  // namespace pigmento::terminal
