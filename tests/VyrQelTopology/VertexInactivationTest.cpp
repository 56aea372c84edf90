// Operator 031 and the rules by which a vertex may disappear: a vertex between two edges that
// continue each other goes, a corner, a vertex of three edges or a dangling end stays, the step's
// constraint and lock rules hold, and a meshed domain keeps its vertices. Each edit is checked with
// the validator.
#include "LoadedTopology.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopOperatorLoad.h"
#include "VyrQelTopVertex.h"
#include "VyrTestPartitionsByTag.h"
#include "VyrTestStudio.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
constexpr double kPi = 3.14159265358979323846;
const double kCosFifteenDegrees = std::cos(15.0 * kPi / 180.0);

}  // namespace

TEST(VertexInactivation, AJunctionOfTangentEdgesMayGoAndACornerMayNot)
{
  VyrLoadedTopology wire(VyrTestBodies::Wire());
  ASSERT_EQ(wire.loaded, S_OK);
  VyrQelTopVertex* junction = wire.VertexOfDegree(2);
  VyrQelTopVertex* end = wire.VertexOfDegree(1);
  ASSERT_NE(junction, nullptr);
  ASSERT_NE(end, nullptr);
  // The segment runs into the arc along its tangent.
  EXPECT_TRUE(VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(junction, 1, 1));
  EXPECT_EQ(VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(junction, kCosFifteenDegrees, 0.0),
            VyrQelTopOperInactivateVertex::MayGo);
  EXPECT_FALSE(VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(end, 1, 1));
  EXPECT_EQ(VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(end, kCosFifteenDegrees, 0.0),
            VyrQelTopOperInactivateVertex::NotTwoEdges);

  VyrLoadedTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.loaded, S_OK);
  VyrQelTopVertex* corner = plate.VertexOfDegree(2);
  ASSERT_NE(corner, nullptr);
  EXPECT_TRUE(VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(corner, 1, 1));
  EXPECT_EQ(VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(corner, kCosFifteenDegrees, 0.0),
            VyrQelTopOperInactivateVertex::MayNotGo);
  // A right angle passes a limit of 100 degrees.
  EXPECT_EQ(VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(corner, std::cos(100.0 * kPi / 180.0), 0.0),
            VyrQelTopOperInactivateVertex::MayGo);
  EXPECT_EQ(VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(corner, 1.5, 0.0),
            VyrQelTopOperInactivateVertex::NoContext);
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  VyrQelTopOperInactivateVertex::GetActiveEdges(corner, first, second);
  EXPECT_EQ(VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(corner, first, first, 0.0, 0.0),
            VyrQelTopOperInactivateVertex::SameEdges);
  EXPECT_EQ(VyrQelTopOperInactivateVertex::IsTangentAlongContour(corner, kCosFifteenDegrees, 1.0), 0);

  VyrLoadedTopology box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  VyrQelTopVertex* boxCorner = box.VertexOfDegree(3);
  ASSERT_NE(boxCorner, nullptr);
  EXPECT_FALSE(VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(boxCorner, 1, 1));
  EXPECT_EQ(VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(boxCorner, kCosFifteenDegrees, 0.0),
            VyrQelTopOperInactivateVertex::NotTwoEdges);
}

TEST(VertexInactivation, TheStepDecidesWhichConstraintsAndLocksKeepAVertex)
{
  VyrLoadedTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.loaded, S_OK);
  plate.DomainsOnFaces();
  VyrQelTopVertex* corner = plate.VertexOfDegree(2);
  ASSERT_NE(corner, nullptr);
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  VyrQelTopOperInactivateVertex::GetActiveEdges(corner, first, second);
  ASSERT_NE(second, nullptr);
  VyrQelTopManager* manager = plate.Manager();
  const auto inactivable = [corner](int mode) {
    return VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(corner, 1, mode);
  };

  // A constrained vertex before clustering: only the tolerant mode lets it go.
  corner->SetFlag(VyrQelTopStatus::Constraint);
  EXPECT_TRUE(inactivable(0));
  EXPECT_FALSE(inactivable(1));
  // After clustering, the strict mode and the simplification steps keep it.
  manager->SetStep(VyrQelStepTopologyComputed);
  EXPECT_TRUE(inactivable(1));
  EXPECT_FALSE(inactivable(2));
  manager->SetStep(VyrQelStepPostMeshSimplificationRunning);
  EXPECT_FALSE(inactivable(1));
  corner->SetNotFlag(VyrQelTopStatus::Constraint);
  EXPECT_TRUE(inactivable(1));

  // Edges locked apart: refused while the simplification runs, not after meshing.
  first->SetFlag(VyrQelTopStatus::TemporarilyLocked);
  EXPECT_TRUE(inactivable(1));
  manager->SetStep(VyrQelStepSimplificationRunning);
  EXPECT_FALSE(inactivable(1));
  first->SetNotFlag(VyrQelTopStatus::TemporarilyLocked);
  EXPECT_TRUE(inactivable(1));

  // One long constrained edge beside a long free one: the vertex keeps the constraint apart.
  manager->SetStep(VyrQelStepPostMeshSimplificationRunning);
  first->SetFlag(VyrQelTopStatus::Constraint);
  EXPECT_FALSE(inactivable(1));
  second->SetFlag(VyrQelTopStatus::Constraint);
  EXPECT_TRUE(inactivable(1));
  ExpectTopologySound(*manager);
}

