// update_values.cpp - the snapshot of the form's readable controls (static
// texts, text fields, check boxes, combo boxes) into a variable list.
#include "kestrum_frame.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

// One record's value into target; kinds that are never read add nothing.
static void AppendRecordValue(kvlist *target, ControlRecord *record) {
  switch (record->type) {
  case CT_STATICTEXT:
    AppendValue(target, record,
                static_cast<wxWindow *>(record->object)->GetLabel());
    break;
  case CT_TEXTCTRL:
    AppendValue(target, record,
                static_cast<wxTextCtrl *>(record->object)->GetValue());
    break;
  case CT_COMBOBOX:
    AppendValue(target, record,
                static_cast<wxComboBox *>(record->object)->GetValue());
    break;
  case CT_CHECKBOX: {
    bool ticked = static_cast<wxCheckBox *>(record->object)->GetValue();
    kvlist_append(target, record->name, ticked ? "1" : "0");
    break;
  }
  default:
    break;
  }
}

void KestrumFrame::UpdateValues(kvlist *target, RecordList *list) {
  if (target == nullptr || list == nullptr)
    return;
  kvlist_clear(target);
  for (ControlRecord *record = list->head; record; record = record->next)
    AppendRecordValue(target, record);
}
