// What the specs share: the kind and late type of a spec, the faces next to an edge partition, the points
// and abscissas that a 1D mesher computed, and the error that names a face spec which refuses them.
#pragma once

#include "VyrResult.h"
#include "VyrUnicodeString.h"

#include <vector>

class VyrIQelStPartition;
class VyrIQelStSpec;
class VyrQelPointOnSupport;
class VyrQelStMesher1D;

namespace VyrQelStSpecTools
{
// Whether the specification's implementation is of the late type (false for no spec).
bool IsKindOf(VyrIQelStSpec* spec, const char* lateType);

// The late type the specification was made for: that of the host object its implementation
// extends, since one implementation class serves several late types; the class name for an
// implementation made on no host. Null for no spec.
const char* LateType(VyrIQelStSpec* spec);

// The faces that the partition bounds (none for no partition).
std::vector<VyrIQelStPartition*> AdjacentFaces(VyrIQelStPartition* edge);

// The points (ends included) of the mesher's computed distribution, cloned into its array since the
// mesher's own points die with it: both the caller's. None when the mesher has no distribution.
void TakeComputedPoints(VyrQelStMesher1D& mesher, int& count, VyrQelPointOnSupport**& points);

// The inner abscissas of the mesher's computed distribution, as fractions of the length of the
// chain measured along it from the start point.
HRESULT InnerAbscissas(VyrQelStMesher1D& mesher, std::vector<double>& abscissas);

// The name of the specification as its errors show it: "Mesh domain specification" when it has none.
VyrUnicodeString DisplayName(VyrIQelStSpec* spec);

// Registers on the specification the error `key` of the studio catalog, of severity 3, with `name` as its
// parameter.
void RegisterError(VyrIQelStSpec* spec, const char* key, const VyrUnicodeString& name);
}  // namespace VyrQelStSpecTools
