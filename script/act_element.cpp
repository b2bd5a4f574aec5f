// act_element.cpp - the "Act" element: message boxes, frame title and size,
// clearing text fields, loading other scripts, stopping.
// Placeholder until this element family is written; it does nothing yet.
#include "autoui.h"

int AutoUI::ExecAct(TiXmlElement *) { return 0; }
void AutoUI::ClearControls(const char *) {}
void AutoUI::SetFrameTitle(const char *) {}
void AutoUI::SetFrameSize(int, int) {}
