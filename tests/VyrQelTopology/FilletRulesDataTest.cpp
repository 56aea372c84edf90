// What the fillet rules data manager measures of a candidate domain: its set-up from the topology,
// the shape and sides of fillet bends whose geometry the made parts fix (the l-bracket's bend of
// radius 6 through a right angle, the hat-rail's four bends of radius 6 through atan(55 / 8), two
// curving one way against their faces' normals and two the other), the samples across flat strips
// and trapezoids whose widths are known, and the records placed where one rule's width range ends.
#include "BuiltTopology.h"
#include "MadePart.h"
#include "RecordingVisu.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFilletRulesData.h"
#include "VyrQelTopFilletRulesDataManager.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTestBodies.h"
#include "VyrTestPrinted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using Manager = VyrQelTopFilletRulesDataManager;
using Shape = Manager::Shape;
using RuleType = Manager::RuleType;
using Data = VyrQelTopFilletRulesData;
using StatType = Data::StatType;

constexpr double kPi = std::numbers::pi;
constexpr double kOrigin[3] = {0.0, 0.0, 0.0};

struct Stats
{
  double min = 0.0, max = 0.0, mean = 0.0, deviation = 0.0;
};

HRESULT StatOf(Manager& manager, StatType type, Stats& stats)
{
  return manager.StatOnValues(type, stats.min, stats.max, stats.mean, stats.deviation);
}

// The active edge of a length nearest to the line y = at (a strip's bottom or top edge).
VyrQelTopEdge* EdgeAt(VyrQelTopManager& manager, double length, double y)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    if (!edge->IsActive() || std::abs(edge->GetLengthOnTess() - length) > 1e-6)
      continue;
    double xyz[3] = {0.0, 0.0, 0.0};
    int segment = 0;
    edge->GetCurveOnSupport()->GetCoorOnTess(0.5 * length, segment, xyz);
    if (std::abs(xyz[1] - y) < 1e-6)
      return edge;
  }
  return nullptr;
}

// The domains whose faces are fillet faces.
std::vector<VyrQelTopDomain*> FilletDomains(const BuiltPart& part)
{
  std::vector<VyrQelTopDomain*> domains;
  for (VyrQelTopDomain* domain = part.Manager()->GetFirstDomain(); domain; domain = domain->GetNext())
  {
    if (!domain->IsActive())
      continue;
    const VyrQelListOfTopologicalObject& faces = domain->GetFaces();
    for (int i = 1; i <= faces.Size(); ++i)
      if (part.Fillets()->GetFilletFromFace(static_cast<const VyrQelTopFace*>(faces[i])))
      {
        domains.push_back(domain);
        break;
      }
  }
  return domains;
}

// The manager bound to a domain whose shape it identified, its side wires released on the way out.
struct BoundDomain
{
  Manager::Sides sides{};
  Manager::Corners corners{};
  int firstEnd = -1, secondEnd = -1, firstMain = -1, secondMain = -1, count = 0;
  Shape shape = Shape::Unknown;
  HRESULT bound = E_FAIL;

  BoundDomain(Manager& manager, VyrQelTopDomain* domain)
  {
    manager.Reset();
    shape = manager.IdentifyShapeSides(domain, manager.GetMeshSize(), sides, firstEnd, secondEnd, firstMain,
                                       secondMain, count, corners);
    if (shape != Shape::Unknown)
      bound = manager.InitializeConfiguration(domain, sides, firstMain, secondMain);
  }
  ~BoundDomain()
  {
    for (VyrQelTopWire* side : sides)
      delete side;
  }
  BoundDomain(const BoundDomain&) = delete;
  BoundDomain& operator=(const BoundDomain&) = delete;
};

// Samples the bound domain as the fillet rule does, three curvature evaluations a record.
HRESULT Sample(Manager& manager, int& records)
{
  int evaluations = 3;
  int plane = 0;
  int withoutBoundary = 0;
  int internal = 0;
  return manager.EvalRadiusAnglesWidthBetweenSidesForFilletRule(nullptr, records, evaluations, plane, withoutBoundary,
                                                                internal);
}

// No record or zone outlives its manager.
void ExpectNoRecordLeft()
{
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelTopFilletRulesData"), 0);
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelTopFilletRulesZone"), 0);
}

// The 100 long trapezoid from 6 to 14 wide, built at mesh size 5, with its fillet rules manager.
struct SampledTrapezoid
{
  VyrTestBuiltTopology built{VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), 5.0};
  Manager manager{&built.topology};

  // Initialises the manager, binds the trapezoid's domain and samples its records.
  void Sample()
  {
    ASSERT_EQ(built.built, S_OK);
    ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
    BoundDomain bound(manager, built.Manager().GetFirstDomain());
    ASSERT_EQ(bound.bound, S_OK);
    int records = 0;
    ASSERT_EQ(::Sample(manager, records), S_OK);
  }
};
}  // namespace

TEST(FilletRulesData, InitReadsTheSizesAndRefusesWhatCannotBeMeasured)
{
  VyrTestBuiltTopology built(VyrTestBodies::Strip(40.0, 10.0), 5.0);
  ASSERT_EQ(built.built, S_OK);
  struct Case
  {
    const char* name;
    bool withTopology;
    double distortion, deviation;
    RuleType type;
    HRESULT expected;
  };
  const Case cases[] = {
      {"no topology", false, 30.0, 60.0, RuleType::FilletRules, E_FAIL},
      {"deviation 0", true, 30.0, 0.0, RuleType::FilletRules, E_FAIL},
      {"no rule type", true, 30.0, 60.0, RuleType::None, E_FAIL},
      {"sound", true, 30.0, 60.0, RuleType::FilletRules, S_OK},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Manager manager(c.withTopology ? &built.topology : nullptr);
    EXPECT_EQ(manager.Init(c.distortion, c.deviation, c.type, false), c.expected);
    // The arguments are kept even when Init fails.
    double deviation = 0.0;
    double distortion = 0.0;
    manager.GetAngleDeviation(deviation, distortion);
    EXPECT_EQ(deviation, c.deviation);
    EXPECT_EQ(distortion, c.distortion);
    EXPECT_EQ(manager.GetRuleType(), c.type);
    EXPECT_EQ(manager.GetMeshSize(), c.withTopology ? 5.0 : -1.0);
    // Rules are loaded only from a topology and for a rule type; the strip's topology has none.
    EXPECT_EQ(manager.AddRules(false), c.withTopology && c.type != RuleType::None ? 0 : -1);
    EXPECT_EQ(manager.GetNbFilletRules(), 0);
  }
  // The manager gives back only the reference that Init took.
  const auto references = [&built] {
    built.topology.AddRef();
    return built.topology.Release();
  };
  const auto before = references();
  {
    Manager unused(&built.topology);
  }
  {
    Manager twice(&built.topology);
    twice.Init(30.0, 60.0, RuleType::FilletRules, false);
    twice.Init(30.0, 60.0, RuleType::FilletRules, false);
  }
  EXPECT_EQ(references(), before);
}

// The number of samples on each main side is the smaller rounded count of mesh sizes, at least 3.
TEST(FilletRulesData, InitializeCountsTheSamplesFromTheShorterSide)
{
  struct Case
  {
    double length, width, expected;
  };
  const Case cases[] = {{25.0, 10.0, 3}, {42.0, 38.0, 10}, {3.0, 2.0, 3}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.length);
    VyrTestBuiltTopology built(VyrTestBodies::Strip(c.length, c.width), 4.0);
    ASSERT_EQ(built.built, S_OK);
    Manager manager(&built.topology);
    ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
    VyrQelTopWire longSide(EdgeAt(built.Manager(), c.length, 0.0), 5, 1);
    VyrQelTopEdge* across = ActiveEdgeOfLength(built.Manager(), c.width);
    ASSERT_NE(across, nullptr);
    VyrQelTopWire shortSide(across, 5, 1);
    manager.SetShape(Shape::Rectangle);
    ASSERT_EQ(manager.Initialize(built.Manager().GetFirstDomain(), &longSide, &shortSide, {}, nullptr, nullptr, 1),
              S_OK);
    EXPECT_EQ(manager.GetNbInternalEvaluations(), c.expected);
  }
}

