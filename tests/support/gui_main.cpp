// gui_main.cpp - main() of the GUI tests: a wx application without a main
// loop, a dialog hook that records modal boxes instead of showing them, and
// an assertion handler that turns every wx assertion into a test failure.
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

} // namespace

std::vector<CapturedBox> &CapturedBoxes() {
  static std::vector<CapturedBox> boxes;
  return boxes;
}

void ClearCapturedBoxes() { CapturedBoxes().clear(); }

void Pump(int milliseconds) {
  wxMilliClock_t end = wxGetLocalTimeMillis() + milliseconds;
  do {
    wxTheApp->ProcessPendingEvents();
    wxYield();
    wxMilliSleep(5);
  } while (wxGetLocalTimeMillis() < end);
}

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  wxApp::SetInstance(new TestApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    fprintf(stderr, "cannot start wx (is DISPLAY set?)\n");
    return 1;
  }
  wxSetAssertHandler(FailOnAssert);
  BoxRecorder recorder;
  recorder.Register();
  int rc = RUN_ALL_TESTS();
  recorder.Unregister();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return rc;
}
