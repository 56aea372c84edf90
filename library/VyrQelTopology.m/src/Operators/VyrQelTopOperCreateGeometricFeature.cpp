/*
 * Carries the creation of a geometric feature as an operator that can be written to a stream and
 * replayed on a topology. Operands come in through SetOperands, either from a caller or from
 * UnStream, which decodes a record and passes its values on with a request for a new feature.
 * InternalCheck then finds the rules set and verifies the supports, and Run, which fails without
 * that rules set, fills the feature and hands it to the topology manager. Stream writes the fields
 * in the order in which UnStream reads them, and both follow the record version. CreateFeature is
 * a separate path that builds a feature from ready-made points and curves.
 */
#include "VyrQelTopOperCreateGeometricFeature.h"

#include "VyrFillDictionary.h"
#include "VyrIQelTopology.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTop0DPointOnSupport.h"
#include "VyrQelTop1DPointOnSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdint>
#include <memory>
#include <vector>

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateGeometricFeature, VyrQelTopOperator, "VyrQelTopOperator090");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateGeometricFeature);

namespace
{
// The record versions: geometry tags from 1, the tag from 2, points, curves and support values
// from 3, the support-values flag from 4.
constexpr int kGeometryTagsVersion = 1;
constexpr int kTagVersion = 2;
constexpr int kPointsVersion = 3;
constexpr int kSupportFlagVersion = 4;
// UnStream refuses a record of this shape in version 3 only; in the other versions the shape is
// read like the rest.
constexpr int kCorruptedShapeOfVersion3 = VyrQelShapeFilletRib;
constexpr std::uint32_t kPointBytes = 3 * sizeof(double);

// Makes the target a copy of the source, or empty when the source is null. The target is emptied
// before the source is read, so the two must be different arrays.
void CopyInts(const VyrRawCollint* from, VyrRawCollint& to)
{
  to.RemoveAll();
  if (from)
    to.Append(*from);
}

void CopyDoubles(const VyrRawColldouble* from, VyrRawColldouble& to)
{
  to.RemoveAll();
  if (from)
    to.Append(*from);
}

// Whether the points (three coordinates each) and curves (their point counts, then three
// coordinates a point) fit the counts and the tags that come with them.
bool FitsTogether(const VyrRawColldouble& points, const VyrRawCollint& pointTags, const VyrRawCollint& curveCounts,
                  const VyrRawColldouble& curves, const VyrRawCollint& curveTags)
{
  // Tags without coordinates are accepted, because records older than version 3 bring only the
  // tags. Otherwise the numbers must agree exactly: six coordinates need two tags, and seven are
  // refused as no whole number of points.
  if (points.Size() % 3 != 0 || (points.Size() > 0 && points.Size() / 3 != pointTags.Size()))
    return false;
  // The sum has 64 bits so that neither adding large counts nor multiplying by three overflows
  // before the comparison.
  std::int64_t curvePoints = 0;
  for (int i = 1; i <= curveCounts.Size(); ++i)
  {
    if (curveCounts[i] < 0)
      return false;
    curvePoints += curveCounts[i];
  }
  // Counts of 2 and 3 make five points, so exactly 15 coordinates must be there; without counts
  // there must be no coordinates either.
  if (3 * curvePoints != curves.Size())
    return false;
  // Counts and tags are compared only when both are present, so curves without tags and tags
  // without curves pass.
  return curveCounts.Size() == 0 || curveTags.Size() == 0 || curveCounts.Size() == curveTags.Size();
}
}  // namespace

VyrQelTopOperCreateGeometricFeature::VyrQelTopOperCreateGeometricFeature() : VyrQelTopOperator(90)
{
  // The first number equals kSupportFlagVersion, the newest layout that Stream and UnStream
  // distinguish. A further field needs a higher number here and a version test in both methods.
  SetRecordVersions(4, 0);
  Reset();
}

