// failure_report.h - one line on standard error for each failure that the
// user sees only as a box or an empty window: what failed and why.
#ifndef KESTRUM_FAILURE_REPORT_H
#define KESTRUM_FAILURE_REPORT_H

#include <stddef.h>

#include <string>

#include "quorlan.h"

// Writes "kestrum: what: cause" as one line; control characters in either
// become blanks, so a text from outside cannot start a line of its own.
void ReportFailure(const std::string &what, const std::string &cause);
// ReportFailure with the handle's last failure as the cause: "error N:
// text", or the text alone when the library gave no number.
void ReportSqlFailure(SqlHandle db, const std::string &what);
// The cause as ReportSqlFailure writes it.
std::string SqlFailureText(unsigned int code, const char *text);
// text with each run of blanks and line ends made one blank, cut after
// about max bytes (never inside a UTF-8 character) with "..." after it;
// empty for null.
std::string ShortText(const char *text, size_t max);

#endif
