// The split of a one-layer solid into conforming layers, on a hand-built layer of unit hexahedra and
// wedges between z = 0 and z = 1 (the solids that the offset leaves and the filler collects).
#include "FillerAccess.h"
#include "VyrMathPoint.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelInflate3DFiller.h"
#include "VyrQelInflate3DOffset.h"
#include "VyrQelInflate3DSplitter.h"
#include "VyrQelInflate3DTopology.h"
#include "VyrQelStEdge.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrTestMeshPart.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

namespace
{
// A row of `columns` unit cells along x, y in [0, 1]: hexahedra, or each cell cut into two wedges.
struct Layer
{
  VyrTestPartStudio part{"layer"};
  VyrQelExtIStPartition3D* volume = nullptr;
  int solids = 0;

  Layer(int columns, bool wedges)
  {
    volume = new VyrQelExtIStPartition3D();
    volume->SetTag(2);
    volume->Initialize(part.test->studio, 0, nullptr, nullptr);
    volume->Release();
    std::map<std::array<int, 3>, VyrQelStNode*> nodes;
    auto at = [&](int x, int y, int z) {
      VyrQelStNode*& node = nodes[{x, y, z}];
      if (!node)
        node = part.test->AddNode(volume, x, y, z);
      return node;
    };
    for (int c = 0; c < columns; ++c)
    {
      if (wedges)
      {
        Make("WE6", {at(c, 0, 0), at(c + 1, 0, 0), at(c + 1, 1, 0), at(c, 0, 1), at(c + 1, 0, 1), at(c + 1, 1, 1)});
        Make("WE6", {at(c, 0, 0), at(c + 1, 1, 0), at(c, 1, 0), at(c, 0, 1), at(c + 1, 1, 1), at(c, 1, 1)});
      }
      else
        Make("HE8", {at(c, 0, 0), at(c + 1, 0, 0), at(c + 1, 1, 0), at(c, 1, 0), at(c, 0, 1), at(c + 1, 0, 1),
                     at(c + 1, 1, 1), at(c, 1, 1)});
    }
  }
  void Make(const char* connectivity, std::vector<VyrQelStNode*> corners)
  {
    VyrQelStObject* element = nullptr;
    ASSERT_EQ(volume->CreateObject(VyrQelConnectivityServices::GetConnectivity(connectivity),
                                   static_cast<int>(corners.size()), corners.data(), element, 1),
              S_OK);
    ++solids;
  }
  VyrQelStudioOfMesh* Studio() { return static_cast<VyrQelStudioOfMesh*>(part.test->studio); }

