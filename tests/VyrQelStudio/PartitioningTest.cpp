// Splits of edge and face partitions in a work studio whose partitions and objects stand for those
// of a source studio: the pieces, the partitions rebuilt on them, the objects they take over, and
// the boundaries of the faces that replace a cut face.
#include "VyrBody.h"
#include "VyrMathBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStPartitioningServices.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrRawCollint.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrTestBodies.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A position in the plane z = 0, where the helpers below put every vertex and curve.
struct Point
{
  double x, y;
};

// Packs the points into flat x, y, z triples. The caller holds a reference on the returned curve
// and must release it once an edge or a split has been given the curve.
VyrQelTessCurve* Polyline(const std::vector<Point>& points)
{
  std::vector<double> xyz;
  for (const Point& p : points)
    xyz.insert(xyz.end(), {p.x, p.y, 0.0});
  return new VyrQelTessCurve(static_cast<int>(points.size()), xyz.data(), 1, nullptr);
}

// Abscissas grow from 0 at the first point, so the last one is the length: the curve (0, 0), (4,
// 0) gives 4. The partition must be an edge with a curve, since neither the cast nor the curve is
// checked.
double Length(VyrIQelStPartition* edge)
{
  const VyrQelTessCurve* curve = dynamic_cast<VyrQelExtIStPartition1D*>(edge->GetImpl())->GetCurve();
  return curve->GetAbscissa()[curve->GetNumberOfPoints() - 1];
}

// The partitions of one studio: a square face a, b, c, d on the vertices X0 (0, 0) to X3 (0, 10),
// optionally a hole h1, h2 from Y0 (4, 4) by Y1 (6, 6), a face below the square that uses a
// backwards, and a volume on the square.
struct Layout
{
  VyrTestStudio test;
  // Raised before each use, so the first partition gets tag 1. Two layouts built with the same
  // options give the same tag to partitions of the same rank, and stay well below the 100 from
  // which most tests number new partitions.
  unsigned int tag = 0;
  // Plain pointers into the studio. Those of an option that is off stay null, and one whose
  // partition a split has replaced may still be compared but no longer followed.
  VyrQelExtIStPartition0D* x[4] = {};
  VyrQelExtIStPartition0D* y[2] = {};
  VyrQelExtIStPartition0D* z = nullptr;
  VyrQelExtIStPartition1D* side[4] = {};
  VyrQelExtIStPartition1D* hole[2] = {};
  VyrQelExtIStPartition1D* lower[2] = {};
  VyrQelExtIStPartition2D* square = nullptr;
  VyrQelExtIStPartition2D* below = nullptr;
  VyrQelExtIStPartition3D* volume = nullptr;

  // Makes a vertex without fathers, and on request the mesh node that sits on it. Only source
  // layouts ask for nodes, as a work layout receives its own by import.
  VyrQelExtIStPartition0D* Vertex(Point p, bool withNode)
  {
    auto* vertex = new VyrQelExtIStPartition0D();
    const double xyz[3] = {p.x, p.y, 0.0};
    vertex->SetGeometry(xyz, nullptr);
    vertex->SetTag(++tag);
    vertex->Initialize(test.studio, 0, nullptr, nullptr);
    // The creation reference goes only after Initialize has tied the vertex to the studio. From
    // here on the studio keeps it alive, and the returned pointer needs no release by the caller.
    vertex->Release();
    if (withNode)
    {
      // The point returned by CreatePoint belongs to this function. It is located on the vertex
      // first, because the node is then created from that location.
      std::unique_ptr<VyrQelPointOnSupport> point(vertex->CreatePoint());
      point->LocateOnSupport(nullptr, 1);
      VyrQelStNode* node = nullptr;
      vertex->CreateNode(point.get(), node);
    }
    return vertex;
  }

  // Makes an open edge from a to b, or a closed one without fathers when a is null. In the closed
  // case b is ignored, and the caller must repeat the first point at the end of the list.
  VyrQelExtIStPartition1D* Edge(const std::vector<Point>& points, VyrIQelStPartition* a, VyrIQelStPartition* b)
  {
    VyrQelTessCurve* curve = Polyline(points);
    if (!a)
      curve->SetClose();
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(++tag);
    VyrIQelStPartition* fathers[2] = {a, b};
    // The vertex where the curve starts has orientation -1 and the one where it ends has 1. The
    // expected fathers of the split pieces below follow the same convention.
    int orientations[2] = {-1, 1};
    edge->Initialize(test.studio, a ? 2 : 0, a ? fathers : nullptr, a ? orientations : nullptr);
    edge->Release();
    // The edge holds its own reference on the curve after this call, so the one from Polyline can
    // be given back.
    edge->SetGeometry(curve);
    curve->Release();
    return edge;
  }

  // Makes a partition of any kind from its bounds, kept in the order given. The count is taken
  // from the fathers alone, so there must be one orientation for each of them.
  template <class Kind>
  Kind* Bounded(std::vector<VyrIQelStPartition*> fathers, std::vector<int> orientations)
  {
    auto* partition = new Kind();
    partition->SetTag(++tag);
    partition->Initialize(test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(), orientations.data());
    partition->Release();
    return partition;
  }

  // Makes the partitions in a fixed order: corners, sides, hole, square, the face below, volume.
  // Work pairs two layouts by rank, so both must be built with the same shape options, and a new
  // kind of partition has to enter both at the same place.
  Layout(bool withHole, bool withBelow, bool withVolume, bool withNodes)
  {
    const Point corners[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i)
      x[i] = Vertex(corners[i], withNodes);
    // The modulo closes the square: side 3 runs from X3 back to X0. All four sides run
    // counter-clockwise and so enter the face with orientation 1.
    for (int i = 0; i < 4; ++i)
      side[i] = Edge({corners[i], corners[(i + 1) % 4]}, x[i], x[(i + 1) % 4]);
    std::vector<VyrIQelStPartition*> fathers(side, side + 4);
    std::vector<int> orientations(4, 1);
    if (withHole)
    {
      y[0] = Vertex({4, 4}, withNodes);
      y[1] = Vertex({6, 6}, withNodes);
      // Two edges of length 4 that share both vertices, one by the corner (6, 4) and the other
      // back by (4, 6). The hole is thus a contour with vertices at which a cut can end.
      hole[0] = Edge({{4, 4}, {6, 4}, {6, 6}}, y[0], y[1]);
      hole[1] = Edge({{6, 6}, {4, 6}, {4, 4}}, y[1], y[0]);
      fathers.insert(fathers.end(), {hole[0], hole[1]});
      orientations.insert(orientations.end(), {1, 1});
    }
    square = Bounded<VyrQelExtIStPartition2D>(fathers, orientations);
    if (withBelow)
    {
      z = Vertex({5, -5}, withNodes);
      lower[0] = Edge({{0, 0}, {5, -5}}, x[0], z);
      lower[1] = Edge({{5, -5}, {10, 0}}, z, x[1]);
      // Side 0 backwards leads from X1 to X0, then the lower edges lead by Z back to X1, so the
      // contour closes. This is what lets a split be checked on a face that walks the edge against
      // its curve.
      below = Bounded<VyrQelExtIStPartition2D>({side[0], lower[0], lower[1]}, {-1, 1, 1});
    }
    if (withVolume)
      volume = Bounded<VyrQelExtIStPartition3D>({square}, {1});
  }

  // Nodes at the given abscissas along edge a, joined by edges from X0 to X1.
  void MeshSide0(const std::vector<double>& along)
  {
    // The chain begins and ends with the nodes of the two vertices, so the layout must have been
    // built with nodes. Abscissas 2.5, 5 and 7.5 give a chain of five nodes and four mesh edges.
    std::vector<VyrQelStNode*> chain = {static_cast<VyrQelStNode*>(x[0]->GetFirst(VyrQelStTypeNode))};
    for (double s : along)
    {
      // Side 0 leaves (0, 0) along the x axis, so an abscissa on it is also the x coordinate.
      double xyz[3] = {s, 0.0, 0.0};
      VyrQelStNode* node = nullptr;
      side[0]->CreateNode(xyz, node, 1);
      chain.push_back(node);
    }
    chain.push_back(static_cast<VyrQelStNode*>(x[1]->GetFirst(VyrQelStTypeNode)));
    for (std::size_t i = 1; i < chain.size(); ++i)
      test.EdgeBetween(side[0], chain[i - 1], chain[i]);
  }

