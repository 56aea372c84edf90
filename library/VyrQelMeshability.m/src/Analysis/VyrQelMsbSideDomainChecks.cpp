// Measures of a side domain (area, thicknesses, lengths) and the checks that tell whether its 1D
// sides are fit for a structured mesh: turning, evenness of curvature, distortion, corners, runs.
#include "VyrQelMsbSideDomain.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMsbServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopologyServices.h"
#include "VyrTyped.h"

#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kFlatTurn = 30.0 * kDegree;             // below this a side is as good as straight
// HasValidTurningAngle refuses a pair of sides only if this difference is reached and kTurnRatio
// is exceeded too.
constexpr double kTurnMismatch = 110.0 * kDegree;
constexpr double kTurnRatio = 1.5;
constexpr double kDistortionShare = 0.75;
constexpr double kCurvatureMinShare = 0.001;  // of the side's length: shorter edges carry no curvature
constexpr double kPeakShare = 0.9;
constexpr double kLowShare = 0.25;
constexpr double kNoTurnDistance = 1e-12;
constexpr int kActiveDomain = 0x1;  // the status bit of an active domain

}  // namespace

// Adds up the face areas of the domains. Without a domain list the area is 0; a single face
// without a positive area makes the whole result -1, so callers must treat a negative value as
// unknown.
double VyrQelMsbSideDomain::GetArea() const
{
  if (!_Domains)
    return 0.0;
  double area = 0.0;
  for (const VyrQelTopDomain* domain : VyrTyped<const VyrQelTopDomain>(*_Domains))
  {
    const int count = domain->GetNumberOfFaces(1);
    for (int i = 0; i < count && i < domain->GetFaces().Size(); ++i)
    {
      const auto* face = static_cast<const VyrQelTopFace*>(domain->GetFaces().GetAt(i));
      if (!face)
        continue;
      // The area from the geometry comes first, and GetArea stands in when that gives nothing
      // positive.
      double faceArea = face->GetAreaFromGeom();
      if (faceArea <= 0.0)
        faceArea = face->GetArea();
      if (faceArea <= 0.0)
        return -1.0;
      // A face in several active domains shares its area among them.
      const int owners = face->GetNbDomain(kActiveDomain);
      // A face of area 6 in two active domains adds 3 here, so the areas of both side domains
      // together do not count it twice.
      area += owners > 1 ? faceArea / owners : faceArea;
    }
  }
  return area;
}

// A negative _MaxThickness means that nothing has been measured yet. Once a value is stored it is
// returned as it is, and the bounds passed in no longer matter to the distance.
HRESULT VyrQelMsbSideDomain::GetThinSideThickness(double& minimum, double& maximum, double boundA, double boundB)
{
  if (_NumberOfLoops == 2)
    return GetSideThicknessTwoLoops(minimum, maximum);
  if (_NumberOfLoops != 1)
    return VYR_FAIL("a side without loops has no thickness");
  // The sides have to be built first, because the thickness is the distance between sides 1 and 3.
  VYR_TRY(Build1DSidesOneLoop(1, boundA, nullptr));
  if (_MaxThickness < 0.0)
    VYR_TRY(VyrQelTopologyServices::GetDistance(Get1DSide(1), Get1DSide(3), boundA, boundB, _MinThickness,
                                                _MaxThickness));
  minimum = _MinThickness;
  maximum = _MaxThickness;
  return S_OK;
}

// Turns sides A, B, C, D into B, A, D, C, so the thickness is now measured between A and C instead
// of B and D. Swap counts from 1, Get1DSide from 0.
HRESULT VyrQelMsbSideDomain::Flip1DSides()
{
  if (_Sides1D.Size() != 4)
    return VYR_FAIL("only four sides can be flipped");
  _Sides1D.Swap(1, 2);
  _Sides1D.Swap(3, 4);
  // The stored thickness belongs to the old pair. It is reset before measuring, so that a failed
  // measurement does not leave the old values behind.
  _MinThickness = DBL_MAX;
  _MaxThickness = -1.0;
  return VyrQelTopologyServices::GetDistance(Get1DSide(1), Get1DSide(3), DBL_MAX, DBL_MAX, _MinThickness,
                                             _MaxThickness);
}

