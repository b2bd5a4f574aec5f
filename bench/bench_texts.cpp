// bench_texts.cpp - the digest beside OpenSSL's; the text builders and
// splitters at four sizes from 1 KB to 16 MB, whose time per byte should
// not grow, the splitters beside their layout built raw; and variables set
// by the thousand, whose time per name should not grow.
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "autoui.h"
#include "bench.h"
#include "config_rows.h"
#include "kestrum_frame.h"
#include "kvlist.h"
#include "md5.h"
#include "strlist.h"
#include "testdb.h"

namespace {

const size_t kDigestBytes = 64u << 20;

const std::vector<unsigned char> &DigestInput() {
  static const std::vector<unsigned char> data = [] {
    std::vector<unsigned char> bytes(kDigestBytes);
    std::mt19937 random(1321);
    for (unsigned char &byte : bytes)
      byte = static_cast<unsigned char>(random());
    return bytes;
  }();
  return data;
}

std::string OurDigest(const std::vector<unsigned char> &data) {
  md5_context context;
  unsigned char digest[16];
  md5_init(&context);
  md5_update(&context, data.data(), static_cast<int32_t>(data.size()));
  md5_final(&context, digest);
  return std::string(reinterpret_cast<char *>(digest), 16);
}

std::string OpensslDigest(const std::vector<unsigned char> &data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
  return std::string(reinterpret_cast<char *>(digest), length);
}

void DigestOpenssl(benchmark::State &state) {
  const std::vector<unsigned char> &data = DigestInput();
  for (auto _ : state)
    benchmark::DoNotOptimize(OpensslDigest(data));
  state.SetBytesProcessed(state.iterations() * data.size());
}

void DigestKestrum(benchmark::State &state) {
  const std::vector<unsigned char> &data = DigestInput();
  if (OurDigest(data) != OpensslDigest(data))
    state.SkipWithError("the digests differ");
  for (auto _ : state)
    benchmark::DoNotOptimize(OurDigest(data));
  state.SetBytesProcessed(state.iterations() * data.size());
}

// Three parameters put into statements of size bytes, as they are (type 1)
// or escaped for SQL in the session's character set (type 0), as a "Data"
// step fills its statement.
template <int type> void FillTemplate(benchmark::State &state) {
  AutoUI *ui = BenchFrame()->m_autoUI;
  std::string tmpl = Repeated(
      "UPDATE people SET name='#1', city='#2' WHERE id=#3;\n", state.range(0));
  const char *literal[] = {"Ada Lovelace", "London", "1815"};
  const char *quoted[] = {"Ada O'Hara", "King's \"Lynn\"", "18\\15"};
  const char *const *params = type == 1 ? literal : quoted;
  for (auto _ : state) {
    char *text = ui->FillTemplate(3, params, tmpl.c_str(), type);
    benchmark::DoNotOptimize(text);
    free(text);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Script lines with an include line among every sixteen, each of which
// fetches its row from the server, as a script that a control runs is
// expanded. The function may write into its input, so each run gets a
// fresh copy, made outside the time measured.
void ExpandIncludesText(benchmark::State &state) {
  static bool stored = false;
  if (!stored) {
    PutConfigRow(BenchDatabase(), "shared_part",
                 "<Data><Set to=\"@shared\" from=\"1\" type=\"1\"/></Data>");
    stored = true;
  }
  // The unit is 1 KB long, so that every size holds whole units and as
  // many include lines per byte as every other.
  std::string unit;
  for (int i = 0; i < 15; i++)
    unit += "  <Data><Set to=\"@line\" from=\"" + std::to_string(i) +
            "\" type=\"1\"/></Data>\r\n";
  unit += "  #shared_part\r\n";
  const size_t comment = strlen("<!---->\r\n");
  unit.insert(0, "<!--" + std::string(kSmallText - unit.size() - comment, ' ') +
                     "-->\r\n");
  std::string text = Repeated(unit, state.range(0));
  std::string work = text;
  SqlHandle db = BenchFrame()->m_db;
  {
    char *expanded = ExpandIncludes(db, &work[0]);
    bool fetched =
        expanded != nullptr && strstr(expanded, "@shared") != nullptr;
    free(expanded);
    if (!fetched && text.find("#shared_part\r\n") != std::string::npos) {
      state.SkipWithError("the include rows were not fetched");
      return;
    }
  }
  for (auto _ : state) {
    memcpy(&work[0], text.data(), text.size());
    auto start = std::chrono::steady_clock::now();
    char *expanded = ExpandIncludes(db, &work[0]);
    benchmark::DoNotOptimize(expanded);
    free(expanded);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

const char kWords[] = "alpha beta gamma delta ";

void SplitWords(benchmark::State &state) {
  std::string text = Repeated(kWords, state.range(0));
  TimeSteadily(state, [&] {
    strlist *list = nullptr;
    int32_t count = 0;
    char **tokens = strlist_split(&list, text.c_str(), ' ', '\r', &count);
    benchmark::DoNotOptimize(tokens);
    free(tokens);
    strlist_free(&list);
  });
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The splitter's layout built raw: a node and a text block per token, and
// an array of pointers to the texts, freed in the same order.
struct RawNode {
  RawNode *next;
  char *text;
  int32_t length;
};

RawNode *RawSplit(const char *text, size_t *count) {
  RawNode *head = nullptr, **link = &head;
  *count = 0;
  for (const char *p = text; *p != '\0';) {
    size_t length = strcspn(p, " ");
    if (length > 0) {
      RawNode *node = static_cast<RawNode *>(malloc(sizeof(RawNode)));
      node->text = strndup(p, length);
      node->length = static_cast<int32_t>(length);
      node->next = nullptr;
      *link = node;
      link = &node->next;
      ++*count;
    }
    p += length + (p[length] != '\0');
  }
  return head;
}

void SplitWordsRaw(benchmark::State &state) {
  std::string text = Repeated(kWords, state.range(0));
  TimeSteadily(state, [&] {
    size_t count = 0;
    RawNode *head = RawSplit(text.c_str(), &count);
    char **tokens = static_cast<char **>(malloc(count * sizeof(char *)));
    size_t i = 0;
    for (RawNode *node = head; node != nullptr; node = node->next)
      tokens[i++] = node->text;
    benchmark::DoNotOptimize(tokens);
    free(tokens);
    while (head != nullptr) {
      RawNode *next = head->next;
      free(head->text);
      free(head);
      head = next;
    }
  });
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

const char kSettingsLine[] = "name17=value of seventeen\n";

void ParseSettings(benchmark::State &state) {
  std::string text = Repeated(kSettingsLine, state.range(0));
  TimeSteadily(state, [&] {
    kvlist *list = nullptr;
    kvlist_new(&list);
    kvlist_parse(list, text.c_str());
    benchmark::DoNotOptimize(list->head);
    kvlist_clear(list);
    free(list);
  });
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The settings parser's layout built raw: per line an entry with the hash
// of its name and copies of name and value, linked in order.
struct RawEntry {
  RawEntry *next;
  uint32_t hash;
  char *name;
  char *value;
};

void ParseSettingsRaw(benchmark::State &state) {
  std::string text = Repeated(kSettingsLine, state.range(0));
  TimeSteadily(state, [&] {
    RawEntry *head = nullptr, **link = &head;
    for (const char *line = text.c_str(), *lf; (lf = strchr(line, '\n'));
         line = lf + 1) {
      const char *equals =
          static_cast<const char *>(memchr(line, '=', lf - line));
      if (equals == nullptr)
        continue;
      RawEntry *entry = static_cast<RawEntry *>(malloc(sizeof(RawEntry)));
      entry->name = strndup(line, equals - line);
      entry->value = strndup(equals + 1, lf - equals - 1);
      entry->hash = elf_hash(entry->name);
      entry->next = nullptr;
      *link = entry;
      link = &entry->next;
    }
    benchmark::DoNotOptimize(head);
    while (head != nullptr) {
      RawEntry *next = head->next;
      free(head->name);
      free(head->value);
      free(head);
      head = next;
    }
  });
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Names "@v0" onwards, as scripts set them.
std::vector<std::string> VariableNames(long count) {
  std::vector<std::string> names;
  for (long i = 0; i < count; i++)
    names.push_back("@v" + std::to_string(i));
  return names;
}

// Sets that many distinct variables, reads each back, and empties the
// scope again.
void SetVariables(benchmark::State &state) {
  AutoUI *ui = BenchFrame()->m_autoUI;
  std::vector<std::string> names = VariableNames(state.range(0));
  TimeSteadily(state, [&] {
    for (const std::string &name : names)
      ui->SetVar(name.c_str(), "a value", 1);
    for (const std::string &name : names)
      benchmark::DoNotOptimize(ui->GetVar(name.c_str()));
    kvlist_clear(ui->m_atVars);
  });
}

// The same names and values in the standard library's hash map.
void SetVariablesRaw(benchmark::State &state) {
  std::vector<std::string> names = VariableNames(state.range(0));
  std::unordered_map<std::string, std::string> scope;
  TimeSteadily(state, [&] {
    for (const std::string &name : names)
      scope[name.c_str() + 1] = "a value";
    for (const std::string &name : names)
      benchmark::DoNotOptimize(scope.find(name.c_str() + 1));
    scope.clear();
  });
}

// Registers fn at the text sizes, timed by the processor time of its
// thread; each run's time is per text.
benchmark::internal::Benchmark *Sized(const char *name,
                                      void (*fn)(benchmark::State &)) {
  return AtTextSizes(benchmark::RegisterBenchmark(name, fn));
}

// Registers fn at the numbers of variables measured, timed by the
// processor time of its thread.
void Counted(const char *name, void (*fn)(benchmark::State &)) {
  benchmark::RegisterBenchmark(name, fn)
      ->Arg(2000)
      ->Arg(10000)
      ->Arg(40000)
      ->Arg(100000)
      ->Unit(benchmark::kMicrosecond);
}

} // namespace

void RegisterTextBenchmarks() {
  RegisterCpu("md5/openssl", DigestOpenssl);
  RegisterCpu("md5/kestrum", DigestKestrum);
  Sized("FillTemplate/literal", FillTemplate<1>);
  Sized("FillTemplate/escaped", FillTemplate<0>);
  // Each include line waits for the server: timed by the wall clock.
  Sized("ExpandIncludes", ExpandIncludesText)->UseManualTime();
  Sized("strlist_split/kestrum", SplitWords);
  Sized("strlist_split/raw", SplitWordsRaw);
  Sized("kvlist_parse/kestrum", ParseSettings);
  Sized("kvlist_parse/raw", ParseSettingsRaw);
  Counted("Variables/kestrum", SetVariables);
  Counted("Variables/raw", SetVariablesRaw);
}
