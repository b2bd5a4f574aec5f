// bench_window.cpp - a 1 MB script run in turns with the parser and a plain
// client doing the same work with their own calls, and a select of 100,000
// rows listed into a grid, again and into a new one, beside a plain
// client's store, copy and batched fill.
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

// The interpreter's run and the same work raw take turns, each timed on its
// own: how fast the parser builds a document swings by half from one
// stretch of time to the next on this machine, and where its ten thousand
// blocks land in the heap depends on the runs before it, so the two are
// only compared when timed side by side. Each iteration runs both, in
// turns starting with one or the other. The time is our real time; the
// counters hold our processor time ("cpu_ms") and the raw work's real and
// processor time ("raw_ms", "raw_cpu_ms"), all per iteration: the
// statements wait for the server, which neither side's processor time
// counts.
void RunScriptInTurns(benchmark::State &state) {
  MakePeopleTable();
  MYSQL *mysql = Connect();
  if (mysql == nullptr) {
    state.SkipWithError("cannot connect");
    return;
  }
  const std::string &script = MegabyteScript();
  AutoUI *ui = BenchFrame()->m_autoUI;
  std::unordered_map<std::string, std::string> variables;
  auto ours = [&] { ui->RunScript(script.c_str()); };
  auto raw = [&] { RunRaw(script, mysql, &variables); };
  ForgetEarlierHeap();
  raw();
  ours();
  Timed kestrum, plain;
  bool oursFirst = false;
  for (auto _ : state) {
    double before = kestrum.seconds;
    if (oursFirst)
      kestrum.Add(ours);
    plain.Add(raw);
    if (!oursFirst)
      kestrum.Add(ours);
    oursFirst = !oursFirst;
    state.SetIterationTime(kestrum.seconds - before);
  }
  mysql_close(mysql);
  auto perRun = [](double total) {
    return benchmark::Counter(total, benchmark::Counter::kAvgIterations);
  };
  state.counters["cpu_ms"] = perRun(kestrum.cpuSeconds * 1e3);
  state.counters["raw_ms"] = perRun(plain.seconds * 1e3);
  state.counters["raw_cpu_ms"] = perRun(plain.cpuSeconds * 1e3);
  state.counters["faults"] = perRun(static_cast<double>(kestrum.faults));
  state.counters["raw_faults"] = perRun(static_cast<double>(plain.faults));
  state.SetBytesProcessed(state.iterations() * script.size());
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

// The stored result copied into heap texts, as any program that keeps a
// result after freeing it must.
std::vector<char *> CopyCells(MYSQL_RES *result) {
  unsigned cols = mysql_num_fields(result);
  std::vector<char *> cells;
  cells.reserve(mysql_num_rows(result) * cols);
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    unsigned long *lengths = mysql_fetch_lengths(result);
    for (unsigned j = 0; j < cols; j++)
      cells.push_back(row[j] != nullptr ? strndup(row[j], lengths[j])
                                        : nullptr);
  }
  return cells;
}

// Frees the texts, then the vector's own block.
void FreeCells(std::vector<char *> *cells) {
  for (char *cell : *cells)
    free(cell);
  std::vector<char *>().swap(*cells);
}

// Rows of cols texts into a grid that already has that many rows.
void FillGrid(wxGrid *grid, const std::vector<char *> &cells, int cols) {
  int rows = static_cast<int>(cells.size()) / cols;
  grid->BeginBatch();
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < cols; j++) {
      const char *text = cells[static_cast<size_t>(i) * cols + j];
      grid->SetCellValue(
          i, j, text != nullptr ? wxString::FromUTF8(text) : wxString());
    }
  grid->EndBatch();
}

// The rows of the select stored, copied into cells and freed: the cells
// of the last list are kept until the next select, as the interpreter
// keeps them.
void SelectCells(MYSQL *mysql, std::vector<char *> *cells) {
  FreeCells(cells);
  mysql_query(mysql, kGridSelect);
  MYSQL_RES *result = mysql_store_result(mysql);
  *cells = CopyCells(result);
  mysql_free_result(result);
}

// The cells listed into grid: only the difference in rows is deleted or
// appended, as a careful program would do when listing into a grid that
// has rows already.
void ListInto(wxGrid *grid, const std::vector<char *> &cells) {
  int rows = static_cast<int>(cells.size()) / kGridCols;
  if (grid->GetNumberRows() > rows)
    grid->DeleteRows(rows, grid->GetNumberRows() - rows);
  else if (grid->GetNumberRows() < rows)
    grid->AppendRows(rows - grid->GetNumberRows());
  FillGrid(grid, cells, kGridCols);
  grid->ForceRefresh();
}

