// The studio partitions of a topology: one per active domain, edge and vertex, linked to the
// partitions of their boundaries in the boundaries' orientations; obsolete and orphan partitions go
// at the next synchronisation; an edge partition checks that its nodes run along its edge.
#include "StudioOnTopology.h"
#include "VyrEQelTopStPartition1D.h"
#include "VyrEQelTopStPartition2D.h"
#include "VyrEQelTopologyPartitionManager.h"
#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrMathPlane.h"
#include "VyrObject.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTop1DPointOnSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrTestStudio.h"
#include "VyrTrace.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

// A topology component answering a test manager, on a late type that the partition manager extends.
class VyrTestPartitionsTopology : public VyrTestTopology
{
  VYR_DECLARE_CLASS(VyrTestPartitionsTopology)
};

VYR_DEFINE_EXTENSION(VyrTestPartitionsTopology, VyrIQelTopology, "VyrTestPartitionsTopologyObj");
VYR_REGISTER_BOA(VyrIQelTopology, VyrTestPartitionsTopology);

namespace
{
int ActiveExternal(VyrQelTopManager& manager, int dimension)
{
  int count = 0;
  if (dimension == 1)
  {
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
      count += edge->IsActive() && edge->IsExternal() ? 1 : 0;
  }
  else
    for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
      count += vertex->IsActive() && vertex->IsExternal() ? 1 : 0;
  return count;
}

// Every edge partition goes from its start vertex's partition (-1) to its end vertex's (+1); the
// domain's edge fathers, each taken in its orientation, form closed loops: every vertex is left as
// often as it is reached.
void ExpectChainedFathers(StudioOnTopology& fixture, VyrQelTopDomain* domain, unsigned expectedEdges)
{
  VyrIQelStPartition* face = fixture.PartitionOf(domain);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->GetDimension(), 2);
  unsigned count = 0;
  VyrIQelStPartition** fathers = face->GetFathers(count);
  EXPECT_EQ(count, expectedEdges);
  EXPECT_EQ(face->GetBase(), domain);
  std::map<unsigned, int> balance;
  for (unsigned i = 0; i < count; ++i)
  {
    ASSERT_NE(fathers[i], nullptr);
    ASSERT_EQ(fathers[i]->GetDimension(), 1);
    const auto* edge =
        static_cast<VyrQelTopEdge*>(fixture.built.Manager().GetObjectFromStreamNumber(fathers[i]->GetTag()));
    ASSERT_NE(edge, nullptr);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    unsigned ends = 0;
    VyrIQelStPartition** vertices = fathers[i]->GetFathers(ends);
    ASSERT_EQ(ends, 2u);
    EXPECT_EQ(vertices[0]->GetTag(), start->GetTag());
    EXPECT_EQ(vertices[1]->GetTag(), end->GetTag());
    EXPECT_EQ(fathers[i]->GetFatherOrientation(0), -1);
    EXPECT_EQ(fathers[i]->GetFatherOrientation(1), 1);
    const int orientation = face->GetFatherOrientation(i);
    ASSERT_TRUE(orientation == 1 || orientation == -1);
    --balance[(orientation > 0 ? start : end)->GetTag()];
    ++balance[(orientation > 0 ? end : start)->GetTag()];
  }
  for (const auto& [tag, left] : balance)
    EXPECT_EQ(left, 0) << "vertex " << tag;
}

TEST(PartitionManager, MakesOnePartitionPerDomainEdgeAndVertexLinkedInOrder)
{
  struct Case
  {
    const char* name;
    VyrBody_var (*body)();
    unsigned edges;
  };
  for (const Case& test : {Case{"plate", VyrTestBodies::Plate, 4}, Case{"plate with a hole", VyrTestBodies::PlateWithHole, 6}})
  {
    SCOPED_TRACE(test.name);
    StudioOnTopology fixture(test.body());
    ASSERT_TRUE(fixture.ready);
    VyrQelTopManager& manager = fixture.built.Manager();
    // Before: the domain, every active external edge and vertex lack their partition; after, none.
    unsigned missing = 0;
    fixture.partitions->GetNumberOfMissingPartitions(missing);
    EXPECT_EQ(static_cast<int>(missing), 1 + ActiveExternal(manager, 1) + ActiveExternal(manager, 0));
    ASSERT_EQ(fixture.partitions->UpdatePartitions(nullptr), S_OK);
    fixture.partitions->GetNumberOfMissingPartitions(missing);
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(fixture.Count(2), 1u);
    EXPECT_EQ(static_cast<int>(fixture.Count(1)), ActiveExternal(manager, 1));
    EXPECT_EQ(static_cast<int>(fixture.Count(0)), ActiveExternal(manager, 0));
    EXPECT_EQ(fixture.Count(1), test.edges);
    ExpectChainedFathers(fixture, manager.GetFirstDomain(), test.edges);
    // Created once: asking again finds the same partitions.
    EXPECT_EQ(fixture.partitions->CreatePartition2D(manager.GetFirstDomain()), fixture.PartitionOf(manager.GetFirstDomain()));
    EXPECT_EQ(fixture.partitions->UpdatePartitions(nullptr), S_OK);
    EXPECT_EQ(fixture.Count(1), test.edges);
  }
}

