// bench_main.cpp - main() of the benchmark: starts the toolkit and the main
// frame on a fresh database of the private server and runs the benchmarks
// in shuffled repetitions; also the helpers that the benchmark files share.
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>

#include "autoui.h"
#include "bench.h"
#include "kestrum_frame.h"
#include "testdb.h"

void RegisterTextBenchmarks();
void RegisterWindowBenchmarks();
void RegisterFormBenchmarks();

namespace {

class BenchApp : public wxApp {
public:
  bool OnInit() override { return true; }
};

// A box would wait for a click that never comes: answer it and say so.
class BoxAnswerer : public wxModalDialogHook {
protected:
  int Enter(wxDialog *dialog) override {
    fprintf(stderr, "bench: a box was shown: %s\n",
            dialog->GetTitle().utf8_string().c_str());
    return wxID_OK;
  }
  void Exit(wxDialog *) override {}
};

// An assertion means a call the toolkit refused; figures after it would
// measure something else.
void StopOnAssert(const wxString &file, int line, const wxString &,
                  const wxString &cond, const wxString &msg) {
  fprintf(stderr, "bench: wx assertion at %s:%d: %s %s\n",
          file.utf8_string().c_str(), line, cond.utf8_string().c_str(),
          msg.utf8_string().c_str());
  exit(2);
}

void Pump() {
  for (int i = 0; i < 10; i++) {
    wxTheApp->ProcessPendingEvents();
    wxYield();
  }
}

KestrumFrame *frame = nullptr;
std::string database;

// Makes the database, the settings file and the frame; false when the
// frame could not connect.
bool StartFrame() {
  database = NewDatabase("bench");
  CreateConfigTable(database);
  WriteSettingsFile("quorlan.ini", SettingsText(database));
  frame = new KestrumFrame(nullptr, wxEmptyString);
  frame->SetSize(900, 700);
  frame->Show(true);
  Pump();
  return frame->m_autoUI != nullptr;
}

// Unless the command line says otherwise, every benchmark runs six times,
// its repetitions shuffled among those of all others, so that no figure
// depends on what ran before it.
std::vector<char *> WithDefaults(int argc, char **argv) {
  static char repetitions[] = "--benchmark_repetitions=6";
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char *> args(argv, argv + argc);
  bool repeated = false, ordered = false;
  for (int i = 1; i < argc; i++) {
    repeated = repeated || strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    ordered =
        ordered ||
        strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
  }
  if (!repeated)
    args.insert(args.begin() + 1, repetitions);
  if (!ordered)
    args.insert(args.begin() + 1, interleaving);
  args.push_back(nullptr);
  return args;
}

} // namespace

KestrumFrame *BenchFrame() { return frame; }
const std::string &BenchDatabase() { return database; }

benchmark::internal::Benchmark *RegisterTimed(const char *name,
                                              void (*fn)(benchmark::State &)) {
  return RegisterCpu(name, fn)->UseRealTime();
}

benchmark::internal::Benchmark *RegisterCpu(const char *name,
                                            void (*fn)(benchmark::State &)) {
  return benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond);
}

benchmark::internal::Benchmark *
AtTextSizes(benchmark::internal::Benchmark *benchmark) {
  return benchmark->Arg(kSmallText)
      ->Arg(kShortText)
      ->Arg(kMediumText)
      ->Arg(kLargeText);
}

long MinorFaults() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

FaultCounter::FaultCounter(benchmark::State &state)
    : state_(state), start_(MinorFaults()) {}

FaultCounter::~FaultCounter() {
  state_.counters["faults"] =
      benchmark::Counter(static_cast<double>(MinorFaults() - start_),
                         benchmark::Counter::kAvgIterations);
}

void ForgetEarlierHeap() { malloc_trim(0); }

double HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

std::string Repeated(const std::string &unit, size_t size) {
  std::string text;
  text.reserve(size + unit.size());
  while (text.size() < size)
    text += unit;
  text.resize(size);
  return text;
}

int main(int argc, char **argv) {
  std::vector<char *> args = WithDefaults(argc, argv);
  int count = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data()))
    return 1;

  wxApp::SetInstance(new BenchApp);
  if (!wxEntryStart(count, args.data()) || !wxTheApp->CallOnInit()) {
    fprintf(stderr, "bench: cannot start wx (is DISPLAY set?)\n");
    return 1;
  }
  wxSetAssertHandler(StopOnAssert);
  BoxAnswerer answerer;
  answerer.Register();

  TestDb(); // read before the working folder changes: the path may be relative
  int rc = 0;
  {
    ScopedWorkDir workDir;
    if (StartFrame()) {
      RegisterTextBenchmarks();
      RegisterWindowBenchmarks();
      RegisterFormBenchmarks();
      std::unique_ptr<benchmark::BenchmarkReporter> reporter =
          NewFigureReporter();
      benchmark::RunSpecifiedBenchmarks(reporter.get());
    } else {
      fprintf(stderr, "bench: the frame did not connect\n");
      rc = 1;
    }
    if (frame != nullptr)
      frame->Destroy();
    Pump();
    RawDb().Exec("DROP DATABASE IF EXISTS `" + database + "`");
  }
  answerer.Unregister();
  wxTheApp->OnExit();
  wxEntryCleanup();
  benchmark::Shutdown();
  return rc;
}
