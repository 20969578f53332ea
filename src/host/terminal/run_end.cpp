/*
 * Turns the outcome of a finished run into lines for standard error. explain_run_end looks in the
 * screen text for the program's own messages and picks one of two paths: a refusal sends the
 * command tail through first_refused_parameter, which splits it into words and tests each by the
 * rules in refused, while a run-time error is matched against the recorded DOS failure and worded
 * by the small lookup helpers. Nothing is kept between calls.
 */
#include "host/terminal/run_end.h"

#include <sys/stat.h>

#include "pc/emu/cp437.h"

namespace pigmento::terminal {

namespace {

// The program's own texts that say how it ended.
constexpr const char* kRefusalText = "Invalid Parameter!";
constexpr const char* kRuntimeErrorText = "Runtime error ";

constexpr size_t kParameterLimit = 237;  // what the program keeps of a word
constexpr int kDiskFull = 101;           // the run-time's error for a short write

bool separates(unsigned char c) { return c <= 32; }
unsigned char up_case(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// Takes its own copy, so cutting it to the limit leaves the caller's word whole for the message.
bool refused(std::string p) {
  if (p.size() > kParameterLimit) p.resize(kParameterLimit);
  if (p.size() < 2) return true;
  const unsigned char c = up_case(p[0]);
  // '!' and '$' sort below 'A', so they must be settled before the letter range below, which would
  // refuse them.
  if (c == '!') return p[1] != '0' && p[1] != '1';
  if (c == '$') return false;
  if (c <= 'H') {
    const unsigned char f = up_case(p[1]);
    // For example "af" and "AFB" pass, "AQ" fails because Q is past P, and "1F" fails because '1'
    // sorts before 'A'. The third character is looked at only in words of exactly three.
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

// Why DOS said no, for a name on drive C: that is `directory`.
std::string cause(uint16_t error, const std::string& directory, bool deleted) {
  // Comes before the error code, since with the directory gone no other advice would help.
  if (deleted)
    return "the PC's drive C: is the current directory, which has been deleted, so no file can be made there: "
           "cd to a folder that exists";
  const std::string drive = "the PC's drive C: is the current directory (" + directory + ")";
  switch (error) {
    case 2:
      return "DOS does not take that name (no blanks, control characters or \" * + , / : ; < = > ? [ \\ ] |, "
             "at most one dot, a name before it, at most 255 bytes as a Linux name)";
    case 3:
      return drive + ", so a DOS name cannot reach another Linux folder: give a name in it (or in a folder "
             "below it, with \\ between folders), or cd to the folder first";
    case 5: return drive + ", and that name is a folder, a link or a special file there, or may not be written";
    default: return drive;
  }
}

}  // namespace

bool directory_deleted(const std::string& path) {
  struct stat st;
  // A path that no longer resolves makes stat fail and gives false, so the caller needs a path
  // that still reaches the removed directory.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_nlink == 0;
}

std::optional<std::string> first_refused_parameter(const std::string& tail) {
  std::string word;
  // Runs one step past the end so that the last word is tested too, with no separator after it.
  for (size_t i = 0; i <= tail.size(); ++i) {
    if (i < tail.size() && !separates(static_cast<unsigned char>(tail[i]))) {
      word += tail[i];
      continue;
    }
    // Runs of separators leave an empty word, which refused would reject as too short.
    if (!word.empty() && refused(word)) return word;
    word.clear();
  }
  return std::nullopt;
}

std::vector<std::string> explain_run_end(const RunEnd& end) {
  std::vector<std::string> lines;
  if (end.screen_text.find(kRefusalText) != std::string::npos) {
    if (auto p = first_refused_parameter(end.tail)) lines.push_back("pigmento: invalid parameter '" + utf8(*p) + "'");
    return lines;
  }
  if (end.status == 0 || end.screen_text.find(kRuntimeErrorText) == std::string::npos) return lines;
  const emu::Machine::DosFailure& f = end.dos_failure;
  const std::string save = "'$" + utf8(f.file_name) + "'";
  // The error must equal the exit status, otherwise a DOS failure the program survived would be
  // blamed for the ending.
  if (f.function != 0 && f.error == end.status) {
    lines.push_back("pigmento: the save " + save + " failed: DOS error " + std::to_string(f.error) + " (" +
                    error_name(f.error) + ") " + operation(f.function) + " the file: " +
                    cause(f.error, end.drive_directory, end.drive_deleted));
  } else if (end.status == kDiskFull) {
    lines.push_back("pigmento: the save " + save + " was not written: the disk of the current directory (" +
                    end.drive_directory + ") is full; nothing there was changed");
  } else {
    lines.push_back("pigmento: the program ended with run-time error " + std::to_string(end.status));
  }
  return lines;
}

}  // namespace pigmento::terminal