VyrQelTopOperCreateGeometricFeature::~VyrQelTopOperCreateGeometricFeature()
{
  if (_Feature)
    _Feature->Release();
}

// Copies the operands into the operator. Null arrays become empty ones, null support values clear
// the flag, and parameters must hold two doubles for each of the count pairs. A refused call
// leaves the earlier operands and the feature as they were.
HRESULT VyrQelTopOperCreateGeometricFeature::SetOperands(
    VyrQelGeometricFeatureShape shape, int count, const double* parameters, const VyrRawCollint* topologyTags,
    const VyrRawCollint* geometryTags, const double* supportValues, const VyrRawColldouble* points,
    const VyrRawCollint* pointTags, const VyrRawCollint* curvePointCounts, const VyrRawColldouble* curves,
    const VyrRawCollint* curveTags, int tag, unsigned char newFeature)
{
  // The operator has room for three pairs; points and curves must match their counts and tags.
  if (count < 0 || count > kMaxParameters || (count > 0 && !parameters))
    return E_INVALIDARG;
  // The points and curves are copied and tested in local arrays first, so that no member has been
  // written when the test fails.
  VyrRawColldouble newPoints;
  VyrRawCollint newPointTags;
  VyrRawCollint newCounts;
  VyrRawColldouble newCurves;
  VyrRawCollint newCurveTags;
  CopyDoubles(points, newPoints);
  CopyInts(pointTags, newPointTags);
  CopyInts(curvePointCounts, newCounts);
  CopyDoubles(curves, newCurves);
  CopyInts(curveTags, newCurveTags);
  if (!FitsTogether(newPoints, newPointTags, newCounts, newCurves, newCurveTags))
    return E_INVALIDARG;

  _Shape = shape;
  _NumberOfParameters = count;
  // The pairs lie one after another in parameters, so pair 1 comes from elements 2 and 3. Pairs
  // beyond count are set to zero, which leaves nothing of an earlier call.
  for (int i = 0; i < kMaxParameters; ++i)
    for (int k = 0; k < 2; ++k)
      _Parameters[i][k] = i < count ? parameters[2 * i + k] : 0.0;
  CopyInts(topologyTags, _TopologyTags);
  CopyInts(geometryTags, _GeometryTags);
  _HasSupportValues = supportValues ? 1 : 0;
  for (int k = 0; k < 3; ++k)
    _SupportValues[k] = supportValues ? supportValues[k] : 0.0;
  _Points = newPoints;
  _PointTags = newPointTags;
  _CurvePointCounts = newCounts;
  _Curves = newCurves;
  _CurveTags = newCurveTags;
  // Stream writes the counts of points and curves and traces the tag counts, so all of them must
  // be renewed whenever the arrays change.
  _NumberOfTopologyTags = _TopologyTags.Size();
  _NumberOfGeometryTags = _GeometryTags.Size();
  _NumberOfPointTags = _PointTags.Size();
  _NumberOfCurveTags = _CurveTags.Size();
  _NumberOfPoints = _Points.Size() / 3;
  // UnStream passes null curves for a record too old to hold coordinates, and the number of curves
  // is then zero.
  _NumberOfCurves = curves ? _CurvePointCounts.Size() : 0;
  _Tag = tag;
  if (newFeature)
  {
    // The previous feature is released before its pointer is overwritten. Without newFeature the
    // present one is kept, and an operator that has none is stopped by InternalCheck.
    if (_Feature)
      _Feature->Release();
    _Feature = new VyrQelGeometricFeature();
  }
  Reset();
  return S_OK;
}

