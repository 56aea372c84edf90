/*
 * Chains fillets that follow one another across shared side edges and treats the chain as one
 * strip. Growth starts from one fillet and one of its sides: the edges of the current exit side
 * are looked up in the caller's edge-to-fillets map, a neighbour that overlaps enough is accepted,
 * and its opposite side becomes the new exit. The two sides left at the ends are kept, and for
 * longer chains the two long main sides are what remains of the fillets' boundaries once end sides
 * and junctions are taken out. Main sides are computed afresh for each request, and edge
 * activation, edge locking, the use and face queries and the validity check all start from them,
 * so the chain must be built first. Propagations also form a doubly linked list whose head is held
 * by the manager.
 */
#include "VyrQelTopFilletPropagation.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletPropagationManager.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <memory>

namespace
{
constexpr int kExternalEdges = VyrQelTopFilletPropagation::ExternalBit;
constexpr int kActiveExternalEdges = VyrQelTopFilletPropagation::ExternalBit | VyrQelTopFilletPropagation::ActiveBit;
constexpr double kSharedLengthRatio = 0.8;  // of both sides: the chain goes on across them

// A null wire gives an empty list, so callers can loop over the result without testing the wire
// first.
VyrQelListOfTopologicalObject CurrentEdges(const VyrQelTopWire* wire, int mask)
{
  VyrQelListOfTopologicalObject edges(1);
  if (wire)
    wire->GetCurrentEdges(mask, &edges);
  return edges;
}

// The four extremity vertices of the two end sides, null where one is missing.
std::vector<VyrQelTopVertex*> EndVertices(const VyrQelTopWire* start, const VyrQelTopWire* end)
{
  std::vector<VyrQelTopVertex*> vertices;
  for (const VyrQelTopWire* side : {start, end})
  {
    // Reset for each side, so a missing side adds two nulls and the result always has four
    // entries: two for the start side, then two for the end side.
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    if (side)
      side->GetCurrentVertices(first, second);
    vertices.push_back(first);
    vertices.push_back(second);
  }
  return vertices;
}

// Takes the first face connected to the use. The result is null when the use has no face, so
// callers must test it.
VyrQelTopFace* OwnFace(const VyrQelTopEdgeUse* use)
{
  VyrQelListOfTopologicalObject faces;
  use->GetConnectedFaces(faces, 0, 0);
  return faces.Size() > 0 ? static_cast<VyrQelTopFace*>(faces.GetAt(0)) : nullptr;
}
}  // namespace

// The minima start at DBL_MAX so that the first fillet added replaces them. Only the link back
// from the next propagation is set here; the manager's head pointer is not touched.
VyrQelTopFilletPropagation::VyrQelTopFilletPropagation(VyrQelTopFilletPropagationManager* manager,
                                                       VyrQelTopFilletPropagation* next, std::uint32_t tag)
    : _Manager(manager), _MinRadius(DBL_MAX), _MinWidth(DBL_MAX), _Next(next), _Tag(tag)
{
  if (next)
    next->SetPrev(this);
}

VyrQelTopFilletPropagation::~VyrQelTopFilletPropagation()
{
  // Unlinks first, so that neither the manager nor a neighbour keeps a pointer to this object.
  // After an earlier explicit Remove this does nothing, because the links and the manager are
  // already null.
  Remove();
  _StartSide = _EndSide = nullptr;
}

// Takes this propagation out of the manager's list. The manager's head pointer has to move when
// this is the first element; otherwise the two neighbours are joined to each other.
void VyrQelTopFilletPropagation::Remove()
{
  if (_Manager && _Manager->GetFirstFilletPropagation() == this)
  {
    _Manager->SetFirstFilletPropagation(_Next);
    if (_Next)
      _Next->SetPrev(nullptr);
  }
  else
  {
    if (_Previous)
      _Previous->SetNext(_Next);
    if (_Next)
      _Next->SetPrev(_Previous);
  }
  // The side wires are dropped, not deleted: they were obtained from the fillets, unlike the wires
  // returned by GetMainSides.
  _StartSide = _EndSide = nullptr;
  _Next = _Previous = nullptr;
  _Manager = nullptr;
}

