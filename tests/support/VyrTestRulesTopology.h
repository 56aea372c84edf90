// A topology component that only carries a rule set: what the rule queries and rule services read of
// a topology. Everything else answers not implemented or empty.
#pragma once

#include "VyrIQelTopology.h"

// Keeps the rule set pointer given at construction and hands it back from GetRulesSet. The other
// overrides give fixed answers and ignore their arguments. No call changes the object, so their
// order does not matter.
class VyrTestRulesTopology : public VyrIQelTopology
{
public:
  explicit VyrTestRulesTopology(VyrQelRulesSet* rules) : _rules(rules) {}
  HRESULT Initialize(VyrIQelMeshPart*, VyrQelTessSupport*) override { return E_NOTIMPL; }
  HRESULT Load() override { return E_NOTIMPL; }
  HRESULT LoadInitTopology() override { return E_NOTIMPL; }
  HRESULT Build() override { return E_NOTIMPL; }
  HRESULT Simplify() override { return E_NOTIMPL; }
  // Reports success but drops nothing: GetRulesSet still answers the same set afterwards.
  HRESULT Remove() override { return S_OK; }
  bool IsInitialized() const override { return false; }
  bool IsUpTodate() const override { return false; }
  VyrQelTessSupport* GetTessSupport() override { return nullptr; }
  VyrIQelMeshPart* GetMeshPart() override { return nullptr; }
  VyrQelSurfaceMeshStep GetCurrentStep() override { return static_cast<VyrQelSurfaceMeshStep>(0); }
  // Refuses the new set and keeps the constructor's, so a test that needs other rules makes
  // another object.
  HRESULT SetRulesSet(VyrQelRulesSet*) override { return E_NOTIMPL; }
  VyrQelRulesSet* GetRulesSet() override { return _rules; }
  HRESULT ActivateUndo() override { return E_NOTIMPL; }
  HRESULT DeactivateUndo() override { return E_NOTIMPL; }
  bool IsUndoActive() const override { return false; }
  void InvalidateStream() override {}
  // The output list is left untouched, so a caller has to go by the result and not by the list.
  HRESULT GetTopologicalObject(const VyrListPtrVyrCell&, VyrQelPath**, int,
                               VyrQelListOfTopologicalObject&) const override
  {
    return E_NOTIMPL;
  }
  VyrQelTopologicalObject* GetDomain(const double*, VyrFace*) const override { return nullptr; }
  VyrQelTopManager* GetTopologyManager() const override { return nullptr; }
  VyrQelTopManagerAlgorithms* GetTopologyManagerAlgorithms() const override { return nullptr; }
  VyrQelTopologySpecManager* GetSpecificationManager() const override { return nullptr; }
  bool BuildMeshabilityBasedTop() const override { return false; }
  void SetBuildMeshabilityBasedTop(bool) override {}
  HRESULT ResetMeshabilityFromVyrEntities() override { return S_OK; }
  HRESULT SetMeshSizes(double, double, double) override { return E_NOTIMPL; }
  HRESULT ManageEmptyCompositeLaminate() override { return E_NOTIMPL; }

private:
  // Borrowed: no reference is taken in the constructor and none released here, so the set must
  // outlive its use through this object. It may be null, and GetRulesSet then returns null.
  VyrQelRulesSet* _rules;
};