// Verifies what Run depends on and takes the rules set from the topology when none is set yet, so
// it has to come before Run.
HRESULT VyrQelTopOperCreateGeometricFeature::InternalCheck()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!_Feature || !manager)
    return VYR_FAIL("no feature to create, or no topology manager");
  if (!_RulesSet && GetTopology())
    _RulesSet = GetTopology()->GetRulesSet();
  if (!_RulesSet)
    return VYR_FAIL("the topology has no rules set");
  // The supports stand in the current topology: active domains and faces, active explicit vertices.
  for (int i = 1; i <= _TopologyTags.Size(); ++i)
  {
    // Tag 0 is refused like an unknown tag, without asking the manager.
    const int tag = _TopologyTags[i];
    VyrQelTopologicalObject* object = tag ? manager->GetObjectFromStreamNumber(static_cast<unsigned>(tag)) : nullptr;
    if (!object)
      return VYR_FAIL("a tag of the feature names no object");
    // Objects of the dimensions not listed here, edges among them, only need to exist.
    switch (object->GetDimension())
    {
    case VyrQelTopologicalDimension::Domain:
    case VyrQelTopologicalDimension::Face:
      if (!object->HasStatus(VyrQelTopStatus::Active))
        return VYR_FAIL("a domain or face of the feature is inactive");
      break;
    case VyrQelTopologicalDimension::Vertex:
      if (!object->HasStatus(VyrQelTopStatus::Active | VyrQelTopStatus::External))
        return VYR_FAIL("a vertex of the feature is not active and external");
      break;
    default: break;
    }
  }
  return S_OK;
}

// Passes the operands to the feature and rebuilds its points and curves on the tessellated
// support. The feature is registered with the manager last, so a step that fails leaves it
// unregistered, though perhaps partly filled.
HRESULT VyrQelTopOperCreateGeometricFeature::Run()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!_RulesSet || !_Feature || !support)
    return VYR_FAIL("the operator has no rules set, feature or tessellated support");
  _Feature->SetShape(_Shape);
  VYR_TRY(_Feature->SetGeometricParameters(_NumberOfParameters, &_Parameters[0][0]));
  VYR_TRY(_Feature->SetSupports(_TopologyTags, _GeometryTags, _HasSupportValues ? _SupportValues : nullptr, 0));

  if (_PointTags.Size() > 0)
  {
    // These points belong to this block, hence the call of deletePoints before each return. They
    // are deleted after a successful SetPoints too, so ownership does not pass to the feature.
    VyrListPtr<VyrQelPointOnSupport> points;
    const auto deletePoints = [&points] {
      for (int i = 1; i <= points.Size(); ++i)
        delete points[i];
      points.RemoveAll();
    };
    // Without coordinates (an old record) the feature keeps the tags alone.
    const int count = _Points.Size() >= 3 * _PointTags.Size() ? _PointTags.Size() : 0;
    for (int k = 1; k <= count; ++k)
    {
      // The raw arrays count from 1: point 2 takes elements 4, 5 and 6.
      const double xyz[3] = {_Points[3 * k - 2], _Points[3 * k - 1], _Points[3 * k]};
      VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(static_cast<unsigned>(_PointTags[k]));
      if (!object)
      {
        deletePoints();
        return VYR_FAIL("a point's tag names no object");
      }
      if (object->GetDimension() == VyrQelTopologicalDimension::Vertex)
      {
        auto* point = new VyrQelTop0DPointOnSupport(static_cast<VyrQelTopVertex*>(object), support);
        point->SetCoordinates(xyz);
        points.Append(point);
      }
      else if (object->GetDimension() == VyrQelTopologicalDimension::Edge)
      {
        auto* edge = static_cast<VyrQelTopEdge*>(object);
        // A point on an edge needs two things: its location on the support, found from the
        // recorded coordinates, and its abscissa along the edge's curve.
        VyrQel2DPointOnSupport location(support, xyz);
        location.LocateOnSupport(nullptr, 0);
        VyrQelTessCurve* curve = edge->GetCurveOnSupport();
        if (!curve)
        {
          deletePoints();
          return VYR_FAIL("an edge under a point has no curve on the support");
        }
        double closest[3] = {0.0, 0.0, 0.0};
        double abscissa = 0.0;
        double distance = 0.0;
        // Only the abscissa is used afterwards; the closest position and the distance are outputs
        // that the call requires.
        curve->ClosestPoint(xyz, closest, abscissa, distance);
        points.Append(new VyrQelTop1DPointOnSupport(edge, abscissa, &location));
      }
      else
      {
        deletePoints();
        return E_NOTIMPL;
      }
    }
    // The result is kept until the points are deleted, because returning at once on a failure
    // would leak them.
    const HRESULT set = _Feature->SetPoints(points, _PointTags, 0);
    deletePoints();
    VYR_TRY(set);
  }

  if (_CurveTags.Size() > 0)
  {
    // Each geometry in this list holds the reference from its creation, which releaseCurves gives
    // back after success as well as after failure.
    VyrListPtr<VyrBaseUnknown> curves;
    const auto releaseCurves = [&curves] {
      for (int i = 1; i <= curves.Size(); ++i)
        curves[i]->Release();
      curves.RemoveAll();
    };
    int first = 1;  // the first coordinate of the current curve
    // The coordinates of all curves follow one another in _Curves. With counts 2 and 3 the first
    // curve takes elements 1 to 6 and the second elements 7 to 15.
    for (int c = 1; c <= _CurvePointCounts.Size(); ++c)
    {
      const int count = _CurvePointCounts[c];
      auto* geometry = new VyrQelTessGeometryCurve(support);
      std::vector<double> xyz(static_cast<std::size_t>(3 * count));
      for (int k = 0; k < 3 * count; ++k)
        xyz[static_cast<std::size_t>(k)] = _Curves[first + k];
      first += 3 * count;
      auto* curve = new VyrQelTessCurve(count, xyz.data(), 1, nullptr);
      const HRESULT set = geometry->SetTessCurve(curve);
      // The creation reference of the curve is dropped whatever SetTessCurve returned, and the
      // geometry enters the list before the result is tested, so the failing branch releases it
      // with the others.
      curve->Release();
      curves.Append(geometry);
      if (FAILED(set))
      {
        releaseCurves();
        return VYR_FAIL("a feature curve could not be set on its geometry");
      }
    }
    const HRESULT set = _Feature->SetCurves(curves, _CurveTags, 0);
    releaseCurves();
    VYR_TRY(set);
  }

  // The tag is the integer the feature keeps for its recognition; a record older than the tag
  // carries none, and its feature replays with -1.
  _Feature->SetVariant(GetRecordVersion() >= kTagVersion ? _Tag : -1);
  manager->AddStreamedGeometricFeature(_Feature);
  return S_OK;
}

