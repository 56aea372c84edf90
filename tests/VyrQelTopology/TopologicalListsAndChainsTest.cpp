// Lists of topological objects and chains of edges on the edges of a box: duplicates, unions and
// list kinds, and edges ordered in walking order.

#include "VyrBody.h"
#include "VyrEdge.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdgePropagator.h"
#include "VyrQelTopEdgeTopo.h"
#include "VyrQelTopGraph.h"
#include "VyrQelTopGraphArc.h"
#include "VyrQelTopGraphNode.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopVertexTopo.h"
#include "VyrTestBodies.h"
#include "VyrTyped.h"
#include "VyrVertex.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace
{
// The vertices and edges of a box in a manager of their own.
class BoxEdges
{
public:
  // Builds one topological edge for each edge cell of the box. Vertices come from Vertex(), which
  // hands back the same object for the same modeller vertex, so the edges that meet at a corner
  // share one VyrQelTopVertex. The walks and graph searches below compare vertices by address and
  // would find no connections without this sharing.
  BoxEdges() : _box(VyrTestBodies::Box())
  {
    // Cells are numbered from 1, hence the inclusive upper bound. The first argument, 1, is the
    // dimension: edges here, while EdgesOfFace asks for dimension 2.
    for (int e = 1; e <= _box->GetNumberOfCells(1); ++e)
    {
      auto* cadEdge = static_cast<VyrEdge*>(_box->GetCell(1, e));
      VyrQelTopVertex* ends[2] = {Vertex(cadEdge->GetVertex(0)), Vertex(cadEdge->GetVertex(1))};
      double a[3];
      double b[3];
      cadEdge->GetVertex(0)->GetPoint(a);
      cadEdge->GetVertex(1)->GetPoint(b);
      // The curve takes its points packed as floats, x, y, z in turn. Two points describe a
      // straight side exactly, so a side from (0, 0, 0) to (0, 0, 30) has a tessellated length of
      // 30, which the shortest-path test relies on.
      const float xyz[6] = {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]),
                            static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2])};
      auto* curve = new VyrQelTessCurve(2, xyz, 1, cadEdge);
      _edges[cadEdge] = _manager->CreateEdgeTopo(curve, ends[0], ends[1]);
      // Gives up the reference held since the new above. The edge made from the curve goes on
      // being used after this point, but this constructor no longer needs the curve itself.
      curve->Release();
    }
  }
  ~BoxEdges()
  {
    // Remove() has to come before Release(), since the manager must not be used once this
    // reference is given up. The members, _box among them, are destroyed after this body has run,
    // so the modeller's cells outlast the manager's clean-up.
    _manager->Remove();
    _manager->Release();
  }
  // A copy would hold the same _manager pointer, and both destructors would then remove and
  // release it.
  BoxEdges(const BoxEdges&) = delete;
  BoxEdges& operator=(const BoxEdges&) = delete;

  // The edges that bound face `index` of the box (1-based), in the modeller's order.
  std::vector<VyrQelTopEdge*> EdgesOfFace(int index) const
  {
    VyrListPtrVyrCell cells;
    _box->GetCell(2, index)->GetBorderCells(1, cells);
    std::vector<VyrQelTopEdge*> edges;
    // The list of cells counts from 1 while the returned vector counts from 0. The lookup uses
    // at(), so a border cell that the constructor did not register throws instead of adding a null
    // edge to the map.
    for (int i = 1; i <= cells.Size(); ++i)
      edges.push_back(_edges.at(cells[i]));
    return edges;
  }
  // Finds the edges by scanning the whole map, which is ordered by the addresses of the modeller's
  // cells. The order of the result can therefore differ from run to run, and callers should depend
  // on its contents or size alone. A corner of the box gives three edges.
  std::vector<VyrQelTopEdge*> EdgesAt(VyrQelTopVertex* vertex) const
  {
    std::vector<VyrQelTopEdge*> found;
    for (const auto& [cad, edge] : _edges)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (start == vertex || end == vertex)
        found.push_back(edge);
    }
    return found;
  }
  // Returns the vertex whose modeller cell has the lowest address, so which corner it is may
  // change between runs. Use it only where one corner serves as well as another. The map must not
  // be empty.
  VyrQelTopVertex* AnyVertex() const { return _vertices.begin()->second; }
  // The vertex at a corner of the box, null when none is there.
  VyrQelTopVertex* VertexAt(double x, double y, double z) const
  {
    for (const auto& [cad, vertex] : _vertices)
    {
      double xyz[3];
      vertex->GetCurrentCoor(xyz);
      // Compares the summed coordinate differences with a small tolerance instead of testing for
      // equality. The corners are at least 10 apart, so no two of them can match the same point.
      if (std::fabs(xyz[0] - x) + std::fabs(xyz[1] - y) + std::fabs(xyz[2] - z) < 1e-6)
        return vertex;
    }
    return nullptr;
  }
  // Appends in the map's address order, so tests should not count on an edge standing at a
  // particular index.
  VyrQelListOfTopologicalObject AllEdges() const
  {
    VyrQelListOfTopologicalObject edges;
    for (const auto& [cad, edge] : _edges)
      edges.Append(edge);
    return edges;
  }
  // Hands out a modifiable manager from a const box, because only the pointer is a const member
  // here, not the manager it points to. That lets tests declare the box const and still lock work
  // values.
  VyrQelTopManager& Manager() const { return *_manager; }

