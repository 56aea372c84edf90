// Loops of a face partition: of its bounding edge partitions, of the boundary nodes and edges of its
// mesh, of its holes, and its nodes in layers from the boundary inward. A set of loops is one flat
// list and a start array with a closing entry equal to the list size; the caller frees the array
// with delete[].
#include "VyrQelExtIStPartition2D.h"

#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelError.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStStack.h"
#include "VyrQelStudioOfMeshServices.h"

#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr double kAngleTolerance = 1e-6;

struct StackDeleter
{
  void operator()(VyrQelStStack* stack) const { delete stack; }
};
using StackPtr = std::unique_ptr<VyrQelStStack, StackDeleter>;

// Gives null both when the studio fails and when it returns no stack, so callers test only the
// pointer.
StackPtr NewStack(VyrIQelStudio* studio)
{
  VyrQelStStack* stack = nullptr;
  if (FAILED(studio->CreateStack(stack)))
    return nullptr;
  return StackPtr(stack);
}

// The count must include the closing entry. Entries start at zero, and a failed allocation gives
// null instead of throwing, which callers turn into E_OUTOFMEMORY.
int* NewStarts(std::size_t count)
{
  return new (std::nothrow) int[count]();
}

// The other node of a two-node edge.
VyrQelStNode* OtherNode(const VyrQelStObject* edge, const VyrQelStObject* node)
{
  // The node must be an end of the edge: for a node that is not, the first end comes back.
  short n = 0;
  VyrQelStObject** nodes = edge->GetFathers(n);
  if (n < 2)
    return nullptr;
  return static_cast<VyrQelStNode*>(nodes[0] == node ? nodes[1] : nodes[0]);
}

// The first son face of an edge that the stack holds.
VyrQelStFace* FaceInStack(const VyrQelStObject* edge, const VyrQelStStack& faces)
{
  // For an edge on the boundary of the set, exactly one son face is in the stack, so the first one
  // found is the only one.
  short n = 0;
  VyrQelStObject** sons = edge->GetSons(n);
  for (short i = 0; i < n; ++i)
    if (sons[i] && faces.IsIn(sons[i]))
      return static_cast<VyrQelStFace*>(sons[i]);
  return nullptr;
}

