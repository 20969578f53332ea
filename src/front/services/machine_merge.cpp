/*
 * Turns three machine configurations into their machine-file JSON, settles them key by key, and
 * parses the combined object back into a configuration. A first walk goes over the chart's keys, a
 * second adds keys that only the other run wrote. Both walks gather setting names in the result's
 * two lists, from which merge_notice later builds one sentence for the user.
 */
#include "front/services/machine_merge.h"

#include <nlohmann/json.hpp>

#include "pc/emu/machine_file.h"

namespace pigmento::front {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kClockKey = "time";  // moves in every run: the chart's, never a change

// One setting, three ways: the merged value into `out`.
void merge_value(const std::string& name, const Json* base, const Json* theirs, const Json& ours, Json& out,
                 MergedMachine& merged) {
  // A null `base` makes the chart's value count as changed; a null `theirs` counts as unchanged,
  // so the chart's stays. With base 1 and theirs 2: ours 1 yields 2, listed in `theirs`; ours 3
  // yields 3, listed in `both`; ours 2 yields 2 and is listed nowhere, since the two agree.
  const bool ours_changed = base == nullptr || ours != *base;
  const bool theirs_changed = theirs != nullptr && (base == nullptr || *theirs != *base);
  if (!theirs_changed || (ours_changed && ours == *theirs)) {
    out = ours;
  } else if (!ours_changed) {
    out = *theirs;
    merged.theirs.push_back(name);
  } else {
    out = ours;
    merged.both.push_back(name);
  }
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
  return out;
}

}  // namespace

MergedMachine merge_machines(const emu::MachineConfig& base_config, const emu::MachineConfig& theirs_config,
                             const emu::MachineConfig& ours_config) {
  const Json base = emu::machine_file_json(base_config), theirs = emu::machine_file_json(theirs_config),
             ours = emu::machine_file_json(ours_config);
  MergedMachine merged;
  Json out = Json::object();
  for (const auto& [key, value] : ours.items()) {
    const Json* b = base.contains(key) ? &base[key] : nullptr;
    const Json* t = theirs.contains(key) ? &theirs[key] : nullptr;
    if (key == kClockKey) {
      out[key] = value;
    } else if (key == "palette" && b && t && b->size() == value.size() && t->size() == value.size()) {
      // Registers are merged singly only when all three palettes have the same length, because one
      // index reads all of them; otherwise the palette is merged as one setting below.
      Json registers = Json::array();
      for (size_t i = 0; i < value.size(); ++i) {
        Json one;
        merge_value("palette " + std::to_string(i), &(*b)[i], &(*t)[i], value[i], one, merged);
        registers.push_back(one);
      }
      out[key] = registers;
    } else {
      merge_value(key, b, t, value, out[key], merged);
    }
  }
  // A key only the other run wrote (empty_drives is left out when empty).
  for (const auto& [key, value] : theirs.items()) {
    if (out.contains(key)) continue;
    if (base.contains(key) && base[key] == value) continue;  // the chart took it away
    out[key] = value;
    merged.theirs.push_back(key);
  }
  try {
    merged.config = emu::parse_machine_file(out.dump(), "the combined machine");
  } catch (const emu::MachineFileError&) {
    // Settings that do not go together: the chart's machine whole, and said.
    merged.config = ours_config;
    // The fallback drops the other run's values, so their names move to `both` and the notice
    // tells the user that the chart's were kept.
    for (const std::string& name : merged.theirs) merged.both.push_back(name);
    merged.theirs.clear();
  }
  return merged;
}

std::string merge_notice(const std::string& what, const MergedMachine& merged) {
  if (merged.theirs.empty() && merged.both.empty()) return {};
  std::string line = "another run changed " + what + " while the chart was open;";
  if (!merged.theirs.empty()) line += " its changes to " + joined(merged.theirs) + " are kept beside the chart's;";
  if (!merged.both.empty()) line += " where both changed " + joined(merged.both) + ", the chart's are kept;";
  // Each clause ends in a semicolon and the early return ensures at least one, so this takes off
  // just the last.
  line.pop_back();
  return line;
}

}  // namespace pigmento::front