private:
  // Looks the vertex up before creating it: each corner is reached from three edges but must be
  // made once. The key is the modeller vertex's address, so identity decides and not position.
  VyrQelTopVertex* Vertex(VyrVertex* cadVertex)
  {
    auto found = _vertices.find(cadVertex);
    if (found != _vertices.end())
      return found->second;
    double xyz[3];
    cadVertex->GetPoint(xyz);
    return _vertices[cadVertex] = _manager->CreateVertexTopo(cadVertex, xyz);
  }

  // Initialised first and destroyed last, since members are torn down in reverse order of
  // declaration. The maps below hold plain pointers and free nothing themselves.
  VyrBody_var _box;
  VyrQelTopManager* _manager = new VyrQelTopManager();
  std::map<const void*, VyrQelTopVertex*> _vertices;
  std::map<const void*, VyrQelTopEdge*> _edges;
};

VyrQelListOfTopologicalObject ListOf(const std::vector<VyrQelTopEdge*>& edges)
{
  VyrQelListOfTopologicalObject list;
  for (VyrQelTopEdge* edge : edges)
    list.Append(edge);
  return list;
}
}  // namespace

TEST(ListOfTopologicalObject, RemovesDuplicatesAndUnitesThroughTheWorkValues)
{
  const BoxEdges box;
  const std::vector<VyrQelTopEdge*> face = box.EdgesOfFace(1);
  ASSERT_EQ(face.size(), 4u);
  VyrQelTopologicalObject* o1 = face[0];
  VyrQelTopologicalObject* o2 = face[1];
  VyrQelTopologicalObject* o3 = face[2];

  VyrQelListOfTopologicalObject list;
  // Six entries go in: a null, and both o1 and o2 twice. What must remain is o1, o2, o3, in the
  // order of their first appearance and without the null.
  for (VyrQelTopologicalObject* object : {o1, static_cast<VyrQelTopologicalObject*>(nullptr), o2, o1, o3, o2})
    list.Append(object);
  EXPECT_EQ(list.RemoveDuplicate(), 3);
  ASSERT_EQ(list.Size(), 3);
  EXPECT_EQ(list.GetAt(0), o1);
  EXPECT_EQ(list.GetAt(1), o2);
  EXPECT_EQ(list.GetAt(2), o3);
  EXPECT_EQ(list.GetTopologyListType(), VyrQelListOfTopologicalObject::Edges);

  // While an algorithm holds the edges' work values, they are left alone.
  o1->SetWorkAsInt(77);
  box.Manager().LockTopObjectWork(VyrQelTopologicalDimension::Edge);
  VyrQelListOfTopologicalObject locked;
  for (VyrQelTopologicalObject* object : {o1, static_cast<VyrQelTopologicalObject*>(nullptr), o2, o1})
    locked.Append(object);
  EXPECT_EQ(locked.RemoveDuplicate(), 2);
  EXPECT_EQ(o1->GetWorkAsInt(), 77);
  // Pairs with the lock above, so that the unions below run with the edges' work values available
  // again.
  box.Manager().UnlockTopObjectWork(VyrQelTopologicalDimension::Edge);

  // Runs Union on fresh lists and returns a plain vector, so that contents and order can be
  // compared in one expectation. The flag common is passed by reference and is read in the
  // statement after each call.
  const auto unite = [](std::vector<VyrQelTopologicalObject*> a, std::vector<VyrQelTopologicalObject*> b,
                        unsigned char exclusive, unsigned char& common) {
    VyrQelListOfTopologicalObject first;
    VyrQelListOfTopologicalObject second;
    for (VyrQelTopologicalObject* object : a)
      first.Append(object);
    for (VyrQelTopologicalObject* object : b)
      second.Append(object);
    VyrQelListOfTopologicalObject result;
    first.Union(second, exclusive, common, result);
    return std::vector<VyrQelTopologicalObject*>(result.begin(), result.end());
  };
  // Starts at 9, a value that is neither of the expected answers, so the first check also proves
  // that Union writes the flag.
  unsigned char common = 9;
  EXPECT_EQ(unite({o1, o2}, {o2, o3}, 0, common), (std::vector<VyrQelTopologicalObject*>{o1, o2, o3}));
  EXPECT_EQ(common, 1);
  // With exclusive set, an object found in both lists is left out altogether: {o1, o2} and {o2,
  // o3} give {o1, o3}. The flag still reports that something was shared.
  EXPECT_EQ(unite({o1, o2}, {o2, o3}, 1, common), (std::vector<VyrQelTopologicalObject*>{o1, o3}));
  EXPECT_EQ(common, 1);
  EXPECT_EQ(unite({o1}, {o3}, 0, common), (std::vector<VyrQelTopologicalObject*>{o1, o3}));
  EXPECT_EQ(common, 0);
  // A repeat inside one list counts as common too. o1 stands twice in the first list and not at
  // all in the second, yet the exclusive union drops it and sets the flag, leaving o2 alone.
  EXPECT_EQ(unite({o1, o1}, {o2}, 1, common), (std::vector<VyrQelTopologicalObject*>{o2}));
  EXPECT_EQ(common, 1);

  VyrQelListOfTopologicalObject mixed;
  mixed.Append(box.AnyVertex());
  mixed.Append(o1);
  EXPECT_EQ(mixed.GetTopologyListType(), VyrQelListOfTopologicalObject::Mixed);
  VyrQelListOfTopologicalObject nullFirst;
  // Calls the base class's Append by its qualified name to place a real null at the front,
  // bypassing the list's own Append. A null entry followed by an edge is classed as Mixed, not as
  // Edges.
  nullFirst.VyrQelArrayOfPtr::Append(nullptr);
  nullFirst.Append(o1);
  EXPECT_EQ(nullFirst.GetTopologyListType(), VyrQelListOfTopologicalObject::Mixed);
  EXPECT_EQ(VyrQelListOfTopologicalObject().GetTopologyListType(), VyrQelListOfTopologicalObject::Undefined);

  VyrQelMapOfTopologicalObject map;
  ASSERT_EQ(map.Add(o1, 1.5), S_OK);
  VyrQelListOfTopologicalObject keys(1);
  keys.Append(o1);
  // The list already holds the map's one key, so the size must stay at 1: appending the keys does
  // not repeat an object that is present.
  map.AppendInListOfTopologicalObjects(keys);
  EXPECT_EQ(keys.Size(), 1);
}

