// The length, width and height ranges of beads, half-beads and darts: from the outline of the skin,
// or, for a half-bead, from sections walked along its contour from the summit.
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopMath.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWire.h"
#include "VyrScopeExit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Compared directly with values of VyrQelGeometricFeatureShape, so both constants have to follow
// that enumeration.
constexpr int kBeadShape = 3;
constexpr int kDartShape = 12;
constexpr double kStepRatio = 0.02;  // of the perimeter: the half-bead's walk step
// Rounds of the half-bead walk: past them the sections have gone round the contour (the walk
// moves by 0.02 of the perimeter a round, while the optimisation may pull the pair back).
constexpr int kMaxRounds = 60;

// A range from -DBL_MAX to DBL_MAX says that nothing is known. It is set before the arguments are
// tested, so a refused call still leaves defined ranges; a null pair is passed over.
void Unbounded(double a[2], double b[2], double c[2])
{
  for (double* pair : {a, b, c})
    if (pair)
    {
      pair[0] = -DBL_MAX;
      pair[1] = DBL_MAX;
    }
}

// Makes the tessellated faces of the skin's faces the current ones of the topology manager.
void ActivateTessFaces(VyrQelTopManager* manager, const VyrQelTopSkin* skin)
{
  std::vector<VyrQelTessFace*> faces;
  // Faces without a tessellated face are left out, so the list can be shorter than the skin's face
  // count.
  for (int index = 0; index < skin->GetNbFaces(); ++index)
    if (const VyrQelTopFace* face = skin->GetFace(index); face && face->GetTessFace())
      faces.push_back(face->GetTessFace());
  manager->ActivateAllTessFace(static_cast<int>(faces.size()), faces.data());
}

// The polyline of the skin's external contour; null without one.
VyrQelTessCurve* ContourCurve(VyrQelTopSkin* skin)
{
  // The caller must release the curve.
  VyrQelTopWire* contour = skin->GetExternalContour();
  return contour ? contour->BuildCurve(1) : nullptr;
}

// The length, width and height of the outline's filtered points on the tessellation.
HRESULT ContourDimensions(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin* skin, double a[2], double b[2],
                          double c[2])
{
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!support)
    return VYR_FAIL("no tessellated support to measure a feature on");
  VyrQelTessCurve* curve = ContourCurve(skin);
  if (!curve)
    return VYR_FAIL("the feature's outline has no polyline");
  double* coordinates = nullptr;
  int count = curve->GetCoordinates(coordinates);
  // The coordinates were handed over as an array of their own, which owned frees on the returns
  // below, so the curve is no longer needed.
  curve->Release();
  const std::unique_ptr<double[]> owned(coordinates);
  if (FAILED(VyrQelMath::FilterCoordinates(count, coordinates)))
    return VYR_FAIL("the feature's outline cannot be filtered");
  ActivateTessFaces(manager, skin);
  // Built after the filter, which may lower count; an earlier copy would describe points that are
  // gone.
  const int counts[1] = {count};
  double length = 0.0;
  double width = 0.0;
  double height = 0.0;
  if (FAILED(VyrQelTopMath::Dimensions(count, coordinates, nullptr, 1, counts, support, length, width, height)))
    return VYR_FAIL("the feature's outline cannot be measured");
  // One measurement gives one value, so the low and high ends of the three ranges are equal.
  a[0] = a[1] = length;
  b[0] = b[1] = width;
  c[0] = c[1] = height;
  return S_OK;
}

// Abscissae on a closed contour of perimeter P.
struct Cyclic
{
  double perimeter;

  // Corrects by one perimeter at most, so s may lie no farther than that outside the contour. With
  // a perimeter of 100, 103 becomes 3 and -4 becomes 96.
  double Wrap(double s) const
  {
    if (s > perimeter)
      return s - perimeter;
    if (s < 0.0)
      return s + perimeter;
    return s;
  }
  double Separation(double a, double b) const
  {
    // The shorter way round: on a perimeter of 100, abscissae 95 and 5 are 10 apart, not 90.
    const double gap = std::fabs(a - b);
    return std::min(gap, perimeter - gap);
  }
};

