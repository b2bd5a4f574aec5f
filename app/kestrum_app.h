// kestrum_app.h - the application object.
#ifndef KESTRUM_APP_H
#define KESTRUM_APP_H

#include <wx/app.h>

class KestrumApp : public wxApp {
public:
  // Creates, decorates and shows the main frame; always true.
  bool OnInit() override;
};

#endif
