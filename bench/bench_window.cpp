// bench_window.cpp - a 1 MB script run in turns with the parser and a plain
// client doing the same work with their own calls, and a select of 100,000
// rows listed into a grid, again and into a new one, in turns with a plain
// client's store, copy and batched fill into a grid of the toolkit's own.
#include <mysql.h>
#include <stdlib.h>
#include <string.h>

#include <time.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>
#include <tinyxml.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "autoui.h"
#include "bench.h"
#include "kestrum_frame.h"
#include "mygrid.h"
#include "testdb.h"

namespace {

// A script of about 1 MB that the parser and the interpreter both read in
// full: data steps of the kinds real scripts hold, each with little work of
// its own, so that the figure shows what running costs beside parsing. Its
// statement step fills its template, escaped, and sends the statement.
const std::string &MegabyteScript() {
  static const std::string script = [] {
    const std::string unit =
        "<Data>\n"
        "  <Debug value=\"0\"/>\n"
        "  <Set to=\"@mode\" from=\"edit\" type=\"1\"/>\n"
        "  <Check A=\"@mode\" comp=\"==\" B=\"view\" do=\"readOnly\" "
        "else=\"editable\"/>\n"
        "  <SQL act=\"query\" instead=\"@mode\" sql=\"UPDATE people SET "
        "mode='#1', city='London' WHERE id=1815\"/>\n"
        "</Data>\n";
    std::string text;
    while (text.size() < static_cast<size_t>(kMediumText))
      text += unit;
    return text;
  }();
  return script;
}

// Runs the statements that make a table, the first time only.
void MakeOnce(bool *made, const std::vector<std::string> &statements) {
  if (*made)
    return;
  RawDb db(BenchDatabase());
  for (const std::string &statement : statements)
    db.Exec(statement);
  *made = true;
}

// The table that the script's statements change.
void MakePeopleTable() {
  static bool made = false;
  MakeOnce(&made,
           {"CREATE TABLE people (id INT PRIMARY KEY, name "
            "VARCHAR(40), mode VARCHAR(20), city VARCHAR(40))",
            "INSERT INTO people VALUES (1815, 'Ada', 'edit', 'London')"});
}

// A plain client on the same server and database.
MYSQL *Connect() {
  const TestServer &s = TestDb();
  MYSQL *mysql = mysql_init(nullptr);
  mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  if (!mysql_real_connect(mysql, s.host.c_str(), s.user.c_str(),
                          s.password.c_str(), BenchDatabase().c_str(), s.port,
                          nullptr, 0)) {
    mysql_close(mysql);
    return nullptr;
  }
  return mysql;
}

// tmpl with "#1" given way to value, escaped for the connection.
std::string FillRaw(MYSQL *mysql, const char *tmpl, const std::string &value) {
  std::string escaped(2 * value.size() + 1, '\0');
  escaped.resize(mysql_real_escape_string(mysql, &escaped[0], value.c_str(),
                                          value.size()));
  std::string text;
  for (const char *p = tmpl; *p != '\0'; p++) {
    if (p[0] == '#' && p[1] == '1') {
      text += escaped;
      p++;
    } else {
      text += *p;
    }
  }
  return text;
}

// The steps of one "Data" element done with the parser's and the plain
// client's own calls: each reads the attributes that the interpreter's
// step reads, "Set" keeps its variable, "Check" compares and seeks the
// block it names, "SQL" fills its template and sends the statement.
void RunStepsRaw(TiXmlElement *data, MYSQL *mysql,
                 std::unordered_map<std::string, std::string> *variables) {
  for (TiXmlElement *step = data->FirstChildElement(); step != nullptr;
       step = step->NextSiblingElement()) {
    const char *name = step->Value();
    if (strcmp(name, "Debug") == 0) {
      benchmark::DoNotOptimize(atoi(step->Attribute("value")));
    } else if (strcmp(name, "Set") == 0) {
      int type = 0;
      step->QueryIntAttribute("type", &type);
      (*variables)[step->Attribute("to") + 1] = step->Attribute("from");
    } else if (strcmp(name, "Check") == 0) {
      const std::string &a = (*variables)[step->Attribute("A") + 1];
      bool holds = strcmp(step->Attribute("comp"), "==") == 0 &&
                   a == step->Attribute("B");
      const char *block = step->Attribute(holds ? "do" : "else");
      benchmark::DoNotOptimize(data->FirstChildElement(block));
    } else if (strcmp(name, "SQL") == 0 &&
               strcmp(step->Attribute("act"), "query") == 0) {
      std::string statement =
          FillRaw(mysql, step->Attribute("sql"),
                  (*variables)[step->Attribute("instead") + 1]);
      mysql_real_query(mysql, statement.data(), statement.size());
      benchmark::DoNotOptimize(mysql_affected_rows(mysql));
    }
  }
}

// The same work as the interpreter's run done raw: the parser's parse, the
// steps walked with its calls, and the document deleted.
void RunRaw(const std::string &script, MYSQL *mysql,
            std::unordered_map<std::string, std::string> *variables) {
  TiXmlDocument document;
  document.Parse(script.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  for (TiXmlElement *data = document.FirstChildElement("Data"); data != nullptr;
       data = data->NextSiblingElement("Data"))
    RunStepsRaw(data, mysql, variables);
}

double ThreadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

// One timed run: its real and processor seconds and its page faults are
// added to the totals.
struct Timed {
  double seconds = 0;
  double cpuSeconds = 0;
  long faults = 0;
  template <class Work> void Add(Work work) {
    long before = MinorFaults();
    double cpuBefore = ThreadSeconds();
    auto start = std::chrono::steady_clock::now();
    work();
    auto end = std::chrono::steady_clock::now();
    cpuSeconds += ThreadSeconds() - cpuBefore;
    seconds += std::chrono::duration<double>(end - start).count();
    faults += MinorFaults() - before;
  }
};

// Each side's timed runs in each half of a repetition.
const int kTurns = 3;

// Our work and the same work raw take turns within one benchmark, each
// timed on its own: how fast the toolkit, the parser and the heap work
// swings by half from one stretch of time to the next on this machine, so
// the two are only compared when timed side by side.
//
// They share one heap, and where each side's blocks land in it follows
// from the order in which the two were set up and first ran: that decides
// which side gives memory back to the system after its runs and takes it
// again, thousands of page faults a run. Swapping that order alone moved
// the grid list's ratio from 0.75 to 1.10, with the same instructions on
// both sides. So each iteration runs the turns twice, each time on a fresh
// fixture and heap: once with the raw side set up and run first, once
// with ours, and both halves count.
//
// A Fixture, made from oursFirst and args, sets both sides up in that
// order (Ready() false when it cannot), runs each side's work (Ours(),
// Raw()), tells what was not done (Unfinished(), null when all was) and
// removes both sides when it goes. Within a half, after one untimed run of
// each side, the two take kTurns turns, each turn starting with one or
// the other.
//
// The time is our real time per run; the counters hold our processor time
// ("cpu_ms"), the raw work's real and processor time ("raw_ms",
// "raw_cpu_ms") and both sides' page faults, all per run: work that waits
// for the server or the display counts in neither side's processor time.
template <class Fixture, class... Args>
void TimeInTurns(benchmark::State &state, Args... args) {
  Timed kestrum, plain;
  // One half: null when it ran, else what failed.
  auto half = [&](bool oursFirst) -> const char * {
    ForgetEarlierHeap();
    Fixture fixture(oursFirst, args...);
    if (!fixture.Ready())
      return "cannot connect";
    auto ours = [&] { fixture.Ours(); };
    auto raw = [&] { fixture.Raw(); };
    if (oursFirst)
      ours();
    raw();
    if (!oursFirst)
      ours();
    for (int turn = 0; turn < kTurns; turn++) {
      bool oursNow = (turn % 2 == 0) == oursFirst;
      if (oursNow)
        kestrum.Add(ours);
      plain.Add(raw);
      if (!oursNow)
        kestrum.Add(ours);
    }
    return fixture.Unfinished();
  };
  for (auto _ : state) {
    double before = kestrum.seconds;
    const char *failed = half(false);
    if (failed == nullptr)
      failed = half(true);
    if (failed != nullptr) {
      state.SkipWithError(failed);
      break;
    }
    state.SetIterationTime((kestrum.seconds - before) / (2 * kTurns));
  }
  auto perRun = [&](double total) {
    return benchmark::Counter(total / (2 * kTurns),
                              benchmark::Counter::kAvgIterations);
  };
  state.counters["cpu_ms"] = perRun(kestrum.cpuSeconds * 1e3);
  state.counters["raw_ms"] = perRun(plain.seconds * 1e3);
  state.counters["raw_cpu_ms"] = perRun(plain.cpuSeconds * 1e3);
  state.counters["faults"] = perRun(static_cast<double>(kestrum.faults));
  state.counters["raw_faults"] = perRun(static_cast<double>(plain.faults));
}

// The interpreter's run of the 1 MB script and the same work raw; only the
// raw side has something to set up.
class ScriptTurns {
public:
  explicit ScriptTurns(bool /*oursFirst*/) : mysql_(Connect()) {}
  ~ScriptTurns() {
    if (mysql_ != nullptr)
      mysql_close(mysql_);
  }
  ScriptTurns(const ScriptTurns &) = delete;
  ScriptTurns &operator=(const ScriptTurns &) = delete;

  bool Ready() const { return mysql_ != nullptr; }
  void Ours() { BenchFrame()->m_autoUI->RunScript(MegabyteScript().c_str()); }
  void Raw() { RunRaw(MegabyteScript(), mysql_, &variables_); }
  const char *Unfinished() const { return nullptr; }

private:
  MYSQL *mysql_;
  std::unordered_map<std::string, std::string> variables_;
};

void RunScriptInTurns(benchmark::State &state) {
  MakePeopleTable();
  TimeInTurns<ScriptTurns>(state);
  state.SetBytesProcessed(state.iterations() * MegabyteScript().size());
}

const int kGridRows = 100000;
const int kGridCols = 5;
const char *const kGridSelect = "SELECT a, b, c, d, e FROM big";

// The table both grid benchmarks select.
void MakeBigTable() {
  static bool made = false;
  MakeOnce(&made, {"CREATE TABLE big (a INT PRIMARY KEY, b VARCHAR(20), "
                   "c VARCHAR(20), d VARCHAR(20), e VARCHAR(20))",
                   "INSERT INTO big SELECT seq, CONCAT('name ', seq), "
                   "CONCAT('city ', seq % 977), CONCAT('k', seq * 7), "
                   "DATE_ADD('2020-01-01', INTERVAL seq % 3000 DAY) "
                   "FROM seq_1_to_" +
                       std::to_string(kGridRows)});
}

// A stored result copied into heap texts, as any program that keeps a
// result after freeing it must: one zeroed block of pointers, the column
// names first, then a text per cell, null for an SQL NULL, as the
// interpreter keeps a select's rows.
struct Cells {
  char **texts = nullptr;
  size_t rows = 0; // rows of data, beside the names
  unsigned cols = 0;
};

char *CopyText(const char *bytes, size_t length) {
  char *text = static_cast<char *>(malloc(length + 1));
  memcpy(text, bytes, length);
  text[length] = '\0';
  return text;
}

Cells CopyCells(MYSQL_RES *result) {
  Cells cells;
  cells.cols = mysql_num_fields(result);
  cells.rows = mysql_num_rows(result);
  cells.texts = static_cast<char **>(
      calloc((cells.rows + 1) * cells.cols, sizeof(char *)));
  if (cells.texts == nullptr)
    return Cells();
  MYSQL_FIELD *fields = mysql_fetch_fields(result);
  char **at = cells.texts;
  for (unsigned j = 0; j < cells.cols; j++)
    *at++ = CopyText(fields[j].name, fields[j].name_length);
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    unsigned long *lengths = mysql_fetch_lengths(result);
    for (unsigned j = 0; j < cells.cols; j++, at++)
      if (row[j] != nullptr)
        *at = CopyText(row[j], lengths[j]);
  }
  return cells;
}

// Frees the texts, then the block that held them.
void FreeCells(Cells *cells) {
  size_t count = (cells->rows + 1) * cells->cols;
  for (size_t i = 0; i < count && cells->texts != nullptr; i++)
    free(cells->texts[i]);
  free(cells->texts);
  *cells = Cells();
}

// The rows of cells into a grid that already has that many rows.
void FillGrid(wxGrid *grid, const Cells &cells) {
  int rows = static_cast<int>(cells.rows);
  int cols = static_cast<int>(cells.cols);
  grid->BeginBatch();
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < cols; j++) {
      const char *text = cells.texts[static_cast<size_t>(i + 1) * cols + j];
      grid->SetCellValue(
          i, j, text != nullptr ? wxString::FromUTF8(text) : wxString());
    }
  grid->EndBatch();
}

