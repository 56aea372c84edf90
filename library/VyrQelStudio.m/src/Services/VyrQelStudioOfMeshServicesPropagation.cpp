// Propagation of picked nodes, edges and faces along the mesh of a studio: along straight lines,
// across sharp edges, over smooth surfaces, along the free boundary or by one ring.
//
// The objects reached are kept on a studio stack, which visits each object once; the walk runs
// from the stack's first entry to its last, and what it pushes is walked too.
#include "VyrIQelConnectivity.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelMath.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStPropagateMode.h"
#include "VyrQelStStack.h"
#include "VyrQelStTools.h"
#include "VyrQelStudioBase.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr double kAngleTolerance = 1e-6;
// In degrees, the unit GetAngle's result is taken in. Thresholds compared with Deviation are in
// radians, so Deviation converts before it returns.
constexpr double kStraight = 180.0;

// Gives the mesh studio behind the interface, or null when there is no implementation or it is of
// another kind. The pointer is not owned and is good only as long as the caller keeps the studio.
VyrQelStudioOfMesh* MeshStudioOf(VyrIQelStudio* studio)
{
  VyrQelStudioBase* implementation = studio->GetImplementation();
  if (!implementation)
    return nullptr;
  implementation->Release();  // borrowed: the caller holds the studio
  return dynamic_cast<VyrQelStudioOfMesh*>(implementation);
}

// Turns the raw pointer from CreateStack into an owned one, so that each return path of a walk
// frees it. A failed creation gives null, which the callers report as E_OUTOFMEMORY.
std::unique_ptr<VyrQelStStack> NewStack(VyrIQelStudio* studio)
{
  VyrQelStStack* stack = nullptr;
  if (FAILED(studio->CreateStack(stack)))
    return nullptr;
  return std::unique_ptr<VyrQelStStack>(stack);
}

// Counts the faces on an edge. In this object graph fathers have the lower dimension and sons the
// higher: an edge's fathers are its end nodes and its sons include faces. The son array may be
// null or hold null entries, and both are passed over.
int FaceCount(const VyrQelStObject* edge)
{
  short n = 0;
  VyrQelStObject** sons = edge->GetSons(n);
  int count = 0;
  for (int i = 0; sons && i < n; ++i)
    count += sons[i] && sons[i]->GetDimension() == 2;
  return count;
}

// True for one face and also for none, so an edge that carries no face counts as free.
// PropagateEdge tests FaceCount == 1 instead, which leaves such edges out.
bool IsFree(const VyrQelStObject* edge) { return FaceCount(edge) < 2; }

// Appends to the list without clearing it first. Null sons are dropped here, so callers can use
// the entries without a null test.
void SonsOf(const VyrQelStObject* object, int dimension, VyrQelStListOfObjects& list)
{
  short n = 0;
  VyrQelStObject** sons = object->GetSons(n);
  for (int i = 0; sons && i < n; ++i)
    if (sons[i] && sons[i]->GetDimension() == dimension)
      list.Add(sons[i]);
}

// Null when the edge has fewer than two fathers or when the node is not one of its first two.
// Deviation relies on this to recognise edges it cannot compare.
VyrQelStObject* OtherEnd(const VyrQelStObject* edge, const VyrQelStObject* node)
{
  VyrQelStObject** ends = edge->GetFathers();
  if (edge->GetNbOfFathers() < 2 || !ends)
    return nullptr;
  return ends[0] == node ? ends[1] : ends[1] == node ? ends[0] : nullptr;
}

// How far two edges at their shared node are from a straight line, in radians.
double Deviation(VyrQelStObject* node, const VyrQelStObject* first, const VyrQelStObject* second)
{
  VyrQelStObject* a = OtherEnd(first, node);
  VyrQelStObject* b = OtherEnd(second, node);
  // With an end missing there is no angle to measure. Half a turn is the largest deviation, so a
  // pair like this fails the test against any threshold up to pi.
  if (!a || !b)
    return M_PI;
  VyrMathVector normal;
  VyrQelStudioOfMeshServices::ComputeNormal(node, normal);
  double origin[3];
  double pa[3];
  double pb[3];
  node->GetCenter(origin);
  a->GetCenter(pa);
  b->GetCenter(pb);
  const double reversed[3] = {-normal[0], -normal[1], -normal[2]};
  // The angle a-node-b is 180 degrees when the edges continue each other, and the absolute value
  // treats a bend to either side alike. An angle of 170 or of 190 gives 10 degrees, returned as
  // about 0.175.
  const double degrees = std::fabs(VyrQelMath::GetAngle(origin, pa, pb, reversed, kAngleTolerance) - kStraight);
  return degrees * M_PI / 180.0;
}

