// form_builder.cpp - the "Panel" element: builds the form of sizers and
// controls in the main window and registers the controls.
// Placeholder until this element family is written; it does nothing yet.
#include "autoui.h"

void AutoUI::BuildPanel(TiXmlElement *) {}
void AutoUI::BuildSizer(TiXmlElement *, wxSizer *) {}
void AutoUI::CreateControl(TiXmlElement *, wxSizer *, int) {}
