// The mapped-free specification: its registration on the host's late types, its mode from the
// face's contours, its attributes, the domain check and the corners, the counts of the sides, the
// test that lets the dedicated specification take an elongated rectangle as a strip, and the
// bad-element test.
#include "VyrEQelStMappedFreeSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMath.h"
#include "VyrQelSort.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMappedAttributes.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStQEInfo.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

// Prepares faces for a mapped mesh with three or four sides, or with two contours and no corners,
// by finding corners and deciding how many elements each boundary edge gets. CheckDomain proposes
// the corners, in one way for the full family of late types and in another for the minimal one.
// ComputeNumberOfEdges later reads the stored corners, cuts the boundary into sides and
// distributes the counts. On the way IsAutoMappedEligible may turn the corners and switch
// propagation on for a strip, and RecountWithSize may repeat the whole count once with a smaller
// size. _EdgesComputed guards the shared arrays against being computed again.
VYR_DEFINE_EXTENSION(VyrEQelStMappedFreeSpec, VyrQelStMappedCircularSpec, VyrEQelStMappedFreeSpec::kLateType,
                     VyrEQelStMappedFreeSpec::kMinimalLateType, VyrEQelStMappedFreeSpec::kObjLateType,
                     VyrEQelStMappedFreeSpec::kMinimalObjLateType, VyrEQelStMappedFreeSpec::kMemoryLateType,
                     VyrEQelStMappedFreeSpec::kMinimalMemoryLateType);
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStMappedFreeSpec);

namespace
{
constexpr const char* kCensusName = "VyrEQelStMappedFreeSpec";
constexpr double kRectangleTolerance = 30.0;  // degrees, of the full specification's rectangle
constexpr double kMinCornerAngle = 30.0;      // degrees: the four sharpest candidates of a minimal spec
constexpr double kMaxCornerAngle = 150.0;
constexpr double kMinFlatAngle = 120.0;       // the fifth candidate must be this flat
constexpr double kMaxReflexAngle = 240.0;
constexpr double kLengthEpsilon = 2.220446049250313e-16;
constexpr double kRerunSizeRatio = 0.99;  // a smaller size below this share of the size reruns the counts
constexpr int kPropagationByRule = 2;     // the "PropagationMode" stored for a strip
constexpr int kLimitKinds = 2;            // element kinds of an angle limit that widens the rectangle test
constexpr int kMeshed = 4;

using Values = VyrQelStMappedAttributes;

// The array is zeroed and has at least one slot, so a null result means that memory ran out, even
// for n = 0. It must be released with std::free, not delete[].
std::int32_t* HeapInts(int n)
{
  return static_cast<std::int32_t*>(std::calloc(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(std::int32_t)));
}

// Clearing the pointer through the reference lets the same member be freed again without harm,
// which the count code does at the start of each run.
void Free(std::int32_t*& array)
{
  std::free(array);
  array = nullptr;
}

// Whether the host object's late type is of the full or of the minimal family of this class. The
// "Obj" form is the host of a transient spec of the studio, but a rule that makes persistent local
// specifications creates its host with the plain late type, which is not a kind of the "Obj" form;
// the plain and "_Memory" forms, both registered for this class, are therefore accepted by name, or
// every persistent mapped-free spec would fail its domain check.
bool IsOfFamily(const VyrBaseUnknown* spec, const char* objLateType, const char* lateType, const char* memoryLateType)
{
  const VyrBaseUnknown* host = spec->GetExtendedObject();
  if (!host)
    return false;
  if (host->IsAKindOf(objLateType))
    return true;
  const char* name = host->IsA();
  return name && (std::strcmp(name, lateType) == 0 || std::strcmp(name, memoryLateType) == 0);
}

VyrTrace* Print()
{
  return VyrQelTraceServices::_Print;
}
}  // namespace

VyrEQelStMappedFreeSpec::VyrEQelStMappedFreeSpec() : VyrQelStMappedCircularSpec(4, 1, 1, 0)
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
  SetMeshMethod(VyrString(kMeshMethod));
}

