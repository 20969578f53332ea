// A real xterm for end-to-end runs: a private X server (x_display.h), one
// xterm running a command, keys typed through the X server as a keyboard
// types them (xdotool), and the screen's text read back through xterm's own
// print-immediate action.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tmux_session.h"
#include "x_display.h"

namespace pigmento::terminal::testing {

class XtermSession {
 public:
  // Whether Xvfb, xterm and xdotool are all there.
  static bool available() {
    const std::string found = run_command("for c in Xvfb xterm xdotool; do command -v $c; done");
    return std::count(found.begin(), found.end(), '\n') == 3;
  }

  // An xterm of `geometry` cells (100 x 60 unless told) running `command`
  // under /bin/sh, with extra X resources ("name: value") and environment
  // ("NAME=value") for xterm. `dir` holds the screen prints.
  XtermSession(const std::string& dir, const std::string& command, const std::vector<std::string>& resources,
               const std::vector<std::string>& environment, const std::string& geometry = "100x60")
      : dir_(dir), server_("1280x1024x24"), display_(server_.name()) {
    if (display_.empty()) return;
    std::vector<std::string> args = {"xterm", "-geometry", geometry};
    std::vector<std::string> all = resources;
    // Ctrl-F12 writes the visible screen to a file, without reaching the program.
    all.push_back("XTerm*printFileImmediate: " + dir + "/screen");
    all.push_back("XTerm*printOptsImmediate: 1");
    all.push_back("XTerm*VT100.translations: #override Ctrl<Key>F12: print-immediate()");
    for (const std::string& r : all) {
      args.push_back("-xrm");
      args.push_back(r);
    }
    args.insert(args.end(), {"-e", "/bin/sh", "-c", command});
    std::vector<std::string> env = environment;
    env.push_back("DISPLAY=" + display_);
    xterm_ = spawn(args, env);
    // Only a mapped window can take the focus; keys sent before it has it
    // would go to the root window under the pointer and be lost.
    window_ = trim(xdo("search --sync --onlyvisible --pid " + std::to_string(xterm_)));
    if (window_.find('\n') != std::string::npos) window_ = window_.substr(0, window_.find('\n'));
    xdo("windowfocus --sync " + window_);
  }
  ~XtermSession() {
    if (xterm_ > 0) {
      kill(xterm_, SIGTERM);
      waitpid(xterm_, nullptr, 0);
    }
  }
  XtermSession(const XtermSession&) = delete;
  XtermSession& operator=(const XtermSession&) = delete;

  bool started() const { return !window_.empty(); }

  // Keys by their X names, as xdotool takes them: "alt+p", "Escape", "s".
  void keys(const std::string& names) const { xdo("key --clearmodifiers " + names); }

  // A mouse button pressed and released over the text cell (0-based) of a
  // window of `columns` x `rows` cells: 1 left, 4 and 5 the wheel.
  void click(int button, int column, int row, int columns, int rows) const {
    const std::string geometry = xdo("getwindowgeometry " + window_);
    int width = 0, height = 0;
    const size_t at = geometry.find("Geometry: ");
    if (at != std::string::npos) std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &width, &height);
    // The cells fill the window but for xterm's inner border (2 pixels).
    const int x = 2 + (width - 4) * column / columns + (width - 4) / columns / 2;
    const int y = 2 + (height - 4) * row / rows + (height - 4) / rows / 2;
    xdo("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " click " +
        std::to_string(button));
  }
  // The window resized to `columns` x `rows` cells, as a user drags it
  // (xterm's size hints turn cells into pixels).
  void resize(int columns, int rows) const {
    xdo("windowsize --usehints " + window_ + " " + std::to_string(columns) + " " + std::to_string(rows));
  }
  // The window's title, as the window manager would show it.
  std::string title() const { return trim(xdo("getwindowname " + window_)); }

  // A picture of the X screen, as PNG, into `path` (for looking at).
  void picture(const std::string& path) const {
    run_command("DISPLAY=" + display_ + " xwd -root -silent | convert xwd:- " + path + " 2>/dev/null");
  }

  // The text xterm shows now (its print-immediate file).
  std::string screen() const {
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind("screen", 0) == 0) fs::remove(e.path());
    xdo("key ctrl+F12");
    std::string text;
    TmuxSession::wait_for(
        [&] {
          for (const auto& e : fs::directory_iterator(dir_)) {
            if (e.path().filename().string().rfind("screen", 0) != 0) continue;
            std::ifstream in(e.path(), std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (!text.empty()) return true;
          }
          return false;
        },
        10);
    return text;
  }

 private:
  static std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }

  std::string xdo(const std::string& args) const {
    return run_command("DISPLAY=" + display_ + " xdotool " + args + " 2>/dev/null");
  }

  static pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    for (const std::string& add : env) {
      const std::string name = add.substr(0, add.find('=') + 1);
      std::erase_if(environment, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
      environment.push_back(add);
    }
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      for (int fd = 3; fd < 256; ++fd) close(fd);
      execvpe(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    return pid;
  }

  std::string dir_;
  XDisplay server_;
  std::string display_;
  std::string window_;
  pid_t xterm_ = -1;
};

}  // namespace pigmento::terminal::testing
