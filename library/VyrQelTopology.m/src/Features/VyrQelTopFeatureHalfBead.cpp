/*
 * Recognises U-shaped fillets as half-beads and implements the half-bead feature class.
 * ComputeHalfBeads collects the candidate edge boxes once, then passes the fillets one by one
 * through Treat, where Shape, ClosePath and BoundingEdges fill a Candidate and the first refusal
 * ends the work on that fillet. Create then builds a work feature, looks for its summit, and
 * copies it into a half-bead feature when the validity check passes. The boxes and the scratch
 * list are shared by the whole run, so BuildBoxes has to come before Treat. The class methods at
 * the end mostly delegate to the common bead code, except JoinBoundingEdges, which orders the
 * edges closing the base.
 */
#include "VyrQelTopFeatureHalfBead.h"

#include "VyrMathBox.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTimer.h"
#include "VyrQelTopBeadTools.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureBead.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureWork.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopGraph.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

VYR_QEL_TOP_FEATURE_CLASS(VyrQelTopFeatureHalfBead, VyrQelTopFeatureTypeHalfBead);

namespace
{
using namespace VyrQelTopBeadTools;

constexpr std::uint32_t kTestedByHalfBead = 0x2;  // context bit of the work features
constexpr std::uint32_t kTakenByHalfBead = 0x2;   // type bit of the work features
// With a topology size of 5, the width limit handed to CheckHalfBeadValidity is 30.
constexpr double kWidthRatio = 6.0;               // of the topology size: the widest half-bead
constexpr int kSummitRings = 5;
constexpr int kScratchDivisor = 10;
constexpr int kSolid = 3;
constexpr int kEdgeStepForKinds = 20;  // from this surface-mesh step on, edges of kind 1 count too
constexpr double kShortestSide = 1.1920929e-07;
// 0.707 allows the two end directions to be about 45 degrees apart at most.
constexpr double kSameDirection = 0.707;  // cosine: the two ends of the U point the same way
constexpr double kSideRatio = 20.0;        // the outer side at most this many times the inner one
constexpr double kSearchRatio = 2.0;       // of the topology size: the box around the U's mouth
constexpr double kPathCorner = 170.0;      // degrees
// Compared with squared edge lengths: for |AB| = 10 the threshold is 1, so both edges at a corner
// must be longer than 1, a tenth of |AB|.
constexpr double kLongPathEdge = 0.01;     // of |AB|²
// Like the two limits below, this is compared with a squared distance. For |AB| = 10 it gives 25,
// so a path without corner may stray up to 5 from the segment AB.
constexpr double kStraightPath = 0.25;     // of |AB|²: the deviation of a path without corner
// For |AB| = 10 this gives 2.89, a distance of 1.7: a path with a corner is held much closer to AB
// than a smooth one.
constexpr double kCornerPath = 0.0289;     // of |AB|²: the deviation of a path with a corner
constexpr double kFarPath = 0.17;          // of |AB|²: a path this far is reported
double Degrees(double radians) { return radians * 180.0 / 3.14159265358979323846; }

// Reads GetCoor, while the next helper reads GetCurrentCoor. PathIsClose measures with this one
// and ClosePath places its mouth box with the other, so check which position is wanted before
// swapping them.
VyrMathVector CoordinatesOf(const VyrQelTopVertex* vertex)
{
  double xyz[3];
  vertex->GetCoor(xyz);
  return VyrMathVector(xyz);
}

VyrMathVector CurrentCoordinatesOf(const VyrQelTopVertex* vertex)
{
  double xyz[3];
  vertex->GetCurrentCoor(xyz);
  return VyrMathVector(xyz);
}

// The edges of a side wire, in wire order or reversed.
std::vector<VyrQelTopologicalObject*> SideEdges(const VyrQelTopWire* side, bool reversed)
{
  std::vector<VyrQelTopologicalObject*> edges;
  for (VyrQelTopologicalObject* edge : side->GetEdges())
    edges.push_back(edge);
  if (reversed)
    std::reverse(edges.begin(), edges.end());
  return edges;
}

// The steps of ComputeHalfBeads for one fillet, over the run's shared state.
class HalfBeadSearch
{
public:
  HalfBeadSearch(VyrQelTopFeatureManager* features, VyrQelTopManager* manager, double size, double scale)
      : _Features(features), _Manager(manager), _Size(size), _Scale(scale)
  {
  }

