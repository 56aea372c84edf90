// The edges made from other edges (pieces of a cut, sewn edges, wires) answer as the edges they come
// from: length, point at an abscissa and tangent; and an edge that the manager refuses leaves no trace.
#include "LoadedBox.h"
#include "SupportRecords.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdgeCut.h"
#include "VyrQelTopEdgeMerge.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopVertexCut.h"
#include "VyrTestDevLog.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
struct Located
{
  double xyz[3] = {0.0, 0.0, 0.0};
  double tangent[3] = {0.0, 0.0, 0.0};
};

Located At(const VyrQelTopEdge* edge, double abscissa)
{
  Located located;
  VyrQel2DPointOnSupport point;
  EXPECT_EQ(edge->LocatePoint(abscissa, &point), S_OK);
  point.GetCoordinates(located.xyz);
  EXPECT_EQ(edge->GetTangentOnTess(abscissa, located.tangent, -1.0, 0), S_OK);
  return located;
}

void ExpectSameTriple(const double a[3], const double b[3], double tolerance)
{
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(a[k], b[k], tolerance) << "coordinate " << k;
}

struct CutPieces
{
  VyrQelTopVertexCut* vertex = nullptr;
  VyrQelTopEdgeCut* first = nullptr;
  VyrQelTopEdgeCut* second = nullptr;
};

// What the cut operation does: a cut vertex at ratio, two pieces registered as the parent's children.
CutPieces Cut(VyrQelTopManager& manager, VyrQelTopEdge* edge, double ratio)
{
  CutPieces cut;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  cut.vertex = manager.CreateVertexCut(edge, ratio, 1);
  if (!cut.vertex)
    return cut;
  cut.first = manager.CreateEdgeCut(edge, 0, start, cut.vertex);
  cut.second = manager.CreateEdgeCut(edge, 0, cut.vertex, end);
  if (!cut.first || !cut.second)
    return cut;
  edge->SetChild(cut.first);
  VyrQelTopLists::Append(*edge->GetHChildren(), cut.second);
  cut.first->StoreTessellation(0);
  cut.second->StoreTessellation(0);
  return cut;
}

// Curves made by a test outlive the topology that lies on them.
struct CurveRelease
{
  void operator()(VyrQelTessCurve* curve) const { curve->Release(); }
};
using OwnCurve = std::unique_ptr<VyrQelTessCurve, CurveRelease>;

// The copy of a curve, in its order or backwards.
OwnCurve CopyOf(const VyrQelTessCurve& curve, bool backwards)
{
  return OwnCurve(new VyrQelTessCurve(curve.GetNumberOfPoints(), curve.GetCoordinates(), backwards ? -1 : 1, nullptr));
}

constexpr auto kFirst = static_cast<int>(VyrQelTopEdgeMergeStatus::FirstCarriesGeometry);
constexpr auto kSecond = static_cast<int>(VyrQelTopEdgeMergeStatus::SecondCarriesGeometry);
constexpr auto kAverage = static_cast<int>(VyrQelTopEdgeMergeStatus::AverageOfParents);
constexpr auto kSameSense = static_cast<std::uint32_t>(VyrQelTopEdgeMergeStatus::SecondInSameSense);

// The half circle of the plate's hole with the lowest stream number: a curved edge with two vertices.
VyrQelTopEdgeTopo* HalfCircle(LoadedBox& plate)
{
  VyrQelTopEdgeTopo* chosen = nullptr;
  for (const auto& [cadEdge, edge] : plate.edges)
    if (!chosen || edge->GetLengthOnTess() < chosen->GetLengthOnTess() ||
        (edge->GetLengthOnTess() == chosen->GetLengthOnTess() && edge->GetTag() < chosen->GetTag()))
      chosen = edge;
  return chosen;
}

// The plate with a hole and the two halves of the hole's circle, the edges between the same two vertices
// (other is null when the plate could not be loaded).
struct HoleHalves
{
  HoleHalves()
  {
    if (!plate.Built())
      return;
    half = HalfCircle(plate);
    half->GetVertices(start, end);
    for (const auto& [cadEdge, edge] : plate.edges)
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      edge->GetVertices(a, b);
      if (edge != half && ((a == end && b == start) || (a == start && b == end)))
        other = edge;
    }
  }
  LoadedBox plate{VyrTestBodies::PlateWithHole()};
  VyrQelTopEdgeTopo* half = nullptr;
  VyrQelTopEdgeTopo* other = nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
};

// The references that a vertex holds now: one taken and given back at once.
std::uint32_t References(VyrQelTopVertex* vertex)
{
  vertex->AddRef();
  return vertex->Release();
}
}  // namespace

TEST(EdgeKinds, ARefusedEdgeLeavesItsVerticesAsTheyWere)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* edge = box.edges[box.CadEdge(1)];
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  const int edges = box.manager->GetNumberOfEdge();
  const int startEdges = start->GetNumberOfChildren();
  const int endEdges = end->GetNumberOfChildren();
  const std::uint32_t startReferences = References(start);
  const std::uint32_t endReferences = References(end);

  EXPECT_EQ(box.manager->CreateEdgeCut(nullptr, 0, start, end), nullptr);
  EXPECT_EQ(box.manager->CreateEdgeMerge(edge, nullptr, kFirst, 0, start, end), nullptr);
  EXPECT_EQ(box.manager->CreateEdgeMerge(nullptr, edge, kFirst, 0, start, end), nullptr);
  EXPECT_EQ(edge->GetChild(), nullptr);

  EXPECT_EQ(box.manager->GetNumberOfEdge(), edges);
  EXPECT_EQ(start->GetNumberOfChildren(), startEdges);
  EXPECT_EQ(end->GetNumberOfChildren(), endEdges);
  EXPECT_EQ(References(start), startReferences);
  EXPECT_EQ(References(end), endReferences);
  EXPECT_TRUE(start->IsActive());
  ExpectTopologySound(*box.manager);
}

// On straight edges of the box and on the two half circles of a hole (whose chain closes on itself),
// each piece measures its share of the parent, and a point and a tangent on a piece are those of the
// parent at the mapped abscissa.
TEST(EdgeKinds, CutPiecesAnswerAsTheirParent)
{
  for (const bool hole : {false, true})
  {
    SCOPED_TRACE(hole ? "half circle of a hole" : "edge of the box");
    LoadedBox body(hole ? VyrTestBodies::PlateWithHole() : VyrTestBodies::Box());
    ASSERT_TRUE(body.Built());
    VyrQelTopEdgeTopo* parent = nullptr;
    for (const auto& [cadEdge, edge] : body.edges)
      if (!parent || (hole && edge->GetLengthOnTess() < parent->GetLengthOnTess()))
        parent = edge;
    ASSERT_NE(parent, nullptr);
    const double length = parent->GetLengthOnTess();
    if (hole)
    {
      EXPECT_NEAR(length, 10.0 * M_PI, 0.02 * length);
    }

    for (const double ratio : {0.3, 0.5})
    {
      SCOPED_TRACE(ratio);
      CutPieces cut = Cut(*body.manager, parent, ratio);
      ASSERT_NE(cut.second, nullptr);
      const double first = cut.first->GetLengthOnTess();
      const double second = cut.second->GetLengthOnTess();
      EXPECT_NEAR(first + second, length, 1e-6 * length);
      EXPECT_NEAR(first, ratio * length, 0.01 * length);
      EXPECT_DOUBLE_EQ(cut.first->GetLength(1), first);

      for (const double onPiece : {0.25, 0.6})
      {
        const Located piece = At(cut.second, onPiece * second);
        const Located whole = At(parent, first + onPiece * second);
        ExpectSameTriple(piece.xyz, whole.xyz, 1e-3 * length);
        ExpectSameTriple(piece.tangent, whole.tangent, 1e-2);
        double onRoot = -1.0;
        VyrQelTopEdge* ancestor = nullptr;
        VyrQelTopEdge* spec = nullptr;
        EXPECT_EQ(cut.second->GetAncestorEdge(onPiece * second, ancestor, onRoot, spec, 0, nullptr), S_OK);
        EXPECT_EQ(ancestor, parent);
        EXPECT_NEAR(onRoot, first + onPiece * second, 1e-6 * length);
      }
      // At the cut, the geometric tangent of either piece is the parent's there.
      double atCut[3] = {0.0, 0.0, 0.0};
      EXPECT_EQ(cut.first->GetGeomTangent(cut.vertex, atCut), S_OK);
      ExpectSameTriple(atCut, At(parent, first).tangent, 1e-2);
      double relative[3] = {0.0, 0.0, 0.0};
      EXPECT_EQ(cut.second->LocatePointUseGeometry(0.5, relative), S_OK);
      ExpectSameTriple(relative, At(parent, first + 0.5 * second).xyz, 1e-3 * length);
      // The radii at positions of the piece are the parent's at the same points of the curve.
      double asked[2] = {0.25, 0.6};
      double* positions = asked;
      double* radii = nullptr;
      double* points = nullptr;
      int count = 2;
      ASSERT_EQ(cut.second->ComputeRadiiFromAbs(count, positions, radii, points, 0), S_OK);
      ASSERT_EQ(count, 2);
      for (int k = 0; k < 2; ++k)
      {
        SCOPED_TRACE(k);
        EXPECT_NEAR(positions[k], k == 0 ? 0.25 : 0.6, 1e-9);
        if (hole)
        {
          EXPECT_NEAR(radii[k], 10.0, 1e-6);
        }
        else
        {
          EXPECT_GT(radii[k], 1e6);
        }
        // On the curve, the tessellation's point within its sag (0.1).
        ExpectSameTriple(points + 3 * k, At(parent, first + positions[k] * second).xyz, 0.1);
      }
      std::free(radii);
      std::free(points);
      count = 0;
      EXPECT_EQ(cut.second->ComputeRadiiFromAbs(count, positions, radii, points, 0), E_FAIL);
      ExpectTopologySound(*body.manager);

      EXPECT_EQ(cut.second->Suppress(), S_OK);
      EXPECT_EQ(cut.first->Suppress(), S_OK);
      ExpectTopologySound(*body.manager);
    }
  }
}

