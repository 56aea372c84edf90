// The summary of a partition hex mesh request: errors on the mesh part, the integer counts stored
// with it, the report text the host shows, and the developers' statistics and meshing traces.
#include "VyrQelPartitionHexMesherADP.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>
#include <span>
#include <string>

#include "VyrHandle.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrMsgCatalog.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelEQCManager.h"
#include "VyrQelElement.h"
#include "VyrQelError.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTraceServices.h"
#include "VyrQelUnitsServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrVolume.h"

namespace {

constexpr const char* kCatalog = "VyrQelPartitionHexMesherError";
// Names both the component asked of the mesh part and the group of its integer parameters.
// PostErrors writes the counts under it and GetMeshReport reads them back, so the two must agree.
constexpr const char* kGroup = "Mesh";
// snprintf cuts a longer report line at 255 characters and still ends it with a null.
constexpr std::size_t kLineSize = 256;

VyrUnicodeString Count(int value)
{
  // The longest int, -2147483648, takes 11 characters and the ending null, which fits in 16.
  char text[16] = {};
  std::snprintf(text, sizeof text, "%d", value);
  return VyrUnicodeString(text);
}

// Posts one error of the catalog; with a parameter when `parameter` is not null.
HRESULT PostError(VyrIQelMeshPart* part, const char* key, int type, const VyrUnicodeString* parameter)
{
  auto* error = new (std::nothrow) VyrQelError(key, kCatalog);
  if (!error)
    return E_OUTOFMEMORY;
  // PostErrors passes 2 for failed meshings and 3 for what it reports as warnings, such as seed
  // violations or removed surface meshes.
  error->SetInformationOnErrorType(type);
  if (parameter)
    error->SetNLSRequestParams(1, parameter);
  // The result is kept before the reference is given up, as the error object may not outlive the
  // release.
  const HRESULT hr = error->Register(part);
  error->Release();
  return hr;
}

// The "one" key for a count of 1, else the "many" key with the count as parameter (only above 1).
HRESULT PostCounted(VyrIQelMeshPart* part, const char* one, const char* many, int type, int shown, int count)
{
  // A count of 1 has its own wording and needs no number; a count of 3 takes the "many" key with
  // "3" as its parameter.
  if (shown == 1)
    return PostError(part, one, type, nullptr);
  const VyrUnicodeString parameter = Count(count);
  return PostError(part, many, type, count > 1 ? &parameter : nullptr);
}

// A report entry: the catalog text with the values as its parameters. A text written as a printf
// format is formatted with them too, into a bounded line.
VyrUnicodeString Entry(const char* key)
{
  return VyrMsgCatalog::BuildMessage(kCatalog, key);
}

// The value can enter the text in two ways: as a catalog parameter, or through a printf conversion
// still present after the message is built. A text with a percent sign must therefore take a
// single int, and write a literal percent as two signs.
VyrUnicodeString Entry(const char* key, int value)
{
  const VyrUnicodeString parameter = Count(value);
  const VyrUnicodeString text =
      VyrMsgCatalog::BuildMessage(kCatalog, key, std::span<const VyrUnicodeString>(&parameter, 1));
  const std::string format = text.ConvertToChar();
  if (format.find('%') == std::string::npos)
    return text;
  char line[kLineSize] = {};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  std::snprintf(line, sizeof line, format.c_str(), value);
#pragma GCC diagnostic pop
  return VyrUnicodeString(line);
}

// Works as the counted entry does, but with two values in a fixed order: the size, then its unit.
// A text in printf form must take a double first and a string second.
VyrUnicodeString SizeEntry(double size, const VyrUnicodeString& unit)
{
  char number[32] = {};
  // The g conversion drops trailing zeros, so a size of 2.50 is shown as 2.5.
  std::snprintf(number, sizeof number, "%g", size);
  const VyrUnicodeString parameters[2] = {VyrUnicodeString(number), unit};
  const VyrUnicodeString text =
      VyrMsgCatalog::BuildMessage(kCatalog, "Size", std::span<const VyrUnicodeString>(parameters, 2));
  const std::string format = text.ConvertToChar();
  if (format.find('%') == std::string::npos)
    return text;
  char line[kLineSize] = {};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  std::snprintf(line, sizeof line, format.c_str(), size, unit.ConvertToChar());
#pragma GCC diagnostic pop
  return VyrUnicodeString(line);
}

void Append(VyrUnicodeString& report, const VyrUnicodeString& entry)
{
  // The line break goes before the entry, so entries follow the heading without leaving an empty
  // line at the end of the report.
  report += "\n";
  report += entry;
}

int ReadCount(VyrIQelMeshPart* part, const char* name)
{
  // Starts at 0 so that a parameter the call does not fill in counts as none.
  int value = 0;
  part->GetParameter(kGroup, name, value);
  return value;
}

// The number of the region's CAD volume, or -1 when the region has none.
int CadVolumeNumber(const VyrQelTopRegion* region)
{
  // Each link from region to CAD volume may be absent. The callers take a negative number as the
  // sign to stop listing.
  const VyrQelTopVolume* volume = region ? region->GetVolume() : nullptr;
  const VyrVolume* cad = volume ? volume->GetVyrVolume() : nullptr;
  return cad ? static_cast<int>(cad->GetTag()) : -1;
}

// True when an active region's volume partition does not hold a complete mesh: the volume meshing
// failed.
bool AnyVolumeUnmeshed(VyrIQelTopology* topology)
{
  // Without a topology or a manager the loop has no region to start from and the answer is false.
  // Inactive regions and those without a partition are passed over, so they do not count as
  // failures.
  VyrQelTopManager* manager = topology ? topology->GetTopologyManager() : nullptr;
  for (VyrQelTopRegion* region = manager ? manager->GetFirstRegion() : nullptr; region; region = region->GetNext())
    if (VyrIQelStPartition* volume = region->IsActive() ? region->GetStudioPartition() : nullptr)
      if (volume->GetMeshState() != VyrQelStMeshMeshed)
        return true;
  return false;
}

// A null channel means the trace is off. The format must take exactly one int, as nothing checks
// it against the argument.
void Trace(VyrTrace* channel, const char* format, int value)
{
  if (channel)
    channel->TraPrint(format, value);
}

// Same rule for two ints, in the order the format names them: the callers pass the place in the
// list, then the volume number.
void Trace(VyrTrace* channel, const char* format, int first, int second)
{
  if (channel)
    channel->TraPrint(format, first, second);
}

}  // namespace

