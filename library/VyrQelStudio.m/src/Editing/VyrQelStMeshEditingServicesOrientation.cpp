// Orientation of the edited mesh: an element or an edge reversed (a new object from its boundary in
// reverse order), the reversal spread over what is connected to it, the node order of a new
// quadrangle and the manifold test of a new element.
#include "VyrQelStMeshEditingServices.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelEdge.h"
#include "VyrQelFEEntities.h"
#include "VyrQelFace.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMeshEditingTools.h"
#include "VyrQelStNode.h"
#include "VyrQelStStack.h"
#include "VyrQelStTools.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

using namespace VyrQelStMeshEditing;

namespace
{
// The first two are types of an entity set and the next two are dimensions used to filter the
// studio's elements. The two kinds of number are not interchangeable: elements have type 4, but a
// face has dimension 2.
constexpr int kEdges = 2;
constexpr int kElements = 4;
constexpr int kBarDimension = 1;
constexpr int kFaceDimension = 2;
// An order of four nodes is accepted up to and including these two limits.
constexpr double kMaxWarpAngle = 90.0;
constexpr double kMaxDistortion = 180.0;

// The reverse of an edge or a face, in its partition; null on failure.
template <class Object>
HRESULT Reverse(Object*& object)
{
  // The fathers of an edge are its nodes and those of a face its edges, so one reversal serves
  // both: (a, b, c) becomes (c, b, a). The new object is made before the old one is removed, so if
  // creation fails the old object and the caller's pointer stay as they were.
  if (!object)
    return E_INVALIDARG;
  VyrIQelStPartition* partition = object->GetPartition();
  if (!partition)
    return VYR_FAIL("the object has no partition");
  short n = 0;
  VyrQelStObject** fathers = object->GetFathers(n);
  // A copy is reversed and not the array GetFathers returned, because the old object has to stay
  // intact in case the creation fails.
  std::vector<VyrQelStObject*> reversed(fathers, fathers + n);
  std::reverse(reversed.begin(), reversed.end());
  VyrQelStObject* created = nullptr;
  if constexpr (std::is_same_v<Object, VyrQelStEdge>)
  {
    VyrQelStEdge* edge = nullptr;
    // The cast reads an array of base pointers as derived ones. This holds only while the fathers
    // are of that type and the base part lies at the start of the object.
    partition->CreateEdge(n, reinterpret_cast<VyrQelStNode**>(reversed.data()), edge);
    created = edge;
  }
  else
  {
    VyrQelStFace* face = nullptr;
    partition->CreateFace(n, reinterpret_cast<VyrQelStEdge**>(reversed.data()), face);
    created = face;
  }
  if (!created)
    return VYR_FAIL("the partition does not create the reversed face");
  created->Exportable(1);
  // From here on the old object must not be used. The caller's pointer is replaced through the
  // reference, but lists and arrays filled earlier still hold the old one.
  VyrQelStObject::Remove(object);
  object = static_cast<Object*>(created);
  return S_OK;
}

// Whether two faces run the same way along their common edge (inconsistent orientation).
bool SameWay(const VyrQelStObject* first, const VyrQelStObject* second, const VyrQelStObject* edge)
{
  // In a consistent mesh two faces run along their common edge in opposite ways. Triangles 1-2-3
  // and 2-1-4 agree, whereas 1-2-3 and 1-2-4 both run from 1 to 2, so one of them has to be
  // reversed.
  return first->GetOrientation(edge) == second->GetOrientation(edge);
}

void TraceFlips(int count)
{
  if (VyrQelTraceServices::_MshRef && VyrQelTraceServices::_MshRef->IsActive())
    VyrQelTraceServices::_MshRef->TraPrint("Mesh Editing: FlipElements:%d\n", count);
}

VyrQelStudioOfMesh* OfMesh(VyrIQelStudio* studio)
{
  return dynamic_cast<VyrQelStudioOfMesh*>(studio->GetImpl());
}

// The studio's edit-completion step: what the edit exported associated again with the geometry.
void CompleteEdit(VyrIQelStudio* studio)
{
  studio->UpdateAssociativity();
}

// The flips of an orientation propagated from the first element of each domain of the studio's
// elements of one dimension (bars or faces), added up in `flipped` once every domain is done. Only
// elements of the walk's own dimension start one: a face cannot be reversed as a bar, nor a bar as a
// face, and a studio without such elements has nothing to flip.
template <class Propagate>
HRESULT FlipEveryDomain(VyrIQelStudio* studio, int dimension, int& flipped, Propagate&& propagate)
{
  VyrQelStListOfObjects all;
  studio->GetAllElements(all);
  all.FilterDimension(dimension);
  int count = 0;
  int* starts = nullptr;
  // The sort yields the number of domains and, for each, the index in the list where it starts.
  // The array of starts is then owned by the unique_ptr, so a failing walk does not leak it.
  VYR_TRY(SortObjectsByDomains(studio, all, count, starts, 0, 1));
  const std::unique_ptr<int[]> release(starts);
  int total = 0;
  for (int domain = 0; domain < count; ++domain)
  {
    int inDomain = 0;
    // A walk replaces the objects it reverses, so entries of a finished domain may be stale. Only
    // the start of a domain that has not been walked yet is read here.
    VYR_TRY(propagate(all[starts[domain]], inDomain));
    total += inDomain;
  }
  flipped = total;
  return S_OK;
}

// The start of an orientation walk from an edge or a face: reversed first when asked (and counted),
// then alone on a new stack.
template <class Object>
HRESULT StartOrientationWalk(VyrIQelStudio* studio, Object*& first, unsigned char flipFirst, int& count,
                             std::unique_ptr<VyrQelStStack>& stack)
{
  // The count is reset before the checks, so it has a defined value even when the start is
  // refused.
  count = 0;
  if (!studio || !first)
    return E_INVALIDARG;
  if (flipFirst)
  {
    // The reversal has to come before the push because it replaces the object; otherwise the
    // removed one would lie on the stack. Through the reference the caller gets the new object as
    // well.
    VYR_TRY(Reverse(first));
    ++count;
  }
  VyrQelStStack* made = nullptr;
  if (FAILED(studio->CreateStack(made)) || !made)
    return E_OUTOFMEMORY;
  stack.reset(made);
  stack->PushTop(first);
  return S_OK;
}
}  // namespace

