/*
 * Turns the host's seam weld attributes into stored values and meshes the weld's edges from them,
 * leaving the distribution of points and the meshing itself to _Weld. Loading writes the supports,
 * seed and row heights; simulation then predicts how many mesh edges each partition receives, and
 * UpdateMesh replaces the predictions with the real counts. _EdgePartitions and _EdgeCounts are
 * parallel arrays shared by these steps, and ComputeState compares them with the mesh to tell a
 * valid weld from a meshed one. _Weld keeps the support it was last given, so SetSupport comes
 * before each distribution or execution.
 */
#include "VyrEQelStSeamWeldSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSeamWeldSpecServices.h"
#include "VyrIQelStudio.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelError.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecTools.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrUnicodeString.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <new>
#include <vector>

VYR_DEFINE_EXTENSION(VyrEQelStSeamWeldSpec, VyrIQelStSpec, "VyrQelExternalCurveWeldLocalSpec");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStSeamWeldSpec);

namespace
{
using VyrQelStSpecTools::DisplayName;
using VyrQelStSpecTools::IsKindOf;
using VyrQelStSpecTools::RegisterError;
constexpr const char* kWeldType = "VyrQelExternalCurveWeldLocalSpec";
constexpr int kMaxRows = 4;  // the host gives four heights at most
// The extra layer is added to welds of exactly three rows, which brings them to kMaxRows and not
// beyond.
constexpr int kRowsWithExtraLayer = 3;
constexpr const char* kHeights[kMaxRows] = {"Height1", "Height2", "Height3", "Height4"};

// The face specs next to which the weld's rows can be built.
constexpr const char* kRowFaceSpecs[] = {
    "VyrQelStudioFrontQuadSpecObj",     "VyrQelStudioFrontQuadNewSpecObj", "VyrQelStBestMeshSpecObj",
    "VyrQelStInstantMeshSpecObj",       "VyrQelStPlanyxSpecObj",           "VyrQelStudioFrontQuadOnlySpecObj",
    "VyrQelStudioFrontQuadSplitSpecObj",
};

// The switch object is built once, on the first call. Its default of 0.0 means no extra layer,
// since LoadAttributes adds one only for a positive value.
double ExtraLayer()
{
  static const VyrSwitch extra("VyrQelExternalCurveWeldExtraLayer");
  return extra.DoubleValue(0.0);
}

bool NoProximityFilter()
{
  static const VyrSwitch noProximities("VyrQelNoProximities");
  return noProximities.IsOn();
}

HRESULT Write(VyrIQelStSpec* spec, const char* name, const std::vector<double>& values)
{
  return spec->SetLocalSpecification(VyrUnicodeString(name), static_cast<int>(values.size()), values.data());
}
HRESULT Write(VyrIQelStSpec* spec, const char* name, const std::vector<int>& values)
{
  return spec->SetLocalSpecification(VyrUnicodeString(name), static_cast<int>(values.size()), values.data());
}
// A name without values is not an error: the result is S_OK and an empty list. ComputeState
// depends on this for a weld with no rows, for which "SizeLayers" is never written.
HRESULT ReadDoubles(VyrIQelStSpec* spec, const char* name, std::vector<double>& values)
{
  values.clear();
  int count = 0;
  if (FAILED(spec->GetNumberOfValues(VyrUnicodeString(name), count)) || count <= 0)
    return S_OK;
  values.resize(static_cast<std::size_t>(count));
  return spec->GetLocalSpecification(VyrUnicodeString(name), count, values.data());
}
}  // namespace

VyrEQelStSeamWeldSpec::VyrEQelStSeamWeldSpec()
{
  SetExternal(1);
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStSeamWeldSpec");
}

