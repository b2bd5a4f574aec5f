// stack_room.cpp - the calling thread's stack bounds, read once, and the room
// left below the caller.
#include "stack_room.h"

#include <pthread.h>

namespace {

struct StackBounds {
  bool read;
  char *low; // null when the bounds could not be read
  char *high;
};

// For the main thread the C library finds the bounds in /proc/self/maps and
// the stack's size limit, which is why they are read only once.
void ReadBounds(StackBounds *bounds) {
  bounds->read = true;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0)
    return;
  void *low = nullptr;
  size_t size = 0;
  if (pthread_attr_getstack(&attr, &low, &size) == 0 && low != nullptr) {
    bounds->low = static_cast<char *>(low);
    bounds->high = bounds->low + size;
  }
  pthread_attr_destroy(&attr);
}

thread_local StackBounds threadBounds = {false, nullptr, nullptr};

} // namespace

int StackRoom(size_t *left) {
  if (!threadBounds.read)
    ReadBounds(&threadBounds);
  // The frame itself, not a local: under the address sanitizer locals may
  // live on a stack of its own making.
  char *here = static_cast<char *>(__builtin_frame_address(0));
  // The stack grows down. A frame outside the bounds read means they are
  // not this stack's (a signal stack, a tool's own): treated as unknown.
  if (threadBounds.low == nullptr || here < threadBounds.low ||
      here >= threadBounds.high)
    return 0;
  *left = static_cast<size_t>(here - threadBounds.low);
  return 1;
}