VyrEQelStMappedFreeSpec::~VyrEQelStMappedFreeSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
}

int VyrEQelStMappedFreeSpec::IsOptimized()
{
  return _Optimized;
}

bool VyrEQelStMappedFreeSpec::IsCircularMode() const
{
  return _NbCorners == 0 && _NbContours == 2;
}

// State and attributes ---------------------------------------------------------------------------

HRESULT VyrEQelStMappedFreeSpec::ComputeState(VyrQelStSpecState& state)
{
  // A face whose contours do not fit is no error: the state is already set to invalid and the
  // method returns S_OK, so the caller has to read the state and not just the result.
  state = VyrQelStSpecInvalid;
  if (!SetShapeFromContours(_SideCorners))
    return S_OK;
  return VyrQelStPatternSpec::ComputeState(state);
}

HRESULT VyrEQelStMappedFreeSpec::LoadAttributes(VyrIQelLocalSpecification* localSpecification)
{
  if (!localSpecification)
    return E_INVALIDARG;
  const VyrIQelParameterAccess_var access(localSpecification);
  if (!access)
    return VYR_FAIL("the local specification of a mapped-free specification has no parameters");
  int triangular = 0;
  if (FAILED(access->GetParameter("TriangularShape", triangular)))
    triangular = 0;
  // Any value other than 1, or a failed read, means four corners. Both fields are set before the
  // base class loads its attributes; _SideCorners keeps the request, which ComputeState passes on
  // when it derives the shape from the contours.
  _SideCorners = triangular == 1 ? 3 : 4;
  _NbCorners = _SideCorners;
  VYR_TRY(VyrQelStPatternSpec::LoadAttributes(localSpecification));

  static const VyrSwitch newPropagation("VyrQelNewPropagation");
  static const VyrSwitch forceImpact("VyrQelForceImpactModeOnSpec");
  if (newPropagation.IsOn())
  {
    const int mode = kPropagationByRule;
    // The side counts test only that "PropagationMode" has exactly one value and do not look at
    // the number, so storing it is enough to switch propagation on.
    VYR_TRY(SetLocalSpecification(VyrUnicodeString("PropagationMode"), 1, &mode));
  }
  if (forceImpact.IsOn())
    SetImpactMode(1);
  return S_OK;
}

// Domain and corners -----------------------------------------------------------------------------

HRESULT VyrEQelStMappedFreeSpec::CheckDomain(VyrIQelStPartition* face, int reportError,
                                             VyrQelStListOfPartitions& corners, int& exactCorners)
{
  const bool full = IsOfFamily(this, kObjLateType, kLateType, kMemoryLateType);
  const bool minimal = !full && IsOfFamily(this, kMinimalObjLateType, kMinimalLateType, kMinimalMemoryLateType);
  if (!full && !minimal)
    return VYR_FAIL("a mapped-free domain check on an object of another late type");
  if (!face)
    return E_INVALIDARG;

  // The outputs are cleared before the tests, so a refused face leaves no corners of an earlier
  // call behind.
  exactCorners = 0;
  corners.Reset();
  int nbBridges = 0;
  VyrQelStListOfPartitions cracks(10);
  VyrQelStListOfPartitions bridges(10);
  VyrQelStListOfPartitions pinched(10);
  VYR_TRY(VyrQelExtIStPartition2D::ComputeCracksAndBridges(face, nbBridges, cracks, bridges, pinched));
  if (cracks.GetNumberOf() > 0 || nbBridges > 0 || pinched.GetNumberOf() > 0)
  {
    // The flag decides only whether an error object is registered; the face is refused either way.
    // Release gives up the reference held since the object was created.
    if (reportError)
    {
      auto* error = new VyrQelError("DomainMesherERR_0002", "VyrQelStudioError");
      error->SetInformationOnErrorType(2);
      error->Register(this);
      error->Release();
    }
    return VYR_FAIL("the face has cracks, bridges or pinched vertices");
  }

  if (minimal)
  {
    VyrIQelStudio* studio = GetStudio();
    if (!studio)
      return VYR_FAIL("a minimal mapped-free specification has no studio");
    // The minimal family works with the studio's mesh size and never reads "SizeValue".
    return FindMinimalCorners(studio->GetMeshSize(), face, corners, exactCorners);
  }

  double size = 0.0;
  Values::ReadPresent(this, "SizeValue", size);
  unsigned char isRectangle = 0;
  VyrQelStListOfPartitions candidates(10);
  const HRESULT recognised =
      VyrQelExtIStPartition2D::RecognizeRectangle(face, size, kRectangleTolerance, isRectangle, candidates);
  // Four candidates or fewer leave no choice and count as exact, while six give 0. The flag is set
  // even when the face is not a rectangle; in that case the corner list stays empty, which the
  // caller must check apart from the returned result.
  exactCorners = candidates.GetNumberOf() < 5 ? 1 : 0;
  if (isRectangle)
    for (int i = 0; i < 4 && i < candidates.GetNumberOf(); ++i)
      corners.Add(candidates[i]);
  return recognised;
}

