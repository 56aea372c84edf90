// The block computations' frame and the hole wall: a computation reads the studio's sizes and the
// quadrangle angle limits of its criteria set; a cylinder wall (the tube of radius 10 and length 40
// about z) bounded by two rims and perhaps a hole through it is classified, given its cut marks
// from the heights of what it holds, and cut by closed curves around the axis into bands and
// blocks typed in height order. The main bore of a corpus part, given its own domain by a hole rule,
// is such a wall.
#include "ScopedRule.h"
#include "VyrBodyBuilder.h"
#include "VyrEQelSt3DHoleSpec.h"
#include "VyrEQelStMappedSpec.h"
#include "VyrFace.h"
#include "VyrHostOptions.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelRule.h"
#include "VyrIQelStSpec.h"
#include "VyrMathVector.h"
#include "VyrQel3DHoleCutMark.h"
#include "VyrQel3DHoleLoopGroup.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelMath.h"
#include "VyrQelRuleProcessPhase.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelSt3DHoleComputation.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStModifNotification.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecState.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStPartitioningComputation.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrStepReader.h"
#include "VyrStudioValidator.h"
#include "VyrSurface.h"
#include "VyrTestAnsweringStudio.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestCorpus.h"
#include "VyrTestMeshPart.h"
#include "VyrTestOpenStudio.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr double kRadius = 10.0;
constexpr double kLength = 40.0;
constexpr double kSize = 2.0;  // h
constexpr int kRimPoints = 64;

using Polyline = std::vector<std::array<double, 3>>;

// A rim of the tube: the circle at height z, tilted about the x axis by `tilt` radians (heights
// z + R tan(tilt) sin(angle)), counterclockwise about +z when `up`, sampled by `count` points.
Polyline Rim(double z, bool up, double tilt = 0.0, int count = kRimPoints)
{
  Polyline points;
  for (int k = 0; k < count; ++k)
  {
    const double a = (up ? 1.0 : -1.0) * 2.0 * std::numbers::pi * k / count;
    points.push_back(
        {kRadius * std::cos(a), kRadius * std::sin(a), z + kRadius * std::tan(tilt) * std::sin(a)});
  }
  return points;
}

// A round hole through the wall, of radius r in the unrolled wall, about the generator at angle
// `at` and the height z; turned against the wall's outer loops.
Polyline Hole(double z, double r, double at = 0.0)
{
  Polyline points;
  for (int k = 0; k < 24; ++k)
  {
    const double t = -2.0 * std::numbers::pi * k / 24;
    const double a = at + r * std::cos(t) / kRadius;
    points.push_back({kRadius * std::cos(a), kRadius * std::sin(a), z + r * std::sin(t)});
  }
  return points;
}

// A wall face partition over both halves of the tube, bounded by closed edge partitions whose
// curves are the loops given; it stands for a face of a source studio, as a work face does. On a
// host mesh part, the studio is one that rules take as their context.
struct Wall
{
  explicit Wall(const std::vector<Polyline>& loops, VyrBody_var body = VyrTestBodies::Tube(),
                VyrTestMeshPart* host = nullptr)
      : support(VyrTestSupportOf(body)),
        test(host ? new VyrTestAnsweringStudio<VyrQelStudioBase>() : new VyrQelStudioBase(),
             host ? VyrTestHeld(host->part) : static_cast<VyrBaseUnknown*>(new VyrQelStModifNotification()))
  {
    if (!support)
      return;
    test.studio->SetGeomSupport(support.get());
    test.studio->SetMeshSizes(kSize, 0.5, 8.0);
    criteria = VyrTestMaxAngleCriteria();
    test.studio->SetCriteriaSet(criteria);
    unsigned int tag = 10;
    std::vector<VyrIQelStPartition*> fathers;
    std::vector<int> orientations;
    for (const Polyline& loop : loops)
    {
      auto* edge = new VyrQelExtIStPartition1D();
      edge->SetTag(++tag);
      edge->Initialize(test.studio, 0, nullptr, nullptr);
      edge->Release();
      std::vector<double> xyz;
      for (std::size_t k = 0; k <= loop.size(); ++k)
      {
        const auto& p = loop[k % loop.size()];
        xyz.insert(xyz.end(), {p[0], p[1], p[2]});
      }
      auto* curve = new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr);
      curve->SetClose();
      edge->SetGeometry(curve);
      curve->Release();
      fathers.push_back(edge);
      orientations.push_back(1);
      edges.push_back(edge);
    }
    face = new VyrQelExtIStPartition2D();
    face->SetTag(++tag);
    face->Initialize(test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                     orientations.data());
    face->Release();
    int count = 0;
    VyrQelTessFace** faces = support->GetAllFaces(count);
    auto* surface = new VyrQelTessSurface(support.get());
    surface->SetTessFaces(count, faces);
    face->SetGeometry(surface);
    surface->Release();
    face->SetExported(source.AddFacePartition(1));
  }
  ~Wall() { test.studio->SetGeomSupport(nullptr); }

  // The face partitions of the studio, lowest first by the mean height of their boundary curves.
  std::vector<std::pair<double, VyrIQelStPartition*>> FacesByHeight() const
  {
    std::vector<std::pair<double, VyrIQelStPartition*>> faces;
    for (VyrIQelStPartition* p = test.studio->GetFirstPartition(); p; p = p->GetNext())
    {
      if (p->GetDimension() != 2)
        continue;
      double sum = 0.0;
      int count = 0;
      unsigned int n = 0;
      VyrIQelStPartition** fathers = p->GetFathers(n);
      for (unsigned int i = 0; i < n; ++i)
      {
        auto* line = dynamic_cast<VyrQelExtIStPartition1D*>(fathers[i]->GetImpl());
        const VyrQelTessCurve* curve = line ? line->GetCurve() : nullptr;
        for (int k = 0; curve && k < curve->GetNumberOfPoints(); ++k)
        {
          double xyz[3];
          curve->GetCoordinatesAt(k, xyz);
          sum += xyz[2];
          ++count;
        }
      }
      faces.emplace_back(count ? sum / count : 0.0, p);
    }
    std::sort(faces.begin(), faces.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return faces;
  }

  // The edge partitions made by the cuts: those that bound faces and are none of the wall's loops.
  std::vector<const VyrQelTessCurve*> Cuts() const
  {
    std::vector<const VyrQelTessCurve*> cuts;
    for (VyrIQelStPartition* p = test.studio->GetFirstPartition(); p; p = p->GetNext())
      if (p->GetDimension() == 1 && std::find(edges.begin(), edges.end(), p) == edges.end())
        if (auto* line = dynamic_cast<VyrQelExtIStPartition1D*>(p->GetImpl()); line && line->GetCurve())
          cuts.push_back(line->GetCurve());
    return cuts;
  }

  std::unique_ptr<VyrQelTessSupport> support;
  VyrTestStudio test;
  VyrTestStudio source;
  VyrIQelCriteriaSet_var criteria;
  VyrQelExtIStPartition2D* face = nullptr;
  std::vector<VyrIQelStPartition*> edges;
};

