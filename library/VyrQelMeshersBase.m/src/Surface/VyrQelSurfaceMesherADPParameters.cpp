// The surface mesher's parameters: read from the mesher feature and the topology, turned into the
// studio's settings, and the check of the mesh part's support before a request.
#include "VyrBody.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelPathPrivate.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelError.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioBase.h"
#include "VyrQelSupportErrorReport.h"
#include "VyrQelSupportServices.h"
#include "VyrQelSurfaceMesherADP.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr double kMinSizeRatio = 0.6;       // of the mesh size: the largest minimum size
constexpr double kFallbackMinRatio = 0.1;   // of the mesh size, when no minimum size is known
constexpr int kPublicationOfBody = 2;

// The values are compared with what the feature's "ElementShape" parameter gives, so they cannot
// be renumbered on their own. InitializeStudioParameters tests only for kTriangles and kQuadsOnly;
// another value is meshed like kQuadDominant.
enum ElementShape : int
{
  kTriangles = 1,
  kQuadDominant = 2,
  kQuadsOnly = 3,
};

// A criterion that the quadrangle set receives, with its element type, bounds and reference value
// (a ratio of the mesh size when `ofMeshSize` is set).
struct QuadCriterion
{
  const char* criterion;
  const char* connectivity;
  double first;
  double second;
  double reference;
  bool ofMeshSize;
};
// Only the reference follows the mesh size: at a mesh size of 10, "MinHeight" gets 9.5 and
// "MaxLength" 10.5, while `first` and `second` go to the set as written here.
constexpr QuadCriterion kQuadCriteria[] = {
    {"WarpAngle", "QD4", 15.0, 14.0, 1.0, false},       {"MinAngle", "TR3", 19.0, 20.0, 57.0, false},
    {"MinAngle", "QD4", 45.0, 55.0, 85.0, false},       {"MaxAngle", "TR3", 135.0, 125.0, 63.0, false},
    {"MaxAngle", "QD4", 135.0, 125.0, 95.0, false},     {"MinHeight", "TR3", 1e-06, 0.0001, 0.95, true},
    {"MinHeight", "QD4", 1e-06, 0.0001, 0.95, true},    {"MaxLength", "TR3", 100000.0, 10000.0, 1.05, true},
    {"MaxLength", "QD4", 100000.0, 10000.0, 1.05, true},
};

// The criteria set of a file, or the lookup's failure.
HRESULT LoadCriteriaSet(const char* name, VyrIQelCriteriaSet*& set)
{
  // Cleared first, so that a lookup that fails without writing its output still leaves null. The
  // caller releases the set it receives.
  set = nullptr;
  return VyrQelStServices::BuildCriteriaSet(name, set, 0);
}

// The set becomes the studio's criteria set, and its "MinHeight" part the set for condensation.
void SetOptimizationSet(VyrIQelStudio* studio, VyrIQelCriteriaSet* set)
{
  // The caller keeps its own reference to `set` and releases it after this call. A null set is
  // passed on to the studio as well, but no set for condensation is then derived from it.
  studio->SetCriteriaSet(set);
  if (!set || !set->HasCriterion("MinHeight"))
    return;
  VyrIQelCriteriaSet* condense = nullptr;
  VyrQelCriteriaSetServicesPrivate::BuildWithCopy(set, condense, "MinHeight", nullptr, 1);
  if (condense)
  {
    studio->SetCriteriaSetForCondense(condense);
    condense->Release();
  }
}

// Reads a parameter into a field of the record; a parameter that cannot be read leaves the field as it
// was (the access empties its output before it reads).
template <class T>
void ReadInto(VyrIQelParameterAccess* access, const char* name, T& field)
{
  // The read goes to a local value, because reading straight into the field would lose its default
  // when the access empties its output and then fails.
  T value{};
  if (SUCCEEDED(access->GetParameter(name, value)))
    field = value;
}

// Flags are read as an unsigned char and any non-zero value counts as true. A bool field picks
// this overload over the template, since a plain function wins when both match equally well.
void ReadInto(VyrIQelParameterAccess* access, const char* name, bool& field)
{
  unsigned char value = 0;
  if (SUCCEEDED(access->GetParameter(name, value)))
    field = value != 0;
}

}  // namespace

VyrString VyrQelSurfaceMesherADP::GetWorkshopString() { return "VyrQelSurfaceWorkshop"; }