void VyrQelTopFilletPropagation::GetFilletAt(int index, VyrQelTopFillet*& fillet) const
{
  // The index counts from 0 while the underlying array counts from 1. With three fillets, index 2
  // reads slot 3, and index 3 or -1 gives null.
  fillet = index >= 0 && index < Size() ? static_cast<VyrQelTopFillet*>((*this)[index + 1]) : nullptr;
}

void VyrQelTopFilletPropagation::GetRadii(double& minimum, double& maximum) const
{
  // With no fillet added yet the minimum is still DBL_MAX, so test Size() before relying on it.
  minimum = _MinRadius;
  maximum = _MaxRadius;
}

void VyrQelTopFilletPropagation::GetWidth(double& minimum, double& maximum) const
{
  minimum = _MinWidth;
  maximum = _MaxWidth;
}

// Widens the radius and width ranges and appends the fillet if it is not yet in the chain. For
// minimum radii 2 and then 3, the kept minimum goes from DBL_MAX to 2 and stays 2. Adding a fillet
// twice leaves one entry.
void VyrQelTopFilletPropagation::AddFillet(VyrQelTopFillet* fillet)
{
  if (!fillet)
    return;
  double low = 0.0;
  double high = 0.0;
  fillet->GetFilletRadii(low, high);
  _MinRadius = std::min(_MinRadius, low);
  _MaxRadius = std::max(_MaxRadius, high);
  fillet->GetFilletWidth(low, high);
  _MinWidth = std::min(_MinWidth, low);
  _MaxWidth = std::max(_MaxWidth, high);
  if (!Contains(fillet))
    Append(fillet);
}

// Returns the position of the face within the fillet that holds it, not the position of that
// fillet in the chain. If the second fillet has the face as its first one, the result is 0. The
// first match wins, and -1 means no match or a null face.
int VyrQelTopFilletPropagation::IsIn(const VyrQelTopFace* face) const
{
  if (!face)
    return -1;
  for (const VyrQelTopFillet* fillet : VyrTyped<const VyrQelTopFillet>(*this))
  {
    for (int i = 0; fillet && i < fillet->GetNbFaces(); ++i)
      if (fillet->GetFace(i) == face)
        return i;
  }
  return -1;
}

int VyrQelTopFilletPropagation::IsIn(const VyrQelTopFillet* fillet) const
{
  // Locate counts from 1 and a result that is not positive means absent, hence the shift to a
  // 0-based index or -1.
  const int position = Locate(fillet);
  return position > 0 ? position - 1 : -1;
}

// ---- The chain ------------------------------------------------------------------------------------

VyrQelTopWire* VyrQelTopFilletPropagation::GetNewExitSide(VyrQelTopWire* side, VyrQelTopFillet* candidate,
                                                          VyrQelTopWire*& entrySide,
                                                          VyrQelListOfTopologicalObject& commonEdges,
                                                          unsigned char currentEdges) const
{
  // Finds which side of the candidate touches the given side and returns the opposite one, where
  // the chain would leave the candidate. The outputs are cleared first, so a refusal leaves a null
  // entry side and no common edges.
  commonEdges.RemoveAll();
  entrySide = nullptr;
  if (!side || !candidate || !candidate->GetStartSide() || !candidate->GetEndSide())
    return nullptr;
  VyrQelListOfTopologicalObject common;
  side->GetCommonEdges(candidate->GetStartSide(), common);
  VyrQelTopWire* exit = candidate->GetEndSide();
  entrySide = candidate->GetStartSide();
  // The start side is tried first and wins if both sides share edges. The end side is tried only
  // when the start side shares none, and entry and exit then swap.
  if (common.Size() == 0)
  {
    side->GetCommonEdges(candidate->GetEndSide(), common);
    exit = candidate->GetStartSide();
    entrySide = candidate->GetEndSide();
  }
  if (common.Size() == 0)
  {
    entrySide = nullptr;
    return nullptr;
  }
  if (!currentEdges)
    commonEdges = common;
  else
  {
    // Replaces the common edges by their current external edges. Duplicates are removed afterwards
    // so that a current edge reached from two common edges is listed once.
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(common))
      if (edge)
        edge->GetCurrentEdges(kExternalEdges, commonEdges, nullptr);
    commonEdges.RemoveDuplicate();
  }
  return exit;
}

