// settings_tool_test.cpp - the settings tool kestrum-settings and the writer
// beneath it: a file the program reads, put in place whole, never through a
// symbolic link, and the old file untouched when writing fails.
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio.h"
#include "kvlist.h"
#include "settings_key.h"
#include "settings_writer.h"
#include "xor.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The plain text of a scrambled file, unscrambled with the settings key.
std::string Unscrambled(const fs::path &path) {
  int32_t length = 0;
  char *scrambled = file_read_all(path.c_str(), &length);
  char *plain = xor_unscramble(length, scrambled, settings_key());
  std::string text = plain != nullptr ? std::string(plain, length) : "";
  free(scrambled);
  free(plain);
  return text;
}

// A setting as the program reads it: the unscrambled text parsed into
// name=value lines; "<absent>" when there is no such line.
std::string Setting(const fs::path &path, const char *name) {
  kvlist *list = nullptr;
  kvlist_new(&list);
  kvlist_parse(list, Unscrambled(path).c_str());
  const char *value = kvlist_get(list, name);
  std::string found = value != nullptr ? value : "<absent>";
  kvlist_clear(list);
  free(list);
  return found;
}

unsigned Mode(const fs::path &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class SettingsToolTest : public ::testing::Test {
protected:
  void SetUp() override {
    unsetenv("KESTRUM_SETTINGS_KEY");
    char pattern[] = "/tmp/kestrum-settings-test.XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the tool on target with input on its standard input; returns its
  // exit code and keeps what it wrote on standard error in errors_.
  int RunTool(const fs::path &target, const std::string &input) {
    WriteFile(dir_ / "input", input);
    std::string command =
        std::string(KESTRUM_SETTINGS_TOOL) + " '" + target.string() + "' < '" +
        (dir_ / "input").string() + "' 2> '" + (dir_ / "errors").string() + "'";
    int status = std::system(command.c_str());
    errors_ = ReadFile(dir_ / "errors");
    fs::remove(dir_ / "input");
    fs::remove(dir_ / "errors");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The names in the folder, to see that no temporary file is left.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  std::string errors_;
};

TEST_F(SettingsToolTest, EndsTheLastLineSoTheProgramReadsIt) {
  struct Case {
    const char *input;
    const char *written; // the plain text of the file
    const char *port;    // as the program reads it
  } cases[] = {
      {"host=h\nport=3306", "host=h\nport=3306\n", "3306"},
      {"host=h\nport=3306\n", "host=h\nport=3306\n", "3306"},
      {"port=3306\r", "port=3306\r\n", "3306"},
      {"port=3306\n\n", "port=3306\n\n", "3306"},
      {"", "", "<absent>"},
  };
  for (const Case &c : cases) {
    fs::path file = dir_ / "quorlan.ini";
    EXPECT_EQ(0, RunTool(file, c.input)) << errors_;
    EXPECT_EQ(c.written, Unscrambled(file)) << "input \"" << c.input << "\"";
    EXPECT_EQ(c.port, Setting(file, "port")) << "input \"" << c.input << "\"";
    EXPECT_EQ(0600u, Mode(file));
    EXPECT_EQ("", errors_);
  }
}

TEST_F(SettingsToolTest, RefusesASymbolicLinkAndSaysSo) {
  WriteFile(dir_ / "victim", "old text\n");
  fs::permissions(dir_ / "victim", fs::perms(0644));
  fs::create_symlink("victim", dir_ / "link.ini");
  fs::create_symlink("nowhere", dir_ / "dangling.ini");
  for (const char *name : {"link.ini", "dangling.ini"}) {
    EXPECT_EQ(1, RunTool(dir_ / name, "host=h\n")) << name;
    EXPECT_NE(std::string::npos, errors_.find("is a symbolic link")) << errors_;
    EXPECT_TRUE(fs::is_symlink(dir_ / name)) << name;
  }
  EXPECT_EQ("old text\n", ReadFile(dir_ / "victim"));
  EXPECT_EQ(0644u, Mode(dir_ / "victim"));
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
  EXPECT_EQ((std::vector<std::string>{"dangling.ini", "link.ini", "victim"}),
            Names());
}

TEST_F(SettingsToolTest, ReportsAFailureAndLeavesWhatWasThere) {
  fs::create_directory(dir_ / "folder.ini");
  WriteFile(dir_ / "folder.ini" / "inside", "kept");
  EXPECT_EQ(1, RunTool(dir_ / "folder.ini", "host=h\n"));
  EXPECT_NE(std::string::npos, errors_.find("folder.ini")) << errors_;
  EXPECT_EQ("kept", ReadFile(dir_ / "folder.ini" / "inside"));
  EXPECT_EQ(1, RunTool(dir_ / "missing" / "quorlan.ini", "host=h\n"));
  EXPECT_NE(std::string::npos, errors_.find("missing")) << errors_;
  EXPECT_EQ((std::vector<std::string>{"folder.ini"}), Names());
}

TEST_F(SettingsToolTest, WriterReplacesTheFileWholeReadableByItsOwnerOnly) {
  fs::path file = dir_ / "quorlan.ini";
  // A second name for the old file keeps its text: the new file is another
  // file, not the old one rewritten.
  WriteFile(file, "old text that is longer than the new one\n");
  fs::permissions(file, fs::perms(0644));
  fs::create_hard_link(file, dir_ / "old.ini");

  std::string plain = "user=u\n";
  ASSERT_EQ(0, settings_write(file.c_str(), plain.data(),
                              static_cast<int32_t>(plain.size())));
  EXPECT_EQ(plain, Unscrambled(file));
  EXPECT_EQ(0600u, Mode(file));
  EXPECT_EQ("old text that is longer than the new one\n",
            ReadFile(dir_ / "old.ini"));
  EXPECT_EQ((std::vector<std::string>{"old.ini", "quorlan.ini"}), Names());

  fs::create_symlink("old.ini", dir_ / "link.ini");
  errno = 0;
  EXPECT_EQ(-1, settings_write((dir_ / "link.ini").c_str(), plain.data(),
                               static_cast<int32_t>(plain.size())));
  EXPECT_EQ(ELOOP, errno);
  EXPECT_EQ("old text that is longer than the new one\n",
            ReadFile(dir_ / "old.ini"));
}

} // namespace
