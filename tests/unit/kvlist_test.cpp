// kvlist_test.cpp - the name/value list (hash, lookup, set and append), the
// settings-line parser, whole-file reading and writing, and the XOR
// scrambling, ending with a settings file read the way start-up reads it.
#include <malloc.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fileio.h"
#include "kvlist.h"
#include "xor.h"

namespace {

// A list that is cleared and freed however the test ends.
struct ListGuard {
  kvlist *list = nullptr;
  ListGuard() { kvlist_new(&list); }
  ~ListGuard() {
    kvlist_clear(list);
    free(list);
  }
};

// One entry as text: name=value with <null> for a null field.
std::string Show(const kvlist_entry *entry) {
  return std::string(entry->name ? entry->name : "<null>") + "=" +
         (entry->value ? entry->value : "<null>");
}

std::vector<std::string> Entries(const kvlist *list) {
  std::vector<std::string> out;
  for (const kvlist_entry *e = list->head; e != nullptr; e = e->next)
    out.push_back(Show(e));
  return out;
}

// The value found for name, "<null>" for none.
std::string Found(const kvlist *list, const char *name) {
  const char *value = kvlist_get(list, name);
  return value ? value : "<null>";
}

// A fresh folder under the system's temporary folder, removed with its files.
class TempDir {
public:
  TempDir() {
    char pattern[] = "/tmp/kvlist_test.XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() {
    for (const std::string &file : files_)
      unlink(file.c_str());
    rmdir(path_.c_str());
  }
  std::string File(const char *name) {
    files_.push_back(path_ + "/" + name);
    return files_.back();
  }

private:
  std::string path_;
  std::vector<std::string> files_;
};

// The whole file through file_read_all, with its reported length.
std::pair<std::string, int32_t> ReadBack(const std::string &path) {
  int32_t length = -1;
  char *data = file_read_all(path.c_str(), &length);
  std::string text = data ? std::string(data, length) : "<null>";
  if (data) {
    EXPECT_EQ('\0', data[length]) << path << " not NUL-terminated";
  }
  free(data);
  return {text, length};
}

} // namespace

TEST(ElfHash, KnownValuesAndSignedBytes) {
  struct Case {
    const char *text;
    uint32_t hash;
  } cases[] = {
      {nullptr, 0},
      {"", 0},
      {"a", 0x61},
      {"ab", 0x672},
      // Signed bytes: C3 A9 gives 0FFFF229 where unsigned bytes give CD9.
      {"\xc3\xa9", 0x0FFFF229},
      // Long enough for the top bits to fold back in.
      {"abcdefghijklmnopqrstuvwxyz", 0x08D1E00A},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.hash, elf_hash(c.text))
        << "text " << (c.text ? c.text : "<null>");
}

TEST(ElfHash, StaysBelowTwoToTheTwentyEight) {
  std::string text;
  for (int i = 0; i < 300; i++) {
    text += static_cast<char>(0x80 + i % 128);
    EXPECT_LT(elf_hash(text.c_str()), 1u << 28) << "length " << text.size();
  }
}

TEST(SafeStrdup, CopiesOrGivesNull) {
  EXPECT_EQ(nullptr, safe_strdup(nullptr));
  const char text[] = "copy me";
  char *copy = safe_strdup(text);
  EXPECT_STREQ(text, copy);
  EXPECT_NE(text, copy);
  free(copy);
}

TEST(KvlistParse, SettingsLinesWithTheirEdgeCases) {
  struct Case {
    const char *text;
    std::vector<std::string> entries;
  } cases[] = {
      {"a=1\r\nb=2=3\n\n c = 4\nnote\n=5\nd=6",
       {"a=1", "b=2=3", " c = 4", "=5"}},
      {"x=1\r\r\n", {"x=1\r"}},
      {"x=\n", {"x="}},
      {"\r\n\n", {}},
      {"\nk=v\n", {"k=v"}},
      {"no line end=1", {}},
      {"", {}},
      {"tab\t=\tv\n", {"tab\t=\tv"}},
      {"host=h\nhost=i\n", {"host=h", "host=i"}},
  };
  for (const Case &c : cases) {
    ListGuard guard;
    kvlist_parse(guard.list, c.text);
    EXPECT_EQ(c.entries, Entries(guard.list)) << "text \"" << c.text << "\"";
  }
}