const double kUp[3] = {0.0, 0.0, 1.0};
const double kOrigin[3] = {0.0, 0.0, 0.0};

struct Marks
{
  HRESULT result = E_FAIL;
  int status = 0;
  std::vector<VyrQel3DHoleCutMark> marks;
};

Marks ComputeMarks(VyrIQelStPartition* face, int status)
{
  Marks out;
  out.status = status;
  VyrQelArrayOfPtr marks;
  out.result =
      VyrQelSt3DHoleComputation::ComputeCircularCurves(face, kUp, kOrigin, kSize, 1e-6, out.status, marks);
  for (void* mark : marks)
  {
    out.marks.push_back(*static_cast<VyrQel3DHoleCutMark*>(mark));
    delete static_cast<VyrQel3DHoleCutMark*>(mark);
  }
  return out;
}

// The boundary points of a face partition, from the curves of its edges.
std::vector<VyrMathVector> BoundaryPointsOf(VyrIQelStPartition* face)
{
  std::vector<VyrMathVector> points;
  unsigned int n = 0;
  VyrIQelStPartition** fathers = face->GetFathers(n);
  for (unsigned int i = 0; fathers && i < n; ++i)
  {
    auto* line = fathers[i] ? dynamic_cast<VyrQelExtIStPartition1D*>(fathers[i]->GetImpl()) : nullptr;
    const VyrQelTessCurve* curve = line ? line->GetCurve() : nullptr;
    for (int k = 0; curve && k < curve->GetNumberOfPoints(); ++k)
    {
      double xyz[3];
      curve->GetCoordinatesAt(k, xyz);
      points.emplace_back(xyz);
    }
  }
  return points;
}
}  // namespace

TEST(PartitioningComputation, InitReadsTheStudioAndRefusesWhatCannotServe)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(7);
  test.AddFacePartition(3);
  test.studio->SetMeshSizes(4.0, 1.5, 9.0);
  {
    VyrQelStPartitioningComputation computation;
    EXPECT_EQ(computation.Init(nullptr, face, 4.0), E_INVALIDARG);
    EXPECT_EQ(computation.Init(test.studio, nullptr, 4.0), E_INVALIDARG);
    for (const double h :
         {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
      EXPECT_EQ(computation.Init(test.studio, face, h), E_INVALIDARG);
    EXPECT_EQ(computation.Studio, nullptr);
    // Without a criteria set nothing can give the angle limits.
    EXPECT_EQ(computation.Init(test.studio, face, 4.0), E_UNEXPECTED);
  }

  // Angle limits of the quadrangles from a set that answers for two element types, in both orders.
  VyrIQelCriterion* criteria[2] = {VyrQelCriterionServices::GetCriterion("MinAngle"),
                                   VyrQelCriterionServices::GetCriterion("MaxAngle")};
  ASSERT_NE(criteria[0], nullptr);
  ASSERT_NE(criteria[1], nullptr);
  VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
  VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  VyrQelExtIStPartition2D* other = test.AddFacePartition(9);
  for (const bool quadrangleFirst : {true, false})
  {
    SCOPED_TRACE(quadrangleFirst);
    VyrIQelConnectivity* connectivities[2] = {quadrangleFirst ? quadrangle : triangle,
                                              quadrangleFirst ? triangle : quadrangle};
    // Criterion-major: MinAngle for both types, then MaxAngle.
    const double quadMin = 40.0, quadMax = 140.0, triMin = 20.0, triMax = 120.0;
    const double first[4] = {quadrangleFirst ? quadMin : triMin, quadrangleFirst ? triMin : quadMin,
                             quadrangleFirst ? quadMax : triMax, quadrangleFirst ? triMax : quadMax};
    VyrIQelCriteriaSet* set = nullptr;
    ASSERT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(2, criteria, 2, connectivities, first,
                                                                  first, set),
              S_OK);
    VyrIQelCriteriaSet_var held;
    held.Attach(set);
    test.studio->SetCriteriaSet(set);
    VyrQelStPartitioningComputation computation;
    ASSERT_EQ(computation.Init(test.studio, face, 4.0), S_OK);
    EXPECT_EQ(computation.MinMeshSize, 1.5);
    EXPECT_EQ(computation.MaxMeshSize, 9.0);
    EXPECT_EQ(computation.MeshSize, 4.0);
    EXPECT_EQ(computation.MinAngleQD4Value, quadMin);
    EXPECT_EQ(computation.MaxAngleQD4Value, quadMax);
    EXPECT_EQ(computation.ObjectNumber, 9u);
    int type = -1;
    EXPECT_EQ(computation.GetPartitionType(face, type), S_OK);
    EXPECT_EQ(type, 0);
    type = -1;
    EXPECT_EQ(computation.GetPartitionType(other, type), S_OK);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(computation.GetPartitionType(nullptr, type), E_INVALIDARG);
    test.studio->SetCriteriaSet(nullptr);
  }
  // A set of one record a criterion gives no limit.
  VyrIQelCriteriaSet_var single = VyrTestMaxAngleCriteria();
  test.studio->SetCriteriaSet(single);
  VyrQelStPartitioningComputation computation;
  ASSERT_EQ(computation.Init(test.studio, face, 4.0), S_OK);
  EXPECT_EQ(computation.MaxAngleQD4Value, 0.0);
  test.studio->SetCriteriaSet(nullptr);
}

