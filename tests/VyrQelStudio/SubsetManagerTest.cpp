// The subset manager of a studio: its work studio, its fillet features, the work partition that
// stands for a main partition, and the partitioning of the work studio for a fillet.
#include "VyrBody.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStNode.h"
#include "VyrQelStPartitioningServices.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStSubGeometry.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestStudio.h"
#include "VyrTrace.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kFillet = 6;

// A main studio holding a 10 × 10 square face on four vertices (with their nodes) and four edges,
// and its subset manager.
struct Subset
{
  VyrTestStudio test;
  VyrQelExtIStPartition0D* corner[4] = {};
  VyrQelExtIStPartition1D* side[4] = {};
  VyrQelExtIStPartition2D* square = nullptr;
  VyrQelStudioSubsetManager* manager = nullptr;
  unsigned int tag = 0;

  // The square from (x0, y0) to (x1, y1), on a support when one is given.
  explicit Subset(VyrQelTessSupport* support = nullptr, double x0 = 0, double y0 = 0, double x1 = 10, double y1 = 10)
  {
    test.studio->SetGeomSupport(support);
    test.studio->SetMeshSize(2.0);
    const double xy[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i)
    {
      corner[i] = new VyrQelExtIStPartition0D();
      const double xyz[3] = {xy[i][0], xy[i][1], 0.0};
      corner[i]->SetGeometry(xyz, nullptr);
      corner[i]->SetTag(++tag);
      corner[i]->Initialize(test.studio, 0, nullptr, nullptr);
      corner[i]->Release();
      std::unique_ptr<VyrQelPointOnSupport> point(corner[i]->CreatePoint());
      point->LocateOnSupport(nullptr, 1);
      VyrQelStNode* node = nullptr;
      corner[i]->CreateNode(point.get(), node);
    }
    for (int i = 0; i < 4; ++i)
    {
      const int j = (i + 1) % 4;
      const double xyz[6] = {xy[i][0], xy[i][1], 0.0, xy[j][0], xy[j][1], 0.0};
      auto* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
      side[i] = new VyrQelExtIStPartition1D();
      side[i]->SetTag(++tag);
      VyrIQelStPartition* ends[2] = {corner[i], corner[j]};
      int orientations[2] = {-1, 1};
      side[i]->Initialize(test.studio, 2, ends, orientations);
      side[i]->Release();
      side[i]->SetGeometry(curve);
      curve->Release();
    }
    square = new VyrQelExtIStPartition2D();
    square->SetTag(++tag);
    VyrIQelStPartition* fathers[4] = {side[0], side[1], side[2], side[3]};
    int orientations[4] = {1, 1, 1, 1};
    square->Initialize(test.studio, 4, fathers, orientations);
    square->Release();

    manager = new VyrQelStudioSubsetManager();
    manager->Initialize(test.studio);
    manager->Release();  // the studio keeps it
  }

  // A fillet on the square given by its four corners, whose cross curves run along sides 1 and 3.
  VyrQelGeometricFeature* Fillet(int nbPoints)
  {
    auto* feature = new VyrQelGeometricFeature();
    feature->SetShape(kFillet);
    const double reference[3] = {5.0, 5.0, 0.0};
    feature->SetSupports(VyrRawCollint{static_cast<int>(square->GetTag())}, VyrRawCollint{}, reference, 1);
    VyrListPtr<VyrQelPointOnSupport> points;
    std::vector<std::unique_ptr<VyrQel3DPointOnSupport>> owned;
    VyrRawCollint tags;
    for (int i = 0; i < 4; ++i)
      tags.Append(static_cast<int>(corner[i]->GetTag()));
    for (int i = 0; i < nbPoints; ++i)
    {
      double centre[3];
      corner[i]->EstimateCenter(centre);
      owned.push_back(std::make_unique<VyrQel3DPointOnSupport>(centre));
      points.Append(owned.back().get());
    }
    if (nbPoints > 0)
      tags.Resize(nbPoints);
    feature->SetPoints(points, tags, 1);
    VyrListPtr<VyrBaseUnknown> curves;
    for (int i : {1, 3})
    {
      auto* along = new VyrQelTessGeometryCurve(nullptr);
      along->SetTessCurve(side[i]->GetCurve());
      curves.Append(along);
    }
    feature->SetCurves(curves, VyrRawCollint{0, 0}, 1);
    for (VyrBaseUnknown* curve : curves)
      curve->Release();
    return feature;
  }

  int WorkPartitions() const
  {
    int count = 0;
    for (VyrIQelStPartition* p = manager->GetWorkStudio()->GetFirstPartition(); p; p = p->GetNext())
      ++count;
    return count;
  }
};
}  // namespace

TEST(SubsetManager, KeepsAWorkStudioAndEachFeatureOnce)
{
  Subset subset;
  ASSERT_NE(subset.manager->GetWorkStudio(), nullptr);
  EXPECT_EQ(subset.test.studio->GetSubsetManager(), subset.manager);
  VyrQelStSpecsManager* workSpecs = subset.manager->GetWorkStudio()->GetSpecManager();
  ASSERT_NE(workSpecs, nullptr);
  // The work partitions' meshers take their boundaries from the work studio.
  EXPECT_NE(workSpecs->GetBoundaryMesh(), nullptr);
  EXPECT_NE(workSpecs->Get1DMesherManager(), nullptr);
  EXPECT_EQ(subset.manager->AddGeometricFeature(nullptr), E_INVALIDARG);

  VyrQelGeometricFeature* fillet = subset.Fillet(0);
  ASSERT_EQ(subset.manager->AddGeometricFeature(fillet), S_OK);
  const unsigned int held = fillet->AddRef();
  fillet->Release();
  EXPECT_EQ(subset.manager->AddGeometricFeature(fillet), S_FALSE);
  EXPECT_EQ(fillet->AddRef(), held);
  fillet->Release();

  // Selected by their first support tag and their shape, 0 for any shape.
  VyrQelList<VyrQelGeometricFeature> found;
  const VyrRawCollint supports{static_cast<int>(subset.square->GetTag())};
  subset.manager->GetGeometricFeatures(supports, found, 0);
  EXPECT_EQ(found.Size(), 1);
  subset.manager->GetGeometricFeatures(supports, found, kFillet);
  EXPECT_EQ(found.Size(), 1);
  VyrQelList<VyrQelGeometricFeature> none;
  subset.manager->GetGeometricFeatures(supports, none, 3);
  subset.manager->GetGeometricFeatures(VyrRawCollint{999}, none, 0);
  EXPECT_EQ(none.Size(), 0);
  fillet->Release();
}

