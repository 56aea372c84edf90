// The side skins of a domain cut by an activated edge: the closest pairs of the old and new domains,
// the reference face of a contour, the skins grown on each side of the cut, and the candidate
// contours of a child.
#include "VyrQelTopOperActivateEdge.h"

#include "VyrMathBox.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelSort.h"
#include "VyrQelTopCutShareLocal.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

using namespace VyrQelTopCutShareLocal;

namespace
{
constexpr int kFaceInHole = 0x20000;          // faces: internal hole, left out of the side skins
constexpr int kContourEdgeAR = 0x400000;      // face contours: the internal-edge contour
constexpr int kFaceCollapsed = 0x1000;
constexpr int kSkinBoundaryUpToDate = 0x1;

// Null and an object already in the list are both ignored, so callers need not test either first.
// The frontiers built with it hold an edge once even when two neighbouring faces offer it.
void AppendOnce(VyrQelListOfTopologicalObject& list, VyrQelTopologicalObject* object)
{
  if (object && !list.Contains(object))
    list.Append(object);
}

// The edges of every face contour of a face.
template <class Visit>
void ForEachFaceContourEdge(const VyrQelTopFace* face, Visit visit)
{
  // Walks all contours, outer and inner, whatever their status. An edge that occurs twice among
  // the components is visited twice, so a visitor must tolerate repeats.
  for (VyrQelTopologicalObject* object = face->GetFirstContour(); object; object = object->GetNext())
  {
    auto* contour = static_cast<VyrQelTopContour*>(object);
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
      if (VyrQelTopEdge* edge = contour->GetEdgeAt(i))
        visit(edge);
  }
}

// Grows a skin from a frontier of edges across the faces of the domain, never crossing marked
// edges. accept decides, for a newly reached face of the domain, whether it joins.
template <class Accept>
void GrowAcrossFaces(const VyrQelHashPTab& domainFaces, int iterations, unsigned edgeKey, unsigned faceKey,
                     VyrQelListOfTopologicalObject& frontier, Accept accept)
{
  // A round that accepts no new face leaves the frontier empty and ends the loop. Since a face is
  // offered at most once, a domain of n faces needs at most n + 1 rounds, which the callers' limit
  // of 2n covers for n of 1 or more.
  for (int iteration = 0; iteration < iterations && frontier.Size() > 0; ++iteration)
  {
    VyrQelListOfTopologicalObject reached(1);
    for (VyrQelTopologicalObject* object : frontier)
    {
      // Edges that already carry the key are barriers or have been crossed before. A caller that
      // wants growth to stop at a cut must therefore mark the edges of the cut before the first
      // round.
      if (object->HasCurrentKey(edgeKey))
        continue;
      object->SetCurrentKey(edgeKey);
      object->GetConnected(VyrQelTopologicalDimension::Face, reached, 0, 1);
    }
    // The old frontier can go only now that its faces are gathered in reached; the loop below
    // fills it again with the edges for the next round.
    frontier.RemoveAll();
    for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(reached))
    {
      if (!domainFaces.IsIn(face) || face->HasCurrentKey(faceKey))
        continue;
      // Marked before accept is asked, so a refused face is not offered again through another of
      // its edges. Refusal also keeps the face's edges out of the frontier, so growth does not
      // pass through it.
      face->SetCurrentKey(faceKey);
      if (!accept(face))
        continue;
      ForEachFaceContourEdge(face, [&](VyrQelTopEdge* edge) {
        if (!edge->HasCurrentKey(edgeKey))
          AppendOnce(frontier, edge);
      });
    }
  }
}

VyrQelHashPTab FaceSet(const VyrQelTopDomain* domain)
{
  // The one added to the face count keeps the table size above zero for a domain without faces.
  VyrQelHashPTab set(domain->GetNumberOfFaces(1) + 1, 8);
  for (VyrQelTopologicalObject* face : domain->GetFaces())
    set.Insert(face);
  return set;
}

// The face that the use of a component bounds at half of the component's length.
VyrQelTopFace* FaceAtMiddle(const VyrQelTopEdgeUse* use, const VyrQelTopEdge* component)
{
  VyrQelTopEdgeUse* local = nullptr;
  double localAbscissa = 0.0;
  return use->GetFace(0.5 * component->GetLengthOnTess(), local, localAbscissa);
}