TEST(OrderEdges, WalksAFaceLoopAndAnOpenChainAndRefusesWhatDoesNotChain)
{
  const BoxEdges box;
  std::vector<VyrQelTopEdge*> face = box.EdgesOfFace(2);
  ASSERT_EQ(face.size(), 4u);
  // After the swap face[0] and face[1] are opposite sides, and face[2] is the side that joins
  // them. The cases below depend on this arrangement.
  std::swap(face[1], face[2]);  // not in walking order
  VyrQelListOfTopologicalObject loop = ListOf(face);
  int* orientations = nullptr;
  short closed = 0;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  // OrderEdges rearranges the list in place and allocates one orientation per edge, which the
  // caller frees with delete[]. Null for the first edge and first vertex leaves the choice of
  // start to the function.
  ASSERT_EQ(VyrQelTopManagerAlgorithmsServices::OrderEdges(nullptr, nullptr, loop, orientations, closed,
                                                           start, end),
            S_OK);
  EXPECT_EQ(closed, 1);
  ASSERT_EQ(loop.Size(), 4);
  EXPECT_EQ(start, end);
  // Each edge of the walk starts where the one before it ended.
  VyrQelTopVertex* at = start;
  for (int i = 0; i < 4; ++i)
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    static_cast<VyrQelTopEdge*>(loop.GetAt(i))->GetCurrentVertices(a, b);
    // Orientation 1 means the edge is walked from its first vertex to its second, and any other
    // value the reverse. The vertex entered must be the one the previous edge left by, and the
    // vertex at the far end becomes the next one to match.
    EXPECT_EQ(orientations[i] == 1 ? a : b, at) << i;
    at = orientations[i] == 1 ? b : a;
  }
  // Closes the loop: after the fourth edge the walk has to be back where it began.
  EXPECT_EQ(at, start);
  delete[] orientations;

  // An open chain of three edges of that face.
  VyrQelListOfTopologicalObject open = ListOf({face[0], face[1], face[2]});
  ASSERT_EQ(VyrQelTopManagerAlgorithmsServices::OrderEdges(nullptr, nullptr, open, orientations, closed,
                                                           start, end),
            S_OK);
  EXPECT_EQ(closed, 0);
  EXPECT_NE(start, end);
  ASSERT_TRUE(start && end);
  delete[] orientations;

  // The same chain from its end edge face[1] (the face's third side): the walk starts at the end
  // that no other edge of the chain touches and takes all three edges.
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  face[1]->GetCurrentVertices(a, b);
  VyrQelTopVertex* middleStart = nullptr;
  VyrQelTopVertex* middleEnd = nullptr;
  face[2]->GetCurrentVertices(middleStart, middleEnd);
  // If the first vertex of face[1] also belongs to the middle edge, the second one is the free
  // end, otherwise the first is. The expected orientation follows from it: 1 when the free end is
  // the edge's first vertex, -1 when it is the second.
  VyrQelTopVertex* freeEnd = (a == middleStart || a == middleEnd) ? b : a;
  VyrQelListOfTopologicalObject fromEnd = ListOf({face[0], face[2], face[1]});
  ASSERT_EQ(VyrQelTopManagerAlgorithmsServices::OrderEdges(face[1], nullptr, fromEnd, orientations, closed,
                                                           start, end),
            S_OK);
  ASSERT_EQ(fromEnd.Size(), 3);
  EXPECT_EQ(fromEnd.GetAt(0), face[1]);
  EXPECT_EQ(fromEnd.GetAt(1), face[2]);
  EXPECT_EQ(fromEnd.GetAt(2), face[0]);
  EXPECT_EQ(start, freeEnd);
  EXPECT_EQ(orientations[0], freeEnd == a ? 1 : -1);
  EXPECT_EQ(closed, 0);
  delete[] orientations;

  // Two opposite sides of the face: four free ends make no chain.
  VyrQelListOfTopologicalObject apart = ListOf({face[0], face[1]});
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::OrderEdges(nullptr, nullptr, apart, orientations, closed,
                                                           start, end),
            E_FAIL);
  // The pointer still holds the address freed after the previous call, so a null here shows that a
  // failing call resets it. There is nothing to delete on this path.
  EXPECT_EQ(orientations, nullptr);

  // Three edges at one corner of the box do not make a chain.
  VyrQelListOfTopologicalObject corner = ListOf(box.EdgesAt(box.AnyVertex()));
  ASSERT_EQ(corner.Size(), 3);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::OrderEdges(nullptr, nullptr, corner, orientations, closed,
                                                           start, end),
            E_FAIL);
  EXPECT_EQ(orientations, nullptr);

  VyrQelListOfTopologicalObject empty;
  // An empty list gives S_FALSE, which the SUCCEEDED macro accepts. A caller that needs an actual
  // walk has to tell it apart from S_OK.
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::OrderEdges(nullptr, nullptr, empty, orientations, closed,
                                                           start, end),
            S_FALSE);

  VyrQelListOfTopologicalObject single = ListOf({face[0]});
  ASSERT_EQ(VyrQelTopManagerAlgorithmsServices::OrderEdges(nullptr, nullptr, single, orientations, closed,
                                                           start, end),
            S_OK);
  // A lone edge is walked in its own direction, and since its two vertices differ it does not
  // count as closed.
  EXPECT_EQ(orientations[0], 1);
  EXPECT_EQ(closed, 0);
  delete[] orientations;
}

