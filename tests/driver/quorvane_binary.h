// Running the real quorvane binary as an operator would, in a directory of
// its own, for the tests that drive the program whole.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "fakes/fakes.h"

namespace quorvane::testing {

// How a run of the binary ended: its exit code (128 and the signal for one
// a signal ended; -1 when it could not be run) and what it wrote.
struct BinaryOutcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs quorvane with the arguments in cwd, with the variables set (or, with
// an empty value, unset); stdout and stderr are caught in files outside cwd,
// so the run's directory holds only what it made itself. A run that hangs is
// killed after a minute and fails the test.
inline BinaryOutcome RunQuorvane(const std::string& cwd, const std::vector<std::string>& arguments,
                                 const std::map<std::string, std::string>& variables = {}) {
  ScratchDirectory streams;
  const std::string out_path = streams.PathOf("stdout");
  const std::string err_path = streams.PathOf("stderr");
  std::vector<const char*> argv = {QUORVANE_BINARY};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    alarm(60);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    for (const auto& [name, value] : variables) {
      if (value.empty()) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
    execv(QUORVANE_BINARY, const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  BinaryOutcome outcome;
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return outcome;
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.out = streams.Read("stdout");
  outcome.err = streams.Read("stderr");
  return outcome;
}

}  // namespace quorvane::testing