// Only a recognised shape lets a domain be bound; a null domain is accepted and leaves the manager empty.
TEST(FilletRulesData, InitializeBindsOnlyADomainOfARecognisedShape)
{
  VyrTestBuiltTopology built(VyrTestBodies::Strip(25.0, 10.0), 4.0);
  ASSERT_EQ(built.built, S_OK);
  Manager manager(&built.topology);
  ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
  VyrQelTopWire longSide(EdgeAt(built.Manager(), 25.0, 0.0), 5, 1);
  VyrQelTopEdge* across = ActiveEdgeOfLength(built.Manager(), 10.0);
  ASSERT_NE(across, nullptr);
  VyrQelTopWire shortSide(across, 5, 1);
  VyrQelTopDomain* domain = built.Manager().GetFirstDomain();
  struct Case
  {
    Shape shape;
    HRESULT expected;
    const char* name;
  };
  const Case cases[] = {{Shape::NotComputed, E_FAIL, "NotComputed"},
                        {Shape::Unknown, E_FAIL, "Unknown"},
                        {Shape::Annulus, S_OK, "Annulus"},
                        {Shape::Lens, S_OK, "Lens"},
                        {Shape::Triangle, S_OK, "Triangle"},
                        {Shape::Rectangle, S_OK, "Rectangle"},
                        {Shape::Quadrangle, S_OK, "Quadrangle"},
                        {static_cast<Shape>(6), E_FAIL, "Unknown"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(static_cast<int>(c.shape));
    manager.SetShape(c.shape);
    EXPECT_STREQ(manager.GetShapeName(), c.name);
    EXPECT_EQ(manager.Initialize(domain, &longSide, &shortSide, {}, nullptr, nullptr, 1), c.expected);
    EXPECT_EQ(manager.GetStartSide() != nullptr, c.expected == S_OK);
  }
  manager.SetShape(Shape::NotComputed);
  EXPECT_EQ(manager.Initialize(nullptr, &longSide, &shortSide, {}, nullptr, nullptr, 1), S_OK);
  EXPECT_EQ(manager.GetTopDomain(), nullptr);
  EXPECT_EQ(manager.GetStartSide(), nullptr);
}

// A manager that Init could not set up, main sides that are missing or a side orientation of 0 bind
// no domain, whatever its shape; a configuration without domain is refused and changes nothing.
TEST(FilletRulesData, InitializeRefusesAManagerNotSetUpAndSidesItCannotUse)
{
  VyrTestBuiltTopology built(VyrTestBodies::Strip(25.0, 10.0), 4.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopWire longSide(EdgeAt(built.Manager(), 25.0, 0.0), 5, 1);
  VyrQelTopEdge* across = ActiveEdgeOfLength(built.Manager(), 10.0);
  ASSERT_NE(across, nullptr);
  VyrQelTopWire shortSide(across, 5, 1);
  VyrQelTopDomain* domain = built.Manager().GetFirstDomain();
  struct Case
  {
    const char* name;
    bool withTopology;
    RuleType type;
    VyrQelTopWire* start;
    VyrQelTopWire* end;
    int orientation;
  };
  const Case cases[] = {
      {"no topology", false, RuleType::FilletRules, &longSide, &shortSide, 1},
      {"no start side", true, RuleType::FilletRules, nullptr, &shortSide, 1},
      {"no end side", true, RuleType::FilletRules, &longSide, nullptr, 1},
      {"orientation 0", true, RuleType::FilletRules, &longSide, &shortSide, 0},
      {"no rule type", true, RuleType::None, &longSide, &shortSide, -1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Manager manager(c.withTopology ? &built.topology : nullptr);
    manager.Init(30.0, 60.0, c.type, false);
    manager.SetShape(Shape::Rectangle);
    EXPECT_EQ(manager.Initialize(domain, c.start, c.end, {}, nullptr, nullptr, c.orientation), E_FAIL);
    EXPECT_EQ(manager.GetTopDomain(), nullptr);
    EXPECT_EQ(manager.GetStartSide(), nullptr);
    EXPECT_EQ(manager.GetNbInternalEvaluations(), 0);
  }
  // The strip's own sides, as its shape identification gives them, with no domain to bind.
  Manager manager(&built.topology);
  ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
  const BoundDomain identified(manager, domain);
  ASSERT_EQ(identified.bound, S_OK);
  EXPECT_EQ(manager.InitializeConfiguration(nullptr, identified.sides, identified.firstMain, identified.secondMain),
            E_FAIL);
  EXPECT_EQ(manager.GetTopDomain(), domain);  // refused before anything, the binding stays
}

// A bend is a rectangle cut at its four vertices, its main sides the two long straight edges; its
// samples measure the chord across it, its radius and the angle it turns through, whichever way it
// curves against its face's normal.
TEST(FilletRulesData, BendsAreRectanglesWithTheirRadiusWidthAndAngle)
{
  struct Case
  {
    const char* part;
    double size;
    int bends;
    double angle;  // degrees
    double mainSide;
  };
  const double hatAngle = std::atan2(55.0, 8.0) * 180.0 / kPi;
  const Case cases[] = {{"l-bracket.step", 2.0, 1, 90.0, 70.0}, {"hat-rail.step", 4.0, 4, hatAngle, 0.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.part);
    {
      BuiltPart part(c.part, c.size);
      ASSERT_TRUE(SUCCEEDED(part.built));
      const std::vector<VyrQelTopDomain*> domains = FilletDomains(part);
      ASSERT_EQ(static_cast<int>(domains.size()), c.bends);
      // The sizes of a mesh request at the part's size.
      part.Manager()->GetMeshSpecs()->SetMeshSizes(c.size, 0.1 * c.size, 1.5 * c.size);
      Manager manager(part.topology);
      ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
      // The chord of an arc of radius 6 through the bend's angle.
      const double chord = 2.0 * 6.0 * std::sin(c.angle * kPi / 360.0);
      for (VyrQelTopDomain* domain : domains)
      {
        BoundDomain bound(manager, domain);
        ASSERT_EQ(bound.shape, Shape::Rectangle);
        ASSERT_EQ(bound.bound, S_OK);
        VyrQelTopDomainContour* contour = domain->HasMonoContourActive();
        ASSERT_NE(contour, nullptr);
        for (int i = 0; i < 4; ++i)
        {
          ASSERT_NE(bound.corners[static_cast<std::size_t>(i)], nullptr);
          EXPECT_GE(contour->IsVertexIn(bound.corners[static_cast<std::size_t>(i)]), 0);
          for (int j = 0; j < i; ++j)
            EXPECT_NE(bound.corners[static_cast<std::size_t>(i)], bound.corners[static_cast<std::size_t>(j)]);
        }
        const double start = manager.GetStartSide()->GetLength();
        const double end = manager.GetEndSide()->GetLength();
        EXPECT_NEAR(start, end, 0.01 * start);
        if (c.mainSide > 0.0)
        {
          EXPECT_NEAR(start, c.mainSide, 0.01 * c.mainSide);
        }

        int records = 0;
        ASSERT_EQ(Sample(manager, records), S_OK);
        // A sample every mesh size along the main sides, and one on each lateral side.
        if (c.mainSide > 0.0)
        {
          EXPECT_EQ(manager.GetNbFilleRulesData(), static_cast<int>(std::lround(c.mainSide / c.size)) + 2);
        }
        Stats width;
        Stats radius;
        Stats angle;
        ASSERT_EQ(StatOf(manager, StatType::Width, width), S_OK);
        ASSERT_EQ(StatOf(manager, StatType::MinRadius, radius), S_OK);
        ASSERT_EQ(StatOf(manager, StatType::Angle, angle), S_OK);
        EXPECT_NEAR(width.min, chord, 0.01);
        EXPECT_NEAR(width.max, chord, 0.01);
        EXPECT_NEAR(radius.min, 6.0, 0.01);
        EXPECT_NEAR(radius.max, 6.0, 0.01);
        EXPECT_NEAR(angle.min, c.angle, 3.0);
        EXPECT_NEAR(angle.max, c.angle, 3.0);
      }
    }
    ExpectNoRecordLeft();
  }
}

// On a flat trapezoid every curvature evaluation lies on a plane: with those left out there is no
// radius to measure, and the statistics say so instead of answering undefined values.
TEST(FilletRulesData, RadiusStatisticsWithEveryValueLeftOutFail)
{
  {
    VyrTestBuiltTopology built(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), 5.0);
    ASSERT_EQ(built.built, S_OK);
    Manager manager(&built.topology);
    ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
    BoundDomain bound(manager, built.Manager().GetFirstDomain());
    ASSERT_EQ(bound.shape, Shape::Rectangle);
    ASSERT_EQ(bound.bound, S_OK);
    int records = 0;
    ASSERT_EQ(Sample(manager, records), S_OK);

    Stats width;
    ASSERT_EQ(StatOf(manager, StatType::Width, width), S_OK);
    EXPECT_NEAR(width.min, 6.0, 0.01);
    EXPECT_NEAR(width.max, 14.0, 0.01);
    Stats radius;
    ASSERT_EQ(StatOf(manager, StatType::MinRadius, radius), S_OK);
    EXPECT_EQ(radius.min, Data::kInfiniteRadius);

    manager.SetExcludeRadiusEvalOnPlane(true);
    radius = Stats{1.0, 2.0, 3.0, 4.0};
    EXPECT_EQ(StatOf(manager, StatType::MaxRadius, radius), E_FAIL);
    EXPECT_EQ(radius.min, 0.0);
    EXPECT_EQ(radius.max, 0.0);
    EXPECT_EQ(radius.mean, 0.0);
    EXPECT_EQ(radius.deviation, 0.0);
  }
  ExpectNoRecordLeft();
}

// Statistics over a given array: an empty array, or radii whose first present record holds no
// evaluation, fail with every output cleared; null entries are passed over.
TEST(FilletRulesData, StatisticsOverGivenRecordsSkipNullsAndFailWithoutValues)
{
  {
    SampledTrapezoid sampled;
    ASSERT_NO_FATAL_FAILURE(sampled.Sample());
    Manager& manager = sampled.manager;
    VyrQelArrayOfPtr chain;
    manager.GetArrayOfFilletRulesData(chain);
    ASSERT_GE(chain.Size(), 2);

    const auto stat = [&manager](StatType type, const VyrQelArrayOfPtr& array, Stats& stats) {
      return manager.StatOnValues(type, array, stats.min, stats.max, stats.mean, stats.deviation);
    };
    const auto cleared = [](const Stats& stats) {
      return stats.min == 0.0 && stats.max == 0.0 && stats.mean == 0.0 && stats.deviation == 0.0;
    };

    Data empty(&manager, nullptr, 0);
    VyrQelArrayOfPtr none;
    VyrQelArrayOfPtr emptyFirst;
    emptyFirst.Append(nullptr);
    emptyFirst.Append(&empty);
    emptyFirst.Append(chain);
    VyrQelArrayOfPtr emptyLater(chain);
    emptyLater.InsertAt(1, nullptr);
    emptyLater.Append(&empty);
    VyrQelArrayOfPtr withNulls;
    for (int i = 1; i <= chain.Size(); ++i)
    {
      withNulls.Append(nullptr);
      withNulls.Append(chain[i]);
    }

    struct Case
    {
      const char* name;
      StatType type;
      const VyrQelArrayOfPtr* array;
      HRESULT result;
    };
    const Case cases[] = {
        {"no record, width", StatType::Width, &none, E_FAIL},
        {"no record, radius", StatType::MinRadius, &none, E_FAIL},
        {"first record without evaluation", StatType::MinRadius, &emptyFirst, E_FAIL},
        {"first record without evaluation, max", StatType::MaxRadius, &emptyFirst, E_FAIL},
        {"later record without evaluation", StatType::MaxRadius, &emptyLater, S_OK},
        {"nulls between widths", StatType::Width, &withNulls, S_OK},
        {"nulls between angles", StatType::Angle, &withNulls, S_OK},
        {"nulls between radii", StatType::MinRadius, &withNulls, S_OK},
    };
    for (const Case& c : cases)
    {
      SCOPED_TRACE(c.name);
      Stats stats{1.0, 2.0, 3.0, 4.0};
      ASSERT_EQ(stat(c.type, *c.array, stats), c.result);
      if (FAILED(c.result))
      {
        EXPECT_TRUE(cleared(stats));
        continue;
      }
      // The nulls and the empty record change nothing: the same values as the chain alone.
      Stats alone;
      ASSERT_EQ(stat(c.type, chain, alone), S_OK);
      EXPECT_EQ(stats.min, alone.min);
      EXPECT_EQ(stats.max, alone.max);
      EXPECT_EQ(stats.mean, alone.mean);
      EXPECT_EQ(stats.deviation, alone.deviation);
    }
  }
  ExpectNoRecordLeft();
}

// A record refuses to start without its points and path or with a negative abscissa, leaving it
// untouched; once started it takes at most five radius evaluations and only with a point.
TEST(FilletRulesData, ARecordStartsOnlyWhenWholeAndKeepsAtMostFiveEvaluations)
{
  {
    SampledTrapezoid sampled;
    ASSERT_NO_FATAL_FAILURE(sampled.Sample());
    Manager& manager = sampled.manager;
    Data* sample = manager.GetFirstFilletRulesData();
    ASSERT_NE(sample, nullptr);
    VyrQel2DPointOnSupport* start = sample->GetStartPoint();
    VyrQel2DPointOnSupport* end = sample->GetEndPoint();
    VyrQelTessCurve* path = sample->GetPath();
    ASSERT_TRUE(start && end && path);

    struct Case
    {
      const char* name;
      bool manager, startPoint, endPoint, path;
      double startSide, endSide, startEdge, endEdge;
    };
    const Case refused[] = {
        {"no manager", false, true, true, true, 1.0, 1.0, 1.0, 1.0},
        {"no start point", true, false, true, true, 1.0, 1.0, 1.0, 1.0},
        {"no end point", true, true, false, true, 1.0, 1.0, 1.0, 1.0},
        {"no path", true, true, true, false, 1.0, 1.0, 1.0, 1.0},
        {"negative start side abscissa", true, true, true, true, -1.0, 1.0, 1.0, 1.0},
        {"negative end side abscissa", true, true, true, true, 1.0, -1.0, 1.0, 1.0},
        {"negative start edge abscissa", true, true, true, true, 1.0, 1.0, -1.0, 1.0},
        {"negative end edge abscissa", true, true, true, true, 1.0, 1.0, 1.0, -1.0},
    };
    for (const Case& c : refused)
    {
      SCOPED_TRACE(c.name);
      Data record(c.manager ? &manager : nullptr, nullptr, 0);
      EXPECT_EQ(record.Initialize(c.startSide, c.endSide, nullptr, c.startEdge, nullptr, c.endEdge, nullptr,
                                  c.startPoint ? start : nullptr, c.endPoint ? end : nullptr,
                                  c.path ? path : nullptr, 7),
                E_FAIL);
      EXPECT_EQ(record.GetStartPoint(), nullptr);
      EXPECT_EQ(record.GetPath(), nullptr);
      EXPECT_EQ(record.GetTag(), 0u);
      EXPECT_EQ(record.GetStartSideAbscissa(), 0.0);
      // Not started: no evaluation is taken.
      EXPECT_EQ(record.AddRadiusEval(start, 5.0, 6.0, 0, false), E_FAIL);
      EXPECT_EQ(record.GetNbEvaluations(), 0);
    }

    Data record(&manager, nullptr, 0);
    ASSERT_EQ(record.Initialize(1.0, 2.0, nullptr, 0.0, nullptr, 0.0, nullptr, start, end, path, 7), S_OK);
    EXPECT_EQ(record.GetTag(), 7u);
    EXPECT_EQ(record.AddRadiusEval(nullptr, 5.0, 6.0, 0, false), E_FAIL);
    for (int i = 0; i < Data::kMaxEvaluations; ++i)
      EXPECT_EQ(record.AddRadiusEval(start, 5.0 + i, 6.0, 1, i % 2 == 0), S_OK);
    EXPECT_EQ(record.AddRadiusEval(start, 50.0, 60.0, 1, true), E_FAIL);
    EXPECT_EQ(record.GetNbEvaluations(), Data::kMaxEvaluations);
    EXPECT_EQ(record.GetNbLongitudinalEvaluations(), Data::kMaxEvaluations);
    EXPECT_EQ(record.GetNbPlaneEvaluations(), 3);
    EXPECT_EQ(record.GetEvaluation(Data::kMaxEvaluations - 1).firstRadius, 9.0);
    // Evaluations are copied only between records that hold as many; the points stay.
    Data copy(&manager, nullptr, 0);
    ASSERT_EQ(copy.Initialize(3.0, 4.0, nullptr, 0.0, nullptr, 0.0, nullptr, end, start, path, 8), S_OK);
    EXPECT_EQ(copy.CopyEvaluations(nullptr), E_FAIL);
    EXPECT_EQ(copy.CopyEvaluations(&record), E_FAIL);
    EXPECT_EQ(copy.GetNbEvaluations(), 0);
    for (int i = 0; i < Data::kMaxEvaluations; ++i)
      ASSERT_EQ(copy.AddRadiusEval(end, 70.0, 80.0, 0, false), S_OK);
    const VyrQel2DPointOnSupport* ownPoint = copy.GetEvaluation(2).point;
    ASSERT_EQ(copy.CopyEvaluations(&record), S_OK);
    EXPECT_EQ(copy.GetNbPlaneEvaluations(), 3);
    EXPECT_EQ(copy.GetNbLongitudinalEvaluations(), Data::kMaxEvaluations);
    EXPECT_EQ(copy.GetWidth(), record.GetWidth());
    for (int i = 0; i < Data::kMaxEvaluations; ++i)
    {
      EXPECT_EQ(copy.GetEvaluation(i).firstRadius, 5.0 + i);
      EXPECT_EQ(copy.GetEvaluation(i).secondRadius, 6.0);
      EXPECT_EQ(copy.GetEvaluation(i).onPlane, i % 2 == 0);
    }
    EXPECT_EQ(copy.GetEvaluation(2).point, ownPoint);

    // Radii are read only as minima or maxima.
    double radii[Data::kMaxEvaluations] = {};
    int count = -1;
    int onPlane = 0;
    EXPECT_EQ(record.GetRadii(count, StatType::Width, radii, onPlane, false), E_FAIL);
    EXPECT_EQ(count, 0);

    // A width just outside a range within the tolerance is taken at the nearer bound.
    const double w = record.GetWidth();
    ASSERT_GT(w, 0.0);
    struct Range
    {
      const char* name;
      double min, max, tolerance;
      bool in;
    };
    const Range ranges[] = {
        {"inside", 0.5 * w, 2.0 * w, 0.0, true},
        {"just below the minimum", 1.005 * w, 2.0 * w, 0.01, true},
        {"below the minimum", 1.05 * w, 2.0 * w, 0.01, false},
        {"just above the maximum", 0.5 * w, w / 1.005, 0.01, true},
        {"above the maximum", 0.5 * w, w / 1.05, 0.01, false},
        {"within the tolerance of an empty range", 1.005 * w, 1.004 * w, 0.01, false},
    };
    for (const Range& r : ranges)
    {
      SCOPED_TRACE(r.name);
      EXPECT_EQ(record.IsWidthInRange(r.min, r.max, r.tolerance), r.in);
    }
  }
  ExpectNoRecordLeft();
}

// On a closed start side the abscissa wraps round through 0; the sampling still stops once it has
// gone round the side, without sampling its start again.
TEST(FilletRulesData, SamplingAClosedSideStopsAfterOneTurn)
{
  {
    VyrTestBuiltTopology built(VyrTestBodies::Strip(45.0, 9.0), 5.0);
    ASSERT_EQ(built.built, S_OK);
    Manager manager(&built.topology);
    ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
    VyrQelTopWire bottom(EdgeAt(built.Manager(), 45.0, 0.0), 5, 1);
    VyrQelTopWire top(EdgeAt(built.Manager(), 45.0, 9.0), 5, 1);
    manager.SetShape(Shape::Rectangle);
    ASSERT_EQ(manager.Initialize(built.Manager().GetFirstDomain(), &bottom, &top, {}, nullptr, nullptr, 1), S_OK);
    ASSERT_EQ(manager.GetNbInternalEvaluations(), 9);

    VyrQel2DPointOnSupport start(built.Manager().GetTessSupport(), kOrigin);
    VyrQel2DPointOnSupport end(built.Manager().GetTessSupport(), kOrigin);
    // Steps of 4.5 from the middle of the side: past its end the abscissa wraps to 4.5.
    ASSERT_EQ(manager.BuildInternalSampling(true, 45.0, 45.0, true, 22.5, 0.0, &start, &end), S_OK);
    EXPECT_EQ(manager.GetNbInternalEvaluations(), 9);
    EXPECT_EQ(manager.GetNbFilleRulesData(), 9);
    for (Data* record = manager.GetFirstFilletRulesData(); record; record = record->GetNext())
      EXPECT_NEAR(record->GetWidth(), 9.0, 1e-6);
  }
  ExpectNoRecordLeft();
}

// Two rules meet at a width that the trapezoid's width crosses: its samples are 100 / 21 apart, the
// width growing by 0.08 a millimetre. At 10 a sample lies within 1 % of the limit and is marked; at
// 9.5 none does, and a record is interpolated between the two samples around it.
TEST(FilletRulesData, ARecordMarksWhereOneRuleEndsAndTheNextBegins)
{
  struct Case
  {
    double limit;
    int added;
  };
  for (const Case& c : {Case{10.0, 0}, Case{9.5, 1}})
  {
    SCOPED_TRACE(c.limit);
    {
      VyrTestBuiltTopology built(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), 5.0);
      ASSERT_EQ(built.built, S_OK);
      VyrQelRulesSet_var rules;
      rules.Attach(new VyrQelRulesSet);
      AddFilletRule(*rules, "VyrQelStFilletRule", 0.0, c.limit);
      AddFilletRule(*rules, "VyrQelStFilletRule", c.limit, 20.0);
      built.topology.rules = rules.Get();

      Manager manager(&built.topology);
      ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, true), S_OK);
      ASSERT_EQ(manager.AddRules(false), 2);
      double min = 0.0;
      double max = 0.0;
      manager.GetFilletRuleWidth(1, min, max);
      EXPECT_EQ(min, c.limit);
      EXPECT_EQ(max, 20.0);
      manager.GetFilletRuleWidth(2, min, max);
      EXPECT_EQ(max, 0.0);
      EXPECT_TRUE(manager.IsInScope(0, 0, 6.0, c.limit));
      EXPECT_FALSE(manager.IsInScope(0, 0, 6.0, 14.0));
      EXPECT_FALSE(manager.IsInScope(0, 2, 6.0, c.limit));

      BoundDomain bound(manager, built.Manager().GetFirstDomain());
      ASSERT_EQ(bound.bound, S_OK);
      int records = 0;
      ASSERT_EQ(Sample(manager, records), S_OK);
      Stats width;
      ASSERT_EQ(StatOf(manager, StatType::Width, width), S_OK);
      manager.SetDomainGeomInfos({width.min, width.max}, {0.0, 1e15}, {0.0, 0.0});
      const int before = manager.GetNbFilleRulesData();
      ASSERT_EQ(manager.CreateBoundaryFilletRulesData(), S_OK);
      EXPECT_EQ(manager.GetNbFilleRulesData(), before + c.added);

      int limits = 0;
      for (Data* record = manager.GetFirstFilletRulesData(); record; record = record->GetNext())
        if (record->HasStatus(Data::FilletRulesDataInterpolateEval))
        {
          ++limits;
          EXPECT_NEAR(record->GetWidth(), c.limit, c.added ? 0.01 : 0.01 * c.limit);
          // A record made at the limit is measured as the samples are.
          if (c.added)
          {
            EXPECT_EQ(record->GetNbEvaluations(), 3);
          }
        }
      EXPECT_EQ(limits, 1);
      VyrQelArrayOfPtr chain;
      manager.GetArrayOfFilletRulesData(chain);
      EXPECT_EQ(chain.Size(), manager.GetNbFilleRulesData());
      for (int i = 2; i <= chain.Size(); ++i)
        EXPECT_GT(static_cast<Data*>(chain[i])->GetWidth(), static_cast<Data*>(chain[i - 1])->GetWidth());
      built.topology.rules = nullptr;
    }
    ExpectNoRecordLeft();
  }
}

