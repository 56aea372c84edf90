// The box [0, 10] x [0, 20] x [0, 30] laid on an initialised topology manager: one vertex for each
// CAD vertex, one edge on the support's curve of each CAD edge and one face on each tess face, as the
// load makes them, with one contour of uses on each face (the edges of its first loop, each used in the
// sense the face walks it, so that around the solid the two sides of an edge run against each other),
// without domains. Tests of the lookups read it.
#pragma once

#include "VyrBody.h"
#include "VyrBoundaryIterator.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrIQelTopology.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathTransformation.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeTopo.h"
#include "VyrQelTopEdgeUseTopo.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertexTopo.h"
#include "VyrTestBodies.h"
#include "VyrVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// A topology that only hands out its manager, which is all the manager asks of it.
class ManagerOnlyTopology : public VyrIQelTopology
{
public:
  HRESULT Initialize(VyrIQelMeshPart*, VyrQelTessSupport*) override { return E_NOTIMPL; }
  HRESULT Load() override { return E_NOTIMPL; }
  HRESULT LoadInitTopology() override { return E_NOTIMPL; }
  HRESULT Build() override { return E_NOTIMPL; }
  HRESULT Simplify() override { return E_NOTIMPL; }
  HRESULT Remove() override { return S_OK; }
  bool IsInitialized() const override { return true; }
  bool IsUpTodate() const override { return false; }
  VyrQelTessSupport* GetTessSupport() override { return nullptr; }
  VyrIQelMeshPart* GetMeshPart() override { return nullptr; }
  VyrQelSurfaceMeshStep GetCurrentStep() override { return static_cast<VyrQelSurfaceMeshStep>(0); }
  HRESULT SetRulesSet(VyrQelRulesSet*) override { return E_NOTIMPL; }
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
  VyrQelTopologicalObject* GetDomain(const double*, VyrFace*) const override { return nullptr; }
  VyrQelTopManager* GetTopologyManager() const override { return manager; }
  VyrQelTopManagerAlgorithms* GetTopologyManagerAlgorithms() const override { return nullptr; }
  VyrQelTopologySpecManager* GetSpecificationManager() const override { return nullptr; }
  bool BuildMeshabilityBasedTop() const override { return false; }
  void SetBuildMeshabilityBasedTop(bool) override {}
  HRESULT ResetMeshabilityFromVyrEntities() override { return S_OK; }
  HRESULT SetMeshSizes(double, double, double) override { return E_NOTIMPL; }
  HRESULT ManageEmptyCompositeLaminate() override { return E_NOTIMPL; }

  VyrQelTopManager* manager = nullptr;
};

class LoadedBox
{
public:
  // Orders CAD cells by their tag in the body, by address only between equal tags.
  struct ByTag
  {
    bool operator()(const VyrCell* a, const VyrCell* b) const
    {
      if (!a || !b)
        return std::less<const VyrCell*>()(a, b);
      if (a->GetTag() != b->GetTag())
        return a->GetTag() < b->GetTag();
      return std::less<const VyrCell*>()(a, b);
    }
  };

  // finishSupport false leaves the support open to face suppression, as the load leaves it.
  explicit LoadedBox(bool finishSupport = true) : LoadedBox(VyrTestBodies::Box(), finishSupport) {}

