// bench_texts.cpp - the digest beside OpenSSL's, and the text builders and
// splitters at 1 KB, 1 MB and 16 MB, whose time per byte should not grow.
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <random>
#include <string>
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

// Literal insertion of three parameters into statements of size bytes.
void FillTemplateLiteral(benchmark::State &state) {
  AutoUI *ui = BenchFrame()->m_autoUI;
  std::string tmpl = Repeated(
      "UPDATE people SET name='#1', city='#2' WHERE id=#3;\n", state.range(0));
  const char *params[] = {"Ada Lovelace", "London", "1815"};
  for (auto _ : state) {
    char *text = ui->FillTemplate(3, params, tmpl.c_str(), 1);
    benchmark::DoNotOptimize(text);
    free(text);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Script lines with an include line among every sixteen. The lines are
// looked up without a connection, so they expand to nothing: a server round
// trip per line would hide the text building measured here. The function
// may write into its input, so each run gets a fresh copy, made outside the
// time measured.
void ExpandIncludesText(benchmark::State &state) {
  std::string unit;
  for (int i = 0; i < 15; i++)
    unit += "  <Data><Set to=\"@line\" from=\"" + std::to_string(i) +
            "\" type=\"1\"/></Data>\r\n";
  unit += "  #shared_part\r\n";
  std::string text = Repeated(unit, state.range(0));
  std::string work = text;
  for (auto _ : state) {
    memcpy(&work[0], text.data(), text.size());
    auto start = std::chrono::steady_clock::now();
    char *expanded = ExpandIncludes(0, &work[0]);
    benchmark::DoNotOptimize(expanded);
    free(expanded);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void SplitWords(benchmark::State &state) {
  std::string text = Repeated("alpha beta gamma delta ", state.range(0));
  for (auto _ : state) {
    strlist *list = nullptr;
    int32_t count = 0;
    char **tokens = strlist_split(&list, text.c_str(), ' ', '\r', &count);
    benchmark::DoNotOptimize(tokens);
    free(tokens);
    strlist_free(&list);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void ParseSettings(benchmark::State &state) {
  std::string text = Repeated("name17=value of seventeen\n", state.range(0));
  for (auto _ : state) {
    kvlist *list = nullptr;
    kvlist_new(&list);
    kvlist_parse(list, text.c_str());
    benchmark::DoNotOptimize(list->head);
    kvlist_clear(list);
    free(list);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Registers fn at the three text sizes; each run's time is per text.
benchmark::internal::Benchmark *Sized(const char *name,
                                      void (*fn)(benchmark::State &)) {
  return benchmark::RegisterBenchmark(name, fn)
      ->Arg(kSmallText)
      ->Arg(kMediumText)
      ->Arg(kLargeText);
}

} // namespace

void RegisterTextBenchmarks() {
  RegisterTimed("md5/openssl", DigestOpenssl);
  RegisterTimed("md5/kestrum", DigestKestrum);
  Sized("FillTemplate", FillTemplateLiteral)->UseRealTime();
  Sized("ExpandIncludes", ExpandIncludesText)->UseManualTime();
  Sized("strlist_split", SplitWords)->UseRealTime();
  Sized("kvlist_parse", ParseSettings)->UseRealTime();
}
