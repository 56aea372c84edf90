// What the cells ask of their body: the kernel's maps of the body's shapes. Private.
#pragma once

#include "VyrBoundaryIterator.h"
#include "VyrListPtrVyrCell.h"

#include <vector>

class VyrBody;
class VyrCell;
class TopoDS_Shape;
class VyrMathBox;

struct VyrBodyAccess
{
  static std::vector<VyrBoundaryIterator::Item> Boundary(const VyrBody& body, const VyrCell& cell);
  static void BorderCells(const VyrBody& body, const VyrCell& cell, int dimension, VyrListPtrVyrCell& cells);
  static void IncidentCells(const VyrBody& body, const VyrCell& cell, int dimension,
                            VyrListPtrVyrCell& cells);
  // The cell of a shape of the body (any orientation), null when the shape is no cell of it.
  static void ShapeBox(const TopoDS_Shape& shape, VyrMathBox& box);
  static VyrCell* CellOf(const VyrBody& body, const TopoDS_Shape& shape);
  // Whether a face first appears in the body turned against its surface: its normal, and the
  // tessellation of it, are then the surface's normal reversed.
  static bool AppearsReversed(const VyrBody& body, const VyrCell& face);
};