// A window and a plain client for the raw lists, closed when it goes.
struct RawLister {
  MYSQL *mysql = Connect();
  wxFrame *window = new wxFrame(nullptr, wxID_ANY, "raw", wxDefaultPosition,
                                wxSize(900, 700));
  std::vector<char *> cells;
  RawLister() { window->Show(true); }
  ~RawLister() {
    FreeCells(&cells);
    window->Destroy();
    if (mysql != nullptr)
      mysql_close(mysql);
  }
};

void ListRaw(benchmark::State &state) {
  MakeBigTable();
  RawLister lister;
  if (lister.mysql == nullptr) {
    state.SkipWithError("cannot connect");
    return;
  }
  wxGrid *grid = new wxGrid(lister.window, wxID_ANY);
  grid->CreateGrid(0, kGridCols);
  // The grid has its rows from the untimed first run on: what is timed is
  // listing into a grid that shows a list already, in both benchmarks.
  TimeSteadily(state, [&] {
    SelectCells(lister.mysql, &lister.cells);
    ListInto(grid, lister.cells);
  });
  if (grid->GetNumberRows() != kGridRows)
    state.SkipWithError("the raw grid was not filled");
}

// Each run replaces the panel that holds the grid by a new one with a new
// grid, and lists into that, as a script that builds its form and lists
// does.
void ListRawFresh(benchmark::State &state) {
  MakeBigTable();
  RawLister lister;
  if (lister.mysql == nullptr) {
    state.SkipWithError("cannot connect");
    return;
  }
  wxBoxSizer *frameSizer = new wxBoxSizer(wxVERTICAL);
  lister.window->SetSizer(frameSizer, true);
  wxPanel *panel = nullptr;
  wxGrid *grid = nullptr;
  TimeSteadily(state, [&] {
    if (panel != nullptr) {
      panel->Hide();
      frameSizer->Detach(panel);
      delete panel;
    }
    panel = new wxPanel(lister.window, wxID_ANY);
    frameSizer->Add(panel, 1, wxEXPAND | wxALL, 1);
    wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(sizer, true);
    grid = new wxGrid(panel, wxID_ANY);
    grid->CreateGrid(0, kGridCols);
    grid->SetMinSize(wxSize(800, 600));
    sizer->Add(grid, 0, 0, 5);
    lister.window->Layout();
    SelectCells(lister.mysql, &lister.cells);
    ListInto(grid, lister.cells);
  });
  if (grid == nullptr || grid->GetNumberRows() != kGridRows)
    state.SkipWithError("the raw grid was not filled");
}

const char kGridForm[] =
    "<Panel><Grid name=\"g\" width=\"800\" height=\"600\"/></Panel>"
    "<Grid><Get value=\"g\"/><Set row=\"0\" col=\"5\"/></Grid>";

std::string ListScript() {
  return std::string("<Data><SQL act=\"select\" sql=\"") + kGridSelect +
         "\"/></Data><Grid><Get value=\"g\"/><AllList/></Grid>";
}

// Checks the list, then removes the form and the select's cells: the raw
// lists leave nothing behind either, so that neither side's leftovers
// shape the heap that the other works in.
void CheckListed(benchmark::State &state) {
  AutoUI *ui = BenchFrame()->m_autoUI;
  if (ui->m_grid == nullptr || ui->m_grid->GetNumberRows() != kGridRows)
    state.SkipWithError("the grid was not filled");
  ui->RunScript("<Object><Clear type=\"1\"/></Object><Data><SQL "
                "act=\"select\" sql=\"SELECT 1 FROM DUAL WHERE 0\"/></Data>");
}

void ListKestrum(benchmark::State &state) {
  MakeBigTable();
  AutoUI *ui = BenchFrame()->m_autoUI;
  ui->RunScript(kGridForm);
  std::string script = ListScript();
  TimeSteadily(state, [&] { ui->RunScript(script.c_str()); });
  CheckListed(state);
}

void ListKestrumFresh(benchmark::State &state) {
  MakeBigTable();
  AutoUI *ui = BenchFrame()->m_autoUI;
  std::string script = kGridForm + ListScript();
  TimeSteadily(state, [&] { ui->RunScript(script.c_str()); });
  CheckListed(state);
}

} // namespace

void RegisterWindowBenchmarks() {
  // The target leaves little room: more repetitions give a steadier median.
  benchmark::RegisterBenchmark("RunScript", RunScriptInTurns)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(15);
  RegisterTimed("AllList/raw", ListRaw);
  RegisterTimed("AllList/kestrum", ListKestrum);
  RegisterTimed("AllListFresh/raw", ListRawFresh);
  RegisterTimed("AllListFresh/kestrum", ListKestrumFresh);
}
