// One-based list of pointers to faces of a subdivision mesh (not owned).
#pragma once

#include "VyrListPtr.h"

class VyrSobFace;
using VyrListPtrVyrSobFace = VyrListPtr<VyrSobFace>;