TEST(SubsetManager, FindsTheWorkPartitionOfAMainPartition)
{
  Subset subset;
  VyrIQelStudio* work = subset.manager->GetWorkStudio();
  VyrIQelStPartition* found = nullptr;
  EXPECT_EQ(subset.manager->FindPartition(nullptr, found, nullptr), E_INVALIDARG);
  EXPECT_EQ(subset.manager->FindPartition(subset.square, found, nullptr), S_OK);
  EXPECT_EQ(found, nullptr);

  unsigned int counter = 0;
  VyrIQelStPartition* face = nullptr;
  ASSERT_EQ(work->Import(subset.square, face, 0, 0, &counter), S_OK);
  EXPECT_EQ(counter, 9u);  // the square and its eight fathers
  const double far[3] = {500, 500, 500};
  ASSERT_EQ(subset.manager->FindPartition(subset.square, found, far), S_OK);
  EXPECT_EQ(found, face);  // one candidate: the point does not matter

  // Two pieces of a side both stand for it: a point must choose.
  VyrIQelStPartition* edge = nullptr;
  work->Import(subset.side[0], edge, 0, 0, &counter);
  VyrQelStListOfPartitions parts;
  VyrQelMapPtrToPtr sons(32, 2);
  ASSERT_EQ(VyrQelStPartitioningServices::Split1D(edge, 5.0, nullptr, counter, parts, sons, 1), S_OK);
  EXPECT_EQ(subset.manager->FindPartition(subset.side[0], found, nullptr), E_FAIL);
  EXPECT_EQ(found, nullptr);
}

TEST(SubsetManager, AFilletAlongTwoSidesNeedsNoCutAndTakesTheWorkTags)
{
  Subset subset;
  VyrQelGeometricFeature* fillet = subset.Fillet(0);
  subset.manager->AddGeometricFeature(fillet);
  ASSERT_EQ(subset.manager->Update(), S_OK);
  EXPECT_EQ(fillet->GetShape(), kFillet);
  EXPECT_EQ(subset.WorkPartitions(), 9);  // the square came in whole, uncut

  VyrIQelStPartition* face = nullptr;
  subset.manager->FindPartition(subset.square, face, nullptr);
  ASSERT_NE(face, nullptr);
  VyrRawCollint tags;
  VyrRawCollint second;
  ASSERT_EQ(fillet->GetSupports(tags, second, nullptr, 1), S_OK);
  EXPECT_EQ(tags, VyrRawCollint{static_cast<int>(face->GetTag())});
  VyrListPtr<VyrQelPointOnSupport> points;
  VyrRawCollint corners;
  fillet->GetPoints(points, corners, 1);
  ASSERT_EQ(corners.Size(), 4);
  for (int i = 0; i < 4; ++i)
  {
    VyrIQelStPartition* vertex = nullptr;
    subset.manager->FindPartition(subset.corner[i], vertex, nullptr);
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(corners[i + 1], static_cast<int>(vertex->GetTag()));
  }
  EXPECT_TRUE(subset.manager->IsValidSupport());

  // Nothing is meshed in the main studio: the work face has no usable mesh.
  EXPECT_EQ(subset.manager->Mesh(nullptr), S_OK);
  EXPECT_EQ(subset.manager->GetIncompatiblePartitions().GetNumberOf(), 1);
  EXPECT_EQ(subset.test.studio->GetNumberOf(VyrQelStTypeFace), 0u);

  ASSERT_EQ(subset.manager->Reset(), S_OK);
  EXPECT_EQ(subset.WorkPartitions(), 0);
  EXPECT_EQ(subset.manager->GetPartitionCounter(), 0u);
  EXPECT_TRUE(subset.manager->IsValidSupport());
  EXPECT_EQ(subset.manager->Mesh(nullptr), S_OK);
  fillet->Release();
  ExpectStudioSound(*subset.test.studio);
}

TEST(SubsetManager, AnImposedPointOnASideCutsItsWorkEdge)
{
  // A point of the main studio's side 0, at (4, 0): a point's sub-geometry (shape type 0) cuts the
  // work edge there. One of shape 2 is no imposed point; an index past the points names none; a
  // side meshed already keeps its mesh and is not cut.
  struct Row
  {
    const char* name;
    int shape;
    int index;
    bool meshed;
    bool cut;
  };
  const Row rows[] = {
    {"imposed point", 0, 0, false, true},
    {"shape 2", 2, 0, false, false},
    {"index past the points", 0, 1, false, false},
    {"meshed side", 0, 0, true, false},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    Subset subset;
    if (row.meshed)
    {
      auto* start = static_cast<VyrQelStNode*>(subset.corner[0]->GetFirst(VyrQelStTypeNode));
      auto* end = static_cast<VyrQelStNode*>(subset.corner[1]->GetFirst(VyrQelStTypeNode));
      subset.test.EdgeBetween(subset.side[0], start, end);
      ASSERT_EQ(subset.side[0]->GetMeshState(), VyrQelStMeshMeshed);
    }
    VyrQelList<VyrQelPointOnSupport> points;
    const double at[3] = {4.0, 0.0, 0.0};
    points.Append(new VyrQel3DPointOnSupport(at));
    VyrQelStListOfPartitions target;
    target.Add(subset.side[0]);
    auto* imposed = new VyrQelStSubGeometry();
    imposed->SetShapeId(row.shape);
    ASSERT_EQ(imposed->SetGeometries(0, VyrRawCollint{row.index}, points, target), S_OK);
    ASSERT_EQ(imposed->ConnectToPartition(subset.side[0]), S_OK);

    VyrQelGeometricFeature* fillet = subset.Fillet(0);
    subset.manager->AddGeometricFeature(fillet);
    ASSERT_EQ(subset.manager->Update(), S_OK);
    EXPECT_EQ(subset.WorkPartitions(), row.cut ? 11 : 9);
    int found = 0;
    for (VyrIQelStPartition* p = subset.manager->GetWorkStudio()->GetFirstPartition(); p; p = p->GetNext())
    {
      double centre[3];
      if (p->GetDimension() == 0 && SUCCEEDED(p->EstimateCenter(centre)))
        found += std::hypot(centre[0] - 4.0, centre[1], centre[2]) < 1e-9 ? 1 : 0;
    }
    EXPECT_EQ(found, row.cut ? 1 : 0);
    fillet->Release();
  }
}

