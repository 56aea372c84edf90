/*
 * Reports the edges of the loaded geometry that join more than two faces. Run asks each cell of
 * dimension 1 for its connected faces and, from three faces up, adds a result that holds the edge
 * and those faces. BeginRun guards the start, and the Done state set at the end lets a repeated
 * call return at once with the results kept.
 */
#include "VyrQelGeomChkOperNonManifold.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelGeomChkResultNonManifold.h"
#include "VyrQelGeomDBManager.h"
#include "VyrQelGeomDatabase.h"
#include "VyrQelGeomEdge.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

namespace
{
constexpr int kManifoldFaces = 2;  // an edge of more faces than this is non-manifold
}  // namespace

HRESULT VyrQelGeomChkOperNonManifold::Run()
{
  const HRESULT begun = BeginRun(/*needsDatabase=*/true);
  if (begun != S_OK)
    return begun == S_FALSE ? S_OK : begun;
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->TraPrint("Check Non manifold edges\n");
  const double start = VyrQelTimer(0);

  VyrQelArrayOfPtr faces;
  const auto edgeCells = GetManager()->GetGeomDatabase()->GetCells(1);
  for (VyrQelGeomEdge* edge : VyrTyped<VyrQelGeomEdge>(edgeCells))
  {
    // GetConnectedFaces appends, so without this the faces of earlier edges would be counted
    // again.
    faces.RemoveAll();
    edge->GetConnectedFaces(faces);
    if (faces.Size() <= kManifoldFaces)
      continue;
    auto* result = AddResult<VyrQelGeomChkResultNonManifold>();
    result->SetPointerAttribute("NonManifoldEdge", edge);
    result->SetArrayAttribute("ArrayOfFaces", &faces, 1);
  }

  print->TraPrint("Number of non-manifold edges : %d\n", GetResultCount());
  print->TraPrint("\nCheck non-manifold edges completed    CPU : %8.3f (ms)\n\n", VyrQelTimer(0) - start);
  SetState(VyrQelGeomChkState::Done);
  return S_OK;
}
