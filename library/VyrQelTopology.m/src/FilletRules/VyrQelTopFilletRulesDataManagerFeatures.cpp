// The geometric feature of a fillet zone, the internal point of a zone and the dump that checks a
// fillet feature's form.

#include "VyrQelTopFilletRulesDataManager.h"

#include "VyrIQelTopologyVisuDebug.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFilletRulesData.h"
#include "VyrQelTopFilletRulesZone.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopologicalObject.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

namespace
{
constexpr int kFilletPositions = 3;         // width, angle and radius, in this order, in a dump
constexpr double kInfiniteBound = 1e8;      // a dumped bound above this reads "Infinity"
constexpr auto kInternalColour = static_cast<VyrIQelTopologyVisuDebug::VyrQelVisuDedugColor>(247);
constexpr auto kPointColour = static_cast<VyrIQelTopologyVisuDebug::VyrQelVisuDedugColor>(245);

// The format attribute has the compiler check the arguments of a call against its format string,
// as it does for printf.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...)
{
  // The channel is looked up again on each call, and nothing is formatted while it is absent or
  // inactive.
  VyrTrace* channel = VyrQelTraceServices::_Print;
  if (!channel || !channel->IsActive())
    return;
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf cuts a longer message to 511 characters and still ends it with a zero.
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  channel->TraPut(text);
}

}  // namespace

