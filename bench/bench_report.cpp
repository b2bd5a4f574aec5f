// bench_report.cpp - the reporter of the benchmark: each benchmark's median
// over its repetitions with their range, and at the end every figure beside
// the raw work it stands for, with its target met or missed, and a count.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench.h"

namespace {

// A result paired with the raw work it stands for, both timed on the same
// clock. A speed compares throughput (ours over theirs), a time compares
// durations (ours over theirs).
struct Pair {
  const char *ours;
  const char *raw;
  const char *what; // the work, for the text
  bool speed;
  double target;
};

const Pair kPairs[] = {
    {"md5/kestrum", "md5/openssl", "64 MB digested", true, 0.95},
};

// One clock of a result timed in turns with the raw work, within one
// benchmark: our time per run is the benchmark's own time or a counter,
// the raw work's is a counter; both in milliseconds when counters.
struct TurnClock {
  const char *clock;
  const char *oursCounter; // null: the benchmark's own time
  const char *rawCounter;
};

// Each result timed in turns is judged on both clocks: processor time for
// the work of our own thread, real time for what a user waits.
const TurnClock kTurnClocks[] = {{"cpu", "cpu_ms", "raw_cpu_ms"},
                                 {"wall", nullptr, "raw_ms"}};

// The ratio is the median of the ratios of each repetition, both parts of
// which ran side by side, on each clock.
struct InTurns {
  const char *ours;
  const char *raw; // what the raw work is, for the text
  double target;
};

const InTurns kInTurns[] = {
    {"RunScript",
     "the parser and a plain client doing the same work (1 MB script, its "
     "statements sent)",
     1.1},
    {"AllList",
     "a plain client and the toolkit's grid doing the same work (100,000 "
     "rows selected and listed again into the grid that shows them)",
     1.1},
    {"AllListFresh",
     "a plain client and the toolkit's grid doing the same work (100,000 "
     "rows selected and listed into a new grid)",
     1.1},
};

// A family measured at several sizes (its argument), whose time per unit
// should stay flat: from any size to any larger one it may grow by no more
// than the target. Where a floor is named, the same work done raw at the
// same sizes is shown beside it, and where the floor itself grows from one
// size to another, ours may grow as much more.
struct Scaled {
  const char *family;
  const char *floor;
  const char *unit;
  double target;
};

const double kFlat = 1.5;
// Flatness means little on fewer sizes.
const size_t kLeastSizes = 4;

const Scaled kScaled[] = {
    {"FillTemplate/literal", nullptr, "byte", kFlat},
    {"FillTemplate/escaped", nullptr, "byte", kFlat},
    {"ExpandIncludes", nullptr, "byte", kFlat},
    {"strlist_split/kestrum", "strlist_split/raw", "byte", kFlat},
    {"kvlist_parse/kestrum", "kvlist_parse/raw", "byte", kFlat},
    {"Variables/kestrum", "Variables/raw", "name", kFlat},
    {"Forms/kestrum", "Forms/raw", "form", kFlat},
    {"FormsFromOwnButton", nullptr, "replacement", kFlat},
};

// Memory that stays held after a family's work, at each size: it may not
// exceed the bound at any size.
struct Held {
  const char *family;
  const char *counter;
  double boundMB;
};

const Held kHeld[] = {
    {"FormsFromOwnButton", "held_MB", 1.0},
};

std::string Format(const char *format, double a, double b = 0, double c = 0) {
  char text[160];
  snprintf(text, sizeof text, format, a, b, c);
  return text;
}

double Median(std::vector<double> values) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle]
                           : (values[middle - 1] + values[middle]) / 2;
}

// A time in seconds in the unit that suits it.
std::string Duration(double seconds) {
  if (seconds < 1e-6)
    return Format("%.3g ns", seconds * 1e9);
  if (seconds < 1e-3)
    return Format("%.3g us", seconds * 1e6);
  if (seconds < 1)
    return Format("%.3g ms", seconds * 1e3);
  return Format("%.3g s", seconds);
}

std::string Plain(double value) { return Format("%.3g", value); }

// The lowest and highest of the repetitions, each shown by show.
std::string Range(const std::vector<double> &all,
                  std::string (*show)(double) = Plain) {
  if (all.size() < 2)
    return "";
  auto [low, high] = std::minmax_element(all.begin(), all.end());
  return "(" + show(*low) + ".." + show(*high) + ")";
}