HRESULT VyrQelStMeshEditingServices::FlipEdge(VyrQelStEdge*& edge)
{
  return Reverse(edge);
}

HRESULT VyrQelStMeshEditingServices::FlipElement(VyrQelStFace*& element)
{
  return Reverse(element);
}

HRESULT VyrQelStMeshEditingServices::FlipElements(VyrIQelStudio* studio, VyrQelFEEntities* elements)
{
  if (!studio)
    return E_INVALIDARG;
  studio->OpenEdition();
  int flipped = 0;
  if (elements)
  {
    if (!IsSetOf(elements, kElements, 1))
      return E_INVALIDARG;
    VyrQelStudioOfMesh* ofMesh = OfMesh(studio);
    VyrQelStFace* face = ofMesh ? ofMesh->FindStFace(elements->GetElements()[0], 0) : nullptr;
    // One element is enough to name a region. It is reversed first and its neighbours are then
    // made to agree with it, so a consistent region turns over as a whole. An element that is not
    // found arrives as null and is refused at the start of the walk.
    VYR_TRY(PropagateOrientation(studio, face, 1, 0, flipped));
  }
  else
    VYR_TRY(FlipEveryDomain(studio, kFaceDimension, flipped, [studio](VyrQelStObject* first, int& inDomain) {
      // The walk overwrites the pointer it is given when it reverses the first face, hence a local
      // variable.
      auto* start = static_cast<VyrQelStFace*>(first);
      return PropagateOrientation(studio, start, 1, 0, inDomain);
    }));
  // The export comes first because the completion step works on what the edit has exported.
  studio->Export(1);
  CompleteEdit(studio);
  TraceFlips(flipped);
  return S_OK;
}

