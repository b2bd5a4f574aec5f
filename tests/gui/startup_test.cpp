// startup_test.cpp - the program's start: connecting from the settings file,
// full UTF-8 on the connection, the SQL file (also larger than the server's
// packet limit), creating a missing database, settings files that are
// missing, empty, binary, huge or malformed, FIFOs in place of either file,
// and the real program started with a command line.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <wx/display.h>

#include "autoui.h"
#include "gui_harness.h"
#include "kestrum_frame.h"
#include "run_program.h"

namespace {

void WriteFile(const std::string &path, const std::string &data) {
  std::ofstream(path, std::ios::binary) << data;
}

std::string ReadFile(const std::string &path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

bool TableExists(const std::string &db, const std::string &table) {
  RawDb raw;
  return !raw.Query("SELECT 1 FROM information_schema.tables WHERE "
                    "table_schema = " +
                    raw.Quote(db) + " AND table_name = " + raw.Quote(table))
              .empty();
}

class StartupTest : public FrameTest {};

TEST_F(StartupTest, WithoutSettingsFileReportsAndShowsEmptyWindow) {
  std::remove("quorlan.ini");
  KestrumFrame *frame = StartFrame();

  ASSERT_EQ(1u, CapturedBoxes().size());
  EXPECT_EQ("Error", CapturedBoxes()[0].caption);
  EXPECT_EQ("Can't connect to database!", CapturedBoxes()[0].message);
  EXPECT_EQ(nullptr, frame->m_autoUI);
  EXPECT_TRUE(frame->GetTitle().empty());
  EXPECT_EQ(wxSize(500, 300), frame->GetSize());
  EXPECT_EQ(nullptr, frame->m_panel);
  EXPECT_EQ(nullptr, frame->GetMenuBar());
  wxRect screen = wxDisplay(frame).GetGeometry();
  wxPoint centre = frame->GetScreenRect().GetPosition() + wxPoint(250, 150);
  EXPECT_NEAR(screen.x + screen.width / 2, centre.x, 60);
  EXPECT_NEAR(screen.y + screen.height / 2, centre.y, 60);
}

TEST_F(StartupTest, ConnectsAndRunsTheSqlFile) {
  WriteFile("ulvar46275903.sql", "CREATE TABLE from_file (id INT);\n"
                                 "INSERT INTO from_file VALUES (1), (2);\n");
  KestrumFrame *frame = StartFrame();

  EXPECT_TRUE(CapturedBoxes().empty());
  EXPECT_NE(nullptr, frame->m_autoUI);
  EXPECT_EQ(2u, RawDb(db_).Query("SELECT id FROM from_file").size());
  // The connection speaks full 4-byte UTF-8.
  char **cells = nullptr;
  int rows = 0, cols = 0;
  SQL_Show(frame->m_db, "SELECT @@character_set_client", &cells, &rows, &cols);
  ASSERT_EQ(1, rows);
  EXPECT_STREQ("utf8mb4", cells[1]);
  SQL_Free_Show(&cells, rows, cols);
}

TEST_F(StartupTest, FourByteUtf8SurvivesScriptTextValuesWrittenAndRead) {
  RawDb(db_).Exec("CREATE TABLE u (id INT PRIMARY KEY, v TEXT) "
                  "CHARACTER SET utf8mb4");
  // An emoji in the script's own text, one in a value that a template
  // escapes into a statement, and both read back into "%" variables.
  PutRow("Ini", "<Data><SQL act=\"query\" sql=\"INSERT INTO u VALUES (1, "
                "'\xf0\x9f\x98\x80 in text')\"/>"
                "<Set to=\"$v\" from=\"\xf0\x9f\x90\xb1 value\" type=\"1\"/>"
                "<SQL act=\"query\" instead=\"$v\" sql=\"INSERT INTO u VALUES "
                "(2, '#1')\"/>"
                "<SQL act=\"select\" sql=\"SELECT v AS back FROM u WHERE id = "
                "2\"/><Set to=\"$back\" from=\"%back\"/></Data>");
  PutRow("Login", "<Data><SQL act=\"select\" sql=\"SELECT id FROM u WHERE v "
                  "= '\xf0\x9f\x98\x80 in text'\"/>"
                  "<Set to=\"$found\" from=\"%id\"/></Data>");
  StartFrame();

  EXPECT_TRUE(CapturedBoxes().empty());
  EXPECT_EQ(
      (Rows{{"1", "F09F988020696E2074657874"}, {"2", "F09F90B12076616C7565"}}),
      RawDb(db_).Query("SELECT id, HEX(v) FROM u ORDER BY id"));
  ASSERT_NE(nullptr, ui());
  const char *back = ui()->GetVar("$back");
  EXPECT_STREQ("\xf0\x9f\x90\xb1 value", back != nullptr ? back : "(unset)");
  const char *found = ui()->GetVar("$found");
  EXPECT_STREQ("1", found != nullptr ? found : "(unset)");
}

TEST_F(StartupTest, SqlFileLargerThanThePacketLimitRunsThenIniAndLogin) {
  RawDb raw(db_);
  size_t limit =
      std::stoul(raw.Query("SELECT @@max_allowed_packet")[0][0].value_or("0"));
  int rows = WriteBigSqlFile("ulvar46275903.sql", "big", limit + (1u << 20));
  PutRow("Ini", "<Act><SetTitle title=\"ini ran\"/></Act>");
  PutRow("Login", "<Data><Set to=\"$login\" from=\"ran\" type=\"1\"/></Data>");
  KestrumFrame *frame = StartFrame();

  EXPECT_TRUE(CapturedBoxes().empty());
  EXPECT_EQ((Rows{{std::to_string(rows), std::to_string(rows)}}),
            raw.Query("SELECT COUNT(*), SUM(v = " + raw.Quote(BigSqlValue()) +
                      ") FROM big"));
  EXPECT_EQ("ini ran", frame->GetTitle().utf8_string());
  ASSERT_NE(nullptr, ui());
  const char *login = ui()->GetVar("$login");
  EXPECT_STREQ("ran", login != nullptr ? login : "(unset)");
}

// A FIFO in place of one of the program's files: with no writer, or with a
// writer that holds text for it in the pipe. Either way the program reads
// nothing from it and never waits for it.
class FifoInPlace {
public:
  FifoInPlace(const char *path, bool writer, const std::string &text) {
    std::remove(path);
    EXPECT_EQ(0, mkfifo(path, 0600));
    if (writer) {
      // Read-write, so that opening it does not wait for a reader.
      fd_ = open(path, O_RDWR | O_NONBLOCK);
      EXPECT_EQ(static_cast<ssize_t>(text.size()),
                write(fd_, text.data(), text.size()));
    }
  }
  ~FifoInPlace() {
    if (fd_ >= 0)
      close(fd_);
  }
  FifoInPlace(const FifoInPlace &) = delete;
  FifoInPlace &operator=(const FifoInPlace &) = delete;

private:
  int fd_ = -1;
};

std::string FileBytes(const std::string &path) {
  std::ostringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  return bytes.str();
}

TEST_F(StartupTest, SettingsFileThatIsAFifoGivesNoKeys) {
  // Settings that would connect, scrambled as the program reads them.
  WriteSettingsFile("good.ini", SettingsText(db_));
  std::string good = FileBytes("good.ini");
  for (bool writer : {false, true}) {
    SCOPED_TRACE(writer ? "with a writer" : "without a writer");
    ClearCapturedBoxes();
    FifoInPlace fifo("quorlan.ini", writer, good);
    {
      HangGuard guard(120, "start-up with quorlan.ini a FIFO");
      StartFrame();
    }
    ASSERT_EQ(1u, CapturedBoxes().size());
    EXPECT_EQ("Error", CapturedBoxes()[0].caption);
    EXPECT_EQ("Can't connect to database!", CapturedBoxes()[0].message);
    EXPECT_EQ(nullptr, frame_->m_autoUI);
    frame_->Destroy();
    Pump(10);
    frame_ = nullptr;
  }
}

TEST_F(StartupTest, SqlFileThatIsAFifoRunsNothingThenIniAndLogin) {
  PutRow("Ini", "<Act><SetTitle title=\"ini ran\"/></Act>");
  PutRow("Login", "<Data><Set to=\"$login\" from=\"ran\" type=\"1\"/></Data>");
  for (bool writer : {false, true}) {
    SCOPED_TRACE(writer ? "with a writer" : "without a writer");
    ClearCapturedBoxes();
    FifoInPlace fifo("ulvar46275903.sql", writer,
                     "CREATE TABLE from_fifo (id INT);\n");
    {
      HangGuard guard(120, "start-up with the SQL file a FIFO");
      StartFrame();
    }
    EXPECT_TRUE(CapturedBoxes().empty());
    EXPECT_FALSE(TableExists(db_, "from_fifo"));
    EXPECT_EQ("ini ran", frame_->GetTitle().utf8_string());
    ASSERT_NE(nullptr, ui());
    const char *login = ui()->GetVar("$login");
    EXPECT_STREQ("ran", login != nullptr ? login : "(unset)");
    frame_->Destroy();
    Pump(10);
    frame_ = nullptr;
  }
}

TEST_F(StartupTest, CreatesMissingDatabaseAndGoesOn) {
  std::string missing = db_ + "_new";
  RawDb().Exec("DROP DATABASE IF EXISTS `" + missing + "`");
  WriteSettingsFile("quorlan.ini", SettingsText(missing));
  WriteFile("ulvar46275903.sql", "CREATE TABLE made_here (id INT);\n");

  KestrumFrame *frame = StartFrame();

  EXPECT_TRUE(CapturedBoxes().empty());
  EXPECT_NE(nullptr, frame->m_autoUI);
  EXPECT_TRUE(TableExists(missing, "made_here"));
  RawDb().Exec("DROP DATABASE `" + missing + "`");
}

TEST_F(StartupTest, PortWithTrailingLettersReadsItsDigits) {
  std::string text = SettingsText(db_);
  std::string port = std::to_string(TestDb().port);
  text.replace(text.find("port=" + port), 5 + port.size(),
               "port=" + port + "abc");
  WriteSettingsFile("quorlan.ini", text);

  KestrumFrame *frame = StartFrame();

  EXPECT_TRUE(CapturedBoxes().empty());
  EXPECT_NE(nullptr, frame->m_autoUI);
}

// Settings that cannot connect: the program reports it once and runs on.
struct BadSettings {
  const char *what;
  std::string (*make)(const std::string &db);
};

const BadSettings kBadSettings[] = {
    {"empty file", [](const std::string &) { return std::string(); }},
    {"binary file", [](const std::string &) { return RandomBytes(4096); }},
    {"8 MiB of lines",
     [](const std::string &) {
       std::string big;
       while (big.size() < (8u << 20))
         big += "filler=0123456789012345678901234567890123456789\n";
       return big;
     }},
    {"port starting with a letter",
     [](const std::string &db) {
       std::string text = SettingsText(db);
       return text.replace(text.find("port=") + 5, 0, "x");
     }},
    {"last line without line feed",
     [](const std::string &db) {
       // host and the rest parse; port is never read, so it counts as 0.
       std::string text = SettingsText(db);
       text.erase(text.find("port="));
       return text + "host=127.0.0.2";
     }},
};

TEST_F(StartupTest, BadSettingsNeverCrash) {
  for (const BadSettings &bad : kBadSettings) {
    SCOPED_TRACE(bad.what);
    ClearCapturedBoxes();
    WriteSettingsFile("quorlan.ini", bad.make(db_));
    KestrumFrame *frame = StartFrame();
    ASSERT_EQ(1u, CapturedBoxes().size());
    EXPECT_EQ("Can't connect to database!", CapturedBoxes()[0].message);
    EXPECT_EQ(nullptr, frame->m_autoUI);
    frame->Destroy();
    Pump(10);
    frame_ = nullptr;
  }
}

// The program itself, started in the working folder with options that the
// toolkit would act on: a display that does not exist, another name, fatal
// warnings. It ignores them, starts on the test bed's display and runs
// "Ini", which leaves a row behind.
TEST_F(StartupTest, ProgramIgnoresItsCommandLine) {
  RawDb db(db_);
  db.Exec("CREATE TABLE seen (what VARCHAR(20))");
  PutRow("Ini", R"x(<Data><SQL act="query"
                    sql="INSERT INTO seen VALUES ('ini')"/></Data>)x");
  pid_t pid = StartProgram(
      {KESTRUM_PROGRAM, "--display=:9999", "--name=x", "--g-fatal-warnings"},
      StdFiles{"", "", "stderr.txt"});
  ASSERT_GT(pid, 0);

  int status = 0;
  bool ended = false;
  bool ran = PumpUntil(
      [&] {
        ended = ended || waitpid(pid, &status, WNOHANG) == pid;
        return ended || !db.Query("SELECT what FROM seen").empty();
      },
      30000);
  EXPECT_TRUE(ran && !ended)
      << "the program ended early: " << ReadFile("stderr.txt");
  EXPECT_EQ((Rows{{Cell("ini")}}), db.Query("SELECT what FROM seen"));
  if (!ended) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
  }
}

} // namespace
