// The topology under geometric cells, and the edges of wires and regions that the meshability
// analysis reads from them: wires rebuilt from geometric edges, domains from geometric faces, the
// edges and vertices of a geometric volume, and the closest points and neighbours along them.
#include "VyrQelMsbServices.h"

#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"
#include "VyrVolume.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kCurrentEdgesOfParts = 2;  // the mode that gives an edge's current parts in order
// Only the starting size of a wire gathered from geometric edges, whose number of topological
// edges is not known in advance. GetExternalWire can size its wire from the wire it is given.
constexpr int kCellWireCapacity = 8;
constexpr std::uint32_t kFaceLeftOut = 0x20000;  // a face status bit: not a face of its domain's surface

// Appends the edges in order to the wire, made on the first one when there is none; false on a refusal.
bool AppendEdges(std::unique_ptr<VyrQelTopWire>& wire, const std::vector<VyrQelTopEdge*>& edges, int capacity)
{
  // The capacity counts only when this call creates the wire. On a refusal the edges accepted
  // before it stay in the wire, so a caller that wants to try again must have kept its own copy.
  for (VyrQelTopEdge* edge : edges)
  {
    if (!edge)
      continue;
    if (!wire)
    {
      wire = std::make_unique<VyrQelTopWire>(edge, capacity, 0);
      continue;
    }
    // An edge that the wire already holds is passed over and does not count as a refusal, so a
    // repeated edge leaves the wire and the result unchanged.
    if (wire->IsIn(edge) >= 0)
      continue;
    if (wire->AddEdge(edge, 0) != VyrQelTopWire::Added)
      return false;
  }
  return true;
}

// Copies the parts into a vector in the order the edge gives them, so that AppendPartsOrRestart
// can reverse them for its second attempt.
std::vector<VyrQelTopEdge*> CurrentParts(const VyrQelTopEdge* edge)
{
  VyrQelListOfTopologicalObject parts;
  edge->GetCurrentEdges(kCurrentEdgesOfParts, parts, nullptr);
  std::vector<VyrQelTopEdge*> edges;
  for (VyrQelTopEdge* part : VyrTyped<VyrQelTopEdge>(parts))
    edges.push_back(part);
  return edges;
}

// Appends the parts to the wire, or, when the wire refuses them, starts again from a copy taken
// before with the parts in reverse order.
bool AppendPartsOrRestart(std::unique_ptr<VyrQelTopWire>& wire, std::unique_ptr<VyrQelTopWire> before,
                          std::vector<VyrQelTopEdge*> parts, int capacity)
{
  if (AppendEdges(wire, parts, capacity))
    return true;
  // The failed attempt may have added some of the parts, so the whole wire is replaced. With e1 in
  // the wire and parts p1, p2, a refusal of p2 after p1 goes back to e1 alone and then tries p2,
  // p1. A null copy means nothing came before, and AppendEdges then starts a new wire on the last
  // part.
  wire = std::move(before);
  std::reverse(parts.begin(), parts.end());
  return AppendEdges(wire, parts, capacity);
}

// The uses of the edge in the region, when it has exactly two in distinct domains.
bool TwoDomainsInRegion(VyrQelTopEdge* edge, VyrQelTopRegion* region, VyrQelTopDomain*& first,
                        VyrQelTopDomain*& second)
{
  VyrQelTopEdgeUse* a = nullptr;
  VyrQelTopEdgeUse* b = nullptr;
  VyrQelMsbServices::GetEdgeUse(edge, region, a, b);
  // Both outputs are written even when the answer is false, and may then be null or equal, so
  // callers may use them only after true. An edge with the same domain on its two sides gives
  // false.
  first = a ? a->GetDomain() : nullptr;
  second = b ? b->GetDomain() : nullptr;
  return first && second && first != second;
}

VyrQelTopRegion* OtherRegionOf(VyrQelTopDomain* domain, const VyrQelTopRegion* region)
{
  return VyrQelMsbServices::GetOtherRegion(domain, region);
}

