// stderr_capture.h - what the test's own process writes on standard error
// while one lives, for tests of the program's reports there.
#ifndef KESTRUM_STDERR_CAPTURE_H
#define KESTRUM_STDERR_CAPTURE_H

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

class StderrCapture {
public:
  StderrCapture() {
    char pattern[] = "/tmp/kestrum-stderr.XXXXXX";
    int fd = mkstemp(pattern);
    path_ = pattern;
    fflush(stderr);
    saved_ = dup(2);
    dup2(fd, 2);
    close(fd);
  }
  ~StderrCapture() {
    Restore();
    unlink(path_.c_str());
  }
  StderrCapture(const StderrCapture &) = delete;
  StderrCapture &operator=(const StderrCapture &) = delete;

  // Everything written so far.
  std::string Text() const {
    fflush(stderr);
    std::ostringstream text;
    text << std::ifstream(path_, std::ios::binary).rdbuf();
    return text.str();
  }

private:
  void Restore() {
    if (saved_ < 0)
      return;
    fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

#endif