double VyrQelSurfaceMesherADP::DeriveMinSize(const VyrQelStMesherParameters& p, bool simplification,
                                             double simplificationSize, const char* imposed)
{
  const bool sag = p.AbsoluteSag || p.ProportionalSag;
  double candidate = p.ElementShape == kTriangles && sag ? p.MinSizeForSagsValue : 0.0;
  // An imposed text replaces the sag minimum even when it is no number: strtod then returns 0, and
  // the choice moves on to the simplification size or the fallback.
  if (imposed)
    candidate = std::strtod(imposed, nullptr);
  if (candidate <= 0.0 && simplification && simplificationSize > 0.0)
    candidate = simplificationSize;
  double minimum = std::min(p.MeshSize * kMinSizeRatio, candidate);
  if (minimum <= 0.0)
    minimum = p.MeshSize * kFallbackMinRatio;
  return minimum;
}

double VyrQelSurfaceMesherADP::GetGrowthRatio()
{
  // Adding 1.0 before comparing treats a progression too small to change 1.0 as zero. A value of
  // 1.2 is returned as it is; 0, a negative value or 1e-17 gives the square root of 2.
  if (_parameters.SizeProgression && _parameters.SizeProgressionValue + 1.0 > 1.0)
    return _parameters.SizeProgressionValue;
  return std::sqrt(2.0);
}

// Fills `_parameters` from two sources: the mesher feature gives the shape, sizes and sags, the
// topology gives the simplification. Both must offer parameter access or nothing is read. MinSize
// comes last, because it is derived from the shape, the sags and the mesh size read before it.
HRESULT VyrQelSurfaceMesherADP::ReadMesherParameters()
{
  if (!_studio)
    return E_UNEXPECTED;
  VyrIQelParameterAccess_var topology;
  VyrIQelParameterAccess_var feature;
  VyrIQelParameterAccess* access = nullptr;
  if (_topology && SUCCEEDED(_topology->QueryInterface(IID_VyrIQelParameterAccess, reinterpret_cast<void**>(&access))))
    topology.Attach(access);
  access = nullptr;
  if (SUCCEEDED(QueryInterface(IID_VyrIQelParameterAccess, reinterpret_cast<void**>(&access))))
    feature.Attach(access);
  if (!topology || !feature)
    return VYR_FAIL("the topology or the mesher has no parameter access");

  VyrQelStMesherParameters& p = _parameters;
  // Fields whose parameter cannot be read keep the value they have after this call, so it must
  // come before the first ReadInto.
  p.Initialize();
  ReadInto(feature.Get(), "ElementOrder", p.ElementOrder);
  // A feature without a shape meshes triangles.
  p.ElementShape = kTriangles;
  ReadInto(feature.Get(), "ElementShape", p.ElementShape);
  // Cleared for each shape and read only for kQuadDominant, so a dedicated method still stored on
  // the feature has no effect on triangles or on a quadrangles-only mesh.
  p.DedicatedMethod = false;
  p.DedicatedMethodValue = 0;
  if (p.ElementShape == kQuadDominant)
  {
    ReadInto(feature.Get(), "DedicatedMethod", p.DedicatedMethod);
    ReadInto(feature.Get(), "DedicatedMethodValue", p.DedicatedMethodValue);
  }
  // The switch works in the negative: turned on, it stores 0 and strips are not optimized.
  // InitializeStudioParameters uses the stored value for quadrangles only.
  static const VyrSwitch noStrips("VyrQelTopNoBande");
  p.StripOptimization = noStrips.IsOn() ? 0 : 1;

  ReadInto(feature.Get(), "MeshSizeValue", p.MeshSize);
  ReadInto(feature.Get(), "AbsoluteSag", p.AbsoluteSag);
  ReadInto(feature.Get(), "ProportionalSag", p.ProportionalSag);
  ReadInto(feature.Get(), "AbsoluteSagValue", p.AbsoluteSagValue);
  ReadInto(feature.Get(), "ProportionalSagValue", p.ProportionalSagValue);
  ReadInto(feature.Get(), "MinSizeForSagsValue", p.MinSizeForSagsValue);
  ReadInto(feature.Get(), "SizeProgression", p.SizeProgression);
  ReadInto(feature.Get(), "SizeProgressionValue", p.SizeProgressionValue);
  ReadInto(feature.Get(), "MinCellsPerGap", p.MinCellsPerGap);
  ReadInto(feature.Get(), "MinCellsPerGapValue", p.MinCellsPerGapValue);

  // The results of the two reads are not tested: a parameter that cannot be read leaves 0, which
  // DeriveMinSize takes as no simplification size.
  unsigned char simplification = 0;
  double simplificationSize = 0.0;
  topology->GetParameter("GeometrySimplification", simplification);
  topology->GetParameter("MinimumSizeValue", simplificationSize);

  VYR_TRY(CreateSizeMap());
  static const VyrSwitch minMeshSize("VyrQelMinMeshSize");
  p.MinSize = DeriveMinSize(p, simplification != 0, simplificationSize, minMeshSize.Value());
  return S_OK;
}

