// The chart's machine kept over one another run kept while it was open (in
// a terminal, another pigmento; on the web page, another tab).
// Each setting the chart changed is the chart's; each it left alone is the
// other run's, whatever that run did to it; a setting both changed keeps the
// chart's, the last the user accepted. Settings are the machine file's keys,
// and the palette's registers one by one. The clock is not a setting.
#pragma once

#include <string>
#include <vector>

#include "pc/emu/machine.h"

namespace pigmento::front {

struct MergedMachine {
  emu::MachineConfig config;
  std::vector<std::string> theirs;  // settings the other run changed that are kept ("border", "palette 3")
  std::vector<std::string> both;    // settings both changed differently: the chart's kept
};

// `base`: the machine the chart started from; `theirs`: the file now;
// `ours`: the machine the chart leaves.
MergedMachine merge_machines(const emu::MachineConfig& base, const emu::MachineConfig& theirs,
                             const emu::MachineConfig& ours);

// What the merge kept, for the user, of the machine kept as `what` (a file
// name, the page's kept PC); empty when the other run changed nothing.
std::string merge_notice(const std::string& what, const MergedMachine& merged);

}  // namespace pigmento::front
