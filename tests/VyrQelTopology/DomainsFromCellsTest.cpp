// Domains made again over a set of CAD faces by the algorithm layer: the two squares of a 60 by 30
// plate become one domain with their common edge switched off and free, keep a domain each with it
// held, or keep it as it was; edges alone make no domain, and a vertex cell brings its vertex back.
#include "BuiltTopology.h"
#include "ExternalEdges.h"
#include "VyrBodyBuilder.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrMathBox.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopEdgeOnFace.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopExternalCurveExplicitation.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWireData.h"
#include "VyrTopologyValidator.h"
#include "VyrVertex.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// The plate's edge that two faces share.
VyrQelTopEdge* CommonEdge(VyrQelTopManager& manager)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if (edge->GetNumberOfEdgeUse() == 2)
      return edge;
  return nullptr;
}

double ActiveDomainArea(VyrQelTopManager& manager)
{
  double area = 0.0;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
    if (domain->IsActive())
      area += domain->GetArea();
  return area;
}

// The body's CAD cells of a dimension, each on the topology's support.
void CellsOnSupport(VyrTestBuiltTopology& plate, int dimension, std::vector<VyrCell*>& cells,
                    std::vector<VyrQelPath*>& paths)
{
  VyrQelPath* support = plate.Manager().GetSupportDefinition()->GetSupport();
  for (int i = 1; i <= plate.base.body->GetNumberOfCells(dimension); ++i)
  {
    cells.push_back(plate.base.body->GetCell(dimension, i));
    paths.push_back(support);
  }
}
}  // namespace

TEST(DomainsFromCells, TwoAdjacentFacesMergeIntoOneDomainOrKeepOneEachByTheMode)
{
  const struct
  {
    int mode;
    int domains;
    bool commonActive;
    bool commonHeld;
  } cases[] = {
      {1, 1, false, false},
      {0, 2, true, true},
      // Fillets grouped, with or without their suitcase ends: there is no fillet, each face stays.
      {2, 2, true, true},
      {4, 2, true, true},
      {3, 2, true, false},  // the internal edges are left as they were
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mode);
    VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
    ASSERT_EQ(plate.built, S_OK);
    plate.base.topology.SetAlgorithms(&plate.algorithms);
    VyrQelTopManager& manager = plate.Manager();
    std::vector<VyrCell*> cells;
    std::vector<VyrQelPath*> paths;
    CellsOnSupport(plate, 2, cells, paths);
    ASSERT_EQ(cells.size(), 2u);
    VyrQelTopEdge* common = CommonEdge(manager);
    ASSERT_NE(common, nullptr);

    ASSERT_EQ(plate.algorithms.ComputeDomains(2, cells.data(), paths.data(), c.mode), S_OK);
    ExpectTopologySound(manager);
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), c.domains);
    EXPECT_NEAR(ActiveDomainArea(manager), 1800.0, 1e-3);
    EXPECT_EQ(common->IsActive() != 0, c.commonActive);
    EXPECT_EQ(common->IsConstraint() != 0, c.commonHeld);
    // The plate's border stays, held.
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
      if (edge->GetNumberOfEdgeUse() == 1 && edge->IsActive())
      {
        EXPECT_TRUE(edge->IsConstraint());
      }
  }
}

TEST(DomainsFromCells, EdgesAloneMakeNoDomainAndNothingIsRefusedWithoutCells)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  std::vector<VyrCell*> cells;
  std::vector<VyrQelPath*> paths;
  CellsOnSupport(plate, 1, cells, paths);
  const int domains = plate.Active(VyrQelTopologicalDimension::Domain);
  const int edges = plate.Active(VyrQelTopologicalDimension::Edge);
  EXPECT_EQ(plate.algorithms.ComputeDomains(static_cast<int>(cells.size()), cells.data(), paths.data(), 1), S_OK);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), domains);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Edge), edges);
  EXPECT_EQ(plate.algorithms.ComputeDomains(0, cells.data(), paths.data(), 1), E_UNEXPECTED);
  EXPECT_EQ(plate.algorithms.ComputeDomains(1, nullptr, paths.data(), 1), E_UNEXPECTED);
  ExpectTopologySound(manager);
}