TEST(KvlistParse, LeavesTheTextAndAcceptsNulls) {
  char text[] = "a=1\r\nb=2\n";
  ListGuard guard;
  kvlist_parse(guard.list, text);
  EXPECT_STREQ("a=1\r\nb=2\n", text);
  EXPECT_STREQ("2", kvlist_get(guard.list, "b"));

  kvlist_parse(guard.list, nullptr);
  kvlist_parse(nullptr, "c=3\n");
  EXPECT_EQ(2u, Entries(guard.list).size());
}

TEST(Kvlist, NewListIsEmpty) {
  kvlist *list = reinterpret_cast<kvlist *>(0x1);
  EXPECT_EQ(kvlist_new(&list), list);
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(nullptr, list->head);
  EXPECT_EQ(nullptr, list->tail);
  free(list);
}

TEST(Kvlist, EntryHoldsCopiesAndTheHash) {
  char name[] = "user";
  kvlist_entry *entry = kvlist_entry_new(name, nullptr);
  name[0] = 'x';
  EXPECT_STREQ("user", entry->name);
  EXPECT_EQ(nullptr, entry->value);
  EXPECT_EQ(elf_hash("user"), entry->hash);
  EXPECT_EQ(nullptr, entry->next);
  free(entry->name);
  free(entry);
}

TEST(Kvlist, AppendKeepsDuplicatesAndSetChangesTheFirst) {
  ListGuard guard;
  kvlist_append(guard.list, "n", "1");
  kvlist_append(guard.list, "n", "2");
  EXPECT_STREQ("1", kvlist_get(guard.list, "n"));
  kvlist_set(guard.list, "n", "3");
  EXPECT_EQ((std::vector<std::string>{"n=3", "n=2"}), Entries(guard.list));

  kvlist_set(guard.list, "m", "4");
  EXPECT_EQ((std::vector<std::string>{"n=3", "n=2", "m=4"}),
            Entries(guard.list));
  EXPECT_EQ(guard.list->tail, guard.list->head->next->next);
}

TEST(Kvlist, NullValueHidesLaterEntriesOfTheName) {
  ListGuard guard;
  kvlist_append(guard.list, "v", "first");
  kvlist_append(guard.list, "v", "second");
  kvlist_set(guard.list, "v", nullptr);
  EXPECT_EQ((std::vector<std::string>{"v=<null>", "v=second"}),
            Entries(guard.list));
  EXPECT_EQ(nullptr, kvlist_get(guard.list, "v"));

  // A new name with a null value is appended too.
  kvlist_set(guard.list, "w", nullptr);
  EXPECT_EQ(3u, Entries(guard.list).size());
}

TEST(Kvlist, SetWithTheEntrysOwnValue) {
  ListGuard guard;
  kvlist_append(guard.list, "self", "same text");
  kvlist_set(guard.list, "self", kvlist_get(guard.list, "self"));
  EXPECT_STREQ("same text", kvlist_get(guard.list, "self"));
}

// Values set one after the other, shorter, longer, from a part of the old
// text, null and back: each reads back whole, and a later entry of the same
// name keeps its own.
TEST(Kvlist, SetAgainAndAgainKeepsEachValueWhole) {
  ListGuard guard;
  kvlist_append(guard.list, "v", "first");
  kvlist_append(guard.list, "v", "later");
  const struct {
    const char *set; // null: set null; "+N": the old text from offset N
    const char *found;
  } steps[] = {
      {"short", "short"},
      {"", ""},
      {"longer than ever", "longer than ever"},
      {"+7", "than ever"},
      {"+0", "than ever"},
      {nullptr, "<null>"},
      {"back", "back"},
  };
  for (const auto &step : steps) {
    const char *value = step.set;
    if (value != nullptr && value[0] == '+')
      value = kvlist_get(guard.list, "v") + atoi(value + 1);
    kvlist_set(guard.list, "v", value);
    EXPECT_EQ(step.found, Found(guard.list, "v"))
        << "set " << (step.set ? step.set : "<null>");
    EXPECT_STREQ("later", guard.list->head->next->value);
  }
  EXPECT_EQ(2u, Entries(guard.list).size());
}