// The edge from which a component descends, read at half of its length; null when its history does
// not lead back to one.
VyrQelTopEdge* AncestorAtMiddle(const VyrQelTopEdge* component)
{
  VyrQelTopEdge* ancestor = nullptr;
  VyrQelTopEdge* specEdge = nullptr;
  double ancestorAbscissa = 0.0;
  component->GetAncestorEdge(0.5 * component->GetLengthOnTess(), ancestor, ancestorAbscissa, specEdge, 0,
                             nullptr);
  return ancestor;
}

// The use of component under use: use itself for a one-component edge, else the use of the
// component whose parent use is use.
VyrQelTopEdgeUse* UseOfComponent(VyrQelTopEdgeUse* use, VyrQelTopEdge* component, bool single)
{
  if (single)
    return use;
  // The same component can be used under several parent edge uses, so the radial list is searched
  // for the one that belongs to this parent. Any other would give the face on a different side of
  // the edge.
  for (VyrQelTopEdgeUse* candidate = component->GetFirstUse(); candidate; candidate = candidate->GetNextRadial())
    if (candidate->GetParentAt(0) == use)
      return candidate;
  return nullptr;
}

// The skin that map gives to face, or null.
VyrQelTopSkin* SkinOf(VyrQelMapPtrToPtr& faceToSkin, const VyrQelTopFace* face)
{
  void* skin = nullptr;
  faceToSkin.Lookup(const_cast<VyrQelTopFace*>(face), skin);
  return static_cast<VyrQelTopSkin*>(skin);
}
}  // namespace

