// autoui.h - the script interpreter: one object that parses scripts and runs
// their elements, and holds what scripts share from one run to the next.
#ifndef KESTRUM_AUTOUI_H
#define KESTRUM_AUTOUI_H

#include <stdint.h>

#include <vector>

#include "kvlist.h"
#include "quorlan.h"

class KestrumFrame;
class myGrid;
class wxComboBox;
class wxMenuBar;
class wxObject;
class wxSizer;
class wxWindow;
class TiXmlElement;

// Runs nest (blocks in blocks, loads in loads) at most kMaxRunDepth deep,
// and only while the stack has kRunStackMargin bytes left below them. The
// heaviest single step there (the parse of a text nested kMaxXmlDepth
// levels and a form as deep) takes some 140 KB of stack, 180 KB under the
// sanitizers, and a message box some 40 KB. The depth bound does not grow
// with the stack's size limit, so that a script that loads itself without
// end is cut within seconds also where the stack is unlimited, and so that
// scripts run alike under every limit with room for it. No more than
// kMaxRunsPerScript element lists run within one script, so that a script
// whose blocks or loads branch ends. A text nested deeper than kMaxXmlDepth
// levels does not run at all, since the parser recurses per level. A bound
// that is met cuts the running script short; see RunScript.
enum {
  kMaxXmlDepth = 200,
  kRunStackMargin = 320 << 10,
  kMaxRunDepth = 4000,
  kMaxRunsPerScript = 1000000
};

// The bound that cut the running script short, if one did.
enum RunCut { kCutNone, kCutNesting, kCutRunCount, kCutXmlDepth };

class AutoUI {
public:
  explicit AutoUI(KestrumFrame *frame);
  virtual ~AutoUI();

  // Running scripts (autoui.cpp). The caller keeps every text it passes.

  // Parses and runs a script text as a script of its own (an event's, a
  // start-up script, a file); always 0, also for null. When a bound cut it
  // short, it tells the user which in an "Error" box.
  int RunScript(const char *text);
  // Parses and runs a script text within the running script, as "Act"/"Load"
  // does: a stop inside it ends only this text. 1 when a bound cut it short,
  // which is to end the running script too; else 0, also for null.
  int RunLoadedScript(const char *text);
  // Runs an element and its following siblings as top-level elements;
  // 1 when one of them asked to stop, else 0.
  int RunElements(TiXmlElement *first);
  // Runs the children of parent's first child element named name; 1 when
  // that run stopped, else 0 (also when there is no such child).
  int RunBlock(TiXmlElement *parent, const char *name);
  // Runs the text of a file; a file that cannot be read runs nothing.
  void RunScriptFile(const char *path);
  void SetDebug(int on);

  // Window ids of controls and menu entries (window_ids.cpp).

  // The id for a new control or menu entry: from 1000 upwards, passing over
  // the toolkit's stock ids, while below the toolkit's limit; from then on
  // the id given back the longest time ago. wxID_NONE when every id is
  // held by a control or entry that exists.
  int TakeWindowId();
  // Gives back the ids of the controls of a form panel, or of the entries
  // of a menu bar, that is about to be deleted: ids that were not taken
  // with TakeWindowId, or are given back already, are passed over. Null
  // gives back nothing.
  void GiveBackFormIds(wxWindow *panel);
  void GiveBackMenuIds(wxMenuBar *bar);
  // Tells the user in an "Error" box when building what (a form, a menu
  // bar) left out some of its parts (controls, entries) for want of ids;
  // refusedBefore is m_idsRefused before the building began.
  void ReportRefusedIds(int32_t refusedBefore, const char *what,
                        const char *parts);

  // Variables and templates (variables.cpp).

  // The value a reference names (borrowed from its list), the text itself
  // for a literal, null for null or an unset variable.
  const char *GetVar(const char *ref);
  // Assigns value (mode 1: as written, else read through GetVar) to the
  // variable ref names; a literal ref names nothing.
  void SetVar(const char *ref, const char *value, int mode);
  // A new heap text: tmpl with #1..#9 replaced by params (type 1 as they
  // are, else escaped for SQL). Null for a null template.
  char *FillTemplate(int count, const char *const *params, const char *tmpl,
                     int type);
  // Splits list at blanks and resolves each token with GetVar. Returns one
  // malloc'd block (free() it) that also keeps the literal tokens; null for
  // a null list, and then *count is not written.
  const char **ResolveList(const char *list, int *count);
  // Splits list like ResolveList; per token its sigil (or 0) and a heap
  // copy of the token without its first character. The caller frees each
  // name, the names array and the sigils array.
  void SplitVarRefs(const char *list, int *count, char ***names, char **sigils);

