// settings_tool_test.cpp - the settings tool kestrum-settings and the writer
// beneath it: a file the program reads, put in place whole, only over a
// regular file or a new name (never a link, folder, FIFO, socket or device),
// and the old file untouched when writing fails. The tool runs from a path
// with a blank and a quote, and writes to one.
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio.h"
#include "kvlist.h"
#include "run_program.h"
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
    char pattern[] = "/tmp/kestrum settings 'test'.XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    base_ = pattern;
    // The tool runs from a folder whose name a shell would split.
    fs::create_directory(base_ / "the tool's copy");
    tool_ = base_ / "the tool's copy" / "kestrum-settings";
    fs::copy_file(KESTRUM_SETTINGS_TOOL, tool_);
    dir_ = base_ / "the files";
    fs::create_directory(dir_);
  }
  void TearDown() override { fs::remove_all(base_); }

  // Runs the tool on target with input on its standard input; returns its
  // exit code and keeps what it wrote on standard error in errors_.
  int RunTool(const fs::path &target, const std::string &input) {
    WriteFile(base_ / "input", input);
    int status =
        RunProgram({tool_, target}, {base_ / "input", "", base_ / "errors"});
    errors_ = ReadFile(base_ / "errors");
    return status;
  }

  // The names in the folder, to see that no temporary file is left.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path base_;
  fs::path tool_;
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

// Makes a socket file at path, as a server that listens there leaves one.
bool MakeSocket(const fs::path &path) {
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  if (path.string().size() >= sizeof address.sun_path)
    return false;
  strcpy(address.sun_path, path.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  bool made = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address),
                              sizeof address) == 0;
  if (fd >= 0)
    close(fd);
  return made;
}

// Everything but a regular file or a new name is refused and left as it was:
// no file takes its place, none is left beside it, and the tool says what
// is there. A device node is never opened either: opening one may act on
// the device.
TEST_F(SettingsToolTest, RefusesAnythingButARegularFileAndLeavesIt) {
  struct Case {
    const char *name;
    unsigned type;
    const char *said;
    std::function<bool(const fs::path &)> make;
  } cases[] = {
      {"folder.ini", S_IFDIR, "is a folder",
       [](const fs::path &path) {
         fs::create_directory(path);
         WriteFile(path / "inside", "kept");
         return true;
       }},
      {"fifo.ini", S_IFIFO, "is a FIFO",
       [](const fs::path &path) { return mkfifo(path.c_str(), 0600) == 0; }},
      {"socket.ini", S_IFSOCK, "is a socket", MakeSocket},
      // The numbers of /dev/null; making a device node needs root.
      {"device.ini", S_IFCHR, "is a device",
       [](const fs::path &path) {
         return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
       }},
  };
  std::vector<std::string> made;
  for (const Case &c : cases) {
    fs::path path = dir_ / c.name;
    if (!c.make(path)) {
      std::cout << "(" << c.name << " cannot be made here: " << strerror(errno)
                << ")\n";
      continue;
    }
    made.push_back(c.name);
    EXPECT_EQ(1, RunTool(path, "host=h\n")) << c.name;
    EXPECT_NE(std::string::npos, errors_.find(std::string(c.name) + " " +
                                              c.said + ", not a regular file"))
        << errors_;
    std::string plain = "host=h\n";
    EXPECT_EQ(static_cast<int>(c.type),
              settings_write(path.c_str(), plain.data(),
                             static_cast<int32_t>(plain.size())))
        << c.name;
    struct stat st;
    ASSERT_EQ(0, lstat(path.c_str(), &st)) << c.name;
    EXPECT_EQ(c.type, st.st_mode & S_IFMT) << c.name;
    if (c.type == S_IFCHR) {
      EXPECT_EQ(makedev(1, 3), st.st_rdev);
    }
  }
  EXPECT_EQ("kept", ReadFile(dir_ / "folder.ini" / "inside"));
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, Names());
}

TEST_F(SettingsToolTest, ReportsAFailureAndWritesNothing) {
  EXPECT_EQ(1, RunTool(dir_ / "missing" / "quorlan.ini", "host=h\n"));
  EXPECT_NE(std::string::npos,
            errors_.find("missing/quorlan.ini: No such file or directory"))
      << errors_;
  EXPECT_TRUE(Names().empty());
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
  EXPECT_EQ(static_cast<int>(S_IFLNK),
            settings_write((dir_ / "link.ini").c_str(), plain.data(),
                           static_cast<int32_t>(plain.size())));
  EXPECT_EQ("old text that is longer than the new one\n",
            ReadFile(dir_ / "old.ini"));
}

} // namespace