VyrEQelStSeamWeldSpec::~VyrEQelStSeamWeldSpec() { VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStSeamWeldSpec"); }

// Stores the host's attributes in order: supports, then size or number of elements, then rows. The
// rows come late, so a load that stops there leaves the earlier values in place, and ComputeState
// has to check that the rows are complete.
HRESULT VyrEQelStSeamWeldSpec::LoadAttributes(VyrIQelLocalSpecification* localSpecification)
{
  if (!localSpecification)
    return E_INVALIDARG;
  const VyrUnicodeString isometric("Isometric");
  VYR_TRY(SetLocalSpecification(VyrUnicodeString("DistributionType"), 1, &isometric));

  // The imposed supports of the specification services.
  VyrIQelStSeamWeldSpecServices_var services(static_cast<VyrBaseUnknown*>(this));
  const int supports = services ? services->GetNumberOfSupports() : 0;
  if (supports >= 1)
  {
    // `offsets` marks where each support's values start in the flat `abscissas`, with one closing
    // entry. Two supports with 3 and 2 values give {0, 3, 5}, so the second owns indices 3 and 4.
    std::vector<int> tags, offsets{0};
    std::vector<double> abscissas;
    for (int i = 1; i <= supports; ++i)
    {
      unsigned int tag = 0;
      int orientation = 0, count = 0;
      double* values = nullptr;
      services->GetSupport(i, tag, orientation, count, values);
      // The orientation must be 1 or -1 because it becomes the sign of the stored tag: tag 12 with
      // orientation -1 is stored as -12. A rejected support adds to none of the three lists, which
      // keeps them aligned.
      if (tag >= 1 && tag != static_cast<unsigned int>(-1) && (orientation == 1 || orientation == -1) && count >= 1 &&
          values)
      {
        tags.push_back(static_cast<int>(tag) * orientation);
        offsets.push_back(offsets.back() + count);
        abscissas.insert(abscissas.end(), values, values + count);
      }
      // The array is this method's to free, whether or not the support was kept.
      delete[] values;
    }
    if (!tags.empty() && tags.size() == offsets.size() - 1)
    {
      VYR_TRY(Write(this, "SupportsTags", tags));
      VYR_TRY(Write(this, "PtAbscissas", offsets));
      VYR_TRY(Write(this, "Abscissas", abscissas));
    }
  }

  int type = 0;
  localSpecification->GetAttribute("Type", type);
  double size = 0.0;
  int number = 0;
  // Type 3 reads a size and type 2 a number of elements. Any other type leaves both at zero, and
  // then neither value is written below.
  if (type == 3)
    VYR_TRY(localSpecification->GetAttribute("SizeValue", size));
  else if (type == 2)
    VYR_TRY(localSpecification->GetAttribute("NbElementsValue", number));
  if (size != 0.0)
    VYR_TRY(SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size));
  else if (number != 0)
    VYR_TRY(SetLocalSpecification(VyrUnicodeString("NbElements"), 1, &number));

  // The host counts the weld line itself among its rows.
  int hostRows = 0;
  VYR_TRY(localSpecification->GetAttribute("NbRows", hostRows));
  // A host count of 3 means two rows, read from Height1 and Height2. A count of 1 means the weld
  // line alone, with no rows.
  int rows = hostRows - 1;
  // This bound also keeps the index into kHeights within its four names.
  if (rows < 0 || rows > kMaxRows)
    return VYR_FAIL("the host's number of rows is below one or above the most a weld holds");
  // Written before the heights are read. If a height cannot be read, "NbRows" stands without a
  // matching "SizeLayers", and ComputeState leaves the weld invalid.
  VYR_TRY(SetLocalSpecification(VyrUnicodeString("NbRows"), 1, &rows));
  std::vector<double> heights;
  if (rows >= 1)
  {
    for (int i = 0; i < rows; ++i)
    {
      double height = 0.0;
      VYR_TRY(localSpecification->GetAttribute(kHeights[i], height));
      heights.push_back(height);
    }
    VYR_TRY(Write(this, "SizeLayers", heights));
  }
  // Both values are written again because ComputeState requires "NbRows" to equal the number of
  // heights. With a host count of 4 and a switch value of 0.5, there are three host heights
  // followed by 0.5, and "NbRows" becomes 4.
  if (ExtraLayer() > 0.0 && rows == kRowsWithExtraLayer)
  {
    heights.push_back(ExtraLayer());
    rows = kRowsWithExtraLayer + 1;
    VYR_TRY(SetLocalSpecification(VyrUnicodeString("NbRows"), 1, &rows));
    VYR_TRY(Write(this, "SizeLayers", heights));
  }

  // The seed is initialised from this spec, so it has to follow the writes above.
  VyrQelStSeedData seed;
  VyrQelStSeamWeld::InitializeSeed(static_cast<VyrBaseUnknown*>(this), seed);
  _Weld.UpdateSeed(seed);
  return SetImpactMode(1);
}