// Limit records are placed only for a rule that cuts the domain's widths, and not after a rule that
// holds them all; without a rule or a width range nothing is placed.
TEST(FilletRulesData, RuleLimitsArePlacedOnlyWhereARuleCutsTheDomainsWidths)
{
  struct Case
  {
    const char* name;
    std::vector<std::pair<double, double>> rules;
    bool widthRange;
    HRESULT result;
    int added;
  };
  const Case cases[] = {
      {"no rule", {}, true, E_FAIL, 0},
      {"no width range", {{0.0, 9.5}, {9.5, 20.0}}, false, E_FAIL, 0},
      {"rules above and below the widths", {{15.0, 20.0}, {1.0, 5.0}}, true, S_OK, 0},
      {"a rule holding every width first", {{0.0, 20.0}, {9.5, 20.0}}, true, S_OK, 0},
      {"a rule cutting the widths after one above them", {{15.0, 20.0}, {9.5, 20.0}}, true, S_OK, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    {
      VyrTestBuiltTopology built(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), 5.0);
      ASSERT_EQ(built.built, S_OK);
      VyrQelRulesSet_var rules;
      rules.Attach(new VyrQelRulesSet);
      for (const auto& [min, max] : c.rules)
        AddFilletRule(*rules, "VyrQelStFilletRule", min, max);
      built.topology.rules = rules.Get();
      Manager manager(&built.topology);
      ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, true), S_OK);
      if (!c.rules.empty())
      {
        ASSERT_EQ(manager.AddRules(false), static_cast<int>(c.rules.size()));
      }
      BoundDomain bound(manager, built.Manager().GetFirstDomain());
      ASSERT_EQ(bound.bound, S_OK);
      int records = 0;
      ASSERT_EQ(Sample(manager, records), S_OK);
      Stats width;
      ASSERT_EQ(StatOf(manager, StatType::Width, width), S_OK);
      if (c.widthRange)
        manager.SetDomainGeomInfos({width.min, width.max}, {0.0, 1e15}, {0.0, 0.0});
      const int before = manager.GetNbFilleRulesData();
      EXPECT_EQ(manager.CreateBoundaryFilletRulesData(), c.result);
      EXPECT_EQ(manager.GetNbFilleRulesData(), before + c.added);
      int limits = 0;
      for (Data* record = manager.GetFirstFilletRulesData(); record; record = record->GetNext())
        limits += record->HasStatus(Data::FilletRulesDataInterpolateEval) ? 1 : 0;
      EXPECT_EQ(limits, c.added);
      built.topology.rules = nullptr;
    }
    ExpectNoRecordLeft();
  }
}

// The abscissa at a width between two records: linear in the width on either main side, the first
// record's when both lie at one abscissa, and -1 for a missing, repeated or unknown argument.
TEST(FilletRulesData, TheAbscissaAtAWidthIsInterpolatedBetweenTwoRecords)
{
  {
    SampledTrapezoid sampled;
    ASSERT_NO_FATAL_FAILURE(sampled.Sample());
    Manager& manager = sampled.manager;
    Data* a = manager.GetFirstFilletRulesData()->GetNext();
    ASSERT_NE(a, nullptr);
    Data* b = a->GetNext();
    ASSERT_NE(b, nullptr);
    const double wA = a->GetWidth();
    const double wB = b->GetWidth();
    ASSERT_GT(std::abs(wB - wA), 1e-3);
    const double w = 0.25 * wA + 0.75 * wB;
    struct Case
    {
      const char* name;
      Data* first;
      Data* second;
      int side;
      double width;
      double expected;
    };
    const Case cases[] = {
        {"start side", a, b, 0, w,
         a->GetStartSideAbscissa() + 0.75 * (b->GetStartSideAbscissa() - a->GetStartSideAbscissa())},
        {"end side", a, b, 1, w,
         a->GetEndSideAbscissa() + 0.75 * (b->GetEndSideAbscissa() - a->GetEndSideAbscissa())},
        {"reversed", b, a, 0, w,
         a->GetStartSideAbscissa() + 0.75 * (b->GetStartSideAbscissa() - a->GetStartSideAbscissa())},
        {"no such side", a, b, 2, w, -1.0},
        {"one record twice", a, a, 0, w, -1.0},
        {"no first record", nullptr, b, 0, w, -1.0},
        {"no second record", a, nullptr, 1, w, -1.0},
        {"negative width", a, b, 0, -1.0, -1.0},
    };
    for (const Case& c : cases)
    {
      SCOPED_TRACE(c.name);
      EXPECT_NEAR(manager.GetInterpolatedAbs(c.first, c.second, c.side, c.width), c.expected, 1e-9);
    }

    // Two records at one abscissa: the first one's abscissa whatever the width.
    Data twin(&manager, nullptr, 0);
    ASSERT_EQ(twin.Initialize(a->GetStartSideAbscissa(), a->GetEndSideAbscissa(), nullptr, 0.0, nullptr, 0.0,
                              nullptr, b->GetStartPoint(), b->GetEndPoint(), b->GetPath(), 99),
              S_OK);
    EXPECT_EQ(manager.GetInterpolatedAbs(a, &twin, 0, w), a->GetStartSideAbscissa());
    EXPECT_EQ(manager.GetInterpolatedAbs(a, &twin, 1, 2.0 * w), a->GetEndSideAbscissa());
  }
  ExpectNoRecordLeft();
}

// A limit record just inside an end record is merged into it, at the head and at the tail; in a
// short chain the two ends share records, and each end is read after the other's removal.
TEST(FilletRulesData, LimitRecordsNextToTheChainEndsAreMergedIntoThem)
{
  struct Case
  {
    const char* name;
    std::vector<double> abscissas;
    std::vector<std::uint32_t> statuses;
    int left;
  };
  const Case cases[] = {
      {"head, limit, tail", {10.0, 10.2, 30.0}, {Data::FilletRulesDataExtremityEval, Data::FilletRulesDataInterpolateEval,
                                                Data::FilletRulesDataExtremityEval}, 2},
      {"head and limit", {10.0, 10.2}, {Data::FilletRulesDataExtremityEval, Data::FilletRulesDataInterpolateEval}, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    {
      VyrTestBuiltTopology built(VyrTestBodies::Strip(45.0, 9.0), 5.0);
      ASSERT_EQ(built.built, S_OK);
      VyrQelRulesSet_var rules;
      rules.Attach(new VyrQelRulesSet);
      AddFilletRule(*rules, "VyrQelStFilletRule", 0.0, 20.0);
      built.topology.rules = rules.Get();
      Manager manager(&built.topology);
      ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, true), S_OK);
      ASSERT_EQ(manager.AddRules(false), 1);
      VyrQelTopWire bottom(EdgeAt(built.Manager(), 45.0, 0.0), 5, 1);
      VyrQelTopWire top(EdgeAt(built.Manager(), 45.0, 9.0), 5, 1);
      manager.SetShape(Shape::Rectangle);
      ASSERT_EQ(manager.Initialize(built.Manager().GetFirstDomain(), &bottom, &top, {}, nullptr, nullptr, 1), S_OK);
      VyrQel2DPointOnSupport start(built.Manager().GetTessSupport(), kOrigin);
      VyrQel2DPointOnSupport end(built.Manager().GetTessSupport(), kOrigin);
      for (std::size_t i = 0; i < c.abscissas.size(); ++i)
      {
        Data* record = manager.EvaluateInternalPath(c.abscissas[i], 0.0, true, &start, &end,
                                                    Data::FilletRulesDataInternalEval, true);
        ASSERT_NE(record, nullptr);
        record->SetStatus(c.statuses[i]);
      }
      const Data* head = manager.GetFirstFilletRulesData();
      ASSERT_EQ(manager.CheckFilletRulesData(), S_OK);
      EXPECT_EQ(manager.GetNbFilleRulesData(), c.left);
      EXPECT_EQ(manager.GetFirstFilletRulesData(), head);
      int linked = 0;
      for (Data* record = manager.GetFirstFilletRulesData(); record; record = record->GetNext())
      {
        ++linked;
        EXPECT_FALSE(record->HasStatus(Data::FilletRulesDataInterpolateEval));
        EXPECT_NEAR(record->GetWidth(), 9.0, 1e-6);
      }
      EXPECT_EQ(linked, c.left);
      EXPECT_EQ(manager.GetLastFilletRulesData()->GetNext(), nullptr);
      built.topology.rules = nullptr;
    }
    ExpectNoRecordLeft();
  }
}

