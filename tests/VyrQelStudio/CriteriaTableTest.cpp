// The criteria rate shapes as their angles say, and rating a loaded set again allocates nothing.
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelStFace.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrTestStudio.h"

// The counting allocator below pairs the global new and delete with malloc and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <vector>

namespace
{
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

// Every allocation of this test program passes here; only those made while counting are counted.
// The sanitizer build keeps its own allocator, and the count is not taken there.
#if !defined(VYR_SANITIZE)
void* operator new(std::size_t size)
{
  if (counting.load(std::memory_order_relaxed))
    allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

#endif

namespace
{
struct Shape
{
  const char* name;
  std::vector<std::vector<double>> corners;
  double minAngle;  // degrees, from the geometry
  double maxAngle;
  double distortion;  // the largest departure from 60 (triangle) or 90 (quadrangle) degrees
};

const double kCos70 = std::cos(70.0 * M_PI / 180.0);
const double kSin70 = std::sin(70.0 * M_PI / 180.0);
const double kSliverAngle = std::atan(0.02) * 180.0 / M_PI;  // the base angles of (0,0) (1,0) (0.5,0.01)

std::vector<Shape> Shapes()
{
  return {
      {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 90.0, 90.0, 0.0},
      {"skewed quadrangle", {{0, 0}, {1, 0}, {1.0 + kCos70, kSin70}, {kCos70, kSin70}}, 70.0, 110.0, 20.0},
      {"sliver", {{0, 0}, {1, 0}, {0.5, 0.01}}, kSliverAngle, 180.0 - 2.0 * kSliverAngle,
       120.0 - 2.0 * kSliverAngle},
  };
}

VyrIQelCriteriaSet_var AngleSet()
{
  // In error below 20 or above 150 degrees, in warning below 40 or above 120.
  const char* names[] = {"MinAngle", "MaxAngle"};
  const double errors[] = {20.0, 150.0};
  const double warnings[] = {40.0, 120.0};
  VyrIQelCriteriaSet* set = nullptr;
  EXPECT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(2, names, errors, warnings, nullptr, set), S_OK);
  VyrIQelCriteriaSet_var held;
  held.Attach(set);
  return held;
}
}  // namespace

TEST(Criteria, AnglesOfKnownShapesAreTheirGeometry)
{
  VyrIQelCriterion* minAngle = VyrQelCriterionServices::GetCriterion("MinAngle");
  VyrIQelCriterion* maxAngle = VyrQelCriterionServices::GetCriterion("MaxAngle");
  VyrIQelCriterion* distortion = VyrQelCriterionServices::GetCriterion("Distorsion");
  VyrIQelCriterion* warp = VyrQelCriterionServices::GetCriterion("WarpAngle");
  ASSERT_NE(minAngle, nullptr);
  ASSERT_NE(maxAngle, nullptr);
  ASSERT_NE(distortion, nullptr);
  ASSERT_NE(warp, nullptr);
  for (const Shape& shape : Shapes())
  {
    SCOPED_TRACE(shape.name);
    VyrIQelConnectivity* connectivity =
        VyrQelConnectivityServices::GetConnectivity(shape.corners.size() == 3 ? "TR3" : "QD4");
    std::unique_ptr<VyrQelGeometricalEngine> engine(connectivity->CreateGeometricalEngine());
    std::vector<std::vector<double>> xyz;
    std::vector<const double*> points;
    for (const auto& c : shape.corners)
      xyz.push_back({c[0], c[1], 0.0});
    for (const auto& p : xyz)
      points.push_back(p.data());
    ASSERT_EQ(engine->Init(points.data()), S_OK);
    double value = 0.0;
    ASSERT_EQ(minAngle->Evaluate(*engine, value), S_OK);
    EXPECT_NEAR(value, shape.minAngle, 1e-6);
    ASSERT_EQ(maxAngle->Evaluate(*engine, value), S_OK);
    EXPECT_NEAR(value, shape.maxAngle, 1e-6);
    ASSERT_EQ(distortion->Evaluate(*engine, value), S_OK);
    EXPECT_NEAR(value, shape.distortion, 1e-6);
    ASSERT_EQ(warp->Evaluate(*engine, value), S_OK);
    EXPECT_NEAR(value, 0.0, 1e-9);  // every shape is flat
  }
}

TEST(Criteria, TheEvaluatorFlagsEachShapeByItsLimits)
{
  struct Expected
  {
    int bad;
    int warning;
  };
  // Square and rhombus of 70 and 110 degrees good; sliver in error; a degenerate
  // triangle (three aligned nodes) has angles of 0 and 180: in error too.
  std::vector<Shape> shapes = Shapes();
  shapes.push_back({"degenerate triangle", {{0, 0}, {1, 0}, {2, 0}}, 0.0, 180.0, 120.0});
  const Expected expected[] = {{0, 0}, {0, 0}, {1, 0}, {1, 0}};
  VyrIQelCriteriaSet_var set = AngleSet();
  for (std::size_t i = 0; i < shapes.size(); ++i)
  {
    SCOPED_TRACE(shapes[i].name);
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    std::vector<VyrQelStNode*> nodes;
    for (const auto& c : shapes[i].corners)
      nodes.push_back(test.AddNode(face, c[0], c[1]));
    VyrQelStFace* element = test.AddFace(face, nodes);
    ASSERT_NE(element, nullptr);
    VyrQelStQualityEvaluator evaluator(test.studio);
    ASSERT_EQ(evaluator.SetCriteriaSet(set), S_OK);
    evaluator.Init();
    ASSERT_EQ(evaluator.AddElement(element), S_OK);
    ASSERT_EQ(evaluator.Evaluate(), S_OK);
    const VyrQelStQEElement& record = evaluator.GetInfos()->_Elements[0];
    EXPECT_EQ(record._Bad != 0, expected[i].bad != 0);
    EXPECT_EQ(record._Warning != 0, expected[i].warning != 0);
  }
}

TEST(QualityEvaluator, RatingALoadedSetAgainAllocatesNothing)
{
#if defined(VYR_SANITIZE)
  GTEST_SKIP() << "the sanitizer build counts no allocation";
#endif
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 3, 3);
  VyrIQelCriteriaSet_var set = AngleSet();
  VyrQelStQualityEvaluator evaluator(test.studio);
  ASSERT_EQ(evaluator.SetCriteriaSet(set), S_OK);
  auto rate = [&] {
    evaluator.Init();
    for (VyrQelStObject* each = face->GetFirst(VyrQelStTypeFace); each; each = each->GetNext())
      evaluator.AddElement(each);
    return evaluator.Evaluate();
  };
  ASSERT_EQ(rate(), S_OK);  // the first load sizes the tables
  allocations = 0;
  counting = true;
  evaluator.Init();
  const int afterInit = allocations.load();
  for (VyrQelStObject* each = face->GetFirst(VyrQelStTypeFace); each; each = each->GetNext())
    evaluator.AddElement(each);
  const int afterLoad = allocations.load();
  const HRESULT again = evaluator.Evaluate();
  counting = false;
  EXPECT_EQ(afterInit, 0);
  EXPECT_EQ(afterLoad, 0);
  EXPECT_EQ(again, S_OK);
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_EQ(evaluator.GetInfos()->_NbElements, 9);
}
