// main.cpp - the program's entry point; the command line is not read.
#include "kestrum_app.h"

wxIMPLEMENT_APP(KestrumApp);