// Predicts the number of mesh edges on each partition without meshing. The work is done only when
// StartSimulation returns exactly S_OK; another success code means there is nothing to do, and the
// counts are left as they are.
HRESULT VyrEQelStSeamWeldSpec::Simulate()
{
  if (const HRESULT started = StartSimulation(); started != S_OK)
    return FAILED(started) ? started : S_OK;
  VyrBaseUnknown* self = static_cast<VyrBaseUnknown*>(this);
  VYR_TRY(_Weld.SetSupport(self, _EdgePartitions));
  VYR_TRY(_Weld.ComputeDistribution(self));
  for (int i = 0; i < _EdgePartitions.GetNumberOf(); ++i)
    _EdgeCounts[i] = _Weld.GetNbEdges(_EdgePartitions[i]);
  return S_OK;
}

// Asks for the simulated number of elements on an edge of the weld. A partition that is not one of
// those edges keeps the initialised condition and still gets S_OK.
HRESULT VyrEQelStSeamWeldSpec::ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition)
{
  condition.Initialize();
  if (!partition)
    return E_INVALIDARG;
  VYR_TRY(Simulate());
  if (!_EdgeCounts)
    return E_UNEXPECTED;
  const int index = _EdgePartitions.Find(partition);
  if (index < 0)
    return S_OK;
  VyrQelStListOfPartitions duplicated;
  _Weld.GetDuplicatedPartitions(duplicated);
  // An edge that the weld reports as duplicated is shared; the others are exclusive to it.
  condition.Kind = duplicated.IsIn(partition) ? VyrQelStConditionShared : VyrQelStConditionExclusive;
  condition.NbElements = _EdgeCounts[index];
  return S_OK;
}

// Returns the abscissas of the inner points only: an edge cut into 5 elements gives 4 values, and
// one left whole gives a count of 0, a null array and S_OK. The caller owns the array and releases
// it with delete[]. The edges are gathered afresh from the partitions, and _Weld is left set on
// them.
HRESULT VyrEQelStSeamWeldSpec::ComputeAbscissa(VyrIQelStPartition* partition, int& count, double*& abscissas)
{
  count = 0;
  abscissas = nullptr;
  if (!partition)
    return E_INVALIDARG;
  VyrQelStListOfPartitions partitions(10);
  GetPartitions(partitions);
  VyrQelStListOfPartitions edges(10);
  for (VyrIQelStPartition* p : partitions)
    if (p && p->GetDimension() == 1)
      edges.Add(p);
  if (!edges.IsIn(partition))
    return VYR_FAIL("the partition is not one of the weld's edges");
  VyrBaseUnknown* self = static_cast<VyrBaseUnknown*>(this);
  VYR_TRY(_Weld.SetSupport(self, edges));
  VYR_TRY(_Weld.ComputeDistribution(self));
  const int n = _Weld.GetNbEdges(partition) - 1;
  const double* inner = _Weld.GetAbscissas(partition);
  if (n <= 0 || !inner)
    return S_OK;
  abscissas = new (std::nothrow) double[static_cast<std::size_t>(n)];
  if (!abscissas)
    return E_OUTOFMEMORY;
  // `inner` is still held by _Weld, so the caller receives a copy of its own.
  std::copy(inner, inner + n, abscissas);
  count = n;
  return S_OK;
}