// Turns the counters of the request into errors on the mesh part, then stores them as parameters.
// GetMeshReport reads most of its counts from those parameters, so a report reflects a request
// only once this has run.
HRESULT VyrQelPartitionHexMesherADP::PostErrors()
{
  if (!_meshPart)
    return E_UNEXPECTED;
  VyrIQelLocalSpecificationAccess_var local(_meshPart->GetComponent(kGroup));
  VyrListValVyrBaseUnknown_var distributions;
  if (!local || FAILED(local->GetSpecifications("VyrQelStudioDistributionSpec", distributions)))
    return E_UNEXPECTED;
  // A distribution on the part changes the wording for failed sweep sources below, where the
  // PHMERR_005 keys replace the PHMERR_004 ones.
  const bool hasDistribution = distributions.Size() > 0;
  VyrIQelMesherParameterAccess_var access(_meshPart->GetComponent(kGroup));
  if (!access)
    return E_UNEXPECTED;

  const auto& c = _Counters;
  // Failed sweeps and structured volumes post their errors but leave this at S_OK. The general
  // error and the failures of free meshing, hybrid or tet, turn it into E_FAIL.
  HRESULT result = S_OK;
  // A volume meshing that failed with no counter to explain it gets the general error and fails the
  // request; warnings alone (the 2D check flags among them) never make it. A call without counters
  // nor warnings follows a failed meshing; with the 2D warnings alone, the volumes tell.
  const bool explained = c[SweepVolumesFailed] || c[SweepSourceFailures] || c[StructuredVolumesFailed] ||
                         c[HybridFreeVolumesFailed] || c[HybridFreeSurfaceFailures] || c[TetFreeVolumesFailed] ||
                         c[TetFreeSurfaceFailures] || c[VolumesReportedByOrdering] || c[SeedViolations] ||
                         _UnwantedWedges;
  const bool warned = _Check2DFlags[AllHexSweepEndWithTriangles] || _Check2DFlags[OddParity];
  // The topology is walked only when 2D warnings are all there is. With OddParity set and each
  // active volume meshed, the warning stands alone; with one volume unmeshed, the general error is
  // posted as well.
  if (!explained && (!warned || AnyVolumeUnmeshed(_topology)))
  {
    const VyrUnicodeString name = VyrQelError::BuildNLSName(_meshPart);
    VYR_TRY(PostError(_meshPart, "PHMERR_0001", 2, &name));
    result = E_FAIL;
  }

  if (c[SweepVolumesFailed] > 0)
  {
    // Volume and source failures share one error when both occur: 2 failed volumes and 1 failed
    // source give PHMERR_002b with 3. Source failures alone take the branch below, with their own
    // keys.
    const int sum = c[SweepVolumesFailed] + c[SweepSourceFailures];
    VYR_TRY(PostCounted(_meshPart, "PHMERR_002a", "PHMERR_002b", 2, sum, sum));
  }
  else if (c[SweepSourceFailures] > 0)
  {
    const int n = c[SweepSourceFailures];
    if (hasDistribution)
      VYR_TRY(PostCounted(_meshPart, "PHMERR_005a", "PHMERR_005b", 2, n, n));
    else
      VYR_TRY(PostCounted(_meshPart, "PHMERR_004a", "PHMERR_004b", 2, n, n));
  }
  if (c[StructuredVolumesFailed] > 0)
    VYR_TRY(PostCounted(_meshPart, "PHMERR_003a", "PHMERR_003b", 2, c[StructuredVolumesFailed],
                        c[StructuredVolumesFailed]));
  if (c[HybridFreeVolumesFailed] > 0)
  {
    // Surface failures are added to the volume failures here, and get their own key only when no
    // hybrid volume failed.
    const int sum = c[HybridFreeVolumesFailed] + c[HybridFreeSurfaceFailures];
    VYR_TRY(PostCounted(_meshPart, "PHMERR_006a", "PHMERR_006b", 2, sum, sum));
    result = E_FAIL;
  }
  else if (c[HybridFreeSurfaceFailures] > 0)
  {
    VYR_TRY(PostCounted(_meshPart, "PHMERR_007a", "PHMERR_007b", 2, c[HybridFreeSurfaceFailures],
                        c[HybridFreeSurfaceFailures]));
    result = E_FAIL;
  }
  if (c[TetFreeVolumesFailed] > 0)
  {
    // Same scheme for tet meshing: 1 failed volume and no failed surface give PHMERR_008a, without
    // a number.
    const int sum = c[TetFreeVolumesFailed] + c[TetFreeSurfaceFailures];
    VYR_TRY(PostCounted(_meshPart, "PHMERR_008a", "PHMERR_008b", 2, sum, sum));
    result = E_FAIL;
  }
  else if (c[TetFreeSurfaceFailures] > 0)
  {
    VYR_TRY(PostCounted(_meshPart, "PHMERR_009a", "PHMERR_009b", 2, c[TetFreeSurfaceFailures],
                        c[TetFreeSurfaceFailures]));
    result = E_FAIL;
  }
  if (c[VolumesReportedByOrdering] > 0)
    VYR_TRY(PostCounted(_meshPart, "PHMERR_010a", "PHMERR_010b", 3, c[VolumesReportedByOrdering],
                        c[VolumesReportedByOrdering]));
  if (c[SeedViolations] > 0)
  {
    // An all-hex request words its seed violations differently; GetMeshReport makes the same
    // distinction.
    if (IsAllHex())
      VYR_TRY(PostCounted(_meshPart, "PHMERR_012c", "PHMERR_012d", 3, c[SeedViolations], c[SeedViolations]));
    else
      VYR_TRY(PostCounted(_meshPart, "PHMERR_012a", "PHMERR_012b", 3, c[SeedViolations], c[SeedViolations]));
  }
  if (c[SurfaceMeshesRemoved] != 0)
    VYR_TRY(PostCounted(_meshPart, "PHMERR_014a", "PHMERR_014b", 3, c[SurfaceMeshesRemoved],
                        c[SurfaceMeshesRemoved]));
  const bool flag4 = _Check2DFlags[AllHexSweepEndWithTriangles] != 0;
  const bool flag5 = _Check2DFlags[OddParity] != 0;
  // Both 2D warnings can be posted together. The one for unwanted wedges comes only when neither
  // flag is set: with the triangle flag and wedges present, PHMERR_019 is posted and PHMERR_013 is
  // not.
  if (flag4)
    VYR_TRY(PostError(_meshPart, "PHMERR_019", 3, nullptr));
  if (flag5)
    VYR_TRY(PostError(_meshPart, "PHMERR_020", 3, nullptr));
  else if (!flag4 && _UnwantedWedges)
    VYR_TRY(PostError(_meshPart, "PHMERR_013", 3, nullptr));

  // Surface failures of tet, sweep and hybrid meshing are stored as one number: 1, 2 and 0 give 3.
  // Free volume failures are merged in the same way below.
  _meshPart->SetParameter(kGroup, "NbSurfFailures",
                          c[TetFreeSurfaceFailures] + c[SweepSourceFailures] + c[HybridFreeSurfaceFailures]);
  _meshPart->SetParameter(kGroup, "NbSweepFailures", c[SweepVolumesFailed]);
  _meshPart->SetParameter(kGroup, "NbStructuredFailures", c[StructuredVolumesFailed]);
  _meshPart->SetParameter(kGroup, "NbFreeFailures", c[TetFreeVolumesFailed] + c[HybridFreeVolumesFailed]);
  _meshPart->SetParameter(kGroup, "NbSeedViolations", c[SeedViolations]);
  if (_UnwantedWedges)
    _meshPart->SetParameter(kGroup, "UnwantedWedges", 1);
  return result;
}

