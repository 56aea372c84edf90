// Where a path crosses the topology, the distances between wires, the thickness of a lens between two
// curves, the closest places between two contours, and whether a point of the support lies outside
// a domain.
#include "ActivateEdgeAccess.h"
#include "BuiltTopology.h"
#include "LoadedTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrMathBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashBPTab.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopologyServices.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// A free curve through the points, one reference.
struct Curve
{
  explicit Curve(const std::vector<double>& points)
    : curve(new VyrQelTessCurve(static_cast<int>(points.size() / 3), points.data(), 1, nullptr))
  {
  }
  ~Curve() { curve->Release(); }
  Curve(const Curve&) = delete;
  Curve& operator=(const Curve&) = delete;
  VyrQelTessCurve* curve;
};

void DeleteAll(VyrQelList<VyrQelTessCurveInt>& list)
{
  for (int i = 0; i < list.Size(); ++i)
  {
    list[i]->Remove();
    delete list[i];
  }
  list.RemoveAll();
}

// A record of the path against a curve standing for object, with one single intersection.
VyrQelTessCurveInt* Record(VyrQelTessCurve* path, VyrQelTessCurve* curve, void* object, TessCurveIntersectionType type,
                           const double onPath[3], const double onCurve[3])
{
  auto* record = new VyrQelTessCurveInt();
  EXPECT_EQ(record->Initialize(path, curve, object, type), S_OK);
  EXPECT_EQ(record->Append(onPath[0], onPath[1], onPath[2], onCurve[0], onCurve[1], onCurve[2], 0.0, 0, 0), S_OK);
  return record;
}
}  // namespace

// Two straight sides meet without thickness; a side five times longer than the other is no lens;
// a roof 2 high over a 10 base is 2 thick, by the triangle for a large size and by projections
// for a small one, and the first gap above a positive limit answers at once.
TEST(LensDistance, TheThicknessOfTheLensBetweenTwoCurves)
{
  const Curve base({0, 0, 0, 10, 0, 0});
  const Curve chord({0, 0, 0, 10, 0, 0});
  const Curve flat({0, 0, 0, 5, 0, 0, 10, 0, 0});
  const Curve roof({0, 0, 0, 5, 2, 0, 10, 0, 0});
  const Curve longRoof({0, 0, 0, 0, 30, 0, 10, 30, 0, 10, 0, 0});
  EXPECT_EQ(VyrQelTopologyServices::GetLensMaxDistance(base.curve, chord.curve, 4.0, 0.0), 0.0);
  EXPECT_EQ(VyrQelTopologyServices::GetLensMaxDistance(base.curve, base.curve, 4.0, 0.0), -1.0);
  EXPECT_EQ(VyrQelTopologyServices::GetLensMaxDistance(nullptr, base.curve, 4.0, 0.0), -1.0);
  EXPECT_EQ(VyrQelTopologyServices::GetLensMaxDistance(flat.curve, longRoof.curve, 4.0, 0.0), -1.0);
  EXPECT_NEAR(VyrQelTopologyServices::GetLensMaxDistance(flat.curve, roof.curve, 20.0, 0.0), 2.0, 1e-5);
  EXPECT_NEAR(VyrQelTopologyServices::GetLensMaxDistance(flat.curve, roof.curve, 4.0, 0.0), 2.0, 1e-5);
  EXPECT_NEAR(VyrQelTopologyServices::GetLensMaxDistance(flat.curve, roof.curve, 4.0, 1.0), 2.0, 1e-5);
  // The chord itself below the limit answers.
  EXPECT_NEAR(VyrQelTopologyServices::GetLensMaxDistance(flat.curve, roof.curve, 4.0, 12.0), 10.0, 1e-5);
  // For a size between: the roof's triangle answers when it stands above the limit; below it, the
  // lower of the triangles from the two middles to either end, 10 / sqrt(29) here.
  EXPECT_NEAR(VyrQelTopologyServices::GetLensMaxDistance(flat.curve, roof.curve, 5.0, 0.0), 2.0, 1e-5);
  EXPECT_NEAR(VyrQelTopologyServices::GetLensMaxDistance(flat.curve, roof.curve, 5.0, -1.0), 2.0, 1e-5);
  EXPECT_NEAR(VyrQelTopologyServices::GetLensMaxDistance(flat.curve, roof.curve, 5.0, 3.0),
              10.0 / std::sqrt(29.0), 1e-5);
}

// Crossings given in any order come out one record each, in increasing path abscissa; of two
// overlaps along the same stretch the one with the larger gap to the path stays, as the filter
// has always chosen.
TEST(PathIntersections, TheFilterSortsCrossingsAndKeepsTheCloserOverlap)
{
  const Curve path({0, 0, 0, 10, 0, 0});
  const Curve across({5, -1, 0, 5, 1, 0});
  const Curve near({2, 0.01, 0, 6, 0.01, 0});
  const Curve far({2, 0.5, 0, 6, 0.5, 0});
  // The curves stand for edges of a box, whose ends lie far from the path.
  VyrLoadedTopology box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  VyrQelTopEdge* objects[3] = {nullptr, nullptr, nullptr};
  int k = 0;
  for (VyrQelTopEdge* edge = box.Manager()->GetFirstEdge(); edge && k < 3; edge = edge->GetNext())
    objects[k++] = edge;
  ASSERT_NE(objects[2], nullptr);

  VyrQelList<VyrQelTessCurveInt> crossings;
  const double at7[3] = {7, 7, 7};
  const double at3[3] = {3, 3, 3};
  const double middle[3] = {1, 1, 1};
  auto* twoCrossings = new VyrQelTessCurveInt();
  ASSERT_EQ(twoCrossings->Initialize(path.curve, across.curve, objects[0], TessCurvePointIntersection), S_OK);
  ASSERT_EQ(twoCrossings->Append(at7[0], at7[1], at7[2], middle[0], middle[1], middle[2], 0.0, 0, 0), S_OK);
  ASSERT_EQ(twoCrossings->Append(at3[0], at3[1], at3[2], middle[0], middle[1], middle[2], 0.0, 0, 0), S_OK);
  crossings.Append(twoCrossings);
  ASSERT_EQ(VyrQelTopologyServices::FilterPathIntersections(path.curve, crossings, 1e-3, 0.1), S_OK);
  ASSERT_EQ(crossings.Size(), 2);
  double first[3];
  double second[3];
  double onCurve[3];
  double distance = 0.0;
  int sense = 0;
  int flag = 0;
  ASSERT_EQ(crossings[0]->GetInt(1, first, onCurve, distance, sense, flag), S_OK);
  ASSERT_EQ(crossings[1]->GetInt(1, second, onCurve, distance, sense, flag), S_OK);
  EXPECT_DOUBLE_EQ(first[2], 3.0);
  EXPECT_DOUBLE_EQ(second[2], 7.0);
  DeleteAll(crossings);

  // The same stretch [2, 6] of the path along two curves, 0.01 and 0.5 away from it.
  const double stretch[3] = {2, 6, 4};
  const double along[3] = {0, 4, 2};
  crossings.Append(Record(path.curve, far.curve, objects[2], TessCurveConfusion, stretch, along));
  crossings.Append(Record(path.curve, near.curve, objects[1], TessCurveConfusion, stretch, along));
  ASSERT_EQ(VyrQelTopologyServices::FilterPathIntersections(path.curve, crossings, 1e-3, 0.1), S_OK);
  ASSERT_EQ(crossings.Size(), 1);
  VyrQelTessCurve* curve1 = nullptr;
  VyrQelTessCurve* curve2 = nullptr;
  void* object = nullptr;
  TessCurveIntersectionType type = TessCurvePointIntersection;
  crossings[0]->GetData(curve1, curve2, object, type);
  EXPECT_EQ(object, static_cast<void*>(objects[2]));
  EXPECT_EQ(type, TessCurveConfusion);
  ASSERT_EQ(crossings[0]->GetInt(1, first, onCurve, distance, sense, flag), S_OK);
  EXPECT_EQ(sense, 1);
  DeleteAll(crossings);

  EXPECT_EQ(VyrQelTopologyServices::FilterPathIntersections(nullptr, crossings, 1e-3, 0.1), E_INVALIDARG);
}

