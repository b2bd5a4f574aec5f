// element_support.cpp - lookup of a registered control by name and kind,
// and the UTF-8 conversion of script texts.
#include "element_support.h"

wxObject *FindControlOfType(RecordList *list, const char *name, int type) {
  // Only the first record of a name counts, whatever its kind.
  ControlRecord *record = FindRecord(list, name);
  return record != nullptr && record->type == type ? record->object : nullptr;
}

wxString WxText(const char *text) {
  return text != nullptr ? wxString::FromUTF8(text) : wxString();
}
