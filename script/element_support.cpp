// element_support.cpp - lookup of a registered control by name and kind,
// and the UTF-8 conversion of script texts.
#include "element_support.h"

#include "kvlist.h"
#include "texts.h"

wxObject *FindControlOfType(RecordList *list, const char *name, int type) {
  if (list == nullptr)
    return nullptr;
  uint32_t hash = elf_hash(name);
  for (ControlRecord *record = list->head; record; record = record->next) {
    if (record->hash != hash || !StrEqual(record->name, name))
      continue;
    // Only the first record of a name counts, whatever its kind.
    return record->type == type ? record->object : nullptr;
  }
  return nullptr;
}

wxString WxText(const char *text) {
  return text != nullptr ? wxString::FromUTF8(text) : wxString();
}
