// program_run.h - the real program as a user meets it: started in the
// working folder, its windows closed one after another as a user closes
// them, and what it leaves: its exit code and its standard error.
#ifndef KESTRUM_PROGRAM_RUN_H
#define KESTRUM_PROGRAM_RUN_H

#include <string>
#include <vector>

struct ProgramRun {
  bool ended = false; // it ended on its own once its windows were closed
  int exitCode = -1;  // its exit code; -1 unless it ended with exit()
  std::string err;    // what it wrote on standard error
};

// Starts program in the working folder, on the test bed's display, and asks
// every window it shows to close (a message box first, then the main
// window) until the program ends. A program still running after seconds is
// killed, and ended stays false.
ProgramRun RunProgramClosingWindows(const char *program, unsigned seconds);

// The lines of text that begin with prefix.
std::vector<std::string> LinesStartingWith(const std::string &text,
                                           const std::string &prefix);

#endif