TEST(SubsetManager, AFilletThatCannotBePartitionedIsSwitchedOffAndTheOthersGoOn)
{
  // Each row spoils one fillet of the square; a sound fillet beside it keeps its shape.
  enum Fault
  {
    kNoDomain,        // its support tag names no partition: the support is not loaded
    kNoPolyline,      // a cross curve without polyline: the face is not cut
    kFaceCorner,      // given by its corner tags alone, one of which names the face: a corner short
    kForeignCorner,   // a corner tag names a vertex that lies on no work partition
    kStrayCorner,     // a corner tag names a vertex of the work studio off the face
  };
  for (const Fault fault : {kNoDomain, kNoPolyline, kFaceCorner, kForeignCorner, kStrayCorner})
  {
    SCOPED_TRACE(fault);
    Subset subset;
    VyrQelGeometricFeature* sound = subset.Fillet(0);
    VyrQelGeometricFeature* spoilt = subset.Fillet(0);
    switch (fault)
    {
    case kNoDomain:
    {
      const double reference[3] = {5.0, 5.0, 0.0};
      spoilt->SetSupports(VyrRawCollint{999}, VyrRawCollint{}, reference, 1);
      break;
    }
    case kNoPolyline:
    {
      VyrListPtr<VyrBaseUnknown> curves;
      auto* bare = new VyrQelTessGeometryCurve(nullptr);
      curves.Append(bare);
      spoilt->SetCurves(curves, VyrRawCollint{0}, 1);
      bare->Release();
      break;
    }
    case kFaceCorner:
    case kForeignCorner:
    case kStrayCorner:
    {
      unsigned int tag = subset.square->GetTag();
      if (fault != kFaceCorner)
      {
        auto* apart = new VyrQelExtIStPartition0D();
        const double xyz[3] = {20.0, 20.0, 0.0};
        apart->SetGeometry(xyz, nullptr);
        apart->SetTag(++subset.tag);
        apart->Initialize(subset.test.studio, 0, nullptr, nullptr);
        apart->Release();
        tag = apart->GetTag();
        VyrIQelStPartition* stray = nullptr;
        if (fault == kStrayCorner)
        {
          ASSERT_EQ(subset.manager->GetWorkStudio()->Import(apart, stray, 0, 0, &subset.manager->GetPartitionCounterRef()),
                    S_OK);
          ASSERT_NE(stray, nullptr);
        }
      }
      VyrListPtr<VyrQelPointOnSupport> points;
      VyrRawCollint tags;
      spoilt->GetPoints(points, tags, 1);
      ASSERT_EQ(tags.Size(), 4);
      tags.Set(3, static_cast<int>(tag));
      spoilt->SetPoints(points, tags, 1);
      break;
    }
    }
    subset.manager->AddGeometricFeature(sound);
    subset.manager->AddGeometricFeature(spoilt);
    EXPECT_EQ(subset.manager->Update(), S_FALSE);
    EXPECT_EQ(spoilt->GetShape(), 0);
    EXPECT_EQ(sound->GetShape(), kFillet);
    VyrListPtr<VyrQelPointOnSupport> points;
    VyrRawCollint corners;
    sound->GetPoints(points, corners, 1);
    ASSERT_EQ(corners.Size(), 4);
    for (int i = 0; i < 4; ++i)
    {
      VyrIQelStPartition* vertex = nullptr;
      subset.manager->FindPartition(subset.corner[i], vertex, nullptr);
      ASSERT_NE(vertex, nullptr);
      EXPECT_EQ(corners[i + 1], static_cast<int>(vertex->GetTag()));
    }
    sound->Release();
    spoilt->Release();
  }
}

TEST(SubsetManager, AFilletWithThreePointsIsSwitchedOff)
{
  Subset subset;
  VyrQelGeometricFeature* fillet = subset.Fillet(3);
  subset.manager->AddGeometricFeature(fillet);
  EXPECT_EQ(subset.manager->Update(), S_FALSE);
  EXPECT_EQ(fillet->GetShape(), 0);
  fillet->Release();
}

TEST(SubsetManager, ASupportThatLeftTheMainStudioResetsTheSubset)
{
  Subset subset;
  VyrQelGeometricFeature* fillet = subset.Fillet(0);
  subset.manager->AddGeometricFeature(fillet);
  ASSERT_EQ(subset.manager->Update(), S_OK);
  subset.square->Remove();
  EXPECT_FALSE(subset.manager->IsValidSupport());
  EXPECT_EQ(subset.manager->Mesh(nullptr), E_FAIL);
  EXPECT_EQ(subset.WorkPartitions(), 0);
  EXPECT_TRUE(subset.manager->IsValidSupport());
  fillet->Release();
}

namespace
{
// The plate of 100 × 50 in z = 0 as a support.
struct Plate
{
  VyrBody_var body = VyrTestBodies::Plate();
  VyrQelTessSupport support;
  Plate()
  {
    VyrQelPath* path = nullptr;
    VyrQelPathFactory::BuildFromObject(body.operator->(), path);
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    support.SetSupport(definition);
    definition->Release();
    support.SetParameters(0.0, 0.05, 0.5, 0, 0.0, 3.14159265358979323846 / 4.0);
    if (path)
      path->Release();
  }
};

VyrBaseUnknown* Line(double x0, double y0, double x1, double y1)
{
  const double xyz[6] = {x0, y0, 0.0, x1, y1, 0.0};
  auto* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
  auto* along = new VyrQelTessGeometryCurve(nullptr);
  along->SetTessCurve(curve);
  curve->Release();
  return along;
}
}  // namespace

namespace
{
// A fillet of the square with its four corner points (on the bottom, top, bottom and top sides)
// and two cross curves, one from each bottom point to the top point above it.
VyrQelGeometricFeature* CrossFillet(Subset& subset, const double at[4][3], const double reference[3])
{
  auto* fillet = new VyrQelGeometricFeature();
  fillet->SetShape(kFillet);
  fillet->SetSupports(VyrRawCollint{static_cast<int>(subset.square->GetTag())}, VyrRawCollint{}, reference, 1);
  std::vector<std::unique_ptr<VyrQel3DPointOnSupport>> owned;
  VyrListPtr<VyrQelPointOnSupport> points;
  const int bottom = static_cast<int>(subset.side[0]->GetTag());
  const int top = static_cast<int>(subset.side[2]->GetTag());
  for (int i = 0; i < 4; ++i)
  {
    owned.push_back(std::make_unique<VyrQel3DPointOnSupport>(at[i]));
    points.Append(owned.back().get());
  }
  fillet->SetPoints(points, VyrRawCollint{bottom, top, bottom, top}, 1);
  VyrListPtr<VyrBaseUnknown> curves;
  curves.Append(Line(at[0][0], at[0][1], at[1][0], at[1][1]));
  curves.Append(Line(at[2][0], at[2][1], at[3][0], at[3][1]));
  fillet->SetCurves(curves, VyrRawCollint{0, 0}, 1);
  for (VyrBaseUnknown* curve : curves)
    curve->Release();
  return fillet;
}
}  // namespace

TEST(SubsetManager, ACornerNearAVertexMovesOntoItAndACutAlongASideIsNotMade)
{
  Plate plate;
  {
    Subset subset(&plate.support, 10, 10, 60, 40);
    subset.test.studio->SetMinMeshSize(2.0);
    // The first cross curve runs 0.6 beside the left side: its corners go onto the left corners,
    // and the cut between them would follow that side, so it is not made.
    const double at[4][3] = {{10.6, 10, 0}, {10.6, 40, 0}, {45, 10, 0}, {45, 40, 0}};
    const double reference[3] = {30.0, 25.0, 0.0};
    VyrQelGeometricFeature* fillet = CrossFillet(subset, at, reference);
    subset.manager->AddGeometricFeature(fillet);
    ASSERT_EQ(subset.manager->Update(), S_OK);
    EXPECT_EQ(fillet->GetShape(), kFillet);
    VyrIQelStudio* work = subset.manager->GetWorkStudio();
    EXPECT_EQ(work->GetNumberOfPartitions(2), 2u);

    VyrListPtr<VyrQelPointOnSupport> corners;
    VyrRawCollint tags;
    fillet->GetPoints(corners, tags, 1);
    ASSERT_EQ(corners.Size(), 4);
    const double expected[4][2] = {{10, 10}, {10, 40}, {45, 10}, {45, 40}};
    for (int i = 0; i < 4; ++i)
    {
      EXPECT_NEAR(corners[i + 1]->GetCoordinates()[0], expected[i][0], 1e-3) << i;
      EXPECT_NEAR(corners[i + 1]->GetCoordinates()[1], expected[i][1], 1e-3) << i;
      VyrIQelStPartition* vertex = work->GetPartition(static_cast<unsigned int>(tags[i + 1]));
      ASSERT_NE(vertex, nullptr);
      EXPECT_EQ(vertex->GetDimension(), 0);
    }
    // The moved corners stand for the main corners.
    VyrIQelStPartition* first = work->GetPartition(static_cast<unsigned int>(tags[1]));
    EXPECT_EQ(first->GetExported(), subset.corner[0]);
    fillet->Release();
    subset.test.studio->SetGeomSupport(nullptr);
  }
}