// Asks each edge's tessellated curve for its closest point and keeps the nearest. Edges without a
// curve are skipped. If none has one, the call fails with a null edge, a distance of -1 and the
// parameter left as the caller had it.
HRESULT ClosestOnWire(const VyrQelTopWire* wire, const double point[3], VyrQelTopEdge*& edge, double& parameter,
                      double& distance)
{
  edge = nullptr;
  distance = -1.0;
  const int count = wire->GetNbEdge();
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopEdge* candidate = wire->GetEdge(i, nullptr);
    const VyrQelTessCurve* curve = candidate ? candidate->GetCurveOnSupport() : nullptr;
    if (!curve)
      continue;
    double closest[3] = {0.0, 0.0, 0.0};
    double s = 0.0;
    double d = 0.0;
    curve->ClosestPoint(point, closest, s, d);
    // A negative distance means that nothing has been found yet. The strict comparison lets the
    // earlier edge win a tie: distances 3.0, 1.5, 1.5 select the second edge.
    if (distance < 0.0 || d < distance)
    {
      edge = candidate;
      parameter = s;
      distance = d;
    }
  }
  return edge ? S_OK : VYR_FAIL("no edge of the wire has a tessellated curve");
}

}  // namespace

// Builds a new wire in which each edge is replaced by its current parts, leaving the input wire as
// it is. The caller owns the result, which is null for a null wire, for one without edges, or when
// the parts cannot be chained in either direction.
VyrQelTopWire* VyrQelMsbServices::GetExternalWire(const VyrQelTopWire* wire)
{
  if (!wire)
    return nullptr;
  const int capacity = wire->GetNbEdge();
  std::unique_ptr<VyrQelTopWire> result;
  for (int i = 0; i < capacity; ++i)
  {
    const VyrQelTopEdge* edge = wire->GetEdge(i, nullptr);
    if (!edge)
      continue;
    // Parts that run against the wire are taken again in reverse order after the edges before them,
    // which are kept.
    std::unique_ptr<VyrQelTopWire> before(result ? result->Clone(0, 0) : nullptr);
    if (!AppendPartsOrRestart(result, std::move(before), CurrentParts(edge), capacity))
      return nullptr;
  }
  return result.release();
}

// Gathers the active topological edges of the geometric edges into one wire, following the order
// of the cells. The caller owns the returned wire. A cell that is null or not an edge, a refused
// part, or cells that yield no active edge give null.
VyrQelTopWire* VyrQelMsbServices::GetTopWireFromVyrEdges(VyrQelTopManager* topManager, VyrQelPath* path,
                                                         const VyrListPtrVyrCell& edgeCells)
{
  if (!topManager || edgeCells.IsEmpty())
    return nullptr;
  std::unique_ptr<VyrQelTopWire> wire;
  for (int i = 1; i <= edgeCells.Size(); ++i)
  {
    VyrCell* cell = edgeCells[i];
    // This test is what makes the cast to VyrEdge below valid.
    if (!cell || cell->GetDimension() != 1)
      return nullptr;
    VyrQelListOfTopologicalObject edges;
    topManager->GetTopEdgesFromVyrEdge(static_cast<const VyrEdge*>(cell), 0.0, edges, path);
    for (const VyrQelTopEdge* edge : VyrTyped<const VyrQelTopEdge>(edges))
    {
      if (!edge || !edge->IsActive())
        continue;
      // The copy is renewed for each topological edge, so a restart takes back only the parts of
      // the current edge and keeps those of the earlier ones.
      std::unique_ptr<VyrQelTopWire> before(wire ? wire->Clone(0, 0) : nullptr);
      if (!AppendPartsOrRestart(wire, std::move(before), CurrentParts(edge), kCellWireCapacity))
        return nullptr;
    }
  }
  if (!wire)
    return nullptr;
  // The gathered wire is only an intermediate and is destroyed on return; what the caller receives
  // is the separate wire that GetExternalWire makes from it.
  return GetExternalWire(wire.get());
}

HRESULT VyrQelMsbServices::GetClosestPointOnEdge(const VyrQelTopWire* wire, const double point[3],
                                                 VyrQelTopEdge*& edge, double& parameter, double& distance)
{
  if (!wire || !point)
    return E_INVALIDARG;
  return ClosestOnWire(wire, point, edge, parameter, distance);
}

HRESULT VyrQelMsbServices::GetClosestPointOnEdge(const VyrQelTopWire* wire, const VyrQelTopVertex* vertex,
                                                 VyrQelTopEdge*& edge, double& parameter, double& distance)
{
  if (!wire || !vertex)
    return E_INVALIDARG;
  double point[3];
  vertex->GetCoor(point);
  return ClosestOnWire(wire, point, edge, parameter, distance);
}

