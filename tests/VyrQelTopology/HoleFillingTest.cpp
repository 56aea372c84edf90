// Operator 010 gives the hole faces of the hole contours a tessellation of their own and brings the
// support up to date.
#include "BuiltTopology.h"
#include "LoadedTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrEQelTopologyStream.h"
#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "TopologyFixture.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopOperFillHole.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopOperCreateHoleContours.h"
#include "VyrQelTopOperUpdateGeomSupport.h"
#include "VyrQelTopOperatorLoad.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTestDevLog.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

template <class Operator>
VyrHandle<Operator> Bound(VyrTestTopologyOf& topology)
{
  VyrHandle<Operator> oper;
  oper.Attach(new Operator());
  oper->SetTopology(&topology.topology);
  return oper;
}

// The load and the hole contours, on a support still open to repairs.
::testing::AssertionResult LoadedWithHoles(VyrTestTopologyOf& topology)
{
  if (topology.initialized != S_OK)
    return ::testing::AssertionFailure() << "no manager";
  if (Bound<VyrQelTopOperatorLoad>(topology)->Execute() != S_OK)
    return ::testing::AssertionFailure() << "load failed";
  if (!topology.manager->GetMeshSpecs())
    return ::testing::AssertionFailure() << "no global specifications";
  topology.manager->GetMeshSpecs()->LoadParameters();
  VyrHandle<VyrQelTopOperCreateHoleContours> holes = Bound<VyrQelTopOperCreateHoleContours>(topology);
  holes->ResetOperator();
  if (holes->Execute() != S_OK)
    return ::testing::AssertionFailure() << "hole contours failed";
  return ::testing::AssertionSuccess();
}

std::vector<VyrQelTopFace*> HoleFaces(const VyrQelTopManager& manager)
{
  std::vector<VyrQelTopFace*> faces;
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = face->GetNext())
    if (face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole) || face->HasStatus(VyrQelTopFaceStatus::CreatedInHole))
      faces.push_back(face);
  return faces;
}
}  // namespace

TEST(HoleFilling, EachHoleGetsATessFaceOfTheHolesArea)
{
  // The plate's hole of radius 10, and the far end of the tube of radius 10 (its near end is the
  // tube's outer boundary).
  const std::pair<const char*, VyrBody_var (*)()> bodies[] = {
      {"plate with hole", VyrTestBodies::PlateWithHole},
      {"tube", VyrTestBodies::Tube},
  };
  for (const auto& [name, build] : bodies)
  {
    SCOPED_TRACE(name);
    VyrTestTopologyOf topology(build(), 0.05, 5.0, /*updateEdges=*/false);
    ASSERT_TRUE(LoadedWithHoles(topology));
    std::vector<VyrQelTopFace*> holes = HoleFaces(*topology.manager);
    ASSERT_EQ(holes.size(), 1u);
    VyrQelTopFace* hole = holes[0];

    ASSERT_EQ(Bound<VyrQelTopOperUpdateGeomSupport>(topology)->Execute(), S_OK);
    ExpectTopologySound(*topology.manager);
    EXPECT_EQ(topology.support->GetBuildState(), VyrQelTessBuildState::Finished);
    // The hole stays open for meshing: its face is inactive, with a tessellation of its own.
    EXPECT_FALSE(hole->IsActive());
    ASSERT_NE(hole->GetTessFace(), nullptr);
    EXPECT_FALSE(hole->HasStatus(VyrQelTopFaceStatus::SewnOnTessSupport));
    EXPECT_NEAR(hole->GetArea(), 100.0 * kPi, 0.02 * 100.0 * kPi);
    // The vertices were bound to the updated support and the rim keeps its length.
    for (VyrQelTopVertex* vertex = topology.manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
      EXPECT_NE(vertex->GetPointOnSupport()->GetTessTriangle(), nullptr);
    EXPECT_NEAR(hole->GetFirstContour()->GetLengthOnTess(), 20.0 * kPi, 0.5);
  }
}

TEST(HoleFilling, WithoutHolesOnlyTheSupportIsUpdated)
{
  VyrTestTopologyOf topology(VyrTestBodies::Plate(), 0.05, 5.0, /*updateEdges=*/false);
  ASSERT_TRUE(LoadedWithHoles(topology));
  const int faces = topology.manager->GetNumberOfFace();
  ASSERT_EQ(Bound<VyrQelTopOperUpdateGeomSupport>(topology)->Execute(), S_OK);
  EXPECT_EQ(topology.manager->GetNumberOfFace(), faces);
  EXPECT_EQ(topology.support->GetBuildState(), VyrQelTessBuildState::Finished);
  ExpectTopologySound(*topology.manager);
}

TEST(FaceWithHole, RefusesFacesThatDoNotBoundExactlyTwoWires)
{
  VyrLoadedTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.loaded, S_OK);
  VyrQelTopManager* manager = plate.Manager();
  VyrHandle<VyrQelTopOperFillHole> fill;
  fill.Attach(new VyrQelTopOperFillHole());
  fill->SetTopology(&plate.topology);

  // No face at all is refused by the check.
  fill->SetFaces(VyrQelListOfTopologicalObject());
  EXPECT_EQ(fill->Execute(), E_FAIL);

  // One plate bounds one wire: nothing is made and nothing recorded.
  VyrQelListOfTopologicalObject faces;
  faces.Append(manager->GetFirstFace());
  fill->SetFaces(faces);
  const int count = manager->GetNumberOfFace();
  const unsigned records = manager->GetOperatorManager()->GetRecordCount();
  EXPECT_EQ(fill->Execute(), E_FAIL);
  EXPECT_EQ(fill->GetCreatedFace(), nullptr);
  EXPECT_EQ(manager->GetNumberOfFace(), count);
  EXPECT_EQ(manager->GetOperatorManager()->GetRecordCount(), records);
  EXPECT_NE(manager->GetFirstFace()->GetTessFace(), nullptr);
  ExpectTopologySound(*manager);
}