// Accepts the candidate only if the shared edges cover more than 80% of both sides, so a short
// side touching part of a long one does not continue the chain. With a side of length 10 and an
// entry side of length 12, the shared length must exceed both 8 and 9.6: 9 is refused, 10 is
// accepted.
VyrQelTopWire* VyrQelTopFilletPropagation::SearchNextExitSide(VyrQelTopWire* side, VyrQelTopFillet* candidate) const
{
  VyrQelTopWire* entry = nullptr;
  VyrQelListOfTopologicalObject common;
  VyrQelTopWire* exit = GetNewExitSide(side, candidate, entry, common, 0);
  if (!exit || !entry)
    return nullptr;
  double shared = 0.0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(common))
    if (edge)
      shared += edge->GetLengthOnTess();
  return shared > kSharedLengthRatio * side->GetLength() && shared > kSharedLengthRatio * entry->GetLength() ? exit
                                                                                                              : nullptr;
}

// Returns the first neighbour that passes the overlap test, not the best one, so the result
// depends on the order of the side's edges and of the fillets stored for each edge. Both outputs
// stay null when the chain cannot go on.
void VyrQelTopFilletPropagation::SearchProlong(VyrQelTopFillet* current, VyrQelTopWire* side,
                                               const VyrQelMapPtrToPtr& edgeFillets, VyrQelTopFillet*& next,
                                               VyrQelTopWire*& nextExit) const
{
  next = nullptr;
  nextExit = nullptr;
  if (!current || !side)
    return;
  for (VyrQelTopologicalObject* edge : CurrentEdges(side, kExternalEdges))
  {
    void* held = nullptr;
    // An edge without an entry in the map borders no known fillet and is passed over.
    if (!edge || edgeFillets.Lookup(edge, held) < 0 || !held)
      continue;
    for (VyrQelTopFillet* candidate : VyrTyped<VyrQelTopFillet>(*static_cast<VyrQelArrayOfPtr*>(held)))
    {
      // The current fillet is listed under its own side's edges too, and would otherwise be found
      // as its own neighbour.
      if (candidate == current)
        continue;
      if (VyrQelTopWire* exit = SearchNextExitSide(side, candidate))
      {
        next = candidate;
        nextExit = exit;
        return;
      }
    }
  }
}

// Grows the chain in one direction only, leaving the first fillet through exitSide. The opposite
// side of that fillet becomes the start of the chain and does not change afterwards.
HRESULT VyrQelTopFilletPropagation::Build(VyrQelTopFillet* first, VyrQelTopWire* exitSide,
                                          const VyrQelMapPtrToPtr& edgeFillets)
{
  if (!first || !exitSide)
    return E_FAIL;
  _StartSide = first->GetStartSide() == exitSide ? first->GetEndSide() : first->GetStartSide();
  _EndSide = exitSide;
  AddFillet(first);
  VyrQelTopFillet* current = first;
  VyrQelTopWire* side = exitSide;
  for (;;)
  {
    VyrQelTopFillet* next = nullptr;
    VyrQelTopWire* nextExit = nullptr;
    SearchProlong(current, side, edgeFillets, next, nextExit);
    if (!next)
      break;
    // Set before the repeat test, so a chain that closes on itself ends with the exit side of the
    // fillet it came back to. Since a repeated fillet stops the loop, each pass adds a new one and
    // the loop must end.
    _EndSide = nextExit;
    // A chain that comes back to one of its fillets ends there.
    if (Contains(next))
      break;
    AddFillet(next);
    current = next;
    side = nextExit;
  }
  RemoveDuplicate();
  return S_OK;
}

