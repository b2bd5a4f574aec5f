// form_builder.cpp - the "Panel" element: builds the form of nested box
// sizers and controls in the main window and registers every control.
#include "autoui.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include <tinyxml.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "kestrum_frame.h"
#include "mygrid.h"
#include "registry.h"
#include "strlist.h"

// How a control or a nested sizer sits in its sizer, and its minimum size.
struct ItemLayout {
  int proportion;
  int border;
  int flag;
  int width;
  int height;
};

// Reads the layout attributes of element over the defaults; nothing is
// inherited from siblings or the parent.
static ItemLayout ReadLayout(const TiXmlElement *element) {
  ItemLayout layout = {0, 5, 0, -1, -1};
  if (element == nullptr)
    return layout;
  element->QueryIntAttribute("proportion", &layout.proportion);
  element->QueryIntAttribute("border", &layout.border);
  element->QueryIntAttribute("flag", &layout.flag);
  element->QueryIntAttribute("width", &layout.width);
  element->QueryIntAttribute("height", &layout.height);
  return layout;
}

// Every bit that a sizer item has a meaning for; the toolkit asserts on any
// other, where older versions ignored them.
static const int kSizerFlagBits =
    wxCENTRE | wxRESERVE_SPACE_EVEN_IF_HIDDEN | wxHORIZONTAL | wxVERTICAL |
    wxLEFT | wxRIGHT | wxUP | wxDOWN | wxALIGN_CENTER_HORIZONTAL |
    wxALIGN_RIGHT | wxALIGN_BOTTOM | wxALIGN_CENTER_VERTICAL | wxSHRINK |
    wxEXPAND | wxSHAPED | wxFIXED_MINSIZE;

// A sizer divides its free space by the sum of its items' proportions: a
// negative one could make that sum 0 and a huge one could overflow it, and
// either stops the program.
enum { kMaxProportion = 1 << 15 };

// Adds a control or a sizer to sizer as its last item, laid out as read.
// A shaped item keeps its aspect only without a proportion: the toolkit
// asserts on both and then leaves the shape aside, as is done here.
template <class Item>
static void AddItem(wxSizer *sizer, Item *item, const ItemLayout &layout) {
  int proportion = wxMax(0, wxMin(layout.proportion, (int)kMaxProportion));
  int flag = layout.flag & kSizerFlagBits;
  if (proportion != 0)
    flag &= ~wxSHAPED;
  sizer->Add(item, proportion, flag, layout.border);
}

static bool HasMinSize(const ItemLayout &layout) {
  return layout.width >= 1 || layout.height >= 1;
}

// The orientation read from a "set" element over fallback; a value that is
// no box orientation keeps the fallback, as the toolkit takes no other.
static int ReadOrient(const TiXmlElement *set, int fallback) {
  int orient = fallback;
  if (set != nullptr)
    set->QueryIntAttribute("orient", &orient);
  if (orient != wxHORIZONTAL && orient != wxVERTICAL)
    return fallback;
  return orient;
}

// --- Control kinds ---

typedef wxWindow *(*ControlMaker)(wxWindow *parent, int id,
                                  const wxString &title, long style,
                                  const wxString &name);

// Buttons, text fields, check boxes and radio buttons share one constructor
// shape: a text, then style, validator and window name.
template <class Control>
static wxWindow *MakeTitled(wxWindow *parent, int id, const wxString &title,
                            long style, const wxString &name) {
  return new Control(parent, id, title, wxDefaultPosition, wxDefaultSize, style,
                     wxDefaultValidator, name);
}

// A multi-line field cannot hide its text; the toolkit asserts on being
// asked to, so such a field is made without the password bit. It takes
// Enter for itself and runs its script on that key, but under GTK the
// toolkit raises the Enter event only for a field made to process Enter:
// so it gets that bit too (without a script the line break still goes in,
// see OnRun).
static wxWindow *MakeTextCtrl(wxWindow *parent, int id, const wxString &title,
                              long style, const wxString &name) {
  if (style & wxTE_MULTILINE) {
    style &= ~static_cast<long>(wxTE_PASSWORD);
    style |= wxTE_PROCESS_ENTER;
  }
  return MakeTitled<wxTextCtrl>(parent, id, title, style, name);
}

static wxWindow *MakeStaticText(wxWindow *parent, int id, const wxString &title,
                                long style, const wxString &name) {
  return new wxStaticText(parent, id, title, wxDefaultPosition, wxDefaultSize,
                          style, name);
}

