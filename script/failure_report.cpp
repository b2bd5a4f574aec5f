// failure_report.cpp - one line on standard error for each failure that the
// user sees only as a box or an empty window.
#include "failure_report.h"

#include <stdio.h>

#include "quorlan_extra.h"

void ReportFailure(const std::string &what, const std::string &cause) {
  std::string line = "kestrum: " + what + ": " + cause;
  for (char &c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      c = ' ';
  line += '\n';
  // One write, so that lines of runs beside each other do not mix.
  fwrite(line.data(), 1, line.size(), stderr);
}

std::string SqlFailureText(unsigned int code, const char *text) {
  std::string cause = text != nullptr && *text != '\0'
                          ? text
                          : "the database library gave no cause";
  return code != 0 ? "error " + std::to_string(code) + ": " + cause : cause;
}

void ReportSqlFailure(SqlHandle db, const std::string &what) {
  unsigned int code = 0;
  const char *text = SQL_Error(db, &code);
  ReportFailure(what, SqlFailureText(code, text));
}

static bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string ShortText(const char *text, size_t max) {
  std::string out;
  if (text == nullptr)
    return out;
  const char *p = text;
  while (IsBlank(*p))
    p++;
  for (; *p != '\0' && out.size() < max; p++) {
    if (!IsBlank(*p))
      out += *p;
    else if (!IsBlank(p[1]) && p[1] != '\0')
      out += ' ';
  }
  // Finish the character that the cut began; then mark the cut.
  for (; (*p & 0xC0) == 0x80; p++)
    out += *p;
  while (IsBlank(*p))
    p++;
  if (*p != '\0')
    out += "...";
  return out;
}