// A rule limit marks a record that is already close to it, else a record is interpolated at it: an
// extremity record is close within 5 % of the limit, an internal one only within 1 %. The trapezoid's
// width grows from 6 to 14 along its length, as 6 + 0.08 x straight across.
TEST(FilletRulesData, ALimitMarksARecordCloseToItElseARecordIsMadeThere)
{
  struct Case
  {
    const char* name;
    int near;      // the record the limit is placed from
    double ratio;  // limit = ratio x that record's width
    int marked;    // the record marked as limit, -1 for none
    bool made;     // a record is interpolated at the limit
  };
  const Case cases[] = {
      {"3 % above the first record, an extremity", 0, 1.03, 0, false},
      {"3 % below the last record, an extremity", 2, 0.97, 2, false},
      {"0.5 % above the middle record", 1, 1.005, 1, false},
      {"3 % above the middle record", 1, 1.03, -1, true},
  };
  const double slanted = std::hypot(100.0, 8.0);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    {
      VyrTestBuiltTopology built(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), 5.0);
      ASSERT_EQ(built.built, S_OK);
      VyrQelRulesSet_var rules;
      rules.Attach(new VyrQelRulesSet);
      AddFilletRule(*rules, "VyrQelStFilletRule", 0.0, 20.0);
      built.topology.rules = rules.Get();
      Manager manager(&built.topology);
      ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, true), S_OK);
      ASSERT_EQ(manager.AddRules(false), 1);
      VyrQelTopEdge* bottomEdge = EdgeAt(built.Manager(), 100.0, 0.0);
      VyrQelTopEdge* topEdge = nullptr;
      for (VyrQelTopEdge* edge = built.Manager().GetFirstEdge(); edge && !topEdge;
           edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
      {
        double middle[3] = {0.0, 0.0, 0.0};
        int segment = 0;
        if (edge->IsActive() && edge->GetCurveOnSupport())
          edge->GetCurveOnSupport()->GetCoorOnTess(0.5 * edge->GetLengthOnTess(), segment, middle);
        if (std::hypot(middle[0] - 50.0, middle[1] - 10.0) < 1e-3)
          topEdge = edge;
      }
      ASSERT_NE(bottomEdge, nullptr);
      ASSERT_NE(topEdge, nullptr);
      VyrQelTopWire bottom(bottomEdge, 5, 1);
      VyrQelTopWire top(topEdge, 5, 1);
      manager.SetShape(Shape::Rectangle);
      ASSERT_EQ(manager.Initialize(built.Manager().GetFirstDomain(), &bottom, &top, {}, nullptr, nullptr, 1), S_OK);
      VyrQel2DPointOnSupport start(built.Manager().GetTessSupport(), kOrigin);
      VyrQel2DPointOnSupport end(built.Manager().GetTessSupport(), kOrigin);
      const double abscissas[] = {1.0, 50.0, 99.0};
      const std::uint32_t statuses[] = {Data::FilletRulesDataExtremityEval, Data::FilletRulesDataInternalEval,
                                        Data::FilletRulesDataExtremityEval};
      std::vector<Data*> records;
      for (std::size_t i = 0; i < 3; ++i)
      {
        // The top side runs back from the wide end.
        Data* record = manager.EvaluateInternalPath(abscissas[i], (100.0 - abscissas[i]) * slanted / 100.0, false,
                                                    &start, &end, Data::FilletRulesDataInternalEval, true);
        ASSERT_NE(record, nullptr);
        ASSERT_NEAR(record->GetWidth(), 6.0 + 0.08 * abscissas[i], 1e-6);
        record->SetStatus(statuses[i]);
        records.push_back(record);
      }
      const double limit = c.ratio * records[static_cast<std::size_t>(c.near)]->GetWidth();
      ASSERT_EQ(manager.ComputeAllNearestFilletData(limit), S_OK);
      EXPECT_EQ(manager.GetNbFilleRulesData(), c.made ? 4 : 3);
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(records[static_cast<std::size_t>(i)]->HasStatus(Data::FilletRulesDataInterpolateEval),
                  i == c.marked)
            << i;
      Data* after = records[1]->GetNext();
      ASSERT_NE(after, nullptr);
      if (c.made)
      {
        EXPECT_TRUE(after->HasStatus(Data::FilletRulesDataInterpolateEval));
        EXPECT_NEAR(after->GetWidth(), limit, 1e-3 * limit);
        EXPECT_EQ(after->GetNext(), records[2]);
      }
      else
        EXPECT_EQ(after, records[2]);
      built.topology.rules = nullptr;
    }
    ExpectNoRecordLeft();
  }
}

// Two limit records side by side along the start side mark one limit: when they lie within half the
// minimum size (0.25 here) and one of them is within 1 % of a limit that two rules share, the one
// farther from it (the second on a tie) becomes an ordinary sample. Farther apart, or without a
// shared limit, both stay.
TEST(FilletRulesData, TwoLimitRecordsSideBySideAtASharedLimitKeepOnlyOne)
{
  struct Case
  {
    const char* name;
    std::vector<std::pair<double, double>> rules;
    double secondAbscissa;
    bool secondKept;
  };
  const Case cases[] = {
      {"shared limit 9, 0.2 apart", {{0.0, 9.0}, {9.0, 20.0}}, 10.2, false},
      {"shared limit 9, 0.4 apart", {{0.0, 9.0}, {9.0, 20.0}}, 10.4, true},
      {"no shared limit", {{0.0, 20.0}}, 10.2, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    {
      VyrTestBuiltTopology built(VyrTestBodies::Strip(45.0, 9.0), 5.0);
      ASSERT_EQ(built.built, S_OK);
      VyrQelRulesSet_var rules;
      rules.Attach(new VyrQelRulesSet);
      for (const auto& [min, max] : c.rules)
        AddFilletRule(*rules, "VyrQelStFilletRule", min, max);
      built.topology.rules = rules.Get();
      Manager manager(&built.topology);
      ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, true), S_OK);
      ASSERT_EQ(manager.AddRules(false), static_cast<int>(c.rules.size()));
      ASSERT_NEAR(manager.GetMinSize(), 0.5, 1e-12);
      VyrQelTopWire bottom(EdgeAt(built.Manager(), 45.0, 0.0), 5, 1);
      VyrQelTopWire top(EdgeAt(built.Manager(), 45.0, 9.0), 5, 1);
      manager.SetShape(Shape::Rectangle);
      ASSERT_EQ(manager.Initialize(built.Manager().GetFirstDomain(), &bottom, &top, {}, nullptr, nullptr, 1), S_OK);
      VyrQel2DPointOnSupport start(built.Manager().GetTessSupport(), kOrigin);
      VyrQel2DPointOnSupport end(built.Manager().GetTessSupport(), kOrigin);
      const double abscissas[] = {0.0, 10.0, c.secondAbscissa, 30.0};
      const std::uint32_t statuses[] = {Data::FilletRulesDataExtremityEval, Data::FilletRulesDataInterpolateEval,
                                        Data::FilletRulesDataInterpolateEval, Data::FilletRulesDataExtremityEval};
      std::vector<Data*> records;
      for (std::size_t i = 0; i < 4; ++i)
      {
        // Each record straight across, so that the records lie apart along both sides.
        Data* record = manager.EvaluateInternalPath(abscissas[i], abscissas[i], true, &start, &end,
                                                    Data::FilletRulesDataInternalEval, true);
        ASSERT_NE(record, nullptr);
        ASSERT_NEAR(record->GetWidth(), 9.0, 1e-6);
        record->SetStatus(statuses[i]);
        records.push_back(record);
      }
      ASSERT_EQ(manager.CheckFilletRulesData(), S_OK);
      EXPECT_EQ(manager.GetNbFilleRulesData(), 4);
      EXPECT_TRUE(records[1]->HasStatus(Data::FilletRulesDataInterpolateEval));
      EXPECT_EQ(records[2]->HasStatus(Data::FilletRulesDataInterpolateEval), c.secondKept);
      EXPECT_EQ(records[2]->HasStatus(Data::FilletRulesDataInternalEval), !c.secondKept);
      built.topology.rules = nullptr;
    }
    ExpectNoRecordLeft();
  }
}

// The corners are the first distinct vertices of the angle map: a map that names fewer, or none,
// cannot cut the contour into the sides asked for.
TEST(FilletRulesData, OrderingCornersNeedsAsManyDistinctVertices)
{
  VyrTestBuiltTopology built(VyrTestBodies::Strip(40.0, 10.0), 5.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopDomainContour* contour = built.Manager().GetFirstDomain()->HasMonoContourActive();
  ASSERT_NE(contour, nullptr);
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  contour->GetCurrentVerticesAt(0, first, second);
  ASSERT_NE(first, nullptr);
  for (VyrQelTopVertex* vertex : {first, static_cast<VyrQelTopVertex*>(nullptr)})
  {
    SCOPED_TRACE(vertex ? "one vertex four times" : "no vertex");
    VyrQelMapOfObject angles;
    for (int i = 0; i < 4; ++i)
      angles.Add(new VyrQelTopPositionOnEdge(contour->GetEdgeAt(0), 0.0, vertex), 90.0);
    Manager::Sides sides{};
    Manager::Corners corners{};
    int count = -1;
    EXPECT_EQ(Manager::OrderCornersInContour(contour, 4, angles, sides, count, corners), E_FAIL);
    EXPECT_EQ(count, 0);
    for (VyrQelTopWire* side : sides)
    {
      EXPECT_EQ(side, nullptr);
      delete side;
    }
    Manager::RemoveCorners(angles);
  }
  // The sound map: the contour's four vertices cut it into its four edges.
  VyrQelMapOfObject angles;
  for (int i = 0; i < 4; ++i)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    contour->GetCurrentVerticesAt(i, start, end);
    angles.Add(new VyrQelTopPositionOnEdge(contour->GetEdgeAt(i), 0.0, start), 90.0);
  }
  Manager::Sides sides{};
  Manager::Corners corners{};
  int count = 0;
  EXPECT_EQ(Manager::OrderCornersInContour(contour, 4, angles, sides, count, corners), S_OK);
  EXPECT_EQ(count, 4);
  double perimeter = 0.0;
  for (VyrQelTopWire* side : sides)
  {
    ASSERT_NE(side, nullptr);
    perimeter += side->GetLength();
    delete side;
  }
  EXPECT_NEAR(perimeter, 100.0, 1e-6);
  Manager::RemoveCorners(angles);
}

// A trapezoid whose lateral sides differ by more than three is still a fillet when its end samples
// are as wide as their neighbours; samples whose paths have no length give no width to compare,
// and the domain is refused rather than passed on an undefined ratio.
TEST(FilletRulesData, LengthRatioRefusesEndSamplesWithoutLength)
{
  {
    VyrTestBuiltTopology built(VyrTestBodies::Trapezoid(100.0, 6.0, 20.0), 5.0);
    ASSERT_EQ(built.built, S_OK);
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    AddFilletRule(*rules, "VyrQelStFilletRule", 0.0, 200.0);
    built.topology.rules = rules.Get();

    Manager manager(&built.topology);
    ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
    ASSERT_EQ(manager.AddRules(false), 1);
    BoundDomain bound(manager, built.Manager().GetFirstDomain());
    ASSERT_EQ(bound.shape, Shape::Rectangle);
    ASSERT_EQ(bound.bound, S_OK);
    int laterals = 0;
    Manager::LateralSides sides{};
    manager.GetLateralSides(laterals, sides);
    ASSERT_EQ(laterals, 2);
    EXPECT_NEAR(std::max(sides[0]->GetLength(), sides[1]->GetLength()), 20.0, 1e-6);
    EXPECT_NEAR(std::min(sides[0]->GetLength(), sides[1]->GetLength()), 6.0, 1e-6);

    // Three samples 10 wide, each path a single point.
    VyrQelTessSupport* support = built.Manager().GetTessSupport();
    const double across[3] = {0.0, 10.0, 0.0};
    VyrQel2DPointOnSupport from(support, kOrigin);
    VyrQel2DPointOnSupport to(support, across);
    const double point[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    auto* path = new VyrQelTessCurve(2, point, 1, nullptr);
    for (int i = 0; i < 3; ++i)
      ASSERT_NE(manager.CreateFilletRulesData(0.0, 0.0, nullptr, 0.0, nullptr, 0.0, nullptr, &from, &to, path,
                                              Data::FilletRulesDataInternalEval),
                nullptr);
    path->Release();
    ASSERT_EQ(manager.GetFirstFilletRulesData()->GetPathLength(), 0.0);
    EXPECT_FALSE(manager.CheckLengthRatio());
  }
  ExpectNoRecordLeft();
}

// An equilateral triangle is a fillet domain of shape Triangle, sampled from its base towards its
// apex; the chain's ends are cleaned: a sample narrower than the minimum size goes, so a larger
// minimum size keeps one sample fewer near the apex and none narrower than itself.
TEST(FilletRulesData, ATriangleLosesTheSamplesNarrowerThanTheMinimumSizeNearItsApex)
{
  VyrTestBuiltTopology built(
      VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {20.0, 20.0 * std::sqrt(3.0), 0.0}}), 4.0);
  ASSERT_EQ(built.built, S_OK);
  std::vector<std::vector<double>> widths;
  for (const double minimum : {0.4, 1.5})
  {
    SCOPED_TRACE(minimum);
    built.Manager().GetMeshSpecs()->SetMeshSizes(4.0, minimum, 6.0);
    Manager manager(&built.topology);
    ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
    BoundDomain bound(manager, built.Manager().GetFirstDomain());
    ASSERT_EQ(bound.shape, Shape::Triangle);
    ASSERT_EQ(bound.bound, S_OK);
    int records = 0;
    ASSERT_EQ(Sample(manager, records), S_OK);
    widths.emplace_back();
    for (Data* record = manager.GetFirstFilletRulesData(); record; record = record->GetNext())
    {
      EXPECT_GE(record->GetWidth(), minimum);
      EXPECT_LE(record->GetWidth(), 40.0 + 1e-6);
      widths.back().push_back(record->GetWidth());
    }
  }
  ASSERT_EQ(widths.size(), 2u);
  ASSERT_FALSE(widths[0].empty());
  // At 0.4 a sample narrower than 1.5 is kept near the apex; at 1.5 it is the one that goes.
  EXPECT_LT(*std::min_element(widths[0].begin(), widths[0].end()), 1.5);
  EXPECT_EQ(widths[1].size() + 1, widths[0].size());
}

