// The thin areas of a topology kept for the meshing of strips: every strip narrower than 2.5 mesh
// sizes, its pointed ends made rectangular and the gaps after its ends widened to one mesh size,
// so that each can be meshed with one row of elements. The strip build turns every live area into
// a sub-geometry of its domain's partition.
#pragma once

#include "VyrQelTopAreaManager.h"

class VyrQelArrayOfPtr;
class VyrQelListOfTopologicalObject;
class VyrQelTopArea;
class VyrQelTopDomain;
class VyrQelTopPositionOnArea;

class VyrQelTopAreaManagerMesh : public VyrQelTopAreaManager
{
public:
  explicit VyrQelTopAreaManagerMesh(VyrQelTopManagerAlgorithms* algorithms) : VyrQelTopAreaManager(algorithms) {}
  ~VyrQelTopAreaManagerMesh() override = default;

  // The topology size of the global specifications; 0 without them.
  double GetReferenceSize() const override;
  // A point area; an area with fewer than three positions on vertices whose larger end width
  // passes three times its longer side, or with a side shorter than half the size that is no
  // valid element or has fewer than two positions on vertices.
  unsigned char IsAreaBad(VyrQelTopArea* area) override;

  // Sets the width limit from the mesh size and leaves collapse mode.
  HRESULT Initialize();
  using VyrQelTopAreaManager::Initialize;
  // The whole strip computation over every active domain but the excluded ones (may be null);
  // the failure of the base initialisation, else S_OK.
  HRESULT ComputeAreas(const VyrQelListOfTopologicalObject* excluded);
  // Turns the pointed ends of the domain's areas into rectangular ends.
  HRESULT ImproveEndIsPointAreas(VyrQelTopDomain* domain);
  // Pulls each end of the area back until the gap to the next strip or vertex is one mesh size;
  // neighbours receives a new list (the caller's) of the areas whose gaps an edit may have changed,
  // empty when nothing was edited.
  HRESULT AdjustGapsAfterArea(VyrQelTopArea* area, VyrQelArrayOfPtr*& neighbours);

private:
  // The gap rounds of one domain, until a round treats nothing.
  HRESULT AdjustGapsOfDomain(VyrQelTopDomain* domain);
  // The corner rules that move one or both tips of a pointed end onto the sides' straight parts.
  void MakeEndRectangular(VyrQelTopArea* area, short answer, VyrQelTopPositionOnArea* tip1,
                          VyrQelTopPositionOnArea* tip2, VyrQelTopPositionOnArea* other1,
                          VyrQelTopPositionOnArea* other2);
};
