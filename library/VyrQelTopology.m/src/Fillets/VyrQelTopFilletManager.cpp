#include "VyrQelTopFilletManager.h"

#include "VyrFace.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrMathSortedArray.h"
#include "VyrPvqTopTools.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTimer.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletTools.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopShape.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSurface.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

using namespace VyrQelTopFilletTools;

namespace
{
constexpr double kClosedBodyRadiusFactor = 6.0;  // of the mesh size
constexpr double kOpenBodyRadiusFactor = 5.0;
constexpr double kInexactRadiusFactor = 10.0;
constexpr const char* kFilletRuleTypes[] = {"VyrQelStFilletRule", "VyrQelStFilletRule_Volatile"};
constexpr double kContinuityTolerance = 1e-8;
constexpr int kContinuitySamples = 20;
constexpr double kLeadingEdgeAngle = 135.0;  // degrees: the surface folds back on itself
constexpr double kMaterialStepRatio = 0.01;  // of the edge length
constexpr double kFirstCornerAngle = 0.9 * std::numbers::pi;
constexpr double kSecondCornerAngle = 0.75 * std::numbers::pi;
constexpr double kRadiusVariation = 0.2;
constexpr double kUniformRadii = 0.15;       // relative spread of radii that are one
constexpr double kTinyRadius = 2.220446049250313e-16;
constexpr double kInclusionRatio = 0.08;  // of the mesh size

struct Within
{
  double factor;
  bool operator()(double a, double b) const { return a < b * factor && b < a * factor; }
};
constexpr Within kWithin20{1.2};
constexpr Within kWithin10{1.1};
constexpr Within kWithinTenth{1.001};

// A list of borrowed rules for the rule set's filter.
struct RuleList
{
  std::vector<VyrIQelRule*> rules;
  void Append(VyrIQelRule* rule) { rules.push_back(rule); }
};

double AngleBetween(const double first[3], const double second[3])
{
  const double dot = first[0] * second[0] + first[1] * second[1] + first[2] * second[2];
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

VyrQelTopFilletManager::VyrQelTopFilletManager(VyrQelTopManagerAlgorithms* algorithms) : _Algorithms(algorithms) {}

VyrQelTopFilletManager::~VyrQelTopFilletManager() { Remove(); }

VyrQelTopManager* VyrQelTopFilletManager::GetTopManager() const
{
  return _Algorithms ? _Algorithms->GetTopManager() : nullptr;
}

bool VyrQelTopFilletManager::IsClosedBody() const { return VyrQelTopFilletTools::IsClosedBody(GetTopManager()); }

// ---- Life -----------------------------------------------------------------------------------------

HRESULT VyrQelTopFilletManager::Initialize()
{
  // A second recognition starts from nothing, so that no shape, fillet or reference is left over.
  Remove();
  _MaxRadius = 0.0;
  GetMaxRadius();
  HRESULT result = _FaceMap.Initialize(0, 0);
  for (VyrQelOrderedMap<void*, void*>* map : {&_ShapeMap, &_RibbonFaceMap, &_RibbonPointMap})
    if (const HRESULT initialised = map->Initialize(0, 0); FAILED(initialised) && SUCCEEDED(result))
      result = initialised;
  _SmallRadii.Initialize(0, 0);
  _LargeRadii.Initialize(0, 0);
  return result;
}

void VyrQelTopFilletManager::Remove()
{
  for (int i = 0; i < _FaceMap.Size(); ++i)
  {
    void* face = nullptr;
    void* shape = nullptr;
    if (_FaceMap.GetElement(i, face, shape) && shape && face)
      static_cast<VyrQelTopFace*>(face)->Release();
  }
  _FaceMap.Reset();
  _RibbonFaceMap.Reset();
  for (int i = 0; i < _ShapeMap.Size(); ++i)
  {
    void* shape = nullptr;
    void* fillet = nullptr;
    if (_ShapeMap.GetElement(i, shape, fillet))
      delete static_cast<VyrQelTopShape*>(shape);
  }
  _ShapeMap.Reset();
  _RibbonPointMap.Reset();
  if (_Fillets)
    for (const void* fillet : *_Fillets)
      delete static_cast<const VyrQelTopFillet*>(fillet);
  _Fillets.reset();
  _FilletEntries = 0;
  _SmallRadii.Reset();
  _LargeRadii.Reset();
}

// ---- Eligibility ----------------------------------------------------------------------------------

double VyrQelTopFilletManager::GetMaxRadius()
{
  VyrQelTopManager* manager = GetTopManager();
  VyrQelSupportDefinition* support = manager ? manager->GetSupportDefinition() : nullptr;
  VyrBody* body = support ? support->GetBody() : nullptr;
  if (!body)
    return -1.0;
  if (_MaxRadius != 0.0)
    return _MaxRadius;
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return -1.0;
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  specifications->GetMeshSizes(meshSize, minSize, maxSize);
  double radius = meshSize * (IsClosedBody() ? kClosedBodyRadiusFactor : kOpenBodyRadiusFactor);
  if (!VyrPvqTopTools::IsAWdnExactTopology(body))
    radius *= kInexactRadiusFactor;

  VyrIQelTopology* topology = manager->GetTopology();
  if (VyrQelRulesSet* rules = topology ? topology->GetRulesSet() : nullptr)
  {
    RuleList fillets;
    VyrQelRuleFilter filter;
    filter.Initialize();
    for (const char* type : kFilletRuleTypes)
    {
      filter.Type = type;
      rules->GetRules(fillets, filter);
    }
    for (VyrIQelRule* rule : fillets.rules)
    {
      VyrQelFeatureSelection* selection = nullptr;
      unsigned char flags[2] = {0, 0};
      double range[2] = {0.0, 0.0};
      if (!rule || FAILED(rule->GetSelection(selection)) || !selection ||
          FAILED(selection->GetParameterRange(0, flags, range)))
        continue;
      const double bound = flags[1] ? range[1] : (flags[0] ? range[0] : -1.0);
      if (bound >= 0.0 && bound > radius)
        radius = bound;
    }
  }
  _MaxRadius = radius;
  return _MaxRadius;
}

HRESULT VyrQelTopFilletManager::IsFaceEligible(VyrQelTopFace* face, double& smallestRadius)
{
  smallestRadius = DBL_MAX;
  if (!face)
    return E_INVALIDARG;
  double r1 = 0.0;
  double r2 = 0.0;
  VYR_TRY(face->ComputeRadii(r1, r2, nullptr));
  _SmallRadii.Add(face, r1);
  _LargeRadii.Add(face, r2);
  smallestRadius = r1;
  return std::abs(r1) < GetMaxRadius() ? S_OK : E_FAIL;
}

void VyrQelTopFilletManager::ComputeShapeSides(VyrQelTopShape* shape, int keepFirstPass) const
{
  if (!shape)
    return;
  double criteria[3] = {kFirstCornerAngle, kRadiusVariation, 0.0};
  shape->Compute(1, criteria);
  if (keepFirstPass == 0 && shape->GetNbSides() >= 5)
  {
    double second[3] = {kSecondCornerAngle, kRadiusVariation, 0.0};
    shape->Compute(1, second);
  }
}

// ---- Grouping -------------------------------------------------------------------------------------

// Whether the surface folds back across the edge: the normals one mesh size into either face
// make more than 135 degrees.
bool VyrQelTopFilletManager::IsLeadingEdge(VyrQelTopEdge* edge, const VyrQelTopFace* face,
                                           const VyrQelTopFace* other) const
{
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
    if (evaluated == 2)
      break;
    double direction[3];
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (FAILED(use->GetMatDirOnTess(0.5 * length, kMaterialStepRatio * length, direction, nullptr)))
      return false;
    double xyz[3];
    int segment = 0;
    edge->GetCurveOnSupport()->GetCoorOnTess(0.5 * length, segment, xyz);
    VyrQel2DPointOnSupport point(*start->GetPointOnSupport());
    point.SetCoordinates(xyz);
    if (FAILED(edge->GetPointOnSupportFromUse(&point, use, 0.5 * length)))
      return false;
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
  for (VyrQelTopologicalObject* object : borders)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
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
    if (useFaceKey && ((face1 != face && face1->HasCurrentKey()) || (face2 != face && face2->HasCurrentKey())))
      continue;
    VyrQelTopFace* other = face1 == face ? face2 : face1;
    bool accepted = solid || !HasSurface(face) || !HasSurface(other) || (IsCylinder(face) && IsCylinder(other));
    if (!accepted)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      const double length = edge->GetLength(0);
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

  if (count == 1 && _RibbonFaceMap.Find(const_cast<VyrQelTopFace*>(face)) >= 0)
  {
    VyrQelTopFace** ribbon = nullptr;
    int ribbonCount = 0;
    if (SUCCEEDED(ComputeShapeForClosedRibbons(face, ribbon, ribbonCount)) && ribbon && ribbonCount == 0)
    {
      delete[] ribbon;
      ribbon = nullptr;
    }
    if (!ribbon)
      ComputeShapeFromClosedRibbon(face, ribbon, ribbonCount);
    if (ribbon && ribbonCount > 0)
    {
      delete[] faces;
      faces = ribbon;
      count = ribbonCount;
    }
    else
      delete[] ribbon;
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
    _Uniform = !_Closed && *high > kTinyRadius && (*high - *low) / *high < kUniformRadii;
  }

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
      int m = 0;
      for (int i = 1; i < 3; ++i)
        if (_Length[i] > _Length[m])
          m = i;
      const int p = (m + 1) % 3;
      const int q = (m + 2) % 3;
      if (kWithin20(_Length[0], _Length[1]) && kWithin20(_Length[1], _Length[2]) && kWithin20(_Length[0], _Length[2]))
      {
        _Shape->SetFlag(VyrQelTopFilletManager::IsolatedShape);
        return {};
      }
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
    if (kWithinTenth(_Radius[0], _Radius[1]) && kWithinTenth(_Radius[1], _Radius[2]) &&
        kWithinTenth(_Radius[0], _Radius[2]))
      return {};
    return RadiusRule();
  }

  std::vector<int> RadiusRule()
  {
    const double d01 = std::abs(_Radius[0] - _Radius[1]);
    const double d12 = std::abs(_Radius[1] - _Radius[2]);
    const double d20 = std::abs(_Radius[2] - _Radius[0]);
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
    return {third};
  }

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
    const int remaining = 3 - i - j;
    if ((_Length[remaining] < _Length[j] && IsCandidate(i) && IsCandidate(j)) || _Radius[remaining] > _Max)
      return {i, j};
    return {remaining};
  }

