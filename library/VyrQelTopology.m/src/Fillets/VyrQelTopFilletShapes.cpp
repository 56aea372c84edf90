// The fillet shapes: the grouping of a blend face with its smoothly joined neighbour, and the
// choice of the sides across which a shape's blend goes on.
#include "VyrFace.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopFilletTools.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSurface.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace VyrQelTopFilletTools;

namespace
{
constexpr double kContinuityTolerance = 1e-8;
constexpr int kContinuitySamples = 20;
constexpr double kLeadingEdgeAngle = 135.0;  // degrees: the surface folds back on itself
constexpr double kMaterialStepRatio = 0.01;  // of the edge length
constexpr double kUniformRadii = 0.15;       // relative spread of radii that are one
// Machine epsilon of double: a largest radius at or below it counts as zero, which keeps the
// relative spread from being divided by zero.
constexpr double kTinyRadius = 2.220446049250313e-16;

// Compares two values by ratio, in either order. With a factor of 1.2, 10 and 11.9 agree since
// 11.9 < 12, but 10 and 12 do not, as the test is strict. Zero and negative values agree with
// nothing, so a missing side of length -1 fails every comparison. Agreement does not carry over:
// 10 agrees with 11.5 and 11.5 with 13, yet 10 and 13 differ, so callers must test all three
// pairs.
struct Within
{
  double factor;
  bool operator()(double a, double b) const { return a < b * factor && b < a * factor; }
};
constexpr Within kWithin20{1.2};
constexpr Within kWithin10{1.1};
constexpr Within kWithinTenth{1.001};

// The result is in radians and is an angle only if both vectors have unit length.
double AngleBetween(const double first[3], const double second[3])
{
  const double dot = first[0] * second[0] + first[1] * second[1] + first[2] * second[2];
  // Rounding can push the product of two unit vectors just past 1, where acos would return NaN.
  return std::acos(std::clamp(dot, -1.0, 1.0));
}

bool IsCylinder(const VyrQelTopFace* face)
{
  VyrFace* cad = face ? face->GetVyrFace() : nullptr;
  VyrSurface* surface = cad ? cad->GetSurface() : nullptr;
  return surface && surface->IsATypeOf(kVyrCylinderType);
}

bool HasSurface(const VyrQelTopFace* face)
{
  VyrFace* cad = face ? face->GetVyrFace() : nullptr;
  return cad && cad->GetSurface();
}

bool HasFreeEdge(const VyrQelTopWire* wire)
{
  for (VyrQelTopologicalObject* object : wire ? wire->GetEdges() : VyrQelListOfTopologicalObject())
    if (object && static_cast<VyrQelTopEdge*>(object)->IsFree())
      return true;
  return false;
}
}  // namespace

// ---- Grouping -------------------------------------------------------------------------------------

// Whether the surface folds back across the edge: the normals one mesh size into either face
// make more than 135 degrees.
bool VyrQelTopFilletManager::IsLeadingEdge(VyrQelTopEdge* edge, const VyrQelTopFace* face,
                                           const VyrQelTopFace* other) const
{
  // The edge must have a curve on support and a start vertex, which GroupFacesWithKey checks
  // beforehand. An evaluation that fails gives false, which the caller takes as no fold, so the
  // faces are then grouped.
  VyrQelTopManager* manager = GetTopManager();
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  manager->GetMeshSpecs()->GetMeshSizes(meshSize, minSize, maxSize);

  const double length = edge->GetLength(0);
  double normals[2][3];
  int evaluated = 0;
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
  {
    // The array holds two normals, so a third use has to end the loop before it is evaluated.
    if (evaluated == 2)
      break;
    double direction[3];
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    // The direction into the face is taken at mid-edge with a step of one percent of the length:
    // for a length of 50, at 25 with a step of 0.5.
    if (FAILED(use->GetMatDirOnTess(0.5 * length, kMaterialStepRatio * length, direction, nullptr)))
      return false;
    double xyz[3];
    int segment = 0;
    edge->GetCurveOnSupport()->GetCoorOnTess(0.5 * length, segment, xyz);
    // The start vertex only supplies a support point to copy. The copy is moved to mid-edge and
    // then placed on the support of this use, and each use needs its own copy because the
    // displacement below changes it.
    VyrQel2DPointOnSupport point(*start->GetPointOnSupport());
    point.SetCoordinates(xyz);
    if (FAILED(edge->GetPointOnSupportFromUse(&point, use, 0.5 * length)))
      return false;
    // The step follows the surface, so the normal is read inside the face and not on the edge
    // shared with the other one.
    point.Displace(direction, meshSize, nullptr, VyrQelPointOnSupport::Geodesic);
    if (FAILED(point.EvalDirection(normals[evaluated])))
      return false;
    ++evaluated;
  }
  if (evaluated != 2 || Degrees(AngleBetween(normals[0], normals[1])) <= kLeadingEdgeAngle)
    return false;
  static const VyrSwitch print("VyrQelTopPrint");
  if (print.IsOn())
    VyrQelTraceServices::_Print->TraPrint(
        " VyrQelTopFilletManager::GroupFaces, Filtre bord d attaque pour l'edge: %u, face: %u, radialFace: %u \n",
        edge->GetTag(), face->GetTag(), other->GetTag());
  return true;
}