// Overlaps that only partly cover each other are cut where the other one starts or ends, each part
// keeping its own stretch of its curve (taken from the far end for a curve run against the path);
// of the two parts on the shared stretch the one farther from the path stays, and a crossing inside
// a kept overlap is part of it while one beyond it stays.
TEST(PathIntersections, PartlyCoveringOverlapsAreSplitWhereTheOtherOneStartsAndEnds)
{
  const Curve path({0, 0, 0, 10, 0, 0});
  const Curve near({1, 0.01, 0, 6, 0.01, 0});  // along the path over [1, 6]
  const Curve far({9, 0.5, 0, 4, 0.5, 0});     // against the path over [4, 9]
  const Curve across({5, -1, 0, 5, 1, 0});
  VyrLoadedTopology box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  VyrQelTopEdge* objects[3] = {nullptr, nullptr, nullptr};
  int k = 0;
  for (VyrQelTopEdge* edge = box.Manager()->GetFirstEdge(); edge && k < 3; edge = edge->GetNext())
    objects[k++] = edge;
  ASSERT_NE(objects[2], nullptr);

  VyrQelList<VyrQelTessCurveInt> crossings;
  const double onNear[3] = {0, 5, 2.5};
  const double nearStretch[3] = {1, 6, 3.5};
  const double onFar[3] = {0, 5, 2.5};
  const double farStretch[3] = {4, 9, 6.5};
  const double middle[3] = {1, 1, 1};
  const double inside[3] = {2, 2, 2};   // within the kept part of the near overlap
  const double beyond[3] = {9.5, 9.5, 9.5};
  crossings.Append(Record(path.curve, far.curve, objects[1], TessCurveConfusion, farStretch, onFar));
  crossings.Append(Record(path.curve, across.curve, objects[2], TessCurvePointIntersection, beyond, middle));
  crossings.Append(Record(path.curve, near.curve, objects[0], TessCurveConfusion, nearStretch, onNear));
  crossings.Append(Record(path.curve, across.curve, objects[2], TessCurvePointIntersection, inside, middle));
  ASSERT_EQ(VyrQelTopologyServices::FilterPathIntersections(path.curve, crossings, 1e-3, 0.1), S_OK);

  struct Expected
  {
    VyrQelTopEdge* object;
    TessCurveIntersectionType type;
    double onPath[3];
    double onCurve[3];
    int sense;
  };
  const std::vector<Expected> expected = {
      {objects[0], TessCurveConfusion, {1, 4, 4}, {0, 3, 3}, 1},
      {objects[1], TessCurveConfusion, {4, 6, 6}, {3, 5, 3}, -1},
      {objects[1], TessCurveConfusion, {6, 9, 9}, {0, 3, 3}, -1},
      {objects[2], TessCurvePointIntersection, {9.5, 9.5, 9.5}, {1, 1, 1}, 0},
  };
  ASSERT_EQ(crossings.Size(), static_cast<int>(expected.size()));
  for (int i = 0; i < crossings.Size(); ++i)
  {
    SCOPED_TRACE(i);
    VyrQelTessCurve* first = nullptr;
    VyrQelTessCurve* second = nullptr;
    void* object = nullptr;
    TessCurveIntersectionType type = TessCurvePointIntersection;
    crossings[i]->GetData(first, second, object, type);
    EXPECT_EQ(object, static_cast<void*>(expected[i].object));
    EXPECT_EQ(type, expected[i].type);
    double onPath[3];
    double onCurve[3];
    double distance = 0.0;
    int sense = 0;
    int flag = 0;
    ASSERT_EQ(crossings[i]->GetInt(1, onPath, onCurve, distance, sense, flag), S_OK);
    for (int c = 0; c < 3; ++c)
    {
      EXPECT_NEAR(onPath[c], expected[i].onPath[c], 1e-5);
      EXPECT_NEAR(onCurve[c], expected[i].onCurve[c], 1e-5);
    }
    EXPECT_EQ(sense, expected[i].sense);
    if (type != TessCurveConfusion)
      continue;
    // Each part's stretch of its curve lies along its stretch of the path.
    const bool along = sense > 0;
    for (int end = 0; end < 2; ++end)
    {
      int segment = 0;
      double xyz[3];
      second->GetCoorOnTess(onCurve[along ? end : 1 - end], segment, xyz);
      EXPECT_NEAR(xyz[0], onPath[end], 1e-5);
    }
  }
  DeleteAll(crossings);
}

namespace
{
// The path stretch and type of each record of the list, in order.
std::vector<std::array<double, 2>> Stretches(VyrQelList<VyrQelTessCurveInt>& crossings)
{
  std::vector<std::array<double, 2>> stretches;
  for (int i = 0; i < crossings.Size(); ++i)
  {
    double onPath[3];
    double onCurve[3];
    double distance = 0.0;
    int sense = 0;
    int flag = 0;
    EXPECT_EQ(crossings[i]->GetInt(1, onPath, onCurve, distance, sense, flag), S_OK);
    stretches.push_back({onPath[0], onPath[1]});
  }
  return stretches;
}
}  // namespace