TEST(HoleWall, TheTubeIsACylinderAboutZ)
{
  Wall wall({Rim(0.0, true), Rim(kLength, false)});
  ASSERT_NE(wall.face, nullptr);
  VyrQelSt3DHoleComputation computation;
  int type = -1;
  ASSERT_EQ(computation.GetSurfaceType(wall.face, type), S_OK);
  EXPECT_EQ(type, VyrQelSt3DHoleComputation::Cylinder);
  double direction[3] = {};
  double origin[3] = {};
  ASSERT_EQ(VyrQelSt3DHoleComputation::ComputeAxis(wall.face, direction, origin), S_OK);
  EXPECT_NEAR(std::fabs(direction[2]), 1.0, 1e-9);
  EXPECT_NEAR(origin[0], 0.0, 1e-9);
  EXPECT_NEAR(origin[1], 0.0, 1e-9);
  double minimum = 0.0;
  ASSERT_EQ(VyrQelSt3DHoleComputation::ComputeRimDistances(wall.face, minimum), S_OK);
  EXPECT_NEAR(minimum, kLength, 1e-4);

  type = -1;
  EXPECT_EQ(computation.GetSurfaceType(nullptr, type), E_INVALIDARG);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(computation.GetSurfaceType(wall.edges[0], type), E_UNEXPECTED);

  // Over a sphere or a plate the wall has the surface's own type and no axis: what the caller set
  // stays.
  const struct
  {
    const char* name;
    VyrBody_var body;
    int type;
  } others[] = {
      {"sphere", VyrTestBodies::Sphere(), VyrQelSt3DHoleComputation::Sphere},
      {"plate", VyrTestBodies::Plate(), VyrQelSt3DHoleComputation::Plane},
  };
  for (const auto& other : others)
  {
    SCOPED_TRACE(other.name);
    Wall over({Rim(0.0, true), Rim(kLength, false)}, other.body);
    ASSERT_NE(over.face, nullptr);
    type = -1;
    ASSERT_EQ(computation.GetSurfaceType(over.face, type), S_OK);
    EXPECT_EQ(type, other.type);
    double unset[3] = {7.0, 7.0, 7.0};
    double at[3] = {7.0, 7.0, 7.0};
    ASSERT_EQ(VyrQelSt3DHoleComputation::ComputeAxis(over.face, unset, at), S_OK);
    EXPECT_EQ(unset[0], 7.0);
    EXPECT_EQ(at[2], 7.0);
  }
}

TEST(HoleWall, AWallWithoutCylinderOrConeHasNoAxisAndIsLeftAsItWas)
{
  // The same loops over the flat plate: the axis search finds nothing and says so by a zero
  // direction, which the computation takes for no axis.
  Wall wall({Rim(0.0, true), Rim(kLength, false)}, VyrTestBodies::Plate());
  ASSERT_NE(wall.face, nullptr);
  double direction[3] = {};
  double origin[3] = {};
  ASSERT_EQ(VyrQelSt3DHoleComputation::ComputeAxis(wall.face, direction, origin), S_OK);
  EXPECT_EQ(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2], 0.0);
  double minimum = -1.0;
  EXPECT_EQ(VyrQelSt3DHoleComputation::ComputeRimDistances(wall.face, minimum), E_FAIL);

  VyrQelSt3DHoleComputation computation;
  ASSERT_EQ(computation.Init(wall.test.studio, wall.face, kSize), S_OK);
  EXPECT_EQ(computation.Compute(), E_FAIL);
  int type = -1;
  computation.GetPartitionType(wall.face, type);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(wall.FacesByHeight().size(), 1u);
}

TEST(HoleWall, APlainWallGetsNoMarkAndStaysOneFreeBlock)
{
  Wall wall({Rim(0.0, true), Rim(kLength, false)});
  ASSERT_NE(wall.face, nullptr);
  for (const int status : {0, 1})
  {
    const Marks marks = ComputeMarks(wall.face, status);
    EXPECT_EQ(marks.result, S_OK);
    EXPECT_EQ(marks.status, status);
    EXPECT_TRUE(marks.marks.empty());
  }
  int refused = 2;
  VyrQelArrayOfPtr none;
  EXPECT_EQ(
      VyrQelSt3DHoleComputation::ComputeCircularCurves(wall.face, kUp, kOrigin, kSize, 1e-6, refused, none),
      E_INVALIDARG);

  VyrQelSt3DHoleComputation computation;
  ASSERT_EQ(computation.Init(wall.test.studio, wall.face, kSize), S_OK);
  EXPECT_EQ(computation.Compute(), S_OK);
  int type = -1;
  computation.GetPartitionType(wall.face, type);
  EXPECT_EQ(type, VyrQelSt3DHoleComputation::FreeBlock);
  EXPECT_EQ(wall.FacesByHeight().size(), 1u);
}

TEST(HoleWall, AHoleThroughTheWallIsFencedByTwoMarks)
{
  // A hole of radius 3 at mid-height, regular rims: marks h below and h above the hole.
  Wall wall({Rim(0.0, true), Rim(kLength, false), Hole(20.0, 3.0)});
  ASSERT_NE(wall.face, nullptr);
  const Marks marks = ComputeMarks(wall.face, 0);
  EXPECT_EQ(marks.result, S_OK);
  ASSERT_EQ(marks.marks.size(), 2u);
  EXPECT_NEAR(marks.marks[0].Point[2], 17.0 - kSize, 1e-6);
  EXPECT_EQ(marks.marks[0].LowerType, VyrQelSt3DHoleComputation::MappedBand);
  EXPECT_EQ(marks.marks[0].UpperType, VyrQelSt3DHoleComputation::FreeBlock);
  EXPECT_NEAR(marks.marks[1].Point[2], 23.0 + kSize, 1e-6);
  EXPECT_EQ(marks.marks[1].LowerType, VyrQelSt3DHoleComputation::FreeBlock);
  EXPECT_EQ(marks.marks[1].UpperType, VyrQelSt3DHoleComputation::MappedBand);

  // Classifying only, the hole tells that the wall is no plain one.
  const Marks classified = ComputeMarks(wall.face, 1);
  EXPECT_EQ(classified.status, VyrQelSt3DHoleComputation::NotPlainRims);
  EXPECT_TRUE(classified.marks.empty());
}