// A piece cut again: a position on the grandchild climbs through both cuts to the root.
TEST(EdgeKinds, APieceCutAgainMapsThroughBothCuts)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* root = box.edges[box.CadEdge(3)];
  const double length = root->GetLengthOnTess();
  CutPieces outer = Cut(*box.manager, root, 0.5);
  ASSERT_NE(outer.second, nullptr);
  CutPieces inner = Cut(*box.manager, outer.second, 0.5);
  ASSERT_NE(inner.second, nullptr);
  EXPECT_NEAR(inner.second->GetLengthOnTess(), 0.25 * length, 1e-6 * length);
  EXPECT_EQ(inner.second->GetEdgeTopo(), root);

  VyrQelTopEdge* ancestor = nullptr;
  VyrQelTopEdge* spec = nullptr;
  double onRoot = -1.0;
  EXPECT_EQ(inner.second->GetAncestorEdge(0.1 * length, ancestor, onRoot, spec, 0, nullptr), S_OK);
  EXPECT_EQ(ancestor, root);
  EXPECT_NEAR(onRoot, 0.85 * length, 1e-6 * length);
  double onComponent = -1.0;
  EXPECT_EQ(root->GetComponent(0.85 * length, onComponent, nullptr), inner.second);
  EXPECT_NEAR(onComponent, 0.1 * length, 1e-6 * length);
  VyrQelListOfTopologicalObject parents(1);
  EXPECT_EQ(inner.first->GetParentEdges(parents), S_OK);
  EXPECT_GE(VyrQelTopLists::Find(&parents, root), 0);
  ExpectTopologySound(*box.manager);
}

// Pieces that an outside specification made: the climb to the root gives the nearest of them and lists
// every one on the way; an abscissa off the piece climbs nowhere; the way down finds the piece of a
// piece that holds an abscissa.
TEST(EdgeKinds, TheClimbToTheRootGivesTheNearestPieceFromASpecification)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* root = box.edges[box.CadEdge(3)];
  const double length = root->GetLengthOnTess();
  CutPieces outer = Cut(*box.manager, root, 0.5);
  ASSERT_NE(outer.second, nullptr);
  CutPieces inner = Cut(*box.manager, outer.second, 0.5);
  ASSERT_NE(inner.second, nullptr);
  outer.second->SetFlag(VyrQelTopEdgeStatus::FromSpecExternal);
  inner.second->SetFlag(VyrQelTopEdgeStatus::FromSpecExternal);

  struct Case
  {
    const char* name;
    VyrQelTopEdgeCut* from;
    double onRoot;  // of the abscissa 0.1 length on the piece, relative
    VyrQelTopEdge* nearest;
    int listed;
  };
  for (const Case& c : {Case{"from the marked piece", inner.second, 0.85, inner.second, 2},
                        Case{"from its unmarked brother", inner.first, 0.6, outer.second, 1}})
  {
    SCOPED_TRACE(c.name);
    VyrQelTopEdge* ancestor = nullptr;
    VyrQelTopEdge* spec = nullptr;
    double onRoot = -1.0;
    VyrQelListOfTopologicalObject specs(1);
    EXPECT_EQ(c.from->GetAncestorEdge(0.1 * length, ancestor, onRoot, spec, 1, &specs), S_OK);
    EXPECT_EQ(ancestor, root);
    EXPECT_NEAR(onRoot, c.onRoot * length, 1e-6 * length);
    EXPECT_EQ(spec, c.nearest);
    EXPECT_EQ(VyrQelTopLists::Count(&specs), c.listed);
    EXPECT_GE(VyrQelTopLists::Find(&specs, outer.second), 0);

    double linked = 0.0;
    VyrQelTopEdge* linkedSpec = nullptr;
    EXPECT_EQ(c.from->GetLinkedObject(0.1 * length, 0, linked, linkedSpec), root);
    EXPECT_NEAR(linked, c.onRoot * length, 1e-6 * length);
    EXPECT_EQ(linkedSpec, c.nearest);
  }

  // Off the piece (a quarter of the edge long) nothing climbs; the piece still names itself.
  double linked = 0.0;
  VyrQelTopEdge* linkedSpec = nullptr;
  EXPECT_EQ(inner.second->GetLinkedObject(0.5 * length, 0, linked, linkedSpec), nullptr);
  EXPECT_EQ(linked, -1.0);
  EXPECT_EQ(linkedSpec, inner.second);
  VyrQelTopEdge* ancestor = root;
  VyrQelTopEdge* spec = nullptr;
  double onRoot = 0.0;
  EXPECT_EQ(inner.second->GetAncestorEdge(-1.0, ancestor, onRoot, spec, 1, nullptr), S_OK);
  EXPECT_EQ(ancestor, nullptr);
  EXPECT_EQ(onRoot, -1.0);

  // Down from the root and from the outer piece, 0.6 of the edge lies 0.1 into the inner first piece.
  for (const auto& [from, abscissa] : {std::pair<VyrQelTopEdge*, double>{root, 0.6 * length},
                                       std::pair<VyrQelTopEdge*, double>{outer.second, 0.1 * length}})
  {
    double onComponent = -1.0;
    int index = 0;
    EXPECT_EQ(from->GetComponent(abscissa, onComponent, &index), inner.first);
    EXPECT_NEAR(onComponent, 0.1 * length, 1e-6 * length);
    EXPECT_EQ(index, 1);
  }
  ExpectTopologySound(*box.manager);
}

// Whether an edge may be cut at a position or one of its vertices serves instead: a vertex given is
// taken as it is; a position within the tolerance of an end takes that end (the nearer one when both
// are), as does a position at an end; elsewhere, or for a negative position, the edge's kind decides,
// and a plain edge lets the cut be.
TEST(EdgeKinds, ACutNearAnEndTakesThatEndsVertex)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* edge = box.edges[box.CadEdge(3)];
  ASSERT_NE(edge, nullptr);
  const double length = edge->GetLengthOnTess();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  struct Case
  {
    const char* name;
    VyrQelTopVertex* given;
    double ratio;
    double tolerance;  // of the length
    short answer;
    VyrQelTopVertex* taken;
  };
  const Case cases[] = {
    {"start vertex given", start, 0.5, 1e-6, 1, start},
    {"end vertex given", end, 0.5, 1e-6, 2, end},
    {"both ends within, the start nearer", nullptr, 0.4, 0.7, 1, start},
    {"both ends within, the end nearer", nullptr, 0.6, 0.7, 2, end},
    {"only the start within", nullptr, 0.3, 0.35, 1, start},
    {"only the end within", nullptr, 0.7, 0.35, 2, end},
    {"at the start", nullptr, 1e-6, 0.0, 1, start},
    {"at the end", nullptr, 1.0 - 1e-6, 0.0, 2, end},
    {"in the middle", nullptr, 0.5, 0.35, 0, nullptr},
    {"a negative position", nullptr, -0.5, 0.7, 0, nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelTopVertex* vertex = c.given;
    EXPECT_EQ(VyrQelTopEdge::IsCutEdgeOrBetterPossible(edge, c.ratio, c.tolerance * length, vertex), c.answer);
    EXPECT_EQ(vertex, c.taken);
  }
  VyrQelTopVertex* vertex = nullptr;
  EXPECT_EQ(VyrQelTopEdge::IsCutEdgeOrBetterPossible(nullptr, 0.5, 1.0, vertex), -1);
}

