// The rows of a boundary-layer spec after its faces are meshed: the band of quadrangles along the
// curve frozen for the layer condensation, the triangles against the curve let go again, what the
// spec reports as its content and its statistics, and the sizes it asks of the studio.
#include "VyrEQelStBoundaryLayerSpec.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelStSpec.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecValues.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestConnector.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestHostPart.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// A curve along y = 10 from x = 10 to 50 with a node every 10, and above it, in the face it
// bounds, three rows of four cells: 2, 10 and 10 high. The first cell of the first row is cut
// into two triangles, the others are quadrangles.
struct Rows
{
  static constexpr double kRowTops[3] = {12.0, 22.0, 32.0};

  Rows()
  {
    if (!flat.IsReady())
      return;
    flat.test.studio->SetMeshSizes(10.0, 5.0, 20.0);
    manager = new VyrQelStSpecsManager();
    manager->Initialize(flat.test.studio);
    manager->Release();

    curve = new VyrQelExtIStPartition1D();
    curve->SetTag(7);
    curve->Initialize(flat.test.studio, 0, nullptr, nullptr);
    curve->Release();
    const double ends[6] = {10.0, 10.0, 0.0, 50.0, 10.0, 0.0};
    auto* geometry = new VyrQelTessCurve(2, ends, 1, nullptr);
    curve->SetGeometry(geometry);
    geometry->Release();
    std::vector<VyrQelStNode*> row;
    for (int i = 0; i <= 4; ++i)
    {
      double xyz[3] = {10.0 + 10.0 * i, 10.0, 0.0};
      VyrQelStNode* node = nullptr;
      curve->CreateNode(xyz, node, 1);
      row.push_back(node);
    }
    for (int i = 0; i < 4; ++i)
      flat.test.EdgeBetween(curve, row[static_cast<std::size_t>(i)], row[static_cast<std::size_t>(i) + 1]);
    nodes.push_back(row);

    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(8);
    VyrIQelStPartition* fathers[1] = {curve};
    int orientations[1] = {1};
    face->Initialize(flat.test.studio, 1, fathers, orientations);
    face->Release();
    flat.face = face;
    for (const double top : kRowTops)
    {
      row.clear();
      for (int i = 0; i <= 4; ++i)
        row.push_back(flat.Node(10.0 + 10.0 * i, top));
      nodes.push_back(row);
    }
    for (std::size_t r = 0; r < 3; ++r)
    {
      cells.emplace_back();
      for (std::size_t i = 0; i < 4; ++i)
      {
        VyrQelStNode* a = nodes[r][i];
        VyrQelStNode* b = nodes[r][i + 1];
        VyrQelStNode* c = nodes[r + 1][i + 1];
        VyrQelStNode* d = nodes[r + 1][i];
        if (r == 0 && i == 0)
        {
          triangles.push_back(Face({a, b, c}));
          triangles.push_back(Face({a, c, d}));
        }
        else
          cells.back().push_back(Face({a, b, c, d}));
      }
    }
  }

  // A face on the nodes (counterclockwise from +z), on the edges that join them wherever they are.
  VyrQelStFace* Face(std::vector<VyrQelStNode*> corners)
  {
    if (!flat.NormalIsUp())
      std::reverse(corners.begin(), corners.end());
    std::vector<VyrQelStEdge*> edges;
    for (std::size_t k = 0; k < corners.size(); ++k)
    {
      VyrQelStObject* ends[2] = {corners[k], corners[(k + 1) % corners.size()]};
      VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
      edges.push_back(edge ? edge
                           : flat.test.EdgeBetween(flat.face, corners[k], corners[(k + 1) % corners.size()]));
    }
    VyrQelStFace* made = nullptr;
    flat.face->CreateFace(static_cast<int>(edges.size()), edges.data(), made);
    if (made)
      made->Exportable(1);
    return made;
  }

