// stack_room.h - how much of the calling thread's stack is left, so that
// nested runs of scripts stop before they would exhaust it.
#ifndef KESTRUM_STACK_ROOM_H
#define KESTRUM_STACK_ROOM_H

#include <stddef.h>

// Stores in *left the bytes of the calling thread's stack below the
// caller's frame and returns 1; returns 0, and leaves *left, when the
// thread's stack bounds cannot be read. The bounds are read once per
// thread; later calls only compare addresses.
int StackRoom(size_t *left);

#endif
