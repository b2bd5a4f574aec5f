// connect.cpp - the database connection made from the settings file.
#include "connect.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "failure_report.h"
#include "fileio.h"
#include "kvlist.h"
#include "settings_key.h"
#include "xor.h"

namespace {

const char *const kSettingKeys[] = {"host", "user", "passwd", "db", "port"};

// The keys that the settings lack, by name only: no value ever leaves this
// file, the password least of all. Empty when none is missing.
std::string MissingKeys(const kvlist *settings) {
  std::string missing;
  size_t count = 0;
  for (const char *key : kSettingKeys) {
    if (kvlist_get(settings, key) != nullptr)
      continue;
    missing += missing.empty() ? "no " : ", ";
    missing += key;
    count++;
  }
  if (count == sizeof kSettingKeys / sizeof *kSettingKeys)
    return "none of host, user, passwd, db, port; scrambled with another "
           "key, or not a settings file";
  return missing;
}

// Why the settings file gave no text, from the errno of reading it.
std::string ReadProblem(int error) {
  if (error == EINVAL)
    return "not a regular file";
  return error != 0 ? strerror(error) : "cannot be read";
}

} // namespace

// The settings of quorlan.ini in a new list (empty when the file is missing
// or empty); the caller clears and frees it. *problem gets what is wrong
// with the file, empty when nothing is: it matters only when connecting
// fails.
static kvlist *ReadSettings(std::string *problem) {
  int32_t length = 0;
  errno = 0;
  char *scrambled = file_read_all(KESTRUM_SETTINGS_FILE, &length);
  int error = errno;
  bool read = scrambled != nullptr;
  char *plain = xor_unscramble(length, scrambled, settings_key());
  free(scrambled);
  kvlist *settings = nullptr;
  kvlist_new(&settings);
  kvlist_parse(settings, plain);
  free(plain);
  if (!read)
    *problem = ReadProblem(error);
  else if (length == 0)
    *problem = "empty";
  else
    *problem = MissingKeys(settings);
  return settings;
}

// The start of the report of a failed connection, with what is wrong with
// the settings file.
static std::string ConnectFailure(const std::string &problem) {
  std::string what = "can't connect to the database";
  if (!problem.empty())
    what += " (" KESTRUM_SETTINGS_FILE ": " + problem + ")";
  return what;
}

int ConnectDatabase(SqlHandle *db) {
  SQL_Init(db);
  std::string problem;
  kvlist *settings = ReadSettings(&problem);
  const char *port = kvlist_get(settings, "port");
  const char *name = kvlist_get(settings, "db");
  const char *passwd = kvlist_get(settings, "passwd");
  const char *user = kvlist_get(settings, "user");
  const char *host = kvlist_get(settings, "host");
  int portNumber = port != nullptr ? atoi(port) : 0;
  int r = SQL_Connect(db, host, user, passwd, name, portNumber);
  if (r == 0)
    r = SQL_CreatDB(db, host, user, passwd, name, portNumber);
  kvlist_clear(settings);
  free(settings);
  if (r == 0)
    ReportSqlFailure(*db, ConnectFailure(problem));
  else if (!SQL_Query(*db, "SET NAMES 'utf8mb4'"))
    ReportSqlFailure(*db, "can't set the connection's character set");
  return r;
}