// A long value set short again does not keep its long block: the variable
// that once held a large select holds only what it holds now.
TEST(Kvlist, AShortValueOverALongOneGivesTheLongBlockBack) {
  ListGuard guard;
  const std::string big(1 << 20, 'x');
  kvlist_set(guard.list, "v", big.c_str());
  kvlist_set(guard.list, "v", big.c_str() + 1000); // fills its block: kept
  EXPECT_EQ(big.size() - 1000, strlen(kvlist_get(guard.list, "v")));
  for (const char *value : {"short", ""}) {
    kvlist_set(guard.list, "v", value);
    EXPECT_STREQ(value, kvlist_get(guard.list, "v"));
    EXPECT_LT(malloc_usable_size(guard.list->head->value), 1024u)
        << "the old block was kept for \"" << value << "\"";
  }
}

TEST(Kvlist, NamesMatchByTextNotByHashAlone) {
  // "ab" and "bR" share the hash 672 hex.
  ASSERT_EQ(elf_hash("ab"), elf_hash("bR"));
  ListGuard guard;
  kvlist_append(guard.list, "ab", "1");
  EXPECT_EQ(nullptr, kvlist_get(guard.list, "bR"));
  kvlist_set(guard.list, "bR", "2");
  EXPECT_EQ((std::vector<std::string>{"ab=1", "bR=2"}), Entries(guard.list));
  EXPECT_EQ(nullptr, kvlist_get(guard.list, "AB"));
}

TEST(Kvlist, NullNameEntryMatchesNothing) {
  // The null name hashes like the empty one; neither finds it.
  ListGuard guard;
  kvlist_append(guard.list, nullptr, "orphan");
  EXPECT_EQ(nullptr, kvlist_get(guard.list, ""));
  kvlist_set(guard.list, "", "empty");
  EXPECT_EQ((std::vector<std::string>{"<null>=orphan", "=empty"}),
            Entries(guard.list));
  EXPECT_STREQ("empty", kvlist_get(guard.list, ""));
}

TEST(Kvlist, NullListOrNameDoesNothing) {
  ListGuard guard;
  kvlist_set(guard.list, nullptr, "x");
  EXPECT_EQ(nullptr, guard.list->head);
  kvlist_set(nullptr, "a", "x");
  kvlist_append(nullptr, "a", "x");
  kvlist_clear(nullptr);
  kvlist_print(nullptr);
  EXPECT_EQ(nullptr, kvlist_get(nullptr, "a"));
  kvlist_append(guard.list, "a", "x");
  EXPECT_EQ(nullptr, kvlist_get(guard.list, nullptr));
}

TEST(Kvlist, ClearEmptiesAndTheListFillsAgain) {
  ListGuard guard;
  kvlist_append(guard.list, "a", "1");
  kvlist_append(guard.list, "b", "2");
  kvlist_clear(guard.list);
  EXPECT_EQ(nullptr, guard.list->head);
  EXPECT_EQ(nullptr, guard.list->tail);
  EXPECT_EQ(nullptr, kvlist_get(guard.list, "a"));
  kvlist_append(guard.list, "c", "3");
  EXPECT_EQ(guard.list->head, guard.list->tail);
  EXPECT_STREQ("3", kvlist_get(guard.list, "c"));
}

TEST(Kvlist, PrintShowsEntriesWithBothTexts) {
  ListGuard guard;
  kvlist_append(guard.list, "a", "1");
  kvlist_append(guard.list, nullptr, "2");
  kvlist_append(guard.list, "c", nullptr);
  kvlist_append(guard.list, "d", "");
  testing::internal::CaptureStdout();
  kvlist_print(guard.list);
  EXPECT_EQ("name=a value=1\nname=d value=\n",
            testing::internal::GetCapturedStdout());
}

// Names that all share one ELF hash: three-character names whose hash,
// c1 * 256 + c2 * 16 + c3, is the same.
std::vector<std::string> NamesOfOneHash(size_t wanted) {
  std::vector<std::string> names;
  const uint32_t target = elf_hash("mid");
  for (char a = '!'; a <= '~' && names.size() < wanted; a++)
    for (char b = '!'; b <= '~' && names.size() < wanted; b++) {
      int c = static_cast<int>(target) - a * 256 - b * 16;
      if (c >= '!' && c <= '~')
        names.push_back(std::string{a, b, static_cast<char>(c)});
    }
  return names;
}

