// main.cpp - the program's entry point. The program takes no arguments, and
// the toolkit sees none either: handed the real command line, it would read
// its own options from it (a display, a name, fatal warnings).
#include "kestrum_app.h"

wxIMPLEMENT_APP_NO_MAIN(KestrumApp);

int main(int argc, char **argv) {
  char name[] = "kestrum";
  char *args[] = {argc > 0 && argv[0] != nullptr ? argv[0] : name, nullptr};
  int count = 1;
  return wxEntry(count, args);
}
