// autoui.cpp - the interpreter core: construction, parsing a script and
// dispatching its top-level elements, named blocks.
#include "autoui.h"
#include "name_table.h"

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include <tinyxml.h>

#include "builtins.h"
#include "fileio.h"
#include "kestrum_frame.h"
#include "stack_room.h"
#include "texts.h"
#include "xml_depth.h"

enum { kFunArgCount = 10 };

// TinyXML may step up to three bytes past the end of a text that ends in
// the lead byte of a multi-byte character; these NULs keep it in bounds.
enum { kParsePadding = 4 };

AutoUI::AutoUI(KestrumFrame *frame)
    : m_frame(frame), m_nextId(1000), m_debug(0), m_db(frame->m_db), m_cols(0),
      m_rows(0), m_cells(nullptr), m_percentVars(nullptr), m_atVars(nullptr),
      m_funArgs(nullptr), m_grid(nullptr), m_combo(nullptr), m_runDepth(0),
      m_runCount(0), m_cut(kCutNone) {
  kvlist_new(&m_percentVars);
  kvlist_new(&m_atVars);
  HashBuiltins();
  m_funArgs = static_cast<char **>(calloc(kFunArgCount, sizeof(char *)));
  // Removed forms that had to wait go when the toolkit is idle, if no new
  // removal has taken them before. The frame never deletes its interpreter.
  frame->Bind(wxEVT_IDLE, [this](wxIdleEvent &event) {
    ReleaseRetired();
    event.Skip();
  });
}

// Releases everything the interpreter owns; the frame, grid and combo box
// belong to the window.
AutoUI::~AutoUI() {
  for (int i = 0; m_funArgs != nullptr && i < kFunArgCount; i++)
    free(m_funArgs[i]);
  free(m_funArgs);
  kvlist_clear(m_percentVars);
  free(m_percentVars);
  kvlist_clear(m_atVars);
  free(m_atVars);
  FreeTable(&m_cells, m_cols, m_rows + 1);
}

