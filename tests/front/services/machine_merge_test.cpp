// The chart's machine kept over what another run kept while it was open,
// setting by setting, and the line that says what was combined.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "front/services/machine_merge.h"
#include "pc/emu/machine_file.h"

namespace pigmento::front {
namespace {

// The chart's end: the chart's changes and those another run saved while it
// was open are both kept; a setting both changed keeps the chart's; the
// notice names what was combined.
TEST(MachineMerge, TheChartsChangesAndAnotherRunsAreBothKept) {
  using Change = std::function<void(emu::MachineConfig&)>;
  const struct {
    const char* what;
    Change theirs, ours;
    Change expected;  // on the base
    std::vector<std::string> kept, both;
  } cases[] = {
      {"nothing else changed", [](auto&) {}, [](auto& c) { c.border = 4; }, [](auto& c) { c.border = 4; }, {}, {}},
      {"different settings", [](auto& c) { c.border = 5; }, [](auto& c) { c.blink = false; },
       [](auto& c) { c.border = 5, c.blink = false; }, {"border"}, {}},
      {"different palette registers", [](auto& c) { c.palette[3] = 40; }, [](auto& c) { c.palette[0] = 63; },
       [](auto& c) { c.palette[3] = 40, c.palette[0] = 63; }, {"palette 3"}, {}},
      {"the same setting", [](auto& c) { c.border = 5; }, [](auto& c) { c.border = 9; },
       [](auto& c) { c.border = 9; }, {}, {"border"}},
      {"the same change", [](auto& c) { c.border = 9; }, [](auto& c) { c.border = 9; },
       [](auto& c) { c.border = 9; }, {}, {}},
      {"the clock is no setting", [](auto& c) { c.time_hundredths = 100; }, [](auto& c) { c.time_hundredths = 200; },
       [](auto& c) { c.time_hundredths = 200; }, {}, {}},
      {"a key only the other wrote", [](auto& c) { c.empty_drives = "A"; }, [](auto&) {},
       [](auto& c) { c.empty_drives = "A"; }, {"empty_drives"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    emu::MachineConfig base, theirs, ours, expected;
    c.theirs(theirs);
    c.ours(ours);
    c.expected(expected);
    const MergedMachine merged = merge_machines(base, theirs, ours);
    EXPECT_EQ(emu::machine_file_json(merged.config), emu::machine_file_json(expected));
    EXPECT_EQ(merged.theirs, c.kept);
    EXPECT_EQ(merged.both, c.both);
    EXPECT_EQ(merge_notice("M", merged).empty(), c.kept.empty() && c.both.empty());
  }
  MergedMachine merged;
  merged.theirs = {"border", "palette 3"};
  merged.both = {"blink"};
  EXPECT_EQ(merge_notice("M", merged),
            "another run changed M while the chart was open; its changes to border, palette 3 are kept "
            "beside the chart's; where both changed blink, the chart's are kept");
}

}  // namespace
}  // namespace pigmento::front
