// grid_element.cpp - the "Grid" element and the operations on the current
// grid: fill, label, clear, edit rows, copy a row back.
// Placeholder until this element family is written; it does nothing yet.
#include "autoui.h"

void AutoUI::ExecGrid(TiXmlElement *) {}
void AutoUI::GridOp(int, const char *, int) {}
void AutoUI::GridBack() {}