// Writes the record in exactly the order that UnStream reads. A field added, moved or made
// dependent on the version here needs the same change there.
void VyrQelTopOperCreateGeometricFeature::Stream()
{
  const int version = GetRecordVersion();
  StreamOperatorVersion();
  StreamInt(&_Shape);
  StreamInt(&_NumberOfParameters);
  for (int i = 0; i < _NumberOfParameters; ++i)
  {
    StreamDouble(&_Parameters[i][0]);
    StreamDouble(&_Parameters[i][1]);
  }
  // Writes the count and then the values, the layout that readInts expects; an empty array is a
  // single zero.
  const auto streamInts = [this](const VyrRawCollint& values) {
    const int count = values.Size();
    StreamInt(&count);
    for (int i = 1; i <= count; ++i)
      StreamInt(&values[i]);
  };
  streamInts(_TopologyTags);
  if (version >= kGeometryTagsVersion)
    streamInts(_GeometryTags);
  streamInts(_PointTags);
  streamInts(_CurveTags);
  // Both counts are written in every version, although coordinates follow them only from version 3
  // on.
  StreamInt(&_NumberOfPoints);
  StreamInt(&_NumberOfCurves);
  if (version >= kTagVersion)
    StreamInt(&_Tag);
  if (version >= kPointsVersion)
  {
    if (version >= kSupportFlagVersion)
      StreamInt(&_HasSupportValues);
    // Version 3 has no flag and always holds three support values, zeros when none were given.
    // From version 4 on they follow only a flag that is set.
    if (version == kPointsVersion || _HasSupportValues)
      for (const double& value : _SupportValues)
        StreamDouble(&value);
    // The array holds three values for each of the _NumberOfPoints written above, and the reader
    // derives the number of doubles from that count.
    for (int i = 1; i <= _Points.Size(); ++i)
      StreamDouble(&_Points[i]);
    int first = 1;
    // The record alternates a curve's count with its coordinates, while the members keep all
    // counts in one array and all coordinates in another; first tracks the position in the second.
    for (int c = 1; c <= _NumberOfCurves; ++c)
    {
      StreamInt(&_CurvePointCounts[c]);
      for (int k = 0; k < 3 * _CurvePointCounts[c]; ++k)
        StreamDouble(&_Curves[first + k]);
      first += 3 * _CurvePointCounts[c];
    }
  }
  const char* shapeName = _Shape != 0 && _Feature ? VyrQelGeometricFeature::GetShapeName(_Shape) : "Unknown";
  VyrQelTraceServices::_MshRef->TraPrint(
      "Stream   %-40s Shape %-12s NbGeomValues%4d NbTopoTags%4d NbGeomTags%4d NbPointTags%4d NbCurveTags%4d MaxOp%9u\n",
      IsA(), shapeName, _NumberOfParameters, _NumberOfTopologyTags, _NumberOfGeometryTags, _NumberOfPointTags,
      _NumberOfCurveTags, GetMaxStreamNumber());
}