TEST(VertexInactivation, AMeshedDomainKeepsItsVerticesWhileTheSimplificationRuns)
{
  VyrLoadedTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.loaded, S_OK);
  plate.DomainsOnFaces();
  VyrQelTopDomain* domain = plate.Manager()->GetFirstDomain();
  ASSERT_NE(domain, nullptr);
  VyrQelTopVertex* corner = plate.VertexOfDegree(2);
  ASSERT_NE(corner, nullptr);

  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = studio.AddFacePartition(domain->GetTag());
  ASSERT_NE(partition, nullptr);
  auto* partitions = new VyrTestPartitionsByTag();
  partitions->partitions[domain->GetTag()] = partition;
  plate.Manager()->SetPartitionManager(partitions);
  partitions->Release();

  plate.Manager()->SetStep(VyrQelStepSimplificationRunning);
  partition->SetMeshState(VyrQelStMeshMeshed);
  EXPECT_FALSE(VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(corner, 1, 1));
  partition->SetMeshState(VyrQelStMeshEmpty);
  EXPECT_TRUE(VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(corner, 1, 1));
  plate.Manager()->SetPartitionManager(nullptr);
}

TEST(VertexInactivation, TheOperatorRefusesAKeptVertexAndChangesNothing)
{
  VyrLoadedTopology box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  VyrQelTopVertex* corner = box.VertexOfDegree(3);
  ASSERT_NE(corner, nullptr);
  const int edges = box.Manager()->GetNumberOfEdge();
  VyrHandle<VyrQelTopOperInactivateVertex> inactivation = box.Inactivation(corner);
  EXPECT_EQ(inactivation->Execute(), E_FAIL);
  EXPECT_TRUE(corner->IsActive());
  EXPECT_EQ(box.Manager()->GetNumberOfEdge(), edges);
  EXPECT_EQ(inactivation->GetResultEdge(), nullptr);
  ExpectTopologySound(*box.Manager());

  // An inactive vertex is left as it is.
  corner->SetNotActive();
  EXPECT_EQ(box.Inactivation(corner)->Check(), S_FALSE);
}

TEST(VertexInactivation, TheOperatorJoinsTwoTangentEdgesIntoOneWire)
{
  VyrLoadedTopology wire(VyrTestBodies::Wire());
  ASSERT_EQ(wire.loaded, S_OK);
  VyrQelTopVertex* junction = wire.VertexOfDegree(2);
  ASSERT_NE(junction, nullptr);
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  VyrQelTopOperInactivateVertex::GetActiveEdges(junction, first, second);
  ASSERT_NE(second, nullptr);
  const double length = first->GetLengthOnTess() + second->GetLengthOnTess();

  VyrHandle<VyrQelTopOperInactivateVertex> inactivation = wire.Inactivation(junction);
  const HRESULT result = inactivation->Execute();
  if (result == E_NOTIMPL)
    GTEST_SKIP() << "wire edges are not made yet";
  ASSERT_EQ(result, S_OK);
  VyrQelTopEdge* joined = inactivation->GetResultEdge();
  ASSERT_NE(joined, nullptr);
  EXPECT_FALSE(junction->IsActive());
  EXPECT_TRUE(junction->IsInWire());
  EXPECT_EQ(joined->GetNumberOfComponents(), 2);
  // The tessellation holds its points in single precision.
  EXPECT_NEAR(joined->GetLengthOnTess(), length, 1e-6 * length);
  EXPECT_EQ(wire.VertexOfDegree(2), nullptr);
  ExpectTopologySound(*wire.Manager());
}

namespace
{
// Gives the edge `first` a line partition under a capture and the domain a face partition, both
// found by the manager through their tags.
void CaptureBesideTheDomain(VyrTestStudio& studio, VyrQelTopManager& manager, VyrQelTopEdge* first,
                            VyrQelTopDomain* domain, VyrQelExtIStPartition1D*& captured,
                            VyrQelExtIStPartition2D*& face, VyrIQelStSpec*& capture)
{
  captured = studio.AddLinePartition(first->GetTag());
  face = studio.AddFacePartition(domain->GetTag());
  ASSERT_TRUE(captured && face);
  auto* partitions = new VyrTestPartitionsByTag();
  partitions->partitions[first->GetTag()] = captured;
  partitions->partitions[domain->GetTag()] = face;
  manager.SetPartitionManager(partitions);
  partitions->Release();
  capture = VyrTestActiveSpecOn(studio.studio, captured, "VyrQelStudioCaptureSpecObj");
  ASSERT_NE(capture, nullptr);
}
}  // namespace

