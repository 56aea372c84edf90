// The topology of a mesh part: its meshing topology as a component.
//
// A mesher initialises it on a mesh part and a tessellated support, loads or replays it, builds and
// simplifies it, and reaches through it the topology manager, its algorithm layer and the registry
// of topology specifications. The implementations are the topology extensions of the topology
// layer (surface, partition hex and sweep topologies), all on one common base. Operations answer
// E_UNEXPECTED when the topology is not initialised; what else they refuse is said by the
// implementing base.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrListPtrVyrCell.h"

class VyrFace;
class VyrIQelMeshPart;
class VyrQelListOfTopologicalObject;
class VyrQelPath;
class VyrQelRulesSet;
class VyrQelTessSupport;
class VyrQelTopManager;
class VyrQelTopManagerAlgorithms;
class VyrQelTopologicalObject;
class VyrQelTopologySpecManager;
enum VyrQelSurfaceMeshStep : int;

extern const IID IID_VyrIQelTopology;

class VyrIQelTopology : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelTopology)

public:
  virtual HRESULT Initialize(VyrIQelMeshPart* meshPart, VyrQelTessSupport* support) = 0;
  virtual HRESULT Load() = 0;
  virtual HRESULT LoadInitTopology() = 0;
  virtual HRESULT Build() = 0;
  virtual HRESULT Simplify() = 0;
  virtual HRESULT Remove() = 0;
  virtual bool IsInitialized() const = 0;
  virtual bool IsUpTodate() const = 0;
  virtual VyrQelTessSupport* GetTessSupport() = 0;
  virtual VyrIQelMeshPart* GetMeshPart() = 0;
  virtual VyrQelSurfaceMeshStep GetCurrentStep() = 0;
  virtual HRESULT SetRulesSet(VyrQelRulesSet* rules) = 0;
  virtual VyrQelRulesSet* GetRulesSet() = 0;
  virtual HRESULT ActivateUndo() = 0;
  virtual HRESULT DeactivateUndo() = 0;
  virtual bool IsUndoActive() const = 0;
  virtual void InvalidateStream() = 0;
  // The topological objects of a dimension built on the given cells (paths[i] is the support path
  // of cells[i]); appended to objects.
  virtual HRESULT GetTopologicalObject(const VyrListPtrVyrCell& cells, VyrQelPath** paths, int dimension,
                                       VyrQelListOfTopologicalObject& objects) const = 0;
  // The domain that holds the point on the given CAD face, or null.
  virtual VyrQelTopologicalObject* GetDomain(const double point[3], VyrFace* face) const = 0;
  virtual VyrQelTopManager* GetTopologyManager() const = 0;
  virtual VyrQelTopManagerAlgorithms* GetTopologyManagerAlgorithms() const = 0;
  virtual VyrQelTopologySpecManager* GetSpecificationManager() const = 0;
  virtual bool BuildMeshabilityBasedTop() const = 0;
  virtual void SetBuildMeshabilityBasedTop(bool build) = 0;
  virtual HRESULT ResetMeshabilityFromVyrEntities() = 0;
  // Mesh size, minimum and maximum sizes, in millimetres.
  virtual HRESULT SetMeshSizes(double meshSize, double minimumSize, double maximumSize) = 0;
  virtual HRESULT ManageEmptyCompositeLaminate() = 0;
};

using VyrIQelTopology_var = VyrHandle<VyrIQelTopology>;
