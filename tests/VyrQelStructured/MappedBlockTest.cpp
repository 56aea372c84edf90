// The mapped block meshing boxes whose faces carry the host's structured quadrangles, as the
// partition hex mesher hands a block over: the volume partition over the six faces and the block's
// corners, edges and sides written in the order of its node grid.
#include "VyrBodyBuilder.h"
#include "VyrHostOptions.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStStructuredGrid3D.h"
#include "VyrQelTraceServices.h"
#include "VyrTestDevLog.h"
#include "VyrTestOpenStudio.h"
#include "VyrTrace.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

// Start and end corner of each logical edge: four at the bottom, four at the top, four upright.
// Each runs towards the growing grid index, which is why the third is {3, 2} and not {2, 3}:
// corner 3 is at i = 0 and corner 2 at the last i.
constexpr int kEdgeEnds[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6},
                                  {7, 6}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// Corners of each side, in the order bottom, top, j = 0, last i, last j, i = 0. Each row goes
// round its quadrangle from the corner with the lowest indices, so opposite sides are walked in
// the same sense and not all outward.
constexpr int kSideCorners[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                    {1, 2, 6, 5}, {3, 2, 6, 7}, {0, 3, 7, 4}};

VyrHostOptions SurfaceOptions(double size, VyrHostShape shape)
{
  VyrHostOptions options;
  options.Size = size;
  options.Shape = shape;
  return options;
}

// Compares coordinate by coordinate, not by distance. Prepare passes a looser tolerance because it
// matches positions that come from the host's mesh.
bool Near(const double* a, const Point& b, double tolerance = 1e-9)
{
  return std::fabs(a[0] - b[0]) < tolerance && std::fabs(a[1] - b[1]) < tolerance &&
         std::fabs(a[2] - b[2]) < tolerance;
}

// A box [0, a] × [0, b] × [0, c] meshed in quadrangles of the size, and a mapped block over it whose
// grid axes i, j, k run along the box axes `axes`: (0, 1, 2) is right-handed, (1, 0, 2) mirrored.
struct MappedBox
{
  // Only opens the studio and stores the layout. The steps that can fail are in Prepare, since the
  // ASSERT macros of GoogleTest return from a void function and cannot be used in a constructor.
  MappedBox(double a, double b, double c, double size, std::array<int, 3> axes,
            VyrHostShape shape = VyrHostShape::Quadrangles)
      : open(VyrBodyBuilder::Box(a, b, c), SurfaceOptions(size, shape)),
        extent{a, b, c},
        size(size),
        axes(axes)
  {}

