// Detection, collisions and prolongation of thin areas on small sheets whose strips are known from
// their geometry: a straight strip, a widening strip, a spike and a lens.
#include "BuiltTopology.h"
#include "SheetAlongX.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTestBodies.h"
#include "VyrThinAreaValidator.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double kLength = 100.0;
constexpr double kWidth = 6.0;  // the width limit of most tests
constexpr double kReference = kWidth / 2.5;

// A manager with a fixed width limit and reference size, and nothing bad.
class TestAreaManager : public VyrQelTopAreaManager
{
public:
  TestAreaManager(VyrQelTopManagerAlgorithms* algorithms, double width, double reference)
      : VyrQelTopAreaManager(algorithms), _reference(reference)
  {
    _WidthLimit = width;
  }
  double GetReferenceSize() const override { return _reference; }
  unsigned char IsAreaBad(VyrQelTopArea*) override { return 0; }
  void SetWidthLimit(double width) { _WidthLimit = width; }

  using VyrQelTopAreaManager::AreInCollision;

  // Detection, the overlap and collision checks and the prolongation, as a strip computation runs them.
  HRESULT Compute()
  {
    const HRESULT initialized = Initialize(nullptr);
    if (FAILED(initialized))
      return initialized;
    for (VyrQelTopDomain* domain : Domains())
      BuildThinArea(domain, GetReferenceSize());
    for (VyrQelTopDomain* domain : Domains())
      DetectOverlappingAreas(domain);
    for (VyrQelTopDomain* domain : Domains())
      VerifyPresenceCollision(domain, 0);
    return ProlongAreas(GetDomainsMap(), GetReferenceSize());
  }

  std::vector<VyrQelTopDomain*> Domains() const
  {
    std::vector<VyrQelTopDomain*> domains;
    const VyrQelMapPtrToPtr* map = GetDomainsMap();
    for (int i = 0; map && i < map->Size(); ++i)
    {
      void* key = nullptr;
      void* value = nullptr;
      if (map->GetElement(i, key, value))
        domains.push_back(static_cast<VyrQelTopDomain*>(key));
    }
    return domains;
  }

  std::vector<VyrQelTopArea*> Live() const
  {
    std::vector<VyrQelTopArea*> live;
    for (VyrQelTopArea* area = GetFirstArea(); area; area = area->GetNextArea())
      if (!area->IsDeleted())
        live.push_back(area);
    return live;
  }

private:
  double _reference;
};

// The covered share of an edge: the union of the live areas' sides on it over its length.
double CoveredShare(const TestAreaManager& manager, VyrQelTopEdge* edge)
{
  std::vector<std::pair<double, double>> stretches;
  for (VyrQelTopArea* area : manager.Live())
    for (int side = 1; side <= 2; ++side)
    {
      VyrQelTopPositionOnArea* start = area->GetPtOnArea(side, 1);
      VyrQelTopPositionOnArea* end = area->GetPtOnArea(side, 2);
      if (start->GetEdge() == edge && end->GetEdge() == edge)
        stretches.emplace_back(std::min(start->GetAbscissa(), end->GetAbscissa()),
                               std::max(start->GetAbscissa(), end->GetAbscissa()));
    }
  std::sort(stretches.begin(), stretches.end());
  double covered = 0.0;
  double reach = 0.0;
  for (const auto& [from, to] : stretches)
  {
    covered += std::max(0.0, to - std::max(from, reach));
    reach = std::max(reach, to);
  }
  return covered / edge->GetLengthOnTess();
}
}  // namespace

TEST(ThinAreaDetection, AStraightStripNarrowerThanTheLimitIsCoveredEndToEndAtItsWidth)
{
  for (const double ratio : {0.5, 0.95, 1.05, 2.0})
  {
    SCOPED_TRACE(ratio);
    const double w = ratio * kWidth;
    VyrTestBuiltTopology strip(VyrTestBodies::Strip(kLength, w), kReference);
    ASSERT_EQ(strip.built, S_OK);
    TestAreaManager manager(&strip.algorithms, kWidth, kReference);
    ASSERT_EQ(manager.Compute(), S_OK);
    ExpectTopologySound(strip.Manager());
    ExpectThinAreasSound(manager);
    const std::vector<VyrQelTopArea*> live = manager.Live();
    if (ratio > 1.0)
    {
      EXPECT_TRUE(live.empty());
      continue;
    }
    ASSERT_FALSE(live.empty());
    // The last check finds nothing left to delete.
    for (VyrQelTopDomain* domain : manager.Domains())
      manager.VerifyPresenceCollision(domain, 0);
    EXPECT_EQ(manager.Live(), live);
    VyrQelTopEdge* bottom = EdgeAlongX(strip.Manager(), 0.0);
    VyrQelTopEdge* top = EdgeAlongX(strip.Manager(), w);
    ASSERT_TRUE(bottom && top);
    EXPECT_NEAR(CoveredShare(manager, bottom), 1.0, 1e-6);
    EXPECT_NEAR(CoveredShare(manager, top), 1.0, 1e-6);
    for (VyrQelTopArea* area : live)
    {
      double widest = 0.0;
      double narrowest = 0.0;
      double mean = 0.0;
      ASSERT_EQ(area->GetWidths(widest, narrowest, mean, nullptr, nullptr, 0, 0.0), S_OK);
      EXPECT_NEAR(widest, w, 1e-6 * w);
      EXPECT_NEAR(narrowest, w, 1e-6 * w);
      for (int end = 1; end <= 2; ++end)
        EXPECT_NEAR(area->GetHeight(end), w, 1e-6 * w);
    }
  }
}