  std::vector<int> DropAboveMax(std::vector<int> chosen) const
  {
    std::erase_if(chosen, [this](int i) { return _Radius[i] > _Max; });
    return chosen;
  }

  bool PairQualifies(int a, int b) const
  {
    if (_Closed)
      return IsCandidate(a) && IsCandidate(b);
    if (IsCandidate(a) && IsCandidate(b))
      return true;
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
  bool done = false;
  ComputeClosedRibbonPropagationSides(shape, done);
  if (done)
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

  const double maxRadius = const_cast<VyrQelTopFilletManager*>(this)->GetMaxRadius();
  PropagationChoice choice(shape, sides, maxRadius, IsClosedBody());
  std::vector<VyrQelTopWire*> chosen;
  for (int i : choice.Choose())
    chosen.push_back(sides[static_cast<std::size_t>(i)]);
  if (!chosen.empty())
    shape->SetSpecialSides(chosen.data(), static_cast<int>(chosen.size()));
  return S_OK;
}

// ---- Shapes and fillets ---------------------------------------------------------------------------

VyrQelTopFillet* VyrQelTopFilletManager::FilletOfShape(const VyrQelTopShape* shape) const
{
  void* fillet = nullptr;
  _ShapeMap.Lookup(const_cast<VyrQelTopShape*>(shape), fillet);
  return static_cast<VyrQelTopFillet*>(fillet);
}

void VyrQelTopFilletManager::SetFilletOfShape(const VyrQelTopShape* shape, VyrQelTopFillet* fillet)
{
  _ShapeMap.ModifyValue(const_cast<VyrQelTopShape*>(shape), fillet);
}

void VyrQelTopFilletManager::AddFilletToTable(VyrQelTopFillet* fillet)
{
  if (_Fillets && _Fillets->FindOrAdd(fillet) == 1)
    ++_FilletEntries;
}

void VyrQelTopFilletManager::DeleteFillet(VyrQelTopFillet* fillet)
{
  if (!fillet)
    return;
  if (_Fillets)
    _Fillets->Remove(fillet);
  delete fillet;
}

void VyrQelTopFilletManager::ComputeFilletData(VyrQelTopFillet* fillet)
{
  if (fillet && SUCCEEDED(fillet->ComputeExtremities()))
    fillet->ComputeGeometricalData(_SmallRadii, _LargeRadii);
}

HRESULT VyrQelTopFilletManager::BuildShapes(int mode)
{
  VyrQelTopManager* manager = GetTopManager();
  const VyrQelTopKeyReservation faceKey(manager, VyrQelTopologicalDimension::Face);
  _FaceKey = faceKey.Key();
  HRESULT result = S_OK;
  for (int i = 0; i < _FaceMap.Size(); ++i)
  {
    void* key = nullptr;
    void* held = nullptr;
    if (!_FaceMap.GetElement(i, key, held) || held)
      continue;
    auto* face = static_cast<VyrQelTopFace*>(key);
    if (face->HasCurrentKey())
      continue;
    VyrQelTopFace** group = nullptr;
    int count = 0;
    result = GroupFacesWithKey(face, mode, group, count, true);
    std::vector<VyrQelTopFace*> faces;
    for (int k = 0; group && k < count; ++k)
      if (group[k] && (count == 1 || !group[k]->HasCurrentKey()))
        faces.push_back(group[k]);
    delete[] group;
    if (faces.empty())
      continue;
    auto shape = std::make_unique<VyrQelTopShape>(_Algorithms);
    result = shape->Initialize(faces.data(), static_cast<int>(faces.size()));
    if (FAILED(result))
    {
      for (VyrQelTopFace* member : faces)
      {
        member->SetCurrentKey();
        const int index = _FaceMap.Find(member);
        if (index >= 0)
          _FaceMap.Remove(member);
      }
      continue;
    }
    ComputeShapeSides(shape.get(), 0);
    result = ComputePropagationSides(shape.get());
    for (VyrQelTopFace* member : faces)
    {
      member->SetCurrentKey();
      if (_FaceMap.Find(member) >= 0)
        _FaceMap.ModifyValue(member, shape.get());
      else
        _FaceMap.Add(member, shape.get());
      member->AddRef();
    }
    _ShapeMap.Add(shape.release(), nullptr);
  }
  _FaceKey = 0;
  return result;
}

HRESULT VyrQelTopFilletManager::BuildFillets()
{
  _Fillets = std::make_unique<VyrQelHashPTab>(_ShapeMap.Count(), 0);
  _FilletEntries = 0;
  HRESULT result = S_OK;
  for (int i = 0; i < _ShapeMap.Size(); ++i)
  {
    void* key = nullptr;
    void* fillet = nullptr;
    if (!_ShapeMap.GetElement(i, key, fillet) || fillet)
      continue;
    VyrQelTopFillet* created = nullptr;
    result = CreateFillet(static_cast<VyrQelTopShape*>(key), created);
  }
  return result;
}

HRESULT VyrQelTopFilletManager::Compute(int mode)
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || !manager->GetFirstFace())
    return VYR_FILLET_FAIL("no topology manager or no face");
  VyrQelTraceServices::_Print->TraPrint("\nFillets computation:\n-------------------\n");
  const double started = VyrQelTimer(0);

  // Eligible faces, by increasing smallest radius.
  std::vector<VyrQelTopFace*> eligible;
  std::vector<double> records;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
  {
    double radius = 0.0;
    if (SUCCEEDED(IsFaceEligible(face, radius)))
    {
      records.push_back(std::abs(radius));
      records.push_back(static_cast<double>(eligible.size()));
      eligible.push_back(face);
    }
  }

  HRESULT result = S_OK;
  if (!eligible.empty())
  {
    static const VyrSwitch noRibbons("VyrQelNotComputeClosedFilletRibbon");
    if (!noRibbons.IsOn())
      ComputeClosedRibbons();
    VyrMathSortedArray::VyrMathDoubleSort(records.data(), static_cast<int>(eligible.size()), 2, 1, 0);
    for (std::size_t k = 0; k < eligible.size(); ++k)
    {
      VyrQelTopFace* face = eligible[static_cast<std::size_t>(records[2 * k + 1])];
      if (_FaceMap.Find(face) < 0)
        _FaceMap.Add(face, nullptr);
    }
    result = BuildShapes(mode);
    if (_ShapeMap.Count() > 0)
    {
      result = BuildFillets();
      TrianglesOptimization();
    }
  }
  Traces();
  VyrQelTraceServices::_Print->TraPrint("\nEnd Fillets computation CPU: %f (ms)\n\n", VyrQelTimer(0) - started);
  return result;
}

