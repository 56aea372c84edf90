// Activation of an inactive edge lying inside a domain: the domain is cut in two along it, and the
// operator's record replays the same cut.
#include "BuiltTopology.h"
#include "LoadedTopology.h"
#include "TopologyFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrEQelTopologyStream.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrMathVector.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopOperActivateHole.h"
#include "VyrQelTopOperActivateVertex.h"
#include "VyrQelTopOperUpdateGeomSupport.h"
#include "VyrQelTopActivateEdgeAlgorithms.h"
#include "VyrQelTopEdgeUseWire.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopOperCollapseEdge.h"
#include "VyrQelTopOperCreateEdgeBetween.h"
#include "VyrQelTopOperCreateEdgeCoor.h"
#include "VyrQelTopOperCreateEdgeSplit.h"
#include "VyrQelTopOperCreateVertexOnFace.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopOperInactivateHole.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"
#include "VyrQelTopExternalCurveExplicitation.h"
#include "VyrQelTopOperCreateExtEdgesFromBoundaries.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopWireData.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrEdge.h"
#include "VyrQelTopEdgeOnFace.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrRawColldouble.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrIQelStSpec.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrTestMeshPart.h"
#include "VyrTestNoParameters.h"
#include "VyrTestPartitionsByTag.h"
#include "VyrTestStudio.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace
{
template <class Operator>
VyrHandle<Operator> Bound(VyrIQelTopology* topology)
{
  VyrHandle<Operator> oper;
  oper.Attach(new Operator());
  oper->SetTopology(topology);
  return oper;
}

// The edge that two faces share in a plate of three strips.
VyrQelTopEdge* InnerEdge(VyrQelTopManager& manager)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 2)
      return edge;
  return nullptr;
}

// A plate of three strips whose first inner edge was inactivated: two domains, one holding two
// faces with the edge inside it.
struct PlateWithInactiveEdge
{
  PlateWithInactiveEdge() : plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0)
  {
    if (FAILED(plate.built))
      return;
    edge = InnerEdge(plate.Manager());
    VyrQelTopDomain* merged = nullptr;
    if (edge && plate.modifier->InactivateEdge(edge, merged, 0, 1, nullptr) == S_OK)
      ready = true;
  }

  VyrTestBuiltTopology plate;
  VyrQelTopEdge* edge = nullptr;
  bool ready = false;
};

std::vector<unsigned char> LastRecord(const VyrQelTopManager& manager)
{
  const VyrQelTopOperStream* record = manager.GetOperatorManager()->GetLastRecord();
  if (!record)
    return {};
  return {record->GetBytes(), record->GetBytes() + record->GetLength()};
}
// The number of archive items that follow in reader.
int ItemsLeft(VyrMarshal& reader)
{
  int items = 0;
  for (std::int32_t length = reader.ReadNextLength(); length >= 0; length = reader.ReadNextLength())
  {
    std::vector<unsigned char> item(static_cast<std::size_t>(length) + 1);
    std::uint32_t read = static_cast<std::uint32_t>(item.size());
    if (FAILED(reader.Read(item.data(), read)))
      break;
    ++items;
  }
  return items;
}

// The CAD edge operator writing the record of an older version, as it does after replaying one.
class OlderExtEdgesRecord : public VyrQelTopOperCreateExtEdgesFromVyrEdge
{
public:
  explicit OlderExtEdgesRecord(int version) { SetRecordVersions(version, 0); }
};

// The split edge operator writing and reading the record of the first version, which knows the
// domain only from the face.
class FirstVersionSplit : public VyrQelTopOperCreateEdgeSplit
{
public:
  FirstVersionSplit() { SetRecordVersions(0, 0); }
};

// The edge activation of the first record version, which takes the contour road.
class ContourRoadActivation : public VyrQelTopOperActivateEdge
{
public:
  ContourRoadActivation() { SetRecordVersions(0, 0); }
};

// The edge inactivation writing the record of the version before its check flag.
class OlderInactivateEdgeRecord : public VyrQelTopOperInactivateEdge
{
public:
  OlderInactivateEdgeRecord() { SetRecordVersions(0, 0); }
};
}  // namespace

TEST(ActivateEdge, CutsTheDomainAroundItInTwoAndItsRecordReplaysTheSameCut)
{
  PlateWithInactiveEdge live;
  ASSERT_TRUE(live.ready);
  VyrQelTopManager& manager = live.plate.Manager();
  ASSERT_EQ(live.plate.Active(VyrQelTopologicalDimension::Domain), 2);
  ExpectTopologySound(manager);

  VyrHandle<VyrQelTopOperActivateEdge> activate = Bound<VyrQelTopOperActivateEdge>(&live.plate.topology);
  activate->SetEdge(live.edge, 0);
  ASSERT_EQ(activate->Check(), S_OK);
  const std::uint32_t records = manager.GetOperatorManager()->GetRecordCount();
  ASSERT_EQ(activate->Execute(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_TRUE(live.edge->IsActive());
  EXPECT_EQ(live.plate.Active(VyrQelTopologicalDimension::Domain), 3);
  VyrQelTopDomain* first = activate->GetFirstDomain();
  VyrQelTopDomain* second = activate->GetSecondDomain();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  for (VyrQelTopDomain* domain : {first, second})
  {
    EXPECT_TRUE(domain->IsActive());
    EXPECT_EQ(domain->GetNumberOfFaces(1), 1);
    EXPECT_EQ(domain->GetNumberOfActiveContour(), 1);
  }
  EXPECT_NE(first->GetIemeFace(0), second->GetIemeFace(0));
  ASSERT_EQ(manager.GetOperatorManager()->GetRecordCount(), records + 1);

  // Operator number, record version, edge, undo flag.
  const std::vector<unsigned char> bytes = LastRecord(manager);
  VyrMarshal reader(VyrMarshalMode::Read);
  ASSERT_EQ(reader.OpenMemoryBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())), S_OK);
  std::int32_t value = 0;
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 32);
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 1);
  VyrMarshal operands(VyrMarshalMode::Read);
  ASSERT_EQ(operands.OpenMemoryBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())), S_OK);
  std::uint32_t edgeTag = 0;
  ASSERT_TRUE(operands.ReadInt32(value) && operands.ReadInt32(value) && operands.ReadUInt32(edgeTag));
  EXPECT_EQ(edgeTag, live.edge->GetTag());
  ASSERT_TRUE(operands.ReadInt32(value));
  EXPECT_EQ(value, 0);

  // Once active, there is nothing left to do and nothing is recorded.
  const std::uint32_t after = manager.GetOperatorManager()->GetRecordCount();
  activate->SetEdge(live.edge, 0);
  EXPECT_EQ(activate->Check(), S_FALSE);
  activate->Execute();
  EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), after);

  // The whole stream replayed on a fresh load of the same plate: the cut comes out again, with
  // the same domains under the same stream numbers.
  std::vector<unsigned char> stream;
  for (const VyrQelTopOperStream* record = manager.GetOperatorManager()->GetFirstRecord(); record;
       record = record->GetNext())
    stream.insert(stream.end(), record->GetBytes(), record->GetBytes() + record->GetLength());
  VyrTestTopologyOf fresh(live.plate.base.body);
  ASSERT_EQ(fresh.initialized, S_OK);
  VyrTestTopologyWithAlgorithms replayTopology;
  replayTopology.SetManager(fresh.manager.get());
  fresh.manager->GetMeshSpecs()->LoadParameters();
  fresh.manager->GetMeshSpecs()->SetMeshSizes(5.0, 0.5, 7.5);
  VyrQelTopManagerAlgorithms algorithms;
  ASSERT_EQ(algorithms.Initialize(&replayTopology), S_OK);
  replayTopology.algorithms = &algorithms;
  ASSERT_EQ(algorithms.GetModifier()->InitOperators(), S_OK);
  VyrMarshal all(VyrMarshalMode::Read);
  ASSERT_EQ(all.OpenMemoryBuffer(stream.data(), static_cast<std::int64_t>(stream.size())), S_OK);
  VyrHandle<VyrEQelTopologyStream> replay;
  replay.Attach(new VyrEQelTopologyStream());
  ASSERT_EQ(replay->ReplayRecords(&replayTopology, all, static_cast<std::int32_t>(VyrQelTopologyStreamVersion::Current),
                                  manager.GetOperatorManager()->GetMaxStreamNumber(),
                                  manager.GetOperatorManager()->GetRecordCount()),
            S_OK);
  ExpectTopologySound(*fresh.manager);
  EXPECT_EQ(fresh.manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), 3);
  int found = 0;
  for (VyrQelTopDomain* domain = fresh.manager->GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
    if (domain->IsActive() && (domain->GetTag() == first->GetTag() || domain->GetTag() == second->GetTag()))
      ++found;
  EXPECT_EQ(found, 2);
  algorithms.Remove();
}

// A hole goes with the child that holds its face, also when that face comes first in the child's
// faces: two squares, the right one holed, merged into one domain and cut apart again.
// The record of an edge inactivation: the edge and the undo flag, then the check flag from the
// first version on.
TEST(InactivateEdge, ARecordHoldsTheCheckFlagOnlyFromTheVersionThatHasIt)
{
  for (int version : {0, 1})
  {
    SCOPED_TRACE(version);
    VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
    ASSERT_EQ(plate.built, S_OK);
    VyrQelTopManager& manager = plate.Manager();
    VyrQelTopEdge* edge = InnerEdge(manager);
    ASSERT_NE(edge, nullptr);
    VyrHandle<VyrQelTopOperInactivateEdge> inactivate;
    if (version == 0)
      inactivate.Attach(new OlderInactivateEdgeRecord());
    else
      inactivate.Attach(new VyrQelTopOperInactivateEdge());
    inactivate->SetTopology(&plate.topology);
    inactivate->SetOperands(edge, 0, 1);
    ASSERT_EQ(inactivate->Execute(), S_OK);
    EXPECT_FALSE(edge->IsActive());
    const std::vector<unsigned char> bytes = LastRecord(manager);
    VyrMarshal reader(VyrMarshalMode::Read);
    ASSERT_EQ(reader.OpenMemoryBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())), S_OK);
    std::int32_t value = 0;
    ASSERT_TRUE(reader.ReadInt32(value));
    EXPECT_EQ(value, 33);
    ASSERT_TRUE(reader.ReadInt32(value));
    EXPECT_EQ(value, version);
    EXPECT_EQ(ItemsLeft(reader), version == 0 ? 2 : 3);
  }
}

TEST(ActivateEdge, AHoleGoesWithTheChildThatHoldsItsFace)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGridWithHole(60.0, 30.0, 2, 1, 5.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopEdge* edge = InnerEdge(manager);
  ASSERT_NE(edge, nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(plate.modifier->InactivateEdge(edge, merged, 0, 1, nullptr), S_OK);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);

  VyrHandle<VyrQelTopOperActivateEdge> activate = Bound<VyrQelTopOperActivateEdge>(&plate.topology);
  activate->SetEdge(edge, 0);
  ASSERT_EQ(activate->Execute(), S_OK);
  ExpectTopologySound(manager);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);
  for (VyrQelTopDomain* domain : {activate->GetFirstDomain(), activate->GetSecondDomain()})
  {
    ASSERT_NE(domain, nullptr);
    ASSERT_EQ(domain->GetNumberOfFaces(1), 1);
    VyrMathBox box;
    ASSERT_EQ(domain->GetIemeFace(0)->Get3DBoundingBox(box, 0.0), S_OK);
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0, zmin = 0.0, zmax = 0.0;
    box.GetLimits(xmin, xmax, ymin, ymax, zmin, zmax);
    const bool holed = xmin > 29.0;  // the right square, [30, 60] along x
    SCOPED_TRACE(holed ? "the holed square" : "the plain square");
    EXPECT_EQ(domain->GetNumberOfActiveContour(), holed ? 2 : 1);
    EXPECT_EQ(domain->CheckContours(), 0);
  }
}

