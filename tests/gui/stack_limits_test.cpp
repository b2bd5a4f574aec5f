// stack_limits_test.cpp - the interpreter under stack size limits from 512
// KiB to unlimited. This test program starts itself again under each limit
// (`ulimit -s`); there the start-up scripts, a click and the heaviest single
// steps run, a loop that loads itself without end is cut within seconds
// with an "Error" box, the heaviest steps run at the depth of the cut, and
// the next script runs.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "element_checks.h"
#include "nesting_scripts.h"

extern char **environ;

namespace {

// Set in the program started under a limit; names that limit.
const char kLimitVariable[] = "KESTRUM_STACK_LIMIT";
const char kChildTest[] = "UnderStackLimit.ScriptsRunAndAnEndlessLoadIsCut";

// A script that adds a row naming what ran to "ran".
std::string Note(const std::string &what) {
  return "<Data><SQL act=\"query\" sql=\"INSERT INTO ran VALUES ('" + what +
         "')\"/></Data>";
}

// A loop that loads itself and never ends by itself, kept as the row
// "Round": each round adds a row to "rounds", runs one of two blocks and
// loads itself from a third. Whatever a round does after loading adds a row
// to "ended". In the round that "$heavyAt" names, the first block loads the
// row "Heavy" instead of running nothing.
const char kEndlessRound[] =
    "<Data><SQL act=\"add\" sql=\"INSERT INTO rounds VALUES ()\"/>"
    "<Check A=\"#insertid\" comp=\"==\" B=\"$heavyAt\" do=\"heavy\" "
    "else=\"light\"/>"
    "<Check comp=\"==\" do=\"again\"/>"
    "<heavy><Act><Load value=\"Heavy\"/></Act></heavy>"
    "<light/>"
    "<again><Act><Load value=\"Round\"/></Act>"
    "<Data><SQL act=\"query\" sql=\"INSERT INTO ended VALUES (1)\"/></Data>"
    "</again></Data>";

// The heaviest steps there are: a form nested as deep as a text may, with
// a control of every kind, and a box, which shows "heavy" and "deep"; then
// "$heavyRan" becomes "yes". Its text's parse takes all the stack a parse
// can.
std::string HeavySteps() {
  const int sizers = kMaxXmlDepth - 2; // below "Panel", above the controls
  return "<Panel>" + Nest(sizers, "Sizer") +
         "<Button title=\"b\"/><StaticText title=\"s\"/>"
         "<TextCtrl style=\"32\"/><CheckBox/><ComboBox value=\"a b\"/>"
         "<RadioButton/><Grid/>" +
         Close(sizers, "Sizer") +
         "</Panel><Act><Message title=\"heavy\" message=\"deep\"/></Act>"
         "<Data><Set to=\"$heavyRan\" from=\"yes\" type=\"1\"/></Data>";
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
}

class UnderStackLimit : public FrameTest {};

// Runs only in the program that StackLimits starts under a limit. Where
// the stack has room for them, runs nest as deep as the nesting bound lets
// them, whatever the limit.
TEST_F(UnderStackLimit, ScriptsRunAndAnEndlessLoadIsCut) {
  const char *limit = getenv(kLimitVariable);
  if (limit == nullptr)
    GTEST_SKIP() << "runs under the limits that StackLimits sets";
  const bool roomy = strcmp(limit, "unlimited") == 0 || atoi(limit) >= 8192;
  RawDb db(db_);
  db.Exec("CREATE TABLE ran (what VARCHAR(20))");
  db.Exec("CREATE TABLE rounds (n INT AUTO_INCREMENT PRIMARY KEY) "
          "ENGINE=MEMORY");
  db.Exec("CREATE TABLE ended (n INT) ENGINE=MEMORY");
  PutRow("Ini", Note("ini"));
  PutRow("Login",
         "<Panel><Button name=\"go\" title=\"Go\" run=\"Click\"/></Panel>" +
             Note("login"));
  PutRow("Click", Note("click"));
  PutRow("Round", kEndlessRound);
  PutRow("Heavy", HeavySteps());

  // Scripts that do not nest run: at start-up, from a click, and the
  // heaviest steps at the top.
  StartFrame();
  ASSERT_NE(nullptr, ui());
  ClickButton(frame_, "go");
  EXPECT_EQ((Rows{{Cell("ini")}, {Cell("login")}, {Cell("click")}}),
            db.Query("SELECT what FROM ran"));
  EXPECT_EQ(Texts{}, Shown());
  Run(HeavySteps());
  EXPECT_EQ(Texts{"heavy:deep"}, Shown());

  // The endless loop is cut within seconds: nothing after the cut runs, in
  // any round nor in the script that started the loop, and one box says
  // why. Each round nests two runs.
  ClearCapturedBoxes();
  const std::string start =
      "<Act><Load value=\"Round\"/></Act>" + Show("after the loop");
  auto began = std::chrono::steady_clock::now();
  {
    HangGuard guard(120, "the endless load");
    Run("<Data><Set to=\"$heavyAt\" from=\"0\" type=\"1\"/></Data>" + start);
  }
  double seconds = SecondsSince(began);
  EXPECT_EQ(Texts{kNestedTooDeep}, Shown());
  int rounds = std::stoi(*db.Query("SELECT COUNT(*) FROM rounds")[0][0]);
  printf("ulimit -s %s: cut after %d rounds in %.2f s\n", limit, rounds,
         seconds);
  EXPECT_LT(seconds, 20.0);
  if (roomy)
    EXPECT_EQ(kMaxRunDepth / 2, rounds);
  else
    EXPECT_GE(rounds, 20);
  EXPECT_EQ("0", *db.Query("SELECT COUNT(*) FROM ended")[0][0]);
  EXPECT_EQ(0, ui()->m_runDepth);
  ClearCapturedBoxes();
  Run(Show("next"));
  EXPECT_EQ(Texts{"next"}, Shown());

  // Run again, the last round but one takes the heaviest steps at the
  // depth of the last round's run, and the program comes through.
  ClearCapturedBoxes();
  db.Exec("TRUNCATE TABLE rounds");
  Run("<Data><Set to=\"$heavyRan\" from=\"no\" type=\"1\"/>"
      "<Set to=\"$heavyAt\" from=\"" +
      std::to_string(rounds - 1) + "\" type=\"1\"/></Data>" + start);
  EXPECT_EQ((Texts{"heavy:deep", kNestedTooDeep}), Shown());
  const char *heavyRan = ui()->GetVar("$heavyRan");
  EXPECT_STREQ("yes", heavyRan != nullptr ? heavyRan : "(unset)");
  EXPECT_EQ("0", *db.Query("SELECT COUNT(*) FROM ended")[0][0]);
}

std::string ReadAll(const std::string &path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

// This program, started by a shell that first sets the stack limit; it runs
// only the test above, writing its output to outputPath. Returns the
// process, or -1.
pid_t StartUnderLimit(const std::string &limit, const std::string &outputPath) {
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0)
    return -1;
  self[length] = '\0';
  std::string filter = std::string("--gtest_filter=") + kChildTest;
  const char *args[] = {
      "sh",   "-c",          "ulimit -s \"$1\" && exec \"$0\" \"$2\"",
      self,   limit.c_str(), filter.c_str(),
      nullptr};
  std::string mark = std::string(kLimitVariable) + "=" + limit;
  std::vector<char *> env;
  for (char **e = environ; *e != nullptr; e++)
    env.push_back(*e);
  env.push_back(&mark[0]);
  env.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, outputPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, "/bin/sh", &files, nullptr,
                  const_cast<char *const *>(args), env.data()) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

// Waits for pid for at most seconds; kills it when it has not ended by
// then. The wait status, or -1 when it had to be killed.
int WaitOrKill(pid_t pid, int seconds) {
  auto began = std::chrono::steady_clock::now();
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (SecondsSince(began) > seconds) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(50 * 1000);
  }
  return status;
}

TEST(StackLimits, EveryLimitRunsScriptsAndCutsEndlessLoads) {
  ScopedWorkDir dir;
  for (const char *limit : {"512", "1024", "8192", "unlimited"}) {
    SCOPED_TRACE(std::string("ulimit -s ") + limit);
    std::string output = dir.path() + "/under-" + limit + ".txt";
    pid_t pid = StartUnderLimit(limit, output);
    ASSERT_GT(pid, 0) << "cannot start the program again";
    int status = WaitOrKill(pid, 150);
    std::string text = ReadAll(output);
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << ", output:\n"
        << text;
    EXPECT_NE(std::string::npos,
              text.find(std::string("[       OK ] ") + kChildTest))
        << text;
    size_t line = text.find("ulimit -s ");
    if (line != std::string::npos)
      printf("%s", text.substr(line, text.find('\n', line) - line + 1).c_str());
  }
}

} // namespace
