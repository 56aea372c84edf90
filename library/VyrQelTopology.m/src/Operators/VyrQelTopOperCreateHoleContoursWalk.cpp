// The walks of the hole contour operator: from a free edge along the free and non-manifold edges of a
// connected component, or in the first detection along the free external edges, to one closed contour.
#include "VyrQelTopOperCreateHoleContours.h"

#include "VyrFatalError.h"
#include "VyrIQelTopology.h"
#include "VyrQelError.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFacesConnexComponent.h"
#include "VyrQelTopHoleContoursLocal.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cstddef>
#include <vector>

using namespace VyrQelTopHoleContoursLocal;

namespace
{
// UsesOfComponent leaves out faces with this status, while CountsFor does not test it, so a start
// use may lie on such a face.
constexpr int kExcludedFace = 0x8;

// The check codes given to contours that bound no hole of the component.
constexpr short kBetweenFacesOfComponent = 5;
// Both codes can come from the contour's own Check or be given by the edge tests at the end of
// BuildHoleContour; contours marked with either are not dumped.
constexpr short kBetweenActiveFaces = 7;

// A use counts for the component when its face, at the edge's start vertex, is one of it and active.
bool CountsFor(const VyrQelTopEdgeUse* use, const VyrQelTopVertex* at, const ComponentFaces& faces)
{
  VyrQelTopFace* face = use->GetFace(at);
  return faces.Holds(face) && face->IsActive();
}

VyrQelTopVertex* StartOf(const VyrQelTopEdge* edge)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return start;
}

// Whether the use (if any) runs from the vertex.
bool StartsAt(VyrQelTopEdgeUse* use, const VyrQelTopVertex* vertex)
{
  // A null use answers false, so an edge without a fitting use is refused by the same test as an
  // edge whose use runs the wrong way.
  if (!use)
    return false;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  return start == vertex;
}

// Marks edge as walked by a hole of component.
void Take(VyrQelTopEdge* edge, VyrQelTopFacesConnexComponent* component)
{
  // The current key keeps an edge from being collected again as a fresh candidate, and the work
  // pointer tells which component set it. BuildHoleContour needs both to tell its own marks from
  // another component's; BuildHoleContourV0 passes a null component.
  edge->SetActive();
  edge->SetFlag(VyrQelTopEdgeStatus::InHole);
  edge->SetCurrentKey();
  edge->SetWorkAsPtr(component);
}

// Takes back the key, the work pointer and the InHole flag set by Take, but leaves the edge
// active.
void Release(VyrQelTopEdge* edge)
{
  edge->SetNotCurrentKey();
  edge->SetWorkAsPtr(nullptr);
  edge->SetNotFlag(VyrQelTopEdgeStatus::InHole);
}

// Counts uses, not distinct faces: a face that uses the edge twice adds two. With one use on a
// held active face, one on a held inactive face and one on a face outside the set, the result is
// 1. A result of 2 or more means the edge is shared inside the component.
int UsesOfComponent(VyrQelTopEdge* edge, const ComponentFaces& faces)
{
  const VyrQelTopVertex* start = StartOf(edge);
  int count = 0;
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
  {
    VyrQelTopFace* face = use->GetFace(start);
    if (faces.Holds(face) && face->IsActive() && !face->HasStatus(kExcludedFace))
      ++count;
  }
  return count;
}

// Unlike UsesOfComponent, this counts uses on active faces of whatever component, and uses without
// a face are skipped.
int ActiveFaces(VyrQelTopEdge* edge)
{
  const VyrQelTopVertex* start = StartOf(edge);
  int count = 0;
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
    if (VyrQelTopFace* face = use->GetFace(start); face && face->IsActive())
      ++count;
  return count;
}

// The contour is flagged, not discarded, so the caller still receives it. The code goes to the
// trace alone; the flag does not tell one cause from another.
void MarkInvalid(VyrQelTopFaceContour* contour, short code, bool dump)
{
  Print().TraPrint("CheckContour FAILED :BuildContour %u KO nbComp =%d chk = %i\n", contour->GetTag(),
                   contour->GetNumberOfComponents(), code);
  contour->SetFlag(kInvalidContour);
  if (dump)
    contour->Dump();
}

