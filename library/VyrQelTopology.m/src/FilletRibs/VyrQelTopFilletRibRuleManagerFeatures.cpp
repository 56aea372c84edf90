// The geometric features of fillet-rib domains: the dispatch by shape, the creators of rectangles
// and annuli and of undefined domains, and the registration that records a feature in the topology
// stream. Triangles, lenses and the debug print are in VyrQelTopFilletRibRuleManagerFeatureTriangles.cpp.
#include "VyrQelTopFilletRibRuleManager.h"

#include "VyrIQelTopology.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFilletRibLocal.h"
#include "VyrQelTopFilletRibTrace.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperCreateGeometricFeature.h"
#include "VyrQelTopPositionOnContour.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWireOnContour.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace VyrQelTopFilletRibLocal;

namespace
{
constexpr const char* kSource = "VyrQelTopology.m\\src\\VyrQelTopFilletRibRuleManager";
// Stands for "no width measured". RegisterGeometricalFeature turns any width that is not above
// zero into this value, so it can never be mistaken for a real width.
constexpr double kNoWidth = -1.0;
constexpr double kToleranceRatio = 0.1;        // of the mesh size: the corner tolerance
// A feature's value array holds two doubles per pair, so a VyrQelShapeFillet feature carries 6
// values and any other shape carries 4 (kRulePairs).
constexpr int kServicesPairs = 3;
constexpr int kRulePairs = 2;

// Clears the caller's pointer as well as giving up the reference, so a second call on the same
// variable does nothing.
void ReleaseFeature(VyrQelGeometricFeature*& feature)
{
  if (feature)
    feature->Release();
  feature = nullptr;
}

}  // namespace

// Measures the width between two sides and hands back the paired points found on them, which
// BuildPathFromPoints can take as they are. A null side or a side without a tessellated curve
// counts as a failed measure. On failure the result is false, but mean still holds _MeshSize, so a
// caller may go on with it as a fallback width.
bool VyrQelTopFilletRibRuleManager::ComputeMeanWidth(VyrQelTopWireOnContour* first, VyrQelTopWireOnContour* second,
                                                     double& minimum, double& maximum, double& mean,
                                                     VyrRawColldouble& points1, VyrRawColldouble& points2)
{
  minimum = maximum = mean = 0.0;
  VyrQelTessCurve* c1 = first ? first->GetTessCurve() : nullptr;
  VyrQelTessCurve* c2 = second ? second->GetTessCurve() : nullptr;
  if (c1 && c2 &&
      SUCCEEDED(VyrQelTessCurveServices::ComputeWidth(c1, 1, nullptr, c2, -1, nullptr, _MinMeshSize, 1, minimum,
                                                      maximum, mean, points1, points2)))
    return true;
  mean = _MeshSize;
  return false;
}

