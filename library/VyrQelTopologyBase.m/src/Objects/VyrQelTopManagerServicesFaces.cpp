// The face queries of the manager services: how two faces touch, groups of faces between barrier
// edges, edge-connected sets of faces, the domain made of a set of faces, and the vertices and
// support edges of the topology.

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologicalObject.h"
#include "VyrTyped.h"

#include <memory>
#include <new>

namespace
{
// The status masks are kept as int because the calls below take them as plain int arguments, where
// 0 stands in when no status is asked for.
constexpr int kActiveBit = static_cast<int>(VyrQelTopStatus::Active);
constexpr int kExternalBit = static_cast<int>(VyrQelTopStatus::External);

// Takes the first child of the use's contour as its domain, by an unchecked cast. A null use or a
// use without a contour gives null, so callers test the result and not the steps.
VyrQelTopDomain* DomainOf(const VyrQelTopEdgeUse* use)
{
  const VyrQelTopDomainContour* contour = use ? use->GetContour() : nullptr;
  return contour ? static_cast<VyrQelTopDomain*>(contour->GetChildrenAt(0)) : nullptr;
}

// The number is a face's work integer. A negative one is refused before the cast, which would
// otherwise turn -1 into the largest unsigned key.
VyrQelArrayOfPtr* GroupOf(const VyrQelMapUIntToPtr& groups, std::int64_t number)
{
  void* group = nullptr;
  if (number < 0 || groups.Lookup(static_cast<unsigned>(number), group) < 0)
    return nullptr;
  return static_cast<VyrQelArrayOfPtr*>(group);
}

// Merges the groups of two faces: the larger keeps its number, the second face's on a tie.
HRESULT MergeGroups(VyrQelMapUIntToPtr& groups, VyrQelTopFace* first, VyrQelTopFace* second)
{
  const std::int64_t firstNumber = first->GetWorkAsInt();
  const std::int64_t secondNumber = second->GetWorkAsInt();
  // Two faces already in one group must stop here: going on would append the array to itself and
  // then delete it while the map still refers to it.
  if (firstNumber == secondNumber)
    return S_OK;
  VyrQelArrayOfPtr* firstGroup = GroupOf(groups, firstNumber);
  VyrQelArrayOfPtr* secondGroup = GroupOf(groups, secondNumber);
  if (!firstGroup || !secondGroup)
    return E_FAIL;
  // With sizes 3 and 2 the first group is kept; with 2 and 2 the second is. Moving the smaller
  // group means fewer faces to renumber.
  const bool keepFirst = firstGroup->Size() > secondGroup->Size();
  VyrQelArrayOfPtr* kept = keepFirst ? firstGroup : secondGroup;
  VyrQelArrayOfPtr* absorbed = keepFirst ? secondGroup : firstGroup;
  const std::int64_t keptNumber = keepFirst ? firstNumber : secondNumber;
  const std::int64_t absorbedNumber = keepFirst ? secondNumber : firstNumber;
  // The array counts from 1. Each moved face gets the kept number as its work integer, since later
  // merges find a face's group through that integer alone.
  for (int i = 1; i <= absorbed->Size(); ++i)
  {
    static_cast<VyrQelTopFace*>((*absorbed)[i])->SetWorkAsInt(keptNumber);
    kept->Append((*absorbed)[i]);
  }
  // The entry goes before the array is freed, so no number leads to a deleted group. The numbers
  // left in the map can therefore have gaps.
  groups.Remove(static_cast<unsigned>(absorbedNumber));
  delete absorbed;
  return S_OK;
}

// The current external edges of the domain's contours.
void GetContourExternalEdges(const VyrQelTopDomain* domain, VyrQelListOfTopologicalObject& edges)
{
  const int count = domain->GetNumberOfParents();
  for (int i = 0; i < count; ++i)
    if (const VyrQelTopDomainContour* contour = domain->GetDomainContour(i))
      contour->GetCurrentEdges(kExternalBit, edges);
}

// Whether the faces' current external edges, all marked with the current edge key, are exactly
// those of the domain's contours.
bool HasTheFacesBoundary(const VyrQelTopDomain* domain, int faceEdgeCount)
{
  VyrQelListOfTopologicalObject edges(1);
  GetContourExternalEdges(domain, edges);
  // The count catches a face edge that the domain lacks, the key a domain edge foreign to the
  // faces. With face edges a, b, c, a domain with a, b fails on size, and one with a, b, d fails
  // because d is unmarked.
  if (edges.Size() != faceEdgeCount)
    return false;
  for (const VyrQelTopologicalObject* edge : edges)
    if (!edge || !edge->HasCurrentKey())
      return false;
  return true;
}
}  // namespace

