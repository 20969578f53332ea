// How a run ended, in words, the same for every host: the word a report
// gives for each way a run ends, and the one table of the lines a user
// reads beside the program's own report (the parameter it refused, why a
// save failed, a run that never ended). The terminal writes each line on
// standard error after "pigmento: ", the headless host too, the web page
// shows them as they are.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "front/pc/run.h"
#include "pc/emu/machine.h"

namespace pigmento::front {

// The report's word for an ending: "exit" (the program ended, falling off
// its end or with a status), "waiting", "timeout", "interrupted", "failed".
const char* end_word(RunOutcome::End end);

// The line for a run the program did not end itself: it waited for a key
// that a command line never gives, it was stopped, or it failed. None when
// the program ended.
std::optional<std::string> unended_message(const RunOutcome& outcome);

// Drive C: as the host gives it, for the words of a failed save.
struct DriveC {
  enum class Kind {
    kDirectory,  // a host folder: the current directory of a Linux command
    kPage,       // the web page's drive, one folder in the browser's memory
  };
  Kind kind = Kind::kDirectory;
  std::string directory;  // kDirectory: the folder
  bool deleted = false;   // kDirectory: removed while the shell stayed in it
  size_t capacity = 0;    // kPage: the bytes of files it holds at most
};

// What a host knows of a run that the program ended.
struct EndedRun {
  int status = 0;
  std::string rows_written;  // the screen rows the run wrote, as plain text
  std::string tail;          // the DOS command tail (code page 437)
  emu::Machine::DosFailure dos_failure;
  DriveC drive;
};

// The lines that say more than the program's own report; none when it
// needs no more.
std::vector<std::string> ended_messages(const EndedRun& end);

// The first word of a DOS command tail that the program's command-line
// rules refuse (too short, a first character that names no form, a bad
// colour letter or blink digit, a third colour character other than B);
// none when every word is a form the program applies. Code page 437, as in
// the tail.
std::optional<std::string> first_refused_parameter(const std::string& tail);

}  // namespace pigmento::front