  // The boxes of the edges that may close a U.
  void BuildBoxes()
  {
    // Edges with status 0x2 are taken at every step; edges of kind 1 join them only from step 20
    // on. The path across a mouth can use no edge left out here.
    const bool withKinds = static_cast<int>(_Manager->GetStep()) >= kEdgeStepForKinds;
    for (VyrQelTopologicalObject* object = _Manager->GetFirstObject(VyrQelTopologicalDimension::Edge); object;
         object = object->GetNext())
    {
      auto* edge = static_cast<VyrQelTopEdge*>(object);
      if (!edge->HasStatus(0x2) && !(withKinds && edge->IsEdgeType(1)))
        continue;
      VyrMathBox box;
      edge->Get3DBoundingBox(box, 0.0);
      _Boxes.push_back({edge, box});
    }
    // One tenth of the face count plus one, so the size is never zero: 1234 faces give 124 and 5
    // faces give 1.
    _Scratch.SetSize(_Manager->GetNumberOfFace() / kScratchDivisor + 1, -1);
  }

  // The order matters: ClosePath needs the outer ends and directions found by Shape, and
  // BoundingEdges needs the path found by ClosePath. Nothing is created in the feature manager
  // until all three have succeeded.
  void Treat(VyrQelTopFillet* fillet)
  {
    Candidate candidate;
    if (!Shape(fillet, candidate) || !ClosePath(fillet, candidate) || !BoundingEdges(fillet, candidate))
      return;
    Create(fillet, candidate);
  }

private:
  // What the steps learn about one fillet. The two wires in sides are owned here and freed with
  // the candidate; inner and outer merely point at them, one each, and are valid only as long as
  // it lives.
  struct Candidate
  {
    std::unique_ptr<VyrQelTopWire> sides[2];
    VyrQelTopWire* inner = nullptr;
    VyrQelTopWire* outer = nullptr;
    VyrMathVector startDirection;
    VyrMathVector endDirection;
    VyrQelTopVertex* innerA = nullptr;
    VyrQelTopVertex* innerB = nullptr;
    VyrQelTopVertex* outerA = nullptr;
    VyrQelTopVertex* outerB = nullptr;
    std::vector<VyrQelTopologicalObject*> path;
    VyrQelListOfTopologicalObject bounding{1};
  };

  // The end directions of the two sides, joined; false when degenerate.
  bool EndDirections(const VyrQelTessCurve* c1, const VyrQelTessCurve* c2, Candidate& candidate) const
  {
    double t1[3];
    double t2[3];
    double u1[3];
    double u2[3];
    // Tangents are taken at abscissa 0 and at the full length of each side, with half the topology
    // size as the third argument. One failure rejects the fillet.
    if (FAILED(c1->GetTangent(0.0, t1, 0.5 * _Size, false)) || FAILED(c2->GetTangent(0.0, t2, 0.5 * _Size, false)) ||
        FAILED(c1->GetTangent(CurveLength(c1), u1, 0.5 * _Size, false)) ||
        FAILED(c2->GetTangent(CurveLength(c2), u2, 0.5 * _Size, false)))
      return false;
    const VyrMathVector tangents[4] = {VyrMathVector(t1), VyrMathVector(t2), VyrMathVector(u1), VyrMathVector(u2)};
    for (const VyrMathVector& tangent : tangents)
      if (tangent.Norm() <= kTiny)
        return false;
    // Adding the tangents of both sides averages their direction once normalised. This relies on
    // both curves running the same way: opposite unit tangents would cancel out, and the norm test
    // below would refuse the fillet.
    VyrMathVector start = tangents[0] + tangents[1];
    VyrMathVector end = tangents[2] + tangents[3];
    if (start.Norm() <= kTiny || end.Norm() <= kTiny)
      return false;
    start.Normalize();
    end.Normalize();
    candidate.startDirection = start;
    // The end tangent leaves the U, so it is negated to make both directions point inwards from
    // the mouth. For a U the two then agree; a straight fillet along x gives (1,0,0) and (-1,0,0),
    // whose product -1 fails the test in Shape.
    candidate.endDirection = -end;
    return true;
  }