TEST(PartitionManager, SynchronisationRemovesThePartitionsOfAnInactivatedEdgeAndOrphans)
{
  StudioOnTopology fixture(VyrTestBodies::Plate());
  ASSERT_TRUE(fixture.ready);
  ASSERT_EQ(fixture.partitions->SynchronizePartitions(), S_OK);
  VyrQelTopManager& manager = fixture.built.Manager();
  ASSERT_EQ(fixture.Count(1), 4u);
  // Synchronised: nothing more to do until the topology changes.
  EXPECT_EQ(fixture.partitions->SynchronizePartitions(), S_FALSE);

  // A partition that stands for no topological object goes.
  fixture.studio.AddFacePartition(987654u);
  ASSERT_NE(fixture.studio.studio->GetPartition(987654u), nullptr);

  VyrQelTopEdge* edge = manager.GetFirstEdge();
  const unsigned tag = edge->GetTag();
  ASSERT_NE(fixture.studio.studio->GetPartition(tag), nullptr);
  edge->SetNotActive();
  fixture.partitions->Invalidate();
  ASSERT_EQ(fixture.partitions->SynchronizePartitions(), S_OK);
  EXPECT_EQ(fixture.studio.studio->GetPartition(tag), nullptr);
  EXPECT_EQ(fixture.studio.studio->GetPartition(987654u), nullptr);
  EXPECT_EQ(fixture.Count(1), 3u);
  // The domain's partition was made again on the three edges left.
  VyrIQelStPartition* face = fixture.PartitionOf(manager.GetFirstDomain());
  ASSERT_NE(face, nullptr);
  unsigned count = 0;
  VyrIQelStPartition** fathers = face->GetFathers(count);
  EXPECT_EQ(count, 3u);
  for (unsigned i = 0; i < count; ++i)
    EXPECT_NE(fathers[i]->GetTag(), tag);
}

TEST(PartitionManager, TheSubsetsFeaturesAreUpToDateOnceTheirRebuildDidNotFail)
{
  StudioOnTopology fixture(VyrTestBodies::Plate());
  ASSERT_TRUE(fixture.ready);
  // Before the partitions are synchronised there is nothing to rebuild.
  EXPECT_EQ(fixture.partitions->UpdateGeometricFeatures(), S_FALSE);
  EXPECT_EQ(fixture.partitions->GetFeaturesState(), VyrEQelTopologyPartitionManager::RulesToRun);
  ASSERT_EQ(fixture.partitions->SynchronizePartitions(), S_OK);
  // The topology has no rule set: the rebuild finds nothing and does not fail.
  EXPECT_TRUE(SUCCEEDED(fixture.partitions->UpdateGeometricFeatures()));
  EXPECT_EQ(fixture.partitions->GetFeaturesState(), VyrEQelTopologyPartitionManager::SubsetUpToDate);
  EXPECT_EQ(fixture.partitions->UpdateGeometricFeatures(), S_FALSE);
  // A change of the topology asks for it again.
  EXPECT_EQ(fixture.partitions->Invalidate(), S_OK);
  EXPECT_EQ(fixture.partitions->GetFeaturesState(), VyrEQelTopologyPartitionManager::FeaturesToRebuild);
}

// The switch holds the synchronisation back but not the update, which brings the partitions, strips
// and points up to date once; a mesher that asks for the topology rules again gets them run at the
// next update, which has nothing more to build.
TEST(PartitionManager, AnUpdateSynchronisesWhateverTheSwitchAndRunsTheRulesAgainWhenAsked)
{
  StudioOnTopology fixture(VyrTestBodies::Plate());
  ASSERT_TRUE(fixture.ready);
  // The update needs the studio's specs manager.
  EXPECT_EQ(fixture.partitions->CreatePartitions(), E_FAIL);
  EXPECT_EQ(fixture.Count(2), 0u);
  auto* specs = new VyrQelStSpecsManager();
  ASSERT_EQ(specs->Initialize(fixture.studio.studio), S_OK);
  specs->Release();  // the studio keeps it
  fixture.partitions->Deactivate();
  EXPECT_EQ(fixture.partitions->SynchronizePartitions(), S_OK);
  EXPECT_EQ(fixture.Count(2), 0u);
  ASSERT_EQ(fixture.partitions->CreatePartitions(), S_OK);
  EXPECT_EQ(fixture.Count(2), 1u);
  EXPECT_EQ(fixture.Count(1), 4u);
  EXPECT_EQ(fixture.partitions->GetFeaturesState(), VyrEQelTopologyPartitionManager::FeaturesToRebuild);
  EXPECT_EQ(fixture.partitions->CreatePartitions(), S_FALSE);

  ASSERT_EQ(fixture.partitions->ResetSubsets(VyrEQelTopologyPartitionManager::RulesToRun), S_OK);
  EXPECT_EQ(fixture.partitions->CreatePartitions(), S_FALSE);
  EXPECT_EQ(fixture.partitions->GetFeaturesState(), VyrEQelTopologyPartitionManager::FeaturesToRebuild);
  EXPECT_EQ(fixture.Count(2), 1u);
  fixture.partitions->Activate();
}