// Overlaps that the filter drops or keeps as they are: one along too short a stretch of its curve,
// one across the path; one that starts with another and runs on beyond it is cut at the other's
// end; and two overlaps along the plate's lower sides that meet at the vertex between them are left
// alone although they share a little of the path.
TEST(PathIntersections, OverlapsThatAreDroppedCutOrLeftAsTheyAre)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopEdge* left = ActiveEdgeBetween(manager, 0.0, 0.0, 30.0, 0.0);
  VyrQelTopEdge* right = ActiveEdgeBetween(manager, 30.0, 0.0, 60.0, 0.0);
  ASSERT_TRUE(left && right);
  const Curve path({0, 0, 0, 60, 0, 0});
  const Curve near({2, 0.01, 0, 6, 0.01, 0});
  const Curve far({2, 0.5, 0, 8, 0.5, 0});
  const Curve across({5, -1, 0, 5, 1, 0});
  VyrQelList<VyrQelTessCurveInt> crossings;

  const double stretch[3] = {2, 6, 4};
  const double short_[3] = {0, 0.05, 0.025};
  const double whole[3] = {0, 2, 1};
  crossings.Append(Record(path.curve, near.curve, left, TessCurveConfusion, stretch, short_));
  crossings.Append(Record(path.curve, across.curve, right, TessCurveConfusion, stretch, whole));
  ASSERT_EQ(VyrQelTopologyServices::FilterPathIntersections(path.curve, crossings, 1e-3, 0.1), S_OK);
  EXPECT_EQ(crossings.Size(), 0);
  DeleteAll(crossings);

  // [2, 8] starts with [2, 6]: its part beyond 6 stays, and of the two on [2, 6] the farther.
  const double longer[3] = {2, 8, 5};
  const double onFar[3] = {0, 6, 3};
  const double onNear[3] = {0, 4, 2};
  crossings.Append(Record(path.curve, near.curve, left, TessCurveConfusion, stretch, onNear));
  crossings.Append(Record(path.curve, far.curve, right, TessCurveConfusion, longer, onFar));
  ASSERT_EQ(VyrQelTopologyServices::FilterPathIntersections(path.curve, crossings, 1e-3, 0.1), S_OK);
  const std::vector<std::array<double, 2>> cut = Stretches(crossings);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_NEAR(cut[0][0], 2.0, 1e-6);
  EXPECT_NEAR(cut[0][1], 6.0, 1e-6);
  EXPECT_NEAR(cut[1][0], 6.0, 1e-6);
  EXPECT_NEAR(cut[1][1], 8.0, 1e-6);
  for (int i = 0; i < crossings.Size(); ++i)
  {
    VyrQelTessCurve* first = nullptr;
    VyrQelTessCurve* second = nullptr;
    void* object = nullptr;
    TessCurveIntersectionType type = TessCurvePointIntersection;
    crossings[i]->GetData(first, second, object, type);
    EXPECT_EQ(object, static_cast<void*>(right)) << i;
  }
  DeleteAll(crossings);

  // Along the lower sides, [0, 30.5] ends and [29.3, 60] starts within the tolerance of the vertex
  // at x = 30.
  const double alongLeft[3] = {0, 30.5, 15};
  const double alongRight[3] = {29.3, 60, 45};
  const double onLeft[3] = {0, left->GetLengthOnTess(), 0.5 * left->GetLengthOnTess()};
  const double onRight[3] = {0, right->GetLengthOnTess(), 0.5 * right->GetLengthOnTess()};
  crossings.Append(Record(path.curve, right->GetCurveOnSupport(), right, TessCurveConfusion, alongRight, onRight));
  crossings.Append(Record(path.curve, left->GetCurveOnSupport(), left, TessCurveConfusion, alongLeft, onLeft));
  ASSERT_EQ(VyrQelTopologyServices::FilterPathIntersections(path.curve, crossings, 1.0, 0.1), S_OK);
  const std::vector<std::array<double, 2>> kept = Stretches(crossings);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_NEAR(kept[0][0], 0.0, 1e-6);
  EXPECT_NEAR(kept[0][1], 30.5, 1e-6);
  EXPECT_NEAR(kept[1][0], 29.3, 1e-5);
  EXPECT_NEAR(kept[1][1], 60.0, 1e-6);
  DeleteAll(crossings);
}

namespace
{
// The box loaded with one domain on every face.
struct BoxWithDomains
{
  BoxWithDomains() : loaded(VyrTestBodies::Box()) { loaded.DomainsOnFaces(); }

  // The domain of the face that holds the point, with that face.
  VyrQelTopDomain* DomainAt(const double xyz[3], VyrQelTopFace*& face) const
  {
    face = loaded.Manager()->RecoverTopFaceFromCoordinates(const_cast<double*>(xyz));
    return face ? face->GetIemeDomain(0) : nullptr;
  }
  // The point located on the face that holds xyz, or the one that holds onFace when given.
  VyrQel2DPointOnSupport PointAt(const double xyz[3], const double* onFace = nullptr) const
  {
    VyrQelTopFace* face = nullptr;
    DomainAt(onFace ? onFace : xyz, face);
    VyrQel2DPointOnSupport point(loaded.base.support.get(), xyz);
    if (face)
      point.LocateOnSupport(face->GetTessFace(), 0, 1, nullptr);
    return point;
  }

  VyrLoadedTopology loaded;
};

// Appends the uses of the contours of the box's bottom and top, in contour order.
void AppendBottomAndTopUses(const BoxWithDomains& box, VyrQelArrayOfPtr& bottomUses,
                            VyrQelArrayOfPtr& topUses)
{
  const double low[3] = {5.0, 10.0, 0.0};
  const double high[3] = {5.0, 10.0, 30.0};
  VyrQelTopFace* face = nullptr;
  const VyrQelTopDomainContour* bottom = box.DomainAt(low, face)->GetDomainContour(0);
  const VyrQelTopDomainContour* top = box.DomainAt(high, face)->GetDomainContour(0);
  for (int i = 0; i < 4; ++i)
  {
    bottomUses.Append(bottom->GetComponentAt(i));
    topUses.Append(top->GetComponentAt(i));
  }
}

// Room for up to n closest places between two contours, and the search that fills it.
template <int n>
struct ClosestPlaces
{
  HRESULT Find(VyrQelTopManager* manager, VyrQelArrayOfPtr& first, VyrQelArrayOfPtr& second, int wanted,
               int mode, VyrQelMapPtrToPtr& boxes)
  {
    return VyrQelTopologyServices::GetMinDistanceBetweenContours(manager, first, second, wanted, mode, &boxes,
                                                                 found, firstUses, firstAbscissas, secondUses,
                                                                 secondAbscissas, distances);
  }

  VyrQelTopEdgeUse* firstUses[n];
  VyrQelTopEdgeUse* secondUses[n];
  double firstAbscissas[n];
  double secondAbscissas[n];
  double distances[n];
  int found = 0;
};
}  // namespace

