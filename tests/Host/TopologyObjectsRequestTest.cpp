// The topology of a built part answers which of its objects stand on a list of CAD cells: the
// vertices and edges built on them, and the active domains over faces, each once. Its edit
// interface splits an edge at the foot of the perpendicular from a vertex.
#include "VyrBodyBuilder.h"
#include "VyrEQelTopology.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelMeshPart.h"
#include "VyrObject.h"
#include "VyrQelExtITopology.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrTestHostPart.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// The part's advanced mesher, initialised and with its support built as a request builds it. The
// mesher's topology lives until the mesher is removed, so the holder removes it and gives back the
// reference it was handed, on every way out of a test.
class BuiltTopology
{
public:
  explicit BuiltTopology(VyrTestHostPart& part)
  {
    void* found = nullptr;
    if (FAILED(part.Feature()->QueryInterface(IID_VyrIQelAdvancedMesher, &found)) || !found)
      return;
    _mesher = static_cast<VyrIQelAdvancedMesher*>(found);
    if (_mesher->Init(part.Part()) == S_OK && _mesher->BuildSupport(0, 0) == S_OK)
      _topology = dynamic_cast<VyrQelExtITopology*>(_mesher->GetTopology());
  }
  ~BuiltTopology()
  {
    if (!_mesher)
      return;
    _mesher->Remove();
    _mesher->Release();
  }
  BuiltTopology(const BuiltTopology&) = delete;
  BuiltTopology& operator=(const BuiltTopology&) = delete;

  // The built topology, or null.
  VyrQelExtITopology* Get() const { return _topology; }

private:
  VyrIQelAdvancedMesher* _mesher = nullptr;
  VyrQelExtITopology* _topology = nullptr;
};

// The cells of one dimension of a body, with the part's support path for each.
struct Cells
{
  Cells(const VyrBody_var& body, int dimension, VyrQelPath* path)
  {
    for (int i = 1; i <= body->GetNumberOfCells(dimension); ++i)
    {
      list.Append(body->GetCell(dimension, i));
      paths.push_back(path);
    }
  }
  VyrListPtrVyrCell list;
  std::vector<VyrQelPath*> paths;
};
}  // namespace

TEST(TopologyObjects, CellsGiveTheirVerticesEdgesAndActiveDomainsOnce)
{
  // Two 30 x 30 faces side by side: seven edges of 210 in all, six vertices.
  VyrBody_var body = VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1);
  VyrTestHostPart part(body, "grid");
  const BuiltTopology built(part);
  VyrQelExtITopology* topology = built.Get();
  ASSERT_NE(topology, nullptr);
  VyrQelTopManager& manager = *topology->GetTopologyManager();
  VyrQelPath* path = part.Part()->GetSupport(1);
  ASSERT_NE(path, nullptr);

  // Every CAD vertex has its vertex, every CAD edge the basic edges laid on it.
  const Cells vertices(body, 0, path);
  VyrQelListOfTopologicalObject out(1);
  ASSERT_EQ(topology->GetTopologicalObject(vertices.list, const_cast<VyrQelPath**>(vertices.paths.data()), 0, out),
            S_OK);
  EXPECT_EQ(out.Size(), 6);
  const Cells edges(body, 1, path);
  VyrQelListOfTopologicalObject basic(1);
  ASSERT_EQ(topology->GetTopologicalObject(edges.list, const_cast<VyrQelPath**>(edges.paths.data()), 0, basic),
            S_OK);
  double length = 0.0;
  for (VyrQelTopologicalObject* edge : basic)
    length += static_cast<VyrQelTopEdge*>(edge)->GetLengthOnTess();
  EXPECT_NEAR(length, 210.0, 1e-6 * 210.0);

  // Over the faces, mode 2 lists each active domain once, however many faces it spans; mode 0 the
  // domain made of exactly the connected faces, which here is the only one when they were grouped.
  const Cells faces(body, 2, path);
  VyrQelPath** facePaths = const_cast<VyrQelPath**>(faces.paths.data());
  const int domains = manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain);
  VyrQelListOfTopologicalObject listed(1);
  ASSERT_EQ(topology->GetTopologicalObject(faces.list, facePaths, 2, listed), S_OK);
  EXPECT_EQ(listed.Size(), domains);
  for (VyrQelTopologicalObject* domain : listed)
    EXPECT_TRUE(domain->IsActive());
  VyrQelListOfTopologicalObject exact(1);
  ASSERT_EQ(topology->GetTopologicalObject(faces.list, facePaths, 0, exact), S_OK);
  EXPECT_EQ(exact.Size(), domains == 1 ? 1 : 0);
  // What the list held stays, and takes part in the duplicate removal.
  ASSERT_EQ(topology->GetTopologicalObject(faces.list, facePaths, 2, listed), S_OK);
  EXPECT_EQ(listed.Size(), domains);

  // No cell leaves the list as it is; no paths fail; a volume is not a cell to map.
  const VyrListPtrVyrCell none;
  EXPECT_EQ(topology->GetTopologicalObject(none, nullptr, 0, listed), S_OK);
  EXPECT_EQ(listed.Size(), domains);
  EXPECT_EQ(topology->GetTopologicalObject(faces.list, nullptr, 0, listed), E_FAIL);
  VyrBody_var box = VyrBodyBuilder::Box(10.0, 10.0, 10.0);
  VyrListPtrVyrCell mixed;
  mixed.Append(body->GetCell(0, 1));
  mixed.Append(box->GetCell(3, 1));
  VyrQelPath* mixedPaths[2] = {path, path};
  VyrQelListOfTopologicalObject partial(1);
  EXPECT_EQ(topology->GetTopologicalObject(mixed, mixedPaths, 0, partial), E_NOTIMPL);
  EXPECT_EQ(partial.Size(), 1);  // the vertex found before the volume
  path->Release();
}

