// The one-based list of pointers; it does not own what they point to.
#pragma once

#include "VyrRawColl.h"

template <class T>
using VyrListPtr = VyrRawColl<T*>;
