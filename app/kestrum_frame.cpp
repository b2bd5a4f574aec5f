// kestrum_frame.cpp - the main window: FrameUI, and KestrumFrame's start-up
// (connection, SQL file, the scripts "Ini" and "Login").
#include "kestrum_frame.h"

#include <stdlib.h>

#include <wx/msgdlg.h>
#include <wx/settings.h>

#include "autoui.h"
#include "config_rows.h"
#include "connect.h"
#include "failure_report.h"
#include "quorlan_extra.h"

// The SQL file handed to the database library after connecting.
static const char kStartupSqlFile[] = "ulvar46275903.sql";

FrameUI::FrameUI(wxWindow *parent, wxWindowID id, const wxString &title,
                 const wxPoint &pos, const wxSize &size, long style)
    : wxFrame(parent, id, title, pos, size, style, wxT("frame")) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);
  Centre(wxBOTH);
}

FrameUI::~FrameUI() {}

// Reports a statement of the SQL file that failed, by its number and line.
static void ReportFileStatement(void *, unsigned long ordinal,
                                unsigned long line, unsigned int code,
                                const char *text) {
  ReportFailure(std::string(kStartupSqlFile) + ": statement " +
                    std::to_string(ordinal) + " (line " + std::to_string(line) +
                    ") failed",
                SqlFailureText(code, text));
}

// Fetches a script row and runs it; a missing row runs nothing.
static void RunStartupScript(AutoUI *autoUI, SqlHandle db, const char *name) {
  char *text = FetchExpanded(db, name);
  autoUI->RunScript(text);
  free(text);
}

KestrumFrame::KestrumFrame(wxWindow *parent, const wxString &title)
    : FrameUI(parent, wxID_ANY, title, wxDefaultPosition, wxSize(500, 300),
              wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      m_db(0), m_autoUI(nullptr), m_menus(nullptr), m_controls(nullptr),
      m_sharpVars(nullptr), m_dollarVars(nullptr), m_starVars(nullptr),
      m_panel(nullptr), m_sizer(nullptr), m_menuBar(nullptr) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  NewRecordList(&m_menus);
  NewRecordList(&m_controls);
  kvlist_new(&m_sharpVars);
  kvlist_new(&m_dollarVars);
  kvlist_new(&m_starVars);
  m_sizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(m_sizer, true);

  if (ConnectDatabase(&m_db) == 0) {
    wxMessageDialog box(parent, wxT("Can't connect to database!"), wxT("Error"),
                        wxOK);
    box.ShowModal();
    return;
  }
  SQL_File_Query_Reporting(m_db, kStartupSqlFile, ReportFileStatement, nullptr);
  // "Ini" is fetched before the interpreter exists; "Login" only after
  // "Ini" has run, so that "Ini" may change it.
  char *ini = FetchExpanded(m_db, "Ini");
  m_autoUI = new AutoUI(this);
  m_autoUI->RunScript(ini);
  free(ini);
  RunStartupScript(m_autoUI, m_db, "Login");
}

// The frame's own fields live until the process ends: the interpreter and
// the registries may still be in use by a handler on the way out.
KestrumFrame::~KestrumFrame() {}