// The operands are live faces of the topology: the check refuses an edge given as a face, and a
// record is read only when it names faces of the topology, at least one.
TEST(FaceWithHole, TheCheckAndARecordTakeOnlyFacesOfTheTopology)
{
  VyrLoadedTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.loaded, S_OK);
  VyrQelTopManager* manager = plate.Manager();
  VyrQelTopFace* face = manager->GetFirstFace();
  VyrQelTopologicalObject* edge = manager->GetFirstEdge();
  ASSERT_TRUE(face && edge);
  {
    VyrHandle<VyrQelTopOperFillHole> fill;
    fill.Attach(new VyrQelTopOperFillHole());
    fill->SetTopology(&plate.topology);
    VyrQelListOfTopologicalObject given;
    given.Append(edge);
    fill->SetFaces(given);
    const VyrTestDevLogCapture log;
    EXPECT_EQ(fill->Check(), E_FAIL);
    EXPECT_TRUE(log.Holds("an operand is not a live face")) << log.Text();
  }

  const struct
  {
    const char* name;
    std::vector<const VyrQelTopologicalObject*> named;
    const char* reason;  // null when the record is read
  } cases[] = {
      {"no face", {}, "the stream gives no face"},
      {"an edge", {edge}, "a streamed face is not a face of this topology"},
      {"the face and an edge", {face, edge}, "a streamed face is not a face of this topology"},
      {"the face", {face}, nullptr},
  };
  VyrQelTopOperatorManager* store = manager->GetOperatorManager();
  ASSERT_NE(store, nullptr);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Outside a replay of a whole stream a record carries no version: the count, then the faces.
    VyrMarshal writer(VyrMarshalMode::Write);
    writer.WriteInt32(static_cast<std::int32_t>(c.named.size()));
    for (const VyrQelTopologicalObject* object : c.named)
      writer.WriteUInt32(object->GetTag());
    VyrMarshal reader(VyrMarshalMode::Read);
    ASSERT_EQ(reader.OpenMemoryBuffer(writer.GetData()), S_OK);
    VyrHandle<VyrEQelTopologyStream> replay;
    replay.Attach(new VyrEQelTopologyStream());
    replay->PrepareStreamedObjects(store->GetMaxStreamNumber());
    replay->SetNumberOfStreamedObjects(store->GetMaxStreamNumber());
    replay->SetStreamedObject(face->GetTag(), face);
    replay->SetStreamedObject(edge->GetTag(), edge);
    store->SetReplayTable(replay.Get());
    VyrHandle<VyrQelTopOperFillHole> replayed;
    replayed.Attach(new VyrQelTopOperFillHole());
    const VyrTestDevLogCapture log;
    const HRESULT read = replayed->InitFromStream(&plate.topology, &reader);
    store->SetReplayTable(nullptr);
    EXPECT_EQ(read, c.reason ? E_FAIL : S_OK);
    if (c.reason)
      EXPECT_TRUE(log.Holds(c.reason)) << log.Text();
    else
      EXPECT_EQ(replayed->Check(), S_OK);
  }
}

