// autoui.cpp - the interpreter core: construction, parsing a script and
// dispatching its top-level elements, named blocks.
// Placeholder until this element family is written; it does nothing yet.
#include "autoui.h"

#include <stdlib.h>

#include "kestrum_frame.h"

AutoUI::AutoUI(KestrumFrame *frame)
    : m_frame(frame), m_nextId(1000), m_debug(0), m_db(frame->m_db), m_cols(0),
      m_rows(0), m_cells(nullptr), m_percentVars(nullptr), m_atVars(nullptr),
      m_funArgs(nullptr), m_grid(nullptr), m_combo(nullptr), m_runDepth(0),
      m_loadDepth(0) {
  kvlist_new(&m_percentVars);
  kvlist_new(&m_atVars);
  m_funArgs = static_cast<char **>(calloc(10, sizeof(char *)));
}

AutoUI::~AutoUI() { free(m_funArgs); }

int AutoUI::RunScript(const char *) { return 0; }
int AutoUI::RunElements(TiXmlElement *) { return 0; }
int AutoUI::RunBlock(TiXmlElement *, const char *) { return 0; }
void AutoUI::RunScriptFile(const char *) {}
void AutoUI::SetDebug(int on) { m_debug = on; }