// A grid has no title; it gets its cells from the "Grid" element later.
static wxWindow *MakeGrid(wxWindow *parent, int id, const wxString &,
                          long style, const wxString &name) {
  return new myGrid(parent, id, wxDefaultPosition, wxDefaultSize, style, name);
}

// A check box takes two or three states, not both, and lets the user pick
// the third only when it has one; the toolkit asserts on any other mix and
// then drops the same bits that are dropped here.
static wxWindow *MakeCheckBox(wxWindow *parent, int id, const wxString &title,
                              long style, const wxString &name) {
  if ((style & wxCHK_3STATE) && (style & wxCHK_2STATE))
    style &= ~wxCHK_3STATE;
  if (!(style & wxCHK_3STATE))
    style &= ~wxCHK_ALLOW_3RD_STATE_FOR_USER;
  return MakeTitled<wxCheckBox>(parent, id, title, style, name);
}

// The items come from the element's value afterwards.
static wxWindow *MakeComboBox(wxWindow *parent, int id, const wxString &title,
                              long style, const wxString &name) {
  return new wxComboBox(parent, id, title, wxDefaultPosition, wxDefaultSize, 0,
                        nullptr, style, wxDefaultValidator, name);
}

struct ControlKind {
  const char *element;    // element name, compared exactly
  int type;               // ControlType of its record
  const char *windowName; // the toolkit's name of the window
  ControlMaker make;
};

static const ControlKind kControlKinds[] = {
    {"Button", CT_BUTTON, "button", MakeTitled<wxButton>},
    {"StaticText", CT_STATICTEXT, "staticText", MakeStaticText},
    {"TextCtrl", CT_TEXTCTRL, "text", MakeTextCtrl},
    {"CheckBox", CT_CHECKBOX, "check", MakeCheckBox},
    {"ComboBox", CT_COMBOBOX, "comboBox", MakeComboBox},
    {"RadioButton", CT_RADIOBUTTON, "radioButton", MakeTitled<wxRadioButton>},
    {"Grid", CT_GRID, "panel", MakeGrid},
};

static const ControlKind *KindOfElement(const char *element) {
  for (const ControlKind &kind : kControlKinds)
    if (strcmp(kind.element, element) == 0)
      return &kind;
  return nullptr;
}

static const ControlKind *KindOfType(int type) {
  for (const ControlKind &kind : kControlKinds)
    if (kind.type == type)
      return &kind;
  return nullptr;
}

// Appends the space-separated words of value as the combo box's items.
static void AppendItems(wxComboBox *combo, const char *value) {
  strlist *list = nullptr;
  int32_t count = 0;
  char **pieces = strlist_split(&list, value, ' ', '\r', &count);
  for (int32_t i = 0; i < count; i++)
    combo->Append(wxString(pieces[i], wxConvUTF8));
  strlist_free(&list);
  free(pieces);
}

// --- The builder ---

// The form panel of frame that holds object, or null for an object outside
// the frame's forms (the menu of a menu entry, a box).
static wxWindow *FormOf(wxWindow *frame, wxObject *object) {
  wxWindow *window = dynamic_cast<wxWindow *>(object);
  while (window != nullptr && window->GetParent() != frame)
    window = window->GetParent();
  return window;
}

AutoUI::FormInUse::FormInUse(AutoUI *ui, wxObject *source)
    : m_ui(ui), m_form(FormOf(ui->m_frame, source)) {
  if (m_form != nullptr)
    m_ui->m_formsInUse.push_back(m_form);
}

AutoUI::FormInUse::~FormInUse() {
  // The toolkit may still be inside the control's signal: the form goes at
  // the next removal or idle time, not here.
  if (m_form != nullptr)
    m_ui->m_formsInUse.pop_back();
}

