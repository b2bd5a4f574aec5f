// registry.cpp - record lists of controls and menu entries, lookups by
// name, setting values, and the event bindings that run scripts.
#include "kestrum_frame.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "autoui.h"
#include "config_rows.h"
#include "mygrid.h"
#include "texts.h"

RunData::RunData() : m_run(nullptr) {}
RunData::~RunData() {}

// --- Record lists ---

// Stores a new empty list (malloc'd, never released) through list.
void KestrumFrame::NewRecordList(RecordList **list) {
  *list = static_cast<RecordList *>(calloc(1, sizeof(RecordList)));
}

// Returns a new unlinked, unbound record holding copies of name and run
// (null stays null); whoever links it frees it through FreeRecords.
ControlRecord *KestrumFrame::NewRecord(const char *name, int id, int type,
                                       const char *run, wxObject *object) {
  ControlRecord *record =
      static_cast<ControlRecord *>(malloc(sizeof(ControlRecord)));
  if (record == nullptr)
    return nullptr;
  record->hash = elf_hash(name);
  record->name = safe_strdup(name);
  record->id = id;
  record->type = type;
  record->run = safe_strdup(run);
  record->object = object;
  record->next = nullptr;
  record->runData = nullptr;
  return record;
}

// Appends a new record at the tail of list and returns it (owned by the
// list); null when memory ran out.
ControlRecord *KestrumFrame::AppendRecord(RecordList *list, const char *name,
                                          int id, int type, const char *run,
                                          wxObject *object) {
  ControlRecord *record = NewRecord(name, id, type, run, object);
  if (record == nullptr)
    return nullptr;
  if (list->tail == nullptr)
    list->head = record;
  else
    list->tail->next = record;
  list->tail = record;
  return record;
}

// Frees every record with its texts and any RunData it still holds; the
// list stays, empty. Removes no binding: callers unbind first.
void KestrumFrame::FreeRecords(RecordList *list) {
  if (list == nullptr)
    return;
  ControlRecord *record = list->head;
  while (record != nullptr) {
    ControlRecord *next = record->next;
    delete record->runData;
    free(record->name);
    free(record->run);
    free(record);
    record = next;
  }
  list->head = nullptr;
  list->tail = nullptr;
}

// --- Lookups and values ---

ControlRecord *FindRecord(RecordList *list, const char *name) {
  if (list == nullptr)
    return nullptr;
  uint32_t hash = elf_hash(name);
  for (ControlRecord *record = list->head; record != nullptr;
       record = record->next)
    if (record->hash == hash && StrEqual(record->name, name))
      return record;
  return nullptr;
}

// Returns the control or menu item of the first record named name
// (borrowed), or null when none matches.
wxObject *KestrumFrame::FindByName(RecordList *list, const char *name) {
  ControlRecord *record = FindRecord(list, name);
  return record != nullptr ? record->object : nullptr;
}

// Enables (flag non-zero) or disables the first record named name.
void KestrumFrame::EnableByName(RecordList *list, const char *name, int flag) {
  ControlRecord *record = FindRecord(list, name);
  if (record == nullptr || record->object == nullptr)
    return;
  if (record->type == CT_MENU)
    static_cast<wxMenuItem *>(record->object)->Enable(flag != 0);
  else
    static_cast<wxWindow *>(record->object)->Enable(flag != 0);
}

// Sets the record's label, text or state from text (UTF-8, null as empty);
// kinds without a settable value stay as they are.
void KestrumFrame::SetControlValue(ControlRecord *record, const char *text) {
  if (record == nullptr || record->object == nullptr)
    return;
  wxString value = WxText(text);
  bool on = text != nullptr && atoi(text) != 0;
  switch (record->type) {
  case CT_BUTTON:
  case CT_STATICTEXT:
    static_cast<wxWindow *>(record->object)->SetLabel(value);
    break;
  case CT_TEXTCTRL:
    static_cast<wxTextCtrl *>(record->object)->SetValue(value);
    break;
  case CT_CHECKBOX:
    static_cast<wxCheckBox *>(record->object)->SetValue(on);
    break;
  case CT_RADIOBUTTON:
    static_cast<wxRadioButton *>(record->object)->SetValue(on);
    break;
  default:
    break;
  }
}

// Empties every record of the given type; type 0 empties every record.
void KestrumFrame::SetValueByType(RecordList *list, int type) {
  for (ControlRecord *record = list->head; record != nullptr;
       record = record->next)
    if (type == 0 || record->type == type)
      SetControlValue(record, "");
}

// Sets the first record named name from text; nothing when none matches.
void KestrumFrame::SetValueByName(RecordList *list, const char *name,
                                  const char *text) {
  ControlRecord *record = FindRecord(list, name);
  if (record != nullptr)
    SetControlValue(record, text);
}

wxObject *FindControlOfType(RecordList *list, const char *name, int type) {
  // Only the first record of a name counts, whatever its kind.
  ControlRecord *record = FindRecord(list, name);
  return record != nullptr && record->type == type ? record->object : nullptr;
}

wxString WxText(const char *text) {
  return text != nullptr ? wxString::FromUTF8(text) : wxString();
}

void AppendValue(kvlist *list, ControlRecord *record, const wxString &value) {
  kvlist_append(list, record->name, value.mb_str(wxConvUTF8));
}