TEST(SubsetManager, AFilletAcrossTheFaceBecomesADomainBoundedByItsFourCorners)
{
  Plate plate;
  {
    Subset subset(&plate.support, 10, 10, 60, 40);
    // Cross curves at x = 25 and x = 45, each from the bottom side to the top one.
    const double at[4][3] = {{25, 10, 0}, {25, 40, 0}, {45, 10, 0}, {45, 40, 0}};
    const double reference[3] = {35.0, 25.0, 0.0};
    VyrQelGeometricFeature* fillet = CrossFillet(subset, at, reference);
    subset.manager->AddGeometricFeature(fillet);
    ASSERT_EQ(subset.manager->Update(), S_OK);
    EXPECT_EQ(fillet->GetShape(), kFillet);
    VyrIQelStudio* work = subset.manager->GetWorkStudio();
    EXPECT_EQ(work->GetNumberOfPartitions(2), 3u);

    // The fillet's domain: the middle face, on two pieces of the sides and the two cuts.
    VyrRawCollint tags;
    VyrRawCollint second;
    ASSERT_EQ(fillet->GetSupports(tags, second, nullptr, 1), S_OK);
    ASSERT_EQ(tags.Size(), 1);
    VyrIQelStPartition* domain = work->GetPartition(static_cast<unsigned int>(tags[1]));
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(domain->GetDimension(), 2);
    EXPECT_EQ(domain->GetNumberOfFathers(), 4u);
    EXPECT_EQ(domain->GetExported(), subset.square);

    VyrListPtr<VyrQelPointOnSupport> corners;
    VyrRawCollint cornerTags;
    fillet->GetPoints(corners, cornerTags, 1);
    ASSERT_EQ(cornerTags.Size(), 4);
    for (int i = 0; i < 4; ++i)
    {
      VyrIQelStPartition* vertex = work->GetPartition(static_cast<unsigned int>(cornerTags[i + 1]));
      ASSERT_NE(vertex, nullptr);
      EXPECT_EQ(vertex->GetDimension(), 0);
      EXPECT_TRUE(domain->IsAnAncestor(vertex));
      double centre[3];
      vertex->EstimateCenter(centre);
      EXPECT_NEAR(centre[0], at[i][0], 1e-3);
      EXPECT_NEAR(centre[1], at[i][1], 1e-3);
    }
    fillet->Release();
    subset.test.studio->SetGeomSupport(nullptr);
  }
}

// Once the first fillet has cut the square into three work faces, a second fillet whose inner
// point lies outside all of them has no domain: it alone is switched off, and the cuts stay.
TEST(SubsetManager, AFilletWhoseInnerPointLiesInNoWorkFaceIsSwitchedOff)
{
  Plate plate;
  {
    Subset subset(&plate.support, 10, 10, 60, 40);
    const double at[4][3] = {{25, 10, 0}, {25, 40, 0}, {45, 10, 0}, {45, 40, 0}};
    const double inside[3] = {35.0, 25.0, 0.0};
    const double outside[3] = {200.0, 200.0, 0.0};
    VyrQelGeometricFeature* first = CrossFillet(subset, at, inside);
    VyrQelGeometricFeature* lost = CrossFillet(subset, at, outside);
    subset.manager->AddGeometricFeature(first);
    subset.manager->AddGeometricFeature(lost);
    EXPECT_EQ(subset.manager->Update(), S_FALSE);
    EXPECT_EQ(first->GetShape(), kFillet);
    EXPECT_EQ(lost->GetShape(), 0);
    EXPECT_EQ(subset.manager->GetWorkStudio()->GetNumberOfPartitions(2), 3u);
    // The lost fillet keeps its main-studio support; the first one now names its work face.
    VyrRawCollint tags;
    VyrRawCollint second;
    ASSERT_EQ(lost->GetSupports(tags, second, nullptr, 1), S_OK);
    ASSERT_EQ(tags.Size(), 1);
    EXPECT_EQ(tags[1], static_cast<int>(subset.square->GetTag()));
    first->Release();
    lost->Release();
    subset.test.studio->SetGeomSupport(nullptr);
  }
}

namespace
{
// The work mesh of the whole square: the corners' nodes taken from the main studio, one bar a
// side, one quadrangle.
void MeshTheWorkSquare(Subset& subset)
{
  VyrIQelStPartition* work[4] = {};
  std::vector<VyrQelStNode*> nodes;
  for (int i = 0; i < 4; ++i)
  {
    subset.manager->FindPartition(subset.corner[i], work[i], nullptr);
    ASSERT_NE(work[i], nullptr);
    ASSERT_EQ(dynamic_cast<VyrQelExtIStPartition*>(work[i]->GetImpl())->ImportFromPartition(subset.corner[i]), S_OK);
    nodes.push_back(static_cast<VyrQelStNode*>(work[i]->GetFirst(VyrQelStTypeNode)));
  }
  for (int i = 0; i < 4; ++i)
  {
    VyrIQelStPartition* side = nullptr;
    subset.manager->FindPartition(subset.side[i], side, nullptr);
    ASSERT_NE(side, nullptr);
    subset.test.EdgeBetween(dynamic_cast<VyrQelExtIStPartition*>(side->GetImpl()), nodes[static_cast<std::size_t>(i)],
                            nodes[static_cast<std::size_t>((i + 1) % 4)]);
  }
  VyrIQelStPartition* face = nullptr;
  subset.manager->FindPartition(subset.square, face, nullptr);
  ASSERT_NE(face, nullptr);
  VyrQelStEdge* edges[4] = {};
  for (int i = 0; i < 4; ++i)
  {
    VyrQelStObject* ends[2] = {nodes[static_cast<std::size_t>(i)], nodes[static_cast<std::size_t>((i + 1) % 4)]};
    edges[i] = VyrQelStEdge::Find(2, ends, nullptr);
    ASSERT_NE(edges[i], nullptr);
  }
  VyrQelStFace* quad = nullptr;
  ASSERT_EQ(face->CreateFace(4, edges, quad), S_OK);
  ASSERT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
}
}  // namespace

TEST(SubsetManager, AMeshedWorkFaceIsExportedIntoTheMainStudioAndTheWorkStudioEmptied)
{
  Subset subset;
  VyrQelGeometricFeature* fillet = subset.Fillet(0);
  subset.manager->AddGeometricFeature(fillet);
  ASSERT_EQ(subset.manager->Update(), S_OK);
  MeshTheWorkSquare(subset);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_EQ(subset.manager->Mesh(nullptr), S_OK);
  EXPECT_EQ(subset.manager->GetIncompatiblePartitions().GetNumberOf(), 0);
  EXPECT_EQ(subset.square->GetNumberOf(VyrQelStTypeFace), 1);
  EXPECT_EQ(subset.test.studio->GetNumberOf(VyrQelStTypeNode), 4u);  // the corners' own nodes
  for (VyrQelExtIStPartition1D* side : subset.side)
    EXPECT_EQ(side->GetNumberOf(VyrQelStTypeEdge), 1);
  EXPECT_EQ(subset.square->GetMeshState(), VyrQelStMeshMeshed);
  EXPECT_EQ(subset.manager->GetWorkStudio()->GetNumberOf(VyrQelStTypeFace), 0u);
  EXPECT_EQ(subset.manager->GetWorkStudio()->GetNumberOf(VyrQelStTypeNode), 0u);
  ExpectStudioSound(*subset.test.studio);

  // The main face is complete now: the next mesh leaves it alone.
  EXPECT_EQ(subset.manager->Mesh(nullptr), S_OK);
  EXPECT_EQ(subset.square->GetNumberOf(VyrQelStTypeFace), 1);
  fillet->Release();
}