// Picks corners from the angles alone. A face that does not qualify is not an error: the result is
// S_OK with an empty corner list.
HRESULT VyrEQelStMappedFreeSpec::FindMinimalCorners(double meshSize, VyrIQelStPartition* face,
                                                    VyrQelStListOfPartitions& corners, int& exactCorners)
{
  corners.Reset();
  int nbLoops = 0;
  int nbAngles = 0;
  VyrQelStListOfPartitions candidates(10);
  double* angles = nullptr;
  const HRESULT computed = VyrQelExtIStPartition2D::ComputeAngles(face, meshSize, nbLoops, nbAngles, candidates, angles);
  // The angles are copied so that the array can be deleted before any return. On failure the range
  // is empty, whatever count was reported.
  const std::vector<double> values(angles, angles + (SUCCEEDED(computed) && angles ? std::max(nbAngles, 0) : 0));
  delete[] angles;
  if (FAILED(computed))
    return computed;

  const int n = std::min(static_cast<int>(values.size()), candidates.GetNumberOf());
  if (n == 3)
  {
    exactCorners = 1;
    for (int i = 0; i < 3; ++i)
      corners.Add(candidates[i]);
    return S_OK;
  }
  if (n < 4)
    return S_OK;

  std::vector<int> order(static_cast<std::size_t>(n), 0);
  VYR_TRY(VyrQelSort::SortTab(n, values.data(), order.data(), 0));
  // Reads an angle by its rank after sorting: rank 0 is the sharpest candidate and rank n - 1 the
  // flattest or most reflex one. The values themselves are not moved; order maps a rank back to
  // its candidate.
  const auto angle = [&](int rank) { return values[static_cast<std::size_t>(order[static_cast<std::size_t>(rank)])]; };
  // Angles of 80, 90, 95, 100 and 175 pass: the four sharpest lie between 30 and 150, and the
  // fifth is at least 120 and at most 240. Angles of 85, 90, 95 and 160 fail, because the fourth
  // is not below 150.
  const bool accepted = angle(0) > kMinCornerAngle && angle(3) < kMaxCornerAngle &&
                        (n == 4 || (angle(4) >= kMinFlatAngle && angle(n - 1) <= kMaxReflexAngle));
  if (!accepted)
    return S_OK;
  if (n == 4)
    exactCorners = 1;
  // The corners are added from the sharpest to the flattest, not in the order of the candidate
  // list.
  for (int rank = 0; rank < 4; ++rank)
    corners.Add(candidates[order[static_cast<std::size_t>(rank)]]);
  return S_OK;
}

// Side counts ------------------------------------------------------------------------------------

HRESULT VyrEQelStMappedFreeSpec::ComputeNumberOfEdges()
{
  if (IsCircularMode())
    return VyrQelStMappedCircularSpec::ComputeNumberOfEdges();
  // A size of 0 means no override: the size comes from "SizeValue", and a rerun for the aspect
  // ratio is allowed.
  return ComputeSideEdgeCounts(0.0);
}