// Works from the record it is given, not from `_parameters`, and expects MinSize to be derived
// already. The dedicated specification comes first, then the criteria sets of the shape, and last
// the default specification with its sizes.
HRESULT VyrQelSurfaceMesherADP::InitializeStudioParameters(VyrQelStMesherParameters parameters)
{
  if (!_studio)
    return E_UNEXPECTED;
  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  _studio->SetElementOrder(parameters.ElementOrder);
  if (specs)
    specs->SetDedicatedMode(parameters.DedicatedMethod ? 1 : 0);

  if (parameters.DedicatedMethod)
  {
    // Only the methods 1 and 2 have a type. Another value leaves `type` null, no specification is
    // made, and the call fails below.
    const char* type = parameters.DedicatedMethodValue == 1   ? "VyrQelStudioMappedFreeSpecObj"
                       : parameters.DedicatedMethodValue == 2 ? "VyrQelStudioMappedFreeMinimalSpecObj"
                                                              : nullptr;
    VyrIQelStSpec* dedicated = nullptr;
    if (type && specs)
      specs->CreateSpec(type, dedicated);
    // This also catches a studio without a specs manager, since nothing could be created then;
    // past this test `specs` is not null.
    if (!dedicated)
      return VYR_FAIL("the dedicated method has no specification");
    specs->SetDedicatedSpec(dedicated);
    dedicated->Release();
  }

  const bool sag = parameters.AbsoluteSag || parameters.ProportionalSag;
  const char* defaultType = nullptr;
  if (parameters.ElementShape == kTriangles)
  {
    _studio->SetSmooth1DMode(1);
    // Triangles switch the strips off whatever the record's StripOptimization says; the quadrangle
    // branch passes the recorded value on.
    if (specs)
      specs->SetStripOptimization(0);
    VyrIQelCriteriaSet* set = nullptr;
    VYR_TRY(LoadCriteriaSet("VyrQelStMeshTriaFree", set));
    SetOptimizationSet(_studio, set);
    VyrIQelCriteriaSet* shape = nullptr;
    if (SUCCEEDED(LoadCriteriaSet("VyrQelStOperSplitQuadFree", shape)) && shape)
    {
      _studio->SetCriteriaSetForShape(shape);
      shape->Release();
    }
    // The geometry set is built from the triangle set, so `set` is released only afterwards. The
    // shape and geometry sets are optional here, while a failure to load the triangle set ends the
    // call.
    VyrIQelCriteriaSet* geometry = nullptr;
    if (set && SUCCEEDED(VyrQelStServices::BuildCriteriaSetForGeometry(set, geometry)) && geometry)
    {
      _studio->SetCriteriaSetForGeometry(geometry);
      geometry->Release();
    }
    if (set)
      set->Release();
    defaultType = "VyrQelStudioFrontTriaSpecObj";
  }
  else
  {
    defaultType = "VyrQelStudioFrontQuadSpecObj";
    if (parameters.ElementShape == kQuadsOnly)
    {
      defaultType = "VyrQelStudioFrontQuadOnlySpecObj";
      _studio->SetSmooth1DMode(1);
    }
    if (specs)
      specs->SetStripOptimization(parameters.StripOptimization);
    static const VyrSwitch phase2("VyrQelOptimPhase2");
    if (VyrQelStudioBase* base = _studio->GetImplementation())
    {
      base->SetPhase2OptimLevel(phase2.IsOn() ? phase2.IntValue() : 0);
      base->Release();
    }

    VyrIQelCriteriaSet* set = nullptr;
    VYR_TRY(LoadCriteriaSet("VyrQelStMeshQuadFree", set));
    // The criteria go into the set before SetOptimizationSet, which copies the "MinHeight" part
    // for condensation; criteria added later would be missing from that copy.
    for (const QuadCriterion& entry : kQuadCriteria)
    {
      const double reference = entry.ofMeshSize ? parameters.MeshSize * entry.reference : entry.reference;
      VyrQelCriteriaSetServicesPrivate::AddCriterion(set, VyrQelCriterionServices::GetCriterion(entry.criterion),
                                                     VyrQelConnectivityServices::GetConnectivity(entry.connectivity),
                                                     entry.first, entry.second, nullptr, nullptr, &reference, nullptr);
    }
    SetOptimizationSet(_studio, set);
    if (set)
      set->Release();
    VyrIQelCriteriaSet* shape = nullptr;
    VYR_TRY(LoadCriteriaSet(
        parameters.ElementShape == kQuadsOnly ? "VyrQelStOperSplitQuadOnly" : "VyrQelStOperSplitQuadFree", shape));
    if (shape)
    {
      _studio->SetCriteriaSetForShape(shape);
      shape->Release();
    }
  }

  VyrIQelStSpec* spec = nullptr;
  if (specs)
    specs->CreateSpec(defaultType, spec);
  if (spec)
  {
    // The specification gets the raw sag minimum, the studio the derived one. For triangles with a
    // sag, a mesh size of 10 and a sag minimum of 8, the specification receives 8 and the studio,
    // with no imposed size, 6. Quadrangles give the specification 0.
    const double minimum = parameters.ElementShape == kTriangles && sag ? parameters.MinSizeForSagsValue : 0.0;
    spec->SetLocalSpecification("MeshSize", 1, &parameters.MeshSize);
    spec->SetLocalSpecification("MinSize", 1, &minimum);
    specs->SetDefaultSpec(spec);
    _studio->SetMeshSize(parameters.MeshSize);
    _studio->SetMinMeshSize(parameters.MinSize);
    // The dedicated specification takes the same mesh size, but under the name "SizeValue".
    if (VyrIQelStSpec* dedicated = specs->GetDedicatedSpec())
      dedicated->SetLocalSpecification("SizeValue", 1, &parameters.MeshSize);
    spec->Release();
  }

  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("\n***CRITERIA FOR OPTIMIZATION***\n");
  VyrQelCriteriaSetServicesPrivate::Dump(_studio->GetCriteriaSet());
  return S_OK;
}