// The normal of a face: the studio's normal of the element, or, for a face without element
// evaluator, the normal of its node polygon (Newell's formula).
void FaceNormal(VyrQelStObject* face, double normal[3])
{
  normal[0] = normal[1] = normal[2] = 0.0;
  if (!face)
    return;
  VyrMathVector computed;
  // A computed normal of zero length is as useless as a failure, so both go on to the polygon.
  if (SUCCEEDED(VyrQelStudioOfMeshServices::ComputeNormal(face, computed)) && computed.SquareNorm() > 0.0)
  {
    computed.GetCoord(normal);
    return;
  }
  VyrQelStListOfObjects nodes(10);
  face->GetComposition(nodes);
  const int n = nodes.GetNumberOf();
  for (int i = 0; i < n; ++i)
  {
    double a[3];
    double b[3];
    static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates(a);
    static_cast<VyrQelStNode*>(nodes[(i + 1) % n])->GetCoordinates(b);
    // The sum is not normalised; its length is twice the polygon's area. The unit square (0,0),
    // (1,0), (1,1), (0,1) in the plane z = 0 gives (0, 0, 2).
    normal[0] += (a[1] - b[1]) * (a[2] + b[2]);
    normal[1] += (a[2] - b[2]) * (a[0] + b[0]);
    normal[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
}

// The perimeter of a node loop: the lengths of the studio edges joining consecutive nodes.
double Perimeter(const VyrQelStListOfObjects& nodes, int begin, int end)
{
  double perimeter = 0.0;
  for (int i = begin; i < end; ++i)
  {
    // The last node is paired with the first of its own loop: for begin 4 and end 8 the pairs are
    // 4-5, 5-6, 6-7 and 7-4. A pair without a studio edge adds nothing to the length.
    VyrQelStObject* pair[2] = {nodes[i], nodes[i + 1 < end ? i + 1 : begin]};
    double direction[3];
    if (const VyrQelStEdge* edge = VyrQelStEdge::Find(2, pair, nullptr))
      perimeter += edge->Direction(direction);
  }
  return perimeter;
}

// The loop of greatest perimeter, the first on equal perimeters.
int Outer(const VyrQelStListOfObjects& nodes, int nbLoops, const int* starts)
{
  int outer = 0;
  // Starting below zero lets a loop of zero length win when it is the first. Perimeters 12, 5 and
  // 12 give loop 0, since a later loop must be strictly longer.
  double longest = -1.0;
  for (int k = 0; k < nbLoops; ++k)
  {
    const double perimeter = Perimeter(nodes, starts[k], starts[k + 1]);
    if (perimeter > longest)
    {
      longest = perimeter;
      outer = k;
    }
  }
  return outer;
}
}  // namespace

// Walks the edge fathers in order and opens a loop wherever an edge does not start at the vertex
// where the one before it ended. The list is not emptied: objects are appended, and the starts
// count from what it already holds.
HRESULT VyrQelExtIStPartition2D::ComputeBoundaryComposition(VyrQelStTypeOfObject type, VyrQelStListOfObjects& list,
                                                            int& nbLoops, int*& loopStart) const
{
  nbLoops = 0;
  auto* self = const_cast<VyrQelExtIStPartition2D*>(this);
  unsigned int count = 0;
  VyrIQelStPartition** fathers = self->GetFathers(count);
  // Each father opens at most one loop, hence one place per father and one for the closing entry.
  // The array belongs to the caller from here on, also when a later step fails.
  loopStart = NewStarts(count + 1);
  if (!loopStart)
    return E_OUTOFMEMORY;
  VyrIQelStPartition* previousEnd = nullptr;
  for (unsigned int i = 0; i < count; ++i)
  {
    VyrIQelStPartition* edge = fathers[i];
    // Vertex fathers (hard points) are not part of a loop.
    if (!edge || edge->GetDimension() != 1)
      continue;
    const int orientation = GetFatherOrientation(i);
    unsigned int nbVertices = 0;
    VyrIQelStPartition** vertices = edge->GetFathers(nbVertices);
    VyrIQelStPartition* start = nullptr;
    bool starts = false;
    if (nbVertices == 0)
    {
      // A closed edge without vertices is a loop by itself, and nothing can continue it.
      starts = true;
      previousEnd = nullptr;
    }
    else if (nbVertices == 1)
    {
      start = vertices[0];
      starts = start != previousEnd;
      previousEnd = start;
    }
    else if (nbVertices == 2)
    {
      // For edges AB, BC, CD, DA followed by EF, the first opens a loop at A and the next three
      // continue it. E differs from the last end A, so EF opens the second loop.
      start = orientation > 0 ? vertices[0] : vertices[1];
      starts = start != previousEnd;
      previousEnd = orientation > 0 ? vertices[1] : vertices[0];
    }
    else
      return E_UNEXPECTED;
    if (starts)
      loopStart[nbLoops++] = list.GetNumberOf();
    // Each edge contributes only its start vertex, because its end is the start of the next one;
    // adding both would list every corner twice.
    if (type == VyrQelStTypeNode && start)
      if (VyrQelStObject* node = start->GetFirst(VyrQelStTypeNode))
        list.Add(node);
    VyrQelStListOfObjects objects(10);
    VYR_TRY(edge->GetComposition(type, objects));
    // The composition comes in the edge's own direction and is reversed when the face uses the
    // edge backwards, so that the loop runs one way throughout.
    if (orientation <= 0)
      objects.Invert();
    for (int k = 0; k < objects.GetNumberOf(); ++k)
      list.Add(objects[k]);
  }
  loopStart[nbLoops] = list.GetNumberOf();
  return S_OK;
}

HRESULT VyrQelExtIStPartition2D::ComputeContours(VyrQelStListOfObjects& nodes, int& nbLoops, int*& loopStart)
{
  nbLoops = 0;
  loopStart = nullptr;
  if (!GetStudio())
    return E_UNEXPECTED;
  // A meshed face with fathers takes its loops from the bounding partitions, and there the nodes
  // are appended to the caller's list. Otherwise they are derived from the face elements, which
  // empties the list first.
  if (GetMeshState() == VyrQelStMeshMeshed && GetNumberOfFathers() > 0)
    return ComputeBoundaryComposition(VyrQelStTypeNode, nodes, nbLoops, loopStart);
  VyrQelStListOfObjects faces(10);
  int* domains = nullptr;
  const int nbDomains = ComputeDomains(faces, domains, 0);
  HRESULT result = E_FAIL;
  // Only a single connected domain has an unambiguous set of contours here; several domains, or
  // none, give E_FAIL.
  if (nbDomains == 1 && domains)
  {
    VyrQelStListOfObjects first(10);
    for (int i = domains[0]; i < domains[1]; ++i)
      first.Add(faces[i]);
    result = ComputeContours(this, first, nodes, nbLoops, loopStart);
  }
  delete[] domains;
  return result;
}

// Converts the edge loops around a set of faces into node loops, keeping their number and order.
// Each edge contributes the node by which the walk enters it.
HRESULT VyrQelExtIStPartition2D::ComputeContours(VyrIQelStPartition* partition, const VyrQelStListOfObjects& faces,
                                                 VyrQelStListOfObjects& nodes, int& nbLoops, int*& loopStart)
{
  nodes.Reset();
  nbLoops = 0;
  loopStart = nullptr;
  if (!partition || partition->GetDimension() != 2)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  const StackPtr stack = NewStack(studio);
  if (!stack)
    return VYR_FAIL("the studio does not create a stack");
  // The edge walk needs quick membership tests on the faces, which the stack provides and the list
  // does not.
  for (int i = 0; i < faces.GetNumberOf(); ++i)
    stack->PushTop(faces[i]);

  VyrQelStListOfObjects edges(10);
  int nbEdgeLoops = 0;
  int* edgeStarts = nullptr;
  const HRESULT walked = ComputeEdgesContour(partition, *stack, nbEdgeLoops, edges, edgeStarts);
  // Ownership is taken before the result is tested, because the walk may fail after allocating the
  // array.
  const std::unique_ptr<int[]> owned(edgeStarts);
  if (FAILED(walked))
    return walked;
  loopStart = NewStarts(static_cast<std::size_t>(nbEdgeLoops) + 1);
  if (!loopStart)
    return E_OUTOFMEMORY;
  for (int k = 0; k < nbEdgeLoops; ++k)
  {
    // The start is written before the loop is examined, so a loop that is skipped remains as an
    // empty one and the loop numbers still match.
    loopStart[nbLoops++] = nodes.GetNumberOf();
    const int begin = edgeStarts[k];
    const int end = edgeStarts[k + 1];
    if (begin >= end || !edges[begin])
      continue;
    // The loop starts at the node that its first and last edges share.
    VyrQelStObject* first = edges[begin];
    VyrQelStObject* last = edges[end - 1];
    short n = 0;
    VyrQelStObject** ends = first->GetFathers(n);
    VyrQelStObject* node = nullptr;
    // For edges BC, CA, AB the first and last share B. The steps below then add B, C and A, and
    // the loop closes without repeating B.
    for (short i = 0; i < n && !node; ++i)
      if (last && last->IsAFather(ends[i]))
        node = ends[i];
    if (!node)
      break;
    for (int i = begin; i < end; ++i)
    {
      VyrQelStObject* edge = edges[i];
      if (!edge)
        continue;
      nodes.Add(node);
      node = OtherNode(edge, node);
      if (!node)
        break;
    }
  }
  loopStart[nbLoops] = nodes.GetNumberOf();
  return S_OK;
}

// First collects the edges that bound the set of faces, then chains them into loops by following
// shared nodes. The start array may be allocated even on failure, and the caller frees it in
// either case.
HRESULT VyrQelExtIStPartition2D::ComputeEdgesContour(VyrIQelStPartition* partition, const VyrQelStStack& faces,
                                                     int& nbLoops, VyrQelStListOfObjects& edges, int*& loopStart)
{
  nbLoops = 0;
  loopStart = nullptr;
  if (!partition || partition->GetDimension() != 2)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  const StackPtr boundary = NewStack(studio);
  if (!boundary)
    return VYR_FAIL("the studio does not create a stack");

  // The edges used by one face of the set.
  for (int i = 0; i < faces.GetNumberOfObjects(); ++i)
  {
    VyrQelStObject* face = faces[i];
    if (!face)
      continue;
    short n = 0;
    VyrQelStObject** sides = face->GetFathers(n);
    for (short k = 0; k < n; ++k)
    {
      VyrQelStObject* edge = sides[k];
      if (!edge || boundary->IsIn(edge))
        continue;
      short nbSons = 0;
      VyrQelStObject** sons = edge->GetSons(nbSons);
      // Only faces of the set count, so an edge with a neighbour outside the set is still on the
      // boundary. One face means boundary and two mean interior; three or more have no defined
      // contour and are reported as an error.
      int inSet = 0;
      for (short s = 0; s < nbSons; ++s)
        if (sons[s] && faces.IsIn(sons[s]))
          ++inSet;
      if (inSet == 1)
        boundary->PushTop(edge);
      else if (inSet != 2)
      {
        auto* error = new VyrQelError("DomainMesherERR_0005", "VyrQelStudioError");
        error->SetInformationOnErrorType(2);
        error->Register(studio->GetBase());
        error->Release();
        return E_UNEXPECTED;
      }
    }
  }
  const int size = boundary->GetNumberOfObjects();
  // Each loop starts from a different boundary edge, so there are never more loops than edges.
  loopStart = NewStarts(static_cast<std::size_t>(size) + 1);
  if (!loopStart)
    return E_OUTOFMEMORY;
  const StackPtr visited = NewStack(studio);
  if (!visited)
    return VYR_FAIL("the studio does not create a stack");

  for (int i = 0; i < size; ++i)
  {
    VyrQelStObject* start = (*boundary)[i];
    if (!start || visited->IsIn(start))
      continue;
    loopStart[nbLoops++] = edges.GetNumberOf();
    const VyrQelStFace* face = FaceInStack(start, faces);
    short n = 0;
    VyrQelStObject** ends = start->GetFathers(n);
    if (n < 2)
      continue;
    // The walk leaves the first edge by the end that follows its use in the face, so the loop runs
    // in the direction of the face's orientation.
    auto* node = static_cast<VyrQelStNode*>(face && face->GetOrientation(start) >= 1 ? ends[1] : ends[0]);
    VyrQelStObject* current = start;
    // The starting edge is not marked as visited here. The walk picks it up on its return and
    // lists it last: triangle AB, BC, CA started at AB gives BC, CA, AB. The limit of twice the
    // edge count is a guard against walking on without end.
    for (int step = 0; step < 2 * size; ++step)
    {
      if (!node)
        return E_UNEXPECTED;
      short nbSons = 0;
      VyrQelStObject** sons = node->GetSons(nbSons);
      if (nbSons == 0)
        break;
      std::vector<VyrQelStObject*> candidates;
      // Keeps boundary edges not yet used, apart from the one just walked; when none remains the
      // loop is finished.
      for (short s = 0; s < nbSons; ++s)
        if (sons[s] && sons[s] != current && boundary->IsIn(sons[s]) && !visited->IsIn(sons[s]))
          candidates.push_back(sons[s]);
      if (candidates.empty())
        break;
      VyrQelStObject* next = candidates[0];
      if (candidates.size() > 1)
      {
        // Of several ways on, the one that turns least about the face normal.
        double p[3];
        double q[3];
        double normal[3];
        node->GetCoordinates(p);
        OtherNode(current, node)->GetCoordinates(q);
        // Taken from the face beside the current edge, since the normal may differ from face to
        // face around the node.
        FaceNormal(FaceInStack(current, faces), normal);
        double smallest = 0.0;
        for (std::size_t c = 0; c < candidates.size(); ++c)
        {
          double r[3];
          OtherNode(candidates[c], node)->GetCoordinates(r);
          const double angle = VyrQelMath::GetAngle(p, q, r, normal, kAngleTolerance);
          // Angles are measured at the node from the edge just walked: between 90 and 270 the edge
          // at 90 is followed. Equal angles keep the earlier candidate.
          if (c == 0 || angle < smallest)
          {
            smallest = angle;
            next = candidates[c];
          }
        }
      }
      visited->PushTop(next);
      edges.Add(next);
      node = OtherNode(next, node);
      current = next;
    }
  }
  loopStart[nbLoops] = edges.GetNumberOf();
  // An edge left out of the loops is a failure, even if the loops found are well formed.
  return edges.GetNumberOf() == size ? S_OK : E_FAIL;
}

// Works domain by domain, since each connected part of the mesh has its own outer loop. Unless all
// contours are requested, that loop is dropped, as are loops that pass twice through a node.
HRESULT VyrQelExtIStPartition2D::ComputeHoleContours(VyrIQelStPartition* partition, VyrQelStListOfObjects& nodes,
                                                     int& nbContours, int*& contourStart, unsigned char includeAll)
{
  nodes.Reset();
  nbContours = 0;
  contourStart = nullptr;
  if (!partition || partition->GetDimension() != 2)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  if (partition->GetNumberOf(VyrQelStTypeFace) == 0)
    return S_FALSE;
  VyrQelStListOfObjects faces(10);
  int* domainStarts = nullptr;
  const int nbDomains = partition->ComputeDomains(faces, domainStarts, 0);
  const std::unique_ptr<int[]> domains(domainStarts);
  if (nbDomains <= 0 || !domainStarts)
    return S_FALSE;
  // The start of every contour added. The face's own edges do not bound their number (a face of one
  // element has no edge inside it, yet a loop around it), so they are gathered before the array is
  // made.
  std::vector<int> starts;

  for (int d = 0; d < nbDomains; ++d)
  {
    VyrQelStListOfObjects domain(10);
    for (int i = domainStarts[d]; i < domainStarts[d + 1]; ++i)
      domain.Add(faces[i]);
    if (domain.GetNumberOf() == 0)
      continue;
    VyrQelStListOfObjects loops(10);
    int nbLoops = 0;
    int* loopStarts = nullptr;
    const HRESULT computed = ComputeContours(partition, domain, loops, nbLoops, loopStarts);
    const std::unique_ptr<int[]> owned(loopStarts);
    if (FAILED(computed))
      return computed;
    if (nbLoops == 0 || loops.GetNumberOf() == 0)
      continue;
    const int outer = Outer(loops, nbLoops, loopStarts);
    for (int k = 0; k < nbLoops; ++k)
    {
      if (!includeAll)
      {
        if (k == outer)
          continue;
        // A new stack per loop: a node shared by two different loops is no repetition. PushTop
        // gives 0 for a node it already holds.
        const StackPtr seen = NewStack(studio);
        if (!seen)
          return E_OUTOFMEMORY;
        bool repeated = false;
        for (int i = loopStarts[k]; i < loopStarts[k + 1] && !repeated; ++i)
          repeated = seen->PushTop(loops[i]) == 0;
        if (repeated)
          continue;
      }
      // Recorded only for loops that are kept. Two of them with 4 and 6 nodes end up as the array
      // 0, 4, 10.
      starts.push_back(nodes.GetNumberOf());
      for (int i = loopStarts[k]; i < loopStarts[k + 1]; ++i)
        nodes.Add(loops[i]);
    }
  }
  contourStart = NewStarts(starts.size() + 1);
  if (!contourStart)
    return E_OUTOFMEMORY;
  for (const int start : starts)
    contourStart[nbContours++] = start;
  contourStart[nbContours] = nodes.GetNumberOf();
  return S_OK;
}

// The table keeps insertion order, so one table holds all layers end to end and the start array
// marks where each begins. A table passed in is emptied and reused; otherwise a new one is made
// and left to the caller, as is the array.
HRESULT VyrQelExtIStPartition2D::ComputeLayerNodes(VyrQelHashPTab*& table, int*& layerStart, int& nbLayers,
                                                   unsigned char outerOnly)
{
  nbLayers = 0;
  layerStart = nullptr;
  if (table)
    table->Reset();
  if (!GetStudio())
    return E_UNEXPECTED;
  VyrQelStListOfObjects boundary(10);
  int nbLoops = 0;
  int* loopStarts = nullptr;
  const HRESULT computed = ComputeContours(boundary, nbLoops, loopStarts);
  const std::unique_ptr<int[]> starts(loopStarts);
  if (FAILED(computed))
    return computed;
  if (boundary.GetNumberOf() == 0)
    return VYR_FAIL("the face's boundary has no nodes");
  // Upper limit for the table: the own nodes plus the boundary ones. It sizes a new table and is
  // checked again at the end.
  const int total = GetNumberOf(VyrQelStTypeNode) + boundary.GetNumberOf();
  if (total == 0)
    return VYR_FAIL("the face has no nodes");
  std::vector<int> layers;
  if (!table)
    table = new VyrQelHashPTab(total, 112);

  int begin = 0;
  int end = boundary.GetNumberOf();
  // Starting from the outer loop alone makes the layers count the distance from the outside, not
  // from the nearest hole.
  if (outerOnly && nbLoops >= 2 && loopStarts)
  {
    const int outer = Outer(boundary, nbLoops, loopStarts);
    begin = loopStarts[outer];
    end = loopStarts[outer + 1];
  }
  for (int i = begin; i < end; ++i)
    if (table->FindOrAdd(boundary[i]) < 0)
      return E_OUTOFMEMORY;

  layers.push_back(0);
  while (true)
  {
    ++nbLayers;
    // Closes the current layer before its neighbours are added. With 8 boundary nodes and 3
    // interior ones, the entries become 0, 8, 11 and the layer count 2.
    layers.push_back(table->Size());
    const int from = layers[static_cast<std::size_t>(nbLayers - 1)];
    const int to = layers[static_cast<std::size_t>(nbLayers)];
    if (from == to)
      break;
    int added = 0;
    for (int i = from; i < to; ++i)
    {
      auto* node = static_cast<VyrQelStNode*>((*table)[i]);
      VyrQelStListOfObjects linked(10);
      node->GetLinkedNodes(linked);
      for (int k = 0; k < linked.GetNumberOf(); ++k)
      {
        VyrQelStObject* next = linked[k];
        // The walk never leaves the partition, so nodes of neighbouring faces do not enter the
        // layers.
        if (!next || next->GetExtPartition() != this)
          continue;
        const int found = table->FindOrAdd(next);
        if (found < 0)
          return E_OUTOFMEMORY;
        // Nodes already in the table add nothing to the sum, so a zero sum after a whole layer
        // means the interior is exhausted.
        added += found;
      }
    }
    if (added == 0)
      break;
  }
  layerStart = NewStarts(layers.size());
  if (!layerStart)
    return E_OUTOFMEMORY;
  for (std::size_t i = 0; i < layers.size(); ++i)
    layerStart[i] = layers[i];
  return table->Size() <= total ? S_OK : E_FAIL;
}