// Seen from the middle of every side of the bottom of the box, the bottom's centre lies inside its
// domain, by both tests; a point low on a side face is never taken for inside: the path to it
// crosses the edge between the two faces, or from that edge itself leaves along the boundary.
TEST(PointOutside, TheCentreIsInsideAndASideFaceOutsideFromEverySide)
{
  BoxWithDomains box;
  ASSERT_EQ(box.loaded.loaded, S_OK);
  const double centre[3] = {5.0, 10.0, 0.0};
  const double up[3] = {0.0, 10.0, 3.0};
  VyrQelTopFace* bottom = nullptr;
  VyrQelTopDomain* domain = box.DomainAt(centre, bottom);
  ASSERT_NE(domain, nullptr);
  const VyrQel2DPointOnSupport inside = box.PointAt(centre);
  const double sideMiddle[3] = {0.0, 10.0, 15.0};
  const VyrQel2DPointOnSupport outside = box.PointAt(up, sideMiddle);
  ASSERT_TRUE(inside.IsLocatedOnSupport());
  ASSERT_TRUE(outside.IsLocatedOnSupport());
  const VyrQelTopDomainContour* contour = domain->GetDomainContour(0);
  ASSERT_NE(contour, nullptr);
  ASSERT_EQ(contour->GetNumberOfComponents(), 4);
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    SCOPED_TRACE(i);
    const VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    const double half = 0.5 * use->GetEdge()->GetLengthOnTess();
    EXPECT_EQ(VyrQelTopologyServices::IsPointOutside(domain, &inside, use, half, 0), -1);
    EXPECT_EQ(VyrQelTopologyServices::IsPointOutsideNew(domain, &inside, use, half, 0), -1);
    double middle[3];
    int segment = 0;
    use->GetEdge()->GetCurveOnSupport()->GetCoorOnTess(half, segment, middle);
    for (const short answer : {VyrQelTopologyServices::IsPointOutside(domain, &outside, use, half, 0),
                               VyrQelTopologyServices::IsPointOutsideNew(domain, &outside, use, half, 0)})
      if (std::fabs(middle[0]) < 1e-9)
        EXPECT_EQ(answer, -40);  // from the edge at x = 0 the path leaves along the boundary
      else
        // The path crosses the edge at a point of its own, which the crossing test calls unclean.
        EXPECT_TRUE(answer == 1 || answer == -42) << answer;
  }
  const VyrQelTopEdgeUse* use = contour->GetComponentAt(0);
  EXPECT_EQ(VyrQelTopologyServices::IsPointOutside(domain, &inside, use, -1.0, 0), -10);
  EXPECT_EQ(VyrQelTopologyServices::IsPointOutsideNew(domain, &inside, use, -1.0, 0), -1);
  EXPECT_EQ(VyrQelTopologyServices::IsPointOutsideNew(domain, &inside, use, 1e6, 0), -5);
  // Seen from next to the point itself there is no path to follow.
  double onSide[3];
  int segment = 0;
  use->GetEdge()->GetCurveOnSupport()->GetCoorOnTess(0.5 * use->GetEdge()->GetLengthOnTess(), segment, onSide);
  for (int k = 0; k < 3; ++k)
    onSide[k] += 1e-7 * (centre[k] - onSide[k]);
  const VyrQel2DPointOnSupport there = box.PointAt(onSide, centre);
  const double half = 0.5 * use->GetEdge()->GetLengthOnTess();
  EXPECT_EQ(VyrQelTopologyServices::IsPointOutside(domain, &there, use, half, 0), -36);
  EXPECT_EQ(VyrQelTopologyServices::IsPointOutsideNew(domain, &there, use, half, 0), -9);  // no start decides
  ExpectTopologySound(*box.loaded.Manager());
}

namespace
{
// The paths from the sides of the bottom of the box to a point low on a side face cross the edge
// between the faces uncleanly from some sides: the test of a point outside tells of that only once
// the topology prints. Runs in a process of its own, where no print switch exists before.
int TellsOfAnUncleanCrossingOnlyWhileTheTopologyPrints()
{
  if (VyrQelTopPrint::Get())
    return 2;
  BoxWithDomains box;
  const double centre[3] = {5.0, 10.0, 0.0};
  const double up[3] = {0.0, 10.0, 3.0};
  const double sideMiddle[3] = {0.0, 10.0, 15.0};
  VyrQelTopFace* bottom = nullptr;
  const VyrQelTopDomain* domain = box.loaded.loaded == S_OK ? box.DomainAt(centre, bottom) : nullptr;
  const VyrQelTopDomainContour* contour = domain ? domain->GetDomainContour(0) : nullptr;
  if (!contour)
    return 3;
  const VyrQel2DPointOnSupport outside = box.PointAt(up, sideMiddle);
  const std::string unclean = "IsPointOutside : Intersections non franches pour l'edge ";
  int failed = 0;
  int seen = 0;
  const auto test = [&](int flag, bool printing) {
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      const VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      const double half = 0.5 * use->GetEdge()->GetLengthOnTess();
      short answer = 0;
      const std::string text = VyrTestPrinted(
          [&] { answer = VyrQelTopologyServices::IsPointOutside(domain, &outside, use, half, 0); });
      if (answer == -42)
        ++seen;
      if ((text.find(unclean) != std::string::npos) != (printing && answer == -42))
        failed |= flag;
    }
  };
  test(4, false);
  if (seen == 0)
    return 3;
  static VyrQelTopPrint* print = new VyrQelTopPrint();
  test(8, true);
  if (VyrQelTopPrint::Get() != print)
    failed |= 16;
  return failed;
}
}  // namespace

TEST(PointOutsideDeathTest, TellsOfAnUncleanCrossingOnlyWhileTheTopologyPrints)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(TellsOfAnUncleanCrossingOnlyWhileTheTopologyPrints()), ::testing::ExitedWithCode(0), "");
}

// The bottom and the top of the box are 30 apart everywhere; each pair of sides has its own
// closest place in the spread mode; an edge given on both sides counts on the first only.
TEST(ContourDistances, TheClosestPlacesBetweenTheBottomAndTheTop)
{
  BoxWithDomains box;
  ASSERT_EQ(box.loaded.loaded, S_OK);
  VyrQelArrayOfPtr bottomUses;
  VyrQelArrayOfPtr topUses;
  AppendBottomAndTopUses(box, bottomUses, topUses);
  VyrQelMapPtrToPtr boxes;
  constexpr int n = 20;
  ClosestPlaces<n> places;
  ASSERT_EQ(places.Find(box.loaded.Manager(), bottomUses, topUses, 1, 0, boxes), S_OK);
  ASSERT_EQ(places.found, 1);
  EXPECT_NEAR(places.distances[0], 30.0, 1e-6);

  ASSERT_EQ(places.Find(box.loaded.Manager(), bottomUses, topUses, n, 2, boxes), S_OK);
  ASSERT_EQ(places.found, n);
  // The first sixteen answers are one for each pair of sides.
  VyrQelHashBPTab pairs(16, 0);
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(pairs.FindOrAdd(places.firstUses[k], places.secondUses[k]), 1) << k;
  for (int k = 1; k < 16; ++k)
    EXPECT_GE(places.distances[k], places.distances[k - 1]);
  EXPECT_NEAR(places.distances[0], 30.0, 1e-6);

  // The same contour on both sides: its edges count on the first side only, so nothing is found.
  ASSERT_EQ(places.Find(box.loaded.Manager(), bottomUses, bottomUses, 1, 0, boxes), S_OK);
  EXPECT_EQ(places.found, 0);
  EXPECT_EQ(places.Find(box.loaded.Manager(), bottomUses, topUses, 1, 3, boxes), E_INVALIDARG);
}

