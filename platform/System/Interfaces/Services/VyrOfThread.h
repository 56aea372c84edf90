// The calling thread's own object of a type: made, and handed to `prepare`, on the thread's first
// request; destroyed when the thread ends.
//
// A thread-local object with a destructor is reached through its guard, and the code around each
// use asks the thread-local storage for its address again and again. This one is reached through
// a plain thread-local pointer: a request after the first costs one look-up. Each call site with
// its own `prepare` has its own object.
#pragma once

template <class T, class Prepare>
T& VyrOfThread(Prepare prepare)
{
  thread_local T* mine = nullptr;
  if (mine) [[likely]]
    return *mine;
  thread_local T object;
  prepare(object);
  mine = &object;
  return object;
}
