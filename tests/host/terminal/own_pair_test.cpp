// A terminal whose own default colours cannot be read back: the first run
// that sets a pair there says so, once for that terminal, with the way to
// get a pair back; `pigmento TT` there says what it could not restore.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "colour_terminal.h"

namespace pigmento::terminal {
namespace {

namespace fs = std::filesystem;
using testing::ColourTerminal;

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(OwnPairUnknown, SaidOnceWhereAPairGoesOverItAndAtEveryResetOfIt) {
  const struct {
    const char* what;
    bool answers_nothing;
  } kCases[] = {{"the palette answered, the default colours not", false}, {"no question answered", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    char pattern[] = "/tmp/pigmento-pair-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    const std::vector<std::string> environment = {"XDG_STATE_HOME=" + dir + "/state", "TERM=xterm-256color"};
    ColourTerminal::Colours theme{};
    ColourTerminal t(theme);
    ASSERT_TRUE(t.ok());
    if (c.answers_nothing) t.answer_nothing();
    else t.answer_no_default_colours();
    // Each run's own lines: what the terminal got since the one before.
    size_t seen = 0;
    const auto run = [&](std::vector<std::string> argv) {
      argv.insert(argv.begin(), PIGMENTO_BINARY);
      EXPECT_EQ(t.run(argv, environment), 0);
      const std::string said = t.output().substr(seen);
      seen = t.output().size();
      return said;
    };
    const std::string kSaid = "does not say its own default colours";
    const std::string kEscape = "printf '\\033]10;%s\\007\\033]11;%s\\007' white black";
    const std::string first = run({"BO"});
    EXPECT_EQ(count(first, kSaid), 1u) << first;
    EXPECT_NE(first.find(kEscape), std::string::npos) << "how to set a pair back: " << first;
    EXPECT_NE(first.find("a new terminal"), std::string::npos) << first;
    const std::string second = run({"EO"});
    EXPECT_EQ(count(second, kSaid), 0u) << "once a terminal: " << second;
    const std::string reset = run({"TT"});
    EXPECT_NE(reset.find("never said its own default colours, so they were only"), std::string::npos)
        << "TT says what it could not restore: " << reset;
    EXPECT_EQ(count(run({"TT"}), "never said"), 0u) << "nothing left to restore";
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace pigmento::terminal
