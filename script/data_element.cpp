// data_element.cpp - the "Data" element: templated SQL, result tables and
// "%" variables, assignments, comparisons, built-in calls, debug boxes.
// Placeholder until this element family is written; it does nothing yet.
#include "autoui.h"

int AutoUI::ExecData(TiXmlElement *) { return 0; }
int AutoUI::RunQuery(TiXmlElement *, const char *, const char *, int) {
  return 0;
}
int AutoUI::RunSelect(TiXmlElement *, const char *, const char *) { return 0; }
int AutoUI::EvalCheck(const char *, const char *, const char *) { return 0; }
void AutoUI::ExecFun(const char *, const char *) {}
void AutoUI::ShowDebug(const char *, const char *) {}
