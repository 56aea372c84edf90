// Lists of topological objects and chains of edges on the edges of a box: duplicates, unions and
// list kinds, and edges ordered in walking order.

#include "VyrBody.h"
#include "VyrEdge.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdgeTopo.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopVertexTopo.h"
#include "VyrTestBodies.h"
#include "VyrVertex.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace
{
// The vertices and edges of a box in a manager of their own.
class BoxEdges
{
public:
  BoxEdges() : _box(VyrTestBodies::Box())
  {
    for (int e = 1; e <= _box->GetNumberOfCells(1); ++e)
    {
      auto* cadEdge = static_cast<VyrEdge*>(_box->GetCell(1, e));
      VyrQelTopVertex* ends[2] = {Vertex(cadEdge->GetVertex(0)), Vertex(cadEdge->GetVertex(1))};
      double a[3];
      double b[3];
      cadEdge->GetVertex(0)->GetPoint(a);
      cadEdge->GetVertex(1)->GetPoint(b);
      const float xyz[6] = {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]),
                            static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2])};
      auto* curve = new VyrQelTessCurve(2, xyz, 1, cadEdge);
      _edges[cadEdge] = _manager->CreateEdgeTopo(curve, ends[0], ends[1]);
      curve->Release();
    }
  }
  ~BoxEdges()
  {
    _manager->Remove();
    _manager->Release();
  }
  BoxEdges(const BoxEdges&) = delete;
  BoxEdges& operator=(const BoxEdges&) = delete;

  // The edges that bound face `index` of the box (1-based), in the modeller's order.
  std::vector<VyrQelTopEdge*> EdgesOfFace(int index) const
  {
    VyrListPtrVyrCell cells;
    _box->GetCell(2, index)->GetBorderCells(1, cells);
    std::vector<VyrQelTopEdge*> edges;
    for (int i = 1; i <= cells.Size(); ++i)
      edges.push_back(_edges.at(cells[i]));
    return edges;
  }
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
  VyrQelTopVertex* AnyVertex() const { return _vertices.begin()->second; }
  VyrQelTopManager& Manager() const { return *_manager; }

private:
  VyrQelTopVertex* Vertex(VyrVertex* cadVertex)
  {
    auto found = _vertices.find(cadVertex);
    if (found != _vertices.end())
      return found->second;
    double xyz[3];
    cadVertex->GetPoint(xyz);
    return _vertices[cadVertex] = _manager->CreateVertexTopo(cadVertex, xyz);
  }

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
  box.Manager().UnlockTopObjectWork(VyrQelTopologicalDimension::Edge);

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
  unsigned char common = 9;
  EXPECT_EQ(unite({o1, o2}, {o2, o3}, 0, common), (std::vector<VyrQelTopologicalObject*>{o1, o2, o3}));
  EXPECT_EQ(common, 1);
  EXPECT_EQ(unite({o1, o2}, {o2, o3}, 1, common), (std::vector<VyrQelTopologicalObject*>{o1, o3}));
  EXPECT_EQ(common, 1);
  EXPECT_EQ(unite({o1}, {o3}, 0, common), (std::vector<VyrQelTopologicalObject*>{o1, o3}));
  EXPECT_EQ(common, 0);
  EXPECT_EQ(unite({o1, o1}, {o2}, 1, common), (std::vector<VyrQelTopologicalObject*>{o2}));
  EXPECT_EQ(common, 1);

  VyrQelListOfTopologicalObject mixed;
  mixed.Append(box.AnyVertex());
  mixed.Append(o1);
  EXPECT_EQ(mixed.GetTopologyListType(), VyrQelListOfTopologicalObject::Mixed);
  VyrQelListOfTopologicalObject nullFirst;
  nullFirst.VyrQelArrayOfPtr::Append(nullptr);
  nullFirst.Append(o1);
  EXPECT_EQ(nullFirst.GetTopologyListType(), VyrQelListOfTopologicalObject::Mixed);
  EXPECT_EQ(VyrQelListOfTopologicalObject().GetTopologyListType(), VyrQelListOfTopologicalObject::Undefined);

  VyrQelMapOfTopologicalObject map;
  ASSERT_EQ(map.Add(o1, 1.5), S_OK);
  VyrQelListOfTopologicalObject keys(1);
  keys.Append(o1);
  map.AppendInListOfTopologicalObjects(keys);
  EXPECT_EQ(keys.Size(), 1);
}

TEST(OrderEdges, WalksAFaceLoopAndAnOpenChainAndRefusesWhatDoesNotChain)
{
  const BoxEdges box;
  std::vector<VyrQelTopEdge*> face = box.EdgesOfFace(2);
  ASSERT_EQ(face.size(), 4u);
  std::swap(face[1], face[2]);  // not in walking order
  VyrQelListOfTopologicalObject loop = ListOf(face);
  int* orientations = nullptr;
  short closed = 0;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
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
    EXPECT_EQ(orientations[i] == 1 ? a : b, at) << i;
    at = orientations[i] == 1 ? b : a;
  }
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

  // Three edges at one corner of the box do not make a chain.
  VyrQelListOfTopologicalObject corner = ListOf(box.EdgesAt(box.AnyVertex()));
  ASSERT_EQ(corner.Size(), 3);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::OrderEdges(nullptr, nullptr, corner, orientations, closed,
                                                           start, end),
            E_FAIL);
  EXPECT_EQ(orientations, nullptr);

  VyrQelListOfTopologicalObject empty;
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::OrderEdges(nullptr, nullptr, empty, orientations, closed,
                                                           start, end),
            S_FALSE);

  VyrQelListOfTopologicalObject single = ListOf({face[0]});
  ASSERT_EQ(VyrQelTopManagerAlgorithmsServices::OrderEdges(nullptr, nullptr, single, orientations, closed,
                                                           start, end),
            S_OK);
  EXPECT_EQ(orientations[0], 1);
  EXPECT_EQ(closed, 0);
  delete[] orientations;
}
