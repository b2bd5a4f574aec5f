// gui_harness.h - what GUI tests share: the modal boxes that the dialog hook
// caught instead of showing, event pumping, and a fixture that starts the
// main frame on a fresh database of the test server.
#ifndef KESTRUM_GUI_HARNESS_H
#define KESTRUM_GUI_HARNESS_H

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

// Processes pending events for about the given time.
void Pump(int milliseconds = 50);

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