// What a developer sees of the samples of a bend of radius 6 through a right angle: the dump of a
// record prints its measures (the chord across the bend, its angle, one radius of 6 per curvature
// evaluation) and its kind, and the drawings put the two side points, the normals, the evaluation
// points and their labels where the record measured them, coloured by its kind; the polylines that
// show the sampling join every record's path at the same fraction of its length.
TEST(FilletRulesData, TheSamplesOfABendPrintAndDrawWhatTheyMeasured)
{
  constexpr double kRadius = 6.0;
  constexpr double kMeshSize = 2.0;
  VyrTestBuiltTopology built(VyrBodyBuilder::BentSheet(30.0, 30.0, 20.0, kRadius), kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopDomain* bend = nullptr;
  for (VyrQelTopDomain* domain = built.Manager().GetFirstDomain(); domain; domain = domain->GetNext())
    if (domain->IsActive() && domain->GetNumberOfFaces(1) == 1 && !domain->GetIemeFace(0)->IsPlane(0.001))
      bend = domain;
  ASSERT_NE(bend, nullptr);
  VyrTestRecordingVisu visu;
  built.topology.visu = &visu;
  {
    Manager manager(&built.topology);
    ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
    EXPECT_EQ(manager.KeepSampling(), E_FAIL);  // nothing sampled yet
    BoundDomain bound(manager, bend);
    ASSERT_EQ(bound.shape, Shape::Rectangle);
    ASSERT_EQ(bound.bound, S_OK);
    int records = 0;
    ASSERT_EQ(Sample(manager, records), S_OK);
    const int count = manager.GetNbFilleRulesData();
    ASSERT_GE(count, 4);
    const double chord = 2.0 * kRadius * std::sin(kPi / 4.0);

    Data* head = manager.GetFirstFilletRulesData();
    Data* inner = head->GetNext();
    ASSERT_TRUE(head->HasStatus(Data::FilletRulesDataExtremityEval));
    ASSERT_TRUE(inner->HasStatus(Data::FilletRulesDataInternalEval));
    const std::string dump = VyrTestPrinted([&] { inner->Dump(); });
    EXPECT_EQ(dump.find("\n********** Begin dump of VyrQelTopFilletRulesData **********\n"), 0u) << dump;
    EXPECT_NE(dump.find("********** End dump of VyrQelTopFilletRulesData **********\n"), std::string::npos);
    EXPECT_NE(dump.find("FilletRulesData in domain : " + std::to_string(bend->GetTag()) + "\n"), std::string::npos);
    EXPECT_NE(dump.find("Start wire side (not loop)"), std::string::npos);
    EXPECT_NE(dump.find("Lateral side : NULL\n"), std::string::npos);
    EXPECT_NE(dump.find("FilletRulesData status: FilletRulesDataInternalEval\nNot in FilletRuleZone\n"),
              std::string::npos)
        << dump;
    const auto number = [&](const char* label) {
      const std::size_t at = dump.find(label);
      return at == std::string::npos ? -1.0 : std::stod(dump.substr(at + std::strlen(label)));
    };
    EXPECT_NEAR(number("Width between start and end sides : "), chord, 0.01);
    EXPECT_NEAR(number("Angle between start and end sides : "), 90.0, 3.0);
    EXPECT_EQ(static_cast<int>(number("Number of internal Radius Eval : ")), inner->GetNbEvaluations());
    int radii = 0;
    for (std::size_t at = dump.find("R= "); at != std::string::npos; at = dump.find("R= ", at + 1), ++radii)
      EXPECT_NEAR(std::stod(dump.substr(at + 3)), kRadius, 0.01);
    EXPECT_EQ(radii, inner->GetNbEvaluations());
    EXPECT_GT(radii, 0);
    // The extremity record lies on a lateral side.
    const std::string headDump = VyrTestPrinted([&] { head->Dump(); });
    EXPECT_NE(headDump.find("FilletRulesData status: FilletRulesDataExtremityEval\n"), std::string::npos);
    EXPECT_EQ(headDump.find("Lateral side : NULL\n"), std::string::npos);

    // Mask 0x1 with mode 2 labels the two side points with the two numbers given, mode 1 as
    // integers; 0x4 draws the two normals, 3 long; 0x8 and 0x70 each draw every evaluation point.
    const int evaluations = inner->GetNbEvaluations();
    inner->Visualize(0x1 | 0x4 | 0x8 | 0x10, 2, 1.25, 7.5, nullptr);
    ASSERT_EQ(visu.points.size(), 2u + static_cast<std::size_t>(evaluations));
    ASSERT_EQ(visu.vectors.size(), 2u);
    ASSERT_EQ(visu.texts.size(), 2u + 2u * static_cast<std::size_t>(evaluations));
    EXPECT_EQ(visu.texts[0].text, "1.2500");
    EXPECT_EQ(visu.texts[1].text, "7.5000");
    EXPECT_EQ(visu.points[0].at[0], visu.texts[0].at[0]);
    EXPECT_NEAR(std::hypot(visu.points[0].at[0] - visu.points[1].at[0], visu.points[0].at[1] - visu.points[1].at[1],
                           visu.points[0].at[2] - visu.points[1].at[2]),
                chord, 0.01);
    for (const auto& drawn : visu.points)
      EXPECT_EQ(drawn.colour, 247);
    char label[64];
    std::snprintf(label, sizeof label, "T%u(0,W=%.3f,R=", inner->GetTag(), inner->GetWidth());
    EXPECT_EQ(visu.texts[2].text, "0");
    EXPECT_EQ(visu.texts[3].text.rfind(label, 0), 0u) << visu.texts[3].text;
    EXPECT_NEAR(std::stod(visu.texts[3].text.substr(std::strlen(label))), kRadius, 0.01);
    EXPECT_EQ(visu.texts[3].text.find(' '), std::string::npos);
    visu.texts.clear();
    head->Visualize(0x1, 1, 3.7, 12.2, nullptr);
    ASSERT_EQ(visu.texts.size(), 2u);
    EXPECT_EQ(visu.texts[0].text, "3");
    EXPECT_EQ(visu.texts[1].text, "12");
    EXPECT_EQ(visu.texts[0].colour, 243);  // an extremity record

    // The sampling display: m = the shortest path (the arc across the bend, a quarter turn of
    // radius 6) over the mesh size rounded, a polyline through the records at each k / (m + 1);
    // nothing while the visualisation status is -1.
    visu.lines.clear();
    ASSERT_EQ(manager.KeepSampling(), S_OK);
    EXPECT_TRUE(visu.lines.empty());
    manager.SetVisStatus(0);
    ASSERT_EQ(manager.KeepSampling(), S_OK);
    const int m = static_cast<int>(std::lround(0.5 * kPi * kRadius / kMeshSize));
    ASSERT_EQ(static_cast<int>(visu.lines.size()), m * (count - 1));
    // The first polyline starts on the first record's path at 1 / (m + 1) of its length.
    double xyz[3];
    int segment = 0;
    head->GetPath()->GetCoorOnTess(head->GetPathLength() / (m + 1), segment, xyz);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(visu.lines[0].from[static_cast<std::size_t>(i)], xyz[i], 1e-9);

    // The manager's dump: the shape, its two main sides (the straight edges 20 long across which the
    // bend turns, neither turning), the sizes, and every record's own dump.
    const std::string all = VyrTestPrinted([&] { manager.Dump(); });
    EXPECT_EQ(all.rfind("\n********** Begin dump of VyrQelTopFilletRulesDataManager **********\nIdentified shape : "
                        "Rectangle\nStart side : ",
                        0),
              0u)
        << all;
    const auto valueOf = [&all](const std::string& label) {
      const std::size_t at = all.find(label);
      return at == std::string::npos ? -1.0 : std::stod(all.substr(at + label.size()));
    };
    EXPECT_NEAR(valueOf("length="), 20.0, 0.01);
    EXPECT_NEAR(valueOf("Main sides length ratio : "), 1.0, 1e-3);
    EXPECT_NEAR(valueOf("Start side turning angle : "), 0.0, 1e-3);
    EXPECT_NEAR(valueOf("End   Side turning angle : "), 0.0, 1e-3);
    EXPECT_DOUBLE_EQ(valueOf("Mesh size : "), kMeshSize);
    EXPECT_EQ(static_cast<int>(valueOf("Number of fillet rules data : ")), count);
    std::size_t dumps = 0;
    for (std::size_t at = all.find("Begin dump of VyrQelTopFilletRulesData *"); at != std::string::npos;
         at = all.find("Begin dump of VyrQelTopFilletRulesData *", at + 1))
      ++dumps;
    EXPECT_EQ(static_cast<int>(dumps), count);
    EXPECT_NE(all.find(dump), std::string::npos);
    const std::string last = "********** End dump of VyrQelTopFilletRulesDataManager **********\n";
    EXPECT_EQ(all.compare(all.size() - last.size(), last.size(), last), 0);
    // The configuration alone: the same shape and side lines between lines of its own.
    const std::string sides = all.substr(all.find("Identified shape : "),
                                         all.find("Min. mesh size : ") - all.find("Identified shape : "));
    EXPECT_EQ(VyrTestPrinted([&] { manager.DumpConfiguration(); }),
              "\n********** Begin dump of configuration **********\n" + sides +
                  "********** End dump of configurtion **********\n\n");

    // Every record at once, with the visualisation status as mask and the side abscissas as labels.
    visu.texts.clear();
    manager.SetVisStatus(0x1);
    manager.VisualizeAll();
    ASSERT_EQ(static_cast<int>(visu.texts.size()), 2 * count);
    char abscissa[32];
    std::snprintf(abscissa, sizeof abscissa, "%.4f", inner->GetStartSideAbscissa());
    EXPECT_EQ(visu.texts[2].text, abscissa);
  }
  built.topology.visu = nullptr;
  ExpectNoRecordLeft();
}

// The curvature display of a ring's start side writes the side's radius at its points: each label
// reads the radius of the one circle it stands on, about the ring's centre.
TEST(FilletRulesData, TheCurvatureDisplayWritesTheStartSidesRadiusAtItsPoints)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::Annulus(20.0, 10.0), 4.0);
  ASSERT_EQ(built.built, S_OK);
  VyrTestRecordingVisu visu;
  built.topology.visu = &visu;
  {
    Manager manager(&built.topology);
    ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
    EXPECT_EQ(manager.PartitionByCurveCurvature(), E_FAIL);  // no main sides yet
    BoundDomain bound(manager, built.Manager().GetFirstDomain());
    ASSERT_EQ(bound.shape, Shape::Annulus);
    ASSERT_EQ(manager.PartitionByCurveCurvature(), S_OK);
    ASSERT_FALSE(visu.texts.empty());
    for (const auto& label : visu.texts)
    {
      const double radius = std::stod(label.text);
      EXPECT_TRUE(std::abs(radius - 10.0) < 0.1 || std::abs(radius - 20.0) < 0.1) << label.text;
      EXPECT_NEAR(std::hypot(label.at[0], label.at[1]), radius, 0.1) << label.text;
      EXPECT_NEAR(radius, std::stod(visu.texts.front().text), 0.1);  // all on the one start side
    }
  }
  built.topology.visu = nullptr;
  ExpectNoRecordLeft();
}

// The shape tests on the corners that the contour's angles give: a rectangle has four corners of
// at most 140 degrees and nothing sharper than 30, a triangle and a lens do not; asked for its own
// shape each is recognised, with as many sides as corners round its whole contour, and a shape
// without corners never is.
TEST(FilletRulesData, EachShapeIsRecognisedFromItsCornersAndOnlyARectangleAsOne)
{
  struct Case
  {
    const char* name;
    std::function<VyrBody_var()> body;
    bool rectangle;
    Shape shape;
    int sides;
  };
  const Case cases[] = {
      {"rectangle", [] { return VyrBodyBuilder::Rectangle(40.0, 10.0); }, true, Shape::Rectangle, 4},
      {"equilateral triangle",
       [] {
         return VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {20.0, 20.0 * std::sqrt(3.0), 0.0}});
       },
       false, Shape::Triangle, 3},
      {"lens", [] { return VyrBodyBuilder::Lens(30.0, 6.0); }, false, Shape::Lens, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology built(c.body(), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    Manager manager(&built.topology);
    ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
    VyrQelTopDomainContour* contour = built.Manager().GetFirstDomain()->HasMonoContourActive();
    ASSERT_NE(contour, nullptr);
    VyrQelMapOfObject angles;
    int flag = -1;
    EXPECT_EQ(manager.RecognizeFilletRectangle(contour, flag, angles), c.rectangle);
    EXPECT_EQ(flag, 0);
    ASSERT_GE(angles.GetCount(), c.sides);

    for (const Shape asked : {c.shape, Shape::Annulus})
    {
      Shape candidate = asked;
      Manager::Sides sides{};
      Manager::Corners corners{};
      int count = -1;
      const bool recognised =
          Manager::RecognizeShape(contour, candidate, angles, manager.GetMeshSize(), manager.GetMinSize(), 30.0, 60.0,
                                  0.0, count, corners, sides, RuleType::FilletRules);
      EXPECT_EQ(recognised, asked == c.shape);
      EXPECT_EQ(count, recognised ? c.sides : 0);
      double perimeter = 0.0;
      for (VyrQelTopWire* side : sides)
      {
        if (side)
          perimeter += side->GetLength();
        delete side;
      }
      if (recognised)
      {
        EXPECT_NEAR(perimeter, contour->GetLengthOnTess(), 1e-6 * perimeter);
      }
    }
    Manager::RemoveCorners(angles);
    EXPECT_FALSE(manager.RecognizeFilletRectangle(nullptr, flag, angles));
  }
  ExpectNoRecordLeft();
}

// Moving a record of the chain after another keeps the count and relinks both ways: the head moved
// inside, the tail moved to the front's second place, and a record moved after itself stays.
TEST(FilletRulesData, ARecordMovedAfterAnotherKeepsTheChainWhole)
{
  SampledTrapezoid sampled;
  ASSERT_NO_FATAL_FAILURE(sampled.Sample());
  Manager& manager = sampled.manager;
  const auto order = [&manager] {
    std::vector<Data*> forward;
    for (Data* record = manager.GetFirstFilletRulesData(); record; record = record->GetNext())
      forward.push_back(record);
    std::vector<Data*> backward;
    Data* last = forward.empty() ? nullptr : forward.back();
    for (Data* record = last; record; record = record->GetPrev())
      backward.insert(backward.begin(), record);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(static_cast<int>(forward.size()), manager.GetNbFilleRulesData());
    return forward;
  };
  std::vector<Data*> chain = order();
  ASSERT_GE(chain.size(), 4u);
  const std::size_t n = chain.size();

  ASSERT_EQ(manager.MoveAfter(chain[0], chain[2]), S_OK);
  std::vector<Data*> expected = {chain[1], chain[2], chain[0]};
  expected.insert(expected.end(), chain.begin() + 3, chain.end());
  EXPECT_EQ(order(), expected);
  ASSERT_EQ(manager.MoveAfter(chain[n - 1], chain[1]), S_OK);
  expected = {chain[1], chain[n - 1], chain[2], chain[0]};
  expected.insert(expected.end(), chain.begin() + 3, chain.end() - 1);
  EXPECT_EQ(order(), expected);
  EXPECT_EQ(manager.MoveAfter(chain[2], chain[2]), S_OK);
  EXPECT_EQ(order(), expected);
  EXPECT_EQ(manager.MoveAfter(nullptr, chain[2]), E_FAIL);
  EXPECT_EQ(manager.MoveAfter(chain[2], nullptr), E_FAIL);
  EXPECT_EQ(order(), expected);
}