// Measures the contours of both children against those of the old domain and appends the results
// to the parallel arrays in pairs, where one index describes one pair. Pairs from earlier calls
// stay in front, and the order is rebuilt over all of them. Returns E_FAIL when there is no pair
// at all, with order left null.
HRESULT VyrQelTopOperActivateEdge::ComputeClosestPairs(VyrQelTopDomain* old, VyrQelTopDomain* first,
                                                       VyrQelTopDomain* second, int mode, ClosestPairs& pairs)
{
  if (!old || !first || !second || !pairs.edgeBoxes)
    return E_INVALIDARG;
  if (pairs.count > 0 && (!pairs.oldUses || !pairs.oldAbscissas || !pairs.childUses || !pairs.childAbscissas ||
                          !pairs.distances || !pairs.order))
    return E_INVALIDARG;
  VyrQelTopManager* manager = old->GetTopManager();
  if (!manager)
    return VYR_FAIL("there is no topology manager");

  // This is the key currently in force, not one reserved for this call. The marks therefore
  // outlive the call, and a child contour already measured is passed over by later calls for as
  // long as the same key is current.
  int pool = 0;
  const unsigned contourKey = manager->GetCurrentKey(VyrQelTopologicalDimension::DomainContour, pool);
  std::vector<VyrQelTopDomainContour*> sources;
  for (VyrQelTopDomain* child : {first, second})
    for (VyrQelTopDomainContour* contour : ContoursOf(child))
      if (contour->IsActive() && !contour->HasCurrentKey(contourKey))
        sources.push_back(contour);
  const std::vector<VyrQelTopDomainContour*> targets = ContoursOf(old);

  // Boxes are computed only for an empty map, so successive calls with the same map share them.
  // The edge key gives one box to an edge that several contours hold.
  if (pairs.edgeBoxes->Size() == 0)
  {
    ReservedKey edgeKey(manager, VyrQelTopologicalDimension::Edge);
    std::vector<VyrQelTopDomainContour*> boxed = sources;
    boxed.insert(boxed.end(), targets.begin(), targets.end());
    for (VyrQelTopDomainContour* contour : boxed)
      for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
      {
        VyrQelTopEdge* edge = contour->GetEdgeAt(i);
        if (!edge || edge->HasCurrentKey(edgeKey.Key()))
          continue;
        edge->SetCurrentKey(edgeKey.Key());
        auto box = std::make_unique<VyrMathBox>();
        edge->Get3DBoundingBox(*box, 0.0);
        // From here the map holds the raw pointer and this method no longer frees the box.
        pairs.edgeBoxes->Add(edge, box.release());
      }
  }

  for (VyrQelTopDomainContour* source : sources)
  {
    VyrQelArrayOfPtr sourceUses;
    for (int i = 0; i < source->GetNumberOfComponents(); ++i)
      sourceUses.Append(source->GetComponentAt(i));
    for (VyrQelTopDomainContour* target : targets)
    {
      VyrQelArrayOfPtr targetUses;
      for (int i = 0; i < target->GetNumberOfComponents(); ++i)
        targetUses.Append(target->GetComponentAt(i));
      // The most pairs one contour couple may add: one in mode 0, 500 in mode 1, otherwise ten per
      // couple of uses. With 3 uses on the child and 4 on the old contour, the last case gives 3 *
      // 4 * 10 = 120.
      const int wanted = mode == 0 ? 1 : mode == 1 ? 500 : sourceUses.Size() * targetUses.Size() * 10;
      if (pairs.count + wanted >= pairs.capacity)
      {
        // Room for the request is certain because count does not exceed capacity. With capacity
        // 100, count 0 and wanted 500, the arrays grow to 2 * (100 + 500) = 1200 entries.
        const int capacity = 2 * (pairs.capacity + wanted);
        auto grow = [&](auto*& array) {
          using Item = std::remove_pointer_t<std::remove_reference_t<decltype(array)>>;
          // Copies just the filled entries and frees the old array only once the new one exists,
          // so a failed allocation leaves that array usable.
          auto* grown = new (std::nothrow) Item[static_cast<std::size_t>(capacity)];
          if (!grown)
            return false;
          std::copy(array, array + pairs.count, grown);
          delete[] array;
          array = grown;
          return true;
        };
        if (!grow(pairs.oldUses) || !grow(pairs.oldAbscissas) || !grow(pairs.childUses) ||
            !grow(pairs.childAbscissas) || !grow(pairs.distances))
          return E_OUTOFMEMORY;
        // Raised only after all five arrays have grown. If one fails, those already enlarged are
        // merely longer than the capacity says, and the pairs remain consistent. The order array
        // is not among them because it is reallocated at the end.
        pairs.capacity = capacity;
      }
      int found = 0;
      // Measured from the child's contour: an edge that both contours hold counts on the child's side.
      VyrQelTopologyServices::GetMinDistanceBetweenContours(
          manager, sourceUses, targetUses, wanted, mode, pairs.edgeBoxes, found, pairs.childUses + pairs.count,
          pairs.childAbscissas + pairs.count, pairs.oldUses + pairs.count, pairs.oldAbscissas + pairs.count,
          pairs.distances + pairs.count);
      // The clamp keeps count within the room reserved above, whatever number comes back.
      pairs.count += std::clamp(found, 0, wanted);
    }
    source->SetCurrentKey(contourKey);
  }

  delete[] pairs.order;
  pairs.order = nullptr;
  if (pairs.count == 0)
    return E_FAIL;
  pairs.order = new int[static_cast<std::size_t>(pairs.count)];
  return VyrQelSort::SortTab(pairs.count, pairs.distances, pairs.order, VyrQelSort::Ascending);
}

// Picks one face among those of the contour. A lone face is returned without any test; among
// several, one that belongs to either child wins at once, and otherwise the lowest domain count
// decides. Returns null for a null contour, a missing child or a contour without faces.
VyrQelTopFace* VyrQelTopOperActivateEdge::GetReferenceFace(VyrQelTopDomainContour* contour, VyrQelTopDomain* first,
                                                           VyrQelTopDomain* second)
{
  if (!contour)
    return nullptr;
  if (!first || !second)
  {
    VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
    return nullptr;
  }
  const VyrQelListOfTopologicalObject faces = FacesOf(contour);
  if (faces.Size() == 0)
    return nullptr;
  if (faces.Size() == 1)
    return static_cast<VyrQelTopFace*>(faces.GetFastAt(0));
  // Collapsed faces are considered only in the second pass, which is reached when the first found
  // no other face.
  for (const bool skipCollapsed : {true, false})
  {
    VyrQelTopFace* best = nullptr;
    int bestValue = 0;
    for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
    {
      if (skipCollapsed && face->HasStatus(kFaceCollapsed))
        continue;
      // Membership outranks the count, so this returns even if an earlier face is already held as
      // best.
      if (first->IsIn(face) >= 0 || second->IsIn(face) >= 0)
        return face;
      // The strict comparison below keeps the earliest face on a tie: for values 3, 1, 1 the
      // second face is chosen.
      const int value = face->GetNumberOfDomain() - face->GetNbDomain(1);
      if (!best || value < bestValue)
      {
        best = face;
        bestValue = value;
      }
    }
    if (best)
      return best;
  }
  return nullptr;
}