// An isolated point of the merged domain goes with the child on whose side it lies when the edge
// comes back by its contours: two squares merged into one domain and cut apart again.
TEST(ActivateEdge, AnIsolatedPointGoesWithTheChildOnItsSide)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopEdge* edge = InnerEdge(manager);
  ASSERT_NE(edge, nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(plate.modifier->InactivateEdge(edge, merged, 0, 1, nullptr), S_OK);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
  VyrQelTopDomain* domain = edge->GetFirstUse()->GetContour()->GetDomain();
  ASSERT_NE(domain, nullptr);

  const double atX[2] = {15.0, 45.0};  // in the left square, in the right one
  VyrQelTopVertex* points[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i)
  {
    VyrHandle<VyrQelTopOperCreateVertexOnFace> create = Bound<VyrQelTopOperCreateVertexOnFace>(&plate.topology);
    const double at[3] = {atX[i], 12.0, 0.0};
    create->SetOperands(domain, at, 0);
    ASSERT_EQ(create->Execute(), S_OK);
    points[i] = create->GetCreatedVertex();
    ASSERT_NE(points[i], nullptr);
    ASSERT_EQ(points[i]->GetDegree(0), 0);
    domain->AddIsolatedVertex(points[i]);
  }

  VyrHandle<ContourRoadActivation> activate = Bound<ContourRoadActivation>(&plate.topology);
  activate->SetEdge(edge, 0);
  ASSERT_EQ(activate->Execute(), S_OK);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);
  for (VyrQelTopDomain* child : {activate->GetFirstDomain(), activate->GetSecondDomain()})
  {
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->GetNumberOfFaces(1), 1);
    VyrMathBox box;
    ASSERT_EQ(child->GetIemeFace(0)->Get3DBoundingBox(box, 0.0), S_OK);
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0, zmin = 0.0, zmax = 0.0;
    box.GetLimits(xmin, xmax, ymin, ymax, zmin, zmax);
    const int own = xmin > 29.0 ? 1 : 0;
    SCOPED_TRACE(own ? "the right square" : "the left square");
    EXPECT_NE(child->IsAnIsolatedVertex(points[own]), 0);
    EXPECT_EQ(child->IsAnIsolatedVertex(points[1 - own]), 0);
  }
  ExpectTopologySound(manager);
}

TEST(ActivateEdge, RefusesWhatTheSimplificationMustKeepAndChangesNothing)
{
  struct Case
  {
    const char* name;
    int step;
    int status;
  };
  const Case cases[] = {
      {"permanently locked while simplifying", 30, static_cast<int>(VyrQelTopStatus::PermanentlyLocked)},
      {"temporarily locked while simplifying", 30, static_cast<int>(VyrQelTopStatus::TemporarilyLocked)},
      {"unconstrained while simplifying", 30, static_cast<int>(VyrQelTopStatus::Unconstraint)},
      {"a free edge after the clustering", 20, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    PlateWithInactiveEdge plate;
    ASSERT_TRUE(plate.ready);
    VyrQelTopManager& manager = plate.plate.Manager();
    manager.SetStep(static_cast<VyrQelSurfaceMeshStep>(c.step));
    if (c.status)
      plate.edge->SetFlag(c.status);
    EXPECT_EQ(VyrQelTopOperActivateEdge::IsTopologicallyActivable(plate.edge), c.status == 0);
    if (c.status == 0)
      continue;
    VyrHandle<VyrQelTopOperActivateEdge> activate = Bound<VyrQelTopOperActivateEdge>(&plate.plate.topology);
    activate->SetEdge(plate.edge, 0);
    EXPECT_EQ(activate->Check(), E_FAIL);
    EXPECT_EQ(activate->Execute(), E_FAIL);
    EXPECT_FALSE(plate.edge->IsActive());
    EXPECT_EQ(plate.plate.Active(VyrQelTopologicalDimension::Domain), 2);
  }

  PlateWithInactiveEdge plate;
  ASSERT_TRUE(plate.ready);
  VyrHandle<VyrQelTopOperActivateEdge> activate = Bound<VyrQelTopOperActivateEdge>(&plate.plate.topology);
  activate->SetEdge(nullptr, 0);
  EXPECT_EQ(activate->Check(), E_FAIL);
}

TEST(ActivateVertex, AVertexOutsideAnyWireOnlyChangesItsStatus)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopVertex* vertex = manager.GetFirstVertex();
  ASSERT_NE(vertex, nullptr);
  ASSERT_EQ(vertex->GetCurrentEdgeWire(), nullptr);
  vertex->SetNotActive();
  vertex->SetNotFlag(VyrQelTopStatus::External);
  const int vertices = plate.Active(VyrQelTopologicalDimension::Vertex);
  const int edges = plate.Active(VyrQelTopologicalDimension::Edge);

  VyrHandle<VyrQelTopOperActivateVertex> activate = Bound<VyrQelTopOperActivateVertex>(&plate.topology);
  activate->SetVertex(vertex, 0);
  ASSERT_EQ(activate->Check(), S_OK);
  const std::uint32_t records = manager.GetOperatorManager()->GetRecordCount();
  ASSERT_EQ(activate->Execute(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_TRUE(vertex->IsActive());
  EXPECT_TRUE(vertex->HasStatus(VyrQelTopStatus::External));
  EXPECT_EQ(activate->GetFirstEdge(), nullptr);
  EXPECT_EQ(activate->GetSecondEdge(), nullptr);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Vertex), vertices + 1);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Edge), edges);
  EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), records + 1);

  // Vertex, then undo flag.
  const std::vector<unsigned char> bytes = LastRecord(manager);
  VyrMarshal reader(VyrMarshalMode::Read);
  ASSERT_EQ(reader.OpenMemoryBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())), S_OK);
  std::int32_t value = 0;
  std::uint32_t tag = 0;
  ASSERT_TRUE(reader.ReadInt32(value) && reader.ReadInt32(value) && reader.ReadUInt32(tag));
  EXPECT_EQ(tag, vertex->GetTag());

  // A frozen vertex or none is refused.
  activate->SetVertex(nullptr, 0);
  EXPECT_EQ(activate->Check(), E_FAIL);
  // While the simplification runs, an unconstrained vertex stays as it is.
  VyrQelTopVertex* other = static_cast<VyrQelTopVertex*>(vertex->GetNext());
  ASSERT_NE(other, nullptr);
  other->SetFlag(VyrQelTopStatus::Unconstraint);
  manager.SetStep(VyrQelStepSimplificationRunning);
  EXPECT_FALSE(VyrQelTopOperActivateVertex::IsTopologicallyActivable(other, 0, 1));
  EXPECT_TRUE(VyrQelTopOperActivateVertex::IsTopologicallyActivable(other, 0, 0));
}

TEST(CollapseEdge, AShortBorderEdgeMergesIntoTheCornerThatStays)
{
  VyrTestBuiltTopology sheet(NotchedSquare(), 5.0);
  ASSERT_EQ(sheet.built, S_OK);
  VyrQelTopManager& manager = sheet.Manager();
  VyrQelTopEdge* shortEdge = ActiveEdgeOfLength(manager, 1.0);
  ASSERT_NE(shortEdge, nullptr);
  const int vertices = sheet.Active(VyrQelTopologicalDimension::Vertex);
  const int edges = sheet.Active(VyrQelTopologicalDimension::Edge);
  EXPECT_TRUE(VyrQelTopOperCollapseEdge::IsGeometricallyCollapsable(shortEdge));

  // The lower end is a corner, the upper end lies on a straight side: the corner stays.
  std::int16_t status = VyrQelTopOperCollapseEdge::NotDecided;
  ASSERT_TRUE(VyrQelTopOperCollapseEdge::IsCollapsable(shortEdge, status, 1));
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  shortEdge->GetCurrentVertices(first, second);
  ASSERT_NE(first, nullptr);
  VyrQelTopVertex* corner = first->GetPointOnSupport()->GetCoordinates()[1] < 0.5 ? first : second;
  EXPECT_EQ(status, corner == first ? VyrQelTopOperCollapseEdge::KeepFirst : VyrQelTopOperCollapseEdge::KeepSecond);

  VyrHandle<VyrQelTopOperCollapseEdge> collapse = Bound<VyrQelTopOperCollapseEdge>(&sheet.topology);
  collapse->SetEdge(shortEdge, VyrQelTopOperCollapseEdge::NotDecided, 0);
  ASSERT_EQ(collapse->Check(), S_OK);
  ASSERT_EQ(collapse->Execute(), S_OK);
  ExpectTopologySound(manager);
  VyrQelTopVertex* result = collapse->GetResultVertex();
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(shortEdge->HasStatus(VyrQelTopEdgeStatus::Collapsed));
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Edge), edges - 1);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Vertex), vertices - 1);
  const double* at = result->GetPointOnSupport()->GetCoordinates();
  EXPECT_NEAR(at[0], 30.0, 1e-6);
  EXPECT_NEAR(at[1], 0.0, 1e-6);

  // A merge status that means nothing is refused.
  VyrHandle<VyrQelTopOperCollapseEdge> refused = Bound<VyrQelTopOperCollapseEdge>(&sheet.topology);
  refused->SetEdge(shortEdge, 3, 0);
  EXPECT_EQ(refused->Check(), E_FAIL);
}

// An active edge that stands alone inside a domain, both its ends free, collapses into one point
// that stays in the domain as an isolated vertex; the domain loses the edge's contour, and the two
// ends, now parts of the point, cannot be activated again.
TEST(CollapseEdge, AnEdgeStandingAloneInADomainLeavesAnIsolatedPoint)
{
  VyrTestBuiltTopology sheet(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(sheet.built, S_OK);
  VyrQelTopManager& manager = sheet.Manager();
  VyrQelTopDomain* domain = manager.GetFirstDomain();
  ASSERT_TRUE(domain && domain->IsActive());
  const int contours = domain->GetNumberOfActiveContour();
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  const double atX[2] = {20.0, 24.0};
  for (int i = 0; i < 2; ++i)
  {
    VyrHandle<VyrQelTopOperCreateVertexOnFace> create = Bound<VyrQelTopOperCreateVertexOnFace>(&sheet.topology);
    const double at[3] = {atX[i], 15.0, 0.0};
    create->SetOperands(domain, at, 0);
    ASSERT_EQ(create->Execute(), S_OK);
    ends[i] = create->GetCreatedVertex();
    ASSERT_NE(ends[i], nullptr);
  }
  VyrHandle<VyrQelTopOperCreateEdgeSplit> split = Bound<VyrQelTopOperCreateEdgeSplit>(&sheet.topology);
  split->SetOperands(ends[0], ends[1], manager.GetFirstFace(), 0);
  ASSERT_EQ(split->Execute(), S_OK);
  VyrQelTopEdge* edge = split->GetCreatedEdge();
  ASSERT_NE(edge, nullptr);
  ASSERT_EQ(sheet.modifier->ActivateEdge(edge, 0), S_OK);
  ASSERT_TRUE(edge->IsActive());
  ASSERT_EQ(domain->GetNumberOfActiveContour(), contours + 1);
  for (VyrQelTopVertex* end : ends)
  {
    ASSERT_EQ(end->GetDegree(0), 1);
    EXPECT_TRUE(VyrQelTopOperActivateVertex::IsTopologicallyActivable(end, 0, 1));
  }

  VyrHandle<VyrQelTopOperCollapseEdge> collapse = Bound<VyrQelTopOperCollapseEdge>(&sheet.topology);
  collapse->SetEdge(edge, 0, 0);
  ASSERT_EQ(collapse->Execute(), S_OK);
  VyrQelTopVertex* point = collapse->GetResultVertex();
  ASSERT_NE(point, nullptr);
  EXPECT_NE(point, ends[0]);
  EXPECT_NE(point, ends[1]);
  EXPECT_TRUE(edge->HasStatus(VyrQelTopEdgeStatus::Collapsed));
  EXPECT_TRUE(domain->IsActive());
  EXPECT_EQ(domain->GetNumberOfActiveContour(), contours);
  EXPECT_NE(domain->IsAnIsolatedVertex(point), 0);
  // The two ends now stand for the merged point and no longer come back on their own.
  for (VyrQelTopVertex* end : ends)
    EXPECT_FALSE(VyrQelTopOperActivateVertex::IsTopologicallyActivable(end, 0, 1));
  double xyz[3];
  point->GetCoor(xyz);
  EXPECT_GT(xyz[0], atX[0] - 1e-6);
  EXPECT_LT(xyz[0], atX[1] + 1e-6);
  EXPECT_NEAR(xyz[1], 15.0, 1e-6);
  ExpectTopologySound(manager);
}

TEST(CollapseEdge, WhileSimplifyingALockedEdgeCollapsesOnlyBesideDoublyLockedEdges)
{
  VyrTestBuiltTopology sheet(NotchedSquare(), 5.0);
  ASSERT_EQ(sheet.built, S_OK);
  VyrQelTopManager& manager = sheet.Manager();
  VyrQelTopEdge* shortEdge = ActiveEdgeOfLength(manager, 1.0);
  ASSERT_NE(shortEdge, nullptr);
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  shortEdge->GetCurrentVertices(ends[0], ends[1]);
  ASSERT_TRUE(ends[0] && ends[1]);
  manager.SetStep(VyrQelStepSimplificationRunning);
  shortEdge->SetFlag(VyrQelTopStatus::TemporarilyLocked);
  std::int16_t status = VyrQelTopOperCollapseEdge::NotDecided;
  EXPECT_FALSE(VyrQelTopOperCollapseEdge::IsCollapsable(shortEdge, status, 1));

  // The neighbours carry both locks; they need not be external to count.
  auto neighbours = [&](VyrQelTopVertex* vertex) {
    VyrQelListOfTopologicalObject edges(1);
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0, 0);
    std::vector<VyrQelTopEdge*> others;
    for (VyrQelTopologicalObject* edge : edges)
      if (edge != shortEdge)
        others.push_back(static_cast<VyrQelTopEdge*>(edge));
    return others;
  };
  for (VyrQelTopVertex* vertex : ends)
    for (VyrQelTopEdge* other : neighbours(vertex))
      other->SetFlag(VyrQelTopStatus::TemporarilyLocked);
  status = VyrQelTopOperCollapseEdge::NotDecided;
  EXPECT_FALSE(VyrQelTopOperCollapseEdge::IsCollapsable(shortEdge, status, 1));  // one lock is not enough
  for (VyrQelTopVertex* vertex : ends)
    for (VyrQelTopEdge* other : neighbours(vertex))
    {
      other->SetFlag(VyrQelTopStatus::PermanentlyLocked);
      other->SetNotFlag(VyrQelTopStatus::External);
    }
  status = VyrQelTopOperCollapseEdge::NotDecided;
  EXPECT_TRUE(VyrQelTopOperCollapseEdge::IsCollapsable(shortEdge, status, 1));
}

