// A face of the checker database.
#pragma once

#include "VyrMemoryPool.h"
#include "VyrQelGeomObject.h"
#include "VyrResult.h"

class VyrQelArrayOfPtr;

class VyrQelGeomFace : public VyrQelGeomObject
{
  VYR_DECLARE_POOL(VyrQelGeomFace)

public:
  explicit VyrQelGeomFace(VyrQelGeomDBManager* manager) : VyrQelGeomObject(manager) {}

  // The edges on the face's boundary (the array is cleared first; a unique array skips repeats). S_OK.
  HRESULT GetBorderEdges(VyrQelArrayOfPtr& edges) const;

  void Dump() override;
};