  // Turns a block corner into a point of the box by sending grid axis d to box axis axes[d]. In a
  // 10 × 20 × 30 box corner 1 is (10, 0, 0) for axes (0, 1, 2), but (0, 20, 0) for (1, 0, 2).
  Point CornerPoint(int corner) const
  {
    static constexpr int kGrid[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                        {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    Point p{0, 0, 0};
    for (int d = 0; d < 3; ++d)
      p[axes[d]] = kGrid[corner][d] * extent[axes[d]];
    return p;
  }

  // Finds the host's partitions by geometry and hands them to the spec in block order. The steps
  // build on each other: vertices first, then edges by their end vertices, then sides, then volume
  // and spec. A failed ASSERT only leaves this method, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  void Prepare()
  {
    ASSERT_NE(open.studio, nullptr);
    ASSERT_EQ(open.faces.size(), 6u);
    // Each edge of a box borders two faces, so the walk meets 24 edges and the set leaves 12.
    // Their order follows the addresses and means nothing, hence the matching below.
    std::set<VyrIQelStPartition*> edgeSet;
    for (VyrIQelStPartition* face : open.faces)
    {
      VyrQelStListOfPartitions fathers;
      ASSERT_EQ(face->GetFathers(fathers), S_OK);
      for (VyrIQelStPartition* edge : fathers)
        edgeSet.insert(edge);
    }
    std::vector<VyrIQelStPartition*> edges(edgeSet.begin(), edgeSet.end());
    ASSERT_EQ(edges.size(), 12u);
    for (int c = 0; c < 8; ++c)
    {
      for (VyrIQelStPartition* edge : edges)
      {
        VyrQelStListOfPartitions ends;
        ASSERT_EQ(edge->GetFathers(ends), S_OK);
        for (VyrIQelStPartition* end : ends)
        {
          // A vertex partition is recognised by where its node lies. It is met through each edge
          // that ends there, and later matches store the same vertex again.
          auto* node = static_cast<VyrQelStNode*>(end->GetFirst(VyrQelStTypeNode));
          if (node && Near(node->GetCoordinates(), CornerPoint(c), 1e-6))
            vertices[c] = end;
        }
      }
      ASSERT_NE(vertices[c], nullptr) << "corner " << c;
    }
    for (int e = 0; e < 12; ++e)
    {
      for (VyrIQelStPartition* edge : edges)
      {
        VyrQelStListOfPartitions ends;
        (void)edge->GetFathers(ends);
        // Both ends are looked up without regard to order, so the host's own direction of the edge
        // does not matter here.
        if (ends.IsIn(vertices[kEdgeEnds[e][0]]) && ends.IsIn(vertices[kEdgeEnds[e][1]]))
          logicalEdges[e] = edge;
      }
      ASSERT_NE(logicalEdges[e], nullptr) << "edge " << e;
    }
    for (int s = 0; s < 6; ++s)
    {
      // The mean of the four corners identifies the side. Side 3 of a right-handed 10 × 20 × 30
      // box has corners 1, 2, 6, 5 and so its centre at (10, 10, 15).
      Point centre{0, 0, 0};
      for (int c : kSideCorners[s])
        for (int d = 0; d < 3; ++d)
          centre[d] += 0.25 * CornerPoint(c)[d];
      for (VyrIQelStPartition* face : open.faces)
      {
        double estimate[3];
        (void)face->EstimateCenter(estimate);
        if (Near(estimate, centre, 1e-6))
          sides[s] = face;
      }
      ASSERT_NE(sides[s], nullptr) << "side " << s;
    }

    std::vector<VyrIQelStPartition*> fathers = open.faces;
    std::vector<int> orientations(fathers.size(), 1);
    auto* made = new VyrQelExtIStPartition3D();
    made->SetTag(100000);
    ASSERT_EQ(made->Initialize(open.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                               orientations.data()),
              S_OK);
    made->Release();  // the studio keeps it
    volume = made;

    spec = open.MakeSpec(volume, size, "VyrQelMapped3DSpecObj");
    ASSERT_NE(spec, nullptr);
    // The spec takes flat lists with separate counts, so positions carry the meaning: the corner
    // list holds 24 entries, four for each side in the order of kSideCorners, and a shared vertex
    // appears once for each side that uses it.
    VyrQelStListOfPartitions sideList, cornerList, edgeList, vertexList;
    for (int s = 0; s < 6; ++s)
    {
      sideList.Add(sides[s]);
      for (int c : kSideCorners[s])
        cornerList.Add(vertices[c]);
    }
    for (VyrIQelStPartition* edge : logicalEdges)
      edgeList.Add(edge);
    for (VyrIQelStPartition* vertex : vertices)
      vertexList.Add(vertex);
    const int six = 6, twelve = 12, eight = 8;
    // One partition for each logical side and edge. The same twelve ones serve both count
    // attributes; the sides read only the first six.
    const std::vector<int> ones(12, 1);
    ASSERT_EQ(spec->SetLocalSpecification("Partitions2D", sideList), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("DomainCorners", cornerList), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("NumLogicalSides", 1, &six), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("NumDomainsPerLogicalSide", 6, ones.data()), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("Partitions1D", edgeList), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("NumLogicalEdges", 1, &twelve), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("NumEdgesPerLogicalEdge", 12, ones.data()), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("Partitions0D", vertexList), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("NumLogicalVertices", 1, &eight), S_OK);
  }

  // Reads the cells back from the volume as corner coordinates, in the node order of each region.
  // It returns a value, so it can only use EXPECT; a region without eight nodes records a failure
  // and is left out of the result.
  std::vector<std::array<VyrMathVector, 8>> Hexahedra() const
  {
    std::vector<std::array<VyrMathVector, 8>> cells;
    VyrQelStListOfObjects regions;
    // Accepts success codes besides S_OK, as tests also call this on a volume that has no cells.
    EXPECT_TRUE(SUCCEEDED(volume->GetComposition(VyrQelStTypeRegion, regions)));
    for (VyrQelStObject* region : regions)
    {
      VyrQelStListOfObjects nodes;
      EXPECT_EQ(region->GetComposition(nodes), S_OK);
      EXPECT_EQ(nodes.GetNumberOf(), 8);
      if (nodes.GetNumberOf() != 8)
        continue;
      std::array<VyrMathVector, 8> cell;
      for (int n = 0; n < 8; ++n)
        cell[n] = VyrMathVector(static_cast<VyrQelStNode*>(nodes[n])->GetCoordinates());
      cells.push_back(cell);
    }
    return cells;
  }

  // The body runs before the members are destroyed, so the spec is released while the studio is
  // still there. It is null when Prepare stopped early.
  ~MappedBox()
  {
    if (spec)
      spec->Release();
  }

  VyrTestOpenStudio open;
  // Lengths along the box axes x, y, z, not along the grid axes.
  Point extent;
  double size;
  // Must be a permutation of 0, 1, 2: axes[d] is the box axis along which grid axis d runs.
  std::array<int, 3> axes;
  // Indexed by the block's corner number, as are the edges and sides below by theirs, not in the
  // order the host lists them. These pointers are borrowed and not released here.
  std::array<VyrIQelStPartition*, 8> vertices{};
  std::array<VyrIQelStPartition*, 12> logicalEdges{};
  std::array<VyrIQelStPartition*, 6> sides{};
  VyrIQelStPartition* volume = nullptr;
  // Owned: the destructor releases it.
  VyrIQelStSpec* spec = nullptr;
};

// The smallest volume at a corner of a hexahedron, from the three edges leaving it right-handed
// (bottom: next, previous, up; top: previous, next, down).
double SmallestCornerVolume(const std::array<VyrMathVector, 8>& at)
{
  // The minimum matters because a twisted cell can have one inverted corner and still a positive
  // total volume. Each value is a triple product, the volume of the parallelepiped on the three
  // edges: 125 at each corner of a cube of side 5, and negative throughout for a mirrored node
  // order.
  double smallest = 1e300;
  for (int k = 0; k < 4; ++k)
  {
    const VyrMathVector& bottom = at[k];
    const VyrMathVector& top = at[4 + k];
    smallest = std::min(smallest, ((at[(k + 1) % 4] - bottom) ^ (at[(k + 3) % 4] - bottom)) * (top - bottom));
    // At the top the third edge points down, so the two others change places to keep the product
    // positive.
    smallest =
        std::min(smallest, ((at[4 + (k + 3) % 4] - top) ^ (at[4 + (k + 1) % 4] - top)) * (bottom - top));
  }
  return smallest;
}

// The volume of a hexahedron with planar faces, by its six pyramids from the centre.
double CellVolume(const std::array<VyrMathVector, 8>& at)
{
  // Corners run anticlockwise seen from outside, so each piece adds a positive volume. The bottom
  // is therefore {0, 3, 2, 1}, the reverse of its row in kSideCorners.
  static constexpr int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                       {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  VyrMathVector centre;
  for (const VyrMathVector& p : at)
    centre = centre + p * 0.125;
  double volume = 0.0;
  for (const auto& face : kFaces)
    for (int t = 0; t < 4; ++t)
    {
      // each quadrangle cut into four triangles about its middle
      VyrMathVector middle = (at[face[0]] + at[face[1]] + at[face[2]] + at[face[3]]) * 0.25;
      const VyrMathVector& p = at[face[t]];
      const VyrMathVector& q = at[face[(t + 1) % 4]];
      // A tetrahedron is one sixth of the triple product of its edges. The 24 pieces of a cube of
      // side 5 give 125 / 24 each.
      volume += ((p - centre) ^ (q - centre)) * (middle - centre) / 6.0;
    }
  return volume;
}
}  // namespace

TEST(MappedBlock, BoxInBothCornerOrdersGivesTheTrilinearGridWithPositiveCorners)
{
  struct Case
  {
    const char* name;
    std::array<int, 3> axes;
  };
  // In the mirrored order i runs along y and j along x, so the grid's own corner order is
  // left-handed. Cells built from it without a reversal would fail the corner check below.
  for (const Case& order : {Case{"right-handed", {0, 1, 2}}, Case{"mirrored", {1, 0, 2}}})
  {
    SCOPED_TRACE(order.name);
    MappedBox box(10.0, 20.0, 30.0, 5.0, order.axes);
    ASSERT_NO_FATAL_FAILURE(box.Prepare());
    ASSERT_EQ(box.spec->UpdateMesh(box.volume), S_OK);

    const auto cells = box.Hexahedra();
    // 10, 20 and 30 divided by the size 5. The mirrored grid has 4 cells along i and 2 along j,
    // with the same product of 48.
    EXPECT_EQ(cells.size(), 2u * 4u * 6u);
    double volume = 0.0;
    for (const auto& cell : cells)
    {
      EXPECT_GT(SmallestCornerVolume(cell), 0.0);
      volume += CellVolume(cell);
      // In a box the trilinear position of grid index (i, j, k) is 5 (i, j, k) along the box axes.
      for (const VyrMathVector& p : cell)
        for (int d = 0; d < 3; ++d)
          EXPECT_NEAR(p.Data()[d], 5.0 * std::round(p.Data()[d] / 5.0), 1e-9);
    }
    // 48 cells of 125 each. Together with the positive corners this rules out inverted cells that
    // would cancel against others in the sum.
    EXPECT_NEAR(volume, 6000.0, 1e-9 * 6000.0);

    VyrQelStListOfObjects inner;
    ASSERT_EQ(box.volume->GetComposition(VyrQelStTypeNode, inner), S_OK);
    // Only the nodes held by the volume itself: one fewer than the cells in each direction. Those
    // on faces, edges and vertices belong to their own partitions.
    EXPECT_EQ(inner.GetNumberOf(), 1 * 3 * 5);
    std::set<std::array<long, 3>> places;
    for (VyrQelStObject* node : inner)
    {
      const double* xyz = static_cast<VyrQelStNode*>(node)->GetCoordinates();
      places.insert({std::lround(xyz[0] / 5.0), std::lround(xyz[1] / 5.0), std::lround(xyz[2] / 5.0)});
    }
    EXPECT_EQ(places.size(), 15u);  // no two inner nodes in one place

    EXPECT_EQ(box.volume->GetMeshState(), VyrQelStMeshMeshed);
    // Meshed already: a second run creates nothing.
    ASSERT_EQ(box.spec->UpdateMesh(box.volume), S_OK);
    // Duplicates would show as 96 cells.
    EXPECT_EQ(box.Hexahedra().size(), cells.size());
  }
}

TEST(MappedBlock, ThinBoxGetsItsInnerNodesOnStraightSegmentsAtEqualSteps)
{
  // 100 × 100 × 5 is twenty times wider than thick: thin across k. 100 × 100 × 10 (ratio exactly
  // 10) is not thin, and a box meets the two ways of placing at the same points.
  for (const double thickness : {5.0, 10.0})
  {
    SCOPED_TRACE(thickness);
    const double size = 2.5;
    MappedBox box(100.0, 100.0, thickness, size, {0, 1, 2});
    ASSERT_NO_FATAL_FAILURE(box.Prepare());
    VyrTrace* print = VyrQelTraceServices::_Print;
    // The channel is shared by the whole process, so its state is saved here and put back after
    // the run.
    const bool wasActive = print->IsActive();
    print->SetActive(true);
    print->StartCapture();
    print->ClearCapture();
    // The result is kept and asserted later: an ASSERT here would return before the channel is
    // restored.
    const HRESULT meshed = box.spec->UpdateMesh(box.volume);
    const std::string said = print->GetCapture();
    print->ClearCapture();
    print->SetActive(wasActive);
    ASSERT_EQ(meshed, S_OK);
    // Checks both directions: the message must appear for thickness 5 and must be absent for 10.
    // The exact comparison holds because the loop takes the literal itself.
    EXPECT_EQ(said.find("A thin mapped volume is detected.\n") != std::string::npos, thickness == 5.0)
        << said;
    // 2 layers for thickness 5 and 4 for thickness 10, hence 3200 or 6400 cells. Rounding guards
    // against a quotient just below the whole number.
    const int across = static_cast<int>(std::lround(thickness / size));
    EXPECT_EQ(box.Hexahedra().size(), static_cast<std::size_t>(40 * 40 * across));
    VyrQelStListOfObjects inner;
    ASSERT_EQ(box.volume->GetComposition(VyrQelStTypeNode, inner), S_OK);
    // 1521 nodes for two layers, 4563 for four.
    EXPECT_EQ(inner.GetNumberOf(), 39 * 39 * (across - 1));
    for (VyrQelStObject* node : inner)
    {
      const double* xyz = static_cast<VyrQelStNode*>(node)->GetCoordinates();
      // This shows only that a node lies on some grid point. Two nodes on the same point would
      // pass here and are caught by the corner volumes below.
      for (int d = 0; d < 3; ++d)
        EXPECT_NEAR(xyz[d], size * std::round(xyz[d] / size), 1e-9);
    }
    for (const auto& cell : box.Hexahedra())
      EXPECT_GT(SmallestCornerVolume(cell), 0.0);
  }
}

TEST(MappedBlock, MissingOrZeroMeshSizeOrDisagreeingCountsRefuseTheBlock)
{
  struct Case
  {
    const char* name;
    double size;
    int firstEdgeCount;  // entries of "NumEdgesPerLogicalEdge" must cover "Partitions1D"
    int vertices;        // "NumLogicalVertices" must be the length of "Partitions0D"
  };
  // Each case spoils one value and keeps the others at what Prepare wrote: size 5, one partition
  // for each edge, eight vertices.
  for (const Case& c :
       {Case{"size 0", 0.0, 1, 8}, Case{"negative size", -5.0, 1, 8}, Case{"count 2", 5.0, 2, 8},
        Case{"count 0", 5.0, 0, 8}, Case{"seven vertices", 5.0, 1, 7}})
  {
    SCOPED_TRACE(c.name);
    MappedBox box(10.0, 20.0, 30.0, 5.0, {0, 1, 2});
    ASSERT_NO_FATAL_FAILURE(box.Prepare());
    ASSERT_EQ(box.spec->SetLocalSpecification("MeshSize", 1, &c.size), S_OK);
    std::vector<int> counts(12, 1);
    // The counts then add up to 13 or 11 against the 12 edges in the list.
    counts[0] = c.firstEdgeCount;
    ASSERT_EQ(box.spec->SetLocalSpecification("NumEdgesPerLogicalEdge", 12, counts.data()), S_OK);
    ASSERT_EQ(box.spec->SetLocalSpecification("NumLogicalVertices", 1, &c.vertices), S_OK);
    EXPECT_EQ(box.spec->UpdateMesh(box.volume), E_FAIL);
    EXPECT_TRUE(box.Hexahedra().empty());
  }
  MappedBox box(10.0, 20.0, 30.0, 5.0, {0, 1, 2});
  ASSERT_NO_FATAL_FAILURE(box.Prepare());
  // The attributes are intact here, so the answer comes from the argument alone: nothing to do for
  // a null or a face partition, which is S_FALSE and not a failure.
  EXPECT_EQ(box.spec->UpdateMesh(nullptr), S_FALSE);
  EXPECT_EQ(box.spec->UpdateMesh(box.sides[0]), S_FALSE);
  EXPECT_TRUE(box.Hexahedra().empty());
}

TEST(MappedBlock, EmptiedSidesAreMeshedFromTheirCornersBeforeTheVolume)
{
  MappedBox box(10.0, 20.0, 30.0, 5.0, {0, 1, 2});
  ASSERT_NO_FATAL_FAILURE(box.Prepare());
  // Without their quadrangles the sides have no rows to read, so the corners given in
  // "DomainCorners" come into use. The result must match that of sides meshed beforehand: 48 cells
  // and a volume of 6000.
  for (VyrIQelStPartition* side : box.sides)
    side->Empty(0);
  ASSERT_EQ(box.spec->UpdateMesh(box.volume), S_OK);
  const auto cells = box.Hexahedra();
  EXPECT_EQ(cells.size(), 2u * 4u * 6u);
  for (const auto& cell : cells)
    EXPECT_GT(SmallestCornerVolume(cell), 0.0);
  double volume = 0.0;
  for (const auto& cell : cells)
    volume += CellVolume(cell);
  EXPECT_NEAR(volume, 6000.0, 1e-9 * 6000.0);
  // The side edges were frozen while the sides were meshed and are free again.
  for (VyrIQelStPartition* edge : box.logicalEdges)
    EXPECT_FALSE(edge->IsFrozen());
}

// Attributes that do not describe the block stop it before any hexahedron: an edge given as a corner
// of a side to mesh, and a first logical edge whose partition is the far edge (7, 6), which touches
// neither the block's corner 0 nor corner 1.
TEST(MappedBlock, AnEdgeAsASideCornerOrALogicalEdgeAwayFromItsCornersIsRefused)
{
  const struct
  {
    const char* name;
    bool edgeAsCorner;
    HRESULT result;
    // Null where the log is not checked.
    const char* message;
  } cases[] = {
      {"an edge as a corner", true, E_UNEXPECTED, nullptr},
      {"an edge away from its corners", false, E_FAIL,
       "neither end of the logical edge's chain touches its start corner"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    MappedBox box(10.0, 20.0, 30.0, 5.0, {0, 1, 2});
    ASSERT_NO_FATAL_FAILURE(box.Prepare());
    if (c.edgeAsCorner)
    {
      // The corners of a side matter only when it has to be meshed, so the side with the wrong
      // corner is emptied first.
      box.sides[5]->Empty(0);
      VyrQelStListOfPartitions corners;
      for (int s = 0; s < 6; ++s)
        for (int k = 0; k < 4; ++k)
          corners.Add(s == 5 && k == 3 ? box.logicalEdges[7] : box.vertices[kSideCorners[s][k]]);
      ASSERT_EQ(box.spec->SetLocalSpecification("DomainCorners", corners), S_OK);
    }
    else
    {
      VyrQelStListOfPartitions edges;
      for (int e = 0; e < 12; ++e)
        edges.Add(box.logicalEdges[e == 0 ? 6 : e == 6 ? 0 : e]);
      ASSERT_EQ(box.spec->SetLocalSpecification("Partitions1D", edges), S_OK);
    }
    // Must exist before UpdateMesh runs to catch its message.
    VyrTestDevLogCapture log;
    EXPECT_EQ(box.spec->UpdateMesh(box.volume), c.result);
    if (c.message)
    {
      EXPECT_TRUE(log.Holds(c.message)) << log.Text();
    }
    EXPECT_TRUE(box.Hexahedra().empty());
    // A refused block must not be marked as meshed, since a meshed volume is skipped by the next
    // run.
    EXPECT_NE(box.volume->GetMeshState(), VyrQelStMeshMeshed);
  }
}

TEST(MappedBlock, OneCellBlocksAndTriangleSidesAtTheEdgesOfTheGrid)
{
  // A size past every edge leaves two nodes along each direction: no edge, side or inner node, one
  // hexahedron. Sides meshed in triangles cannot be walked as rows of quadrangles.
  struct Case
  {
    const char* name;
    double size;
    VyrHostShape shape;
    HRESULT result;
    std::size_t hexahedra;
  };
  // Size 40 exceeds the longest edge of 30, so each edge stays one segment.
  for (const Case& c : {Case{"one cell", 40.0, VyrHostShape::Quadrangles, S_OK, 1},
                        Case{"one cell mirrored", 40.0, VyrHostShape::Quadrangles, S_OK, 1},
                        Case{"triangle sides", 5.0, VyrHostShape::Triangles, E_UNEXPECTED, 0}})
  {
    SCOPED_TRACE(c.name);
    // The orientation is taken from the case's name, so renaming a case can change what it tests.
    const bool mirrored = std::string(c.name).find("mirrored") != std::string::npos;
    MappedBox box(10.0, 20.0, 30.0, c.size,
                  mirrored ? std::array<int, 3>{1, 0, 2} : std::array<int, 3>{0, 1, 2}, c.shape);
    ASSERT_NO_FATAL_FAILURE(box.Prepare());
    EXPECT_EQ(box.spec->UpdateMesh(box.volume), c.result);
    const auto cells = box.Hexahedra();
    EXPECT_EQ(cells.size(), c.hexahedra);
    for (const auto& cell : cells)
    {
      EXPECT_GT(SmallestCornerVolume(cell), 0.0);
      // The single cell is the whole box, 10 × 20 × 30. For the triangle sides the loop has no
      // cells to visit.
      EXPECT_NEAR(CellVolume(cell), 6000.0, 1e-9 * 6000.0);
    }
    VyrQelStListOfObjects inner;
    ASSERT_TRUE(SUCCEEDED(box.volume->GetComposition(VyrQelStTypeNode, inner)));
    EXPECT_EQ(inner.GetNumberOf(), 0);
    // Compares two truths, so it also fails when a refused block is marked as meshed.
    EXPECT_EQ(box.volume->GetMeshState() == VyrQelStMeshMeshed, c.result == S_OK);
  }
}

TEST(MappedBlock, GridsRefuseAFilledInnerSlotAndEmptyCellCorners)
{
  MappedBox box(10.0, 20.0, 30.0, 5.0, {0, 1, 2});
  ASSERT_NO_FATAL_FAILURE(box.Prepare());
  auto* corner = static_cast<VyrQelStNode*>(box.vertices[0]->GetFirst(VyrQelStTypeNode));
  ASSERT_NE(corner, nullptr);

  // Two nodes along each direction make one cell with no interior index, so making inner nodes
  // succeeds with nothing done while the cell still lacks its corners.
  VyrQelStStructuredGrid3D single(2, 2, 2);
  EXPECT_EQ(single.CreateInteriorNodes(box.volume), S_OK);  // no inner node to make
  EXPECT_EQ(single.CreateHexahedra(box.volume), E_FAIL);    // its corners are empty

  VyrQelStStructuredGrid3D filled(3, 3, 3);
  // (1, 1, 1) is the only inner slot of a 3 × 3 × 3 grid. Filling it must be refused before any
  // node is made in the volume, which the count below confirms.
  ASSERT_EQ(filled.SetNode({1, 1, 1}, corner), S_OK);
  EXPECT_EQ(filled.CreateInteriorNodes(box.volume), E_UNEXPECTED);
  VyrQelStListOfObjects inner;
  ASSERT_TRUE(SUCCEEDED(box.volume->GetComposition(VyrQelStTypeNode, inner)));
  EXPECT_EQ(inner.GetNumberOf(), 0);
  EXPECT_TRUE(box.Hexahedra().empty());
}

// The switch is read when the library loads, so the run goes in a process started with it set. The box
// goes before the child exits, so that the leak check at exit sees only what was lost.
TEST(MappedBlockDeathTest, SkippingTheVolumeLeavesNoHexahedraAndExportsTheSides)
{
  // This style starts the test program afresh for the child, so the library loads with the
  // variable set. A plain fork would inherit the library as already loaded, with the switch
  // unread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::setenv("VyrQelSkip3DMesh", "1", 1);
  EXPECT_EXIT(
      {
        const bool ok = [] {
          MappedBox box(10.0, 20.0, 30.0, 5.0, {0, 1, 2});
          box.Prepare();
          // Counts the faces while taking them out of the export, so that the later count shows
          // that the run itself put them back.
          int hidden = 0;
          for (VyrIQelStPartition* side : box.sides)
            for (VyrQelStObject* face = side->GetFirst(VyrQelStTypeFace); face;
                 face = face->GetNext(), ++hidden)
              face->Exportable(0);
          const bool meshed = box.spec->UpdateMesh(box.volume) == S_OK;
          int shown = 0;
          for (VyrIQelStPartition* side : box.sides)
            for (VyrQelStObject* face = side->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
              shown += face->IsExported() ? 1 : 0;
          // The sides hold 2 × (8 + 12 + 24) = 88 quadrangles. UpdateMesh reports S_OK although it
          // makes no cells, so the state of the volume must tell that it is not meshed.
          return meshed && hidden == 2 * (2 * 4 + 2 * 6 + 4 * 6) && shown == hidden && box.Hexahedra().empty() &&
                 box.volume->GetMeshState() != VyrQelStMeshMeshed;
        }();
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  ::unsetenv("VyrQelSkip3DMesh");
}