static bool Holds(const std::vector<wxWindow *> &windows, wxWindow *window) {
  return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// Deletes a removed form panel with its controls, whose ids go back.
static void DeleteForm(AutoUI *ui, wxWindow *panel) {
  ui->GiveBackFormIds(panel);
  delete panel;
}

void AutoUI::RemoveForm() {
  KestrumFrame *frame = m_frame;
  m_grid = nullptr;
  m_combo = nullptr;
  frame->UnbindEvents(frame->m_controls);
  frame->FreeRecords(frame->m_controls);
  ReleaseRetired();
  wxPanel *panel = frame->m_panel;
  if (panel == nullptr)
    return;
  frame->m_panel = nullptr;
  // Hidden first: the old form vanishes, and the focus leaves it while its
  // controls are whole.
  panel->Hide();
  frame->m_sizer->Detach(panel);
  // A control of this form may be running the script, inside its own
  // signal (a combo box's "changed", a grid's click), and the toolkit goes
  // on using that control after the script returns: such a form waits.
  // Any other goes at once, so that the frame never holds more than the
  // forms in use beside the current one. Nothing is bound to it now.
  if (Holds(m_formsInUse, panel))
    m_retired.push_back(panel);
  else
    DeleteForm(this, panel);
}

// A message box of a running script runs an event loop, with idle time,
// inside the very event that started the script: a form whose control is
// still in use stays until its event is over.
void AutoUI::ReleaseRetired() {
  size_t kept = 0;
  for (wxWindow *window : m_retired) {
    if (Holds(m_formsInUse, window))
      m_retired[kept++] = window;
    else
      DeleteForm(this, window);
  }
  m_retired.resize(kept);
}

// Replaces the current form by the one that element describes and binds
// its controls.
void AutoUI::BuildPanel(TiXmlElement *element) {
  KestrumFrame *frame = m_frame;
  // Scripts combine flags that the toolkit ignores in a given sizer (an
  // alignment along the sizer's own direction, one beside wxEXPAND); it
  // would assert on each of them.
  wxSizerFlags::DisableConsistencyChecks();
  RemoveForm();
  int32_t refusedBefore = m_idsRefused;
  wxPanel *panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition,
                               wxDefaultSize, wxTAB_TRAVERSAL, wxT("panel"));
  frame->m_panel = panel;
  frame->m_sizer->Add(panel, 1, wxEXPAND | wxALL, 1);
  int orient = ReadOrient(element->FirstChildElement("set"), wxVERTICAL);
  wxBoxSizer *sizer = new wxBoxSizer(orient);
  panel->SetSizer(sizer, true);
  BuildSizer(element, sizer);
  frame->m_sizer->Fit(panel);
  panel->Layout();
  frame->Layout();
  frame->BindEvents(frame->m_controls);
  ReportRefusedIds(refusedBefore, "form", "controls");
}

// Adds a nested box sizer for a "Sizer" element to sizer and fills it.
static void AddSizer(AutoUI *ui, TiXmlElement *element, wxSizer *sizer) {
  TiXmlElement *set = element->FirstChildElement("set");
  ItemLayout layout = ReadLayout(set);
  wxBoxSizer *inner = new wxBoxSizer(ReadOrient(set, wxHORIZONTAL));
  if (HasMinSize(layout))
    inner->SetMinSize(layout.width, layout.height);
  AddItem(sizer, inner, layout);
  ui->BuildSizer(element, inner);
}

// Adds what the children of element describe to sizer, in document order;
// children of other names ("set" among them) are passed over.
void AutoUI::BuildSizer(TiXmlElement *element, wxSizer *sizer) {
  for (TiXmlElement *child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    const char *name = child->Value();
    if (strcmp(name, "Sizer") == 0) {
      AddSizer(this, child, sizer);
      continue;
    }
    const ControlKind *kind = KindOfElement(name);
    if (kind != nullptr)
      CreateControl(child, sizer, kind->type);
  }
}

// Creates one control of the given type on the current panel, adds it to
// sizer and registers it (also without name or run).
void AutoUI::CreateControl(TiXmlElement *element, wxSizer *sizer, int type) {
  const ControlKind *kind = KindOfType(type);
  if (kind == nullptr)
    return;
  ItemLayout layout = ReadLayout(element);
  int style = 0;
  element->QueryIntAttribute("style", &style);
  const char *title = element->Attribute("title");
  const char *value = element->Attribute("value");
  const char *name = element->Attribute("name");
  const char *run = element->Attribute("run");

  int id = TakeWindowId();
  if (id == wxID_NONE)
    return; // left out; BuildPanel tells the user
  wxString label = WxText(title);
  wxWindow *control = kind->make(m_frame->m_panel, id, label, style,
                                 wxString(kind->windowName));
  AddItem(sizer, control, layout);
  if (type == CT_COMBOBOX)
    AppendItems(static_cast<wxComboBox *>(control), value);
  if (HasMinSize(layout))
    control->SetMinSize(wxSize(layout.width, layout.height));
  m_frame->AppendRecord(m_frame->m_controls, name, id, type, run, control);
}