  // Any other body of the test support, laid the same way; a face takes the first loop of its edges.
  // A placement, when given, puts the body where its path places it: the tessellation and the vertices
  // are in that frame.
  explicit LoadedBox(VyrBody_var shape, bool finishSupport = true, const VyrMathTransformation* placement = nullptr)
    : body(shape)
  {
    VyrQelPath* built = nullptr;
    if (FAILED(VyrQelPathFactory::BuildFromObject(body.operator->(), built)))
      return;
    path = built;
    if (placement)
      path->SetTransformation(*placement);
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    support->SetSupport(definition);
    definition->Release();
    if (FAILED(support->SetParameters(0.0, 0.1, 1.0, 0, 0.0, 3.14159265358979323846 / 4.0)))
      return;
    if (finishSupport)
      support->UpdateEdges();
    topology.manager = manager;  // the topology keeps its creation reference: it lives in the fixture
    if (FAILED(manager->Initialize(&topology, nullptr, support.get())))
      return;

    for (int i = 1; i <= body->GetNumberOfCells(0); ++i)
    {
      auto* cadVertex = static_cast<VyrVertex*>(body->GetCell(0, i));
      double xyz[3];
      cadVertex->GetPoint(xyz);
      if (placement)
        placement->ApplyToPoint(xyz, xyz);
      vertices[cadVertex] = manager->CreateVertexTopo(cadVertex, xyz);
    }
    for (int i = 1; i <= body->GetNumberOfCells(1); ++i)
    {
      auto* cadEdge = static_cast<VyrEdge*>(body->GetCell(1, i));
      edges[cadEdge] = manager->CreateEdgeTopo(
          support->GetTessCurve(cadEdge), vertices[cadEdge->GetVertex(0)], vertices[cadEdge->GetVertex(1)]);
    }
    // The faces a volume holds turned over (their surface's normal into the material): they are
    // tessellated as they appear, so the loops of their surface run the other way round them.
    std::set<const VyrCell*> turnedOver;
    for (int v = 1; v <= body->GetNumberOfCells(3); ++v)
    {
      std::unique_ptr<VyrBoundaryIterator> bounds(body->GetCell(3, v)->CreateBoundaryIterator());
      VyrOrientation inVolume = VyrOrientationUnknown;
      while (VyrCell* cell = bounds->Next(&inVolume))
        if (inVolume == VyrOrientationSame)
          turnedOver.insert(cell);
    }
    for (int i = 1; i <= body->GetNumberOfCells(2); ++i)
    {
      auto* cadFace = static_cast<VyrFace*>(body->GetCell(2, i));
      VyrQelTopFace* face = manager->CreateFace(support->GetTessFace(cadFace), 1, 1);
      faces[cadFace] = face;
      // One outer contour: the edges of the face's first loop in the order and the sense the face
      // walks them, run backwards on a face turned over, so that the two sides of an edge between
      // two faces run against each other.
      std::vector<std::pair<VyrEdge*, bool>> loop;  // an edge and whether the loop runs along it
      std::unique_ptr<VyrBoundaryIterator> boundary(cadFace->CreateBoundaryIterator());
      VyrOrientation sense = VyrOrientationSame;
      bool newLoop = false;
      for (VyrCell* cell = boundary->Next(&sense, &newLoop); cell; cell = boundary->Next(&sense, &newLoop))
      {
        if (newLoop && !loop.empty())
          break;
        loop.emplace_back(static_cast<VyrEdge*>(cell), sense != VyrOrientationReversed);
      }
      if (turnedOver.count(cadFace) > 0)
      {
        std::reverse(loop.begin(), loop.end());
        for (auto& [cadEdge, along] : loop)
          along = !along;
      }
      VyrQelTopFaceContour* contour = VyrQelTopFaceContour::CreateContour(manager, face, 0);
      for (const auto& [cadEdge, along] : loop)
      {
        if (!contour)
          break;
        VyrQelTopEdgeUse* use =
            VyrQelTopEdgeUseTopo::Create(face, edges[cadEdge], along ? 1 : 0, cadEdge->GetPCurve(cadFace));
        contour->AddComponents(&use, 1, 0);
        uses.push_back(use);
      }
    }
    // As the load does, the vertices are placed on the faces around them.
    for (auto& [cadVertex, vertex] : vertices)
      vertex->ComputeTessCoor(0.0, 0);
    built_ = manager->GetNumberOfVertex() == body->GetNumberOfCells(0) &&
             manager->GetNumberOfEdge() == body->GetNumberOfCells(1) &&
             manager->GetNumberOfFace() == body->GetNumberOfCells(2);
  }

  ~LoadedBox()
  {
    for (VyrQelTopEdgeUse* use : uses)
      if (use)
        use->Release();
    manager->Remove();
    manager->Release();
    if (path)
      path->Release();
  }

  LoadedBox(const LoadedBox&) = delete;
  LoadedBox& operator=(const LoadedBox&) = delete;