// Undo takes the second piece away before the first, and redo puts the first back before the second:
// the other orders are refused and leave the history as it was; after a redo the pieces answer again.
TEST(EdgeKinds, CutPiecesAreUndoneFromTheSecondAndRedoneFromTheFirst)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* root = box.edges[box.CadEdge(3)];
  const double length = root->GetLengthOnTess();
  CutPieces cut = Cut(*box.manager, root, 0.5);
  ASSERT_NE(cut.second, nullptr);
  EXPECT_EQ(cut.first->Suppress(), E_FAIL);
  EXPECT_EQ(cut.first->Restore(), E_FAIL);  // its brother is there
  EXPECT_EQ(VyrQelTopLists::Count(root->GetHChildren()), 2);

  ASSERT_EQ(cut.second->Suppress(), S_OK);
  ASSERT_EQ(cut.first->Suppress(), S_OK);
  EXPECT_EQ(VyrQelTopLists::Count(root->GetHChildren()), 0);
  EXPECT_EQ(cut.second->Restore(), E_FAIL);  // the first piece is not back
  EXPECT_EQ(VyrQelTopLists::Count(root->GetHChildren()), 0);

  ASSERT_EQ(cut.first->Restore(), S_OK);
  ASSERT_EQ(cut.second->Restore(), S_OK);
  ASSERT_EQ(VyrQelTopLists::Count(root->GetHChildren()), 2);
  EXPECT_EQ(root->GetChild(), cut.first);
  EXPECT_EQ(cut.first->GetBrother(), cut.second);
  double onComponent = -1.0;
  EXPECT_EQ(root->GetComponent(0.75 * length, onComponent, nullptr), cut.second);
  EXPECT_NEAR(onComponent, 0.25 * length, 1e-6 * length);
  ExpectTopologySound(*box.manager);
}

// The length an edge had in the CAD body: a piece keeps its own, a merge the length of the parent that
// carries its geometry and none when it averages both, a wire the sum of its components'; an edge whose
// end was merged away, and a piece of it, have none.
TEST(EdgeKinds, TheNativeLengthIsThatOfTheCadEdgesUnderneath)
{
  constexpr double kDetour = 5.0;  // of the twin's middle point, off the straight edge
  for (const int mode : {kFirst, kSecond, kAverage})
  {
    SCOPED_TRACE(mode);
    LoadedBox box;
    ASSERT_TRUE(box.Built());
    VyrQelTopEdgeTopo* edge = box.edges[box.CadEdge(3)];
    const double length = edge->GetLengthOnTess();
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetVertices(start, end);
    double a[3];
    double b[3];
    start->GetCoor(a);
    end->GetCoor(b);
    // The detour leaves the edge sideways: along an axis the edge does not follow.
    const int side = std::fabs(b[0] - a[0]) < 1e-9 ? 0 : 1;
    double xyz[9] = {a[0], a[1], a[2], 0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2]), b[0], b[1], b[2]};
    xyz[3 + side] += kDetour;
    OwnCurve detour(new VyrQelTessCurve(3, xyz, 1, nullptr));
    VyrQelTopEdgeTopo* twin = box.manager->CreateEdgeTopo(detour.get(), start, end);
    ASSERT_NE(twin, nullptr);
    const double twinLength = 2.0 * std::hypot(0.5 * length, kDetour);
    ASSERT_NEAR(twin->GetNativeLength(), twinLength, 1e-6 * length);

    VyrQelTopEdgeMerge* merge = box.manager->CreateEdgeMerge(edge, twin, mode, 0, start, end);
    ASSERT_NE(merge, nullptr);
    merge->StoreTessellation(0);
    const double carried = mode == kFirst ? length : mode == kSecond ? twinLength : 0.0;
    EXPECT_NEAR(merge->GetNativeLength(), carried, 1e-6 * length);
    CutPieces cut = Cut(*box.manager, merge, 0.5);
    ASSERT_NE(cut.first, nullptr);
    EXPECT_NEAR(cut.first->GetNativeLength(), mode == kAverage ? 0.0 : cut.first->GetLengthOnTess(), 1e-9);
    ExpectTopologySound(*box.manager);
  }

  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* edge = box.edges[box.CadEdge(3)];
  CutPieces cut = Cut(*box.manager, edge, 0.3);
  ASSERT_NE(cut.second, nullptr);
  EXPECT_NEAR(cut.first->GetNativeLength(), 0.3 * edge->GetLengthOnTess(), 0.01 * edge->GetLengthOnTess());
  EXPECT_DOUBLE_EQ(cut.first->GetNativeLength(), cut.first->GetLengthOnTess());
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  VyrQelTopVertex* other = nullptr;
  for (const auto& [cadVertex, vertex] : box.vertices)
    if (vertex != start && vertex != end && !other)
      other = vertex;
  ASSERT_NE(box.manager->CreateVertexMerge(other, start, 1, nullptr), nullptr);
  EXPECT_EQ(edge->GetNativeLength(), 0.0);
  EXPECT_EQ(cut.first->GetNativeLength(), 0.0);   // its own start was merged away
  EXPECT_EQ(cut.second->GetNativeLength(), 0.0);  // its ends stand, but its parent has no length
}

// A piece of a cut does not measure the continuity of the CAD faces across it: it answers none, and
// the second curvature test says it does not know how.
TEST(EdgeKinds, APieceAnswersNoContinuityOfItsOwn)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  CutPieces cut = Cut(*box.manager, box.edges[box.CadEdge(3)], 0.5);
  ASSERT_NE(cut.first, nullptr);
  VyrQelTopFace* faces[2] = {box.faces.begin()->second, box.faces.begin()->second};
  unsigned char continuous = 1;
  EXPECT_EQ(cut.first->CheckTangencyContinuity(continuous, faces[0], faces[1]), S_OK);
  EXPECT_EQ(continuous, 0);
  EXPECT_EQ(faces[0], nullptr);
  EXPECT_EQ(faces[1], nullptr);
  continuous = 1;
  faces[0] = faces[1] = box.faces.begin()->second;
  EXPECT_EQ(cut.first->CheckCurvatureContinuity(1e-3, 1, continuous, faces[0], faces[1], 4), S_OK);
  EXPECT_EQ(continuous, 0);
  EXPECT_EQ(faces[0], nullptr);
  double ratios[2] = {0.0, 0.0};
  double angles[4] = {0.0, 0.0, 0.0, 0.0};
  continuous = 1;
  faces[0] = faces[1] = box.faces.begin()->second;
  EXPECT_EQ(cut.first->CheckCurvatureContinuity2(continuous, faces[0], faces[1], ratios[0], ratios[1], angles[0],
                                                 angles[1], angles[2], angles[3], 4, 1e-6),
            E_NOTIMPL);
  EXPECT_EQ(continuous, 0);
  EXPECT_EQ(faces[1], nullptr);
  for (const double value : {ratios[0], ratios[1], angles[0], angles[1], angles[2], angles[3]})
    EXPECT_EQ(value, DBL_MAX);
  double tangency[3] = {1.0, 1.0, 1.0};
  EXPECT_EQ(cut.first->GetTangencyAngle(tangency[0], tangency[1], tangency[2]), S_OK);
  EXPECT_EQ(tangency[0] + tangency[1] + tangency[2], 0.0);
}

