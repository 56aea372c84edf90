// Helpers shared by the sources of the hole contour operator: the status bits it reads and sets, its
// trace, the faces of a connected component, and the walks that build one hole contour.
#pragma once

#include "VyrQelHashPTab.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFacesConnexComponent.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

class VyrQelTopEdge;
class VyrQelTopManager;
class VyrQelTopOperator;

namespace VyrQelTopHoleContoursLocal
{
constexpr int kFreeAndExternal = 0x802;
constexpr int kInvalidContour = 0x800;  // a hole contour that could not be closed or checked

inline VyrTrace& Print() { return *VyrQelTraceServices::_Print; }

inline void Discard(VyrQelTopFaceContour* contour)
{
  contour->Remove(1);
  contour->Release();
}

// The faces of a component, for membership tests.
class ComponentFaces
{
public:
  explicit ComponentFaces(const VyrQelTopFacesConnexComponent* component)
  {
    if (component)
      for (VyrQelTopologicalObject* face : *component)
        _Faces.Insert(face);
  }
  bool Holds(const VyrQelTopFace* face) const { return face && _Faces.Locate(face); }

private:
  VyrQelHashPTab _Faces;
};

// Walks the free and non-manifold edges of component from startEdge into a hole contour. The
// contour comes back marked invalid when the walk cannot close or the loop bounds no hole.
VyrQelTopFaceContour* BuildHoleContour(VyrQelTopManager* manager, VyrQelTopEdge* startEdge,
                                       VyrQelTopFacesConnexComponent* component, const ComponentFaces& faces,
                                       const VyrQelHashPTab& candidateEdges, VyrQelHashPTab& usedEdges);

// The first builder: free external edges only, over all active faces.
VyrQelTopFaceContour* BuildHoleContourV0(VyrQelTopOperator& op, VyrQelTopManager* manager,
                                         VyrQelTopEdge* startEdge);
}  // namespace VyrQelTopHoleContoursLocal
