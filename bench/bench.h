// bench.h - what the benchmark files share: the main frame running on the
// private server, texts of a given size, and the names under which results
// are paired with the raw work they stand for.
#ifndef KESTRUM_BENCH_H
#define KESTRUM_BENCH_H

#include <stddef.h>

#include <string>

#include <benchmark/benchmark.h>

class KestrumFrame;

// The frame that the benchmark program started on its own database.
KestrumFrame *BenchFrame();
// The database that frame works on.
const std::string &BenchDatabase();

// Registers fn under name, timed by the wall clock in milliseconds.
benchmark::internal::Benchmark *RegisterTimed(const char *name,
                                              void (*fn)(benchmark::State &));

// unit repeated and cut to exactly size bytes.
std::string Repeated(const std::string &unit, size_t size);

// The text sizes at which time per byte is measured: 1 KB, 1 MB, 16 MB.
enum : long {
  kSmallText = 1L << 10,
  kMediumText = 1L << 20,
  kLargeText = 16L << 20
};

#endif