TEST(PartitionManager, WithoutStudioNothingIsMade)
{
  VyrEQelTopologyPartitionManager lone;
  EXPECT_EQ(lone.UpdatePartitions(nullptr), E_UNEXPECTED);
  EXPECT_EQ(lone.SynchronizePartitions(), E_UNEXPECTED);
  EXPECT_EQ(lone.GetPartition(1u), nullptr);
  unsigned missing = 7;
  lone.GetNumberOfMissingPartitions(missing);
  EXPECT_EQ(missing, 0u);
  EXPECT_EQ(lone.Initialize(nullptr), E_FAIL);
}

// An edge partition with nodes at the given abscissas along its edge.
struct EdgePartitionWithNodes
{
  EdgePartitionWithNodes(StudioOnTopology& fixture, const std::vector<double>& abscissas)
  {
    edge = fixture.built.Manager().GetFirstEdge();
    partition = dynamic_cast<VyrEQelTopStPartition1D*>(fixture.partitions->CreatePartition1D(edge));
    if (!partition)
      return;
    for (double abscissa : abscissas)
    {
      VyrQelTop1DPointOnSupport point(edge, fixture.built.base.support.get());
      point.SetAbscissa(abscissa);
      VyrQelStNode* node = nullptr;
      partition->CreateNode(&point, node);
    }
  }
  VyrQelTopEdge* edge = nullptr;
  VyrEQelTopStPartition1D* partition = nullptr;
};

TEST(PartitionManager, AnEdgePartitionRefusesRepeatedNodesAndNodesPastItsEnd)
{
  StudioOnTopology fixture(VyrTestBodies::Plate());
  ASSERT_TRUE(fixture.ready);
  const double length = fixture.built.Manager().GetFirstEdge()->GetLengthOnTess();
  ASSERT_GT(length, 0.0);
  struct Case
  {
    const char* name;
    std::vector<double> abscissas;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a repeated abscissa", {0.0, 0.0, length}, "Mesh invalid, distance between node:0.000000"},
      {"a node past the end", {0.0, 1.01 * length}, "Derniere abscisse curviligne non croissante"},
  };
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    StudioOnTopology one(VyrTestBodies::Plate());
    ASSERT_TRUE(one.ready);
    EdgePartitionWithNodes edge(one, test.abscissas);
    ASSERT_NE(edge.partition, nullptr);
    print->ClearCapture();
    EXPECT_EQ(edge.partition->CheckMesh(0), 1);
    EXPECT_NE(print->GetCapture().find(test.message), std::string::npos) << print->GetCapture();
  }
  print->ClearCapture();
  print->SetActive(wasActive);
}

TEST(PartitionManager, AnEdgePartitionTakesNodesInOrderAlongItsEdge)
{
  StudioOnTopology fixture(VyrTestBodies::Plate());
  ASSERT_TRUE(fixture.ready);
  const double length = fixture.built.Manager().GetFirstEdge()->GetLengthOnTess();
  EdgePartitionWithNodes edge(fixture, {0.0, 0.5 * length, length});
  ASSERT_NE(edge.partition, nullptr);
  EXPECT_EQ(edge.partition->CheckMesh(0), edge.partition->VyrQelExtIStPartition1D::CheckMesh(0));
}
}  // namespace