HRESULT VyrQelStMeshEditingServices::FlipEdges(VyrIQelStudio* studio, VyrQelFEEntities* edges)
{
  if (!studio)
    return E_INVALIDARG;
  studio->OpenEdition();
  int flipped = 0;
  if (edges)
  {
    // An empty set is refused here because entry 0 is read below.
    if (!IsSetOf(edges, kEdges, -1) || edges->GetNumberOfEntities() == 0)
      return E_INVALIDARG;
    // The element's first edge, whatever edge the set names.
    VyrQelStudioOfMesh* ofMesh = OfMesh(studio);
    VyrQelStEdge* edge = ofMesh ? ofMesh->FindStEdge(edges->GetEdges()[0].GetElement(), 0) : nullptr;
    VYR_TRY(PropagateOrientationOfEdges(studio, edge, 1, 0, flipped));
  }
  else
    VYR_TRY(FlipEveryDomain(studio, kBarDimension, flipped, [studio](VyrQelStObject* first, int& inDomain) {
      auto* start = static_cast<VyrQelStEdge*>(first);
      return PropagateOrientationOfEdges(studio, start, 1, 0, inDomain);
    }));
  studio->Export(1);
  CompleteEdit(studio);
  TraceFlips(flipped);
  return S_OK;
}

HRESULT VyrQelStMeshEditingServices::OrderNodes(VyrQelStListOfObjects& nodes)
{
  const int n = nodes.GetNumberOf();
  if (n == 0)
    return E_INVALIDARG;
  // Three nodes form the same outline in any order, so the list is left as it is.
  if (n == 3)
    return S_OK;
  if (n != 4)
    return E_INVALIDARG;
  VyrIQelConnectivity* quad = VyrQelConnectivityServices::GetConnectivity("QD4");
  VyrIQelCriterion* warp = VyrQelCriterionServices::GetCriterion("WarpAngle");
  VyrIQelCriterion* distortion = VyrQelCriterionServices::GetCriterion("Distorsion");
  if (!quad || !warp || !distortion)
    return VYR_FAIL("the quadrangle connectivity or its warp or distortion criteria are not registered");
  // The first acceptable order wins, which need not be the one with the least distortion. Corners
  // (0, 0), (1, 1), (1, 0), (0, 1) taken as listed cross over, whereas (0, 0), (1, 0), (1, 1), (0,
  // 1) go round the square.
  for (const int* order : NodeOrdering)
  {
    double coordinates[12];
    for (int i = 0; i < 4; ++i)
    {
      auto* node = static_cast<VyrQelStNode*>(nodes[order[i]]);
      if (!node)
        return VYR_FAIL("one of the four nodes is null");
      node->GetCoordinates(coordinates + 3 * i);
    }
    VyrQelGeometricalEngine engine(quad);
    const double* corners[4] = {coordinates, coordinates + 3, coordinates + 6, coordinates + 9};
    if (FAILED(engine.Init(corners)))
      return VYR_FAIL("the quadrangle's geometry cannot be set up");
    double warpAngle = 0.0;
    double distorted = 0.0;
    // An order the criteria cannot rate (a bow-tie has no normal) is not acceptable.
    if (FAILED(warp->Evaluate(engine, warpAngle)) || FAILED(distortion->Evaluate(engine, distorted)))
      continue;
    if (warpAngle <= kMaxWarpAngle && distorted <= kMaxDistortion)
    {
      // The caller's list is replaced only now, so it keeps its order when no permutation is
      // accepted.
      VyrQelStListOfObjects ordered;
      for (int i = 0; i < 4; ++i)
        ordered.Add(nodes[order[i]]);
      nodes = ordered;
      return S_OK;
    }
  }
  return VYR_FAIL("no order of the four nodes gives a valid quadrangle");
}