// ---- Main sides -----------------------------------------------------------------------------------

HRESULT VyrQelTopFilletPropagation::GetMainSides(VyrQelTopWire*& side1, VyrQelTopWire*& side2) const
{
  // Returns two new wires that the caller must delete. They are assigned only on success, so after
  // a failure both are null and deleting them is harmless.
  side1 = side2 = nullptr;
  VyrQelTopFillet* first = nullptr;
  GetFilletAt(0, first);
  if (!first)
    return VYR_FAIL("the propagation has no first fillet");
  // A single fillet has no junctions to remove, so its own main sides are used directly. The
  // orientations it returns are not passed on.
  if (Size() == 1)
  {
    VyrQelTopWire* sides[2] = {nullptr, nullptr};
    int orientations[2] = {1, 1};
    if (FAILED(first->GetMainSides(sides, orientations)) || !sides[0] || !sides[1])
    {
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFilletPropagation::GetMainSides : VyrQelTopFillet::GetMainSides failed\n");
      delete sides[0];
      delete sides[1];
      return VYR_FAIL("the first fillet's main sides could not be computed");
    }
    side1 = sides[0];
    side2 = sides[1];
    return S_OK;
  }

  VyrQelTopManagerAlgorithms* algorithms = _Manager ? _Manager->GetTopManagerAlgorithms() : nullptr;
  if (!algorithms || !algorithms->GetTopManager() || (!_StartSide && !_EndSide))
    return VYR_FAIL("no topology, or the propagation has neither start nor end side");
  // Collects the edges that run across the strip: those of the two end sides and those between
  // neighbouring fillets. For three fillets with one edge per side, the boundaries give 12
  // entries, 6 of them junction or end entries. The 6 left are the long edges, which group into
  // two wires of three.
  VyrQelHashPTab junctions(100, 152);
  for (const VyrQelTopWire* side : {_StartSide, _EndSide})
    if (side)
    {
      VyrQelListOfTopologicalObject edges;
      VYR_TRY(side->GetCurrentEdges(kExternalEdges, &edges));
      for (VyrQelTopologicalObject* edge : edges)
        junctions.FindOrAdd(edge);
    }
  // The walk starts at the side of the first fillet that is not the chain's start, and relies on
  // the fillets being stored in chain order, as Build appends them.
  VyrQelTopWire* exit = first->GetStartSide() == _StartSide ? first->GetEndSide() : first->GetStartSide();
  for (int k = 1; k < Size(); ++k)
  {
    VyrQelTopFillet* next = nullptr;
    GetFilletAt(k, next);
    if (!exit || !next)
    {
      // Once the exit is null it stays null for the rest of the loop, so no further junctions are
      // collected. The wire count at the end then decides the outcome.
      exit = nullptr;
      continue;
    }
    VyrQelListOfTopologicalObject common;
    exit->GetCommonEdges(next->GetStartSide(), common);
    VyrQelTopWire* other = next->GetEndSide();
    if (common.Size() == 0)
    {
      exit->GetCommonEdges(next->GetEndSide(), common);
      other = next->GetStartSide();
    }
    if (common.Size() == 0)
    {
      exit = nullptr;
      continue;
    }
    // The common edges are turned into current external edges, the same form in which the end
    // sides were entered, so that one lookup serves both.
    VyrQelListOfTopologicalObject current(1);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(common))
      if (edge)
        edge->GetCurrentEdges(kExternalEdges, current, nullptr);
    for (VyrQelTopologicalObject* edge : current)
      junctions.FindOrAdd(edge);
    exit = other;
  }

  VyrQelListOfTopologicalObject boundary(1);
  for (const VyrQelTopFillet* fillet : VyrTyped<const VyrQelTopFillet>(*this))
  {
    VyrQelListOfTopologicalObject internal;
    VyrQelListOfTopologicalObject edges;
    if (fillet)
      fillet->GetAllEdges(internal, edges, 1);
    // Keeps the boundary edges that are not junctions. Leaving a junction in would tie the two
    // long sides together when the edges are grouped.
    for (VyrQelTopologicalObject* edge : edges)
      if (edge && !junctions.IsIn(edge))
        boundary.Append(edge);
  }
  VyrQelArrayOfPtr wires;
  if (boundary.Size() > 0)
    VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(boundary, wires, 0, 0);
  // Anything but two wires is a failure, including an empty boundary, which gives none. The array
  // counts from 1, so the wires are in slots 1 and 2.
  if (wires.Size() == 2)
  {
    side1 = static_cast<VyrQelTopWire*>(wires[1]);
    side2 = static_cast<VyrQelTopWire*>(wires[2]);
    return S_OK;
  }
  VyrQelTraceServices::_Print->TraPrint("Mauvais nombre de side: %u \n", static_cast<unsigned>(wires.Size()));
  // Ownership of the wires was not handed out, so they are deleted here.
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
    delete wire;
  return VYR_FAIL("the propagation's sides do not group into two wires");
}

