// The chart's machine saved over one another run saved while it was open.
// Each setting the chart changed is the chart's; each it left alone is the
// other run's, whatever that run did to it; a setting both changed keeps the
// chart's, the last the user accepted. Settings are the machine file's keys,
// and the palette's registers one by one. The clock is not a setting.
#pragma once

#include <string>
#include <vector>

#include "pc/emu/machine.h"

namespace pigmento::terminal {

struct MergedMachine {
  emu::MachineConfig config;
  std::vector<std::string> theirs;  // settings the other run changed that are kept ("border", "palette 3")
  std::vector<std::string> both;    // settings both changed differently: the chart's kept
};

// `base`: the machine the chart started from; `theirs`: the file now;
// `ours`: the machine the chart leaves.
MergedMachine merge_machines(const emu::MachineConfig& base, const emu::MachineConfig& theirs,
                             const emu::MachineConfig& ours);

// One line for the user on what the merge kept; empty when the other run
// changed nothing.
std::string merge_notice(const std::string& path, const MergedMachine& merged);

}  // namespace pigmento::terminal