// --- Binding and handlers ---

// The event that a record of the given type is bound to; wxEVT_NULL for
// kinds that run nothing (static texts, unknown codes).
static wxEventType EventOfType(int type) {
  switch (type) {
  case CT_MENU:
    return wxEVT_COMMAND_MENU_SELECTED;
  case CT_BUTTON:
    return wxEVT_COMMAND_BUTTON_CLICKED;
  case CT_TEXTCTRL:
    return wxEVT_COMMAND_TEXT_ENTER;
  case CT_CHECKBOX:
    return wxEVT_COMMAND_CHECKBOX_CLICKED;
  case CT_GRID:
    return wxEVT_GRID_CELL_LEFT_CLICK;
  case CT_COMBOBOX:
    return wxEVT_COMMAND_COMBOBOX_SELECTED;
  case CT_RADIOBUTTON:
    return wxEVT_COMMAND_RADIOBUTTON_SELECTED;
  default:
    return wxEVT_NULL;
  }
}

static wxObjectEventFunction HandlerOfType(int type) {
  if (type == CT_GRID)
    return wxGridEventHandler(KestrumFrame::OnGridClick);
  return wxCommandEventHandler(KestrumFrame::OnRun);
}

// Removes the binding that the record's RunData belongs to, if any; the
// toolkit deletes that RunData.
static void UnbindRecord(wxEvtHandler *frame, ControlRecord *record) {
  if (record->runData == nullptr)
    return;
  wxEventType event = EventOfType(record->type);
  if (event != wxEVT_NULL)
    frame->Disconnect(record->id, -1, event, HandlerOfType(record->type),
                      record->runData, nullptr);
  record->runData = nullptr;
}

// Connects every record of list that has an event, each with a new RunData
// that the toolkit owns from now on. A record that is bound already keeps
// its one binding: every "MenuBar" binds the whole menu list again, and
// piled-up bindings would make every event of the frame slower. (Its id and
// script name never change, so a new binding would do the same.)
void KestrumFrame::BindEvents(RecordList *list) {
  for (ControlRecord *record = list->head; record != nullptr;
       record = record->next) {
    wxEventType event = EventOfType(record->type);
    if (event == wxEVT_NULL || record->runData != nullptr)
      continue;
    RunData *data = new RunData;
    data->m_run = record->run;
    record->runData = data;
    Connect(record->id, -1, event, HandlerOfType(record->type), data, nullptr);
  }
}

// Removes the binding that each record's RunData belongs to; the toolkit
// deletes that RunData.
void KestrumFrame::UnbindEvents(RecordList *list) {
  for (ControlRecord *record = list->head; record != nullptr;
       record = record->next)
    UnbindRecord(this, record);
}

// Shows the box for a script name without a config row.
static void ShowMissingScript(wxWindow *parent, const char *name) {
  wxString text = wxT("Can't run order: ") + wxString(name, wxConvUTF8);
  wxMessageDialog box(parent, text, wxT("Error"), wxOK);
  box.ShowModal();
}

// Whether the event is Enter in a multi-line field, which takes the key for
// itself: skipped, the event lets the key go on to type its line break.
static bool IsMultiLineEnter(const wxCommandEvent &event) {
  if (event.GetEventType() != wxEVT_TEXT_ENTER)
    return false;
  auto *field = wxDynamicCast(event.GetEventObject(), wxTextCtrl);
  return field != nullptr && field->IsMultiLine();
}

// Runs the script that the binding's RunData names; a name without a row
// shows the error box.
void KestrumFrame::OnRun(wxCommandEvent &event) {
  RunData *data = static_cast<RunData *>(event.m_callbackUserData);
  const char *name = data != nullptr ? data->m_run : nullptr;
  if (name == nullptr || *name == '\0') {
    // Only a multi-line field without a script types its line break. Where
    // Enter names a script, the field keeps what the script left in it, or
    // the text the user typed when the script's row is missing.
    if (IsMultiLineEnter(event))
      event.Skip();
    return;
  }
  char *text = FetchExpanded(m_db, name);
  if (text == nullptr) {
    ShowMissingScript(this, name);
    return;
  }
  // The script may replace the form or the menus, deleting the binding,
  // its RunData and the record with name: read nothing of them after this.
  AutoUI::FormInUse inUse(m_autoUI, event.GetEventObject());
  m_autoUI->RunScript(text);
  free(text);
}

// Makes the clicked grid the current grid, then runs its script.
void KestrumFrame::OnGridClick(wxGridEvent &event) {
  m_autoUI->m_grid = static_cast<myGrid *>(event.GetEventObject());
  OnRun(event);
}

// Shows one box per record: its hash, name and type.
void KestrumFrame::DumpRecords(RecordList *list) {
  for (ControlRecord *record = list->head; record != nullptr;
       record = record->next) {
    const char *name = record->name != nullptr ? record->name : "";
    size_t size = strlen(name) + 64;
    char *text = static_cast<char *>(malloc(size));
    if (text == nullptr)
      return;
    snprintf(text, size, "hash=%u name=%s type=%d", (unsigned)record->hash,
             name, record->type);
    ShowMessage("", text);
    free(text);
  }
}
