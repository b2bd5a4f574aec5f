// run_program.h - starts programs for tests without a shell: each argument
// reaches the program as it is, blanks and quotes included.
#ifndef KESTRUM_RUN_PROGRAM_H
#define KESTRUM_RUN_PROGRAM_H

#include <sys/types.h>

#include <string>
#include <vector>

// Files for a program's standard input, output and error; an empty name
// leaves that stream as the test's own.
struct StdFiles {
  std::string in;
  std::string out;
  std::string err;
};

// Starts the program args[0] with args and the test's environment; returns
// its pid, or -1 when it cannot be started.
pid_t StartProgram(const std::vector<std::string> &args,
                   const StdFiles &files = {});
// Waits until the program ends; returns its exit code, or -1 when a signal
// ended it or pid is not a child.
int WaitProgram(pid_t pid);
// StartProgram and then WaitProgram; -1 when it cannot be started.
int RunProgram(const std::vector<std::string> &args,
               const StdFiles &files = {});

#endif
