/*
 * Finds the point nearest to a given point over a list of cells, within a maximum distance. The
 * service functions create the operator once and can then run it for many points. Run resets its
 * stored result, measures the cells one by one and keeps the best; the getters are read after it
 * succeeds. The reported cell is the vertex or edge carrying the closest point when there is one.
 */
#include "VyrIPvqDistancePointBody.h"

#include "VyrBody.h"
#include "VyrBodyAccess.h"
#include "VyrCell.h"
#include "VyrCellShape.h"
#include "VyrQelWdnServices.h"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <Standard_Failure.hxx>

VyrIPvqDistancePointBody::VyrIPvqDistancePointBody(const VyrListPtrVyrCell& cells, double maximum)
    : _cells(cells),
      _maximum(maximum)
{}

bool VyrIPvqDistancePointBody::Run(const double point[3])
{
  _distance = 1.7976931348623157e308;
  _cell = nullptr;
  _onCurve = false;
  bool found = false;
  try
  {
    const TopoDS_Vertex at = BRepBuilderAPI_MakeVertex(gp_Pnt(point[0], point[1], point[2])).Vertex();
    for (VyrCell* cell : _cells)
    {
      // The body is needed below to map a kernel sub-shape back to its cell, so cells without one
      // are passed over.
      if (!cell || !cell->GetBody())
        continue;
      BRepExtrema_DistShapeShape distance(at, cell->GetShape().shape);
      // The maximum is inclusive, while a tie with the current best keeps the earlier cell. With a
      // maximum of 5 and distances 5, 3, 3, the first is accepted, the second replaces it and the
      // third is ignored.
      if (!distance.IsDone() || distance.NbSolution() == 0 || distance.Value() > _maximum ||
          distance.Value() >= _distance)
        continue;
      found = true;
      _distance = distance.Value();
      // Solutions are numbered from 1. When several points are equally close, the first one is
      // taken.
      const gp_Pnt closest = distance.PointOnShape2(1);
      _closest = {closest.X(), closest.Y(), closest.Z()};
      _cell = cell;
      _onCurve = false;
      switch (distance.SupportTypeShape2(1))
      {
      case BRepExtrema_IsVertex:
        // If the body has no cell for the sub-shape, the cell from the list stays as the answer.
        if (VyrCell* vertex = VyrBodyAccess::CellOf(*cell->GetBody(), distance.SupportOnShape2(1)))
          _cell = vertex;
        break;
      case BRepExtrema_IsOnEdge:
        if (VyrCell* edge = VyrBodyAccess::CellOf(*cell->GetBody(), distance.SupportOnShape2(1)))
        {
          _cell = edge;
          // The parameter belongs to the edge just stored, so the flag is raised only together
          // with that edge.
          distance.ParOnEdgeS2(1, _parameter);
          _onCurve = true;
        }
        break;
      default:
        break;
      }
    }
  }
  catch (const Standard_Failure&)
  {
    // Fails the whole run even if earlier cells gave a result, so the stored fields must not be
    // read after false.
    return false;
  }
  return found;
}

HRESULT VyrQelWdnServices::InitDistancePointBodyOperator(const VyrListPtrVyrCell& cells, VyrTopData*,
                                                         double maximum,
                                                         VyrIPvqDistancePointBody*& distanceOperator)
{
  distanceOperator = nullptr;
  if (cells.IsEmpty())
    return E_FAIL;
  distanceOperator = new VyrIPvqDistancePointBody(cells, maximum);
  return S_OK;
}

HRESULT VyrQelWdnServices::RunDistancePointBodyOperator(VyrIPvqDistancePointBody* distanceOperator,
                                                        const double point[3], double closest[3],
                                                        double& distance, VyrCell*& cell, double& parameter,
                                                        bool& onCurve)
{
  // Cleared before the checks, so that a failed call reports no cell and no curve. The closest
  // point, distance and parameter are not written on failure.
  cell = nullptr;
  onCurve = false;
  if (!distanceOperator || !point || !distanceOperator->Run(point))
    return E_FAIL;
  distanceOperator->GetClosestPoint(closest);
  distance = distanceOperator->GetDistance();
  cell = distanceOperator->GetCell();
  onCurve = distanceOperator->GetCurveParam(parameter);
  return S_OK;
}