  // The spec on the curve, 10 long elements, with these row heights (none: no "SizeLayers").
  VyrIQelStSpec* Spec(const std::vector<double>& heights)
  {
    VyrIQelStSpec* made = nullptr;
    EXPECT_EQ(manager->CreateSpec("VyrQelStudioBoundaryLayerSpecObj", made), S_OK);
    if (!made)
      return nullptr;
    spec.reset(made);
    made->SetStudio(flat.test.studio);
    VyrQelStListOfPartitions on;
    on.Add(curve);
    EXPECT_EQ(made->SetPartitions(on), S_OK);
    double size = 10.0;
    EXPECT_EQ(made->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size), S_OK);
    if (!heights.empty())
    {
      EXPECT_EQ(made->SetLocalSpecification(VyrUnicodeString("SizeLayers"), static_cast<int>(heights.size()),
                                            heights.data()),
                S_OK);
    }
    return made;
  }

  int FrozenFaces() const
  {
    int frozen = 0;
    for (VyrQelStObject* face = flat.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
      frozen += face->IsFrozen() ? 1 : 0;
    return frozen;
  }

  struct Released
  {
    void operator()(VyrIQelStSpec* held) const { held->Release(); }
  };

  VyrTestFlatStudio flat;
  VyrQelStSpecsManager* manager = nullptr;
  VyrQelExtIStPartition1D* curve = nullptr;
  std::vector<std::vector<VyrQelStNode*>> nodes;  // row 0 on the curve, then the tops of the rows
  std::vector<std::vector<VyrQelStFace*>> cells;  // the quadrangles of each row
  std::vector<VyrQelStFace*> triangles;           // the cut first cell
  std::unique_ptr<VyrIQelStSpec, Released> spec;
};

VyrQelStEdge* Joining(VyrQelStNode* a, VyrQelStNode* b)
{
  VyrQelStObject* ends[2] = {a, b};
  return VyrQelStEdge::Find(2, ends, nullptr);
}

int Count(const VyrQelStListOfObjects& objects, VyrQelStTypeOfObject type)
{
  int n = 0;
  for (VyrQelStObject* object : objects)
    n += object && object->GetType() == type ? 1 : 0;
  return n;
}
}  // namespace

TEST(BoundaryLayerRows, TheRowsOfTheCurveAreFrozenTheTrianglesAgainstItFreedAndTheMeshKept)
{
  // One row: only the first row's quadrangles make the band; two rows: the second joins it.
  for (const int rows : {1, 2})
  {
    SCOPED_TRACE(rows);
    Rows mesh;
    ASSERT_TRUE(mesh.flat.IsReady());
    const std::vector<double> heights = rows == 1 ? std::vector<double>{2.0} : std::vector<double>{2.0, 10.0};
    VyrIQelStSpec* spec = mesh.Spec(heights);
    ASSERT_NE(spec, nullptr);
    VyrQelStSpecCondition condition;
    ASSERT_EQ(spec->ComputeMeshCondition(mesh.curve, condition), S_OK);
    EXPECT_EQ(condition.NbElements, 4);  // 40 long at 10
    const int faces = mesh.flat.face->GetNumberOf(VyrQelStTypeFace);
    // The cut cell left frozen, with its edges, as an earlier pass may leave it.
    const std::vector<VyrQelStNode*>& bottom = mesh.nodes[0];
    const std::vector<VyrQelStNode*>& top = mesh.nodes[1];
    VyrQelStEdge* diagonal = Joining(bottom[0], top[1]);
    VyrQelStEdge* side = Joining(bottom[0], top[0]);  // on the face's free border
    VyrQelStEdge* above = Joining(top[0], top[1]);    // shared with the second row
    ASSERT_TRUE(diagonal && side && above);
    for (VyrQelStObject* object :
         {static_cast<VyrQelStObject*>(mesh.triangles[0]), static_cast<VyrQelStObject*>(mesh.triangles[1]),
          static_cast<VyrQelStObject*>(diagonal), static_cast<VyrQelStObject*>(side),
          static_cast<VyrQelStObject*>(above)})
      object->Freeze(0);

    EXPECT_EQ(spec->OptimizeMesh(0), S_OK);
    ExpectStudioSound(*mesh.flat.test.studio);
    EXPECT_GT(VyrTestSmallestArea(mesh.flat.face, mesh.flat.NormalIsUp()), 0.0);
    // The rows stand at their heights already: nothing is condensed.
    EXPECT_EQ(mesh.flat.face->GetNumberOf(VyrQelStTypeFace), faces);
    for (std::size_t r = 0; r < 3; ++r)
      for (VyrQelStFace* cell : mesh.cells[r])
        EXPECT_EQ(cell->IsFrozen(), static_cast<int>(r) < rows) << "row " << r;
    // The triangles are let go, and with them each edge towards a triangle or a face left free.
    for (VyrQelStFace* triangle : mesh.triangles)
      EXPECT_FALSE(triangle->IsFrozen());
    EXPECT_FALSE(diagonal->IsFrozen());
    EXPECT_TRUE(side->IsFrozen());
    EXPECT_EQ(above->IsFrozen() != 0, rows == 2);
  }
}

