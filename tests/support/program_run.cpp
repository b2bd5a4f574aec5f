// program_run.cpp - the real program started, its windows closed through
// the display as a user closes them, its exit code and standard error read.
#include "program_run.h"

#include "run_program.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace {

using Clock = std::chrono::steady_clock;

// The top-level windows on show that belong to process pid (GTK names its
// process on each of them).
std::vector<Window> WindowsOf(Display *x, pid_t pid) {
  std::vector<Window> found;
  Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
  Window root = DefaultRootWindow(x), parent = 0;
  Window *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, root, &root, &parent, &children, &count))
    return found;
  for (unsigned i = 0; i < count; i++) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    bool ours =
        XGetWindowProperty(x, children[i], pidAtom, 0, 1, False, XA_CARDINAL,
                           &type, &format, &items, &after, &data) == Success &&
        items == 1 && format == 32 &&
        static_cast<pid_t>(*reinterpret_cast<long *>(data)) == pid;
    if (data != nullptr)
      XFree(data);
    XWindowAttributes attributes;
    if (ours && XGetWindowAttributes(x, children[i], &attributes) &&
        attributes.map_state == IsViewable)
      found.push_back(children[i]);
  }
  if (children != nullptr)
    XFree(children);
  return found;
}

// What a window manager sends when the user clicks a window's close button.
void AskToClose(Display *x, Window window) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window, False, NoEventMask, &event);
  XFlush(x);
}

// Asks each window of pid on show to close, each at most once a second: a
// window may come and go between the listing and the request, so errors
// of the display are ignored.
void CloseWindowsOf(pid_t pid, std::map<Window, Clock::time_point> &asked) {
  GdkDisplay *display = gdk_display_get_default();
  Display *x = GDK_DISPLAY_XDISPLAY(display);
  gdk_x11_display_error_trap_push(display);
  for (Window window : WindowsOf(x, pid)) {
    auto last = asked.find(window);
    if (last != asked.end() &&
        Clock::now() - last->second < std::chrono::seconds(1))
      continue;
    AskToClose(x, window);
    asked[window] = Clock::now();
  }
  gdk_x11_display_error_trap_pop_ignored(display);
}

std::string FileText(const std::string &path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

} // namespace

ProgramRun RunProgramClosingWindows(const char *program, unsigned seconds) {
  ProgramRun run;
  const char errFile[] = "program-stderr.txt";
  pid_t pid = StartProgram({program}, StdFiles{"", "", errFile});
  if (pid <= 0) {
    run.err = "cannot start the program";
    return run;
  }
  std::map<Window, Clock::time_point> asked;
  Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (!(run.ended = waitpid(pid, &status, WNOHANG) == pid) &&
         Clock::now() < end) {
    CloseWindowsOf(pid, asked);
    usleep(50 * 1000);
  }
  if (!run.ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  run.err = FileText(errFile);
  std::remove(errFile);
  return run;
}

std::vector<std::string> LinesStartingWith(const std::string &text,
                                           const std::string &prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, prefix.size(), prefix) == 0)
      lines.push_back(line);
  return lines;
}