HRESULT VyrQelTopFilletManager::GroupFaces(const VyrQelTopFace* face, int mode, VyrQelTopFace**& faces, int& count)
{
  return GroupFacesWithKey(face, mode, faces, count, false);
}

// On success faces[0] is the given face and faces[1] the first neighbour accepted, in the order of
// the border edges. The array comes from new[] and is handed to the caller, while a refused
// argument or a face without border leaves it null with a count of 0.
HRESULT VyrQelTopFilletManager::GroupFacesWithKey(const VyrQelTopFace* face, int mode, VyrQelTopFace**& faces,
                                                  int& count, bool useFaceKey)
{
  faces = nullptr;
  count = 0;
  if (!face || !_Algorithms)
    return E_INVALIDARG;
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || !manager->GetMeshSpecs())
    return VYR_FILLET_FAIL("no topology manager or global specifications");

  VyrQelListOfTopologicalObject borders;
  face->GetBorderEdges(borders, 1);
  borders.RemoveDuplicate();
  if (borders.Size() == 0)
    return VYR_FILLET_FAIL("the face has no border edge");
  // Room for the face and its neighbour, whatever the number of border edges.
  faces = new VyrQelTopFace*[static_cast<std::size_t>(std::max(2, borders.Size()))]();
  faces[0] = const_cast<VyrQelTopFace*>(face);
  count = 1;

  HRESULT result = S_OK;
  const bool solid = manager->GetSupportDimension() >= 3;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(borders))
  {
    // More than two faces meet here, so there is no single neighbour across the edge.
    if (!edge || edge->GetDegree(0) > 2)
      continue;
    unsigned char continuous = 0;
    VyrQelTopFace* face1 = nullptr;
    VyrQelTopFace* face2 = nullptr;
    result = edge->CheckCurvatureContinuity(kContinuityTolerance, mode, continuous, face1, face2, kContinuitySamples);
    if (FAILED(result) || !continuous || !face1 || !face2)
      continue;
    // A seam has the face on both sides: the face is no neighbour of itself.
    if (face1 == face2)
      continue;
    // With useFaceKey, a neighbour that already carries the current key is passed over. The key of
    // the face itself is ignored, and keys are only read here, not set.
    if (useFaceKey && ((face1 != face && face1->HasCurrentKey()) || (face2 != face && face2->HasCurrentKey())))
      continue;
    VyrQelTopFace* other = face1 == face ? face2 : face1;
    // These cases need no fold test: a support of dimension 3 or more, a face without CAD surface
    // on either side, or two cylinders. Other pairs must first pass IsLeadingEdge.
    bool accepted = solid || !HasSurface(face) || !HasSurface(other) || (IsCylinder(face) && IsCylinder(other));
    if (!accepted)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      const double length = edge->GetLength(0);
      // The fold test samples mid-edge on both sides, so it needs two uses, a curve, both vertices
      // and a real length. Adding 1 makes a length lost in rounding, such as 1e-17, count as zero.
      if (edge->GetNumberOfEdgeUse() != 2 || !edge->GetCurveOnSupport() || length + 1.0 == 1.0 || !start ||
          !end)
        continue;
      if (IsLeadingEdge(edge, face, other))
        continue;
      accepted = true;
    }
    faces[1] = other;
    count = 2;
    break;
  }

  // The ribbon computations serve only a face left alone by the loop and registered as a ribbon.
  // The second one runs only if the first leaves done at 0.
  if (count == 1 && _RibbonFaceMap.Find(const_cast<VyrQelTopFace*>(face)) >= 0)
  {
    int done = 0;
    ComputeShapeForClosedRibbons(faces, count, 1, done);
    if (!done)
      ComputeShapeFromClosedRibbon(faces, count, done);
  }
  return result;
}

