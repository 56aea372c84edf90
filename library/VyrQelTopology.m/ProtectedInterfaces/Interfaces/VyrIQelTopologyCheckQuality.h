// The host's quality checks of a topology, a debugging report. The simplification driver runs the
// six plain checks, then the check of each kind of object with the kinds 2, 4, 8, 16 and 8192, then
// the report; the surface mesher's statistics run the third and the ninth operations. The library
// only declares the interface; what is checked and reported is the host's.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

extern const IID IID_VyrIQelTopologyCheckQuality;

class VyrIQelTopologyCheckQuality : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelTopologyCheckQuality)

public:
  virtual HRESULT CheckContours() = 0;
  virtual HRESULT CheckEdges() = 0;
  virtual HRESULT CheckSmallEdges() = 0;
  virtual HRESULT CheckVertices() = 0;
  virtual HRESULT CheckDomains() = 0;
  virtual HRESULT CheckAngles() = 0;
  // The checks of one kind of object, given by its bit (2, 4, 8, 16, 8192).
  virtual HRESULT CheckKind(int kind) = 0;
  virtual HRESULT Report() = 0;
  virtual HRESULT CheckThinAreas() = 0;
};

using VyrIQelTopologyCheckQuality_var = VyrHandle<VyrIQelTopologyCheckQuality>;