// A curve already meshed keeps its nodes when the spec meshes it, and is locked against the
// optimisation of the faces; without a studio such a curve cannot be meshed.
TEST(BoundaryLayerRows, ACurveAlreadyMeshedKeepsItsNodesAndIsLocked)
{
  Rows mesh;
  ASSERT_TRUE(mesh.flat.IsReady());
  VyrIQelStSpec* spec = mesh.Spec({2.0});
  ASSERT_NE(spec, nullptr);
  VyrQelStSpecCondition condition;
  ASSERT_EQ(spec->ComputeMeshCondition(mesh.curve, condition), S_OK);
  std::vector<VyrQelStObject*> before;
  for (VyrQelStObject* node = mesh.curve->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    before.push_back(node);
  mesh.curve->SetMeshState(VyrQelStMeshMeshed);
  ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
  std::vector<VyrQelStObject*> after;
  for (VyrQelStObject* node = mesh.curve->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    after.push_back(node);
  EXPECT_EQ(after, before);
  EXPECT_EQ(mesh.curve->GetNumberOf(VyrQelStTypeEdge), 4);
  EXPECT_FALSE(mesh.curve->IsSmoothable());
  EXPECT_FALSE(mesh.curve->IsTopoOpimizable());
  ASSERT_EQ(spec->ComputeMeshCondition(mesh.curve, condition), S_OK);
  EXPECT_EQ(condition.NbElements, 4);
  ExpectStudioSound(*mesh.flat.test.studio);

  spec->SetStudio(nullptr);
  EXPECT_EQ(spec->UpdateMesh(nullptr), E_FAIL);
}

TEST(BoundaryLayerRows, WithoutRowsOrStudioNothingIsFrozen)
{
  Rows mesh;
  ASSERT_TRUE(mesh.flat.IsReady());
  VyrIQelStSpec* spec = mesh.Spec({});
  ASSERT_NE(spec, nullptr);
  VyrQelStSpecCondition condition;
  ASSERT_EQ(spec->ComputeMeshCondition(mesh.curve, condition), S_OK);
  EXPECT_EQ(spec->OptimizeMesh(3), S_FALSE);
  EXPECT_EQ(mesh.FrozenFaces(), 0);
  spec->SetStudio(nullptr);
  EXPECT_EQ(spec->OptimizeMesh(0), E_UNEXPECTED);
}

TEST(BoundaryLayerRows, TheContentIsTheCurveAndItsRowsOnceTheCurveIsMeshed)
{
  Rows mesh;
  ASSERT_TRUE(mesh.flat.IsReady());
  VyrIQelStSpec* spec = mesh.Spec({2.0, 10.0});
  ASSERT_NE(spec, nullptr);
  VyrQelStSpecCondition condition;
  ASSERT_EQ(spec->ComputeMeshCondition(mesh.curve, condition), S_OK);

  VyrQelStListOfObjects content(32);
  mesh.curve->SetMeshState(VyrQelStMeshIncomplete);
  ASSERT_EQ(spec->GetContent(content), S_OK);
  EXPECT_EQ(content.GetNumberOf(), 0);  // a curve not yet meshed has no rows

  mesh.curve->SetMeshState(VyrQelStMeshMeshed);
  ASSERT_EQ(spec->GetContent(content), S_OK);
  // Two rows: the curve's five nodes and the tops of both rows, the five faces of the first row
  // and the four of the second, each once.
  EXPECT_EQ(Count(content, VyrQelStTypeNode), 15);
  EXPECT_EQ(Count(content, VyrQelStTypeFace), 9);
  EXPECT_EQ(content.GetNumberOf(), 24);
  for (VyrQelStNode* node : mesh.nodes[2])
    EXPECT_TRUE(content.IsIn(node));
  for (VyrQelStNode* node : mesh.nodes[3])
    EXPECT_FALSE(content.IsIn(node));
}

TEST(BoundaryLayerRows, TheStatisticsCountTheFacesAlongTheCurveAndItsTriangles)
{
  Rows mesh;
  ASSERT_TRUE(mesh.flat.IsReady());
  VyrIQelStSpec* spec = mesh.Spec({2.0});
  ASSERT_NE(spec, nullptr);
  VyrQelStSpecCondition condition;
  ASSERT_EQ(spec->ComputeMeshCondition(mesh.curve, condition), S_OK);
  VyrQelTraceServices::SetStatisticsActive(true);
  ASSERT_NE(VyrQelTraceServices::_Stats, nullptr);
  VyrQelTraceServices::_Stats->Reset();
  EXPECT_EQ(spec->DumpStatistics(), S_OK);
  double elements = -1.0;
  double irregular = -1.0;
  EXPECT_EQ(VyrQelTraceServices::_Stats->GetColumnValue("MESH_AROUND_CURVE", 1, elements), S_OK);
  EXPECT_EQ(VyrQelTraceServices::_Stats->GetColumnValue("MESH_AROUND_CURVE", 2, irregular), S_OK);
  VyrQelTraceServices::_Stats->Reset();
  VyrQelTraceServices::SetStatisticsActive(false);
  EXPECT_EQ(elements, 5.0);   // the two triangles and three quadrangles that touch the curve
  EXPECT_EQ(irregular, 2.0);  // the triangles among them
}

TEST(BoundaryLayerRows, TheStudioSizesAreWidenedToTheRowHeights)
{
  struct Case
  {
    std::vector<double> heights;
    double minimum;  // after the check, from 5
    double maximum;  // from 20
  };
  // Rows from 2 to 10 bring the minimum down to 0.95 of 0.9 × 2; a row of 30 brings the maximum up
  // to 1.05 of 1.1 × 30. Without rows nothing changes.
  for (const Case& c : {Case{{2.0, 10.0}, 0.95 * 0.9 * 2.0, 20.0}, Case{{6.0, 30.0}, 5.0, 1.05 * 1.1 * 30.0},
                        Case{{}, 5.0, 20.0}})
  {
    SCOPED_TRACE(c.heights.size());
    Rows mesh;
    ASSERT_TRUE(mesh.flat.IsReady());
    VyrIQelStSpec* spec = mesh.Spec(c.heights);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->CheckMeshSizes(nullptr), E_INVALIDARG);
    EXPECT_EQ(spec->CheckMeshSizes(mesh.flat.test.studio), S_OK);
    EXPECT_NEAR(mesh.flat.test.studio->GetMinMeshSize(1), c.minimum, 1e-12);
    EXPECT_NEAR(mesh.flat.test.studio->GetMaxMeshSize(1), c.maximum, 1e-12);
  }
}

// The host's boundary-layer specification: the size by its type, the rows and their heights.
TEST(BoundaryLayerRows, TheHostsSpecificationGivesTheSizeByItsTypeAndTheRowHeights)
{
  struct Case
  {
    const char* what;
    int type;      // -1: none given
    int elements;  // -1: none given
    double size;   // -1: none given
    int rows;      // -1: none given
    std::vector<double> heights;
    bool studio;
    HRESULT result;
    double sizeValue;  // -1: none stored
    int nbElements;    // -1: none stored
  };
  const Case cases[] = {
      {"studio size", -1, -1, -1.0, 2, {2.0, 3.0}, true, S_OK, 10.0, -1},
      {"studio size, type 1", 1, -1, -1.0, 0, {}, true, S_OK, 10.0, -1},
      {"element count", 2, 7, -1.0, 1, {1.5}, true, S_OK, -1.0, 7},
      {"explicit size", 3, -1, 4.0, 3, {1.0, 2.0, 3.0}, true, S_OK, 4.0, -1},
      {"other type", 5, -1, -1.0, 0, {}, true, S_OK, -1.0, -1},
      {"no studio", 0, -1, -1.0, 1, {1.0}, false, E_FAIL, -1.0, -1},
      {"no element count", 2, -1, -1.0, 1, {1.0}, true, E_FAIL, -1.0, -1},
      {"no rows", 0, -1, -1.0, -1, {}, true, E_FAIL, 10.0, -1},
      {"four rows", 0, -1, -1.0, 4, {1.0, 2.0, 3.0}, true, E_FAIL, 10.0, -1},
      {"a height missing", 0, -1, -1.0, 3, {1.0, 2.0}, true, E_FAIL, 10.0, -1},
  };
  Rows mesh;
  ASSERT_TRUE(mesh.flat.IsReady());
  VyrTestHostPart part(VyrTestBodies::Plate(), "layer");
  VyrTestDeclareSavedSpecificationType("VyrQelStudioBoundaryLayerSpec");
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    VyrIQelLocalSpecification* local = part.Create("VyrQelStudioBoundaryLayerSpec");
    ASSERT_NE(local, nullptr);
    if (c.type >= 0)
      local->SetAttribute("Type", c.type);
    if (c.elements >= 0)
      local->SetAttribute("NbElements", c.elements);
    if (c.size >= 0.0)
      local->SetAttribute("Size", c.size);
    if (c.rows >= 0)
      local->SetAttribute("NbRows", c.rows);
    static const char* const names[3] = {"Heigth1", "Heigth2", "Heigth3"};
    for (std::size_t i = 0; i < c.heights.size(); ++i)
      local->SetAttribute(names[i], c.heights[i]);

    VyrIQelStSpec* spec = nullptr;
    ASSERT_EQ(mesh.manager->CreateSpec("VyrQelStudioBoundaryLayerSpecObj", spec), S_OK);
    ASSERT_NE(spec, nullptr);
    spec->SetStudio(c.studio ? mesh.flat.test.studio : nullptr);
    auto* layer = dynamic_cast<VyrEQelStBoundaryLayerSpec*>(spec->GetImpl());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->LoadAttributes(local), c.result);
    EXPECT_EQ(VyrQelStSpecValues::ReadDouble(spec, "SizeValue", -1.0), c.sizeValue);
    EXPECT_EQ(VyrQelStSpecValues::ReadInt(spec, "NbElements", -1), c.nbElements);
    if (SUCCEEDED(c.result))
    {
      EXPECT_EQ(VyrQelStSpecValues::ReadInt(spec, "NbRows", -1), c.rows);
      std::vector<double> stored;
      ASSERT_EQ(VyrQelStSpecValues::ReadDoubles(spec, "SizeLayers", stored), S_OK);
      EXPECT_EQ(stored, c.heights);
    }
    spec->Release();
  }
  EXPECT_EQ(dynamic_cast<VyrEQelStBoundaryLayerSpec&>(*mesh.Spec({})->GetImpl()).LoadAttributes(nullptr),
            E_INVALIDARG);
}
