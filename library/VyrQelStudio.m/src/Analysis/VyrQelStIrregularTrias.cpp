// How irregular the triangles of a quadrangle-dominant mesh are: a triangle is irregular when it
// touches the boundary of the surface or other triangles. The node tests serve the swap operator
// and the debugging tools.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMeshEditingServices.h"
#include "VyrQelStMesherType.h"
#include "VyrQelStNode.h"
#include "VyrQelStTools.h"

namespace
{
// Bits of the type result of the single-face VyrQelStTriasRegularity, combined with |=, so a
// triangle can carry boundary and neighbour bits together: 5 means an edge of its own on a
// boundary plus an edge shared with another triangle. The last two bits exclude each other,
// because one conditional picks between them. They leave the function as a plain int, so
// renumbering them changes what callers receive.
enum TriangleIrregularity : int
{
  OwnBoundaryEdge = 1,        // an edge of the triangle lies on an edge partition
  NodeOnBoundary = 2,         // a node has boundary edges, none of them the triangle's
  SharedWithATriangle = 4,    // several nodes see other triangles and an edge is shared by two
  NearOtherTriangles = 8,     // the other cases of nodes seeing other triangles
};

// Fathers are the entities of lower dimension and sons those of higher dimension: a face has its
// edges as fathers, a node has its edges as sons, and an edge has its faces as sons.
bool IsTriangle(const VyrQelStObject* face) { return face->GetDimension() == 2 && face->GetNbOfFathers() == 3; }

bool IsBoundaryEdge(const VyrQelStObject* edge)
{
  const VyrIQelStPartition* partition = edge->GetPartition();
  return partition && partition->GetDimension() == 1;
}

// Stricter than IsBoundaryEdge: the edge partition must also have exactly one son, so an edge
// partition between two faces of the surface does not count.
bool IsFreeBoundaryEdge(const VyrQelStObject* edge)
{
  const VyrIQelStPartition* partition = edge->GetPartition();
  return partition && partition->GetDimension() == 1 && partition->GetNumberOfSons() == 1;
}

// The result includes the triangle the caller came from, which is why callers subtract one to get
// the others. scratch is emptied here, so one list can serve a whole loop of nodes.
int TrianglesAround(VyrQelStObject* node, VyrQelStListOfObjects& scratch)
{
  scratch.Reset();
  node->GetAllElements(scratch);
  int count = 0;
  for (VyrQelStObject* element : scratch)
    if (IsTriangle(element))
      ++count;
  return count;
}

// Whether one of the node's edges lies on a boundary: any edge partition, or only a free one.
bool OnBoundary(const VyrQelStObject* node, bool anyBoundary)
{
  short n = 0;
  VyrQelStObject** edges = node->GetSons(n);
  for (int i = 0; edges && i < n; ++i)
    if (anyBoundary ? IsBoundaryEdge(edges[i]) : IsFreeBoundaryEdge(edges[i]))
      return true;
  return false;
}

int TrianglesOnEdge(const VyrQelStObject* edge)
{
  int count = 0;
  short n = 0;
  VyrQelStObject** faces = edge->GetSons(n);
  for (int i = 0; faces && i < n; ++i)
    if (IsTriangle(faces[i]))
      ++count;
  return count;
}
}  // namespace

// count adds up over the three nodes: 1 for a node on a boundary, plus the other triangles at each
// node. A triangle with one boundary edge and no triangle neighbours gets count 2, from the two
// ends of that edge, and type 1. A face that is not a triangle succeeds with zeros and an empty
// list.
HRESULT VyrQelStTriasRegularity(VyrQelStFace* face, int& count, int& type, VyrQelStListOfObjects& objects)
{
  count = 0;
  type = 0;
  objects.Reset();
  if (!face)
    return E_INVALIDARG;
  if (!IsTriangle(face))
    return S_OK;

  short nbEdges = 0;
  VyrQelStObject** edges = face->GetFathers(nbEdges);
  for (int i = 0; edges && i < nbEdges; ++i)
    if (IsBoundaryEdge(edges[i]))
    {
      type |= OwnBoundaryEdge;
      objects.Add(edges[i]);
    }

  VyrQelStListOfObjects nodes(3);
  VYR_TRY(face->GetComposition(nodes));
  VyrQelStListOfObjects scratch(10);
  int nodesSeeingTriangles = 0;
  for (VyrQelStObject* node : nodes)
  {
    short n = 0;
    VyrQelStObject** around = node->GetSons(n);
    bool boundary = false;
    // Separates a node whose boundary edge belongs to this triangle, already reported through that
    // edge, from one that merely touches the boundary and needs NodeOnBoundary. Both kinds raise
    // count.
    bool ownBoundary = false;
    for (int i = 0; around && i < n; ++i)
      if (IsBoundaryEdge(around[i]))
      {
        boundary = true;
        ownBoundary = ownBoundary || face->IsAFather(around[i]);
      }
    if (boundary)
    {
      ++count;
      if (!ownBoundary)
      {
        type |= NodeOnBoundary;
        objects.Add(node);
      }
    }
    const int triangles = TrianglesAround(node, scratch);
    // One triangle at the node is the face itself, so irregularity starts at two. With three
    // triangles the node adds 2 to count.
    if (triangles >= 2)
    {
      count += triangles - 1;
      ++nodesSeeingTriangles;
      objects.Add(node);
    }
  }

  if (nodesSeeingTriangles > 0)
  {
    bool shared = false;
    // Two interior triangles with a common edge see each other from both of its nodes: count is 2,
    // and objects receives the two nodes and then the edge. Triangles that meet at one node only
    // leave shared false.
    for (int i = 0; edges && i < nbEdges; ++i)
      if (TrianglesOnEdge(edges[i]) == 2)
      {
        shared = true;
        if (nodesSeeingTriangles >= 2)
          objects.Add(edges[i]);
      }
    // The conditional binds more loosely than &&, so the whole test selects one of the two bits,
    // which is then merged with the boundary bits set above.
    type |= nodesSeeingTriangles >= 2 && shared ? SharedWithATriangle : NearOtherTriangles;
  }
  return S_OK;
}

