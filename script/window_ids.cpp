// window_ids.cpp - the window ids of controls and menu entries: new ones
// from one counter, then those of controls and entries that are gone, so
// that a session never runs out while ids are free.
#include "autoui.h"

#include <stdio.h>

#include <wx/defs.h>
#include <wx/menu.h>
#include <wx/window.h>

#include "kestrum_frame.h"

// The toolkit refuses window ids from here up.
enum { kWindowIdLimit = 32767 };

// Whether id came from TakeWindowId and is held by what it was given to.
static bool IsHeld(const std::vector<bool> &held, int id) {
  return id >= 0 && static_cast<size_t>(id) < held.size() && held[id];
}

// Each id stands in the ring of free ids once at most, so the ring is made
// once at its full size: it never grows, whatever the session does.
static void MakeRoom(AutoUI *ui) {
  if (!ui->m_idsHeld.empty())
    return;
  ui->m_idsHeld.resize(kWindowIdLimit);
  ui->m_freeIds.resize(kWindowIdLimit);
}

int AutoUI::TakeWindowId() {
  MakeRoom(this);
  // A control or entry with a stock id takes the toolkit's stock label or
  // icon where its own is empty, so the counter passes over that range.
  if (m_nextId >= wxID_LOWEST && m_nextId <= wxID_HIGHEST)
    m_nextId = wxID_HIGHEST + 1;
  int id;
  if (m_nextId >= 0 && m_nextId < kWindowIdLimit) {
    id = m_nextId++;
  } else if (m_freeCount > 0) {
    // The oldest first: an id comes back as late as it can.
    id = m_freeIds[m_freeFirst];
    m_freeFirst = (m_freeFirst + 1) % kWindowIdLimit;
    m_freeCount--;
  } else {
    m_idsRefused++;
    return wxID_NONE;
  }
  m_idsHeld[id] = true;
  return id;
}

// Gives back one id, if it is held; a stock or foreign id stays out.
static void GiveBack(AutoUI *ui, int id) {
  if (!IsHeld(ui->m_idsHeld, id))
    return;
  ui->m_idsHeld[id] = false;
  ui->m_freeIds[(ui->m_freeFirst + ui->m_freeCount) % kWindowIdLimit] = id;
  ui->m_freeCount++;
}

void AutoUI::GiveBackFormIds(wxWindow *panel) {
  // Every control of a form is a child window of its panel.
  if (panel == nullptr)
    return;
  for (wxWindow *control : panel->GetChildren())
    GiveBack(this, control->GetId());
}

void AutoUI::GiveBackMenuIds(wxMenuBar *bar) {
  if (bar == nullptr)
    return;
  for (size_t i = 0; i < bar->GetMenuCount(); i++)
    for (wxMenuItem *item : bar->GetMenu(i)->GetMenuItems())
      GiveBack(this, item->GetId());
}

void AutoUI::ReportRefusedIds(int32_t refusedBefore, const char *what,
                              const char *parts) {
  int32_t refused = m_idsRefused - refusedBefore;
  if (refused <= 0)
    return;
  char text[256];
  snprintf(text, sizeof text,
           "The %s was built without %d of its %s: so many controls and "
           "menu entries exist that no window id is left for them.",
           what, static_cast<int>(refused), parts);
  m_frame->ShowMessage("Error", text);
}