// A walk round a face of the box may be made to start at a given vertex, and along a given edge
// from it; a vertex or an edge that does not fit the list is refused.
TEST(OrderEdges, StartsAtTheGivenVertexAndAlongTheGivenEdge)
{
  const BoxEdges box;
  const std::vector<VyrQelTopEdge*> face = box.EdgesOfFace(2);
  ASSERT_EQ(face.size(), 4u);
  // A corner of the face and its two edges there, in list order.
  VyrQelTopVertex* corner = nullptr;
  VyrQelTopVertex* other = nullptr;
  // Only the first vertex matters here. The second argument is there because the call returns both
  // ends.
  face[2]->GetCurrentVertices(corner, other);
  std::vector<VyrQelTopEdge*> atCorner;
  for (VyrQelTopEdge* edge : face)
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    if (a == corner || b == corner)
      atCorner.push_back(edge);
  }
  ASSERT_EQ(atCorner.size(), 2u);
  VyrQelTopEdge* offFace = nullptr;
  // Three edges meet at the corner and two of them bound the face, so exactly one is left to find.
  for (VyrQelTopEdge* edge : box.EdgesAt(corner))
    if (std::find(face.begin(), face.end(), edge) == face.end())
      offFace = edge;
  // An edge of the face that does not touch the corner.
  VyrQelTopEdge* away = nullptr;
  // Two of the four sides miss the corner, and the loop keeps the later one. Either would do for
  // the refusal case.
  for (VyrQelTopEdge* edge : face)
    if (std::find(atCorner.begin(), atCorner.end(), edge) == atCorner.end())
      away = edge;
  // A corner of the box off the face.
  const auto onFace = [&face](const VyrQelTopVertex* vertex) {
    return std::any_of(face.begin(), face.end(), [vertex](const VyrQelTopEdge* edge) {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      edge->GetCurrentVertices(a, b);
      return a == vertex || b == vertex;
    });
  };
  VyrQelTopVertex* offCorner = nullptr;
  const VyrQelListOfTopologicalObject all = box.AllEdges();
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(all))
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    // Four corners of the box lie off the face. The last one met is kept, and which one that is
    // does not matter, since no edge of the face touches any of them.
    for (VyrQelTopVertex* vertex : {a, b})
      if (!onFace(vertex))
        offCorner = vertex;
  }
  ASSERT_TRUE(offFace && away && offCorner);

  struct Case
  {
    const char* name;
    VyrQelTopEdge* firstEdge;
    VyrQelTopVertex* firstVertex;
    HRESULT result;
    VyrQelTopEdge* walkedFirst;  // the first edge of the walk
  };
  // The first two cases start at the same corner but set off along different edges, so the given
  // edge, not just the list order, must decide the direction. Each of the other three breaks one
  // condition: the edge touches the vertex, the edge is listed, the vertex lies on a listed edge.
  const Case cases[] = {
      {"from the vertex, along its first listed edge", nullptr, corner, S_OK, atCorner[0]},
      {"from the vertex along the edge given", atCorner[1], corner, S_OK, atCorner[1]},
      {"an edge that misses the vertex", away, corner, E_FAIL, nullptr},
      {"an edge not in the list", offFace, corner, E_FAIL, nullptr},
      {"a vertex no edge touches", nullptr, offCorner, E_FAIL, nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Rebuilt for every case, because a successful call reorders the list and would change what
    // "first listed edge" means for the next one.
    VyrQelListOfTopologicalObject loop = ListOf(face);
    int* orientations = nullptr;
    short closed = 0;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    ASSERT_EQ(VyrQelTopManagerAlgorithmsServices::OrderEdges(c.firstEdge, c.firstVertex, loop, orientations, closed,
                                                             start, end),
              c.result);
    if (FAILED(c.result))
    {
      EXPECT_EQ(orientations, nullptr);
      // Failing cases have no walk to inspect and no array to free, and their walkedFirst is null,
      // so the checks below must not be reached.
      continue;
    }
    ASSERT_EQ(loop.Size(), 4);
    EXPECT_EQ(loop.GetAt(0), c.walkedFirst);
    EXPECT_EQ(start, corner);
    // A walk round the whole face comes back to the corner it was told to start from, so both ends
    // are the same vertex.
    EXPECT_EQ(end, corner);
    EXPECT_EQ(closed, 1);
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    c.walkedFirst->GetCurrentVertices(a, b);
    EXPECT_EQ(orientations[0], a == corner ? 1 : -1);
    delete[] orientations;
  }

  // A single null edge is refused, with the orientations already made for the caller to free.
  VyrQelListOfTopologicalObject single;
  single.VyrQelArrayOfPtr::Append(nullptr);
  int* orientations = nullptr;
  short closed = 0;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::OrderEdges(nullptr, nullptr, single, orientations, closed, start,
                                                           end),
            E_FAIL);
  EXPECT_NE(orientations, nullptr);
  delete[] orientations;
}