// Identifies the shape of the domain from its sides, settles which pair of sides is the main one,
// then lets Dispatch build one feature and appends it to the list. The shape argument is ignored:
// the feature is always built as VyrQelShapeFillet and without recording. S_OK does not promise a
// feature, because the result of Dispatch is not passed on; the list simply stays as it was.
HRESULT VyrQelTopFilletRibRuleManager::CreateGeometricalFeatures(VyrQelList<VyrQelGeometricFeature>& features,
                                                                 VyrQelGeometricFeatureShape)
{
  if (!_TopDomain)
    return VYR_FAIL("the manager has no domain");
  Sides sides = {nullptr, nullptr, nullptr, nullptr};
  Corners corners = {nullptr, nullptr, nullptr, nullptr};
  // Side indices of -1 mean "not found". The creator of rectangles checks for them before it
  // indexes sides.
  int mainSide = -1;
  int opposite = -1;
  int lateral0 = -1;
  int lateral1 = -1;
  unsigned char switchAllowed = 0;
  int count = 0;
  const double tolerance = kToleranceRatio * _MeshSize;
  const unsigned tag = _TopDomain->GetTag();

  // When IsSuitcaseCorner holds, the search for sides is skipped: sides and corners stay null,
  // count stays 0 and _ShapeId keeps the value it had on entry.
  if (!IsSuitcaseCorner(_TopDomain, _MeshSize, _MinMeshSize))
    _ShapeId = IdentifyShapeSides(tolerance, sides, mainSide, opposite, lateral0, lateral1, switchAllowed, count, corners);
  int main[2] = {-1, -1};
  int lateral[2] = {-1, -1};
  if (_ShapeId != VyrQelFilletShapeUndefined && mainSide >= 0 && opposite >= 0)
  {
    if (_VerboseFlag >= 1)
      VYR_RIB_PRINT("VyrQelTopFilletRibRuleManager::CreateGeometricalFeatures Domain=%u, Shape=%s\n", tag, GetShapeName());
    main[0] = mainSide;
    main[1] = opposite;
    lateral[0] = lateral0;
    lateral[1] = lateral1;
    // The configuration has to be initialised before IsNeedToSwitchSides is asked. This early
    // return must free the sides and corners itself, since the common clean-up lies further down.
    if (FAILED(InitializeConfiguration(sides, mainSide, opposite)))
    {
      DeleteSides(sides);
      DeleteCorners(corners);
      VYR_RIB_PRINT("Failed to initialize FilleRulesDataManager for domain: %u\n", tag);
      return VYR_FAIL("the configuration of the sides could not be initialised");
    }
    // Switching exchanges the whole pairs: with main {0, 2} and lateral {1, 3}, the creators
    // receive main {1, 3} and lateral {0, 2}, and so measure the width across the other direction.
    if (IsNeedToSwitchSides(switchAllowed))
    {
      std::swap(main[0], lateral[0]);
      std::swap(main[1], lateral[1]);
      if (_VerboseFlag >= 1)
        VYR_RIB_PRINT("SwitchSide for domain: %u\n", tag);
    }
    else if (_VerboseFlag >= 1)
      VYR_RIB_PRINT("No need to SwitchSide for domain: %u\n", tag);
  }
  if (_VerboseFlag >= 1)
    VYR_RIB_PRINT("******************** Traitement domain=%u Shape=%s\n", tag, GetShapeName());

  // With splitting off, by the switch or by _SplitAllowed, other shapes are lowered to undefined.
  // Rectangles and annuli keep their shape because their creator registers no split points or
  // curves.
  static const VyrSwitch noSplit("VyrQelFilletSpecNoSplitAuto");
  if ((noSplit.IsOn() || !_SplitAllowed) && _ShapeId != VyrQelFilletShapeRectangle &&
      _ShapeId != VyrQelFilletShapeAnnulus)
    _ShapeId = VyrQelFilletShapeUndefined;

  VyrQelGeometricFeature* feature = nullptr;
  if (_Topology && _TopDomain && _TopManagerAlgorithms)
    Dispatch(VyrQelShapeFillet, nullptr, sides, main, lateral, count, corners, 0, /*releaseFailed=*/true, feature);
  // Sides and corners are needed by the creators, so they can be freed only after Dispatch has
  // returned.
  DeleteSides(sides);
  DeleteCorners(corners);
  if (feature)
  {
    // The list takes over the reference that came from Dispatch. If the same pointer is already in
    // the list, that extra reference is released instead, so that one entry does not stand for two
    // references.
    bool known = false;
    for (int i = features.Size() - 1; i >= 0 && !known; --i)
      known = features[i] == feature;
    if (!known)
      features.Append(feature);
    else
      feature->Release();
  }
  return S_OK;
}

// Picks the creator that fits _ShapeId and falls back to the undefined domain when that creator
// fails or yields no feature. _ShapeId is lowered to undefined on the way, so after the call it
// tells which kind was really built. On S_OK the feature is not null and the caller holds its
// reference; on E_FAIL it is null.
HRESULT VyrQelTopFilletRibRuleManager::Dispatch(VyrQelGeometricFeatureShape shape, VyrQelGeometricFeature* existing,
                                                Sides& sides, int main[2], int lateral[2], int count, Corners& corners,
                                                unsigned char record, bool releaseFailed,
                                                VyrQelGeometricFeature*& feature)
{
  feature = nullptr;
  // Shared by the creators and the fallback: a width measured by a creator that then fails is
  // still passed to the undefined feature.
  double width = kNoWidth;
  using Creator = HRESULT (VyrQelTopFilletRibRuleManager::*)(VyrQelGeometricFeature*, VyrQelGeometricFeatureShape,
                                                             Sides&, int*, int*, int, Corners&, double&,
                                                             VyrQelGeometricFeature*&, unsigned char);
  // One row of the dispatch table: a test on the shape and the creator to call when it holds. The
  // creators must share one signature to fit in the table.
  struct Step
  {
    bool (*applies)(VyrQelFilletShapeId);
    Creator creator;
  };
  static const Step steps[] = {
      {[](VyrQelFilletShapeId s) { return s == VyrQelFilletShapeTriangle; },
       &VyrQelTopFilletRibRuleManager::CreateGeometricalFeatureForTriangularDomain},
      {[](VyrQelFilletShapeId s) { return s == VyrQelFilletShapeLens; },
       &VyrQelTopFilletRibRuleManager::CreateGeometricalFeatureForLensDomain},
      {[](VyrQelFilletShapeId s) { return s == VyrQelFilletShapeRectangle || s == VyrQelFilletShapeAnnulus; },
       &VyrQelTopFilletRibRuleManager::CreateGeometricalFeatureForRectangularDomain},
  };
  // The tests exclude one another, and a failure sets _ShapeId to undefined, which no row accepts,
  // so at most one creator runs per call.
  for (const Step& step : steps)
  {
    if (!step.applies(_ShapeId))
      continue;
    const HRESULT created = (this->*step.creator)(existing, shape, sides, main, lateral, count, corners, width,
                                                  feature, record);
    // A creator may return S_OK with no feature, as the rectangular one does without a modifier,
    // so the pointer is tested as well as the result.
    if (FAILED(created) || !feature)
    {
      // A failed creator's feature is never used: the domain falls back to the undefined one.
      if (releaseFailed)
        ReleaseFeature(feature);
      feature = nullptr;
      _ShapeId = VyrQelFilletShapeUndefined;
    }
  }
  if (_ShapeId != VyrQelFilletShapeUndefined)
    return S_OK;
  const HRESULT undefined = CreateGeometricalFeatureForUndefinedDomain(existing, shape, width, feature, record);
  if (FAILED(undefined) || !feature)
  {
    ReleaseFeature(feature);
    return E_FAIL;
  }
  return S_OK;
}