// The rows of the select stored, copied into cells and freed: the cells
// of the last list are kept until the next select, as the interpreter
// keeps them.
void SelectCells(MYSQL *mysql, Cells *cells) {
  FreeCells(cells);
  if (mysql_query(mysql, kGridSelect) != 0)
    return;
  MYSQL_RES *result = mysql_store_result(mysql);
  if (result == nullptr)
    return;
  *cells = CopyCells(result);
  mysql_free_result(result);
}

// The cells listed into grid: only the difference in rows is deleted or
// appended, as a careful program would do when listing into a grid that
// has rows already.
void ListInto(wxGrid *grid, const Cells &cells) {
  int rows = static_cast<int>(cells.rows);
  if (grid->GetNumberRows() > rows)
    grid->DeleteRows(rows, grid->GetNumberRows() - rows);
  else if (grid->GetNumberRows() < rows)
    grid->AppendRows(rows - grid->GetNumberRows());
  FillGrid(grid, cells);
  grid->ForceRefresh();
}

// A window and a plain client for the raw lists, both closed when it goes.
struct RawLister {
  MYSQL *mysql = Connect();
  wxFrame *window = new wxFrame(nullptr, wxID_ANY, "raw", wxDefaultPosition,
                                wxSize(900, 700));
  Cells cells;
  RawLister() { window->Show(true); }
  ~RawLister() {
    FreeCells(&cells);
    window->Destroy();
    // The toolkit deletes a frame it was asked to destroy only in its idle
    // time: until then the frame's grid, a hundred megabytes, stays.
    wxTheApp->ProcessIdle();
    if (mysql != nullptr)
      mysql_close(mysql);
  }
  RawLister(const RawLister &) = delete;
  RawLister &operator=(const RawLister &) = delete;
};