TEST(SubsetManager, UnderATriangleDefaultTheMainPartitionsTakeTheWorkOnesRestrictions)
{
  // The work studio's default spec makes triangles: every main partition that the work ones stand
  // for becomes simplex-only, and the main face takes the work face's "not smoothable".
  for (const bool triangles : {false, true})
  {
    SCOPED_TRACE(triangles);
    Subset subset;
    VyrQelGeometricFeature* fillet = subset.Fillet(0);
    subset.manager->AddGeometricFeature(fillet);
    ASSERT_EQ(subset.manager->Update(), S_OK);
    MeshTheWorkSquare(subset);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    VyrQelStSpecsManager* specs = subset.manager->GetWorkStudio()->GetSpecManager();
    ASSERT_NE(specs, nullptr);
    if (triangles)
    {
      VyrIQelStSpec* tria = nullptr;
      ASSERT_EQ(specs->CreateSpec("VyrQelStudioFrontTriaSpecObj", tria), S_OK);
      ASSERT_EQ(specs->SetDefaultSpec(tria), S_OK);
      tria->Release();
    }
    VyrIQelStPartition* face = nullptr;
    subset.manager->FindPartition(subset.square, face, nullptr);
    ASSERT_NE(face, nullptr);
    face->SetSmoothable(0, 0);
    ASSERT_EQ(subset.test.studio->IsSimplexOnly(), 0);
    ASSERT_EQ(subset.manager->Mesh(nullptr), S_OK);
    EXPECT_EQ(subset.square->IsSimplexOnly() != 0, triangles);
    EXPECT_EQ(subset.side[0]->IsSimplexOnly() != 0, triangles);
    EXPECT_EQ(subset.corner[0]->IsSimplexOnly() != 0, triangles);
    EXPECT_EQ(subset.square->IsSmoothable() != 0, !triangles);
    EXPECT_NE(subset.side[0]->IsSmoothable(), 0);  // its work side is smoothable
    fillet->Release();
  }
}

TEST(SubsetManager, AWorkSideThatDisagreesWithTheMainMeshTakesTheMainMeshAgain)
{
  Subset subset;
  // The main bottom side is meshed already, with a node in its middle.
  VyrQelStNode* start = static_cast<VyrQelStNode*>(subset.corner[0]->GetFirst(VyrQelStTypeNode));
  VyrQelStNode* end = static_cast<VyrQelStNode*>(subset.corner[1]->GetFirst(VyrQelStTypeNode));
  double middle[3] = {5.0, 0.0, 0.0};
  VyrQelStNode* halfway = nullptr;
  subset.side[0]->CreateNode(middle, halfway, 1);
  ASSERT_NE(halfway, nullptr);
  subset.test.EdgeBetween(subset.side[0], start, halfway);
  subset.test.EdgeBetween(subset.side[0], halfway, end);
  ASSERT_EQ(subset.side[0]->GetMeshState(), VyrQelStMeshMeshed);

  VyrQelGeometricFeature* fillet = subset.Fillet(0);
  subset.manager->AddGeometricFeature(fillet);
  ASSERT_EQ(subset.manager->Update(), S_OK);

  // The work mesh puts a single bar on the bottom side.
  MeshTheWorkSquare(subset);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  VyrIQelStPartition* face = nullptr;
  subset.manager->FindPartition(subset.square, face, nullptr);
  ASSERT_EQ(subset.manager->Mesh(nullptr), S_OK);
  // No second mesh on the bottom side; the face, left without its mesh, is for the main studio.
  EXPECT_EQ(subset.side[0]->GetNumberOf(VyrQelStTypeEdge), 2);
  EXPECT_EQ(subset.side[0]->GetNumberOf(VyrQelStTypeNode), 1);
  EXPECT_EQ(subset.square->GetNumberOf(VyrQelStTypeFace), 0);
  ASSERT_EQ(subset.manager->GetIncompatiblePartitions().GetNumberOf(), 1);
  EXPECT_EQ(subset.manager->GetIncompatiblePartitions()[0], face);
  ExpectStudioSound(*subset.test.studio);
  fillet->Release();
}

TEST(SubsetManager, AWorkVertexCutOutOfAMeshedMainSideIsNotTakenForANodeOfThatSide)
{
  Subset subset;
  // The main bottom side is meshed already with two bars, its inner node at x = 2.5.
  std::vector<VyrQelStNode*> bottom{static_cast<VyrQelStNode*>(subset.corner[0]->GetFirst(VyrQelStTypeNode))};
  for (double x : {2.5})
  {
    double at[3] = {x, 0.0, 0.0};
    VyrQelStNode* node = nullptr;
    subset.side[0]->CreateNode(at, node, 1);
    ASSERT_NE(node, nullptr);
    bottom.push_back(node);
  }
  bottom.push_back(static_cast<VyrQelStNode*>(subset.corner[1]->GetFirst(VyrQelStTypeNode)));
  for (std::size_t i = 0; i + 1 < bottom.size(); ++i)
    subset.test.EdgeBetween(subset.side[0], bottom[i], bottom[i + 1]);
  ASSERT_EQ(subset.side[0]->GetMeshState(), VyrQelStMeshMeshed);

  VyrQelGeometricFeature* fillet = subset.Fillet(0);
  subset.manager->AddGeometricFeature(fillet);
  ASSERT_EQ(subset.manager->Update(), S_OK);

  // The work bottom side is cut at x = 8, far from the main node, and meshed there on its own.
  VyrIQelStPartition* workSide = nullptr;
  subset.manager->FindPartition(subset.side[0], workSide, nullptr);
  ASSERT_NE(workSide, nullptr);
  unsigned int tag = 100;
  VyrQelStListOfPartitions parts;
  VyrQelMapPtrToPtr sons(8, 2);
  ASSERT_EQ(VyrQelStPartitioningServices::Split1D(workSide, 8.0, nullptr, tag, parts, sons, 1), S_OK);
  ASSERT_EQ(parts.GetNumberOf(), 3);
  auto* cut = dynamic_cast<VyrQelExtIStPartition*>(parts[0]->GetImpl());
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->GetExported(), subset.side[0]);
  std::unique_ptr<VyrQelPointOnSupport> point(cut->CreatePoint());
  point->LocateOnSupport(nullptr, 1);
  VyrQelStNode* cutNode = nullptr;
  ASSERT_EQ(cut->CreateNode(point.get(), cutNode), S_OK);
  VyrQelStNode* corners[4] = {};
  for (int i = 0; i < 4; ++i)
  {
    VyrIQelStPartition* work = nullptr;
    subset.manager->FindPartition(subset.corner[i], work, nullptr);
    ASSERT_NE(work, nullptr);
    ASSERT_EQ(dynamic_cast<VyrQelExtIStPartition*>(work->GetImpl())->ImportFromPartition(subset.corner[i]),
              S_OK);
    corners[i] = static_cast<VyrQelStNode*>(work->GetFirst(VyrQelStTypeNode));
  }
  subset.test.EdgeBetween(dynamic_cast<VyrQelExtIStPartition*>(parts[1]->GetImpl()), corners[0], cutNode);
  subset.test.EdgeBetween(dynamic_cast<VyrQelExtIStPartition*>(parts[2]->GetImpl()), cutNode, corners[1]);
  for (int i = 1; i < 4; ++i)
  {
    VyrIQelStPartition* side = nullptr;
    subset.manager->FindPartition(subset.side[i], side, nullptr);
    ASSERT_NE(side, nullptr);
    subset.test.EdgeBetween(dynamic_cast<VyrQelExtIStPartition*>(side->GetImpl()), corners[i],
                            corners[(i + 1) % 4]);
  }
  VyrIQelStPartition* face = nullptr;
  subset.manager->FindPartition(subset.square, face, nullptr);
  ASSERT_NE(face, nullptr);
  auto* faceImpl = dynamic_cast<VyrQelExtIStPartition*>(face->GetImpl());
  subset.test.AddFace(faceImpl, {corners[0], cutNode, corners[3]});
  subset.test.AddFace(faceImpl, {cutNode, corners[1], corners[2], corners[3]});
  ASSERT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);

  ASSERT_EQ(subset.manager->Mesh(nullptr), S_OK);
  // The cut's node stands for no node of the main side: the work face, whose corner would have to
  // jump to x = 2.5, is not exported, and the main side keeps its mesh.
  EXPECT_EQ(subset.square->GetNumberOf(VyrQelStTypeFace), 0);
  EXPECT_EQ(subset.manager->GetIncompatiblePartitions().GetNumberOf(), 1);
  EXPECT_EQ(subset.side[0]->GetNumberOf(VyrQelStTypeEdge), 2);
  EXPECT_EQ(subset.side[0]->GetNumberOf(VyrQelStTypeNode), 1);
  EXPECT_DOUBLE_EQ(bottom[1]->GetCoordinates()[0], 2.5);
  ExpectStudioSound(*subset.test.studio);
  fillet->Release();
}