// A sewn edge keeps the constraint of its parents, and an unconstrained parent wins over a constrained one.
TEST(EdgeKinds, AnUnconstrainedParentLeavesTheMergeUnconstrained)
{
  for (const bool unconstrained : {false, true})
  {
    SCOPED_TRACE(unconstrained ? "second parent unconstrained" : "second parent free of both");
    LoadedBox box;
    ASSERT_TRUE(box.Built());
    VyrQelTopEdgeTopo* first = box.edges[box.CadEdge(3)];
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    first->GetVertices(start, end);
    OwnCurve twinCurve = CopyOf(*first->GetCurveOnSupport(), false);
    VyrQelTopEdgeTopo* second = box.manager->CreateEdgeTopo(twinCurve.get(), start, end);
    ASSERT_NE(second, nullptr);
    first->SetConstraint();
    if (unconstrained)
      second->SetUnconstraint();
    VyrQelTopEdgeMerge* merge = box.manager->CreateEdgeMerge(first, second, kFirst, 0, start, end);
    ASSERT_NE(merge, nullptr);
    EXPECT_EQ(merge->IsUnconstraint() != 0, unconstrained);
    EXPECT_EQ(merge->IsConstraint() != 0, !unconstrained);
  }
}

// A half circle sewn with its twin, laid in the same sense or the other way round: whichever parent
// carries the geometry, or their average, the merge edge measures, places and turns as the first
// parent does, and its positions climb into the parent that carries the geometry.
TEST(EdgeKinds, MergeEdgeAnswersAsItsParents)
{
  for (const bool reversed : {false, true})
    for (const int mode : {kFirst, kSecond, kAverage})
    {
      SCOPED_TRACE(std::string(reversed ? "twin reversed" : "twin in the same sense") + ", mode " +
                   std::to_string(mode));
      OwnCurve twinCurve;
      LoadedBox plate(VyrTestBodies::PlateWithHole());
      ASSERT_TRUE(plate.Built());
      VyrQelTopEdgeTopo* first = HalfCircle(plate);
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      first->GetVertices(start, end);
      twinCurve = CopyOf(*first->GetCurveOnSupport(), reversed);
      VyrQelTopEdgeTopo* second =
        plate.manager->CreateEdgeTopo(twinCurve.get(), reversed ? end : start, reversed ? start : end);
      ASSERT_NE(second, nullptr);
      first->SetConstraint();
      VyrQelTopEdgeMerge* merge = plate.manager->CreateEdgeMerge(first, second, mode, 0, start, end);
      ASSERT_NE(merge, nullptr);
      EXPECT_EQ((merge->GetMergeStatus() & kSameSense) != 0, !reversed);
      EXPECT_TRUE(merge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Merge)));
      EXPECT_TRUE(merge->IsConstraint());
      EXPECT_EQ(first->GetChild(), merge);
      EXPECT_EQ(second->GetChild(), merge);
      merge->StoreTessellation(0);
      ASSERT_NE(merge->GetCurveOnSupport(), nullptr);

      const double length = first->GetLengthOnTess();
      EXPECT_NEAR(merge->GetLengthOnTess(), length, 1e-3 * length);
      EXPECT_NEAR(merge->GetLength(0), length, 1e-3 * length);
      for (const double ratio : {0.2, 0.5, 0.85})
      {
        SCOPED_TRACE(ratio);
        const Located onMerge = At(merge, ratio * merge->GetLengthOnTess());
        const Located onFirst = At(first, ratio * length);
        ExpectSameTriple(onMerge.xyz, onFirst.xyz, 2e-3 * length);
        ExpectSameTriple(onMerge.tangent, onFirst.tangent, 2e-2);

        double onFirstParent = -1.0;
        double onSecondParent = -1.0;
        merge->GetParentAbscissas(ratio * merge->GetLengthOnTess(), onFirstParent, onSecondParent);
        EXPECT_NEAR(onFirstParent, ratio * length, 1e-6 * length);
        EXPECT_NEAR(onSecondParent, (reversed ? 1.0 - ratio : ratio) * second->GetLengthOnTess(), 1e-6 * length);

        VyrQelTopEdge* ancestor = nullptr;
        VyrQelTopEdge* spec = nullptr;
        double onAncestor = -1.0;
        EXPECT_EQ(merge->GetAncestorEdge(ratio * merge->GetLengthOnTess(), ancestor, onAncestor, spec, 0, nullptr),
                  S_OK);
        EXPECT_EQ(ancestor, mode == kSecond ? static_cast<VyrQelTopEdge*>(second) : first);
        EXPECT_NEAR(onAncestor, mode == kSecond ? onSecondParent : onFirstParent, 1e-6 * length);

        // The relative position goes to the parent that carries the geometry unchanged.
        // (The twin lies on no CAD edge, so that its own answer is a failure, passed on as it is.)
        double located[3];
        const HRESULT answered = merge->LocatePointUseGeometry(ratio, located);
        double expected[3];
        HRESULT wanted = S_OK;
        if (mode == kAverage)
          std::copy(onMerge.xyz, onMerge.xyz + 3, expected);
        else
          wanted = (mode == kSecond ? static_cast<VyrQelTopEdge*>(second) : static_cast<VyrQelTopEdge*>(first))
                     ->LocatePointUseGeometry(ratio, expected);
        EXPECT_EQ(answered, wanted);
        if (SUCCEEDED(wanted))
          ExpectSameTriple(located, expected, 2e-3 * length);
      }
      double outside = 0.0;
      VyrQelTopEdge* spec = nullptr;
      EXPECT_EQ(merge->GetLinkedObject(2.0 * length, 0, outside, spec), merge);
      VyrQelTopEdge* ancestor = first;
      EXPECT_EQ(merge->GetAncestorEdge(2.0 * length, ancestor, outside, spec, 0, nullptr), S_OK);
      EXPECT_EQ(ancestor, nullptr);
      if (mode == kAverage)
      {
        double linked = -1.0;
        EXPECT_EQ(merge->GetLinkedObject(0.5 * length, 1, linked, spec), merge);
        EXPECT_NEAR(linked, 0.5 * length, 1e-12);
      }

      // Its records: the reference parent's (the twin has none); with no reference parent, its tag
      // below the modes that record coordinates, and there the point at its middle, since only one
      // parent gives a record.
      for (const int recordMode : {0, 3})
      {
        SCOPED_TRACE(recordMode);
        const OwnedRecords own = RecordsOf(merge, recordMode, 0);
        if (mode == kFirst)
        {
          const OwnedRecords ofFirst = RecordsOf(first, recordMode, 0);
          ASSERT_EQ(own.size(), 1u);
          ASSERT_EQ(ofFirst.size(), 1u);
          EXPECT_TRUE(own[0]->IsEqual(ofFirst[0], 1e-9));
          delete ofFirst[0];
        }
        else if (mode == kSecond)
          EXPECT_TRUE(own.empty());
        else
        {
          ASSERT_EQ(own.size(), 1u);
          EXPECT_EQ(own[0]->GetCell(), nullptr);
          if (recordMode == 0)
          {
            EXPECT_TRUE(own[0]->IsTopology());
            EXPECT_EQ(own[0]->GetTopologyTag(), merge->GetTag());
          }
          else
          {
            ASSERT_TRUE(own[0]->IsCoordinates());
            const Located middle = At(merge, 0.5 * merge->GetLengthOnTess());
            ExpectSameTriple(own[0]->GetCoordinates(), middle.xyz, 1e-9);
          }
        }
        DeleteRecords({&own});
      }
      // Its CAD cells: the reference parent's (the twin has none), none without one.
      EXPECT_EQ(CellsOf(merge), mode == kFirst ? CellsOf(first) : std::vector<VyrCell*>());
      EXPECT_EQ(CellsOf(first).size(), 1u);
      if (mode == kAverage)
      {
        const OwnedRecords flagged = RecordsOf(merge, 3, 1);
        ASSERT_EQ(flagged.size(), 1u);
        EXPECT_EQ(flagged[0]->GetTopologyTag(), merge->GetTag());
        delete flagged[0];
      }

      if (mode == kAverage)
      {
        // The merge's radii at its own positions come from its curve: the hole's radius of 10 inside,
        // nothing defined between two positions only.
        double asked[5] = {0.0, 0.25, 0.5, 0.75, 1.0};
        double* positions = asked;
        double* radii = nullptr;
        double* points = nullptr;
        int count = 5;
        ASSERT_EQ(merge->ComputeRadiiFromAbs(count, positions, radii, points, 0), S_OK);
        ASSERT_GE(count, 3);
        for (int k = 1; k + 1 < count; ++k)
          EXPECT_NEAR(radii[k], 10.0, 0.2) << k;
        std::free(radii);
        std::free(points);
        // Two positions keep their place, and the points are those at them.
        count = 2;
        asked[0] = 0.25;
        asked[1] = 0.6;
        ASSERT_EQ(merge->ComputeRadiiFromAbs(count, positions, radii, points, 0), S_OK);
        ASSERT_EQ(count, 2);
        EXPECT_EQ(radii[0], DBL_MAX);
        EXPECT_EQ(radii[1], DBL_MAX);
        EXPECT_EQ(asked[0], 0.25);
        EXPECT_EQ(asked[1], 0.6);
        ExpectSameTriple(points, At(merge, 0.25 * merge->GetLengthOnTess()).xyz, 1e-6);
        ExpectSameTriple(points + 3, At(merge, 0.6 * merge->GetLengthOnTess()).xyz, 1e-6);
        std::free(radii);
        std::free(points);
        count = 1;
        EXPECT_EQ(merge->ComputeRadiiFromAbs(count, positions, radii, points, 0), E_FAIL);
        double* none = nullptr;
        count = 3;
        EXPECT_EQ(merge->ComputeRadiiFromAbs(count, none, radii, points, 0), E_FAIL);
      }

      // Its tangent, its distance to a point, its material angle and its parent edges come from the
      // parent that carries its geometry; with none (the average of both) from its own tessellation,
      // naming no parent edge.
      {
        const VyrQelTopEdge* reference = mode == kFirst    ? static_cast<VyrQelTopEdge*>(first)
                                         : mode == kSecond ? static_cast<VyrQelTopEdge*>(second)
                                                           : nullptr;

        VyrQelListOfTopologicalObject parents;
        EXPECT_EQ(merge->GetParentEdges(parents), S_OK);
        ASSERT_EQ(parents.Size(), reference ? 1 : 0);
        if (reference)
        {
          EXPECT_EQ(parents.GetAt(0), reference);
        }

        double tangent[3] = {0.0, 0.0, 0.0};
        double wanted[3] = {1.0, 1.0, 1.0};
        const HRESULT tangentResult = merge->GetTangent(end, tangent, 0);
        EXPECT_EQ(tangentResult, reference ? reference->GetTangent(end, wanted, 0)
                                           : merge->GetTangentOnTess(end, wanted, -1.0, 0));
        ExpectSameTriple(tangent, wanted, 1e-12);

        // A point above the middle of the half circle, off the plate.
        const Located middle = At(merge, 0.5 * merge->GetLengthOnTess());
        const double above[3] = {middle.xyz[0], middle.xyz[1], middle.xyz[2] + 3.0};
        // (The twin lies on no CAD edge: its answer is a failure that leaves the distance as it was.)
        double distance = -1.0;
        double wantedDistance = -1.0;
        const HRESULT distanceResult = merge->GetDistanceUseGeometry(above, distance);
        EXPECT_EQ(distanceResult, reference ? reference->GetDistanceUseGeometry(above, wantedDistance)
                                            : merge->GetDistanceUseTesselation(above, wantedDistance));
        EXPECT_NEAR(distance, wantedDistance, 1e-12);

        double low = -1.0;
        double high = -1.0;
        double mean = -1.0;
        double wantedLow = -2.0;
        double wantedHigh = -2.0;
        double wantedMean = -2.0;
        // Without a reference parent the angle is measured on the merge's own tessellation, the copy of
        // the first parent's.
        const double angleTolerance = reference ? 1e-12 : 1e-2;
        EXPECT_EQ(merge->GetMaterialAngle(5, low, high, mean, 0, nullptr),
                  (reference ? reference : first)->GetMaterialAngle(5, wantedLow, wantedHigh, wantedMean, 0, nullptr));
        EXPECT_NEAR(low, wantedLow, angleTolerance);
        EXPECT_NEAR(high, wantedHigh, angleTolerance);
        EXPECT_NEAR(mean, wantedMean, angleTolerance);

        // Its tangent at a relative position is not delegated: the one of its own tessellation.
        double onGeom[3] = {0.0, 0.0, 0.0};
        double onTess[3] = {1.0, 1.0, 1.0};
        EXPECT_EQ(merge->GetTangentOnGeom(0.3, onGeom), S_OK);
        ASSERT_EQ(merge->GetTangentOnTess(0.3 * merge->GetLengthOnTess(), onTess, -1.0, 0), S_OK);
        ExpectSameTriple(onGeom, onTess, 1e-12);

        // Neither parent has a vertex inside it: no parent answers and the abscissa is left alone.
        double abscissa = 7.0;
        EXPECT_EQ(merge->IsInternalVertex(start, 0, &abscissa), nullptr);
        EXPECT_EQ(abscissa, 7.0);
      }

      // The geometric tangent at the start: the first parent's, whichever parent gives it.
      double wanted[3];
      double tangent[3];
      if (SUCCEEDED(first->GetGeomTangent(start, wanted)) && SUCCEEDED(second->GetGeomTangent(start, tangent)))
      {
        EXPECT_EQ(merge->GetGeomTangent(start, tangent), S_OK);
        ExpectSameTriple(tangent, wanted, 2e-2);
      }
      VyrQelListOfTopologicalObject faces(1);
      EXPECT_EQ(merge->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0), S_OK);
      ExpectTopologySound(*plate.manager);

      EXPECT_EQ(merge->Suppress(), S_OK);
      EXPECT_EQ(first->GetChild(), nullptr);
      EXPECT_EQ(second->GetChild(), nullptr);
      ExpectTopologySound(*plate.manager);
      EXPECT_EQ(merge->Restore(), S_OK);
      EXPECT_EQ(first->GetChild(), merge);
      EXPECT_EQ(second->GetChild(), merge);
      ExpectTopologySound(*plate.manager);
    }
}

