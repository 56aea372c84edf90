// Objects found again from the geometry records of a loaded box: records of CAD cells, of points,
// and references to two other records.
#include "LoadedBox.h"
#include "VyrBodyBuilder.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdgeCut.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopEdgeOnFace.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopGeometryLimitStatus.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertexCut.h"
#include "VyrQelTopVertexMerge.h"
#include "VyrQelTopVertexOnFace.h"
#include "VyrQelTopVolume.h"
#include "VyrTestPrinted.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Records owned by the test, handed to the lookups in one array.
struct Records
{
  ~Records()
  {
    for (VyrQelTopGeometryData* record : owned)
      delete record;
  }
  VyrQelTopGeometryData* Add(VyrQelTopGeometryData* record)
  {
    owned.push_back(record);
    array.Append(record);
    return record;
  }
  std::vector<VyrQelTopGeometryData*> owned;
  VyrQelArrayOfPtr array;
};

// Two CAD edges of the box that meet, and the vertex where they do.
struct Corner
{
  VyrEdge* first = nullptr;
  VyrEdge* second = nullptr;
  VyrVertex* vertex = nullptr;
};

Corner CornerOf(const LoadedBox& box)
{
  VyrEdge* first = box.CadEdge(1);
  for (int i = 2; i <= 12; ++i)
  {
    VyrEdge* other = box.CadEdge(i);
    for (int end = 0; end < 2; ++end)
      if (other->GetVertex(end) == first->GetVertex(1))
        return {first, other, first->GetVertex(1)};
  }
  return {};
}

// The box's first CAD edge cut in two at 0.4 of its length: both pieces are its children and carry
// their own tessellation.
struct CutEdge
{
  VyrQelTopEdge* edge = nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  VyrQelTopVertex* cut = nullptr;
  VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
};

void CutFirstEdge(LoadedBox& box, CutEdge& out)
{
  VyrQelTopManager& manager = *box.manager;
  out.edge = box.edges[box.CadEdge(1)];
  out.edge->GetVertices(out.start, out.end);
  out.cut = manager.CreateVertexCut(out.edge, 0.4, 1);
  ASSERT_NE(out.cut, nullptr);
  out.pieces[0] = manager.CreateEdgeCut(out.edge, 0, out.start, out.cut);
  out.pieces[1] = manager.CreateEdgeCut(out.edge, 0, out.cut, out.end);
  ASSERT_NE(out.pieces[0], nullptr);
  ASSERT_NE(out.pieces[1], nullptr);
  out.edge->SetChild(out.pieces[0]);
  VyrQelTopLists::Append(*out.edge->GetHChildren(), out.pieces[1]);
  for (VyrQelTopEdge* piece : out.pieces)
    piece->StoreTessellation(0);
}
}  // namespace

TEST(ManagerRecovery, RecordsOfCadCellsAndPointsGiveTheirObjects)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrQelListOfTopologicalObject found;

  VyrEdge* cadEdge = box.CadEdge(3);
  VyrQelTopGeometryData edgeRecord(cadEdge, box.path, 1, 0u, -1.0);
  ASSERT_EQ(manager.RecoverTopObjects(&edgeRecord, found), S_OK);
  ASSERT_EQ(found.Size(), 1);
  EXPECT_EQ(found.GetAt(0), box.edges[cadEdge]);

  // A vertex at an abscissa of a CAD edge: the end it is nearest to.
  VyrQelTopGeometryData nearEnd(cadEdge, box.path, 0, 0u, 0.9);
  ASSERT_EQ(manager.RecoverTopObjects(&nearEnd, found), S_OK);
  ASSERT_EQ(found.Size(), 1);
  EXPECT_EQ(found.GetAt(0), box.vertices[cadEdge->GetVertex(1)]);

  VyrFace* cadFace = box.CadFace(2);
  VyrQelTopGeometryData faceRecord(cadFace, box.path, 2, 0u, -1.0);
  ASSERT_EQ(manager.RecoverTopObjects(&faceRecord, found), S_OK);
  EXPECT_EQ(found.GetAt(0), box.faces[cadFace]);

  // A bare point asking for a face cannot be answered.
  const double point[3] = {5.0, 10.0, 0.0};
  VyrQelTopGeometryData pointOnly(point, 2, 0u);
  EXPECT_EQ(manager.RecoverTopObjects(&pointOnly, found), E_FAIL);
  EXPECT_EQ(found.Size(), 0);

  // An edge of another body is laid on nothing: only a secured point brings the nearest edge back.
  VyrBody_var other = VyrTestBodies::Box();
  auto* foreign = static_cast<VyrEdge*>(other->GetCell(1, 3));
  double a[3];
  double b[3];
  cadEdge->GetVertex(0)->GetPoint(a);
  cadEdge->GetVertex(1)->GetPoint(b);
  const double middle[3] = {0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])};
  VyrQelTopGeometryData bare(foreign, box.path, 1, 0u, -1.0);
  ASSERT_EQ(manager.RecoverTopObjects(&bare, found), S_OK);
  EXPECT_EQ(found.Size(), 0);
  VyrQelTopGeometryData secured(foreign, box.path, 1, middle, 0u, -1.0);
  ASSERT_EQ(manager.RecoverTopObjects(&secured, found), S_OK);
  ASSERT_EQ(found.Size(), 1);
  EXPECT_EQ(found.GetAt(0), box.edges[cadEdge]);

  EXPECT_EQ(manager.RecoverTopObjects(static_cast<VyrQelTopGeometryData*>(nullptr), found), E_INVALIDARG);
}

