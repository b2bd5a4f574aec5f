// registry.cpp - record lists of controls and menu entries, lookups by
// name, setting values, and the event bindings that run scripts.
// Placeholder until this element family is written; it does nothing yet.
#include "kestrum_frame.h"

RunData::RunData() : m_run(nullptr) {}
RunData::~RunData() {}

void KestrumFrame::NewRecordList(RecordList **list) {
  *list = new RecordList{nullptr, nullptr};
}
ControlRecord *KestrumFrame::NewRecord(const char *, int, int, const char *,
                                       wxObject *) {
  return nullptr;
}
ControlRecord *KestrumFrame::AppendRecord(RecordList *, const char *, int, int,
                                          const char *, wxObject *) {
  return nullptr;
}
void KestrumFrame::FreeRecords(RecordList *) {}
wxObject *KestrumFrame::FindByName(RecordList *, const char *) {
  return nullptr;
}
void KestrumFrame::EnableByName(RecordList *, const char *, int) {}
void KestrumFrame::SetControlValue(ControlRecord *, const char *) {}
void KestrumFrame::SetValueByType(RecordList *, int) {}
void KestrumFrame::SetValueByName(RecordList *, const char *, const char *) {}
void KestrumFrame::BindEvents(RecordList *) {}
void KestrumFrame::UnbindEvents(RecordList *) {}
void KestrumFrame::OnRun(wxCommandEvent &) {}
void KestrumFrame::OnGridClick(wxGridEvent &) {}
void KestrumFrame::DumpRecords(RecordList *) {}
void AppendValue(kvlist *, ControlRecord *, const wxString &) {}
