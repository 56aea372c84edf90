// A local topology specification applied to a topology: a captured face set, a collapsed, cut,
// constrained or merged edge, a moved vertex, a projected curve or point, a split domain, a
// suppressed hole and the like.
//
// The registry of the topology (VyrQelTopologySpecManager) applies the specifications that are not
// up to date, then post-applies all of them; it tells a specification when it is registered or
// unregistered under undo. The common base of the implementations answers Apply, PostApply,
// GetTopologicalObjects and RecognizeFeatures with S_OK and forwards the creation number and the
// registration events to its specification services.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrQelGeometricFeature;
class VyrQelListOfTopologicalObject;
template <class T>
class VyrQelList;

extern const IID IID_VyrIQelTopologySpecification;

class VyrIQelTopologySpecification : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelTopologySpecification)

public:
  // Applies the specification's edit to the topology.
  virtual HRESULT Apply() = 0;
  virtual void SetCreationNumber(unsigned number) = 0;
  virtual HRESULT GetCreationNumber(unsigned& number) = 0;
  // Whether a selection of count objects can carry this kind of specification.
  virtual bool IsValidSelection(int count, VyrBaseUnknown** objects) = 0;
  virtual void OnUnregister() = 0;
  virtual void OnRegister() = 0;
  // The topological objects that carry the specification, appended to objects.
  virtual HRESULT GetTopologicalObjects(VyrQelListOfTopologicalObject& objects) = 0;
  // Called once every pending specification is applied.
  virtual HRESULT PostApply() = 0;
  // Adds the features that the specification recognises to the caller's list.
  virtual HRESULT RecognizeFeatures(VyrQelList<VyrQelGeometricFeature>& features) = 0;
};

using VyrIQelTopologySpecification_var = VyrHandle<VyrIQelTopologySpecification>;
