// The edges that make an external edge explicit, and the external edges of a projected CAD curve,
// as the explicitation hands them to its callers.

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTraceServices.h"

namespace
{
// Replaces the content of target with the source's objects, in order; a unique target of a source
// that admits duplicates keeps each object once. A list is not copied onto itself.
void CopyInto(const VyrQelListOfTopologicalObject& source, VyrQelListOfTopologicalObject& target)
{
  if (&source == &target)
  {
    VYR_QEL_LOG_ERROR("\"Cannot copy itself\"", E_FAIL);
    return;
  }
  target.RemoveAll();
  for (VyrQelTopologicalObject* object : source)
    target.VyrQelArrayOfPtr::Append(object);
  if (target.IsUnique() && !source.IsUnique())
  {
    // The appends above already skipped what the target held; nulls go too.
    target.RemoveValue(nullptr);
  }
}
}  // namespace

void VyrQelTopEdgeExternal::GetExplicitEdges(VyrQelListOfTopologicalObject& edges)
{
  CopyInto(ExplicitationEdges(), edges);
}

void VyrQelTopProjectCurve::GetEdges(VyrQelListOfTopologicalObject& edges)
{
  if (IsDead())
    return;
  CopyInto(Edges(), edges);
}