TEST(CreateEdge, AnEdgeAlongCoordinatesAcrossASheetThenItsActivationCutsTheDomainInTwo)
{
  VyrTestBuiltTopology sheet(SquareWithMidSideVertices(), 5.0);
  ASSERT_EQ(sheet.built, S_OK);
  VyrQelTopManager& manager = sheet.Manager();
  VyrQelTopVertex* low = VertexAt(manager, 15.0, 0.0);
  VyrQelTopVertex* high = VertexAt(manager, 15.0, 30.0);
  ASSERT_NE(low, nullptr);
  ASSERT_NE(high, nullptr);
  VyrQelTopFace* face = manager.GetFirstFace();
  ASSERT_NE(face, nullptr);
  ASSERT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 1);
  const int edges = manager.GetNumberOfEdge();

  // Too few coordinates for a point are refused.
  VyrHandle<VyrQelTopOperCreateEdgeCoor> refused = Bound<VyrQelTopOperCreateEdgeCoor>(&sheet.topology);
  refused->SetOperands(low, high, face, low, high, VyrRawColldouble{15.0, 0.0, 0.0, 15.0, 30.0}, 0);
  EXPECT_EQ(refused->Check(), E_FAIL);
  EXPECT_EQ(manager.GetNumberOfEdge(), edges);

  VyrHandle<VyrQelTopOperCreateEdgeCoor> create = Bound<VyrQelTopOperCreateEdgeCoor>(&sheet.topology);
  create->SetOperands(low, high, face, low, high, VyrRawColldouble{15.0, 0.0, 0.0, 15.0, 30.0, 0.0}, 0);
  ASSERT_EQ(create->Check(), S_OK);
  ASSERT_EQ(create->Execute(), S_OK);
  ExpectTopologySound(manager);
  VyrQelTopEdgeOnFace* created = create->GetCreatedEdge();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(manager.GetNumberOfEdge(), edges + 1);
  EXPECT_NEAR(created->GetLengthOnTess(), 30.0, 1e-6);
  EXPECT_FALSE(created->IsActive() && created->GetFirstUse()->GetContour()->IsActive());
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 1);

  created->SetNotActive();
  VyrHandle<VyrQelTopOperActivateEdge> activate = Bound<VyrQelTopOperActivateEdge>(&sheet.topology);
  activate->SetEdge(created, 0);
  ASSERT_EQ(activate->Check(), S_OK);
  ASSERT_EQ(activate->Execute(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 2);
  ASSERT_NE(activate->GetFirstDomain(), nullptr);
  EXPECT_NE(activate->GetFirstDomain(), activate->GetSecondDomain());
}

TEST(CreateEdge, APathInsideTheDomainJoinsTwoVerticesAndAnEditWithoutCurveChangesNothing)
{
  VyrTestBuiltTopology sheet(SquareWithMidSideVertices(), 5.0);
  ASSERT_EQ(sheet.built, S_OK);
  VyrQelTopManager& manager = sheet.Manager();
  VyrQelTopVertex* low = VertexAt(manager, 15.0, 0.0);
  VyrQelTopVertex* high = VertexAt(manager, 15.0, 30.0);
  ASSERT_TRUE(low && high);
  VyrQelTopFace* face = manager.GetFirstFace();
  ASSERT_NE(face, nullptr);
  const int edges = manager.GetNumberOfEdge();
  const std::uint32_t records = manager.GetOperatorManager()->GetRecordCount();

  // Refused, with nothing made or recorded: one vertex twice, and the operator that has no curve.
  VyrHandle<VyrQelTopOperCreateEdgeSplit> split = Bound<VyrQelTopOperCreateEdgeSplit>(&sheet.topology);
  split->SetOperands(low, low, face, 0);
  EXPECT_TRUE(FAILED(split->Execute()));
  VyrHandle<VyrQelTopOperCreateEdgeBetween> between = Bound<VyrQelTopOperCreateEdgeBetween>(&sheet.topology);
  between->SetOperands(low, high, face, nullptr, nullptr, 0, nullptr, nullptr, 0);
  EXPECT_EQ(between->Check(), S_OK);
  EXPECT_EQ(between->Execute(), E_FAIL);
  EXPECT_EQ(manager.GetNumberOfEdge(), edges);
  EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), records);

  // The path inside the sheet's domain from the lower to the upper vertex.
  split->SetOperands(low, high, face, 0);
  ASSERT_EQ(split->Execute(), S_OK);
  ExpectTopologySound(manager);
  VyrQelTopEdgeOnFace* created = split->GetCreatedEdge();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(manager.GetNumberOfEdge(), edges + 1);
  EXPECT_NEAR(created->GetLengthOnTess(), 30.0, 1e-6);
  EXPECT_TRUE(created->HasStatus(VyrQelTopEdgeStatus::Double));
  ASSERT_EQ(manager.GetOperatorManager()->GetRecordCount(), records + 1);
  // Version, both vertices, the face and the new-domain flag.
  const std::vector<unsigned char> bytes = LastRecord(manager);
  VyrMarshal reader(VyrMarshalMode::Read);
  ASSERT_EQ(reader.OpenMemoryBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())), S_OK);
  std::int32_t value = 0;
  std::uint32_t tag = 0;
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 25);
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 1);
  for (const VyrQelTopologicalObject* object : {static_cast<const VyrQelTopologicalObject*>(low),
                                                static_cast<const VyrQelTopologicalObject*>(high),
                                                static_cast<const VyrQelTopologicalObject*>(face)})
  {
    ASSERT_TRUE(reader.ReadUInt32(tag));
    EXPECT_EQ(tag, object->GetTag());
  }
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 0);
  EXPECT_LT(reader.ReadNextLength(), 0);
}

// Asked for a new domain, the edit lays the path in a copy of the domain, which takes the old one's
// place: the old domain goes off, and the copy holds its contours and the new edge's.
TEST(CreateEdge, APathLaidInANewDomainReplacesTheDomainByItsCopy)
{
  VyrTestBuiltTopology sheet(SquareWithMidSideVertices(), 5.0);
  ASSERT_EQ(sheet.built, S_OK);
  VyrQelTopManager& manager = sheet.Manager();
  VyrQelTopVertex* low = VertexAt(manager, 15.0, 0.0);
  VyrQelTopVertex* high = VertexAt(manager, 15.0, 30.0);
  ASSERT_TRUE(low && high);
  VyrQelTopDomain* old = manager.GetFirstDomain();
  ASSERT_TRUE(old && old->IsActive());
  const int contours = old->GetNumberOfContour();

  VyrHandle<VyrQelTopOperCreateEdgeSplit> split = Bound<VyrQelTopOperCreateEdgeSplit>(&sheet.topology);
  split->SetOperands(low, high, manager.GetFirstFace(), 1);
  ASSERT_EQ(split->Execute(), S_OK);
  VyrQelTopEdge* created = split->GetCreatedEdge();
  ASSERT_NE(created, nullptr);
  VyrQelTopDomainContour* contour = created->GetFirstUse()->GetContour();
  ASSERT_NE(contour, nullptr);
  VyrQelTopDomain* copy = contour->GetDomain();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, old);
  EXPECT_FALSE(old->IsActive());
  EXPECT_TRUE(copy->IsActive());
  EXPECT_EQ(copy->GetNumberOfContour(), contours + 1);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 1);
  ExpectTopologySound(manager);
}

// Corners (0, 0) and (90, 30) of a plate of three strips lie in the first and the third domain: no
// domain holds an edge between them, whether it is sought on the first strip's face alone (the first
// record version) or where the middle of the two corners lies (on the middle strip, not that face).
// A missing vertex or face is refused as well; nothing is made or recorded.
TEST(CreateEdge, TheCheckRefusesMissingOperandsAndVerticesThatShareNoDomain)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopVertex* low = VertexAt(manager, 0.0, 0.0);
  VyrQelTopVertex* high = VertexAt(manager, 90.0, 30.0);
  ASSERT_TRUE(low && high);
  VyrQelTopFace* first = nullptr;
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = face->GetNext())
  {
    VyrMathBox box;
    const double corner[3] = {0.0, 0.0, 0.0};
    if (SUCCEEDED(face->Get3DBoundingBox(box, 0.0)) && box.IsContaining(corner, 1e-6))
      first = face;
  }
  ASSERT_NE(first, nullptr);
  const int edges = manager.GetNumberOfEdge();
  const std::uint32_t records = manager.GetOperatorManager()->GetRecordCount();

  VyrHandle<VyrQelTopOperCreateEdgeSplit> split = Bound<VyrQelTopOperCreateEdgeSplit>(&plate.topology);
  VyrHandle<FirstVersionSplit> older = Bound<FirstVersionSplit>(&plate.topology);
  const struct
  {
    const char* name;
    VyrQelTopOperCreateEdgeSplit* oper;
    VyrQelTopVertex* from;
    VyrQelTopFace* face;
  } cases[] = {
      {"no first vertex", split.Get(), nullptr, first},
      {"no face", split.Get(), low, nullptr},
      {"no domain where the middle lies", split.Get(), low, first},
      {"no domain on the face", older.Get(), low, first},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    c.oper->SetOperands(c.from, high, c.face, 0);
    EXPECT_EQ(c.oper->Check(), E_FAIL);
    EXPECT_EQ(c.oper->Execute(), E_FAIL);
    EXPECT_EQ(manager.GetNumberOfEdge(), edges);
    EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), records);
  }
  ExpectTopologySound(manager);
}

