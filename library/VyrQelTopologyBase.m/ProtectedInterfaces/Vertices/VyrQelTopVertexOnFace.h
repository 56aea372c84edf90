// A vertex placed inside a face, away from every CAD vertex.
#pragma once

#include "VyrQelTopVertex.h"
#include "VyrMemoryPool.h"

class VyrQelTopVertexOnFace : public VyrQelTopVertex
{
  VYR_DECLARE_CLASS(VyrQelTopVertexOnFace)
  VYR_DECLARE_POOL(VyrQelTopVertexOnFace)

public:
  // The vertex's point becomes a copy of point, with its location, when given.
  VyrQelTopVertexOnFace(VyrQelTopVertex* next, VyrQelTopManager* manager, const VyrQel2DPointOnSupport* point,
                        int initialStatus);
  ~VyrQelTopVertexOnFace() override;

  void Dump() const override;
  HRESULT GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  using VyrQelTopVertex::GetSupports;
  // A record of the tag below mode 3, of the current coordinates from 3 on.
  HRESULT GetSupportEdges(int mode, VyrQelArrayOfPtr& records, int option) const override;
  bool IsVertexType(int kind) const override;
};