namespace
{
// The per-edge and per-side data of one side-count computation.
struct SideCounts
{
  std::vector<double> lengths;
  std::vector<int> imposed;
  std::vector<int> minimum;
  std::array<int, 4> imposedSum{};
  std::array<int, 4> freeSum{};
  std::array<int, 4> nbFree{};
  std::array<int, 4> target{};
  std::array<double, 4> sideLength{};
};
}  // namespace

// Fills _Edges, _NbEdges and _Propagated for the whole boundary. A positive sizeOverride replaces
// the stored size, which must still be present and positive; a minimal specification uses neither
// and keeps a size of 0.
HRESULT VyrEQelStMappedFreeSpec::ComputeSideEdgeCounts(double sizeOverride)
{
  if (_EdgesComputed)
    return S_OK;
  _Edges.Reset();
  Free(_NbEdges);
  Free(_Propagated);
  Free(_NbEdgesAlt);
  VyrQelStListOfPartitions partitions(10);
  GetPartitions(partitions);
  partitions.FilterDimension(2);
  VyrIQelStPartition* face = partitions[0];
  if (!face)
    return VYR_FAIL("a mapped-free specification has no face");

  _Corners.Reset();
  VYR_TRY(GetLocalSpecification(VyrUnicodeString("Corners"), _Corners));
  int forceMapped = 0;
  VYR_TRY(Values::ReadPresent(this, "ForceMapped", forceMapped));

  double size = 0.0;
  if (!_Minimal)
  {
    int nbValues = 0;
    if (SUCCEEDED(GetNumberOfValues(VyrUnicodeString("SizeValue"), nbValues)) && nbValues == 1)
      VYR_TRY(GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size));
    if (size <= 0.0)
      return E_UNEXPECTED;
    if (sizeOverride > 0.0)
      size = sizeOverride;
  }
  double sag = 0.0;
  Values::ReadPresent(this, "ASagValue", sag);
  double ratioLimit = 0.0;
  Values::ReadPresent(this, "MaxAspectRatio", ratioLimit);
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  const double minSize = studio->GetMinMeshSize(1);
  const double maxSize = studio->GetMaxMeshSize(1);

  // Called for what it changes, not for its answer: it may turn _Corners and store
  // "PropagationMode". It therefore has to run before that attribute is looked up and before the
  // boundary is cut at the corners.
  IsAutoMappedEligible(face, _Corners);
  int nbPropagation = 0;
  bool propagation =
      SUCCEEDED(GetNumberOfValues(VyrUnicodeString("PropagationMode"), nbPropagation)) && nbPropagation == 1;
  const int impactMode = GetImpactMode();

  // The pattern reads as many sides as it has corners: a loop cut otherwise is refused here.
  VYR_TRY(OrderBoundaryLoop(face, _Corners, _NbCorners));
  const int n = _Edges.GetNumberOf();
  SideCounts counts;
  counts.lengths.assign(static_cast<std::size_t>(std::max(n, 1)), 0.0);
  counts.imposed.assign(static_cast<std::size_t>(std::max(n, 1)), 0);
  counts.minimum.assign(static_cast<std::size_t>(std::max(n, 1)), 1);
  _Propagated = HeapInts(n);
  if (!_Propagated)
    return E_OUTOFMEMORY;
  propagation = propagation && _NbSides == 4;

  for (int s = 0; s < _NbSides; ++s)
  {
    const auto k = static_cast<std::size_t>(s);
    int sideMinimum = 0;
    // Side s owns the edges from _SideStart[s] up to, but not including, _SideStart[s + 1]. With
    // starts 0, 2, 3, 5, 6, side 2 owns edges 3 and 4.
    for (int i = _SideStart[s]; i < _SideStart[s + 1]; ++i)
    {
      const auto e = static_cast<std::size_t>(i);
      VyrIQelStPartition* edge = _Edges[i];
      if (!edge)
        return VYR_FAIL("a boundary edge of the mapped-free face is missing");
      // For a minimal specification this count of 1 stands, so each free edge adds one element to
      // its side whatever its length.
      int count = 1;
      VYR_TRY(VyrQelStServices::ComputeLength(edge, counts.lengths[e]));
      counts.sideLength[k] += counts.lengths[e];
      if (!_Minimal)
      {
        double length = 0.0;
        int minimum = 1;
        VYR_TRY(VyrQelStMesher1D::GetNbEdges(edge, size, length, count, minimum, sag, 0));
        counts.minimum[e] = minimum;
      }
      if (_NbBridges > 0 && !_Bridges.IsIn(edge))
        sideMinimum = std::max(sideMinimum, 2);

      const int nb1D = edge->GetNumberOf(1);
      VyrIQelStSpec* active = edge->GetActiveSpec();
      bool imposed = false;
      // An edge that already has a mesh keeps it: with 7 elements, 7 is imposed. This holds for a
      // frozen edge in any impact mode, and for others only in mode 0 when IsSonsEmpty(face) is
      // false. The edge's active specification is asked only if this test fails, and its count
      // binds when its condition is exclusive or the impact mode is 0.
      if (edge->GetMeshState() >= kMeshed && (edge->IsFrozen() || (impactMode == 0 && !edge->IsSonsEmpty(face))) &&
          nb1D != 0)
      {
        counts.imposed[e] = nb1D;
        imposed = true;
      }
      else if (active && !edge->IsActiveSpec(this))
      {
        VyrQelStSpecCondition condition;
        active->ComputeMeshCondition(edge, condition);
        if (condition.Kind == VyrQelStConditionExclusive || impactMode == 0)
        {
          counts.imposed[e] = condition.NbElements;
          imposed = true;
        }
      }
      if (imposed)
        counts.imposedSum[k] += counts.imposed[e];
      else
      {
        counts.freeSum[k] += count;
        ++counts.nbFree[k];
        if (count >= 3 && propagation)
          _Propagated[i] = 1;
      }
    }
    // With bridges, one free edge counted as 1 is raised to 3, because sideMinimum is 2. A side
    // without free edges has a sum of 0 and is left alone, since nothing on it could take the
    // extra elements.
    if (counts.freeSum[k] != 0 && counts.freeSum[k] < sideMinimum + 1)
      counts.freeSum[k] = sideMinimum + 1;
    counts.target[k] = counts.freeSum[k] + counts.imposedSum[k];
  }

  const int layers = Values::ReadDirect(this, "Layers", -1);
  const int minLayers = Values::ReadDirect(this, "NbMinLayers", -1);
  // Sides 0 and 2 carry the layers. "Layers" replaces the target but cannot go below one element
  // per free edge plus the imposed ones: 2 layers with 3 imposed elements and one free edge give
  // 4. A positive "NbMinLayers" then starts again from the counted sum, so it overrides "Layers";
  // a sum of 3 with a minimum of 4 gives 4, unless every edge of the side is imposed.
  for (const std::size_t k : {std::size_t{0}, std::size_t{2}})
  {
    if (static_cast<int>(k) >= _NbSides)
      continue;
    if (layers > 0)
      counts.target[k] = std::max(layers, counts.nbFree[k] + counts.imposedSum[k]);
    if (minLayers > 0)
    {
      counts.target[k] = counts.imposedSum[k] + counts.freeSum[k];
      if (counts.nbFree[k] > 0 && counts.target[k] < minLayers)
        counts.target[k] = minLayers;
    }
  }

  static constexpr int kOppositeOf[4] = {0, 3, 2, 1};  // sides 1 and 3 against each other only
  int* distributed = nullptr;
  VYR_TRY(DistributeEdgeCountsWithSizes(counts.lengths.data(), _SideStart, _NbCorners, counts.target.data(),
                                        counts.imposedSum.data(), counts.nbFree.data(), counts.imposed.data(),
                                        counts.minimum.data(), distributed, propagation ? kOppositeOf : nullptr, size,
                                        minSize, maxSize, ratioLimit));
  _NbEdges = distributed;
  // The distribution may differ from the targets asked for, so they are replaced by the real
  // totals, which the propagation marks and the aspect ratio test below depend on.
  for (int s = 0; s < _NbSides; ++s)
  {
    int total = 0;
    for (int i = _SideStart[s]; i < _SideStart[s + 1]; ++i)
      total += _NbEdges[i];
    counts.target[static_cast<std::size_t>(s)] = total;
  }

  if (propagation)
  {
    VYR_TRY(MarkFixedSides(_NbSides, _SideStart, counts.lengths.data(), counts.target.data(), counts.nbFree.data(),
                           _Propagated));
    // Only sides 1 and 3 are matched against each other, so marks set on the layer sides are
    // removed.
    for (const int s : {0, 2})
      for (int i = _SideStart[s]; i < _SideStart[s + 1]; ++i)
        _Propagated[i] = 0;
  }
  _EdgesComputed = 1;

  // The test on sizeOverride stops a rerun from starting another one.
  if (ratioLimit > 0.0 && sizeOverride <= 0.0 && _NbSides == 4)
  {
    std::array<double, 4> mean{};
    for (std::size_t k = 0; k < 4; ++k)
      mean[k] = counts.target[k] > 0 ? counts.sideLength[k] / counts.target[k] : 0.0;
    const double a = (mean[0] + mean[2]) / 2.0;
    const double b = (mean[1] + mean[3]) / 2.0;
    if ((counts.imposedSum[1] == 0 || counts.imposedSum[3] == 0) && a > 0.0 && b > 0.0 && b / a > ratioLimit)
    {
      // With size 10, a limit of 3, a = 3 and b = 10, the ratio 3.3 is too high; the new size is
      // the larger of 5 and 6, so 6, and the counts are redone. The size never drops below half,
      // and one that saves 1 percent or less is not worth a rerun. The result of the rerun is not
      // needed, since its failure leaves the present counts in place.
      const double smaller = std::max(size / 2.0, (ratioLimit + 1.0) / 2.0 * a);
      if (smaller < kRerunSizeRatio * size)
        RecountWithSize(smaller);
    }
  }
  return S_OK;
}