HRESULT VyrQelTopFilletManager::CreateFillet(VyrQelTopShape* shape, VyrQelTopFillet*& fillet)
{
  fillet = nullptr;
  if (!shape || !_Fillets || !GetTopManager())
    return VYR_FILLET_FAIL("no shape, fillet table or topology manager");
  auto created = std::make_unique<VyrQelTopFillet>(_Algorithms, GetNewTag());
  VYR_TRY(created->Initialize());
  fillet = created.release();
  AddFilletToTable(fillet);
  fillet->AddShape(shape, 0);
  SetFilletOfShape(shape, fillet);

  HRESULT expanded = S_OK;
  const std::vector<VyrQelTopWire*> special = SpecialSides(shape);
  for (std::size_t k = 0; k < special.size(); ++k)
    expanded = ExpandFillet(fillet, shape, special[k], static_cast<short>(k));
  if (FAILED(expanded))
    return S_OK;
  VYR_TRY(fillet->ComputeExtremities());
  return fillet->ComputeGeometricalData(_SmallRadii, _LargeRadii);
}

HRESULT VyrQelTopFilletManager::ExpandFillet(VyrQelTopFillet*& fillet, VyrQelTopShape* shape, VyrQelTopWire* side,
                                             short atFront)
{
  VyrQelTopManager* manager = GetTopManager();
  if (!fillet || !shape || !side || !manager || !manager->GetMeshSpecs())
    return VYR_FILLET_FAIL("a fillet expansion lacks its fillet, shape, side or specifications");
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  manager->GetMeshSpecs()->GetMeshSizes(meshSize, minSize, maxSize);
  const double tolerance = kInclusionRatio * meshSize;

  VyrQelTopShape* current = shape;
  VyrQelTopWire* currentSide = side;
  for (;;)
  {
    VyrQelTopShape* neighbour = nullptr;
    const bool ribbon = current->IsFlagged(ClosedRibbonShape) != 0;
    const HRESULT found = ribbon ? GetNeighborShape(current, currentSide, neighbour)
                                 : GetNeighbor(current, currentSide, neighbour);
    if (FAILED(found) || !neighbour)
      return found;
    if (FilletOfShape(neighbour))
      return S_OK;
    const std::vector<VyrQelTopWire*> sides = SpecialSides(neighbour);
    if (sides.empty())
      return S_OK;
    VyrQelTopWire* matched = nullptr;
    for (VyrQelTopWire* candidate : sides)
      if (SameEdges(candidate, currentSide))
      {
        matched = currentSide;
        break;
      }
    if (!matched && ribbon)
      for (VyrQelTopWire* candidate : sides)
      {
        double common = 0.0;
        if (candidate && ((currentSide->IsIncluded(candidate, &common) && common >= candidate->GetLength() - tolerance) ||
                          (candidate->IsIncluded(currentSide, &common) && common >= currentSide->GetLength() - tolerance)))
        {
          matched = candidate;
          break;
        }
      }
    if (!matched)
      return S_OK;
    fillet->AddShape(neighbour, atFront);
    SetFilletOfShape(neighbour, fillet);
    fillet->AddInternalSide(matched, atFront);
    VyrQelTopWire* next = nullptr;
    GetNextSide(neighbour, matched, next);
    if (!next)
      return S_OK;
    current = neighbour;
    currentSide = next;
  }
}

