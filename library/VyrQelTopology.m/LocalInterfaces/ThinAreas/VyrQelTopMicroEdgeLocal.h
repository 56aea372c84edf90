// Helpers shared by the sources of the micro-edge operator: the bits of a configuration, angles in
// degrees, the edges that a vertex's degree counts, and whether a vertex may go.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopVertex.h"

#include <cstdint>
#include <numbers>

namespace VyrQelTopMicroEdgeLocal
{
constexpr std::uint32_t kFirstVertex = 0x1;
constexpr std::uint32_t kSecondVertex = 0x2;
constexpr std::uint32_t kEdgeItself = 0x4;
constexpr std::uint32_t kLinkedEdge = 0x8;
constexpr std::uint32_t kShiftAtFirst = 0x10;
constexpr std::uint32_t kShiftAtSecond = 0x20;

inline double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

inline double FaceAngleDegrees(VyrQelTopEdge* edge)
{
  const double angle = edge->GetAngleBetweenFaces();
  return angle > 0.0 ? Degrees(angle) : angle;
}

// The current (active and external) edges at vertex, each once: the edges its degree counts. The
// pieces of a cut edge and the edges merged into a wire stay connected to the vertex, inactive;
// counted, they would make a vertex of degree 2 look like a junction.
inline void EdgesAt(VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& edges)
{
  edges.RemoveAll();
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges,
                       Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External), 0);
  edges.RemoveDuplicate();
}

inline VyrQelTopEdge* EdgeAt(VyrQelListOfTopologicalObject& edges, int i)
{
  return static_cast<VyrQelTopEdge*>(edges.GetAt(i));
}

inline bool VertexInactivable(VyrQelTopVertex* vertex)
{
  return VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 1, 1);
}
}  // namespace VyrQelTopMicroEdgeLocal