// The edges of a node: its son edges, or the edge that carries a mid-side node.
void EdgesOfNode(VyrQelStObject* node, VyrQelStListOfObjects& edges)
{
  // A mid-side node yields at most one edge, its carrier. If its support is not an edge the list
  // stays empty and the node does not grow.
  if (node->IsInter())
  {
    if (VyrQelStObject* carrier = node->GetInterSupport(); carrier && carrier->GetDimension() == 1)
      edges.Add(carrier);
    return;
  }
  SonsOf(node, 1, edges);
}

// Pushes the end nodes and, if there is one, the mid-side node. The node the walk came from is
// pushed again too, which is harmless because the stack holds each object once.
void PushEdgeNodes(VyrQelStStack& stack, const VyrQelStObject* edge)
{
  VyrQelStObject** ends = edge->GetFathers();
  for (int i = 0; ends && i < edge->GetNbOfFathers(); ++i)
    if (ends[i])
      stack.PushTop(ends[i]);
  if (VyrQelStObject* middle = edge->GetInter())
    stack.PushTop(middle);
}

// The stack holds the picks first; mode 4 grows by one ring only.
template <class Visit>
void Walk(VyrQelStStack& stack, int picks, VyrQelStPropagateMode mode, Visit visit)
{
  // The count is read anew on each turn because visit pushes onto this same stack; a count saved
  // before the loop would end the walk at the picks.
  for (int i = 0; i < stack.GetNumberOfObjects(); ++i)
  {
    // Entries from index picks on were pushed during the walk. With 2 picks that push 5 objects,
    // only entries 0 and 1 are visited, yet all 7 stay on the stack for the result. This needs
    // picks to equal the number of entries at the start.
    if (mode == VyrQelStPropagateRing && i >= picks)
      break;
    if (VyrQelStObject* object = stack[i])
      visit(object);
  }
}

// The stack's objects, picks dropped unless kept.
std::vector<VyrQelStObject*> Result(const VyrQelStStack& stack, const VyrQelStListOfObjects& picks, bool keepPicks)
{
  std::vector<VyrQelStObject*> result;
  // Keeps the stack's order, so kept picks come first when the walk's own stack is passed in.
  for (int i = 0; i < stack.GetNumberOfObjects(); ++i)
    if (VyrQelStObject* object = stack[i]; object && (keepPicks || !picks.IsIn(object)))
      result.push_back(object);
  return result;
}