// The list's meaning as a walk from the head would give it, kept beside
// the real list: first match wins, set changes the first match or appends,
// a null name is appended but never found.
class ReferenceList {
public:
  void Append(const char *name, const char *value) {
    if (name != nullptr)
      first_.emplace(name, entries_.size()); // no change when known
    entries_.push_back({Text(name), Text(value)});
  }
  void Set(const char *name, const char *value) {
    auto found = first_.find(name);
    if (found == first_.end())
      Append(name, value);
    else
      entries_[found->second].second = Text(value);
  }
  std::string Get(const char *name) const {
    auto found = first_.find(name);
    return found == first_.end() ? "<null>" : entries_[found->second].second;
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (const auto &entry : entries_)
      out.push_back(entry.first + "=" + entry.second);
    return out;
  }

private:
  static std::string Text(const char *text) { return text ? text : "<null>"; }
  std::vector<std::pair<std::string, std::string>> entries_;
  std::unordered_map<std::string, size_t> first_;
};

TEST(KvlistIndex, LongListsKeepTheMeaningOfAWalkFromTheHead) {
  // Names repeat, share hashes, are null or empty; values are null at
  // times. Every lookup is checked against the walk, at every length from
  // a few entries to tens of thousands, and again after the list is
  // cleared and filled anew.
  std::vector<std::string> pool = NamesOfOneHash(30);
  ASSERT_EQ(30u, pool.size());
  for (int i = 0; i < 6000; i++)
    pool.push_back("v" + std::to_string(i));
  pool.push_back("");
  std::mt19937 random(101);
  ListGuard guard;
  for (int round = 0; round < 2; round++) {
    ReferenceList reference;
    for (int step = 0; step < 40000; step++) {
      const std::string &pick = pool[random() % pool.size()];
      const char *name = random() % 50 == 0 ? nullptr : pick.c_str();
      std::string text = std::to_string(step);
      const char *value = random() % 20 == 0 ? nullptr : text.c_str();
      switch (random() % 3) {
      case 0:
        kvlist_append(guard.list, name, value);
        reference.Append(name, value);
        break;
      case 1:
        kvlist_set(guard.list, name, value);
        if (name != nullptr)
          reference.Set(name, value);
        break;
      default:
        if (name != nullptr) {
          ASSERT_EQ(reference.Get(name), Found(guard.list, name))
              << "name \"" << name << "\" at step " << step;
        }
      }
    }
    EXPECT_EQ(reference.Entries(), Entries(guard.list)) << "round " << round;
    for (const std::string &name : pool)
      ASSERT_EQ(reference.Get(name.c_str()), Found(guard.list, name.c_str()))
          << "name \"" << name << "\"";
    kvlist_clear(guard.list);
    EXPECT_EQ(nullptr, guard.list->head);
    EXPECT_EQ(nullptr, guard.list->tail);
    for (const std::string &name : pool)
      ASSERT_EQ(nullptr, kvlist_get(guard.list, name.c_str())) << name;
  }
}

TEST(KvlistIndex, FirstOfManyEntriesOfANameWinsAtAnyLength) {
  // A hundred thousand names, each appended twice in two passes: the first
  // pass's value is found, set changes only it, and new names go last.
  const int count = 100000;
  std::vector<std::string> names;
  for (int i = 0; i < count; i++)
    names.push_back("name" + std::to_string(i));
  ListGuard guard;
  for (const char *pass : {"first", "second"})
    for (const std::string &name : names)
      kvlist_append(guard.list, name.c_str(), pass);
  for (int i = 0; i < count; i += 7)
    ASSERT_STREQ("first", kvlist_get(guard.list, names[i].c_str())) << i;
  for (int i = 0; i < count; i += 2)
    kvlist_set(guard.list, names[i].c_str(), "set");
  kvlist_set(guard.list, "fresh", "new");

  const kvlist_entry *e = guard.list->head;
  for (int pass = 0; pass < 2; pass++)
    for (int i = 0; i < count; i++, e = e->next) {
      ASSERT_NE(nullptr, e);
      ASSERT_EQ(names[i], e->name);
      ASSERT_STREQ(pass == 0 ? (i % 2 == 0 ? "set" : "first") : "second",
                   e->value)
          << names[i] << " in pass " << pass;
    }
  ASSERT_NE(nullptr, e);
  EXPECT_STREQ("fresh", e->name);
  EXPECT_EQ(guard.list->tail, e);
  EXPECT_EQ(nullptr, kvlist_get(guard.list, "name100000"));
}