TEST(ThinAreaDetection, AWideningStripEndsWhereItReachesTheLimit)
{
  VyrTestBuiltTopology trapezoid(VyrTestBodies::Trapezoid(kLength, 0.5 * kWidth, 1.5 * kWidth), kReference);
  ASSERT_EQ(trapezoid.built, S_OK);
  TestAreaManager manager(&trapezoid.algorithms, kWidth, kReference);
  ASSERT_EQ(manager.Compute(), S_OK);
  ExpectTopologySound(trapezoid.Manager());
  ExpectThinAreasSound(manager);
  const std::vector<VyrQelTopArea*> live = manager.Live();
  ASSERT_EQ(live.size(), 1u);
  VyrQelTopArea* area = live.front();
  // It starts at the narrow end, x = 0, and stops where the strip is about as wide as the limit.
  const double x1 = std::min(X(area->GetPtOnArea(1, 1)), X(area->GetPtOnArea(1, 2)));
  EXPECT_NEAR(x1, 0.0, 1e-6);
  int end = 0;
  const double widest = area->GetHeight(end);
  EXPECT_GE(widest, 0.95 * kWidth);
  EXPECT_LE(widest, kWidth * (1.0 + 1e-9));
}

TEST(ThinAreaDetection, AContourFoldingBackSharperThanFourAndAHalfDegreesGetsAPointedArea)
{
  constexpr double width = 1.0;
  for (const auto& [degrees, expected] : {std::pair{4.0, 1u}, std::pair{5.0, 0u}})
  {
    SCOPED_TRACE(degrees);
    VyrTestBuiltTopology spike(VyrTestBodies::FoldBack(degrees), 0.4);
    ASSERT_EQ(spike.built, S_OK);
    TestAreaManager manager(&spike.algorithms, width, width / 2.5);
    ASSERT_EQ(manager.Initialize(nullptr), S_OK);
    VyrQelTopDomain* domain = manager.Domains().at(0);
    VyrQelTopDomainContour* contour = domain->HasMonoContourActive();
    ASSERT_TRUE(contour);
    EXPECT_EQ(manager.DefineThinAreaInCrack(contour, 0.2 * width), S_OK);
    const std::vector<VyrQelTopArea*> live = manager.Live();
    ASSERT_EQ(live.size(), expected);
    if (!expected)
      continue;
    VyrQelTopArea* area = live.front();
    EXPECT_TRUE(area->Is(VyrQelTopAreaIsEnd1Pointe));
    VyrQelTopVertex* tip = VertexAt(spike.Manager(), 0.0, 0.0);
    EXPECT_EQ(area->GetPtOnArea(1, 1)->GetVertex(), tip);
    EXPECT_EQ(area->GetPtOnArea(2, 1)->GetVertex(), tip);
    // The walk stops a half-width step before the sides open wider than the limit.
    const double opening = width / (2.0 * std::sin(0.5 * degrees * std::numbers::pi / 180.0));
    int side = 0;
    EXPECT_GE(area->GetLength(side), opening - 0.5 * width - 1e-6);
    EXPECT_LE(area->GetHeight(side = 2), width);
    ExpectThinAreasSound(manager);

    // Found again, the spike keeps its area; under a wider limit a longer area replaces it.
    EXPECT_EQ(manager.DefineThinAreaInCrack(contour, 0.2 * width), S_OK);
    EXPECT_EQ(manager.Live(), live);
    const double length = area->GetLength(side);
    manager.SetWidthLimit(1.5 * width);
    EXPECT_EQ(manager.DefineThinAreaInCrack(contour, 0.3 * width), S_OK);
    EXPECT_TRUE(area->IsDeleted());
    const std::vector<VyrQelTopArea*> longer = manager.Live();
    ASSERT_EQ(longer.size(), 1u);
    EXPECT_GT(longer.front()->GetLength(side), length + 0.5 * width);
    EXPECT_EQ(longer.front()->GetPtOnArea(1, 1)->GetVertex(), tip);
    ExpectThinAreasSound(manager);
  }
  TestAreaManager manager(nullptr, width, width / 2.5);
  EXPECT_EQ(manager.DefineThinAreaInCrack(nullptr, 0.2 * width), E_INVALIDARG);
}

TEST(ThinAreaDetection, ALensIsOneAreaUnlessBothItsEdgesAreLocked)
{
  for (const bool locked : {false, true})
  {
    SCOPED_TRACE(locked);
    VyrTestBuiltTopology lens(VyrTestBodies::TwoArcs(1.0), 2.0);
    ASSERT_EQ(lens.built, S_OK);
    if (locked)
      for (VyrQelTopEdge* edge = lens.Manager().GetFirstEdge(); edge;
           edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
        edge->SetFlag(0x40);
    // The lens test takes a fifth of the size as the widest lens: 6 admits the 1 mm one.
    TestAreaManager manager(&lens.algorithms, 2.5 * 6.0, 6.0);
    ASSERT_EQ(manager.Initialize(nullptr), S_OK);
    for (VyrQelTopDomain* domain : manager.Domains())
      manager.BuildThinArea(domain, manager.GetReferenceSize());
    const std::vector<VyrQelTopArea*> live = manager.Live();
    if (locked)
    {
      EXPECT_TRUE(live.empty());
      continue;
    }
    ASSERT_EQ(live.size(), 1u);
    VyrQelTopArea* area = live.front();
    for (int side = 1; side <= 2; ++side)
    {
      VyrQelTopPositionOnArea* start = area->GetPtOnArea(side, 1);
      VyrQelTopPositionOnArea* end = area->GetPtOnArea(side, 2);
      EXPECT_NEAR(std::fabs(end->GetAbscissa() - start->GetAbscissa()), start->GetEdge()->GetLengthOnTess(), 1e-6);
    }
    ExpectThinAreasSound(manager);
  }
}

// A lens whose second use has lost its edge gets no lens area, and the areas it had are given up all
// the same, as when both its edges are locked.
TEST(ThinAreaDetection, ALensThatCannotHaveItsAreaStillGivesUpTheAreasItHad)
{
  VyrTestBuiltTopology lens(VyrTestBodies::TwoArcs(1.0), 2.0);
  ASSERT_EQ(lens.built, S_OK);
  TestAreaManager manager(&lens.algorithms, 2.5 * 6.0, 6.0);
  ASSERT_EQ(manager.Initialize(nullptr), S_OK);
  const std::vector<VyrQelTopDomain*> domains = manager.Domains();
  ASSERT_EQ(domains.size(), 1u);
  VyrQelTopDomain* domain = domains.front();
  manager.BuildThinArea(domain, manager.GetReferenceSize());
  ASSERT_EQ(manager.Live().size(), 1u);

  VyrQelTopDomainContour* contour = nullptr;
  for (int i = 0; i < domain->GetNumberOfParents() && !contour; ++i)
    contour = domain->GetDomainContour(i);
  ASSERT_NE(contour, nullptr);
  VyrQelTopEdgeUse* second = contour->GetComponentAt(1);
  ASSERT_NE(second, nullptr);
  VyrQelTopEdge* edge = second->GetEdge();
  second->SetEdge(nullptr);
  VyrQelTopArea* made = manager.Live().front();
  manager.DefineThinAreaInLens(domain, made);
  second->SetEdge(edge);
  EXPECT_EQ(made, nullptr);
  EXPECT_TRUE(manager.Live().empty());
}

TEST(ThinAreaDetection, ALimitOfNothingOrAReferenceOfNothingEndsAtOnce)
{
  for (const auto& [width, reference] : {std::pair{0.0, kReference}, std::pair{kWidth, 0.0}})
  {
    SCOPED_TRACE(width);
    VyrTestBuiltTopology strip(VyrTestBodies::Strip(kLength, 0.5 * kWidth), kReference);
    ASSERT_EQ(strip.built, S_OK);
    TestAreaManager manager(&strip.algorithms, width, reference);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(manager.Compute(), S_OK);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), 5.0);
    if (width <= 0.0)
    {
      EXPECT_TRUE(manager.Live().empty());
    }
    ExpectThinAreasSound(manager);
  }
}