// On the trapezoid's straight main sides the distance between the points of two records is the
// difference of their abscissas, side by side; a record has no distance to itself or to nothing.
TEST(FilletRulesData, TheChordBetweenTwoRecordsOnStraightSidesIsTheirAbscissaGap)
{
  SampledTrapezoid sampled;
  ASSERT_NO_FATAL_FAILURE(sampled.Sample());
  Manager& manager = sampled.manager;
  Data* first = manager.GetFirstFilletRulesData();
  ASSERT_NE(first, nullptr);
  int pairs = 0;
  for (Data* record = first->GetNext(); record; record = record->GetNext())
  {
    double alongStart = -1.0;
    double alongEnd = -1.0;
    double chordStart = -1.0;
    double chordEnd = -1.0;
    record->GetDistances(first, alongStart, alongEnd, true);
    record->GetDistances(first, chordStart, chordEnd, false);
    EXPECT_GT(alongStart, 0.0);
    EXPECT_NEAR(chordStart, alongStart, 1e-6 * (1.0 + alongStart)) << record->GetTag();
    EXPECT_NEAR(chordEnd, alongEnd, 1e-6 * (1.0 + alongEnd)) << record->GetTag();
    ++pairs;
  }
  EXPECT_GE(pairs, 2);
  for (const bool byAbscissa : {true, false})
  {
    double start = 0.0;
    double end = 0.0;
    first->GetDistances(first, start, end, byAbscissa);
    EXPECT_EQ(start, -1.0);
    EXPECT_EQ(end, -1.0);
    first->GetDistances(nullptr, start, end, byAbscissa);
    EXPECT_EQ(start, -1.0);
    EXPECT_EQ(end, -1.0);
  }
}

// A minimum size above every width makes the cleaning drop the whole chain: the walk from the head
// takes every record, the walk back from the tail meets the same records again, and the trace counts
// each record removed once.
TEST(FilletRulesData, CleaningAChainNarrowerThanTheMinimumCountsEachRecordRemovedOnce)
{
  SampledTrapezoid sampled;
  ASSERT_NO_FATAL_FAILURE(sampled.Sample());
  VyrTestBuiltTopology& built = sampled.built;
  Manager& manager = sampled.manager;
  const int count = manager.GetNbFilleRulesData();
  ASSERT_GE(count, 2);

  built.Manager().GetMeshSpecs()->SetMeshSizes(5.0, 1000.0, 6.0);
  ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
  manager.SetVerboseFlag(1);
  const std::string trace = VyrTestPrinted(
      [&] { manager.CleanFilletRulesDataSampling(false, nullptr, nullptr, nullptr, nullptr); });
  EXPECT_EQ(manager.GetNbFilleRulesData(), 0);
  EXPECT_EQ(manager.GetFirstFilletRulesData(), nullptr);
  const std::string expected = "Number of filletRulesData suppressed in domain " +
                               std::to_string(built.Manager().GetFirstDomain()->GetTag()) + ": " +
                               std::to_string(count) + "\n";
  EXPECT_NE(trace.find(expected), std::string::npos) << trace;
}

// The rectangle rule's sampling of a 40 x 10 strip, 8 samples a side at mesh size 5. By default it
// samples the inside only; at verbose level 1 a rectangle is sampled from end to end, at t = 0 and
// t = 1 as well, for the fillet rules on the lateral sides, which give the strip's width there. A
// switch request keeps the inside. Under the other rules the ends are sampled as paths between the
// strip's corners, along its lateral sides: plain records at t = 0, and at t = 1 an internal one under
// the automatic mapping rules and a plain one under the rib rules; they too measure the width.
TEST(FilletRulesData, TheRectangleRuleSamplesTheEndsOfARectangleOnlyWhenVerbose)
{
  constexpr std::uint32_t kExtremity = Data::FilletRulesDataExtremityEval;
  constexpr std::uint32_t kInternal = Data::FilletRulesDataInternalEval;
  const struct
  {
    const char* name;
    RuleType type;
    int verbose;
    bool withSwitch;
    int records, internal;
    std::uint32_t head, tail;
  } cases[] = {
      {"automap, quiet", RuleType::AutoMapRules, 0, false, 8, 8, kInternal, kInternal},
      {"fillet, verbose", RuleType::FilletRules, 1, false, 10, 8, kExtremity, kExtremity},
      {"fillet, verbose, switch", RuleType::FilletRules, 1, true, 8, 8, kInternal, kInternal},
      {"automap, verbose", RuleType::AutoMapRules, 1, false, 10, 9, 0, kInternal},
      {"rib, verbose", RuleType::FilletRibRules, 1, false, 10, 8, 0, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology built(VyrTestBodies::Strip(40.0, 10.0), 5.0);
    ASSERT_EQ(built.built, S_OK);
    Manager manager(&built.topology);
    ASSERT_EQ(manager.Init(30.0, 60.0, c.type, false), S_OK);
    BoundDomain bound(manager, built.Manager().GetFirstDomain());
    ASSERT_EQ(bound.shape, Shape::Rectangle);
    ASSERT_EQ(bound.bound, S_OK);
    ASSERT_EQ(manager.GetNbInternalEvaluations(), 8);
    manager.SetVerboseFlag(c.verbose);
    int switchFlag = -1;
    int records = 0;
    int evaluations = 1;
    int plane = 0;
    int internal = 0;
    ASSERT_EQ(manager.EvalRadiusAnglesWidthBetweenSidesForRectangleRule(c.withSwitch ? &switchFlag : nullptr, records,
                                                                        evaluations, plane, internal),
              S_OK);
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(manager.GetNbFilleRulesData(), c.records);
    EXPECT_EQ(internal, c.internal);
    EXPECT_EQ(evaluations, c.records);  // one a record
    EXPECT_EQ(plane, c.records);        // the strip is flat
    if (c.withSwitch)
    {
      EXPECT_EQ(switchFlag, 0);
    }
    // The start side runs against the end side: at t the samples lie at 40 (1 - t) and 40 t.
    for (Data* record = manager.GetFirstFilletRulesData(); record; record = record->GetNext())
      EXPECT_NEAR(record->GetStartSideAbscissa() + record->GetEndSideAbscissa(), 40.0, 1e-9);
    Data* head = manager.GetFirstFilletRulesData();
    Data* tail = manager.GetLastFilletRulesData();
    ASSERT_TRUE(head && tail);
    EXPECT_EQ(head->GetStatus(), c.head);
    EXPECT_EQ(tail->GetStatus(), c.tail);
    if (c.records == 10)
    {
      EXPECT_NEAR(head->GetWidth(), 10.0, 1e-9);
      EXPECT_NEAR(tail->GetWidth(), 10.0, 1e-9);
    }
    if (c.head == kExtremity)
    {
      EXPECT_NE(head->GetLateralSide(), nullptr);
    }
  }
  ExpectNoRecordLeft();
}

// The ranges of the l-bracket's bend, radius 6 through a right angle, between its main sides. A
// caller that has switched the sides gets the full turn for every angle and no width, the radii
// still measured. Wrong side numbers and a missing domain fail with every range 0. The curvature
// radii along the bend's lateral sides are those of its arcs.
TEST(FilletRulesData, TheRangesOfABendAfterASwitchAreTheFullTurnWithoutWidth)
{
  BuiltPart part("l-bracket.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  const std::vector<VyrQelTopDomain*> domains = FilletDomains(part);
  ASSERT_EQ(domains.size(), 1u);
  part.Manager()->GetMeshSpecs()->SetMeshSizes(2.0, 0.2, 3.0);
  Manager manager(part.topology);
  ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
  const double chord = 2.0 * 6.0 * std::sin(kPi / 4.0);

  struct Ranges
  {
    int evaluations = -1;
    double width[2] = {-1.0, -1.0}, radius[2] = {-1.0, -1.0}, angle[3] = {-1.0, -1.0, -1.0};
  };
  const auto measure = [&manager](VyrQelTopDomain* domain, const Manager::Sides& sides, int first, int second,
                                  int switched, Ranges& r) {
    return manager.ComputeRectangleInfoOnOppositeSide(domain, sides, first, second, switched, r.evaluations,
                                                      r.width[0], r.width[1], r.radius[0], r.radius[1], r.angle[0],
                                                      r.angle[1], r.angle[2]);
  };
  for (const int switched : {0, 1})
  {
    SCOPED_TRACE(switched);
    manager.Reset();
    Manager::Sides sides{};
    Manager::Corners corners{};
    int ends[2] = {-1, -1};
    int mains[2] = {-1, -1};
    int count = 0;
    ASSERT_EQ(manager.IdentifyShapeSides(domains[0], manager.GetMeshSize(), sides, ends[0], ends[1], mains[0],
                                         mains[1], count, corners),
              Shape::Rectangle);
    Ranges r;
    ASSERT_EQ(measure(domains[0], sides, mains[0], mains[1], switched, r), S_OK);
    EXPECT_GT(r.evaluations, 0);
    EXPECT_NEAR(r.radius[0], 6.0, 0.01);
    EXPECT_NEAR(r.radius[1], 6.0, 0.01);
    if (switched)
    {
      for (const double angle : r.angle)
        EXPECT_DOUBLE_EQ(angle, 2.0 * kPi);
      EXPECT_EQ(r.width[0], 0.0);
      EXPECT_EQ(r.width[1], 0.0);
    }
    else
    {
      for (const double angle : r.angle)
        EXPECT_NEAR(angle, 90.0, 3.0);
      EXPECT_NEAR(r.width[0], chord, 0.01);
      EXPECT_NEAR(r.width[1], chord, 0.01);
    }

    const struct
    {
      bool withDomain;
      int first, second;
    } wrong[] = {{true, -1, mains[1]}, {true, mains[0], 4}, {true, mains[0], mains[0]}, {false, mains[0], mains[1]}};
    for (const auto& w : wrong)
    {
      Ranges failed;
      EXPECT_EQ(measure(w.withDomain ? domains[0] : nullptr, sides, w.first, w.second, switched, failed), E_FAIL);
      EXPECT_EQ(failed.evaluations, 0);
      for (const double value : {failed.width[0], failed.width[1], failed.radius[0], failed.radius[1],
                                 failed.angle[0], failed.angle[1], failed.angle[2]})
        EXPECT_EQ(value, 0.0);
    }
    // The lateral sides are the bend's arcs of radius 6.
    int lateralCount = 0;
    Manager::LateralSides laterals{};
    manager.GetLateralSides(lateralCount, laterals);
    ASSERT_EQ(lateralCount, 2);
    double radii[4] = {-1.0, -1.0, -1.0, -1.0};
    ASSERT_EQ(manager.GetCrvRadiusOnSide(laterals[0], radii[0], radii[1], radii[2], radii[3]), S_OK);
    // The window's ends, 2 % in from the arc's, lie on its chords: circles through them are smaller.
    EXPECT_NEAR(radii[1], 6.0, 0.01);
    EXPECT_GT(radii[0], 5.0);
    EXPECT_LE(radii[0], radii[2]);
    EXPECT_LE(radii[2], radii[1]);
    manager.Reset();
    for (VyrQelTopWire* side : sides)
      delete side;
  }
}

// The curvature evaluation of a sampled 40 x 10 strip, two points a record: the records' counts
// summed, the two records on the lateral sides left out when directions are asked. On the flat strip
// every evaluation lies on a plane and none runs along the path. A record is evaluated once only, so
// a second pass evaluates just the two left out.
TEST(FilletRulesData, EvaluatingTheCurvaturesSumsTheRecordsCounts)
{
  VyrTestBuiltTopology built(VyrTestBodies::Strip(40.0, 10.0), 5.0);
  ASSERT_EQ(built.built, S_OK);
  {
    Manager manager(&built.topology);
    ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
    BoundDomain bound(manager, built.Manager().GetFirstDomain());
    ASSERT_EQ(bound.bound, S_OK);
    int records = 0;
    int none = 0;  // no evaluation while sampling
    int plane = 0;
    int withoutBoundary = 0;
    int internal = 0;
    ASSERT_EQ(manager.EvalRadiusAnglesWidthBetweenSidesForFilletRule(nullptr, records, none, plane, withoutBoundary,
                                                                     internal),
              S_OK);
    ASSERT_EQ(records, 10);  // 8 inside and one on each lateral side
    EXPECT_EQ(none, 0);

    VyrQel2DPointOnSupport work(built.Manager().GetTessSupport(), kOrigin);
    int direction = 0;
    int evaluations = -1;
    int longitudinal = -1;
    EXPECT_EQ(manager.EvaluateCurvatures(&direction, 2, &work, evaluations, longitudinal, plane), S_OK);
    EXPECT_EQ(evaluations, 2 * 8);
    EXPECT_EQ(longitudinal, 0);
    EXPECT_EQ(plane, 2 * 8);
    EXPECT_EQ(manager.EvaluateCurvatures(nullptr, 2, &work, evaluations, longitudinal, plane), S_OK);
    EXPECT_EQ(evaluations, 2 * 2);
    EXPECT_EQ(plane, 2 * 2);
    for (Data* record = manager.GetFirstFilletRulesData(); record; record = record->GetNext())
      EXPECT_EQ(record->GetNbEvaluations(), 2);

    double radii[4] = {-1.0, -1.0, -1.0, -1.0};
    EXPECT_EQ(manager.GetCrvRadiusOnSide(nullptr, radii[0], radii[1], radii[2], radii[3]), E_FAIL);
  }
  ExpectNoRecordLeft();
}

// The corner criteria of each shape on angle maps given in increasing order, with D = 30 and V = 60:
// for the fillet rules a rectangle's corners may leave 90 +- 30 (less 1 %) but not 90 +- 60, and
// then make a quadrangle; a fifth angle must stand 10 degrees off the fourth. The rib and automap
// rules bound the corners by fixed angles; a triangle's sharpest corner has its own bound per rule.
TEST(FilletRulesData, TheCornerAnglesDecideEachShapeByRule)
{
  VyrTestBuiltTopology built(VyrTestBodies::Strip(40.0, 10.0), 5.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopDomainContour* contour = built.Manager().GetFirstDomain()->HasMonoContourActive();
  ASSERT_NE(contour, nullptr);
  const struct
  {
    const char* name;
    RuleType type;
    Shape candidate;
    std::vector<double> angles;
    bool accepted;
    Shape result;
  } cases[] = {
      {"within 59.4 to 121.2", RuleType::FilletRules, Shape::Rectangle, {62.0, 88.0, 95.0, 118.0}, true,
       Shape::Rectangle},
      {"sharpest below 59.4", RuleType::FilletRules, Shape::Rectangle, {55.0, 88.0, 95.0, 118.0}, true,
       Shape::Quadrangle},
      {"widest above 121.2", RuleType::FilletRules, Shape::Rectangle, {62.0, 88.0, 95.0, 125.0}, true,
       Shape::Quadrangle},
      {"sharpest below 30", RuleType::FilletRules, Shape::Rectangle, {25.0, 88.0, 95.0, 118.0}, false,
       Shape::Rectangle},
      {"fifth near the fourth", RuleType::FilletRules, Shape::Rectangle, {62.0, 88.0, 95.0, 118.0, 125.0}, false,
       Shape::Rectangle},
      {"fifth smooth", RuleType::FilletRules, Shape::Rectangle, {62.0, 88.0, 95.0, 118.0, 170.0, 185.0}, true,
       Shape::Rectangle},
      {"last beyond 240", RuleType::FilletRules, Shape::Rectangle, {62.0, 88.0, 95.0, 118.0, 170.0, 245.0}, false,
       Shape::Rectangle},
      {"rib, fourth above 130", RuleType::FilletRibRules, Shape::Rectangle, {62.0, 88.0, 95.0, 131.0, 100.0}, false,
       Shape::Rectangle},
      {"rib, fifth not counted", RuleType::FilletRibRules, Shape::Rectangle, {31.0, 88.0, 95.0, 129.0, 100.0}, true,
       Shape::Rectangle},
      {"automap, fourth above 140", RuleType::AutoMapRules, Shape::Rectangle, {62.0, 88.0, 95.0, 141.0}, false,
       Shape::Rectangle},
      {"automap, fifth below 120", RuleType::AutoMapRules, Shape::Rectangle, {62.0, 88.0, 95.0, 118.0, 119.0}, false,
       Shape::Rectangle},
      {"automap, smooth fifth", RuleType::AutoMapRules, Shape::Rectangle, {31.0, 88.0, 95.0, 139.0, 121.0, 239.0},
       true, Shape::Rectangle},
      {"triangle, sharp apex", RuleType::FilletRules, Shape::Triangle, {20.0, 85.0, 95.0, 170.0}, true,
       Shape::Triangle},
      {"triangle, apex below 15", RuleType::FilletRules, Shape::Triangle, {14.0, 85.0, 95.0}, false, Shape::Triangle},
      {"triangle, fourth not smooth", RuleType::FilletRules, Shape::Triangle, {20.0, 85.0, 95.0, 140.0}, false,
       Shape::Triangle},
      {"rib triangle, apex above 60", RuleType::FilletRibRules, Shape::Triangle, {70.0, 85.0, 95.0}, false,
       Shape::Triangle},
      {"rib triangle, sharp apex", RuleType::FilletRibRules, Shape::Triangle, {14.0, 85.0, 95.0}, true,
       Shape::Triangle},
      {"no such shape", RuleType::FilletRules, Shape::Annulus, {62.0, 88.0, 95.0, 118.0}, false, Shape::Annulus},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The criteria read the angles only: the keys stand for corners.
    std::vector<int> keys(c.angles.size());
    VyrQelMapOfObject angles;
    for (std::size_t i = 0; i < c.angles.size(); ++i)
      ASSERT_EQ(angles.Add(&keys[i], c.angles[i]), S_OK);
    Shape candidate = c.candidate;
    EXPECT_EQ(Manager::IsValidDomainShapeFromCriteria(contour, candidate, angles, 5.0, 0.5, 30.0, 60.0, c.type),
              c.accepted);
    if (c.accepted)
    {
      EXPECT_EQ(candidate, c.result);
    }
  }
  Shape candidate = Shape::Rectangle;
  VyrQelMapOfObject none;
  EXPECT_FALSE(Manager::IsValidDomainShapeFromCriteria(nullptr, candidate, none, 5.0, 0.5, 30.0, 60.0,
                                                       RuleType::FilletRules));
}

// A triangle of sides 31, 30 and 5, its corners of 9.3, 73.9 and 96.8 degrees within a distortion of
// 40: its end side is the short one and its main sides the two long ones, the longer first, whichever
// way its contour runs. Under the automap rules a domain that is no rectangle is no shape at once.
TEST(FilletRulesData, ATrianglesMainSidesAreItsTwoLongestTheLongerFirst)
{
  const double x = (31.0 * 31.0 + 30.0 * 30.0 - 5.0 * 5.0) / (2.0 * 31.0);
  const std::array<double, 3> corners[3] = {{0.0, 0.0, 0.0}, {31.0, 0.0, 0.0}, {x, std::sqrt(900.0 - x * x), 0.0}};
  const struct
  {
    const char* name;
    std::vector<std::array<double, 3>> polygon;
    RuleType type;
  } cases[] = {
      {"counter-clockwise", {corners[0], corners[1], corners[2]}, RuleType::FilletRules},
      {"clockwise", {corners[0], corners[2], corners[1]}, RuleType::FilletRules},
      {"automap", {corners[0], corners[1], corners[2]}, RuleType::AutoMapRules},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheet(c.polygon), 2.0);
    ASSERT_EQ(built.built, S_OK);
    Manager manager(&built.topology);
    ASSERT_EQ(manager.Init(40.0, 60.0, c.type, false), S_OK);
    Manager::Sides sides{};
    Manager::Corners found{};
    int ends[2] = {-2, -2};
    int mains[2] = {-2, -2};
    int count = -1;
    const Shape shape = manager.IdentifyShapeSides(built.Manager().GetFirstDomain(), manager.GetMeshSize(), sides,
                                                   ends[0], ends[1], mains[0], mains[1], count, found);
    EXPECT_EQ(manager.GetShape(), shape);
    if (c.type == RuleType::AutoMapRules)
    {
      EXPECT_EQ(shape, Shape::Unknown);
      EXPECT_EQ(count, 0);
      for (VyrQelTopWire* side : sides)
        EXPECT_EQ(side, nullptr);
      continue;
    }
    ASSERT_EQ(shape, Shape::Triangle);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(ends[1], -1);
    ASSERT_TRUE(ends[0] >= 0 && mains[0] >= 0 && mains[1] >= 0);
    EXPECT_NEAR(sides[static_cast<std::size_t>(ends[0])]->GetLength(), 5.0, 1e-6);
    EXPECT_NEAR(sides[static_cast<std::size_t>(mains[0])]->GetLength(), 31.0, 1e-6);
    EXPECT_NEAR(sides[static_cast<std::size_t>(mains[1])]->GetLength(), 30.0, 1e-6);
    for (VyrQelTopWire* side : sides)
      delete side;
  }
}

// The cleaning of a quadrangle 100 long and 10 wide whose one end slants at 55 degrees: the record
// on the slanted lateral side meets the main sides at 55 and 125 degrees, outside 90 +- 30 widened by
// 1 %, and goes; the
// record on the square end stays, unmarked; the inner record then first at the slanted end is marked
// as the limit of the cleaning.
TEST(FilletRulesData, TheCleaningDropsTheEndRecordOfAQuadranglesSlantedSide)
{
  const double run = 10.0 / std::tan(55.0 * kPi / 180.0);
  VyrTestBuiltTopology built(
      VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {100.0, 0.0, 0.0}, {100.0, 10.0, 0.0}, {run, 10.0, 0.0}}), 5.0);
  ASSERT_EQ(built.built, S_OK);
  {
    Manager manager(&built.topology);
    ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
    BoundDomain bound(manager, built.Manager().GetFirstDomain());
    ASSERT_EQ(bound.shape, Shape::Quadrangle);
    ASSERT_EQ(bound.bound, S_OK);
    int records = 0;
    ASSERT_EQ(Sample(manager, records), S_OK);
    EXPECT_EQ(records, manager.GetNbInternalEvaluations() + 1);
    int extremities = 0;
    int limits = 0;
    for (Data* record = manager.GetFirstFilletRulesData(); record; record = record->GetNext())
    {
      if (record->HasStatus(Data::FilletRulesDataExtremityEval))
      {
        ++extremities;
        EXPECT_FALSE(record->HasStatus(Data::FilletRulesDataLimitEval));
        ASSERT_NE(record->GetLateralSide(), nullptr);
        EXPECT_NEAR(record->GetLateralSide()->GetLength(), 10.0, 1e-6);  // the square end
      }
      limits += record->HasStatus(Data::FilletRulesDataLimitEval) ? 1 : 0;
    }
    EXPECT_EQ(extremities, 1);
    EXPECT_EQ(limits, 1);
    const Data* head = manager.GetFirstFilletRulesData();
    const Data* tail = manager.GetLastFilletRulesData();
    EXPECT_NE(head->HasStatus(Data::FilletRulesDataExtremityEval), tail->HasStatus(Data::FilletRulesDataExtremityEval));
  }
  ExpectNoRecordLeft();
}

