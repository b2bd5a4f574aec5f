// bench_report.cpp - the reporter of the benchmark: each benchmark's median
// over its repetitions with their range, and at the end every figure beside
// the raw work it stands for, with its target.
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
    {"AllList/kestrum", "AllList/raw", false, 0},
};

// A result timed in turns with the raw work, within one benchmark: the raw
// time per run is its counter (milliseconds), and the ratio is the median of
// the ratios of each repetition, both parts of which ran side by side.
struct InTurns {
  const char *ours;
  const char *rawCounter;
  const char *raw; // what the raw work is, for the text
  double target;
};

const InTurns kInTurns[] = {
    {"RunScript", "raw_ms", "the parser doing the same work", 1.1},
};

// A family measured at several sizes (its argument), whose time per unit
// should stay flat: the largest over the smallest is its spread. Where a
// floor is named, the same work done raw at the same sizes is shown beside
// it, with its own spread and our ratio to it at each size. With a counter,
// the counter's value at each size is held flat instead of the time.
struct Scaled {
  const char *family;
  const char *floor;
  const char *unit;
  const char *counter;
  double target;
};

const double kFlat = 1.5;

const Scaled kScaled[] = {
    {"FillTemplate", nullptr, "byte", nullptr, kFlat},
    {"ExpandIncludes", nullptr, "byte", nullptr, kFlat},
    {"strlist_split/kestrum", "strlist_split/raw", "byte", nullptr, kFlat},
    {"kvlist_parse/kestrum", "kvlist_parse/raw", "byte", nullptr, kFlat},
    {"Variables/kestrum", "Variables/raw", "name", nullptr, kFlat},
    {"Forms/kestrum", "Forms/raw", "form", nullptr, kFlat},
    {"FormsFromOwnButton", nullptr, "replacement", nullptr, kFlat},
    {"FormsFromOwnButton", nullptr, "replacement", "held_MB", kFlat},
};

std::string Verdict(bool met) { return met ? "  met" : "  MISSED"; }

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
  return Format("%.3g ms", seconds * 1e3);
}

std::string SizeName(long size, const char *unit) {
  if (strcmp(unit, "byte") != 0)
    return std::to_string(size);
  if (size >= 1L << 20)
    return std::to_string(size >> 20) + "M";
  return size >= 1L << 10 ? std::to_string(size >> 10) + "K"
                          : std::to_string(size);
}

// Every repetition of one benchmark: seconds per iteration and counters.
struct Samples {
  std::vector<double> seconds;
  std::map<std::string, std::vector<double>> counters;
};

