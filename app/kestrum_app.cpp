// kestrum_app.cpp - the application object: creates and shows the frame.
#include "kestrum_app.h"

#include <wx/icon.h>
#include <wx/intl.h>

#include "kestrum_frame.h"

#include "aaaa.xpm"

bool KestrumApp::OnInit() {
  KestrumFrame *frame = new KestrumFrame(nullptr, wxGetTranslation(wxT("")));
  // The frame makes its interpreter only once it has connected.
  m_connected = frame->m_autoUI != nullptr;
  frame->SetIcon(wxICON(aaaa));
  frame->Show(true);
  return true;
}

// The window stays until the user closes it also when the connection
// failed; the run only ends in failure then, so that whoever started it
// (a script, tools/run.sh) sees it.
int KestrumApp::OnRun() {
  int code = wxApp::OnRun();
  return m_connected ? code : 1;
}