TEST(SubsetManager, ACutThatBulgesAwayFromTheSideBetweenItsVerticesIsMade)
{
  Plate plate;
  {
    Subset subset(&plate.support, 10, 10, 60, 40);
    subset.test.studio->SetMinMeshSize(2.0);
    // The first cross curve runs from the bottom-left vertex to the top-left one, as the left side
    // does, but bows 10 into the face: the straight side is no reason to leave it uncut.
    const double at[4][3] = {{10, 10, 0}, {10, 40, 0}, {45, 10, 0}, {45, 40, 0}};
    const double reference[3] = {30.0, 25.0, 0.0};
    VyrQelGeometricFeature* fillet = CrossFillet(subset, at, reference);
    VyrListPtr<VyrQelPointOnSupport> points;
    VyrRawCollint tags;
    fillet->GetPoints(points, tags, 1);
    tags.Set(1, static_cast<int>(subset.corner[0]->GetTag()));
    tags.Set(2, static_cast<int>(subset.corner[3]->GetTag()));
    fillet->SetPoints(points, tags, 1);
    const double bow[9] = {10, 10, 0, 20, 25, 0, 10, 40, 0};
    auto* bent = new VyrQelTessCurve(3, bow, 1, nullptr);
    auto* first = new VyrQelTessGeometryCurve(nullptr);
    first->SetTessCurve(bent);
    bent->Release();
    VyrListPtr<VyrBaseUnknown> curves;
    curves.Append(first);
    curves.Append(Line(45, 10, 45, 40));
    fillet->SetCurves(curves, VyrRawCollint{0, 0}, 1);
    for (VyrBaseUnknown* curve : curves)
      curve->Release();

    subset.manager->AddGeometricFeature(fillet);
    ASSERT_EQ(subset.manager->Update(), S_OK);
    VyrIQelStudio* work = subset.manager->GetWorkStudio();
    EXPECT_EQ(work->GetNumberOfPartitions(2), 3u);
    VyrRawCollint support;
    VyrRawCollint second;
    ASSERT_EQ(fillet->GetSupports(support, second, nullptr, 1), S_OK);
    VyrIQelStPartition* domain = work->GetPartition(static_cast<unsigned int>(support[1]));
    ASSERT_NE(domain, nullptr);
    unsigned int n = 0;
    VyrIQelStPartition** fathers = domain->GetFathers(n);
    EXPECT_EQ(n, 4u);
    for (unsigned int j = 0; j < n; ++j)
      EXPECT_NE(fathers[j]->GetExported(), subset.side[3]) << j;
    fillet->Release();
    subset.test.studio->SetGeomSupport(nullptr);
  }
}

TEST(SubsetManager, ACornerNearAVertexThatCarriesAnotherCornerIsAnInvalidCut)
{
  Plate plate;
  {
    Subset subset(&plate.support, 10, 10, 60, 40);
    subset.test.studio->SetMinMeshSize(2.0);
    // The first corner lies 0.6 from the bottom-left vertex, where the third corner stands.
    const double at[4][3] = {{10.6, 10, 0}, {25, 40, 0}, {10, 10, 0}, {45, 40, 0}};
    const double reference[3] = {30.0, 25.0, 0.0};
    VyrQelGeometricFeature* fillet = CrossFillet(subset, at, reference);
    subset.manager->AddGeometricFeature(fillet);
    EXPECT_EQ(subset.manager->Update(), S_FALSE);
    EXPECT_EQ(fillet->GetShape(), 0);
    EXPECT_EQ(subset.manager->GetWorkStudio()->GetNumberOfPartitions(2), 1u);
    fillet->Release();
    subset.test.studio->SetGeomSupport(nullptr);
  }
}

TEST(SubsetManager, ACornerStandingOnAnEndVertexOfItsSideTakesThatVertex)
{
  Plate plate;
  {
    Subset subset(&plate.support, 10, 10, 60, 40);
    subset.test.studio->SetMinMeshSize(2.0);
    // The first corner is the bottom-left vertex itself, though its tag names the bottom side.
    const double at[4][3] = {{10, 10, 0}, {25, 40, 0}, {45, 10, 0}, {45, 40, 0}};
    const double reference[3] = {35.0, 25.0, 0.0};
    VyrQelGeometricFeature* fillet = CrossFillet(subset, at, reference);
    subset.manager->AddGeometricFeature(fillet);
    ASSERT_EQ(subset.manager->Update(), S_OK);
    EXPECT_EQ(fillet->GetShape(), kFillet);
    VyrIQelStudio* work = subset.manager->GetWorkStudio();
    EXPECT_EQ(work->GetNumberOfPartitions(2), 3u);
    VyrListPtr<VyrQelPointOnSupport> corners;
    VyrRawCollint tags;
    fillet->GetPoints(corners, tags, 1);
    ASSERT_EQ(tags.Size(), 4);
    VyrIQelStPartition* first = work->GetPartition(static_cast<unsigned int>(tags[1]));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetExported(), subset.corner[0]);
    fillet->Release();
    subset.test.studio->SetGeomSupport(nullptr);
  }
}

