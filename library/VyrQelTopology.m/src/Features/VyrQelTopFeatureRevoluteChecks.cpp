// Classification of a group of faces as a revolute: the kind of each face from the modeller's
// canonical form or from its tessellation. The checks of each face against the axis and diameters
// that the group's first face set are in VyrQelTopFeatureRevoluteFaceChecks.cpp.
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopCanonicForm.h"
#include "VyrQelTopFeatureRevolute.h"
#include "VyrQelTopNodeNormals.h"
#include "VyrQelTraceServices.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace
{
// Against 1 - cosine this admits about 2.6 degrees; against the squared norm of a cross product,
// two unit normals must differ by about 1.8 degrees.
constexpr double kParallel = 0.001;
constexpr int kTraceNodeCount = 50;

using RevoluteType = VyrQelTopFeatureRevolute::RevoluteType;

double Scale(VyrQelTessSupport* support) { return VyrTolerance::ConvertScaleCategoryToScale(support->GetScale()); }

}  // namespace

HRESULT VyrQelTopFeatureRevolute::GetNormalOnSupport(const double xyz[3], VyrQelTessFace* tessFace,
                                                     VyrQel2DPointOnSupport& point, double normal[3])
{
  point.SetCoordinates(xyz);
  VYR_TRY(point.LocateOnSupport(tessFace, 0, 0, nullptr));
  return point.EvalDirection(normal);
}

