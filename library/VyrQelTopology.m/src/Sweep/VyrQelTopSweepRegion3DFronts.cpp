// The fronts of faces that walk a tube's wall from one end towards the other, one layer of faces
// at a time, for the branch test.
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopSideSweep3D.h"
#include "VyrQelTopSweepRegion3D.h"
#include "VyrQelTopVertex.h"
#include "VyrTyped.h"

#include <algorithm>
#include <vector>

// Takes one layer of wall faces around the front and appends the edges for the following step to
// next. The marks on the faces outlast the call and keep later layers from taking them again, so
// the walk must begin with a fresh key. The list next is not emptied here; the caller has to pass
// it in empty.
HRESULT VyrQelTopSweepRegion3D::GetNextFrontEdges(VyrQelTopSideSweep3D* wall, VyrQelTopSideSweep3D* end,
                                                  VyrQelListOfTopologicalObject& front,
                                                  VyrQelListOfTopologicalObject& next, bool& reachedEnd) const
{
  if (!wall || !end)
    return E_INVALIDARG;
  reachedEnd = false;

  std::vector<VyrQelTopVertex*> vertices;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(front))
  {
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    object->GetVertices(ends[0], ends[1]);
    // Neighbouring front edges share a vertex, which is kept once so that its edges are not walked
    // twice.
    for (VyrQelTopVertex* vertex : ends)
      if (vertex && std::find(vertices.begin(), vertices.end(), vertex) == vertices.end())
        vertices.push_back(vertex);
  }

  // The next layer: the unmarked faces of the wall across the front edges and around their ends.
  std::vector<VyrQelTopFace*> layer;
  const auto takeFacesOf = [&](VyrQelTopEdge* edge) {
    VyrQelTopEdgeUse* first = nullptr;
    VyrQelTopEdgeUse* second = nullptr;
    if (!GetRegionEdgeUses(edge, first, second))
      return false;
    for (VyrQelTopFace* face : {first->GetFace(), second->GetFace()})
    {
      // The mark is set as the face is taken, so a face reached from two edges or from a vertex
      // enters the layer once.
      if (face && !face->HasCurrentKey() && wall->IsIn(face))
      {
        face->SetCurrentKey();
        layer.push_back(face);
      }
    }
    return true;
  };
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(front))
    if (!takeFacesOf(object))
      return VYR_FAIL("a front edge cannot be crossed");
  // A face may touch the front at a corner only, without owning a front edge. Going round the
  // vertices takes it too; otherwise the layer would have gaps there.
  for (VyrQelTopVertex* vertex : vertices)
  {
    const int count = vertex->GetNumberOfChildren();
    for (int i = 0; i < count; ++i)
      if (VyrQelTopEdge* edge = vertex->GetChildrenAt(i); edge && !takeFacesOf(edge))
        return VYR_FAIL("an edge at a front vertex cannot be crossed");
  }

  // The layer's outer edges: reaching the end side stops the walk; the others beside unmarked wall
  // faces make the next front.
  for (VyrQelTopFace* face : layer)
  {
    for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
         contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
    {
      // Only outer contours carry the walk on; the edges of holes inside a face are ignored.
      if (!contour->HasStatus(VyrQelTopStatus::Active) ||
          contour->HasStatus(VyrQelTopFaceContourStatus::InternalContour))
        continue;
      const int count = contour->GetNumberOfComponents();
      for (int i = 0; i < count; ++i)
      {
        VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
        VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
        if (!edge)
          continue;
        VyrQelTopEdgeUse* first = nullptr;
        VyrQelTopEdgeUse* second = nullptr;
        if (!GetRegionEdgeUses(edge, first, second))
          return VYR_FAIL("a layer edge cannot be crossed");
        VyrQelTopFace* firstFace = first->GetFace();
        VyrQelTopFace* secondFace = second->GetFace();
        // This test comes before the edge is collected and ends the search at once, so next may be
        // only partly filled when reachedEnd is true.
        if (end->IsIn(firstFace) || end->IsIn(secondFace))
        {
          reachedEnd = true;
          return S_OK;
        }
        const auto openWallFace = [wall](VyrQelTopFace* f) {
          return f && !f->HasCurrentKey() && wall->IsIn(f);
        };
        // An edge between two faces of this layer drops out because both are marked. Leaving out
        // the edges of the present front keeps the walk from turning back.
        if ((openWallFace(firstFace) || openWallFace(secondFace)) && !front.Contains(edge))
          next.Append(edge);
      }
    }
  }
  return S_OK;
}