// ---- Propagation sides ----------------------------------------------------------------------------

namespace
{
// The choice of propagation sides among the sides of one shape.
class PropagationChoice
{
public:
  // The list of sides must not be empty, since the extremes of the radii are dereferenced below.
  // The caller keeps its own copy of the list to turn the chosen indices back into wires.
  PropagationChoice(VyrQelTopShape* shape, std::vector<VyrQelTopWire*> sides, double maxRadius, bool closed)
      : _Shape(shape), _Sides(std::move(sides)), _Max(maxRadius), _Closed(closed)
  {
    for (VyrQelTopWire* side : _Sides)
    {
      _Length.push_back(side ? side->GetLength() : -1.0);
      _Radius.push_back(side ? std::abs(shape->GetAverageRadius(side, 1, 1)) : 0.0);
      _Signed.push_back(side ? shape->GetAverageRadius(side, 1, 1) : 0.0);
    }
    for (std::size_t i = 0; i < _Sides.size(); ++i)
      if (_Radius[i] < _Max)
        ++_Candidates;
    const auto [low, high] = std::minmax_element(_Radius.begin(), _Radius.end());
    // Radii 9, 9.5 and 10 spread by (10 - 9) / 10 = 0.1 and count as uniform; 8, 9 and 10 spread
    // by 0.2 and do not. A closed body is never treated as uniform.
    _Uniform = !_Closed && *high > kTinyRadius && (*high - *low) / *high < kUniformRadii;
  }

  // Returns indices into the sides; an empty result means that no special side is set on the
  // shape. Zero and one candidate are settled first, so the rules by number of sides can count on
  // at least two.
  std::vector<int> Choose()
  {
    const int n = static_cast<int>(_Sides.size());
    if (n == 1 || _Candidates == 0)
      return {};
    if (_Candidates == 1)
      for (int i = 0; i < n; ++i)
        if (IsCandidate(i))
          return {i};
    if (n == 3)
      return DropAboveMax(ThreeSides());
    if (n == 4)
      return FourSides();
    return TwoOrMany();
  }

private:
  bool IsCandidate(int i) const { return _Radius[i] < _Max; }

  std::vector<int> ThreeSides()
  {
    if (!_Closed)
    {
      // m is the longest side, p and q the two others. With lengths 10, 10.5 and 30, m is 2 and p
      // and q are 0 and 1.
      int m = 0;
      for (int i = 1; i < 3; ++i)
        if (_Length[i] > _Length[m])
          m = i;
      const int p = (m + 1) % 3;
      const int q = (m + 2) % 3;
      // Three similar lengths give no main direction, so the shape is flagged as isolated and
      // propagates nowhere.
      if (kWithin20(_Length[0], _Length[1]) && kWithin20(_Length[1], _Length[2]) && kWithin20(_Length[0], _Length[2]))
      {
        _Shape->SetFlag(VyrQelTopFilletManager::IsolatedShape);
        return {};
      }
      // Two similar sides and a longer one without free edge: the lengths do not decide, so the
      // radii do, unless they are uniform too.
      if (kWithin20(_Length[p], _Length[q]) && !HasFreeEdge(_Sides[m]))
      {
        if (_Uniform)
        {
          _Shape->SetFlag(VyrQelTopFilletManager::IsolatedShape);
          return {};
        }
        return RadiusRule();
      }
      return LengthRule();
    }
    if (!(kWithin10(_Length[0], _Length[1]) && kWithin10(_Length[1], _Length[2]) && kWithin10(_Length[0], _Length[2])))
      return LengthRule();
    // On a closed body, sides alike in length and radius leave nothing to choose by, and no side
    // is returned. The isolated flag is not set in this case.
    if (kWithinTenth(_Radius[0], _Radius[1]) && kWithinTenth(_Radius[1], _Radius[2]) &&
        kWithinTenth(_Radius[0], _Radius[2]))
      return {};
    return RadiusRule();
  }