HRESULT VyrQelTopFilletPropagation::GetMainSidesUse(VyrQelArrayOfPtr& uses1, VyrQelArrayOfPtr& uses2,
                                                    unsigned char outer) const
{
  // Sorts the edge uses along each main side by whether their face belongs to the chain. The first
  // list matches the first main side and the second list the second.
  uses1.RemoveAll();
  uses2.RemoveAll();
  VyrQelTopManagerAlgorithms* algorithms = _Manager ? _Manager->GetTopManagerAlgorithms() : nullptr;
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("there is no topology");
  VyrQelTopWire* side1 = nullptr;
  VyrQelTopWire* side2 = nullptr;
  if (FAILED(GetMainSides(side1, side2)))
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopFilletPropagation::GetMainSidesUse : pb in "
                                          "VyrQelTopFilletPropagation::GetMainSides service\n");
    delete side1;
    delete side2;
    return VYR_FAIL("the main sides could not be computed");
  }
  // The wires are owned from here on, so each later return releases them.
  const std::unique_ptr<VyrQelTopWire> first(side1);
  const std::unique_ptr<VyrQelTopWire> second(side2);
  // The reservation must stay alive until both sides are collected, because the marks set on the
  // fillet faces below are read back through the current key.
  const VyrQelTopKeyReservation faceKey(manager, VyrQelTopologicalDimension::Face);
  for (const VyrQelTopFillet* fillet : VyrTyped<const VyrQelTopFillet>(*this))
  {
    for (int i = 0; fillet && i < fillet->GetNbFaces(); ++i)
      if (VyrQelTopFace* face = fillet->GetFace(i))
        face->SetCurrentKey();
  }
  const auto collect = [outer](const VyrQelTopWire* side, VyrQelArrayOfPtr& uses) {
    const VyrQelListOfTopologicalObject edges = CurrentEdges(side, kExternalEdges);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      if (!edge)
        continue;
      // At most two uses are looked at for each edge, one for each face that meets there.
      VyrQelTopEdgeUseIterator iterator(edge, 0, nullptr);
      for (int k = 0; k < 2; ++k)
      {
        VyrQelTopEdgeUse* use = iterator.Next();
        if (!use)
          break;
        VyrQelTopFace* face = OwnFace(use);
        const bool onFillet = face && face->HasCurrentKey();
        // With outer 0, uses on a fillet face are kept; otherwise those on other faces are kept,
        // including uses that have no face. For an edge between a fillet face and a neighbouring
        // face, 0 gives the fillet's use and 1 the neighbour's.
        if (onFillet == (outer == 0) && !uses.Contains(use))
          uses.Append(use);
      }
    }
  };
  collect(first.get(), uses1);
  collect(second.get(), uses2);
  uses1.RemoveDuplicate();
  uses2.RemoveDuplicate();
  return S_OK;
}

