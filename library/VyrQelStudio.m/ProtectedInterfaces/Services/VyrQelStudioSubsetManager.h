// The subset manager of a studio: it meshes the subsets of the studio (pieces of partitions cut out
// and meshed in a work studio of their own) and brings the result back. Made with the default
// constructor and attached to its studio by `Initialize`, after which the creator releases its own
// reference.
#pragma once

#include "VyrBaseUnknown.h"

class VyrIQelStudio;
class VyrQelGeometricFeature;
class VyrQelStListOfPartitions;

class VyrQelStudioSubsetManager : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrQelStudioSubsetManager)

public:
  VyrQelStudioSubsetManager() = default;
  ~VyrQelStudioSubsetManager() override;

  // Meshes the subsets that touch the partitions (all of them for null).
  virtual HRESULT Mesh(VyrQelStListOfPartitions* partitions);

  // Attaches the manager to the studio and creates its work studio. E_INVALIDARG for null.
  HRESULT Initialize(VyrIQelStudio* studio);
  // Adds a fillet feature to partition the work studio for (one reference kept). E_INVALIDARG for
  // null, S_FALSE when it is there already.
  HRESULT AddGeometricFeature(VyrQelGeometricFeature* feature);
  // Partitions the work studio for the features added.
  HRESULT Update();
  // Empties the work studio and the subset, keeping both studios.
  HRESULT Reset();
  // The work studio, without a reference, or null before `Initialize`.
  VyrIQelStudio* GetWorkStudio() const { return _workStudio; }

private:
  VyrIQelStudio* _workStudio = nullptr;  // referenced
};
