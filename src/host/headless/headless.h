// The headless host: scripted input, virtual time, a JSON report and a PNG
// screenshot. Its options and forms are a fixed contract (docs/headless.md).
#pragma once

namespace pigmento::headless {

// `pigmento --headless ...`: argv[0] is the program name, argv[1] "--headless".
// Returns the host's exit status.
int run_headless(int argc, char** argv);

}  // namespace pigmento::headless