// Mode 3 lists the domains a fillet specification may work on: a domain with holes that is mostly
// plane is left out, a plane domain with one contour stays; mode 2 keeps both. With a mode other
// than 0, an edge cell gives, once each, the current edges that stand for its basic edges.
TEST(TopologyObjects, FilletModeLeavesOutPlaneDomainsWithHoles)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    bool holed;
  };
  const Case cases[] = {
      {"plate with a hole", VyrBodyBuilder::RectangleWithHole(60.0, 40.0, 8.0), true},
      {"two plates", VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), false},
  };
  const auto length = [](const VyrQelListOfTopologicalObject& edges) {
    double sum = 0.0;
    for (VyrQelTopologicalObject* edge : edges)
      sum += static_cast<VyrQelTopEdge*>(edge)->GetLengthOnTess();
    return sum;
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestHostPart part(c.body, "filleted");
    const BuiltTopology built(part);
    VyrQelExtITopology* topology = built.Get();
    ASSERT_NE(topology, nullptr);
    VyrQelPath* path = part.Part()->GetSupport(1);
    ASSERT_NE(path, nullptr);
    const Cells faces(c.body, 2, path);
    VyrQelPath** facePaths = const_cast<VyrQelPath**>(faces.paths.data());
    VyrQelListOfTopologicalObject all(1);
    ASSERT_EQ(topology->GetTopologicalObject(faces.list, facePaths, 2, all), S_OK);
    ASSERT_GE(all.Size(), 1);
    for (VyrQelTopologicalObject* domain : all)
      EXPECT_EQ(static_cast<VyrQelTopDomain*>(domain)->GetNumberOfActiveContour() > 1, c.holed);
    VyrQelListOfTopologicalObject fillet(1);
    ASSERT_EQ(topology->GetTopologicalObject(faces.list, facePaths, 3, fillet), S_OK);
    EXPECT_EQ(fillet.Size(), c.holed ? 0 : all.Size());

    const Cells edges(c.body, 1, path);
    VyrQelPath** edgePaths = const_cast<VyrQelPath**>(edges.paths.data());
    VyrQelListOfTopologicalObject basic(1);
    VyrQelListOfTopologicalObject current(1);
    ASSERT_EQ(topology->GetTopologicalObject(edges.list, edgePaths, 0, basic), S_OK);
    ASSERT_EQ(topology->GetTopologicalObject(edges.list, edgePaths, 1, current), S_OK);
    for (VyrQelTopologicalObject* edge : basic)
    {
      VyrQelListOfTopologicalObject standing(1);
      static_cast<VyrQelTopEdge*>(edge)->GetCurrentEdges(0, standing, nullptr);
      for (VyrQelTopologicalObject* now : standing)
        EXPECT_TRUE(current.Contains(now));
    }
    EXPECT_NEAR(length(current), length(basic), 1e-6 * length(basic));
    path->Release();
  }
}