// A plate of 5 by 5 squares of side 20 without its centre square: the 8 squares around that hole
// become one face with a hole. The ring between the block's border and the rim is tessellated again
// as one tess face of the block's area less the hole's, the outer contour keeps the block's border
// edges and the inner one runs round the rim on new edges. The 8 old faces keep no tess face.
TEST(FaceWithHole, AHoleAndTheFacesAroundItBecomeOneFaceWithAHole)
{
  constexpr double kSide = 20.0;
  std::vector<std::vector<std::array<double, 3>>> squares;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      if (i != 2 || j != 2)
      {
        const double x = i * kSide, y = j * kSide;
        squares.push_back({{x, y, 0}, {x + kSide, y, 0}, {x + kSide, y + kSide, 0}, {x, y + kSide, 0}});
      }
  VyrTestBuiltTopology plate(VyrBodyBuilder::PolygonSheets(squares), 5.0, nullptr, false, 0.05, 5.0,
                             /*updateEdges=*/false);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  // The faces of the block [20, 80]^2, and the edges of its border.
  const auto inBlock = [](const double* p) {
    return p[0] > kSide - 1e-6 && p[0] < 4.0 * kSide + 1e-6 && p[1] > kSide - 1e-6 && p[1] < 4.0 * kSide + 1e-6;
  };
  const auto onBlockBorder = [&](const double* p) {
    return inBlock(p) && (std::fabs(p[0] - kSide) < 1e-6 || std::fabs(p[0] - 4.0 * kSide) < 1e-6 ||
                          std::fabs(p[1] - kSide) < 1e-6 || std::fabs(p[1] - 4.0 * kSide) < 1e-6);
  };
  VyrQelListOfTopologicalObject ring;
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
  {
    VyrMathBox box;
    face->Get3DBoundingBox(box, 0.0);
    const VyrMathPoint low = box.GetLow(), high = box.GetHigh();
    const double lowXyz[3] = {low[0], low[1], 0.0}, highXyz[3] = {high[0], high[1], 0.0};
    if (inBlock(lowXyz) && inBlock(highXyz))
      ring.Append(face);
  }
  ASSERT_EQ(ring.Size(), 8);
  std::vector<VyrQelTopEdge*> border;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    double pa[3], pb[3];
    a->GetCurrentCoor(pa);
    b->GetCurrentCoor(pb);
    if (edge->IsActive() && onBlockBorder(pa) && onBlockBorder(pb) &&
        (std::fabs(pa[0] - pb[0]) < 1e-6 ? std::fabs(pa[0] - kSide) < 1e-6 || std::fabs(pa[0] - 4 * kSide) < 1e-6
                                         : std::fabs(pa[1] - kSide) < 1e-6 || std::fabs(pa[1] - 4 * kSide) < 1e-6))
      border.push_back(edge);
  }
  ASSERT_EQ(border.size(), 12u);

  VyrHandle<VyrQelTopOperFillHole> fill;
  fill.Attach(new VyrQelTopOperFillHole());
  fill->SetTopology(&plate.base.topology);
  fill->SetFaces(ring);
  ASSERT_EQ(fill->Execute(), S_OK);
  VyrQelTopFace* made = fill->GetCreatedFace();
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->GetTessFace(), nullptr);
  const double area = 9.0 * kSide * kSide - kSide * kSide;
  EXPECT_NEAR(made->GetTessFace()->GetArea(), area, 1e-6 * area);
  for (VyrQelTopologicalObject* face : ring)
    EXPECT_EQ(static_cast<VyrQelTopFace*>(face)->GetTessFace(), nullptr);

  int contours = 0;
  for (VyrQelTopologicalObject* object = made->GetFirstContour(); object; object = object->GetNext())
  {
    auto* contour = static_cast<VyrQelTopFaceContour*>(object);
    ++contours;
    double length = 0.0;
    int reused = 0;
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdge* edge = contour->GetEdgeAt(i);
      ASSERT_NE(edge, nullptr);
      length += edge->GetLengthOnTess();
      reused += std::find(border.begin(), border.end(), edge) != border.end() ? 1 : 0;
    }
    SCOPED_TRACE(length);
    if (length > 8.0 * kSide)
    {
      EXPECT_NEAR(length, 12.0 * kSide, 1e-6);
      EXPECT_EQ(reused, 12);
      EXPECT_EQ(contour->GetNumberOfComponents(), 12);
    }
    else
    {
      EXPECT_NEAR(length, 4.0 * kSide, 1e-6);
      EXPECT_EQ(reused, 0);
    }
  }
  EXPECT_EQ(contours, 2);
}