TEST(ManagerRecovery, TwoVertexRecordsReferToTheEdgeBetweenThem)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrEdge* cadEdge = box.CadEdge(5);
  Records records;
  VyrQelTopGeometryData* ends[2] = {
      records.Add(new VyrQelTopGeometryData(cadEdge->GetVertex(0), box.path, 0, 0u, -1.0)),
      records.Add(new VyrQelTopGeometryData(cadEdge->GetVertex(1), box.path, 0, 0u, -1.0))};
  for (VyrQelTopGeometryData* end : ends)
    end->SetReferenced(true);
  records.Add(new VyrQelTopGeometryData(ends, 1, -1.0));

  VyrQelListOfTopologicalObject found;
  ASSERT_EQ(manager.RecoverTopObjects(records.array, found), S_OK);
  ASSERT_EQ(found.Size(), 1);
  EXPECT_EQ(found.GetAt(0), box.edges[cadEdge]);

  // References met before the records they refer to are resolved in a later pass, even when as
  // many base records as references are resolved in the first one.
  Records late;
  VyrQelTopGeometryData* bases[2] = {new VyrQelTopGeometryData(cadEdge->GetVertex(0), box.path, 0, 0u, -1.0),
                                     new VyrQelTopGeometryData(cadEdge->GetVertex(1), box.path, 0, 0u, -1.0)};
  VyrQelTopGeometryData* reversed[2] = {bases[1], bases[0]};
  late.Add(new VyrQelTopGeometryData(bases, 1, -1.0));
  late.Add(new VyrQelTopGeometryData(reversed, 1, -1.0));
  for (VyrQelTopGeometryData* base : bases)
  {
    base->SetReferenced(true);
    late.Add(base);
  }
  ASSERT_EQ(manager.RecoverTopObjectFromReference(late.array, found), S_OK);
  ASSERT_EQ(found.Size(), 1);
  EXPECT_EQ(found.GetAt(0), box.edges[cadEdge]);

  // An array without references is still walked once: a record that neither refers nor is referred
  // to fails it, and base records alone resolve to nothing to hand out.
  Records plain;
  plain.Add(new VyrQelTopGeometryData(cadEdge, box.path, 1, 0u, -1.0));
  EXPECT_EQ(manager.RecoverTopObjectFromReference(plain.array, found), E_FAIL);
  EXPECT_EQ(found.Size(), 0);
  Records basesOnly;
  basesOnly.Add(new VyrQelTopGeometryData(cadEdge->GetVertex(0), box.path, 0, 0u, -1.0))->SetReferenced(true);
  EXPECT_EQ(manager.RecoverTopObjectFromReference(basesOnly.array, found), S_OK);
  EXPECT_EQ(found.Size(), 0);
  basesOnly.Add(new VyrQelTopGeometryData(box.CadFace(1), box.path, 0, 0u, -1.0))->SetReferenced(true);
  EXPECT_EQ(manager.RecoverTopObjectFromReference(basesOnly.array, found), E_FAIL);

  // The single form wants a reference record and a first object.
  VyrQelTopologicalObject* result = nullptr;
  VyrQelTopologicalObject* pair[2] = {nullptr, nullptr};
  EXPECT_EQ(manager.RecoverTopObjectFromReference(ends[0], pair, result), E_INVALIDARG);
  VyrQelArrayOfPtr empty;
  EXPECT_EQ(manager.RecoverTopObjectFromReference(empty, found), E_UNEXPECTED);
}

// A reference record resolved from the objects of the records it refers to, by the kinds of those
// objects and the dimension asked for.
TEST(ManagerRecovery, AReferenceResolvesByTheKindsOfItsObjectsAndItsDimension)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrEdge* cadEdge = box.CadEdge(5);
  VyrQelTopEdge* edge = box.edges[cadEdge];
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  ASSERT_NE(start, nullptr);
  // A corner of the box that shares no edge with the start of the edge: the one farthest from it.
  VyrQelTopVertex* opposite = nullptr;
  double far = -1.0;
  double a[3];
  start->GetCoor(a);
  for (const auto& [cadVertex, vertex] : box.vertices)
  {
    double b[3];
    vertex->GetCoor(b);
    const double d =
        (b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]);
    if (d > far)
    {
      far = d;
      opposite = vertex;
    }
  }
  VyrQelTopEdge* other = box.edges[box.CadEdge(6)];
  ASSERT_NE(other, edge);

  Records records;
  VyrQelTopGeometryData* ends[2] = {
      records.Add(new VyrQelTopGeometryData(cadEdge->GetVertex(0), box.path, 0, 0u, -1.0)),
      records.Add(new VyrQelTopGeometryData(cadEdge->GetVertex(1), box.path, 0, 0u, -1.0))};
  struct Case
  {
    const char* what;
    VyrQelTopologicalObject* first;
    VyrQelTopologicalObject* second;
    int dimension;
    double ratio;
    HRESULT code;
    VyrQelTopologicalObject* result;
  } cases[] = {
      {"an edge and a ratio give the vertex there", edge, nullptr, 0, 0.0, S_OK, start},
      {"an edge without a ratio", edge, nullptr, 0, -1.0, E_FAIL, nullptr},
      {"a single vertex", start, nullptr, 0, 0.5, E_FAIL, nullptr},
      {"two vertices that nothing replaced", start, end, 0, -1.0, E_FAIL, nullptr},
      {"two vertices and the edge between them", start, end, 1, -1.0, S_OK, edge},
      {"two vertices that no edge joins", start, opposite, 1, -1.0, E_FAIL, nullptr},
      {"two vertices and a face", start, end, 2, -1.0, S_OK, nullptr},
      {"two edges and an edge: the first one's child", edge, other, 1, -1.0, S_OK, edge->GetChild()},
      {"two edges and a vertex", edge, other, 0, -1.0, E_FAIL, nullptr},
      {"a vertex and an edge", start, edge, 1, -1.0, S_OK, nullptr},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.what);
    VyrQelTopGeometryData reference(ends, test.dimension, test.ratio);
    VyrQelTopologicalObject* pair[2] = {test.first, test.second};
    VyrQelTopologicalObject* result = start;
    EXPECT_EQ(manager.RecoverTopObjectFromReference(&reference, pair, result), test.code);
    EXPECT_EQ(result, test.result);
  }
}