TEST(HoleWall, TheMeshAroundHoleRuleGivesTheWallsNoSpecWhenItsWalkEndsEarly)
{
  for (const bool endsEarly : {false, true})
  {
    SCOPED_TRACE(endsEarly);
    VyrTestMeshPart host("wall");
    Wall wall({Rim(0.0, true), Rim(kLength, false), Hole(20.0, 3.0)}, VyrTestBodies::Tube(), &host);
    ASSERT_NE(wall.face, nullptr);
    VyrQelStudioBase* studio = wall.test.studio;
    ASSERT_NE(wall.test.AddSpecsManager(), nullptr);
    VyrQelRulesSet* made = nullptr;
    ASSERT_EQ(
        VyrQelRulesSetServicesPrivate::ReadFromBuffer("<RulesSet type=\"VyrQelRules\"></RulesSet>", made),
        S_OK);
    VyrQelRulesSet_var rules;
    rules.Attach(made);
    studio->SetRulesSet(rules);
    // A hole on the wall, then, when the walk is to end early, one on a cell without partition.
    for (const unsigned int tag : endsEarly ? std::vector<unsigned int>{wall.face->GetTag(), 9999}
                                            : std::vector<unsigned int>{wall.face->GetTag()})
    {
      auto* feature = new VyrQelGeometricFeature();
      feature->SetShape(VyrQelShape3DHole);
      const double diameter[2] = {6.0, 6.0};
      feature->SetGeometricParameters(1, diameter);
      VyrRawCollint tags;
      tags.Append(static_cast<int>(tag));
      feature->SetSupports(tags, VyrRawCollint(), nullptr, 1);
      rules->AddGeometricFeature(feature);
      feature->Release();
    }
    VyrIQelRule* rule = VyrTestScopedRule("VyrQelStMesh3DHoleRule", VyrQelShape3DHole, {0.0, 10.0});
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->Execute(studio, VyrQelRulePhaseBeforeMesh), S_OK);
    // The walls get their spec after the last hole, and only when the walk reached it.
    VyrIQelStSpec* spec = wall.face->GetActiveSpec();
    EXPECT_EQ(spec != nullptr, !endsEarly);
    if (spec)
    {
      EXPECT_TRUE(spec->GetImpl()->IsAKindOf("VyrQelStudio3DHoleSpec"));
    }
    rule->Release();
    studio->SetRulesSet(nullptr);
  }
}

TEST(HoleWall, TwoHolesAtNearlyOneHeightMakeOneGroup)
{
  Wall wall({Rim(0.0, true), Rim(kLength, false), Hole(20.0, 3.0, 0.0), Hole(21.0, 3.0, std::numbers::pi)});
  ASSERT_NE(wall.face, nullptr);
  const Marks marks = ComputeMarks(wall.face, 0);
  EXPECT_EQ(marks.result, S_OK);
  ASSERT_EQ(marks.marks.size(), 2u);
  EXPECT_NEAR(marks.marks[0].Point[2], 17.0 - kSize, 1e-6);
  EXPECT_NEAR(marks.marks[1].Point[2], 24.0 + kSize, 1e-6);

  // Groups far apart stay apart and are merged only when they overlap or nearly touch.
  VyrQel3DHoleLoopGroup a, b, c;
  int curves[3] = {};
  a.Curves.Append(&curves[0]);
  b.Curves.Append(&curves[1]);
  c.Curves.Append(&curves[2]);
  a.LowestHeight = 10.0, a.HighestHeight = 14.0;
  b.LowestHeight = 30.0, b.HighestHeight = 34.0;
  c.LowestHeight = 14.5, c.HighestHeight = 18.0;
  EXPECT_EQ(VyrQelSt3DHoleComputation::MergeGroup(&a, &b, kSize), S_OK);
  EXPECT_EQ(a.Curves.Size(), 1);
  EXPECT_EQ(b.Curves.Size(), 1);
  EXPECT_EQ(VyrQelSt3DHoleComputation::MergeGroup(&a, &c, kSize), S_OK);  // 0.5 apart, below 3 h
  EXPECT_EQ(a.Curves.Size(), 2);
  EXPECT_EQ(c.Curves.Size(), 0);
  EXPECT_EQ(a.HighestHeight, 18.0);
  EXPECT_EQ(a.LowestHeight, 10.0);
  // A group reaching lower gives its lowest height and point.
  VyrQel3DHoleLoopGroup d;
  d.Curves.Append(&curves[0]);
  d.LowestHeight = 8.0, d.HighestHeight = 10.5;
  d.LowestPoint[2] = 8.0;
  EXPECT_EQ(VyrQelSt3DHoleComputation::MergeGroup(&a, &d, kSize), S_OK);
  EXPECT_EQ(a.Curves.Size(), 3);
  EXPECT_EQ(a.LowestHeight, 8.0);
  EXPECT_EQ(a.LowestPoint[2], 8.0);
  EXPECT_EQ(a.HighestHeight, 18.0);
  EXPECT_EQ(VyrQelSt3DHoleComputation::MergeGroup(&a, nullptr, kSize), E_UNEXPECTED);
}

TEST(HoleWall, ATiltedRimIsIrregularAndGetsAMarkOfItsOwn)
{
  // The top rim leans by 35 degrees: heights 30 ± 7. With no hole and one irregular rim, one mark
  // h below the rim's lowest point opens a free block along it.
  const double tilt = 35.0 * std::numbers::pi / 180.0;
  Wall wall({Rim(0.0, true), Rim(30.0, false, tilt)});
  ASSERT_NE(wall.face, nullptr);
  const Marks marks = ComputeMarks(wall.face, 0);
  EXPECT_EQ(marks.result, S_OK);
  ASSERT_EQ(marks.marks.size(), 1u);
  const double lowest = 30.0 - kRadius * std::tan(tilt);
  // The rim's points sample the circle: its lowest point is within a step of the true lowest.
  EXPECT_NEAR(marks.marks[0].Point[2], lowest - kSize, 0.05);
  EXPECT_EQ(marks.marks[0].LowerType, VyrQelSt3DHoleComputation::MappedBand);
  EXPECT_EQ(marks.marks[0].UpperType, VyrQelSt3DHoleComputation::FreeBlock);
  const Marks classified = ComputeMarks(wall.face, 1);
  EXPECT_EQ(classified.status, VyrQelSt3DHoleComputation::NotPlainRims);

  // Leaning by 20 degrees it is still a regular rim: no mark.
  Wall slight({Rim(0.0, true), Rim(30.0, false, 20.0 * std::numbers::pi / 180.0)});
  EXPECT_TRUE(ComputeMarks(slight.face, 0).marks.empty());
}