// Walks the first contour of the first face and counts the separate stretches along which the
// second face lies across. Each stretch after the first implies one gap between the faces, and
// that number of gaps is the result.
HRESULT VyrQelTopManagerServices::CheckHolesBetweenFaces(const VyrQelTopFace* first, const VyrQelTopFace* second,
                                                         int& count)
{
  count = 0;
  if (!first || !second)
    return E_INVALIDARG;
  const VyrQelTopFaceContour* contour = first->GetFirstContour();
  if (!contour)
    return S_OK;

  // Runs of the contour where the other face lies across; the walk does not wrap round.
  int runs = 0;
  bool inRun = false;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge)
      continue;
    // The face across is looked up at half the tessellated length, away from the ends of the edge.
    const double middle = 0.5 * edge->GetLengthOnTess();
    VyrQelTopEdgeUseIterator others(edge, 0, nullptr);
    // A free edge has nothing across it: the faces do not touch there, so it ends the run as any
    // other face would.
    bool across = false;
    while (VyrQelTopEdgeUse* other = others.Next())
    {
      // The iterator also yields the use that belongs to this contour, which must not count as
      // something across the edge.
      if (other == use)
        continue;
      across = true;
      VyrQelTopEdgeUse* localUse = nullptr;
      double localAbscissa = 0.0;
      if (other->GetFace(middle, localUse, localAbscissa) == second)
      {
        // A run is counted on entry only. If the components face second, second, other, second,
        // runs goes 1, 1, 1, 2 and the count becomes 1.
        if (!inRun)
          ++runs;
        inRun = true;
      }
      else
        inRun = false;
    }
    if (!across)
      inRun = false;
  }
  if (runs >= 2)
    count = runs - 1;
  return S_OK;
}

// Starts with one group per face and joins the groups on both sides of each suitable edge that is
// not a barrier. On return a face's work integer is the key of its group in the map. The arrays
// left in the map are not freed here; they pass to the caller with it.
HRESULT VyrQelTopManagerServices::ComputeGroupOfFaces(VyrQelTopManager* manager,
                                                      VyrQelListOfTopologicalObject& barrierEdges,
                                                      VyrQelMapUIntToPtr& groups)
{
  if (!manager)
    return E_INVALIDARG;

  unsigned number = 0;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext(), ++number)
  {
    // The work integer and the map key must be the same number, because the merge goes from face
    // to group through it. Anything stored there before is overwritten.
    face->SetWorkAsInt(number);
    auto group = std::make_unique<VyrQelArrayOfPtr>();
    group->Append(face);
    groups.Add(number, group.release());
  }

  // The edge key has to be reserved before the barriers are marked, and held until the loop over
  // the edges has tested it.
  const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
  for (VyrQelTopologicalObject* edge : barrierEdges)
    if (edge)
      edge->SetCurrentKey();

  for (auto* object = static_cast<VyrQelTopologicalObject*>(manager->GetFirstEdge()); object;
       object = object->GetNext())
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    VyrQelTopEdgeUse* firstUse = edge->GetFirstUse();
    // Only an external edge of degree 2 that is not a barrier joins groups. A free edge has no
    // second face, and an edge of higher degree has no single opposite one, so both separate
    // groups just as barriers do.
    if (edge->GetDegree(0) != 2 || !edge->HasStatus(kExternalBit) || !firstUse || edge->HasCurrentKey())
      continue;
    VyrQelTopFace* firstFace = firstUse->GetFace();
    VyrQelTopFace* secondFace = firstUse->GetNextRadial() ? firstUse->GetNextRadial()->GetFace() : nullptr;
    if (firstFace && secondFace)
      VYR_TRY(MergeGroups(groups, firstFace, secondFace));
  }
  return S_OK;
}