// Opens a contour on startUse and marks its edge as walked; vertex comes back as the use's end,
// where the walk goes on. Null when the contour cannot be made.
VyrQelTopFaceContour* StartContour(VyrQelTopManager* manager, VyrQelTopEdge* startEdge,
                                   VyrQelTopEdgeUse* startUse, VyrQelTopFacesConnexComponent* component,
                                   VyrQelTopVertex*& vertex)
{
  vertex = nullptr;
  VyrQelTopFaceContour* contour = VyrQelTopFaceContour::CreateContour(manager, nullptr, 0);
  if (!contour)
    return nullptr;
  if (contour->AddComponents(&startUse, 1, 0) < 0)
  {
    Print().TraPrint("Init contour %u FAILED for startEdge: %u \n", contour->GetTag(), startEdge->GetTag());
    VYR_QEL_LOG_ERROR("\"Init contour for startEdge\"", E_FAIL);
    Discard(contour);
    return nullptr;
  }
  // Marked after AddComponents has succeeded, so an edge that could not be added keeps its former
  // state.
  Take(startEdge, component);
  VyrQelTopVertex* first = nullptr;
  startUse->GetCurrentVertices(first, vertex);
  if (!first || !vertex)
  {
    Discard(contour);
    return nullptr;
  }
  return contour;
}

// Writes diagnostics and changes nothing; the caller decides what becomes of the contour.
// BuildHoleContour returns it flagged, BuildHoleContourV0 discards it.
void ReportNoWayOn(VyrQelTopFaceContour* contour, VyrQelTopVertex* vertex, std::size_t candidates)
{
  Print().TraPrint("Error while building HoleContour : Is this Geometry (Body) Valid ?\n");
  Print().TraPrint("vt %u nb Edge %i\n", vertex->GetTag(), static_cast<int>(candidates));
  contour->Dump();
  vertex->Dump();
}

// After Failed the contour pointer must not be used again. Closed also covers a use that has no
// end vertex, since the walk cannot go on from there.
enum class Step {
  Failed,  // the contour was discarded
  Closed,
  Open,
};

// Adds winner to the walk and moves vertex on to its end.
Step Advance(VyrQelTopFaceContour* contour, VyrQelTopEdgeUse* winner,
             VyrQelTopFacesConnexComponent* component, VyrQelTopVertex*& vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* next = nullptr;
  winner->GetCurrentVertices(start, next);
  // Asked before the winner is added, because afterwards its own end would belong to the contour
  // and every step would look closed. With A-B and B-C walked, a winner C-A closes the whole walk,
  // while C-B closes a loop behind the tail A-B.
  const bool loopClosed = contour->IsVertexIn(next) >= 0;
  if (contour->AddComponents(&winner, 1, 0) < 0)
  {
    Discard(contour);
    return Step::Failed;
  }
  Take(winner->GetEdge(), component);
  vertex = next;
  return loopClosed || !vertex ? Step::Closed : Step::Open;
}

// A walk that ran into its loop at vertex after a tail keeps the loop only. False when the contour
// was discarded.
bool KeepLoopOnly(VyrQelTopFaceContour* contour, const VyrQelTopVertex* vertex)
{
  // The first component that ends at vertex is the last one of the tail. For A-B, B-C, C-D, D-B
  // and vertex B that is component 0, so A-B goes and B-C-D-B stays. For A-B, B-C, C-A and vertex
  // A it is component 2, the last, and nothing is removed. A walk that stopped without closing
  // also ends at its last component and is kept whole for Check to judge.
  const int count = contour->GetNumberOfComponents();
  int closing = -1;
  for (int i = 0; i < count && vertex; ++i)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    contour->GetCurrentVerticesAt(i, start, end);
    if (end == vertex)
    {
      closing = i;
      break;
    }
  }
  if (closing + 1 < count)
  {
    std::vector<int> tail;
    for (int i = 0; i <= closing; ++i)
    {
      tail.push_back(i);
      // Edges are released while their indices still hold, before RemoveComponents. A released
      // edge can be taken up again by a later walk.
      if (VyrQelTopEdge* edge = contour->GetEdgeAt(i))
        Release(edge);
    }
    if (!tail.empty() && contour->RemoveComponents(tail.data(), static_cast<int>(tail.size())) < 0)
    {
      Print().TraPrint("RemoveComponent FAILED for hole : %u \n", contour->GetTag());
      Discard(contour);
      VYR_QEL_LOG_ERROR("\"RemoveComponent FAILED for hole\"", E_FAIL);
      return false;
    }
  }
  return true;
}

// Brings the contour's vertices back to life, recording each edge in usedEdges when given. False
// when a vertex stays inactive and the contour was discarded.
bool ActivateVertices(VyrQelTopFaceContour* contour, VyrQelHashPTab* usedEdges)
{
  // Looking at end vertices is enough: in a closed loop each start is the end of the component
  // before it.
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    if (VyrQelTopEdge* edge = contour->GetEdgeAt(i); edge && usedEdges)
      usedEdges->Insert(edge);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    contour->GetCurrentVerticesAt(i, start, end);
    if (end && !end->IsActive())
    {
      end->SetTopologicalState();
      if (!end->IsActive())
      {
        Discard(contour);
        return false;
      }
    }
  }
  return true;
}
}  // namespace