HRESULT VyrQelTopFilletPropagation::GetMainSidesFace(VyrQelListOfTopologicalObject& faces1,
                                                     VyrQelListOfTopologicalObject& faces2, unsigned char outer) const
{
  // Maps the uses of each side to their faces. Uses without a face are left out, and a face met
  // along several edges appears once.
  faces1.RemoveAll();
  faces2.RemoveAll();
  VyrQelArrayOfPtr uses1;
  VyrQelArrayOfPtr uses2;
  VYR_TRY(GetMainSidesUse(uses1, uses2, outer));
  for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(uses1))
    if (VyrQelTopFace* face = OwnFace(use))
      faces1.Append(face);
  for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(uses2))
    if (VyrQelTopFace* face = OwnFace(use))
      faces2.Append(face);
  faces1.RemoveDuplicate();
  faces2.RemoveDuplicate();
  return S_OK;
}

// ---- Activation and locks -------------------------------------------------------------------------

HRESULT VyrQelTopFilletPropagation::ActivateSides()
{
  // Makes the main side edges active, then activates and locks the vertices at the ends of the
  // chain. Both end sides are required here, while GetMainSides can work with one.
  VyrQelTopManagerAlgorithms* algorithms = _Manager ? _Manager->GetTopManagerAlgorithms() : nullptr;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!algorithms || !algorithms->GetTopManager() || !modifier || !_StartSide || !_EndSide)
    return VYR_FAIL("no topology or modifier, or the propagation lacks its start or end side");
  VyrQelTopWire* side1 = nullptr;
  VyrQelTopWire* side2 = nullptr;
  if (FAILED(GetMainSides(side1, side2)))
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopFilletPropagation::ActivateSides : pb in GetMainSides service\n");
    delete side1;
    delete side2;
    return VYR_FAIL("the main sides could not be computed");
  }
  VyrQelListOfTopologicalObject edges(1);
  for (VyrQelTopWire* side : {side1, side2})
  {
    // The edges of both sides go into one list before the wires, which belong to this method, are
    // deleted.
    side->GetCurrentEdges(kExternalEdges, &edges);
    delete side;
  }
  int failures = 0;
  int activations = 0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!edge || edge->IsFlagged(ActiveBit))
      continue;
    // A negative result is a failure and 0 a new activation; a positive result counts as neither.
    // A failed edge is traced and the loop goes on, without changing the return value.
    const HRESULT activated = modifier->ActivateEdge(edge, 1);
    if (activated < 0)
    {
      ++failures;
      VyrQelTraceServices::_Print->TraPrint("Fail to activate edge : %u\n", edge->GetTag());
    }
    else if (activated == 0)
      ++activations;
  }
  if (edges.Size() > 0 && failures == 0 && activations > 0)
    VyrQelTraceServices::_Print->TraPrint("OperateOnFeatureBoundaries : activate feature which contains  edge : %u\n",
                                          edges.GetAt(0)->GetTag());
  for (VyrQelTopVertex* vertex : EndVertices(_StartSide, _EndSide))
  {
    if (!vertex)
      continue;
    // Activation is needed unless the vertex is both active and external already. The lock below
    // is set in either case, and UnlockVertices clears it.
    if (!vertex->IsFlagged(ActiveBit) || !vertex->IsFlagged(ExternalBit))
    {
      VyrQelTopEdge* first = nullptr;
      VyrQelTopEdge* second = nullptr;
      modifier->ActivateVertex(vertex, first, second);
    }
    vertex->SetFlag(LockBit);
  }
  return S_OK;
}