  // The open U shape of the fillet: its inner and outer side and its end directions.
  bool Shape(VyrQelTopFillet* fillet, Candidate& candidate) const
  {
    if (fillet->GetNbBoundaryWires() != 1)
      return false;
    // Each end of the fillet may be closed by a side wire or shrink to a single vertex; an end
    // with neither cannot be joined to the path across the mouth.
    const bool hasStart = fillet->GetStartSide() || fillet->GetStartVertex();
    const bool hasEnd = fillet->GetEndSide() || fillet->GetEndVertex();
    if (!hasStart || !hasEnd)
      return false;
    // Both ends meeting in one vertex leave no mouth to close.
    if (fillet->GetStartVertex() && fillet->GetStartVertex() == fillet->GetEndVertex())
      return false;
    VyrQelTopWire* sides[2] = {nullptr, nullptr};
    int orientations[2] = {1, 1};
    fillet->GetMainSides(sides, orientations);
    // Ownership is taken before the null test, so that a wire is freed on every early return, even
    // when the other one is missing.
    candidate.sides[0].reset(sides[0]);
    candidate.sides[1].reset(sides[1]);
    if (!sides[0] || !sides[1])
      return false;
    const CurveRef c1(sides[0]->BuildCurve(orientations[0]));
    const CurveRef c2(sides[1]->BuildCurve(orientations[1]));
    // The negated comparison also refuses a length that is not a number, which a plain "less or
    // equal" test would let through.
    if (!c1 || !c2 || !(CurveLength(c1.get()) > kShortestSide) || !(CurveLength(c2.get()) > kShortestSide))
      return false;

    double xyz[3];
    c1->GetCoordinatesAt(0, xyz);
    const VyrMathVector first1(xyz);
    c2->GetCoordinatesAt(0, xyz);
    const VyrMathVector first2(xyz);
    c1->GetCoordinatesAt(c1->GetNumberOfPoints() - 1, xyz);
    const VyrMathVector last1(xyz);
    c2->GetCoordinatesAt(c2->GetNumberOfPoints() - 1, xyz);
    const VyrMathVector last2(xyz);
    // The midpoints between the two sides at the start and at the end are the two ends of the
    // mouth, and centre lies halfway between them.
    const VyrMathVector ms = 0.5 * (first1 + first2);
    const VyrMathVector me = 0.5 * (last1 + last2);
    const VyrMathVector centre = 0.5 * (ms + me);
    // A squared distance, as are r1 and r2 below, so the three can be compared directly without
    // square roots.
    const double c2Mouth = (ms - me).SquareNorm();
    auto farthest = [&centre](const VyrQelTessCurve* curve) {
      double largest = 0.0;
      for (int k = 0; k < curve->GetNumberOfPoints(); ++k)
      {
        double p[3];
        curve->GetCoordinatesAt(k, p);
        largest = std::max(largest, (VyrMathVector(p) - centre).SquareNorm());
      }
      return largest;
    };
    const double r1 = farthest(c1.get());
    const double r2 = farthest(c2.get());
    // The side whose farthest point lies nearer to the centre is the inner one. With equal
    // distances the second side is taken as inner, so inner and outer are always different wires.
    candidate.inner = r2 <= r1 ? sides[1] : sides[0];
    candidate.outer = r2 <= r1 ? sides[0] : sides[1];
    candidate.outer->GetCurrentVertices(candidate.outerA, candidate.outerB);
    if (!EndDirections(c1.get(), c2.get(), candidate))
      return false;
    // The outer ends span the search box in ClosePath and orient the side wires in
    // JoinBoundingEdges, so they must exist and be distinct.
    if (!candidate.outerA || !candidate.outerB || candidate.outerA == candidate.outerB)
      return false;
    if (candidate.startDirection * candidate.endDirection < kSameDirection)
      return false;
    // At least one side must reach as far from the centre as the mouth is wide. With a mouth of 4,
    // a farthest point at 5 passes (25 against 16), but 3 on both sides fails (9 against 16),
    // which drops shallow arcs.
    if (r1 < c2Mouth && r2 < c2Mouth)
      return false;
    // kTiny keeps the division defined for an inner side of zero length. An outer side of 100
    // passes with an inner side of 10, but not with one of 4, where the ratio is about 25.
    return !(candidate.outer->GetLength() / (candidate.inner->GetLength() + kTiny) > kSideRatio);
  }