namespace VyrQelTopHoleContoursLocal
{
// Walks the free and non-manifold edges of component from startEdge into a hole contour. The
// contour comes back marked invalid when the walk cannot close or the loop bounds no hole.
VyrQelTopFaceContour* BuildHoleContour(VyrQelTopManager* manager, VyrQelTopEdge* startEdge,
                                       VyrQelTopFacesConnexComponent* component, const ComponentFaces& faces,
                                       const VyrQelHashPTab& candidateEdges, VyrQelHashPTab& usedEdges)
{
  if (!startEdge || !component)
    VyrFatalErrorSimple("Invalid argument", __FILE__, __LINE__);
  if (!manager)
    return nullptr;
  // Of the degrees, 2 alone is refused, so an external edge of degree 1 or 3 can start a walk.
  if (startEdge->GetDegree(0) == 2 || !startEdge->IsExternal())
  {
    Print().TraPrint("Invalid StartEdge: %u\n", startEdge->GetTag());
    VYR_QEL_LOG_ERROR("\"Invalid StartEdge\"", E_FAIL);
    return nullptr;
  }

  const VyrQelTopVertex* edgeStart = StartOf(startEdge);
  // The first use that counts is taken, and it sets the direction of the whole walk, since each
  // later use must start where the one before it ended.
  VyrQelTopEdgeUse* startUse = nullptr;
  VyrQelTopEdgeUseIterator startUses(startEdge, 0, nullptr);
  while (VyrQelTopEdgeUse* use = startUses.Next())
    if (CountsFor(use, edgeStart, faces))
    {
      startUse = use;
      break;
    }
  if (!startUse)
    return nullptr;

  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopFaceContour* contour = StartContour(manager, startEdge, startUse, component, vertex);
  if (!contour)
    return nullptr;

  // The loop ends in one of four ways: no candidates are left, which hands a possibly open contour
  // to Check; no candidate leads on, which returns it flagged at once; a step fails, which returns
  // null; or the walk closes.
  for (;;)
  {
    VyrQelListOfTopologicalObject atVertex;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, atVertex, 2, 0);
    std::vector<VyrQelTopEdge*> candidates;
    std::vector<VyrQelTopEdge*> sharedAgain;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(atVertex))
    {
      if (!edge || usedEdges.Locate(edge) || !candidateEdges.Locate(edge))
        continue;
      const int uses = UsesOfComponent(edge, faces);
      if (uses >= 1)
      {
        // A key set for another component does not bind this one. An edge between two components
        // that was taken for the first loses its key here and becomes a fresh candidate for the
        // second, provided an active face of the second uses it.
        if (edge->HasCurrentKey() && edge->GetWorkAsPtr() != component)
          edge->SetNotCurrentKey();
        if (!edge->HasCurrentKey())
          edge->SetWorkAsPtr(component);
      }
      // An edge already walked may come back as long as the contour holds it fewer times than the
      // component uses it. With two uses it is offered again after one pass and refused after two.
      if (!edge->HasCurrentKey())
        candidates.push_back(edge);
      else if (uses >= 2 && contour->GetNbEdgesOccurences(edge, 0) < uses)
        sharedAgain.push_back(edge);
    }
    // Walked edges go to the end of the list, so they are chosen when no fresh edge leads on.
    candidates.insert(candidates.end(), sharedAgain.begin(), sharedAgain.end());
    if (candidates.empty())
      break;

    VyrQelTopEdgeUse* last = contour->GetComponentAt(contour->GetNumberOfComponents() - 1);
    VyrQelTopEdgeUse* winner = nullptr;
    for (VyrQelTopEdge* edge : candidates)
    {
      // On an edge shared inside the component the walk must stay on the face of its last use. If
      // that use lies on F1 and the edge has uses on F1 and F2, the one on F2 is passed over. No
      // face is imposed when the walk turns back along the same edge; there, skipping the last use
      // keeps it from being taken twice in a row.
      VyrQelTopFace* reference = nullptr;
      if (UsesOfComponent(edge, faces) >= 2 && last && last->GetEdge() != edge)
        reference = last->GetFace(vertex);
      VyrQelTopEdgeUse* taken = nullptr;
      VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
      while (VyrQelTopEdgeUse* use = uses.Next())
      {
        if (use == last)
          continue;
        VyrQelTopFace* face = use->GetFace(vertex);
        if (faces.Holds(face) && (!reference || face == reference) && face->IsActive())
        {
          taken = use;
          break;
        }
      }
      if (StartsAt(taken, vertex))
      {
        winner = taken;
        break;
      }
    }
    if (!winner)
    {
      ReportNoWayOn(contour, vertex, candidates.size());
      // This return skips ActivateVertices, so the edges of this contour are not recorded in
      // usedEdges.
      contour->SetFlag(kInvalidContour);
      return contour;
    }

