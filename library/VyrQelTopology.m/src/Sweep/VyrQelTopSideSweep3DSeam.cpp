// The seam of an annular sweep side: a wire of the side's own edges that leaves a vertex of the
// shorter loop across both loop edges there and runs as straight as it can to the other loop.
#include "VyrMathConstants.h"
#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSideSweep3D.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr int kWireCapacity = 5;
// Largest |cos| between the seam and a loop edge: at least 81 degrees apart.
const double kAcrossLoop = std::cos(0.45 * VyrPI);

// The unit tangent of an edge at one of its vertices, as the edge runs.
bool TangentAt(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, VyrMathVector& tangent)
{
  return SUCCEEDED(edge->GetTangent(vertex, tangent.Data(), 1));
}

VyrQelTopVertex* OtherVertex(VyrQelTopEdge* edge, VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return start == vertex ? end : start;
}
}  // namespace

VyrQelTopWire* VyrQelTopSideSweep3D::CreateWireBetweenSidesTwoLoops()
{
  if (_NumLoops != 2 || FAILED(Build1DSidesTwoLoops()) || !_Sides1D[0] || !_Sides1D[1])
    return nullptr;
  const bool firstIsShorter = _Sides1D[0]->GetNbEdge() <= _Sides1D[1]->GetNbEdge();
  const VyrQelTopWire& shorter = *_Sides1D[firstIsShorter ? 0 : 1];
  const VyrQelTopWire& longer = *_Sides1D[firstIsShorter ? 1 : 0];
  VyrQelListOfTopologicalObject from(1);
  VyrQelListOfTopologicalObject to(1);
  if (FAILED(shorter.GetAllVertices(from, 0)) || FAILED(longer.GetAllVertices(to, 0)) || from.Size() == 0 ||
      to.Size() == 0)
    return nullptr;
  VyrQelTopManager* manager = static_cast<VyrQelTopVertex*>(to.GetAt(0))->GetTopManager();
  if (!manager)
    return nullptr;

  // Marked: the vertices where a seam arrives and the edges of the loop it leaves.
  manager->SetKeyReserved(VyrQelTopologicalDimension::Vertex);
  manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  for (VyrQelTopologicalObject* vertex : to)
    vertex->SetCurrentKey();
  for (VyrQelTopologicalObject* edge : shorter.GetEdges())
    edge->SetCurrentKey();
  VyrQelTopWire* seam = nullptr;
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(from))
  {
    VyrQelTopEdge* loop[2] = {nullptr, nullptr};
    int found = 0;
    for (int i = 0; i < vertex->GetNumberOfChildren() && found < 2; ++i)
      if (VyrQelTopEdge* edge = vertex->GetChildrenAt(i); edge && edge->HasCurrentKey())
        loop[found++] = edge;
    if (found == 2 && (seam = CreateWireBetweenSidesTwoLoops(vertex, loop[0], loop[1], kAcrossLoop)))
      break;
  }
  manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
  manager->SetKeyReleased(VyrQelTopologicalDimension::Vertex);
  return seam;
}

VyrQelTopWire* VyrQelTopSideSweep3D::CreateWireBetweenSidesTwoLoops(VyrQelTopVertex* vertex,
                                                                    VyrQelTopEdge* first,
                                                                    VyrQelTopEdge* second, double tolerance)
{
  VyrMathVector along1;
  VyrMathVector along2;
  if (!TangentAt(first, vertex, along1) || !TangentAt(second, vertex, along2))
    return nullptr;
  // The side's own edge at the vertex most nearly square to both loop edges.
  VyrQelTopEdge* leaving = nullptr;
  double best = tolerance;
  for (int i = 0; i < vertex->GetNumberOfChildren(); ++i)
  {
    VyrQelTopEdge* edge = vertex->GetChildrenAt(i);
    if (!edge || edge->HasCurrentKey() || !IsInSide(edge))
      continue;
    VyrMathVector tangent;
    if (!TangentAt(edge, vertex, tangent))
      return nullptr;
    const double across = std::max(std::fabs(tangent * along1), std::fabs(tangent * along2));
    if (across <= tolerance && (!leaving || across < best))
    {
      best = across;
      leaving = edge;
    }
  }
  if (!leaving)
    return nullptr;

  auto wire = std::make_unique<VyrQelTopWire>(leaving, kWireCapacity, 1);
  VyrQelTopVertex* current = OtherVertex(leaving, vertex);
  // An edge met again, or more steps than the side has edges, means the walk circles.
  const int steps = GetNumberEdges();
  VyrQelTopEdge* previous = leaving;
  for (int step = 0; current && !current->HasCurrentKey(); ++step)
  {
    if (step >= steps)
      return nullptr;
    VyrQelTopEdge* next = GetNextShallowEdge(current, previous, tolerance);
    if (!next || wire->IsIn(next) >= 0 || wire->AddEdge(next, 0) != VyrQelTopWire::Added)
      return nullptr;
    current = OtherVertex(next, current);
    previous = next;
  }
  return current ? wire.release() : nullptr;
}

VyrQelTopEdge* VyrQelTopSideSweep3D::GetNextShallowEdge(VyrQelTopVertex* vertex, VyrQelTopEdge* previous,
                                                        double tolerance)
{
  VyrMathVector incoming;
  if (!vertex || !previous || !TangentAt(previous, vertex, incoming))
    return nullptr;
  VyrQelTopEdge* straightest = nullptr;
  double best = tolerance;
  for (int i = 0; i < vertex->GetNumberOfChildren(); ++i)
  {
    VyrQelTopEdge* edge = vertex->GetChildrenAt(i);
    if (!edge || edge == previous || !IsInSide(edge))
      continue;
    VyrMathVector tangent;
    if (!TangentAt(edge, vertex, tangent))
      continue;
    const double along = std::fabs(tangent * incoming);
    if (along >= best && (!straightest || along > best))
    {
      best = along;
      straightest = edge;
    }
  }
  return straightest;
}