// Collects the end vertices of the edges without repeats, in the order they are first met. A
// nonzero current asks each edge for its current vertices instead of its own two.
HRESULT VyrQelTopManagerServices::GetAllVertices(VyrQelTopManager* manager, VyrQelListOfTopologicalObject& edges,
                                                 int current, VyrQelListOfTopologicalObject& vertices)
{
  vertices.RemoveAll();
  if (!manager || edges.Size() == 0)
    return E_UNEXPECTED;
  // The marks below rely on the vertex key, so a caller that already holds it is refused. The
  // output list has been emptied by then.
  if (manager->IsKeyReserved(VyrQelTopologicalDimension::Vertex))
    return VYR_FAIL("the vertex key is already reserved");

  // Two ends per edge is the most that can be appended: 3 edges give at most 6 vertices.
  vertices.SetSize(2 * edges.Size(), -1);
  const VyrQelTopKeyReservation vertexKey(manager, VyrQelTopologicalDimension::Vertex);
  for (const VyrQelTopEdge* edge : VyrTyped<const VyrQelTopEdge>(edges))
  {
    if (!edge)
      continue;
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    if (current)
      edge->GetCurrentVertices(ends[0], ends[1]);
    else
      edge->GetVertices(ends[0], ends[1]);
    // The key marks a vertex as listed, so one shared by several edges, or serving as both ends of
    // a closed edge, is appended once.
    for (VyrQelTopVertex* vertex : ends)
      if (vertex && !vertex->HasCurrentKey())
      {
        vertices.Append(vertex);
        vertex->SetCurrentKey();
      }
  }
  return S_OK;
}

// Gives each face the number of its connected set, counted from 0. The array is allocated here
// with new[] and belongs to the caller. The group count stays -1 until all searches have
// succeeded, and an empty input gives S_FALSE with a null array.
HRESULT VyrQelTopManagerServices::GetConnexFaces(VyrQelTopManager* manager, unsigned char activeOnly,
                                                 unsigned char stopAtNonManifold, int count, VyrQelTopFace** faces,
                                                 int*& groupOf, int& groupCount)
{
  groupOf = nullptr;
  groupCount = -1;
  if (!manager)
    return VYR_FAIL("no manager is given");
  if (count <= 0 || !faces)
    return S_FALSE;
  groupOf = new (std::nothrow) int[static_cast<std::size_t>(count)];
  if (!groupOf)
    return E_OUTOFMEMORY;

  const VyrQelTopKeyReservation faceKey(manager, VyrQelTopologicalDimension::Face);
  const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
  // The face key marks given faces not yet expanded, the edge key edges already crossed. Both
  // reservations must outlive all the searches, which receive the keys as numbers.
  const unsigned keys[2] = {faceKey.Key(), edgeKey.Key()};
  for (int i = 0; i < count; ++i)
  {
    groupOf[i] = -1;  // null faces too, so that every entry is defined
    if (faces[i])
      faces[i]->SetCurrentKey(keys[0]);
  }

  VyrQelHashPTab reached(200, 280);
  VyrQelListOfTopologicalObject queue;
  queue.SetSize(manager->GetNumberOfFace() / 10, -1);
  VyrQelListOfTopologicalObject borderEdges;
  borderEdges.SetSize(4 * count + 4, -1);
  int group = -1;
  for (int i = 0; i < count; ++i)
  {
    // A face numbered by an earlier search starts no new one. For A, B, null, C where only A and B
    // are connected, the result is 0, 0, -1, 1 and a count of 2.
    if (!faces[i] || groupOf[i] != -1)
      continue;
    ++group;
    VYR_TRY(FindConnectedFaces(manager, keys, activeOnly, stopAtNonManifold, faces[i], reached, borderEdges, queue));
    for (int j = 0; j < count; ++j)
      if (faces[j] && reached.IsIn(faces[j]))
        groupOf[j] = group;
    // Without this reset the next pass would give the faces of the previous group the new number.
    reached.Reset();
  }
  groupCount = group + 1;
  return S_OK;
}