TEST(CreateExternalEdges, ACadEdgeOverAPlateBecomesExternalEdgesAlongItsProjection)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  // A segment drawn on another body, over the three strips.
  VyrBody_var outside = VyrBodyBuilder::Polyline({{10.0, 5.0, 0.0}, {80.0, 25.0, 0.0}});
  auto* cell = static_cast<VyrEdge*>(outside->GetCell(1, 1));
  ASSERT_NE(cell, nullptr);
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), path), S_OK);
  const int edges = manager.GetNumberOfEdge();

  VyrHandle<VyrQelTopOperCreateExtEdgesFromVyrEdge> create =
      Bound<VyrQelTopOperCreateExtEdgesFromVyrEdge>(&plate.topology);
  create->SetOperands(cell, path, nullptr, 1e20, 7, 0, 0, 1, VyrQelTopConstructData(), VyrQelTopWireData());
  path->Release();
  const std::uint32_t records = manager.GetOperatorManager()->GetRecordCount();
  ASSERT_EQ(create->Check(), S_OK);
  ASSERT_EQ(create->Execute(), S_OK);
  ExpectTopologySound(manager);
  ASSERT_NE(create->GetProjectCurve(), nullptr);
  const VyrQelListOfTopologicalObject& made = create->GetCreatedEdges();
  ASSERT_GE(made.Size(), 1);
  EXPECT_EQ(manager.GetNumberOfEdge(), edges + made.Size());
  double length = 0.0;
  for (VyrQelTopologicalObject* object : made)
  {
    auto* external = static_cast<VyrQelTopEdge*>(object);
    EXPECT_FALSE(external->GetFirstUse());  // in no domain yet
    length += external->GetLengthOnTess();
  }
  EXPECT_NEAR(length, std::hypot(70.0, 20.0), 0.05);
  EXPECT_EQ(VyrQelTopOperCreateExtEdgesFromVyrEdge::GetProjectCurve(&manager, cell, create->GetProjectCurve()->GetPath()),
            create->GetProjectCurve());

  // Identifier, shape tag and the CAD edge's tag, so that a replay finds the edge again.
  ASSERT_EQ(manager.GetOperatorManager()->GetRecordCount(), records + 1);
  const std::vector<unsigned char> bytes = LastRecord(manager);
  VyrMarshal reader(VyrMarshalMode::Read);
  ASSERT_EQ(reader.OpenMemoryBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())), S_OK);
  std::int32_t value = 0;
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 65);
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 11);
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 7);
  std::uint32_t tag = 0;
  ASSERT_TRUE(reader.ReadUInt32(tag));
  EXPECT_EQ(tag, 0u);
  ASSERT_TRUE(reader.ReadUInt32(tag));
  EXPECT_EQ(tag, cell->GetPersistentTag());

  // Without an identifier of the specification nothing is projected.
  create->SetOperands(cell, path, nullptr, 1e20, 0, 0, 0, 0, VyrQelTopConstructData(), VyrQelTopWireData());
  EXPECT_EQ(create->Check(), E_FAIL);
}

TEST(CreateExternalEdges, TheClosestProjectedEdgeToAVertexIsOneThatDoesNotEndThere)
{
  // Two segments laid over the plate, each its own projection: from the start (10, 5) of the first,
  // its own edge does not count and the nearest point of the second, from (20, 15) to (70, 15), is
  // its start.
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  std::vector<VyrBody_var> bodies;
  const auto project = [&](const std::vector<std::array<double, 3>>& points, int identifier)
  {
    bodies.push_back(VyrBodyBuilder::Polyline(points));
    auto* cell = static_cast<VyrEdge*>(bodies.back()->GetCell(1, 1));
    VyrQelPath* path = nullptr;
    if (!cell || FAILED(VyrQelPathFactory::BuildFromObject(bodies.back().operator->(), path)))
      return VyrQelListOfTopologicalObject();
    VyrHandle<VyrQelTopOperCreateExtEdgesFromVyrEdge> create =
        Bound<VyrQelTopOperCreateExtEdgesFromVyrEdge>(&plate.topology);
    create->SetOperands(cell, path, nullptr, 1e20, identifier, 0, 0, 1, VyrQelTopConstructData(),
                        VyrQelTopWireData());
    path->Release();
    if (FAILED(create->Execute()))
      return VyrQelListOfTopologicalObject();
    return create->GetCreatedEdges();
  };
  const VyrQelListOfTopologicalObject first = project({{10.0, 5.0, 0.0}, {80.0, 25.0, 0.0}}, 7);
  const VyrQelListOfTopologicalObject second = project({{20.0, 15.0, 0.0}, {70.0, 15.0, 0.0}}, 8);
  ASSERT_EQ(first.Size(), 1);
  ASSERT_EQ(second.Size(), 1);
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  static_cast<VyrQelTopEdge*>(first[1])->GetVertices(a, b);
  ASSERT_TRUE(a && b);
  double xyz[3];
  a->GetCoor(xyz);
  auto* start = static_cast<VyrQelTopVertexExternal*>(std::hypot(xyz[0] - 10.0, xyz[1] - 5.0) < 1e-6 ? a : b);
  const double nearest = std::hypot(10.0, 10.0);

  double point[3] = {-1.0, -1.0, -1.0};
  double distance = 0.0;
  VyrQelTopEdgeExternal* edge = nullptr;
  ASSERT_EQ(VyrQelTopManagerServices::ClosestPointOnEdge(&manager, start, 100.0, point, distance, edge), S_OK);
  EXPECT_EQ(edge, second[1]);
  EXPECT_NEAR(distance, nearest, 1e-3);
  EXPECT_NEAR(point[0], 20.0, 1e-3);
  EXPECT_NEAR(point[1], 15.0, 1e-3);

  // Nothing nearer than the limit: no edge, the largest distance and the point untouched.
  double untouched[3] = {-1.0, -1.0, -1.0};
  ASSERT_EQ(VyrQelTopManagerServices::ClosestPointOnEdge(&manager, start, nearest - 0.5, untouched, distance, edge),
            S_OK);
  EXPECT_EQ(edge, nullptr);
  EXPECT_EQ(distance, DBL_MAX);
  EXPECT_EQ(untouched[0], -1.0);
  EXPECT_EQ(VyrQelTopManagerServices::ClosestPointOnEdge(&manager, nullptr, 100.0, point, distance, edge),
            E_INVALIDARG);
}

TEST(CreateExternalEdges, ARecordHoldsTheItemsOfItsOwnVersionOnly)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrBody_var outside = VyrBodyBuilder::Polyline({{10.0, 5.0, 0.0}, {80.0, 25.0, 0.0}});
  auto* cell = static_cast<VyrEdge*>(outside->GetCell(1, 1));
  ASSERT_NE(cell, nullptr);
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), path), S_OK);
  // The items after the version: identifier, shape tag, edge tag, capture flag and tolerance; the
  // projection option from version 2; one option from 4; two options and two reals from 5; the
  // wire cell count from 6 (no cells here); the first option from 7.
  const struct
  {
    int version;
    int items;
  } cases[] = {{1, 5}, {4, 7}, {5, 11}, {6, 12}, {11, 13}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.version);
    VyrHandle<OlderExtEdgesRecord> create;
    create.Attach(new OlderExtEdgesRecord(c.version));
    create->SetTopology(&plate.topology);
    create->SetOperands(cell, path, nullptr, 1e20, 7, 0, 0, 1, VyrQelTopConstructData(), VyrQelTopWireData());
    ASSERT_EQ(create->Execute(), S_OK);
    const std::vector<unsigned char> bytes = LastRecord(manager);
    VyrMarshal reader(VyrMarshalMode::Read);
    ASSERT_EQ(reader.OpenMemoryBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())), S_OK);
    std::int32_t value = 0;
    ASSERT_TRUE(reader.ReadInt32(value));
    EXPECT_EQ(value, 65);
    ASSERT_TRUE(reader.ReadInt32(value));
    EXPECT_EQ(value, c.version);
    EXPECT_EQ(ItemsLeft(reader), c.items);
  }
  path->Release();
}

TEST(CreateExternalEdgesFromBoundaries, WithoutSupportNothingIsMadeAndWithoutDistanceTheCheckFails)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  const int edges = manager.GetNumberOfEdge();

  VyrHandle<VyrQelTopOperCreateExtEdgesFromBoundaries> create =
      Bound<VyrQelTopOperCreateExtEdgesFromBoundaries>(&plate.topology);
  create->SetOperands(1e20, 3, 1, VyrQelTopConstructData(), VyrQelTopWireData());
  const std::uint32_t records = manager.GetOperatorManager()->GetRecordCount();
  ASSERT_EQ(create->Check(), S_OK);
  ASSERT_EQ(create->Execute(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(manager.GetNumberOfEdge(), edges);
  EXPECT_EQ(create->GetCreatedEdges().Size(), 0);
  ASSERT_EQ(manager.GetOperatorManager()->GetRecordCount(), records + 1);
  {
    // Identifier, tolerance, option, no support.
    const std::vector<unsigned char> bytes = LastRecord(manager);
    VyrMarshal reader(VyrMarshalMode::Read);
    ASSERT_EQ(reader.OpenMemoryBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())), S_OK);
    std::int32_t value = 0;
    ASSERT_TRUE(reader.ReadInt32(value) && value == 67);
    ASSERT_TRUE(reader.ReadInt32(value) && value == 11);
    ASSERT_TRUE(reader.ReadInt32(value));
    EXPECT_EQ(value, 3);
    double tolerance = 0.0;
    ASSERT_TRUE(reader.ReadDouble(tolerance));
    EXPECT_EQ(tolerance, 1e20);
    std::int16_t option = 0;
    ASSERT_TRUE(reader.ReadInt16(option));
    EXPECT_EQ(option, 1);
    ASSERT_TRUE(reader.ReadInt32(value));
    EXPECT_EQ(value, 0);
  }

  // A support without a positive distance to look within is refused.
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(plate.base.body.operator->(), path), S_OK);
  VyrQelTopConstructData construct;
  construct.supportCount = 1;
  construct.supportPaths[0] = path;
  construct.supportShapeTags[0] = 1;
  create->SetOperands(1e20, 3, 1, construct, VyrQelTopWireData());
  EXPECT_EQ(create->Check(), E_FAIL);
  path->Release();
}


namespace
{
// The plate of three strips 30 wide, on a mesh part whose parameters the topology reads, onto which
// CAD segments drawn on bodies of their own are laid as external edges and made explicit.
struct StripsWithSegments
{
  explicit StripsWithSegments(double curveAngleDegrees = 0.0)
  {
    if (FAILED(plate.built))
      return;
    plate.base.topology.SetAlgorithms(&plate.algorithms);
    angle.Attach(new VyrTestCurveAngle(curveAngleDegrees * std::numbers::pi / 180.0));
    plate.base.topology.parameters = angle.Get();
    Manager().GetMeshSpecs()->LoadParameters();
  }
  ~StripsWithSegments() { plate.base.topology.parameters = nullptr; }

  VyrQelTopManager& Manager() { return plate.Manager(); }

  // Lays the segment as external edges and makes them explicit; the edges made are added to made.
  void Explicit(const std::array<double, 3>& from, const std::array<double, 3>& to, int identifier,
                VyrQelListOfTopologicalObject& made)
  {
    Explicit(VyrBodyBuilder::Polyline({from, to}), 1, identifier, made);
  }

  // The same for the given edge of a CAD wire.
  void Explicit(VyrBody_var wire, int edge, int identifier, VyrQelListOfTopologicalObject& made)
  {
    bodies.push_back(wire);
    auto* cell = static_cast<VyrEdge*>(bodies.back()->GetCell(1, edge));
    VyrQelPath* path = nullptr;
    ASSERT_EQ(VyrQelPathFactory::BuildFromObject(bodies.back().operator->(), path), S_OK);
    VyrHandle<VyrQelTopOperCreateExtEdgesFromVyrEdge> create =
        Bound<VyrQelTopOperCreateExtEdgesFromVyrEdge>(&plate.topology);
    create->SetOperands(cell, path, nullptr, 1e20, identifier, 0, 0, 1, VyrQelTopConstructData(),
                        VyrQelTopWireData());
    path->Release();
    ASSERT_EQ(create->Execute(), S_OK);
    VyrQelTopExternalCurveExplicitation explicitation(&Manager(), 0);
    ASSERT_EQ(explicitation.ExplicitExternalEdges(&made), S_OK);
  }

  static VyrMathVector At(const VyrQelTopVertex* vertex)
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    vertex->GetCurrentCoor(xyz);
    return VyrMathVector(xyz);
  }

