// menubar.cpp - the "MenuBar" element: builds the frame's menu bar and
// registers the entries that run scripts.
// Placeholder until this element family is written; it does nothing yet.
#include "autoui.h"

void AutoUI::BuildMenuBar(TiXmlElement *) {}