HRESULT WriteElements(VyrQelFEEntities* out, const std::vector<VyrQelStObject*>& objects)
{
  std::vector<VyrQelElement*> elements;
  try
  {
    // Objects with no exported element are skipped. The whole list is built before the output is
    // touched, so running out of memory here leaves the output as it was.
    for (VyrQelStObject* object : objects)
      if (object->GetExported())
        elements.push_back(static_cast<VyrQelElement*>(object->GetExported()));
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  if (!elements.empty())
    out->AddElements(static_cast<int>(elements.size()), elements.data());
  return S_OK;
}

// The picked entities' studio objects on the stack, in pick order.
void PushPicks(VyrIQelStudio* studio, VyrQelFEEntities* picked, VyrQelStStack& stack, VyrQelStListOfObjects& picks)
{
  // Null for a studio that is not a mesh studio. Edge, face and element picks then find nothing
  // and StartWalk ends with E_INVALIDARG, while nodes are looked up through the studio itself and
  // still work.
  VyrQelStudioOfMesh* mesh = MeshStudioOf(studio);
  const int count = picked->GetNumberOfEntities();
  for (int i = 0; i < count; ++i)
  {
    VyrQelStObject* object = nullptr;
    switch (picked->GetType())
    {
    case VyrQelFEEntityType::Nodes:
      object = studio->FindStNode(static_cast<void*>(picked->GetNodes()[i]));
      break;
    case VyrQelFEEntityType::Edges:
      if (mesh)
        object = mesh->FindStEdge(picked->GetEdges()[i].GetElement(), picked->GetEdges()[i].GetLocalNumber());
      break;
    case VyrQelFEEntityType::Faces:
      if (mesh)
        object = mesh->FindStFace(picked->GetFaces()[i].GetElement(), picked->GetFaces()[i].GetLocalNumber());
      break;
    case VyrQelFEEntityType::Elements:
    {
      // An element stands for the edge or face it covers: local number 0 of a one-dimensional
      // element is looked up as an edge, that of a two-dimensional one as a face. Elements of
      // other dimensions, or without connectivity, add no pick.
      VyrQelElement* element = picked->GetElements()[i];
      VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
      if (mesh && connectivity && connectivity->GetDimension() == 1)
        object = mesh->FindStEdge(element, 0);
      else if (mesh && connectivity && connectivity->GetDimension() == 2)
        object = mesh->FindStFace(element, 0);
      break;
    }
    }
    // A pick given twice is one pick: the stack then starts with exactly the picks.
    if (object && !stack.IsIn(object))
    {
      stack.PushTop(object);
      picks.Add(object);
    }
  }
}

// The start of a walk that writes into `out`: a new stack holding the picked entities' studio
// objects, which `picks` lists in pick order. E_INVALIDARG without a studio, picks or output, or when
// no pick is in the studio; E_OUTOFMEMORY without a stack.
HRESULT StartWalk(VyrIQelStudio* studio, VyrQelFEEntities* picked, const VyrQelFEEntities* out,
                  std::unique_ptr<VyrQelStStack>& stack, VyrQelStListOfObjects& picks)
{
  if (!studio || !picked || !out)
    return E_INVALIDARG;
  stack = NewStack(studio);
  if (!stack)
    return E_OUTOFMEMORY;
  PushPicks(studio, picked, *stack, picks);
  return picks.GetNumberOf() == 0 ? E_INVALIDARG : S_OK;
}
}  // namespace

HRESULT VyrQelStudioOfMeshServices::PropagateFEEntities(VyrIQelStudio* studio, VyrQelFEEntities* picked,
                                                        VyrQelStPropagateMode mode, double threshold,
                                                        VyrQelFEEntities* out, unsigned char keepPicks,
                                                        unsigned char second)
{
  // StartWalk makes the same test, but the pick's type is read here before any walk starts.
  if (!studio || !picked || !out)
    return E_INVALIDARG;
  switch (picked->GetType())
  {
  case VyrQelFEEntityType::Nodes:
    return PropagateNode(studio, picked, mode, threshold, out, keepPicks);
  case VyrQelFEEntityType::Edges:
    return PropagateEdge(studio, picked, mode, threshold, out, keepPicks);
  case VyrQelFEEntityType::Faces:
    return PropagateFace(studio, picked, mode, threshold, out, keepPicks, 0, 0);
  case VyrQelFEEntityType::Elements:
  {
    // An empty element pick gives S_FALSE, because the first element is needed to choose the walk.
    // Empty picks of the other types reach StartWalk and give E_INVALIDARG.
    if (picked->GetNumberOfEntities() == 0)
      return S_FALSE;
    VyrQelElement* first = picked->GetElements()[0];
    VyrIQelConnectivity* connectivity = first ? first->GetConnectivity() : nullptr;
    if (!connectivity)
      return VYR_FAIL("the first picked element has no connectivity");
    // The first element's dimension decides for the whole pick. Any dimension other than 1 or 2
    // returns S_OK with nothing written.
    if (connectivity->GetDimension() == 1)
      return PropagateEdge(studio, picked, mode, threshold, out, keepPicks);
    // The last flag is handed on as addedOnly, and only on this path; a pick of faces passes 0 for
    // it.
    if (connectivity->GetDimension() == 2)
      return PropagateFace(studio, picked, mode, threshold, out, keepPicks, 0, second);
    return S_OK;
  }
  }
  return S_OK;
}

