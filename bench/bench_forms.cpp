// bench_forms.cpp - forms replaced one after another: thousands within one
// script, beside the same forms built and replaced with the toolkit alone,
// and thousands from the form's own button with no idle time between them,
// with the memory that stays held.
#include <string>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "autoui.h"
#include "bench.h"
#include "kestrum_frame.h"
#include "testdb.h"

namespace {

// A small form as scripts build them.
const char kForm[] =
    "<Panel>"
    "<Sizer><StaticText title=\"Name\"/><TextCtrl name=\"name\" width=\"200\"/>"
    "</Sizer>"
    "<Sizer><Button name=\"ok\" title=\"OK\"/>"
    "<CheckBox name=\"keep\" title=\"Keep\"/></Sizer>"
    "</Panel>";

// A form whose button builds it again.
const char kOwnForm[] =
    "<Panel><Button name=\"ok\" title=\"OK\" run=\"again\"/>"
    "<TextCtrl name=\"name\"/></Panel>";

// The toolkit's idle work, where whatever waits for deletion goes.
void IdleTime() {
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessIdle();
}

void FormsKestrum(benchmark::State &state) {
  std::string script;
  for (long i = 0; i < state.range(0); i++)
    script += kForm;
  AutoUI *ui = BenchFrame()->m_autoUI;
  // One session throughout, as a user's: the forms of all repetitions
  // together take many times the toolkit's window ids.
  for (auto _ : state) {
    ui->RunScript(script.c_str());
    IdleTime();
  }
}

// kForm built with the toolkit alone in frame, replacing *current, which is
// deleted at once.
void BuildRawForm(wxFrame *frame, wxPanel **current) {
  wxSizer *frameSizer = frame->GetSizer();
  if (*current != nullptr) {
    (*current)->Hide();
    frameSizer->Detach(*current);
    delete *current;
  }
  wxPanel *panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition,
                               wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  *current = panel;
  frameSizer->Add(panel, 1, wxEXPAND | wxALL, 1);
  wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
  panel->SetSizer(sizer, true);
  wxBoxSizer *line = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(line, 0, 0, 5);
  line->Add(new wxStaticText(panel, wxID_ANY, "Name"), 0, 0, 5);
  wxTextCtrl *name = new wxTextCtrl(panel, wxID_ANY, "");
  line->Add(name, 0, 0, 5);
  name->SetMinSize(wxSize(200, -1));
  line = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(line, 0, 0, 5);
  line->Add(new wxButton(panel, wxID_ANY, "OK"), 0, 0, 5);
  line->Add(new wxCheckBox(panel, wxID_ANY, "Keep"), 0, 0, 5);
  frameSizer->Fit(panel);
  panel->Layout();
  frame->Layout();
}

void FormsRaw(benchmark::State &state) {
  wxFrame *frame = new wxFrame(nullptr, wxID_ANY, "raw", wxDefaultPosition,
                               wxSize(900, 700));
  frame->SetSizer(new wxBoxSizer(wxVERTICAL), true);
  frame->Show(true);
  wxPanel *current = nullptr;
  for (auto _ : state) {
    for (long i = 0; i < state.range(0); i++)
      BuildRawForm(frame, &current);
    IdleTime();
  }
  frame->Destroy();
  IdleTime();
}

// The button of the current form, clicked as the toolkit delivers it.
void ClickOk(KestrumFrame *frame) {
  auto *button =
      static_cast<wxWindow *>(frame->FindByName(frame->m_controls, "ok"));
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->HandleWindowEvent(click);
}

// The form's own button replaces it that many times, with no idle time
// between the clicks; what the heap holds then, beyond what it held
// before, is the counter "held_MB".
void FormsFromOwnButton(benchmark::State &state) {
  static bool stored = false;
  if (!stored) {
    PutConfigRow(BenchDatabase(), "again", kOwnForm);
    stored = true;
  }
  KestrumFrame *frame = BenchFrame();
  double held = 0;
  for (auto _ : state) {
    frame->m_autoUI->RunScript(kOwnForm);
    double before = HeapInUse();
    for (long i = 0; i < state.range(0); i++)
      ClickOk(frame);
    held += HeapInUse() - before;
    IdleTime();
  }
  state.counters["held_MB"] =
      benchmark::Counter(held / (1 << 20), benchmark::Counter::kAvgIterations);
}

// The numbers of forms built in one script.
void FormCounts(benchmark::internal::Benchmark *benchmark) {
  benchmark->Arg(100)->Arg(400)->Arg(1000)->Arg(4000);
}

} // namespace

void RegisterFormBenchmarks() {
  RegisterTimed("Forms/kestrum", FormsKestrum)->Apply(FormCounts);
  RegisterTimed("Forms/raw", FormsRaw)->Apply(FormCounts);
  RegisterTimed("FormsFromOwnButton", FormsFromOwnButton)
      ->Arg(300)
      ->Arg(1000)
      ->Arg(3000)
      ->Arg(10000);
}
