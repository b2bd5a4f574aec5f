// kestrum_app.h - the application object.
#ifndef KESTRUM_APP_H
#define KESTRUM_APP_H

#include <wx/app.h>

class KestrumApp : public wxApp {
public:
  // Creates, decorates and shows the main frame; always true.
  bool OnInit() override;
  // Runs until the user closes the window; the exit code is 1 when the
  // program never connected to the database.
  int OnRun() override;

private:
  bool m_connected = false;
};

#endif