// Builds a feature for sides that the caller has already identified, without recording it and
// without adding it to the rules set. The caller receives the reference.
HRESULT VyrQelTopFilletRibRuleManager::CreateFilletSpecGeomFeatures(Sides& sides, int main[2], int lateral[2],
                                                                    int count, Corners& corners,
                                                                    VyrQelGeometricFeature*& feature)
{
  feature = nullptr;
  return Dispatch(VyrQelShapeFillet, nullptr, sides, main, lateral, count, corners, 0, /*releaseFailed=*/true,
                  feature);
}

// Builds the VyrQelShapeFilletRib feature with recording on and puts it in the rules set. The
// rules set is checked before anything is built, so a missing one leaves no feature behind and
// created at 0.
HRESULT VyrQelTopFilletRibRuleManager::CreateDomainGeomFeatures(VyrQelGeometricFeature* existing, Sides& sides,
                                                                int main[2], int lateral[2], int count,
                                                                Corners& corners, int& created)
{
  created = 0;
  if (!_Topology || !_TopDomain || !_TopManagerAlgorithms || !_Topology->GetRulesSet())
    return E_FAIL;
  VyrQelGeometricFeature* feature = nullptr;
  VYR_TRY(Dispatch(VyrQelShapeFilletRib, existing, sides, main, lateral, count, corners, 1, /*releaseFailed=*/true,
                   feature));
  if (_VerboseFlag >= 2 && _TopDomain)
    DumpFilletRibGeomFeature(feature, VyrQelShapeFilletRib);
  created = 1;
  _Topology->GetRulesSet()->AddGeometricFeature(feature);
  // Gives up the reference obtained from Dispatch, so the feature must not be used here after this
  // point.
  feature->Release();
  return S_OK;
}

// Consumes the caller's feature: its reference is released and the pointer nulled whether or not
// it could be added, even when there is no rules set. A null feature is accepted and gives S_OK.
HRESULT VyrQelTopFilletRibRuleManager::AddToRulesSet(VyrQelGeometricFeature*& feature)
{
  VyrQelRulesSet* rules = _Topology ? _Topology->GetRulesSet() : nullptr;
  if (!feature)
    return S_OK;
  if (_VerboseFlag >= 2 && _TopDomain)
    DumpFilletRibGeomFeature(feature, VyrQelShapeFilletRib);
  const HRESULT added = rules ? rules->AddGeometricFeature(feature) : E_FAIL;
  ReleaseFeature(feature);
  return added;
}