  // Lists the partitions in the studio's own order. Taken before and after a refused call, two
  // such lists are equal only if the same partitions are there at the same ranks.
  std::vector<VyrIQelStPartition*> All() const
  {
    std::vector<VyrIQelStPartition*> all;
    for (VyrIQelStPartition* p = test.studio->GetFirstPartition(); p; p = p->GetNext())
      all.push_back(p);
    return all;
  }
};

// A work layout standing for a source layout of the same shape: each work partition's source is
// the source partition made in the same rank, and with `withObjects` it is refilled from it.
struct Work
{
  // Declared before the work layout and therefore destroyed after it, so the partitions that the
  // work layout refers to outlive it.
  Layout source;
  Layout work;
  // Only the source gets nodes and, if asked for, a mesh on side 0. This must happen before the
  // loop below, which copies the objects across.
  Work(bool withHole, bool withBelow, bool withVolume, const std::vector<double>& mesh = {})
      : source(withHole, withBelow, withVolume, true), work(withHole, withBelow, withVolume, false)
  {
    if (!mesh.empty())
      source.MeshSide0(mesh);
    // The pairing rests on rank alone: both lists must have the same length and order, and nothing
    // checks it.
    const std::vector<VyrIQelStPartition*> from = source.All();
    const std::vector<VyrIQelStPartition*> to = work.All();
    for (std::size_t i = 0; i < to.size(); ++i)
    {
      // This link is what the tests later read back through GetExported on the pieces and on the
      // rebuilt partitions.
      to[i]->SetExported(from[i]);
      // Vertices and edges are the only partitions that hold mesh objects in these sources, so
      // faces and volumes are linked but not filled.
      if (from[i]->GetDimension() <= 1)
        dynamic_cast<VyrQelExtIStPartition*>(to[i]->GetImpl())->ImportFromPartition(from[i]);
    }
  }
};

// One text for each inconsistency that the studio check reports. An empty list after a split means
// that the fathers, sons and objects still fit together.
std::vector<std::string> Faults(Layout& layout)
{
  return VyrValidateStudio(*layout.test.studio);
}

// A bound that a partition is expected to have, with the direction in which it is walked.
struct Father
{
  VyrIQelStPartition* partition;
  int orientation;
};

// Compares the bounds rank by rank, so a right set in the wrong order fails. A wrong count ends
// this helper before it reads past either list, but the calling test goes on.
void ExpectFathers(VyrIQelStPartition* partition, const std::vector<Father>& expected)
{
  unsigned int n = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(n);
  ASSERT_EQ(n, expected.size());
  for (unsigned int i = 0; i < n; ++i)
  {
    EXPECT_EQ(fathers[i], expected[i].partition) << "father " << i;
    EXPECT_EQ(partition->GetFatherOrientation(i), expected[i].orientation) << "father " << i;
  }
}

// Names the objects of a partition by the source objects they stand for. The copies have addresses
// of their own, so this is the way to tell which source node ended up on which piece.
std::vector<VyrQelStObject*> Sources(VyrIQelStPartition* partition, int type)
{
  std::vector<VyrQelStObject*> sources;
  for (VyrQelStObject* object = partition->GetFirst(type); object; object = object->GetNext())
    sources.push_back(static_cast<VyrQelStObject*>(object->GetExported()));
  return sources;
}
}  // namespace

// Cuts side 0 at 4 of 10 while two faces use it in opposite directions. Both faces must be rebuilt
// on the pieces, each in the order of its own walk.
TEST(Split1D, AnUnmeshedEdgeBecomesTwoPiecesAndTheFacesOnItFollowTheirWalk)
{
  Work layouts(/*withHole=*/false, /*withBelow=*/true, /*withVolume=*/false);
  Layout& w = layouts.work;
  // The layout's tags end far below 100. The split raises the counter before each use, so the
  // vertex gets 101 and the second piece 103.
  unsigned int tag = 100;
  VyrQelStListOfPartitions parts;
  // Receives, for each replaced face, the partition that takes its place, keyed by the address of
  // the old one.
  VyrQelMapPtrToPtr sons(32, 2);
  // Held as interface pointers because the map compares bare addresses, and a pointer to the
  // derived class need not have the same address as its interface. After the split they serve only
  // as keys and for comparison.
  VyrIQelStPartition* square = w.square;
  VyrIQelStPartition* below = w.below;
  ASSERT_EQ(VyrQelStPartitioningServices::Split1D(w.side[0], 4.0, nullptr, tag, parts, sons, 1), S_OK);

  // The order is part of the contract: the new vertex first, then the piece at the start of the
  // curve, then the one at its end.
  ASSERT_EQ(parts.GetNumberOf(), 3);
  VyrIQelStPartition* vertex = parts[0];
  VyrIQelStPartition* first = parts[1];
  VyrIQelStPartition* second = parts[2];
  EXPECT_EQ(vertex->GetDimension(), 0);
  EXPECT_EQ(vertex->GetTag(), 101u);
  EXPECT_EQ(second->GetTag(), 103u);
  ExpectFathers(first, {{w.x[0], -1}, {vertex, 1}});
  ExpectFathers(second, {{vertex, -1}, {w.x[1], 1}});
  EXPECT_NEAR(Length(first), 4.0, 1e-5);
  EXPECT_NEAR(Length(second), 6.0, 1e-5);
  // The new vertex, too, stands for the source edge and not for a source vertex, since it lies
  // inside that edge.
  for (VyrIQelStPartition* part : parts)
    EXPECT_EQ(part->GetExported(), layouts.source.side[0]);
  double centre[3];
  ASSERT_EQ(vertex->EstimateCenter(centre), S_OK);
  EXPECT_NEAR(centre[0], 4.0, 1e-5);
  EXPECT_NEAR(centre[1], 0.0, 1e-5);
  EXPECT_EQ(first->GetNumberOfObjects() + second->GetNumberOfObjects(), 0u);

  // The square walks the edge forwards, the face below backwards.
  void* rebuilt = nullptr;
  ASSERT_GE(sons.Lookup(square, rebuilt), 0);
  auto* newSquare = static_cast<VyrIQelStPartition*>(rebuilt);
  // The two pieces take the rank that the old edge had, and the other sides keep their order
  // behind them.
  ExpectFathers(newSquare, {{first, 1}, {second, 1}, {w.side[1], 1}, {w.side[2], 1}, {w.side[3], 1}});
  EXPECT_EQ(newSquare->GetExported(), layouts.source.square);
  ASSERT_GE(sons.Lookup(below, rebuilt), 0);
  auto* newBelow = static_cast<VyrIQelStPartition*>(rebuilt);
  // Walked backwards, the pieces change places: from X1 the second leads to the new vertex, and
  // then the first leads to X0. Keeping the forward order would break the contour.
  ExpectFathers(newBelow, {{second, -1}, {first, -1}, {w.lower[0], 1}, {w.lower[1], 1}});
  EXPECT_EQ(newBelow->GetExported(), layouts.source.below);

  // The old edge and faces are gone.
  for (VyrIQelStPartition* p : w.All())
    EXPECT_TRUE(p != square && p != below) << p->GetTag();
  // Four sides and two lower edges made 6; one is replaced by two, hence 7.
  EXPECT_EQ(w.test.studio->GetNumberOfPartitions(1), 7u);
  // Every partition, old or new, is still found by its tag.
  for (VyrIQelStPartition* p : w.All())
    EXPECT_EQ(w.test.studio->GetPartition(p->GetTag()), p) << p->GetTag();
  EXPECT_TRUE(Faults(w).empty());
}

