// data_element.cpp - the "Data" element: templated SQL, the result table of
// the last select and its "%" variables, assignments, comparisons that run
// named blocks, built-in calls and their argument slots, debug boxes.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <tinyxml.h>

#include "autoui.h"
#include "builtins.h"
#include "kestrum_frame.h"
#include "name_table.h"
#include "texts.h"

enum { kFunArgSlots = 10 };

// The attributes of one child, read afresh for each child; texts are
// borrowed from the element, null when absent.
struct DataStep {
  int type;
  const char *instead, *value, *from, *to, *sql, *set, *act;
  const char *a, *comp, *b, *doBlock, *elseBlock, *err;
};

// The thirteen text attributes and the field each one fills.
static const struct {
  const char *name;
  const char *DataStep::*field;
} textAttributes[] = {
    {"instead", &DataStep::instead}, {"value", &DataStep::value},
    {"from", &DataStep::from},       {"to", &DataStep::to},
    {"sql", &DataStep::sql},         {"set", &DataStep::set},
    {"act", &DataStep::act},         {"A", &DataStep::a},
    {"comp", &DataStep::comp},       {"B", &DataStep::b},
    {"do", &DataStep::doBlock},      {"else", &DataStep::elseBlock},
    {"err", &DataStep::err},
};

static DataStep ReadStep(const TiXmlElement *child) {
  DataStep s;
  s.type = 0; // an absent or unreadable type is 0, never the last child's
  child->QueryIntAttribute("type", &s.type);
  for (const auto &row : textAttributes)
    s.*row.field = child->Attribute(row.name);
  return s;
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

// Sends the statement as act says; 1 to stop, else 0. An unknown or
// missing act sends nothing.
static int SendStatement(AutoUI *ui, TiXmlElement *data, const char *act,
                         const char *statement, const char *err) {
  if (act == nullptr)
    return 0;
  if (strcmp(act, "select") == 0)
    return ui->RunSelect(data, statement, err);
  if (strcmp(act, "query") == 0)
    return ui->RunQuery(data, statement, err, 0);
  if (strcmp(act, "add") == 0)
    return ui->RunQuery(data, statement, err, 1);
  return 0;
}

static int StepSql(AutoUI *ui, TiXmlElement *data, const DataStep &s) {
  char *statement = FillFromList(ui, s.instead, s.sql, s.type);
  int stop = SendStatement(ui, data, s.act, statement, s.err);
  free(statement);
  return stop;
}

static int StepDebug(AutoUI *ui, TiXmlElement *, const DataStep &s) {
  if (s.value != nullptr)
    ui->m_debug = atoi(s.value);
  return 0;
}

static int StepCheck(AutoUI *ui, TiXmlElement *data, const DataStep &s) {
  const char *block = ui->EvalCheck(s.a, s.b, s.comp) ? s.doBlock : s.elseBlock;
  if (block == nullptr)
    return 0;
  return ui->RunBlock(data, block) ? 1 : 0;
}

static int StepSet(AutoUI *ui, TiXmlElement *, const DataStep &s) {
  ui->SetVar(s.to, s.from, s.type);
  return 0;
}

static int StepShow(AutoUI *ui, TiXmlElement *, const DataStep &s) {
  ui->m_frame->ShowMessage("Show", ui->GetVar(s.value));
  return 0;
}

static int StepCreat(AutoUI *ui, TiXmlElement *, const DataStep &s) {
  char *text =
      FillFromList(ui, ui->GetVar(s.instead), ui->GetVar(s.value), s.type);
  ui->SetVar(s.set, text, 1);
  free(text);
  return 0;
}

static int StepFun(AutoUI *ui, TiXmlElement *, const DataStep &s) {
  ui->ExecFun(s.to, s.act);
  return 0;
}

static int StepSetFun(AutoUI *ui, TiXmlElement *, const DataStep &s) {
  if (s.to == nullptr || ui->m_funArgs == nullptr)
    return 0;
  int slot = atoi(s.to);
  if (slot < 0 || slot >= kFunArgSlots)
    return 0;
  char *text = FillFromList(ui, s.instead, s.value, s.type);
  free(ui->m_funArgs[slot]);
  ui->m_funArgs[slot] = text; // owned by the slot from now on
  return 0;
}

typedef int (*StepHandler)(AutoUI *ui, TiXmlElement *data, const DataStep &s);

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
    DataStep step = ReadStep(child);
    StepHandler handler = FindStep(child->Value());
    if (handler != nullptr && handler(this, element, step) != 0)
      return 1;
  }
  return 0;
}

int AutoUI::RunQuery(TiXmlElement *data, const char *statement, const char *err,
                     int add) {
  if (statement == nullptr)
    return 1;
  SQL_Query(m_frame->m_db, statement);
  ShowDebug("sql", statement);
  int affected = SQL_Affected_Rows(m_frame->m_db);
  if (affected > 0) {
    if (add) {
      char id[16];
      snprintf(id, sizeof id, "%d", SQL_Insert_Id(m_frame->m_db));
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
                      const char *err) {
  if (statement == nullptr)
    return 0;
  FreeTable(&m_cells, m_cols, m_rows + 1);
  m_rows = 0;
  m_cols = 0;
  ShowDebug("sql", statement);
  kvlist_clear(m_percentVars);
  SQL_Show(m_frame->m_db, statement, &m_cells, &m_rows, &m_cols);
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