namespace
{
// Two areas on a 100 x 2 strip: an old one, registered, and the four positions of a new one. Each
// has its sides from x0 to x1, its points on the upper edge shifted along x by skew (a skewed area
// is wider: sqrt(2^2 + 5^2) against 2), and the old one runs with the strip (side 1 on the lower
// edge) or against it (side 1 on the upper edge).
struct CollisionCase
{
  const char* name;
  double old0, old1, oldSkew;
  double new0, new1, newSkew;
  int mode;
  int along;    // expected when the old area runs with the new one
  int against;  // and when it runs against it
};

constexpr double kStripWidth = 2.0;

const CollisionCase kCases[] = {
    // The new side starts inside the old one.
    {"inside and narrower: cut the old one", 20, 60, 0, 30, 50, 0, 2, 0x10, 0x10},
    {"inside and wider: no new area", 20, 60, 0, 30, 50, 5, 2, 0x40, 0x40},
    {"beyond and as wide: crop the new start", 20, 60, 0, 30, 80, 0, 2, 0x1, 0x1},
    {"beyond and narrower: crop the old end", 20, 60, 5, 30, 80, 0, 2, 0x8, 0x4},
    // The old side starts inside the new one.
    {"over its start, as wide: crop the old start", 20, 60, 0, 10, 40, 0, 4, 0x4, 0x8},
    {"over its start, wider: crop the new end", 20, 60, 0, 10, 40, 5, 4, 0x2, 0x2},
    {"over all of it: delete the old one", 20, 60, 0, 10, 80, 0, 4, 0x20, 0x20},
    // Verification: only real overlaps count.
    {"touching at an end", 20, 60, 0, 60, 80, 0, 14, 0, 0},
    {"overlapping", 20, 60, 0, 50, 80, 0, 14, 1, 1},
};
}  // namespace

TEST(ThinAreaCollisions, EveryCaseOnBothSidesAndBothSensesOfTheOldArea)
{
  for (const CollisionCase& test : kCases)
    for (const bool oldAgainst : {false, true})
      for (const int newSide : {1, 2})
      {
        SCOPED_TRACE(testing::Message() << test.name << (oldAgainst ? ", old against" : ", old along")
                                        << ", new side " << newSide);
        VyrTestBuiltTopology strip(VyrTestBodies::Strip(kLength, kStripWidth), kReference);
        ASSERT_EQ(strip.built, S_OK);
        TestAreaManager manager(&strip.algorithms, kWidth, kReference);
        ASSERT_EQ(manager.Initialize(nullptr), S_OK);
        VyrQelTopEdgeUse* lower = UseOf(EdgeAlongX(strip.Manager(), 0.0));
        VyrQelTopEdgeUse* upper = UseOf(EdgeAlongX(strip.Manager(), kStripWidth));
        ASSERT_TRUE(lower && upper);

        auto a = AtX(lower, test.old0);
        auto b = AtX(lower, test.old1);
        auto c = AtX(upper, test.old0 + test.oldSkew);
        auto d = AtX(upper, test.old1 + test.oldSkew);
        VyrQelTopArea* old = oldAgainst ? manager.CreateArea(d.get(), c.get(), b.get(), a.get(), 0)
                                        : manager.CreateArea(a.get(), b.get(), c.get(), d.get(), 0);
        ASSERT_TRUE(old);

        // The new area runs with the strip: side 1 low, side 2 high, starts at new0.
        auto s1 = AtX(lower, test.new0);
        auto e1 = AtX(lower, test.new1);
        auto s2 = AtX(upper, test.new0 + test.newSkew);
        auto e2 = AtX(upper, test.new1 + test.newSkew);
        const VyrQelTopEdgeUse* shared = newSide == 1 ? lower : upper;
        const int oldSide = old->GetEdgeUse(1) == shared ? 1 : 2;
        VyrQelTopPositionOnArea* p = nullptr;
        VyrQelTopPositionOnArea* q = nullptr;
        const int found = manager.AreInCollision(old, oldSide, *s1, *e1, *s2, *e2, newSide, p, q, test.mode);
        const std::unique_ptr<VyrQelTopPositionOnArea> owned(q);
        // A skew of 5 keeps every order of the ends on the upper edge, so both edges answer alike.
        EXPECT_EQ(found, oldAgainst ? test.against : test.along);
        if (found == 0x1 && !(test.mode & 8))
        {
          ASSERT_TRUE(p && q);
          EXPECT_NEAR(X(p), test.old1 + (newSide == 1 ? 0.0 : test.oldSkew), 1e-6);
        }
      }
}