// Checks the first support of the part. The common check comes first, and the body is examined
// only when `full` is set. Each way out after GetSupport releases the path, which a new return
// must do too.
HRESULT VyrQelSurfaceMesherADP::InternalCheck(VyrIQelMeshPart* part, unsigned char full)
{
  if (!part)
    return E_INVALIDARG;
  VyrQelPath* path = part->GetSupport(1);
  if (!path)
    return VYR_FAIL("the mesh part has no support");
  const HRESULT checked = VyrQelSupportServices::Check(path, part, full);
  // S_FALSE is handed back unchanged, like a failure, so the caller can tell it from a passed
  // check. Another success code with `full` at 0 becomes S_OK.
  if (FAILED(checked) || checked == S_FALSE || full == 0)
  {
    path->Release();
    return FAILED(checked) || checked == S_FALSE ? checked : S_OK;
  }

  VyrQelPathServices::SetContext(path, 1, GetContextDimension());
  VyrBody* body = nullptr;
  VyrQelPathServices::GetBody(path, body);
  HRESULT result = S_OK;
  if (body)
  {
    // The three values are filled inside the second condition, so the third branch can read
    // `first`. The order decides the message: a body with `third` at 0 reports ERR_0004 even when
    // `first` is below 2.
    int first = 0;
    int second = 0;
    int third = 0;
    if (VyrQelSupportServices::IsUnmeshableBody(body))
      result = VyrQelReportSupportError("ERR_0017", part, nullptr);
    else if (VyrQelWdnServices::GetDimensions(body, first, second, third); third == 0)
      result = VyrQelReportSupportError("ERR_0004", part, nullptr);
    else if (first < 2)
    {
      const VyrUnicodeString supportName = VyrQelError::BuildNLSName(path->GetLastObject());
      result = VyrQelReportSupportError("ERR_0005", part, &supportName);
    }
  }
  else
  {
    VyrIQelPathPrivate* privatePath = nullptr;
    if (FAILED(path->QueryInterface(IID_VyrIQelPathPrivate, reinterpret_cast<void**>(&privatePath))) || !privatePath)
      result = E_FAIL;
    else
    {
      // Without a body, a publication of a kind other than kPublicationOfBody is reported by its
      // name. Everything else gets ERR_0004, as a body with `third` at 0 does.
      if (privatePath->IsPublication() && privatePath->GetPublicationKind() != kPublicationOfBody)
      {
        const VyrUnicodeString name = privatePath->GetPublicationName();
        result = VyrQelReportSupportError("ERR_0031", part, &name);
      }
      else
        result = VyrQelReportSupportError("ERR_0004", part, nullptr);
      privatePath->Release();
    }
  }
  path->Release();
  return result;
}