  // The shortest path across the U's mouth, along nearby edges, and its check.
  bool ClosePath(VyrQelTopFillet* fillet, Candidate& candidate)
  {
    VyrMathBox mouth;
    mouth.AddInside(CurrentCoordinatesOf(candidate.outerA).Data());
    mouth.AddInside(CurrentCoordinatesOf(candidate.outerB).Data());
    // With a topology size of 5 the box is inflated by 10. Only edges whose boxes meet it enter
    // the graph, so the path cannot wander off through the rest of the topology.
    mouth.Inflate(kSearchRatio * _Size);
    VyrQelListOfTopologicalObject nearby(1);
    for (const auto& [edge, box] : _Boxes)
      if (box.IsIntersecting(mouth))
        nearby.Append(edge);

    // The path links the ends of the inner side, although the box was placed on the outer ends;
    // the side wires of the fillet later bridge the gap between the two.
    candidate.inner->GetCurrentVertices(candidate.innerA, candidate.innerB);
    VyrQelTopGraph graph;
    if (FAILED(graph.Build(&nearby)))
      return false;
    VyrQelListOfTopologicalObject path;
    if (candidate.innerA && candidate.innerB)
      graph.ComputeShortestPath(candidate.innerA, candidate.innerB, &path);
    // An empty path is accepted only if the fillet has a start or an end side, since those edges
    // can still supply the base. With neither, there would be nothing to bound it.
    if (!candidate.innerA || !candidate.innerB ||
        (path.Size() == 0 && !fillet->GetStartSide() && !fillet->GetEndSide()))
      return false;
    for (VyrQelTopologicalObject* edge : path)
      candidate.path.push_back(edge);
    return PathIsClose(candidate);
  }