TEST(ThinAreaCollisions, CrossingCouplesSnapTheSecondOntoTheFirst)
{
  VyrTestBuiltTopology strip(VyrTestBodies::Strip(kLength, kStripWidth), kReference);
  ASSERT_EQ(strip.built, S_OK);
  TestAreaManager manager(&strip.algorithms, kWidth, kReference);
  ASSERT_EQ(manager.Initialize(nullptr), S_OK);
  VyrQelTopEdgeUse* lower = UseOf(EdgeAlongX(strip.Manager(), 0.0));
  // a runs from 10 to 40 and b from 30 back to 20 along one use: the couples cross.
  auto a1 = AtX(lower, 10.0);
  auto a2 = AtX(lower, 40.0);
  auto b1 = AtX(lower, 30.0);
  auto b2 = AtX(lower, 20.0);
  // Walking forward: side 1 from a1 to a2, side 2 back from b1 to b2 along the same use.
  const int dir = a1->GetDistance(a2.get()) > 0.0 ? 1 : -1;
  EXPECT_EQ(manager.UpdateCollision(*a1, *a2, *b1, *b2, dir), 1);
  EXPECT_NEAR(X(b2.get()), 40.0, 1e-9);
  // Couples that keep their order stay.
  auto c1 = AtX(lower, 50.0);
  auto c2 = AtX(lower, 60.0);
  EXPECT_EQ(manager.UpdateCollision(*a1, *a2, *c1, *c2, dir), 0);
  EXPECT_NEAR(X(c2.get()), 60.0, 1e-9);
}

TEST(ThinAreaCollisions, OfTwoOverlappingAreasTheWideAngleOneThenTheWiderOneGoes)
{
  VyrTestBuiltTopology strip(VyrTestBodies::Strip(kLength, kStripWidth), kReference);
  ASSERT_EQ(strip.built, S_OK);
  TestAreaManager manager(&strip.algorithms, kWidth, kReference);
  ASSERT_EQ(manager.Initialize(nullptr), S_OK);
  VyrQelTopEdgeUse* lower = UseOf(EdgeAlongX(strip.Manager(), 0.0));
  VyrQelTopEdgeUse* upper = UseOf(EdgeAlongX(strip.Manager(), kStripWidth));
  auto make = [&](double x0, double x1, double skew, int wide) {
    auto a = AtX(lower, x0);
    auto b = AtX(lower, x1);
    auto c = AtX(upper, x0 + skew);
    auto d = AtX(upper, x1 + skew);
    return manager.CreateArea(a.get(), b.get(), c.get(), d.get(), wide);
  };
  VyrQelTopArea* straight = make(20, 60, 0, 0);
  VyrQelTopArea* skewed = make(30, 70, 10, 0);
  VyrQelTopArea* removed = nullptr;
  manager.RemoveOverlappingAreas(straight, skewed, removed);
  EXPECT_EQ(removed, skewed);
  EXPECT_TRUE(skewed->IsDeleted());
  VyrQelTopArea* wide = make(40, 80, 0, 1);
  manager.RemoveOverlappingAreas(wide, straight, removed);
  EXPECT_EQ(removed, wide);
  EXPECT_FALSE(straight->IsDeleted());
}

namespace
{
// The stretches along x that the live areas of a manager hold on the lower edge of the strip, sorted.
std::vector<std::pair<double, double>> LowerStretches(const TestAreaManager& manager, VyrQelTopEdge* lower)
{
  std::vector<std::pair<double, double>> stretches;
  for (VyrQelTopArea* area : manager.Live())
    for (int side = 1; side <= 2; ++side)
      if (area->GetPtOnArea(side, 1)->GetEdge() == lower)
      {
        const double a = X(area->GetPtOnArea(side, 1));
        const double b = X(area->GetPtOnArea(side, 2));
        stretches.emplace_back(std::min(a, b), std::max(a, b));
      }
  std::sort(stretches.begin(), stretches.end());
  return stretches;
}

// An old area registered on the strip and a new one starting to grow on it, as in the table of
// collision cases; what the start of the new area leaves of both.
struct StartCase
{
  const char* name;
  double old0, old1, oldSkew;
  int oldWide;
  double new0, new1, newSkew;
  int check;
  std::vector<std::pair<double, double>> oldLeft;  // the old stretches left on the lower edge
  double newStart;                                 // where the new side 1 starts afterwards
  int status;                                      // the evolution status afterwards, from 0
};

constexpr double kHair = 1e-8;  // far below the area tolerance

const StartCase kStartCases[] = {
    {"inside, narrower: the old one is cut", 20, 60, 0, 0, 30, 50, 0, 0, {{20, 30}, {50, 60}}, 30, 0},
    {"inside up to its end: the point piece goes", 20, 60, 0, 0, 30, 60 - kHair, 0, 0, {{20, 30}}, 30, 0},
    {"at its start, narrower: the old point goes", 20, 60, 5, 0, 20 + kHair, 80, 0, 0, {}, 20 + kHair, 0},
    {"beyond, as wide: the new start moves", 20, 60, 0, 0, 30, 80, 0, 0, {{20, 60}}, 60, 0},
    {"inside, wider: the walk starts again", 20, 60, 0, 0, 30, 50, 5, 0, {{20, 60}}, 30, 0x1},
    {"a wide-angle old area is not met", 20, 60, 0, 1, 30, 50, 0, 0, {{20, 60}}, 30, 0},
};
}  // namespace

