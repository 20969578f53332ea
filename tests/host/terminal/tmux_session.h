// A terminal for end-to-end runs of `pigmento`: a private tmux server with
// one pane, driven as a user would (send-keys) and looked at as a user sees
// it (capture-pane, with colours when asked).
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace pigmento::terminal::testing {

inline std::string run_command(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

inline std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class TmuxSession {
 public:
  // A pane of columns x rows running `command` under /bin/sh.
  TmuxSession(int columns, int rows, const std::string& command) {
    static int serial = 0;
    socket_ = "pigmento-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    tmux("-f /dev/null new-session -d -s run -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
         " " + shell_quote("exec /bin/sh -c " + shell_quote(command)));
  }
  ~TmuxSession() { tmux("kill-server"); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  std::string tmux(const std::string& args) const {
    return run_command("tmux -u -L " + socket_ + " " + args + " 2>/dev/null");
  }
  // What the pane shows; with escapes: its colours as SGR sequences.
  std::string capture(bool escapes = false) const {
    return tmux(std::string("capture-pane -p -t run") + (escapes ? " -e" : ""));
  }
  // A tmux format of the pane: #{alternate_on}, #{cursor_flag}, ...
  std::string format(const std::string& f) const {
    std::string s = tmux("display-message -p -t run " + shell_quote(f));
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  void keys(const std::string& names) const { tmux("send-keys -t run " + names); }
  // Raw bytes as the terminal would send them (mouse reports).
  void bytes(const std::string& raw) const {
    std::string hex;
    char b[4];
    for (unsigned char c : raw) {
      std::snprintf(b, sizeof b, "%02x", c);
      hex += std::string(" ") + b;
    }
    tmux("send-keys -t run -H" + hex);
  }
  void resize(int columns, int rows) const {
    tmux("resize-window -t run -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }

  // Polls until `done` holds, for at most `seconds`.
  static bool wait_for(const std::function<bool()>& done, double seconds = 30) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
  }

 private:
  std::string socket_;
};

}  // namespace pigmento::terminal::testing