// A trapezoid 100 long whose ends, 6 and 20 wide, differ by more than three times, as a rectangle
// for the fillet rules: its ends are too unequal, yet it passes when the narrower end is at least a
// mesh size, its end samples are no more than twice as wide as their neighbours and two samples
// fall within a rule's widths; before it is sampled there is nothing to refuse it on.
TEST(FilletRulesData, UnequalEndsPassWhenTwoSamplesFallWithinARule)
{
  const struct
  {
    const char* name;
    double size;
    double ruleMin, ruleMax;
    bool sampled;
    bool expected;
  } cases[] = {
      {"not sampled", 5.0, 50.0, 60.0, false, true},
      {"samples within the rule", 5.0, 0.0, 200.0, true, true},
      {"no sample within the rule", 5.0, 50.0, 60.0, true, false},
      {"narrow end below the mesh size", 7.0, 0.0, 200.0, true, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology built(VyrTestBodies::Trapezoid(100.0, 6.0, 20.0), c.size);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    AddFilletRule(*rules, "VyrQelStFilletRule", c.ruleMin, c.ruleMax);
    built.topology.rules = rules.Get();
    {
      Manager manager(&built.topology);
      ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
      ASSERT_EQ(manager.AddRules(false), 1);
      BoundDomain bound(manager, built.Manager().GetFirstDomain());
      ASSERT_EQ(bound.shape, Shape::Rectangle);
      ASSERT_EQ(bound.bound, S_OK);
      if (c.sampled)
      {
        int records = 0;
        ASSERT_EQ(Sample(manager, records), S_OK);
        ASSERT_GE(records, 3);
      }
      EXPECT_EQ(manager.CheckLengthRatio(), c.expected);
      // The straight main sides turn nowhere and hide no corner: the length ratio decides.
      EXPECT_EQ(manager.CheckShapeRegularity(), c.expected);
    }
    built.topology.rules = nullptr;
  }
  ExpectNoRecordLeft();
}

// The triangle of sides 31, 30 and 5 between its two long sides: a triangle's sides need only be
// longer than a mesh size, so it passes at size 2 and fails at 30.5; its corners are found at the
// sampling distance 2 at both sizes.
TEST(FilletRulesData, ATrianglesMainSidesMustOutlastTheMeshSize)
{
  const double x = (31.0 * 31.0 + 30.0 * 30.0 - 5.0 * 5.0) / (2.0 * 31.0);
  for (const double size : {2.0, 30.5})
  {
    SCOPED_TRACE(size);
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {31.0, 0.0, 0.0}, {x, std::sqrt(900.0 - x * x), 0.0}}), size);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    Manager manager(&built.topology);
    ASSERT_EQ(manager.Init(40.0, 60.0, RuleType::FilletRules, false), S_OK);
    Manager::Sides sides{};
    Manager::Corners corners{};
    int ends[2] = {-1, -1};
    int mains[2] = {-1, -1};
    int count = 0;
    VyrQelTopDomain* domain = built.Manager().GetFirstDomain();
    ASSERT_EQ(manager.IdentifyShapeSides(domain, 2.0, sides, ends[0], ends[1], mains[0], mains[1], count, corners),
              Shape::Triangle);
    ASSERT_EQ(manager.InitializeConfiguration(domain, sides, mains[0], mains[1]), S_OK);
    EXPECT_EQ(manager.CheckLengthRatio(), size < 30.0);
    EXPECT_EQ(manager.CheckShapeRegularity(), size < 30.0);
    manager.Reset();
    for (VyrQelTopWire* side : sides)
      delete side;
  }
}

// A boundary record of the 40 x 10 strip takes as its path the lateral curve that starts at its
// start side point, or else the one that ends at its end side point, each 10 long; between the
// lateral sides there is no such curve and no record, nor for a status that is not an end's.
TEST(FilletRulesData, ABoundaryRecordRunsAlongTheLateralCurveAtItsPoints)
{
  VyrTestBuiltTopology built(VyrTestBodies::Strip(40.0, 10.0), 5.0);
  ASSERT_EQ(built.built, S_OK);
  {
    Manager manager(&built.topology);
    ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
    BoundDomain bound(manager, built.Manager().GetFirstDomain());
    ASSERT_EQ(bound.bound, S_OK);
    int count = 0;
    Manager::LateralSides laterals{};
    manager.GetLateralSides(count, laterals);
    ASSERT_EQ(count, 2);
    VyrQel2DPointOnSupport start(built.Manager().GetTessSupport(), kOrigin);
    VyrQel2DPointOnSupport end(built.Manager().GetTessSupport(), kOrigin);
    constexpr std::uint32_t kEnd = Data::FilletRulesDataExtremityEval;
    // The main sides run against each other: one lateral side joins abscissa 40 of the start side
    // to 0 of the end side, the other 0 to 40.
    for (const auto& [onStart, onEnd] : {std::pair{40.0, 0.0}, std::pair{0.0, 40.0}})
    {
      Data* record = manager.EvaluateBoundaryPath(onStart, onEnd, laterals[0], &start, &end, kEnd);
      ASSERT_NE(record, nullptr) << onStart;
      EXPECT_NEAR(record->GetPathLength(), 10.0, 1e-9);
      EXPECT_NEAR(record->GetWidth(), 10.0, 1e-9);
      EXPECT_EQ(record->GetLateralSide(), laterals[0]);
    }
    EXPECT_EQ(manager.GetNbFilleRulesData(), 2);
    EXPECT_EQ(manager.EvaluateBoundaryPath(20.0, 20.0, laterals[0], &start, &end, kEnd), nullptr);
    EXPECT_EQ(manager.EvaluateBoundaryPath(40.0, 0.0, laterals[0], &start, &end, Data::FilletRulesDataInternalEval),
              nullptr);
    EXPECT_EQ(manager.EvaluateBoundaryPath(-1.0, 0.0, laterals[0], &start, &end, kEnd), nullptr);
    EXPECT_EQ(manager.GetNbFilleRulesData(), 2);
  }
  ExpectNoRecordLeft();
}