TEST(ThinAreaCollisions, TheStartOfANewAreaCropsCutsOrDeletesTheOldOne)
{
  for (const StartCase& test : kStartCases)
  {
    SCOPED_TRACE(test.name);
    VyrTestBuiltTopology strip(VyrTestBodies::Strip(kLength, kStripWidth), kReference);
    ASSERT_EQ(strip.built, S_OK);
    TestAreaManager manager(&strip.algorithms, kWidth, kReference);
    ASSERT_EQ(manager.Initialize(nullptr), S_OK);
    VyrQelTopEdge* lowerEdge = EdgeAlongX(strip.Manager(), 0.0);
    VyrQelTopEdgeUse* lower = UseOf(lowerEdge);
    VyrQelTopEdgeUse* upper = UseOf(EdgeAlongX(strip.Manager(), kStripWidth));
    ASSERT_TRUE(lower && upper);
    auto a = AtX(lower, test.old0);
    auto b = AtX(lower, test.old1);
    auto c = AtX(upper, test.old0 + test.oldSkew);
    auto d = AtX(upper, test.old1 + test.oldSkew);
    ASSERT_TRUE(manager.CreateArea(a.get(), b.get(), c.get(), d.get(), test.oldWide));

    auto s1 = AtX(lower, test.new0);
    auto e1 = AtX(lower, test.new1);
    auto s2 = AtX(upper, test.new0 + test.newSkew);
    auto e2 = AtX(upper, test.new1 + test.newSkew);
    int status = 0;
    manager.TreatInitializationCollisions(*s1, *e1, *s2, *e2, status, test.check);
    EXPECT_EQ(status, test.status);
    EXPECT_NEAR(X(s1.get()), test.newStart, 1e-9);
    const std::vector<std::pair<double, double>> left = LowerStretches(manager, lowerEdge);
    ASSERT_EQ(left.size(), test.oldLeft.size());
    for (std::size_t i = 0; i < left.size(); ++i)
    {
      EXPECT_NEAR(left[i].first, test.oldLeft[i].first, 1e-9);
      EXPECT_NEAR(left[i].second, test.oldLeft[i].second, 1e-9);
    }
    ExpectThinAreasSound(manager);
  }
}

// The last check of a domain deletes the later of two areas that still claim one stretch of an
// edge use, says so, and leaves areas that only touch.
TEST(ThinAreaCollisions, TheLastCheckDeletesOneOfTwoAreasClaimingOneStretch)
{
  const struct
  {
    double x0, x1;
    bool collide;
  } cases[] = {{50, 80, true}, {60, 80, false}};
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.x0);
    VyrTestBuiltTopology strip(VyrTestBodies::Strip(kLength, kStripWidth), kReference);
    ASSERT_EQ(strip.built, S_OK);
    TestAreaManager manager(&strip.algorithms, kWidth, kReference);
    ASSERT_EQ(manager.Initialize(nullptr), S_OK);
    VyrQelTopEdgeUse* lower = UseOf(EdgeAlongX(strip.Manager(), 0.0));
    VyrQelTopEdgeUse* upper = UseOf(EdgeAlongX(strip.Manager(), kStripWidth));
    ASSERT_TRUE(lower && upper);
    auto make = [&](double x0, double x1) {
      auto a = AtX(lower, x0);
      auto b = AtX(lower, x1);
      auto c = AtX(upper, x0);
      auto d = AtX(upper, x1);
      return manager.CreateArea(a.get(), b.get(), c.get(), d.get(), 0);
    };
    VyrQelTopArea* first = make(20, 60);
    VyrQelTopArea* second = make(test.x0, test.x1);
    ASSERT_TRUE(first && second);

    VyrTrace* print = VyrQelTraceServices::_Print;
    const bool wasActive = print->IsActive();
    print->SetActive(true);
    print->StartCapture();
    for (VyrQelTopDomain* domain : manager.Domains())
      manager.VerifyPresenceCollision(domain, 0);
    const std::string said = print->GetCapture();
    print->ClearCapture();
    print->SetActive(wasActive);

    EXPECT_EQ(manager.Live().size(), test.collide ? 1u : 2u);
    EXPECT_EQ(said.find("VerifyPresenceCollision : erreur sur les zones minces") != std::string::npos,
              test.collide);
    if (test.collide)
    {
      // The message names the area kept, the area deleted and their domain.
      VyrQelTopArea* kept = manager.Live().front();
      VyrQelTopArea* gone = kept == first ? second : first;
      EXPECT_TRUE(gone->IsDeleted());
      char expected[200];
      std::snprintf(expected, sizeof expected,
                    "VerifyPresenceCollision : erreur sur les zones minces %d et %d (domaine=%d) \n",
                    static_cast<int>(kept->GetTag()), static_cast<int>(gone->GetTag()),
                    static_cast<int>(kept->GetDomain()->GetTag()));
      EXPECT_NE(said.find(expected), std::string::npos) << said;
    }
  }
}