// Each inner contour of a face of the old domain can give one skin: the faces beyond that contour,
// grown until nothing more is reachable without crossing it. For a pocket with four walls and a
// floor, the rim on the top face seeds the four walls, and growth adds the floor, making a skin of
// five faces. On success the skins belong to the list, while faceToSkin only borrows them and must
// not be used after they are deleted.
HRESULT VyrQelTopOperActivateEdge::BuildSideSkins(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopDomain* old,
                                                  VyrQelMapPtrToPtr& faceToSkin, VyrQelListOfTopologicalObject& skins)
{
  if (!algorithms || !old)
    return E_INVALIDARG;
  VyrQelTopManager* manager = old->GetTopManager();
  if (!manager || old->GetNumberOfFaces(1) == 0)
    return E_UNEXPECTED;
  const VyrQelHashPTab domainFaces = FaceSet(old);
  const int iterations = 2 * old->GetNumberOfFaces(1);
  auto& skinArray = static_cast<VyrQelArrayOfPtr&>(skins);

  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(old->GetFaces()))
  {
    if (face->HasStatus(kFaceInHole))
      continue;
    std::vector<VyrQelTopContour*> contours;
    VyrQelTopContour* outer = nullptr;
    double outerLength = 0.0;
    for (VyrQelTopologicalObject* item = face->GetFirstContour(); item; item = item->GetNext())
    {
      auto* contour = static_cast<VyrQelTopContour*>(item);
      if (!contour->HasStatus(VyrQelTopStatus::Active) || contour->HasStatus(kContourEdgeAR))
        continue;
      contours.push_back(contour);
      const double length = contour->GetLengthOnTess();
      // The longest contour is taken as the outer one, and the first wins between equal lengths.
      // The others are each treated as an inner contour below.
      if (length > outerLength)
      {
        outer = contour;
        outerLength = length;
      }
    }
    if (contours.size() == 1)
      continue;
    for (VyrQelTopContour* inner : contours)
    {
      if (inner == outer)
        continue;
      VyrQelListOfTopologicalObject seedEdges(1);
      VyrQelListOfTopologicalObject seedFaces(1);
      bool usable = true;
      for (int i = 0; usable && i < inner->GetNumberOfComponents(); ++i)
      {
        VyrQelTopEdgeUse* use = inner->GetComponentAt(i);
        VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
        if (!edge)
          continue;
        seedEdges.Append(edge);
        // With exactly two uses, the face across the edge is unambiguous. A border edge with one
        // use, or an edge where three faces meet, makes the whole contour unusable, not just this
        // edge.
        if (edge->GetNumberOfEdgeUse() != 2)
        {
          usable = false;
          break;
        }
        VyrQelTopEdgeUseIterator others(edge, 0, nullptr);
        while (VyrQelTopEdgeUse* other = others.Next())
          if (other != use)
            if (VyrQelTopFace* seed = other->GetFace(); seed && domainFaces.IsIn(seed))
              seedFaces.Append(seed);
      }
      if (!usable || seedFaces.Size() == 0)
        continue;
      auto skin = std::make_unique<VyrQelTopSkin>(algorithms, 0);
      {
        // The keys live only inside this block, so each inner contour starts with fresh marks.
        // Marking the contour's edges first is what stops the growth from crossing back over the
        // rim.
        ReservedKey edgeKey(manager, VyrQelTopologicalDimension::Edge);
        ReservedKey faceKey(manager, VyrQelTopologicalDimension::Face);
        for (VyrQelTopologicalObject* edge : seedEdges)
          edge->SetCurrentKey(edgeKey.Key());
        VyrQelListOfTopologicalObject frontier(1);
        for (VyrQelTopFace* seed : VyrTyped<VyrQelTopFace>(seedFaces))
        {
          seed->SetCurrentKey(faceKey.Key());
          ForEachFaceContourEdge(seed, [&](VyrQelTopEdge* edge) {
            if (!edge->HasCurrentKey(edgeKey.Key()))
              AppendOnce(frontier, edge);
          });
          skin->AddFace(seed);
          // The set of faces has just changed, so the boundary can no longer count as up to date;
          // the same is done for each face added by the growth.
          VyrQelTopManagerServices::SetNotFlag(kSkinBoundaryUpToDate, skin->GetFlags());
        }
        GrowAcrossFaces(domainFaces, iterations, edgeKey.Key(), faceKey.Key(), frontier, [&](VyrQelTopFace* reached) {
          if (skin->IsIn(reached) < 0)
            skin->AddFace(reached);
          VyrQelTopManagerServices::SetNotFlag(kSkinBoundaryUpToDate, skin->GetFlags());
          return true;
        });
      }
      // A skin that covers the whole domain separates nothing. In a box with a square through
      // hole, growth from the top rim takes the four walls, leaves by the lower rim and comes
      // round to the top face: 10 faces out of 10. The unique_ptr then deletes the skin.
      if (skin->GetNbFaces() == old->GetNumberOfFaces(1))
        continue;
      bool overlapping = false;
      // A pocket with a smaller pocket in its floor gives such an overlap: the outer rim yields 10
      // faces, and the inner rim yields 5 of the same ones, whichever is built first.
      for (int i = 0; i < skin->GetNbFaces() && !overlapping; ++i)
        overlapping = faceToSkin.IsIn(skin->GetFace(i));
      if (overlapping)
      {
        // Side skins that overlap separate nothing reliably: none is kept.
        skinArray.Append(skin.release());
        // Deletes every skin in the list, including any that were there on entry. The list and the
        // map must both be emptied afterwards, since each would otherwise keep pointers to deleted
        // skins. The caller sees S_OK with no skins, and GetCandidateContours then answers
        // S_FALSE.
        for (VyrQelTopSkin* kept : VyrTyped<VyrQelTopSkin>(skinArray))
          delete kept;
        skinArray.RemoveAll();
        faceToSkin.Reset();
        return S_OK;
      }
      for (int i = 0; i < skin->GetNbFaces(); ++i)
        faceToSkin.Add(skin->GetFace(i), skin.get());
      skinArray.Append(skin.release());
    }
  }
  return S_OK;
}

