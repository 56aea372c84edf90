// The vertices where a capture's explicit boundary was laid only in part, after its groups.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrQelExternalFacesCaptureTools.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopExternalCurveExplicitation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWireData.h"
#include "VyrQelTraceServices.h"
#include "VyrTestBodies.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace
{
VyrQelTopVertex* ActiveVertexAt(VyrQelTopManager& manager, double x, double y)
{
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    if (vertex->IsActive() && std::hypot(xyz[0] - x, xyz[1] - y) < 1e-3)
      return vertex;
  }
  return nullptr;
}

// A curve of another body from (0, 0, 0) to (50, 0, z), over the first half of the plate's side
// y = 0, laid as a capture lays the boundary of its group and made explicit. The path is the
// caller's to release.
::testing::AssertionResult LayHalfSide(VyrTestBuiltTopology& plate, double z, VyrBody_var& outside,
                                       VyrQelPath*& path)
{
  outside = VyrBodyBuilder::Polyline({{0.0, 0.0, 0.0}, {50.0, 0.0, z}});
  VyrCell* cell = outside->GetCell(1, 1);
  if (!cell || FAILED(VyrQelPathFactory::BuildFromObject(outside.operator->(), path)))
    return ::testing::AssertionFailure() << "no curve";
  VyrQelTopConstructData construct;
  VyrQelTopWireData wire;
  VyrQelListOfTopologicalObject created;
  auto* side = static_cast<VyrEdge*>(cell);
  if (plate.algorithms.CreateExternalEdges(-1, 0, 0, side, path, 10.0, 1, construct, wire, created) != S_OK ||
      created.Size() < 1)
    return ::testing::AssertionFailure() << "no external edge";
  VyrQelTopExternalCurveExplicitation explicitation(&plate.Manager(), 1);
  if (explicitation.ExplicitExternalEdges(nullptr) != S_OK)
    return ::testing::AssertionFailure() << "not explicited";
  return ::testing::AssertionSuccess();
}
}  // namespace

// A boundary laid along half a side of the plate ends at a vertex of degree 2 with one constrained
// edge, the case the repair looks at; what it reads of the vertex's CAD cell and path it only borrows.
TEST(ExternalFacesPartialProjection, TheRepairLeavesTheReferencesOfTheExternalVertexAlone)
{
  VyrTestBuiltTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();

  // A curve of another body along the first half of the side y = 0.
  VyrBody_var outside;
  VyrQelPath* path = nullptr;
  ASSERT_TRUE(LayHalfSide(plate, 0.0, outside, path));

  VyrQelTopVertex* middle = ActiveVertexAt(manager, 50.0, 0.0);
  ASSERT_NE(middle, nullptr);
  EXPECT_TRUE(middle->HasStatus(VyrQelTopVertexStatus::FromSpecExternal));
  EXPECT_EQ(middle->GetDegree(0), 2);
  VyrQelListOfTopologicalObject constrained;
  middle->GetConnected(VyrQelTopologicalDimension::Edge, constrained, 0x13, 0);
  constrained.RemoveDuplicate();
  ASSERT_EQ(constrained.Size(), 1);

  const std::uint32_t before = path->AddRef() - 1;
  path->Release();
  VyrQelListOfTopologicalObject vertices;
  vertices.Append(middle);
  VyrQelExternalFacesCaptureTools::RepairPartialProjections(&manager, plate.modifier, 0.1, vertices);
  const std::uint32_t after = path->AddRef() - 1;
  path->Release();
  EXPECT_EQ(after, before);
  // Its end lies on its CAD vertex: the boundary edge keeps its constraint.
  EXPECT_TRUE(constrained.GetAt(0)->HasStatus(VyrQelTopStatus::Constraint));
  path->Release();
}

// The same boundary from a curve that ends 0.5 above the plate: its end vertex is laid on the side
// at (50, 0, 0), farther from its CAD vertex than twice the tolerance of 0.1, so the boundary edge
// there was only partly projected and loses its constraint, with the trace that says where.
TEST(ExternalFacesPartialProjection, ABoundaryEndFarFromItsCadVertexLosesItsConstraint)
{
  VyrTestBuiltTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  VyrBody_var outside;
  VyrQelPath* path = nullptr;
  ASSERT_TRUE(LayHalfSide(plate, 0.5, outside, path));

  VyrQelTopVertex* middle = ActiveVertexAt(manager, 50.0, 0.0);
  ASSERT_NE(middle, nullptr);
  ASSERT_TRUE(middle->HasStatus(VyrQelTopVertexStatus::FromSpecExternal));
  ASSERT_EQ(middle->GetDegree(0), 2);
  VyrQelListOfTopologicalObject constrained;
  middle->GetConnected(VyrQelTopologicalDimension::Edge, constrained, 0x13, 0);
  constrained.RemoveDuplicate();
  ASSERT_EQ(constrained.Size(), 1);
  VyrQelTopologicalObject* edge = constrained.GetAt(0);

  VyrQelListOfTopologicalObject vertices;
  vertices.Append(middle);
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  VyrQelExternalFacesCaptureTools::RepairPartialProjections(&manager, plate.modifier, 0.1, vertices);
  const std::string trace = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  EXPECT_FALSE(edge->HasStatus(VyrQelTopStatus::Constraint));
  const std::string expected = "VyrQelTopExternalFacesCapture::Execute: Projection partielle au vertex = " +
                               std::to_string(middle->GetTag()) +
                               " de l'edge = " + std::to_string(edge->GetTag()) + "\n";
  EXPECT_NE(trace.find(expected), std::string::npos) << trace;
  path->Release();
}