HRESULT VyrEQelStMappedFreeSpec::RecountWithSize(double size)
{
  // The counts already made stay when the rerun fails: it works on arrays of its own.
  struct Kept
  {
    VyrQelStListOfPartitions edges{10};
    std::int32_t* nbEdges = nullptr;
    std::int32_t* nbEdgesAlt = nullptr;
    std::int32_t* propagated = nullptr;
    std::int32_t* sideStart = nullptr;
    std::int32_t* orientation = nullptr;
    int nbSides = 0;
  } kept;
  kept.edges = _Edges;
  // Swapping leaves null pointers in the members, so the frees at the start of the rerun cannot
  // touch the kept arrays. The edge and corner lists are copied instead, because the rerun resets
  // them in place.
  std::swap(kept.nbEdges, _NbEdges);
  std::swap(kept.nbEdgesAlt, _NbEdgesAlt);
  std::swap(kept.propagated, _Propagated);
  std::swap(kept.sideStart, _SideStart);
  std::swap(kept.orientation, _Orientation);
  kept.nbSides = _NbSides;
  VyrQelStListOfPartitions corners(_Corners);

  _EdgesComputed = 0;
  const HRESULT rerun = ComputeSideEdgeCounts(size);
  if (SUCCEEDED(rerun))
  {
    for (std::int32_t* array : {kept.nbEdges, kept.nbEdgesAlt, kept.propagated, kept.sideStart, kept.orientation})
      std::free(array);
    return rerun;
  }
  // Whatever the failed rerun allocated has to go before the kept pointers come back, or it would
  // leak. Lists, arrays and side count are restored together because they index one another, and
  // the flag returns to 1 since they describe a finished count.
  Free(_NbEdges);
  Free(_NbEdgesAlt);
  Free(_Propagated);
  Free(_SideStart);
  Free(_Orientation);
  _Edges = kept.edges;
  _Corners = corners;
  _NbEdges = kept.nbEdges;
  _NbEdgesAlt = kept.nbEdgesAlt;
  _Propagated = kept.propagated;
  _SideStart = kept.sideStart;
  _Orientation = kept.orientation;
  _NbSides = kept.nbSides;
  _EdgesComputed = 1;
  return rerun;
}

