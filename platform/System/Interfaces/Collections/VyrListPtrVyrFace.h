// One-based list of pointers to faces of the geometric modeller (not owned).
#pragma once

#include "VyrListPtr.h"

class VyrFace;
using VyrListPtrVyrFace = VyrListPtr<VyrFace>;