// The mesh on side 0 has nodes at 2.5, 5 and 7.5. A cut between nodes would have to divide a mesh
// edge, so only a cut at a node is accepted.
TEST(Split1D, AMeshedEdgeIsCutOnlyAtANodeAndThePiecesTakeTheirObjects)
{
  Work layouts(false, false, false, {2.5, 5.0, 7.5});
  Layout& w = layouts.work;
  unsigned int tag = 100;
  VyrQelStListOfPartitions parts;
  VyrQelMapPtrToPtr sons(32, 2);
  const std::size_t before = w.All().size();

  // Inside the mesh edge from 2.5 to 5: refused, nothing changes.
  EXPECT_EQ(VyrQelStPartitioningServices::Split1D(w.side[0], 4.0, nullptr, tag, parts, sons, 1), E_FAIL);
  EXPECT_EQ(w.All().size(), before);
  // A refused split must not use up tags either, or later partitions would be numbered with gaps.
  EXPECT_EQ(tag, 100u);
  // The edge is 10 long, so 11 lies beyond its end.
  EXPECT_EQ(VyrQelStPartitioningServices::Split1D(w.side[0], 11.0, nullptr, tag, parts, sons, 1), E_FAIL);

  // The composition of the edge holds the three inner nodes. Those at its ends belong to the
  // vertices X0 and X1.
  VyrQelStListOfObjects nodes;
  ASSERT_EQ(w.side[0]->GetComposition(VyrQelStTypeNode, nodes), S_OK);
  ASSERT_EQ(nodes.GetNumberOf(), 3);
  // The second of the three nodes is the one at 5, and it has to agree with the abscissa 5.0
  // passed to the split below.
  auto* middle = static_cast<VyrQelStNode*>(nodes[1]);
  VyrQelStListOfObjects sourceNodes;
  // Taken from the source edge in the same order, so equal ranks in both lists mean a node and its
  // copy.
  layouts.source.side[0]->GetComposition(VyrQelStTypeNode, sourceNodes);
  ASSERT_EQ(VyrQelStPartitioningServices::Split1D(w.side[0], 5.0, middle, tag, parts, sons, 1), S_OK);
  ASSERT_EQ(parts.GetNumberOf(), 3);

  // The vertex takes the middle node; each piece one inner node and two edges.
  EXPECT_EQ(Sources(parts[0], VyrQelStTypeNode), std::vector<VyrQelStObject*>{sourceNodes[1]});
  EXPECT_EQ(Sources(parts[1], VyrQelStTypeNode), std::vector<VyrQelStObject*>{sourceNodes[0]});
  EXPECT_EQ(Sources(parts[2], VyrQelStTypeNode), std::vector<VyrQelStObject*>{sourceNodes[2]});
  EXPECT_EQ(parts[1]->GetNumberOf(VyrQelStTypeEdge), 2);
  EXPECT_EQ(parts[2]->GetNumberOf(VyrQelStTypeEdge), 2);
  // The studio still counts four mesh edges after the split, so none was lost or doubled on the
  // way to the pieces.
  EXPECT_EQ(w.test.studio->GetNumberOf(VyrQelStTypeEdge), 4u);
  for (VyrIQelStPartition* piece : {parts[1], parts[2]})
    for (VyrQelStObject* edge = piece->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    {
      // A mesh edge next to the cut has to end at the node now held by the vertex. Two equal ends
      // would mean that it had collapsed.
      short n = 0;
      VyrQelStObject** ends = edge->GetFathers(n);
      ASSERT_EQ(n, 2);
      EXPECT_NE(ends[0], ends[1]);
    }
  EXPECT_TRUE(Faults(w).empty());
}

// Without end vertices, the cut does not divide the loop. It only gives it a vertex and moves the
// start of its curve there.
TEST(Split1D, AClosedEdgeBecomesOneClosedPieceOnTheNewVertex)
{
  Layout source(false, false, false, true);
  Layout work(false, false, false, false);
  VyrQelExtIStPartition1D* ring[2] = {};
  for (Layout* layout : {&source, &work})
  {
    VyrQelExtIStPartition1D* loop =
      layout->Edge({{20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 0}}, nullptr, nullptr);
    // The comparison serves as an index: 0 for the source, 1 for the work layout.
    ring[layout == &work] = loop;
  }
  // The layouts are built apart here, not by Work, so the link that Split1D asks for is set by
  // hand, and only for the ring.
  ring[1]->SetExported(ring[0]);
  unsigned int tag = 0;
  VyrQelStListOfPartitions parts;
  VyrQelMapPtrToPtr sons(32, 2);
  // The abscissa 15 is the whole bottom side of 10 and then 5 up the right side.
  ASSERT_EQ(VyrQelStPartitioningServices::Split1D(ring[1], 15.0, nullptr, tag, parts, sons, 1), S_OK);
  ASSERT_EQ(parts.GetNumberOf(), 2);
  // Both ends of the piece are the same vertex, once as its start and once as its end.
  ExpectFathers(parts[1], {{parts[0], -1}, {parts[0], 1}});
  const VyrQelTessCurve* curve = dynamic_cast<VyrQelExtIStPartition1D*>(parts[1]->GetImpl())->GetCurve();
  EXPECT_TRUE(curve->IsClose());
  // The loop is a square of side 10. Its length stays 40 because only the starting point moves.
  EXPECT_NEAR(Length(parts[1]), 40.0, 1e-4);
  // The piece starts and ends at the cut, so both ends of its curve are compared with the same
  // point.
  double start[3];
  double finish[3];
  curve->GetCoordinatesAt(0, start);
  curve->GetCoordinatesAt(curve->GetNumberOfPoints() - 1, finish);
  for (const double* p : {start, finish})
  {
    EXPECT_NEAR(p[0], 30.0, 1e-5);  // 15 along the loop from (20, 0)
    EXPECT_NEAR(p[1], 5.0, 1e-5);
  }
  EXPECT_TRUE(Faults(work).empty());
}

// The cut joins two corners of one contour, which therefore falls into two. The volume on the
// square must then rest on both new faces.
TEST(Split2D, ACutAcrossTheFaceMakesTwoFacesAndRebuildsTheVolume)
{
  Work layouts(false, false, true);
  Layout& w = layouts.work;
  unsigned int tag = 100;
  VyrQelStListOfPartitions parts;
  VyrQelTessCurve* diagonal = Polyline({{0, 0}, {10, 10}});
  const HRESULT split = VyrQelStPartitioningServices::Split2D(w.square, diagonal, w.x[0], w.x[2], tag, parts);
  // Given back before the assertion, because a failing ASSERT leaves the test at once and would
  // keep the reference.
  diagonal->Release();
  ASSERT_EQ(split, S_OK);
  ASSERT_EQ(parts.GetNumberOf(), 3);
  VyrIQelStPartition* cut = parts[0];
  ExpectFathers(cut, {{w.x[0], -1}, {w.x[2], 1}});
  // From X2 the sides lead by X3 to X0, and the cut leads forwards from X0 back to X2.
  ExpectFathers(parts[1], {{w.side[2], 1}, {w.side[3], 1}, {cut, 1}});
  // The other face uses the cut backwards, from X2 to X0, and then the sides by X1 to X2. Opposite
  // directions on the shared edge keep both faces turning the same way.
  ExpectFathers(parts[2], {{cut, -1}, {w.side[0], 1}, {w.side[1], 1}});
  for (VyrIQelStPartition* part : parts)
    EXPECT_EQ(part->GetExported(), layouts.source.square);

  // The volume is searched for among the partitions because the old one is replaced, and Split2D
  // returns only the cut and the faces.
  std::vector<VyrIQelStPartition*> volumes;
  for (VyrIQelStPartition* p : w.All())
    if (p->GetDimension() == 3)
      volumes.push_back(p);
  ASSERT_EQ(volumes.size(), 1u);
  // Each new face takes over the orientation 1 that the square had in the volume.
  ExpectFathers(volumes[0], {{parts[1], 1}, {parts[2], 1}});
  EXPECT_EQ(volumes[0]->GetExported(), layouts.source.volume);
  EXPECT_EQ(w.test.studio->GetNumberOfPartitions(2), 2u);
  EXPECT_TRUE(Faults(w).empty());
}

// A cut between two different contours does not divide the face. It joins the contours into one,
// which passes over the cut twice.
TEST(Split2D, ACutToAHoleJoinsBothContoursIntoOneFace)
{
  Work layouts(true, false, false);
  Layout& w = layouts.work;
  unsigned int tag = 100;
  VyrQelStListOfPartitions parts;
  VyrQelTessCurve* bridge = Polyline({{0, 0}, {4, 4}});
  const HRESULT split = VyrQelStPartitioningServices::Split2D(w.square, bridge, w.x[0], w.y[0], tag, parts);
  bridge->Release();
  ASSERT_EQ(split, S_OK);
  // The cut and one face, where a cut across would give the cut and two.
  ASSERT_EQ(parts.GetNumberOf(), 2);
  VyrIQelStPartition* cut = parts[0];
  // The walk goes round the square to X0, over the cut to Y0, round the hole back to Y0 and over
  // the cut again to X0. Every edge starts where the one before it ends.
  ExpectFathers(parts[1], {{w.side[0], 1},
                           {w.side[1], 1},
                           {w.side[2], 1},
                           {w.side[3], 1},
                           {cut, 1},
                           {w.hole[0], 1},
                           {w.hole[1], 1},
                           {cut, -1}});
  EXPECT_TRUE(Faults(w).empty());
}

TEST(Split2D, RefusesBeforeChangingAnything)
{
  struct Case
  {
    const char* name;
    bool meshed;
    // Ranks among the corners of the square; a negative one passes a null vertex.
    int start;
    int end;
    HRESULT expected;
  };
  const Case cases[] = {
    {"same vertex at both ends", false, 1, 1, E_INVALIDARG},
    {"one end only", false, 0, -1, E_INVALIDARG},
    {"a face that holds mesh objects", true, 0, 2, E_INVALIDARG},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Work layouts(false, false, true);
    Layout& w = layouts.work;
    // A single triangle on the square is enough to make it a meshed face.
    if (c.meshed)
      w.test.AddFace(w.square, {w.test.AddNode(w.square, 2, 1), w.test.AddNode(w.square, 3, 1),
                                w.test.AddNode(w.square, 2, 2)});
    // Taken after the mesh has been added, so that a difference can only come from the split.
    const std::vector<VyrIQelStPartition*> before = w.All();
    unsigned int tag = 100;
    VyrQelStListOfPartitions parts;
    // The curve leaves X1 and comes back to it, which fits the first case. The other two are
    // refused for their missing end or their mesh, whatever the curve.
    VyrQelTessCurve* curve = Polyline({{10, 0}, {5, 5}, {10, 0}});
    const HRESULT split = VyrQelStPartitioningServices::Split2D(
      w.square, curve, c.start >= 0 ? w.x[c.start] : nullptr, c.end >= 0 ? w.x[c.end] : nullptr, tag, parts);
    curve->Release();
    EXPECT_EQ(split, c.expected);
    EXPECT_EQ(parts.GetNumberOf(), 0);
    EXPECT_EQ(tag, 100u);
    EXPECT_EQ(w.All(), before);
    EXPECT_TRUE(Faults(w).empty());
  }
}

// Runs by hand the two steps behind a cut across a face: Include puts the cut into the contour at
// one end, and Cut divides the contour at the other.
TEST(SplitContours, IncludeAndCutRewriteASquareContour)
{
  Layout l(false, false, false, false);
  VyrIQelStPartition* ends[2] = {l.x[0], l.x[2]};
  int orientations[2] = {-1, 1};
  VyrQelTessCurve* diagonal = Polyline({{0, 0}, {10, 10}});
  auto* cut = new VyrQelExtIStPartition1D();
  cut->Initialize(l.test.studio, 2, ends, orientations);
  cut->Release();
  cut->SetGeometry(diagonal);
  diagonal->Release();

  VyrQelStListOfPartitions contour;
  for (VyrIQelStPartition* edge : l.side)
    contour.Add(edge);
  // One direction for each edge of the contour, at the same rank. Include and Cut must change the
  // two lists together.
  VyrRawCollint ways{1, 1, 1, 1};
  // The cut appears twice, out and back, so that inserting it at one vertex leaves the walk
  // closed.
  VyrQelStListOfPartitions both;
  both.Add(cut);
  both.Add(cut);
  const VyrRawCollint bothWays{1, -1};

  // A vertex that no edge ends at leaves the contour as it is.
  VyrQelExtIStPartition0D* elsewhere = l.Vertex({50, 50}, false);
  ASSERT_EQ(VyrQelStPartitioningServices::Include(elsewhere, both, bothWays, contour, ways), S_OK);
  EXPECT_EQ(contour.GetNumberOf(), 4);

  ASSERT_EQ(VyrQelStPartitioningServices::Include(l.x[0], both, bothWays, contour, ways), S_OK);
  // The pair goes in behind the edge that reaches X0. That is side 3, the last one, so the cut
  // lands at ranks 4 and 5.
  ASSERT_EQ(contour.GetNumberOf(), 6);
  EXPECT_EQ(contour[4], cut);
  EXPECT_EQ(ways, (VyrRawCollint{1, 1, 1, 1, 1, -1}));
  // The contour now holds the cut already, so a second inclusion at the same vertex is refused.
  EXPECT_EQ(VyrQelStPartitioningServices::Include(l.x[0], both, bothWays, contour, ways), E_UNEXPECTED);

  VyrQelStListOfPartitions second;
  VyrRawCollint secondWays;
  // The walk is now sides 0 to 3, the cut, and the cut backwards. It reaches X2 after side 1 and
  // again after the forward cut. What lies between, sides 2 and 3 and the cut, stays in the
  // contour; the rest goes to the second list, starting with the backward cut.
  ASSERT_EQ(VyrQelStPartitioningServices::Cut(l.x[2], both, contour, ways, second, secondWays), S_OK);
  ASSERT_EQ(contour.GetNumberOf(), 3);
  EXPECT_EQ(contour[0], l.side[2]);
  EXPECT_EQ(contour[2], cut);
  ASSERT_EQ(second.GetNumberOf(), 3);
  EXPECT_EQ(second[0], cut);
  EXPECT_EQ(secondWays, (VyrRawCollint{-1, 1, 1}));
  // The contour left over passes X2, X3 and X0. X1 went with the second list, so there is nothing
  // to cut there.
  EXPECT_EQ(VyrQelStPartitioningServices::Cut(l.x[1], both, contour, ways, second, secondWays), E_FAIL);
}

// The product of the orientation and the requested end decides: 1 gives the end of the curve, X1
// at 10, and -1 its start, X0 at 0. Asking for the start of an edge walked backwards thus gives
// X1.
TEST(SplitContours, TheEndsOfAnOrientedEdge)
{
  Layout l(false, false, false, false);
  struct Case
  {
    int orientation;
    int which;
    VyrIQelStPartition* vertex;
    double abscissa;
  };
  const Case cases[] = {
    {1, 1, l.x[1], 10.0},
    {1, -1, l.x[0], 0.0},
    {-1, 1, l.x[0], 0.0},
    {-1, -1, l.x[1], 10.0},
  };
  for (const Case& c : cases)
  {
    double abscissa = 0.0;
    EXPECT_EQ(VyrQelStPartitioningServices::GetExtremity(l.side[0], c.orientation, c.which, abscissa), c.vertex);
    EXPECT_NEAR(abscissa, c.abscissa, 1e-5);
  }
  double abscissa = 0.0;
  // An orientation other than 1 or -1 yields no vertex, and the abscissa is set to -1, which no
  // point of an edge has.
  EXPECT_EQ(VyrQelStPartitioningServices::GetExtremity(l.side[0], 2, 1, abscissa), nullptr);
  EXPECT_EQ(abscissa, -1.0);
}

namespace
{
// A closed edge partition along a rectangle of the plate, counter-clockwise in (x, y).
VyrQelExtIStPartition1D* Loop(Layout& layout, double x0, double y0, double x1, double y1)
{
  // The curve starts at (x0, y0) and takes the bottom side first. On the loop from (35, 12) to
  // (65, 38) the abscissa 15 is therefore (50, 12), and the whole length is 2 × (30 + 26) = 112.
  return layout.Edge({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, nullptr, nullptr);
}

// The plate of 100 × 50 as the support of a studio.
struct OnPlate
{
  // Declared before the support, so that the body is destroyed after the support built on it.
  VyrBody_var body = VyrTestBodies::Plate();
  VyrQelTessSupport support;
  OnPlate()
  {
    VyrQelPath* path = nullptr;
    VyrQelPathFactory::BuildFromObject(body.operator->(), path);
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    support.SetSupport(definition);
    // The support keeps the definition after SetSupport, so the creation reference is given back
    // here, and that of the path below.
    definition->Release();
    support.SetParameters(0.0, 0.05, 0.5, 0, 0.0, 3.14159265358979323846 / 4.0);
    if (path)
      path->Release();
  }
  // Whether the plate's normal points to +z, which makes counter-clockwise loops turn about it.
  bool TurnsUp()
  {
    // The middle of the plate, well away from its borders.
    const double centre[3] = {50.0, 25.0, 0.0};
    VyrQel2DPointOnSupport point(&support, centre);
    point.LocateOnSupport(nullptr, 1);
    // Starts at zero, so a direction that is not written counts as not pointing up.
    double normal[3] = {0.0, 0.0, 0.0};
    point.EvalDirection(normal);
    return normal[2] > 0.0;
  }
};
}  // namespace

// The loop cut lies between the outer contour and the hole and touches neither. Each of them must
// therefore be given to one side by its position, as no shared vertex tells where it belongs.
TEST(SplitContours, ALoopAroundAHoleTakesTheHoleAndLeavesTheOuterContour)
{
  OnPlate plate;
  Layout work(false, false, false, false);
  // The support is a member of the local plate, so the studio may hold its address only during the
  // test; the last statement takes it back.
  work.test.studio->SetGeomSupport(&plate.support);
  work.test.studio->SetMeshSize(2.0);
  VyrQelExtIStPartition1D* outer = Loop(work, 5, 5, 95, 45);
  VyrQelExtIStPartition1D* hole = Loop(work, 45, 20, 55, 30);
  VyrQelExtIStPartition2D* face =
    work.Bounded<VyrQelExtIStPartition2D>({outer, hole}, {1, -1});
  VyrQelTessCurve* ring = Polyline({{35, 12}, {65, 12}, {65, 38}, {35, 38}, {35, 12}});
  ring->SetClose();
  auto* cut = new VyrQelExtIStPartition1D();
  cut->Initialize(work.test.studio, 0, nullptr, nullptr);
  cut->Release();
  cut->SetGeometry(ring);
  ring->Release();

  // Both sides start with the same cut, walked forwards on one and backwards on the other.
  // OrganizeContours then adds the remaining contours of the face to them.
  VyrQelStListOfPartitions inside;
  VyrRawCollint insideWays{1};
  inside.Add(cut);
  VyrQelStListOfPartitions outside;
  VyrRawCollint outsideWays{-1};
  outside.Add(cut);
  ASSERT_EQ(VyrQelStPartitioningServices::OrganizeContours(face, inside, insideWays, outside, outsideWays), S_OK);

  // The side walked counter-clockwise about the normal holds what the loop surrounds.
  VyrQelStListOfPartitions& around = plate.TurnsUp() ? inside : outside;
  // If the normal points down, the forward loop turns clockwise about it, and the two lists change
  // roles.
  VyrQelStListOfPartitions& beyond = plate.TurnsUp() ? outside : inside;
  ASSERT_EQ(around.GetNumberOf(), 2);
  ASSERT_EQ(beyond.GetNumberOf(), 2);
  EXPECT_EQ(around[1], hole);
  EXPECT_EQ(beyond[1], outer);
  EXPECT_EQ(insideWays.Size(), 2);
  EXPECT_EQ(outsideWays.Size(), 2);

  // A point of the hole seen from the loop, and one of the outer contour.
  double point[3];
  double abscissa = 0.0;
  // Chooses a point on the first edge, here the hole, together with the abscissa on the second,
  // here the cut, from which that point is to be judged.
  ASSERT_EQ(VyrQelStPartitioningServices::SelectPointToLocalize(hole, cut, point, abscissa), S_OK);
  EXPECT_GT(abscissa, 0.0);
  // The length of the loop, 2 × (30 + 26), so the abscissa lies strictly between its start and its
  // end.
  EXPECT_LT(abscissa, 112.0);
  EXPECT_GE(point[0], 45.0 - 1e-6);
  EXPECT_LE(point[0], 55.0 + 1e-6);

  // At the very start of the boundary edge nothing is decided.
  VyrQel2DPointOnSupport at(&plate.support, point);
  at.LocateOnSupport(nullptr, 1);
  VyrQelStListOfPartitions side;
  side.Add(cut);
  // A value that is no valid answer, so that the 0 checked below must have been written by the
  // call.
  int location = 7;
  EXPECT_EQ(VyrQelStPartitioningServices::LocatePoint(side, face, cut, 1, at, 0.0, 0.02, location), E_FAIL);
  EXPECT_EQ(location, 0);
  work.test.studio->SetGeomSupport(nullptr);
}

// No node is lost when the loop is opened: one moves to the new vertex, and the mesh edge across
// the old start of the curve has to stay whole.
TEST(Split1D, AMeshedClosedEdgeSplitAtANodeKeepsItsWholeMeshOnTheOnePiece)
{
  Layout source(false, false, false, true);
  Layout work(false, false, false, false);
  const std::vector<Point> loop = {{20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 0}};
  VyrQelExtIStPartition1D* ring = source.Edge(loop, nullptr, nullptr);
  std::vector<VyrQelStNode*> nodes;
  // The middles of the four sides, at abscissas 5, 15, 25 and 35 along the loop. None lies at its
  // start.
  for (const Point& p : std::vector<Point>{{25, 0}, {30, 5}, {25, 10}, {20, 5}})
  {
    double xyz[3] = {p.x, p.y, 0.0};
    VyrQelStNode* node = nullptr;
    ring->CreateNode(xyz, node, 1);
    nodes.push_back(node);
  }
  // The modulo adds the edge from the node at 35 to the one at 5, which passes over the start of
  // the curve.
  for (std::size_t i = 0; i < nodes.size(); ++i)
    source.test.EdgeBetween(ring, nodes[i], nodes[(i + 1) % nodes.size()]);
  VyrQelExtIStPartition1D* copy = work.Edge(loop, nullptr, nullptr);
  copy->SetExported(ring);
  ASSERT_EQ(copy->ImportFromPartition(ring), S_OK);
  ASSERT_EQ(copy->GetNumberOf(VyrQelStTypeEdge), 4);

  VyrQelStListOfObjects inner;
  copy->GetComposition(VyrQelStTypeNode, inner);
  // A closed edge has no end vertices to hold nodes, so all four belong to the edge itself.
  ASSERT_EQ(inner.GetNumberOf(), 4);
  auto* split = static_cast<VyrQelStNode*>(inner[1]);  // (30, 5), 15 along the loop
  unsigned int tag = 0;
  VyrQelStListOfPartitions parts;
  VyrQelMapPtrToPtr sons(32, 2);
  ASSERT_EQ(VyrQelStPartitioningServices::Split1D(copy, 15.0, split, tag, parts, sons, 1), S_OK);
  ASSERT_EQ(parts.GetNumberOf(), 2);
  EXPECT_EQ(Sources(parts[0], VyrQelStTypeNode), std::vector<VyrQelStObject*>{nodes[1]});
  EXPECT_EQ(parts[1]->GetNumberOf(VyrQelStTypeNode), 3);
  // Opening a ring of four mesh edges at a node leaves a chain of four; only the node there
  // changes its partition.
  EXPECT_EQ(parts[1]->GetNumberOf(VyrQelStTypeEdge), 4);
  EXPECT_EQ(work.test.studio->GetNumberOf(VyrQelStTypeNode), 4u);
  EXPECT_TRUE(Faults(work).empty());
}

namespace
{
// The pairs found between two lists of edges, each with its orientation.
struct Nearest
{
  // The size of the arrays below. The search gets them as bare pointers, so k must not exceed it.
  static constexpr int kCapacity = 20;
  // Not a possible result, so a count of 0 shows that the search has written it.
  int count = -1;
  // Rank k in these lists and in the arrays below describes the same pair.
  VyrQelStListOfPartitions edgesA;
  VyrQelStListOfPartitions edgesB;
  int orientationsA[kCapacity] = {};
  int orientationsB[kCapacity] = {};
  double abscissasA[kCapacity] = {};
  double abscissasB[kCapacity] = {};
  double distances[kCapacity] = {};

  // Gives every edge of a list the same direction, then asks for the k nearest pairs. The results
  // stay in the members for the test to read.
  HRESULT Find(const std::vector<VyrIQelStPartition*>& a, int wayA, const std::vector<VyrIQelStPartition*>& b,
               int wayB, int k = kCapacity)
  {
    VyrQelStListOfPartitions listA;
    VyrQelStListOfPartitions listB;
    VyrRawCollint waysA;
    VyrRawCollint waysB;
    for (VyrIQelStPartition* edge : a)
    {
      listA.Add(edge);
      waysA.Append(wayA);
    }
    for (VyrIQelStPartition* edge : b)
    {
      listB.Add(edge);
      waysB.Append(wayB);
    }
    // Filled by the search with a box for edges it has met. The map stores bare pointers and
    // cannot free them, so the boxes are deleted here after the call.
    VyrQelMapPtrToPtr boxes(32, 100);
    const HRESULT hr = VyrQelStPartitioningServices::GetMinDistanceBetween(
      listA, waysA, listB, waysB, k, boxes, count, edgesA, orientationsA, abscissasA, edgesB, orientationsB,
      abscissasB, distances);
    for (const auto& entry : boxes)
      delete static_cast<VyrMathBox*>(entry.value);
    return hr;
  }
};
}  // namespace

// Candidates are the feet of each curve's points on the other curve. The two ends of each segment
// give four pairs, which coincide two by two because the segments lie face to face.
TEST(EdgeDistances, TwoParallelSegmentsMeetAtTheFeetOfTheirEnds)
{
  Layout l(false, false, false, false);
  VyrQelExtIStPartition1D* a = l.Edge({{0, 0}, {10, 0}}, l.x[0], l.x[1]);
  // X3 and X2 serve only as fathers here and do not lie on the curve. The expected distances
  // follow from the curves alone.
  VyrQelExtIStPartition1D* b = l.Edge({{0, 1}, {10, 1}}, l.x[3], l.x[2]);

  Nearest all;
  ASSERT_EQ(all.Find({a}, 1, {b}, -1), S_OK);
  ASSERT_EQ(all.count, 4);
  ASSERT_EQ(all.edgesA.GetNumberOf(), 4);
  for (int k = 0; k < 4; ++k)
  {
    SCOPED_TRACE(k);
    EXPECT_EQ(all.edgesA[k], a);
    EXPECT_EQ(all.edgesB[k], b);
    EXPECT_EQ(all.orientationsA[k], 1);
    EXPECT_EQ(all.orientationsB[k], -1);
    EXPECT_NEAR(all.distances[k], 1.0, 1e-9);
    // The pairs join the ends: both at 0 or both at 10.
    EXPECT_NEAR(all.abscissasA[k], all.abscissasB[k], 1e-6);
    // The product is zero only at the abscissas 0 and 10, the two ends.
    EXPECT_NEAR(all.abscissasA[k] * (10.0 - all.abscissasA[k]), 0.0, 1e-6);
  }
  // In the order found: the first end twice, then the other end twice.
  EXPECT_NEAR(all.abscissasA[0] + all.abscissasA[1], 0.0, 1e-6);
  EXPECT_NEAR(all.abscissasA[2] + all.abscissasA[3], 20.0, 1e-6);

  // Only the first of equal candidates is kept.
  Nearest one;
  // With room for one pair, the later ones at the same distance do not displace the pair at the
  // start.
  ASSERT_EQ(one.Find({a}, 1, {b}, -1, 1), S_OK);
  ASSERT_EQ(one.count, 1);
  EXPECT_NEAR(one.abscissasA[0], 0.0, 1e-6);
  EXPECT_NEAR(one.abscissasB[0], 0.0, 1e-6);

  Nearest none;
  EXPECT_EQ(none.Find({a}, 1, {b}, -1, 0), E_INVALIDARG);
  // An empty list is no error: the call succeeds with no pairs.
  EXPECT_EQ(none.Find({a}, 1, {}, 1), S_OK);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.edgesA.GetNumberOf(), 0);
}

TEST(EdgeDistances, ARepeatedPointMakesNoSegmentAndTheSortedFormOrdersThePairs)
{
  Layout l(false, false, false, false);
  VyrQelExtIStPartition1D* a = l.Edge({{0, 0}, {0, 0}, {10, 0}}, l.x[0], l.x[1]);
  VyrQelExtIStPartition1D* b = l.Edge({{2, 1}, {3, 1}}, l.x[3], l.x[2]);
  VyrQelExtIStPartition1D* far = l.Edge({{0, 40}, {10, 40}}, l.x[3], l.x[2]);

  // The ends of a on b (squared 5 from the repeated point, 50 from the far end), the ends of b on a
  // (1 each); the zero step of a adds nothing, and the far edge nothing among the best.
  Nearest found;
  ASSERT_EQ(found.Find({a}, 1, {b, far}, 1, 6), S_OK);
  ASSERT_EQ(found.count, 6);
  // The distances are squared: (0, 0) to (2, 1) gives 4 + 1 = 5, twice because the point is
  // repeated, and (10, 0) to (3, 1) gives 49 + 1 = 50. The edge b supplies five pairs, so the
  // sixth comes from the far edge, 40 × 40 = 1600.
  const double expected[6] = {1.0, 1.0, 5.0, 5.0, 50.0, 1600.0};
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(found.distances[k], expected[k], 1e-6) << k;
  EXPECT_EQ(found.edgesB[4], b);
  EXPECT_EQ(found.edgesB[5], far);

  VyrQelStListOfPartitions listA;
  VyrQelStListOfPartitions listB;
  listA.Add(a);
  listB.Add(b);
  const VyrRawCollint waysA{1};
  const VyrRawCollint waysB{-1};
  VyrQelMapPtrToPtr boxes(32, 100);
  int count = 0;
  VyrQelStListOfPartitions edgesA;
  VyrQelStListOfPartitions edgesB;
  // The sorted form takes no k. It allocates these arrays itself, and the caller must free them
  // with delete[].
  int* orientationsA = nullptr;
  int* orientationsB = nullptr;
  double* abscissasA = nullptr;
  double* abscissasB = nullptr;
  ASSERT_EQ(VyrQelStPartitioningServices::GetSortedDistanceBetween(listA, waysA, listB, waysB, boxes, count, edgesA,
                                                                   edgesB, orientationsA, orientationsB, abscissasA,
                                                                   abscissasB),
            S_OK);
  // The same five pairs as above, now without the far edge.
  ASSERT_EQ(count, 5);
  // The two nearest pairs are the feet of b's ends on a, at 2 and 3.
  EXPECT_NEAR(abscissasA[0] + abscissasA[1], 5.0, 1e-5);
  // The last pair is the most distant one, from the far end of a at 10.
  EXPECT_NEAR(abscissasA[4], 10.0, 1e-5);
  EXPECT_EQ(orientationsB[0], -1);
  EXPECT_EQ(edgesB.GetNumberOf(), 5);
  delete[] orientationsA;
  delete[] orientationsB;
  delete[] abscissasA;
  delete[] abscissasB;

  VyrQelStListOfPartitions empty;
  EXPECT_EQ(VyrQelStPartitioningServices::GetSortedDistanceBetween(listA, waysA, empty, VyrRawCollint{}, boxes, count,
                                                                   edgesA, edgesB, orientationsA, orientationsB,
                                                                   abscissasA, abscissasB),
            E_FAIL);
  EXPECT_EQ(count, 0);
  // The pointers freed above still held their old addresses, so null shows that a failing call
  // resets its results.
  EXPECT_EQ(orientationsA, nullptr);
  for (const auto& entry : boxes)
    delete static_cast<VyrMathBox*>(entry.value);
}

// Asks for the place of one whole contour against both sides of the loop cut. The face is the same
// as in the test of OrganizeContours.
TEST(SplitContours, TheVoteSendsAHoleToTheSideThatSurroundsIt)
{
  OnPlate plate;
  Layout work(false, false, false, false);
  work.test.studio->SetGeomSupport(&plate.support);
  work.test.studio->SetMeshSize(2.0);
  VyrQelExtIStPartition1D* outer = Loop(work, 5, 5, 95, 45);
  VyrQelExtIStPartition1D* hole = Loop(work, 45, 20, 55, 30);
  VyrQelExtIStPartition2D* face = work.Bounded<VyrQelExtIStPartition2D>({outer, hole}, {1, -1});
  VyrQelTessCurve* ring = Polyline({{35, 12}, {65, 12}, {65, 38}, {35, 38}, {35, 12}});
  ring->SetClose();
  auto* cut = new VyrQelExtIStPartition1D();
  cut->Initialize(work.test.studio, 0, nullptr, nullptr);
  cut->Release();
  cut->SetGeometry(ring);
  ring->Release();

  VyrQelStListOfPartitions inside;
  inside.Add(cut);
  VyrQelStListOfPartitions outside;
  outside.Add(cut);
  const VyrRawCollint insideWays{1};
  const VyrRawCollint outsideWays{-1};
  // Changes the sign of the expected places when the plate's normal points down, since inside and
  // outside then swap.
  const int up = plate.TurnsUp() ? 1 : -1;
  struct Case
  {
    VyrIQelStPartition* contour;
    int way;
    int location;  // against the inside, when the plate turns up
  };
  // Each contour is passed in the direction in which the face walks it: the hole backwards, the
  // outer contour forwards.
  for (const Case& c : {Case{hole, -1, 1}, Case{outer, 1, -1}})
  {
    SCOPED_TRACE(c.contour == hole ? "hole" : "outer");
    VyrQelStListOfPartitions contour;
    contour.Add(c.contour);
    const VyrRawCollint ways{c.way};
    VyrQelMapPtrToPtr boxes(32, 100);
    int location1 = 7;
    int location2 = 7;
    EXPECT_EQ(VyrQelStPartitioningServices::LocalizeContour(face, contour, ways, inside, insideWays, outside,
                                                            outsideWays, boxes, location1, location2),
              S_OK);
    EXPECT_EQ(location1, c.location * up);
    // The two sides walk the same cut in opposite directions, so a contour inside one is outside
    // the other.
    EXPECT_EQ(location2, -location1);
    for (const auto& entry : boxes)
      delete static_cast<VyrMathBox*>(entry.value);
  }
  work.test.studio->SetGeomSupport(nullptr);
}

// The path runs from a point of the boundary edge to the point in question. Its first step tells
// the side it starts on, and each further crossing of the boundary reverses that.
TEST(SplitContours, APointIsLocatedByTheFirstStepOfItsPathAndEveryCrossingTurnsTheAnswer)
{
  OnPlate plate;
  Layout work(false, false, false, false);
  work.test.studio->SetGeomSupport(&plate.support);
  work.test.studio->SetMeshSize(2.0);
  VyrQelExtIStPartition1D* outer = Loop(work, 5, 5, 95, 45);
  VyrQelExtIStPartition1D* hole = Loop(work, 45, 20, 55, 30);
  VyrQelExtIStPartition2D* face = work.Bounded<VyrQelExtIStPartition2D>({outer, hole}, {1, -1});
  // A loop of 30 × 26 (112 long) around the hole, its bottom side from (35, 12) to (65, 12).
  VyrQelExtIStPartition1D* ring = Loop(work, 35, 12, 65, 38);
  const int up = plate.TurnsUp() ? 1 : -1;

  struct Case
  {
    const char* name;
    VyrIQelStPartition* b;
    int orientation;
    // Where the path leaves the edge b.
    double abscissa;
    // In the last case 0.2 × 1200 = 240 exceeds the length of 112. From 15, a step of 30 back
    // wraps round to 97 on the left side, and 30 forward reaches 45 on the right side.
    double tolerance;
    Point p;
    int location;  // when the plate turns up
  };
  // From (50, 12) the path to (50, 25) stays within the loop, while the one to (50, 42) crosses
  // the top side at y = 38 and ends outside. Walking the loop backwards reverses the first answer.
  const Case cases[] = {
    // From (50, 12) on the ring's bottom side.
    {"the first step goes into the loop", ring, 1, 15.0, 0.02, {50, 25}, 1},
    {"the first step leaves the loop", ring, 1, 15.0, 0.02, {50, 8}, -1},
    {"the path leaves again through the top side", ring, 1, 15.0, 0.02, {50, 42}, -1},
    {"the side walks the loop backwards", ring, -1, 15.0, 0.02, {50, 25}, -1},
    // The loop is shorter than 0.2 T: the points around (50, 12) are taken 30 before and after,
    // on the left and right sides; half as far apart, they would both lie on the top side.
    {"a loop short for the tolerance", ring, 1, 15.0, 1200.0, {50, 25}, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelStListOfPartitions side;
    side.Add(c.b);
    const double xyz[3] = {c.p.x, c.p.y, 0.0};
    VyrQel2DPointOnSupport at(&plate.support, xyz);
    at.LocateOnSupport(nullptr, 1);
    int location = 7;
    EXPECT_EQ(VyrQelStPartitioningServices::LocatePoint(side, face, c.b, c.orientation, at, c.abscissa, c.tolerance,
                                                        location),
              S_OK);
    EXPECT_EQ(location, c.location * up);
  }

  // The face walks its hole against the side: inside, whatever the first step says. From (50, 20) on
  // the hole's bottom side, towards a point that the hole walked forwards leaves outside.
  VyrQelStListOfPartitions side;
  side.Add(hole);
  // The point lies below the hole when the normal points up and within it otherwise, so in both
  // cases the first step alone would answer outside.
  const double xyz[3] = {50.0, up > 0 ? 16.0 : 25.0, 0.0};
  VyrQel2DPointOnSupport at(&plate.support, xyz);
  at.LocateOnSupport(nullptr, 1);
  int location = 7;
  EXPECT_EQ(VyrQelStPartitioningServices::LocatePoint(side, face, hole, 1, at, 5.0, 0.02, location), S_OK);
  // Not multiplied by the plate's direction, unlike above, because the opposite walks of face and
  // side decide here.
  EXPECT_EQ(location, 1);
  work.test.studio->SetGeomSupport(nullptr);
}

// Covers wrong arguments, partitions without a source or a curve, and abscissas that are not
// strictly between the ends. The refusals must leave partitions, nodes, tags and output lists
// alone.
TEST(Split1D, RefusesBeforeChangingAnything)
{
  struct Case
  {
    const char* name;
    // A function instead of a pointer, because each case runs on a fresh layout that does not
    // exist yet when the table is made.
    std::function<VyrIQelStPartition*(Work&)> edge;
    double abscissa;
    std::function<VyrQelStNode*(Work&)> node;
    HRESULT expected;
  };
  auto side0 = [](Work& l) -> VyrIQelStPartition* { return l.work.side[0]; };
  auto noNode = [](Work&) -> VyrQelStNode* { return nullptr; };
  const Case cases[] = {
    {"no edge", [](Work&) -> VyrIQelStPartition* { return nullptr; }, 5.0, noNode, E_INVALIDARG},
    {"a face", [](Work& l) -> VyrIQelStPartition* { return l.work.square; }, 5.0, noNode, E_UNEXPECTED},
    {"an edge that stands for nothing",
     [](Work& l) -> VyrIQelStPartition* { return l.work.Edge({{0, 0}, {10, 0}}, l.work.x[0], l.work.x[1]); }, 5.0,
     noNode, E_UNEXPECTED},
    {"a node that stands for nothing", side0, 5.0,
     [](Work& l) { return l.work.test.AddNode(l.work.side[0], 5.0, 0.0); }, E_UNEXPECTED},
    {"an edge without curve",
     [](Work& l) -> VyrIQelStPartition* {
       VyrIQelStPartition* bare =
         l.work.Bounded<VyrQelExtIStPartition1D>({l.work.x[0], l.work.x[1]}, {-1, 1});
       // With a source set, the edge passes the check that refuses the case above with
       // E_UNEXPECTED, so it is the lack of a curve that gives E_FAIL.
       bare->SetExported(l.source.side[0]);
       return bare;
     },
     5.0, noNode, E_FAIL},
    {"before the start", side0, -1.0, noNode, E_FAIL},
    {"at the start", side0, 0.0, noNode, E_FAIL},
    {"at the end", side0, 10.0, noNode, E_FAIL},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Work layouts(false, true, false);
    VyrIQelStPartition* edge = c.edge(layouts);
    VyrQelStNode* node = c.node(layouts);
    Layout& w = layouts.work;
    // Taken after the case has made its edge and node, so that these additions do not count as
    // changes by the split.
    const std::vector<VyrIQelStPartition*> before = w.All();
    const unsigned int nodes = w.test.studio->GetNumberOf(VyrQelStTypeNode);
    unsigned int tag = 100;
    VyrQelStListOfPartitions parts;
    VyrQelMapPtrToPtr sons(32, 2);
    EXPECT_EQ(VyrQelStPartitioningServices::Split1D(edge, c.abscissa, node, tag, parts, sons, 1), c.expected);
    EXPECT_EQ(parts.GetNumberOf(), 0);
    EXPECT_EQ(sons.Count(), 0);
    EXPECT_EQ(tag, 100u);
    EXPECT_EQ(w.All(), before);
    EXPECT_EQ(w.test.studio->GetNumberOf(VyrQelStTypeNode), nodes);
    EXPECT_TRUE(Faults(w).empty());
  }
}

// Complements the earlier refusals with a missing face, an end of the wrong dimension, and faces
// without a source or without bounds.
TEST(Split2D, RefusesWrongEndsAndBoundlessFaces)
{
  struct Case
  {
    const char* name;
    std::function<VyrIQelStPartition*(Layout&)> face;
    std::function<std::array<VyrIQelStPartition*, 2>(Layout&)> ends;
    HRESULT expected;
  };
  auto square = [](Layout& w) -> VyrIQelStPartition* { return w.square; };
  const Case cases[] = {
    {"no face", [](Layout&) -> VyrIQelStPartition* { return nullptr; },
     [](Layout& w) { return std::array<VyrIQelStPartition*, 2>{w.x[0], w.x[2]}; }, E_INVALIDARG},
    {"an end that is an edge", square,
     [](Layout& w) { return std::array<VyrIQelStPartition*, 2>{w.x[0], w.side[2]}; }, E_INVALIDARG},
    {"a face that stands for nothing",
     [](Layout& w) -> VyrIQelStPartition* {
       // Has the same bounds as the square but no link to a source partition, which a split needs
       // for the pieces to stand for something.
       return w.Bounded<VyrQelExtIStPartition2D>({w.side[0], w.side[1], w.side[2], w.side[3]}, {1, 1, 1, 1});
     },
     [](Layout& w) { return std::array<VyrIQelStPartition*, 2>{w.x[0], w.x[2]}; }, E_UNEXPECTED},
    {"a face without bounds",
     [](Layout& w) -> VyrIQelStPartition* {
       VyrIQelStPartition* bare = w.Bounded<VyrQelExtIStPartition2D>({}, {});
       // Borrows the source of the square, so that only the missing bounds are left to refuse.
       bare->SetExported(w.square->GetExported());
       return bare;
     },
     [](Layout& w) { return std::array<VyrIQelStPartition*, 2>{w.x[0], w.x[2]}; }, E_FAIL},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Work layouts(false, false, true);
    Layout& w = layouts.work;
    VyrIQelStPartition* face = c.face(w);
    // The face and the ends are chosen before the list is taken, since some cases add a partition
    // to the studio.
    const std::array<VyrIQelStPartition*, 2> ends = c.ends(w);
    const std::vector<VyrIQelStPartition*> before = w.All();
    unsigned int tag = 100;
    VyrQelStListOfPartitions parts;
    VyrQelTessCurve* curve = Polyline({{0, 0}, {10, 10}});
    EXPECT_EQ(VyrQelStPartitioningServices::Split2D(face, curve, ends[0], ends[1], tag, parts), c.expected);
    curve->Release();
    EXPECT_EQ(parts.GetNumberOf(), 0);
    EXPECT_EQ(tag, 100u);
    EXPECT_EQ(w.All(), before);
    EXPECT_TRUE(Faults(w).empty());
  }
}

// The wrong end shows only when the cut is to be fitted into the contour. The cut edge exists by
// then and has to be removed again.
TEST(Split2D, ACutWhoseEndIsOffTheFaceLeavesTheStudioAndTheListAsTheyWere)
{
  Work layouts(false, false, true);
  Layout& w = layouts.work;
  // A vertex of the same studio that bounds no edge of the square. It is made before the list is
  // taken and must still be there afterwards.
  VyrQelExtIStPartition0D* elsewhere = w.Vertex({50, 50}, false);
  const std::vector<VyrIQelStPartition*> before = w.All();
  unsigned int tag = 100;
  VyrQelStListOfPartitions parts;
  VyrQelTessCurve* curve = Polyline({{0, 0}, {50, 50}});
  EXPECT_EQ(VyrQelStPartitioningServices::Split2D(w.square, curve, w.x[0], elsewhere, tag, parts), E_UNEXPECTED);
  curve->Release();
  // The cut made for the attempt is gone, and the list names nothing that is gone.
  EXPECT_EQ(parts.GetNumberOf(), 0);
  EXPECT_EQ(w.All(), before);
  EXPECT_TRUE(Faults(w).empty());
}

TEST(Split2D, AVolumeOnTheCutFaceAndAnotherKeepsTheOtherInItsPlace)
{
  Work layouts(false, true, false);
  Layout& w = layouts.work;
  Layout& s = layouts.source;
  // The square comes second, behind a face walked backwards, so the test shows whether the rank
  // and orientation of the untouched face survive.
  VyrIQelStPartition* sourceVolume = s.Bounded<VyrQelExtIStPartition3D>({s.below, s.square}, {-1, 1});
  VyrIQelStPartition* volume = w.Bounded<VyrQelExtIStPartition3D>({w.below, w.square}, {-1, 1});
  // The volumes are added after Work has paired the layouts, so their link must be set by hand.
  volume->SetExported(sourceVolume);
  unsigned int tag = 100;
  VyrQelStListOfPartitions parts;
  VyrQelTessCurve* diagonal = Polyline({{0, 0}, {10, 10}});
  const HRESULT split = VyrQelStPartitioningServices::Split2D(w.square, diagonal, w.x[0], w.x[2], tag, parts);
  diagonal->Release();
  ASSERT_EQ(split, S_OK);
  ASSERT_EQ(parts.GetNumberOf(), 3);

  std::vector<VyrIQelStPartition*> volumes;
  for (VyrIQelStPartition* p : w.All())
    if (p->GetDimension() == 3)
      volumes.push_back(p);
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_NE(volumes[0], volume);
  // The face below keeps rank 0 and its -1, and the two new faces fill the place of the square in
  // the order of the parts list.
  ExpectFathers(volumes[0], {{w.below, -1}, {parts[1], 1}, {parts[2], 1}});
  EXPECT_EQ(volumes[0]->GetExported(), sourceVolume);
  EXPECT_TRUE(Faults(w).empty());
}

TEST(SplitContours, ACutBetweenTwoContoursCarriesTheOtherContoursAlong)
{
  Layout l(/*withHole=*/true, false, false, false);
  // A third contour that the cut does not touch, closed and without vertices.
  VyrQelExtIStPartition1D* island = Loop(l, 7, 7, 8, 8);
  VyrQelExtIStPartition2D* face = l.Bounded<VyrQelExtIStPartition2D>(
    {l.side[0], l.side[1], l.side[2], l.side[3], l.hole[0], l.hole[1], island}, {1, 1, 1, 1, 1, 1, -1});
  VyrIQelStPartition* ends[2] = {l.x[0], l.y[0]};
  int orientations[2] = {-1, 1};
  auto* cut = new VyrQelExtIStPartition1D();
  cut->Initialize(l.test.studio, 2, ends, orientations);
  cut->Release();
  VyrQelTessCurve* bridge = Polyline({{0, 0}, {4, 4}});
  cut->SetGeometry(bridge);
  bridge->Release();

  VyrQelStListOfPartitions first;
  VyrRawCollint firstWays;
  VyrQelStListOfPartitions second;
  VyrRawCollint secondWays;
  // Put there on purpose: the second list is an output, and this edge must be gone when the call
  // finds that there is only one contour.
  second.Add(l.side[0]);
  secondWays.Append(1);
  ASSERT_EQ(VyrQelStPartitioningServices::UpdateContours(face, cut, ends, first, firstWays, second, secondWays), S_OK);
  // The joined walk over square, cut and hole comes first. The island, which has no part in the
  // cut, follows unchanged at the end.
  const std::vector<VyrIQelStPartition*> walk = {l.side[0], l.side[1], l.side[2], l.side[3], cut,
                                                 l.hole[0], l.hole[1], cut,       island};
  ASSERT_EQ(first.GetNumberOf(), static_cast<int>(walk.size()));
  for (std::size_t i = 0; i < walk.size(); ++i)
    EXPECT_EQ(first[static_cast<int>(i)], walk[i]) << i;
  // The cut is walked forwards at rank 4 and backwards at rank 7; the last -1 is the island's own
  // direction in the face.
  EXPECT_EQ(firstWays, (VyrRawCollint{1, 1, 1, 1, 1, 1, 1, -1, -1}));
  EXPECT_EQ(second.GetNumberOf(), 0);
  EXPECT_TRUE(secondWays.IsEmpty());
}
