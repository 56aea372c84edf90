/*
 * Switches a list of faces to inactive through the modifier and then brings the edges and vertices
 * around them into line. The faces go first, with each edge on their boundary recomputing its
 * state, and the touched edges and vertices are streamed in a second pass.
 */
#include "VyrQelTopFeatureFaceRemoval.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrTyped.h"

#include <memory>

void VyrQelTopInactivateFeatureFaces(VyrQelTopModifier* modifier, const VyrQelListOfTopologicalObject& faces,
                                     int extraFlag)
{
  VyrQelListOfTopologicalObject boundary(1);
  std::unique_ptr<VyrQelTopBoundaryIterator> iterator;
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
  {
    modifier->StreamTopologicalFlag(face, -static_cast<int>(VyrQelTopStatus::Active), 0);
    if (extraFlag)
      modifier->StreamTopologicalFlag(face, extraFlag, 0);
    if (!iterator)
      iterator.reset(face->CreateTopBoundaryIterator(0));
    else
      iterator->SetTopObject(face, 0);
    if (!iterator)
      continue;
    while (VyrQelTopologicalObject* next = iterator->Next(nullptr, nullptr))
    {
      auto* edge = static_cast<VyrQelTopEdge*>(next);
      edge->SetTopologicalState();
      boundary.Append(edge);
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (start && end)
      {
        boundary.Append(start);
        boundary.Append(end);
      }
    }
  }
  // Statuses are read only after the last face is done: an edge between two listed faces
  // recomputes its state once per face, and the value after the second one is what has to be
  // streamed.
  for (VyrQelTopologicalObject* object : boundary)
    modifier->StreamTopologicalFlag(object, object->GetStatus(), 1);
}
