// nesting_scripts.h - scripts that the tests of the interpreter's bounds
// share: texts nested to a given depth, the boxes that name a bound, and
// the boxes that "Data"/"Show" elements make to show what ran.
#ifndef KESTRUM_NESTING_SCRIPTS_H
#define KESTRUM_NESTING_SCRIPTS_H

#include <string>
#include <vector>

#include "autoui.h"
#include "gui_harness.h"

using Texts = std::vector<std::string>;

// A top-level element that shows one box with text.
inline std::string Show(const std::string &text) {
  return "<Data><Show value=\"" + text + "\"/></Data>";
}

// The boxes shown so far: the text alone for those of "Show", else
// "caption:text".
inline Texts Shown() {
  Texts texts;
  for (const CapturedBox &box : CapturedBoxes())
    texts.push_back(box.caption == "Show" ? box.message
                                          : box.caption + ":" + box.message);
  return texts;
}

const char kNestedTooDeep[] = "Error:The script was stopped: its blocks and "
                              "loaded scripts were nested too deeply.";
const char kTooManyRuns[] = "Error:The script was stopped: it ran too many "
                            "blocks and loaded scripts.";
const char kTextTooDeep[] = "Error:The script was stopped: its text nests "
                            "elements more than 200 levels deep.";

// n start tags of name, each inside the one before; Close gives the n end
// tags.
inline std::string Nest(int n, const std::string &name) {
  std::string text;
  for (int i = 0; i < n; i++)
    text += "<" + name + ">";
  return text;
}
inline std::string Close(int n, const std::string &name) {
  std::string text;
  for (int i = 0; i < n; i++)
    text += "</" + name + ">";
  return text;
}

#endif