// Writes the text the host shows and then clears the state it was built from. The returns on error
// come before that clearing, so they leave the counters and flags as they were.
HRESULT VyrQelPartitionHexMesherADP::GetMeshReport(VyrUnicodeString& report, int& nbErrors, int& nbWarnings)
{
  nbErrors = 0;
  nbWarnings = 0;
  if (!_studio || !_meshPart)
    return VYR_FAIL("no studio or no mesh part");
  VyrHandle<VyrIQelParameterAccess> access(static_cast<VyrBaseUnknown*>(_studio));
  if (!access)
    return VYR_FAIL("the studio has no parameter access");
  // An invalid support ends the report at once. The heading is not written yet, so the line is
  // added to the text the caller passed in.
  if (!_LocalMeshSupportValid)
  {
    Append(report, Entry("PHMInvalidSupportLocalMeshFaceCapt"));
    nbErrors = 1;
    return VYR_FAIL("the support of the local meshing is not valid");
  }
  if (!_LocalUnMeshSupportValid)
  {
    Append(report, Entry("PHMInvalidSupportLocalUnMeshFaceCapt"));
    nbErrors = 1;
    return VYR_FAIL("the support of the local unmeshing is not valid");
  }

  // The studio holds totals, so what the request created is the difference from the numbers noted
  // before it. A request that removes more than it adds, from 500 nodes down to 480, shows 0
  // instead of -20.
  const int nodes = std::max(0, static_cast<int>(_studio->GetNumberOf(0)) - _NodesBefore);
  const int elements = std::max(0, static_cast<int>(_studio->GetNumberOf(3)) - _VolumeElementsBefore);
  int failedVolumes = _ReportMarker;
  // A negative marker holds no count, so the studio's unmeshed partitions are counted instead.
  // Zero is a real count and is kept.
  if (failedVolumes < 0)
  {
    VyrQelStListOfPartitions unmeshed(10);
    _studio->GetUnMeshed(unmeshed);
    failedVolumes = unmeshed.GetNumberOf();
  }
  nbErrors = failedVolumes;

  double size = 0.0;
  access->GetParameter("MeshSizeValue", size);
  VyrUnicodeString unit("mm");
  // Value and unit start as the unconverted size in mm, so the heading has a consistent pair even
  // if the conversion leaves them alone.
  double converted = size;
  VyrQelUnitsServices::ConvertValueWithMagnitude("Length", size, 1, 1, unit, converted, _meshPart);
  // Replaces whatever text the caller passed in; the entries below are added to this heading.
  report = VyrUnicodeString("Partition hex mesh");
  report += SizeEntry(converted, unit);

  // These three flags mean the surface mesh itself cannot be used, so the report gives those
  // causes alone and leaves out the counts of nodes, ties and failures. The other two 2D flags are
  // warnings and appear in the normal report.
  const bool invalid = _Check2DFlags[Invalid2DMesh] || _Check2DFlags[StructuredDomainWithTriangles] ||
                       _Check2DFlags[StructuredDomainPattern];
  if (invalid)
  {
    if (_Check2DFlags[Invalid2DMesh])
      Append(report, Entry("PHMInvalid2DMesh"));
    if (_Check2DFlags[StructuredDomainWithTriangles])
      Append(report, Entry("PHMStructuredDomainWithTri"));
    if (_Check2DFlags[StructuredDomainPattern])
      Append(report, Entry("PHMStructuredDomainPattern"));
    // Set to 1 however many of the three flags are raised, replacing the number of failed volumes.
    nbErrors = 1;
  }
  else
  {
    Append(report, Entry("NbCreatedNodes", nodes));
    Append(report, Entry("NbCreatedElements", elements));
    const int ties = ReadCount(_meshPart, "NbTies");
    if (ties == 1)
      Append(report, Entry("OnePHMCreatedTie"));
    else if (ties > 1)
      Append(report, Entry("NbPHMCreatedTies", ties));
    const int violations = ReadCount(_meshPart, "NbSeedViolations");
    if (violations == 1)
      Append(report, Entry(IsAllHex() ? "OnePHMSeedViolationAllHex" : "OnePHMSeedViolation"));
    else if (violations > 1)
      Append(report, Entry(IsAllHex() ? "NbPHMSeedViolationsAllHex" : "NbPHMSeedViolations", violations));
    // Read from the counter and not from a stored parameter, so it has to be used before the
    // counters are cleared at the end.
    const int removed = _Counters[SurfaceMeshesRemoved];
    if (removed == 1)
      Append(report, Entry("PHMSingleSurfMeshRemoved"));
    else if (removed > 1)
      Append(report, Entry("PHMMultiSurfMeshRemoved", removed));
    if (ReadCount(_meshPart, "UnwantedWedges") == 1)
      Append(report, Entry("PHMUnwantedWedges"));
    if (_Check2DFlags[AllHexSweepEndWithTriangles])
      Append(report, Entry("PHMInconsistent2DMeshTri"));
    if (_Check2DFlags[OddParity])
      Append(report, Entry("PHMInconsistent2DMeshDistribution"));

    // Ties a stored count to its singular and plural texts. The order of the rows is the order of
    // the lines in the report.
    struct Failure
    {
      const char* parameter;
      const char* one;
      const char* many;
    };
    static constexpr Failure kFailures[] = {
        {"NbSurfFailures", "OnePHMSurfFailed", "NbPHMSurfFailed"},
        {"NbSweepFailures", "OnePHMSweepFailed", "NbPHMSweepFailed"},
        {"NbStructuredFailures", "OnePHMStructuredFailed", "NbPHMStructuredFailed"},
        {"NbFreeFailures", "OnePHMFreeFailed", "NbPHMFreeFailed"},
        {"NbTieFailures", "OnePHMTieFailed", "NbPHMTieFailed"},
    };
    int counts[std::size(kFailures)] = {};
    // All counts are read before any failure line is written, because the choice between failures
    // and MeshOK depends on their total.
    for (std::size_t i = 0; i < std::size(kFailures); ++i)
    {
      counts[i] = ReadCount(_meshPart, kFailures[i].parameter);
      // The total starts from the failed volumes and adds the stored counts, so it is not a number
      // of distinct volumes: 2 failed volumes and 2 sweep failures give 4.
      nbErrors += counts[i];
    }
    if (nbErrors != 0)
    {
      if (failedVolumes != 0)
        Append(report, Entry("NbVolumesFailed", failedVolumes));
      for (std::size_t i = 0; i < std::size(kFailures); ++i)
        if (counts[i] == 1)
          Append(report, Entry(kFailures[i].one));
        else if (counts[i] > 1)
          Append(report, Entry(kFailures[i].many, counts[i]));
    }
    else
    {
      // Follows from errors alone; warnings such as seed violations or unwanted wedges may stand
      // above it.
      Append(report, Entry("MeshOK"));
    }
  }

  // The report consumes the request's state, except the ordering and seed-violation counts.
  _UnwantedWedges = 0;
  // Relies on the failure counters being neighbours in the enumeration: one inserted between these
  // two is cleared here, one placed outside them is not.
  for (int i = SweepVolumesFailed; i <= TetFreeSurfaceFailures; ++i)
    _Counters[i] = 0;
  _Counters[SurfaceMeshesRemoved] = 0;
  // A second report without a new request therefore loses the lines drawn from flags and counters,
  // while those drawn from stored parameters remain.
  _Check2DFlags.fill(0);
  return S_OK;
}