double AbscissaOf(const VyrQelTessCurve* curve, const VyrQelPointOnSupport* point)
{
  double closest[3];
  double s = 0.0;
  double distance = 0.0;
  curve->ClosestPoint(point->GetCoordinates(), closest, s, distance);
  return s;
}

VyrMathVector PointAt(const VyrQelTessCurve* curve, double s)
{
  int segment = 0;
  double xyz[3];
  curve->GetCoorOnTess(s, segment, xyz);
  return {xyz[0], xyz[1], xyz[2]};
}

// The walk of the half-bead's sections from its summit towards both ends of its free arc.
HRESULT HalfBeadDimensions(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin* skin,
                           const VyrQelList<VyrQelPointOnSupport>& points, double length[2], double width[2],
                           double height[2])
{
  if (!algorithms || !skin || points.Size() != 3)
    return E_INVALIDARG;
  // The order of the list is fixed: the two ends of the free arc, then the summit.
  const VyrQelPointOnSupport* start = points[0];
  const VyrQelPointOnSupport* end = points[1];
  const VyrQelPointOnSupport* summit = points[2];
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  const VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!start || !end || !summit || !support || !specs || skin->GetNbFaces() == 0)
    return VYR_FAIL("the feature lacks its points, support or specifications, or its skin has no face");
  VyrQelTessCurve* curve = ContourCurve(skin);
  if (!curve)
    return VYR_FAIL("the skin's contour gives no curve");
  // Releases the curve on the later returns, including the one hidden in VYR_TRY.
  const VyrScopeExit release([curve] { curve->Release(); });
  ActivateTessFaces(manager, skin);

  const double topologySize = specs->GetMaxSize();
  // The length at the last point is the whole perimeter. A perimeter of 100 gives steps of 2.
  const Cyclic contour{curve->GetLength(curve->GetNumberOfPoints() - 1)};
  const double step = kStepRatio * contour.perimeter;
  const double s0 = AbscissaOf(curve, start);
  const double s1 = AbscissaOf(curve, end);
  const double sm = AbscissaOf(curve, summit);
  const double d0 = contour.Separation(s0, sm);
  const double d1 = contour.Separation(s1, sm);
  // The walk ends by the shorter of the two arcs between the summit and the ends.
  const double limit = std::min(d0, d1);

  const VyrMathVector startPoint(start->GetCoordinates()[0], start->GetCoordinates()[1], start->GetCoordinates()[2]);
  const VyrMathVector endPoint(end->GetCoordinates()[0], end->GetCoordinates()[1], end->GetCoordinates()[2]);
  const double chord = (startPoint - endPoint).Norm();
  // Both ends of the width range start from the chord between the arc's ends, so the range
  // contains it whatever the sections give.
  double widthMin = chord;
  double widthMax = chord;
  double heightMin = DBL_MAX;
  double heightMax = -DBL_MAX;
  double walked = 0.0;
  // The pair starts half a chord to either side of the summit, and the first round moves it one
  // step further out before measuring.
  double sl = sm - 0.5 * chord;
  double sr = sm + 0.5 * chord;
  VyrMathVector previous(summit->GetCoordinates()[0], summit->GetCoordinates()[1], summit->GetCoordinates()[2]);

  for (int round = 0; round < kMaxRounds; ++round)
  {
    sl = contour.Wrap(sl - step);
    sr = contour.Wrap(sr + step);
    double w = 0.0;
    VYR_TRY(VyrQelTessCurveServices::OptimizePosition(curve, sl, sr, step, 0.0, 0.5, w, nullptr, nullptr));
    const double dl = contour.Separation(sl, sm);
    const double dr = contour.Separation(sr, sm);
    // Sections near the summit or near the ends of the arc would give minima that say little about
    // the body. With a size of 5 and an arc of 60, dl has to lie between 10 and 50. The maxima
    // take sections from outside this zone too.
    const bool inside = 2.0 * topologySize < dl && dl < d0 - 2.0 * topologySize && 2.0 * topologySize < dr &&
                        dr < d1 - 2.0 * topologySize;
    if (w < widthMin && inside)
      widthMin = w;
    widthMax = std::max(widthMax, w);
    const VyrMathVector left = PointAt(curve, sl);
    const VyrMathVector right = PointAt(curve, sr);
    const VyrMathVector middle = 0.5 * (left + right);
    // The length is the sum of the distances between successive section middles, beginning at the
    // summit. The step that passes limit is still included, but its height is not measured.
    walked += (middle - previous).Norm();
    previous = middle;
    if (walked > limit)
      break;

    double xyzLeft[3];
    double xyzRight[3];
    left.GetCoord(xyzLeft);
    right.GetCoord(xyzRight);
    // Made at their coordinates the points only know a start triangle: a path needs them located.
    VyrQel2DPointOnSupport from(support, xyzLeft);
    VyrQel2DPointOnSupport to(support, xyzRight);
    from.LocateOnSupport(nullptr, 0);
    to.LocateOnSupport(nullptr, 0);
    double sag = 0.0;
    // The sag is what is wanted; the path itself is released at once.
    if (VyrQelTessCurve* path = from.ComputeSymetricPath(&to, &sag))
    {
      path->Release();
      if (sag < heightMin && inside)
        heightMin = sag;
      heightMax = std::max(heightMax, sag);
    }
    // Stops when the nearer of the two points has gone as far as limit, that is, when both have.
    if (!(std::min(dl, dr) < limit))
      break;
  }
  // The results are written at the end, so an error during the walk leaves the unbounded ranges
  // set by the caller.
  length[0] = length[1] = walked;
  width[0] = widthMin;
  width[1] = widthMax;
  // Without a section inside the zone heightMin is still DBL_MAX, and the maximum then serves for
  // both ends.
  height[0] = std::min(heightMin, heightMax);
  height[1] = heightMax;
  return S_OK;
}
}  // namespace