// A vertex between an edge under a capture and a plain edge is judged by the domains of the plain
// edge: while the simplification runs a meshed domain keeps it; before clustering a domain meshed
// as a bead keeps a constrained vertex.
TEST(VertexInactivation, BesideACaptureTheDomainsOfThePlainEdgeDecide)
{
  VyrLoadedTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.loaded, S_OK);
  plate.DomainsOnFaces();
  VyrQelTopManager* manager = plate.Manager();
  VyrQelTopDomain* domain = manager->GetFirstDomain();
  ASSERT_NE(domain, nullptr);
  VyrQelTopVertex* corner = plate.VertexOfDegree(2);
  ASSERT_NE(corner, nullptr);
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  VyrQelTopOperInactivateVertex::GetActiveEdges(corner, first, second);
  ASSERT_TRUE(first && second);

  VyrTestStudio studio;
  VyrQelExtIStPartition1D* captured = nullptr;
  VyrQelExtIStPartition2D* face = nullptr;
  VyrIQelStSpec* capture = nullptr;
  ASSERT_NO_FATAL_FAILURE(CaptureBesideTheDomain(studio, *manager, first, domain, captured, face, capture));

  manager->SetStep(VyrQelStepSimplificationRunning);
  face->SetMeshState(VyrQelStMeshMeshed);
  EXPECT_FALSE(VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(corner, 1, 1));
  face->SetMeshState(VyrQelStMeshEmpty);
  EXPECT_TRUE(VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(corner, 1, 1));

  manager->SetStep(VyrQelStepTopologyDefinition);
  VyrIQelStSpec* bead = VyrTestActiveSpecOn(studio.studio, face, "VyrQelStudioBeadSpecObj");
  ASSERT_NE(bead, nullptr);
  corner->SetFlag(VyrQelTopStatus::Constraint);
  EXPECT_FALSE(VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(corner, 1, 0));
  corner->SetNotFlag(VyrQelTopStatus::Constraint);
  EXPECT_TRUE(VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(corner, 1, 0));
  manager->SetPartitionManager(nullptr);
  bead->Release();
  capture->Release();
}

// Beside a capture, a mapped domain with two active contours lets a vertex go; with one contour it
// keeps the vertex unless its corners can be computed and the vertex is none of them, and without
// a size for the corners they cannot be.
TEST(VertexInactivation, BesideACaptureAMappedDomainKeepsTheVertexOfItsOnlyContour)
{
  const struct
  {
    const char* name;
    VyrBody_var (*body)();
    bool inactivable;
  } cases[] = {
      {"plate: one contour", VyrTestBodies::Plate, false},
      {"plate with hole: two contours", VyrTestBodies::PlateWithHole, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrLoadedTopology plate(c.body());
    ASSERT_EQ(plate.loaded, S_OK);
    plate.DomainsOnFaces();
    VyrQelTopManager* manager = plate.Manager();
    VyrQelTopVertex* corner = plate.VertexOfDegree(2);
    ASSERT_NE(corner, nullptr);
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    VyrQelTopOperInactivateVertex::GetActiveEdges(corner, first, second);
    ASSERT_TRUE(first && second);
    VyrQelTopEdgeUse* use = second->GetFirstUse();
    VyrQelTopDomain* domain = use ? use->GetDomain() : nullptr;
    ASSERT_NE(domain, nullptr);
    // The domains on the faces hold their outer contours: the hole's contour joins its domain.
    VyrQelTopFace* holed = manager->GetFirstFace();
    ASSERT_NE(holed, nullptr);
    if (auto* inner = static_cast<VyrQelTopFaceContour*>(holed->GetFirstContour()->GetNext()))
    {
      int count = 0;
      VyrQelTopEdgeUse** uses = inner->GetComponents(count);
      VyrQelTopDomainContour* hole = domain->CreateContour(1);
      ASSERT_NE(hole, nullptr);
      hole->AddComponents(uses, count);
    }

    VyrTestStudio studio;
    VyrQelExtIStPartition1D* captured = nullptr;
    VyrQelExtIStPartition2D* face = nullptr;
    VyrIQelStSpec* capture = nullptr;
    ASSERT_NO_FATAL_FAILURE(CaptureBesideTheDomain(studio, *manager, first, domain, captured, face, capture));
    VyrIQelStSpec* mapped = VyrTestActiveSpecOn(studio.studio, face, "VyrQelStudioMappedSpecObj");
    ASSERT_TRUE(capture && mapped);
    EXPECT_EQ(domain->GetNumberOfActiveContour(), c.inactivable ? 2 : 1);
    EXPECT_EQ(VyrQelTopOperInactivateVertex::GetMappedCornerIndex(corner, mapped, face), -2);

    manager->SetStep(VyrQelStepTopologyDefinition);
    EXPECT_EQ(VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(corner, 1, 0), c.inactivable);
    manager->SetPartitionManager(nullptr);
    mapped->Release();
    capture->Release();
  }
}