// Of two simplification areas on the bottom of a plate with a rectangular hole, the first running
// from the bottom to the left side of the plate and the second from the bottom to the hole: their
// far sides lie on two contours and the first's lies outside the second's ends, so the collision is
// taken again as between a new and an old area. Over the second's start, the first is cropped
// where the second starts; inside it, the first is the wider one and goes.
TEST(ThinAreaCollisions, AreasWhoseFarSidesLieOnTwoContoursCollideAsANewAndAnOldOne)
{
  const struct
  {
    double from, to;  // the first area along the bottom, and along the left side from y = from to to
    bool kept;
    double end;  // where the first one ends along the bottom afterwards
  } cases[] = {{1, 15, true, 5}, {10, 20, false, 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.from);
    VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithPolygonHole(
                                   60.0, 40.0, {{5.0, 2.0}, {55.0, 2.0}, {55.0, 38.0}, {5.0, 38.0}}),
                               kReference);
    ASSERT_EQ(plate.built, S_OK);
    TestAreaManager manager(&plate.algorithms, kWidth, kReference);
    ASSERT_EQ(manager.Initialize(nullptr), S_OK);
    VyrQelTopEdgeUse* bottom = UseOf(EdgeAlongX(plate.Manager(), 0.0));
    VyrQelTopEdgeUse* hole = UseOf(EdgeAlongX(plate.Manager(), 2.0));
    VyrQelTopEdgeUse* left = nullptr;
    ForEachActiveEdgeWithEnds(plate.Manager(), [&](VyrQelTopEdge* edge, const double* a, const double* b) {
      if (std::fabs(a[0]) < 1e-9 && std::fabs(b[0]) < 1e-9)
        left = UseOf(edge);
      return left != nullptr;
    });
    ASSERT_TRUE(bottom && hole && left);
    ASSERT_NE(bottom->GetContour()->GetTag(), hole->GetContour()->GetTag());
    // A position at height y on the left side.
    const auto atY = [left](double y) {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      left->GetEdge()->GetCurrentVertices(start, end);
      double a[3];
      start->GetCurrentCoor(a);
      return std::make_unique<VyrQelTopPositionOnArea>(left, std::fabs(y - a[1]), nullptr, 0);
    };
    auto a1 = AtX(bottom, c.from);
    auto b1 = AtX(bottom, c.to);
    auto a2 = atY(c.from);
    auto b2 = atY(c.to);
    VyrQelTopArea* first = manager.CreateArea(a1.get(), b1.get(), a2.get(), b2.get(), 0);
    auto c1 = AtX(bottom, 5.0);
    auto d1 = AtX(bottom, 40.0);
    auto c2 = AtX(hole, 5.0);
    auto d2 = AtX(hole, 40.0);
    VyrQelTopArea* second = manager.CreateArea(c1.get(), d1.get(), c2.get(), d2.get(), 0);
    ASSERT_TRUE(first && second);
    manager.ManageSimplificationAreasCollision(first, 1, second, 1);
    // A deleted area is freed and its pointer cleared, or only marked deleted.
    EXPECT_EQ(first != nullptr && !first->IsDeleted(), c.kept);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(X(second->GetPtOnArea(1, 1)), 5.0, 1e-6);
    EXPECT_NEAR(X(second->GetPtOnArea(1, 2)), 40.0, 1e-6);
    if (c.kept)
    {
      EXPECT_NEAR(X(first->GetPtOnArea(1, 1)), c.from, 1e-6);
      EXPECT_NEAR(X(first->GetPtOnArea(1, 2)), c.end, 1e-6);
    }
    ExpectThinAreasSound(manager);
  }
}

TEST(ThinAreaDetection, TwoRunsFindTheSameAreasInTheSameOrder)
{
  auto run = [] {
    VyrTestBuiltTopology trapezoid(VyrTestBodies::Trapezoid(kLength, 0.5 * kWidth, 1.5 * kWidth), kReference);
    TestAreaManager manager(&trapezoid.algorithms, kWidth, kReference);
    std::vector<double> abscissas;
    if (trapezoid.built != S_OK || FAILED(manager.Compute()))
      return abscissas;
    for (VyrQelTopArea* area : manager.Live())
    {
      abscissas.push_back(area->GetTag());
      for (int side = 1; side <= 2; ++side)
        for (int end = 1; end <= 2; ++end)
          abscissas.push_back(area->GetPtOnArea(side, end)->GetAbscissa());
    }
    return abscissas;
  };
  const std::vector<double> first = run();
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(run(), first);
}

// The normals a walk keeps are those measured afresh at each position it asks again, on flat and
// curved sheets built one after another, whose edge uses may take the addresses of those gone
// before; and the areas are those of a run whose normals are all compared.
TEST(ThinAreaDetection, TheNormalsAWalkKeepsAreThoseMeasuredAfresh)
{
  struct Sheet
  {
    const char* name;
    VyrBody_var (*build)();
    double reference;
  };
  const Sheet sheets[] = {
      {"strip", [] { return VyrTestBodies::Strip(kLength, 0.5 * kWidth); }, kReference},
      {"trapezoid", [] { return VyrTestBodies::Trapezoid(kLength, 0.5 * kWidth, 1.5 * kWidth); }, kReference},
      {"lens", [] { return VyrTestBodies::TwoArcs(1.0); }, 2.0},
      // Its two circles face each other 40 apart, with the normal turning along them.
      {"tube", [] { return VyrTestBodies::Tube(); }, 20.0},
  };
  const auto areas = [](const Sheet& sheet) {
    VyrTestBuiltTopology built(sheet.build(), sheet.reference);
    std::vector<double> found;
    if (built.built != S_OK)
      return found;
    TestAreaManager manager(&built.algorithms, 2.5 * sheet.reference, sheet.reference);
    if (FAILED(manager.Compute()))
      return found;
    ExpectThinAreasSound(manager);
    for (VyrQelTopArea* area : manager.Live())
      for (int side = 1; side <= 2; ++side)
        for (int end = 1; end <= 2; ++end)
          found.push_back(area->GetPtOnArea(side, end)->GetAbscissa());
    return found;
  };
  std::vector<std::vector<double>> kept;
  for (const Sheet& sheet : sheets)
    kept.push_back(areas(sheet));

  VyrQelTopAreaManager::SetWalkNormalsChecked(true);
  const long checksBefore = VyrQelTopAreaManager::GetWalkNormalsChecked();
  const long mismatchesBefore = VyrQelTopAreaManager::GetWalkNormalMismatches();
  for (std::size_t i = 0; i < std::size(sheets); ++i)
  {
    SCOPED_TRACE(sheets[i].name);
    EXPECT_FALSE(kept[i].empty());
    EXPECT_EQ(areas(sheets[i]), kept[i]);
  }
  const long checks = VyrQelTopAreaManager::GetWalkNormalsChecked() - checksBefore;
  const long mismatches = VyrQelTopAreaManager::GetWalkNormalMismatches() - mismatchesBefore;
  VyrQelTopAreaManager::SetWalkNormalsChecked(false);
  EXPECT_GT(checks, 0);
  EXPECT_EQ(mismatches, 0);
}