HRESULT VyrQelStudioOfMeshServices::PropagateNode(VyrIQelStudio* studio, VyrQelFEEntities* picked,
                                                  VyrQelStPropagateMode mode, double threshold, VyrQelFEEntities* out,
                                                  unsigned char keepPicks)
{
  std::unique_ptr<VyrQelStStack> stack;
  VyrQelStListOfObjects picks;
  VYR_TRY(StartWalk(studio, picked, out, stack, picks));

  Walk(*stack, picks.GetNumberOf(), mode, [&](VyrQelStObject* node) {
    VyrQelStListOfObjects edges(8);
    EdgesOfNode(node, edges);
    switch (mode)
    {
    case VyrQelStPropagateStraight:
    {
      // Counts the pairs of edges that run straight through the node; first and second hold the
      // last pair found, so they are meaningful only when the count is 1. Where two lines cross at
      // right angles there are two such pairs, the way on is ambiguous and the node does not grow.
      // A mid-side node has one edge, hence no pair.
      int pairs = 0;
      const VyrQelStObject* first = nullptr;
      const VyrQelStObject* second = nullptr;
      for (int i = 0; i < edges.GetNumberOf(); ++i)
        for (int j = i + 1; j < edges.GetNumberOf(); ++j)
          if (Deviation(node, edges[i], edges[j]) < threshold)
          {
            ++pairs;
            first = edges[i];
            second = edges[j];
          }
      if (pairs == 1)
      {
        PushEdgeNodes(*stack, first);
        PushEdgeNodes(*stack, second);
      }
      break;
    }
    case VyrQelStPropagateFree:
      for (VyrQelStObject* edge : edges)
        if (IsFree(edge))
          PushEdgeNodes(*stack, edge);
      break;
    case VyrQelStPropagateRing:
      for (VyrQelStObject* edge : edges)
        PushEdgeNodes(*stack, edge);
      break;
    // Other modes, the sharp one among them, push nothing for nodes, so the result is the picks
    // themselves or empty, depending on keepPicks.
    default:
      break;
    }
  });

  std::vector<VyrQelNode*> nodes;
  for (VyrQelStObject* node : Result(*stack, picks, keepPicks))
    if (node->GetExported())
      nodes.push_back(static_cast<VyrQelNode*>(node->GetExported()));
  if (!nodes.empty())
    out->AddNodes(static_cast<int>(nodes.size()), nodes.data());
  VyrQelTraceServices::_MshRef->TraPrint("Scan Services: PropagateNode:%d\n", out->GetNumberOfEntities());
  return S_OK;
}

HRESULT VyrQelStudioOfMeshServices::PropagateEdge(VyrIQelStudio* studio, VyrQelFEEntities* picked,
                                                  VyrQelStPropagateMode mode, double threshold, VyrQelFEEntities* out,
                                                  unsigned char keepPicks)
{
  std::unique_ptr<VyrQelStStack> stack;
  VyrQelStListOfObjects picks;
  VYR_TRY(StartWalk(studio, picked, out, stack, picks));

  Walk(*stack, picks.GetNumberOf(), mode, [&](VyrQelStObject* edge) {
    if (edge->GetNbOfFathers() < 2)
      return;
    // Both ends are kept because the branching test below counts the selected neighbours at each
    // end separately.
    VyrQelStObject* ends[2] = {edge->GetFathers()[0], edge->GetFathers()[1]};
    VyrQelStListOfObjects neighbours(8);
    GetAllSameTypeAdjacentObjects(edge, neighbours, 0, 0);
    VyrQelStListOfObjects selected(8);
    for (VyrQelStObject* other : neighbours)
    {
      if (!other)
        continue;
      switch (mode)
      {
      case VyrQelStPropagateStraight:
      {
        if (other->GetNbOfFathers() < 2)
          break;
        // The node the two edges have in common, at which the deviation is measured. If the
        // neighbour touches both ends, the first one is used.
        VyrQelStObject* shared = other->IsAFather(ends[0]) ? ends[0] : other->IsAFather(ends[1]) ? ends[1] : nullptr;
        if (shared && Deviation(shared, edge, other) < threshold)
          selected.Add(other);
        break;
      }
      case VyrQelStPropagateSharp:
      {
        // A neighbour qualifies by its own two faces, whatever the angle at the current edge.
        // Edges with one face or with three or more have no single angle between normals and are
        // left out.
        VyrQelStListOfObjects faces(2);
        SonsOf(other, 2, faces);
        if (faces.GetNumberOf() != 2)
          break;
        VyrMathVector a;
        VyrMathVector b;
        ComputeNormal(faces[0], a);
        ComputeNormal(faces[1], b);
        if (a.GetAngleTo(b) > threshold)
          selected.Add(other);
        break;
      }
      case VyrQelStPropagateFree:
        if (FaceCount(other) == 1)
          selected.Add(other);
        break;
      case VyrQelStPropagateRing:
        selected.Add(other);
        break;
      default:
        break;
      }
    }
    if (mode != VyrQelStPropagateRing)
    {
      // At a branching the way on is not clear: no growth through it.
      selected.RemoveDuplicates();
      // Neighbours already on the stack count here too, since a branching is a matter of the mesh
      // and not of the walk's progress. Duplicates had to go first, or one edge listed twice would
      // look like a branching. Example: p and q qualify at end 0 and r at end 1, so at is {2, 1};
      // p and q are dropped and only r is pushed.
      int at[2] = {0, 0};
      for (VyrQelStObject* other : selected)
        for (int k = 0; k < 2; ++k)
          at[k] += other->IsAFather(ends[k]) ? 1 : 0;
      if (at[0] >= 2 && at[1] >= 2)
        selected.Reset();
      else
        for (int k = 0; k < 2; ++k)
          if (at[k] >= 2)
            for (int i = selected.GetNumberOf() - 1; i >= 0; --i)
              if (selected[i]->IsAFather(ends[k]))
                selected.Remove(selected[i]);
    }
    for (VyrQelStObject* other : selected)
      stack->PushTop(other);
  });

  const std::vector<VyrQelStObject*> result = Result(*stack, picks, keepPicks);
  HRESULT added = S_OK;
  // The output has the kind of the pick: edge records for picked edges, otherwise the elements
  // exported from the edges reached.
  if (picked->GetType() == VyrQelFEEntityType::Edges)
  {
    std::vector<VyrQelEdge> records;
    for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(result))
    {
      VyrQelEdge record;
      FindEdge(edge, record);
      records.push_back(record);
    }
    if (!records.empty())
      out->AddEdges(static_cast<int>(records.size()), records.data());
  }
  else
    added = WriteElements(out, result);
  VyrQelTraceServices::_MshRef->TraPrint("Scan Services: PropagateEdge:%d\n", out->GetNumberOfEntities());
  return added;
}