namespace {

constexpr const char* kStatsTable = "PHM_Quality";
// The order carries meaning. Each shape takes two neighbouring places, so that half the index
// gives the shape, and the limits of each criterion below are listed in this same order.
constexpr const char* kConnectivities[] = {"HE8", "HE20", "WE6", "WE15", "TE4", "TE10", "PY5", "PY13"};
constexpr int kConnectivityCount = 8;
constexpr int kBad = 3;  // the distribution's count of elements in error

// One criterion with its two limits for each connectivity, and the column of the statistics table
// that receives its count of bad elements.
struct StatisticsCriterion
{
  const char* name;
  double first[kConnectivityCount];
  double second[kConnectivityCount];
  int column;
  const char* columnName;
};
constexpr StatisticsCriterion kCriteria[] = {
    {"Distorsion",
     {80.0, 80.0, 180.0, 180.0, 180.0, 180.0, 180.0, 180.0},
     {79.9, 79.9, 180.0, 180.0, 180.0, 180.0, 180.0, 180.0},
     9,
     "NbBadDistorsion"},
    {"ElementValidity",
     {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1000000.0, 1000000.0},
     {0.99, 0.99, 0.99, 0.99, 0.99, 0.99, 1000000.0, 1000000.0},
     10,
     "NbElemValidity"},
};
// Must match the number of rows above: it sizes the arrays and bounds the loop in BuildQualitySet,
// while DumpStatistics walks the rows themselves.
constexpr int kCriterionCount = 2;

// Looks up the criteria and connectivities by name and builds one set from them. On success the
// caller holds the set and has to release it.
HRESULT BuildQualitySet(VyrIQelCriteriaSet*& set)
{
  set = nullptr;
  VyrIQelCriterion* criteria[kCriterionCount] = {};
  double first[kCriterionCount * kConnectivityCount] = {};
  double second[kCriterionCount * kConnectivityCount] = {};
  for (int c = 0; c < kCriterionCount; ++c)
  {
    if (!(criteria[c] = VyrQelCriterionServices::GetCriterion(kCriteria[c].name)))
      return VYR_FAIL("a quality criterion is unknown");
    for (int k = 0; k < kConnectivityCount; ++k)
    {
      // The limits are laid out criterion by criterion, with 8 connectivities to each. For the
      // second criterion and WE6, c is 1 and k is 2, which gives place 10.
      first[c * kConnectivityCount + k] = kCriteria[c].first[k];
      second[c * kConnectivityCount + k] = kCriteria[c].second[k];
    }
  }
  VyrIQelConnectivity* connectivities[kConnectivityCount] = {};
  for (int k = 0; k < kConnectivityCount; ++k)
    if (!(connectivities[k] = VyrQelConnectivityServices::GetConnectivity(kConnectivities[k])))
      return VYR_FAIL("a connectivity of the statistics is unknown");
  if (FAILED(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(kCriterionCount, criteria, kConnectivityCount,
                                                                 connectivities, first, second, set)) ||
      !set)
    return VYR_FAIL("the quality criteria set could not be built");
  return S_OK;
}

}  // namespace