// Reads a record into local variables and gives them to SetOperands at the end, so a failure on
// the way leaves the operands untouched. The version comes first because it decides which fields
// follow.
HRESULT VyrQelTopOperCreateGeometricFeature::UnStream()
{
  UnStreamOperatorVersion(1);
  const int version = GetRecordVersion();
  const int shape = UnStreamInt();
  if (shape == 0)
    return VYR_FAIL("the recorded feature has no shape");
  int count = UnStreamInt();
  // The limit must be tested before the loop below, which fills an array of fixed size.
  if (count < 0 || count > kMaxParameters)
    return VYR_FAIL("the recorded feature has a bad count of parameters");
  double parameters[2 * kMaxParameters] = {};
  for (int i = 0; i < 2 * count; ++i)
    parameters[i] = UnStreamDouble();
  // Reads a count and then that many values. It returns false, with no value read, when
  // UnStreamCount does not accept the count.
  const auto readInts = [this](VyrRawCollint& values) {
    int n = 0;
    if (!UnStreamCount(sizeof(std::int32_t), n))
      return false;
    for (int i = 0; i < n; ++i)
      values.Append(UnStreamInt());
    return true;
  };
  VyrRawCollint topologyTags;
  VyrRawCollint geometryTags;
  VyrRawCollint pointTags;
  VyrRawCollint curveTags;
  // The order of these operands is the order of the arrays in the record, and a record of version
  // 0 has no geometry tags to read.
  if (!readInts(topologyTags) || (version >= kGeometryTagsVersion && !readInts(geometryTags)) ||
      !readInts(pointTags) || !readInts(curveTags))
    return VYR_FAIL("the record ends inside the feature's tags");
  int numberOfPoints = 0;
  int numberOfCurves = 0;
  // Points and curves follow only from the version that records them.
  const bool withPoints = version >= kPointsVersion;
  // Before version 3 the counts stand alone, so the element size passed with them is zero.
  if (!UnStreamCount(withPoints ? kPointBytes : 0u, numberOfPoints) ||
      !UnStreamCount(withPoints ? sizeof(std::int32_t) : 0u, numberOfCurves))
    return VYR_FAIL("the record ends before the feature's counts of points and curves");

  int tag = -1;
  bool hasSupportValues = false;
  double supportValues[3] = {0.0, 0.0, 0.0};
  VyrRawColldouble points;
  VyrRawCollint curveCounts;
  VyrRawColldouble curves;
  if (version >= kTagVersion)
    tag = UnStreamInt();
  if (withPoints)
  {
    if (version == kPointsVersion && shape == kCorruptedShapeOfVersion3)
    {
      VyrQelTraceServices::_Print->TraPrint(" Invalidate stream due to data corruption\n");
      return VYR_FAIL("the record of this version and shape is corrupted");
    }
    // For version 3 the first operand is already true and no integer is read. Reading one would
    // consume bytes of the first support value and shift all that follows.
    hasSupportValues = version == kPointsVersion || UnStreamInt() != 0;
    if (hasSupportValues)
      for (double& value : supportValues)
        value = UnStreamDouble();
    for (int i = 0; i < 3 * numberOfPoints; ++i)
      points.Append(UnStreamDouble());
    for (int c = 0; c < numberOfCurves; ++c)
    {
      // Each curve brings its own count, which is checked before its coordinates are read.
      int n = 0;
      if (!UnStreamCount(kPointBytes, n))
        return VYR_FAIL("the record ends inside a curve of the feature");
      curveCounts.Append(n);
      for (int k = 0; k < 3 * n; ++k)
        curves.Append(UnStreamDouble());
    }
  }
  // A record whose points or curves do not match their tags is refused.
  if (FAILED(SetOperands(static_cast<VyrQelGeometricFeatureShape>(shape), count, parameters, &topologyTags,
                         &geometryTags, hasSupportValues ? supportValues : nullptr, &points, &pointTags, &curveCounts,
                         version >= kPointsVersion ? &curves : nullptr, &curveTags, tag, 1)))
    return VYR_FAIL("the recorded points or curves do not match their tags");
  const char* shapeName = VyrQelGeometricFeature::GetShapeName(shape);
  VyrQelTraceServices::_MshRef->TraPrint(
      "UnStream %-40s Shape %-12s NbGeomValues%4d NbTopoTags%4d NbGeomTags%4d NbPointTags%4d NbCurveTags%4d "
      "nbMaxOp%9u\n",
      IsA(), shapeName, _NumberOfParameters, _NumberOfTopologyTags, _NumberOfGeometryTags, _NumberOfPointTags,
      _NumberOfCurveTags, GetMaxStreamNumber());
  return S_OK;
}

