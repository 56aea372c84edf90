// The half-bead test of a work feature built on a U-shaped fillet: a narrow free arc whose
// sections stay round from both ends to a summit near its middle.
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBeadTools.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFeatureHalfBead.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace
{
using namespace VyrQelTopBeadTools;

// Context bit a feature must carry to be tested; without it Run returns S_OK and valid stays 0.
constexpr std::uint32_t kTestedByHalfBead = 0x2;
constexpr double kCornerAngle = 140.0;     // degrees
// Area over outline length is about half the width of a long strip, so 3 sizes lets through strips
// about 6 sizes wide.
constexpr double kMeanWidthRatio = 3.0;    // of the topology size
constexpr double kStepRatio = 0.02;        // of the free arc
constexpr double kStopRatio = 1.25;        // (b - a) / w: the walk has reached the summit
constexpr double kStopSeparation = 2.5;    // steps
// Two normals less than about 2.6 degrees apart count as parallel.
constexpr double kFlatDot = 0.999;
constexpr double kFlatShare = 0.4;
constexpr int kSymmetricNodes = 9;         // a longer half of this many nodes is balanced enough
constexpr double kSymmetryGap = 1.5;       // of the topology size
constexpr double kTipHalf = 0.5;           // of the topology size
// About 176.4 degrees between the two sides of the summit.
constexpr double kStraightTip = -0.998;    // cosine of a straight summit
// Rounds of the walk: past them the optimisation has been pulling the pair back, and the walk
// stops as if the ends had met (the step alone would cross the arc in 25).
constexpr int kMaxRounds = 60;

// Gives the vertex where edge k begins when the wire is followed in its own sense: an edge used
// against its direction gives its end vertex. Null when the wire has no edge k.
VyrQelTopVertex* StartVertex(const VyrQelTopWire* wire, int k)
{
  int orientation = 0;
  VyrQelTopEdge* edge = wire->GetEdge(k, &orientation);
  if (!edge)
    return nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return orientation == 1 ? start : end;
}

// Rejected: S_OK with valid false.
constexpr HRESULT kRejected = S_OK;

// One object serves one check. Run fills the members in order, and each step reads what the
// earlier ones left: FreeArc needs _Bounding and _Contour, Walk needs _Arc and its lengths, Decide
// needs _A, _B and the counts.
class HalfBeadCheck
{
public:
  HalfBeadCheck(VyrQelTopFeature* feature, double maximalWidth) : _Feature(feature), _MaxWidth(maximalWidth) {}

  ~HalfBeadCheck()
  {
    // The wires cut out by DisAssembleWire belong to this object; an entry that was not filled is
    // null and deletes as nothing.
    delete _Pieces[0];
    delete _Pieces[1];
  }

  // Missing data ends in a failure code, while a shape that does not qualify ends in S_OK with
  // valid 0, so callers must read both.
  HRESULT Run(unsigned char& valid)
  {
    valid = 0;
    VyrQelTopFeatureManager* features = _Feature->GetFeatureManager();
    if (!features)
      return VYR_FAIL("a work feature without feature manager");
    if (!_Feature->IsContext(kTestedByHalfBead))
      return S_OK;
    VyrQelTopManagerAlgorithms* algorithms = features->GetTopManagerAlgorithms();
    _Manager = algorithms ? algorithms->GetTopManager() : nullptr;
    if (!_Manager)
      return VYR_FAIL("half-bead check without topology");
    _Support = _Manager->GetTessSupport();
    if (!_Support)
      return E_UNEXPECTED;
    const VyrQelTopGlobalSpecifications* specs = _Manager->GetMeshSpecs();
    if (!specs)
      return VYR_FAIL("half-bead check without global specifications");
    _Size = specs->GetMaxSize();

    _Skin = std::make_unique<VyrQelTopSkin>(algorithms, 1);
    VYR_TRY(_Feature->GetAllFaces(_Skin.get()));
    if (!_Feature->GetBaseSkin())
      return kRejected;
    if (_Skin->GetNbBoundaryWires() != 1)
      return VYR_FAIL("a half-bead candidate with several outlines");
    if (_Feature->IsSummitSkinCreatedOnHole() != 0)
      return kRejected;
    _Bounding = _Feature->GetListOfBoundingEdges();
    _Contour = _Skin->GetExternalContour();
    if (!_Bounding || !_Contour)
      return VYR_FAIL("a half-bead candidate without base edges or outline");
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* last = nullptr;
    _Contour->GetCurrentVertices(first, last);
    // An outline is closed when its first and last vertices are the same object; CountCorners
    // relies on this when it pairs the first edge with the last.
    if (!first || first != last)
      return VYR_FAIL("a half-bead candidate whose outline is open");
    CountCorners();
    if (_Skin->GetNbFaces() == 0)
      return VYR_FAIL("a half-bead candidate without face");
    const double area = ActivateSkinFaces(_Manager, *_Skin);
    const CurveRef outline(_Contour->BuildCurve(1));
    if (!outline)
      return VYR_FAIL("a half-bead outline has no polyline");
    // With a size of 10 and an outline of 200, an area above 6000 is too wide on average and is
    // rejected before any walk.
    if (area > kMeanWidthRatio * _Size * CurveLength(outline.get()))
      return kRejected;
    bool kept = false;
    VYR_TRY(FreeArc(kept));
    if (!kept)
      return kRejected;
    Walk(kept);
    if (!kept)
      return kRejected;
    Decide(valid);
    return S_OK;
  }

private:
  // Counts the outline vertices where the angle between consecutive edges is under 140 degrees. A
  // vertex whose outgoing edge is a base edge is skipped. Decide uses the total.
  void CountCorners()
  {
    const int count = _Contour->GetNbEdge();
    for (int k = 0; k < count; ++k)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(_Contour->GetEdges().GetAt(k));
      auto* previous = static_cast<VyrQelTopEdge*>(_Contour->GetEdges().GetAt(k == 0 ? count - 1 : k - 1));
      VyrQelTopVertex* vertex = StartVertex(_Contour, k);
      if (!edge || !previous || !vertex || _Bounding->Contains(edge))
        continue;
      if (vertex->GetAngle(previous, edge, -1.0, 0, 0, 0) * 180.0 / std::numbers::pi < kCornerAngle)
        ++_Corners;
    }
  }

  // The outline without the base edges: the free arc.
  HRESULT FreeArc(bool& kept)
  {
    kept = false;
    auto* firstEdge = static_cast<VyrQelTopEdge*>(_Bounding->GetAt(0));
    if (!firstEdge)
      return VYR_FAIL("a half-bead candidate without base edge");
    VyrQelTopWire base(firstEdge, _Bounding->Size(), 1);
    for (int k = 1; k < _Bounding->Size(); ++k)
      if (auto* edge = static_cast<VyrQelTopEdge*>(_Bounding->GetAt(k)))
        base.AddEdge(edge, 0);
    // The two ends of the base chain are the places where the closed outline is cut in two.
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    base.GetCurrentVertices(ends[0], ends[1]);
    if (!ends[0] || !ends[1])
      return VYR_FAIL("the base of a half-bead candidate has an open end");
    // An outline that cannot be cut is a rejection, not an error: kept is still false and the
    // result is S_OK.
    if (FAILED(VyrQelTopManagerServices::DisAssembleWire(_Manager, _Contour, _Bounding, 1, ends, _Pieces)) ||
        !_Pieces[0])
      return S_OK;
    _Arc = CurveRef(_Pieces[0]->BuildCurve(1));
    if (!_Arc)
      return S_OK;
    _ArcLength = CurveLength(_Arc.get());
    // The opening of the arc is the straight distance between its ends, not a length on the
    // surface. It must be strictly below the maximal width.
    _Width = (PointAt(_Arc.get(), 0.0) - PointAt(_Arc.get(), _ArcLength)).Norm();
    kept = _Width < _MaxWidth;
    return S_OK;
  }

  // Moves a pair of points inward from both ends of the arc and examines the section between them
  // at each round. It leaves the pair around the summit in _A and _B. A failed optimisation or a
  // section wider than the maximum returns with kept false.
  void Walk(bool& kept)
  {
    kept = false;
    const double step = kStepRatio * _ArcLength;
    double w = _Width;
    _A = 0.0;
    _B = _ArcLength;
    for (int round = 0; round < kMaxRounds; ++round)
    {
      // The width is tested before the division. The ratio compares the arc left with its chord:
      // 20 left over a chord of 16 gives 1.25 and stops the walk, while a half circle gives about
      // 1.57 and goes on.
      if (_B < _A || w <= kTiny || (_B - _A) / w <= kStopRatio)
        break;
      _A += step;
      _B -= step;
      if (FAILED(VyrQelTessCurveServices::OptimizePosition(_Arc.get(), _A, _B, step, 0.0, 0.5, w, nullptr, nullptr)) ||
          w > _MaxWidth)
        return;
      if (w < kTiny)
        break;
      const auto from = Located(_Support, PointAt(_Arc.get(), _A), nullptr);
      const auto to = Located(_Support, PointAt(_Arc.get(), _B), from.get());
      const CurveRef path(from->ComputeSymetricPath(to.get(), nullptr));
      if (path)
      {
        // Only sections with a path are counted, so the flat share in Decide has the same basis as
        // _Flat.
        ++_Sections;
        const double length = CurveLength(path.get());
        const auto p4 = Located(_Support, PointAt(path.get(), 0.4 * length), from.get());
        const auto p6 = Located(_Support, PointAt(path.get(), 0.6 * length), p4.get());
        // On a round section the normal turns between 40% and 60% of the path; nearly equal
        // normals there mark the section as flat.
        if (NormalAt(p4.get()) * NormalAt(p6.get()) > kFlatDot)
          ++_Flat;
      }
      // Each round brings the points about two steps closer. For an arc of 100 the step is 2, and
      // a gap of 5 or less ends the walk before the points can cross.
      if (_B - _A <= kStopSeparation * step)
        break;
    }
    kept = true;
  }

  // Sets valid only after the flatness, symmetry, tip and corner tests have been passed.
  void Decide(unsigned char& valid)
  {
    const double summit = _A + 0.5 * (_B - _A);
    VyrQelList<VyrQelPointOnSupport> points;
    points.Append(Located(_Support, PointAt(_Arc.get(), 0.0), nullptr).release());
    points.Append(Located(_Support, PointAt(_Arc.get(), _ArcLength), nullptr).release());
    points.Append(Located(_Support, PointAt(_Arc.get(), summit), nullptr).release());
    // The two arc ends and the summit are given to the feature before the tests, so a candidate
    // rejected below still receives them.
    _Feature->SetPoints(points);
    // Of 10 sections 4 may be flat, 5 may not. With no section at all the test reads 0 <= 0 and
    // passes.
    if (!(_Flat <= kFlatShare * _Sections))
      return;
    valid = 1;

    const std::uint32_t faceTag = _Skin->GetFace(0) ? _Skin->GetFace(0)->GetTag() : 0;
    const double shortHalf = std::min(summit, _ArcLength - summit);
    const double longHalf = std::max(summit, _ArcLength - summit);
    const int nodes = NodeCount(longHalf, _Size) + 1;
    // Imbalance matters only on a coarse arc. With a size of 10 and halves of 30 and 50, the gap
    // of 20 exceeds 15, so the candidate falls if nodes is below 9.
    if (nodes < kSymmetricNodes && longHalf - shortHalf > kSymmetryGap * _Size)
    {
      valid = 0;
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFeatureHalfBead::CheckHalfBeadValidity:Half-bead non symetrique face = %u, maxLength = %f, "
          "minLength = %f, nbMaxEdges = %i \n",
          faceTag, longHalf, shortHalf, nodes);
    }
    if (!valid)
      return;
    const VyrMathVector top = PointAt(_Arc.get(), summit);
    // Looks half a size to each side of the summit, clamped to the arc so that a summit near an
    // end does not read outside it.
    VyrMathVector u = PointAt(_Arc.get(), std::max(summit - kTipHalf * _Size, 0.0)) - top;
    VyrMathVector v = PointAt(_Arc.get(), std::min(summit + kTipHalf * _Size, _ArcLength)) - top;
    // Opposite directions mean that the arc does not bend at its summit. The angle is judged only
    // when both Normalize calls return 0.
    if (u.Normalize() == 0 && v.Normalize() == 0 && u * v < kStraightTip)
    {
      valid = 0;
      return;
    }
    // One corner is tolerated, two are not.
    if (_Corners >= 2)
    {
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFeatureHalfBead::CheckHalfBeadValidity : tag %d HalfBead to be removed, too much "
          "discontinuities \n",
          static_cast<int>(faceTag));
      valid = 0;
    }
  }

  VyrQelTopFeature* _Feature;
  double _MaxWidth;
  VyrQelTopManager* _Manager = nullptr;
  VyrQelTessSupport* _Support = nullptr;
  double _Size = 0.0;
  std::unique_ptr<VyrQelTopSkin> _Skin;
  VyrQelListOfTopologicalObject* _Bounding = nullptr;
  VyrQelTopWire* _Contour = nullptr;
  int _Corners = 0;
  VyrQelTopWire* _Pieces[2] = {nullptr, nullptr};
  CurveRef _Arc;
  double _ArcLength = 0.0;
  double _Width = 0.0;
  // Abscissas on _Arc of the two walking points; Decide takes their middle as the summit.
  double _A = 0.0;
  double _B = 0.0;
  int _Sections = 0;
  int _Flat = 0;
};
}  // namespace

// The two unnamed widths or limits play no part in the result. A null feature gives E_INVALIDARG
// with valid already 0.
HRESULT VyrQelTopFeatureHalfBead::CheckHalfBeadValidity(VyrQelTopFeature* feature, double maximalWidth, double,
                                                        double, unsigned char& valid)
{
  valid = 0;
  if (!feature)
    return E_INVALIDARG;
  HalfBeadCheck check(feature, maximalWidth);
  return check.Run(valid);
}