  // Tells whether the path stays near the segment AB between the inner ends, with a stricter limit
  // if it turns a corner. Both inner ends must be non-null, which ClosePath has checked. An empty
  // path has no deviation to measure.
  bool PathIsClose(const Candidate& candidate) const
  {
    const VyrMathVector a = CoordinatesOf(candidate.innerA);
    const VyrMathVector b = CoordinatesOf(candidate.innerB);
    // The cross product of AB with the summed end directions is perpendicular to the plane of the
    // U.
    VyrMathVector normal = (b - a) ^ (candidate.startDirection + candidate.endDirection);
    // Without a usable normal the points cannot be flattened into that plane, so the path is
    // accepted unmeasured.
    if (normal.Normalize() != 0)
      return true;
    const double ab2 = (b - a).SquareNorm();
    const VyrMathVector middle = 0.5 * (a + b);
    bool corner = false;
    double deviation = 0.0;
    const double h = 0.001 * _Scale;
    for (std::size_t k = 0; k < candidate.path.size(); ++k)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(candidate.path[k]);
      if (k > 0)
      {
        auto* previous = static_cast<VyrQelTopEdge*>(candidate.path[k - 1]);
        VyrQelListOfTopologicalObject common;
        previous->GetCommonObjects(edge, VyrQelTopologicalDimension::Vertex, common);
        // The angle is only taken where consecutive edges share exactly one vertex; with two
        // shared vertices there is no single corner to measure.
        if (common.Size() == 1)
        {
          auto* vertex = static_cast<VyrQelTopVertex*>(common.GetAt(0));
          const double angle = Degrees(vertex->GetAngle(previous, edge, h, 1, 0, 0));
          const double l1 = previous->GetLengthOnTess();
          const double l2 = edge->GetLengthOnTess();
          // A corner counts only if it is sharper than 170 degrees and both edges are long enough
          // compared with AB, so small jogs between short edges do not trigger the strict limit.
          if (angle < kPathCorner && l1 * l1 > kLongPathEdge * ab2 && l2 * l2 > kLongPathEdge * ab2)
            corner = true;
        }
      }
      // An edge without a curve adds nothing to the deviation, though it has already taken part in
      // the corner test.
      const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
      if (!curve)
        continue;
      for (int n = 0; n < curve->GetNumberOfPoints(); ++n)
      {
        double xyz[3];
        curve->GetCoordinatesAt(n, xyz);
        VyrMathVector p(xyz);
        // Removes the component along the normal, so a path that only rises or sinks out of the
        // plane of the U is not penalised; just its in-plane distance to AB counts.
        p = p - ((p - middle) * normal) * normal;
        double t = 0.0;
        double u = 0.0;
        double foot[3];
        double squared = 0.0;
        VyrQelMath::ProjectPointOnSegment(a.Data(), b.Data(), p.Data(), 0.0, t, u, foot, squared);
        // The largest squared distance over the points of all path edges is kept, so a single
        // stray point is enough to reject the path.
        deviation = std::max(deviation, squared);
      }
    }
    if (!corner)
      return deviation <= kStraightPath * ab2;
    // Example with |AB| = 10 and a corner: a squared deviation of 2 is accepted, 9 is refused with
    // a trace message, and 25 is refused silently. Without a corner 25 would still have been
    // accepted above.
    if (deviation <= kCornerPath * ab2)
      return true;
    if (deviation <= kFarPath * ab2)
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFeatureAlgorithms::ComputeHalfBeads:Suppression half-bead, chemin trop \351loign\351 entre les vertex "
          "= %u et vertex = %u\n",
          candidate.innerA->GetTag(), candidate.innerB->GetTag());
    return false;
  }

  bool BoundingEdges(const VyrQelTopFillet* fillet, Candidate& candidate) const
  {
    VyrQelListOfTopologicalObject path(1);
    for (VyrQelTopologicalObject* edge : candidate.path)
      path.Append(edge);
    return VyrQelTopFeatureHalfBead::JoinBoundingEdges(fillet->GetStartSide(), candidate.outerA, path,
                                                       fillet->GetEndSide(), candidate.outerB, candidate.bounding);
  }

  // The work feature carries the data through the summit search and the validity check. It is kept
  // once a summit is found, even when no half-bead results, and only an accepted one receives the
  // type bit.
  void Create(VyrQelTopFillet* fillet, Candidate& candidate)
  {
    VyrQelTopFeature* created = _Features->CreateFeature(VyrQelTopFeatureTypeWork);
    if (!created)
      return;
    auto* work = static_cast<VyrQelTopFeatureWork*>(created);
    // The base skin, bounding edges and internal wire are set before ComputeSummit is called on
    // the feature.
    work->SetBaseSkin(fillet);
    work->SetListOfBoundingEdges(&candidate.bounding);
    work->SetInternalWire(candidate.inner);
    work->AddContext(kTestedByHalfBead);

    VyrQelListOfTopologicalObject innerEdges(1);
    for (VyrQelTopologicalObject* edge : candidate.inner->GetEdges())
      innerEdges.Append(edge);
    unsigned char found = 0;
    if (FAILED(work->ComputeSummit(fillet, &innerEdges, &_Scratch, found, kSummitRings)))
      return;
    // The call can succeed and still find no summit; the work feature then has no further use and
    // is deleted.
    if (!found)
    {
      _Features->DeleteFeature(created);
      return;
    }
    unsigned char valid = 0;
    if (SUCCEEDED(VyrQelTopFeatureHalfBead::CheckHalfBeadValidity(work, kWidthRatio * _Size, DBL_MAX, DBL_MAX,
                                                                  valid)) &&
        valid)
    {
      // The half-bead is a second feature filled by copying; the work feature stays in the manager
      // beside it, marked as taken.
      if (VyrQelTopFeature* halfBead = _Features->CreateFeature(VyrQelTopFeatureTypeHalfBead))
        halfBead->CopyData(work);
      work->AddType(kTakenByHalfBead);
    }
    else if (_Manager->GetSupportDimension() == kSolid)
    {
      // Reached when the check fails or answers no. On solid support the summit skin is removed
      // from the rejected work feature, which itself remains.
      work->RemoveSummitSkin();
    }
  }

  VyrQelTopFeatureManager* _Features;
  VyrQelTopManager* _Manager;
  double _Size;
  double _Scale;
  std::vector<std::pair<VyrQelTopEdge*, VyrMathBox>> _Boxes;  // in the manager's edge order
  // Sized once by BuildBoxes and handed to each ComputeSummit call, which saves allocating a list
  // per fillet.
  VyrQelListOfTopologicalObject _Scratch;
};
}  // namespace

