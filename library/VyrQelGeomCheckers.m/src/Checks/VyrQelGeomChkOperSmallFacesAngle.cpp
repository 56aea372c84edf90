/*
 * Finds pairs of faces that meet at too sharp an angle along a common edge. Run reads LimitAngle
 * in degrees, skips edges with fewer than two faces or shorter than the tolerance, then has the
 * edge average the angle of each pair of neighbouring faces over a few samples. A mean close
 * enough to 0 or 360 degrees becomes a result with the edge, the two faces and the angle.
 */
#include "VyrQelGeomChkOperSmallFacesAngle.h"

#include "VyrMathConstants.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelGeomChkResultSmallFacesAngle.h"
#include "VyrQelGeomDBManager.h"
#include "VyrQelGeomDatabase.h"
#include "VyrQelGeomEdge.h"
#include "VyrQelGeomFace.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

namespace
{
constexpr double kShortEdgeRatio = 10.0;  // of the resolution: an edge shorter is sampled at 2 points
constexpr int kShortEdgeSamples = 2;
constexpr int kEdgeSamples = 5;
}  // namespace

HRESULT VyrQelGeomChkOperSmallFacesAngle::DeclareAttributes()
{
  // The setters refuse a name that is not in _names, so an attribute that Run reads has to be
  // listed here.
  _names.Append("LimitAngle");
  return S_OK;
}

HRESULT VyrQelGeomChkOperSmallFacesAngle::Run()
{
  const HRESULT begun = BeginRun(/*needsDatabase=*/true);
  if (begun != S_OK)
    return begun == S_FALSE ? S_OK : begun;
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->TraPrint("Check small faces angle\n");
  const double start = VyrQelTimer(0);

  double limit = 0.0;
  // There is no default: when LimitAngle was not set, the getter returns E_FAIL.
  VYR_TRY(GetDoubleAttribute("LimitAngle", limit));
  // Written as a negated range so that a NaN is refused too. The bounds 0 and 180 themselves are
  // refused.
  if (!(limit > 0.0 && limit < 180.0))
  {
    print->TraPrint("Invalid angle value to check: %f\nAngle value must be in a range [0, 180] degrees.\n",
                    limit);
    return E_FAIL;
  }
  const double tolerance = GetManager()->GetTolerance();

  VyrQelArrayOfPtr faces;
  const auto edges = GetManager()->GetGeomDatabase()->GetCells(1);
  for (VyrQelGeomEdge* edge : VyrTyped<VyrQelGeomEdge>(edges))
  {
    faces.RemoveAll();
    edge->GetConnectedFaces(faces);
    if (faces.Size() < 2)
      continue;
    const double length = edge->GetLength();
    if (length < tolerance)
    {
      // The line names the edge by its tag, in the line's own number format.
      print->TraPrint("Edge too small ( length:%f mm < %f mm) : %f\n", length, tolerance,
                      static_cast<double>(edge->GetTopTag()));
      continue;
    }
    // With a tolerance of 0.001, an edge of 0.005 is sampled at 2 points and one of 0.02 at 5.
    const int samples = length < kShortEdgeRatio * tolerance ? kShortEdgeSamples : kEdgeSamples;
    // Around an edge of three faces or more, the pairs close into a cycle.
    if (faces.Size() >= 3)
      faces.Append(faces[1]);
    // The array counts from 1. Faces A, B, C have become A, B, C, A, so k = 2 to 4 gives the pairs
    // AB, BC and CA; two faces give the single pair AB.
    for (int k = 2; k <= faces.Size(); ++k)
    {
      auto* previous = static_cast<VyrQelGeomFace*>(faces[k - 1]);
      auto* next = static_cast<VyrQelGeomFace*>(faces[k]);
      double min = 0.0, max = 0.0, mean = 0.0;
      // A pair that cannot be evaluated keeps the mean 0, and so is reported.
      edge->EvalAngleBetweenFaces(previous, next, samples, min, max, mean);
      if (mean > 0.0)
        mean *= VyrRadianToDegree;
      // A limit of 10 reports means below 10 and above 350 degrees.
      if (mean < limit || mean > 360.0 - limit)
      {
        auto* result = AddResult<VyrQelGeomChkResultSmallFacesAngle>();
        result->SetPointerAttribute("EdgeForAngle", edge);
        VyrQelArrayOfPtr pair;
        pair.Append(previous);
        pair.Append(next);
        result->SetArrayAttribute("ArrayOfFaces", &pair, 1);
        result->SetDoubleAttribute("AngleValue", mean);
      }
    }
  }

  print->TraPrint("Number of small angle between faces ( angle < %f or angle > %f degrees ) : %d\n", limit,
                  360.0 - limit, GetResultCount());
  print->TraPrint("\nCheck small faces angle completed    CPU : %8.3f (ms)\n\n", VyrQelTimer(0) - start);
  SetState(VyrQelGeomChkState::Done);
  return S_OK;
}
