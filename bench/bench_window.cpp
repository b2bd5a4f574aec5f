// bench_window.cpp - a 1 MB script run in turns with the parser doing the
// same work with its own calls, and a select of 100,000 rows listed into a
// grid beside a plain client's store, copy and batched fill.
#include <mysql.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>
#include <tinyxml.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include "autoui.h"
#include "bench.h"
#include "kestrum_frame.h"
#include "mygrid.h"
#include "testdb.h"

namespace {

// A script of about 1 MB that the parser and the interpreter both read in
// full: data steps of the kinds real scripts hold, each with little work of
// its own, so that the figure shows what running costs beside parsing.
// Nothing reaches the server: the statement step names no act.
const std::string &MegabyteScript() {
  static const std::string script = [] {
    const std::string unit =
        "<Data>\n"
        "  <Debug value=\"0\"/>\n"
        "  <Set to=\"@mode\" from=\"edit\" type=\"1\"/>\n"
        "  <Check A=\"@mode\" comp=\"==\" B=\"view\" do=\"readOnly\" "
        "else=\"editable\"/>\n"
        "  <SQL instead=\"@mode\" sql=\"UPDATE people SET mode='#1', "
        "city='London' WHERE id=1815\"/>\n"
        "</Data>\n";
    std::string text;
    while (text.size() < static_cast<size_t>(kMediumText))
      text += unit;
    return text;
  }();
  return script;
}

// The steps of one "Data" element done with the parser's own calls: each
// reads the attributes that the interpreter's step reads, "Set" keeps its
// variable, "Check" compares and seeks the block it names, "SQL" finds no
// act and sends nothing.
void RunStepsRaw(TiXmlElement *data,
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
    } else if (strcmp(name, "SQL") == 0) {
      benchmark::DoNotOptimize(step->Attribute("act"));
    }
  }
}

// The same work as the interpreter's run done raw: the parser's parse, the
// steps walked with its calls, and the document deleted.
void RunRaw(const std::string &script,
            std::unordered_map<std::string, std::string> *variables) {
  TiXmlDocument document;
  document.Parse(script.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  for (TiXmlElement *data = document.FirstChildElement("Data"); data != nullptr;
       data = data->NextSiblingElement("Data"))
    RunStepsRaw(data, variables);
}

// One timed run: its seconds and page faults are added to the totals.
struct Timed {
  double seconds = 0;
  long faults = 0;
  template <class Work> void Add(Work work) {
    long before = MinorFaults();
    auto start = std::chrono::steady_clock::now();
    work();
    auto end = std::chrono::steady_clock::now();
    seconds += std::chrono::duration<double>(end - start).count();
    faults += MinorFaults() - before;
  }
};

// The interpreter's run and the same work raw take turns, each timed on its
// own: how fast the parser builds a document swings by half from one
// stretch of time to the next on this machine, and where its ten thousand
// blocks land in the heap depends on the runs before it, so the two are
// only compared when timed side by side. Each iteration runs both, in
// turns starting with one or the other; the time is ours, the raw work's
// is the counter "raw_ms", both per iteration.
void RunScriptInTurns(benchmark::State &state) {
  const std::string &script = MegabyteScript();
  AutoUI *ui = BenchFrame()->m_autoUI;
  std::unordered_map<std::string, std::string> variables;
  auto ours = [&] { ui->RunScript(script.c_str()); };
  auto raw = [&] { RunRaw(script, &variables); };
  ForgetEarlierHeap();
  raw();
  ours();
  Timed kestrum, tinyxml;
  bool oursFirst = false;
  for (auto _ : state) {
    double before = kestrum.seconds;
    if (oursFirst)
      kestrum.Add(ours);
    tinyxml.Add(raw);
    if (!oursFirst)
      kestrum.Add(ours);
    oursFirst = !oursFirst;
    state.SetIterationTime(kestrum.seconds - before);
  }
  auto perRun = [](double total) {
    return benchmark::Counter(total, benchmark::Counter::kAvgIterations);
  };
  state.counters["raw_ms"] = perRun(tinyxml.seconds * 1e3);
  state.counters["faults"] = perRun(static_cast<double>(kestrum.faults));
  state.counters["raw_faults"] = perRun(static_cast<double>(tinyxml.faults));
  state.SetBytesProcessed(state.iterations() * script.size());
}

const int kGridRows = 100000;
const int kGridCols = 5;
const char *const kGridSelect = "SELECT a, b, c, d, e FROM big";

// The table both grid benchmarks select, made once.
void MakeBigTable() {
  static bool made = false;
  if (made)
    return;
  RawDb db(BenchDatabase());
  db.Exec("CREATE TABLE big (a INT PRIMARY KEY, b VARCHAR(20), "
          "c VARCHAR(20), d VARCHAR(20), e VARCHAR(20))");
  db.Exec("INSERT INTO big SELECT seq, CONCAT('name ', seq), "
          "CONCAT('city ', seq % 977), CONCAT('k', seq * 7), "
          "DATE_ADD('2020-01-01', INTERVAL seq % 3000 DAY) "
          "FROM seq_1_to_" +
          std::to_string(kGridRows));
  made = true;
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

void ListRaw(benchmark::State &state) {
  MakeBigTable();
  MYSQL *mysql = Connect();
  if (mysql == nullptr) {
    state.SkipWithError("cannot connect");
    return;
  }
  wxFrame *window = new wxFrame(nullptr, wxID_ANY, "raw", wxDefaultPosition,
                                wxSize(900, 700));
  wxGrid *grid = new wxGrid(window, wxID_ANY);
  grid->CreateGrid(0, kGridCols);
  window->Show(true);
  // The grid has its rows from the untimed first run on: what is timed is
  // listing into a grid that shows a list already, in both benchmarks. As
  // the interpreter does, the cells of a list are kept until the next
  // select.
  std::vector<char *> cells;
  TimeSteadily(state, [&] {
    FreeCells(&cells);
    mysql_query(mysql, kGridSelect);
    MYSQL_RES *result = mysql_store_result(mysql);
    cells = CopyCells(result);
    mysql_free_result(result);
    // Only the difference in rows is deleted or appended, as a careful
    // program would do when listing into a grid that has rows already.
    int rows = static_cast<int>(cells.size()) / kGridCols;
    if (grid->GetNumberRows() > rows)
      grid->DeleteRows(rows, grid->GetNumberRows() - rows);
    else if (grid->GetNumberRows() < rows)
      grid->AppendRows(rows - grid->GetNumberRows());
    FillGrid(grid, cells, kGridCols);
    grid->ForceRefresh();
  });
  FreeCells(&cells);
  if (grid->GetNumberRows() != kGridRows)
    state.SkipWithError("the raw grid was not filled");
  window->Destroy();
  mysql_close(mysql);
}

void ListKestrum(benchmark::State &state) {
  MakeBigTable();
  KestrumFrame *frame = BenchFrame();
  AutoUI *ui = frame->m_autoUI;
  ui->RunScript("<Panel><Grid name=\"g\" width=\"800\" height=\"600\"/></Panel>"
                "<Grid><Get value=\"g\"/><Set row=\"0\" col=\"5\"/></Grid>");
  std::string script = std::string("<Data><SQL act=\"select\" sql=\"") +
                       kGridSelect +
                       "\"/></Data><Grid><Get value=\"g\"/><AllList/></Grid>";
  TimeSteadily(state, [&] { ui->RunScript(script.c_str()); });
  if (ui->m_grid == nullptr || ui->m_grid->GetNumberRows() != kGridRows)
    state.SkipWithError("the grid was not filled");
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
}