// Measures on first demand. The result code is not passed on, so a negative return value is the
// sign that no thickness could be stored.
double VyrQelMsbSideDomain::GetMaxThickness()
{
  if (_MaxThickness < 0.0)
  {
    double minimum = 0.0;
    double maximum = 0.0;
    GetThinSideThickness(minimum, maximum, DBL_MAX, DBL_MAX);
  }
  return _MaxThickness;
}

double VyrQelMsbSideDomain::GetMinThickness()
{
  // The maximum serves as the mark for both values, because an unmeasured minimum is not negative:
  // Flip1DSides resets it to DBL_MAX.
  if (_MaxThickness < 0.0)
  {
    double minimum = 0.0;
    double maximum = 0.0;
    GetThinSideThickness(minimum, maximum, DBL_MAX, DBL_MAX);
  }
  return _MinThickness;
}

// Builds no sides itself, so the two loops must already be in _Sides1D as sides 0 and 1.
HRESULT VyrQelMsbSideDomain::GetDistanceRatio(double bound, double& ratio) const
{
  if (_NumberOfLoops != 2)
    return E_UNEXPECTED;
  return VyrQelTopologyServices::GetDistanceRatioNearIntVert(Get1DSide(0), Get1DSide(1), bound, ratio);
}

HRESULT VyrQelMsbSideDomain::GetJoiningSideLengths(double& first, double& second, const VyrQelMsbSideDomain* sideA,
                                                   const VyrQelMsbSideDomain* sideB)
{
  // Both lengths start as unknown, so a caller that gets an early error does not read stale
  // values.
  first = -1.0;
  second = -1.0;
  if (!sideA || !sideB)
    return E_INVALIDARG;
  if (_NumberOfLoops != 1)
    return E_UNEXPECTED;
  VYR_TRY(Build1DSidesOneLoop(sideA, sideB));
  // Sides 0 and 2 connect sides 1 and 3, between which the thickness is measured.
  first = GetSide1DLength(Get1DSide(0));
  second = GetSide1DLength(Get1DSide(2));
  return S_OK;
}

HRESULT VyrQelMsbSideDomain::GetTwoLoopsLength(double& first, double& second)
{
  if (_NumberOfLoops != 2)
    return VYR_FAIL("loop lengths need a ring side");
  VYR_TRY(Build1DSidesTwoLoops());
  first = GetSide1DLength(Get1DSide(0));
  second = GetSide1DLength(Get1DSide(1));
  // A loop length of zero or less is treated as a failure, so after S_OK a caller may divide by
  // either length.
  return first > 0.0 && second > 0.0 ? S_OK : VYR_FAIL("a loop of the ring has no length");
}

// ---- Checks -----------------------------------------------------------------------------------

bool VyrQelMsbSideDomain::CheckTurningAngles(double maxTurn, double maxDifference)
{
  // Sides that already exist are used as they are. Missing ones are built only for a single loop;
  // a ring without sides fails the check at once.
  if (_Sides1D.IsEmpty() && (_NumberOfLoops != 1 || FAILED(Build1DSidesOneLoop(0, DBL_MAX, nullptr))))
    return false;
  std::vector<double> turns;
  for (int i = 0; i < _Sides1D.Size(); ++i)
  {
    double turn = 0.0;
    if (!Get1DSide(i) || FAILED(GetTurningAngle(i, turn)) || turn > maxTurn)
      return false;
    turns.push_back(turn);
  }
  // Opposite sides are compared only in a layout of four. Turns of 0.2 and 1.5 with a
  // maxDifference of 1.0 fail, as they differ by 1.3, even if both are below maxTurn.
  if (turns.size() == 4 &&
      (std::abs(turns[0] - turns[2]) > maxDifference || std::abs(turns[1] - turns[3]) > maxDifference))
    return false;
  for (int i = 0; i < _Sides1D.Size(); ++i)
    if (Get1DSide(i)->GetNbEdge() >= 2 && HasUnevenCurvature(Get1DSide(i)))
      return false;
  return true;
}

