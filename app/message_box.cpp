// message_box.cpp - the modal message box through which scripts speak.
#include <wx/msgdlg.h>

#include "kestrum_frame.h"

void KestrumFrame::ShowMessage(const char *caption, const char *text) {
  if (caption == nullptr || text == nullptr)
    return;
  wxMessageDialog box(this, wxString(text, wxConvUTF8),
                      wxString(caption, wxConvUTF8), wxOK, wxDefaultPosition);
  box.ShowModal();
}
