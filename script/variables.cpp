// variables.cpp - variable references of the five scopes, parameter lists
// and statement templates.
#include <stdlib.h>
#include <string.h>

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

namespace {

// The texts that the markers #1 to #9 insert, each made once on first use
// however often its marker repeats: the parameter itself for type 1, else
// its escaped form, released with the inserts.
class TemplateInserts {
public:
  TemplateInserts(SqlHandle db, int count, const char *const *params, int type)
      : db_(db), count_(count), params_(params), type_(type) {}
  ~TemplateInserts() {
    for (char *text : escaped_)
      free(text);
  }
  TemplateInserts(const TemplateInserts &) = delete;
  TemplateInserts &operator=(const TemplateInserts &) = delete;

  // The text for digit d and its length; null and 0 where nothing goes.
  const char *Text(int d, size_t *length) {
    if (d < 1 || d > count_ || params_[d - 1] == nullptr) {
      *length = 0;
      return nullptr;
    }
    int i = d - 1;
    if (!made_[i]) {
      made_[i] = true;
      text_[i] = params_[i];
      if (type_ != 1) {
        SQL_Real_String(db_, &escaped_[i], params_[i]);
        text_[i] = escaped_[i];
      }
      length_[i] = text_[i] != nullptr ? strlen(text_[i]) : 0;
    }
    *length = length_[i];
    return text_[i];
  }

private:
  SqlHandle db_;
  int count_;
  const char *const *params_;
  int type_;
  bool made_[9] = {};
  const char *text_[9] = {};
  size_t length_[9] = {};
  char *escaped_[9] = {};
};

// Copies length bytes to out + at when out is given; gives length.
size_t Put(char *out, size_t at, const char *text, size_t length) {
  if (out != nullptr && length > 0)
    memcpy(out + at, text, length);
  return length;
}

// Walks the template once: writes the filled text to out when it is given,
// and gives its length either way, so that one walk sizes the result and a
// second writes it. A marker is "#" and one digit; inserted text is never
// scanned again.
size_t WalkTemplate(const char *tmpl, size_t size, TemplateInserts &inserts,
                    char *out) {
  const char *end = tmpl + size;
  const char *run = tmpl; // ordinary characters not yet copied
  size_t used = 0;
  for (const char *p = tmpl; p < end; p++) {
    p = static_cast<const char *>(memchr(p, '#', end - p));
    if (p == nullptr)
      break;
    if (p[1] < '0' || p[1] > '9')
      continue;
    used += Put(out, used, run, p - run);
    size_t length = 0;
    const char *text = inserts.Text(p[1] - '0', &length);
    used += Put(out, used, text, length);
    p++; // the digit
    run = p + 1;
  }
  return used + Put(out, used, run, end - run);
}

} // namespace

char *AutoUI::FillTemplate(int count, const char *const *params,
                           const char *tmpl, int type) {
  if (tmpl == nullptr)
    return nullptr;
  if (count <= 0 || params == nullptr)
    return strdup(tmpl);
  TemplateInserts inserts(m_db, count, params, type);
  size_t size = strlen(tmpl);
  size_t filled = WalkTemplate(tmpl, size, inserts, nullptr);
  char *out = static_cast<char *>(malloc(filled + 1));
  WalkTemplate(tmpl, size, inserts, out);
  out[filled] = '\0';
  return out;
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