// Two edges closed on one vertex (the whole circle of the hole): their sense is told by their tangents
// at half length.
TEST(EdgeKinds, MergeOfClosedEdgesTakesItsSenseFromTheTangents)
{
  for (const bool reversed : {false, true})
  {
    SCOPED_TRACE(reversed ? "reversed" : "same sense");
    OwnCurve circle;
    OwnCurve twin;
    HoleHalves hole;
    ASSERT_NE(hole.other, nullptr);
    LoadedBox& plate = hole.plate;
    VyrQelTopEdgeTopo* half = hole.half;
    VyrQelTopEdgeTopo* other = hole.other;
    VyrQelTopVertex* start = hole.start;
    VyrQelTopVertex* end = hole.end;
    VyrQelTopVertex* otherStart = nullptr;
    VyrQelTopVertex* otherEnd = nullptr;
    other->GetVertices(otherStart, otherEnd);
    VyrQelTessCurve* halves[2] = {half->GetCurveOnSupport(), other->GetCurveOnSupport()};
    const int senses[2] = {1, otherStart == end ? 1 : -1};
    circle = OwnCurve(new VyrQelTessCurve(2, halves, senses));
    twin = CopyOf(*circle, reversed);
    VyrQelTopEdgeTopo* loop = plate.manager->CreateEdgeTopo(circle.get(), start, start);
    VyrQelTopEdgeTopo* twinLoop = plate.manager->CreateEdgeTopo(twin.get(), start, start);
    ASSERT_NE(twinLoop, nullptr);
    EXPECT_NEAR(loop->GetLengthOnTess(), 20.0 * M_PI, 0.02 * 20.0 * M_PI);
    VyrQelTopEdgeMerge* merge = plate.manager->CreateEdgeMerge(loop, twinLoop, kAverage, 0, start, start);
    ASSERT_NE(merge, nullptr);
    EXPECT_EQ((merge->GetMergeStatus() & kSameSense) != 0, !reversed);
    merge->StoreTessellation(0);
    const double length = loop->GetLengthOnTess();
    EXPECT_NEAR(merge->GetLengthOnTess(), length, 2e-3 * length);
    const Located onMerge = At(merge, 0.3 * merge->GetLengthOnTess());
    const Located onLoop = At(loop, 0.3 * length);
    ExpectSameTriple(onMerge.xyz, onLoop.xyz, 2e-3 * length);
    ExpectTopologySound(*plate.manager);
  }
}