// Appends the edges on the contours of the region's boundary domains that have fewer than three
// uses and are not in the optional excluded table. The list is not emptied first.
HRESULT VyrQelMsbServices::GetManifoldBndrEdges(VyrQelTopRegion* region, const VyrQelHashPTab* excluded,
                                                VyrQelListOfTopologicalObject& edges)
{
  if (!region)
    return E_INVALIDARG;
  std::unique_ptr<VyrQelTopBoundaryIterator> boundary(region->CreateTopBoundaryIterator(1));
  if (!boundary)
    return VYR_FAIL("the region's boundary cannot be walked");
  for (VyrQelTopologicalObject* object = boundary->Next(nullptr, nullptr); object;
       object = boundary->Next(nullptr, nullptr))
  {
    if (object->GetDimension() != VyrQelTopologicalDimension::Domain)
      continue;
    for (VyrQelTopEdgeUse* use : VyrQelMsbWalks::ActiveContourUses(static_cast<VyrQelTopDomain*>(object)))
    {
      VyrQelTopEdge* edge = use->GetEdge();
      // An edge between two boundary domains is met once from each, so whether it is listed twice
      // depends on whether the caller's list is unique.
      if (edge && edge->GetNumberOfEdgeUse() < 3 && !(excluded && excluded->IsIn(edge)))
        edges.Append(edge);
    }
  }
  return S_OK;
}

// Spreads from the domain across shared edges to candidates that have the same region on their
// other side. The starting domain is marked as visited but not put in the output. Since the caller
// owns the visited table, domains marked by an earlier call are neither listed nor crossed again.
HRESULT VyrQelMsbServices::GetNgbrDomConsistentVol(VyrQelTopDomain* domain, VyrQelTopRegion* region,
                                                   VyrQelListOfTopologicalObject& output,
                                                   const VyrQelListOfTopologicalObject& candidates,
                                                   VyrQelHashPTab& visited)
{
  if (!domain || !region)
    return VYR_FAIL("a walk over consistent neighbours needs a domain and its region");
  VyrQelTopRegion* other = OtherRegionOf(domain, region);
  visited.Insert(domain);
  if (candidates.IsEmpty())
    return S_OK;
  std::vector<VyrQelTopDomain*> stack{domain};
  while (!stack.empty())
  {
    VyrQelTopDomain* current = stack.back();
    stack.pop_back();
    for (VyrQelTopEdgeUse* use : VyrQelMsbWalks::ActiveContourUses(current))
    {
      VyrQelTopDomain* first = nullptr;
      VyrQelTopDomain* second = nullptr;
      // The walk does not cross an edge unless it joins two distinct domains within this region,
      // so the neighbour chosen below is unambiguous.
      if (!use->GetEdge() || !TwoDomainsInRegion(use->GetEdge(), region, first, second))
        continue;
      VyrQelTopDomain* neighbour = first == current ? second : first;
      if (OtherRegionOf(neighbour, region) != other || visited.IsIn(neighbour) || !candidates.Contains(neighbour))
        continue;
      output.Append(neighbour);
      stack.push_back(neighbour);
      // Marking at the moment of pushing, not of popping, keeps a domain reachable over several
      // edges from being listed twice. If A and B share two edges, the second one finds B already
      // visited.
      visited.Insert(neighbour);
    }
  }
  return S_OK;
}