// Prints the median of each benchmark's repetitions with their spread
// (the range over the median), and at the end every figure: ratios to the
// raw work and time per unit across sizes, with their targets.
class FigureReporter : public benchmark::ConsoleReporter {
public:
  FigureReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run> &runs) override {
    std::vector<Run> shown;
    for (Run run : runs) {
      std::string key = Key(run);
      if (run.error_occurred) {
        failed_.push_back(key);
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
    std::string text = "\n== Figures (medians; +-: range of the repetitions "
                       "over their median)\n";
    for (const Pair &pair : kPairs)
      if (Has(pair.ours) && Has(pair.raw))
        text += std::string(pair.ours) + ": " + PairText(pair) + "\n";
    for (const InTurns &turns : kInTurns)
      if (!CounterSamples(turns.ours, turns.rawCounter).empty())
        text += std::string(turns.ours) + ": " + InTurnsText(turns) + "\n";
    for (const Scaled &scaled : kScaled)
      if (!Sizes(scaled.family).empty())
        text += ScaledText(scaled);
    for (const std::string &key : failed_)
      text += key + ": FAILED\n";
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
    samples.seconds.push_back(run.GetAdjustedRealTime() /
                              benchmark::GetTimeUnitMultiplier(run.time_unit));
    for (const auto &counter : run.counters)
      samples.counters[counter.first].push_back(counter.second.value);
  }

  Run Labelled(Run run, const std::string &key) const {
    run.report_label = Spread(key);
    return run;
  }

  bool Has(const std::string &key) const {
    return samples_.count(key) != 0 && !samples_.at(key).seconds.empty();
  }
  double Seconds(const std::string &key) const {
    return Median(samples_.at(key).seconds);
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

  // Half the range of the repetitions over their median, in percent.
  static std::string Spread(const std::vector<double> &all) {
    double median = Median(all);
    if (all.size() < 2 || median <= 0)
      return "";
    auto [low, high] = std::minmax_element(all.begin(), all.end());
    return Format("+-%.0f%%", 50 * (*high - *low) / median);
  }
  // The lowest and highest of a counter's repetitions.
  static std::string Range(const std::vector<double> &all) {
    if (all.size() < 2)
      return "";
    auto [low, high] = std::minmax_element(all.begin(), all.end());
    return Format("(%.3g..%.3g)", *low, *high);
  }
  std::string Spread(const std::string &key) const {
    return Has(key) ? Spread(samples_.at(key).seconds) : "";
  }

  std::string Faults(const std::string &key) const {
    if (CounterSamples(key, "faults").empty())
      return "";
    return Format(", %.0f page faults/run", Counter(key, "faults"));
  }

  std::string PairText(const Pair &pair) const {
    double ours = Seconds(pair.ours), raw = Seconds(pair.raw);
    double ratio = pair.speed ? raw / ours : ours / raw;
    std::string text =
        Format(pair.speed ? "speed ratio=%.2f" : "time ratio=%.2f", ratio) +
        " of " + pair.raw;
    if (pair.target > 0) {
      bool met = pair.speed ? ratio >= pair.target : ratio <= pair.target;
      text += Format(pair.speed ? " (target >= %.2f)" : " (target <= %.2f)",
                     pair.target) +
              Verdict(met);
    }
    return text + "\n    ours " + Duration(ours) + " " + Spread(pair.ours) +
           Faults(pair.ours) + "; raw " + Duration(raw) + " " +
           Spread(pair.raw) + Faults(pair.raw);
  }

  std::string InTurnsText(const InTurns &turns) const {
    const std::vector<double> &ours = samples_.at(turns.ours).seconds;
    std::vector<double> raw = CounterSamples(turns.ours, turns.rawCounter);
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < raw.size(); i++)
      if (raw[i] > 0)
        ratios.push_back(ours[i] / (raw[i] / 1e3));
    double ratio = Median(ratios);
    for (double &ms : raw)
      ms /= 1e3;
    return Format("time ratio=%.2f", ratio) + " of " + turns.raw +
           Format(" (target <= %.2f)", turns.target) +
           Verdict(ratio > 0 && ratio <= turns.target) + "\n    ours " +
           Duration(Median(ours)) + " " + Spread(ours) + Faults(turns.ours) +
           "; raw " + Duration(Median(raw)) + " " + Spread(raw) +
           Format(", %.0f page faults/run", Counter(turns.ours, "raw_faults")) +
           "; ratio " + Spread(ratios);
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

  // Per size: seconds per unit, or the counter's value.
  std::vector<double> Values(const Scaled &scaled, const char *family,
                             const std::vector<long> &sizes) const {
    std::vector<double> values;
    for (long size : sizes) {
      std::string key = SizedKey(family, size);
      if (!Has(key))
        values.push_back(0);
      else if (scaled.counter != nullptr)
        values.push_back(Counter(key, scaled.counter));
      else
        values.push_back(Seconds(key) / size);
    }
    return values;
  }

  static double SpreadOf(const std::vector<double> &values) {
    double low = 0, high = 0;
    for (double value : values) {
      if (value <= 0)
        return 0;
      low = low == 0 ? value : std::min(low, value);
      high = std::max(high, value);
    }
    return low > 0 ? high / low : 0;
  }

  std::string Row(const Scaled &scaled, const char *family,
                  const std::vector<long> &sizes) const {
    std::vector<double> values = Values(scaled, family, sizes);
    std::string text;
    for (size_t i = 0; i < sizes.size(); i++) {
      std::string key = SizedKey(family, sizes[i]);
      text += " " + SizeName(sizes[i], scaled.unit) + ": ";
      if (scaled.counter == nullptr)
        text += Duration(values[i]) + " " + Spread(key) + Faults(key) + ";";
      else
        text += Format("%.3g ", values[i]) +
                Range(CounterSamples(key, scaled.counter)) + ";";
    }
    return text + Format(" spread=%.2f", SpreadOf(values));
  }

  // Our ratio to the raw work at each size over that at the smallest: how
  // much more our own part of the cost grows than the raw work's.
  static double RatioGrowth(const std::vector<double> &ours,
                            const std::vector<double> &raw) {
    double first = 0, growth = 0;
    for (size_t i = 0; i < ours.size(); i++) {
      if (ours[i] <= 0 || raw[i] <= 0)
        return 0;
      double ratio = ours[i] / raw[i];
      first = i == 0 ? ratio : first;
      growth = std::max(growth, ratio / first);
    }
    return growth;
  }

  // Held flat: the spread stays within the target; where the memory that
  // the work touches makes a spread unavoidable, the same work done raw
  // shows it, and our ratio to it may grow no more than the target.
  std::string ScaledText(const Scaled &scaled) const {
    std::vector<long> sizes = Sizes(scaled.family);
    bool floor = scaled.floor != nullptr && !Sizes(scaled.floor).empty();
    std::string what = scaled.counter != nullptr
                           ? std::string(scaled.counter)
                           : std::string("time per ") + scaled.unit;
    std::string text = std::string(scaled.family) + ", " + what + ":" +
                       Row(scaled, scaled.family, sizes);
    std::vector<double> ours = Values(scaled, scaled.family, sizes);
    std::vector<double> raw;
    if (floor)
      raw = Values(scaled, scaled.floor, sizes);
    double spread = SpreadOf(ours);
    double growth = floor ? RatioGrowth(ours, raw) : 0;
    bool met = (spread > 0 && spread <= scaled.target) ||
               (growth > 0 && growth <= scaled.target);
    if (scaled.target > 0)
      text += Format(floor ? " (target: spread <= %.2f, or ratio growth <= "
                             "%.2f)"
                           : " (target <= %.2f)",
                     scaled.target, scaled.target) +
              Verdict(met);
    text += "\n";
    if (!floor)
      return text;
    text += "    " + std::string(scaled.floor) + ":" +
            Row(scaled, scaled.floor, sizes) + "\n    ratio to it:";
    for (size_t i = 0; i < sizes.size(); i++)
      text += " " + SizeName(sizes[i], scaled.unit) +
              Format(": %.2f", raw[i] > 0 ? ours[i] / raw[i] : 0);
    return text + Format("; ratio growth=%.2f", growth) + "\n";
  }

  std::map<std::string, Samples> samples_;
  std::vector<std::string> failed_;
};

} // namespace

std::unique_ptr<benchmark::BenchmarkReporter> NewFigureReporter() {
  return std::make_unique<FigureReporter>();
}
