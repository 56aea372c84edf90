// The grid of vertices by their current coordinates.
#include "VyrQelTopManager.h"

#include "VyrMathBox.h"
#include "VyrQelGrid.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"

namespace
{
constexpr double kCellInflation = 1.1;  // of the size asked for
constexpr int kMaxCells = 125000;

// The degenerate box of the vertex's current coordinates, in single precision.
void PointBox(const VyrQelTopVertex& vertex, float box[6])
{
  // Both corners are the same point: coordinates (1, 2, 3) give the box 1, 2, 3, 1, 2, 3.
  double xyz[3];
  vertex.GetCurrentCoor(xyz);
  for (int i = 0; i < 3; ++i)
    box[i] = box[3 + i] = static_cast<float>(xyz[i]);
}
}  // namespace

// The new grid stays owned by the manager and starts without vertices. Those already in the chain
// are entered through InsertOrRemoveTopObjectsInGrid; vertices created later enter through
// AdoptVertex.
VyrQelGrid* VyrQelTopManager::CreateGrid(double size)
{
  if (!_TessSupport)
    return nullptr;
  if (_Grid)
  {
    VYR_QEL_LOG_ERROR("\"Grid already lock: grid must be deleted before create a new one\"", E_FAIL);
    return nullptr;
  }
  if (size <= 0.0)
    return nullptr;
  // A size of 10 gives cells of about 11, and a support reaching from 0 to 100 on an axis then
  // gives a grid from about -11 to 111, one cell of margin on each side.
  const double cell = kCellInflation * size;
  const VyrMathBox supportBox = _TessSupport->Get3DBoundingBox(0);
  if (supportBox.IsEmpty())
    return nullptr;
  double box[6];
  for (int i = 0; i < 3; ++i)
  {
    box[i] = supportBox.GetLow()[i] - cell;
    box[3 + i] = supportBox.GetHigh()[i] + cell;
  }
  // Cubic cells of the inflated size; the grid itself keeps their number within its bound.
  double sizes[3] = {cell, cell, cell};
  _Grid = std::make_unique<VyrQelGrid>(box, sizes, kMaxCells);
  return _Grid.get();
}

void VyrQelTopManager::ReleaseGrid() { _Grid.reset(); }

void VyrQelTopManager::InsertTopObjectInGrid(const VyrQelTopologicalObject* object)
{
  if (!_Grid || !object || object->GetDimension() != VyrQelTopologicalDimension::Vertex)
    return;
  float box[6];
  PointBox(static_cast<const VyrQelTopVertex&>(*object), box);
  _Grid->InsertObject(const_cast<VyrQelTopologicalObject*>(object), box);
}

void VyrQelTopManager::RemoveTopObjectFromGrid(const VyrQelTopologicalObject* object)
{
  if (!_Grid || !object || object->GetDimension() != VyrQelTopologicalDimension::Vertex)
    return;
  float box[6];
  // The box is computed from the coordinates of the moment. A vertex that moves must be removed
  // before the move and inserted again after it, or this box differs from the one it was entered
  // with.
  PointBox(static_cast<const VyrQelTopVertex&>(*object), box);
  _Grid->RemoveObject(const_cast<VyrQelTopologicalObject*>(object), box);
}

void VyrQelTopManager::InsertOrRemoveTopObjectsInGrid(VyrQelTopologicalDimension dimension, unsigned char insert)
{
  if (!_Grid || dimension != VyrQelTopologicalDimension::Vertex)
    return;
  // Only the value 1 inserts; any other value, not just 0, removes.
  for (const VyrQelTopologicalObject* vertex = _FirstVertex; vertex; vertex = vertex->GetNext())
    if (insert == 1)
      InsertTopObjectInGrid(vertex);
    else
      RemoveTopObjectFromGrid(vertex);
}