// The vertices of a reference may have been merged since the record was made: the vertex that replaced
// them answers, and the edge between them is found through their current vertices. Of several edges
// between two vertices, the one drawn on a face answers; two drawn on faces leave no answer.
TEST(ManagerRecovery, AReferenceFollowsItsVerticesThroughTheirMerges)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrEdge* cadEdge = box.CadEdge(5);
  VyrQelTopEdge* edge = box.edges[cadEdge];
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  // Another end of an edge from the start, which the merge makes the same corner as the start.
  VyrQelTopVertex* neighbour = nullptr;
  for (const auto& [cad, candidate] : box.edges)
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    candidate->GetVertices(a, b);
    if (candidate != edge && (a == start || b == start) && !neighbour)
      neighbour = a == start ? b : a;
  }
  ASSERT_NE(neighbour, nullptr);
  VyrQelTopVertexMerge* merged = manager.CreateVertexMerge(neighbour, start, 1, nullptr);
  ASSERT_NE(merged, nullptr);

  VyrQelTopFace* face = box.faces.begin()->second;
  double a[3];
  double b[3];
  start->GetCoor(a);
  end->GetCoor(b);
  const double points[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};

  Records records;
  VyrQelTopGeometryData* ends[2] = {
      records.Add(new VyrQelTopGeometryData(cadEdge->GetVertex(0), box.path, 0, 0u, -1.0)),
      records.Add(new VyrQelTopGeometryData(cadEdge->GetVertex(1), box.path, 0, 0u, -1.0))};
  struct Case
  {
    const char* what;
    VyrQelTopologicalObject* first;
    VyrQelTopologicalObject* second;
    int dimension;
    HRESULT code;
    VyrQelTopologicalObject* result;
  };
  const auto check = [&](const Case& test) {
    SCOPED_TRACE(test.what);
    VyrQelTopGeometryData reference(ends, test.dimension, -1.0);
    VyrQelTopologicalObject* pair[2] = {test.first, test.second};
    VyrQelTopologicalObject* result = start;
    EXPECT_EQ(manager.RecoverTopObjectFromReference(&reference, pair, result), test.code);
    EXPECT_EQ(result, test.result);
  };
  for (const Case& test : {
           Case{"two merged vertices: the vertex that replaced both", neighbour, start, 0, S_OK, merged},
           Case{"a vertex and the one that replaced it", start, merged, 0, S_OK, merged},
           Case{"the vertex that replaced one, and that one", merged, neighbour, 0, S_OK, merged},
           // The neighbour shares no edge with the end: its current vertex, the merge, does.
           Case{"an edge through the first vertex's current vertex", neighbour, end, 1, S_OK, edge},
           Case{"an edge through the second vertex's current vertex", end, neighbour, 1, S_OK, edge},
       })
    check(test);

  VyrQelTopEdge* drawn = manager.CreateEdgeOnFace(face, 1, start, end, new VyrQelTessCurve(2, points, 1, nullptr));
  ASSERT_NE(drawn, nullptr);
  check({"an edge drawn on a face beside the CAD edge", start, end, 1, S_OK, drawn});
  ASSERT_NE(manager.CreateEdgeOnFace(face, 1, start, end, new VyrQelTessCurve(2, points, 1, nullptr)), nullptr);
  check({"two edges drawn on faces", start, end, 1, E_FAIL, nullptr});
}