// The point counts that the exhaustive modes need are those of the whole contours: a use that
// brings no tessellation adds no point and leaves the others to be measured.
TEST(ContourDistances, AUseWithoutTessellationAddsNoPoint)
{
  BoxWithDomains box;
  ASSERT_EQ(box.loaded.loaded, S_OK);
  VyrQelArrayOfPtr bottomUses;
  VyrQelArrayOfPtr topUses;
  bottomUses.Append(nullptr);
  AppendBottomAndTopUses(box, bottomUses, topUses);
  VyrQelMapPtrToPtr boxes;
  constexpr int n = 4;
  for (const int mode : {1, 2})
  {
    ClosestPlaces<n> places;
    ASSERT_EQ(places.Find(box.loaded.Manager(), bottomUses, topUses, n, mode, boxes), S_OK) << mode;
    ASSERT_EQ(places.found, n) << mode;
    EXPECT_NEAR(places.distances[0], 30.0, 1e-6) << mode;
  }
}

// The search refuses what it cannot fill or measure: no manager, no room for an answer, no box map,
// and in the exhaustive modes a side without two tessellation points; nothing is found then, and
// the answers left from a search before are cleared whenever the arguments are sound.
TEST(ContourDistances, MissingArgumentsAndASideWithoutPointsAreRefused)
{
  BoxWithDomains box;
  ASSERT_EQ(box.loaded.loaded, S_OK);
  VyrQelArrayOfPtr bottomUses;
  VyrQelArrayOfPtr topUses;
  AppendBottomAndTopUses(box, bottomUses, topUses);
  VyrQelArrayOfPtr noUses;
  VyrQelMapPtrToPtr boxes;
  constexpr int n = 2;
  ClosestPlaces<n> places;
  VyrQelTopManager* manager = box.loaded.Manager();
  EXPECT_EQ(places.Find(nullptr, bottomUses, topUses, 1, 0, boxes), E_FAIL);
  EXPECT_EQ(places.Find(manager, bottomUses, topUses, 0, 0, boxes), E_FAIL);
  places.found = 5;
  EXPECT_EQ(VyrQelTopologyServices::GetMinDistanceBetweenContours(manager, bottomUses, topUses, 1, 0, nullptr,
                                                                  places.found, places.firstUses,
                                                                  places.firstAbscissas, places.secondUses,
                                                                  places.secondAbscissas, places.distances),
            E_FAIL);
  EXPECT_EQ(places.found, 0);
  ASSERT_EQ(places.Find(manager, bottomUses, topUses, n, 1, boxes), S_OK);
  ASSERT_EQ(places.found, n);
  for (const int mode : {1, 2})
  {
    EXPECT_EQ(places.Find(manager, bottomUses, noUses, n, mode, boxes), E_FAIL) << mode;
    EXPECT_EQ(places.Find(manager, noUses, topUses, n, mode, boxes), E_FAIL) << mode;
    EXPECT_EQ(places.found, 0) << mode;
    EXPECT_EQ(places.firstUses[0], nullptr) << mode;
    EXPECT_EQ(places.distances[0], 0.0) << mode;
  }
  EXPECT_EQ(places.Find(manager, bottomUses, topUses, 1, -1, boxes), E_INVALIDARG);
}

// The pairs that place the old domain's contours after a cut are measured from the children's
// contours, so an edge that a child's contour shares with the old domain's counts on the child's side
// only: with every pair of sides asked for, the old domain's use facing that child is never on it.
TEST(ClosestPairs, AnEdgeOfBothContoursCountsOnTheChildsSide)
{
  BoxWithDomains box;
  ASSERT_EQ(box.loaded.loaded, S_OK);
  const double low[3] = {5.0, 10.0, 0.0};    // the bottom, as the old domain
  const double front[3] = {5.0, 0.0, 15.0};  // the side y = 0, a child beside it
  const double high[3] = {5.0, 10.0, 30.0};  // the top, a child apart
  VyrQelTopFace* face = nullptr;
  VyrQelTopDomain* old = box.DomainAt(low, face);
  VyrQelTopDomain* child = box.DomainAt(front, face);
  VyrQelTopDomain* apart = box.DomainAt(high, face);
  ASSERT_TRUE(old && child && apart);
  VyrQelTopEdge* shared = nullptr;
  const VyrQelTopDomainContour* side = child->GetDomainContour(0);
  const VyrQelTopDomainContour* bottom = old->GetDomainContour(0);
  for (int i = 0; i < side->GetNumberOfComponents(); ++i)
    for (int j = 0; j < bottom->GetNumberOfComponents(); ++j)
      if (side->GetComponentAt(i)->GetEdge() == bottom->GetComponentAt(j)->GetEdge())
        shared = side->GetComponentAt(i)->GetEdge();
  ASSERT_NE(shared, nullptr);

  VyrQelTopManager* manager = box.loaded.Manager();
  VyrQelMapPtrToPtr boxes;
  VyrTestActivateEdgeAccess::Pairs pairs;
  pairs.edgeBoxes = &boxes;
  manager->SetKeyReserved(VyrQelTopologicalDimension::DomainContour);
  const HRESULT computed = VyrTestActivateEdgeAccess::ComputeClosestPairs(old, child, apart, 2, pairs);
  manager->SetKeyReleased(VyrQelTopologicalDimension::DomainContour);
  EXPECT_EQ(computed, S_OK);
  EXPECT_GT(pairs.count, 0);
  int oldElsewhere = 0;
  int oldOnShared = 0;
  int childOnShared = 0;
  for (int i = 0; i < pairs.count; ++i)
  {
    oldElsewhere += pairs.oldUses[i]->GetContour()->GetDomain() != old ? 1 : 0;
    const bool fromSide = pairs.childUses[i]->GetContour() == side;
    oldOnShared += fromSide && pairs.oldUses[i]->GetEdge() == shared ? 1 : 0;
    childOnShared += pairs.childUses[i]->GetEdge() == shared ? 1 : 0;
  }
  EXPECT_EQ(oldElsewhere, 0);
  EXPECT_EQ(oldOnShared, 0);
  EXPECT_GT(childOnShared, 0);

  VyrTestActivateEdgeAccess::Free(pairs);
  for (int i = 0; i < boxes.Size(); ++i)
  {
    void* key = nullptr;
    void* edgeBox = nullptr;
    if (boxes.GetElement(i, key, edgeBox))
      delete static_cast<VyrMathBox*>(edgeBox);
  }
}

