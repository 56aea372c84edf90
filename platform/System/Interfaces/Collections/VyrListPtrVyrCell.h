// One-based list of pointers to cells of the geometric modeller (not owned).
#pragma once

#include "VyrListPtr.h"

class VyrCell;
using VyrListPtrVyrCell = VyrListPtr<VyrCell>;