// Two coincident parents that leave the start vertex of the strip's bottom edge with a long gap and
// a sideways turn, then run densely along a line: their average is straightened at the start only when
// the gap is reached within the first two thirds of its points; otherwise it keeps the parents' path.
TEST(EdgeKinds, AnAveragedMergeIsStraightenedAtItsStartOnlyWithinTwoThirdsOfItsPoints)
{
  for (const double spacing : {0.1, 0.2})
  {
    SCOPED_TRACE(spacing);
    LoadedBox strip(VyrTestBodies::Strip(100.0, 20.0));
    ASSERT_TRUE(strip.Built());
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    for (const auto& [cadVertex, vertex] : strip.vertices)
    {
      double xyz[3];
      vertex->GetCoor(xyz);
      if (std::fabs(xyz[1]) < 1e-9 && std::fabs(xyz[0]) < 1e-9)
        start = vertex;
      if (std::fabs(xyz[1]) < 1e-9 && std::fabs(xyz[0] - 100.0) < 1e-9)
        end = vertex;
    }
    ASSERT_NE(start, nullptr);
    ASSERT_NE(end, nullptr);

    // The curve: the two vertices at its ends, inner points from (2, 5) forty steps of the spacing
    // along y = 5, then every 10 up to x = 90.
    std::vector<float> points = {0.0f, 0.0f, 0.0f, 2.0f, 5.0f, 0.0f};
    for (int k = 1; k <= 40; ++k)
      points.insert(points.end(), {static_cast<float>(2.0 + spacing * k), 5.0f, 0.0f});
    for (int x = 20; x <= 90; x += 10)
      points.insert(points.end(), {static_cast<float>(x), 5.0f, 0.0f});
    points.insert(points.end(), {100.0f, 0.0f, 0.0f});
    const int count = static_cast<int>(points.size() / 3);
    OwnCurve curves[2] = {OwnCurve(new VyrQelTessCurve(count, points.data(), 1, nullptr)),
                          OwnCurve(new VyrQelTessCurve(count, points.data(), 1, nullptr))};
    VyrQelTopEdgeTopo* first = strip.manager->CreateEdgeTopo(curves[0].get(), start, end);
    VyrQelTopEdgeTopo* second = strip.manager->CreateEdgeTopo(curves[1].get(), start, end);
    ASSERT_NE(second, nullptr);
    VyrQelTopEdgeMerge* merge = strip.manager->CreateEdgeMerge(first, second, kAverage, 0, start, end);
    ASSERT_NE(merge, nullptr);
    merge->StoreTessellation(0);
    ASSERT_NE(merge->GetCurveOnSupport(), nullptr);

    // The gap from the start vertex to the first inner point, the length of the inner points and the
    // gap from the last one to the end vertex.
    const double gap = std::hypot(2.0, 5.0);
    const double body = 88.0;
    const double endGap = std::hypot(10.0, 5.0);
    if (spacing == 0.1)
    {
      // Two thirds of the points cover 3.4 of the line, less than the gap: the path is kept.
      EXPECT_NEAR(merge->GetLengthOnTess(), gap + body + endGap, 1e-3);
      const Located atBody = At(merge, gap);
      const double expected[3] = {2.0, 5.0, 0.0};
      ExpectSameTriple(atBody.xyz, expected, 1e-3);
    }
    else
    {
      // The gap is reached at x = 2 + gap: the edge runs straight from the vertex to that point.
      EXPECT_NEAR(merge->GetLengthOnTess(), std::hypot(2.0 + gap, 5.0) + body - gap + endGap, 1e-3);
    }
    ExpectTopologySound(*strip.manager);
  }
}

// Parents of different lengths (the twin a coarser polyline of the same arc): each parent position is
// scaled by that parent's own length. A cut in the middle is possible, one at an end takes the vertex.
TEST(EdgeKinds, MergePositionsAreScaledByEachParentsOwnLength)
{
  for (const bool reversed : {false, true})
  {
    SCOPED_TRACE(reversed ? "reversed" : "same sense");
    OwnCurve coarse;
    LoadedBox plate(VyrTestBodies::PlateWithHole());
    ASSERT_TRUE(plate.Built());
    VyrQelTopEdgeTopo* first = HalfCircle(plate);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    first->GetVertices(start, end);
    const VyrQelTessCurve& fine = *first->GetCurveOnSupport();
    std::vector<float> kept;
    const int count = fine.GetNumberOfPoints();
    ASSERT_GE(count, 5);
    for (int i = 0; i < count; ++i)
      if (i % 2 == 0 || i == count - 1)
        kept.insert(kept.end(), fine.GetCoordinates() + 3 * i, fine.GetCoordinates() + 3 * i + 3);
    coarse = OwnCurve(new VyrQelTessCurve(static_cast<int>(kept.size() / 3), kept.data(), reversed ? -1 : 1, nullptr));
    VyrQelTopEdgeTopo* second =
      plate.manager->CreateEdgeTopo(coarse.get(), reversed ? end : start, reversed ? start : end);
    VyrQelTopEdgeMerge* merge = plate.manager->CreateEdgeMerge(first, second, kFirst, 0, start, end);
    ASSERT_NE(merge, nullptr);
    merge->StoreTessellation(0);
    const double lengthFirst = first->GetLengthOnTess();
    const double lengthSecond = second->GetLengthOnTess();
    ASSERT_GT(std::fabs(lengthFirst - lengthSecond), 1e-6 * lengthFirst);
    double onFirst = -1.0;
    double onSecond = -1.0;
    merge->GetParentAbscissas(0.25 * merge->GetLengthOnTess(), onFirst, onSecond);
    EXPECT_NEAR(onFirst, 0.25 * lengthFirst, 1e-9 * lengthFirst);
    EXPECT_NEAR(onSecond, (reversed ? 0.75 : 0.25) * lengthSecond, 1e-9 * lengthSecond);

    VyrQelTopVertex* vertex = nullptr;
    EXPECT_EQ(merge->VerifyCutEdge(0.5, 1e-3, vertex), 0);
    // Asked itself, the merge lets its first parent answer for an end, with that parent's vertex.
    vertex = nullptr;
    EXPECT_EQ(merge->VerifyCutEdge(1e-6, 1e-3, vertex), 1);
    EXPECT_EQ(vertex, start);
    vertex = nullptr;
    EXPECT_EQ(merge->VerifyCutEdge(1.0 - 1e-6, 1e-3, vertex), 2);
    EXPECT_EQ(vertex, end);
    vertex = nullptr;
    EXPECT_EQ(VyrQelTopEdge::IsCutEdgeOrBetterPossible(merge, 1e-6, 1e-3, vertex), 1);
    EXPECT_EQ(vertex, start);
    vertex = nullptr;
    EXPECT_EQ(VyrQelTopEdge::IsCutEdgeOrBetterPossible(merge, 1.0 - 1e-6, 1e-3, vertex), 2);
    EXPECT_EQ(vertex, end);
    ExpectTopologySound(*plate.manager);
  }
}

// The cut test of a merge edge whose second parent answers a failure code: the code comes back as it
// is, also when the second parent runs the other way round (only the two end answers are exchanged).
// The second parent is itself a merge edge left with a single parent, which answers -10.
TEST(EdgeKinds, MergeCutTestPassesASecondParentsFailureAsItIs)
{
  for (const bool reversed : {false, true})
  {
    SCOPED_TRACE(reversed ? "second parent reversed" : "second parent in the same sense");
    OwnCurve twinCurve;
    OwnCurve otherCurve;
    LoadedBox plate(VyrTestBodies::PlateWithHole());
    ASSERT_TRUE(plate.Built());
    VyrQelTopEdgeTopo* first = HalfCircle(plate);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    first->GetVertices(start, end);
    VyrQelTopVertex* from = reversed ? end : start;
    VyrQelTopVertex* to = reversed ? start : end;
    twinCurve = CopyOf(*first->GetCurveOnSupport(), reversed);
    otherCurve = CopyOf(*first->GetCurveOnSupport(), reversed);
    VyrQelTopEdgeTopo* twin = plate.manager->CreateEdgeTopo(twinCurve.get(), from, to);
    VyrQelTopEdgeTopo* other = plate.manager->CreateEdgeTopo(otherCurve.get(), from, to);
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(other, nullptr);
    VyrQelTopEdgeMerge* broken = plate.manager->CreateEdgeMerge(twin, other, kFirst, 0, from, to);
    ASSERT_NE(broken, nullptr);
    broken->StoreTessellation(0);
    ASSERT_NE(broken->GetCurveOnSupport(), nullptr);
    broken->SetParentEdge(twin);
    VyrQelTopVertex* vertex = nullptr;
    ASSERT_EQ(broken->VerifyCutEdge(0.5, 1e-3, vertex), -10);

    VyrQelTopEdgeMerge* merge = plate.manager->CreateEdgeMerge(first, broken, kFirst, 0, start, end);
    ASSERT_NE(merge, nullptr);
    ASSERT_EQ((merge->GetMergeStatus() & kSameSense) != 0, !reversed);
    vertex = nullptr;
    EXPECT_EQ(merge->VerifyCutEdge(0.5, 1e-3, vertex), -10);
  }
}