// Sets sizes at the weld's points so that the size map follows a weld finer than the surrounding
// mesh. A null partition stands for all the spec's partitions.
HRESULT VyrEQelStSeamWeldSpec::UpdateSizeMap(VyrIQelSizeMap* sizeMap, VyrIQelStPartition* partition)
{
  if (!sizeMap)
    return E_UNEXPECTED;
  if (!_Studio)
    return VYR_FAIL("the weld has no studio");
  VyrQelStListOfPartitions partitions(10);
  if (partition)
    partitions.Add(partition);
  else
    GetPartitions(partitions);
  VyrBaseUnknown* self = static_cast<VyrBaseUnknown*>(this);
  VYR_TRY(_Weld.SetSupport(self, partitions));
  VYR_TRY(_Weld.ComputeDistribution(self));
  VyrQelStSeedData seed;
  VyrQelStSeamWeld::InitializeSeed(self, seed);

  const double global = _Studio->GetMeshSize();
  // A value of -1 stands for "not imposed", for the size here and for the number below.
  double size = seed.SeedMode == VyrQelStSeedData::Default       ? global
                : seed.SeedMode == VyrQelStSeedData::ImposedSize ? seed.Size
                                                                  : -1.0;
  const int number = seed.SeedMode == VyrQelStSeedData::ImposedNumber ? seed.NbElements : -1;
  if ((size <= 0.0 && number <= 0) || (size >= 0.0 && number >= 0))
    size = global;
  // Only an imposed size of at most half the global size gets past this test. With a global size
  // of 10, a size of 5 goes on and a size of 6 returns. The default mode always returns, since its
  // size is the global one.
  if (!seed.Abscissas.IsEmpty() || number > 0 || size <= 0.0 || global < 2.0 * size)
    return S_OK;

  ResetSizeMapApplicable();
  VyrQelTessSupport* support = _Studio->GetGeomSupport();
  const auto setSize = [sizeMap, support](const VyrQelPointOnSupport* point, double value) {
    VyrQel2DPointOnSupport onSupport(support, point->GetCoordinates());
    if (support)
      onSupport.LocateOnSupport(nullptr, 1);
    return sizeMap->SetSizeOnPoint(&onSupport, value, -1.0);
  };
  for (VyrIQelStPartition* edge : partitions)
  {
    if (!edge || edge->GetDimension() != 1)
      continue;
    // An edge cut into n elements has n + 1 points.
    const int n = _Weld.GetNbEdges(edge) + 1;
    VyrQelPointOnSupport* const* points = _Weld.GetPoints(edge);
    if (n < 2 || !points)
      return VYR_FAIL("the weld gives an edge fewer than two points");
    if (n > 2)
    {
      std::vector<double> sizes(static_cast<std::size_t>(n), 0.0);
      for (int i = 1; i + 1 < n; ++i)
      {
        if (!points[i - 1] || !points[i] || !points[i + 1])
          continue;
        double d = 0.0;
        VYR_TRY(points[i - 1]->ComputeDistance(points[i + 1], d, nullptr));
        // An inner point takes half the distance between its two neighbours. For points at 0, 2
        // and 5 on a straight line, the middle one gets 2.5.
        sizes[static_cast<std::size_t>(i)] = 0.5 * d;
        VYR_TRY(setSize(points[i], 0.5 * d));
      }
      // An end point has a neighbour on one side only, so it takes the size of the inner point
      // next to it: 2.5 for both ends in that example.
      if (points[0])
        VYR_TRY(setSize(points[0], sizes[1]));
      if (points[n - 1])
        VYR_TRY(setSize(points[n - 1], sizes[static_cast<std::size_t>(n - 2)]));
    }
    else if (points[0] && points[1])
    {
      double d = 0.0;
      VYR_TRY(points[0]->ComputeDistance(points[1], d, nullptr));
      // Coincident points would impose a size of zero, so they are left out.
      if (d > DBL_EPSILON)
      {
        VYR_TRY(setSize(points[0], d));
        VYR_TRY(setSize(points[1], d));
      }
    }
  }
  return sizeMap->SetSizeImposed(2);
}

// Starts from invalid and raises the state as the checks succeed: first the face spec and the
// rows, then the simulation, then the comparison with the existing mesh. Failed checks return S_OK
// with the state reached so far, so callers must look at `state`.
HRESULT VyrEQelStSeamWeldSpec::ComputeState(VyrQelStSpecState& state)
{
  state = VyrQelStSpecInvalid;
  VyrQelStSpecsManager* manager = _Studio ? _Studio->GetSpecManager() : nullptr;
  if (!manager)
    return S_OK;
  VyrIQelStSpec* faceSpec = manager->GetDefaultSpec();
  // The studio's default spec must be of one of the listed kinds, otherwise an error is reported
  // and the weld stays invalid.
  const bool rows = faceSpec && std::any_of(std::begin(kRowFaceSpecs), std::end(kRowFaceSpecs),
                                            [faceSpec](const char* type) { return IsKindOf(faceSpec, type); });
  if (!rows)
  {
    VyrQelError::ReportError("SeamWeldERR_0001", "VyrQelStudioError", _Studio->GetBase(), 3);
    return S_OK;
  }
  VyrIQelStSpec* refusing = nullptr;
  // Two different outcomes end here: a false result leaves the weld invalid without a message,
  // while a spec found to refuse rows is reported by name just below.
  if (!FindSpecRefusingRows(refusing))
    return S_OK;
  if (refusing)
  {
    RegisterError(refusing, "SeamWeldERR_0002", DisplayName(refusing));
    return S_OK;
  }
  // The rows must be readable: a weld whose load stopped at its rows has none and is not meshed.
  std::vector<double> heights;
  int rowCount = 0;
  int counted = 0;
  // Zero rows pass this test, because an empty "SizeLayers" matches a count of 0.
  if (FAILED(GetNumberOfValues(VyrUnicodeString("NbRows"), counted)) || counted < 1 ||
      FAILED(GetLocalSpecification(VyrUnicodeString("NbRows"), 1, &rowCount)) ||
      FAILED(ReadDoubles(this, "SizeLayers", heights)) || static_cast<int>(heights.size()) != rowCount)
    return S_OK;
  if (FAILED(Simulate()))
    return S_OK;
  state = VyrQelStSpecValid;
  bool meshed = true;
  for (VyrIQelStPartition* edge : _EdgePartitions)
    meshed = meshed && edge->GetMeshState() >= VyrQelStMeshMeshed;
  if (!meshed)
    return S_OK;
  bool compatible = true;
  VyrIQelStSeamWeldSpecServices_var services(static_cast<VyrBaseUnknown*>(this));
  if (services && services->GetNumberOfSupports() > 0)
  {
    // The weld's own compatibility check is made only when supports are imposed.
    int weldCompatible = 1;
    _Weld.CheckMeshCompatibility(weldCompatible);
    compatible = weldCompatible != 0;
  }
  // The mesh must hold exactly the expected number of edges on each partition. With 5 expected and
  // 4 present, the weld falls back from meshed to valid.
  for (int i = 0; i < _EdgePartitions.GetNumberOf() && compatible; ++i)
    if (_EdgePartitions[i]->GetNumberOf(VyrQelStTypeEdge) != _EdgeCounts[i])
      compatible = false;
  state = compatible ? VyrQelStSpecMeshed : VyrQelStSpecValid;
  return S_OK;
}