// Searches breadth first from one face across its border edges. Every face met goes into reached,
// but only those carrying the face key are expanded, so a face outside the given set never serves
// as a bridge.
HRESULT VyrQelTopManagerServices::FindConnectedFaces(VyrQelTopManager*, const unsigned keys[2],
                                                     unsigned char activeOnly, unsigned char stopAtNonManifold,
                                                     VyrQelTopFace* face, VyrQelHashPTab& reached,
                                                     VyrQelListOfTopologicalObject& borderEdges,
                                                     VyrQelListOfTopologicalObject& queue)
{
  queue.RemoveAll();
  queue.Append(face);
  VyrQelListOfTopologicalObject gathered;
  VyrQelListOfTopologicalObject connected;
  while (queue.Size() > 0)
  {
    auto* current = static_cast<VyrQelTopFace*>(queue.GetFastAt(0));
    // GetFastAt counts from 0 and RemovePosition from 1, so both lines refer to the head of the
    // queue.
    queue.RemovePosition(1);
    // Dropping the face key marks the face as expanded; otherwise a neighbour would queue it again
    // and the loop would not end.
    current->SetNotCurrentKey();

    borderEdges.RemoveAll();
    current->GetBorderEdges(borderEdges, 0);
    borderEdges.RemoveDuplicate();
    gathered.RemoveAll();
    int alreadyMarked = 0;
    for (VyrQelTopologicalObject* edge : borderEdges)
    {
      if (!edge)
        continue;
      if (edge->HasCurrentKey(keys[1]))
      {
        ++alreadyMarked;
        continue;
      }
      connected.RemoveAll();
      edge->GetConnected(VyrQelTopologicalDimension::Face, connected, activeOnly ? kActiveBit : 0, 0);
      // When asked to stop at such edges, the search does not cross one with three or more faces.
      // The current face is still gathered, so that it is reached itself.
      if (stopAtNonManifold && connected.Size() >= 3)
        gathered.Append(current);
      else
        gathered.Append(connected);
      edge->SetCurrentKey(keys[1]);
    }
    // A face whose edges were all crossed before, or that has none, has gathered nothing. It adds
    // itself here, or its group number would stay -1.
    if (alreadyMarked == borderEdges.Size())
      gathered.Append(current);

    for (VyrQelTopologicalObject* object : gathered)
    {
      if (!object)
        continue;
      reached.Insert(object);
      if (object->HasCurrentKey(keys[0]) && !queue.Contains(object))
        queue.Append(object);
    }
  }
  return S_OK;
}

// Lists external edges that are free or, when freeOnly is zero, active. Those in a cleaned hole or
// carrying a specification of certain kinds are left out.
HRESULT VyrQelTopManagerServices::GetSupportEdges(VyrQelTopManager* manager, VyrQelListOfTopologicalObject& edges,
                                                  int, short freeOnly)
{
  edges.RemoveAll();
  if (!manager)
    return E_UNEXPECTED;
  if (manager->GetNumberOfEdge() == 0)
    return S_OK;
  edges.SetSize(manager->GetNumberOfEdge(), -1);
  for (auto* object = static_cast<VyrQelTopologicalObject*>(manager->GetFirstEdge()); object;
       object = object->GetNext())
  {
    const auto* edge = static_cast<const VyrQelTopEdge*>(object);
    if (!edge->HasStatus(kExternalBit))
      continue;
    const bool free = edge->GetDegree(0) == 1;
    // A free edge passes even when inactive; the active test applies only to the others.
    if (!free && (freeOnly || !edge->IsActive()))
      continue;
    if (edge->IsInCleanedHole())
      continue;
    VyrIQelStSpec* spec = nullptr;
    const auto kind = static_cast<int>(edge->HasASpec(spec, 0));
    // The test is a range over the enumerators, both ends included, so it depends on their order:
    // a kind inserted between the two would be left out as well.
    if (kind >= static_cast<int>(VyrQelSpecOfType::Distribution) && kind <= static_cast<int>(VyrQelSpecOfType::Hole))
      continue;
    edges.Append(object);
  }
  return S_OK;
}