// Writes one row of quality figures for the mesh part. `failed` goes unchanged into the first
// column, and S_FALSE tells that the statistics are off and nothing was computed.
HRESULT VyrQelPartitionHexMesherADP::DumpStatistics(int failed)
{
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (!stats || !stats->IsActive())
    return S_FALSE;
  if (!_meshPart || !_studio || !_topology)
    return E_UNEXPECTED;
  // Fixes the table name and the last argument for all columns, so that the calls below differ
  // only in what they report.
  const auto column = [&](int index, const char* name, double value, const char* attribute, const char* reference,
                          int mode) {
    stats->AddColumnAttrValue(kStatsTable, index, name, value, attribute, reference, mode, true);
  };

  VyrIQelConnectivity* kinds[kConnectivityCount] = {};
  for (int k = 0; k < kConnectivityCount; ++k)
    kinds[k] = VyrQelConnectivityServices::GetConnectivity(kConnectivities[k]);
  int counts[4] = {};  // hexahedra, wedges, tetrahedra, pyramids
  for (VyrQelElement* element : VyrQelMeshPartElementIter(_meshPart))
  {
    const VyrIQelConnectivity* connectivity = element->GetConnectivity();
    // The connectivity is matched by pointer against the eight known ones. Linear and quadratic
    // forms fall together: HE20 at place 1 counts as a hexahedron (0), PY13 at place 7 as a
    // pyramid (3).
    for (int k = 0; connectivity && k < kConnectivityCount; ++k)
      if (connectivity == kinds[k])
        ++counts[k / 2];
  }
  // Summed from the four shapes, so elements of other connectivities on the mesh part are left out
  // of the total.
  const int total = counts[0] + counts[1] + counts[2] + counts[3];
  column(1, "MeshPartKO", failed, "SUM", "", -1);
  column(2, "NbElements", total, "SUM", "", 0);
  column(3, "NbHex", counts[0], "SUM", "", -1);
  column(4, "NbWedge", counts[1], "SUM", "", -1);
  column(5, "NbTet", counts[2], "SUM", "", -1);
  column(6, "NbPym", counts[3], "SUM", "", -1);

  VyrIQelCriteriaSet* set = nullptr;
  // Columns 1 to 6 are already written at this point; a failure here costs the quality columns
  // only.
  if (FAILED(BuildQualitySet(set)))
    return VYR_FAIL("the quality criteria set could not be built");
  VyrQelEQCManager quality(_meshPart, set);
  quality.Compute();
  int distribution[4] = {};
  quality.GetQualityDistribution(distribution);
  const int checked = quality.GetNumberOfElementsChecked();
  column(7, "NbBad", distribution[kBad], "SUM", "", 1);
  // The test on the number checked keeps an empty mesh from dividing by zero. With 5 bad elements
  // out of 200 checked the value is 2.5. It is averaged with NbElements as reference, where the
  // counts are summed.
  column(8, "% Bad", distribution[0] != 0 && checked > 0 ? 100.0 * distribution[kBad] / checked : 0.0, "AVERAGE",
         "NbElements", 1);
  for (const StatisticsCriterion& criterion : kCriteria)
  {
    int counts4[4] = {};
    // Asks for the distribution of this criterion alone, so an element bad for both criteria
    // counts in both columns.
    quality.GetQualityDistribution(criterion.name, counts4);
    column(criterion.column, criterion.columnName, counts4[kBad], "SUM", "", -1);
  }
  // Gives up the reference obtained from BuildQualitySet, once the last distribution has been
  // read.
  set->Release();
  return S_OK;
}

