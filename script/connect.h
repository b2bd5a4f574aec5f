// connect.h - the database connection made from the settings file.
#ifndef KESTRUM_CONNECT_H
#define KESTRUM_CONNECT_H

#include "quorlan.h"

// The settings file the program reads from its working directory.
#define KESTRUM_SETTINGS_FILE "quorlan.ini"

// Connects *db with the settings of quorlan.ini (creating the database when
// a plain connection fails). Non-zero on success, 0 on failure, which it
// reports on standard error with the server's error and what is wrong with
// the settings file.
int ConnectDatabase(SqlHandle *db);

#endif
