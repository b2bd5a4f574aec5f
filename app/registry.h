// registry.h - the records of created controls and menu entries, and the
// user data that carries a record's script name into its event handler.
#ifndef KESTRUM_REGISTRY_H
#define KESTRUM_REGISTRY_H

#include <stdint.h>

#include <wx/object.h>
#include <wx/string.h>

#include "kvlist.h"

// What a record is; decides its event and how a value is set on it.
enum ControlType {
  CT_MENU = 0,
  CT_NONE = 1,
  CT_BUTTON = 2,
  CT_STATICTEXT = 3,
  CT_TEXTCTRL = 4,
  CT_CHECKBOX = 5,
  CT_GRID = 6,
  CT_COMBOBOX = 7,
  CT_RADIOBUTTON = 8
};

// User data of one event binding: the bound record's script name, borrowed
// from the record (never freed here). The toolkit owns it once connected.
class RunData : public wxObject {
public:
  RunData();
  ~RunData() override;
  const char *m_run;
};

struct ControlRecord {
  uint32_t hash;    // elf_hash of name, 0 for null
  char *name;       // own copy or null
  int id;           // window or menu item id
  int type;         // ControlType
  char *run;        // own copy of the script name or null
  wxObject *object; // the control or wxMenuItem; not owned
  ControlRecord *next;
  RunData *runData; // user data of the current binding; null when unbound
};

struct RecordList {
  ControlRecord *head;
  ControlRecord *tail;
};

// The first record of list whose name matches name (hash, then text; a null
// name equals the empty one); null when none does or for a null list.
ControlRecord *FindRecord(RecordList *list, const char *name);

// The control of the first record of list named name when that record is of
// the given ControlType; null when it is of another kind, when no record has
// the name, or for a null list. The control stays owned by the form.
wxObject *FindControlOfType(RecordList *list, const char *name, int type);

// A UTF-8 text of a script as the toolkit's string; empty for null.
wxString WxText(const char *text);

// Appends an entry named by the record's name with value in UTF-8; never
// replaces an entry of the same name.
void AppendValue(kvlist *list, ControlRecord *record, const wxString &value);

#endif