std::string SizeName(long size, const char *unit) {
  if (strcmp(unit, "byte") != 0)
    return std::to_string(size);
  if (size >= 1L << 20)
    return std::to_string(size >> 20) + "M";
  return size >= 1L << 10 ? std::to_string(size >> 10) + "K"
                          : std::to_string(size);
}

// Every repetition of one benchmark: seconds per iteration on its clock
// (processor time unless it measures real or manual time) and counters.
struct Samples {
  std::vector<double> seconds;
  bool cpu = false;
  std::map<std::string, std::vector<double>> counters;
};

// Prints the median of each benchmark's repetitions with their range, and
// at the end every figure with its target, met or missed, and a summary.
class FigureReporter : public benchmark::ConsoleReporter {
public:
  FigureReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run> &runs) override {
    std::vector<Run> shown;
    for (Run run : runs) {
      std::string key = Key(run);
      if (run.error_occurred) {
        failed_.push_back(key + ": " + run.error_message);
        shown.push_back(run);
      } else if (run.run_type == Run::RT_Iteration) {
        Record(key, run);
        if (run.repetitions <= 1)
          shown.push_back(Labelled(run, key));
      } else if (run.aggregate_name == "median") {
        shown.push_back(Labelled(run, key));
      }
    }
    if (!shown.empty())
      ConsoleReporter::ReportRuns(shown);
  }

  void Finalize() override {
    std::string text = "\n== Figures (medians of the repetitions, their "
                       "range in brackets; cpu: processor time of the "
                       "benchmark's thread, wall: real time)\n";
    for (const Pair &pair : kPairs)
      text += PairText(pair);
    for (const InTurns &turns : kInTurns)
      text += InTurnsText(turns);
    for (const Scaled &scaled : kScaled)
      text += ScaledText(scaled);
    for (const Held &held : kHeld)
      text += HeldText(held);
    text +=
        Format("\n== Targets: %.0f met, %.0f missed\n",
               static_cast<double>(met_), static_cast<double>(missed_.size()));
    for (const std::string &name : missed_)
      text += "MISSED: " + name + "\n";
    for (const std::string &key : failed_)
      text += "FAILED: " + key + "\n";
    GetOutputStream().write(text.data(), text.size());
  }

