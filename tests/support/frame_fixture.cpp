// frame_fixture.cpp - the main frame started on a fresh test database.
#include <wx/app.h>

#include "autoui.h"
#include "gui_harness.h"
#include "kestrum_frame.h"

void FrameTest::SetUp() {
  // Captured boxes are global to the process, so each test starts with none left from the one
  // before.
  ClearCapturedBoxes();
  db_ = NewDatabase("gui", Server());
  CreateConfigTable(db_, Server());
  // The work folder becomes the current directory, so the settings file written next lands inside
  // it.
  workDir_ = new ScopedWorkDir;
  WriteSettingsFile("quorlan.ini", SettingsText(db_, Server()));
}

void FrameTest::TearDown() {
  if (frame_ != nullptr) {
    // Destroy only schedules deletion; the pump runs the idle time in which the frame is deleted,
    // before the working folder is removed.
    frame_->Destroy();
    Pump(10);
    frame_ = nullptr;
  }
  delete workDir_;
  workDir_ = nullptr;
}

void FrameTest::PutRow(const std::string &name, const std::string &content) {
  PutConfigRow(db_, name, content, Server());
}

KestrumFrame *FrameTest::StartFrame() {
  frame_ = new KestrumFrame(nullptr, wxEmptyString);
  frame_->Show(true);
  Pump();
  return frame_;
}

void FrameTest::Run(const std::string &script) {
  ASSERT_NE(nullptr, frame_) << "StartFrame first";
  ASSERT_NE(nullptr, frame_->m_autoUI) << "the frame did not connect";
  frame_->m_autoUI->RunScript(script.c_str());
}

AutoUI *FrameTest::ui() const {
  return frame_ != nullptr ? frame_->m_autoUI : nullptr;
}
