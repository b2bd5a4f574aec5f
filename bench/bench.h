// bench.h - what the benchmark files share: the main frame running on the
// private server, texts of a given size, the page-fault counter, and the
// names under which results are paired with the raw work they stand for.
#ifndef KESTRUM_BENCH_H
#define KESTRUM_BENCH_H

#include <stddef.h>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

class KestrumFrame;

// The frame that the benchmark program started on its own database.
KestrumFrame *BenchFrame();
// The database that frame works on.
const std::string &BenchDatabase();

// Registers fn under name, timed by the wall clock in milliseconds: for
// work that waits for the server or the display.
benchmark::internal::Benchmark *RegisterTimed(const char *name,
                                              void (*fn)(benchmark::State &));
// Registers fn under name, timed by the processor time of its thread in
// milliseconds: for work of the processor alone, which other processes on
// the machine then slow down no more than they take turns with it.
benchmark::internal::Benchmark *RegisterCpu(const char *name,
                                            void (*fn)(benchmark::State &));

// unit repeated and cut to exactly size bytes.
std::string Repeated(const std::string &unit, size_t size);

// The text sizes at which time per byte is measured: 1 KB, 64 KB, 1 MB and
// 16 MB.
enum : long {
  kSmallText = 1L << 10,
  kShortText = 64L << 10,
  kMediumText = 1L << 20,
  kLargeText = 16L << 20
};

// Registers fn at the text sizes.
benchmark::internal::Benchmark *
AtTextSizes(benchmark::internal::Benchmark *benchmark);

// The minor page faults of the process so far.
long MinorFaults();

// While it lives, counts the minor page faults of the process and reports
// them as the counter "faults", per iteration: a heap that gives memory
// back to the system and takes it again shows there.
class FaultCounter {
public:
  explicit FaultCounter(benchmark::State &state);
  ~FaultCounter();
  FaultCounter(const FaultCounter &) = delete;
  FaultCounter &operator=(const FaultCounter &) = delete;

private:
  benchmark::State &state_;
  long start_;
};

// Hands back what the heap keeps free from the benchmarks that ran before,
// so that none leaves the next one its scattered free blocks to fill.
void ForgetEarlierHeap();

// Starts from a heap with nothing left over from earlier benchmarks and
// runs work once untimed, so that each repetition starts from the heap that
// its own work leaves, whatever ran before it; then times work once per
// iteration and counts the page faults of those runs.
template <class Work> void TimeSteadily(benchmark::State &state, Work work) {
  ForgetEarlierHeap();
  work();
  FaultCounter faults(state);
  for (auto _ : state)
    work();
}

// Bytes the C heap holds in use now, mapped blocks included.
double HeapInUse();

// The console reporter that prints each median with the range of its
// repetitions, and every figure at the end (bench_report.cpp).
std::unique_ptr<benchmark::BenchmarkReporter> NewFigureReporter();

#endif
