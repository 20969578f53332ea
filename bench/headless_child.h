// Runs `pigmento --headless` as a child process in a folder and measures it
// as the operating system accounts it: user + system CPU time from wait4.
// Standard input and output go to /dev/null.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace pigmento::bench {

// User + system CPU time of a child as wait4 accounts it, in seconds.
inline double cpu_seconds(const struct rusage& usage) {
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct ChildRun {
  double cpu_s = 0;
  bool exited_zero = false;
};

// `host_options` follow `--headless`; the child's working folder is `dir`.
inline ChildRun run_headless_child(const std::string& dir, const std::vector<std::string>& host_options) {
  std::vector<std::string> words = {PIGMENTO_BINARY, "--headless"};
  words.insert(words.end(), host_options.begin(), host_options.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    execv(PIGMENTO_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  ChildRun run;
  run.cpu_s = cpu_seconds(usage);
  run.exited_zero = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

}  // namespace pigmento::bench
