// Splits a domain between two ends (a vertex, or an edge cut at "x1" / "x2", fractions of the edges), or
// orthogonally from the first end onto the second edge ("IsOrthogonal" 2); on failure the cuts it made are
// undone. Late type "VyrQelSplitDomainLocalSpec".
#pragma once

#include "VyrQelExtITopologySpecification.h"

class VyrQelTopEdge;
class VyrQelTopVertex;
class VyrQelTopologicalObject;

class VyrEQelTopologySpecSplitDomain : public VyrQelExtITopologySpecification
{
  VYR_DECLARE_CLASS(VyrEQelTopologySpecSplitDomain)

public:
  VyrEQelTopologySpecSplitDomain();
  ~VyrEQelTopologySpecSplitDomain() override;

  HRESULT Apply() override;
  bool IsValidSelection(int count, VyrBaseUnknown** objects) override;
  HRESULT GetTopologicalObjects(VyrQelListOfTopologicalObject& objects) override;

  // The vertex of the current piece nearest to the point at the abscissa of the edge (null when the
  // piece has none, with S_OK). E_INVALIDARG for a null edge; E_FAIL without a current piece or when
  // the piece has no tessellated curve.
  static HRESULT GetVertexAtAbscissa(VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex*& vertex);
};
