// kestrum_frame.h - the main window: its base FrameUI, and KestrumFrame with
// the connection, the registries, three variable scopes and the event
// handlers through which controls and menu entries run scripts.
#ifndef KESTRUM_FRAME_H
#define KESTRUM_FRAME_H

#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "kvlist.h"
#include "quorlan.h"
#include "registry.h"

class AutoUI;

class FrameUI : public wxFrame {
public:
  FrameUI(wxWindow *parent, wxWindowID id, const wxString &title,
          const wxPoint &pos, const wxSize &size, long style);
  ~FrameUI() override;
};

class KestrumFrame : public FrameUI {
public:
  // Connects, hands the SQL file to the library and runs "Ini" and "Login".
  KestrumFrame(wxWindow *parent, const wxString &title);
  ~KestrumFrame() override;

  // Record lists (registry.cpp).
  void NewRecordList(RecordList **list);
  ControlRecord *NewRecord(const char *name, int id, int type, const char *run,
                           wxObject *object);
  ControlRecord *AppendRecord(RecordList *list, const char *name, int id,
                              int type, const char *run, wxObject *object);
  void FreeRecords(RecordList *list);

  // Lookups and values (registry.cpp). The first record of a name wins.
  wxObject *FindByName(RecordList *list, const char *name);
  void EnableByName(RecordList *list, const char *name, int flag);
  void SetControlValue(ControlRecord *record, const char *text);
  void SetValueByType(RecordList *list, int type);
  void SetValueByName(RecordList *list, const char *name, const char *text);

  // Binding and handlers (registry.cpp).
  void BindEvents(RecordList *list);
  void UnbindEvents(RecordList *list);
  void OnRun(wxCommandEvent &event);
  void OnGridClick(wxGridEvent &event);
  void DumpRecords(RecordList *list);

  // A modal box with one OK button; nothing when either text is null
  // (message_box.cpp).
  void ShowMessage(const char *caption, const char *text);

  // Empties target, then appends the values of the readable records of list
  // (update_values.cpp).
  void UpdateValues(kvlist *target, RecordList *list);

  SqlHandle m_db;
  AutoUI *m_autoUI;
  RecordList *m_menus;
  RecordList *m_controls;
  kvlist *m_sharpVars;  // scope "#"
  kvlist *m_dollarVars; // scope "$"
  kvlist *m_starVars;   // scope "*"
  wxPanel *m_panel;
  wxBoxSizer *m_sizer;
  wxMenuBar *m_menuBar;
};

#endif