// Returns a domain only if it is the single candidate that holds every face and has exactly their
// boundary. Each doubtful case gives null.
VyrQelTopDomain* VyrQelTopManagerServices::IdentifyDomain(VyrQelTopManager* manager,
                                                          const VyrQelListOfTopologicalObject* faces)
{
  if (!manager || !faces || faces->Size() == 0)
    return nullptr;
  const auto* firstFace = static_cast<const VyrQelTopFace*>(faces->GetFastAt(0));
  const VyrQelTopFaceContour* firstContour = firstFace ? firstFace->GetFirstContour() : nullptr;
  if (!firstContour)
    return nullptr;

  // Seed: the domains on either side of the first suitable current edge of the first contour.
  VyrQelTopDomain* candidates[2] = {nullptr, nullptr};
  VyrQelListOfTopologicalObject currentEdges;
  for (int i = 0; i < firstContour->GetNumberOfComponents() && !candidates[0]; ++i)
  {
    const VyrQelTopEdge* edge = firstContour->GetEdgeAt(i);
    if (!edge)
      continue;
    currentEdges.RemoveAll();
    edge->GetCurrentEdges(0, currentEdges, nullptr);
    for (const VyrQelTopEdge* current : VyrTyped<const VyrQelTopEdge>(currentEdges))
    {
      // Only two candidates are kept, one for each side, so an edge of degree 3 or more cannot
      // seed the search.
      if (!current || current->GetDegree(0) >= 3)
        continue;
      const VyrQelTopEdgeUse* firstUse = current->GetFirstUse();
      VyrQelTopDomain* domain = DomainOf(firstUse);
      if (!domain)
        continue;
      candidates[0] = domain;
      // The first use is not null here, since a null one gives no domain and was skipped above.
      // The same domain on both sides leaves one candidate.
      if (const VyrQelTopEdgeUse* secondUse = firstUse->GetNextRadial())
      {
        if (!secondUse->GetContour())
          return nullptr;
        VyrQelTopDomain* other = DomainOf(secondUse);
        if (other && other != domain)
          candidates[1] = other;
      }
      break;
    }
  }
  if (!candidates[0])
  {
    // No edge led to a domain, so the first face's own domains are tried, and exactly one of them
    // must be active.
    const int count = firstFace->GetNumberOfDomain();
    for (int i = 0; i < count; ++i)
    {
      VyrQelTopDomain* domain = firstFace->GetIemeDomain(i);
      if (!domain || !domain->IsActive())
        continue;
      if (candidates[0])
        return nullptr;  // ambiguous
      candidates[0] = domain;
    }
    if (!candidates[0])
      return nullptr;
  }

  // Every face of the list must lie in the candidate.
  for (VyrQelTopDomain*& candidate : candidates)
    for (const VyrQelTopFace* object : VyrTyped<const VyrQelTopFace>(*faces))
      if (candidate && (!object || object->IsIn(candidate) < 0))
        candidate = nullptr;
  if (!candidates[0] && !candidates[1])
    return nullptr;

  // The candidate's boundary must be exactly the faces' current external edges.
  VyrQelListOfTopologicalObject faceEdges(1);
  for (const VyrQelTopFace* object : VyrTyped<const VyrQelTopFace>(*faces))
    if (object)
      object->GetCurrentEdges(kExternalBit, faceEdges);
  {
    // The block keeps the key reserved while both candidates are compared, because the comparison
    // reads these marks.
    const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
    for (VyrQelTopologicalObject* edge : faceEdges)
      if (edge)
        edge->SetCurrentKey();
    for (VyrQelTopDomain*& candidate : candidates)
      if (candidate && !HasTheFacesBoundary(candidate, faceEdges.Size()))
        candidate = nullptr;
  }
  // Two survivors fit the faces equally well, so neither is chosen.
  if (candidates[0] && candidates[1])
    return nullptr;
  return candidates[0] ? candidates[0] : candidates[1];
}
