// gui_main.cpp - main() of the GUI tests: a wx application without a main
// loop, a dialog hook that records modal boxes instead of showing them, and
// handlers that turn every wx assertion and every GLib or GTK warning into a
// test failure.
#include <string.h>

#include <atomic>

#include <glib.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "gui_harness.h"

namespace {

class TestApp : public wxApp {
public:
  bool OnInit() override { return true; }
};

class BoxRecorder : public wxModalDialogHook {
protected:
  int Enter(wxDialog *dialog) override {
    CapturedBox box;
    box.caption = dialog->GetTitle().utf8_string();
    if (auto *message = dynamic_cast<wxMessageDialogBase *>(dialog))
      box.message = message->GetMessage().utf8_string();
    CapturedBoxes().push_back(box);
    return wxID_OK;
  }
  void Exit(wxDialog *) override {}
};

void FailOnAssert(const wxString &file, int line, const wxString &func,
                  const wxString &cond, const wxString &msg) {
  ADD_FAILURE_AT(file.utf8_str(), line)
      << "wx assertion in " << func.utf8_string() << ": " << cond.utf8_string()
      << " " << msg.utf8_string();
}

// The text of one field of a structured GLib message; empty when absent.
std::string LogField(const GLogField *fields, gsize count, const char *key) {
  for (gsize i = 0; i < count; i++)
    if (strcmp(fields[i].key, key) == 0 && fields[i].value != nullptr)
      return fields[i].length < 0
                 ? static_cast<const char *>(fields[i].value)
                 : std::string(static_cast<const char *>(fields[i].value),
                               fields[i].length);
  return std::string();
}

// Texts of messages that the running test lets pass; see
// ToleratedGLibMessages.
std::vector<std::string> &Tolerated() {
  static std::vector<std::string> texts;
  return texts;
}

bool IsTolerated(const std::string &message) {
  for (const std::string &text : Tolerated())
    if (message.find(text) != std::string::npos)
      return true;
  return false;
}

// Set when the tests have run: a message while the toolkit shuts down has
// no test left to fail, and fails the program instead.
std::atomic<bool> testsOver(false);
std::atomic<bool> warnedAfterTests(false);

// GLib and GTK report misuse (a freed or foreign object, a broken
// precondition) as a WARNING or CRITICAL message and then carry on: each
// one fails the running test. The message is still printed as usual.
GLogWriterOutput FailOnGLibWarning(GLogLevelFlags level,
                                   const GLogField *fields, gsize count,
                                   gpointer) {
  const int serious =
      G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING;
  std::string message = LogField(fields, count, "MESSAGE");
  if ((level & serious) && !IsTolerated(message)) {
    if (testsOver)
      warnedAfterTests = true;
    else
      ADD_FAILURE() << "GLib message of domain \""
                    << LogField(fields, count, "GLIB_DOMAIN")
                    << "\": " << message;
  }
  return g_log_writer_default(level, fields, count, nullptr);
}

} // namespace

std::vector<CapturedBox> &CapturedBoxes() {
  static std::vector<CapturedBox> boxes;
  return boxes;
}

void ClearCapturedBoxes() { CapturedBoxes().clear(); }

ToleratedGLibMessages::ToleratedGLibMessages(std::vector<std::string> texts) {
  Tolerated() = std::move(texts);
}

ToleratedGLibMessages::~ToleratedGLibMessages() { Tolerated().clear(); }

void Pump(int milliseconds) {
  wxMilliClock_t end = wxGetLocalTimeMillis() + milliseconds;
  do {
    wxTheApp->ProcessPendingEvents();
    wxYield();
    wxMilliSleep(5);
  } while (wxGetLocalTimeMillis() < end);
}

bool PumpUntil(const std::function<bool()> &done, int milliseconds) {
  wxMilliClock_t end = wxGetLocalTimeMillis() + milliseconds;
  while (!done()) {
    if (wxGetLocalTimeMillis() >= end)
      return false;
    Pump(10);
  }
  return true;
}

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  // Set once, before the toolkit starts, so that it sees every message.
  g_log_set_writer_func(FailOnGLibWarning, nullptr, nullptr);
  wxApp::SetInstance(new TestApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    fprintf(stderr, "cannot start wx (is DISPLAY set?)\n");
    return 1;
  }
  wxSetAssertHandler(FailOnAssert);
  BoxRecorder recorder;
  recorder.Register();
  int rc = RUN_ALL_TESTS();
  testsOver = true;
  recorder.Unregister();
  wxTheApp->OnExit();
  wxEntryCleanup();
  if (warnedAfterTests) {
    fprintf(stderr, "GLib or GTK warned while the toolkit shut down\n");
    rc = 1;
  }
  return rc;
}