// Replaces the panel that holds the raw grid (none at first) by a new one
// with a new grid, as a script that builds its form does, and returns that
// grid.
wxGrid *NewRawGrid(wxFrame *window, wxPanel **panel) {
  wxSizer *frameSizer = window->GetSizer();
  if (frameSizer == nullptr) {
    frameSizer = new wxBoxSizer(wxVERTICAL);
    window->SetSizer(frameSizer, true);
  }
  if (*panel != nullptr) {
    (*panel)->Hide();
    frameSizer->Detach(*panel);
    delete *panel;
  }
  *panel = new wxPanel(window, wxID_ANY);
  frameSizer->Add(*panel, 1, wxEXPAND | wxALL, 1);
  wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
  (*panel)->SetSizer(sizer, true);
  wxGrid *grid = new wxGrid(*panel, wxID_ANY);
  grid->CreateGrid(0, kGridCols);
  grid->SetMinSize(wxSize(800, 600));
  sizer->Add(grid, 0, 0, 5);
  window->Layout();
  return grid;
}

const char kGridForm[] =
    "<Panel><Grid name=\"g\" width=\"800\" height=\"600\"/></Panel>"
    "<Grid><Get value=\"g\"/><Set row=\"0\" col=\"5\"/></Grid>";

std::string ListScript() {
  return std::string("<Data><SQL act=\"select\" sql=\"") + kGridSelect +
         "\"/></Data><Grid><Get value=\"g\"/><AllList/></Grid>";
}