// The processor time that work takes, the least of three runs: what other
// processes on the machine do adds to none of them.
template <class Work> double LeastCpuSeconds(Work work) {
  double least = 0;
  for (int run = 0; run < 3; run++) {
    timespec start, end;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    double seconds =
        (end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) * 1e-9;
    least = run == 0 ? seconds : std::min(least, seconds);
  }
  return least;
}

TEST(KvlistIndex, ListsWhoseFirstNamesAreNullAreIndexedToo) {
  // Controls without a name put null names into the value list, first of
  // all when the form's first control has none. Such a list, and one of
  // null names only, must find its names as a walk would, and as fast as a
  // list whose first entry is named.
  const int count = 20000;
  std::vector<std::string> names;
  for (int i = 0; i < count; i++)
    names.push_back("name" + std::to_string(i));
  ListGuard leadingNull, leadingNamed, nullOnly;
  kvlist_append(leadingNull.list, nullptr, "no name");
  kvlist_append(leadingNull.list, nullptr, nullptr);
  kvlist_append(leadingNamed.list, "named", "first");
  for (const std::string &name : names) {
    kvlist_append(leadingNull.list, name.c_str(), name.c_str());
    kvlist_append(leadingNamed.list, name.c_str(), name.c_str());
    kvlist_append(nullOnly.list, nullptr, name.c_str());
  }
  for (int i = 0; i < count; i += 97)
    ASSERT_STREQ(names[i].c_str(),
                 kvlist_get(leadingNull.list, names[i].c_str()));
  EXPECT_EQ(nullptr, kvlist_get(leadingNull.list, ""));
  EXPECT_EQ(nullptr, kvlist_get(nullOnly.list, "name1"));
  kvlist_set(nullOnly.list, "name1", "set");
  EXPECT_STREQ("set", kvlist_get(nullOnly.list, "name1"));
  std::vector<std::string> entries = Entries(leadingNull.list);
  entries.resize(3);
  EXPECT_EQ(std::vector<std::string>(
                {"<null>=no name", "<null>=<null>", "name0=name0"}),
            entries);

  // The last names, where a walk from the head costs most, looked up five
  // times over in each list. A walk makes each lookup in the list that
  // leads with null names some thousand times dearer; an index keeps the
  // two alike.
  const int sought = 2000, rounds = 5;
  long found = 0;
  auto lookUp = [&](const ListGuard &guard) {
    for (int round = 0; round < rounds; round++)
      for (int i = count - sought; i < count; i++)
        found += kvlist_get(guard.list, names[i].c_str()) != nullptr;
  };
  double withNull = LeastCpuSeconds([&] { lookUp(leadingNull); });
  double withName = LeastCpuSeconds([&] { lookUp(leadingNamed); });
  EXPECT_EQ(3L * 2 * rounds * sought, found);
  const double lookups = rounds * sought;
  EXPECT_LT(withNull, 10 * withName)
      << "a lookup takes " << withNull / lookups * 1e9 << " ns after null "
      << "names against " << withName / lookups * 1e9 << " ns after a name";
}

TEST(Xor, RoundTripGivesTheDataBackByteForByte) {
  std::string data;
  for (int i = 0; i < 300; i++)
    data += static_cast<char>(i * 37);
  for (const char *key : {"k", "key", "8charKey", "a key longer than it all"}) {
    int32_t length = static_cast<int32_t>(data.size());
    char *scrambled = xor_unscramble(length, data.data(), key);
    ASSERT_NE(nullptr, scrambled);
    EXPECT_EQ('\0', scrambled[length]);
    EXPECT_NE(data, std::string(scrambled, length)) << "key " << key;
    char *back = xor_unscramble(length, scrambled, key);
    EXPECT_EQ(data, std::string(back, length)) << "key " << key;
    EXPECT_EQ('\0', back[length]);
    free(scrambled);
    free(back);
  }
}