VyrQelTopFeatureHalfBead::VyrQelTopFeatureHalfBead(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head,
                                                   std::uint32_t key)
    : VyrQelTopFeature(manager, head, key)
{
  // A half-bead is located by three points, its start, end and summit; their tags stay 0 until
  // they are set.
  SetNbVertices(3);
  const std::uint32_t none[3] = {0, 0, 0};
  SetTagVertices(none);
}

VyrQelTopFeatureHalfBead::~VyrQelTopFeatureHalfBead() { Remove(); }

// Builds one chain from the outer start to the outer end: start side, path, end side. With a start
// side s1 s2, a path p1 p2 and an end side e1, the result is s1 s2 p1 p2 e1. Either side may be
// null and is then left out. On a repeated side edge it returns false with bounding untouched.
bool VyrQelTopFeatureHalfBead::JoinBoundingEdges(const VyrQelTopWire* startSide, const VyrQelTopVertex* outerStart,
                                                 const VyrQelListOfTopologicalObject& path,
                                                 const VyrQelTopWire* endSide, const VyrQelTopVertex* outerEnd,
                                                 VyrQelListOfTopologicalObject& bounding)
{
  std::vector<VyrQelTopologicalObject*> edges;
  for (VyrQelTopologicalObject* edge : path)
    edges.push_back(edge);
  // A side edge already listed, by the path or by the side itself, would close the base twice.
  auto listed = [&edges](const VyrQelTopologicalObject* edge) {
    return std::find(edges.begin(), edges.end(), edge) != edges.end();
  };
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* last = nullptr;
  if (startSide)
  {
    startSide->GetCurrentVertices(first, last);
    std::vector<VyrQelTopologicalObject*> front;
    // The start side must run from the outer vertex towards the path, so it is reversed when its
    // first vertex is not the outer start.
    for (VyrQelTopologicalObject* edge : SideEdges(startSide, first != outerStart))
    {
      // The side's edges are gathered apart in front, so listed does not see them yet; the second
      // search catches an edge repeated within the side itself.
      if (listed(edge) || std::find(front.begin(), front.end(), edge) != front.end())
        return false;
      front.push_back(edge);
    }
    // Inserting the whole group at once keeps its order; inserting edges one by one at the front
    // would reverse it.
    edges.insert(edges.begin(), front.begin(), front.end());
  }
  if (endSide)
  {
    endSide->GetCurrentVertices(first, last);
    // The end side runs the other way, from the path to the outer vertex, so it is reversed when
    // it begins at the outer end.
    for (VyrQelTopologicalObject* edge : SideEdges(endSide, first == outerEnd))
    {
      if (listed(edge))
        return false;
      edges.push_back(edge);
    }
  }
  // Appended only now that every check has passed, after whatever the caller's list already holds.
  for (VyrQelTopologicalObject* edge : edges)
    bounding.Append(edge);
  return true;
}

void VyrQelTopFeatureHalfBead::Dump() const
{
  VyrQelTopFeatureBead::DumpDimensions(this, " \n******* Dump HalfBead = %u  ***********\n",
                                       " ****** Fin Dump HalfBead  ********\n");
}