HRESULT VyrQelTopFilletManager::GetNeighbor(VyrQelTopShape* shape, VyrQelTopWire* side,
                                            VyrQelTopShape*& neighbour) const
{
  neighbour = nullptr;
  VyrQelTopManager* manager = GetTopManager();
  if (!shape || !side || !manager || !manager->GetMeshSpecs())
    return VYR_FILLET_FAIL("no shape, side or specifications for the neighbour");
  const double limit = manager->GetMeshSpecs()->GetMaxEdgeTangencyAngle();
  for (VyrQelTopologicalObject* object : side->GetEdges())
  {
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    if (object && SUCCEEDED(static_cast<VyrQelTopEdge*>(object)->GetTangencyAngle(minimum, maximum, mean)) &&
        minimum > limit)
      return S_OK;
  }
  VyrQelListOfTopologicalObject faces;
  side->GetConnectedFaces(faces);
  faces.RemoveDuplicate();
  if (faces.Size() < 2)
    return S_OK;
  VyrQelTopShape* found = nullptr;
  bool seen = false;
  for (VyrQelTopologicalObject* object : faces)
  {
    auto* face = static_cast<VyrQelTopFace*>(object);
    if (!face || shape->IsIn(face) >= 0)
      continue;
    VyrQelTopShape* other = nullptr;
    GetShapeFromFace(face, other);
    if (!seen)
    {
      if (other)
      {
        found = other;
        seen = true;
      }
      continue;
    }
    if (other != found)
      return S_OK;
  }
  neighbour = found;
  return S_OK;
}