// Compares the turning per length of the edges of one side and reports a side that bends hard in
// one part and hardly in another. Two edges of length 10 turning 1.5 and 0.1 give 0.15 and 0.01;
// the second is below a quarter of the peak and long enough, so the side is uneven.
bool VyrQelMsbSideDomain::HasUnevenCurvature(const VyrQelTopWire* wire) const
{
  if (!wire || wire->GetNbEdge() < 2)
    return false;
  std::vector<double> values;
  std::vector<double> lengths;
  double total = 0.0;
  double largestTurn = 0.0;
  for (int i = 0; i < wire->GetNbEdge(); ++i)
  {
    const VyrQelTopEdge* edge = wire->GetEdge(i, nullptr);
    if (!edge)
      return false;
    values.push_back(edge->GetTurningAngleUseGeom(kNoTurnDistance));
    lengths.push_back(edge->GetLength(1));
    total += lengths.back();
    largestTurn = std::max(largestTurn, values.back());
  }
  // The largest turn of a single edge counts here, not the sum over the side.
  if (largestTurn < kFlatTurn)
    return false;
  double peak = 0.0;
  for (std::size_t i = 0; i < values.size(); ++i)
  {
    // The division is skipped for a tiny edge, whose length would blow the value up.
    if (lengths[i] > kCurvatureMinShare * total)
      values[i] /= lengths[i];
    peak = std::max(peak, values[i]);
  }
  double peakLength = 0.0;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i] > kPeakShare * peak)
      peakLength += lengths[i];
  // The flat edge must also be longer than a quarter of the stretch near the peak, so a short flat
  // piece does not condemn the side.
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i] < kLowShare * peak && lengths[i] > kLowShare * peakLength)
      return true;
  return false;
}

bool VyrQelMsbSideDomain::HasValidTurningAngle() const
{
  if (_Sides1D.Size() != 4 || !Get1DSide(0) || !Get1DSide(1) || !Get1DSide(2) || !Get1DSide(3))
    return false;
  double first = 0.0;
  double third = 0.0;
  // A turn that cannot be measured counts as valid; the check refuses only on evidence.
  if (FAILED(GetTurningAngle(0, first)) || FAILED(GetTurningAngle(2, third)))
    return true;
  if (std::abs(first - third) < kTurnMismatch)
    return true;
  // A large difference alone is not enough. Turns of 400 and 280 degrees differ by 120 but stay
  // within the factor 1.5 and pass; 200 and 60 degrees fail both tests.
  return !(first > kTurnRatio * third || third > kTurnRatio * first);
}

// Opposite lengths that differ by the ratio are enough for a distortion. From three quarters of
// the ratio on, the turns of the other two sides decide: with a ratio of 4, lengths 3.2 and 1
// count only if sides 1 and 3 turn more than 30 degrees apart.
bool VyrQelMsbSideDomain::IsDistorted(double ratio)
{
  if (_Sides1D.IsEmpty() && (_NumberOfLoops != 1 || FAILED(Build1DSidesOneLoop(1, DBL_MAX, nullptr))))
    return false;
  std::vector<double> lengths;
  for (int i = 0; i < _Sides1D.Size(); ++i)
  {
    if (!Get1DSide(i))
      return false;
    lengths.push_back(Get1DSide(i)->GetLengthUseGeom());
  }
  if (lengths.size() == 2)
    return lengths[0] >= ratio * lengths[1] || lengths[1] >= ratio * lengths[0];
  if (lengths.size() != 4)
    return false;
  const auto beyond = [&lengths](std::size_t i, std::size_t j, double r) {
    return lengths[i] >= r * lengths[j] || lengths[j] >= r * lengths[i];
  };
  if (beyond(0, 2, ratio) || beyond(1, 3, ratio))
    return true;
  // The return value tells whether both turns could be measured; the answer itself is in differ.
  const auto turnsDiffer = [this](int i, int j, bool& differ) {
    double a = 0.0;
    double b = 0.0;
    if (FAILED(GetTurningAngle(i, a)) || FAILED(GetTurningAngle(j, b)))
      return false;
    differ = std::abs(a - b) > kFlatTurn;
    return true;
  };
  const double near = kDistortionShare * ratio;
  bool differ = false;
  if (beyond(0, 2, near))
  {
    // If a turn is missing, the whole check ends with false and the second pair is not looked at.
    if (!turnsDiffer(1, 3, differ))
      return false;
    if (differ)
      return true;
  }
  if (beyond(1, 3, near))
    return turnsDiffer(0, 2, differ) && differ;
  return false;
}