// Traces the totals first, then one line per volume. Both arrays hold regions and count from 1.
void VyrQelPartitionHexMesherADP::PrintFreeMeshingResults(VyrQelArrayOfPtr& meshed, VyrQelArrayOfPtr& failed)
{
  VyrTrace* channel = VyrQelTraceServices::_MshRef;
  if (!channel)
    return;
  // The value 3 selects the hybrid wording; any other value is traced as tet meshing.
  const bool hybrid = _NonHexShapeAndOrder == 3;
  Trace(channel,
        hybrid ? "Number of volumes meshed with hybrid meshing technique: %d \n"
               : "Number of volumes meshed with tet meshing technique: %d \n",
        meshed.Size());
  Trace(channel,
        hybrid ? "Number of volumes failed to be meshed with hybrid meshing technique: %d \n"
               : "Number of volumes failed to be meshed with tet meshing technique: %d \n",
        failed.Size());
  for (int i = 1; i <= meshed.Size(); ++i)
  {
    const int number = CadVolumeNumber(static_cast<const VyrQelTopRegion*>(meshed[i]));
    // A region without a CAD volume ends the whole listing, the failed volumes included; the
    // totals are already out by then.
    if (number < 0)
      return;
    Trace(channel,
          hybrid ? "%d: Volume %d was successfully meshed with a hybrid meshing technique.\n"
                 : "%d: Volume %d was successfully meshed with a tet meshing technique.\n",
          i, number);
  }
  for (int i = 1; i <= failed.Size(); ++i)
  {
    const int number = CadVolumeNumber(static_cast<const VyrQelTopRegion*>(failed[i]));
    if (number < 0)
      return;
    Trace(channel,
          hybrid ? "%d: Failed to mesh volume %d with hybrid meshing technique\n"
                 : "%d: Failed to mesh volume %d with tet meshing technique\n",
          i, number);
  }
}

