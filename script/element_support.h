// element_support.h - small helpers that the Object, Combo, Grid and MenuBar
// elements share: a control of the form by name and kind, and UTF-8 texts
// for the toolkit.
#ifndef KESTRUM_ELEMENT_SUPPORT_H
#define KESTRUM_ELEMENT_SUPPORT_H

#include <wx/string.h>

#include "registry.h"

// The control of the first record of list named name (hash, then text; a
// null name equals the empty one) when that record is of the given
// ControlType; null when it is of another kind, when no record has the name,
// or for a null list. The control stays owned by the form.
wxObject *FindControlOfType(RecordList *list, const char *name, int type);

// A UTF-8 text as the toolkit's string; the empty string for null.
wxString WxText(const char *text);

#endif
