// quorlan_checks.h - what the tests of the database client library share:
// connecting a handle, result tables released when they go, single values
// and hex renderings for byte-exact comparisons.
#ifndef KESTRUM_QUORLAN_CHECKS_H
#define KESTRUM_QUORLAN_CHECKS_H

#include <string>

#include <gtest/gtest.h>

#include "quorlan.h"
#include "testdb.h"

// A connected handle on database db (none for an empty name) of server.
inline SqlHandle Connect(const std::string &db,
                         const TestServer &server = TestDb()) {
  SqlHandle handle = 0;
  EXPECT_NE(0, SQL_Init(&handle));
  EXPECT_NE(0, SQL_Connect(&handle, server.host.c_str(), server.user.c_str(),
                           server.password.c_str(),
                           db.empty() ? nullptr : db.c_str(), server.port));
  return handle;
}

// A result table of SQL_Show, released when it goes.
struct Table {
  char **cells = reinterpret_cast<char **>(&cells); // not null before Show
  int rows = -7;
  int cols = -7;
  int ok = 0;
  Table(SqlHandle handle, const char *statement) {
    ok = SQL_Show(handle, statement, &cells, &rows, &cols);
  }
  ~Table() { SQL_Free_Show(&cells, rows, cols); }
  Table(const Table &) = delete;
  Table &operator=(const Table &) = delete;
  Cell At(int row, int col) const {
    const char *text = cells[row * cols + col];
    return text ? Cell(text) : std::nullopt;
  }
};

// The single value of a one-cell select through the library, or "<failed>".
inline std::string Scalar(SqlHandle handle, const std::string &statement) {
  Table t(handle, statement.c_str());
  if (!t.ok || t.rows != 1 || t.cols != 1 || t.cells[1] == nullptr)
    return "<failed>";
  return t.cells[1];
}

// The bytes in upper-case hex, as the server's HEX() writes them.
inline std::string Hex(const std::string &bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

#endif
