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
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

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
  VyrBody_var outside = VyrBodyBuilder::Polyline({{0.0, 0.0, 0.0}, {50.0, 0.0, 0.0}});
  VyrCell* cell = outside->GetCell(1, 1);
  ASSERT_NE(cell, nullptr);
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), path), S_OK);
  // Laid as a capture lays the boundary of its group, then made explicit.
  VyrQelTopConstructData construct;
  VyrQelTopWireData wire;
  VyrQelListOfTopologicalObject created;
  auto* side = static_cast<VyrEdge*>(cell);
  ASSERT_EQ(plate.algorithms.CreateExternalEdges(-1, 0, 0, side, path, 10.0, 1, construct, wire, created),
            S_OK);
  ASSERT_GE(created.Size(), 1);
  VyrQelTopExternalCurveExplicitation explicitation(&manager, 1);
  ASSERT_EQ(explicitation.ExplicitExternalEdges(nullptr), S_OK);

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