// Copies the ranges, points and curves of a zone into a new fillet feature. The checks come before
// the allocation, so a null result leaves nothing to release. The caller receives the raw pointer
// from new.
VyrQelGeometricFeature* VyrQelTopFilletRulesDataManager::CreateSubDomainGeomFeature(VyrQelTopFilletRulesZone* zone,
                                                                                    int attribute, bool /*flag*/)
{
  if (!_Domain || !zone || !_Domain->GetTopManager())
    return nullptr;
  // The switch object is built on the first call and asked for its state on each one. Drawing
  // needs both the switch on and a _Visu; otherwise visu is null and the drawing steps below are
  // skipped.
  static const VyrSwitch drawing("VyrQelPartitioningFillet");
  VyrIQelTopologyVisuDebug* visu = drawing.IsOn() ? _Visu : nullptr;

  const int count = VyrQelGeometricFeature::GetNumberOfParameters(VyrQelShapeFillet);
  // The buffer below holds three min/max pairs, so a count of four or more is refused before
  // anything is written.
  if (count >= 4)
  {
    VYR_QEL_LOG_ERROR("Invalid number of parameters", E_FAIL);
    return nullptr;
  }
  const int widthAt = VyrQelGeometricFeature::GetParameterNumber(VyrQelShapeFillet, "Width");
  const int angleAt = VyrQelGeometricFeature::GetParameterNumber(VyrQelShapeFillet, "Angle");
  // Without a third parameter the position is set to 0, which lets it pass the range checks; put
  // is then not called for the radius.
  const int radiusAt = count == 3 ? VyrQelGeometricFeature::GetParameterNumber(VyrQelShapeFillet, "Radius") : 0;
  if (count < 1 || widthAt < 0 || angleAt < 0 || radiusAt < 0)
    return nullptr;
  // Every position must have its pair within the count of pairs.
  if (widthAt >= count || angleAt >= count || radiusAt >= count)
    return nullptr;

  // Position p fills entries 2p and 2p+1: an angle at position 1 goes to entries 2 and 3. The
  // positions come from the shape's own parameter numbers, so the order of the put calls has no
  // effect on the layout.
  std::array<double, 2 * kFilletPositions> pairs{};
  const auto put = [&pairs](int at, double min, double max) {
    pairs[static_cast<std::size_t>(2 * at)] = min;
    pairs[static_cast<std::size_t>(2 * at + 1)] = max;
  };
  put(widthAt, zone->_MinWidth, zone->_MaxWidth);
  put(angleAt, zone->_MinAngle, zone->_MaxAngle);
  if (count == 3)
    put(radiusAt, zone->_MinRadius, zone->_MaxRadius);
  if (VyrQelTopPrint::Get())
    Trace("MinWidth=%f, MaxWidth=%f, MinRadius=%f, MaxRadius=%f\n", zone->_MinWidth, zone->_MaxWidth, zone->_MinRadius,
          zone->_MaxRadius);

  // The internal point is mandatory, because its coordinates become the support point of the
  // feature. The failure is traced at any verbosity but logged as an error from level 2.
  VyrQel2DPointOnSupport* internal = zone->_InternalPoint;
  if (!internal)
  {
    Trace("Invalid NULL internalPoint in GF\n");
    if (_Verbose >= 2)
      VYR_QEL_LOG_ERROR("Invalid NULL internalPoint in GF", E_FAIL);
    return nullptr;
  }
  const unsigned domainTag = _Domain->GetTag();
  VyrRawCollint supports;
  // Tag collections hold int while tags are unsigned, hence the cast; DumpFilletGeomFeature casts
  // back before it looks the object up.
  supports.Append(static_cast<int>(domainTag));
  double supportPoint[3];
  internal->GetCoordinates(supportPoint);
  if (visu)
    visu->DrawText(supportPoint, "Internal", kInternalColour, VyrIQelTopologyVisuDebug::MiddleCenter);

  VyrListPtr<VyrQelPointOnSupport> points;
  VyrRawCollint pointTags;
  for (int i = 0; i < 4; ++i)
  {
    VyrQelPointOnSupport* point = zone->_BoundaryPoints[static_cast<std::size_t>(i)];
    const VyrQelTopologicalObject* object = zone->_BoundaryObjects[static_cast<std::size_t>(i)];
    // A slot counts when it has both its point and its object. Skipping the whole slot keeps
    // points and pointTags the same length, so entry k of one belongs to entry k of the other. The
    // lists can therefore be shorter than four.
    if (!point || !object)
      continue;
    points.Append(point);
    pointTags.Append(static_cast<int>(object->GetTag()));
    double xyz[3];
    point->GetCoordinates(xyz);
    if (VyrQelTopPrint::Get())
      Trace("CreateSubDomainGeomFeature, Domain=%u, tagPt[%d]=%u, Coor[%d]=%f, %f, %f\n", domainTag, i,
            object->GetTag(), i, xyz[0], xyz[1], xyz[2]);
    if (visu)
    {
      // The label gives the object's tag and the slot: tag 12 in slot 0 reads "T=12,O=0".
      const std::string label = "T=" + std::to_string(object->GetTag()) + ",O=" + std::to_string(i);
      visu->DrawText(xyz, label.c_str(), kPointColour, VyrIQelTopologyVisuDebug::MiddleCenter);
    }
  }

  VyrListPtr<VyrBaseUnknown> curves;
  VyrRawCollint curveTags;
  for (int i = 0; i < 2; ++i)
  {
    VyrQelTessGeometryCurve* curve = zone->_LateralCurves[static_cast<std::size_t>(i)];
    if (curve)
    {
      curves.Append(curve);
      // Lateral curves carry the tag of the domain, not that of a boundary object. The dump relies
      // on this when it refuses a curve tag that names something other than a domain.
      curveTags.Append(static_cast<int>(domainTag));
    }
    if (VyrQelTopPrint::Get())
    {
      VyrQelTessCurve* tess = nullptr;
      if (curve)
        curve->GetTessCurve(tess);
      Trace("CreateSubDomainGeomFeature, TessCurve[%d]= %p\n", i, static_cast<void*>(tess));
    }
  }

  // The nothrow form turns a failed allocation into the same null result as the other failures,
  // instead of an exception.
  auto* feature = new (std::nothrow) VyrQelGeometricFeature;
  if (!feature)
    return nullptr;
  feature->SetVariant(attribute);
  feature->SetShape(VyrQelShapeFillet);
  feature->SetGeometricParameters(count, pairs.data());
  feature->SetPoints(points, pointTags, 0);
  feature->SetCurves(curves, curveTags, 0);
  const VyrRawCollint none;
  // The domain tag is the sole entry of the first support list and the second list stays empty.
  // The internal point travels as the support point, which the dump prints as InternalPoint.
  feature->SetSupports(supports, none, supportPoint, 0);
  return feature;
}

