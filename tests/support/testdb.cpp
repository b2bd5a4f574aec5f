// testdb.cpp - the private test server, a direct client and test folders.
#include "testdb.h"

#include <arpa/inet.h>
#include <mysql.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "run_program.h"
#include "settings_writer.h"

// The address in a server.env that tools/dbserver.sh wrote; aborts the
// test program when there is none.
static TestServer ReadServerFile(const char *path) {
  // An unset variable gives a null path; opening the empty name fails, so that case reaches the
  // abort too.
  std::ifstream in(path != nullptr ? path : "");
  if (!in) {
    fprintf(stderr,
            "no test server: %s is not a file (run the tests "
            "through ctest)\n",
            path != nullptr ? path : "(unset)");
    abort();
  }
  TestServer server;
  std::string line;
  // Each line splits at its first '=', so "password=a=b" gives the value "a=b"; lines without '='
  // and unknown keys are skipped.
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
  // The file is read once, on the first call; later calls return the same server.
  static const TestServer server = ReadServerFile(getenv("KESTRUM_TEST_DB"));
  return server;
}

struct RawDb::Impl {
  MYSQL *mysql = nullptr;
};

RawDb::RawDb(const std::string &database, const TestServer &s)
    : impl_(new Impl) {
  impl_->mysql = mysql_init(nullptr);
  // Set before connecting, so statements and results travel as utf8mb4.
  mysql_options(impl_->mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  // An empty name connects with no default database; a failed connection aborts the whole test
  // program instead of failing one test.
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
  // A statement that returns no result set yields an empty list of rows.
  MYSQL_RES *res = mysql_store_result(impl_->mysql);
  if (res == nullptr)
    return rows;
  unsigned cols = mysql_num_fields(res);
  // The fetched lengths keep cells that hold zero bytes whole; SQL NULL becomes an empty Cell.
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
  // The escape may double every byte and adds a terminator, hence twice the size plus one; the
  // resize then cuts to the written length.
  std::string out(text.size() * 2 + 1, '\0');
  unsigned long n = mysql_real_escape_string(impl_->mysql, out.data(),
                                             text.data(), text.size());
  out.resize(n);
  return "'" + out + "'";
}

std::string NewDatabase(const std::string &tag, const TestServer &server) {
  // The process id and a per-process counter make each name unique, e.g. the third call with tag
  // "gui" in process 4021 gives kt_gui_4021_3; a leftover database of that name is dropped first.
  static int counter = 0;
  std::string name = "kt_" + tag + "_" + std::to_string(getpid()) + "_" +
                     std::to_string(++counter);
  RawDb db("", server);
  db.Exec("DROP DATABASE IF EXISTS `" + name + "`");
  db.Exec("CREATE DATABASE `" + name + "` CHARACTER SET utf8mb4");
  return name;
}

void CreateConfigTable(const std::string &db, const TestServer &server) {
  // The binary collation makes name lookups compare bytes exactly, case included; the key on name
  // is not unique, so the same name can be put twice.
  RawDb(db, server)
      .Exec("CREATE TABLE config (name VARCHAR(190) COLLATE utf8mb4_bin "
            "NOT NULL, content MEDIUMTEXT, KEY (name)) "
            "CHARACTER SET utf8mb4");
}

void PutConfigRow(const std::string &db, const std::string &name,
                  const std::string &content, const TestServer &server) {
  RawDb raw(db, server);
  raw.Exec("INSERT INTO config (name, content) VALUES (" + raw.Quote(name) +
           ", " + raw.Quote(content) + ")");
}

std::string SettingsText(const std::string &db, const TestServer &s) {
  return "host=" + s.host + "\nuser=" + s.user + "\npasswd=" + s.password +
         "\ndb=" + db + "\nport=" + std::to_string(s.port) + "\n";
}

void WriteSettingsFile(const std::string &path, const std::string &plain) {
  // A failing write is a fatal failure, but it returns only from this function; the calling test
  // goes on.
  ASSERT_EQ(0, settings_write(path.c_str(), plain.data(),
                              static_cast<int32_t>(plain.size())));
}

ScopedWorkDir::ScopedWorkDir() {
  char pattern[] = "/tmp/kestrum-test.XXXXXX";
  // mkdtemp creates the folder with a random suffix; the previous directory is kept so the
  // destructor can go back before removing it.
  path_ = mkdtemp(pattern);
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

ScopedWorkDir::~ScopedWorkDir() {
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

const std::string &BigSqlValue() {
  // Built once; the text repeats until it holds at least 60000 characters, with semicolons, both
  // quote kinds, a backslash and comment markers.
  static const std::string value = [] {
    std::string text;
    while (text.size() < 60000)
      text += "semi;colon 'single' \"double\" back\\slash -- dash /* star "
              "# hash */ ";
    return text;
  }();
  return value;
}

int WriteBigSqlFile(const std::string &path, const std::string &table,
                    size_t bytes) {
  std::string literal = "'";
  // Each quote and backslash gets a backslash before it, so the value reads back unchanged inside
  // the single quotes.
  for (char c : BigSqlValue())
    literal += c == '\'' || c == '"' || c == '\\' ? "\\" + std::string(1, c)
                                                  : std::string(1, c);
  literal += "'";
  std::ofstream out(path, std::ios::binary);
  out << "CREATE TABLE " << table << " (id INT PRIMARY KEY, v MEDIUMTEXT);\n";
  int rows = 0;
  // Rows are written until the INSERT lines pass bytes in total, so the file holds a little more
  // than bytes; with bytes 0 one row is written and 1 returned.
  for (size_t written = 0; written <= bytes; rows++) {
    std::string line = "INSERT INTO " + table + " VALUES (" +
                       std::to_string(rows) + ", " + literal + "); -- row " +
                       std::to_string(rows) + ";\n";
    out << line;
    written += line.size();
  }
  return rows;
}

int DeadPort() {
  // Binding to port 0 lets the system pick a free loopback port; once the socket closes, nothing
  // listens there unless another program takes it.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
  getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

std::string RandomBytes(size_t n) {
  // The fixed seed gives the same bytes on every call and every run.
  std::mt19937 random(42);
  std::string bytes(n, '\0');
  for (char &c : bytes)
    c = static_cast<char>(random());
  return bytes;
}

bool ConnectionGone(const std::string &id, const TestServer &server) {
  RawDb raw("", server);
  // Polls every 50 ms for up to 400 tries, about 20 seconds, until the process list no longer
  // shows the id.
  for (int i = 0; i < 400; i++) {
    if (raw.Query("SELECT 1 FROM information_schema.processlist WHERE id = " +
                  id)
            .empty())
      return true;
    usleep(50 * 1000);
  }
  return false;
}

void KillConnection(const std::string &id, const TestServer &server) {
  RawDb("", server).Exec("KILL CONNECTION " + id);
  EXPECT_TRUE(ConnectionGone(id, server)) << "connection " << id;
}

void WaitForStatement(const std::string &statement, const TestServer &server) {
  RawDb raw("", server);
  // Same polling as ConnectionGone: about 20 seconds for some connection to show exactly this
  // statement text as its running query.
  for (int i = 0; i < 400; i++) {
    if (!raw.Query(
                "SELECT 1 FROM information_schema.PROCESSLIST WHERE info = " +
                raw.Quote(statement))
             .empty())
      return;
    usleep(50 * 1000);
  }
  ADD_FAILURE() << "no connection runs " << statement;
}

PrivateServer::PrivateServer(const std::string &name,
                             std::vector<std::string> options)
    : options_(std::move(options)) {
  const char *base = getenv("KESTRUM_TEST_PRIVATE");
  if (base == nullptr) {
    fprintf(stderr, "KESTRUM_TEST_PRIVATE is not set (run the tests through "
                    "ctest)\n");
    abort();
  }
  dir_ = std::string(base) + "/" + name;
  Run("stop", false); // one left over from a run that was killed
  Run("start", true);
}

PrivateServer::~PrivateServer() {
  Stop();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void PrivateServer::Stop() { Run("stop", false); }

void PrivateServer::Start() { Run("start", false); }

// Options follow "--" only when starting, and "--fresh" only when fresh is set; standard output is
// discarded while standard error stays the test's.
void PrivateServer::Run(const std::string &action, bool fresh) {
  std::vector<std::string> args = {KESTRUM_SOURCE_DIR "/tools/dbserver.sh",
                                   action, dir_};
  if (action == "start") {
    if (fresh)
      args.push_back("--fresh");
    args.push_back("--");
    args.insert(args.end(), options_.begin(), options_.end());
  }
  // Any nonzero exit aborts the program, the first stop of the constructor included.
  if (RunProgram(args, {"", "/dev/null", ""}) != 0) {
    fprintf(stderr, "private server: %s %s %s failed\n", args[0].c_str(),
            action.c_str(), dir_.c_str());
    abort();
  }
  // Each start rereads the address the script wrote, so server_ follows a restart.
  if (action == "start")
    server_ = ReadServerFile((dir_ + "/server.env").c_str());
}

static const char *hang_what = "";

// Only write and _exit run here, both allowed in a signal handler; exit code 3 marks a hang.
static void ReportHang(int) {
  static const char prefix[] = "\nhung (no end within its time): ";
  ssize_t ignored = write(2, prefix, sizeof prefix - 1);
  ignored = write(2, hang_what, strlen(hang_what));
  ignored = write(2, "\n", 1);
  (void)ignored;
  _exit(3);
}

HangGuard::HangGuard(unsigned seconds, const char *what) {
  hang_what = what;
  // One alarm serves the process: a second guard replaces the first one's time and text, and the
  // destructor cancels whatever alarm is pending.
  signal(SIGALRM, ReportHang);
  alarm(seconds);
}

HangGuard::~HangGuard() { alarm(0); }
