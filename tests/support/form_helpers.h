// form_helpers.h - what the form, registry and Act tests share: walking a
// record list, real mouse clicks on controls and grid cells, and a dialog
// hook that takes a snapshot of the program's state when a box opens.
#ifndef KESTRUM_FORM_HELPERS_H
#define KESTRUM_FORM_HELPERS_H

#include <functional>
#include <string>
#include <vector>

#include <wx/grid.h>
#include <wx/modalhook.h>
#include <wx/panel.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include "autoui.h"
#include "gui_harness.h"
#include "kestrum_frame.h"
#include "registry.h"

// The records of list in order.
inline std::vector<ControlRecord *> Records(const RecordList *list) {
  std::vector<ControlRecord *> out;
  for (ControlRecord *r = list->head; r != nullptr; r = r->next)
    out.push_back(r);
  return out;
}

// The form panels among the frame's child windows: the current form and
// any removed one that has not been deleted yet.
inline int FormPanels(wxWindow *frame) {
  int panels = 0;
  for (wxWindow *child : frame->GetChildren())
    panels += dynamic_cast<wxPanel *>(child) != nullptr;
  return panels;
}

// The frame's child windows by class, shown or hidden, for messages.
inline std::string ChildWindows(wxWindow *frame) {
  std::string text;
  for (wxWindow *child : frame->GetChildren())
    text += wxString(child->GetClassInfo()->GetClassName()).utf8_string() +
            (child->IsShown() ? " shown; " : " hidden; ");
  return text;
}

// The main frame started on an empty config table, with the form's
// records and controls at hand by name.
class StartedFrameTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    StartFrame();
    ASSERT_NE(nullptr, ui()) << "the frame did not connect";
  }

  std::vector<ControlRecord *> Controls() const {
    return Records(frame_->m_controls);
  }
  // The first control registered under name, if it is a T.
  template <class T = wxWindow> T *Named(const char *name) const {
    return dynamic_cast<T *>(
        static_cast<wxWindow *>(frame_->FindByName(frame_->m_controls, name)));
  }
};

// A real left click at a point given in window's client coordinates.
inline void ClickAt(wxWindow *window, const wxPoint &client) {
  wxUIActionSimulator sim;
  sim.MouseMove(window->ClientToScreen(client));
  Pump(20);
  sim.MouseClick();
  Pump(100);
}

// A real left click in the middle of a control.
inline void Click(wxWindow *window) {
  wxSize size = window->GetClientSize();
  ClickAt(window, wxPoint(size.x / 2, size.y / 2));
}

// A real left click in the middle of a grid cell.
inline void ClickCell(wxGrid *grid, int row, int col) {
  grid->MakeCellVisible(row, col);
  wxRect rect = grid->CellToRect(row, col);
  wxPoint centre = grid->CalcScrolledPosition(rect.GetPosition()) +
                   wxPoint(rect.width / 2, rect.height / 2);
  ClickAt(grid->GetGridWindow(), centre);
}

// While it lives, calls probe each time a modal box opens, before the
// recorder of the test bed answers it: lets a test see the program's state
// at the moment a script shows a box.
class BoxProbe : public wxModalDialogHook {
public:
  explicit BoxProbe(std::function<void(wxDialog *)> probe)
      : probe_(std::move(probe)) {
    Register();
  }
  ~BoxProbe() override { Unregister(); }

protected:
  int Enter(wxDialog *dialog) override {
    probe_(dialog);
    return wxID_NONE; // let the recorder answer it
  }
  void Exit(wxDialog *) override {}

private:
  std::function<void(wxDialog *)> probe_;
};

// The captured boxes as "caption|message" lines, for readable comparisons.
inline std::vector<std::string> BoxTexts() {
  std::vector<std::string> out;
  for (const CapturedBox &box : CapturedBoxes())
    out.push_back(box.caption + "|" + box.message);
  return out;
}

#endif
