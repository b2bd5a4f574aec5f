// run_program.cpp - starts programs for tests without a shell.
#include "run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char **environ;

pid_t StartProgram(const std::vector<std::string> &args,
                   const StdFiles &files) {
  if (args.empty())
    return -1;
  // The pointers borrow the strings of args, which outlive the spawn; the list ends with a null
  // entry, as execve needs.
  std::vector<char *> argv;
  for (const std::string &arg : args)
    argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Each redirect opens its file in the child on descriptor 0, 1 or 2; output files are truncated
  // and created with mode 0600.
  const int output = O_WRONLY | O_CREAT | O_TRUNC;
  if (!files.in.empty())
    posix_spawn_file_actions_addopen(&actions, 0, files.in.c_str(), O_RDONLY,
                                     0);
  if (!files.out.empty())
    posix_spawn_file_actions_addopen(&actions, 1, files.out.c_str(), output,
                                     0600);
  if (!files.err.empty())
    posix_spawn_file_actions_addopen(&actions, 2, files.err.c_str(), output,
                                     0600);
  pid_t pid = -1;
  // posix_spawn takes argv[0] as a path and does not search PATH; a nonzero rc means no child
  // started.
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int WaitProgram(pid_t pid) {
  int status = 0;
  pid_t ended;
  // A wait interrupted by a signal is retried; any other failure leaves ended unequal to pid.
  while ((ended = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (ended != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

int RunProgram(const std::vector<std::string> &args, const StdFiles &files) {
  pid_t pid = StartProgram(args, files);
  return pid > 0 ? WaitProgram(pid) : -1;
}