// Finds the contours of the old domain on the same side as the child's contour, using the map
// filled by BuildSideSkins. S_FALSE with applies at 0 means the skins cannot decide the question;
// applies becomes 1 only when the whole check succeeds, and candidates may be empty even then.
HRESULT VyrQelTopOperActivateEdge::GetCandidateContours(VyrQelTopDomain* old, VyrQelTopDomainContour* child,
                                                        VyrQelMapPtrToPtr& faceToSkin, int& applies,
                                                        VyrQelListOfTopologicalObject& candidates)
{
  applies = 0;
  candidates.RemoveAll();
  if (!old || !child)
    return E_INVALIDARG;
  if (faceToSkin.Count() == 0)
    return S_FALSE;
  VyrQelTopManager* manager = old->GetTopManager();
  if (!manager || old->GetNumberOfFaces(1) == 0)
    return E_UNEXPECTED;
  const VyrQelHashPTab domainFaces = FaceSet(old);
  if (child->GetNumberOfComponents() == 0)
    return S_FALSE;

  // The skin of the side that the contour bounds, read at the middle of each component.
  VyrQelTopSkin* side = nullptr;
  VyrQelListOfTopologicalObject reachedEdges(1);
  VyrQelListOfTopologicalObject reachedFaces(1);
  for (int i = 0; i < child->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdgeUse* use = child->GetComponentAt(i);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge)
      continue;
    const int components = edge->GetNumberOfComponents();
    // An edge with several components is read only if it is of type 5; other such edges are
    // skipped without ending the search. An edge with 0 or 1 components goes through the loop
    // once, standing for itself.
    if (components > 1 && !edge->IsEdgeType(5))
      continue;
    for (int c = 0; c < std::max(components, 1); ++c)
    {
      VyrQelTopEdge* component = edge;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      int orientation = 1;
      if (components > 1)
        edge->GetComponentAt(c, component, start, end, orientation);
      else
        edge->GetCurrentVertices(start, end);
      if (!component || !start || !end || !start->GetCurrentVertex() || !end->GetCurrentVertex())
        continue;
      if (start->GetCurrentVertex()->IsVertexType(2) || end->GetCurrentVertex()->IsVertexType(2))
        return S_FALSE;
      VyrQelTopEdge* ancestor = AncestorAtMiddle(component);
      if (!ancestor)
        continue;
      if (!ancestor->IsEdgeType(1))
        return S_FALSE;
      VyrQelTopEdgeUse* local = UseOfComponent(use, component, components <= 1);
      if (!local)
        continue;
      if (VyrQelTopFace* face = FaceAtMiddle(local, component))
      {
        VyrQelTopSkin* skin = SkinOf(faceToSkin, face);
        // All the faces read must share one skin. A face without a skin, or with a different one
        // from the face before, shows that the contour does not lie on a single side.
        if (!skin || (side && skin != side))
          return S_FALSE;
        side = skin;
        // The ancestor is kept, not the component, because it is used as a barrier when growing
        // across the faces of the old domain.
        reachedEdges.Append(ancestor);
        reachedFaces.Append(face);
      }
    }
  }
  if (reachedFaces.Size() == 0)
    return S_FALSE;

  // Checks that the child's contour really closes off its side. Growth starts from the faces just
  // read and may cross any edge except the ancestors. If one rim edge of a pocket were not among
  // them, growth would pass over it to the top face, which is outside the pocket's skin, and the
  // answer would be S_FALSE.
  bool foreign = false;
  {
    ReservedKey edgeKey(manager, VyrQelTopologicalDimension::Edge);
    ReservedKey faceKey(manager, VyrQelTopologicalDimension::Face);
    for (VyrQelTopologicalObject* edge : reachedEdges)
      edge->SetCurrentKey(edgeKey.Key());
    VyrQelListOfTopologicalObject frontier(1);
    for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(reachedFaces))
    {
      if (!domainFaces.IsIn(face))
        continue;
      face->SetCurrentKey(faceKey.Key());
      ForEachFaceContourEdge(face, [&](VyrQelTopEdge* edge) {
        if (!edge->HasCurrentKey(edgeKey.Key()))
          AppendOnce(frontier, edge);
      });
    }
    GrowAcrossFaces(domainFaces, 2 * old->GetNumberOfFaces(1), edgeKey.Key(), faceKey.Key(), frontier,
                    [&](VyrQelTopFace* reached) {
                      // side is not null here, because reachedFaces is filled only together with
                      // it, so a face without a skin counts as foreign too. Growth still
                      // continues; the flag is read once it is over.
                      if (SkinOf(faceToSkin, reached) != side)
                        foreign = true;
                      return true;
                    });
  }
  if (foreign)
    return S_FALSE;

  // A contour is rejected only by a face that lies in another skin or in none. Components whose
  // face cannot be read do not count against it, so a contour with no readable component is kept.
  // Unlike the child's contour, vertex and ancestor types are not tested here.
  for (VyrQelTopDomainContour* contour : ContoursOf(old))
  {
    bool sameSide = true;
    for (int i = 0; sameSide && i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
      if (!edge)
        continue;
      const int components = edge->GetNumberOfComponents();
      if (components > 1 && !edge->IsEdgeType(5))
        continue;
      for (int c = 0; sameSide && c < std::max(components, 1); ++c)
      {
        VyrQelTopEdge* component = edge;
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        int orientation = 1;
        if (components > 1)
          edge->GetComponentAt(c, component, start, end, orientation);
        // A component that descends from no edge is passed over, as when the child's side was read.
        if (!component || !AncestorAtMiddle(component))
          continue;
        VyrQelTopEdgeUse* local = UseOfComponent(use, component, components <= 1);
        VyrQelTopFace* face = local ? FaceAtMiddle(local, component) : nullptr;
        if (face && SkinOf(faceToSkin, face) != side)
          sameSide = false;
      }
    }
    if (sameSide)
      candidates.Append(contour);
  }
  applies = 1;
  return S_OK;
}