// Tries three sources in turn and stops at the first that decides: the canonical form, the node
// normals, then the principal curvatures. Node 0 is read before count is tested, so count must be
// at least 1, which CheckRevoluteValidity ensures by skipping unusable tessellations. After a
// failure type may hold the provisional RevoluteCylindrical.
HRESULT VyrQelTopFeatureRevolute::CheckType(const VyrSurface* surface, VyrSoftwareConfiguration* configuration,
                                            VyrQelTessSupport* support, VyrQelTessFace* tessFace,
                                            const VyrQelTessNode* nodes, int count, RevoluteType& type)
{
  if (!surface || !configuration || !support || !tessFace || !nodes)
    return E_INVALIDARG;
  const double s = Scale(support);
  // The curvature limits are divided by the scale because a curvature is the inverse of a length:
  // with s = 10 this one is 100, a radius of 0.01.
  const double curvatureLimit = 1000.0 / s;
  const double coplanarLimit = 1e-6 * s * s * s * s;  // s four times over, as the checks expect
  const double filletLimit = 0.01 / s;
  const double cylinderFilletLimit = 1e-9 / s;
  const double curvatureAgreement = 1.0 / s;
  const double flatLimit = 1e-6 / s;
  const double umbilicLimit = 1e-5 / s;

  const VyrQelTopCanonicForm form(surface, configuration);
  if (form.IsPlane())
    type = RevoluteAnnulus;
  else if (form.IsCylinder())
    type = RevoluteCylinder;
  else if (form.IsCone())
    type = RevoluteCone;
  else if (form.IsSphere())
    type = RevoluteSphere;
  else if (form.IsTorus())
    type = RevoluteFillet;
  if (form.IsPlane() || form.IsCylinder() || form.IsCone() || form.IsSphere() || form.IsTorus())
    return S_OK;

  // The node normals of the tessellation: all alike is a flat face.
  const VyrMathVector n0 = nodes[0].Normal();
  bool flat = true;
  for (int i = 0; i < count && flat; ++i)
    flat = std::fabs(nodes[i].Normal() * n0 - 1.0) <= kParallel;
  if (count < 2 || flat)
  {
    type = RevoluteAnnulus;
    return S_OK;
  }

  // Curved but not yet named. A face of two or three nodes goes straight to the curvature loop
  // with this value, and the last test of the method replaces it.
  type = RevoluteCylindrical;
  VyrQelTopNodeNormals normals(support, tessFace, nodes, count);
  if (count >= 4)
  {
    // A cylinder: the axes given by two pairs of normals of four nodes that are not coplanar
    // agree.
    bool decided = false;
    // Normals of a cylinder are perpendicular to its axis, so the cross product of two of them
    // gives its direction: (1,0,0) and (0,1,0) give (0,0,1).
    for (int i = 0; i < count && !decided; ++i)
    {
      VyrMathVector ni;
      bool usable = false;
      VYR_TRY(normals.Normal(i, true, ni, usable));
      if (!usable)
        continue;
      const VyrMathPoint pi = normals.Position(i);
      int reference = -1;
      VyrMathVector nm;
      for (int k = 2; k < count && reference < 0; ++k)
      {
        VyrMathVector nk;
        VYR_TRY(normals.Normal(k, true, nk, usable));
        // k may equal i: the product is then zero and the node is passed over.
        if (usable && (nk ^ ni).SquareNorm() >= kParallel)
        {
          reference = k;
          nm = nk;
        }
      }
      if (reference >= 0)
      {
        const VyrMathVector a1 = nm ^ ni;
        const VyrMathVector w = normals.Position(reference) - pi;
        for (int j = 0; j < count && !decided; ++j)
        {
          VyrMathVector nj;
          if (j == i)
            continue;
          VYR_TRY(normals.Normal(j, true, nj, usable));
          if (!usable)
            continue;
          const VyrMathVector d = normals.Position(j) - pi;
          for (int k = std::max(2, j + 1); k < count; ++k)
          {
            VyrMathVector nk;
            VYR_TRY(normals.Normal(k, true, nk, usable));
            if (!usable)
              continue;
            // Both terms are normals of planes through node i and the reference, so spread
            // vanishes when the four nodes are coplanar. Coplanar nodes prove nothing: around the
            // equator of a torus, pairs of normals also agree on one axis.
            const VyrMathVector spread = (d ^ w) ^ ((normals.Position(k) - pi) ^ w);
            if ((nk ^ nj).SquareNorm() >= kParallel && (nk ^ nm).SquareNorm() >= kParallel &&
                (nk ^ ni).SquareNorm() > kParallel && spread.SquareNorm() > coplanarLimit)
            {
              const VyrMathVector a2 = nk ^ nj;
              if ((a2 ^ a1).SquareNorm() < 1e-11)
                type = RevoluteCylinder;
              // The first suitable set of four settles the search even when the axes disagree;
              // type then stays RevoluteCylindrical for the curvature loop.
              decided = true;
              break;
            }
          }
        }
      }
      // Bounds the cost on large faces: above 50 nodes the search fails after the first usable
      // start node, while smaller faces go on to the next one.
      if (!decided && count > kTraceNodeCount)
      {
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopFeatureRevolute::CheckType:non coplanar nodes not found at i=0\n");
        return VYR_FAIL("no node off the plane of the first nodes was found");
      }
    }
    if (!decided)
      return VYR_FAIL("no four nodes of the face decide its kind");
  }

  // The principal curvatures tell a cone, a sphere or a fillet.
  int flatInOneDirection = 0;
  bool firstEvaluated = false;
  double hi0 = 0.0, lo0 = 0.0;
  for (int k = 0; k < count; ++k)
  {
    const VyrMathPoint position = normals.Position(k);
    VyrQel2DPointOnSupport point(support, position.Data());
    if (FAILED(point.LocateOnSupport(tessFace, 0, 0, nullptr)))
      continue;
    double k1 = 0.0, k2 = 0.0;
    VyrMathVector d1, d2;
    unsigned char flag = 0;
    if (FAILED(point.EvalMainCurvatureAndDirection(k1, k2, d1, d2, flag)))
      continue;
    const double a = std::fabs(k1), b = std::fabs(k2);
    // Near the apex of a cone the curvature grows without bound, so a very large value is read as
    // a cone.
    if (a > curvatureLimit || b > curvatureLimit)
    {
      type = RevoluteCone;
      return S_OK;
    }
    if (std::fabs(a - b) < umbilicLimit)
    {
      type = RevoluteSphere;
      return S_OK;
    }
    const double lo = std::min(a, b), hi = std::max(a, b);
    if (!firstEvaluated)
    {
      firstEvaluated = true;
      hi0 = hi;
      lo0 = lo;
      continue;
    }
    // The verdict of the normals can still be overturned: curvature in the second direction makes
    // the face a fillet, and a changing radius makes it a cone.
    if (type == RevoluteCylinder)
    {
      if (lo > cylinderFilletLimit)
      {
        type = RevoluteFillet;
        return S_OK;
      }
      if (std::fabs(hi - hi0) > curvatureAgreement)
      {
        type = RevoluteCone;
        return S_OK;
      }
      continue;
    }
    if (lo > filletLimit)
    {
      type = RevoluteFillet;
      return S_OK;
    }
    if (std::fabs(lo - lo0) > curvatureAgreement || std::fabs(hi - hi0) > curvatureAgreement)
    {
      type = RevoluteCone;
      return S_OK;
    }
    if (lo < flatLimit)
      ++flatInOneDirection;
  }
  // More than half of all count nodes must be flat in one direction: with 10 nodes, 6 give a cone
  // and 5 a fillet.
  if (type == RevoluteCylindrical)
    type = 2 * flatInOneDirection > count ? RevoluteCone : RevoluteFillet;
  return S_OK;
}