HRESULT VyrQelStMeshEditingServices::TestManifold(const VyrIQelConnectivity* connectivity, VyrQelStListOfObjects& nodes)
{
  if (!connectivity)
    return E_INVALIDARG;
  const int edges = connectivity->GetNumberOfEdges();
  if (edges <= 0)
    return E_UNEXPECTED;
  for (int e = 0; e < edges; ++e)
  {
    int count = 0;
    const int* positions = nullptr;
    if (FAILED(connectivity->GetEdgeNodes(e, count, positions)) || count < 2)
      continue;
    // The first and last positions are taken as the ends of the side. One with three nodes is thus
    // looked up by entries 0 and 2, without its middle node. The list must follow the node order
    // of the connectivity.
    VyrQelStObject* ends[2] = {nodes[positions[0]], nodes[positions[count - 1]]};
    if (!ends[0] || !ends[1])
      continue;
    const VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
    // A new element would be the third on this edge. S_FALSE still passes SUCCEEDED, so a caller
    // has to compare the result with S_OK.
    if (edge && edge->GetNbOfSons() > 1)
      return S_FALSE;
  }
  return S_OK;
}

HRESULT VyrQelStMeshEditingServices::OrientElement(VyrIQelStudio* studio, VyrQelStFace* element,
                                                   unsigned char acceptNonManifold)
{
  if (!studio || !element)
    return E_INVALIDARG;
  VyrQelStListOfObjects edges;
  element->GetEdges(edges);
  if (edges.GetNumberOf() == 0)
    return VYR_FAIL("the element has no edges");
  struct Neighbour
  {
    VyrQelStObject* edge;
    VyrQelStObject* face;
  };
  std::vector<Neighbour> neighbours;
  const Neighbour* reference = nullptr;
  HRESULT result = S_OK;
  for (VyrQelStObject* edge : edges)
  {
    short n = 0;
    VyrQelStObject** sons = edge->GetSons(n);
    std::vector<VyrQelStObject*> others;
    for (short i = 0; i < n; ++i)
      if (sons[i] != element)
        others.push_back(sons[i]);
    // An edge with exactly one other element gives a neighbour and a free edge gives none. With
    // acceptNonManifold, an edge with several others is passed over, since it offers no single
    // element to compare with.
    if (others.size() == 1)
      neighbours.push_back({edge, others[0]});
    else if (others.size() > 1 && !acceptNonManifold)
    {
      result = E_FAIL;
      break;
    }
  }
  if (neighbours.empty())
    return VYR_FAIL("the element has no neighbour to take its orientation from");
  // The neighbour with the lowest external tag becomes the reference, so with distinct tags the
  // choice does not depend on the order of the edges: of 12, 7 and 30 it is 7.
  for (const Neighbour& neighbour : neighbours)
    if (!reference || neighbour.face->GetExternalTag() < reference->face->GetExternalTag())
      reference = &neighbour;
  const VyrQelStObject* referenceFace = reference->face;
  const VyrQelStObject* referenceEdge = reference->edge;
  // The new element yields to the reference, not the other way round. After a reversal the local
  // pointer names the new face.
  if (SameWay(element, referenceFace, referenceEdge))
    result = FlipElement(element);
  if (FAILED(result))
    return result;
  for (const Neighbour& neighbour : neighbours)
  {
    if (neighbour.face == referenceFace)
      continue;
    // The element may have been replaced just above, so the edge is checked to belong to it still
    // before the orientations are compared.
    if (!element->IsAFather(neighbour.edge) && neighbour.edge->IsASon(element) == 0)
      continue;
    if (SameWay(element, neighbour.face, neighbour.edge))
    {
      int count = 0;
      // The element already follows the reference, so the walk starts without reversing it and
      // turns what disagrees. The walk may also replace faces stored in the neighbours, so the
      // loop has to end here.
      PropagateOrientation(studio, element, 0, 0, count);
      break;
    }
  }
  return result;
}