// A hole whose rim the support cannot close (the plate's tessellation switched off, so that no face
// of the support runs along the rim) is tried twice. A small hole keeps an empty tess face from the
// second try; a larger one is taken out of the topology, and its rim edges, now free, are held as
// constraints.
TEST(HoleFilling, AHoleTheSupportCannotCloseIsKeptEmptyWhenSmallElseRemoved)
{
  const struct
  {
    const char* name;
    double topologySize;  // the rim is 20π long and encloses 100π
    bool kept;
  } cases[] = {{"small against the topology size", 20.0, true}, {"large against the topology size", 1.0, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestTopologyOf topology(VyrTestBodies::PlateWithHole(), 0.05, 5.0, /*updateEdges=*/false);
    ASSERT_TRUE(LoadedWithHoles(topology));
    VyrQelTopManager& manager = *topology.manager;
    manager.GetMeshSpecs()->SetDebugTopologySize(c.topologySize);
    std::vector<VyrQelTopFace*> holes = HoleFaces(manager);
    ASSERT_EQ(holes.size(), 1u);
    VyrQelTopFace* hole = holes[0];
    VyrQelTopFaceContour* rim = hole->GetFirstContour();
    ASSERT_NE(rim, nullptr);
    std::vector<std::pair<VyrQelTopEdge*, int>> rimEdges;  // with their number of uses
    for (int i = 0; i < rim->GetNumberOfComponents(); ++i)
    {
      // The rim as a hole to be meshed over leaves it: free of constraint, as yet unchanged.
      VyrQelTopEdge* edge = rim->GetEdgeAt(i);
      edge->SetNotFlag(VyrQelTopStatus::Constraint);
      edge->SetFlag(VyrQelTopStatus::Unconstraint);
      edge->SetNotFlag(VyrQelTopStatus::Modified);
      rimEdges.emplace_back(edge, edge->GetNumberOfEdgeUse());
    }
    ASSERT_FALSE(rimEdges.empty());
    std::vector<VyrQelTopFace*> plates;
    for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = face->GetNext())
      if (face != hole)
      {
        face->ActivateTessFace(0);
        plates.push_back(face);
      }
    const int faces = manager.GetNumberOfFace();

    ASSERT_EQ(Bound<VyrQelTopOperUpdateGeomSupport>(topology)->Execute(), S_OK);
    for (VyrQelTopFace* face : plates)
      face->ActivateTessFace(1);
    ExpectTopologySound(manager);
    if (c.kept)
    {
      EXPECT_EQ(manager.GetNumberOfFace(), faces);
      ASSERT_EQ(HoleFaces(manager), std::vector<VyrQelTopFace*>{hole});
      ASSERT_NE(hole->GetTessFace(), nullptr);
      EXPECT_EQ(hole->GetTessFace()->GetNumberOfTriangles(), 0);
      for (const auto& [edge, uses] : rimEdges)
        EXPECT_EQ(edge->GetNumberOfEdgeUse(), uses);
    }
    else
    {
      EXPECT_EQ(manager.GetNumberOfFace(), faces - 1);
      EXPECT_TRUE(HoleFaces(manager).empty());
      for (const auto& [edge, uses] : rimEdges)
      {
        EXPECT_EQ(edge->GetNumberOfEdgeUse(), uses - 1);
        EXPECT_TRUE(edge->HasStatus(VyrQelTopStatus::Constraint));
        EXPECT_FALSE(edge->HasStatus(VyrQelTopStatus::Unconstraint));
        EXPECT_TRUE(edge->HasStatus(VyrQelTopStatus::Modified));
      }
    }
  }
}
