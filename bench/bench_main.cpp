// bench_main.cpp - main() of the benchmark: starts the toolkit and the main
// frame on a fresh database of the private server, runs the benchmarks and
// prints each figure beside the raw work it stands for.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <ostream>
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

// A result paired with the raw work it stands for. A speed compares
// throughput (ours over theirs), a time compares durations (ours over
// theirs); a target of 0 means none was set.
struct Pair {
  const char *ours;
  const char *raw;
  bool speed;
  double target;
};

const Pair kPairs[] = {
    {"md5/kestrum", "md5/openssl", true, 0.9},
    {"RunScript/kestrum", "RunScript/tinyxml", false, 1.1},
    {"AllList/kestrum", "AllList/raw", false, 0},
};

// Families measured at the three text sizes, whose time per byte should
// stay flat.
const char *const kLinear[] = {"FillTemplate", "ExpandIncludes",
                               "strlist_split", "kvlist_parse"};
// The text builders are held to a flat time per byte; the splitter and the
// settings parser make one heap block or more per piece, whose cost grows as
// the heap outgrows the caches, so their spread is shown without a target.
const char *const kHeldFlat[] = {"FillTemplate", "ExpandIncludes"};
const double kSpreadTarget = 1.5;
const long kSizes[] = {kSmallText, kMediumText, kLargeText};

std::string Verdict(bool met) { return met ? "  met" : "  MISSED"; }

std::string Format(const char *format, double a, double b = 0, double c = 0) {
  char text[160];
  snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// Prints only the medians (or the single runs), each labelled with its
// ratio to the raw work or its time per byte, and a summary at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run> &runs) override {
    std::vector<Run> shown;
    for (Run run : runs) {
      bool median =
          run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (run.error_occurred || !(median || single)) {
        if (run.error_occurred)
          shown.push_back(run);
        continue;
      }
      std::string key = Key(run);
      seconds_[key] = run.GetAdjustedRealTime() /
                      benchmark::GetTimeUnitMultiplier(run.time_unit);
      run.report_label = Label(key);
      shown.push_back(run);
    }
    ConsoleReporter::ReportRuns(shown);
  }

  void Finalize() override {
    std::string text = "\n== Figures\n";
    for (const Pair &pair : kPairs)
      if (Has(pair.ours) && Has(pair.raw))
        text += std::string(pair.ours) + ": " + PairText(pair) + "\n";
    for (const char *family : kLinear)
      if (Has(SizedKey(family, kLargeText)))
        text += std::string(family) + ": " + SpreadText(family) + "\n";
    GetOutputStream().write(text.data(), text.size());
  }

private:
  static std::string Key(const Run &run) {
    std::string key = run.run_name.function_name;
    if (!run.run_name.args.empty())
      key += "/" + run.run_name.args;
    return key;
  }
  static std::string SizedKey(const char *family, long size) {
    return std::string(family) + "/" + std::to_string(size);
  }
  bool Has(const std::string &key) const { return seconds_.count(key) != 0; }

  std::string Label(const std::string &key) const {
    for (const Pair &pair : kPairs)
      if (key == pair.ours && Has(pair.raw))
        return PairText(pair);
    for (const char *family : kLinear)
      for (long size : kSizes)
        if (key == SizedKey(family, size))
          return size == kLargeText ? SpreadText(family)
                                    : NsPerByte(family, size);
    return "";
  }

  double Ratio(const Pair &pair) const {
    double ours = seconds_.at(pair.ours), raw = seconds_.at(pair.raw);
    return pair.speed ? raw / ours : ours / raw;
  }

  std::string PairText(const Pair &pair) const {
    double ratio = Ratio(pair);
    std::string text =
        Format(pair.speed ? "speed ratio=%.2f" : "time ratio=%.2f", ratio) +
        " of " + pair.raw;
    if (pair.target > 0) {
      bool met = pair.speed ? ratio >= pair.target : ratio <= pair.target;
      text += Format(pair.speed ? " (target >= %.2f)" : " (target <= %.2f)",
                     pair.target) +
              Verdict(met);
    }
    return text;
  }

  double PerByte(const char *family, long size) const {
    auto found = seconds_.find(SizedKey(family, size));
    return found != seconds_.end() ? found->second * 1e9 / size : 0;
  }

  std::string NsPerByte(const char *family, long size) const {
    return Format("%.3f ns/byte", PerByte(family, size));
  }

  // Time per byte at every size, and the largest over the smallest.
  std::string SpreadText(const char *family) const {
    double low = 0, high = 0;
    std::string text;
    for (long size : kSizes) {
      double perByte = PerByte(family, size);
      if (perByte <= 0)
        continue;
      low = low == 0 ? perByte : std::min(low, perByte);
      high = std::max(high, perByte);
      text += Format("%.3f ", perByte);
    }
    double spread = low > 0 ? high / low : 0;
    text = "ns/byte at 1K 1M 16M: " + text + Format("spread=%.2f", spread);
    if (!HeldFlat(family))
      return text;
    return text + Format(" (target <= %.2f)", kSpreadTarget) +
           Verdict(spread <= kSpreadTarget);
  }

  static bool HeldFlat(const char *family) {
    for (const char *held : kHeldFlat)
      if (strcmp(held, family) == 0)
        return true;
    return false;
  }

  std::map<std::string, double> seconds_; // per iteration, by key
};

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

// Medians of five runs unless the command line says otherwise.
std::vector<char *> WithDefaults(int argc, char **argv) {
  static char repetitions[] = "--benchmark_repetitions=5";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  std::vector<char *> args(argv, argv + argc);
  bool given = false;
  for (int i = 1; i < argc; i++)
    given = given || strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
  if (!given) {
    args.insert(args.begin() + 1, aggregates);
    args.insert(args.begin() + 1, repetitions);
  }
  args.push_back(nullptr);
  return args;
}

} // namespace

KestrumFrame *BenchFrame() { return frame; }
const std::string &BenchDatabase() { return database; }

benchmark::internal::Benchmark *RegisterTimed(const char *name,
                                              void (*fn)(benchmark::State &)) {
  return benchmark::RegisterBenchmark(name, fn)->UseRealTime()->Unit(
      benchmark::kMillisecond);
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
      RatioReporter reporter;
      benchmark::RunSpecifiedBenchmarks(&reporter);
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