TEST(TopologicalGraph, FindsTheShortestWalkAlongTheEdgesOfABox)
{
  const BoxEdges box;  // [0, 10] x [0, 20] x [0, 30]
  VyrQelListOfTopologicalObject edges = box.AllEdges();
  VyrQelTopGraph graph;
  ASSERT_EQ(graph.Build(&edges), S_OK);
  VyrQelTopVertex* origin = box.VertexAt(0, 0, 0);
  VyrQelTopVertex* far = box.VertexAt(10, 20, 30);
  VyrQelTopVertex* along = box.VertexAt(0, 0, 30);
  ASSERT_TRUE(origin && far && along);

  VyrQelListOfTopologicalObject path;
  ASSERT_EQ(graph.ComputeShortestPath(origin, far, &path), S_OK);
  // Opposite corners are joined by one side in each direction, 10 + 20 + 30 = 60. Six different
  // routes have that length, so the test checks the number of edges and the total, not which edges
  // were picked.
  ASSERT_EQ(path.Size(), 3);
  double length = 0.0;
  for (VyrQelTopologicalObject* edge : path)
    length += static_cast<VyrQelTopEdge*>(edge)->GetLengthOnTess();
  EXPECT_NEAR(length, 60.0, 1e-6);
  // The path runs from the first vertex.
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  static_cast<VyrQelTopEdge*>(path.GetAt(0))->GetCurrentVertices(a, b);
  EXPECT_TRUE(a == origin || b == origin);

  // The same list is reused while it still holds three edges. A size of 1 afterwards shows that
  // the old path is replaced and not extended.
  ASSERT_EQ(graph.ComputeShortestPath(origin, along, &path), S_OK);
  ASSERT_EQ(path.Size(), 1);
  EXPECT_NEAR(static_cast<VyrQelTopEdge*>(path.GetAt(0))->GetLengthOnTess(), 30.0, 1e-6);
  EXPECT_EQ(graph.ComputeShortestPath(origin, origin, &path), E_INVALIDARG);

  // On one face only, the far corner is not in the graph and a corner off it cannot be reached.
  VyrQelListOfTopologicalObject bottom;
  for (VyrQelTopologicalObject* object : edges)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    static_cast<VyrQelTopEdge*>(object)->GetCurrentVertices(start, end);
    double p[3];
    double q[3];
    start->GetCurrentCoor(p);
    end->GetCurrentCoor(q);
    // Both ends must lie at z = 0. Testing one end alone would also let in the four upright edges.
    if (p[2] < 1e-6 && q[2] < 1e-6)
      bottom.Append(object);
  }
  ASSERT_EQ(bottom.Size(), 4);
  VyrQelTopGraph face;
  ASSERT_EQ(face.Build(&bottom), S_OK);
  // A vertex that the graph was not built with is a failure, whether it is the target or the
  // start, and the path is left empty.
  EXPECT_EQ(face.ComputeShortestPath(origin, far, &path), E_FAIL);
  EXPECT_EQ(path.Size(), 0);
  EXPECT_EQ(face.ComputeShortestPath(far, origin, &path), E_FAIL);

  // The bottom face, one of its edges listed twice, and an edge of the top face apart from it: the
  // repeated edge is taken once, and a corner of the top edge is in the graph but out of reach.
  VyrQelListOfTopologicalObject apart = bottom;
  apart.Append(bottom.GetAt(0));
  VyrQelTopEdge* top = nullptr;
  for (VyrQelTopologicalObject* object : edges)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    static_cast<VyrQelTopEdge*>(object)->GetCurrentVertices(start, end);
    double p[3];
    double q[3];
    start->GetCurrentCoor(p);
    end->GetCurrentCoor(q);
    // Two edges of the top face meet at the far corner and the later one is kept. Either puts that
    // corner in the graph without linking it to the bottom.
    if ((start == far || end == far) && p[2] > 1e-6 && q[2] > 1e-6)
      top = static_cast<VyrQelTopEdge*>(object);
  }
  ASSERT_NE(top, nullptr);
  apart.Append(top);
  VyrQelTopGraph split;
  ASSERT_EQ(split.Build(&apart), S_OK);
  // Puts an entry into the path so that the size check below proves the call clears it.
  path.Append(top);
  // Unreachable is not an error: the result is S_OK with an empty path, unlike the E_FAIL for a
  // vertex the graph does not know. Callers have to look at the size to learn whether a route
  // exists.
  EXPECT_EQ(split.ComputeShortestPath(origin, far, &path), S_OK);
  EXPECT_EQ(path.Size(), 0);
  ASSERT_EQ(split.ComputeShortestPath(origin, box.VertexAt(10, 20, 0), &path), S_OK);
  // Across the bottom face the corner is two sides away, 10 + 20. The edge listed twice must not
  // lengthen the path.
  EXPECT_EQ(path.Size(), 2);

  VyrQelListOfTopologicalObject wrong;
  // A vertex in the list makes Build fail, since the graph is built from edges.
  wrong.Append(origin);
  VyrQelTopGraph refused;
  EXPECT_EQ(refused.Build(&wrong), E_FAIL);
  EXPECT_EQ(refused.Build(nullptr), E_INVALIDARG);
}