  // The active edge from (30, 0) to (30, 30) between the first two strips.
  VyrQelTopEdge* FirstStripsEdge()
  {
    for (VyrQelTopEdge* edge = Manager().GetFirstEdge(); edge; edge = edge->GetNext())
    {
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      edge->GetCurrentVertices(ends[0], ends[1]);
      if (edge->IsActive() && ends[0] && ends[1] && std::fabs(At(ends[0])[0] - 30.0) < 1e-9 &&
          std::fabs(At(ends[1])[0] - 30.0) < 1e-9)
        return edge;
    }
    return nullptr;
  }

  VyrTestMeshPart part{"strips"};  // whose parameters the topology reads
  VyrTestBuiltTopology plate{VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0, part.part};
  VyrHandle<VyrTestCurveAngle> angle;
  std::vector<VyrBody_var> bodies;
};
}  // namespace

// A CAD segment laid over the plate of three strips is made explicit where it crosses the strips'
// edge at x = 30. Where that edge already holds a vertex a step below the crossing, a step shorter
// than 0.009 topology sizes, the path goes through that vertex rather than leave a tiny edge beside
// it, unless the vertex could be inactivated: a lone cut of the straight edge can when curves may
// meet at 10 degrees, not when the host gives no angle between curves; the end of another explicit
// edge cannot. A longer step keeps the crossing.
TEST(ExternalEdgeExplicitation, ACrossingJustBesideAVertexThatMustStayGoesThroughIt)
{
  const struct
  {
    const char* name;
    double step;        // of the topology size, from (30, 15) up to the crossing
    bool edgeEnds;      // another explicit edge ends at (30, 15); else the edge is only cut there
    double curveAngle;  // degrees, the host's angle between curves
    bool throughVertex;
  } cases[] = {
      {"a short step to an edge's end", 0.008, true, 10.0, true},
      {"a longer step to an edge's end", 0.012, true, 10.0, false},
      {"a short step to a lone cut, curves at 10 degrees", 0.008, false, 10.0, false},
      {"a short step to a lone cut, no angle between curves", 0.008, false, 0.0, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    StripsWithSegments strips(c.curveAngle);
    ASSERT_EQ(strips.plate.built, S_OK);
    VyrQelTopManager& manager = strips.Manager();
    ASSERT_DOUBLE_EQ(manager.GetMeshSpecs()->GetMaxVertexTangencyAngle(), c.curveAngle * std::numbers::pi / 180.0);
    const double size = manager.GetMeshSpecs()->GetMaxSize();
    VyrQelListOfTopologicalObject made;
    if (c.edgeEnds)
    {
      // From below, so that it comes nowhere near the second segment.
      ASSERT_NO_FATAL_FAILURE(strips.Explicit({25.0, 3.0, 0.0}, {30.0, 15.0, 0.0}, 7, made));
      ASSERT_EQ(made.Size(), 1);
    }
    else
    {
      VyrQelTopEdge* edge = strips.FirstStripsEdge();
      ASSERT_NE(edge, nullptr);
      VyrQelTopVertex* cut = nullptr;
      VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
      int kind = 0;
      ASSERT_LT(strips.plate.modifier->CutEdgeOrBetter(edge, 0.5, 0.0, cut, pieces[0], pieces[1], kind), 3);
      ASSERT_NE(cut, nullptr);
      EXPECT_NEAR(StripsWithSegments::At(cut)[1], 15.0, 1e-9);
    }
    const double height = 15.0 + c.step * size;
    made.RemoveAll();
    ASSERT_NO_FATAL_FAILURE(strips.Explicit({20.0, height, 0.0}, {50.0, height, 0.0}, 8, made));
    ExpectTopologySound(manager);
    // Two edges, from (20, h) to the strips' edge and on to (50, h), meeting at one vertex.
    ASSERT_EQ(made.Size(), 2);
    std::vector<VyrMathVector> meeting;
    for (VyrQelTopologicalObject* object : made)
    {
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      static_cast<VyrQelTopEdge*>(object)->GetCurrentVertices(ends[0], ends[1]);
      for (VyrQelTopVertex* end : ends)
        if (end && std::fabs(StripsWithSegments::At(end)[0] - 30.0) < 1e-6)
          meeting.push_back(StripsWithSegments::At(end));
    }
    ASSERT_EQ(meeting.size(), 2u);
    EXPECT_EQ((meeting[0] - meeting[1]).Norm(), 0.0);
    EXPECT_NEAR(meeting[0][1], c.throughVertex ? 15.0 : height, 1e-6);
  }
}

// A CAD arc that starts a hair from the strips' corner at (30, 0), heading away from the strips'
// edge at x = 30, and turns back across it a little under 0.1 topology sizes from its start but a
// little over that from the corner: the crossing lies at the start, so no tiny edge runs from the
// corner to it.
TEST(ExternalEdgeExplicitation, ACrossingNearerThePathStartThanItsVertexLiesAtTheStart)
{
  StripsWithSegments strips;
  ASSERT_EQ(strips.plate.built, S_OK);
  VyrQelTopManager& manager = strips.Manager();
  const double size = manager.GetMeshSpecs()->GetMaxSize();
  VyrQelListOfTopologicalObject made;
  // In topology sizes: the arc starts 0.0041 from the corner, within the vertex tolerance of 0.005,
  // and crosses the edge at (30, 0.102), 0.098 from its start.
  const std::array<double, 3> lineStart{30.0 + 0.001 * size - 1.0, 0.004 * size, 0.0};
  ASSERT_NO_FATAL_FAILURE(strips.Explicit(
      VyrBodyBuilder::LineAndArc(lineStart, 1.0, 0.049 * size, 1.5 * std::numbers::pi), 2, 7, made));
  ExpectTopologySound(manager);
  // One edge, from the corner to the end of the arc.
  ASSERT_EQ(made.Size(), 1);
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  static_cast<VyrQelTopEdge*>(made[1])->GetCurrentVertices(ends[0], ends[1]);
  ASSERT_NE(ends[0], nullptr);
  ASSERT_NE(ends[1], nullptr);
  const VyrMathVector corner(30.0, 0.0, 0.0);
  const VyrMathVector arcEnd(30.0 + 0.001 * size - 0.049 * size, 0.004 * size + 0.049 * size, 0.0);
  const double atCorner = std::min((StripsWithSegments::At(ends[0]) - corner).Norm(),
                                   (StripsWithSegments::At(ends[1]) - corner).Norm());
  const double atArcEnd = std::min((StripsWithSegments::At(ends[0]) - arcEnd).Norm(),
                                   (StripsWithSegments::At(ends[1]) - arcEnd).Norm());
  EXPECT_LT(atCorner, 1e-9);
  EXPECT_LT(atArcEnd, 1e-6);
}

// After the explicitation the clean-up with a tolerance of 1: a segment that stops 0.4 short of the
// strips' edge is carried on to it, the extension and the old end becoming one edge that ends on the
// strips' edge; one that runs 0.3 past it leaves a dangling piece shorter than the tolerance, which
// goes. A segment that stops farther short than 0.9 of the tolerance is left as it is.
TEST(ExternalEdgeExplicitation, TheCleanUpCarriesAnEndJustShortOfAnEdgeOnToItAndDropsATinyOverhang)
{
  const struct
  {
    const char* name;
    double end;  // x of the segment's end, the segment running along y = 15 from x = 10
    double reach;  // x where the explicit edges from x = 10 end after the clean-up
  } cases[] = {
      {"0.4 short", 29.6, 30.0},
      {"0.3 past", 30.3, 30.0},
      {"0.95 short", 29.05, 29.05},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    StripsWithSegments strips;
    ASSERT_EQ(strips.plate.built, S_OK);
    VyrQelTopManager& manager = strips.Manager();
    VyrQelListOfTopologicalObject made;
    ASSERT_NO_FATAL_FAILURE(strips.Explicit({10.0, 15.0, 0.0}, {c.end, 15.0, 0.0}, 7, made));
    ASSERT_GE(made.Size(), 1);
    ASSERT_EQ(VyrQelTopExternalCurveExplicitation::CleanExternalCurveExplicitation(&manager, 1.0), S_OK);
    ExpectTopologySound(manager);
    // The active external edges along y = 15 from x = 10 end at the reach: one chain, nothing
    // beyond it.
    double farthest = 0.0;
    double length = 0.0;
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
    {
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      edge->GetCurrentVertices(ends[0], ends[1]);
      if (!edge->IsActive() || !edge->IsExternal() || !ends[0] || !ends[1])
        continue;
      const VyrMathVector a = StripsWithSegments::At(ends[0]);
      const VyrMathVector b = StripsWithSegments::At(ends[1]);
      if (std::fabs(a[1] - 15.0) > 1e-6 || std::fabs(b[1] - 15.0) > 1e-6)
        continue;
      farthest = std::max({farthest, a[0], b[0]});
      length += edge->GetLengthOnTess();
    }
    EXPECT_NEAR(farthest, c.reach, 1e-6);
    EXPECT_NEAR(length, c.reach - 10.0, 1e-6);
  }
}

// The clean-up carries a dangling end on along its own direction: a segment that stops 0.4 short of
// the strips' edge at x = 30 while slanting 30 degrees off its normal reaches it 0.4 tan 30 higher;
// one slanting 60 degrees, farther than 45 from the way to its nearest point there, is left alone.
TEST(ExternalEdgeExplicitation, TheCleanUpCarriesAnEndOnAlongItsDirectionOnlyWithin45Degrees)
{
  const struct
  {
    double slant;  // degrees from the x axis
    bool carried;
  } cases[] = {{30.0, true}, {60.0, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.slant);
    StripsWithSegments strips;
    ASSERT_EQ(strips.plate.built, S_OK);
    VyrQelTopManager& manager = strips.Manager();
    const double slant = c.slant * std::numbers::pi / 180.0;
    const std::array<double, 3> end{29.6, 15.0, 0.0};
    const std::array<double, 3> start{end[0] - 8.0 * std::cos(slant), end[1] - 8.0 * std::sin(slant), 0.0};
    VyrQelListOfTopologicalObject made;
    ASSERT_NO_FATAL_FAILURE(strips.Explicit(start, end, 7, made));
    ASSERT_GE(made.Size(), 1);
    ASSERT_EQ(VyrQelTopExternalCurveExplicitation::CleanExternalCurveExplicitation(&manager, 1.0), S_OK);
    ExpectTopologySound(manager);
    // The active vertices on the strips' edge near the segment's end.
    std::vector<double> heights;
    for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
    {
      const VyrMathVector at = StripsWithSegments::At(vertex);
      if (vertex->IsActive() && std::fabs(at[0] - 30.0) < 1e-6 && std::fabs(at[1] - 15.0) < 1.0)
        heights.push_back(at[1]);
    }
    if (c.carried)
    {
      ASSERT_EQ(heights.size(), 1u);
      EXPECT_NEAR(heights[0], 15.0 + 0.4 * std::tan(slant), 1e-3);
    }
    else
      EXPECT_TRUE(heights.empty());
  }
}

// An edge taken out with its two ends, as a sweep lifts a constraint (its ends, now of degree 2 on
// the plate's straight sides, merge their side edges), comes back active with them and cuts the
// domain in two again.
TEST(ActivateEdge, AnEdgeInactivatedWithItsEndsComesBackWithThem)
{
  PlateWithInactiveEdge live;
  ASSERT_TRUE(live.ready);
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  live.edge->GetCurrentVertices(ends[0], ends[1]);
  for (VyrQelTopVertex* vertex : ends)
  {
    VyrQelTopEdgeWire* wire = nullptr;
    ASSERT_EQ(live.plate.modifier->InactivateVertex(vertex, wire, 1, nullptr), S_OK);
    EXPECT_FALSE(vertex->IsActive());
  }
  ExpectTopologySound(live.plate.Manager());

  EXPECT_EQ(live.plate.modifier->ActivateEdge(live.edge, 1), S_OK);
  EXPECT_TRUE(live.edge->IsActive());
  EXPECT_TRUE(ends[0]->IsActive() && ends[1]->IsActive());
  EXPECT_EQ(live.plate.Active(VyrQelTopologicalDimension::Domain), 3);
  ExpectTopologySound(live.plate.Manager());
}

// Activating the ends of that edge splits the side wires they joined. The uses of the pieces take
// the old wire's place in the contours as current uses, and the uses of the components lead to
// them, so the activation of the edge rebuilds the domain from its faces and is not switched off.
TEST(ActivateEdge, AfterItsEndsSplitTheSideWiresThePiecesAreCurrentAndTheRebuildSucceeds)
{
  PlateWithInactiveEdge live;
  ASSERT_TRUE(live.ready);
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  live.edge->GetCurrentVertices(ends[0], ends[1]);
  for (VyrQelTopVertex* vertex : ends)
  {
    VyrQelTopEdgeWire* wire = nullptr;
    ASSERT_EQ(live.plate.modifier->InactivateVertex(vertex, wire, 1, nullptr), S_OK);
  }
  VyrQelTopActivateEdgeAlgorithms* activation = live.plate.algorithms.GetActivateEdgeAlgorithms();
  ASSERT_TRUE(activation && activation->IsEnabled());

  ASSERT_EQ(live.plate.modifier->ActivateEdge(live.edge, 1), S_OK);
  EXPECT_TRUE(activation->IsEnabled());
  int uses = 0;
  for (VyrQelTopDomain* domain = live.plate.Manager().GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
  {
    if (!domain->IsActive())
      continue;
    for (int i = 0; i < domain->GetNumberOfParents(); ++i)
    {
      VyrQelTopDomainContour* contour = domain->GetDomainContour(i);
      for (int j = 0; contour && j < contour->GetNumberOfComponents(); ++j)
      {
        VyrQelTopEdgeUse* use = contour->GetComponentAt(j);
        ASSERT_NE(use, nullptr);
        EXPECT_EQ(use->GetCurrentEdgeUse(), use) << "edge " << use->GetEdge()->GetTag();
        if (use->GetEdge()->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Wire)))
        {
          const auto* wireUse = static_cast<const VyrQelTopEdgeUseWire*>(use);
          for (int k = 0; k < wireUse->GetNumberOfComponentUses(); ++k)
            EXPECT_EQ(wireUse->GetParentAt(k)->GetCurrentEdgeUse(), use);
        }
        ++uses;
      }
    }
  }
  EXPECT_GT(uses, 0);
  EXPECT_EQ(live.plate.Active(VyrQelTopologicalDimension::Domain), 3);
  ExpectTopologySound(live.plate.Manager());
}

