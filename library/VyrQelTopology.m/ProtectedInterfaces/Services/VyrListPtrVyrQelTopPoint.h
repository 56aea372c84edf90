// The one-based list of point records with which a point chain is built.
#pragma once

#include "VyrListPtr.h"
#include "VyrQelTopPoint.h"

using VyrListPtrVyrQelTopPoint = VyrListPtr<VyrQelTopPoint>;