// A piece of a merge edge that carries no CAD edge of its own is named by its own stream number at
// the modes that name topology, and at the modes that record coordinates takes the merge's records.
TEST(EdgeKinds, APieceOfAMergeWithoutGeometryNamesItself)
{
  HoleHalves halves;
  ASSERT_NE(halves.other, nullptr);
  VyrQelTopEdgeMerge* merge =
    halves.plate.manager->CreateEdgeMerge(halves.half, halves.other, kAverage, 0, halves.start, halves.end);
  ASSERT_NE(merge, nullptr);
  merge->StoreTessellation(0);
  CutPieces cut = Cut(*halves.plate.manager, merge, 0.5);
  ASSERT_NE(cut.second, nullptr);
  const OwnedRecords ofMerge = RecordsOf(merge, 0, 0);
  ASSERT_EQ(ofMerge.size(), 1u);
  ASSERT_TRUE(ofMerge[0]->IsTopology());
  EXPECT_EQ(ofMerge[0]->GetTopologyTag(), merge->GetTag());
  const OwnedRecords pairOfMerge = RecordsOf(merge, 3, 0);
  ASSERT_EQ(pairOfMerge.size(), 3u);
  for (VyrQelTopEdgeCut* piece : {cut.first, cut.second})
  {
    SCOPED_TRACE(piece == cut.first ? "first piece" : "second piece");
    const OwnedRecords named = RecordsOf(piece, 0, 0);
    ASSERT_EQ(named.size(), 1u);
    ASSERT_TRUE(named[0]->IsTopology());
    EXPECT_EQ(named[0]->GetTopologyTag(), piece->GetTag());
    const OwnedRecords recorded = RecordsOf(piece, 3, 0);
    ASSERT_EQ(recorded.size(), pairOfMerge.size());
    for (std::size_t i = 0; i + 1 < recorded.size(); ++i)
      EXPECT_TRUE(recorded[i]->IsEqual(pairOfMerge[i], 1e-9)) << i;
    EXPECT_TRUE(recorded.back()->IsAReference());
    DeleteRecords({&named, &recorded});
  }
  DeleteRecords({&ofMerge, &pairOfMerge});
}

// The two halves of the hole sewn into one edge with neither carrying the geometry: at the modes that
// record coordinates the records are both halves' and a reference to the pair.
TEST(EdgeKinds, AMergeOfTwoCadEdgesRecordsBothAndTheirPair)
{
  HoleHalves halves;
  ASSERT_NE(halves.other, nullptr);
  VyrQelTopEdgeTopo* first = halves.half;
  VyrQelTopEdgeTopo* second = halves.other;
  VyrQelTopEdgeMerge* merge =
    halves.plate.manager->CreateEdgeMerge(first, second, kAverage, 0, halves.start, halves.end);
  ASSERT_NE(merge, nullptr);
  merge->StoreTessellation(0);
  const OwnedRecords own = RecordsOf(merge, 3, 0);
  const OwnedRecords ofFirst = RecordsOf(first, 3, 0);
  const OwnedRecords ofSecond = RecordsOf(second, 3, 0);
  ASSERT_EQ(ofFirst.size(), 1u);
  ASSERT_EQ(ofSecond.size(), 1u);
  ASSERT_EQ(own.size(), 3u);
  EXPECT_TRUE(own[0]->IsEqual(ofFirst[0], 1e-9));
  EXPECT_TRUE(own[1]->IsEqual(ofSecond[0], 1e-9));
  ASSERT_TRUE(own[2]->IsAReference());
  EXPECT_EQ(own[2]->GetDimension(), 1);
  VyrQelTopGeometryData* a = nullptr;
  VyrQelTopGeometryData* b = nullptr;
  own[2]->GetReferences(a, b);
  EXPECT_EQ(a, own[0]);
  EXPECT_EQ(b, own[1]);
  DeleteRecords({&own, &ofFirst, &ofSecond});
}

// A cut piece of a box edge links each of its positions to a CAD face that the edge bounds (the face
// of the tessellation where the point lies) and to the edge's support.
TEST(EdgeKinds, ACutPieceLinksItsPositionsToAFaceAlongTheEdge)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* parent = box.edges.begin()->second;
  std::set<const VyrCell*> besideEdge;
  for (const auto& [cadFace, face] : box.faces)
    if (face->GetFirstContour()->IsEdgeIn(parent, 0) >= 0)
      besideEdge.insert(cadFace);
  ASSERT_EQ(besideEdge.size(), 2u);
  CutPieces cut = Cut(*box.manager, parent, 0.4);
  ASSERT_NE(cut.second, nullptr);
  for (VyrQelTopEdgeCut* piece : {cut.first, cut.second})
    for (const double ratio : {0.0, 0.5, 1.0})
    {
      VyrCell* cell = nullptr;
      VyrQelPath* path = nullptr;
      ASSERT_EQ(piece->GetLinkedCell(ratio * piece->GetLengthOnTess(), cell, path), S_OK);
      EXPECT_EQ(besideEdge.count(cell), 1u) << ratio;
      EXPECT_EQ(path, piece->GetSupport());
      EXPECT_NE(path, nullptr);
    }
}

// A face already sewn onto the tessellated support has no tessellated face of its own: a point placed
// from a use of that face is put on the face of the edge's other side instead.
TEST(EdgeKinds, APointFromTheUseOfASewnFaceIsPlacedOnTheOtherSide)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* edge = box.edges.begin()->second;
  VyrQelTopEdgeUse* sewnUse = edge->GetFirstUse();
  ASSERT_NE(sewnUse, nullptr);
  VyrQelTopEdgeUse* otherUse = sewnUse->GetNextRadial();
  ASSERT_NE(otherUse, nullptr);
  ASSERT_NE(otherUse, sewnUse);
  const double abscissa = 0.5 * edge->GetLengthOnTess();
  VyrQelTopEdgeUse* local = nullptr;
  double localAbscissa = 0.0;
  VyrQelTopFace* sewn = sewnUse->GetFace(abscissa, local, localAbscissa);
  VyrQelTopFace* other = otherUse->GetFace(abscissa, local, localAbscissa);
  ASSERT_NE(sewn, nullptr);
  ASSERT_NE(other, nullptr);
  VyrQelTessFace* sewnTess = sewn->GetTessFace();
  ASSERT_NE(sewnTess, nullptr);
  ASSERT_NE(other->GetTessFace(), sewnTess);

  // The point starts as the callers make it, a copy of the start vertex's moved by the edge's point.
  double onEdge[3];
  int segment = 0;
  edge->GetCurveOnSupport()->GetCoorOnTess(abscissa, segment, onEdge);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  ASSERT_NE(start, nullptr);
  // A little inside the use's face: a search of the whole support would put it back on that face.
  double into[3];
  ASSERT_EQ(sewnUse->GetMatDirOnTess(abscissa, 0.01 * edge->GetLengthOnTess(), into, nullptr), S_OK);
  const auto atEdge = [&] {
    VyrQel2DPointOnSupport point(*start->GetPointOnSupport());
    const double inside[3] = {onEdge[0] + into[0], onEdge[1] + into[1], onEdge[2] + into[2]};
    point.SetCoordinates(inside);
    return point;
  };

  // As it stands, the point lies on the use's own face.
  VyrQel2DPointOnSupport own = atEdge();
  ASSERT_EQ(edge->GetPointOnSupportFromUse(&own, sewnUse, abscissa), S_OK);
  EXPECT_EQ(own.GetTessFace(), sewnTess);

  sewn->SetTessFace(nullptr);
  sewn->SetFlag(VyrQelTopFaceStatus::SewnOnTessSupport);
  VyrQel2DPointOnSupport point = atEdge();
  EXPECT_EQ(edge->GetPointOnSupportFromUse(&point, sewnUse, abscissa), S_OK);
  EXPECT_EQ(point.GetTessFace(), other->GetTessFace());
  sewn->SetNotFlag(VyrQelTopFaceStatus::SewnOnTessSupport);
  sewn->SetTessFace(sewnTess);
}