// A node's neighbours match its arcs one for one, the node itself standing across a loop.
TEST(TopologicalGraph, ANodesNeighboursFaceItsArcsAndALoopFacesTheNodeItself)
{
  // Nodes and arcs are made by hand with null in place of a topological object, so the test looks
  // at the connections alone.
  VyrQelTopGraph graph;
  auto* a = new VyrQelTopGraphNode(&graph, nullptr);
  auto* b = new VyrQelTopGraphNode(&graph, nullptr);
  auto* c = new VyrQelTopGraphNode(&graph, nullptr);
  for (VyrQelTopGraphNode* node : {a, b, c})
    graph.AddNode(node);
  auto* ab = new VyrQelTopGraphArc(&graph, nullptr, a, b);
  auto* ac = new VyrQelTopGraphArc(&graph, nullptr, a, c);
  auto* loop = new VyrQelTopGraphArc(&graph, nullptr, c, c);
  for (VyrQelTopGraphArc* arc : {ab, ac, loop})
    graph.AddArc(arc);
  EXPECT_EQ(a->AddArc(ab), S_OK);  // already held: not added twice
  EXPECT_EQ(a->AddArc(nullptr), E_INVALIDARG);

  struct Case
  {
    VyrQelTopGraphNode* node;
    std::vector<VyrQelTopGraphNode*> neighbours;
    std::vector<VyrQelTopGraphArc*> arcs;
  };
  // Neighbours are expected in the order the arcs were made. The loop on c has c at both ends but
  // counts once, so c has two entries: a across ac, then c itself across the loop.
  for (const Case& expected : {Case{a, {b, c}, {ab, ac}}, Case{b, {a}, {ab}}, Case{c, {a, c}, {ac, loop}}})
  {
    int count = 0;
    // New lists for each node, so the counts cannot include entries from the node before.
    VyrQelList<VyrQelTopGraphNode> neighbours;
    VyrQelList<VyrQelTopGraphArc> arcs;
    expected.node->GetNeighbours(count, neighbours, arcs);
    // The sizes are asserted before the element checks, because the loop below indexes both lists
    // up to count.
    ASSERT_EQ(count, static_cast<int>(expected.neighbours.size()));
    ASSERT_EQ(neighbours.Size(), count);
    ASSERT_EQ(arcs.Size(), count);
    for (int i = 0; i < count; ++i)
    {
      EXPECT_EQ(neighbours[i], expected.neighbours[static_cast<std::size_t>(i)]);
      EXPECT_EQ(arcs[i], expected.arcs[static_cast<std::size_t>(i)]);
    }
  }
}

