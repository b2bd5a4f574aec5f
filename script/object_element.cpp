// object_element.cpp - the "Object" element (set, enable, read and remove
// registered controls and menu entries) and the "Combo" element.
#include "autoui.h"
#include "name_table.h"

#include <stdlib.h>
#include <string.h>

#include <tinyxml.h>
#include <wx/combobox.h>

#include "kestrum_frame.h"
#include "registry.h"
#include "strlist.h"

namespace {

// What one child of "Object" acts with: the element's sticky type, the
// registry it selects and the child's texts (borrowed from the script).
struct ObjectChild {
  int type;
  RecordList *registry;
  const char *instead;
  const char *value;
  const char *set;
};

typedef void (*ObjectHandler)(AutoUI *ui, const ObjectChild &child);

// Combo children see only their two texts, borrowed from the script.
typedef void (*ComboHandler)(AutoUI *ui, const char *value, const char *set);

} // namespace

// "Set": fills value from the parameters of instead (escaped unless the
// type is 1) and hands the text to the entry named set.
static void ObjectSet(AutoUI *ui, const ObjectChild &child) {
  int count = 0;
  const char **params = ui->ResolveList(child.instead, &count);
  char *text = ui->FillTemplate(count, params, child.value, child.type);
  ui->m_frame->SetValueByName(child.registry, child.set, text);
  free(params);
  free(text);
}

// "Enable": a missing value reads as 0 and disables the entry.
static void ObjectEnable(AutoUI *ui, const ObjectChild &child) {
  int flag = child.value != nullptr ? atoi(child.value) : 0;
  ui->m_frame->EnableByName(child.registry, child.set, flag != 0);
}

static void ObjectUpdate(AutoUI *ui, const ObjectChild &child) {
  ui->m_frame->UpdateValues(ui->m_frame->m_starVars, child.registry);
}

// Removes the form: nothing may point into the panel once it is gone.
static void ClearForm(AutoUI *ui) {
  ui->RemoveForm();
  ui->m_frame->Layout();
}

// The bar on show goes with its entries' ids; bars that it replaced stay,
// and so do their entries' ids.
static void ClearMenuBar(AutoUI *ui) {
  KestrumFrame *frame = ui->m_frame;
  frame->SetMenuBar(nullptr);
  ui->GiveBackMenuIds(frame->m_menuBar);
  delete frame->m_menuBar;
  frame->m_menuBar = nullptr;
}

// "Clear": unbinds and empties the registry, then removes what held it.
static void ObjectClear(AutoUI *ui, const ObjectChild &child) {
  ui->m_frame->UnbindEvents(child.registry);
  ui->m_frame->FreeRecords(child.registry);
  if (child.type == 1)
    ClearForm(ui);
  else
    ClearMenuBar(ui);
}

static const struct {
  const char *name;
  ObjectHandler handler;
} kObjectChildren[] = {
    {"Set", ObjectSet},
    {"Enable", ObjectEnable},
    {"Update", ObjectUpdate},
    {"Clear", ObjectClear},
};

static void RunObjectChild(AutoUI *ui, const char *name,
                           const ObjectChild &child) {
  const auto *row = FindNamed(kObjectChildren, name);
  if (row != nullptr)
    row->handler(ui, child);
}

void AutoUI::ExecObject(TiXmlElement *element) {
  ObjectChild child = {0, nullptr, nullptr, nullptr, nullptr};
  for (TiXmlElement *node = element->FirstChildElement(); node;
       node = node->NextSiblingElement()) {
    // The type carries over to the following children.
    node->QueryIntAttribute("type", &child.type);
    child.instead = node->Attribute("instead");
    child.value = node->Attribute("value");
    child.set = node->Attribute("set");
    child.registry = child.type == 1 ? m_frame->m_controls : m_frame->m_menus;
    RunObjectChild(this, node->Value(), child);
  }
}

// "Get": remembers the combo box named value; anything else forgets it.
static void ComboGet(AutoUI *ui, const char *value, const char *) {
  ui->m_combo = static_cast<wxComboBox *>(
      FindControlOfType(ui->m_frame->m_controls, value, CT_COMBOBOX));
}

// "Choose": the code at the selected item's position goes into set.
static void ComboChoose(AutoUI *ui, const char *value, const char *set) {
  if (ui->m_combo == nullptr || value == nullptr)
    return;
  strlist *list = nullptr;
  int32_t count = 0;
  char **codes = strlist_split(&list, value, ' ', '\r', &count);
  int selected = ui->m_combo->GetSelection();
  if (selected >= 0 && selected < count)
    ui->SetVar(set, codes[selected], 1);
  free(codes);
  strlist_free(&list);
}

static const struct {
  const char *name;
  ComboHandler handler;
} kComboChildren[] = {
    {"Get", ComboGet},
    {"Choose", ComboChoose},
};

void AutoUI::ExecCombo(TiXmlElement *element) {
  m_combo = nullptr;
  for (TiXmlElement *node = element->FirstChildElement(); node;
       node = node->NextSiblingElement()) {
    const auto *row = FindNamed(kComboChildren, node->Value());
    if (row != nullptr)
      row->handler(this, node->Attribute("value"), node->Attribute("set"));
  }
}
