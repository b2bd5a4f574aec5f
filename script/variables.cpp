// variables.cpp - variable references of the five scopes, parameter lists
// and statement templates.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "autoui.h"
#include "kestrum_frame.h"
#include "strlist.h"

// The list a sigil selects; null when the character is no sigil.
static kvlist *ScopeList(AutoUI *ui, char sigil) {
  switch (sigil) {
  case '#':
    return ui->m_frame->m_sharpVars;
  case '$':
    return ui->m_frame->m_dollarVars;
  case '%':
    return ui->m_percentVars;
  case '*':
    return ui->m_frame->m_starVars;
  case '@':
    return ui->m_atVars;
  default:
    return nullptr;
  }
}

const char *AutoUI::GetVar(const char *ref) {
  if (ref == nullptr)
    return nullptr;
  kvlist *list = ScopeList(this, ref[0]);
  if (list == nullptr)
    return ref;
  return kvlist_get(list, ref + 1);
}

void AutoUI::SetVar(const char *ref, const char *value, int mode) {
  if (ref == nullptr)
    return;
  kvlist *list = ScopeList(this, ref[0]);
  if (list == nullptr)
    return;
  if (mode != 1)
    value = GetVar(value);
  // kvlist_set copies the value before it frees the old one, so a variable
  // assigned from itself keeps its value.
  kvlist_set(list, ref + 1, value);
}

// Appends parameter text to out, escaped for an SQL literal unless type is 1.
static void AppendParam(std::string &out, SqlHandle db, const char *text,
                        int type) {
  if (type == 1) {
    out += text;
    return;
  }
  char *escaped = nullptr;
  SQL_Real_String(db, &escaped, text);
  if (escaped != nullptr)
    out += escaped;
  free(escaped);
}

char *AutoUI::FillTemplate(int count, const char *const *params,
                           const char *tmpl, int type) {
  if (tmpl == nullptr)
    return nullptr;
  if (count <= 0 || params == nullptr)
    return strdup(tmpl);
  std::string out;
  const char *run = tmpl; // ordinary characters not yet copied
  const char *p = tmpl;
  while (*p != '\0') {
    if (p[0] != '#' || p[1] < '0' || p[1] > '9') {
      p++;
      continue;
    }
    out.append(run, p - run);
    int d = p[1] - '0';
    if (d >= 1 && d <= count && params[d - 1] != nullptr)
      AppendParam(out, m_db, params[d - 1], type);
    p += 2; // inserted text is never scanned again
    run = p;
  }
  out.append(run, p - run);
  return strdup(out.c_str());
}

const char **AutoUI::ResolveList(const char *list, int *count) {
  if (list == nullptr)
    return nullptr;
  strlist *tokens = nullptr;
  int32_t n = 0;
  char **token = strlist_split(&tokens, list, ' ', '\r', &n);
  // One block: the n entries, then a copy of every token, so that literal
  // entries outlive the split list and one free() releases everything.
  size_t size = n * sizeof(char *);
  for (int32_t i = 0; i < n; i++)
    size += strlen(token[i]) + 1;
  const char **entries =
      static_cast<const char **>(malloc(size > 0 ? size : 1));
  char *copy = reinterpret_cast<char *>(entries + n);
  for (int32_t i = 0; i < n; i++) {
    size_t length = strlen(token[i]) + 1;
    memcpy(copy, token[i], length);
    entries[i] = GetVar(copy);
    copy += length;
  }
  free(token);
  strlist_free(&tokens);
  if (count != nullptr)
    *count = n;
  return entries;
}

void AutoUI::SplitVarRefs(const char *list, int *count, char ***names,
                          char **sigils) {
  strlist *tokens = nullptr;
  int32_t n = 0;
  char **token = strlist_split(&tokens, list, ' ', '\r', &n);
  *count = n;
  *names = nullptr;
  *sigils = nullptr;
  if (token == nullptr)
    return;
  *names = static_cast<char **>(malloc(n * sizeof(char *) + 1));
  *sigils = static_cast<char *>(malloc(n + 1));
  for (int32_t i = 0; i < n; i++) {
    const char *t = token[i];
    (*sigils)[i] = ScopeList(this, t[0]) != nullptr ? t[0] : 0;
    (*names)[i] = strdup(t[0] != '\0' ? t + 1 : t);
  }
  free(token);
  strlist_free(&tokens);
}