// Picks a record from the middle of the zone and returns a clone of a point from the middle of
// that record. The clone belongs to the caller; null means that no record or no point was found.
VyrQel2DPointOnSupport* VyrQelTopFilletRulesDataManager::GetInternalPoint(const VyrQelArrayOfPtr& records)
{
  if (!_Domain)
    return nullptr;
  const int n = records.Size();
  // The collection counts from 1, while the positions computed below count from 0.
  const auto at = [&records](int index) {
    return static_cast<VyrQelTopFilletRulesData*>(records[index + 1]);
  };

  // A record at the middle width of two records is temporary.
  std::unique_ptr<VyrQelTopFilletRulesData> interpolated;
  VyrQelTopFilletRulesData* chosen = nullptr;
  // With two records, n / 2 would select the second one, which is an end of the zone. A record at
  // the mean width is tried instead: widths 4 and 6 ask for 5. If the interpolation fails, chosen
  // stays null and the general choice below applies.
  if (n == 2)
  {
    VyrQelTopFilletRulesData* first = at(0);
    VyrQelTopFilletRulesData* second = at(1);
    if (!first || !second)
      return nullptr;
    interpolated.reset(InterpolateForWidth(first, second, (first->GetWidth() + second->GetWidth()) / 2.0));
    chosen = interpolated.get();
  }
  if (!chosen)
  {
    // Five records give position 2, the middle one, and a single record gives position 0.
    chosen = n > 0 ? at(n / 2) : nullptr;
    if (!chosen)
    {
      Trace("VyrQelTopFilletRulesDataManager::GetInternalPoint Failed to find internal point in zone\n");
      Dump();
      if (_Verbose >= 2)
        VYR_QEL_LOG_ERROR("no internal Point define", E_FAIL);
      return nullptr;
    }
  }

  VyrQel2DPointOnSupport* point = nullptr;
  const int evaluations = chosen->GetNbEvaluations();
  if (evaluations >= 1)
  {
    // Three evaluations give index 1. If that evaluation has no point, the path is not tried in
    // its place, and the result is null.
    if (const VyrQel2DPointOnSupport* middle = chosen->GetEvaluation(evaluations / 2).point)
      point = static_cast<VyrQel2DPointOnSupport*>(middle->Clone());
  }
  else if (VyrQelTessCurve* path = chosen->GetPath(); path && chosen->GetStartPoint())
  {
    // A record without evaluation: the middle of its path, located on the support.
    const int last = path->GetNumberOfPoints() - 1;
    // The abscissa of the last point is taken as the length of the path, so a length of 8 is
    // evaluated at 4. An empty path gives last = -1 and a length of 0, which avoids reading the
    // array.
    const float length = last >= 0 ? path->GetAbscissa()[last] : 0.0f;
    double xyz[3];
    int segment = 0;
    path->GetCoorOnTess(0.5 * static_cast<double>(length), segment, xyz);
    // The start point serves as a template: its clone is moved to the middle of the path and
    // located there, and the record keeps its own point unchanged.
    point = static_cast<VyrQel2DPointOnSupport*>(chosen->GetStartPoint()->Clone());
    if (point)
    {
      point->SetCoordinates(xyz);
      point->LocateOnSupport(nullptr, 0);
    }
  }
  // The temporary record can go now, since the point to return is a clone and not one of its own.
  interpolated.reset();
  if (!point)
  {
    Trace("VyrQelTopFilletRulesDataManager::GetInternalPoint: Failed to find radial eval in zone\n");
    if (_Verbose >= 2)
      VYR_QEL_LOG_ERROR("no internal Point defined", E_FAIL);
  }
  return point;
}

