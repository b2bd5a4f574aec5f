// data_element.cpp - the "Data" element: templated SQL, the result table of
// the last select and its "%" variables, assignments, comparisons that run
// named blocks, built-in calls and their argument slots, debug boxes.
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <tinyxml.h>

#include "autoui.h"
#include "builtins.h"
#include "failure_report.h"
#include "kestrum_frame.h"
#include "name_table.h"
#include "texts.h"

enum { kFunArgSlots = 10 };

// Each step reads only the attributes it uses, straight from its element,
// so none carries over from one child to the next; texts are borrowed from
// the element, null when absent. An absent or unreadable type is 0, never
// the last child's.
static int TypeOf(const TiXmlElement *step) {
  int type = 0;
  step->QueryIntAttribute("type", &type);
  return type;
}

// Fills tmpl with the parameters that list resolves to. A new heap text the
// caller frees; null for a null template.
static char *FillFromList(AutoUI *ui, const char *list, const char *tmpl,
                          int type) {
  int count = 0;
  const char **params = ui->ResolveList(list, &count);
  char *text = ui->FillTemplate(count, params, tmpl, type);
  free(params);
  return text;
}

// How a statement is sent, by the step's act.
enum SendKind { kSendNothing, kSendSelect, kSendQuery, kSendAdd };

static SendKind SendKindOf(const char *act) {
  if (act == nullptr)
    return kSendNothing;
  if (strcmp(act, "select") == 0)
    return kSendSelect;
  if (strcmp(act, "query") == 0)
    return kSendQuery;
  if (strcmp(act, "add") == 0)
    return kSendAdd;
  return kSendNothing;
}

// An unknown or missing act sends nothing, so its statement is not built.
static int StepSql(AutoUI *ui, TiXmlElement *data, const TiXmlElement *s) {
  SendKind kind = SendKindOf(s->Attribute("act"));
  if (kind == kSendNothing)
    return 0;
  char *statement =
      FillFromList(ui, s->Attribute("instead"), s->Attribute("sql"), TypeOf(s));
  const char *err = s->Attribute("err");
  int stop = kind == kSendSelect
                 ? ui->RunSelect(data, statement, err, s)
                 : ui->RunQuery(data, statement, err, kind == kSendAdd, s);
  free(statement);
  return stop;
}

static int StepDebug(AutoUI *ui, TiXmlElement *, const TiXmlElement *s) {
  const char *value = s->Attribute("value");
  if (value != nullptr)
    ui->m_debug = atoi(value);
  return 0;
}

static int StepCheck(AutoUI *ui, TiXmlElement *data, const TiXmlElement *s) {
  int holds =
      ui->EvalCheck(s->Attribute("A"), s->Attribute("B"), s->Attribute("comp"));
  const char *block = s->Attribute(holds ? "do" : "else");
  if (block == nullptr)
    return 0;
  return ui->RunBlock(data, block) ? 1 : 0;
}

static int StepSet(AutoUI *ui, TiXmlElement *, const TiXmlElement *s) {
  ui->SetVar(s->Attribute("to"), s->Attribute("from"), TypeOf(s));
  return 0;
}

static int StepShow(AutoUI *ui, TiXmlElement *, const TiXmlElement *s) {
  ui->m_frame->ShowMessage("Show", ui->GetVar(s->Attribute("value")));
  return 0;
}

static int StepCreat(AutoUI *ui, TiXmlElement *, const TiXmlElement *s) {
  char *text = FillFromList(ui, ui->GetVar(s->Attribute("instead")),
                            ui->GetVar(s->Attribute("value")), TypeOf(s));
  ui->SetVar(s->Attribute("set"), text, 1);
  free(text);
  return 0;
}

static int StepFun(AutoUI *ui, TiXmlElement *, const TiXmlElement *s) {
  ui->ExecFun(s->Attribute("to"), s->Attribute("act"));
  return 0;
}

static int StepSetFun(AutoUI *ui, TiXmlElement *, const TiXmlElement *s) {
  const char *to = s->Attribute("to");
  if (to == nullptr || ui->m_funArgs == nullptr)
    return 0;
  int slot = atoi(to);
  if (slot < 0 || slot >= kFunArgSlots)
    return 0;
  char *text = FillFromList(ui, s->Attribute("instead"), s->Attribute("value"),
                            TypeOf(s));
  free(ui->m_funArgs[slot]);
  ui->m_funArgs[slot] = text; // owned by the slot from now on
  return 0;
}