// Parses text into document; false, and nothing parsed, when the text
// nests elements deeper than kMaxXmlDepth levels, since the parser recurses
// per level. A text that the parser can take as it is goes straight to it:
// a copy of a long script, taken and given back on every run, made the heap
// return memory to the system and fault it in again for the next document.
// Any other text is readied in a copy, which goes before any element runs:
// the parser keeps nothing of it.
static bool ParseScript(const char *text, TiXmlDocument *document) {
  if (XmlScriptIsReady(text, kMaxXmlDepth)) {
    document->Parse(text, nullptr, TIXML_DEFAULT_ENCODING);
    return true;
  }
  size_t length = strlen(text);
  std::string buffer;
  buffer.reserve(length + kParsePadding);
  buffer.assign(text, length);
  buffer.append(kParsePadding, '\0');
  // Text between top-level elements is blanked, since the parser ends the
  // document at it.
  if (XmlPrepareScript(&buffer[0], kMaxXmlDepth) < length)
    return false;
  document->Parse(buffer.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  return true;
}

// Tells the user which bound cut a script short; nothing for kCutNone.
static void ReportCut(AutoUI *ui, int cut) {
  std::string text;
  if (cut == kCutNesting)
    text = "The script was stopped: its blocks and loaded scripts were "
           "nested too deeply.";
  else if (cut == kCutRunCount)
    text = "The script was stopped: it ran too many blocks and loaded "
           "scripts.";
  else if (cut == kCutXmlDepth)
    text = "The script was stopped: its text nests elements more than " +
           std::to_string(kMaxXmlDepth) + " levels deep.";
  if (!text.empty())
    ui->m_frame->ShowMessage("Error", text.c_str());
}

int AutoUI::RunScript(const char *text) {
  if (text == nullptr)
    return 0;
  // A script that runs inside a box of another (a nested event loop) counts
  // its own element lists and reports its own cut; the other goes on.
  int32_t outerCount = m_runCount;
  int32_t outerCut = m_cut;
  m_runCount = 0;
  m_cut = kCutNone;
  RunLoadedScript(text);
  int cut = m_cut;
  m_runCount = outerCount;
  m_cut = outerCut;
  ReportCut(this, cut);
  return 0;
}

int AutoUI::RunLoadedScript(const char *text) {
  if (text == nullptr)
    return 0;
  std::unique_ptr<TiXmlDocument> document(new TiXmlDocument);
  // A text too deep for the parser is a cut like any other: none of it
  // runs, and nothing more of the script that loaded it.
  if (!ParseScript(text, document.get())) {
    m_cut = kCutXmlDepth;
    return 1;
  }
  // Element pointers handed to the handlers stay valid until the document
  // goes, also during nested runs.
  RunElements(document->FirstChildElement());
  return m_cut != kCutNone;
}

// Adapters that give every top-level handler the same shape; only "Act"
// and "Data" can ask to stop.
template <int (AutoUI::*handler)(TiXmlElement *)>
static int RunMayStop(AutoUI *ui, TiXmlElement *element) {
  return (ui->*handler)(element);
}

template <void (AutoUI::*handler)(TiXmlElement *)>
static int RunAndGoOn(AutoUI *ui, TiXmlElement *element) {
  (ui->*handler)(element);
  return 0;
}

struct ElementHandler {
  const char *name;
  int (*run)(AutoUI *ui, TiXmlElement *element);
};

static const ElementHandler kTopLevel[] = {
    {"Act", RunMayStop<&AutoUI::ExecAct>},
    {"Combo", RunAndGoOn<&AutoUI::ExecCombo>},
    {"Data", RunMayStop<&AutoUI::ExecData>},
    {"Grid", RunAndGoOn<&AutoUI::ExecGrid>},
    {"MenuBar", RunAndGoOn<&AutoUI::BuildMenuBar>},
    {"Object", RunAndGoOn<&AutoUI::ExecObject>},
    {"Panel", RunAndGoOn<&AutoUI::BuildPanel>},
};

// Runs one top-level element; 1 when it asked to stop. Names match exactly;
// any other element is skipped with everything inside it.
static int RunElement(AutoUI *ui, TiXmlElement *element) {
  const ElementHandler *handler = FindNamed(kTopLevel, element->Value());
  return handler != nullptr && handler->run(ui, element) != 0;
}

// The bound that one more element list would break, or kCutNone.
static int BoundMet(const AutoUI *ui) {
  if (ui->m_runCount >= kMaxRunsPerScript)
    return kCutRunCount;
  size_t room = 0;
  bool tooDeep = ui->m_runDepth >= kMaxRunDepth ||
                 (StackRoom(&room) && room < kRunStackMargin);
  return tooDeep ? kCutNesting : kCutNone;
}

int AutoUI::RunElements(TiXmlElement *first) {
  // Blocks and loaded scripts nest runs, and may branch. A run that would
  // break a bound does not start: like a stop, the cut ends every list
  // around it up to the top level, and it passes on through the loads that
  // nested it, so nothing more of the script runs.
  if (m_cut == kCutNone)
    m_cut = BoundMet(this);
  if (m_cut != kCutNone)
    return 1;
  m_runDepth++;
  m_runCount++;
  int stop = 0;
  for (TiXmlElement *e = first; e != nullptr && stop == 0;
       e = e->NextSiblingElement())
    stop = RunElement(this, e);
  m_runDepth--;
  return stop;
}

int AutoUI::RunBlock(TiXmlElement *parent, const char *name) {
  if (parent == nullptr || name == nullptr)
    return 0;
  TiXmlElement *block = parent->FirstChildElement(name);
  if (block == nullptr)
    return 0;
  return RunElements(block->FirstChildElement()) != 0;
}

void AutoUI::RunScriptFile(const char *path) {
  if (path == nullptr)
    return;
  int32_t length = 0;
  char *text = file_read_all(path, &length);
  RunScript(text);
  free(text);
}

void AutoUI::SetDebug(int on) { m_debug = on; }