namespace
{
// A position at x on an edge along x of the strip, whichever way the edge runs.
VyrQelTopPositionOnArea At(VyrQelTopEdgeUse* use, double x)
{
  VyrQelTopPositionOnArea position(use, 0.0, nullptr, 0);
  const double start = X(&position);
  position.MoveAbsc(start < 0.5 * kLength ? x : kLength - x, 0.0);
  return position;
}
}  // namespace

TEST(ThinAreaProlongation, TheContourPointAfterAnAreaAndTheCoverageOfAPoint)
{
  const double w = 0.5 * kWidth;
  VyrTestBuiltTopology strip(VyrTestBodies::Strip(kLength, w), kReference);
  ASSERT_EQ(strip.built, S_OK);
  TestAreaManager manager(&strip.algorithms, kWidth, kReference);
  ASSERT_EQ(manager.Initialize(nullptr), S_OK);
  VyrQelTopEdge* bottom = EdgeAlongX(strip.Manager(), 0.0);
  VyrQelTopEdge* top = EdgeAlongX(strip.Manager(), w);
  ASSERT_TRUE(bottom && top);
  VyrQelTopEdgeUse* lower = UseOf(bottom);
  VyrQelTopEdgeUse* upper = UseOf(top);
  const double tol = manager.GetTolerance();

  // Side 1 from x = 40 to the end of the lower use, side 2 facing it from x = 40 to x = 60.
  VyrQelTopPositionOnArea from1 = At(lower, 40.0);
  VyrQelTopPositionOnArea to1(lower, 0.0, nullptr, 0);
  to1.Move(+1, tol);
  VyrQelTopPositionOnArea from2 = At(upper, 40.0);
  VyrQelTopPositionOnArea to2 = At(upper, 60.0);
  VyrQelTopArea* area = manager.CreateArea(&from1, &to1, &from2, &to2, 0);
  ASSERT_TRUE(area);
  ASSERT_NEAR(X(area->GetPtOnArea(1, 2)), kLength, 1e-9);

  // Past the end of side 1 the contour goes on at the start of the next use, at the corner.
  const std::unique_ptr<VyrQelTopPositionOnArea> next1(manager.GetNextPtOnContourAfterArea(1, *area, 1));
  ASSERT_TRUE(next1);
  EXPECT_EQ(next1->GetEdgeUse(), lower->GetNextInContour());
  ASSERT_TRUE(next1->GetVertex());
  EXPECT_EQ(next1->GetVertex(), area->GetPtOnArea(1, 2)->GetVertex());
  // Side 2 ends inside its use: the point after it is its own end.
  const std::unique_ptr<VyrQelTopPositionOnArea> next2(manager.GetNextPtOnContourAfterArea(2, *area, 1));
  ASSERT_TRUE(next2);
  EXPECT_EQ(next2->GetEdgeUse(), upper);
  EXPECT_NEAR(X(next2.get()), 60.0, 1e-9);
  for (const auto& [k, s] : {std::pair{0, 1}, std::pair{3, 1}, std::pair{1, 0}, std::pair{1, 3}})
    EXPECT_EQ(manager.GetNextPtOnContourAfterArea(k, *area, s), nullptr) << k << " " << s;

  // Side 1 counts with the tolerance, side 2 up to its very ends.
  const struct
  {
    VyrQelTopEdgeUse* use;
    double x;
    int count;
  } points[] = {
      {lower, 70.0, 1}, {lower, 40.0 - 0.5 * tol, 1}, {lower, 39.0, 0},
      {upper, 60.0, 1}, {upper, 60.0 + 0.5 * tol, 0}, {upper, 50.0, 1},
  };
  for (const auto& point : points)
  {
    VyrQelTopPositionOnArea position = At(point.use, point.x);
    EXPECT_EQ(manager.IsPtOnArea(&position), point.count) << (point.use == lower ? "lower " : "upper ") << point.x;
  }

  // Once side 1 runs on over the corner it lies on no single use, and no point follows it.
  VyrQelTopPositionOnArea corner(lower->GetNextInContour(), 0.0, nullptr, 0);
  corner.Move(+1, tol);
  area->GetPtOnArea(1, 2)->Move(&corner);
  ASSERT_EQ(area->GetEdgeUse(1), nullptr);
  EXPECT_EQ(manager.GetNextPtOnContourAfterArea(1, *area, 1), nullptr);
}

