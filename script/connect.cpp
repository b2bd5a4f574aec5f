// connect.cpp - the database connection made from the settings file.
#include "connect.h"

#include <stdlib.h>

#include "fileio.h"
#include "kvlist.h"
#include "settings_key.h"
#include "xor.h"

// The settings of quorlan.ini in a new list (empty when the file is missing
// or empty); the caller clears and frees it.
static kvlist *ReadSettings() {
  int32_t length = 0;
  char *scrambled = file_read_all(KESTRUM_SETTINGS_FILE, &length);
  char *plain = xor_unscramble(length, scrambled, settings_key());
  free(scrambled);
  kvlist *settings = nullptr;
  kvlist_new(&settings);
  kvlist_parse(settings, plain);
  free(plain);
  return settings;
}

int ConnectDatabase(SqlHandle *db) {
  SQL_Init(db);
  kvlist *settings = ReadSettings();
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
  if (r != 0)
    SQL_Query(*db, "SET NAMES 'utf8mb4'");
  return r;
}
