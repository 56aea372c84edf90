// The summit of a work feature: the faces that its ring encloses, found by flooding from the
// ring's inner edges ring of faces by ring of faces.
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureWork.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"
#include "VyrTyped.h"

namespace
{
// Every edge of every contour of the face.
template <class Visit>
void ForEachContourEdge(const VyrQelTopFace* face, Visit visit)
{
  for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
       contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
    for (int index = 0; index < contour->GetNumberOfComponents(); ++index)
      if (VyrQelTopEdge* edge = contour->GetEdgeAt(index))
        visit(edge);
}
}  // namespace

// The caller reads the outcome from found, since S_OK is also returned when the flood fails to
// close. If it closes without reaching a new face, found is 1 but no summit skin is set. The
// scratch list is overwritten.
HRESULT VyrQelTopFeatureWork::ComputeSummit(VyrQelTopSkin* ring, const VyrQelListOfTopologicalObject* edges,
                                            VyrQelListOfTopologicalObject* scratch, unsigned char& found,
                                            int maxRings)
{
  found = 0;
  VyrQelTopFeatureManager* features = GetFeatureManager();
  if (!features || !edges || !ring || !scratch)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = features->GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager || !ring->GetListOfTopFaces())
    return VYR_FAIL("no topology manager, or the ring has no faces");

  VyrQelTopSkin summit(algorithms, 0);
  VyrQelListOfTopologicalObject frontier(1);
  {
    const VyrQelTopKeyReservation faceKey(manager, VyrQelTopologicalDimension::Face);
    // Marked faces count as visited, so the flood cannot spread back into the ring.
    for (int index = 0; index < ring->GetNbFaces(); ++index)
      if (VyrQelTopFace* face = ring->GetFace(index))
        face->SetCurrentKey();
    found = 1;

    for (VyrQelTopologicalObject* edge : *edges)
      if (edge)
        frontier.Append(edge);
    // Bounding edges are marked as if already crossed, which makes them walls. A starting edge
    // that is also a bounding edge is therefore not crossed.
    const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
    if (const VyrQelListOfTopologicalObject* barrier = GetListOfBoundingEdges())
      for (VyrQelTopologicalObject* edge : *barrier)
        if (edge)
          edge->SetCurrentKey();

    int rings = 0;
    // Two inner faces that both touch the starting edges and share one edge are taken in the first
    // pass, but the shared edge stays in the frontier. A second pass is needed to empty it, so a
    // maxRings of 1 ends with found at 0 and a maxRings of 2 succeeds.
    while (rings < maxRings)
    {
      scratch->RemoveAll();
      for (VyrQelTopologicalObject* edge : frontier)
      {
        // An edge shared by two faces of the same pass is queued twice; the mark set below makes
        // the second entry a no-op.
        if (edge->HasCurrentKey() > 0)
          continue;
        edge->SetCurrentKey();
        edge->GetConnected(VyrQelTopologicalDimension::Face, *scratch, 0, 0);
      }
      frontier.RemoveAll();
      for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(*scratch))
      {
        if (!face || face->HasCurrentKey() > 0)
          continue;
        // Several frontier edges can lead to the same face, and the mark keeps it from being added
        // to the summit again.
        face->SetCurrentKey();
        summit.AddFace(face);
        ForEachContourEdge(face, [&frontier](VyrQelTopEdge* edge) {
          if (edge->HasCurrentKey() <= 0)
            frontier.Append(edge);
        });
      }
      // Leaving here, before the counter moves, means that the flood has closed. Running out of
      // passes leaves edges in the frontier, which the test after the block relies on.
      if (frontier.Size() == 0)
        break;
      ++rings;
    }
  }

  // A flood that did not close, or that took every other face, encloses nothing.
  if (frontier.Size() != 0 || ring->GetNbFaces() + summit.GetNbFaces() == manager->GetNumberOfFace())
    found = 0;
  else if (summit.GetNbFaces() > 0)
    SetSummitSkin(&summit);
  return S_OK;
}
