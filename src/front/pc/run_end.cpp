/*
 * Chooses the words for a run's end from its outcome, its exit status and the text it left on the
 * screen. For a refusal, ended_messages has first_refused_parameter split the tail and test each
 * word with refused(). For a run-time error it compares the status with the DOS failure the
 * machine recorded, and cause() or full_disk() words the reason to suit the kind of drive C:.
 */
#include "front/pc/run_end.h"

#include "pc/emu/cp437.h"

namespace pigmento::front {

namespace {

// The program's own texts that say how it ended.
constexpr const char* kRefusalText = "Invalid Parameter!";
constexpr const char* kRuntimeErrorText = "Runtime error ";

constexpr size_t kParameterLimit = 237;  // what the program keeps of a word
constexpr int kDiskFull = 101;           // the run-time's error for a short write
constexpr int kRefusalStatus = 1;        // the program's status when it refuses a parameter

// Every byte up to the blank ends a word, so tabs and a closing carriage return do too. The
// unsigned parameter keeps code page 437 bytes above 127 from counting as negative and so as
// separators.
bool separates(unsigned char c) { return c <= 32; }
unsigned char up_case(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// "BO" passes, since B lies in A-H and O in A-P; "BOB" passes and "BOX" is refused for its third
// character. A word of one character is always refused.
bool refused(std::string p) {
  if (p.size() > kParameterLimit) p.resize(kParameterLimit);
  if (p.size() < 2) return true;
  const unsigned char c = up_case(p[0]);
  // This test and the one for '$' must come before the colour test: both characters sort below
  // 'A', which the colour test refuses.
  if (c == '!') return p[1] != '0' && p[1] != '1';
  if (c == '$') return false;
  if (c <= 'H') {
    const unsigned char f = up_case(p[1]);
    return c < 'A' || f < 'A' || f > 'P' || (p.size() == 3 && up_case(p[2]) != 'B');
  }
  return c != 'R' && c != 'T' && c != 'P';
}

std::string utf8(const std::string& cp437) {
  std::string out;
  for (unsigned char b : cp437) emu::append_utf8(out, emu::cp437_glyph(b));
  return out;
}

const char* error_name(uint16_t error) {
  switch (error) {
    case 2: return "file not found";
    case 3: return "path not found";
    case 4: return "too many open files";
    case 5: return "access denied";
    case 19: return "write-protected";
    default: return "a DOS error";
  }
}

const char* operation(uint8_t function) {
  switch (function) {
    case 0x3C: return "creating";
    case 0x3D: return "opening";
    case 0x3E: return "closing";
    case 0x40: return "writing";
    default: return "using";
  }
}

// The caller supplies the length limit, which completes the list inside the parentheses, because
// it is worded differently for each kind of drive.
std::string name_rules(const char* longest) {
  return std::string("DOS does not take that name (no blanks, control characters or \" * + , / : ; < = > ? [ \\ ] |, "
                     "at most one dot, a name before it, ") + longest + ")";
}

// Why DOS said no, for a name on the page's drive.
std::string page_cause(uint16_t error) {
  switch (error) {
    case 2: return name_rules("at most 255 bytes in UTF-8");
    case 3: return "the page's drive C: has one folder, its root: give a name without a folder (no \\)";
    case 5: return "the page's drive C: holds a read-only file of that name";
    default: return "the page's drive C:";
  }
}

// Why DOS said no, for a name on drive C: that is a host folder.
std::string cause(uint16_t error, const DriveC& drive) {
  // The page is dealt with first because `deleted` and `directory` have a meaning only for a host
  // folder.
  if (drive.kind == DriveC::Kind::kPage) return page_cause(error);
  // A deleted directory outranks the error code: whatever DOS reported, the user reads this
  // reason.
  if (drive.deleted)
    return "the PC's drive C: is the current directory, which has been deleted, so no file can be made there: "
           "cd to a folder that exists";
  const std::string here = "the PC's drive C: is the current directory (" + drive.directory + ")";
  switch (error) {
    case 2: return name_rules("at most 255 bytes as a Linux name");
    case 3:
      return here + ", so a DOS name cannot reach another Linux folder: give a name in it (or in a folder "
                    "below it, with \\ between folders), or cd to the folder first";
    case 5: return here + ", and that name is a folder, a link or a special file there, or may not be written";
    default: return here;
  }
}

std::string full_disk(const DriveC& drive) {
  // Shifting by 10 turns bytes into whole KiB, rounded down: 1048576 gives 1024.
  if (drive.kind == DriveC::Kind::kPage)
    return "the page's drive C: is full (it holds " + std::to_string(drive.capacity >> 10) + " KiB of files)";
  return "the disk of the current directory (" + drive.directory + ") is full";
}

}  // namespace

const char* end_word(RunOutcome::End end) {
  switch (end) {
    case RunOutcome::End::kReturned:
    case RunOutcome::End::kExited: return "exit";
    case RunOutcome::End::kWaiting: return "waiting";
    case RunOutcome::End::kTimeLimit: return "timeout";
    case RunOutcome::End::kSignal: return "interrupted";
    // Failure leaves the switch for the return below it, which also gives a value no case names a
    // word.
    case RunOutcome::End::kFailed: break;
  }
  return "failed";
}

std::optional<std::string> unended_message(const RunOutcome& outcome) {
  switch (outcome.end) {
    case RunOutcome::End::kReturned:
    case RunOutcome::End::kExited: return std::nullopt;
    case RunOutcome::End::kWaiting: return "the program waited for a key, which command-line mode does not give";
    case RunOutcome::End::kTimeLimit:
    case RunOutcome::End::kSignal: return "the run stopped before the program ended";
    case RunOutcome::End::kFailed: break;
  }
  return "the run failed: " + outcome.error;
}

std::optional<std::string> first_refused_parameter(const std::string& tail) {
  std::string word;
  // Runs one step past the end so that the last word is closed like the others. In "BO Zx", i = 2
  // closes "BO", which passes, and i = 5, the size, closes "Zx", which is returned because Z
  // begins no form. The bounds test comes before tail[i] for the sake of that extra step.
  for (size_t i = 0; i <= tail.size(); ++i) {
    if (i < tail.size() && !separates(static_cast<unsigned char>(tail[i]))) {
      word += tail[i];
      continue;
    }
    if (!word.empty() && refused(word)) return word;
    word.clear();
  }
  return std::nullopt;
}

std::vector<std::string> ended_messages(const EndedRun& end) {
  std::vector<std::string> lines;
  // The status tells a refusal from an older one still on the screen.
  if (end.status == kRefusalStatus && end.rows_written.find(kRefusalText) != std::string::npos) {
    // When these rules find nothing wrong with the tail, no line is added and the program's own
    // text stands alone.
    if (auto p = first_refused_parameter(end.tail)) lines.push_back("invalid parameter '" + utf8(*p) + "'");
    return lines;
  }
  // A status other than 0 is not enough: the run must also have written the run-time error text,
  // or there is nothing to add.
  if (end.status == 0 || end.rows_written.find(kRuntimeErrorText) == std::string::npos) return lines;
  const emu::Machine::DosFailure& f = end.dos_failure;
  const std::string save = "'$" + utf8(f.file_name) + "'";
  // The recorded failure explains the ending only when its code is also the exit status. Error 5
  // from function 3Ch with status 5 reads "access denied" and "creating"; with another status the
  // failure is passed over, and 101 means a full disk.
  if (f.function != 0 && f.error == end.status) {
    lines.push_back("the save " + save + " failed: DOS error " + std::to_string(f.error) + " (" +
                    error_name(f.error) + ") " + operation(f.function) + " the file: " + cause(f.error, end.drive));
  } else if (end.status == kDiskFull) {
    lines.push_back("the save " + save + " was not written: " + full_disk(end.drive) + "; nothing there was changed");
  } else {
    lines.push_back("the program ended with run-time error " + std::to_string(end.status));
  }
  return lines;
}

}  // namespace pigmento::front
