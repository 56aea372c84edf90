// The identifier of the boundary mesh interface of the surface generators.
#include "VyrIQelBoundaryMesh.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelBoundaryMesh, "{91E7DC4B-1F77-4F51-8FE8-9D0FD349DAFF}");