namespace
{
TEST(PartitionManager, AnEdgePartitionsCentreIsHalfWayAlongItsEdge)
{
  StudioOnTopology fixture(VyrTestBodies::Plate());
  ASSERT_TRUE(fixture.ready);
  VyrQelTopEdge* edge = fixture.built.Manager().GetFirstEdge();
  auto* partition = dynamic_cast<VyrEQelTopStPartition1D*>(fixture.partitions->CreatePartition1D(edge));
  ASSERT_NE(partition, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  double a[3];
  double b[3];
  start->GetGeometricCoor(a);
  end->GetGeometricCoor(b);
  double centre[3] = {-1.0, -1.0, -1.0};
  EXPECT_EQ(partition->EstimateCenter(centre), S_OK);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(centre[i], 0.5 * (a[i] + b[i]), 1e-6 * edge->GetLengthOnTess());
}
}  // namespace

namespace
{
// The hole of a plate made a hole contour, then closed on one vertex: one closed edge around it.
bool CloseHole(VyrTestBuiltTopology& built)
{
  for (VyrQelTopEdge* edge = built.Manager().GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (edge->IsActive() && edge->GetLengthOnTess() < 50.0 && start && start != end)
    {
      VyrQelTopEdgeWire* wire = nullptr;
      return SUCCEEDED(built.modifier->InactivateVertex(start, wire, 1, nullptr));
    }
  }
  return false;
}

// Only the closed free edge of a hole contour answers about the plane around the hole: the plate is
// flat there at any number of sample points, and its mean plane is the plate's. An open edge answers -1.
TEST(PartitionManager, TheClosedEdgeOfAHoleFindsTheFlatPlateAroundIt)
{
  StudioOnTopology fixture(VyrTestBodies::PlateWithHole(), CloseHole, nullptr, true);
  ASSERT_TRUE(fixture.ready);
  int closed = 0;
  for (VyrQelTopEdge* edge = fixture.built.Manager().GetFirstEdge(); edge;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    if (!edge->IsActive() || !edge->IsExternal())
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    auto* partition = dynamic_cast<VyrEQelTopStPartition1D*>(fixture.partitions->CreatePartition1D(edge));
    ASSERT_NE(partition, nullptr);
    SCOPED_TRACE(edge->GetTag());
    VyrMathPlane plane;
    if (start != end)
    {
      EXPECT_FALSE(partition->IsTopologyHole());
      EXPECT_EQ(partition->IsOnPlanarSupportAroundHoleContour(-1, 5.0, 0.01), -1);
      EXPECT_EQ(static_cast<unsigned>(partition->GetMeanPlaneAroundHoleContour(-1, 5.0, 0.01, plane)), 0xFFFFFFFFu);
      continue;
    }
    ++closed;
    EXPECT_TRUE(partition->IsTopologyHole());
    EXPECT_NE(partition->IsInTopologicalHole(), nullptr);
    for (int n : {-1, 2, 12})
    {
      SCOPED_TRACE(n);
      EXPECT_EQ(partition->IsOnPlanarSupportAroundHoleContour(n, 5.0, 0.01), 1);
      ASSERT_EQ(partition->GetMeanPlaneAroundHoleContour(n, 5.0, 0.01, plane), S_OK);
      EXPECT_NEAR(std::fabs(plane.GetNormal().GetZ()), 1.0, 1e-9);
      EXPECT_NEAR(plane.GetOrigin().GetZ(), 0.0, 1e-9);
    }
  }
  EXPECT_EQ(closed, 1);
}
}  // namespace

namespace
{
// A face partition of a plain plate has no geometric feature, and the search of its feature rib
// domains, which finds no rib fillet, fails and adds nothing; one without topology manager cannot
// look, and one whose tag names no domain is refused.
TEST(PartitionManager, AFacePartitionListsItsFeatureRibDomainsOnlyForADomain)
{
  StudioOnTopology fixture(VyrTestBodies::Plate());
  ASSERT_TRUE(fixture.ready);
  ASSERT_EQ(fixture.partitions->UpdatePartitions(nullptr), S_OK);
  VyrQelTopDomain* domain = fixture.built.Manager().GetFirstDomain();
  auto* face = dynamic_cast<VyrEQelTopStPartition2D*>(fixture.PartitionOf(domain));
  ASSERT_NE(face, nullptr);
  VyrRawCollint ribs;
  ribs.Append(99);
  EXPECT_EQ(face->GetFeatureRibDomains(ribs), E_FAIL);
  EXPECT_EQ(ribs.Size(), 1);
  VyrQelList<VyrQelGeometricFeature> features;
  EXPECT_EQ(face->GetGeometricFeatures(features), S_OK);
  EXPECT_EQ(features.Size(), 0);

  auto* loose = new VyrEQelTopStPartition2D();
  EXPECT_EQ(loose->GetFeatureRibDomains(ribs), E_UNEXPECTED);
  loose->SetTopManager(&fixture.built.Manager());
  loose->SetTag(fixture.built.Manager().GetFirstEdge()->GetTag());
  EXPECT_EQ(loose->GetFeatureRibDomains(ribs), E_INVALIDARG);
  EXPECT_EQ(ribs.Size(), 1);
  loose->Release();
}
}  // namespace