// The select's rows listed by the script into our grid and raw into a
// toolkit grid. Again: into the grid that shows them, which both sides
// have from their untimed first runs on. Fresh: each run builds the form
// anew and lists into its new grid, and the raw side replaces its panel
// and grid likewise.
class GridTurns {
public:
  // Again: both grids are made, ours first when oursFirst.
  GridTurns(bool oursFirst, bool fresh)
      : fresh_(fresh),
        script_(fresh ? kGridForm + ListScript() : ListScript()) {
    if (fresh)
      return;
    if (oursFirst)
      Ui()->RunScript(kGridForm);
    rawGrid_ = new wxGrid(lister_.window, wxID_ANY);
    rawGrid_->CreateGrid(0, kGridCols);
    if (!oursFirst)
      Ui()->RunScript(kGridForm);
  }
  // Removes our form and the select's cells, as the raw lister goes with
  // its window and cells: neither side's leftovers shape the heap that the
  // next half or benchmark works in.
  ~GridTurns() {
    Ui()->RunScript("<Object><Clear type=\"1\"/></Object><Data><SQL "
                    "act=\"select\" sql=\"SELECT 1 FROM DUAL WHERE "
                    "0\"/></Data>");
  }
  GridTurns(const GridTurns &) = delete;
  GridTurns &operator=(const GridTurns &) = delete;