TEST(ManagerRecovery, TypedLookupsAnswerAnArrayOrNothing)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  int count = -1;
  VyrQelTopologicalObject** objects = nullptr;

  // The vertex where two edge records meet.
  const Corner corner = CornerOf(box);
  ASSERT_NE(corner.vertex, nullptr);
  {
    Records records;
    records.Add(new VyrQelTopGeometryData(corner.first, box.path, 1, 0u, -1.0));
    records.Add(new VyrQelTopGeometryData(corner.second, box.path, 1, 0u, -1.0));
    VyrQelTopVertex* hint = nullptr;
    int index = 0;
    ASSERT_EQ(manager.GetTopVertex(records.array, 0, 0, hint, index, count, objects), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(objects[0], box.vertices[corner.vertex]);
    std::free(objects);
  }

  // The faces of two face records, and the domain of one face.
  VyrFace* cadFaces[2] = {box.CadFace(1), box.CadFace(4)};
  VyrQelTopDomain* domain = manager.CreateDomain(box.faces[cadFaces[0]], 1);
  ASSERT_NE(domain, nullptr);
  {
    Records records;
    for (VyrFace* cadFace : cadFaces)
      records.Add(new VyrQelTopGeometryData(cadFace, box.path, 2, 0u, -1.0));
    ASSERT_EQ(manager.GetTopFace(records.array, 0, 0, count, objects), S_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(objects[0], box.faces[cadFaces[0]]);
    EXPECT_EQ(objects[1], box.faces[cadFaces[1]]);
    std::free(objects);
  }
  {
    Records records;
    records.Add(new VyrQelTopGeometryData(cadFaces[0], box.path, 2, 0u, -1.0));
    ASSERT_EQ(manager.GetTopDomain(records.array, 0, 0, count, objects), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(objects[0], domain);
    std::free(objects);
  }
  // A face record naming an edge is refused, with nothing handed back.
  {
    Records records;
    records.Add(new VyrQelTopGeometryData(box.CadEdge(1), box.path, 2, 0u, -1.0));
    EXPECT_EQ(manager.GetTopFace(records.array, 0, 0, count, objects), E_FAIL);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(objects, nullptr);
  }
  // A region record naming a face, and a face that lies in no domain, give nothing either.
  {
    Records records;
    records.Add(new VyrQelTopGeometryData(cadFaces[0], box.path, 3, 0u, -1.0));
    EXPECT_EQ(manager.GetTopRegion(records.array, 0, 0, count, objects), E_FAIL);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(objects, nullptr);
  }
  {
    Records records;
    records.Add(new VyrQelTopGeometryData(cadFaces[1], box.path, 2, 0u, -1.0));
    EXPECT_EQ(manager.GetTopDomain(records.array, 0, 0, count, objects), E_FAIL);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(objects, nullptr);
  }
  VyrQelArrayOfPtr empty;
  using Lookup = HRESULT (VyrQelTopManager::*)(VyrQelArrayOfPtr&, int, short, int&, VyrQelTopologicalObject**&) const;
  for (const Lookup lookup : {&VyrQelTopManager::GetTopFace, &VyrQelTopManager::GetTopDomain,
                              &VyrQelTopManager::GetTopRegion, &VyrQelTopManager::GetTopContour})
  {
    count = -1;
    EXPECT_EQ((manager.*lookup)(empty, 0, 0, count, objects), E_FAIL);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(objects, nullptr);
  }
}

// Records of cells that no object of the topology stands on give no vertex, and neither does a single
// vertex record whose vertex is not the hint. Either is refused before any vertex common to the records
// is looked for, so no search is reported.
TEST(ManagerRecovery, AVertexIsNotFoundFromRecordsThatNameNoObjectOfIt)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrBody_var elsewhere = VyrTestBodies::Box();
  const Corner corner = CornerOf(box);
  ASSERT_NE(corner.vertex, nullptr);
  VyrQelTopVertex* otherCorner = box.vertices[box.CadVertex(1) == corner.vertex ? box.CadVertex(2) : box.CadVertex(1)];
  ASSERT_NE(otherCorner, nullptr);

  struct Case
  {
    const char* what;
    std::vector<VyrCell*> cells;
    int dimension;
    VyrQelTopVertex* hint;
  };
  const Case cases[] = {
      {"a vertex of another body", {elsewhere->GetCell(0, 1)}, 0, nullptr},
      {"an edge of the box and one of another body", {corner.first, elsewhere->GetCell(1, 1)}, 1, nullptr},
      {"the corner's own record with another vertex as hint", {corner.vertex}, 0, otherCorner},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Records records;
    for (VyrCell* cell : c.cells)
      records.Add(new VyrQelTopGeometryData(cell, box.path, c.dimension, 0u, -1.0));
    VyrQelTopVertex* hint = c.hint;
    int index = 5;
    int count = -1;
    VyrQelTopologicalObject** objects = nullptr;
    const std::string printed = VyrTestPrinted(
        [&] { EXPECT_EQ(manager.GetTopVertex(records.array, 0, 0, hint, index, count, objects), E_FAIL); });
    EXPECT_EQ(printed.find("Probleme GetTopVertex"), std::string::npos) << printed;
    EXPECT_EQ(count, 0);
    EXPECT_EQ(objects, nullptr);
    EXPECT_EQ(index, c.hint ? 0 : 5);
  }
}

TEST(ManagerRecovery, AnEdgeIsFoundAgainFromTheRecordsOfItsSupports)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  for (int i = 1; i <= 12; ++i)
  {
    VyrQelTopEdge* edge = box.edges[box.CadEdge(i)];
    Records records;
    VyrQelArrayOfPtr supports;
    VyrQelTopGeometryLimitStatus limits = VyrQelTopBothEndsLimited;
    short partial = -1;
    int endIndices[2] = {-1, -1};
    int endCounts[2] = {-1, -1};
    int orientation = 1;
    ASSERT_EQ(
        manager.GetSupports(1, &edge, &orientation, 0, 0, supports, limits, partial, endIndices, endCounts),
        S_OK);
    for (void* support : supports)
      records.Add(static_cast<VyrQelTopGeometryData*>(support));
    // One CAD edge limits neither end: no vertex records follow.
    EXPECT_EQ(limits, VyrQelTopNoEndLimited);
    EXPECT_EQ(partial, 0);
    ASSERT_EQ(records.array.Size(), 1);
    EXPECT_EQ(endCounts[0] + endCounts[1], 0);

    int count = 0;
    VyrQelTopologicalObject** objects = nullptr;
    ASSERT_EQ(manager.GetTopEdge(records.array, 0, 0, nullptr, endCounts, endIndices, count, objects, 0),
              S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(objects[0], edge);
    std::free(objects);
  }
  int count = -1;
  VyrQelTopologicalObject** objects = nullptr;
  VyrQelArrayOfPtr empty;
  EXPECT_EQ(manager.GetTopEdge(empty, 0, 0, nullptr, nullptr, nullptr, count, objects, 0), E_FAIL);
  EXPECT_EQ(count, 0);
}

TEST(ManagerRecovery, ContoursAreFoundFromATagOrFromTheEdgesTheyRunAlong)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  int count = -1;
  VyrQelTopologicalObject** objects = nullptr;

  // One tag record of a face contour names it, whatever lies on its edges.
  VyrFace* cadFace = box.CadFace(1);
  VyrQelTopFaceContour* contour = box.faces[cadFace]->GetFirstContour();
  ASSERT_NE(contour, nullptr);
  {
    Records records;
    records.Add(new VyrQelTopGeometryData(nullptr, nullptr, 1, contour->GetTag(), -1.0));
    ASSERT_EQ(manager.GetTopContour(records.array, 0, 0, count, objects), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(objects[0], contour);
    std::free(objects);
  }

  // With a domain on every face, two edges of the face's loop lie each on the face's domain and on
  // one neighbour's: only the face's domain contour runs along both.
  std::map<const VyrFace*, VyrQelTopDomainContour*> domainContours;
  for (const auto& [onFace, face] : box.faces)
    ASSERT_NE(box.DomainOn(face, domainContours[onFace]), nullptr);
  std::vector<VyrEdge*> loop;
  std::unique_ptr<VyrBoundaryIterator> boundary(cadFace->CreateBoundaryIterator());
  VyrOrientation sense = VyrOrientationSame;
  while (VyrCell* cell = boundary->Next(&sense))
    loop.push_back(static_cast<VyrEdge*>(cell));
  ASSERT_GE(loop.size(), 2u);
  {
    Records records;
    records.Add(new VyrQelTopGeometryData(loop[0], box.path, 1, 0u, -1.0));
    records.Add(new VyrQelTopGeometryData(loop[1], box.path, 1, 0u, -1.0));
    ASSERT_EQ(manager.GetTopContour(records.array, 0, 0, count, objects), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(objects[0], domainContours[cadFace]);
    std::free(objects);
  }

  // One edge leaves the contours of both its faces, and their other edges are not drawn on a face:
  // none of them is kept.
  {
    Records records;
    records.Add(new VyrQelTopGeometryData(loop[0], box.path, 1, 0u, -1.0));
    const std::string printed = VyrTestPrinted(
        [&] { EXPECT_EQ(manager.GetTopContour(records.array, 0, 0, count, objects), E_FAIL); });
    EXPECT_NE(printed.find(" Probleme GetTopContour : on n'a pas retrouve le contour \n"), std::string::npos);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(objects, nullptr);
  }
}

TEST(ManagerRecovery, ARegionIsTheActiveRegionOfTheVolumeARecordNames)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  int count = -1;
  VyrQelTopologicalObject** objects = nullptr;

  VyrQelTopVolume* volume = manager.CreateVolume(nullptr, 1);
  ASSERT_NE(volume, nullptr);
  Records byVolume;
  byVolume.Add(new VyrQelTopGeometryData(nullptr, nullptr, 3, volume->GetTag(), -1.0));
  // A volume without region, or whose only region is inactive, gives none.
  EXPECT_EQ(manager.GetTopRegion(byVolume.array, 0, 0, count, objects), E_FAIL);
  VyrQelTopRegion* inactive = manager.CreateRegion(volume, 0);
  ASSERT_NE(inactive, nullptr);
  ASSERT_LE(inactive->IsActive(), 0);
  EXPECT_EQ(manager.GetTopRegion(byVolume.array, 0, 0, count, objects), E_FAIL);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(objects, nullptr);

  VyrQelTopRegion* active = manager.CreateRegion(volume, 1);
  ASSERT_GT(active->IsActive(), 0);
  const std::string printed =
      VyrTestPrinted([&] { ASSERT_EQ(manager.GetTopRegion(byVolume.array, 0, 0, count, objects), S_OK); });
  ASSERT_EQ(count, 1);
  EXPECT_EQ(objects[0], active);
  std::free(objects);
  EXPECT_NE(printed.find("Solution rattrap\351e pour le volume = " + std::to_string(volume->GetTag())),
            std::string::npos);

  // The object of a tag must be a volume.
  Records byFace;
  byFace.Add(new VyrQelTopGeometryData(nullptr, nullptr, 3, box.faces[box.CadFace(1)]->GetTag(), -1.0));
  EXPECT_EQ(manager.GetTopRegion(byFace.array, 0, 0, count, objects), E_FAIL);
  EXPECT_EQ(count, 0);
}

TEST(ManagerRecovery, TwoEdgeRecordsMeetingTwiceOrNeverGiveNoSingleVertex)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrEdge* cadEdge = box.CadEdge(1);
  VyrQelTopVertex* ends[2] = {box.vertices[cadEdge->GetVertex(0)], box.vertices[cadEdge->GetVertex(1)]};
  int count = -1;
  VyrQelTopologicalObject** objects = nullptr;

  // The same edge twice meets itself at both its ends, numbered in the edge's own order.
  Records twice;
  twice.Add(new VyrQelTopGeometryData(cadEdge, box.path, 1, 0u, -1.0));
  twice.Add(new VyrQelTopGeometryData(cadEdge, box.path, 1, 0u, -1.0));
  VyrQelTopVertex* hint = ends[1];
  int index = -1;
  ASSERT_EQ(manager.GetTopVertex(twice.array, 0, 0, hint, index, count, objects), S_OK);
  EXPECT_EQ(index, 2);
  std::free(objects);
  // Without hint, the index picks a solution at once.
  hint = nullptr;
  index = 2;
  ASSERT_EQ(manager.GetTopVertex(twice.array, 0, 0, hint, index, count, objects), S_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(objects[0], ends[1]);
  std::free(objects);
  // Otherwise both lie on the second record's curve: the first one found nearest is taken back.
  index = 0;
  std::string printed;
  printed = VyrTestPrinted(
      [&] { ASSERT_EQ(manager.GetTopVertex(twice.array, 0, 0, hint, index, count, objects), S_OK); });
  ASSERT_EQ(count, 1);
  EXPECT_EQ(objects[0], ends[0]);
  std::free(objects);
  EXPECT_NE(printed.find(" Probleme GetTopVertex : Rattrap de la solution non unique \n"), std::string::npos);

  // Two opposite edges of one face never meet.
  VyrEdge* opposite = nullptr;
  for (int i = 2; i <= 12 && !opposite; ++i)
  {
    VyrEdge* other = box.CadEdge(i);
    bool touches = false;
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2; ++b)
        touches = touches || other->GetVertex(a) == cadEdge->GetVertex(b);
    if (!touches)
      opposite = other;
  }
  ASSERT_NE(opposite, nullptr);
  Records apart;
  apart.Add(new VyrQelTopGeometryData(cadEdge, box.path, 1, 0u, -1.0));
  apart.Add(new VyrQelTopGeometryData(opposite, box.path, 1, 0u, -1.0));
  printed = VyrTestPrinted(
      [&] { EXPECT_EQ(manager.GetTopVertex(apart.array, 0, 0, hint, index, count, objects), E_FAIL); });
  EXPECT_NE(printed.find(" Probleme GetTopVertex : pas de solution \n"), std::string::npos);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(objects, nullptr);

  // Three records describe no vertex; below mode 3 a pair must be of edges.
  apart.Add(new VyrQelTopGeometryData(cadEdge, box.path, 1, 0u, -1.0));
  EXPECT_EQ(manager.GetTopVertex(apart.array, 3, 0, hint, index, count, objects), E_FAIL);
  Records vertexPair;
  vertexPair.Add(new VyrQelTopGeometryData(cadEdge->GetVertex(0), box.path, 0, 0u, -1.0));
  vertexPair.Add(new VyrQelTopGeometryData(cadEdge->GetVertex(0), box.path, 0, 0u, -1.0));
  printed = VyrTestPrinted(
      [&] { EXPECT_EQ(manager.GetTopVertex(vertexPair.array, 0, 0, hint, index, count, objects), E_FAIL); });
  EXPECT_EQ(printed.find("Probleme GetTopVertex"), std::string::npos) << printed;  // refused, not searched
  EXPECT_EQ(count, 0);
}

