// A non-manifold edge: "NonManifoldEdge" (pointer to the VyrQelGeomEdge) and "ArrayOfFaces" (the
// faces around it).
#pragma once

#include "VyrQelGeomChkAttributedResult.h"

class VyrQelGeomChkResultNonManifold : public VyrQelGeomChkAttributedResult
{
public:
  using VyrQelGeomChkAttributedResult::VyrQelGeomChkAttributedResult;

  void Dump() override;
};