  // Top-level elements, one file each. Act and Data return 1 to stop.
  int ExecAct(TiXmlElement *element);       // act_element.cpp
  int ExecData(TiXmlElement *element);      // data_element.cpp
  void ExecObject(TiXmlElement *element);   // object_element.cpp
  void ExecCombo(TiXmlElement *element);    // object_element.cpp
  void ExecGrid(TiXmlElement *element);     // grid_element.cpp
  void BuildMenuBar(TiXmlElement *element); // menubar.cpp
  void BuildPanel(TiXmlElement *element);   // form_builder.cpp

  // Form builder (form_builder.cpp).
  // Removes the current form: its bindings, records and every pointer of
  // the interpreter into it, and its panel, at once; a panel in use (see
  // FormInUse) leaves the frame's layout hidden and is deleted later.
  void RemoveForm();
  // Deletes the panels of removed forms that are no longer in use; run at
  // every removal and when the toolkit is idle.
  void ReleaseRetired();
  // While one lives, the form that holds source (a control whose event is
  // running a script) is in use: the toolkit is inside that control's
  // signal, so the form is not deleted before the event is over.
  class FormInUse {
  public:
    FormInUse(AutoUI *ui, wxObject *source);
    ~FormInUse();
    FormInUse(const FormInUse &) = delete;
    FormInUse &operator=(const FormInUse &) = delete;

  private:
    AutoUI *m_ui;
    wxWindow *m_form; // null when source is in no form
  };
  void BuildSizer(TiXmlElement *element, wxSizer *sizer);
  void CreateControl(TiXmlElement *element, wxSizer *sizer, int type);

  // Act (act_element.cpp).
  void ClearControls(const char *value);
  void SetFrameTitle(const char *title);
  void SetFrameSize(int width, int height);

  // Data (data_element.cpp). A statement that fails is reported on
  // standard error by its step (its act and the start of its template);
  // step may be null.
  int RunQuery(TiXmlElement *data, const char *statement, const char *err,
               int add, const TiXmlElement *step = nullptr);
  int RunSelect(TiXmlElement *data, const char *statement, const char *err,
                const TiXmlElement *step = nullptr);
  int EvalCheck(const char *a, const char *b, const char *comp);
  void ExecFun(const char *to, const char *act);
  void ShowDebug(const char *caption, const char *text);

  // Grid operations (grid_element.cpp).
  void GridOp(int code, const char *text, int autoFlag);
  void GridBack();

  // Fields. Other parts of the program read and write them directly.
  KestrumFrame *m_frame; // not owned
  int32_t m_nextId;      // next new window id, from 1000 to the limit
  int32_t m_debug;       // non-zero: show every statement sent
  SqlHandle m_db;        // copy of the frame's handle
  int32_t m_cols;        // last select: columns
  int32_t m_rows;        // last select: data rows
  char **m_cells;        // last select: (m_rows + 1) * m_cols texts
  kvlist *m_percentVars; // scope "%"
  kvlist *m_atVars;      // scope "@"
  char **m_funArgs;      // 10 argument slots of the built-in functions
  myGrid *m_grid;        // current grid of "Grid", or null
  wxComboBox *m_combo;   // current combo box of "Combo", or null
  int32_t m_runDepth;    // element lists running now, nested
  int32_t m_runCount;    // element lists started in the running script
  int32_t m_cut;         // RunCut: the bound that cut the running script
  std::vector<wxWindow *> m_retired;    // removed form panels, to delete
  std::vector<wxWindow *> m_formsInUse; // forms whose control runs a script
  std::vector<bool> m_idsHeld;          // by id: held by a control or entry
  std::vector<int32_t> m_freeIds;       // ring of the ids given back
  int32_t m_freeFirst = 0;              // the oldest of them in the ring
  int32_t m_freeCount = 0;              // ids in the ring
  int32_t m_idsRefused = 0;             // controls and entries left out, no id
};

#endif
