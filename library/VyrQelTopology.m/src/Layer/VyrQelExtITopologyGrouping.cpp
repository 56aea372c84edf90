// The regrouping of domains of the topology components: face clustering or domain grouping, and
// the edges at holes and cracks.

#include "VyrQelExtITopology.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTimer.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFacesClustering.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace
{
bool PrintOn() { return VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive(); }

constexpr int kCollapsedFace = 0x1000;
constexpr int kFaceToSew = 0x8000;
constexpr int kDoubleEdge = 0x1000;
constexpr std::size_t kFewCrackedFaces = 20;

HRESULT Log(const char* text, HRESULT hr)
{
  return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, text, hr);
}

// Inactivates every edge that both inactivation tests let go, never the last active edge.
// lastEdge receives an edge that was kept because it would have been the last.
void InactivateInactivableEdges(VyrQelTopManager* manager, VyrQelTopModifier* modifier,
                                VyrQelTopEdge*& lastEdge)
{
  int active = manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge);
  lastEdge = nullptr;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    if (!edge->IsActive() || !VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0) ||
        !VyrQelTopOperInactivateEdge::IsInactivable(edge))
      continue;
    if (active <= 1)
    {
      lastEdge = edge;
      continue;
    }
    VyrQelTopDomain* domain = nullptr;
    if (FAILED(modifier->InactivateEdge(edge, domain, 0, 1, nullptr)))
    {
      if (PrintOn())
        VyrQelTraceServices::_Print->TraPrint("RegroupDomains: InactivateEdge %u failed!\n", edge->GetTag());
    }
    else
      --active;
  }
}

void PrintTotals(VyrQelTopManager* manager)
{
  if (!PrintOn())
    return;
  VyrQelTraceServices::_Print->TraPrint(
      "Total number of domains         : %d ( %d active)\n", manager->GetNumberOfDomain(),
      manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain));
  VyrQelTraceServices::_Print->TraPrint("Total number of domain contours : %d\n\n",
                                        manager->GetNumberOfContours());
}
}  // namespace

HRESULT VyrQelExtITopology::RegroupDomains()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager || !GetTopologyManagerAlgorithms())
    return E_UNEXPECTED;
  if (manager->GetNumberOfFace() == 0 || manager->GetNumberOfEdge() == 0)
    return S_OK;
  ConstrainComplexPolyhedralDomainsBoundaries();
  if (IsNewGroupingActive(manager))
    GroupingDomains();
  else
    ClusteringFaces();
  InactivateEdgesConnectedToHoles();
  InactivateEdgesConnectedToInternalCracks();
  return S_OK;
}

HRESULT VyrQelExtITopology::ClusteringFaces()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  if (manager->GetNumberOfFace() == 0 || manager->GetNumberOfEdge() == 0)
    return S_OK;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!modifier || !specifications)
    return E_UNEXPECTED;
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint("\nBegin clustering faces :\n-------------------\n");
  const double start = VyrQelTimer(0);

  if (specifications->GetMaxFaceCurvatureAngle() > 0.0 || specifications->GetMaxEdgeTangencyAngle() > 0.0)
  {
    VyrQelListOfTopologicalObject edges(1);
    for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge;
         edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
      edges.Append(edge);
    VyrQelTopFacesClustering clustering(algorithms);
    HRESULT result = clustering.Initialize(&edges, specifications->GetMaxSize(),
                                           specifications->GetMaxFaceCurvatureAngle(),
                                           specifications->GetMaxEdgeTangencyAngle(), 1);
    if (FAILED(result))
      return Log("\"Failed to initialize face clustering\"", result);
    result = clustering.Build();
    if (FAILED(result))
      return Log("\"Failed to build face clustering\"", result);

    VyrQelTopEdge* lastEdge = nullptr;
    InactivateInactivableEdges(manager, modifier, lastEdge);
    if (PrintOn())
      VyrQelTraceServices::_Print->TraPrint("Vertices inactivation first pass : %f\n",
                                            VyrQelTimer(0) - start);
    VYR_NOT_YET("fillet search and partitioning, micro edges and singular vertices of the face clustering");
  }
  PrintTotals(manager);
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint("\nEnd clustering faces CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  return S_OK;
}

HRESULT VyrQelExtITopology::GroupingDomains()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  if (manager->GetNumberOfFace() == 0 || manager->GetNumberOfEdge() == 0)
    return S_OK;
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return E_UNEXPECTED;
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint("\nBegin grouping domains:\n-------------------\n");
  const double start = VyrQelTimer(0);
  const double angle = specifications->GetMaxEdgeTangencyAngle();
  const double ratio = specifications->GetCurvatureRatio();
  constexpr double kPi = 3.14159265358979323846;
  if (angle > 0.0 && angle < kPi - 1e-8 && ratio > 0.0 && ratio < 0.99999999)
  {
    VyrQelTopGrouping grouping(algorithms);
    HRESULT result = grouping.Initialize(VyrQelTopGrouping::kSweeperOptions, nullptr);
    if (FAILED(result))
      return Log("\"Failed to initialize new grouping\"", result);
    result = grouping.Preprocess();
    if (FAILED(result))
      return Log("\"Failed to preprocess new grouping\"", result);
    result = grouping.Compute(VyrQelTopGrouping::OneEdgeAtATime);
    if (FAILED(result))
      return Log("\"Failed to compute new grouping\"", result);
    grouping.PostProcess();
  }
  else if (angle >= kPi - 1e-8 || ratio <= 0.0)
  {
    VyrQelTopEdge* lastEdge = nullptr;
    if (VyrQelTopModifier* modifier = algorithms->GetModifier())
      InactivateInactivableEdges(manager, modifier, lastEdge);
  }
  PrintTotals(manager);
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint("\nEnd grouping domains CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  return S_OK;
}

HRESULT VyrQelExtITopology::ConstrainComplexPolyhedralDomainsBoundaries()
{
  return VYR_NOT_YET("boundaries of polyhedral domains of higher genus");
}

HRESULT VyrQelExtITopology::ActivateSingularVertices() { return VYR_NOT_YET("singular vertices"); }

HRESULT VyrQelExtITopology::InactivateEdgesConnectedToHoles() { return VYR_NOT_YET("edges at flange holes"); }

HRESULT VyrQelExtITopology::InactivateEdgesConnectedToInternalCracks()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  if (manager->GetTopologyVersion() <= 2)
    return S_FALSE;
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!modifier || !specifications)
    return E_FAIL;
  if (!specifications->IsSewAllButtonHoles())
    return S_FALSE;
  // Faces collapsed or identified to be sewn: past a few of them, their double border edges go.
  std::vector<VyrQelTopFace*> cracked;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
    if (face->IsFlagged(kCollapsedFace) || face->IsFlagged(kFaceToSew))
      cracked.push_back(face);
  if (cracked.size() <= kFewCrackedFaces)
    return S_OK;
  for (VyrQelTopFace* face : cracked)
  {
    VyrQelListOfTopologicalObject borders;
    face->GetBorderEdges(borders, 1);
    for (VyrQelTopologicalObject* object : borders)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(object);
      if (!edge || !edge->IsFlagged(kDoubleEdge))
        continue;
      VyrQelTopDomain* domain = nullptr;
      modifier->InactivateEdge(edge, domain, 0, 1, nullptr);
    }
  }
  return S_OK;
}