  bool Ready() const { return lister_.mysql != nullptr; }
  void Ours() { Ui()->RunScript(script_.c_str()); }
  void Raw() {
    if (fresh_)
      rawGrid_ = NewRawGrid(lister_.window, &panel_);
    SelectCells(lister_.mysql, &lister_.cells);
    ListInto(rawGrid_, lister_.cells);
  }
  const char *Unfinished() const {
    myGrid *grid = Ui()->m_grid;
    if (grid == nullptr || grid->GetNumberRows() != kGridRows)
      return "the grid was not filled";
    if (rawGrid_ == nullptr || rawGrid_->GetNumberRows() != kGridRows)
      return "the raw grid was not filled";
    return nullptr;
  }

private:
  static AutoUI *Ui() { return BenchFrame()->m_autoUI; }

  bool fresh_;
  std::string script_;
  RawLister lister_;
  wxPanel *panel_ = nullptr;
  wxGrid *rawGrid_ = nullptr;
};

void ListInTurns(benchmark::State &state) {
  MakeBigTable();
  TimeInTurns<GridTurns>(state, false);
}

void ListFreshInTurns(benchmark::State &state) {
  MakeBigTable();
  TimeInTurns<GridTurns>(state, true);
}

// Registers fn under name: one iteration of both halves per repetition,
// our real time per run as its time. Each side's time swings from one
// stretch of time to the next and the targets leave little room, so these
// run more repetitions than the others, for a steadier median of the
// ratios.
void RegisterInTurns(const char *name, void (*fn)(benchmark::State &)) {
  benchmark::RegisterBenchmark(name, fn)
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(15);
}

} // namespace

void RegisterWindowBenchmarks() {
  RegisterInTurns("RunScript", RunScriptInTurns);
  RegisterInTurns("AllList", ListInTurns);
  RegisterInTurns("AllListFresh", ListFreshInTurns);
}