  // Picks the two sides whose signed radii are closest. For 5, 6 and -5 the differences are 1, 11
  // and 10, so sides 0 and 1 pair up, whereas absolute radii would have paired 0 with 2. A tie for
  // the smallest difference leaves i at -1 and hands over to LengthRule.
  std::vector<int> RadiusRule()
  {
    // The signed radii: a side that curves the other way is far from its neighbours.
    const double d01 = std::abs(_Signed[0] - _Signed[1]);
    const double d12 = std::abs(_Signed[1] - _Signed[2]);
    const double d20 = std::abs(_Signed[2] - _Signed[0]);
    int i = -1;
    int j = -1;
    int third = -1;
    if (d01 < d12 && d01 < d20)
      i = 0, j = 1, third = 2;
    else if (d12 < d01 && d12 < d20)
      i = 1, j = 2, third = 0;
    else if (d20 < d01 && d20 < d12)
      i = 0, j = 2, third = 1;
    if (i < 0 || _Uniform)
      return LengthRule();
    if (IsCandidate(i) && IsCandidate(j))
      return {i, j};
    // A pair with a side at or above the maximum radius gives way to the remaining side, which
    // DropAboveMax may still remove.
    return {third};
  }

  // Pairs the two sides closest in length and keeps either the pair or the remaining side. Lengths
  // 10, 30 and 31 pair sides 1 and 2, and the short side 0 is left out if both are candidates.
  // Lengths 30, 10 and 11 pair the same sides, but side 0 is longer and is returned alone.
  std::vector<int> LengthRule()
  {
    const double e01 = std::abs(_Length[0] - _Length[1]);
    const double e12 = std::abs(_Length[1] - _Length[2]);
    const double e20 = std::abs(_Length[2] - _Length[0]);
    int i = 0;
    int j = 0;
    if (e12 <= e01)
      (e20 <= e12) ? (i = 0, j = 2) : (i = 1, j = 2);
    else
      (e20 <= e01) ? (i = 0, j = 2) : (i = 0, j = 1);
    // The three indices add up to 3, so this is the one outside the pair.
    const int remaining = 3 - i - j;
    if ((_Length[remaining] < _Length[j] && IsCandidate(i) && IsCandidate(j)) || _Radius[remaining] > _Max)
      return {i, j};
    return {remaining};
  }

  std::vector<int> DropAboveMax(std::vector<int> chosen) const
  {
    // Needed because LengthRule can return a pair without testing its radii. A radius equal to the
    // maximum is no candidate, yet it is kept here.
    std::erase_if(chosen, [this](int i) { return _Radius[i] > _Max; });
    return chosen;
  }

  bool PairQualifies(int a, int b) const
  {
    if (_Closed)
      return IsCandidate(a) && IsCandidate(b);
    if (IsCandidate(a) && IsCandidate(b))
      return true;
    // On an open body a side over the limit may still join a close candidate. With a maximum of
    // 10, radii 9 and 10.5 differ by 1.5 / 10.5 = 0.14 and qualify; 9 and 11 differ by 0.18 and do
    // not.
    const auto close = [this](int candidate, int other) {
      return IsCandidate(candidate) && !IsCandidate(other) && _Radius[other] > 0.0 &&
             (_Radius[other] - _Radius[candidate]) / _Radius[other] < kUniformRadii;
    };
    return close(a, b) || close(b, a);
  }

