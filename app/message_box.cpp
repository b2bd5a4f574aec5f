// message_box.cpp - the modal message box through which scripts speak.
// Placeholder until this element family is written; it does nothing yet.
#include "kestrum_frame.h"

void KestrumFrame::ShowMessage(const char *, const char *) {}