namespace
{
VyrQelTopVertex* ActiveVertexAt(VyrQelTopManager& manager, double x, double y)
{
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    double p[3];
    vertex->GetCurrentCoor(p);
    if (vertex->IsActive() && std::hypot(p[0] - x, p[1] - y) < 1e-6)
      return vertex;
  }
  return nullptr;
}

// The active edge of the topology between two vertices.
VyrQelTopEdge* ActiveEdgeBetween(VyrQelTopManager& manager, const VyrQelTopVertex* a, const VyrQelTopVertex* b)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (edge->HasStatus(VyrQelTopStatus::Active | VyrQelTopStatus::External) &&
        ((start == a && end == b) || (start == b && end == a)))
      return edge;
  }
  return nullptr;
}
// A four-sided sheet on the lower side (0, 0)-(60, 0), built into its topology: its manager, the two
// lower corners and the side between them.
struct LowerSideSheet
{
  LowerSideSheet(const std::array<double, 3>& upperRight, const std::array<double, 3>& upperLeft, const char* name)
      : part(VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {60.0, 0.0, 0.0}, upperRight, upperLeft}), name), built(part)
  {
  }

  void Find()
  {
    topology = dynamic_cast<VyrEQelTopology*>(built.Get());
    ASSERT_NE(topology, nullptr);
    manager = topology->GetTopologyManager();
    origin = ActiveVertexAt(*manager, 0.0, 0.0);
    far = ActiveVertexAt(*manager, 60.0, 0.0);
    ASSERT_TRUE(origin && far);
    lower = ActiveEdgeBetween(*manager, origin, far);
    ASSERT_NE(lower, nullptr);
  }

  VyrTestHostPart part;
  const BuiltTopology built;
  VyrEQelTopology* topology = nullptr;
  VyrQelTopManager* manager = nullptr;
  VyrQelTopVertex* origin = nullptr;
  VyrQelTopVertex* far = nullptr;
  VyrQelTopEdge* lower = nullptr;
};
}  // namespace

TEST(TopologyEdit, AnOrthogonalSplitJoinsAVertexToTheFootOfItsPerpendicular)
{
  // A trapezoid whose upper left corner stands 30 above the point (10, 0) of its lower side.
  LowerSideSheet sheet({40.0, 30.0, 0.0}, {10.0, 30.0, 0.0}, "trapezoid");
  ASSERT_NO_FATAL_FAILURE(sheet.Find());
  VyrEQelTopology* topology = sheet.topology;
  VyrQelTopManager& manager = *sheet.manager;
  VyrQelTopVertex* corner = ActiveVertexAt(manager, 10.0, 30.0);
  ASSERT_NE(corner, nullptr);
  VyrQelTopVertex* origin = sheet.origin;
  VyrQelTopVertex* far = sheet.far;
  VyrQelTopEdge* lower = sheet.lower;
  const int domains = manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain);

  // An end of the edge has no foot on it to be joined to: refused, nothing changes.
  const double atOrigin[3] = {0.0, 0.0, 0.0};
  VyrQelTopVertex* created = corner;
  EXPECT_TRUE(FAILED(topology->CreateOrthogonalSplit(lower, origin, atOrigin, created)));
  EXPECT_EQ(created, nullptr);
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), domains);
  EXPECT_EQ(ActiveEdgeBetween(manager, origin, far), lower);

  const double reference[3] = {10.0, 0.0, 0.0};
  ASSERT_EQ(topology->CreateOrthogonalSplit(lower, corner, reference, created), S_OK);
  ASSERT_NE(created, nullptr);
  double foot[3];
  created->GetCurrentCoor(foot);
  EXPECT_NEAR(foot[0], 10.0, 1e-3);
  EXPECT_NEAR(foot[1], 0.0, 1e-6);
  VyrQelTopEdge* joined = ActiveEdgeBetween(manager, corner, created);
  ASSERT_NE(joined, nullptr);
  EXPECT_NEAR(joined->GetLengthOnTess(), 30.0, 1e-3);
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), domains + 1);

  EXPECT_EQ(topology->CreateOrthogonalSplit(nullptr, corner, reference, created), E_INVALIDARG);
  EXPECT_EQ(created, nullptr);
}