// A straight path over the bottom of the box, from below its side y = 0 to beyond its side y = 20,
// crosses those two sides once each, in that order along the path, and no other edge.
TEST(PathIntersections, AStraightPathCrossesTheTwoSidesItPassesOver)
{
  BoxWithDomains box;
  ASSERT_EQ(box.loaded.loaded, S_OK);
  const double centre[3] = {5.0, 10.0, 0.0};
  VyrQelTopFace* face = nullptr;
  VyrQelTopDomain* domain = box.DomainAt(centre, face);
  ASSERT_NE(domain, nullptr);
  const VyrQelTopDomainContour* contour = domain->GetDomainContour(0);
  VyrQelTopEdge* sides[2] = {nullptr, nullptr};  // y = 0, y = 20
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdge* edge = contour->GetComponentAt(i)->GetEdge();
    double middle[3];
    int segment = 0;
    edge->GetCurveOnSupport()->GetCoorOnTess(0.5 * edge->GetLengthOnTess(), segment, middle);
    if (std::fabs(middle[1]) < 1e-9)
      sides[0] = edge;
    else if (std::fabs(middle[1] - 20.0) < 1e-9)
      sides[1] = edge;
  }
  ASSERT_NE(sides[0], nullptr);
  ASSERT_NE(sides[1], nullptr);
  const Curve path({5, -1, 0, 5, 21, 0});
  VyrQelTopPositionOnEdge start(sides[0], 0.5 * sides[0]->GetLengthOnTess(), nullptr);
  VyrQelTopPositionOnEdge end(sides[1], 0.5 * sides[1]->GetLengthOnTess(), nullptr);
  VyrQelList<VyrQelTessCurveInt> crossings;
  ASSERT_EQ(VyrQelTopologyServices::ComputePathIntersections(path.curve, domain, &start, &end, crossings, 1e-3, 0.1),
            S_OK);
  ASSERT_EQ(crossings.Size(), 2);
  for (int k = 0; k < 2; ++k)
  {
    SCOPED_TRACE(k);
    VyrQelTessCurve* first = nullptr;
    VyrQelTessCurve* second = nullptr;
    void* object = nullptr;
    TessCurveIntersectionType type = TessCurveConfusion;
    crossings[k]->GetData(first, second, object, type);
    EXPECT_EQ(first, path.curve);
    EXPECT_EQ(object, static_cast<void*>(sides[k]));
    EXPECT_EQ(type, TessCurvePointIntersection);
    ASSERT_EQ(crossings[k]->GetNbInt(), 1);
    double onPath[3];
    double onEdge[3];
    double distance = 0.0;
    int sense = 0;
    int flag = 0;
    ASSERT_EQ(crossings[k]->GetInt(1, onPath, onEdge, distance, sense, flag), S_OK);
    EXPECT_NEAR(onPath[2], k == 0 ? 1.0 : 21.0, 1e-6);
    EXPECT_NEAR(distance, 0.0, 1e-6);
  }
  DeleteAll(crossings);
  VyrQelTopPositionOnEdge nowhere(nullptr, 0.0, nullptr);
  EXPECT_EQ(VyrQelTopologyServices::ComputePathIntersections(path.curve, domain, &nowhere, &end, crossings, 1e-3, 0.1),
            E_INVALIDARG);
}

// A vertex standing alone inside the plate lies on a path across it: the path meets the two
// sides and, between them, the vertex, each once and in that order along the path.
TEST(PathIntersections, AVertexAloneInTheDomainIsMetWhereThePathPassesOverIt)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 1, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  const double inside[3] = {30.0, 15.0, 0.0};
  VyrQelTopVertex* alone = nullptr;
  VyrQelTopDomain* domain = nullptr;
  ASSERT_EQ(plate.modifier->CreateVertexOnFace(manager.GetFirstDomain(), inside, alone, domain), S_OK);
  ASSERT_TRUE(alone && domain);
  // The modifier places the vertex on the face; the domain is told that it stands alone in it.
  domain->AddIsolatedVertex(alone);
  const VyrQelTopDomainContour* contour = domain->GetDomainContour(0);
  VyrQelTopEdge* sides[2] = {nullptr, nullptr};  // y = 0, y = 30
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdge* edge = contour->GetComponentAt(i)->GetEdge();
    double middle[3];
    int segment = 0;
    edge->GetCurveOnSupport()->GetCoorOnTess(0.5 * edge->GetLengthOnTess(), segment, middle);
    if (std::fabs(middle[1]) < 1e-9 && std::fabs(middle[0] - 30.0) < 1e-9)
      sides[0] = edge;
    else if (std::fabs(middle[1] - 30.0) < 1e-9 && std::fabs(middle[0] - 30.0) < 1e-9)
      sides[1] = edge;
  }
  ASSERT_NE(sides[0], nullptr);
  ASSERT_NE(sides[1], nullptr);
  const Curve path({30, -1, 0, 30, 31, 0});
  VyrQelTopPositionOnEdge start(sides[0], 0.5 * sides[0]->GetLengthOnTess(), nullptr);
  VyrQelTopPositionOnEdge end(sides[1], 0.5 * sides[1]->GetLengthOnTess(), nullptr);
  VyrQelList<VyrQelTessCurveInt> crossings;
  ASSERT_EQ(VyrQelTopologyServices::ComputePathIntersections(path.curve, domain, &start, &end, crossings,
                                                             1e-3, 0.1),
            S_OK);
  ASSERT_EQ(crossings.Size(), 3);
  const void* objects[3] = {sides[0], alone, sides[1]};
  const double along[3] = {1.0, 16.0, 31.0};
  for (int k = 0; k < 3; ++k)
  {
    SCOPED_TRACE(k);
    VyrQelTessCurve* first = nullptr;
    VyrQelTessCurve* second = nullptr;
    void* object = nullptr;
    TessCurveIntersectionType type = TessCurveConfusion;
    crossings[k]->GetData(first, second, object, type);
    EXPECT_EQ(first, path.curve);
    EXPECT_EQ(object, objects[k]);
    EXPECT_EQ(type, TessCurvePointIntersection);
    ASSERT_EQ(crossings[k]->GetNbInt(), 1);
    double onPath[3];
    double onOther[3];
    double distance = 1.0;
    int sense = 0;
    int flag = 0;
    ASSERT_EQ(crossings[k]->GetInt(1, onPath, onOther, distance, sense, flag), S_OK);
    EXPECT_NEAR(onPath[2], along[k], 1e-3);
    EXPECT_NEAR(distance, 0.0, 1e-6);
    if (k != 1)
      continue;
    // The vertex's one-point curve.
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_NEAR(onPath[i], along[k], 1e-3);
      EXPECT_EQ(onOther[i], 0.0);
    }
  }
  DeleteAll(crossings);
  domain->RemoveIsolatedVertex(alone);
  ExpectTopologySound(manager);
}