    const Step step = Advance(contour, winner, component, vertex);
    if (step == Step::Failed)
      return nullptr;
    if (step == Step::Closed)
      break;
  }

  // The tail goes first, so usedEdges receives the edges of the loop alone. Each helper discards
  // the contour when it fails, and the short circuit keeps the second from touching a contour the
  // first has discarded.
  if (!KeepLoopOnly(contour, vertex) || !ActivateVertices(contour, &usedEdges))
    return nullptr;

  const short checked = contour->Check();
  if (checked != 0)
  {
    // The edges are in usedEdges by now, so even an invalid contour uses them up for later walks
    // with the same table.
    MarkInvalid(contour, checked, checked != kBetweenFacesOfComponent && checked != kBetweenActiveFaces);
    return contour;
  }
  // One edge with fewer than two uses is enough to clear a flag. Component counts 2, 2, 1 clear
  // allShared; if the active counts are 2, 2, 2, the contour gets code 7. When both flags hold,
  // code 5 wins, as allShared is tested first.
  bool allShared = true;
  bool allActive = true;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdge* edge = contour->GetEdgeAt(i);
    if (!edge)
      continue;
    allShared = allShared && UsesOfComponent(edge, faces) >= 2;
    allActive = allActive && ActiveFaces(edge) >= 2;
  }
  if (allShared)
    MarkInvalid(contour, kBetweenFacesOfComponent, false);
  else if (allActive)
    MarkInvalid(contour, kBetweenActiveFaces, false);
  return contour;
}

// The first builder: free external edges only, over all active faces.
VyrQelTopFaceContour* BuildHoleContourV0(VyrQelTopOperator& op, VyrQelTopManager* manager, VyrQelTopEdge* startEdge)
{
  if (!startEdge)
    VyrFatalErrorSimple("Invalid StartEdge", __FILE__, __LINE__);
  if (!manager)
    return nullptr;
  if (!startEdge->HasStatus(kFreeAndExternal))
  {
    Print().TraPrint("Invalid StartEdge status : %u \n", startEdge->GetTag());
    return nullptr;
  }
  const VyrQelTopVertex* edgeStart = StartOf(startEdge);
  VyrQelTopEdgeUse* startUse = nullptr;
  VyrQelTopEdgeUseIterator startUses(startEdge, 0, nullptr);
  while (VyrQelTopEdgeUse* use = startUses.Next())
    if (VyrQelTopFace* face = use->GetFace(edgeStart); face && face->IsActive())
    {
      startUse = use;
      break;
    }
  if (!startUse)
    return nullptr;
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopFaceContour* contour = StartContour(manager, startEdge, startUse, nullptr, vertex);
  if (!contour)
    return nullptr;
  for (;;)
  {
    VyrQelListOfTopologicalObject atVertex;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, atVertex, kFreeAndExternal, 0);
    std::vector<VyrQelTopEdge*> candidates;
    // A walked edge is never offered twice here, unlike the shared edges of BuildHoleContour. The
    // start edge need not be found again either, because Advance reports the loop closed on
    // reaching a known vertex.
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(atVertex))
      if (object && !object->HasCurrentKey())
        candidates.push_back(object);
    if (candidates.empty())
      break;
    VyrQelTopEdgeUse* winner = nullptr;
    for (VyrQelTopEdge* edge : candidates)
    {
      VyrQelTopEdgeUse* taken = nullptr;
      VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
      while (VyrQelTopEdgeUse* use = uses.Next())
        if (VyrQelTopFace* face = use->GetFace(vertex); face && face->IsActive())
        {
          taken = use;
          break;
        }
      if (StartsAt(taken, vertex))
      {
        winner = taken;
        break;
      }
    }
    if (!winner)
    {
      ReportNoWayOn(contour, vertex, candidates.size());
      // The scan stops here and the run goes on: the user hears of the body at once.
      VyrQelError::ReportError("TopologyERR_0070", "VyrQelTopologyErrors", op.GetTopology(), 1);
      Discard(contour);
      return nullptr;
    }
    const Step step = Advance(contour, winner, nullptr, vertex);
    if (step == Step::Failed)
      return nullptr;
    if (step == Step::Closed)
      break;
  }

  // Without a usedEdges table nothing is recorded, and the current key alone keeps walked edges
  // out of later searches.
  if (!KeepLoopOnly(contour, vertex) || !ActivateVertices(contour, nullptr))
    return nullptr;
  const short checked = contour->Check();
  // Any nonzero code discards the contour, so this builder returns a contour that passed Check or
  // null, never a flagged one.
  if (checked != 0)
  {
    Print().TraPrint("CheckContour FAILED :BuildContour %u KO chk = %i\n", contour->GetTag(), checked);
    contour->Dump();
    Discard(contour);
    return nullptr;
  }
  return contour;
}
}  // namespace VyrQelTopHoleContoursLocal
