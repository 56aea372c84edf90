// The one-based list of values.
#pragma once

#include "VyrRawColl.h"

template <class T>
using VyrListVal = VyrRawColl<T>;