// The main sides of the 40 x 10 strip are ordered only from two distinct side numbers of 0 to 3
// that both hold a side: every other pair fails with the outputs cleared and no curve handed out,
// and the ranges are not measured between a missing side and another.
TEST(FilletRulesData, MainSidesAreOrderedOnlyBetweenTwoDistinctSidesThatExist)
{
  VyrTestBuiltTopology built(VyrTestBodies::Strip(40.0, 10.0), 5.0);
  ASSERT_EQ(built.built, S_OK);
  Manager manager(&built.topology);
  ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
  {
    BoundDomain bound(manager, built.Manager().GetFirstDomain());
    ASSERT_EQ(bound.bound, S_OK);
    const int m1 = bound.firstMain;
    const int m2 = bound.secondMain;
    Manager::Sides withoutSecond = bound.sides;
    withoutSecond[static_cast<std::size_t>(m2)] = nullptr;
    const struct
    {
      const char* name;
      const Manager::Sides* sides;
      int first, second;
    } wrong[] = {{"below 0", &bound.sides, -1, m2},
                 {"above 3", &bound.sides, m1, 4},
                 {"identical", &bound.sides, m1, m1},
                 {"missing", &withoutSecond, m1, m2}};
    for (const auto& w : wrong)
    {
      SCOPED_TRACE(w.name);
      VyrQelTopWire* longer = bound.sides[0];
      VyrQelTopWire* shorter = bound.sides[0];
      int count = -1;
      Manager::LateralSides laterals{bound.sides[0], bound.sides[0]};
      VyrQelTessCurve* curves[2] = {nullptr, nullptr};
      int orientation = 0;
      EXPECT_EQ(Manager::ComputeMainSideInfosOnRectangle(RuleType::FilletRules, *w.sides, w.first, w.second, longer,
                                                         shorter, count, laterals, curves[0], curves[1],
                                                         orientation),
                E_FAIL);
      EXPECT_EQ(longer, nullptr);
      EXPECT_EQ(shorter, nullptr);
      EXPECT_EQ(count, 0);
      EXPECT_EQ(laterals[0], nullptr);
      EXPECT_EQ(laterals[1], nullptr);
      EXPECT_EQ(curves[0], nullptr);
      EXPECT_EQ(curves[1], nullptr);
      EXPECT_EQ(orientation, 1);
    }
    int evaluations = -1;
    double values[7] = {-1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0};
    EXPECT_EQ(manager.ComputeRectangleInfoOnOppositeSide(built.Manager().GetFirstDomain(), withoutSecond, m1, m2, 0,
                                                         evaluations, values[0], values[1], values[2], values[3],
                                                         values[4], values[5], values[6]),
              E_FAIL);
    EXPECT_EQ(evaluations, 0);
    for (const double value : values)
      EXPECT_EQ(value, 0.0);
    manager.Reset();
  }
  ExpectNoRecordLeft();
}

// A rectangle bound without one of its lateral sides cannot be sampled: the fillet rule fails at
// the end that has none (the records made before it stay until the manager is reset), the verbose
// rectangle rule traces the missing side and fails, and the switch test, left without a record,
// traces so when verbose and does not switch.
TEST(FilletRulesData, ARectangleBoundWithoutALateralSideCannotBeSampled)
{
  VyrTestBuiltTopology built(VyrTestBodies::Strip(40.0, 10.0), 5.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopDomain* domain = built.Manager().GetFirstDomain();
  Manager manager(&built.topology);
  ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRules, false), S_OK);
  {
    BoundDomain bound(manager, domain);
    ASSERT_EQ(bound.shape, Shape::Rectangle);
    ASSERT_EQ(bound.bound, S_OK);
    std::vector<int> left;  // records left by each failed sampling
    for (int k = 0; k < 4; ++k)
    {
      if (k == bound.firstMain || k == bound.secondMain)
        continue;
      SCOPED_TRACE(k);
      Manager::Sides sides = bound.sides;
      sides[static_cast<std::size_t>(k)] = nullptr;
      const auto rebind = [&] {
        manager.SetVerboseFlag(0);
        ASSERT_EQ(manager.InitializeConfiguration(domain, sides, bound.firstMain, bound.secondMain), S_OK);
        ASSERT_EQ(manager.GetShape(), Shape::Rectangle);
        manager.SetVerboseFlag(1);
      };
      rebind();
      int records = -1;
      EXPECT_EQ(Sample(manager, records), E_FAIL);
      EXPECT_EQ(records, 0);
      left.push_back(manager.GetNbFilleRulesData());

      rebind();
      int evaluations = 1;
      int plane = -1;
      int internal = -1;
      HRESULT sampled = S_OK;
      EXPECT_EQ(VyrTestPrinted([&] {
                  sampled = manager.EvalRadiusAnglesWidthBetweenSidesForRectangleRule(nullptr, records, evaluations,
                                                                                      plane, internal);
                }),
                "invalid null lateral side for rectangle\n");
      EXPECT_EQ(sampled, E_FAIL);
      EXPECT_EQ(manager.GetNbFilleRulesData(), 0);

      for (const int verbose : {0, 1})
      {
        rebind();
        manager.SetVerboseFlag(verbose);
        bool switched = true;
        internal = -1;
        EXPECT_EQ(VyrTestPrinted([&] { switched = manager.IsNeedToSwitchSides(internal); }),
                  verbose ? "IsNeededToSwitchRectangleMeshSide : No point found to compute rectangle parameters\n"
                          : "");
        EXPECT_FALSE(switched);
        EXPECT_EQ(internal, 0);
      }
    }
    ASSERT_EQ(left.size(), 2u);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left[0], 0);  // no first lateral side: nothing sampled
    EXPECT_GT(left[1], 0);  // no last lateral side: the records up to that end
    manager.Reset();
  }
  ExpectNoRecordLeft();
}

// Under the rib rules a trapezoid 100 long from 4 to 14 wide can be bound across its two ends, but
// their lengths lie more than 3 apart: the length ratio check fails and says so, and at verbose
// level 1 gives both lengths; the regularity check then fails at that first step.
TEST(FilletRulesData, MainSidesMoreThanThreeTimesApartFailTheLengthRatio)
{
  VyrTestBuiltTopology built(VyrTestBodies::Trapezoid(100.0, 4.0, 14.0), 5.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopDomain* domain = built.Manager().GetFirstDomain();
  Manager manager(&built.topology);
  ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRibRules, false), S_OK);
  {
    BoundDomain bound(manager, domain);
    ASSERT_EQ(bound.shape, Shape::Rectangle);
    int ends[2] = {-1, -1};
    int count = 0;
    for (int i = 0; i < 4; ++i)
      if (bound.sides[static_cast<std::size_t>(i)] && bound.sides[static_cast<std::size_t>(i)]->GetLength() < 50.0 &&
          count < 2)
        ends[count++] = i;
    ASSERT_EQ(count, 2);
    ASSERT_EQ(manager.InitializeConfiguration(domain, bound.sides, ends[0], ends[1]), S_OK);
    const double lengths[2] = {manager.GetStartSide()->GetLength(), manager.GetEndSide()->GetLength()};
    EXPECT_NEAR(std::max(lengths[0], lengths[1]) / std::min(lengths[0], lengths[1]), 3.5, 1e-6);
    char failed[256];
    std::snprintf(failed, sizeof failed, "CheckLengthRatio: Check lengthRatio criteria failed for %-15s in domain %u\n",
                  manager.GetShapeName(), domain->GetTag());
    char excessive[256];
    std::snprintf(excessive, sizeof excessive,
                  "\n Excessive lenght ratio between main opposite sides lenStartSide=%f, lenEndSide=%f for %-15s "
                  "in domain\n\n",
                  lengths[0], lengths[1], manager.GetShapeName());
    char regularity[256];
    std::snprintf(regularity, sizeof regularity,
                  "CheckShapeRegularity: CheckLengthRatio criteria failed for %-15s in domain %u\n",
                  manager.GetShapeName(), domain->GetTag());
    for (const int verbose : {0, 1})
    {
      SCOPED_TRACE(verbose);
      manager.SetVerboseFlag(verbose);
      bool held = true;
      EXPECT_EQ(VyrTestPrinted([&] { held = manager.CheckLengthRatio(); }),
                std::string(failed) + (verbose ? excessive : ""));
      EXPECT_FALSE(held);
      held = true;
      EXPECT_EQ(VyrTestPrinted([&] { held = manager.CheckShapeRegularity(); }),
                std::string(failed) + (verbose ? excessive : "") + regularity);
      EXPECT_FALSE(held);
    }
    manager.Reset();
  }
  ExpectNoRecordLeft();
}

// A record at a width cannot be made from a record that lies beyond the ends of both main sides: the
// first try finds no path there, and the interpolation ends without a record. At verbose level 1
// it says so and why, with the two records' abscissas and those it tried; quiet, it says nothing.
TEST(FilletRulesData, AnInterpolationWithoutAPathAtItsAbscissasMakesNoRecordAndSaysWhy)
{
  {
    SampledTrapezoid sampled;
    ASSERT_NO_FATAL_FAILURE(sampled.Sample());
    Manager& manager = sampled.manager;
    Data* b = manager.GetFirstFilletRulesData()->GetNext();
    ASSERT_NE(b, nullptr);
    const int records = manager.GetNbFilleRulesData();
    const double beyond[2] = {manager.GetStartSide()->GetLength() + 50.0, manager.GetEndSide()->GetLength() + 50.0};
    Data outside(&manager, nullptr, 0);
    ASSERT_EQ(outside.Initialize(beyond[0], beyond[1], nullptr, 0.0, nullptr, 0.0, nullptr, b->GetStartPoint(),
                                 b->GetEndPoint(), b->GetPath(), 99),
              S_OK);
    const double w = outside.GetWidth();
    ASSERT_NEAR(w, b->GetWidth(), 1e-9);  // the same width: the abscissas tried are the outside record's
    for (const int verbose : {0, 1})
    {
      SCOPED_TRACE(verbose);
      manager.SetVerboseFlag(verbose);
      Data* made = b;
      const std::string printed = VyrTestPrinted([&] { made = manager.InterpolateForWidth(&outside, b, w); });
      EXPECT_EQ(made, nullptr);
      EXPECT_EQ(manager.GetNbFilleRulesData(), records);
      if (verbose == 0)
      {
        EXPECT_EQ(printed, "");
        continue;
      }
      char expected[1024];
      std::snprintf(expected, sizeof expected,
                    "VyrQelTopFilletRulesDataManager::InterpolateForWidth: Fail to find newFilletRulesData\n"
                    "Invalid null interpolated FilletRulesData for width\n"
                    "TopDomain=%u, StartSide=%u, EndSide=%u, width=%f\n"
                    "absOnStartSideA=%f, absOnStartSideB=%f, newStartAbs=%f\n"
                    "absOnEndSideA  =%f, absOnEndSideB  =%f, newEndAbs  =%f\n",
                    manager.GetTopDomain()->GetTag(), manager.GetStartSide()->GetTag(), manager.GetEndSide()->GetTag(),
                    w, beyond[0], b->GetStartSideAbscissa(), beyond[0], beyond[1], b->GetEndSideAbscissa(), beyond[1]);
      EXPECT_EQ(printed.substr(0, std::strlen(expected)), expected);
      // The two records' dumps follow.
      EXPECT_EQ(printed.substr(std::strlen(expected)),
                VyrTestPrinted([&] { outside.Dump(); }) + VyrTestPrinted([&] { b->Dump(); }));
    }
  }
  ExpectNoRecordLeft();
}

// The l-bracket's bend bound across its two arcs (as only the rib rules allow, the arcs being far
// shorter than the bend is long) is sampled along the bend's axis, where the surface does not curve:
// most evaluations find their smaller curvature along the path, and both samplings ask for the
// sides to be switched. Bound between its straight sides it is sampled across the arcs and does not.
TEST(FilletRulesData, ABendSampledAlongItsAxisAsksForTheSidesToBeSwitched)
{
  BuiltPart part("l-bracket.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  const std::vector<VyrQelTopDomain*> domains = FilletDomains(part);
  ASSERT_EQ(domains.size(), 1u);
  part.Manager()->GetMeshSpecs()->SetMeshSizes(2.0, 0.2, 3.0);
  Manager manager(part.topology);
  ASSERT_EQ(manager.Init(30.0, 60.0, RuleType::FilletRibRules, false), S_OK);
  {
    BoundDomain bound(manager, domains[0]);
    ASSERT_EQ(bound.shape, Shape::Rectangle);
    ASSERT_EQ(bound.bound, S_OK);
    const struct
    {
      const char* name;
      int first, second;
      int switched;
    } cases[] = {{"across the arcs", bound.firstMain, bound.secondMain, 0},
                 {"along the axis", bound.firstEnd, bound.secondEnd, 1}};
    for (const auto& c : cases)
    {
      SCOPED_TRACE(c.name);
      ASSERT_EQ(manager.InitializeConfiguration(domains[0], bound.sides, c.first, c.second), S_OK);
      int switchFlag = -1;
      int records = 0;
      int evaluations = 1;
      int plane = -1;
      int internal = -1;
      ASSERT_EQ(manager.EvalRadiusAnglesWidthBetweenSidesForRectangleRule(&switchFlag, records, evaluations, plane,
                                                                          internal),
                S_OK);
      EXPECT_GT(records, 1);
      EXPECT_EQ(evaluations, records);
      EXPECT_EQ(plane, 0);
      EXPECT_EQ(switchFlag, c.switched);

      ASSERT_EQ(manager.InitializeConfiguration(domains[0], bound.sides, c.first, c.second), S_OK);
      internal = -1;
      EXPECT_EQ(manager.IsNeedToSwitchSides(internal), c.switched == 1);
      EXPECT_GT(internal, 1);
    }
    manager.Reset();
  }
  ExpectNoRecordLeft();
}
