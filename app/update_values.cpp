// update_values.cpp - the snapshot of the form's readable controls.
// Placeholder until this element family is written; it does nothing yet.
#include "kestrum_frame.h"

void KestrumFrame::UpdateValues(kvlist *, RecordList *) {}