void VyrQelTopFeatureHalfBead::SetDimensions(const double* length, const double* width, const double* height)
{
  // Each of the three arrays must hold two values, here as in GetDimensions.
  for (int k = 0; k < 2; ++k)
  {
    _Length[k] = length[k];
    _Width[k] = width[k];
    _Height[k] = height[k];
  }
}

void VyrQelTopFeatureHalfBead::GetDimensions(double* length, double* width, double* height) const
{
  for (int k = 0; k < 2; ++k)
  {
    length[k] = _Length[k];
    width[k] = _Width[k];
    height[k] = _Height[k];
  }
}

HRESULT VyrQelTopFeatureHalfBead::LocateVertices(int& count, double* coordinates)
{
  count = 0;
  VyrQelList<VyrQelPointOnSupport> points;
  GetPoints(points);
  for (const VyrQelPointOnSupport* point : points)
  {
    // Stops at the first null point, so count covers only the points before it. The caller's
    // buffer needs three doubles per point: the second one starts at index 3.
    if (!point)
      break;
    point->GetCoordinates(coordinates + 3 * count);
    ++count;
  }
  return S_OK;
}

HRESULT VyrQelTopFeatureHalfBead::GetRules(VyrQelList<VyrIQelRule>& rules)
{
  return VyrQelTopFeatureBead::BeadRules(this, rules);
}

int VyrQelTopFeatureHalfBead::IsInScope(VyrQelList<VyrIQelRule> rules)
{
  return VyrQelTopFeatureBead::InScope(this, rules, VyrQelShapeHalfBead);
}

HRESULT VyrQelTopFeatureHalfBead::ComputeDimensions(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin* skin,
                                                    VyrQelList<VyrQelPointOnSupport> points, double length[2],
                                                    double width[2], double height[2])
{
  // Without its start, end and summit a half-bead has no sections to walk: the bead entry would
  // measure the outline instead.
  if (points.Size() != 3)
  {
    // Each pair is set to the widest possible range, so the caller does not read stale values
    // after the error. A null pointer among the three is skipped.
    for (double* pair : {length, width, height})
      if (pair)
      {
        pair[0] = -DBL_MAX;
        pair[1] = DBL_MAX;
      }
    return E_INVALIDARG;
  }
  // The bead shape is passed on purpose of the shared calculation: with three points present, a
  // half-bead is measured as a bead.
  return VyrQelTopFeature::ComputeDimensions(algorithms, VyrQelShapeBead, skin, points, length, width, height);
}

HRESULT VyrQelTopFeatureAlgorithms::ComputeHalfBeads()
{
  const double start = VyrQelTimer(0);
  VyrQelTopManagerAlgorithms* algorithms = _Manager ? _Manager->GetTopManagerAlgorithms() : nullptr;
  VyrQelTopFilletManager* fillets = algorithms ? algorithms->GetFilletManager() : nullptr;
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!fillets || !manager)
    return VYR_FAIL("half-bead recognition without fillets or topology");
  int count = 0;
  const VyrQelHashPTab* table = fillets->GetAllFillets(count);
  // Having no fillets is a normal outcome, not an error; this return skips the face activation and
  // the timing trace below.
  if (!table || table->Size() == 0)
    return S_OK;
  const VyrQelTopGlobalSpecifications* specs = manager->GetMeshSpecs();
  if (!specs)
    return VYR_FAIL("half-bead recognition without global specifications");
  const double size = specs->GetMaxSize();
  // Without a positive size no width or node count can be judged: no half-bead.
  if (size > 0.0)
  {
    // One search object serves the whole table, so the edge boxes are computed once and not per
    // fillet.
    HalfBeadSearch search(_Manager, manager, size, specs->GetScaleFactor());
    search.BuildBoxes();
    for (int index = 0; index < table->Size(); ++index)
      if (auto* fillet = static_cast<VyrQelTopFillet*>(table->Get(index)))
        search.Treat(fillet);
  }
  // Runs after the search and also when the size was not positive.
  manager->ActivateAllTessFace(0, nullptr);
  VyrQelTraceServices::_Print->TraPrint("Time for half-bead recognition      : %.3f (ms)\n", VyrQelTimer(0) - start);
  return S_OK;
}