TEST(ThinAreaClassification, AFlatStripHasItsPlaneNormalAndPlanesAcrossIt)
{
  constexpr double w = 3.0;
  VyrTestBuiltTopology strip(VyrTestBodies::Strip(kLength, w), kReference);
  ASSERT_EQ(strip.built, S_OK);
  TestAreaManager manager(&strip.algorithms, kWidth, kReference);
  ASSERT_EQ(manager.Initialize(nullptr), S_OK);
  VyrQelTopEdgeUse* lower = UseOf(EdgeAlongX(strip.Manager(), 0.0));
  VyrQelTopEdgeUse* upper = UseOf(EdgeAlongX(strip.Manager(), w));
  auto a = AtX(lower, 20.0);
  auto b = AtX(lower, 60.0);
  auto c = AtX(upper, 20.0);
  auto d = AtX(upper, 60.0);
  VyrQelTopArea* area = manager.CreateArea(a.get(), b.get(), c.get(), d.get(), 0);
  ASSERT_TRUE(area);

  // Both sides lie in z = 0: the normals agree and no side is to be chosen.
  double cosine = 0.0;
  EXPECT_EQ(area->IdentifyAngleConfiguration(cosine), VyrQelTopAreaNoSideChoice);
  EXPECT_NEAR(cosine, 1.0, 1e-9);
  for (int end = 1; end <= 2; ++end)
  {
    double normal[3] = {0.0, 0.0, 0.0};
    ASSERT_EQ(area->ComputeLocalNormal(end, normal), S_OK);
    EXPECT_NEAR(std::fabs(normal[2]), 1.0, 1e-9);
    // The plane across the strip at an end is x = that end's abscissa.
    double plane[4] = {0.0, 0.0, 0.0, 0.0};
    area->ComputePerpendicularPlane(end, 1, plane, nullptr, nullptr);
    const double x = end == 1 ? 20.0 : 60.0;
    EXPECT_NEAR(std::fabs(plane[0]), std::hypot(plane[0], plane[1], plane[2]), 1e-9);
    EXPECT_NEAR(plane[0] * x + plane[3], 0.0, 1e-9 * std::fabs(plane[0]));
  }
  // A free edge has no second use to compare the fillet with, nor an angle around it.
  VyrQelTopAreaSideChoice choice = VyrQelTopAreaSide1;
  double length = 1.0;
  EXPECT_EQ(area->ComputeFilletSideChoice(0, choice, length), E_FAIL);
  EXPECT_EQ(choice, VyrQelTopAreaNoSideChoice);
  EXPECT_EQ(area->GetAngleAround(1, 1), -1.0);
  EXPECT_EQ(area->GetAngleAround(3, 1), -1.0);

  // A point area is not classified.
  auto e = AtX(lower, 80.0);
  auto f = AtX(upper, 80.0);
  VyrQelTopArea* point = manager.CreateArea(e.get(), e.get(), f.get(), f.get(), 0);
  ASSERT_TRUE(point && point->Is(VyrQelTopAreaIsPoint));
  cosine = 0.0;
  EXPECT_EQ(point->IdentifyAngleConfiguration(cosine), VyrQelTopAreaNoSideChoice);
  EXPECT_EQ(cosine, 1.0);
  EXPECT_EQ(point->ComputeFilletSideChoice(0, choice, length), S_FALSE);
  EXPECT_EQ(point->IsFillet(), VyrQelTopAreaFilletUndecided);
}

TEST(ThinAreaProlongation, AnAreaRunningIntoACornerOfItsTwoEdgesClosesAtTheCornerVertex)
{
  // A 70 degree corner: the sides' steps open wider than the walk's angle test allows, so only the
  // nearness of both sides to the corner vertex lets the area in. Side 1 on the edge into the
  // corner takes the area forward at its end; side 1 on the edge out of it, backward at its start.
  constexpr double width = 1.0;
  for (const bool sideOneIntoCorner : {true, false})
  {
    SCOPED_TRACE(sideOneIntoCorner);
    VyrTestBuiltTopology corner(VyrTestBodies::FoldBack(70.0), 0.4);
    ASSERT_EQ(corner.built, S_OK);
    TestAreaManager manager(&corner.algorithms, width, width / 2.5);
    ASSERT_EQ(manager.Initialize(nullptr), S_OK);
    VyrQelTopVertex* tip = VertexAt(corner.Manager(), 0.0, 0.0);
    ASSERT_TRUE(tip);
    VyrQelTopDomainContour* contour = manager.Domains().at(0)->HasMonoContourActive();
    ASSERT_TRUE(contour);
    VyrQelTopEdgeUse* into = nullptr;
    VyrQelTopEdgeUse* outOf = nullptr;
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      use->GetCurrentVertices(start, end);
      if (end == tip)
        into = use;
      if (start == tip)
        outOf = use;
    }
    ASSERT_TRUE(into && outOf);
    // The spike face holds the corner inside it: its contour runs into the tip and out again.
    ASSERT_EQ(into->GetNextInContour(), outOf);

    // A strip 0.6 to 0.8 from the corner on both edges, narrower than the width limit all along.
    const double tol = manager.GetTolerance();
    auto fromTip = [&](VyrQelTopEdgeUse* use, double distance) {
      const int towardTip = use == into ? +1 : -1;
      VyrQelTopPositionOnArea position(use, 0.0, nullptr, 0);
      position.Move(towardTip, tol);
      position.Move(-towardTip * distance, tol, nullptr, nullptr);
      return position;
    };
    VyrQelTopEdgeUse* use1 = sideOneIntoCorner ? into : outOf;
    VyrQelTopEdgeUse* use2 = sideOneIntoCorner ? outOf : into;
    VyrQelTopPositionOnArea near1 = fromTip(use1, 0.6);
    VyrQelTopPositionOnArea far1 = fromTip(use1, 0.8);
    VyrQelTopPositionOnArea near2 = fromTip(use2, 0.6);
    VyrQelTopPositionOnArea far2 = fromTip(use2, 0.8);
    VyrQelTopArea* area = manager.CreateArea(&near1, &far1, &near2, &far2, 0);
    ASSERT_TRUE(area);
    auto toTip = [](VyrQelTopPositionOnArea* position) {
      double xyz[3];
      position->GetCoor(xyz);
      return std::hypot(xyz[0], xyz[1]);
    };
    // The end near the corner: side 1's end when side 1 runs into the corner, else its start.
    const int nearEnd = sideOneIntoCorner ? 2 : 1;
    ASSERT_NEAR(toTip(area->GetPtOnArea(1, nearEnd)), 0.6, 1e-6);
    ASSERT_NEAR(toTip(area->GetPtOnArea(2, nearEnd)), 0.6, 1e-6);

    manager.ProlongAreas(contour, area, 1);
    ASSERT_FALSE(area->IsDeleted());
    EXPECT_EQ(area->GetPtOnArea(1, nearEnd)->GetVertex(), tip);
    EXPECT_EQ(area->GetPtOnArea(2, nearEnd)->GetVertex(), tip);
    ExpectThinAreasSound(manager);
  }
}