// Strips -----------------------------------------------------------------------------------------

namespace
{
// The angle tolerance of the rectangle test: widened by the criteria set's angle limits of the
// default specification's element kind. A limit counts only when the set answers for the criterion
// with the two element kinds, one of them the default specification's.
double RectangleTolerance(VyrIQelStudio* studio, VyrQelStSpecsManager* specs)
{
  double tolerance = kRectangleTolerance;
  VyrIQelCriteriaSet* set = studio->GetCriteriaSet();
  if (!set)
    return tolerance;
  VyrIQelStSpec* defaultSpec = specs->GetDefaultSpec();
  const VyrBaseUnknown* host = defaultSpec ? defaultSpec->GetImpl()->GetExtendedObject() : nullptr;
  const char* lateType = host ? host->IsA() : (defaultSpec ? defaultSpec->GetImpl()->IsA() : nullptr);
  // The connectivity follows the late type of the default specification's host, or of the
  // specification itself if it has no host. Without any name the quadrangle is taken.
  const char* connectivityName = lateType && std::strstr(lateType, "FrontTria") ? "TR3" : "QD4";
  VyrIQelConnectivity* connectivity = VyrQelConnectivityServices::GetConnectivity(connectivityName);
  const auto limit = [&](const char* name, double& value) {
    VyrIQelCriterion* criterion = VyrQelCriterionServices::GetCriterion(name);
    int count = 0;
    const VyrQelCriterionRecord* records = nullptr;
    if (!criterion || !connectivity || FAILED(set->GetRecords(criterion, count, records)) ||
        count != kLimitKinds || !records)
      return false;
    for (int k = 0; k < kLimitKinds; ++k)
      if (records[k].Connectivity == connectivity)
      {
        value = records[k].FirstLimit;
        return true;
      }
    return false;
  };
  double minAngle = -1.0;
  double maxAngle = -1.0;
  // Both limits are needed, and they can only widen the tolerance. Limits of 45 and 135 degrees
  // give 45, while 70 and 110 would give 20 and so leave it at 30.
  if (limit("MinAngle", minAngle) && limit("MaxAngle", maxAngle) && minAngle >= 0.0 && maxAngle >= 0.0)
    tolerance = std::max({kRectangleTolerance, 90.0 - minAngle, maxAngle - 90.0});
  return tolerance;
}
}  // namespace