// Needs the meshability manager, since the technique of each region is asked of it. The detailed
// lines go to the reference trace, and the print trace gets the totals alone.
void VyrQelPartitionHexMesherADP::PrintHexMeshingResults(VyrQelArrayOfPtr& meshed, VyrQelArrayOfPtr& failed,
                                                         VyrQelArrayOfPtr&)
{
  if (!_MeshabilityMgr)
    return;
  VyrTrace* reference = VyrQelTraceServices::_MshRef;
  VyrTrace* print = VyrQelTraceServices::_Print;
  Trace(reference, "Number of volumes meshed with hex meshing technique: %d \n", meshed.Size());
  Trace(reference, "Number of volumes failed to be meshed with hex meshing technique: %d \n", failed.Size());
  Trace(print, "\nHex volumes successfully hex meshed: %d \n\n", meshed.Size());
  if (failed.Size() > 0)
    Trace(print, "Hex volumes failed to hex mesh: %d \n\n", failed.Size());

  // Numbers the lines actually written, not the places in the array. If the second of three
  // regions has no active technique, the others are numbered 1 and 2.
  int running = 0;
  for (int i = 1; i <= meshed.Size(); ++i)
  {
    auto* region = static_cast<VyrQelTopRegion*>(meshed[i]);
    const int number = CadVolumeNumber(region);
    // As in the free meshing trace, the first region without a CAD volume stops both lists.
    if (number < 0)
      return;
    const VyrQelMsbMeshableVol* tech = _MeshabilityMgr->GetActiveMeshTech(region);
    // Without an active technique there is nothing to name, so the region gets no line, though it
    // is part of the total above.
    if (!tech)
      continue;
    if (tech->IsSweep())
      Trace(reference, "%d: Volume %d was successfully meshed with a sweep meshing technique.\n", ++running, number);
    else if (tech->IsStructured())
      Trace(reference, "%d: Volume %d was successfully meshed with a structured meshing technique.\n", ++running,
            number);
  }
  for (int i = 1; i <= failed.Size(); ++i)
  {
    auto* region = static_cast<VyrQelTopRegion*>(failed[i]);
    const int number = CadVolumeNumber(region);
    if (number < 0)
      return;
    const VyrQelMsbMeshableVol* tech = _MeshabilityMgr->GetActiveMeshTech(region);
    // Failed volumes are numbered by their place in the array, so one without a sweep or
    // structured technique leaves a gap: the first and third of three are shown as 1 and 3.
    if (tech && tech->IsSweep())
      Trace(reference, "%d: Failed to mesh volume %d with sweep meshing technique\n", i, number);
    else if (tech && tech->IsStructured())
      Trace(reference, "%d: Failed to mesh volume %d with structured meshing technique\n", i, number);
  }
}