TEST(ManagerRecovery, EdgeRecordsFindTheWireMadeOfTheirEdges)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  const Corner corner = CornerOf(box);
  ASSERT_NE(corner.vertex, nullptr);
  VyrQelTopEdge* first = box.edges[corner.first];
  VyrQelTopEdge* second = box.edges[corner.second];
  // The first edge runs into the corner; the wire goes on along the second.
  VyrQelTopEdgeWire* wire = manager.CreateEdgeWire(0, first, 1);
  ASSERT_NE(wire, nullptr);
  ASSERT_EQ(wire->AddEdge(second, nullptr), 0);
  ASSERT_EQ(wire->GetNumberOfComponents(), 2);

  for (const int mode : {0, 3})
  {
    SCOPED_TRACE(mode);
    Records records;
    records.Add(new VyrQelTopGeometryData(corner.first, box.path, 1, 0u, -1.0));
    records.Add(new VyrQelTopGeometryData(corner.second, box.path, 1, 0u, -1.0));
    int count = -1;
    VyrQelTopologicalObject** objects = nullptr;
    ASSERT_EQ(manager.GetTopEdge(records.array, mode, 0, nullptr, nullptr, nullptr, count, objects, 0), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(objects[0], wire);
    std::free(objects);
  }
}

TEST(ManagerRecovery, ALastCoordinatesRecordNamingAnEdgeIsConsumed)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrEdge* cadEdge = box.CadEdge(2);
  VyrEdge* other = box.CadEdge(5);
  double a[3];
  double b[3];
  other->GetVertex(0)->GetPoint(a);
  other->GetVertex(1)->GetPoint(b);
  const double middle[3] = {0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])};
  for (const int mode : {5, 6})
  {
    SCOPED_TRACE(mode);
    Records records;
    records.Add(new VyrQelTopGeometryData(cadEdge, box.path, 1, 0u, -1.0));
    // Not owned by the test: the lookup above mode 5 takes it out of the array and destroys it.
    auto* named = new VyrQelTopGeometryData(middle, 1, box.edges[other]->GetTag());
    records.array.Append(named);
    int count = -1;
    VyrQelTopologicalObject** objects = nullptr;
    const HRESULT found =
        manager.GetTopEdge(records.array, mode, 0, nullptr, nullptr, nullptr, count, objects, 0);
    if (mode == 5)
    {
      // Kept, it is one more edge record that no single edge matches.
      EXPECT_EQ(found, E_FAIL);
      EXPECT_EQ(records.array.Size(), 2);
      delete named;
      continue;
    }
    ASSERT_EQ(found, S_OK);
    EXPECT_EQ(records.array.Size(), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(objects[0], box.edges[cadEdge]);
    std::free(objects);
  }
}