// Common end of the creators: it gathers values, supports, points and curves, streams them through
// the modifier when asked, and creates the feature. Once past the first checks it takes over the
// contents of points and curves and empties both lists; on the early E_FAIL they still belong to
// the caller. S_OK is returned even if the created feature is null, which is why Dispatch tests
// the pointer.
HRESULT VyrQelTopFilletRibRuleManager::RegisterGeometricalFeature(
    VyrQelGeometricFeature* existing, VyrQelGeometricFeatureShape shape, double width,
    VyrQelList<VyrQelPointOnSupport>& points, VyrRawCollint& pointTags, VyrQelList<VyrQelTessGeometry>& curves,
    VyrRawCollint& curveTags, const double* internalPoint, VyrQelGeometricFeature*& feature, unsigned char record)
{
  feature = nullptr;
  VyrQelTopModifier* modifier = _TopManagerAlgorithms ? _TopManagerAlgorithms->GetModifier() : nullptr;
  if (!_Topology || !_TopDomain || !_TopManagerAlgorithms || !modifier)
    return E_FAIL;

  // The first pair repeats the width and the others stay zero. A VyrQelShapeFillet feature of
  // width 2.5 gets {2.5, 2.5, 0, 0, 0, 0}; a rib feature without a width gets {-1, -1, 0, 0}.
  const int pairs = shape == VyrQelShapeFillet ? kServicesPairs : kRulePairs;
  std::vector<double> values(static_cast<std::size_t>(2 * pairs), 0.0);
  values[0] = values[1] = width > 0.0 ? width : kNoWidth;
  if (width > 0.0 && width < _MinMeshSize)
    VYR_RIB_PRINT("CreateGeometricalFeatureForUndefinedDomain: TopDomain= %u, MeanWidth=%f, _MinMeshSize=%f\n",
              _TopDomain->GetTag(), width, _MinMeshSize);

  VyrRawCollint supports;
  // The domain's own tag comes first, followed for rib managers by the tags of its active faces.
  // The test is on the member _FeatureShape, not on the shape argument.
  supports.Append(static_cast<int>(_TopDomain->GetTag()));
  if (_FeatureShape == VyrQelShapeFilletRib)
    for (int i = 0; i < _TopDomain->GetNumberOfFaces(1); ++i)
      if (const VyrQelTopFace* face = _TopDomain->GetIemeFace(i); face && face->IsActive())
        supports.Append(static_cast<int>(face->GetTag()));
  VyrRawCollint secondSupports;
  VyrRawCollint tags = pointTags;
  const int shapeId = _ShapeId;

  // A first creation is streamed with plain numbers, so points and curves are flattened into
  // coordinate arrays. Without record neither branch runs and nothing is streamed.
  if (record && !existing)
  {
    VyrRawColldouble coordinates;
    for (VyrQelPointOnSupport* point : points)
    {
      if (!point)
        break;
      const double* xyz = point->GetCoordinates();
      for (int k = 0; k < 3; ++k)
        coordinates.Append(xyz[k]);
    }
    VyrRawCollint curveCounts;
    VyrRawColldouble curveCoordinates;
    for (VyrQelTessGeometryCurve* geometry : VyrTyped<VyrQelTessGeometryCurve>(curves))
    {
      if (!geometry)
        break;
      VyrQelTessCurve* curve = nullptr;
      geometry->GetTessCurve(curve);
      const int n = curve ? curve->GetNumberOfPoints() : 0;
      // A count is added even for a geometry without a tessellated curve, as 0, to keep the counts
      // in step with the curves. Two curves of 4 and 3 points give counts {4, 3} and 21
      // coordinates.
      curveCounts.Append(n);
      const float* xyz = curve ? curve->GetCoordinates() : nullptr;
      for (int j = 0; xyz && j < 3 * n; ++j)
        curveCoordinates.Append(static_cast<double>(xyz[j]));
    }
    modifier->CreateGeometricFeature(shape, pairs, values.data(), &supports, &secondSupports, internalPoint,
                                     &coordinates, &tags, &curveCounts, &curveCoordinates, &curveTags, &shapeId);
  }
  else if (record && existing)
  {
    // With an existing feature nothing is streamed again. Its second supports replace the empty
    // list, and its point tags replace the given ones if they can be read.
    VyrRawCollint streamedSecond;
    existing->GetSupports(supports, streamedSecond, nullptr, 0);
    secondSupports = streamedSecond;
    VyrListPtr<VyrQelPointOnSupport> streamedPoints;
    VyrRawCollint streamedTags;
    if (SUCCEEDED(existing->GetPoints(streamedPoints, streamedTags, 0)))
      tags = streamedTags;
  }

  VyrListPtr<VyrQelPointOnSupport> pointList;
  for (VyrQelPointOnSupport* point : points)
    if (point)
      pointList.Append(point);
  VyrListPtr<VyrBaseUnknown> curveList;
  for (VyrQelTessGeometry* curve : curves)
    if (curve)
      curveList.Append(curve);
  feature = VyrQelTopOperCreateGeometricFeature::CreateFeature(shape, pairs, values.data(), &supports, &secondSupports,
                                                               internalPoint, &pointList, &tags, &curveList, &curveTags,
                                                               &shapeId);
  // The feature keeps clones of the points and its own references on the curves.
  for (VyrQelPointOnSupport* point : points)
    delete point;
  points.RemoveAll();
  for (VyrQelTessGeometry* curve : curves)
  {
    if (!curve)
      break;
    curve->Release();
  }
  curves.RemoveAll();
  return S_OK;
}