// Recognises a strip: a near rectangle whose short sides take a single element. On success it
// stores "PropagationMode" and may rewrite the corners; on refusal it changes neither.
bool VyrEQelStMappedFreeSpec::IsAutoMappedEligible(VyrIQelStPartition* face, VyrQelStListOfPartitions& corners)
{
  VyrIQelStudio* studio = GetStudio();
  VyrQelStSpecsManager* specs = studio ? studio->GetSpecManager() : nullptr;
  if (!face || !specs || specs->GetDedicatedSpec() != static_cast<VyrIQelStSpec*>(this) || _Minimal || _Circular ||
      !specs->GetDefaultSpec() || _NbBridges > 0)
    return false;
  const double tolerance = RectangleTolerance(studio, specs);

  double size = 0.0;
  Values::ReadPresent(this, "SizeValue", size);
  unsigned char isRectangle = 0;
  VyrQelStListOfPartitions candidates(10);
  if (FAILED(VyrQelExtIStPartition2D::RecognizeRectangle(face, size, tolerance, isRectangle, candidates)) ||
      !isRectangle || candidates.GetNumberOf() != 4)
    return false;

  VyrQelStListOfPartitions edges(10);
  int nbSides = 0;
  int* sideStart = nullptr;
  int* orientation = nullptr;
  const HRESULT ordered = VyrQelExtIStPartition2D::OrderLoop(face, candidates, edges, nbSides, sideStart, orientation);
  // With four sides there are five starts, the last one closing side 3. The copy lets both arrays
  // be deleted before the tests that may return.
  std::vector<int> starts(sideStart, sideStart + (SUCCEEDED(ordered) && sideStart ? nbSides + 1 : 0));
  delete[] sideStart;
  delete[] orientation;
  if (FAILED(ordered) || nbSides != 4 || starts.size() != 5)
    return false;
  std::array<double, 4> lengths{};
  std::array<bool, 4> free{};
  for (std::size_t k = 0; k < 4; ++k)
  {
    // A side counts as free only if each of its edges exists and has exactly one son; a single
    // other edge is enough to clear the flag.
    free[k] = true;
    for (int i = starts[k]; i < starts[k + 1]; ++i)
    {
      VyrIQelStPartition* edge = edges[i];
      double length = 0.0;
      if (edge && SUCCEEDED(VyrQelStServices::ComputeLength(edge, length)))
        lengths[k] += length;
      unsigned int nbSons = 0;
      if (!edge || (edge->GetSons(nbSons), nbSons != 1))
        free[k] = false;
    }
  }

  std::array<int, 4> order{0, 1, 2, 3};
  std::stable_sort(order.begin(), order.end(),
                   [&lengths](int a, int b) { return lengths[static_cast<std::size_t>(a)] < lengths[static_cast<std::size_t>(b)]; });
  const auto l = [&](int rank) { return lengths[static_cast<std::size_t>(order[static_cast<std::size_t>(rank)])]; };
  // The sides are compared by rank of length. Lengths 2, 3, 20 and 22 pass, since 3 is within
  // twice 2 and 22 within twice 20, provided that one of the two longest sides is free. Lengths 2,
  // 5, 20 and 22 are refused, as 5 exceeds 4.
  const bool longFree = free[static_cast<std::size_t>(order[2])] || free[static_cast<std::size_t>(order[3])];
  if (!longFree || !(l(0) > kLengthEpsilon) || !(l(2) > kLengthEpsilon) || l(1) > 2.0 * l(0) || l(3) > 2.0 * l(2))
    return false;
  if (size > kLengthEpsilon && VyrQelMath::ComputeNumberOfNode(l(1), size) > 1)
    return false;

  const int longest = order[3];
  // The longest side must get an odd number, because propagation pairs sides 1 and 3 and the
  // layers go on 0 and 2. If it is side 0, the corners become 1, 2, 3, 0, and the old side from 0
  // to 1 is now side 3. If its number is already odd, the corners passed in stay as they are.
  if (longest % 2 == 0)
  {
    corners.Reset();
    for (int k = 1; k <= 4; ++k)
      corners.Add(candidates[(longest + k) % 4]);
  }
  const int mode = kPropagationByRule;
  SetLocalSpecification(VyrUnicodeString("PropagationMode"), 1, &mode);
  if (studio->GetVerboseMode())
    if (VyrTrace* print = Print())
      print->TraPrint("VyrEQelStMappedFreeSpec::IsAutoMappedEligible pour la partition: %u \n", face->GetTag());
  return true;
}

// Quality ----------------------------------------------------------------------------------------

HRESULT VyrEQelStMappedFreeSpec::HasBadElement(VyrIQelStPartition* partition, int& found)
{
  found = 0;
  if (!partition)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition checked for bad elements has no studio");
  VyrQelStQualityEvaluator evaluator(studio);
  VyrQelStListOfObjects elements(10);
  partition->GetComposition(VyrQelStTypeFace, elements);
  for (VyrQelStObject* element : elements)
  {
    // The evaluator is started afresh for each element, so _NbBad speaks of this one alone. The
    // loop ends at the first bad element, which makes found a yes or no and not a count; a
    // partition without faces gives 0.
    evaluator.Init();
    evaluator.AddElement(element);
    evaluator.Evaluate();
    const VyrQelStQEInfo* infos = evaluator.GetInfos();
    if (!infos)
      return VYR_FAIL("the quality of an element could not be read");
    if (infos->_NbBad > 0)
    {
      found = 1;
      break;
    }
  }
  return S_OK;
}