typedef int (*StepHandler)(AutoUI *ui, TiXmlElement *data,
                           const TiXmlElement *step);

static const struct {
  const char *name;
  StepHandler handler;
} stepTable[] = {
    {"SQL", StepSql}, {"Debug", StepDebug},   {"Check", StepCheck},
    {"Set", StepSet}, {"Show", StepShow},     {"Creat", StepCreat},
    {"Fun", StepFun}, {"SetFun", StepSetFun},
};

// The handler of a child name (exact, case-sensitive), or null.
static StepHandler FindStep(const char *name) {
  const auto *row = FindNamed(stepTable, name);
  return row != nullptr ? row->handler : nullptr;
}

int AutoUI::ExecData(TiXmlElement *element) {
  for (TiXmlElement *child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    StepHandler handler = FindStep(child->Value());
    if (handler != nullptr && handler(this, element, child) != 0)
      return 1;
  }
  return 0;
}

// Reports a statement that failed by the step that sent it: its act and the
// start of its template. The statement itself is not written: the values
// filled into it are users' data.
static void ReportStepFailure(SqlHandle db, const TiXmlElement *step) {
  const char *act = step != nullptr ? step->Attribute("act") : nullptr;
  const char *tmpl = step != nullptr ? step->Attribute("sql") : nullptr;
  ReportSqlFailure(db, std::string("SQL ") + (act != nullptr ? act : "step") +
                           " \"" + ShortText(tmpl, 60) + "\" failed");
}

int AutoUI::RunQuery(TiXmlElement *data, const char *statement, const char *err,
                     int add, const TiXmlElement *step) {
  if (statement == nullptr)
    return 1;
  if (!SQL_Query(m_frame->m_db, statement))
    ReportStepFailure(m_frame->m_db, step);
  ShowDebug("sql", statement);
  int affected = SQL_Affected_Rows(m_frame->m_db);
  if (affected > 0) {
    if (add) {
      char id[24];
      snprintf(id, sizeof id, "%" PRIu64, SQL_Insert_Id(m_frame->m_db));
      SetVar("#insertid", id, 1);
    }
    return 0;
  }
  if (err == nullptr)
    return 0;
  return RunBlock(data, err) ? 1 : 0;
}

// Publishes the current table: "%count" first, so that a column named
// "count" cannot hide it, then the first row under the column names.
static void PublishFirstRow(AutoUI *ui) {
  char count[16];
  snprintf(count, sizeof count, "%d", ui->m_rows);
  ui->SetVar("%count", count, 1);
  for (int i = 0; i < ui->m_cols; i++)
    kvlist_append(ui->m_percentVars, ui->m_cells[i],
                  ui->m_cells[ui->m_cols + i]);
}

int AutoUI::RunSelect(TiXmlElement *data, const char *statement,
                      const char *err, const TiXmlElement *step) {
  if (statement == nullptr)
    return 0;
  FreeTable(&m_cells, m_cols, m_rows + 1);
  m_rows = 0;
  m_cols = 0;
  ShowDebug("sql", statement);
  kvlist_clear(m_percentVars);
  if (!SQL_Show(m_frame->m_db, statement, &m_cells, &m_rows, &m_cols))
    ReportStepFailure(m_frame->m_db, step);
  if (m_rows <= 0) {
    if (err == nullptr)
      return 0;
    if (RunBlock(data, err))
      return 1;
    // The block may have run a select of its own that found rows.
    if (m_rows <= 0)
      return 0;
  }
  PublishFirstRow(this);
  return 0;
}

int AutoUI::EvalCheck(const char *a, const char *b, const char *comp) {
  if (comp == nullptr)
    return 0;
  const char *left = GetVar(a);
  const char *right = GetVar(b);
  if (strcmp(comp, "==") == 0)
    return StrEqual(left, right);
  int x = left != nullptr ? atoi(left) : 0;
  int y = right != nullptr ? atoi(right) : 0;
  switch (comp[0]) {
  case '=':
    return x == y;
  case '<':
    return comp[1] == '=' ? x <= y : x < y;
  case '>':
    return comp[1] == '=' ? x >= y : x > y;
  default:
    return 0;
  }
}

void AutoUI::ExecFun(const char *to, const char *act) {
  if (act == nullptr)
    return;
  char *result = CallBuiltin(act, m_funArgs);
  if (to != nullptr)
    SetVar(to, result, 1);
  free(result);
}

void AutoUI::ShowDebug(const char *caption, const char *text) {
  if (m_debug != 0)
    m_frame->ShowMessage(caption, text);
}
