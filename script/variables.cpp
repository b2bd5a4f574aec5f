// variables.cpp - variable references of the five scopes, parameter lists
// and statement templates.
// Placeholder until this element family is written; it does nothing yet.
#include "autoui.h"

const char *AutoUI::GetVar(const char *) { return nullptr; }
void AutoUI::SetVar(const char *, const char *, int) {}
char *AutoUI::FillTemplate(int, const char *const *, const char *, int) {
  return nullptr;
}
const char **AutoUI::ResolveList(const char *, int *) { return nullptr; }
void AutoUI::SplitVarRefs(const char *, int *count, char ***, char **) {
  *count = 0;
}