// Prints the feature while checking it, and stops at the first fault in its form, so a failed dump
// has no end banner. The checks also run when the trace channel is inactive, and the result is
// then the whole output.
HRESULT VyrQelTopFilletRulesDataManager::DumpFilletGeomFeature(VyrQelGeometricFeature* feature)
{
  if (!_Domain || !feature)
    return VYR_FAIL("no domain or no feature to dump");
  Trace("\n********** Begin dump of fillet geom feature **********\n");
  VyrQelTopManager* manager = _Domain->GetTopManager();
  if (!manager || feature->GetShape() != VyrQelShapeFillet)
    return VYR_FAIL("the feature is not a fillet or its domain has no manager");
  const int count = feature->GetNumberOfGeometricParameters();
  if (count < 1 || count > 3)
    return VYR_QEL_LOG_ERROR("Invalid number of parameters", E_FAIL);

  // All three positions are read whatever the count; a position that the read leaves untouched
  // prints as zeros.
  double pairs[kFilletPositions][2] = {{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}};
  for (int i = 0; i < kFilletPositions; ++i)
    feature->GetGeometricParameter(i, pairs[i]);
  VyrRawCollint supports;
  VyrRawCollint secondSupports;
  double supportPoint[3] = {0.0, 0.0, 0.0};
  feature->GetSupports(supports, secondSupports, supportPoint, 0);
  if (supports.Size() != 1)
  {
    Trace("Invalid number of topological tag\n");
    return VYR_FAIL("the fillet does not have exactly one support");
  }
  const unsigned domainTag = static_cast<unsigned>(supports[1]);
  const VyrQelTopologicalObject* domain = manager->GetObjectFromStreamNumber(domainTag);
  if (!domain || domain->GetDimension() != VyrQelTopologicalDimension::Domain)
  {
    Trace("Invalid TopDomain tag\n");
    return VYR_FAIL("the fillet's support is not a domain");
  }
  Trace("TopDomain number: %u\n", domainTag);
  Trace("MinWidth =%8.3f, MaxWidth =%8.3f\n", pairs[0][0], pairs[0][1]);
  // Just the upper radius is tested: 2.5e8 prints as Infinity, while exactly 1e8 still prints as a
  // number.
  if (pairs[2][1] > kInfiniteBound)
    Trace("MinRadius=%8.3f, MaxRadius= Infinity\n", pairs[2][0]);
  else
    Trace("MinRadius=%8.3f, MaxRadius=%8.3f\n", pairs[2][0], pairs[2][1]);
  Trace("MinAngle =%8.3f, MaxAngle =%8.3f\n\n", pairs[1][0], pairs[1][1]);

  VyrListPtr<VyrQelPointOnSupport> points;
  VyrRawCollint pointTags;
  feature->GetPoints(points, pointTags, 0);
  // A point without its own tag cannot be dumped against its object.
  if (points.Size() > 0 && (points.Size() != 4 || pointTags.Size() != points.Size()))
  {
    Trace("Failed to find 4 points in GeomFeature\n");
    return VYR_FAIL("the fillet does not have four tagged points");
  }
  for (int i = 0; i < points.Size(); ++i)
  {
    const VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(static_cast<unsigned>(pointTags[i + 1]));
    if (!object)
    {
      Trace("Failed to identify ttpObject linked to point in GeomFeature\n");
      return VYR_FAIL("a point of the fillet names no object");
    }
    double xyz[3];
    points[i + 1]->GetCoordinates(xyz);
    // Two labels exist, so an object of any dimension other than Vertex is printed as TopEdge.
    if (object->GetDimension() == VyrQelTopologicalDimension::Vertex)
      Trace("tagPt[%3d]=%8u (TopVertex), Coor[%3d]=%10.4f, %10.4f, %10.4f\n", i, object->GetTag(), i, xyz[0], xyz[1],
            xyz[2]);
    else
      Trace("tagPt[%3d]=%8u (TopEdge  ), Coor[%3d]=%10.4f, %10.4f, %10.4f\n", i, object->GetTag(), i, xyz[0], xyz[1],
            xyz[2]);
  }

  VyrListPtr<VyrBaseUnknown> curves;
  VyrRawCollint curveTags;
  feature->GetCurves(curves, curveTags);
  for (int i = 0; i < curves.Size(); ++i)
  {
    auto* curve = dynamic_cast<VyrQelTessGeometryCurve*>(curves[i + 1]);
    // The cast gives null both for a null entry and for an entry of another type. Testing the
    // entry itself tells them apart: a null entry ends the list quietly, a wrong type fails the
    // dump.
    if (!curves[i + 1])
      break;
    if (!curve || curve->GetDimension() != 1)
      return VYR_FAIL("a curve of the fillet is not a curve");
    VyrQelTessCurve* tess = nullptr;
    curve->GetTessCurve(tess);
    if (!tess)
    {
      Trace("No tesscurve found for geometrical feature!!!\n");
      return VYR_FAIL("a curve of the fillet has no tessellation");
    }
    // A curve beyond the end of the tag list gets tag 0. A tag that finds no object is accepted
    // below; one that finds an object other than a domain is refused.
    const unsigned tag = i < curveTags.Size() ? static_cast<unsigned>(curveTags[i + 1]) : 0u;
    if (const VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(tag);
        object && object->GetDimension() != VyrQelTopologicalDimension::Domain)
    {
      Trace("Invalid curve tag=%u\n", tag);
      return VYR_FAIL("a curve's tag names an object other than a domain");
    }
    Trace("Curve[%d] = %p, tag=%u\n", i, static_cast<void*>(tess), tag);
  }
  Trace("InternalPoint=%10.4f, %10.4f, %10.4f\n", supportPoint[0], supportPoint[1], supportPoint[2]);
  Trace("\n********** End   dump of fillet geom feature **********\n");
  return S_OK;
}