HRESULT VyrQelStudioOfMeshServices::PropagateFace(VyrIQelStudio* studio, VyrQelFEEntities* picked,
                                                  VyrQelStPropagateMode mode, double threshold, VyrQelFEEntities* out,
                                                  unsigned char keepPicks, unsigned char referenceIsFirstPick,
                                                  unsigned char addedOnly)
{
  std::unique_ptr<VyrQelStStack> stack;
  VyrQelStListOfObjects picks;
  VYR_TRY(StartWalk(studio, picked, out, stack, picks));
  // Filled by the free-boundary case alone. It is separate from the walk's stack so that addedOnly
  // can return the faces taken as neighbours without the entries the walk merely started from.
  const std::unique_ptr<VyrQelStStack> added = NewStack(studio);
  if (!added)
    return E_OUTOFMEMORY;
  VyrMathVector firstNormal;
  // StartWalk fails when no pick was found, so picks[0] exists here.
  ComputeNormal(picks[0], firstNormal);

  Walk(*stack, picks.GetNumberOf(), mode, [&](VyrQelStObject* face) {
    VyrQelStListOfObjects neighbours(8);
    GetAllSameTypeAdjacentObjects(face, neighbours, 0, 0);
    VyrQelStListOfObjects nodes(4);
    face->GetComposition(nodes);
    switch (mode)
    {
    case VyrQelStPropagateStraight:
    {
      // With the face itself as reference, a gently curved surface is followed step by step; with
      // the first pick as reference, growth stays near one direction. Take a threshold of 0.25 and
      // faces turning by 0.1 each: the first way goes on, the second stops at the third face after
      // the pick, which is turned by 0.3.
      VyrMathVector reference = firstNormal;
      if (!referenceIsFirstPick)
        ComputeNormal(face, reference);
      for (VyrQelStObject* other : neighbours)
      {
        if (!other || stack->IsIn(other))
          continue;
        VyrMathVector normal;
        ComputeNormal(other, normal);
        if (normal.GetAngleTo(reference) < threshold)
          stack->PushTop(other);
      }
      break;
    }
    case VyrQelStPropagateFree:
    {
      // The boundary mark: the one free edge of the face, or else the one node of the face on a
      // free edge.
      VyrQelStListOfObjects edges(4);
      face->GetEdges(edges);
      VyrQelStListOfObjects freeEdges(4);
      for (VyrQelStObject* edge : edges)
        if (edge && IsFree(edge))
          freeEdges.Add(edge);
      // Stays null when the face has two or more free edges, as at a corner of the mesh. The tests
      // below then accept a free edge at any shared node instead of only those that touch the
      // mark.
      VyrQelStObject* mark = nullptr;
      if (freeEdges.GetNumberOf() == 1)
        mark = freeEdges[0];
      else if (freeEdges.GetNumberOf() == 0)
      {
        int onFree = 0;
        for (VyrQelStObject* node : nodes)
        {
          VyrQelStListOfObjects around(8);
          SonsOf(node, 1, around);
          bool free = false;
          for (VyrQelStObject* edge : around)
            free = free || IsFree(edge);
          if (free)
          {
            ++onFree;
            mark = node;
          }
        }
        // With several nodes on free edges no single one marks the boundary, so the choice is
        // dropped.
        if (onFree != 1)
          mark = nullptr;
      }
      for (VyrQelStObject* other : neighbours)
      {
        // With addedOnly, faces already on the stack are tested again so that they can also enter
        // the added stack. A pick reached from another face gets there this way, and Result then
        // drops it unless keepPicks is set.
        if (!other || (!addedOnly && stack->IsIn(other)))
          continue;
        VyrQelStListOfObjects otherNodes(4);
        other->GetComposition(otherNodes);
        bool taken = false;
        for (VyrQelStObject* node : nodes)
        {
          // The neighbour is taken if a node it shares with the face lies on a free edge whose
          // face is also a neighbour and which touches the mark, if there is one. In a row of
          // quads along a boundary, the quads to the left and right share an end of the marked
          // edge and pass. The quad behind shares only the two inner nodes, which have no free
          // edge, and is left out.
          if (!otherNodes.IsIn(node) || taken)
            continue;
          VyrQelStListOfObjects around(8);
          SonsOf(node, 1, around);
          for (VyrQelStObject* edge : around)
          {
            if (!IsFree(edge))
              continue;
            VyrQelStListOfObjects faces(1);
            SonsOf(edge, 2, faces);
            if (faces.GetNumberOf() == 0 || !neighbours.IsIn(faces[0]))
              continue;
            if (mark && mark->GetDimension() == 1 && !(edge->IsAFather(mark->GetFathers()[0]) ||
                                                       edge->IsAFather(mark->GetFathers()[1])))
              continue;
            if (mark && mark->GetDimension() == 0 && !edge->IsAFather(mark))
              continue;
            taken = true;
            break;
          }
        }
        // Second chance when the mark is an edge: sharing one of its end nodes is enough, even if
        // no free edge there belongs to a neighbour.
        if (!taken && mark && mark->GetDimension() == 1)
          for (VyrQelStObject* node : nodes)
            if (otherNodes.IsIn(node) && mark->IsAFather(node))
              taken = true;
        if (taken)
        {
          stack->PushTop(other);
          added->PushTop(other);
        }
      }
      break;
    }
    case VyrQelStPropagateRing:
      // Goes through the nodes rather than the adjacent faces, so that faces meeting the picked
      // one only at a corner belong to the ring as well.
      for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
      {
        VyrQelStListOfObjects around(8);
        node->GetLinkedFaces(around, nullptr);
        for (VyrQelStObject* other : around)
          stack->PushTop(other);
      }
      break;
    // The sharp mode ends here for faces and grows nothing.
    default:
      break;
    }
  });

  const std::vector<VyrQelStObject*> result = Result(addedOnly ? *added : *stack, picks, keepPicks);
  HRESULT written = S_OK;
  if (picked->GetType() == VyrQelFEEntityType::Faces)
  {
    std::vector<VyrQelFace> records;
    for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(result))
    {
      VyrQelFace record;
      // If the lookup does not succeed the record is reset to an empty one, so nothing half filled
      // is passed on. It is still appended, which keeps one record for each face in the result.
      if (FindFace(face, record) != S_OK)
        record = VyrQelFace();
      records.push_back(record);
    }
    if (!records.empty())
      out->AddFaces(static_cast<int>(records.size()), records.data());
  }
  else
    written = WriteElements(out, result);
  VyrQelTraceServices::_MshRef->TraPrint("Scan Services: Propagate:%d\n", out->GetNumberOfEntities());
  return written;
}