private:
  static std::string Key(const Run &run) {
    std::string key = run.run_name.function_name;
    if (!run.run_name.args.empty())
      key += "/" + run.run_name.args;
    return key;
  }

  void Record(const std::string &key, const Run &run) {
    Samples &samples = samples_[key];
    samples.cpu = run.run_name.time_type.empty();
    double time =
        samples.cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
    samples.seconds.push_back(time /
                              benchmark::GetTimeUnitMultiplier(run.time_unit));
    for (const auto &counter : run.counters)
      samples.counters[counter.first].push_back(counter.second.value);
  }

  Run Labelled(Run run, const std::string &key) const {
    if (Has(key))
      run.report_label = Range(samples_.at(key).seconds, Duration);
    return run;
  }

  bool Has(const std::string &key) const {
    return samples_.count(key) != 0 && !samples_.at(key).seconds.empty();
  }
  double Seconds(const std::string &key) const {
    return Median(samples_.at(key).seconds);
  }
  const char *Clock(const std::string &key) const {
    return samples_.at(key).cpu ? "cpu" : "wall";
  }
  std::vector<double> CounterSamples(const std::string &key,
                                     const char *name) const {
    if (!Has(key) || samples_.at(key).counters.count(name) == 0)
      return {};
    return samples_.at(key).counters.at(name);
  }
  double Counter(const std::string &key, const char *name) const {
    return Median(CounterSamples(key, name));
  }

  // The verdict on one target, counted for the summary.
  std::string Verdict(bool met, const std::string &name) {
    if (met)
      met_++;
    else
      missed_.push_back(name);
    return met ? "  met" : "  MISSED";
  }

  // A target whose benchmarks did not run (filtered out, or failed).
  std::string NotRun(const std::string &name) {
    missed_.push_back(name + " (not measured)");
    return name + ": not measured  MISSED\n";
  }

  std::string Faults(const std::string &key) const {
    if (CounterSamples(key, "faults").empty())
      return "";
    return Format(", %.0f page faults/run", Counter(key, "faults"));
  }

  std::string Timing(const std::string &key) const {
    return Duration(Seconds(key)) + " " +
           Range(samples_.at(key).seconds, Duration) + Faults(key);
  }

  std::string PairText(const Pair &pair) {
    if (!Has(pair.ours) || !Has(pair.raw))
      return NotRun(pair.ours);
    double ours = Seconds(pair.ours), raw = Seconds(pair.raw);
    double ratio = pair.speed ? raw / ours : ours / raw;
    bool met = pair.speed ? ratio >= pair.target : ratio <= pair.target;
    bool sameClock = samples_.at(pair.ours).cpu == samples_.at(pair.raw).cpu;
    std::string text =
        std::string(pair.ours) + " (" + pair.what + "), " + Clock(pair.ours) +
        Format(pair.speed ? ": speed ratio=%.2f" : ": time ratio=%.2f", ratio) +
        " of " + pair.raw +
        Format(pair.speed ? " (target >= %.2f)" : " (target <= %.2f)",
               pair.target) +
        Verdict(met && sameClock, pair.ours) + "\n    ours " +
        Timing(pair.ours) + "; raw " + Timing(pair.raw) +
        (sameClock ? "" : "; the two ran on different clocks") + "\n";
    return text;
  }

  // Our times and the raw work's of each repetition on one clock, in
  // seconds, and the ratio of each.
  void TurnSamples(const InTurns &turns, const TurnClock &clock,
                   std::vector<double> *ours, std::vector<double> *raw,
                   std::vector<double> *ratios) const {
    *ours = clock.oursCounter != nullptr
                ? CounterSamples(turns.ours, clock.oursCounter)
                : samples_.at(turns.ours).seconds;
    if (clock.oursCounter != nullptr)
      for (double &ms : *ours)
        ms /= 1e3;
    *raw = CounterSamples(turns.ours, clock.rawCounter);
    for (double &ms : *raw)
      ms /= 1e3;
    for (size_t i = 0; i < ours->size() && i < raw->size(); i++)
      if ((*raw)[i] > 0)
        ratios->push_back((*ours)[i] / (*raw)[i]);
  }

  std::string InTurnsText(const InTurns &turns) {
    if (!Has(turns.ours))
      return NotRun(turns.ours);
    std::string text =
        std::string(turns.ours) + ", beside " + turns.raw + ", in turns:\n";
    for (const TurnClock &clock : kTurnClocks) {
      std::vector<double> ours, raw, ratios;
      TurnSamples(turns, clock, &ours, &raw, &ratios);
      double ratio = Median(ratios);
      std::string name = std::string(turns.ours) + " " + clock.clock;
      text += std::string("    ") + clock.clock +
              Format(": time ratio=%.2f ", ratio) + Range(ratios) +
              Format(" (target <= %.2f)", turns.target) +
              Verdict(ratio > 0 && ratio <= turns.target, name) + "; ours " +
              Duration(Median(ours)) + " " + Range(ours, Duration) + "; raw " +
              Duration(Median(raw)) + " " + Range(raw, Duration) + "\n";
    }
    return text + "    page faults/run: ours" +
           Format(" %.0f, raw %.0f\n", Counter(turns.ours, "faults"),
                  Counter(turns.ours, "raw_faults"));
  }

  // The sizes at which family ran, in order.
  std::vector<long> Sizes(const std::string &family) const {
    std::vector<long> sizes;
    std::string prefix = family + "/";
    for (const auto &entry : samples_) {
      const std::string &key = entry.first;
      if (key.compare(0, prefix.size(), prefix) != 0)
        continue;
      std::string rest = key.substr(prefix.size());
      if (!rest.empty() &&
          rest.find_first_not_of("0123456789") == std::string::npos)
        sizes.push_back(std::stol(rest));
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
  }

  static std::string SizedKey(const std::string &family, long size) {
    return family + "/" + std::to_string(size);
  }

  // Per size: the median of seconds per unit; 0 where the family did not
  // run at that size.
  std::vector<double> Values(const char *family,
                             const std::vector<long> &sizes) const {
    std::vector<double> values;
    for (long size : sizes) {
      std::string key = SizedKey(family, size);
      values.push_back(Has(key) ? Seconds(key) / size : 0);
    }
    return values;
  }

  // Per size: time per unit with the range of the repetitions.
  std::string Row(const char *family, const Scaled &scaled,
                  const std::vector<long> &sizes) const {
    std::string text;
    for (long size : sizes) {
      std::string key = SizedKey(family, size);
      text += " " + SizeName(size, scaled.unit) + ": ";
      if (!Has(key)) {
        text += "-;";
        continue;
      }
      std::vector<double> perUnit = samples_.at(key).seconds;
      for (double &seconds : perUnit)
        seconds /= size;
      text += Duration(Median(perUnit)) + " " + Range(perUnit, Duration) +
              Faults(key) + ";";
    }
    return text;
  }

  // The most that ours grows from one size to a larger one, beyond what
  // the floor grows between the same sizes (when it grows at all); the
  // sizes where that happens go to *from and *to. 0 when a value is
  // missing.
  static double Growth(const std::vector<double> &ours,
                       const std::vector<double> &floor, size_t *from,
                       size_t *to) {
    double most = 0;
    for (size_t i = 0; i < ours.size(); i++)
      for (size_t j = i + 1; j < ours.size(); j++) {
        if (ours[i] <= 0 || ours[j] <= 0)
          return 0;
        double allowance = 1;
        if (!floor.empty()) {
          if (floor[i] <= 0 || floor[j] <= 0)
            return 0;
          allowance = std::max(1.0, floor[j] / floor[i]);
        }
        double growth = ours[j] / ours[i] / allowance;
        if (growth > most) {
          most = growth;
          *from = i;
          *to = j;
        }
      }
    return most;
  }

  std::string ScaledText(const Scaled &scaled) {
    std::vector<long> sizes = Sizes(scaled.family);
    std::string name = std::string(scaled.family) + " flat";
    if (sizes.empty())
      return NotRun(name);
    bool floor = scaled.floor != nullptr;
    std::vector<double> ours = Values(scaled.family, sizes);
    std::vector<double> raw;
    if (floor)
      raw = Values(scaled.floor, sizes);
    size_t from = 0, to = 0;
    double growth = Growth(ours, raw, &from, &to);
    bool enough = sizes.size() >= kLeastSizes;
    std::string text = std::string(scaled.family) + ", " +
                       Clock(SizedKey(scaled.family, sizes[0])) + " time per " +
                       scaled.unit + ":" + Row(scaled.family, scaled, sizes) +
                       "\n    growth" + (floor ? " beyond the floor's" : "") +
                       Format("=%.2f", growth);
    if (growth > 0 && to > from)
      text += " (" + SizeName(sizes[from], scaled.unit) + " to " +
              SizeName(sizes[to], scaled.unit) + ")";
    text += Format(" (target <= %.2f", scaled.target) +
            Format(enough ? ")" : ", on %.0f sizes at least)",
                   static_cast<double>(kLeastSizes)) +
            Verdict(enough && growth > 0 && growth <= scaled.target, name) +
            "\n";
    if (!floor)
      return text;
    size_t rawFrom = 0, rawTo = 0;
    text += "    floor " + std::string(scaled.floor) + ":" +
            Row(scaled.floor, scaled, sizes) +
            Format(" growth=%.2f\n", Growth(raw, {}, &rawFrom, &rawTo)) +
            "    ratio to it:";
    for (size_t i = 0; i < sizes.size(); i++)
      text += " " + SizeName(sizes[i], scaled.unit) +
              Format(": %.2f", raw[i] > 0 ? ours[i] / raw[i] : 0);
    return text + "\n";
  }

  std::string HeldText(const Held &held) {
    std::vector<long> sizes = Sizes(held.family);
    std::string name = std::string(held.family) + " " + held.counter;
    if (sizes.empty())
      return NotRun(name);
    std::string text =
        std::string(held.family) + ", " + held.counter + " after that many:";
    double most = 0;
    bool all = true;
    for (long size : sizes) {
      std::string key = SizedKey(held.family, size);
      std::vector<double> values = CounterSamples(key, held.counter);
      all = all && !values.empty();
      double value = Median(values);
      most = std::max(most, value);
      text += " " + std::to_string(size) + ": " + Plain(value) + " " +
              Range(values) + ";";
    }
    return text + Format(" (target <= %.3g at every size)", held.boundMB) +
           Verdict(all && most <= held.boundMB, name) + "\n";
  }

  std::map<std::string, Samples> samples_;
  std::vector<std::string> failed_;
  int met_ = 0;
  std::vector<std::string> missed_;
};

} // namespace

std::unique_ptr<benchmark::BenchmarkReporter> NewFigureReporter() {
  return std::make_unique<FigureReporter>();
}