// A face that is not alone in its domain, or lies in several, names the domain that its edges bound:
// the bottom face the domain that also holds a side face, the side face its own domain.
TEST(ManagerRecovery, AFaceOfSeveralDomainsOrOfALargerOneNamesTheDomainItsEdgesBound)
{
  LoadedBox box;
  VyrQelTopFace* face = nullptr;
  VyrQelTopFace* otherFace = nullptr;
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = nullptr;
  DomainOnBottomAndSide(box, face, otherFace, contour, domain);
  ASSERT_NE(otherFace, nullptr);
  VyrQelTopManager& manager = *box.manager;
  ASSERT_EQ(domain->GetNumberOfFaces(0), 2);
  std::map<const VyrQelTopFace*, VyrQelTopDomain*> own;
  for (const auto& [cadFace, topFace] : box.faces)
    if (topFace != face)
    {
      VyrQelTopDomainContour* itsContour = nullptr;
      own[topFace] = box.DomainOn(topFace, itsContour);
      ASSERT_NE(own[topFace], nullptr);
    }

  int count = -1;
  VyrQelTopologicalObject** objects = nullptr;
  Records byFace;
  byFace.Add(new VyrQelTopGeometryData(face->GetVyrFace(), box.path, 2, 0u, -1.0));
  ASSERT_EQ(manager.GetTopDomain(byFace.array, 0, 0, count, objects), S_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(objects[0], domain);
  std::free(objects);

  Records byOther;
  byOther.Add(new VyrQelTopGeometryData(otherFace->GetVyrFace(), box.path, 2, 0u, -1.0));
  ASSERT_EQ(manager.GetTopDomain(byOther.array, 0, 0, count, objects), S_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(objects[0], own[otherFace]);
  std::free(objects);
}

// A piece of a cut edge is described by the records of its edge and of the cut end it limits; the
// records find that piece again, and not its brother.
TEST(ManagerRecovery, APieceOfACutEdgeIsFoundAgainFromItsEdgeAndEndRecords)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  CutEdge cutEdge;
  ASSERT_NO_FATAL_FAILURE(CutFirstEdge(box, cutEdge));
  VyrQelTopEdge** pieces = cutEdge.pieces;

  for (int p = 0; p < 2; ++p)
  {
    SCOPED_TRACE(p);
    Records records;
    VyrQelArrayOfPtr supports;
    VyrQelTopGeometryLimitStatus limits = VyrQelTopNoEndLimited;
    short partial = -1;
    int endIndices[2] = {-1, -1};
    int endCounts[2] = {-1, -1};
    int orientation = 1;
    ASSERT_EQ(manager.GetSupports(1, &pieces[p], &orientation, 0, 0, supports, limits, partial, endIndices,
                                  endCounts),
              S_OK);
    for (void* support : supports)
      records.Add(static_cast<VyrQelTopGeometryData*>(support));
    // The first piece is limited at its end, the second at its start.
    EXPECT_EQ(limits, p == 0 ? VyrQelTopEndLimited : VyrQelTopStartLimited);
    EXPECT_GT(endCounts[1 - p], 0);
    EXPECT_EQ(endCounts[p], 0);

    int count = 0;
    VyrQelTopologicalObject** objects = nullptr;
    ASSERT_EQ(
        manager.GetTopEdge(records.array, 0, partial, nullptr, endCounts, endIndices, count, objects, 0),
        S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(objects[0], pieces[p]);
    std::free(objects);
  }
}

// A face record without its path finds the face under its secured point, and only with one; a record
// of no cell finds the object of its stream number and says so.
TEST(ManagerRecovery, AFaceRecordWithoutPathUsesItsPointAndOneWithoutCellItsTag)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  double inside[3] = {5.0, 10.0, 0.0};
  VyrQelTopFace* face = manager.RecoverTopFaceFromCoordinates(inside);
  ASSERT_NE(face, nullptr);
  VyrFace* cadFace = face->GetVyrFace();
  ASSERT_NE(cadFace, nullptr);
  int count = -1;
  VyrQelTopologicalObject** objects = nullptr;
  {
    Records records;
    records.Add(new VyrQelTopGeometryData(cadFace, nullptr, 2, inside, 0u, -1.0));
    ASSERT_EQ(manager.GetTopFace(records.array, 0, 0, count, objects), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(objects[0], face);
    std::free(objects);
  }
  {
    Records records;
    // The same point, not secured.
    records.Add(new VyrQelTopGeometryData(cadFace, nullptr, 2, 0u, -1.0))->SetCoordinates(inside);
    EXPECT_EQ(manager.GetTopFace(records.array, 0, 0, count, objects), E_FAIL);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(objects, nullptr);
  }
  {
    Records records;
    records.Add(new VyrQelTopGeometryData(nullptr, nullptr, 2, face->GetTag(), -1.0));
    const std::string printed =
        VyrTestPrinted([&] { ASSERT_EQ(manager.GetTopFace(records.array, 0, 0, count, objects), S_OK); });
    ASSERT_EQ(count, 1);
    EXPECT_EQ(objects[0], face);
    std::free(objects);
    EXPECT_NE(printed.find("Solution rattrap\351e pour la face = " + std::to_string(face->GetTag()) + " \n"),
              std::string::npos);
  }
  {
    Records records;
    records.Add(new VyrQelTopGeometryData(nullptr, nullptr, 2, 100000u, -1.0));
    EXPECT_EQ(manager.GetTopFace(records.array, 0, 0, count, objects), E_FAIL);
    EXPECT_EQ(count, 0);
  }
}

// A chain of edges is described by the supports it runs on, in its direction: two pieces of one cut
// edge, walked either way, give their common CAD edge once and limit neither end.
TEST(ManagerRecovery, AChainOfPiecesOfOneEdgeWritesTheirCommonSupportOnce)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  CutEdge cutEdge;
  ASSERT_NO_FATAL_FAILURE(CutFirstEdge(box, cutEdge));
  VyrQelTopEdge** pieces = cutEdge.pieces;

  struct Walk
  {
    const char* name;
    VyrQelTopEdge* chain[2];
    int orientations[2];
  };
  const Walk walks[] = {{"along", {pieces[0], pieces[1]}, {1, 1}},
                        {"against", {pieces[1], pieces[0]}, {-1, -1}}};
  for (const Walk& walk : walks)
  {
    SCOPED_TRACE(walk.name);
    Records records;
    VyrQelArrayOfPtr supports;
    VyrQelTopGeometryLimitStatus limits = VyrQelTopBothEndsLimited;
    short partial = -1;
    int endIndices[2] = {-1, -1};
    int endCounts[2] = {-1, -1};
    int orientations[2] = {walk.orientations[0], walk.orientations[1]};
    VyrQelTopEdge* chain[2] = {walk.chain[0], walk.chain[1]};
    ASSERT_EQ(manager.GetSupports(2, chain, orientations, 0, 0, supports, limits, partial, endIndices,
                                  endCounts),
              S_OK);
    for (void* support : supports)
      records.Add(static_cast<VyrQelTopGeometryData*>(support));
    ASSERT_EQ(records.array.Size(), 1);
    EXPECT_EQ(records.owned[0]->GetCell(), box.CadEdge(1));
    // The cut lies inside the chain: its ends are the CAD edge's own, which limit nothing.
    EXPECT_EQ(limits, VyrQelTopNoEndLimited);
    EXPECT_EQ(endCounts[0] + endCounts[1], 0);
  }
}

// Open ends ask for both end vertices to be described, unless the chain closes on itself: the outer
// contour of a face gives the supports of its edges alone.
TEST(ManagerRecovery, OpenEndsDescribeBothEndVerticesUnlessTheChainIsClosed)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrQelTopFace* face = box.faces[box.CadFace(1)];
  int count = 0;
  VyrQelTopEdgeUse** outer = face->GetFirstContour()->GetComponents(count);  // borrowed
  ASSERT_EQ(count, 4);
  std::vector<VyrQelTopEdge*> loop;
  std::vector<int> senses;
  for (int i = 0; i < count; ++i)
  {
    loop.push_back(outer[i]->GetEdge());
    senses.push_back(outer[i]->IsPositive() ? 1 : -1);
  }

  struct Chain
  {
    const char* name;
    int edges;
    VyrQelTopGeometryLimitStatus limits;
    bool endRecords;
  };
  const Chain chains[] = {{"one edge of the contour", 1, VyrQelTopBothEndsLimited, true},
                          {"the whole contour", 4, VyrQelTopNoEndLimited, false}};
  for (const Chain& chain : chains)
  {
    SCOPED_TRACE(chain.name);
    Records records;
    VyrQelArrayOfPtr supports;
    VyrQelTopGeometryLimitStatus limits = VyrQelTopNoEndLimited;
    short partial = -1;
    int endIndices[2] = {-1, -1};
    int endCounts[2] = {-1, -1};
    ASSERT_EQ(manager.GetSupports(chain.edges, loop.data(), senses.data(), 0, 1, supports, limits, partial,
                                  endIndices, endCounts),
              S_OK);
    for (void* support : supports)
      records.Add(static_cast<VyrQelTopGeometryData*>(support));
    EXPECT_EQ(partial, 1);
    EXPECT_EQ(limits, chain.limits);
    EXPECT_EQ(endCounts[0] > 0, chain.endRecords);
    EXPECT_EQ(endCounts[1] > 0, chain.endRecords);
    EXPECT_EQ(records.array.Size(), chain.edges + endCounts[0] + endCounts[1]);
  }
}

