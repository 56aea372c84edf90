// A small topology for the tests of the operators: a body of the test support tessellated, a topology
// manager initialised on it, and a topology component that answers that manager (no mesh part, no
// algorithm layer).
#pragma once

#include "VyrBody.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyVisuDebug.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopManager.h"
#include "VyrTestBodies.h"

#include <memory>

class VyrTestTopology : public VyrIQelTopology
{
public:
  HRESULT Initialize(VyrIQelMeshPart*, VyrQelTessSupport*) override { return S_OK; }
  HRESULT Load() override { return E_NOTIMPL; }
  HRESULT LoadInitTopology() override { return E_NOTIMPL; }
  HRESULT Build() override { return E_NOTIMPL; }
  HRESULT Simplify() override { return E_NOTIMPL; }
  HRESULT Remove() override { return S_OK; }
  bool IsInitialized() const override { return _Manager != nullptr; }
  bool IsUpTodate() const override { return true; }
  VyrQelTessSupport* GetTessSupport() override { return nullptr; }
  VyrIQelMeshPart* GetMeshPart() override { return nullptr; }
  VyrQelSurfaceMeshStep GetCurrentStep() override { return _Manager->GetStep(); }
  HRESULT SetRulesSet(VyrQelRulesSet*) override { return S_OK; }
  VyrQelRulesSet* GetRulesSet() override { return nullptr; }
  HRESULT ActivateUndo() override { return E_NOTIMPL; }
  HRESULT DeactivateUndo() override { return E_NOTIMPL; }
  bool IsUndoActive() const override { return false; }
  void InvalidateStream() override {}
  HRESULT GetTopologicalObject(const VyrListPtrVyrCell&, VyrQelPath**, int,
                               VyrQelListOfTopologicalObject&) const override
  {
    return E_NOTIMPL;
  }
  VyrQelTopologicalObject* GetDomain(const double[3], VyrFace*) const override { return nullptr; }
  VyrQelTopManager* GetTopologyManager() const override { return _Manager; }
  VyrQelTopManagerAlgorithms* GetTopologyManagerAlgorithms() const override { return _Algorithms; }
  VyrQelTopologySpecManager* GetSpecificationManager() const override { return nullptr; }
  bool BuildMeshabilityBasedTop() const override { return false; }
  void SetBuildMeshabilityBasedTop(bool) override {}
  HRESULT ResetMeshabilityFromVyrEntities() override { return S_OK; }
  HRESULT SetMeshSizes(double, double, double) override { return S_OK; }
  HRESULT ManageEmptyCompositeLaminate() override { return S_OK; }

  // The parameters a host gives the topology, which the global specifications read, and the debug
  // drawing a developer follows an algorithm with; none unless a test gives them (not owned).
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (iid == IID_VyrIQelParameterAccess && parameters)
    {
      parameters->AddRef();
      *out = parameters;
      return S_OK;
    }
    if (iid == IID_VyrIQelTopologyVisuDebug && visu)
    {
      visu->AddRef();
      *out = visu;
      return S_OK;
    }
    return VyrIQelTopology::QueryInterface(iid, out);
  }
  VyrIQelParameterAccess* parameters = nullptr;
  VyrIQelTopologyVisuDebug* visu = nullptr;

  void SetManager(VyrQelTopManager* manager) { _Manager = manager; }
  // Manager algorithms for the operators that need them (none by default).
  void SetAlgorithms(VyrQelTopManagerAlgorithms* algorithms) { _Algorithms = algorithms; }

private:
  VyrQelTopManager* _Manager = nullptr;
  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
};

// A body, its support and a manager on them; the topology component lives as long as the fixture.
// Without updateEdges the support stays as its building left it, open to repairs such as the filling
// of holes, as the load pipeline finds it. A mesh part, when given, must outlive the fixture.
struct VyrTestTopologyOf
{
  explicit VyrTestTopologyOf(VyrBody_var body, double sag = 0.05, double step = 5.0, bool updateEdges = true,
                             VyrIQelMeshPart* meshPart = nullptr)
    : body(body)
  {
    support = std::make_unique<VyrQelTessSupport>();
    VyrQelPath* path = nullptr;
    if (FAILED(VyrQelPathFactory::BuildFromObject(body.operator->(), path)))
      return;
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    path->Release();
    support->SetSupport(definition);
    definition->Release();
    if (FAILED(support->SetParameters(0.0, sag, sag * 10.0, 0, step, 3.14159265358979323846 / 4.0)))
      return;
    if (updateEdges)
      support->UpdateEdges();
    manager = std::make_unique<VyrQelTopManager>();
    topology.SetManager(manager.get());
    initialized = manager->Initialize(&topology, meshPart, support.get());
  }
  ~VyrTestTopologyOf()
  {
    if (manager)
      manager->Remove();
  }

  VyrBody_var body;
  std::unique_ptr<VyrQelTessSupport> support;
  VyrTestTopology topology;
  std::unique_ptr<VyrQelTopManager> manager;
  HRESULT initialized = E_FAIL;
};
