// One-based list of pointers to vertices of a subdivision mesh (not owned).
#pragma once

#include "VyrListPtr.h"

class VyrSobVertex;
using VyrListPtrVyrSobVertex = VyrListPtr<VyrSobVertex>;
