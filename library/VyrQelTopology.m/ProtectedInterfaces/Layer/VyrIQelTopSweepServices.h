// What the sweep topology needs of the sweep mesher's services, which live above the topology: the
// faces a mesh part names "Source" or "Target", its imposed and excluded guide edges, and the check
// of the user's source and target choice. The sweep module implements it on the late type
// "VyrQelTopSweepServices"; VyrQelTopSweepServicesAccess makes one.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrEdge;
class VyrIQelMeshPart;
class VyrQelHashPTab;
class VyrUnicodeString;

extern const IID IID_VyrIQelTopSweepServices;

class VyrIQelTopSweepServices : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelTopSweepServices)

public:
  // The CAD faces named `name` into `faces`.
  virtual HRESULT ReadFaces(VyrIQelMeshPart* part, const VyrUnicodeString& name, VyrQelHashPTab& faces) = 0;
  // The imposed guides (`guideCount` guides, `offsets` into `imposed`, the entry at guideCount the
  // total) and the edges of the other guide specifications; the caller frees the arrays with delete[].
  virtual HRESULT ReadGuides(VyrIQelMeshPart* part, int& guideCount, int*& offsets, VyrEdge**& imposed,
                             int& excludedCount, VyrEdge**& excluded) = 0;
  // Refuses duplicated, shared and touching source and target faces.
  virtual HRESULT CheckFaces(VyrIQelMeshPart* part) = 0;
};

using VyrIQelTopSweepServices_var = VyrHandle<VyrIQelTopSweepServices>;