// On the bottom of the box: its sides y = 0 and y = 20 lie 20 apart all along; the wire that runs
// along y = 0 and turns up x = 10 comes to 18 from y = 20 just after its corner, against 20 just
// before it; wires of one edge each have a ratio of 1 without a measure.
TEST(WireDistances, BetweenTheSidesOfTheBottomOfTheBox)
{
  BoxWithDomains box;
  ASSERT_EQ(box.loaded.loaded, S_OK);
  const auto edgeThrough = [&](double x, double y) -> VyrQelTopEdge* {
    for (VyrQelTopEdge* edge = box.loaded.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    {
      double middle[3];
      int segment = 0;
      edge->GetCurveOnSupport()->GetCoorOnTess(0.5 * edge->GetLengthOnTess(), segment, middle);
      if (std::hypot(middle[0] - x, middle[1] - y, middle[2]) < 1e-9)
        return edge;
    }
    return nullptr;
  };
  VyrQelTopEdge* low = edgeThrough(5.0, 0.0);
  VyrQelTopEdge* high = edgeThrough(5.0, 20.0);
  VyrQelTopEdge* right = edgeThrough(10.0, 10.0);
  ASSERT_NE(low, nullptr);
  ASSERT_NE(high, nullptr);
  ASSERT_NE(right, nullptr);
  VyrQelTopWire lowWire(low, 2, 1);
  VyrQelTopWire highWire(high, 1, 1);
  double minimum = 0.0;
  double maximum = 0.0;
  ASSERT_EQ(VyrQelTopologyServices::GetDistance(&lowWire, &highWire, 0.0, 1e6, minimum, maximum), S_OK);
  EXPECT_NEAR(minimum, 20.0, 1e-6);
  EXPECT_NEAR(maximum, 20.0, 1e-6);
  double ratio = 0.0;
  ASSERT_EQ(VyrQelTopologyServices::GetDistanceRatioNearIntVert(&lowWire, &highWire, 10.0, ratio), S_OK);
  EXPECT_EQ(ratio, 1.0);

  lowWire.AddEdge(right, 0);
  ASSERT_EQ(lowWire.GetNbEdge(), 2);
  ASSERT_EQ(VyrQelTopologyServices::GetDistanceRatioNearIntVert(&lowWire, &highWire, 10.0, ratio), S_OK);
  EXPECT_NEAR(ratio, 20.0 / 18.0, 1e-6);
  double distance = 0.0;
  const double corner[3] = {10.0, 0.0, 0.0};
  ASSERT_EQ(VyrQelTopologyServices::GetDistanceUseGeometry(corner, &highWire, distance), S_OK);
  EXPECT_NEAR(distance, 20.0, 1e-6);
  // The maximum stops the measure as soon as it is passed.
  ASSERT_EQ(VyrQelTopologyServices::GetDistance(&lowWire, &highWire, 0.0, 1.0, minimum, maximum), S_OK);
  EXPECT_GT(maximum, 1.0);
}

// The measures that cannot be made: a missing wire, and a second wire that passes through the points
// next to the inner vertex; the outputs keep their start values when a wire is missing.
TEST(WireDistances, MissingWiresAndPointsOnTheOtherWireAreRefused)
{
  BoxWithDomains box;
  ASSERT_EQ(box.loaded.loaded, S_OK);
  VyrQelTopEdge* low = nullptr;
  VyrQelTopEdge* right = nullptr;
  VyrQelTopEdge* high = nullptr;
  for (VyrQelTopEdge* edge = box.loaded.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    double middle[3];
    int segment = 0;
    edge->GetCurveOnSupport()->GetCoorOnTess(0.5 * edge->GetLengthOnTess(), segment, middle);
    if (std::fabs(middle[2]) > 1e-9)
      continue;
    if (std::hypot(middle[0] - 5.0, middle[1]) < 1e-9)
      low = edge;
    else if (std::hypot(middle[0] - 10.0, middle[1] - 10.0) < 1e-9)
      right = edge;
    else if (std::hypot(middle[0] - 5.0, middle[1] - 20.0) < 1e-9)
      high = edge;
  }
  ASSERT_TRUE(low && right && high);
  VyrQelTopWire corner(low, 2, 1);
  corner.AddEdge(right, 0);
  ASSERT_EQ(corner.GetNbEdge(), 2);
  VyrQelTopWire highWire(high, 1, 1);

  double minimum = 0.0;
  double maximum = 0.0;
  EXPECT_EQ(VyrQelTopologyServices::GetDistance(nullptr, &highWire, 0.0, 1e6, minimum, maximum), E_FAIL);
  EXPECT_EQ(minimum, DBL_MAX);
  EXPECT_EQ(maximum, -1.0);
  EXPECT_EQ(VyrQelTopologyServices::GetDistance(&corner, nullptr, 0.0, 1e6, minimum, maximum), E_FAIL);

  double ratio = 0.0;
  EXPECT_EQ(VyrQelTopologyServices::GetDistanceRatioNearIntVert(nullptr, &highWire, 10.0, ratio), E_INVALIDARG);
  EXPECT_EQ(ratio, 1.0);
  ratio = 0.0;
  EXPECT_EQ(VyrQelTopologyServices::GetDistanceRatioNearIntVert(&corner, nullptr, 10.0, ratio), E_INVALIDARG);
  EXPECT_EQ(ratio, 1.0);

  // The wire of one edge has no inner vertex: the ratio comes from the corner, measured the other way.
  ASSERT_EQ(VyrQelTopologyServices::GetDistanceRatioNearIntVert(&highWire, &corner, 10.0, ratio), S_OK);
  EXPECT_NEAR(ratio, 20.0 / 18.0, 1e-6);

  // Measured against itself, the points near the corner lie on the second wire.
  EXPECT_EQ(VyrQelTopologyServices::GetDistanceRatioNearIntVert(&corner, &corner, 1e6, ratio), E_FAIL);
}

// Two edges of the box that both start at their common corner: the ratio at the wire's inner
// vertex compares points of both edges close to that corner, whichever way the first edge runs.
TEST(WireDistances, TheRatioAtAnInnerVertexSamplesBothEdgesNearIt)
{
  BoxWithDomains box;
  ASSERT_EQ(box.loaded.loaded, S_OK);
  std::vector<VyrQelTopEdge*> edges;
  for (VyrQelTopEdge* edge = box.loaded.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    edges.push_back(edge);
  const auto ends = [](VyrQelTopEdge* edge, VyrQelTopVertex*& start, VyrQelTopVertex*& end) {
    start = end = nullptr;
    edge->GetCurrentVertices(start, end);
  };
  const auto touches = [&](VyrQelTopEdge* edge, VyrQelTopVertex* vertex) {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    ends(edge, start, end);
    return start == vertex || end == vertex;
  };
  int measured = 0;
  int telling = 0;  // cases where a point at the far end of the first edge would give another ratio
  for (VyrQelTopEdge* first : edges)
    for (VyrQelTopEdge* second : edges)
    {
      VyrQelTopVertex* s1 = nullptr;
      VyrQelTopVertex* e1 = nullptr;
      VyrQelTopVertex* s2 = nullptr;
      VyrQelTopVertex* e2 = nullptr;
      ends(first, s1, e1);
      ends(second, s2, e2);
      if (first == second || !s1 || s1 != s2 || e1 == e2)
        continue;
      VyrQelTopWire wire(first, 2, 1);
      wire.AddEdge(second, 0);
      ASSERT_EQ(wire.GetNbEdge(), 2);
      for (VyrQelTopEdge* other : edges)
      {
        if (touches(other, s1) || touches(other, e1) || touches(other, e2))
          continue;
        VyrQelTopWire far(other, 1, 1);
        double near1[3];
        double away1[3];
        double near2[3];
        ASSERT_EQ(first->LocatePointUseGeometry(0.1, near1), S_OK);
        ASSERT_EQ(first->LocatePointUseGeometry(0.9, away1), S_OK);
        ASSERT_EQ(second->LocatePointUseGeometry(0.1, near2), S_OK);
        double d1 = 0.0;
        double d1Away = 0.0;
        double d2 = 0.0;
        ASSERT_EQ(VyrQelTopologyServices::GetDistanceUseGeometry(near1, &far, d1), S_OK);
        ASSERT_EQ(VyrQelTopologyServices::GetDistanceUseGeometry(away1, &far, d1Away), S_OK);
        ASSERT_EQ(VyrQelTopologyServices::GetDistanceUseGeometry(near2, &far, d2), S_OK);
        const double expected = std::max(d1, d2) / std::min(d1, d2);
        const double away = std::max(d1Away, d2) / std::min(d1Away, d2);
        telling += std::fabs(expected - away) > 1e-3 ? 1 : 0;
        double ratio = 0.0;
        ASSERT_EQ(VyrQelTopologyServices::GetDistanceRatioNearIntVert(&wire, &far, 1e6, ratio), S_OK);
        EXPECT_NEAR(ratio, expected, 1e-9)
            << first->GetTag() << " " << second->GetTag() << " " << other->GetTag();
        ++measured;
      }
    }
  EXPECT_GT(measured, 0);
  EXPECT_GT(telling, 0);
}

// A path on the support from corner to corner of a plate of two faces lies on both faces: the edges
// it may meet are those at its two ends and the edge between the two faces it passes over, whichever
// of the two domains is asked. It meets the shared edge half way, and the edges at each end there.
TEST(PathIntersections, APathOverTwoFacesMeetsTheEdgesAtItsEndsAndTheEdgeBetweenTheFaces)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopVertex* a = VertexAt(manager, 0.0, 0.0);
  VyrQelTopVertex* b = VertexAt(manager, 60.0, 30.0);
  ASSERT_TRUE(a && b);
  VyrQelTessCurve* path = a->GetPointOnSupport()->ComputePath(b->GetPointOnSupport(), nullptr);
  ASSERT_NE(path, nullptr);
  int owners = 0;
  void** faces = nullptr;
  double* ends = nullptr;
  path->GetAllOwners(owners, faces, ends, 0);
  delete[] faces;
  delete[] ends;
  ASSERT_EQ(owners, 2);
  const double length = std::hypot(60.0, 30.0);
  const struct
  {
    VyrQelTopEdge* edge;
    double along;
  } expected[] = {
      {ActiveEdgeBetween(manager, 0, 0, 30, 0), 0.0},       {ActiveEdgeBetween(manager, 0, 0, 0, 30), 0.0},
      {ActiveEdgeBetween(manager, 30, 0, 30, 30), length / 2}, {ActiveEdgeBetween(manager, 60, 0, 60, 30), length},
      {ActiveEdgeBetween(manager, 30, 30, 60, 30), length},
  };
  for (const auto& e : expected)
    ASSERT_NE(e.edge, nullptr);
  int domains = 0;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
  {
    SCOPED_TRACE(testing::Message() << "domain " << domain->GetTag());
    ++domains;
    VyrQelTopPositionOnEdge start(nullptr, 0.0, a);
    VyrQelTopPositionOnEdge end(nullptr, 0.0, b);
    VyrQelList<VyrQelTessCurveInt> crossings;
    ASSERT_EQ(VyrQelTopologyServices::ComputePathIntersections(path, domain, &start, &end, crossings, 1e-3, 0.1),
              S_OK);
    ASSERT_EQ(crossings.Size(), 5);
    for (const auto& e : expected)
    {
      int met = 0;
      for (int k = 0; k < crossings.Size(); ++k)
      {
        VyrQelTessCurve* first = nullptr;
        VyrQelTessCurve* second = nullptr;
        void* object = nullptr;
        TessCurveIntersectionType type = TessCurveConfusion;
        crossings[k]->GetData(first, second, object, type);
        if (object != e.edge)
          continue;
        ++met;
        double onPath[3];
        double onEdge[3];
        double distance = 1.0;
        int sense = 0;
        int flag = 0;
        ASSERT_EQ(crossings[k]->GetInt(1, onPath, onEdge, distance, sense, flag), S_OK);
        EXPECT_NEAR(onPath[2], e.along, 1e-3);
      }
      EXPECT_EQ(met, 1) << "edge " << e.edge->GetTag();
    }
    DeleteAll(crossings);
  }
  EXPECT_EQ(domains, 2);
  path->Release();
}

// A 2 x 2 grid of faces made one domain, but for one inner edge left as a slit from the middle of
// the upper side down to the centre: the domain's contour passes the slit's upper end twice. Seen
// from that vertex, whichever use of the contour is given, a point of the upper right face lies
// inside: the start is judged from each use that leaves the vertex until one sees the point in
// the material.
TEST(PointOutside, FromAVertexThatTheContourPassesTwiceAPointInsideIsInsideFromEveryUse)
{
  VyrTestBuiltTopology grid(VyrBodyBuilder::RectangleGrid(60.0, 60.0, 2, 2), 5.0);
  ASSERT_EQ(grid.built, S_OK);
  grid.base.topology.SetAlgorithms(&grid.algorithms);
  VyrQelTopManager& manager = grid.Manager();
  for (const auto& inner : {std::array<double, 4>{30, 0, 30, 30}, std::array<double, 4>{0, 30, 30, 30},
                            std::array<double, 4>{30, 30, 60, 30}})
  {
    VyrQelTopEdge* edge = ActiveEdgeBetween(manager, inner[0], inner[1], inner[2], inner[3]);
    ASSERT_NE(edge, nullptr);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(grid.modifier->InactivateEdge(edge, merged, 0, 1, nullptr), S_OK);
  }
  ASSERT_EQ(grid.Active(VyrQelTopologicalDimension::Domain), 1);
  VyrQelTopDomain* domain = nullptr;
  for (VyrQelTopDomain* each = manager.GetFirstDomain(); each; each = each->GetNext())
    if (each->IsActive())
      domain = each;
  VyrQelTopVertex* top = VertexAt(manager, 30.0, 60.0);
  ASSERT_TRUE(domain && top);
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  ASSERT_EQ(contours.Size(), 1);
  const auto* contour = static_cast<const VyrQelTopDomainContour*>(contours.GetAt(0));
  ASSERT_EQ(contour->GetMultiplicity(top), 2);

  const double xyz[3] = {45.0, 45.0, 0.0};
  VyrQel2DPointOnSupport point(grid.base.support.get(), xyz);
  for (VyrQelTopFace* face = manager.GetFirstFace(); face && !point.IsLocatedOnSupport(); face = face->GetNext())
    point.LocateOnSupport(face->GetTessFace(), 0, 1, nullptr);
  ASSERT_TRUE(point.IsLocatedOnSupport());
  int uses = 0;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    use->GetEdge()->GetCurrentVertices(start, end);
    if (start != top && end != top)
      continue;
    SCOPED_TRACE(testing::Message() << "use " << i);
    ++uses;
    const double at = start == top ? 0.0 : use->GetEdge()->GetLengthOnTess();
    EXPECT_EQ(VyrQelTopologyServices::IsPointOutsideNew(domain, &point, use, at, 0), -1);
  }
  EXPECT_EQ(uses, 4);  // the two sides of the slit and the two halves of the upper side
}