  // A mid-side node on every edge, at its middle moved by `bulge` along y (a curved shell edge).
  void MakeQuadratic(double bulge)
  {
    std::vector<VyrQelStEdge*> edges;
    for (VyrQelStObject* edge = volume->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
      edges.push_back(static_cast<VyrQelStEdge*>(edge));
    for (VyrQelStEdge* edge : edges)
    {
      const VyrMathPoint a(edge->GetStartNode()->GetCoordinates());
      const VyrMathPoint b(edge->GetEndNode()->GetCoordinates());
      const bool horizontal = std::abs(a.GetZ() - b.GetZ()) < 1e-12;
      const double xyz[3] = {0.5 * (a.GetX() + b.GetX()), 0.5 * (a.GetY() + b.GetY()) + (horizontal ? bulge : 0.0),
                             0.5 * (a.GetZ() + b.GetZ())};
      VyrQel3DPointOnSupport point(xyz);
      VyrQelStIntNode* mid = nullptr;
      ASSERT_EQ(volume->CreateIntNode(edge, &point, mid), S_OK);
    }
  }
};

VyrMathPoint Where(const VyrQelStObject* node)
{
  return VyrMathPoint(static_cast<const VyrQelStNode*>(node)->GetCoordinates());
}

using Place = std::array<double, 3>;

// The nodes of a layer by place: the ones it has, and new ones made where none is yet.
struct NodesByPlace
{
  explicit NodesByPlace(Layer& layer) : layer(layer)
  {
    for (VyrQelStObject* node = layer.volume->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    {
      const VyrMathPoint p = Where(node);
      nodes[{p.GetX(), p.GetY(), p.GetZ()}] = static_cast<VyrQelStNode*>(node);
    }
  }

  VyrQelStNode* operator()(double x, double y, double z)
  {
    VyrQelStNode*& node = nodes[{x, y, z}];
    if (!node)
      node = layer.part.test->AddNode(layer.volume, x, y, z);
    return node;
  }

  Layer& layer;
  std::map<Place, VyrQelStNode*> nodes;
};

// Adds the corners of every solid of the list to the nodes found at their place.
void CollectCorners(const VyrQelStListOfObjects& solids, std::map<Place, std::set<const VyrQelStObject*>>& byPlace)
{
  for (int i = 0; i < solids.GetNumberOf(); ++i)
  {
    VyrQelStListOfObjects corners(8);
    ASSERT_EQ(solids[i]->GetComposition(corners), S_OK);
    for (int k = 0; k < corners.GetNumberOf(); ++k)
    {
      const VyrMathPoint p = Where(corners[k]);
      byPlace[{p.GetX(), p.GetY(), p.GetZ()}].insert(corners[k]);
    }
  }
}
}  // namespace

TEST(LayerSplit, ColumnsBecomeConformingStacksCutAtEvenHeights)
{
  constexpr int kLayers = 3;
  for (const bool wedges : {false, true})
  {
    SCOPED_TRACE(wedges ? "wedges" : "hexahedra");
    Layer layer(2, wedges);
    VyrQelInflate3DTopology topology(nullptr, layer.Studio());
    VyrQelInflate3DOffset offset;
    VyrQelInflate3DFiller filler(layer.Studio(), nullptr, &topology, &offset);
    ASSERT_EQ(filler.Fill(), S_OK);
    ASSERT_EQ(filler.GetLayerElements().GetNumberOf(), layer.solids);

    VyrQelInflate3DSplitter splitter(layer.Studio(), nullptr, 0);
    EXPECT_EQ(splitter.Split(&filler, 1), E_FAIL);
    ASSERT_EQ(splitter.Split(&filler, kLayers), S_OK);
    const VyrQelStListOfObjects& made = splitter.GetDomainElements();
    ASSERT_EQ(made.GetNumberOf(), kLayers * layer.solids);

    // Every sub-element spans a third of the height, and the stacks share their nodes: 3 columns of
    // 2 corner lines, each cut into 4 levels, and no two distinct nodes at one place.
    std::set<const VyrQelStObject*> nodes;
    for (int i = 0; i < made.GetNumberOf(); ++i)
    {
      VyrQelStListOfObjects corners(8);
      ASSERT_EQ(made[i]->GetComposition(corners), S_OK);
      double low = 1e9, high = -1e9;
      for (int c = 0; c < corners.GetNumberOf(); ++c)
      {
        nodes.insert(corners[c]);
        low = std::min(low, Where(corners[c]).GetZ());
        high = std::max(high, Where(corners[c]).GetZ());
      }
      EXPECT_NEAR(high - low, 1.0 / kLayers, 1e-12);
      const double level = low * kLayers;
      EXPECT_NEAR(level, std::round(level), 1e-9);
    }
    EXPECT_EQ(nodes.size(), 24u);
    int close = 0;
    for (const VyrQelStObject* a : nodes)
      for (const VyrQelStObject* b : nodes)
        close += a != b && (Where(a) - Where(b)).Norm() < 1e-6 ? 1 : 0;
    EXPECT_EQ(close, 0);
  }
}

// A quadratic column gives one quadratic hexahedron a layer; its vertical mid nodes halve each layer
// and its horizontal ones follow the shell's curved edges between the bottom and the top.
TEST(LayerSplit, QuadraticColumnsKeepTheirCurvedEdgesInEveryLayer)
{
  constexpr int kLayers = 3;
  constexpr double kBulge = 0.1;
  Layer layer(2, false);
  layer.MakeQuadratic(kBulge);
  VyrQelInflate3DTopology topology(nullptr, layer.Studio());
  VyrQelInflate3DOffset offset;
  VyrQelInflate3DFiller filler(layer.Studio(), nullptr, &topology, &offset);
  ASSERT_EQ(filler.Fill(), S_OK);
  VyrQelInflate3DSplitter splitter(layer.Studio(), nullptr, 1);
  ASSERT_EQ(splitter.Split(&filler, kLayers), S_OK);
  const VyrQelStListOfObjects& made = splitter.GetDomainElements();
  ASSERT_EQ(made.GetNumberOf(), 2 * kLayers);
  for (int i = 0; i < made.GetNumberOf(); ++i)
  {
    SCOPED_TRACE(i);
    VyrQelStListOfObjects edges(12);
    ASSERT_EQ(made[i]->GetEdges(edges), S_OK);
    ASSERT_EQ(edges.GetNumberOf(), 12);
    for (int e = 0; e < edges.GetNumberOf(); ++e)
    {
      auto* edge = static_cast<VyrQelStEdge*>(edges[e]);
      ASSERT_NE(edge->GetInter(), nullptr);
      const VyrMathPoint a(edge->GetStartNode()->GetCoordinates());
      const VyrMathPoint b(edge->GetEndNode()->GetCoordinates());
      const VyrMathPoint mid = Where(edge->GetInter());
      const bool horizontal = std::abs(a.GetZ() - b.GetZ()) < 1e-12;
      EXPECT_NEAR(mid.GetX(), 0.5 * (a.GetX() + b.GetX()), 1e-12);
      EXPECT_NEAR(mid.GetZ(), 0.5 * (a.GetZ() + b.GetZ()), 1e-12);
      EXPECT_NEAR(mid.GetY(), 0.5 * (a.GetY() + b.GetY()) + (horizontal ? kBulge : 0.0), 1e-12);
    }
  }
}

// A wedge that closes a line is split as a fan from its one side that a neighbour divided. One
// whose dividing neighbour comes later in its list waits for the second pass; one that no neighbour
// ever divides, or that two of its sides tie to divided edges, fails there. Beside a unit column
// whose vertical edge at x = 1, y = 0 the layer divides, the wedge `near` stands on that edge, `far`
// on a vertical edge of `near`, and `both` on that one and on the top edge of `near` that meets it.
TEST(LayerSplit, AClosingWedgeWaitsForTheNeighbourThatDividesItsSide)
{
  constexpr int kLayers = 2;
  struct Case
  {
    const char* name;
    std::vector<int> order;  // of the wedges in the list: 0 near, 1 far, 2 both
    HRESULT result;
  };
  const Case cases[] = {{"near first", {0, 1}, S_OK},
                        {"far first", {1, 0}, S_OK},
                        {"far alone", {1}, E_FAIL},
                        {"two divided sides", {0, 2}, E_FAIL}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Layer layer(1, false);
    NodesByPlace at(layer);
    VyrQelStObject* column = layer.volume->GetFirst(VyrQelStTypeRegion);
    ASSERT_NE(column, nullptr);
    // Triangle (c0, c1, c2) then (c3, c4, c5); the side c0 c1 of `near` is the column's edge, and
    // the side c0 c1 of `far` is the vertical edge c0 c3 of `near`.
    layer.Make("WE6", {at(1, 0, 0), at(1, 0, 1), at(1.5, 0, 0.5), at(1, -1, 0), at(1, -1, 1), at(1.5, -1, 0.5)});
    layer.Make("WE6", {at(1, 0, 0), at(1, -1, 0), at(1.5, -0.5, 0), at(1, 0, -1), at(1, -1, -1), at(1.5, -0.5, -1)});
    layer.Make("WE6", {at(1, 0, 0), at(1, -1, 0), at(1, -1, 1), at(0.5, 0, 0), at(0.5, -1, 0), at(0.5, -1, 1)});
    std::vector<VyrQelStObject*> wedges;
    for (VyrQelStObject* solid = column->GetNext(); solid; solid = solid->GetNext())
      wedges.push_back(solid);
    ASSERT_EQ(wedges.size(), 3u);

    VyrQelInflate3DTopology topology(nullptr, layer.Studio());
    VyrQelInflate3DOffset offset;
    VyrQelInflate3DFiller filler(layer.Studio(), nullptr, &topology, &offset);
    ASSERT_EQ(VyrTestInflate3DFillerAccess::LayerElements(filler).Add(column), S_OK);
    for (const int w : c.order)
      ASSERT_EQ(VyrTestInflate3DFillerAccess::FlatJunctionElements(filler).Add(wedges[static_cast<std::size_t>(w)]),
                S_OK);
    VyrQelInflate3DSplitter splitter(layer.Studio(), nullptr, 0);
    ASSERT_EQ(splitter.Split(&filler, kLayers), c.result);
    if (FAILED(c.result))
      continue;

    // The column in two, and each wedge in two layers of a fan of two about its apex, all sharing
    // the nodes of the edges they share: the middles of the column's edge and of `near`'s edge
    // under `far`.
    const VyrQelStListOfObjects& made = splitter.GetDomainElements();
    ASSERT_EQ(made.GetNumberOf(), kLayers + 2 * kLayers * kLayers);
    std::map<Place, std::set<const VyrQelStObject*>> byPlace;
    ASSERT_NO_FATAL_FAILURE(CollectCorners(made, byPlace));
    for (const std::array<double, 3>& middle : {std::array<double, 3>{1, 0, 0.5}, std::array<double, 3>{1, -0.5, 0}})
    {
      ASSERT_EQ(byPlace.count(middle), 1u) << middle[0] << " " << middle[1] << " " << middle[2];
      EXPECT_EQ(byPlace[middle].size(), 1u);
    }
    for (const auto& [place, at] : byPlace)
      EXPECT_EQ(at.size(), 1u) << place[0] << " " << place[1] << " " << place[2];
  }
}

// A junction solid between two sheets at right angles: the unit cube [1, 2] x [0, 1] x [0, 1] beside
// a layer column standing on z = 0 at x in [0, 1], which divides the cube's edges along z, and under
// a layer column lying along x at z in [1, 2], which divides its edges along x. The cube is divided
// in both directions, and its faces that run along both get inner nodes shared by their pieces.
TEST(LayerSplit, AJunctionSolidDividedTwoWaysGetsTheInnerNodesOfItsFaces)
{
  constexpr int kLayers = 2;
  Layer layer(1, false);
  NodesByPlace at(layer);
  VyrQelStObject* standing = layer.volume->GetFirst(VyrQelStTypeRegion);
  ASSERT_NE(standing, nullptr);
  // The lying column from its face x = 1 to its face x = 2, then the junction cube.
  layer.Make("HE8", {at(1, 0, 1), at(1, 1, 1), at(1, 1, 2), at(1, 0, 2), at(2, 0, 1), at(2, 1, 1), at(2, 1, 2),
                     at(2, 0, 2)});
  layer.Make("HE8", {at(1, 0, 0), at(2, 0, 0), at(2, 1, 0), at(1, 1, 0), at(1, 0, 1), at(2, 0, 1), at(2, 1, 1),
                     at(1, 1, 1)});
  VyrQelStObject* lying = standing->GetNext();
  ASSERT_NE(lying, nullptr);
  VyrQelStObject* junction = lying->GetNext();
  ASSERT_NE(junction, nullptr);

  VyrQelInflate3DTopology topology(nullptr, layer.Studio());
  VyrQelInflate3DOffset offset;
  VyrQelInflate3DFiller filler(layer.Studio(), nullptr, &topology, &offset);
  ASSERT_EQ(VyrTestInflate3DFillerAccess::LayerElements(filler).Add(standing), S_OK);
  ASSERT_EQ(VyrTestInflate3DFillerAccess::LayerElements(filler).Add(lying), S_OK);
  ASSERT_EQ(VyrTestInflate3DFillerAccess::JunctionElements(filler).Add(junction), S_OK);
  VyrQelInflate3DSplitter splitter(layer.Studio(), nullptr, 0);
  ASSERT_EQ(splitter.Split(&filler, kLayers), S_OK);
  ASSERT_EQ(splitter.GetDomainElements().GetNumberOf(), 2 * kLayers);
  const VyrQelStListOfObjects& pieces = splitter.GetFirstJunctionElements();
  ASSERT_EQ(pieces.GetNumberOf(), kLayers * kLayers);

  // Every piece is a cube of half a unit along x and z and a whole one along y; all solids share the
  // nodes at each place, among them the middles of the cube's faces y = 0 and y = 1.
  std::map<Place, std::set<const VyrQelStObject*>> byPlace;
  ASSERT_NO_FATAL_FAILURE(CollectCorners(splitter.GetDomainElements(), byPlace));
  ASSERT_NO_FATAL_FAILURE(CollectCorners(pieces, byPlace));
  for (int i = 0; i < pieces.GetNumberOf(); ++i)
  {
    VyrQelStListOfObjects corners(8);
    ASSERT_EQ(pieces[i]->GetComposition(corners), S_OK);
    ASSERT_EQ(corners.GetNumberOf(), 8);
    double low[3] = {1e9, 1e9, 1e9};
    double high[3] = {-1e9, -1e9, -1e9};
    for (int k = 0; k < 8; ++k)
    {
      const VyrMathPoint p = Where(corners[k]);
      const double xyz[3] = {p.GetX(), p.GetY(), p.GetZ()};
      for (int c = 0; c < 3; ++c)
      {
        low[c] = std::min(low[c], xyz[c]);
        high[c] = std::max(high[c], xyz[c]);
      }
    }
    EXPECT_NEAR(high[0] - low[0], 0.5, 1e-12);
    EXPECT_NEAR(high[1] - low[1], 1.0, 1e-12);
    EXPECT_NEAR(high[2] - low[2], 0.5, 1e-12);
  }
  for (const std::array<double, 3>& middle : {std::array<double, 3>{1.5, 0, 0.5}, std::array<double, 3>{1.5, 1, 0.5}})
  {
    ASSERT_EQ(byPlace.count(middle), 1u) << middle[0] << " " << middle[1] << " " << middle[2];
    EXPECT_EQ(byPlace[middle].size(), 1u);
  }
  for (const auto& [place, at] : byPlace)
    EXPECT_EQ(at.size(), 1u) << place[0] << " " << place[1] << " " << place[2];
}
