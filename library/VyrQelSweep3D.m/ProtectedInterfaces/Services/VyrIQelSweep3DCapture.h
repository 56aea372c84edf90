// The capture report of a sweep spec: which face partitions keep their existing mesh, which are
// remeshed and why, without meshing. The caller owns the table and the code array it receives.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrTie.h"

class VyrQelHashPTab;
class VyrQelStListOfPartitions;

extern const IID IID_VyrIQelSweep3DCapture;

class VyrIQelSweep3DCapture : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelSweep3DCapture)

public:
  virtual HRESULT GetMeshCaptureStatus(VyrQelHashPTab*& partitions, VyrQelStListOfPartitions& list,
                                       unsigned int*& codes, int& keptFaces, int& replacedFaces,
                                       int& otherFaces) = 0;
};

using VyrIQelSweep3DCapture_var = VyrHandle<VyrIQelSweep3DCapture>;

// The tie adapter: forwards the one operation to the implementing spec.
template <class Class>
class VyrTieForward<VyrIQelSweep3DCapture, Class> : public VyrTieBase<VyrIQelSweep3DCapture, Class>
{
public:
  HRESULT GetMeshCaptureStatus(VyrQelHashPTab*& partitions, VyrQelStListOfPartitions& list,
                               unsigned int*& codes, int& keptFaces, int& replacedFaces,
                               int& otherFaces) override
  {
    return this->Target()->GetMeshCaptureStatus(partitions, list, codes, keptFaces, replacedFaces,
                                                otherFaces);
  }
};
