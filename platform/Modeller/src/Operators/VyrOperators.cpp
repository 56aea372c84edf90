// The small operators: compatibility context, body genus, arc lengths and face curvature.
#include "VyrBody.h"
#include "VyrBoundaryIterator.h"
#include "VyrCellShape.h"
#include "VyrCurve.h"
#include "VyrDomain.h"
#include "VyrFace.h"
#include "VyrFaceCurvatureAnalyzer.h"
#include "VyrPvqBodyAnalyzer.h"
#include "VyrQelWdnServices.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrSurface.h"
#include "VyrWdnMassProperties1D.h"
#include "WdnTkCompatCtx.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <algorithm>
#include <cmath>

// Makes the given configuration current for the lifetime of this object and remembers the one it
// replaces. Nested contexts must end in reverse order for the right one to come back. A null
// configuration changes nothing.
WdnTkCompatCtx::WdnTkCompatCtx(VyrSoftwareConfiguration* configuration)
{
  if (!configuration)
    return;
  _previous = VyrQelWdnServices::GetSoftwareConfiguration();
  VyrQelWdnServices::SetSoftwareConfiguration(configuration);
}

WdnTkCompatCtx::~WdnTkCompatCtx()
{
  if (!_previous)
    return;
  // Reinstalled before the release, while the reference held here still keeps it alive.
  VyrQelWdnServices::SetSoftwareConfiguration(_previous);
  _previous->Release();
}

// Applies the Euler-Poincaré relation to each volume: V - E + F - inner loops = 2 (shells -
// genus). A cube gives 8 - 12 + 6 = 2, hence genus 0. A block with a square through hole gives 16
// - 24 + 10 - 2 = 0, hence genus 1. The results are summed over all bodies.
int VyrPvqBodyAnalyzer::ComputeGenus(int, int& genus, int* shells) const
{
  genus = 0;
  int shellCount = 0;
  for (VyrBody* body : _bodies)
  {
    // A null body or one without volumes ends the computation with code 1. The genus then holds
    // the sum so far and the shell count is not written.
    if (!body || body->GetNumberOfCells(3) == 0)
      return 1;
    for (int s = 1; s <= body->GetNumberOfCells(3); ++s)
    {
      VyrCell* volume = body->GetCell(3, s);
      VyrListPtrVyrCell faces, edges, vertices;
      volume->GetBorderCells(2, faces);
      volume->GetBorderCells(1, edges);
      volume->GetBorderCells(0, vertices);
      int innerLoops = 0;
      for (VyrCell* face : faces)
      {
        std::unique_ptr<VyrBoundaryIterator> boundary(face->CreateBoundaryIterator());
        bool newLoop = false;
        int loops = 0;
        while (boundary->Next(nullptr, &newLoop))
          loops += newLoop;
        // The first loop is the outer boundary and does not count. The clamp keeps a face without
        // any loop, such as a closed surface, from contributing -1.
        innerLoops += std::max(0, loops - 1);
      }
      int volumeShells = 0;
      // An inner cavity is a shell of its own and enters the relation, so shells are counted
      // rather than taken as one.
      for (TopExp_Explorer shell(volume->GetShape().shape, TopAbs_SHELL); shell.More(); shell.Next())
        ++volumeShells;
      const int euler = vertices.Size() - edges.Size() + faces.Size() - innerLoops;
      genus += volumeShells - euler / 2;
      shellCount += volumeShells;
    }
  }
  if (shells)
    *shells = shellCount;
  return 0;
}

VyrPvqBodyAnalyzer* VyrPvqCreateBodyAnalyzer(VyrGeoFactory*, VyrSoftwareConfiguration*,
                                             const std::vector<VyrBody*>& bodies)
{
  return new VyrPvqBodyAnalyzer(bodies);
}