HRESULT VyrQelStMeshEditingServices::PropagateOrientation(VyrIQelStudio* studio, VyrQelStFace*& element,
                                                          unsigned char flipFirst, unsigned char acrossNonManifold,
                                                          int& count)
{
  std::unique_ptr<VyrQelStStack> stack;
  VYR_TRY(StartOrientationWalk(studio, element, flipFirst, count, stack));
  HRESULT result = S_OK;
  // The stack grows while it is read by index, so its size is asked for again each round, and
  // objects stay on it to mark them as visited. In a consistent strip of four faces with flipFirst
  // set, the reversed start disagrees with the second face, that one once reversed with the third,
  // and so on: the count becomes 4.
  for (int i = 0; i < stack->GetNumberOfObjects() && SUCCEEDED(result); ++i)
  {
    VyrQelStObject* taken = (*stack)[i];
    VyrQelStListOfObjects edges;
    taken->GetEdges(edges);
    for (VyrQelStObject* edge : edges)
    {
      short n = 0;
      VyrQelStObject** sons = edge->GetSons(n);
      // Three or more faces on one edge cannot all run opposite to each other, so the walk does
      // not cross such an edge unless it is told to.
      if (!acrossNonManifold && n >= 3)
        continue;
      // The sons are copied because a reversal in the loop removes one face of this edge and
      // creates another.
      std::vector<VyrQelStObject*> faces(sons, sons + n);
      for (VyrQelStFace* other : VyrTyped<VyrQelStFace>(faces))
      {
        if (other == taken || stack->IsIn(other))
          continue;
        if (SameWay(taken, other, edge) || n > 2)
        {
          result = FlipElement(other);
          if (FAILED(result))
            break;
          ++count;
        }
        // A face that already agreed is pushed too, so that the walk continues beyond it. A
        // reversed one is pushed as its new object, which FlipElement has put into the variable.
        stack->PushTop(other);
      }
      if (FAILED(result))
        break;
    }
  }
  return result;
}

HRESULT VyrQelStMeshEditingServices::PropagateOrientationOfEdges(VyrIQelStudio* studio, VyrQelStEdge*& edge,
                                                                 unsigned char flipFirst,
                                                                 unsigned char acrossBranching, int& count)
{
  std::unique_ptr<VyrQelStStack> stack;
  VYR_TRY(StartOrientationWalk(studio, edge, flipFirst, count, stack));
  HRESULT result = S_OK;
  for (int i = 0; i < stack->GetNumberOfObjects() && SUCCEEDED(result); ++i)
  {
    VyrQelStObject* taken = (*stack)[i];
    short nbNodes = 0;
    VyrQelStObject** ends = taken->GetFathers(nbNodes);
    const std::vector<VyrQelStObject*> nodes(ends, ends + nbNodes);
    // Bars are connected through their nodes, so the walk goes from each node of the bar to the
    // other bars there. It stops at a node where three or more meet unless acrossBranching is set.
    for (VyrQelStObject* node : nodes)
    {
      short n = 0;
      VyrQelStObject** sons = node->GetSons(n);
      if (!acrossBranching && n >= 3)
        continue;
      // As with the faces, a copy is needed because FlipEdge changes the sons of this node during
      // the loop.
      const std::vector<VyrQelStObject*> edges(sons, sons + n);
      for (VyrQelStEdge* other : VyrTyped<VyrQelStEdge>(edges))
      {
        if (other == taken || stack->IsIn(other))
          continue;
        if (n > 1)
        {
          // Orientations are not compared here, unlike in the walk over faces: each bar newly
          // reached is reversed. When the first was reversed too, the bars keep their directions
          // relative to one another, and a chain of three gives a count of 3.
          result = FlipEdge(other);
          if (FAILED(result))
            break;
        }
        ++count;
        stack->PushTop(other);
      }
      if (FAILED(result))
        break;
    }
  }
  return result;
}