HRESULT VyrQelTopFeature::ComputeDimensions(VyrQelTopManagerAlgorithms* algorithms,
                                            VyrQelGeometricFeatureShape shape, VyrQelTopSkin* skin,
                                            VyrQelList<VyrQelPointOnSupport> points, double a[2], double b[2],
                                            double c[2])
{
  // Set before the shape is looked at, so an unsupported shape returns E_NOTIMPL with unbounded
  // ranges.
  Unbounded(a, b, c);
  if (!algorithms || !skin)
    return E_INVALIDARG;
  if (shape == kBeadShape)
  {
    const int count = points.Size();
    // Three points mean a half-bead and select the walk from the summit; none or two mean a whole
    // bead measured by its outline. Other counts are refused.
    if (count != 0 && count != 2 && count != 3)
      return E_INVALIDARG;
    if (count == 3)
      return HalfBeadDimensions(algorithms, skin, points, a, b, c);
    return ContourDimensions(algorithms, skin, a, b, c);
  }
  // A dart is measured by its outline alone, so its points are not looked at.
  if (shape == kDartShape)
    return ContourDimensions(algorithms, skin, a, b, c);
  return E_NOTIMPL;
}

HRESULT VyrQelTopFeatureServices::ComputeFeatureDimensions(VyrQelTopManagerAlgorithms* algorithms,
                                                           VyrQelGeometricFeatureShape shape, VyrQelTopSkin* skin,
                                                           VyrQelList<VyrQelPointOnSupport> points, double a[2],
                                                           double b[2], double c[2])
{
  Unbounded(a, b, c);
  if (!algorithms || !skin)
    return E_INVALIDARG;
  return VyrQelTopFeature::ComputeDimensions(algorithms, shape, skin, points, a, b, c);
}