// An outside CAD edge laid on the plate twice, by external edges of sources 1 and 2: a record of it
// that names a source finds only that source's edge, one that names none finds both, and a vertex
// at an abscissa of it needs a single edge.
TEST(ManagerRecovery, ARecordOfAnOutsideEdgeFindsTheExternalEdgeOfItsSource)
{
  LoadedBox plate(VyrTestBodies::Plate());
  ASSERT_TRUE(plate.Built());
  VyrQelTopManager& manager = *plate.manager;
  VyrBody_var outside = VyrBodyBuilder::Polyline({{20.0, 10.0, 0.0}, {80.0, 40.0, 0.0}});
  auto* cadEdge = static_cast<VyrEdge*>(outside->GetCell(1, 1));
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), path), S_OK);
  VyrQelTopProjectCurve* projection = manager.CreateCurveProjection(cadEdge, path, 0, 0.1);
  ASSERT_NE(projection, nullptr);
  const double ends[2][3] = {{20.0, 10.0, 0.0}, {80.0, 40.0, 0.0}};
  VyrQelTopVertex* vertices[2] = {nullptr, nullptr};
  for (int e = 0; e < 2; ++e)
  {
    VyrQel2DPointOnSupport point(plate.support.get(), ends[e]);
    ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
    vertices[e] = manager.CreateVertexOnFace(&point);
    ASSERT_NE(vertices[e], nullptr);
  }
  VyrQelTopEdgeExternal* bySource[3] = {nullptr, nullptr, nullptr};
  for (int source = 1; source <= 2; ++source)
  {
    const double points[6] = {ends[0][0], ends[0][1], ends[0][2], ends[1][0], ends[1][1], ends[1][2]};
    bySource[source] = manager.CreateEdgeExternal(projection, vertices[0], vertices[1],
                                                  new VyrQelTessCurve(2, points, 1, nullptr), 0, source);
    ASSERT_NE(bySource[source], nullptr);
    VyrQelTopLists::Append(projection->Edges(), bySource[source]);
  }

  struct Case
  {
    int dimension;
    int source;
    HRESULT result;
    std::vector<VyrQelTopologicalObject*> found;
  };
  const Case cases[] = {{1, 0, S_OK, {bySource[1], bySource[2]}},
                        {1, 1, S_OK, {bySource[1]}},
                        {1, 2, S_OK, {bySource[2]}},
                        {0, 2, S_OK, {vertices[1]}},
                        {0, 0, E_FAIL, {}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "dimension " << c.dimension << ", source " << c.source);
    // A vertex is asked at the end of the outside edge.
    VyrQelTopGeometryData record(cadEdge, path, c.dimension, 0u, c.dimension == 0 ? 1.0 : -1.0);
    record.SetProjId(c.source);
    VyrQelListOfTopologicalObject found(1);
    EXPECT_EQ(manager.RecoverTopObjects(&record, found), c.result);
    std::vector<VyrQelTopologicalObject*> objects(found.begin(), found.end());
    std::sort(objects.begin(), objects.end(), [](auto* a, auto* b) { return a->GetTag() < b->GetTag(); });
    EXPECT_EQ(objects, c.found);
  }

  // The records of the second edge name its source only from mode 2 on; below, both edges fit them
  // and the first external one is taken.
  for (const int mode : {0, 2})
  {
    SCOPED_TRACE(mode);
    Records records;
    VyrQelArrayOfPtr supports;
    VyrQelTopGeometryLimitStatus limits = VyrQelTopBothEndsLimited;
    short partial = -1;
    int endIndices[2] = {-1, -1};
    int endCounts[2] = {-1, -1};
    int orientation = 1;
    VyrQelTopEdge* edge = bySource[2];
    ASSERT_EQ(manager.GetSupports(1, &edge, &orientation, mode, 0, supports, limits, partial, endIndices,
                                  endCounts),
              S_OK);
    for (void* support : supports)
      records.Add(static_cast<VyrQelTopGeometryData*>(support));
    ASSERT_EQ(records.array.Size(), 1);
    EXPECT_EQ(records.owned[0]->GetProjId(), mode == 0 ? 0 : 2);
    int count = 0;
    VyrQelTopologicalObject** objects = nullptr;
    ASSERT_EQ(manager.GetTopEdge(records.array, mode, partial, nullptr, endCounts, endIndices, count, objects, 0),
              S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(objects[0], bySource[mode == 0 ? 1 : 2]);
    std::free(objects);
  }
  path->Release();
}

