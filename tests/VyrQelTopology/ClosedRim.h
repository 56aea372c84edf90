// A plate 60 × 30 with a round hole of radius 5 at its centre, whose rim is one closed edge: the
// circle is read in two halves, and one of the two vertices between them goes.
#pragma once

#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"

#include <cmath>

struct VyrTestClosedRim
{
  VyrTestClosedRim()
  {
    if (FAILED(plate.built))
      return;
    VyrQelTopManager& manager = plate.Manager();
    VyrQelTopVertex* joint = nullptr;
    for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex && !joint; vertex = vertex->GetNext())
    {
      double xyz[3];
      vertex->GetCurrentCoor(xyz);
      if (vertex->IsActive() && std::hypot(xyz[0] - 30.0, xyz[1] - 15.0) < 5.0 + 1e-6)
        joint = vertex;
    }
    VyrQelTopEdgeWire* merged = nullptr;
    if (!joint || FAILED(plate.modifier->InactivateVertex(joint, merged, 1, nullptr)))
      return;
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge && !rim; edge = edge->GetNext())
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (edge->IsActive() && start && start == end)
        rim = edge;
    }
  }

  VyrTestBuiltTopology plate{VyrBodyBuilder::RectangleWithHole(60.0, 30.0, 5.0), 2.5};
  VyrQelTopEdge* rim = nullptr;  // the closed edge, null when the plate could not be made so
};
