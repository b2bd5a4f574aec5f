// act_element.cpp - the "Act" element: message boxes, the frame's title and
// size, emptying text fields, loading other scripts, and stopping.
#include "autoui.h"
#include "name_table.h"

#include <stdlib.h>
#include <string.h>

#include <tinyxml.h>

#include "config_rows.h"
#include "kestrum_frame.h"
#include "registry.h"

// What one child sees: its own texts, and the size carried from child to
// child within one "Act" element.
struct ActArgs {
  const char *value;
  const char *title;
  const char *message;
  int width;
  int height;
};

// A child's action; returns 1 to stop the "Act" element, else 0.
typedef int (*ActHandler)(AutoUI *ui, const ActArgs &args);

static int ActClear(AutoUI *ui, const ActArgs &args) {
  ui->ClearControls(args.value);
  return 0;
}

// Runs the named row nested on the same interpreter; a stop inside it ends
// only that script, while a bound that cut it short stops this one too.
static int ActLoad(AutoUI *ui, const ActArgs &args) {
  char *text = FetchExpanded(ui->m_db, args.value);
  int cut = ui->RunLoadedScript(text);
  free(text);
  return cut;
}

static int ActMessage(AutoUI *ui, const ActArgs &args) {
  ui->m_frame->ShowMessage(args.title, args.message);
  return 0;
}

static int ActReturn(AutoUI *, const ActArgs &args) {
  return args.value != nullptr && strcmp(args.value, "1") == 0;
}

static int ActSetTitle(AutoUI *ui, const ActArgs &args) {
  ui->SetFrameTitle(args.title);
  return 0;
}

static int ActSetSize(AutoUI *ui, const ActArgs &args) {
  ui->SetFrameSize(args.width, args.height);
  return 0;
}

static const struct {
  const char *name; // compared exactly
  ActHandler run;
} kActChildren[] = {
    {"Clear", ActClear},   {"Load", ActLoad},         {"Message", ActMessage},
    {"Return", ActReturn}, {"SetTitle", ActSetTitle}, {"SetSize", ActSetSize},
};

static ActHandler FindActChild(const char *name) {
  const auto *child = FindNamed(kActChildren, name);
  return child != nullptr ? child->run : nullptr;
}

// Runs the children of an "Act" element in order. Returns 1 when a "Return"
// stopped it, else 0. Every child, known or not, may change the size.
int AutoUI::ExecAct(TiXmlElement *element) {
  ActArgs args = {nullptr, nullptr, nullptr, 400, 400};
  for (TiXmlElement *child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    args.value = child->Attribute("value");
    args.title = child->Attribute("title");
    child->QueryIntAttribute("width", &args.width);
    child->QueryIntAttribute("height", &args.height);
    args.message = child->Attribute("message");
    ActHandler run = FindActChild(child->Value());
    if (run != nullptr && run(this, args))
      return 1;
  }
  return 0;
}

// Empties every text field of the form, for the value "TextCtrl" only.
void AutoUI::ClearControls(const char *value) {
  if (value == nullptr || strcmp(value, "TextCtrl") != 0)
    return;
  m_frame->SetValueByType(m_frame->m_controls, CT_TEXTCTRL);
}

// Sets the frame's title from a UTF-8 text; null does nothing.
void AutoUI::SetFrameTitle(const char *title) {
  if (title == nullptr)
    return;
  m_frame->SetLabel(wxString(title, wxConvUTF8));
}

// Sets the frame's outer size and centres it on the screen.
void AutoUI::SetFrameSize(int width, int height) {
  m_frame->SetSize(width, height);
  m_frame->Centre(wxBOTH);
}
