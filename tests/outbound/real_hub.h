// A hub directory for runs of the real program, its logs kept in a
// directory beside it (so that a run's own output changes nothing in the
// hub), and stand-in archivers on a PATH of their own, found by qvcmd.
#pragma once

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "dos/host_programs.h"
#include "fakes/fakes.h"
#include "outbound/child_process.h"

namespace quorvane::testing {

class RealHub {
 public:
  // The control file and one node's report file.
  void Control(const std::vector<std::string>& lines) {
    hub.Write("CRUISE.CTL", DosLines(lines));
    hub.Write("250-12.QVL", DosLines({"ECHO 250/12 13", "BEEKEEPING 250/12 14"}));
  }
  // A shell script the control file's ARCHIVE line can name.
  void StandIn(const std::string& name, const std::string& body) {
    logs.Write("bin/" + name, "#!/bin/sh\n" + body + "\n");
    chmod(logs.PathOf("bin/" + name).c_str(), 0755);
  }
  // Starts quorvane in the hub, its output into the log of that name. An
  // archiver stopped at its limit leaves its work file in TMPDIR (arc does),
  // so TMPDIR is a directory of the logs, which go with the test.
  pid_t Start(const std::vector<std::string>& extra_env = {}, const std::string& log = "run.out") {
    std::vector<std::string> env = {
        std::string("COMSPEC=") + QVCMD_BINARY,
        "PATH=" + logs.PathOf("bin") + ":" + (std::getenv("PATH") ? std::getenv("PATH") : ""),
        "TMPDIR=" + logs.PathOf("tmp")};
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    logs.MakeDirectory("bin");
    logs.MakeDirectory("tmp");
    return StartProcess({QUORVANE_BINARY}, hub.path(), logs.PathOf(log), env);
  }
  std::string Log(const std::string& log = "run.out") const { return logs.Read(log); }
  // Every file in the hub (and one level of directories) with its bytes.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : host::RealFileSystem().ListDirectory(hub.path())) {
      if (host::RealFileSystem().IsDirectory(hub.PathOf(name))) {
        for (const std::string& inner : host::RealFileSystem().ListDirectory(hub.PathOf(name))) {
          files[name + "/" + inner] = hub.Read(name + "/" + inner);
        }
      } else {
        files[name] = hub.Read(name);
      }
    }
    return files;
  }
  // The numbers a stand-in wrote into a log file, once it is complete
  // (written under another name and moved there).
  std::vector<long long> Numbers(const std::string& log, double bound_seconds = 30) const {
    std::vector<long long> numbers;
    if (!WaitUntil([&] { return logs.Exists(log); }, bound_seconds)) return numbers;
    const std::string text = logs.Read(log);
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find_first_of(" \n", at);
      if (end == std::string::npos) end = text.size();
      if (end > at) numbers.push_back(std::stoll(text.substr(at, end - at)));
      at = end + 1;
    }
    return numbers;
  }

  ScratchDirectory hub;
  ScratchDirectory logs;
};

// A stand-in line that writes the words into a log file in one step.
inline std::string RecordInLog(const RealHub& real, const std::string& words, const std::string& log) {
  return "echo " + words + " > '" + real.logs.PathOf(log + ".part") + "' && mv '" + real.logs.PathOf(log + ".part") +
         "' '" + real.logs.PathOf(log) + "'";
}

}  // namespace quorvane::testing