TEST(Xor, KeyRepeatsFromItsFirstCharacter) {
  const char data[] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
  char *out = xor_unscramble(6, data, "ab");
  EXPECT_EQ(std::string("ababac"), std::string(out, 6));
  free(out);

  // A data byte equal to its key byte becomes NUL and ends the text there.
  out = xor_unscramble(3, "xbz", "abc");
  EXPECT_EQ(std::string("\x19\0\x19", 3), std::string(out, 3));
  EXPECT_EQ(1u, strlen(out));
  free(out);
}

TEST(Xor, RefusesEmptyOrNullInput) {
  EXPECT_EQ(nullptr, xor_unscramble(0, "data", "key"));
  EXPECT_EQ(nullptr, xor_unscramble(-1, "data", "key"));
  EXPECT_EQ(nullptr, xor_unscramble(4, "data", ""));
  EXPECT_EQ(nullptr, xor_unscramble(4, nullptr, "key"));
  EXPECT_EQ(nullptr, xor_unscramble(4, "data", nullptr));
}

TEST(FileIo, WriteThenReadTheSameBytes) {
  TempDir dir;
  std::string path = dir.File("data.bin");
  const char data[] = "line\r\n\0binary\xff";
  int32_t length = sizeof data - 1;
  file_write_all(path.c_str(), data, length);
  EXPECT_EQ(std::make_pair(std::string(data, length), length), ReadBack(path));

  // Writing again empties the file first.
  file_write_all(path.c_str(), "ab", 2);
  EXPECT_EQ(std::make_pair(std::string("ab"), 2), ReadBack(path));
}

TEST(FileIo, MissingAndEmptyFiles) {
  TempDir dir;
  std::string missing = dir.File("missing");
  EXPECT_EQ(std::make_pair(std::string("<null>"), 0), ReadBack(missing));

  std::string empty = dir.File("empty");
  file_write_all(empty.c_str(), "", 0);
  EXPECT_EQ(std::make_pair(std::string(), 0), ReadBack(empty));
}

TEST(FileIo, OnlyRegularFilesAreRead) {
  TempDir dir;
  std::string fifo = dir.File("fifo");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  // A FIFO without a writer used to block the open for ever: the alarm
  // ends the test program if that comes back.
  alarm(10);
  EXPECT_EQ(std::make_pair(std::string("<null>"), 0), ReadBack(fifo));
  FILE *stream = file_open_regular(fifo.c_str());
  EXPECT_EQ(nullptr, stream);
  if (stream != nullptr)
    fclose(stream);
  alarm(0);

  std::string folder = dir.File("folder");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  EXPECT_EQ(std::make_pair(std::string("<null>"), 0), ReadBack(folder));
  EXPECT_EQ(std::make_pair(std::string("<null>"), 0), ReadBack("/dev/null"));
  rmdir(folder.c_str());
}

TEST(FileIo, WriteWithNullDataOrUnopenablePathDoesNothing) {
  TempDir dir;
  std::string path = dir.File("never");
  file_write_all(path.c_str(), nullptr, 5);
  struct stat info;
  EXPECT_NE(0, stat(path.c_str(), &info)) << "file made for null data";
  file_write_all((path + "/no/such/folder").c_str(), "x", 1);
}

TEST(SettingsText, ScrambledFileReadsBackAsSettings) {
  // Written and read the way start-up does it: scramble, write; read,
  // unscramble, parse.
  const char *key = "Qz7#kL2w";
  const char plain[] = "host=127.0.0.1\r\nuser=kestrum\npasswd=p=w\r\n"
                       "db=main\nport=3306\n";
  int32_t length = sizeof plain - 1;
  TempDir dir;
  std::string path = dir.File("quorlan.ini");
  char *scrambled = xor_unscramble(length, plain, key);
  file_write_all(path.c_str(), scrambled, length);
  free(scrambled);

  int32_t read = 0;
  char *raw = file_read_all(path.c_str(), &read);
  ASSERT_EQ(length, read);
  char *text = xor_unscramble(read, raw, key);
  free(raw);
  ListGuard guard;
  kvlist_parse(guard.list, text);
  free(text);
  EXPECT_EQ((std::vector<std::string>{"host=127.0.0.1", "user=kestrum",
                                      "passwd=p=w", "db=main", "port=3306"}),
            Entries(guard.list));
}