// Builds a feature from point and curve objects that the caller already has, replacing null arrays
// by empty ones. The caller receives the creation reference and has to release it; null means that
// one of the setters failed. The count is passed on without the limit that SetOperands applies.
VyrQelGeometricFeature* VyrQelTopOperCreateGeometricFeature::CreateFeature(
    VyrQelGeometricFeatureShape shape, int count, const double* parameters, const VyrRawCollint* topologyTags,
    const VyrRawCollint* geometryTags, const double* supportValues, const VyrListPtr<VyrQelPointOnSupport>* points,
    const VyrRawCollint* pointTags, const VyrListPtr<VyrBaseUnknown>* curves, const VyrRawCollint* curveTags,
    const int* tag)
{
  const VyrRawCollint none;
  const VyrListPtr<VyrQelPointOnSupport> noPoints;
  const VyrListPtr<VyrBaseUnknown> noCurves;
  auto* feature = new VyrQelGeometricFeature();
  feature->SetShape(shape);
  if (FAILED(feature->SetGeometricParameters(count, parameters)) ||
      FAILED(feature->SetSupports(topologyTags ? *topologyTags : none, geometryTags ? *geometryTags : none,
                                  supportValues, 0)) ||
      FAILED(feature->SetPoints(points ? *points : noPoints, pointTags ? *pointTags : none, 0)) ||
      FAILED(feature->SetCurves(curves ? *curves : noCurves, curveTags ? *curveTags : none, 0)))
  {
    feature->Release();
    return nullptr;
  }
  // Without a tag the variant stays as the new feature has it, whereas Run sets -1 for a record
  // that carries none.
  if (tag)
    feature->SetVariant(*tag);
  return feature;
}