TEST(SubsetManager, ACornerThatIsNoVertexNorEdgeOfTheFaceSwitchesTheFilletOff)
{
  Plate plate;
  const double at[4][3] = {{25, 10, 0}, {25, 40, 0}, {45, 10, 0}, {45, 40, 0}};
  const double reference[3] = {35.0, 25.0, 0.0};
  {
    // The first corner's tag names the face itself: the cut finds a face where it wants a vertex.
    Subset subset(&plate.support, 10, 10, 60, 40);
    VyrQelGeometricFeature* fillet = CrossFillet(subset, at, reference);
    VyrListPtr<VyrQelPointOnSupport> points;
    VyrRawCollint tags;
    fillet->GetPoints(points, tags, 1);
    tags.Set(1, static_cast<int>(subset.square->GetTag()));
    fillet->SetPoints(points, tags, 1);
    subset.manager->AddGeometricFeature(fillet);
    EXPECT_EQ(subset.manager->Update(), S_FALSE);
    EXPECT_EQ(fillet->GetShape(), 0);
    EXPECT_EQ(subset.manager->GetWorkStudio()->GetNumberOfPartitions(2), 1u);
    fillet->Release();
    subset.test.studio->SetGeomSupport(nullptr);
  }
  {
    // Given by its four corner tags alone, one of which is a side: not a corner.
    Subset subset;
    VyrQelGeometricFeature* fillet = subset.Fillet(0);
    VyrListPtr<VyrQelPointOnSupport> points;
    VyrRawCollint tags;
    fillet->GetPoints(points, tags, 1);
    ASSERT_EQ(tags.Size(), 4);
    tags.Set(2, static_cast<int>(subset.side[0]->GetTag()));
    fillet->SetPoints(points, tags, 1);
    subset.manager->AddGeometricFeature(fillet);
    EXPECT_EQ(subset.manager->Update(), S_FALSE);
    EXPECT_EQ(fillet->GetShape(), 0);
    fillet->Release();
  }
}

TEST(SubsetManager, WithStatisticsOnTheFilletAreaIsCountedAndAMissingCriteriaSetStopsTheExport)
{
  VyrQelTraceServices::SetStatisticsActive(true);
  ASSERT_NE(VyrQelTraceServices::_Stats, nullptr);
  for (const bool withSet : {false, true})
  {
    SCOPED_TRACE(withSet);
    VyrQelTraceServices::_Stats->Reset();
    Subset subset;
    VyrQelGeometricFeature* fillet = subset.Fillet(0);
    subset.manager->AddGeometricFeature(fillet);
    ASSERT_EQ(subset.manager->Update(), S_OK);
    MeshTheWorkSquare(subset);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    VyrIQelCriteriaSet* set = nullptr;
    if (withSet)
    {
      ASSERT_EQ(VyrQelCriteriaSetServices::CreateSet(set), S_OK);
      subset.manager->GetWorkStudio()->SetCriteriaSet(set);
    }
    const HRESULT meshed = subset.manager->Mesh(nullptr);
    if (!withSet)
    {
      EXPECT_EQ(meshed, E_FAIL);
      EXPECT_EQ(subset.square->GetNumberOf(VyrQelStTypeFace), 0);
    }
    else
    {
      EXPECT_EQ(meshed, S_OK);
      EXPECT_EQ(subset.square->GetNumberOf(VyrQelStTypeFace), 1);
      double area = 0.0;
      ASSERT_EQ(VyrQelTraceServices::_Stats->GetColumnValue("RECOGNIZE_FILLET", 11, area), S_OK);
      EXPECT_NEAR(area, 100.0, 1e-9);  // the 10 by 10 quadrangle
      double specified = -1.0;
      ASSERT_EQ(VyrQelTraceServices::_Stats->GetColumnValue("RECOGNIZE_FILLET", 12, specified), S_OK);
      EXPECT_EQ(specified, 0.0);
      subset.manager->GetWorkStudio()->SetCriteriaSet(nullptr);
      set->Release();
    }
    fillet->Release();
  }
  VyrQelTraceServices::SetStatisticsActive(false);
}

// Suspended statistics take no figure: a work studio without criteria set is exported all the same.
TEST(SubsetManager, WithStatisticsSuspendedNothingIsCountedAndTheExportIsMade)
{
  VyrQelTraceServices::SetStatisticsActive(true);
  ASSERT_NE(VyrQelTraceServices::_Stats, nullptr);
  VyrQelTraceServices::_Stats->SetState(0);
  {
    Subset subset;
    VyrQelGeometricFeature* fillet = subset.Fillet(0);
    subset.manager->AddGeometricFeature(fillet);
    ASSERT_EQ(subset.manager->Update(), S_OK);
    MeshTheWorkSquare(subset);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_EQ(subset.manager->Mesh(nullptr), S_OK);
    EXPECT_EQ(subset.square->GetNumberOf(VyrQelStTypeFace), 1);
    double area = 0.0;
    EXPECT_EQ(VyrQelTraceServices::_Stats->GetColumnValue("RECOGNIZE_FILLET", 11, area), E_FAIL);
    fillet->Release();
  }
  VyrQelTraceServices::SetStatisticsActive(false);
}

// A work quadrangle counts as badly warped when the set's warp angle, taking part in its rating,
// puts it in error: past its error limit, or unmeasurable when two of its corners meet.
TEST(SubsetManager, WithStatisticsBadWarpingIsCountedAsTheCriteriaSetRatesTheElement)
{
  VyrQelTraceServices::SetStatisticsActive(true);
  ASSERT_NE(VyrQelTraceServices::_Stats, nullptr);
  VyrIQelCriterion* warp = VyrQelCriterionServices::GetCriterion("WarpAngle");
  ASSERT_NE(warp, nullptr);
  struct Case
  {
    const char* name;
    double limit;  // the square is flat: no warp at all
    bool active;
    bool degenerate;
    double bad;
  };
  const Case cases[] = {{"past the limit", -1.0, true, false, 1.0},
                        {"past the limit of an inactive criterion", -1.0, false, false, 0.0},
                        {"within the limit", 15.0, true, false, 0.0},
                        {"two corners met", 15.0, true, true, 1.0}};
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.name);
    VyrQelTraceServices::_Stats->Reset();
    Subset subset;
    VyrQelGeometricFeature* fillet = subset.Fillet(0);
    subset.manager->AddGeometricFeature(fillet);
    ASSERT_EQ(subset.manager->Update(), S_OK);
    MeshTheWorkSquare(subset);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    if (row.degenerate)
    {
      // The main node of the third corner onto the second: the work nodes are put back onto
      // their main nodes before the rating.
      auto* node = static_cast<VyrQelStNode*>(subset.corner[2]->GetFirst(VyrQelStTypeNode));
      VyrQelPointOnSupport* position = node->GetPosition();
      ASSERT_NE(position, nullptr);
      const double onSecond[3] = {10.0, 0.0, 0.0};
      position->SetCoordinates(onSecond);
      node->SetPosition(position);
    }
    VyrIQelCriteriaSet* set = nullptr;
    ASSERT_EQ(VyrQelCriteriaSetServices::CreateSet(set), S_OK);
    VyrQelCriterionRecord limits;
    limits.Kind = VyrQelCriterionRecord::kAnyElement;
    limits.FirstLimit = row.limit;
    limits.SecondLimit = row.limit;
    ASSERT_EQ(set->AddRecord(warp, limits), S_OK);
    ASSERT_EQ(set->SetActivity(warp, row.active ? 1 : 0), S_OK);
    subset.manager->GetWorkStudio()->SetCriteriaSet(set);
    EXPECT_EQ(subset.manager->Mesh(nullptr), S_OK);
    double bad = -1.0;
    ASSERT_EQ(VyrQelTraceServices::_Stats->GetColumnValue("RECOGNIZE_FILLET", 10, bad), S_OK);
    EXPECT_EQ(bad, row.bad);
    subset.manager->GetWorkStudio()->SetCriteriaSet(nullptr);
    set->Release();
    fillet->Release();
  }
  VyrQelTraceServices::SetStatisticsActive(false);
}