// The edge of the plate comes back only when it is not frozen by the simplification and when each of
// its ends, where inactive, could come back itself.
TEST(ActivateEdge, AFrozenEdgeOrAnEndThatCannotComeBackKeepsItInactive)
{
  struct Case
  {
    const char* name;
    VyrQelSurfaceMeshStep step;
    bool frozen;
    int lockedEnd;  // 0 none, 1 the first, 2 the second: inactive and unconstrained
  };
  const Case cases[] = {
      {"free while simplifying", VyrQelStepSimplificationRunning, false, 0},
      {"frozen while simplifying", VyrQelStepSimplificationRunning, true, 0},
      {"free while defining", VyrQelStepTopologyDefinition, false, 0},
      {"its first end unconstrained", VyrQelStepTopologyDefinition, false, 1},
      {"its second end unconstrained", VyrQelStepTopologyDefinition, false, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    PlateWithInactiveEdge plate;
    ASSERT_TRUE(plate.ready);
    plate.plate.Manager().SetStep(c.step);
    if (c.frozen)
      plate.edge->SetFlag(VyrQelTopStatus::Frozen);
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    plate.edge->GetCurrentVertices(ends[0], ends[1]);
    ASSERT_TRUE(ends[0] && ends[1]);
    if (c.lockedEnd)
    {
      ends[c.lockedEnd - 1]->SetNotActive();
      ends[c.lockedEnd - 1]->SetFlag(VyrQelTopStatus::Unconstraint);
    }
    const bool activable = !c.frozen && c.lockedEnd == 0;
    EXPECT_EQ(VyrQelTopOperActivateEdge::IsTopologicallyActivable(plate.edge), activable);
    VyrHandle<VyrQelTopOperActivateEdge> activate = Bound<VyrQelTopOperActivateEdge>(&plate.plate.topology);
    activate->SetEdge(plate.edge, 0);
    EXPECT_EQ(activate->Check(), activable ? S_OK : E_FAIL);
  }
}

// A cut of a contour, and the split of one into two domains, refuse what they are not given or what
// does not lie on the contour, and make nothing then.
TEST(ActivateEdge, ACutOrASplitOfAContourRefusesUsesThatDoNotFit)
{
  PlateWithInactiveEdge plate;
  ASSERT_TRUE(plate.ready);
  VyrQelTopManager& manager = plate.plate.Manager();
  VyrQelTopManagerAlgorithms* algorithms = &plate.plate.algorithms;
  VyrQelTopEdgeUse* use = plate.edge->GetFirstUse();
  ASSERT_NE(use, nullptr);
  VyrQelTopEdgeUse* back = use->GetNextRadial();
  ASSERT_NE(back, nullptr);
  VyrQelTopDomainContour* contour = use->GetContour();
  ASSERT_NE(contour, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetVertices(start, end);
  ASSERT_TRUE(start && end && start != end);

  // The contour of the one domain the edge does not lie in, and a use of it.
  VyrQelTopDomainContour* other = nullptr;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain && !other;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
    if (domain->IsActive() && domain != contour->GetDomain())
      other = domain->GetDomainContour(0);
  ASSERT_NE(other, nullptr);
  VyrQelTopEdgeUse* elsewhere = other->GetComponentAt(0);
  ASSERT_NE(elsewhere, nullptr);

  struct CutCase
  {
    const char* name;
    VyrQelTopManagerAlgorithms* algorithms;
    VyrQelTopDomainContour* contour;
    VyrQelTopVertex* vertex;
    VyrQelTopEdgeUse* use;
    short code;
  };
  const CutCase cuts[] = {
      {"no algorithms", nullptr, contour, start, use, -1},
      {"no contour", algorithms, nullptr, start, use, -1},
      {"no vertex", algorithms, contour, nullptr, use, -1},
      {"no use", algorithms, contour, start, nullptr, -4},
      {"a use that ends at the vertex", algorithms, contour, end, use, -5},
      {"a use of another contour", algorithms, other, start, use, -6},
  };
  const int domains = plate.plate.Active(VyrQelTopologicalDimension::Domain);
  for (const CutCase& c : cuts)
  {
    SCOPED_TRACE(c.name);
    VyrQelTopDomainContour* made = contour;
    EXPECT_EQ(VyrQelTopOperActivateEdge::Cut(c.algorithms, c.contour, c.vertex, 1, c.use, made, 0), c.code);
    EXPECT_EQ(made, nullptr);
  }

  struct SplitCase
  {
    const char* name;
    VyrQelTopDomainContour* contour;
    VyrQelTopEdgeUse* first;
    VyrQelTopEdgeUse* second;
    HRESULT result;
  };
  const SplitCase splits[] = {
      {"no contour", nullptr, use, back, E_FAIL},
      {"no first use", contour, nullptr, back, E_INVALIDARG},
      {"no second use", contour, use, nullptr, E_INVALIDARG},
      {"a use of another contour", contour, use, elsewhere, E_FAIL},
  };
  const auto allDomains = [&manager] {
    int count = 0;
    for (VyrQelTopologicalObject* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
      ++count;
    return count;
  };
  const int made = allDomains();
  for (const SplitCase& c : splits)
  {
    SCOPED_TRACE(c.name);
    VyrQelTopDomain* first = plate.plate.Manager().GetFirstDomain();
    VyrQelTopDomain* second = first;
    EXPECT_EQ(VyrQelTopOperActivateEdge::SplitContourInDomains(c.contour, c.first, c.second, first, second),
              c.result);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
  }
  EXPECT_EQ(allDomains(), made);
  EXPECT_EQ(plate.plate.Active(VyrQelTopologicalDimension::Domain), domains);
  EXPECT_FALSE(plate.edge->IsActive());
  ExpectTopologySound(manager);
}

// Before the topology is defined no edit passes its check, even one that the topology would allow;
// once it is defined the same edits pass: an edge activated or inactivated, a vertex activated or
// inactivated and a border edge collapsed.
TEST(ActivateEdge, BeforeTheTopologyIsDefinedNoEditOfEdgesOrVerticesIsChecked)
{
  PlateWithInactiveEdge plate;
  ASSERT_TRUE(plate.ready);
  VyrQelTopManager& manager = plate.plate.Manager();
  VyrIQelTopology* topology = &plate.plate.topology;
  VyrQelTopEdge* other = InnerEdge(manager);  // the second inner edge, still active
  ASSERT_TRUE(other && other != plate.edge);
  VyrQelTopVertex* corner = nullptr;
  VyrQelTopVertex* far = nullptr;
  plate.edge->GetCurrentVertices(corner, far);
  ASSERT_TRUE(corner && corner->IsActive());
  // The plate's left side, a free edge between two corners.
  VyrQelTopEdge* side = nullptr;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge && !side; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    double pa[3];
    double pb[3];
    if (!edge->IsActive() || edge->GetNumberOfEdgeUse() != 1 || !a || !b)
      continue;
    a->GetCoor(pa);
    b->GetCoor(pb);
    if (std::abs(pa[0]) < 1e-6 && std::abs(pb[0]) < 1e-6)
      side = edge;
  }
  ASSERT_NE(side, nullptr);

  VyrHandle<VyrQelTopOperActivateEdge> activate = Bound<VyrQelTopOperActivateEdge>(topology);
  VyrHandle<VyrQelTopOperInactivateEdge> inactivate = Bound<VyrQelTopOperInactivateEdge>(topology);
  VyrHandle<VyrQelTopOperActivateVertex> vertex = Bound<VyrQelTopOperActivateVertex>(topology);
  VyrHandle<VyrQelTopOperCollapseEdge> collapse = Bound<VyrQelTopOperCollapseEdge>(topology);
  VyrHandle<VyrQelTopOperInactivateVertex> withoutVertex = Bound<VyrQelTopOperInactivateVertex>(topology);
  const struct
  {
    const char* name;
    std::function<HRESULT()> check;
  } edits[] = {
      {"the inactive edge activated", [&] { activate->SetEdge(plate.edge, 0); return activate->Check(); }},
      {"the active inner edge inactivated",
       [&] { inactivate->SetOperands(other, 0, 1); return inactivate->Check(); }},
      {"a corner activated", [&] { vertex->SetVertex(corner, 0); return vertex->Check(); }},
      {"the same corner inactivated", [&] { withoutVertex->SetOperands(corner, 0); return withoutVertex->Check(); }},
      {"the left side collapsed", [&] { collapse->SetEdge(side, 0, 0); return collapse->Check(); }},
  };
  for (const auto& edit : edits)
  {
    SCOPED_TRACE(edit.name);
    manager.SetStep(VyrQelStepInitialized);
    EXPECT_EQ(edit.check(), E_FAIL);
    manager.SetStep(VyrQelStepTopologyDefinition);
    EXPECT_EQ(edit.check(), S_OK);
  }
  // Executed before the topology is defined, the refused edits change nothing.
  manager.SetStep(VyrQelStepInitialized);
  activate->SetEdge(plate.edge, 0);
  EXPECT_EQ(activate->Execute(), E_FAIL);
  inactivate->SetOperands(other, 0, 1);
  EXPECT_EQ(inactivate->Execute(), E_FAIL);
  EXPECT_FALSE(plate.edge->IsActive());
  EXPECT_TRUE(other->IsActive());
  EXPECT_TRUE(side->IsActive());
  EXPECT_EQ(plate.plate.Active(VyrQelTopologicalDimension::Domain), 2);
}

// The split of a contour between two uses gives each new domain the uses from its own bound up to the
// other, and an active domain's activity, except to a half made only of collapsed edges.
TEST(ActivateEdge, ASplitContourGivesEachHalfItsUsesAndSwitchesOffAHalfOfCollapsedEdges)
{
  for (const bool collapsed : {false, true})
  {
    SCOPED_TRACE(collapsed ? "the first border edge collapsed" : "the border as it is");
    PlateWithInactiveEdge plate;
    ASSERT_TRUE(plate.ready);
    // The outer contour of the domain that holds the slit, and two of its uses that follow each other.
    VyrQelTopDomain* domain = plate.edge->GetFirstUse()->GetContour()->GetDomain();
    ASSERT_TRUE(domain && domain->IsActive());
    VyrQelTopDomainContour* contour = nullptr;
    for (int i = 0; i < domain->GetNumberOfParents(); ++i)
      if (VyrQelTopDomainContour* k = domain->GetDomainContour(i))
        if (!contour || k->GetNumberOfComponents() > contour->GetNumberOfComponents())
          contour = k;
    ASSERT_NE(contour, nullptr);
    const int uses = contour->GetNumberOfComponents();
    ASSERT_GT(uses, 2);
    VyrQelTopEdgeUse* first = contour->GetComponentAt(0);
    ASSERT_NE(first, nullptr);
    VyrQelTopEdgeUse* second = contour->GetNextComponent(first);
    ASSERT_TRUE(second && second->GetEdge() != first->GetEdge());
    if (collapsed)
      first->GetEdge()->SetFlag(VyrQelTopEdgeStatus::Collapsed);

    VyrQelTopDomain* halves[2] = {nullptr, nullptr};
    ASSERT_EQ(VyrQelTopOperActivateEdge::SplitContourInDomains(contour, first, second, halves[0], halves[1]),
              S_OK);
    ASSERT_TRUE(halves[0] && halves[1]);
    VyrQelTopDomainContour* along = halves[0]->GetDomainContour(0);
    VyrQelTopDomainContour* around = halves[1]->GetDomainContour(0);
    ASSERT_TRUE(along && around);
    EXPECT_EQ(along->GetNumberOfComponents(), 1);
    EXPECT_GE(along->IsComponentIn(first), 0);
    EXPECT_EQ(around->GetNumberOfComponents(), uses - 1);
    EXPECT_GE(around->IsComponentIn(second), 0);
    EXPECT_LT(around->IsComponentIn(first), 0);
    EXPECT_EQ(halves[0]->IsActive(), !collapsed);
    EXPECT_TRUE(halves[1]->IsActive());
  }
}

// A record read back must name an edge of the operator's own topology.
TEST(ActivateEdge, ARecordNamingAnythingButAnEdgeIsRefused)
{
  PlateWithInactiveEdge plate;
  ASSERT_TRUE(plate.ready);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  plate.edge->GetCurrentVertices(start, end);
  ASSERT_NE(start, nullptr);
  for (const VyrQelTopologicalObject* named : {static_cast<VyrQelTopologicalObject*>(start),
                                               static_cast<VyrQelTopologicalObject*>(plate.edge)})
  {
    const bool isEdge = named == plate.edge;
    SCOPED_TRACE(isEdge ? "the edge" : "its vertex");
    // Outside a replay of a whole stream a record carries no version and reads as the oldest one.
    VyrMarshal writer(VyrMarshalMode::Write);
    writer.WriteUInt32(named->GetTag());
    writer.WriteInt32(0);  // undo flag
    VyrMarshal reader(VyrMarshalMode::Read);
    ASSERT_EQ(reader.OpenMemoryBuffer(writer.GetData()), S_OK);
    // The numbers of the record resolve through the table of a replay, which knows both objects.
    VyrQelTopOperatorManager* store = plate.plate.Manager().GetOperatorManager();
    VyrHandle<VyrEQelTopologyStream> replay;
    replay.Attach(new VyrEQelTopologyStream());
    replay->PrepareStreamedObjects(store->GetMaxStreamNumber());
    replay->SetNumberOfStreamedObjects(store->GetMaxStreamNumber());
    replay->SetStreamedObject(start->GetTag(), start);
    replay->SetStreamedObject(plate.edge->GetTag(), plate.edge);
    store->SetReplayTable(replay.Get());
    VyrHandle<VyrQelTopOperActivateEdge> replayed;
    replayed.Attach(new VyrQelTopOperActivateEdge());
    const HRESULT read = replayed->InitFromStream(&plate.plate.topology, &reader);
    store->SetReplayTable(nullptr);
    ASSERT_EQ(read, isEdge ? S_OK : E_FAIL);
    if (!isEdge)
      continue;
    EXPECT_EQ(replayed->GetRecordVersion(), 0);
    ASSERT_EQ(replayed->Execute(), S_OK);
    EXPECT_TRUE(plate.edge->IsActive());
    EXPECT_EQ(plate.plate.Active(VyrQelTopologicalDimension::Domain), 3);
  }
}

// What holds the ends of the notch's short edge in place: constrained ends (when the constraint
// counts), locked ends or a frozen neighbour while simplifying, or an end inside a wire.
TEST(CollapseEdge, EndsThatMustStayLeaveNothingToMergeAndEndsInAWireNothingToCollapse)
{
  enum class Hold
  {
    None,
    Constraint,
    Lock,
    FrozenNeighbours,
    FirstInWire,
    SecondInWire
  };
  const struct
  {
    const char* name;
    int step;
    Hold hold;
    unsigned char constraintCheck;
    bool mergeable;
    bool collapsable;
  } cases[] = {
      {"nothing while defining", 10, Hold::None, 1, true, true},
      {"nothing while simplifying", 30, Hold::None, 1, true, true},
      {"constrained ends", 10, Hold::Constraint, 1, false, false},
      {"constrained ends, the constraint not counted", 10, Hold::Constraint, 0, true, false},
      {"constrained ends once simplified", 40, Hold::Constraint, 1, true, true},
      {"locked ends while simplifying", 30, Hold::Lock, 1, false, false},
      {"locked ends while defining", 10, Hold::Lock, 1, true, true},
      {"frozen neighbours while simplifying", 30, Hold::FrozenNeighbours, 1, false, false},
      {"the first end in a wire", 10, Hold::FirstInWire, 1, true, false},
      {"the second end in a wire", 10, Hold::SecondInWire, 1, true, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology sheet(NotchedSquare(), 5.0);
    ASSERT_EQ(sheet.built, S_OK);
    VyrQelTopManager& manager = sheet.Manager();
    VyrQelTopEdge* shortEdge = ActiveEdgeOfLength(manager, 1.0);
    ASSERT_NE(shortEdge, nullptr);
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    shortEdge->GetCurrentVertices(ends[0], ends[1]);
    ASSERT_TRUE(ends[0] && ends[1]);
    manager.SetStep(static_cast<VyrQelSurfaceMeshStep>(c.step));
    for (VyrQelTopVertex* vertex : ends)
    {
      if (c.hold == Hold::Constraint)
        vertex->SetFlag(VyrQelTopStatus::Constraint);
      if (c.hold == Hold::Lock)
        vertex->SetFlag(VyrQelTopStatus::TemporarilyLocked);
      if (c.hold == Hold::FrozenNeighbours)
      {
        VyrQelListOfTopologicalObject edges(1);
        vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0, 0);
        for (VyrQelTopologicalObject* edge : edges)
          if (edge != shortEdge)
            edge->SetFlag(VyrQelTopStatus::Frozen);
      }
    }
    if (c.hold == Hold::FirstInWire)
      ends[0]->SetInWire();
    if (c.hold == Hold::SecondInWire)
      ends[1]->SetInWire();

    EXPECT_EQ(VyrQelTopOperCollapseEdge::IsMergeable(shortEdge, c.constraintCheck, 0, 0) !=
                  VyrQelTopOperCollapseEdge::NotDecided,
              c.mergeable);
    std::int16_t status = VyrQelTopOperCollapseEdge::NotDecided;
    EXPECT_EQ(VyrQelTopOperCollapseEdge::IsCollapsable(shortEdge, status, 0), c.collapsable);
    VyrHandle<VyrQelTopOperCollapseEdge> collapse = Bound<VyrQelTopOperCollapseEdge>(&sheet.topology);
    collapse->SetEdge(shortEdge, VyrQelTopOperCollapseEdge::NotDecided, 0);
    EXPECT_EQ(collapse->Check(), c.collapsable ? S_OK : E_FAIL);
  }
}

// The two pieces of a wire split at an activated vertex take over the wire's locks, and its
// constraint state when it has one; a wire with neither state leaves the pieces' own.
TEST(ActivateVertex, ThePiecesOfTheSplitWireTakeItsConstraintStateAndLocks)
{
  const int constraint = static_cast<int>(VyrQelTopStatus::Constraint);
  const int unconstraint = static_cast<int>(VyrQelTopStatus::Unconstraint);
  const int temporary = static_cast<int>(VyrQelTopStatus::TemporarilyLocked);
  const int permanent = static_cast<int>(VyrQelTopStatus::PermanentlyLocked);
  const int watched = constraint | unconstraint | temporary | permanent;
  const struct
  {
    const char* name;
    int onWire;
    int onPieces;  // set on the pieces' edges beforehand
    int expected;
  } cases[] = {
      {"a plain wire", 0, constraint | temporary, constraint},
      {"a constrained wire", constraint | unconstraint, unconstraint, constraint},
      {"an unconstrained wire", unconstraint, constraint, unconstraint},
      {"a temporarily locked wire", temporary, permanent, temporary},
      {"a permanently locked wire", permanent, 0, permanent},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology sheet(SquareWithMidSideVertices(), 5.0);
    ASSERT_EQ(sheet.built, S_OK);
    VyrQelTopManager& manager = sheet.Manager();
    VyrQelTopVertex* middle = VertexAt(manager, 15.0, 0.0);
    ASSERT_NE(middle, nullptr);
    VyrQelListOfTopologicalObject sides(1);
    middle->GetConnected(VyrQelTopologicalDimension::Edge, sides, 0, 0);
    ASSERT_EQ(sides.Size(), 2);
    VyrQelTopEdgeWire* wire = nullptr;
    ASSERT_EQ(sheet.modifier->InactivateVertex(middle, wire, 1, nullptr), S_OK);
    ASSERT_NE(wire, nullptr);
    ASSERT_FALSE(middle->IsActive());
    for (VyrQelTopologicalObject* side : sides)
    {
      side->SetNotFlag(watched);
      if (c.onPieces)
        side->SetFlag(c.onPieces);
    }
    wire->SetNotFlag(watched);
    if (c.onWire)
      wire->SetFlag(c.onWire);

    VyrHandle<VyrQelTopOperActivateVertex> activate = Bound<VyrQelTopOperActivateVertex>(&sheet.topology);
    activate->SetVertex(middle, 0);
    ASSERT_EQ(activate->Execute(), S_OK);
    ExpectTopologySound(manager);
    EXPECT_TRUE(middle->IsActive());
    for (VyrQelTopEdge* piece : {activate->GetFirstEdge(), activate->GetSecondEdge()})
    {
      ASSERT_NE(piece, nullptr);
      EXPECT_EQ(piece->GetStatus() & watched, c.expected);
    }
  }
}

// Opening a hole again needs a hole that was cleaned, a filling face that may go off, and a
// tessellation of that face, or its place sewn on the support; a record must name a hole.
TEST(ActivateHole, OnlyACleanedHoleWhoseFaceMayGoOffOpens)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithHole(60.0, 30.0, 5.0), 5.0, nullptr, true);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopFaceContour* hole = nullptr;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge && !hole; edge = edge->GetNext())
    hole = manager.GetHoleContourContaining(edge, 1);
  ASSERT_NE(hole, nullptr);
  ASSERT_EQ(Bound<VyrQelTopOperUpdateGeomSupport>(&plate.topology)->Execute(), S_OK);
  ASSERT_EQ(plate.modifier->StreamStep(VyrQelStepClusteringDone), S_OK);
  const std::uint32_t records = manager.GetOperatorManager()->GetRecordCount();

  VyrHandle<VyrQelTopOperActivateHole> activate = Bound<VyrQelTopOperActivateHole>(&plate.topology);
  activate->SetHole(nullptr, 0);
  EXPECT_EQ(activate->Check(), E_FAIL);
  activate->SetHole(hole, 0);
  EXPECT_EQ(activate->Check(), E_FAIL);  // never cleaned
  EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), records);

  // Before the topology is defined the hole is not cleaned either; once the faces are clustered it
  // may be.
  VyrHandle<VyrQelTopOperInactivateHole> clean = Bound<VyrQelTopOperInactivateHole>(&plate.topology);
  manager.SetStep(VyrQelStepInitialized);
  clean->SetOperands(hole, 0);
  EXPECT_EQ(clean->Check(), E_FAIL);
  manager.SetStep(VyrQelStepClusteringDone);
  clean->SetOperands(hole, 0);
  EXPECT_EQ(clean->Check(), S_OK);

  // Cleaned: once the faces are clustered, the filling face has no domain of its own while the
  // hole's edges are off, so it may not go off and the hole stays closed.
  ASSERT_EQ(plate.modifier->InactivateHole(hole), S_OK);
  ASSERT_TRUE(hole->HasStatus(VyrQelTopFaceContourStatus::HoleCleaned));
  VyrQelTopFace* filling = hole->GetFace();
  ASSERT_NE(filling, nullptr);
  ASSERT_TRUE(filling->IsActive());
  const std::uint32_t cleaned = manager.GetOperatorManager()->GetRecordCount();
  activate->SetHole(hole, 0);
  EXPECT_EQ(activate->Execute(), E_FAIL);
  EXPECT_TRUE(hole->HasStatus(VyrQelTopFaceContourStatus::HoleCleaned));

  // While the topology is defined it may; but with neither a tessellation of its own nor a place
  // sewn on the support it cannot go off: the hole is marked open before the face fails.
  manager.SetStep(VyrQelStepTopologyDefinition);
  ASSERT_EQ(filling->GetTessFace(), nullptr);
  ASSERT_TRUE(filling->HasStatus(VyrQelTopFaceStatus::SewnOnTessSupport));
  filling->SetNotFlag(VyrQelTopFaceStatus::SewnOnTessSupport);
  activate->SetHole(hole, 0);
  EXPECT_EQ(activate->Check(), S_OK);
  EXPECT_EQ(activate->Execute(), E_FAIL);
  EXPECT_FALSE(hole->HasStatus(VyrQelTopFaceContourStatus::HoleCleaned));
  EXPECT_TRUE(filling->IsActive());
  EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), cleaned);
  filling->SetFlag(VyrQelTopFaceStatus::SewnOnTessSupport);

  // A record that names the hole's face instead of the hole is refused.
  VyrQelTopOperatorManager* store = manager.GetOperatorManager();
  VyrHandle<VyrEQelTopologyStream> replay;
  replay.Attach(new VyrEQelTopologyStream());
  replay->PrepareStreamedObjects(store->GetMaxStreamNumber());
  replay->SetNumberOfStreamedObjects(store->GetMaxStreamNumber());
  for (VyrQelTopologicalObject* object : {static_cast<VyrQelTopologicalObject*>(filling),
                                          static_cast<VyrQelTopologicalObject*>(hole)})
    replay->SetStreamedObject(object->GetTag(), object);
  store->SetReplayTable(replay.Get());
  for (const VyrQelTopologicalObject* named : {static_cast<VyrQelTopologicalObject*>(filling),
                                               static_cast<VyrQelTopologicalObject*>(hole)})
  {
    VyrMarshal writer(VyrMarshalMode::Write);
    writer.WriteUInt32(named->GetTag());
    writer.WriteInt32(0);  // undo flag
    VyrMarshal reader(VyrMarshalMode::Read);
    ASSERT_EQ(reader.OpenMemoryBuffer(writer.GetData()), S_OK);
    VyrHandle<VyrQelTopOperActivateHole> replayed;
    replayed.Attach(new VyrQelTopOperActivateHole());
    EXPECT_EQ(replayed->InitFromStream(&plate.topology, &reader), named == static_cast<VyrQelTopologicalObject*>(hole) ? S_OK : E_FAIL);
  }
  store->SetReplayTable(nullptr);
}