// The fallback of Dispatch: a feature with supports and a width but no points, curves or internal
// point. The empty lists exist because RegisterGeometricalFeature takes them by reference.
HRESULT VyrQelTopFilletRibRuleManager::CreateGeometricalFeatureForUndefinedDomain(VyrQelGeometricFeature* existing,
                                                                                  VyrQelGeometricFeatureShape shape,
                                                                                  double width,
                                                                                  VyrQelGeometricFeature*& feature,
                                                                                  unsigned char record)
{
  feature = nullptr;
  if (!_Topology || !_TopDomain || !_TopManagerAlgorithms || !_TopManagerAlgorithms->GetModifier())
    return E_FAIL;
  VyrQelList<VyrQelPointOnSupport> points;
  VyrRawCollint pointTags;
  VyrQelList<VyrQelTessGeometry> curves;
  VyrRawCollint curveTags;
  return RegisterGeometricalFeature(existing, shape, width, points, pointTags, curves, curveTags, nullptr, feature,
                                    record);
}

// Serves both rectangles and annuli: it collects the corner tags, measures the mean width between
// the two main sides and registers a feature with neither points nor curves. The width is handed
// back through the argument, so Dispatch can reuse it if the registration fails.
HRESULT VyrQelTopFilletRibRuleManager::CreateGeometricalFeatureForRectangularDomain(
    VyrQelGeometricFeature* existing, VyrQelGeometricFeatureShape shape, Sides& sides, int main[2], int lateral[2],
    int count, Corners& corners, double& width, VyrQelGeometricFeature*& feature, unsigned char record)
{
  feature = nullptr;
  width = kNoWidth;
  if (!_Topology || !_TopDomain || !_TopManagerAlgorithms)
    return E_FAIL;
  // S_OK with a null feature here still counts as a failure for Dispatch.
  if (!_TopManagerAlgorithms->GetModifier())
    return S_OK;
  // An annulus skips the ordering; for a rectangle it must come before the tags are read, as their
  // order follows the corners.
  if (_ShapeId == VyrQelFilletShapeRectangle)
    VYR_TRY(OrderCorners(sides, main, lateral, count, corners));
  VyrRawCollint tags;
  // A corner without a vertex adds no tag, so the list can be shorter than count.
  for (int k = 0; k < count && k < 4; ++k)
    if (corners[k] && corners[k]->GetVertex())
      tags.Append(static_cast<int>(corners[k]->GetVertex()->GetTag()));
  if (_ShapeId == VyrQelFilletShapeRectangle && tags.Size() == 0)
    return VyrQelTraceServices::QelLogError(kSource, 2524, "\"Failed to retreive 4 corners\"", E_FAIL);

  // An index outside 0 to 3, such as the -1 of a side not found, gives a null side. The width then
  // stays at kNoWidth and the feature is still registered.
  VyrQelTopWireOnContour* first = main[0] >= 0 && main[0] <= 3 ? sides[main[0]] : nullptr;
  VyrQelTopWireOnContour* second = main[1] >= 0 && main[1] <= 3 ? sides[main[1]] : nullptr;
  if (first && second && first->GetTessCurve() && second->GetTessCurve())
  {
    double minimum = 0.0;
    double maximum = 0.0;
    VyrRawColldouble points1;
    VyrRawColldouble points2;
    // A failed measure is reported but not fatal, since width then holds the mesh size.
    if (!ComputeMeanWidth(first, second, minimum, maximum, width, points1, points2))
      VYR_RIB_PRINT("CreateGeometricalFeatureForRectangularDomain: ComputeWidth Failed for domain %u\n", _TopDomain->GetTag());
    // These paths serve the display alone and are freed at once; nothing of them reaches the
    // feature.
    if (_VisStatus > 0 && _VisuDebug)
    {
      PathSet set;
      BuildPathFromPoints(points1, points2, set);
      VisualizePath(set, _VisStatus > 1 ? 1 : 0);
      ReleasePathInfos(set);
    }
  }
  // Without any corner vertex an annulus still gets one entry, the tag 0, so its tag list is never
  // empty.
  if (_ShapeId == VyrQelFilletShapeAnnulus && tags.Size() == 0)
    tags.Append(0);
  VyrQelList<VyrQelPointOnSupport> points;
  VyrQelList<VyrQelTessGeometry> curves;
  VyrRawCollint curveTags;
  return RegisterGeometricalFeature(existing, shape, width, points, tags, curves, curveTags, nullptr, feature, record);
}
