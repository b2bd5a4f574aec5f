// testdb.cpp - the private test server, a direct client and test folders.
#include "testdb.h"

#include <mysql.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "settings_writer.h"

static TestServer ReadServerFile() {
  const char *path = getenv("KESTRUM_TEST_DB");
  std::ifstream in(path != nullptr ? path : "");
  if (!in) {
    fprintf(stderr, "no test server: KESTRUM_TEST_DB does not name a file "
                    "(run the tests through ctest)\n");
    abort();
  }
  TestServer server;
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos)
      continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "host")
      server.host = value;
    else if (key == "port")
      server.port = atoi(value.c_str());
    else if (key == "user")
      server.user = value;
    else if (key == "password")
      server.password = value;
  }
  return server;
}

const TestServer &TestDb() {
  static const TestServer server = ReadServerFile();
  return server;
}

struct RawDb::Impl {
  MYSQL *mysql = nullptr;
};

RawDb::RawDb(const std::string &database) : impl_(new Impl) {
  const TestServer &s = TestDb();
  impl_->mysql = mysql_init(nullptr);
  mysql_options(impl_->mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  if (!mysql_real_connect(
          impl_->mysql, s.host.c_str(), s.user.c_str(), s.password.c_str(),
          database.empty() ? nullptr : database.c_str(), s.port, nullptr, 0)) {
    fprintf(stderr, "test client cannot connect: %s\n",
            mysql_error(impl_->mysql));
    abort();
  }
}

RawDb::~RawDb() {
  mysql_close(impl_->mysql);
  delete impl_;
}

void RawDb::Exec(const std::string &sql) {
  if (mysql_query(impl_->mysql, sql.c_str()) != 0) {
    ADD_FAILURE() << "statement failed: " << sql << "\n"
                  << mysql_error(impl_->mysql);
    return;
  }
  // Drain what a statement returns, so the connection stays usable.
  do {
    MYSQL_RES *res = mysql_store_result(impl_->mysql);
    if (res != nullptr)
      mysql_free_result(res);
  } while (mysql_next_result(impl_->mysql) == 0);
}

Rows RawDb::Query(const std::string &sql) {
  Rows rows;
  if (mysql_query(impl_->mysql, sql.c_str()) != 0) {
    ADD_FAILURE() << "query failed: " << sql << "\n"
                  << mysql_error(impl_->mysql);
    return rows;
  }
  MYSQL_RES *res = mysql_store_result(impl_->mysql);
  if (res == nullptr)
    return rows;
  unsigned cols = mysql_num_fields(res);
  while (MYSQL_ROW row = mysql_fetch_row(res)) {
    unsigned long *lengths = mysql_fetch_lengths(res);
    std::vector<Cell> out;
    for (unsigned c = 0; c < cols; c++)
      out.push_back(row[c] ? Cell(std::string(row[c], lengths[c]))
                           : std::nullopt);
    rows.push_back(out);
  }
  mysql_free_result(res);
  return rows;
}

std::string RawDb::Quote(const std::string &text) {
  std::string out(text.size() * 2 + 1, '\0');
  unsigned long n = mysql_real_escape_string(impl_->mysql, out.data(),
                                             text.data(), text.size());
  out.resize(n);
  return "'" + out + "'";
}

std::string NewDatabase(const std::string &tag) {
  static int counter = 0;
  std::string name = "kt_" + tag + "_" + std::to_string(getpid()) + "_" +
                     std::to_string(++counter);
  RawDb db;
  db.Exec("DROP DATABASE IF EXISTS `" + name + "`");
  db.Exec("CREATE DATABASE `" + name + "` CHARACTER SET utf8mb4");
  return name;
}

void CreateConfigTable(const std::string &db) {
  RawDb(db).Exec("CREATE TABLE config (name VARCHAR(190) COLLATE utf8mb4_bin "
                 "NOT NULL, content MEDIUMTEXT, KEY (name)) "
                 "CHARACTER SET utf8mb4");
}

void PutConfigRow(const std::string &db, const std::string &name,
                  const std::string &content) {
  RawDb raw(db);
  raw.Exec("INSERT INTO config (name, content) VALUES (" + raw.Quote(name) +
           ", " + raw.Quote(content) + ")");
}

std::string SettingsText(const std::string &db) {
  const TestServer &s = TestDb();
  return "host=" + s.host + "\nuser=" + s.user + "\npasswd=" + s.password +
         "\ndb=" + db + "\nport=" + std::to_string(s.port) + "\n";
}

void WriteSettingsFile(const std::string &path, const std::string &plain) {
  ASSERT_EQ(0, settings_write(path.c_str(), plain.data(),
                              static_cast<int32_t>(plain.size())));
}

ScopedWorkDir::ScopedWorkDir() {
  char pattern[] = "/tmp/kestrum-test.XXXXXX";
  path_ = mkdtemp(pattern);
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

ScopedWorkDir::~ScopedWorkDir() {
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