TEST(EdgePropagator, StartsOnlyFromAFreeEdgeOrWithAnAngleAndTakesValidEdgesOnly)
{
  const BoxEdges box;
  VyrQelTopEdge* start = box.EdgesOfFace(1).front();
  VyrQelListOfTopologicalObject edges;
  VyrQelTopEdgePropagator withoutAngle(start, 0, 0.0, VyrQelTopEdgePropagator::InactiveEdges);
  // With the angle flag at 0 this starting edge is refused, and the list stays empty. The next
  // propagator starts from the same edge with the flag at 1 and is accepted.
  EXPECT_EQ(withoutAngle.GetListOfEdges(edges), E_INVALIDARG);
  EXPECT_EQ(edges.Size(), 0);

  // The box's edges are active, bound no face and have no uses: none is valid for these masks.
  VyrQelTopEdgePropagator withAngle(start, 1, 3.14159265358979323846,
                                    VyrQelTopEdgePropagator::InactiveEdges |
                                        VyrQelTopEdgePropagator::NonManifoldEdges);
  ASSERT_EQ(withAngle.GetListOfEdges(edges), S_OK);
  // The starting edge is returned even though the masks let no neighbour in, so a successful
  // propagation here gives one edge and not none.
  ASSERT_EQ(edges.Size(), 1);
  EXPECT_EQ(edges.GetAt(0), start);

  VyrQelTopEdgePropagator none(nullptr, 1, 1.0, 0);
  // A null starting edge is refused even with an angle given.
  EXPECT_EQ(none.GetListOfEdges(edges), E_INVALIDARG);
}

TEST(GroupEdgesInWire, EmptiesTheWiresAndFailsWithoutTheManagersGlobalSpecifications)
{
  const BoxEdges box;
  VyrQelArrayOfPtr wires;
  int stale = 0;
  // The entry is the address of a local int and not a wire, so emptying the array must drop the
  // pointer without freeing it or using it as a wire.
  wires.Append(&stale);
  // With no edges to group the call succeeds, and the array is emptied all the same.
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(VyrQelListOfTopologicalObject(), wires, 1, 0), S_OK);
  EXPECT_EQ(wires.Size(), 0);

  VyrQelListOfTopologicalObject edges;
  for (VyrQelTopEdge* edge : box.EdgesOfFace(1))
    edges.Append(edge);
  wires.Append(&stale);
  // States the precondition of the failure below: this manager was never given any mesh
  // specifications. Should the fixture start to set them, this line stops the test before the
  // result is misread.
  ASSERT_EQ(box.Manager().GetMeshSpecs(), nullptr);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(edges, wires, 1, 0), E_FAIL);
  // The stale entry is gone after a failure as well, so a caller does not find wires from an
  // earlier call in the array.
  EXPECT_EQ(wires.Size(), 0);
}