  std::vector<int> FourSides() const
  {
    const bool even = PairQualifies(0, 2);
    const bool odd = PairQualifies(1, 3);
    if (even && odd)
    {
      // Clearly smaller radii win before the differences are compared. For 2, 5, 2.2 and 5, both 2
      // and 2.2 are under 2.5, so sides 0 and 2 are taken although 1 and 3 match exactly.
      const auto below = [this](int a, int b, int c, int d) {
        return _Radius[a] < 0.5 * _Radius[c] && _Radius[a] < 0.5 * _Radius[d] && _Radius[b] < 0.5 * _Radius[c] &&
               _Radius[b] < 0.5 * _Radius[d];
      };
      if (below(0, 2, 1, 3))
        return {0, 2};
      if (below(1, 3, 0, 2))
        return {1, 3};
      if (std::abs(_Radius[1] - _Radius[3]) < std::abs(_Radius[0] - _Radius[2]))
        return {1, 3};
      return {0, 2};
    }
    if (even)
      return {0, 2};
    if (odd)
      return {1, 3};
    // No opposite pair qualifies, so the two candidates are adjacent. Only the one with the
    // smaller radius is kept, the second on a tie.
    std::vector<int> candidates;
    for (int i = 0; i < 4 && candidates.size() < 2; ++i)
      if (IsCandidate(i))
        candidates.push_back(i);
    if (candidates.size() < 2)
      return candidates;
    return {_Radius[candidates[0]] < _Radius[candidates[1]] ? candidates[0] : candidates[1]};
  }

  std::vector<int> TwoOrMany() const
  {
    const int n = static_cast<int>(_Sides.size());
    if (_Candidates == 2)
    {
      std::vector<int> both;
      for (int i = 0; i < n; ++i)
        if (IsCandidate(i))
          both.push_back(i);
      return both;
    }
    // With three or more candidates among five or more sides, the two smallest radii are sought.
    // On a closed body a side replaces the current second only if it curves the same way as the
    // first.
    int first = 0;
    for (int i = 1; i < n; ++i)
      if (_Radius[i] < _Radius[first])
        first = i;
    int second = first != 0 ? 0 : 1;
    for (int i = 0; i < n; ++i)
      if (i != first && i != second && _Radius[i] <= _Radius[second] &&
          (!_Closed || (_Signed[i] >= 0.0) == (_Signed[first] >= 0.0)))
        second = i;
    return {first, second};
  }

  VyrQelTopShape* _Shape;
  std::vector<VyrQelTopWire*> _Sides;
  std::vector<double> _Length;
  std::vector<double> _Radius;  // absolute average radii
  std::vector<double> _Signed;
  double _Max;
  bool _Closed;
  int _Candidates = 0;
  bool _Uniform = false;
};
}  // namespace

HRESULT VyrQelTopFilletManager::ComputePropagationSides(VyrQelTopShape* shape) const
{
  if (!shape || !GetTopManager())
    return VYR_FILLET_FAIL("no shape or no topology manager");
  // This must run first: it may flag the shape as a closed ribbon, and the general choice below
  // must then leave it alone.
  ComputeClosedRibbonPropagationSides(shape);
  if (shape->IsFlagged(ClosedRibbonShape))
    return S_OK;
  if (shape->GetNbBoundaryWires() > 1)
    return S_OK;
  std::vector<VyrQelTopWire*> sides = Sides(shape, 0);
  static const VyrSwitch noComplex("VyrQelNoPropagationOnComplexFace");
  if (noComplex.IsOn() && sides.size() >= 5)
  {
    const VyrQelTopFace* face = shape->GetFace(0);
    VyrQelTraceServices::_Print->TraPrint(
        " VyrQelTopFilletManager::ComputePropagationSides: Remove propagation shape with nbSides=%d, nbFaces=%d, "
        "face=%u\n",
        static_cast<int>(sides.size()), shape->GetNbFaces(), face ? face->GetTag() : 0U);
    return S_OK;
  }
  if (sides.empty())
    return VYR_FILLET_FAIL("the shape has no side");

  // The const_cast is there because GetMaxRadius is called from a const method.
  const double maxRadius = const_cast<VyrQelTopFilletManager*>(this)->GetMaxRadius();
  PropagationChoice choice(shape, sides, maxRadius, IsClosedBody());
  std::vector<VyrQelTopWire*> chosen;
  for (int i : choice.Choose())
    chosen.push_back(sides[static_cast<std::size_t>(i)]);
  // Without a choice the shape's special sides are left as they were, and the call still succeeds.
  if (!chosen.empty())
    shape->SetSpecialSides(chosen.data(), static_cast<int>(chosen.size()));
  return S_OK;
}