TEST(HoleWall, HolesAtTwoHeightsAndAnIrregularRimEachGetTheirFreeBlock)
{
  // Marks lie a size beyond what they fence. Two holes 16 apart stay two groups with a band between
  // them: bands and free blocks alternate 1, 4, 1, 4, 1. A lower rim leaning by 35 degrees (its top
  // at 17) more than 3 sizes below a hole gets a free block of its own: 4, 1, 4, 1.
  using Hole3D = VyrQelSt3DHoleComputation;
  const double tilt = 35.0 * std::numbers::pi / 180.0;
  const double leaningTop = 10.0 + kRadius * std::tan(tilt);
  const struct
  {
    const char* name;
    std::vector<Polyline> loops;
    std::vector<double> heights;
    std::vector<int> blocks;  // the block types from the bottom up
  } cases[] = {
      {"two holes",
       {Rim(0.0, true), Rim(kLength, false), Hole(12.0, 2.0), Hole(28.0, 2.0)},
       {10.0 - kSize, 14.0 + kSize, 26.0 - kSize, 30.0 + kSize},
       {Hole3D::MappedBand, Hole3D::FreeBlock, Hole3D::MappedBand, Hole3D::FreeBlock, Hole3D::MappedBand}},
      {"leaning rim",
       {Rim(10.0, true, tilt), Rim(kLength, false), Hole(28.0, 2.0)},
       {leaningTop + kSize, 26.0 - kSize, 30.0 + kSize},
       {Hole3D::FreeBlock, Hole3D::MappedBand, Hole3D::FreeBlock, Hole3D::MappedBand}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Wall wall(c.loops);
    ASSERT_NE(wall.face, nullptr);
    const Marks marks = ComputeMarks(wall.face, 0);
    EXPECT_EQ(marks.result, S_OK);
    ASSERT_EQ(marks.marks.size(), c.heights.size());
    for (std::size_t i = 0; i < marks.marks.size(); ++i)
    {
      SCOPED_TRACE(i);
      // The rims and holes sample circles: their extreme points are within a step of the true ones.
      EXPECT_NEAR(marks.marks[i].Point[2], c.heights[i], 0.05);
      EXPECT_EQ(marks.marks[i].LowerType, c.blocks[i]);
      EXPECT_EQ(marks.marks[i].UpperType, c.blocks[i + 1]);
    }
  }
}

TEST(HoleWall, TheRimDistanceIsTheShortestBetweenTheRimsWhateverTheirSensesAndCounts)
{
  // The top rim leans, so the rims come closest at one side only; the window along the second rim
  // must follow the point of the first round, whichever way each runs and however finely each is
  // sampled.
  const double tilt = 35.0 * std::numbers::pi / 180.0;
  struct Case
  {
    const char* name;
    bool lowUp;
    bool highUp;
    int lowCount;
    int highCount;
  };
  const Case cases[] = {
      {"opposite senses", true, false, 64, 64},
      {"one sense", true, true, 64, 64},
      {"fewer points on the second rim", true, false, 64, 16},
      {"more points on the second rim", true, false, 16, 64},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Polyline low = Rim(0.0, c.lowUp, 0.0, c.lowCount);
    const Polyline high = Rim(30.0, c.highUp, tilt, c.highCount);
    Wall wall({low, high});
    ASSERT_NE(wall.face, nullptr);
    double closest = std::numeric_limits<double>::max();
    for (const auto& p : low)
      for (const auto& q : high)
        closest = std::min(closest, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
    double minimum = -1.0;
    ASSERT_EQ(VyrQelSt3DHoleComputation::ComputeRimDistances(wall.face, minimum), S_OK);
    EXPECT_NEAR(minimum, closest, 1e-5);
  }
}

TEST(HoleWall, ComputeCutsTheWallIntoABandABlockAndABand)
{
  // A hole at mid-height, and one at three quarters of the height, which tells whether the parts
  // are typed by where they lie rather than by the order the studio lists them in.
  for (const double z : {20.0, 30.0})
  {
    SCOPED_TRACE(z);
    Wall wall({Rim(0.0, true), Rim(kLength, false), Hole(z, 3.0)});
    ASSERT_NE(wall.face, nullptr);
    VyrQelSt3DHoleComputation computation;
    ASSERT_EQ(computation.Init(wall.test.studio, wall.face, kSize), S_OK);
    EXPECT_EQ(computation.Compute(), S_OK);
    const auto faces = wall.FacesByHeight();
    ASSERT_EQ(faces.size(), 3u);
    const int expected[3] = {VyrQelSt3DHoleComputation::MappedBand, VyrQelSt3DHoleComputation::FreeBlock,
                             VyrQelSt3DHoleComputation::MappedBand};
    for (std::size_t k = 0; k < 3; ++k)
    {
      int type = -1;
      computation.GetPartitionType(faces[k].second, type);
      EXPECT_EQ(type, expected[k]) << "face " << k;
    }
    // Each cut goes around the axis at its mark's height.
    const auto cuts = wall.Cuts();
    ASSERT_EQ(cuts.size(), 2u);
    const double heights[2] = {z - 3.0 - kSize, z + 3.0 + kSize};
    for (const VyrQelTessCurve* cut : cuts)
    {
      double* xyz = nullptr;
      const int n = cut->GetCoordinates(xyz);
      std::vector<double> points(xyz, xyz + 3 * n);
      delete[] xyz;
      ASSERT_GT(n, 2);
      std::vector<double> flat;
      for (int k = 0; k < n; ++k)
        flat.insert(flat.end(), {points[3 * k], points[3 * k + 1], points[3 * k + 2]});
      EXPECT_TRUE(VyrQelMath::IsAMainBoundary(n, flat.data(), kOrigin, kUp, 1e-6));
      const double first = points[2];
      const double mark =
          std::fabs(first - heights[0]) < std::fabs(first - heights[1]) ? heights[0] : heights[1];
      for (int k = 0; k < n; ++k)
        EXPECT_NEAR(points[3 * k + 2], mark, 0.1 * kSize);
    }
    EXPECT_TRUE(StudioIsSound(*wall.test.studio));
  }
}

TEST(HoleWall, ARimThatKinksSharplyIsIrregular)
{
  // A rim of two edges between vertices at angles 0 and pi, rising to a crest z = 20 |sin(a / 2)|:
  // at angle 0 the two edges meet at a tooth that turns by about 90 degrees about the wall's
  // normal; at pi they meet smoothly. A rim of gentle slopes has no sharp corner.
  for (const double rise : {20.0, 4.0})
  {
    SCOPED_TRACE(rise);
    VyrTestStudio test;
    VyrQelExtIStPartition0D* vertices[2] = {};
    for (auto*& vertex : vertices)
    {
      vertex = new VyrQelExtIStPartition0D();
      vertex->Initialize(test.studio, 0, nullptr, nullptr);
      vertex->Release();
    }
    VyrQelStListOfPartitions edges(2);
    VyrRawCollint orientations;
    for (int half = 0; half < 2; ++half)
    {
      std::vector<double> xyz;
      for (int k = 0; k <= 32; ++k)
      {
        const double a = std::numbers::pi * (half + k / 32.0);
        xyz.insert(xyz.end(),
                   {kRadius * std::cos(a), kRadius * std::sin(a), rise * std::fabs(std::sin(a / 2.0))});
      }
      auto* edge = new VyrQelExtIStPartition1D();
      VyrIQelStPartition* ends[2] = {vertices[half], vertices[1 - half]};
      int both[2] = {1, 1};
      edge->Initialize(test.studio, 2, ends, both);
      edge->Release();
      auto* curve = new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr);
      edge->SetGeometry(curve);
      curve->Release();
      edges.Add(edge);
      orientations.Append(1);
    }
    int count = -1;
    ASSERT_EQ(VyrQelSt3DHoleComputation::CountSharpCorners(edges, orientations, kUp, kOrigin, kSize, count),
              S_OK);
    EXPECT_EQ(count, rise > 10.0 ? 1 : 0);
    VyrRawCollint wrong{1};
    EXPECT_EQ(VyrQelSt3DHoleComputation::CountSharpCorners(edges, wrong, kUp, kOrigin, kSize, count),
              E_INVALIDARG);
  }
}

TEST(HoleWall, TwoRunsOnOneWallAgreeAndAFailedCutLeavesASoundStudio)
{
  // The same wall twice: the same tags and types in the same order.
  std::vector<std::vector<std::pair<unsigned int, int>>> runs;
  for (int run = 0; run < 2; ++run)
  {
    Wall wall({Rim(0.0, true), Rim(kLength, false), Hole(20.0, 3.0)});
    ASSERT_NE(wall.face, nullptr);
    VyrQelSt3DHoleComputation computation;
    ASSERT_EQ(computation.Init(wall.test.studio, wall.face, kSize), S_OK);
    ASSERT_EQ(computation.Compute(), S_OK);
    std::vector<std::pair<unsigned int, int>> typed;
    for (const auto& [height, face] : wall.FacesByHeight())
    {
      int type = -1;
      computation.GetPartitionType(face, type);
      typed.emplace_back(face->GetTag(), type);
    }
    runs.push_back(typed);
  }
  EXPECT_EQ(runs[0], runs[1]);

  // A wall that stands for no source face cannot be cut: the failure is told and the studio is
  // left as sound as it was, the wall in place.
  Wall wall({Rim(0.0, true), Rim(kLength, false), Hole(20.0, 3.0)});
  ASSERT_NE(wall.face, nullptr);
  wall.face->SetExported(nullptr);
  VyrQelSt3DHoleComputation computation;
  ASSERT_EQ(computation.Init(wall.test.studio, wall.face, kSize), S_OK);
  EXPECT_EQ(computation.Compute(), E_FAIL);
  EXPECT_EQ(wall.FacesByHeight().size(), 1u);
  EXPECT_TRUE(StudioIsSound(*wall.test.studio));
}

TEST(HoleWall, AFreeFormTubeIsRecognisedAsTheCylinderItIs)
{
  // The same tube with its surface made a B-spline: its canonical form is a cylinder about z.
  Wall wall({Rim(0.0, true), Rim(kLength, false)}, VyrBodyBuilder::NurbsTube(kRadius, kLength));
  ASSERT_NE(wall.face, nullptr);
  int count = 0;
  VyrQelTessFace** faces = wall.support->GetAllFaces(count);
  ASSERT_GT(count, 0);
  VyrSurface* surface = faces[0]->GetFace()->GetSurface();
  ASSERT_NE(surface, nullptr);
  EXPECT_FALSE(surface->IsAKindOf("VyrElementarySurface"));
  const std::unique_ptr<VyrSurface> canonic(VyrQelSt3DHoleComputation::GetCanonicSurface(surface, nullptr));
  ASSERT_NE(canonic, nullptr);
  EXPECT_TRUE(canonic->IsATypeOf(kVyrCylinderType));
  EXPECT_EQ(VyrQelSt3DHoleComputation::GetCanonicSurface(nullptr, nullptr), nullptr);

  VyrQelSt3DHoleComputation computation;
  int type = -1;
  ASSERT_EQ(computation.GetSurfaceType(wall.face, type), S_OK);
  EXPECT_EQ(type, VyrQelSt3DHoleComputation::Cylinder);
  double direction[3] = {};
  double origin[3] = {};
  ASSERT_EQ(VyrQelSt3DHoleComputation::ComputeAxis(wall.face, direction, origin), S_OK);
  EXPECT_NEAR(std::fabs(direction[2]), 1.0, 1e-6);
  EXPECT_NEAR(std::hypot(origin[0], origin[1]), 0.0, 1e-6);
}

TEST(HoleWall, TheMainBoreOfTheCrossBoredBlockIsOneDomainAndAPlainWall)
{
  // The block's main bore: radius 17.5 about the x axis, from x = -40 to 40, between two flat
  // rims square to it. The cross bore (radius 15 about y at z = 60) stays 45 above its axis, so
  // nothing goes through this wall.
  constexpr double kBoreRadius = 17.5;
  constexpr double kBoreLength = 80.0;
  constexpr double kPartSize = 3.0;  // the part's size in the corpus index
  const std::string file = VyrTestSharedFolder() + "/corpus/real/cross-bored-block.step";
  VyrBody_var body;
  std::string message;
  ASSERT_EQ(VyrStepReader::Read(file.c_str(), body, &message), S_OK) << message;
  VyrHostOptions options;
  options.Size = kPartSize;
  // A hole rule for diameters [34, 36) takes the main bore only: the hole feature gives it a
  // domain of its own across the halves that the reader splits it into (without the rule the
  // grouping leaves them apart).
  VyrTestOpenStudio open(body.operator->(), options, [](VyrQelRulesSet& rules) {
    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStMesh3DHoleRule", rule), S_OK);
    rule->SetActivity(1);
    VyrQelFeatureSelection_var selection;
    selection.Attach(new VyrQelFeatureSelection);
    selection->SetType(VyrQelShape3DHole);
    const unsigned char both[2] = {1, 1};
    const double diameters[2] = {34.0, 36.0};
    selection->SetParameterRange(0, both, diameters);
    rule->SetSelection(selection.Get());
    rules.AddRule(rule);
    rule->Release();
  });
  ASSERT_NE(open.studio, nullptr);

  // The faces whose boundary lies on the bore's circles: the bore is one of them.
  const auto onBore = [&](const VyrMathVector& p) {
    return std::fabs(std::hypot(p[1], p[2]) - kBoreRadius) < 0.01 * kBoreRadius &&
           std::fabs(std::fabs(p[0]) - kBoreLength / 2.0) < 1e-3;
  };
  std::vector<VyrIQelStPartition*> bores;
  for (VyrIQelStPartition* face : open.faces)
  {
    const std::vector<VyrMathVector> points = BoundaryPointsOf(face);
    if (!points.empty() && std::all_of(points.begin(), points.end(), onBore))
      bores.push_back(face);
  }
  ASSERT_EQ(bores.size(), 1u);
  VyrIQelStPartition* wall = bores[0];
  VyrQelStListOfPartitions contours(10);
  int* starts = nullptr;
  EXPECT_EQ(wall->GetContours(contours, starts, 0), 2);
  delete[] starts;
  // A plain hole is a ring for the rule: it takes the mapped specification, never the hole wall's.
  unsigned int nbSpecs = 0;
  VyrIQelStSpec** specs = wall->GetSpecs(nbSpecs);
  ASSERT_EQ(nbSpecs, 1u);
  EXPECT_NE(dynamic_cast<VyrEQelStMappedSpec*>(specs[0]->GetImpl()), nullptr);
  EXPECT_EQ(dynamic_cast<VyrEQelSt3DHoleSpec*>(specs[0]->GetImpl()), nullptr);

  VyrQelSt3DHoleComputation computation;
  int type = -1;
  ASSERT_EQ(computation.GetSurfaceType(wall, type), S_OK);
  EXPECT_EQ(type, VyrQelSt3DHoleComputation::Cylinder);
  double direction[3] = {};
  double origin[3] = {};
  ASSERT_EQ(VyrQelSt3DHoleComputation::ComputeAxis(wall, direction, origin), S_OK);
  EXPECT_NEAR(std::fabs(direction[0]), 1.0, 1e-9);
  EXPECT_NEAR(std::hypot(origin[1], origin[2]), 0.0, 1e-9);
  double minimum = 0.0;
  ASSERT_EQ(VyrQelSt3DHoleComputation::ComputeRimDistances(wall, minimum), S_OK);
  EXPECT_NEAR(minimum, kBoreLength, 1e-3);

  // Two flat rims square to the axis and no other loop: no mark, whether classifying or not, and
  // the wall stays one free block.
  for (const int status : {0, 1})
  {
    int out = status;
    VyrQelArrayOfPtr marks;
    EXPECT_EQ(VyrQelSt3DHoleComputation::ComputeCircularCurves(wall, direction, origin, kPartSize, 1e-6, out,
                                                               marks),
              S_OK);
    EXPECT_EQ(out, status);
    EXPECT_EQ(marks.Size(), 0);
  }
  const std::size_t faces = open.faces.size();
  ASSERT_EQ(computation.Init(open.studio, wall, kPartSize), S_OK);
  EXPECT_EQ(computation.Compute(), S_OK);
  type = -1;
  computation.GetPartitionType(wall, type);
  EXPECT_EQ(type, VyrQelSt3DHoleComputation::FreeBlock);
  VyrQelStListOfPartitions partitions;
  open.studio->GetAllPartitions(partitions);
  std::size_t after = 0;
  for (VyrIQelStPartition* partition : partitions)
    after += partition->GetDimension() == 2 ? 1 : 0;
  EXPECT_EQ(after, faces);
  EXPECT_TRUE(StudioIsSound(*open.studio));
}


namespace
{
// A 3D-hole spec made by the wall's specs manager, whose default spec meshes frontal quadrangles
// of the test's size. The caller releases the spec.
void HoleSpecOverFrontQuads(Wall& wall, VyrIQelStSpec*& spec)
{
  VyrQelStSpecsManager* manager = wall.test.AddSpecsManager();
  ASSERT_NE(manager, nullptr);
  VyrIQelStSpec* fallback = nullptr;
  ASSERT_EQ(manager->CreateSpec("VyrQelStudioFrontQuadSpecObj", fallback), S_OK);
  const double size = kSize;
  fallback->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
  manager->SetDefaultSpec(fallback);
  fallback->Release();
  ASSERT_EQ(manager->CreateSpec("VyrQelStudio3DHoleSpecObj", spec), S_OK);
}
}  // namespace

// The 3D-hole spec on the wall of the tube: the wall is cut in its work studio, its bands meshed
// mapped and its other blocks by the studio's frontal quadrangles, and the mesh comes back to the
// wall. It covers the cylinder, less the hole through it, and every node stands on it; below and
// above the hole's cut marks (a size off its rim) the bands hold quadrangles only.
TEST(HoleWall, TheSpecMeshesTheWallInItsWorkStudioWithMappedBands)
{
  for (const bool holed : {false, true})
  {
    SCOPED_TRACE(holed ? "a hole at mid-height" : "a plain wall");
    std::vector<Polyline> loops = {Rim(0.0, true), Rim(kLength, false)};
    if (holed)
      loops.push_back(Hole(20.0, 3.0));
    Wall wall(loops);
    ASSERT_NE(wall.face, nullptr);
    VyrIQelStSpec* spec = nullptr;
    ASSERT_NO_FATAL_FAILURE(HoleSpecOverFrontQuads(wall, spec));
    const double size = kSize;
    spec->SetStudio(wall.test.studio);
    VyrQelStListOfPartitions on(1);
    on.Add(wall.face);
    spec->SetPartitions(on);
    spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
    VyrQelStSpecState state = VyrQelStSpecInvalid;
    ASSERT_EQ(spec->ComputeState(state), S_OK);
    EXPECT_EQ(state, VyrQelStSpecValid);

    ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
    EXPECT_GE(wall.face->GetMeshState(), VyrQelStMeshMeshed);
    EXPECT_TRUE(StudioIsSound(*wall.test.studio));
    ASSERT_EQ(spec->ComputeState(state), S_OK);
    EXPECT_EQ(state, VyrQelStSpecMeshed);

    double area = 0.0;
    int inBands = 0;
    int outsideBands = 0;
    for (VyrQelStObject* element = wall.face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
    {
      VyrQelStListOfObjects nodes(4);
      ASSERT_EQ(element->GetComposition(nodes), S_OK);
      std::vector<VyrMathVector> corners;
      double low = kLength;
      double high = 0.0;
      for (VyrQelStObject* node : nodes)
      {
        const double* at = static_cast<VyrQelStNode*>(node)->GetCoordinates();
        corners.emplace_back(at[0], at[1], at[2]);
        EXPECT_NEAR(std::hypot(at[0], at[1]), kRadius, 0.05);
        low = std::min(low, at[2]);
        high = std::max(high, at[2]);
      }
      for (std::size_t k = 1; k + 1 < corners.size(); ++k)
        area += 0.5 * ((corners[k] - corners[0]) ^ (corners[k + 1] - corners[0])).Norm();
      const bool inBand = high <= 20.0 - 3.0 - kSize + 1e-6 || low >= 20.0 + 3.0 + kSize - 1e-6;
      inBands += inBand ? 1 : 0;
      if (holed && inBand && nodes.GetNumberOf() != 4)
        ++outsideBands;
    }
    EXPECT_GT(inBands, 0);
    EXPECT_EQ(outsideBands, 0);
    const double cylinder = 2.0 * std::numbers::pi * kRadius * kLength;
    const double hole = holed ? std::numbers::pi * 3.0 * 3.0 : 0.0;
    EXPECT_NEAR(area, cylinder - hole, 0.01 * cylinder);

    // Emptied with its boundary kept, the wall is meshed again around that boundary, which stays
    // frozen in the work studio while it meshes.
    VyrQelStListOfPartitions rims(10);
    wall.face->GetFathers(rims);
    const auto boundaryCounts = [&] {
      std::vector<int> counts;
      for (VyrIQelStPartition* rim : rims)
        counts.push_back(rim->GetNumberOf(VyrQelStTypeEdge));
      return counts;
    };
    const std::vector<int> counts = boundaryCounts();
    wall.face->Empty(0);
    ASSERT_EQ(wall.face->GetNumberOf(VyrQelStTypeFace), 0);
    ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
    EXPECT_GE(wall.face->GetMeshState(), VyrQelStMeshMeshed);
    EXPECT_GT(wall.face->GetNumberOf(VyrQelStTypeFace), 0);
    EXPECT_EQ(boundaryCounts(), counts);
    EXPECT_TRUE(StudioIsSound(*wall.test.studio));
    spec->Release();
  }
}

// A 3D-hole spec without a studio meshes nothing; given the wall itself, it takes the wall with its
// rims and meshes it through its work studio.
TEST(HoleWall, TheSpecMeshesAGivenWallWithItsRimsAndNothingWithoutAStudio)
{
  Wall wall({Rim(0.0, true), Rim(kLength, false)});
  ASSERT_NE(wall.face, nullptr);
  VyrIQelStSpec* spec = nullptr;
  ASSERT_NO_FATAL_FAILURE(HoleSpecOverFrontQuads(wall, spec));
  const double size = kSize;
  auto* hole = dynamic_cast<VyrEQelSt3DHoleSpec*>(spec->GetImpl());
  ASSERT_NE(hole, nullptr);

  // Made by the manager, the spec has its studio; it is taken away here.
  spec->SetStudio(nullptr);
  ASSERT_EQ(spec->GetStudio(), nullptr);
  EXPECT_EQ(spec->UpdateMesh(nullptr), E_FAIL);
  EXPECT_EQ(spec->UpdateMesh(wall.face), E_FAIL);
  VyrIQelStudio* work = nullptr;
  EXPECT_EQ(hole->UpdateMeshInWorkStudio(wall.face, work), E_FAIL);
  EXPECT_EQ(hole->UpdateMeshInWorkStudio(nullptr, work), E_INVALIDARG);
  EXPECT_EQ(work, nullptr);
  EXPECT_EQ(wall.face->GetNumberOf(VyrQelStTypeFace), 0);

  spec->SetStudio(wall.test.studio);
  spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
  ASSERT_TRUE(SUCCEEDED(spec->UpdateMesh(wall.face)));
  EXPECT_GE(wall.face->GetMeshState(), VyrQelStMeshMeshed);
  EXPECT_GT(wall.face->GetNumberOf(VyrQelStTypeFace), 0);
  EXPECT_TRUE(StudioIsSound(*wall.test.studio));
  VyrQelStListOfPartitions taken(10);
  ASSERT_EQ(spec->GetPartitions(taken), S_OK);
  EXPECT_TRUE(taken.IsIn(wall.face));
  EXPECT_EQ(taken.GetNumberOf(), 1 + static_cast<int>(wall.face->GetNumberOfFathers()));
  spec->Release();
}
