// What the host's sweep feature answers about a sweep mesh part: the automatically computed source
// and target faces by name ("Source", "Target"), the capture report of its faces and the face counts
// of that report. Declared by the library, implemented by the host.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrTie.h"

class VyrQelHashPTab;
class VyrQelListOfPath;
class VyrQelStListOfPartitions;
class VyrUnicodeString;

extern const IID IID_VyrIQelSweep3DServices;

class VyrIQelSweep3DServices : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelSweep3DServices)

public:
  virtual HRESULT GetComputedFaces(const VyrUnicodeString& name, VyrQelListOfPath& paths) = 0;
  virtual HRESULT GetMeshCaptureStatus(VyrQelHashPTab*& partitions, VyrQelStListOfPartitions& list,
                                       unsigned int*& codes) = 0;
  virtual HRESULT GetMeshCaptureNumber(int& kept, int& replaced, int& other) = 0;
};

using VyrIQelSweep3DServices_var = VyrHandle<VyrIQelSweep3DServices>;

// The tie adapter forwards to the class's operations of the same names.
template <class Class>
class VyrTieForward<VyrIQelSweep3DServices, Class> : public VyrTieBase<VyrIQelSweep3DServices, Class>
{
public:
  HRESULT GetComputedFaces(const VyrUnicodeString& name, VyrQelListOfPath& paths) override
  {
    return this->Target()->GetComputedFaces(name, paths);
  }
  HRESULT GetMeshCaptureStatus(VyrQelHashPTab*& partitions, VyrQelStListOfPartitions& list,
                               unsigned int*& codes) override
  {
    return this->Target()->GetMeshCaptureStatus(partitions, list, codes);
  }
  HRESULT GetMeshCaptureNumber(int& kept, int& replaced, int& other) override
  {
    return this->Target()->GetMeshCaptureNumber(kept, replaced, other);
  }
};