TEST(SubsetManager, AMovedCornerMakesTheCutFollowTheSupportFromTheVertex)
{
  Plate plate;
  {
    Subset subset(&plate.support, 10, 10, 60, 40);
    subset.test.studio->SetMinMeshSize(2.0);
    // The first curve leaves the bottom side 0.6 from its left corner and rises to (40, 40).
    const double at[4][3] = {{10.6, 10, 0}, {40, 40, 0}, {50, 10, 0}, {50, 40, 0}};
    const double reference[3] = {35.0, 20.0, 0.0};
    VyrQelGeometricFeature* fillet = CrossFillet(subset, at, reference);
    subset.manager->AddGeometricFeature(fillet);
    // The recomputed cut is traced at the default verbosity.
    VyrTrace* print = VyrQelTraceServices::_Print;
    const bool wasActive = print->IsActive();
    print->SetActive(true);
    print->StartCapture();
    ASSERT_EQ(subset.manager->Update(), S_OK);
    const std::string trace = print->GetCapture();
    print->ClearCapture();
    print->SetActive(wasActive);
    EXPECT_NE(trace.find("CreateFilletPartitioning Modify split curve for domain: "), std::string::npos) << trace;
    VyrIQelStudio* work = subset.manager->GetWorkStudio();
    EXPECT_EQ(work->GetNumberOfPartitions(2), 3u);

    // The cut reaches the left corner itself, not where the curve left the side, and it runs
    // from its first end vertex to its second.
    VyrIQelStPartition* corner = nullptr;
    subset.manager->FindPartition(subset.corner[0], corner, nullptr);
    ASSERT_NE(corner, nullptr);
    VyrIQelStPartition* cut = nullptr;
    for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
      if (p->GetDimension() == 1 && p->GetExported() == subset.square && p->IsAFather(corner))
        cut = p;
    ASSERT_NE(cut, nullptr);
    const VyrQelTessCurve* curve = dynamic_cast<VyrQelExtIStPartition1D*>(cut->GetImpl())->GetCurve();
    ASSERT_NE(curve, nullptr);
    unsigned int n = 0;
    VyrIQelStPartition** ends = cut->GetFathers(n);
    ASSERT_EQ(n, 2u);
    for (int k = 0; k < 2; ++k)
    {
      double along[3];
      double centre[3];
      curve->GetCoordinatesAt(k == 0 ? 0 : curve->GetNumberOfPoints() - 1, along);
      ends[k]->EstimateCenter(centre);
      EXPECT_NEAR(along[0], centre[0], 1e-3) << k;
      EXPECT_NEAR(along[1], centre[1], 1e-3) << k;
      const bool atCorner = ends[k] == corner;
      EXPECT_NEAR(centre[0], atCorner ? 10.0 : 40.0, 1e-3) << k;
      EXPECT_NEAR(centre[1], atCorner ? 10.0 : 40.0, 1e-3) << k;
    }
    fillet->Release();
    subset.test.studio->SetGeomSupport(nullptr);
  }
}

namespace
{
// Exits 0 when a fillet whose cross curves run from the top side down to the bottom one still
// becomes the middle domain of three, bounded by its four corners.
int AReversedCutBecomesTheMiddleDomain()
{
  int code = 0;
  Plate plate;
  {
    Subset subset(&plate.support, 10, 10, 60, 40);
    const double at[4][3] = {{25, 10, 0}, {25, 40, 0}, {45, 10, 0}, {45, 40, 0}};
    const double reference[3] = {35.0, 25.0, 0.0};
    VyrQelGeometricFeature* fillet = CrossFillet(subset, at, reference);
    VyrListPtr<VyrBaseUnknown> curves;
    curves.Append(Line(25, 40, 25, 10));
    curves.Append(Line(45, 40, 45, 10));
    fillet->SetCurves(curves, VyrRawCollint{0, 0}, 1);
    for (VyrBaseUnknown* curve : curves)
      curve->Release();
    subset.manager->AddGeometricFeature(fillet);
    VyrIQelStudio* work = subset.manager->GetWorkStudio();
    if (subset.manager->Update() != S_OK || fillet->GetShape() != kFillet || work->GetNumberOfPartitions(2) != 3u)
      code = 1;
    VyrRawCollint tags;
    VyrRawCollint second;
    fillet->GetSupports(tags, second, nullptr, 1);
    VyrIQelStPartition* domain = tags.Size() == 1 ? work->GetPartition(static_cast<unsigned int>(tags[1])) : nullptr;
    if (!code && (!domain || domain->GetNumberOfFathers() != 4u))
      code = 2;
    // Each cut runs where its curve does: its ends sit at the curve's ends.
    for (VyrIQelStPartition* p = work->GetFirstPartition(); !code && p; p = p->GetNext())
    {
      if (p->GetDimension() != 1 || p->GetExported() != subset.square)
        continue;
      const VyrQelTessCurve* curve = dynamic_cast<VyrQelExtIStPartition1D*>(p->GetImpl())->GetCurve();
      unsigned int n = 0;
      VyrIQelStPartition** ends = p->GetFathers(n);
      if (!curve || n != 2)
      {
        code = 3;
        break;
      }
      for (int k = 0; k < 2; ++k)
      {
        double along[3];
        double centre[3];
        curve->GetCoordinatesAt(k == 0 ? 0 : curve->GetNumberOfPoints() - 1, along);
        ends[k]->EstimateCenter(centre);
        if (std::hypot(along[0] - centre[0], along[1] - centre[1]) > 1e-3)
          code = 4;
      }
    }
    if (code)
      std::fprintf(stderr, "failure %d\n", code);
    fillet->Release();
    subset.test.studio->SetGeomSupport(nullptr);
  }
  return code;
}
}  // namespace

// The ends of a cut are matched to its curve by the curve's first point, or, under the switch
// "VyrQelInvertedTessFix" (read once in a process), by the nearer of its two ends.
TEST(SubsetManagerDeathTest, ACutCurveGivenBackwardsIsTurnedToItsVertices)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool fix : {false, true})
  {
    if (fix)
      setenv("VyrQelInvertedTessFix", "1", 1);  // read by the child, which runs this test afresh
    EXPECT_EXIT(std::_Exit(AReversedCutBecomesTheMiddleDomain()), testing::ExitedWithCode(0), "") << fix;
  }
  unsetenv("VyrQelInvertedTessFix");
}