  bool Built() const { return built_; }

  // A domain of face whose one contour runs along the face's outer contour.
  VyrQelTopDomain* DomainOn(VyrQelTopFace* face, VyrQelTopDomainContour*& contour) const
  {
    VyrQelTopDomain* domain = manager->CreateDomain(face, 1);
    contour = domain ? domain->CreateContour(1) : nullptr;
    if (!contour)
      return nullptr;
    int count = 0;
    VyrQelTopEdgeUse** outer = face->GetFirstContour()->GetComponents(count);  // borrowed
    contour->AddComponents(outer, count);
    return domain;
  }
  VyrVertex* CadVertex(int i) const { return static_cast<VyrVertex*>(body->GetCell(0, i)); }
  VyrEdge* CadEdge(int i) const { return static_cast<VyrEdge*>(body->GetCell(1, i)); }
  VyrFace* CadFace(int i) const { return static_cast<VyrFace*>(body->GetCell(2, i)); }

  VyrBody_var body;
  std::unique_ptr<VyrQelTessSupport> support = std::make_unique<VyrQelTessSupport>();
  ManagerOnlyTopology topology;
  VyrQelTopManager* manager = new VyrQelTopManager();
  VyrQelPath* path = nullptr;  // the support's path: the objects' support
  // Keyed by CAD cell in the body's numbering, so that a walk over them, and the first or last
  // match it finds, are the same from run to run whatever the addresses.
  std::map<const VyrVertex*, VyrQelTopVertexTopo*, ByTag> vertices;
  std::map<const VyrEdge*, VyrQelTopEdgeTopo*, ByTag> edges;
  std::map<const VyrFace*, VyrQelTopFace*, ByTag> faces;
  std::vector<VyrQelTopEdgeUse*> uses;  // their creation references

private:
  bool built_ = false;
};

// The domain on the box's face z = 0 (the rectangle [0, 10] x [0, 20]), found from its centre, with
// that face and the domain's contour. A fatal failure where the box, the face or the domain is
// missing: call it under ASSERT_NO_FATAL_FAILURE.
inline void DomainOnBottom(LoadedBox& box, VyrQelTopFace*& face, VyrQelTopDomainContour*& contour,
                           VyrQelTopDomain*& domain)
{
  ASSERT_TRUE(box.Built());
  double centre[3] = {5.0, 10.0, 0.0};
  face = box.manager->RecoverTopFaceFromCoordinates(centre);
  ASSERT_NE(face, nullptr);
  contour = nullptr;
  domain = box.DomainOn(face, contour);
  ASSERT_NE(domain, nullptr);
}

// A domain of the box that holds two faces: the bottom face and the side face at x = 0.
inline void DomainOnBottomAndSide(LoadedBox& box, VyrQelTopFace*& face, VyrQelTopFace*& otherFace,
                                  VyrQelTopDomainContour*& contour, VyrQelTopDomain*& domain)
{
  DomainOnBottom(box, face, contour, domain);
  if (!domain)
    return;
  double side[3] = {0.0, 10.0, 15.0};
  otherFace = box.manager->RecoverTopFaceFromCoordinates(side);
  ASSERT_NE(otherFace, nullptr);
  domain->AddFace(otherFace);
}

// A domain of the box, with its face and contour.
struct BoxDomain
{
  VyrQelTopFace* face = nullptr;
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = nullptr;
};

// The bottom domain and the domain on the box's face x = 0 beside it (they share the edge along y
// at the origin), the second found from a point of its face. Call it under ASSERT_NO_FATAL_FAILURE.
inline void BottomAndSideDomains(LoadedBox& box, BoxDomain& bottom, BoxDomain& side)
{
  ASSERT_NO_FATAL_FAILURE(DomainOnBottom(box, bottom.face, bottom.contour, bottom.domain));
  double onSide[3] = {0.0, 10.0, 15.0};
  side.face = box.manager->RecoverTopFaceFromCoordinates(onSide);
  ASSERT_NE(side.face, nullptr);
  side.domain = box.DomainOn(side.face, side.contour);
  ASSERT_NE(side.domain, nullptr);
}