namespace
{
// Lets the manager find `partition` as the studio partition of the object tagged `tag`.
void FindPartitionByTag(VyrQelTopManager& manager, unsigned tag, VyrIQelStPartition* partition)
{
  auto* partitions = new VyrTestPartitionsByTag();
  partitions->partitions[tag] = partition;
  manager.SetPartitionManager(partitions);
  partitions->Release();
}

// The plate with a domain on its face: that domain and the first edge, which it holds.
void FirstEdgeOfThePlateDomain(VyrLoadedTopology& plate, VyrQelTopDomain*& domain, VyrQelTopEdge*& edge)
{
  ASSERT_EQ(plate.loaded, S_OK);
  plate.DomainsOnFaces();
  VyrQelTopManager& manager = *plate.Manager();
  domain = manager.GetFirstDomain();
  ASSERT_NE(domain, nullptr);
  edge = manager.GetFirstEdge();
  ASSERT_NE(edge, nullptr);
  ASSERT_TRUE(edge->GetFirstUse() && edge->GetFirstUse()->GetDomain() == domain);
}
}  // namespace

// While the simplification runs, a meshed domain keeps its edges: no end of an edge of it may move,
// until the domain's mesh is emptied; before the simplification the mesh does not matter.
TEST(CollapseEdge, WhileSimplifyingTheEndsOfAnEdgeOfAMeshedDomainDoNotMerge)
{
  VyrLoadedTopology plate(VyrTestBodies::Plate());
  VyrQelTopDomain* domain = nullptr;
  VyrQelTopEdge* edge = nullptr;
  ASSERT_NO_FATAL_FAILURE(FirstEdgeOfThePlateDomain(plate, domain, edge));
  VyrQelTopManager& manager = *plate.Manager();

  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = studio.AddFacePartition(domain->GetTag());
  ASSERT_NE(partition, nullptr);
  FindPartitionByTag(manager, domain->GetTag(), partition);

  const struct
  {
    VyrQelSurfaceMeshStep step;
    VyrQelStMeshState mesh;
    bool mergeable;
  } cases[] = {
      {VyrQelStepSimplificationRunning, VyrQelStMeshMeshed, false},
      {VyrQelStepSimplificationRunning, VyrQelStMeshEmpty, true},
      {VyrQelStepTopologyComputed, VyrQelStMeshMeshed, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(c.step) << ", mesh state " << c.mesh);
    manager.SetStep(c.step);
    partition->SetMeshState(c.mesh);
    EXPECT_EQ(VyrQelTopOperCollapseEdge::IsMergeable(edge, 0, 0, 0) != VyrQelTopOperCollapseEdge::NotDecided,
              c.mergeable);
  }
  manager.SetPartitionManager(nullptr);
  ExpectTopologySound(manager);
}