// A position on an edge that has lost its end vertex cannot be placed, so it links to no face (not to
// the face at the vertex that is left); the edge's support is still given.
TEST(EdgeKinds, AnEdgeWithoutItsEndVertexLinksToNoFace)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* parent = box.edges.begin()->second;
  CutPieces cut = Cut(*box.manager, parent, 0.4);
  ASSERT_NE(cut.first, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  cut.first->GetVertices(start, end);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);
  VyrCell* cell = nullptr;
  VyrQelPath* path = nullptr;
  const double middle = 0.5 * cut.first->GetLengthOnTess();
  ASSERT_EQ(cut.first->GetLinkedCell(middle, cell, path), S_OK);
  ASSERT_NE(cell, nullptr);

  cut.first->SetVertices(start, nullptr);
  EXPECT_EQ(cut.first->GetLinkedCell(middle, cell, path), S_OK);
  EXPECT_EQ(cell, nullptr);
  EXPECT_EQ(path, cut.first->GetSupport());
  cut.first->SetVertices(start, end);
}

// The refusals of the edge's curve, point, tangent and radius queries reach the developer log in plain words.
TEST(EdgeKinds, RefusedCurveAndPointQueriesAreLoggedInPlainWords)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  auto [cadEdge, edge] = *box.edges.begin();
  VyrQelTopVertex* other = nullptr;
  for (auto& [cadVertex, vertex] : box.vertices)
    if (cadVertex != cadEdge->GetVertex(0) && cadVertex != cadEdge->GetVertex(1))
      other = vertex;
  ASSERT_NE(other, nullptr);
  const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  const struct
  {
    const char* message;
    HRESULT (*trigger)(VyrQelTopEdge& edge, VyrQelTopVertex* other);
  } cases[] = {
      {"Invalid argument",
       [](VyrQelTopEdge& edge, VyrQelTopVertex*) {
         edge.SetTessellation(nullptr, 1);
         return E_FAIL;
       }},
      {"Invalid argument",
       [](VyrQelTopEdge& edge, VyrQelTopVertex*) { return edge.LocatePoint(0.0, nullptr); }},
      {"Invalid argument",
       [](VyrQelTopEdge& edge, VyrQelTopVertex*) {
         return edge.GetPointOnSupportFromUse(nullptr, nullptr, 0.0);
       }},
      {"Unlinked vertex",
       [](VyrQelTopEdge& edge, VyrQelTopVertex* other) {
         double tangent[3];
         return edge.GetTangentOnTess(other, tangent, -1.0, 0);
       }},
  };
  for (const auto& test : cases)
  {
    VyrTestDevLogCapture log;
    EXPECT_EQ(test.trigger(*edge, other), E_FAIL);
    EXPECT_TRUE(log.Holds((std::string("): ") + test.message + " [").c_str())) << log.Text();
  }
  EXPECT_EQ(edge->GetCurveOnSupport(), curve);

  // A radius window given backwards on an open curve yields no points however far it widens.
  LoadedBox plate(VyrTestBodies::PlateWithHole());
  ASSERT_TRUE(plate.Built());
  VyrQelTopEdgeTopo* arc = HalfCircle(plate);
  ASSERT_GT(arc->GetCurveOnSupport()->GetNumberOfPoints(), 2);
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  VyrTestDevLogCapture log;
  EXPECT_EQ(arc->GetRadius(arc->GetLengthOnTess(), 0.0, minimum, maximum, mean), E_FAIL);
  EXPECT_TRUE(log.Holds("): Invalid number of points [")) << log.Text();
}

// Two edges that share no end cannot be oriented against each other: the merge says so in plain words
// and leaves the sense bit as it was given.
TEST(EdgeKinds, AMergeOfEdgesWithOtherEndsLogsAnInvalidOrientation)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* first = box.edges[box.CadEdge(1)];
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  first->GetCurrentVertices(start, end);
  VyrQelTopEdgeTopo* apart = nullptr;
  for (const auto& [cad, edge] : box.edges)
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    if (a != start && a != end && b != start && b != end)
      apart = edge;
  }
  ASSERT_NE(apart, nullptr);
  VyrTestDevLogCapture log;
  VyrQelTopEdgeMerge* merge = box.manager->CreateEdgeMerge(first, apart, kFirst, 0, start, end);
  ASSERT_NE(merge, nullptr);
  EXPECT_TRUE(log.Holds("): Invalid orientation [")) << log.Text();
  EXPECT_EQ(merge->GetMergeStatus() & kSameSense, 0u);
}

namespace
{
// Names the edge's protected common-object queries, so that a test can call them on any edge.
struct CommonObjectQueries : VyrQelTopEdge
{
  using VyrQelTopEdge::GetCommonContour;
  using VyrQelTopEdge::GetCommonDomain;
  using OfEdge = HRESULT (VyrQelTopEdge::*)(const VyrQelTopEdge*, VyrQelListOfTopologicalObject&) const;
  using OfVertex = HRESULT (VyrQelTopEdge::*)(const VyrQelTopVertex*, VyrQelListOfTopologicalObject&) const;
};
}  // namespace

// The refusals of the edge's history and common-object queries reach the developer log in plain words.
TEST(EdgeKinds, RefusedConnectivityQueriesAreLoggedInPlainWords)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  auto it = box.edges.begin();
  VyrQelTopEdge* edge = it->second;
  VyrQelTopEdge* parent = (++it)->second;
  edge->SetParentEdge(parent);
  const struct
  {
    const char* message;
    bool (*refused)(VyrQelTopEdge& edge);
  } cases[] = {
      {"Invalid argument", [](VyrQelTopEdge& edge) { return edge.GetParentEdge(1) == nullptr; }},
      {"Invalid argument", [](VyrQelTopEdge& edge) { return edge.GetParentEdge(-1) == nullptr; }},
      {"Invalid argument",
       [](VyrQelTopEdge& edge) {
         VyrQelListOfTopologicalObject contours;
         return (edge.*&CommonObjectQueries::GetCommonContour)(nullptr, contours) == -1;
       }},
      {"Invalid argument",
       [](VyrQelTopEdge& edge) {
         VyrQelListOfTopologicalObject domains;
         CommonObjectQueries::OfEdge query = &CommonObjectQueries::GetCommonDomain;
         return (edge.*query)(nullptr, domains) == E_FAIL;
       }},
      {"Invalid argument",
       [](VyrQelTopEdge& edge) {
         VyrQelListOfTopologicalObject domains;
         CommonObjectQueries::OfVertex query = &CommonObjectQueries::GetCommonDomain;
         return (edge.*query)(nullptr, domains) == E_FAIL;
       }},
  };
  for (const auto& test : cases)
  {
    VyrTestDevLogCapture log;
    EXPECT_TRUE(test.refused(*edge));
    EXPECT_TRUE(log.Holds((std::string("): ") + test.message + " [").c_str())) << log.Text();
  }
  EXPECT_EQ(edge->GetParentEdge(0), parent);
}

// An edge puts its two current vertices ahead of what the list held, whatever the mask; it has no
// edges of its own to give.
TEST(EdgeKinds, AnEdgeGivesItsVerticesAheadOfTheList)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdge* edge = box.edges[box.CadEdge(1)];
  VyrQelTopEdge* other = box.edges[box.CadEdge(2)];
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);
  VyrQelListOfTopologicalObject objects;
  objects.Append(other);
  EXPECT_EQ(edge->GetConnected(VyrQelTopologicalDimension::Vertex, objects, 0x40000000, 0), S_OK);
  ASSERT_EQ(objects.Size(), 3);
  EXPECT_EQ(objects.GetAt(0), start);
  EXPECT_EQ(objects.GetAt(1), end);
  EXPECT_EQ(objects.GetAt(2), other);
  EXPECT_EQ(edge->GetConnected(VyrQelTopologicalDimension::Edge, objects, 0, 0), E_NOTIMPL);
  EXPECT_EQ(edge->GetConnected(static_cast<VyrQelTopologicalDimension>(8), objects, 0, 0), E_NOTIMPL);
  EXPECT_EQ(objects.Size(), 3);
}
