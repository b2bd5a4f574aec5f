// kestrum_app.cpp - the application object: creates and shows the frame.
#include "kestrum_app.h"

#include <wx/icon.h>
#include <wx/intl.h>

#include "kestrum_frame.h"

#include "aaaa.xpm"

bool KestrumApp::OnInit() {
  KestrumFrame *frame = new KestrumFrame(nullptr, wxGetTranslation(wxT("")));
  frame->SetIcon(wxICON(aaaa));
  frame->Show(true);
  return true;
}