bool VyrQelMsbSideDomain::HasCornerOutside(const VyrQelTopWire* wire, double low, double high)
{
  if (!wire || wire->GetNbEdge() < 2)
    return false;
  VyrQelListOfTopologicalObject vertices;
  wire->GetAllVertices(vertices, 3);
  // The first and last vertices are the ends of the side, so only the vertices between them are
  // tested. One whose angle cannot be measured is passed over.
  for (int i = 1; i + 1 < vertices.Size(); ++i)
  {
    double angle = 0.0;
    if (SUCCEEDED(GetCornerAngle(static_cast<VyrQelTopVertex*>(vertices.GetAt(i)), angle)) &&
        (angle < low || angle > high))
      return true;
  }
  return false;
}

// Looks at sides 0 and 2 only, and answers false for a ring or an incomplete layout.
bool VyrQelMsbSideDomain::HasSideCornerOutside(double low, double high)
{
  if (_NumberOfLoops == 2 || _Sides1D.Size() != 4)
    return false;
  return HasCornerOutside(Get1DSide(0), low, high) || HasCornerOutside(Get1DSide(2), low, high);
}

bool VyrQelMsbSideDomain::HasShortDomainRun(double limit) const
{
  if (_Sides1D.Size() < 3)
    return false;
  // A run is a stretch of a 1D side along one domain of the side. A run is judged where the next
  // one starts, so the last run of each 1D side is never judged.
  for (int i = 0; i < _Sides1D.Size(); ++i)
  {
    const VyrQelTopWire* side = Get1DSide(i);
    if (!side)
      return false;
    const VyrQelTopDomain* runDomain = nullptr;
    double runLength = 0.0;
    for (int k = 0; k < side->GetNbEdge(); ++k)
    {
      VyrQelTopEdge* edge = side->GetEdge(k, nullptr);
      const VyrQelTopDomain* domain = edge ? GetDomainInSide(edge) : nullptr;
      if (!domain)
        return false;
      // With a limit of 2, an edge of length 1 in one domain followed by one of length 3 in
      // another is a short run. In the opposite order the short run is the last one and is not
      // reported.
      if (runDomain && domain != runDomain)
      {
        if (runLength < limit)
          return true;
        runLength = 0.0;
      }
      runDomain = domain;
      runLength += edge->GetLength(0);
    }
  }
  return false;
}

// The side is convex if the material angle at its edges does not exceed _MinimumAngle. One edge
// whose angle cannot be found makes the answer false.
bool VyrQelMsbSideDomain::Is1DSideConvex(VyrQelMapPtrToDouble& cache, int index)
{
  const VyrQelTopWire* side = Get1DSide(index);
  if (!side)
    return false;
  for (int k = 0; k < side->GetNbEdge(); ++k)
  {
    double angle = 0.0;
    if (FAILED(VyrQelMsbServices::GetMaterialAngle(side->GetEdge(k, nullptr), _Region, angle, cache, 0)))
      return false;
    if (angle > _MinimumAngle)
      return false;
  }
  return true;
}

double VyrQelMsbSideDomain::GetMaxCornerAngle()
{
  VyrQelListOfTopologicalObject corners;
  GetCornerVertices(corners);
  // Stays at -1 if there is no corner or none could be measured.
  double largest = -1.0;
  for (VyrQelTopVertex* corner : VyrTyped<VyrQelTopVertex>(corners))
  {
    double angle = 0.0;
    if (SUCCEEDED(GetCornerAngle(corner, angle)))
      largest = std::max(largest, angle);
  }
  return largest;
}