// Signed arc length: the kernel is given the parameters in ascending order and the sign is put
// back afterwards. On a line, going from 5 to 2 gives -3. A kernel failure gives 0, the same value
// as for equal parameters.
double VyrWdnMassProperties1D::GetLength(const VyrCrvParam& from, const VyrCrvParam& to) const
{
  try
  {
    GeomAdaptor_Curve adaptor(_curve.GetGeometry().curve);
    const double length = GCPnts_AbscissaPoint::Length(adaptor, std::min(from.GetParam(), to.GetParam()),
                                                       std::max(from.GetParam(), to.GetParam()));
    return to.GetParam() < from.GetParam() ? -length : length;
  }
  catch (const Standard_Failure&)
  {
    return 0.0;
  }
}

void VyrWdnMassProperties1D::GetParamAtLength(const VyrCrvParam& from, double length,
                                              VyrCrvParam& result) const
{
  // The start is the answer if the search fails, so the caller cannot tell failure from a zero
  // length by the result alone.
  result = from;
  try
  {
    GeomAdaptor_Curve adaptor(_curve.GetGeometry().curve);
    GCPnts_AbscissaPoint at(adaptor, length, from.GetParam());
    if (at.IsDone())
      result = VyrCrvParam(at.Parameter(), &_curve);
  }
  catch (const Standard_Failure&)
  {}
}

VyrWdnMassProperties1D* VyrWdnDynCreateMassProperties1D(const VyrCurve* curve, VyrSoftwareConfiguration*)
{
  return curve ? new VyrWdnMassProperties1D(*curve) : nullptr;
}

HRESULT VyrFaceCurvatureAnalyzer::GetPrincipalRadii(const VyrSurParam& parameter, double& radius1,
                                                    double& radius2) const
{
  // Both radii are set to the flat value first, so they are defined even when E_FAIL is returned.
  radius1 = radius2 = kVyrFlatRadius;
  const VyrSurface* surface = _face.GetSurface();
  if (!surface)
    return E_FAIL;
  VyrSurEvalLocal local;
  surface->Eval(parameter, VyrSurEvalCommand::EvalAll, local);
  const auto dot = [](const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  // Eval leaves an exact zero where no normal exists. This also protects the divisions below,
  // since their divisor A equals the squared length of du × dv.
  if (dot(local.normal, local.normal) == 0.0)
    return E_FAIL;
  // Principal curvatures from the two fundamental forms: k² A − 2 k B' + (L N − M²) = 0.
  const double e = dot(local.du, local.du), f = dot(local.du, local.dv), g = dot(local.dv, local.dv);
  const double l = dot(local.duu, local.normal), m = dot(local.duv, local.normal),
               n = dot(local.dvv, local.normal);
  const double a = e * g - f * f;
  // On a cylinder of radius 5, with u the angle and v the height, e = 25, g = 1, f = 0 and l = -5
  // for an outward normal. So A = 25, the mean is -0.1 and gauss is 0; the curvatures are 0 and
  // -0.2, and the radii come out as 5 and flat.
  const double mean = (l * g - 2.0 * m * f + n * e) / (2.0 * a);
  const double gauss = (l * n - m * m) / a;
  // The difference is zero where both curvatures agree, as on a sphere, and rounding can push it
  // just below; the clamp keeps the square root from giving NaN.
  const double root = std::sqrt(std::max(0.0, mean * mean - gauss));
  // Drops the sign, so convex and concave look alike, and caps the radius at the flat value, which
  // also avoids dividing by a zero curvature.
  const auto radius = [](double k) {
    return std::abs(k) > 1.0 / kVyrFlatRadius ? 1.0 / std::abs(k) : kVyrFlatRadius;
  };
  const double r1 = radius(mean + root), r2 = radius(mean - root);
  // The smaller radius, that is the sharper bend, comes first.
  radius1 = std::min(r1, r2);
  radius2 = std::max(r1, r2);
  return S_OK;
}

VyrFaceCurvatureAnalyzer* VyrPvqCreateFaceCurvatureAnalyzer(VyrGeoFactory*, VyrSoftwareConfiguration*,
                                                            const VyrFace* face)
{
  return face && face->GetSurface() ? new VyrFaceCurvatureAnalyzer(*face) : nullptr;
}