// A CAD vertex handed to the algorithm layer makes its topological vertex current and held: the
// vertex splitting the shared side of two squares, merged away before, comes back as a constrained
// vertex, once however often it is named; no cells or no paths are refused.
TEST(DomainsFromCells, AVertexCellBringsItsVertexBackConstrained)
{
  VyrTestBuiltTopology plate(SquaresWithCutSharedSide(), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopVertex* middle = VertexAt(manager, 20, 10);
  ASSERT_NE(middle, nullptr);
  VyrQelTopEdgeWire* wire = nullptr;
  ASSERT_EQ(plate.modifier->InactivateVertex(middle, wire, 1, nullptr), S_OK);
  ASSERT_FALSE(middle->IsActive());
  const int edges = plate.Active(VyrQelTopologicalDimension::Edge);

  std::vector<VyrCell*> cells;
  std::vector<VyrQelPath*> paths;
  CellsOnSupport(plate, 0, cells, paths);
  std::vector<VyrCell*> named;
  std::vector<VyrQelPath*> namedPaths;
  for (std::size_t i = 0; i < cells.size(); ++i)
  {
    double at[3];
    static_cast<VyrVertex*>(cells[i])->GetPoint(at);
    if (std::hypot(at[0] - 20.0, at[1] - 10.0) < 1e-9)
      for (int twice = 0; twice < 2; ++twice)
      {
        named.push_back(cells[i]);
        namedPaths.push_back(paths[i]);
      }
  }
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(plate.algorithms.ComputeVertices(2, named.data(), namedPaths.data()), S_OK);
  EXPECT_TRUE(middle->IsActive());
  EXPECT_TRUE(middle->IsConstraint());
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Edge), edges + 1);  // the side is split again
  ExpectTopologySound(manager);

  EXPECT_EQ(plate.algorithms.ComputeVertices(0, named.data(), namedPaths.data()), E_UNEXPECTED);
  EXPECT_EQ(plate.algorithms.ComputeVertices(2, nullptr, namedPaths.data()), E_UNEXPECTED);
  EXPECT_EQ(plate.algorithms.ComputeVertices(2, named.data(), nullptr), E_UNEXPECTED);
}

// A CAD segment from (10, 10) to (50, 10) laid over the two squares of a 60 by 30 plate and made
// explicit leaves held edges on both squares; domains made again over the left square let go of the
// pieces on that square, and the pieces on the right one stay.
TEST(DomainsFromCells, ACapturedCurveLetsGoOfItsPiecesOnTheFacesMadeAgain)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  VyrBody_var outside;
  VyrHandle<VyrQelTopOperCreateExtEdgesFromVyrEdge> create;
  ASSERT_NO_FATAL_FAILURE(DrawSegmentAcross(plate, outside, create));
  ASSERT_NE(manager.GetFirstCurveProjection(), nullptr);
  VyrQelTopExternalCurveExplicitation explicitation(&manager, 0);
  VyrQelListOfTopologicalObject made;
  ASSERT_EQ(explicitation.ExplicitExternalEdges(&made), S_OK);
  auto* external = static_cast<VyrQelTopEdgeExternal*>(create->GetCreatedEdges().GetAt(0));
  ASSERT_TRUE(external->IsExplicit());

  // The pieces by side of x = 30, each active and held.
  std::vector<VyrQelTopEdge*> left;
  std::vector<VyrQelTopEdge*> right;
  VyrQelListOfTopologicalObject pieces;
  external->GetExplicitEdges(pieces);
  for (VyrQelTopologicalObject* object : pieces)
  {
    auto* piece = static_cast<VyrQelTopEdge*>(object);
    ASSERT_TRUE(piece->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::OnFace)));
    VyrQelTopFace* face = static_cast<VyrQelTopEdgeOnFace*>(piece)->GetSupportFace();
    ASSERT_NE(face, nullptr);
    VyrMathBox box;
    face->Get3DBoundingBox(box, 0.0);
    double x0, x1, y0, y1, z0, z1;
    box.GetLimits(x0, x1, y0, y1, z0, z1);
    (x1 < 30.0 + 1e-6 ? left : right).push_back(piece);
    EXPECT_TRUE(piece->IsActive());
    EXPECT_TRUE(piece->IsConstraint());
  }
  ASSERT_FALSE(left.empty());
  ASSERT_FALSE(right.empty());

  std::vector<VyrCell*> cells;
  std::vector<VyrQelPath*> paths;
  CellsOnSupport(plate, 2, cells, paths);
  std::vector<VyrCell*> leftCell;
  std::vector<VyrQelPath*> leftPath;
  for (std::size_t i = 0; i < cells.size(); ++i)
  {
    VyrQelTopFace* face = manager.GetTopFaceFromVyrFace(static_cast<const VyrFace*>(cells[i]), paths[i]);
    ASSERT_NE(face, nullptr);
    if (face == static_cast<VyrQelTopEdgeOnFace*>(left.front())->GetSupportFace())
    {
      leftCell.push_back(cells[i]);
      leftPath.push_back(paths[i]);
    }
  }
  ASSERT_EQ(leftCell.size(), 1u);
  ASSERT_EQ(plate.algorithms.ComputeDomains(1, leftCell.data(), leftPath.data(), 0), S_OK);
  for (VyrQelTopEdge* piece : left)
  {
    EXPECT_FALSE(piece->IsActive());
    EXPECT_FALSE(piece->IsConstraint());
  }
  for (VyrQelTopEdge* piece : right)
  {
    EXPECT_TRUE(piece->IsActive());
    EXPECT_TRUE(piece->IsConstraint());
  }
  ExpectTopologySound(manager);
}