// Collects the triangles whose count is not zero. Their type and objects are dropped; objects is
// only a work list that each call empties.
HRESULT VyrQelStTriasRegularity(VyrIQelStPartition* partition, VyrQelStListOfObjects& faces)
{
  if (!partition)
    return E_INVALIDARG;
  faces.Reset();
  VyrQelStListOfObjects objects(10);
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    int count = 0;
    int type = 0;
    VyrQelStTriasRegularity(static_cast<VyrQelStFace*>(face), count, type, objects);
    if (count != 0)
      faces.Add(face);
  }
  return S_OK;
}

// Here count is the number of irregular triangles, not the sum of their irregularities: triangles
// with counts 2 and 5 give 2.
HRESULT VyrQelStTriasRegularity(VyrIQelStudio* studio, int& count)
{
  count = 0;
  if (!studio)
    return E_INVALIDARG;
  VyrQelStListOfObjects objects(10);
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      int irregularity = 0;
      int type = 0;
      VyrQelStTriasRegularity(static_cast<VyrQelStFace*>(face), irregularity, type, objects);
      if (irregularity != 0)
        ++count;
    }
  return S_OK;
}

HRESULT VyrQelStIsIrregularTypeCD(VyrQelStNode* node, int& count, unsigned char anyBoundary)
{
  count = 0;
  if (!node)
    return E_INVALIDARG;
  count = OnBoundary(node, anyBoundary != 0) ? 1 : 0;
  return S_OK;
}

// Adds to count without resetting it, so the caller must initialise it and can sum over several
// nodes. A null node succeeds and leaves the sum alone. With allTriangles 0, a count of 2 on entry
// and a boundary node with three triangles give 2 + 2 + 1 = 5.
HRESULT VyrQelStIsOnIrregularTriangle(VyrQelStNode* node, int& count, unsigned char allTriangles,
                                      unsigned char anyBoundary)
{
  if (!node)
    return S_OK;
  VyrQelStListOfObjects scratch(10);
  const int triangles = TrianglesAround(node, scratch);
  if (allTriangles)
    count += triangles;
  else if (triangles >= 2)
    count += triangles - 1;
  if (OnBoundary(node, anyBoundary != 0))
    ++count;
  return S_OK;
}

// Unlike VyrQelStIsOnIrregularTriangle, this overwrites count and ignores boundaries. With
// allTriangles set, a single triangle already counts as 1; otherwise it gives 0.
HRESULT VyrQelStIsOverconnectedTria(VyrQelStNode* node, int& count, unsigned char allTriangles)
{
  count = 0;
  if (!node)
    return E_INVALIDARG;
  VyrQelStListOfObjects scratch(10);
  const int triangles = TrianglesAround(node, scratch);
  if (allTriangles)
    count = triangles;
  else if (triangles >= 2)
    count = triangles - 1;
  return S_OK;
}

HRESULT VyrQelStRemeshAroundTrias(VyrIQelStPartition* partition, int& remeshed)
{
  remeshed = 0;
  if (!partition)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition has no studio");
  // In editing mode nothing is remeshed and the call still succeeds, with remeshed at 0.
  if (studio->GetEditingMode())
    return S_OK;
  VyrQelStListOfObjects faces(20);
  VYR_TRY(partition->GetComposition(VyrQelStTypeFace, faces));
  VyrQelStListOfObjects patches(20);
  // The last argument asks for whole patches, quadrangles included, instead of bare triangles,
  // since the mesher needs a region it can refill.
  VYR_TRY(VyrQelStFindTrias(studio, faces, patches, 1));
  if (patches.GetNumberOf() == 0)
    return S_OK;
  // The quadrangle-only front mesher remeshes the patches.
  VyrQelStMesherType type = VyrQelStMesherTypeQuadOnly;
  VYR_TRY(VyrQelStMeshEditingServices::RemeshElements(studio, patches, studio->GetMeshSize(), &type, remeshed));
  return S_OK;
}
