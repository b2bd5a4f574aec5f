// gui_harness.h - what GUI tests share: the modal boxes that the dialog hook
// caught instead of showing, event pumping, and a fixture that starts the
// main frame on a fresh database of the test server.
#ifndef KESTRUM_GUI_HARNESS_H
#define KESTRUM_GUI_HARNESS_H

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testdb.h"

class AutoUI;
class KestrumFrame;

struct CapturedBox {
  std::string caption;
  std::string message;
};

// Every modal box shown since the last ClearCapturedBoxes, in order. Each
// was answered with OK without being shown.
std::vector<CapturedBox> &CapturedBoxes();
void ClearCapturedBoxes();

// While it lives, GLib and GTK messages that contain one of the given texts
// are printed but fail no test. Only one lives at a time.
class ToleratedGLibMessages {
public:
  explicit ToleratedGLibMessages(std::vector<std::string> texts);
  ~ToleratedGLibMessages();
  ToleratedGLibMessages(const ToleratedGLibMessages &) = delete;
  ToleratedGLibMessages &operator=(const ToleratedGLibMessages &) = delete;
};

// Processes pending events, idle time included (where windows scheduled
// for destruction go), for about the given time.
void Pump(int milliseconds = 50);
// Processes events until done() holds, for at most about the given time;
// returns whether it held. For waits that take longer under valgrind.
bool PumpUntil(const std::function<bool()> &done, int milliseconds = 10000);

// A fresh database with a config table, a working folder holding settings
// for it, and the main frame, which the test starts when its rows are in.
class FrameTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // The server the frame connects to: the shared test server unless a test
  // brings its own.
  virtual const TestServer &Server() const { return TestDb(); }
  void PutRow(const std::string &name, const std::string &content);
  // Constructs and shows the frame: connects, runs "Ini" and "Login".
  KestrumFrame *StartFrame();
  // Runs a script text on the frame's interpreter.
  void Run(const std::string &script);
  AutoUI *ui() const;

  std::string db_;
  ScopedWorkDir *workDir_ = nullptr;
  KestrumFrame *frame_ = nullptr;
};

#endif
