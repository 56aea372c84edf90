// One-based list of pointers to cells of the geometric modeller (not owned).
#pragma once

#include "VyrRawColl.h"

class VyrCell;
using VyrListPtrVyrCell = VyrListPtr<VyrCell>;