HRESULT VyrQelTopFilletManager::GetNeighborShape(VyrQelTopShape* shape, VyrQelTopWire* side,
                                                 VyrQelTopShape*& neighbour) const
{
  neighbour = nullptr;
  VyrQelTopManager* manager = GetTopManager();
  if (!shape || !side || !manager || !manager->GetMeshSpecs())
    return VYR_FILLET_FAIL("no shape, side or specifications for the neighbour");
  const double limit = manager->GetMeshSpecs()->GetMaxEdgeTangencyAngle();
  for (VyrQelTopologicalObject* object : side->GetEdges())
  {
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    if (object && SUCCEEDED(static_cast<VyrQelTopEdge*>(object)->GetTangencyAngle(minimum, maximum, mean)) &&
        minimum > limit)
      return S_OK;
  }
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  manager->GetMeshSpecs()->GetMeshSizes(meshSize, minSize, maxSize);
  double total = 0.0;
  std::vector<std::pair<VyrQelTopShape*, double>> accounts;
  for (VyrQelTopologicalObject* object : side->GetEdges())
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    if (!edge)
      continue;
    const double length = edge->GetLength(0);
    total += length;
    VyrQelTopWire single(edge, 1, 1);
    VyrQelListOfTopologicalObject faces;
    single.GetConnectedFaces(faces);
    faces.RemoveDuplicate();
    for (VyrQelTopologicalObject* faceObject : faces)
    {
      VyrQelTopShape* other = nullptr;
      GetShapeFromFace(static_cast<VyrQelTopFace*>(faceObject), other);
      if (!other || other == shape)
        continue;
      auto account = std::find_if(accounts.begin(), accounts.end(), [other](const auto& a) { return a.first == other; });
      if (account == accounts.end())
        accounts.emplace_back(other, length);
      else
        account->second += length;
    }
  }
  const std::pair<VyrQelTopShape*, double>* best = nullptr;
  for (const auto& account : accounts)
    if (!best || account.second > best->second)
      best = &account;
  if (best && !(total - kInclusionRatio * meshSize > best->second))
    neighbour = best->first;
  return S_OK;
}