// A vertex inside a wire comes back only when the wire may be split: while the simplification runs,
// or whenever the full check is asked for, a wire along a meshed domain keeps the vertex inside it
// until the mesh is emptied.
TEST(ActivateVertex, AVertexInsideAWireAlongAMeshedDomainStaysInactive)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopVertex* corner = VertexAt(manager, 0.0, 0.0);
  ASSERT_NE(corner, nullptr);
  VyrQelTopEdgeWire* wire = nullptr;
  ASSERT_EQ(plate.modifier->InactivateVertex(corner, wire, 1, nullptr), S_OK);
  ASSERT_NE(wire, nullptr);
  ASSERT_EQ(corner->GetCurrentEdgeWire(), wire);
  VyrQelTopEdgeUse* use = wire->GetFirstUse();
  VyrQelTopDomain* domain = use && use->GetContour() ? use->GetContour()->GetDomain() : nullptr;
  ASSERT_NE(domain, nullptr);
  ASSERT_TRUE(domain->IsActive());

  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = studio.AddFacePartition(domain->GetTag());
  ASSERT_NE(partition, nullptr);
  FindPartitionByTag(manager, domain->GetTag(), partition);

  const struct
  {
    VyrQelSurfaceMeshStep step;
    int fullCheck;
    VyrQelStMeshState mesh;
    bool activable;
  } cases[] = {
      {VyrQelStepSimplificationRunning, 0, VyrQelStMeshMeshed, false},
      {VyrQelStepSimplificationRunning, 0, VyrQelStMeshEmpty, true},
      {VyrQelStepClusteringDone, 0, VyrQelStMeshMeshed, true},
      {VyrQelStepClusteringDone, 1, VyrQelStMeshMeshed, false},
      {VyrQelStepClusteringDone, 1, VyrQelStMeshEmpty, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(c.step) << ", full check " << c.fullCheck
                                    << ", mesh state " << c.mesh);
    manager.SetStep(c.step);
    partition->SetMeshState(c.mesh);
    EXPECT_EQ(VyrQelTopOperActivateVertex::IsTopologicallyActivable(corner, c.fullCheck, 1), c.activable);
  }
  manager.SetPartitionManager(nullptr);
  ExpectTopologySound(manager);
}

// Until the simplification is done, a domain with a mesh specification of its own keeps the ends
// of its edges where they are; afterwards the specification does not hold them.
TEST(CollapseEdge, UntilTheSimplificationIsDoneTheEndsOfAnEdgeOfASpecifiedDomainDoNotMerge)
{
  VyrLoadedTopology plate(VyrTestBodies::Plate());
  VyrQelTopDomain* domain = nullptr;
  VyrQelTopEdge* edge = nullptr;
  ASSERT_NO_FATAL_FAILURE(FirstEdgeOfThePlateDomain(plate, domain, edge));
  VyrQelTopManager& manager = *plate.Manager();

  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = studio.AddFacePartition(domain->GetTag());
  ASSERT_NE(partition, nullptr);
  FindPartitionByTag(manager, domain->GetTag(), partition);
  manager.SetStep(VyrQelStepClusteringDone);
  EXPECT_NE(VyrQelTopOperCollapseEdge::IsMergeable(edge, 0, 0, 0), VyrQelTopOperCollapseEdge::NotDecided);

  VyrIQelStSpec* spec = VyrTestActiveSpecOn(studio.studio, partition, "VyrQelStudioBeadSpecObj");
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(VyrQelTopOperCollapseEdge::IsMergeable(edge, 0, 0, 0), VyrQelTopOperCollapseEdge::NotDecided);
  manager.SetStep(VyrQelStepSimplificationComputed);
  EXPECT_NE(VyrQelTopOperCollapseEdge::IsMergeable(edge, 0, 0, 0), VyrQelTopOperCollapseEdge::NotDecided);
  manager.SetPartitionManager(nullptr);
  spec->Release();
}

// A wire with a mesh specification of its own keeps its inner vertex under the full check; a
// capture lets the wire be split.
TEST(ActivateVertex, AWireWithItsOwnSpecificationIsSplitOnlyForACapture)
{
  const struct
  {
    const char* lateType;
    bool activable;
  } cases[] = {
      {"VyrQelStudioBoundaryLayerSpecObj", false},
      {"VyrQelStudioCaptureSpec", true},
      {"VyrQelStudioCaptureSpecObj", true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.lateType);
    VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
    ASSERT_EQ(plate.built, S_OK);
    VyrQelTopManager& manager = plate.Manager();
    VyrQelTopVertex* corner = VertexAt(manager, 0.0, 0.0);
    ASSERT_NE(corner, nullptr);
    VyrQelTopEdgeWire* wire = nullptr;
    ASSERT_EQ(plate.modifier->InactivateVertex(corner, wire, 1, nullptr), S_OK);
    ASSERT_NE(wire, nullptr);

    VyrTestStudio studio;
    VyrQelExtIStPartition1D* partition = studio.AddLinePartition(wire->GetTag());
    ASSERT_NE(partition, nullptr);
    FindPartitionByTag(manager, wire->GetTag(), partition);
    manager.SetStep(VyrQelStepClusteringDone);
    EXPECT_TRUE(VyrQelTopOperActivateVertex::IsTopologicallyActivable(corner, 1, 1));
    VyrIQelStSpec* spec = VyrTestActiveSpecOn(studio.studio, partition, c.lateType);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(VyrQelTopOperActivateVertex::IsTopologicallyActivable(corner, 1, 1), c.activable);
    // Without the full check, and outside the simplification, the specification is not asked.
    EXPECT_TRUE(VyrQelTopOperActivateVertex::IsTopologicallyActivable(corner, 0, 1));
    manager.SetPartitionManager(nullptr);
    spec->Release();
  }
}
