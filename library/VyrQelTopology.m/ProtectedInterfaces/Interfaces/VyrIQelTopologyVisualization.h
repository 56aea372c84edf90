// The host's display of a topology. The library only declares it and asks a topology for it; the
// host implements it. Undo and redo refresh the display (Refresh(true) after UpdateGeometry and
// UpdateContents); the rules and captures ask for a plain refresh; the collapse of an edge shows
// the domains it changed.
//
// Only the operations the library calls are declared; the rest of the host's table is its own.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrQelTopologicalObject;

extern const IID IID_VyrIQelTopologyVisualization;

class VyrIQelTopologyVisualization : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelTopologyVisualization)

public:
  // Redraws the topology; full asks for the whole display to be rebuilt.
  virtual HRESULT Refresh(bool full) = 0;
  // Shows one object that an edit changed.
  virtual HRESULT ShowModified(VyrQelTopologicalObject* object) = 0;
  // Takes the new contents (objects created or removed) and the new geometry of the topology.
  virtual HRESULT UpdateContents() = 0;
  virtual HRESULT UpdateGeometry() = 0;
};

using VyrIQelTopologyVisualization_var = VyrHandle<VyrIQelTopologyVisualization>;