// Finds the active domains that own the given geometric faces and accepts them only if the faces
// cover those domains completely. The output is touched only after all checks have passed, so a
// failure leaves it unchanged; no faces at all is a success that adds nothing.
HRESULT VyrQelMsbServices::GetTopDomainsFromVyrFaces(VyrQelTopManager* topManager, VyrQelPath* path,
                                                     const VyrListPtrVyrCell& faceCells,
                                                     VyrQelListOfTopologicalObject& domains)
{
  if (!topManager || !path)
    return E_INVALIDARG;
  if (faceCells.IsEmpty())
    return S_OK;
  VyrQelListOfTopologicalObject faces(1);
  for (int i = 1; i <= faceCells.Size(); ++i)
  {
    VyrCell* cell = faceCells[i];
    if (!cell || cell->GetDimension() != 2)
      return VYR_FAIL("a cell that should be a geometric face is not one");
    VyrQelTopFace* face = topManager->GetTopFaceFromVyrFace(static_cast<const VyrFace*>(cell), path);
    if (!face)
      return VYR_FAIL("a geometric face has no topological face");
    faces.Append(face);
  }
  VyrQelListOfTopologicalObject found(1);
  VyrQelListOfTopologicalObject covered(1);
  for (const VyrQelTopFace* face : VyrTyped<const VyrQelTopFace>(faces))
  {
    for (int k = 0; k < face->GetNumberOfDomain(); ++k)
      if (VyrQelTopDomain* owner = face->GetIemeDomain(k); owner && owner->IsActive())
        found.Append(owner);
  }
  for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(found))
    for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(object->GetFaces()))
      if (face && !(face->GetStatus() & kFaceLeftOut))
        covered.Append(face);
  // If a domain is made of F1 and F2 but only F1 was given, two faces are covered against one
  // given and the call fails. A face without an active domain fails too, because nothing covers
  // it.
  if (covered.Size() != faces.Size())
    return VYR_FAIL("the geometric faces do not make up whole domains");
  // Equal counts alone could hide one missing face and one foreign face, so membership is checked
  // as well.
  for (void* face : covered)
    if (!faces.Contains(face))
      return VYR_FAIL("the geometric faces do not make up whole domains");
  for (void* object : found)
    if (!domains.IsUnique() || !domains.Contains(object))
      domains.Append(object);
  return S_OK;
}

// Lists the edges, and their end vertices, on the contours of the domains of the first region
// found for the volume. The caller must start a new key before the call, because objects that
// already carry the current key are treated as listed.
HRESULT VyrQelMsbServices::GetAllTopologicalObjectsFromVolume(VyrQelTopManager* topManager, VyrQelPath* path,
                                                              VyrCell* volumeCell,
                                                              VyrQelListOfTopologicalObject& edges,
                                                              VyrQelListOfTopologicalObject& vertices)
{
  if (!topManager || !path || !volumeCell)
    return E_INVALIDARG;
  const VyrQelTopVolume* volume = topManager->GetTopVolume(static_cast<const VyrVolume*>(volumeCell), path);
  if (!volume)
    return E_UNEXPECTED;
  VyrQelTopRegion* region = nullptr;
  for (VyrQelTopRegion* candidate = topManager->GetFirstRegion(); candidate && !region;
       candidate = static_cast<VyrQelTopRegion*>(candidate->GetNext()))
    if (candidate->GetVolume() == volume)
      region = candidate;
  if (!region)
    return E_UNEXPECTED;
  // The caller's current key marks what is listed. An unmarked object that a unique list holds
  // already means the caller did not start a new key: the list refuses it and the walk stops.
  const auto append = [](VyrQelListOfTopologicalObject& list, VyrQelTopologicalObject* object) -> HRESULT {
    if (!object || object->HasCurrentKey())
      return S_OK;
    object->SetCurrentKey();
    return list.Append(object) == S_OK ? S_OK : E_OUTOFMEMORY;
  };
  const int count = region->GetNumberOfDomains();
  for (int i = 0; i < count; ++i)
  {
    short orientation = 0;
    for (VyrQelTopEdgeUse* use : VyrQelMsbWalks::ActiveContourUses(region->GetDomain(i, orientation)))
    {
      VyrQelTopEdge* edge = use->GetEdge();
      // An edge shared by two domains is met again from the second one. The key skips it there
      // together with its vertices, which were handled the first time.
      if (!edge || edge->HasCurrentKey())
        continue;
      VYR_TRY(append(edges, edge));
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      VYR_TRY(append(vertices, start));
      // On a closed edge whose start and end are the same vertex, the first append has set the key
      // and this one does nothing. A null vertex is likewise accepted without being listed.
      VYR_TRY(append(vertices, end));
    }
  }
  return S_OK;
}

// Replaces the contents of the caller's list with the geometric volumes connected to the object.
HRESULT VyrQelMsbServices::GetAllVolumesFromTopologicalObject(VyrQelTopologicalObject* object,
                                                              VyrListPtrVyrCell& volumeCells)
{
  if (!object)
    return E_INVALIDARG;
  volumeCells = VyrListPtrVyrCell();
  VyrQelListOfTopologicalObject volumes;
  const HRESULT connected = object->GetConnected(VyrQelTopologicalDimension::Volume, volumes, 0, 0);
  for (VyrQelTopVolume* volume : VyrTyped<VyrQelTopVolume>(volumes))
    if (volume)
      volumeCells.Append(volume->GetVyrVolume());
  // The search result is returned only after the list is filled, so on a failure the list still
  // holds the volumes that were found.
  return connected;
}