// Without a perpendicular foot on the edge, the split is tried at the point of the edge closest to
// the vertex. Here that point is the end of the edge that a side already joins to the vertex: the
// split gives that corner back, and the corner and both edges stay as they were.
TEST(TopologyEdit, AnOrthogonalSplitWithoutAFootEndsAtTheClosestCorner)
{
  LowerSideSheet sheet({80.0, 30.0, 0.0}, {20.0, 30.0, 0.0}, "leaning");
  ASSERT_NO_FATAL_FAILURE(sheet.Find());
  VyrEQelTopology* topology = sheet.topology;
  VyrQelTopManager& manager = *sheet.manager;
  VyrQelTopVertex* origin = sheet.origin;
  VyrQelTopVertex* corner = sheet.far;
  VyrQelTopVertex* top = ActiveVertexAt(manager, 80.0, 30.0);
  ASSERT_NE(top, nullptr);
  VyrQelTopEdge* lower = sheet.lower;
  VyrQelTopEdge* side = ActiveEdgeBetween(manager, corner, top);
  ASSERT_NE(side, nullptr);
  const int domains = manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain);
  const int edges = manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge);
  const int vertices = manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Vertex);

  const double reference[3] = {80.0, 0.0, 0.0};
  VyrQelTopVertex* created = nullptr;
  ASSERT_EQ(topology->CreateOrthogonalSplit(lower, top, reference, created), S_OK);
  EXPECT_EQ(created, corner);
  EXPECT_EQ(ActiveVertexAt(manager, 60.0, 0.0), corner);
  EXPECT_EQ(ActiveEdgeBetween(manager, origin, corner), lower);
  EXPECT_EQ(ActiveEdgeBetween(manager, corner, top), side);
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), domains);
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge), edges);
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Vertex), vertices);
}

TEST(TopologyEdit, ProcessingCellsBuildsOnlyWhatTheSupportOwns)
{
  // Two 30 x 30 faces side by side.
  VyrBody_var body = VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1);
  VyrTestHostPart part(body, "grid");
  const BuiltTopology built(part);
  auto* topology = dynamic_cast<VyrEQelTopology*>(built.Get());
  ASSERT_NE(topology, nullptr);
  VyrQelTopManager& manager = *topology->GetTopologyManager();

  VyrListPtrVyrCell none;
  EXPECT_EQ(topology->ProcessCells(none), S_FALSE);
  // Cells of another body build nothing, and say so.
  VyrBody_var box = VyrBodyBuilder::Box(10.0, 10.0, 10.0);
  VyrListPtrVyrCell foreign;
  foreign.Append(box->GetCell(2, 1));
  foreign.Append(box->GetCell(1, 1));
  const int edges = manager.GetNumberOfEdge();
  EXPECT_EQ(topology->ProcessCells(foreign), E_UNEXPECTED);
  EXPECT_EQ(manager.GetNumberOfEdge(), edges);

  // The faces get a domain each, their edges and vertices active.
  VyrListPtrVyrCell faces;
  for (int i = 1; i <= body->GetNumberOfCells(2); ++i)
    faces.Append(body->GetCell(2, i));
  EXPECT_EQ(topology->ProcessCells(faces), S_OK);
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), 2);
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Vertex), 6);
}
