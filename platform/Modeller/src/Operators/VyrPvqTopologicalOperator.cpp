/*
 * Tells whether a surface parameter lies inside, outside or on the boundary of a face, by handing
 * it to the kernel's face classifier; a missing face or surface, or a kernel failure, counts as
 * outside.
 */
#include "VyrPvqTopologicalOperator.h"

#include "VyrCellShape.h"
#include "VyrFace.h"
#include "VyrGeoFactory.h"
#include "VyrSurface.h"

#include <BRepClass_FaceClassifier.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>

VyrTopPosition VyrPvqTopologicalOperator::GetPosition(const VyrFace* face, const VyrSurParam& parameter) const
{
  const VyrSurface* surface = face ? face->GetSurface() : nullptr;
  if (!surface)
    return VyrTopPositionOutside;
  try
  {
    // The classifier works in the geometry's own parameters, so the scale is divided out: a U of
    // 50 at scale 10 is tested at 5.
    const gp_Pnt2d uv(parameter.GetU() / surface->GetScaleU(), parameter.GetV() / surface->GetScaleV());
    BRepClass_FaceClassifier classifier(TopoDS::Face(face->GetShape().shape), uv,
                                        face->GetFactory()->GetResolution());
    switch (classifier.State())
    {
    case TopAbs_IN:
      return VyrTopPositionInside;
    case TopAbs_ON:
      return VyrTopPositionOnBoundary;
    default:
      return VyrTopPositionOutside;
    }
  }
  catch (const Standard_Failure&)
  {
    return VyrTopPositionOutside;
  }
}

VyrPvqTopologicalOperator* VyrPvqCreateTopologicalOperator(VyrGeoFactory*, VyrTopData*, VyrBody*)
{
  return new VyrPvqTopologicalOperator();
}