// The vertex at an end of an edge whose end vertex was merged away: the merge when it stands where the
// end was, else the merged vertex itself, which still lies there.
TEST(ManagerRecovery, TheVertexAtAnAbscissaLooksThroughAMergeToItsParents)
{
  struct Case
  {
    const char* name;
    short status;
    bool merge;
  };
  const Case cases[] = {{"standing at the end", 1, true}, {"standing at the other vertex", 2, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    LoadedBox box;
    ASSERT_TRUE(box.Built());
    VyrQelTopEdge* edge = box.edges[box.CadEdge(1)];
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetVertices(start, end);
    // A corner that is neither end of the edge.
    VyrQelTopVertex* other = nullptr;
    for (const auto& [cadVertex, vertex] : box.vertices)
      if (!other && vertex != start && vertex != end)
        other = vertex;
    ASSERT_NE(other, nullptr);
    VyrQelTopVertexMerge* merge = box.manager->CreateVertexMerge(start, other, c.status, nullptr);
    ASSERT_NE(merge, nullptr);
    VyrQelTopVertex* found = box.manager->RecoverTopVertexFromAbscissa(edge, 0.0);
    EXPECT_EQ(found, c.merge ? static_cast<VyrQelTopVertex*>(merge) : start);
    EXPECT_EQ(box.manager->RecoverTopVertexFromAbscissa(edge, 1.0), end);
    EXPECT_EQ(merge->Suppress(), S_OK);
  }
}

// A piece of a cut edge that ends where an outside edge starts is described by its CAD edge and, at
// its end, by the outside edge alone: the last edge record completes that end, and the piece, or a
// wire that ends with it, is found again.
TEST(ManagerRecovery, APieceEndingWhereAnOutsideEdgeStartsIsFoundAgain)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  CutEdge cutEdge;
  ASSERT_NO_FATAL_FAILURE(CutFirstEdge(box, cutEdge));
  VyrQelTopEdge** pieces = cutEdge.pieces;
  VyrQelTopEdge* edge = cutEdge.edge;
  VyrQelTopVertex* start = cutEdge.start;
  VyrQelTopVertex* end = cutEdge.end;
  VyrQelTopVertex* cut = cutEdge.cut;

  // The outside edge runs from the cut to a corner off the cut edge.
  VyrQelTopVertex* corner = nullptr;
  for (const auto& [cadVertex, vertex] : box.vertices)
    if (!corner && vertex != start && vertex != end)
      corner = vertex;
  ASSERT_NE(corner, nullptr);
  double from[3];
  double to[3];
  cut->GetCoor(from);
  corner->GetCoor(to);
  VyrBody_var outside = VyrBodyBuilder::Polyline({{from[0], from[1], from[2]}, {to[0], to[1], to[2]}});
  auto* cadEdge = static_cast<VyrEdge*>(outside->GetCell(1, 1));
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), path), S_OK);
  VyrQelTopProjectCurve* projection = manager.CreateCurveProjection(cadEdge, path, 0, 0.1);
  ASSERT_NE(projection, nullptr);
  const double points[6] = {from[0], from[1], from[2], to[0], to[1], to[2]};
  VyrQelTopEdgeExternal* external =
      manager.CreateEdgeExternal(projection, cut, corner, new VyrQelTessCurve(2, points, 1, nullptr), 0, 4);
  ASSERT_NE(external, nullptr);
  VyrQelTopLists::Append(projection->Edges(), external);

  Records records;
  VyrQelArrayOfPtr supports;
  VyrQelTopGeometryLimitStatus limits = VyrQelTopNoEndLimited;
  short partial = -1;
  int endIndices[2] = {-1, -1};
  int endCounts[2] = {-1, -1};
  int orientation = 1;
  ASSERT_EQ(manager.GetSupports(1, &pieces[0], &orientation, 2, 0, supports, limits, partial, endIndices,
                                endCounts),
            S_OK);
  for (void* support : supports)
    records.Add(static_cast<VyrQelTopGeometryData*>(support));
  EXPECT_EQ(limits, VyrQelTopEndLimited);
  ASSERT_EQ(endCounts[0], 0);
  ASSERT_EQ(endCounts[1], 1);
  ASSERT_EQ(records.array.Size(), 2);
  EXPECT_EQ(records.owned[0]->GetCell(), box.CadEdge(1));
  EXPECT_EQ(records.owned[1]->GetCell(), cadEdge);
  EXPECT_EQ(records.owned[1]->GetProjId(), 4);

  int count = 0;
  VyrQelTopologicalObject** objects = nullptr;
  ASSERT_EQ(manager.GetTopEdge(records.array, 2, partial, nullptr, endCounts, endIndices, count, objects, 0),
            S_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(objects[0], pieces[0]);
  std::free(objects);

  // A wire of another CAD edge into the piece: its end is completed by its last edge record.
  VyrQelTopEdge* before = nullptr;
  for (const auto& [cadEdge, other] : box.edges)
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    other->GetVertices(a, b);
    if (!before && other != edge && (a == start || b == start))
      before = other;
  }
  ASSERT_NE(before, nullptr);
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  before->GetVertices(a, b);
  VyrQelTopEdgeWire* wire = manager.CreateEdgeWire(Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External), before,
                                                   static_cast<short>(b == start ? 1 : -1));
  ASSERT_NE(wire, nullptr);
  ASSERT_EQ(wire->AddEdge(pieces[0], nullptr), 0);
  Records wireRecords;
  VyrQelArrayOfPtr wireSupports;
  VyrQelTopEdge* chain = wire;
  ASSERT_EQ(manager.GetSupports(1, &chain, &orientation, 2, 0, wireSupports, limits, partial, endIndices,
                                endCounts),
            S_OK);
  for (void* support : wireSupports)
    wireRecords.Add(static_cast<VyrQelTopGeometryData*>(support));
  EXPECT_EQ(limits, VyrQelTopEndLimited);
  ASSERT_EQ(endCounts[0], 0);
  ASSERT_EQ(endCounts[1], 1);
  ASSERT_EQ(wireRecords.array.Size(), 3);
  ASSERT_EQ(manager.GetTopEdge(wireRecords.array, 2, partial, nullptr, endCounts, endIndices, count, objects, 0),
            S_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(objects[0], wire);
  std::free(objects);
  path->Release();
}
