/*
 * Reads a vertex's position from the kernel's shape; both overloads return false and leave the
 * output untouched when the shape is no vertex.
 */
#include "VyrVertex.h"

#include "VyrCellShape.h"
#include "VyrFillDictionary.h"
#include "VyrMathPoint.h"

#include <BRep_Tool.hxx>
#include <TopoDS.hxx>

VYR_DEFINE_CLASS(VyrVertex, VyrCell);

bool VyrVertex::GetPoint(double xyz[3]) const
{
  const TopoDS_Shape& shape = GetShape().shape;
  // Null is tested first, since a null shape has no type to ask for.
  if (shape.IsNull() || shape.ShapeType() != TopAbs_VERTEX)
    return false;
  const gp_Pnt point = BRep_Tool::Pnt(TopoDS::Vertex(shape));
  xyz[0] = point.X();
  xyz[1] = point.Y();
  xyz[2] = point.Z();
  return true;
}

bool VyrVertex::GetPoint(VyrMathPoint& point) const
{
  double xyz[3];
  if (!GetPoint(xyz))
    return false;
  point.SetCoord(xyz);
  return true;
}
