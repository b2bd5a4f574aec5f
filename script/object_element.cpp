// object_element.cpp - the "Object" element (set, enable, read and remove
// registered controls and menu entries) and the "Combo" element.
// Placeholder until this element family is written; it does nothing yet.
#include "autoui.h"

void AutoUI::ExecObject(TiXmlElement *) {}
void AutoUI::ExecCombo(TiXmlElement *) {}
