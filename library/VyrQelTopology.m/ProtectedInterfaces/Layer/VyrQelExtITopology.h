// The common base of the topology components of a mesh part (surface, partition hex and sweep
// topologies): it implements the topology interface and carries the build pipeline, the topology
// rules of each phase, clustering or grouping of domains, the simplification driver, undo
// recording and the removal of the working topology.
//
// A mesher calls SetRulesSet, Initialize (mesh part, tessellated support), then either replays the
// stored stream or calls Build; then Simplify; Remove at the end of the request. Every operation
// but Remove needs a successful Initialize and answers E_UNEXPECTED (or E_FAIL where said) when the
// topology manager, its algorithm layer or the modifier is missing.
#pragma once

#include "VyrIQelTopology.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelRuleProcessPhase.h"
#include "VyrResult.h"

#include <functional>

class VyrIQelMementoFactory;
class VyrQelMemento;
class VyrQelRuleFilter;
class VyrQelTopEdge;
class VyrQelTopVertex;

// The states of a topology component.
enum class VyrQelTopologyState : int {
  NotInitialized = 0,
  Initialized = 1,  // loaded or being built
  UpToDate = 2,     // built and simplified
};

class VyrQelExtITopology : public VyrIQelTopology
{
  VYR_DECLARE_CLASS(VyrQelExtITopology)

public:
  VyrQelExtITopology();
  ~VyrQelExtITopology() override;

  // VyrIQelTopology
  HRESULT Initialize(VyrIQelMeshPart* meshPart, VyrQelTessSupport* support) override;
  HRESULT Load() override;
  HRESULT LoadInitTopology() override;  // E_NOTIMPL
  HRESULT Build() override = 0;
  HRESULT Simplify() override;
  HRESULT Remove() override;
  bool IsInitialized() const override { return _State != 0; }
  bool IsUpTodate() const override { return _State == 2; }
  VyrQelTessSupport* GetTessSupport() override;
  VyrIQelMeshPart* GetMeshPart() override;
  VyrQelSurfaceMeshStep GetCurrentStep() override;
  HRESULT SetRulesSet(VyrQelRulesSet* rules) override;
  VyrQelRulesSet* GetRulesSet() override { return _RulesSet; }
  HRESULT ActivateUndo() override;
  HRESULT DeactivateUndo() override;
  bool IsUndoActive() const override { return _MementoFactory != nullptr; }
  void InvalidateStream() override { _StreamInvalidation = true; }
  HRESULT GetTopologicalObject(const VyrListPtrVyrCell& cells, VyrQelPath** paths, int mode,
                               VyrQelListOfTopologicalObject& objects) const override;
  VyrQelTopologicalObject* GetDomain(const double point[3], VyrFace* face) const override;
  VyrQelTopManager* GetTopologyManager() const override { return _TopManager; }
  VyrQelTopManagerAlgorithms* GetTopologyManagerAlgorithms() const override { return _ManagerAlgorithms; }
  VyrQelTopologySpecManager* GetSpecificationManager() const override { return _SpecManager; }
  bool BuildMeshabilityBasedTop() const override { return _MeshabilityBasedBuild; }
  void SetBuildMeshabilityBasedTop(bool build) override { _MeshabilityBasedBuild = build; }
  HRESULT ResetMeshabilityFromVyrEntities() override { return S_OK; }
  HRESULT SetMeshSizes(double meshSize, double minimumSize, double maximumSize) override;
  HRESULT ManageEmptyCompositeLaminate() override;

  // The base's own operations.
  virtual HRESULT RegroupDomains();
  virtual HRESULT BuildStrips();  // E_NOTIMPL
  virtual HRESULT BuildPoints();  // E_NOTIMPL
  // Always S_OK: a failing rule does not fail the topology.
  virtual HRESULT ExecuteRules(VyrQelRuleProcessPhase phase);
  virtual HRESULT GetRulesHoleEdges(VyrQelListOfTopologicalObject& edges);
  // The same edges, in the same order, each handed to the visit as soon as it is found, so that a
  // caller treats a hole while its objects are still in the caches; the visit must not change the
  // topology. The result is that of GetRulesHoleEdges.
  virtual HRESULT VisitRulesHoleEdges(const std::function<void(VyrQelTopEdge*)>& visit);
  virtual unsigned char IsEdgeCollapsable(VyrQelTopEdge* edge);
  virtual unsigned char IsVertexTopologicallyInactivable(VyrQelTopVertex* vertex);
  virtual unsigned char IsVertexTopologicallyActivable(VyrQelTopVertex* vertex);
  // Fills the list of objects handed to the simplification; a failure skips the simplification.
  virtual HRESULT PreProcessSimplification(VyrQelListOfTopologicalObject& objects) = 0;
  virtual HRESULT PostProcessSimplification();

  // Rules.
  HRESULT RunRulesType(VyrQelRuleFilter* filter, VyrQelRuleProcessPhase phase, bool resetFeatures);
  bool IsRuleActive(VyrQelGeometricFeatureShape shape);
  // Whether the new domain grouping applies to the topology of this manager.
  static bool IsNewGroupingActive(VyrQelTopManager* manager);
  // S_FALSE when switched off, E_FAIL without manager.
  HRESULT RemoveThinDomains();
  // Declares and resets the statistics tables of the topology rules.
  static void ResetStats();

  static VyrQelMemento* BuildNewMemento(VyrBaseUnknown* topology);
  bool IsStreamToInvalidate() const { return _StreamInvalidation; }
  void SetStreamInvalidation(bool invalidate) { _StreamInvalidation = invalidate; }
  bool IsUserAskSimplification() const;
  HRESULT PreserveGeometries(const VyrListPtrVyrCell& cells);  // E_NOTIMPL

protected:
  virtual HRESULT BuildTopology();
  HRESULT DefineTopology();
  HRESULT RunRules(VyrQelRuleProcessPhase phase);
  HRESULT SimplifyTopology(VyrQelListOfTopologicalObject* objects);
  void LockUnlockDomains(VyrQelListOfTopologicalObject& kept, bool lock);
  void SetState(VyrQelTopologyState state) { _State = static_cast<int>(state); }
  int GetState() const { return _State; }

private:
  HRESULT PostProcessToBuildTopology();
  HRESULT NewThinAreaCode();
  // The steps of RegroupDomains.
  HRESULT ConstrainComplexPolyhedralDomainsBoundaries();
  HRESULT ClusteringFaces();
  HRESULT GroupingDomains();
  HRESULT ActivateSingularVertices();
  HRESULT InactivateEdgesConnectedToHoles();
  HRESULT InactivateEdgesConnectedToInternalCracks();

  VyrIQelMeshPart* _MeshPart = nullptr;                      // referenced
  VyrQelTopManager* _TopManager = nullptr;                   // referenced
  VyrQelTopManagerAlgorithms* _ManagerAlgorithms = nullptr;  // owned
  VyrQelTopologySpecManager* _SpecManager = nullptr;         // owned
  VyrQelTessSupport* _TessSupport = nullptr;
  VyrQelRulesSet* _RulesSet = nullptr;  // referenced
  int _State = 0;
  bool _StreamInvalidation = false;
  bool _MeshabilityBasedBuild = false;
  VyrIQelMementoFactory* _MementoFactory = nullptr;  // referenced while undo records
};