// Meshes all the edges in one call, for which the partition must be null. Afterwards _EdgeCounts
// describes the real mesh, which is what ComputeState measures later changes against.
HRESULT VyrEQelStSeamWeldSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (partition)
    return VYR_FAIL("the weld meshes all its partitions together, never one alone");
  int proximity = 0;
  VYR_TRY(_Weld.GetNumberOfProximityNodes(_EdgePartitions, proximity, nullptr, nullptr));
  // Proximity nodes on the edges make the weld start again from a reset, before the support is set
  // and the mesh executed.
  if (proximity != 0)
    _Weld.Reset();
  delete[] _EdgeCounts;
  // The counts start at zero, and at least one entry is allocated even when there are no edges.
  _EdgeCounts = new (std::nothrow) std::int32_t[static_cast<std::size_t>(std::max(_EdgePartitions.GetNumberOf(), 1))]();
  if (!_EdgeCounts)
    return E_OUTOFMEMORY;
  for (VyrIQelStPartition* edge : _EdgePartitions)
  {
    // The weld's nodes must survive the optimisation of the faces.
    edge->SetTopoOptimizable(0, 0);
    edge->SetSmoothable(0, 0);
  }
  VyrBaseUnknown* self = static_cast<VyrBaseUnknown*>(this);
  VYR_TRY(_Weld.SetSupport(self, _EdgePartitions));
  VYR_TRY(_Weld.Execute(self, 0));
  // Read from the partitions after Execute, so these are the edges actually made rather than the
  // predicted ones.
  for (int i = 0; i < _EdgePartitions.GetNumberOf(); ++i)
    _EdgeCounts[i] = _EdgePartitions[i]->GetNumberOf(VyrQelStTypeEdge);
  return UpdateTimeStamp();
}

HRESULT VyrEQelStSeamWeldSpec::InvalidComputation()
{
  _State = VyrQelStSpecInvalid;
  return ResetComputation();
}

// _Weld holds results of its own besides those of the base class, so both are reset.
// InvalidComputation passes through here too, after setting the state.
HRESULT VyrEQelStSeamWeldSpec::ResetComputation()
{
  _Weld.Reset();
  return VyrEQelStBoundaryLayerSpec::ResetComputation();
}

HRESULT VyrEQelStSeamWeldSpec::ComputeProximities()
{
  return VyrEQelStBoundaryLayerSpec::ComputeProximities(NoProximityFilter() ? "" : kWeldType);
}

HRESULT VyrEQelStSeamWeldSpec::ComputePartitions()
{
  VyrQelStListOfPartitions partitions(10);
  VyrRawCollint orientations;
  int wireCount = 0;
  int* starts = nullptr;
  const HRESULT computed =
      _Weld.ComputePartitions(static_cast<VyrBaseUnknown*>(this), partitions, orientations, wireCount, starts);
  // Freed before the result is tested, so a failed computation does not leak the array. The
  // orientations and wire data are not used here; only the partitions are kept.
  delete[] starts;
  VYR_TRY(computed);
  return SetPartitions(partitions);
}