HRESULT VyrQelTopFilletManager::GetNextSide(VyrQelTopShape* shape, VyrQelTopWire* side, VyrQelTopWire*& next) const
{
  next = nullptr;
  if (!shape || !side)
    return E_FAIL;
  for (VyrQelTopWire* special : SpecialSides(shape))
    if (special && !SameEdges(special, side))
      next = special;
  return S_OK;
}

// ---- Statistics -----------------------------------------------------------------------------------

void VyrQelTopFilletManager::Traces() const
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || !_Fillets)
    return;
  int notLoop = 0;
  int free = 0;
  int withEnds = 0;
  int startSides = 0;
  int startVertices = 0;
  int endSides = 0;
  int endVertices = 0;
  for (const void* pointer : *_Fillets)
  {
    const auto* fillet = static_cast<const VyrQelTopFillet*>(pointer);
    if (!fillet)
      continue;
    VyrQelTopWire* start = fillet->GetStartSide();
    VyrQelTopWire* end = fillet->GetEndSide();
    startSides += start ? 1 : 0;
    endSides += end ? 1 : 0;
    startVertices += fillet->GetStartVertex() ? 1 : 0;
    endVertices += fillet->GetEndVertex() ? 1 : 0;
    withEnds += (start || fillet->GetStartVertex()) && (end || fillet->GetEndVertex()) ? 1 : 0;
    if ((start || end) && !(start && end && SameEdges(start, end)) &&
        (!fillet->GetStartVertex() || fillet->GetStartVertex() != fillet->GetEndVertex()))
    {
      ++notLoop;
      bool onFree = false;
      for (VyrQelTopWire* side : {start, end})
      {
        VyrQelListOfTopologicalObject current;
        if (side)
          side->GetCurrentEdges(0, &current);
        for (VyrQelTopologicalObject* edge : current)
          onFree = onFree || (edge && static_cast<VyrQelTopEdge*>(edge)->IsFree());
      }
      free += onFree ? 1 : 0;
    }
  }
  if (VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats; stats && stats->IsActive())
  {
    stats->AddColumnAttrValue("FILLET", 1, "NbFillets", _Fillets->Size(), "SUM", "", 1, false);
    stats->AddColumnAttrValue("FILLET", 2, "NbFilletsNotLoop", notLoop, "SUM", "", 1, false);
    stats->AddColumnAttrValue("FILLET", 3, "NbFreeFillets", free, "SUM", "", 1, false);
  }
  VyrTrace& reference = *VyrQelTraceServices::_MshRef;
  reference.TraPrint("\nFillets information:\n");
  reference.TraPrint("Number of potential fillet faces : %d\n", _FaceMap.Count());
  reference.TraPrint("Total number of shapes           : %d\n", _ShapeMap.Count());
  reference.TraPrint("Number of fillets                : %d\n\n", _Fillets->Size());

  VyrTrace& print = *VyrQelTraceServices::_Print;
  int bySides[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < _ShapeMap.Size(); ++i)
  {
    void* shape = nullptr;
    void* fillet = nullptr;
    if (_ShapeMap.GetElement(i, shape, fillet))
      ++bySides[std::clamp(static_cast<VyrQelTopShape*>(shape)->GetNbSides(), 0, 5)];
  }
  print.TraPrint("Number of faces: %d, eligible faces: %d\n", manager->GetNumberOfFace(), _FaceMap.Count());
  print.TraPrint("Shapes with 1, 2, 3, 4, 5 or more sides: %d %d %d %d %d\n", bySides[1], bySides[2], bySides[3],
                 bySides[4], bySides[5]);
  print.TraPrint("Fillets: %d, with start and end: %d (start sides %d, start vertices %d, end sides %d, end "
                 "vertices %d)\n",
                 _Fillets->Size(), withEnds, startSides, startVertices, endSides, endVertices);
}

// ---- Closed ribbons -------------------------------------------------------------------------------

// The modeller's finder of closed fillet ribbons is not built yet: no ribbon is found, and the
// shapes grow as on any other faces.
HRESULT VyrQelTopFilletManager::ComputeClosedRibbons()
{
  VYR_NOT_YET("closed fillet ribbons");
  return S_OK;
}

HRESULT VyrQelTopFilletManager::ComputeShapeForClosedRibbons(const VyrQelTopFace*, VyrQelTopFace**& faces, int& count)
{
  faces = nullptr;
  count = 0;
  return VYR_NOT_YET("closed fillet ribbons");
}

HRESULT VyrQelTopFilletManager::ComputeShapeFromClosedRibbon(const VyrQelTopFace*, VyrQelTopFace**& faces, int& count)
{
  faces = nullptr;
  count = 0;
  return VYR_NOT_YET("closed fillet ribbons");
}

HRESULT VyrQelTopFilletManager::ComputeClosedRibbonPropagationSides(VyrQelTopShape*, bool& done) const
{
  done = false;
  return _RibbonFaceMap.IsEmpty() ? S_OK : VYR_NOT_YET("closed fillet ribbons");
}
