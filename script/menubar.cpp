// menubar.cpp - the "MenuBar" element: builds the frame's menu bar and
// registers the entries that run scripts.
#include "autoui.h"

#include <tinyxml.h>
#include <wx/menu.h>

#include "kestrum_frame.h"
#include "registry.h"

// The toolkit refuses an empty menu title, so the menu goes in under a
// blank and its title is emptied afterwards.
static void AppendMenu(wxMenuBar *bar, wxMenu *menu, const char *title) {
  wxString text = WxText(title);
  if (!text.empty()) {
    bar->Append(menu, text);
    return;
  }
  bar->Append(menu, wxT(" "));
  bar->SetMenuLabel(bar->GetMenuCount() - 1, wxEmptyString);
}

// One "Menu" entry; one without title is left out and takes no id.
static void AppendMenuEntry(AutoUI *ui, wxMenu *menu, TiXmlElement *entry) {
  const char *title = entry->Attribute("title");
  const char *run = entry->Attribute("run");
  if (title == nullptr)
    return;
  int id = ui->TakeWindowId();
  if (id == wxID_NONE)
    return; // left out; BuildMenuBar tells the user
  // An entry needs a label: an empty title, or one that is no UTF-8 and
  // so converts to nothing, shows as a blank.
  wxString label = WxText(title);
  if (label.empty())
    label = wxT(" ");
  wxMenuItem *item =
      new wxMenuItem(menu, id, label, wxEmptyString, wxITEM_NORMAL, nullptr);
  menu->Append(item);
  // Entries without run are shown but cannot be reached by name.
  if (run != nullptr)
    ui->m_frame->AppendRecord(ui->m_frame->m_menus, entry->Attribute("name"),
                              id, CT_MENU, run, item);
}

// Appends the menus of element to bar; false when a "MainMenu" without
// "set" ended the element, which leaves its entries unbound.
static bool AppendMenus(AutoUI *ui, wxMenuBar *bar, TiXmlElement *element) {
  for (TiXmlElement *main = element->FirstChildElement("MainMenu"); main;
       main = main->NextSiblingElement("MainMenu")) {
    TiXmlElement *set = main->FirstChildElement("set");
    if (set == nullptr)
      return false;
    wxMenu *menu = new wxMenu(0L);
    AppendMenu(bar, menu, set->Attribute("title"));
    for (TiXmlElement *entry = main->FirstChildElement("Menu"); entry;
         entry = entry->NextSiblingElement("Menu"))
      AppendMenuEntry(ui, menu, entry);
  }
  return true;
}

void AutoUI::BuildMenuBar(TiXmlElement *element) {
  // The bar goes on show first, so the menus built before an incomplete
  // "MainMenu" stay visible. An earlier bar is detached, not deleted: its
  // records still point to its items, which keep their ids.
  wxMenuBar *bar = new wxMenuBar(0);
  m_frame->SetMenuBar(bar);
  m_frame->m_menuBar = bar;
  int32_t refusedBefore = m_idsRefused;
  if (AppendMenus(this, bar, element))
    m_frame->BindEvents(m_frame->m_menus);
  ReportRefusedIds(refusedBefore, "menu bar", "entries");
}
