// Operator 010 gives the hole faces of the hole contours a tessellation of their own and brings the
// support up to date.
#include "LoadedTopology.h"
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
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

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