HRESULT VyrQelTopFilletPropagation::LockUnlockSides(int mode)
{
  if (!_Manager)
    return VYR_FAIL("the propagation has no manager");
  if (mode > 1)
  {
    VyrQelTraceServices::QelLogError("VyrQelTopology.m\\src\\VyrQelTopFilletPropagation", __LINE__,
                                     "Bad Parameter value for VyrQelTopFilletPropagation::LockUnlockSides", E_FAIL);
    return S_OK;
  }
  // Mode 1 locks the active external edges of the main sides, and lower values unlock them. The
  // end vertices are not touched; their lock is handled by ActivateSides and UnlockVertices.
  VyrQelTopManagerAlgorithms* algorithms = _Manager->GetTopManagerAlgorithms();
  if (!algorithms || !algorithms->GetTopManager())
    return VYR_FAIL("there are no algorithms or no topology");
  VyrQelTopWire* side1 = nullptr;
  VyrQelTopWire* side2 = nullptr;
  if (FAILED(GetMainSides(side1, side2)))
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopFilletPropagation::LockUnlockSides : pb in GetMainSides service\n");
    delete side1;
    delete side2;
    return VYR_FAIL("the main sides could not be computed");
  }
  VyrQelListOfTopologicalObject edges(1);
  for (VyrQelTopWire* side : {side1, side2})
  {
    // The mask limits the list to active edges, so the main sides should be activated before they
    // are locked.
    side->GetCurrentEdges(kActiveExternalEdges, &edges);
    delete side;
  }
  for (VyrQelTopologicalObject* edge : edges)
    if (edge)
    {
      if (mode == 1)
        edge->SetFlag(LockBit);
      else
        edge->SetNotFlag(LockBit);
    }
  return S_OK;
}

// Clears the vertex locks set by ActivateSides. Only the lock flag changes: the vertices stay
// active. Both end sides must be known, which is no longer the case after Remove.
HRESULT VyrQelTopFilletPropagation::UnlockVertices()
{
  if (!_StartSide || !_EndSide)
    return E_FAIL;
  for (VyrQelTopVertex* vertex : EndVertices(_StartSide, _EndSide))
    if (vertex)
      vertex->SetNotFlag(LockBit);
  return S_OK;
}

// Returns 1 if the shorter main side is at least minSize long and longer than both end sides. Main
// sides of 30 and 32 with ends of 5 and 6 pass for minSize 10, since 30 is not below 10 and 6 is
// less than 30; minSize 40 gives 0.
unsigned char VyrQelTopFilletPropagation::CheckFilletPropagationValidity(double minSize) const
{
  VyrQelTopWire* side1 = nullptr;
  VyrQelTopWire* side2 = nullptr;
  const HRESULT found = GetMainSides(side1, side2);
  // The lengths are read before the wires are deleted. A missing side counts as length 0.
  const double shorter = side1 && side2 ? std::min(side1->GetLength(), side2->GetLength()) : 0.0;
  delete side1;
  delete side2;
  if (FAILED(found))
    return 0;
  if (minSize > shorter || !_StartSide || !_EndSide)
    return 0;
  return std::max(_StartSide->GetLength(), _EndSide->GetLength()) < shorter ? 1 : 0;
}

void VyrQelTopFilletPropagation::Dump(unsigned char withFillets) const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Dump FilletPropagation  ***********\n");
  print.TraPrint(" Tag du filletpropagation = %i \n", static_cast<int>(_Tag));
  print.TraPrint(" Nbre de fillets = %i \n", Size());
  // The tag and the fillet count are printed in any case; the flag only adds the dump of each
  // fillet.
  if (withFillets)
    for (const VyrQelTopFillet* fillet : VyrTyped<const VyrQelTopFillet>(*this))
      if (fillet)
        fillet->Dump();
  print.TraPrint(" \n******* Fin du Dump FilletPropagation  ***********\n");
}
