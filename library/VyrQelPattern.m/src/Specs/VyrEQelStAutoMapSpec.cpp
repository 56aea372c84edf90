// The auto-map specification: a recognised rectangle meshed up to three ways (the studio's default
// specification, a structured grid whose opposite sides carry equal counts, the mapped-free
// pattern), each mesh rated by the mesh analysis, the best kept, its name recorded as the mesh
// method, and the choice added to the "AUTOMAP" statistics.
#include "VyrEQelStAutoMapSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelPatMappedFree.h"
#include "VyrQelPatStPartition.h"
#include "VyrQelPatternMesher.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStFace.h"
#include "VyrQelStNode.h"
#include "VyrQelStPatternValues.h"
#include "VyrQelStSizeMapCompatibility.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStTools.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrScopeExit.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

VYR_DEFINE_EXTENSION(VyrEQelStAutoMapSpec, VyrQelStPatternSpec, VyrEQelStAutoMapSpec::kLateType);
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStAutoMapSpec);

namespace
{
constexpr const char* kCensusName = "VyrEQelStAutoMapSpec";
constexpr const char* kTable = "AUTOMAP";
constexpr const char* kBestMeshLateType = "VyrQelStBestMeshSpecObj";
constexpr int kMeshed = 4;

// A trial is perfect when its mesh is fully regular, of the size and of good elements.
constexpr double kPerfectSizeDeviation = 0.02;
constexpr double kPerfectMeanQuality = 0.004;
// The acceptance of a way by the choice.
constexpr double kStartIrregularity = 2.0;
constexpr double kStartScore = 10.0;
// The two weights add up to 1, so the score is a weighted mean of size deviation and irregularity,
// and smaller is better.
constexpr double kScoreSizeWeight = 0.3;
constexpr double kScoreIrregularityWeight = 0.7;
constexpr double kMaxMeanQuality = 0.0071;
constexpr double kMinMappedConformity = 0.8;
constexpr double kMaxSizeDeviationRatio = 3.0;  // of every other valid way's
// Passed to the boundary mesh only in split mode; the other calls pass -1.
constexpr double kSplitRelativeSag = 0.22;
constexpr double kRejectionAngle = 135.0;

using Way = VyrEQelStAutoMapSpec::Way;
using Trial = VyrEQelStAutoMapSpec::Trial;
using Values = VyrQelStPatternValues;

// The order must follow the values of Way, because the names are picked by Index. RecordStatistics
// compares the recorded method with these same texts.
const char* const kMethodNames[VyrEQelStAutoMapSpec::kNbWays] = {"Frontal", "Mapped", "MappedFree"};

std::size_t Index(Way way) { return static_cast<std::size_t>(way); }

VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// The specification's one face partition, or null.
VyrIQelStPartition* SingleFace(VyrIQelStSpec* spec)
{
  VyrQelStListOfPartitions faces(10);
  if (FAILED(spec->GetPartitions(faces)))
    return nullptr;
  faces.FilterDimension(2);
  return faces.GetNumberOf() == 1 ? faces[0] : nullptr;
}

// Irregularity must be exactly 0 and the other limits are strict: a deviation of 0.01 with a mean
// quality of 0.003 passes, a deviation of 0.02 does not. A smaller mean quality is the better one.
bool IsPerfect(const Trial& trial)
{
  return trial.irregularity == 0.0 && trial.sizeDeviation < kPerfectSizeDeviation &&
         trial.meanQuality < kPerfectMeanQuality;
}

// Three smoothing passes over the partition's free nodes: smart Laplacian, then the gradient twice.
HRESULT SmoothThreeTimes(VyrIQelStPartition* partition)
{
  using Mode = VyrQelStSmooth::SmoothMode;
  // The first failing pass ends the smoothing and its result is returned.
  for (const Mode mode : {Mode::SmartLaplacian, Mode::Gradient, Mode::Gradient})
  {
    int attempted = 0;
    int executed = 0;
    VYR_TRY(VyrQelStSmooth::Smooth(partition, attempted, executed, 1, mode, 1, nullptr,
                                   VyrQelStSmooth::SupportMode::NoSupport));
  }
  return S_OK;
}

// The steps of VyrEQelStAutoMapSpec::UpdateMesh after the loop is ordered: the trials, the validity
// and the choice of a way.
class AutoMapChoice
{
public:
  // The three arrays are indexed by way. RunTrials must fill them before ComputeValidity, and
  // Choose relies on both.
  std::array<Trial, VyrEQelStAutoMapSpec::kNbWays> trials{};
  std::array<bool, VyrEQelStAutoMapSpec::kNbWays> succeeded{};
  std::array<bool, VyrEQelStAutoMapSpec::kNbWays> valid{};
  int early = -1;       // the way chosen by a perfect trial
  HRESULT last = S_OK;  // the last trial's result

  // Split mode tries mapped-free alone, and the test switch tries all three ways. Otherwise the
  // order is mapped-free, frontal, mapped, stopping at the first perfect trial, with mapped-free
  // run again if none was perfect. A trial clears the face before it meshes, so only the mesh of
  // the last one remains.
  HRESULT RunTrials(VyrEQelStAutoMapSpec& spec, VyrIQelStPartition* face, bool split)
  {
    static const VyrSwitch testAll("VyrQelTestAllMapMethod");
    const auto run = [&](Way way) {
      Trial& record = trials[Index(way)];
      // Mapped-free may run twice, so the record is cleared to keep the figures of the first run
      // out of the second.
      record = Trial();
      switch (way)
      {
      case Way::Frontal:
        last = spec.TryFrontal(face, record);
        break;
      case Way::Mapped:
        last = spec.TryMapped(face, 1, record);
        break;
      case Way::MappedFree:
        last = spec.TryMappedFree(face, split ? 1 : 0, 1, record);
        break;
      }
      succeeded[Index(way)] = SUCCEEDED(last);
      return SUCCEEDED(last) && IsPerfect(record);
    };
    // The perfection of the trial is ignored here, so `early` stays -1 and Choose decides by the
    // figures.
    if (split)
      run(Way::MappedFree);
    else if (testAll.IsOn())
    {
      run(Way::Frontal);
      run(Way::Mapped);
      run(Way::MappedFree);
    }
    else if (run(Way::MappedFree))
      early = static_cast<int>(Way::MappedFree);
    else if (run(Way::Frontal))
      early = static_cast<int>(Way::Frontal);
    else if (run(Way::Mapped))
      early = static_cast<int>(Way::Mapped);
    else if (run(Way::MappedFree))
      early = static_cast<int>(Way::MappedFree);  // its mesh is the one left in the studio
    // A failed trial is no error as long as one way has meshed the face; `last` may still hold a
    // failure.
    for (const bool ok : succeeded)
      if (ok)
        return S_OK;
    return VYR_FAIL("no way meshed the auto-map face");
  }

  // In a studio of quadrangles only, a way with more triangles than another valid way is not valid.
  void ComputeValidity(bool noSimplex)
  {
    for (std::size_t k = 0; k < valid.size(); ++k)
      valid[k] = succeeded[k] && trials[k].triangles + trials[k].quadrangles > 0;
    if (!noSimplex)
      return;
    // The way with the fewest triangles cannot be removed, and ways with equal counts stay
    // together. Triangle counts of 4, 0 and 2 leave only the second way valid.
    for (std::size_t k = 0; k < valid.size(); ++k)
      for (std::size_t other = 0; other < valid.size() && valid[k]; ++other)
        if (other != k && valid[other] && trials[other].triangles < trials[k].triangles)
          valid[k] = false;
  }

  // The perfect trial is the starting choice, which the loop may replace by an acceptable way with
  // better figures. If nothing is chosen, the fallback below takes a valid way that missed the
  // limits.
  Way Choose(VyrEQelStAutoMapSpec& spec)
  {
    static const VyrSwitch hourGlass("VyrQelHourGlassDomains");
    int chosen = early;
    double bestIrregularity = kStartIrregularity;
    double bestScore = kStartScore;
    for (std::size_t k = 0; k < trials.size(); ++k)
    {
      const Trial& trial = trials[k];
      // A deviation of 0.1 with an irregularity of 0.2 gives 0.03 + 0.14 = 0.17.
      const double score =
          kScoreSizeWeight * trial.sizeDeviation + kScoreIrregularityWeight * trial.irregularity;
      // The switch selects the measure: the weighted score when on, irregularity alone when off.
      // The comparison is strict, so on a tie the earlier way is kept.
      const bool candidate = hourGlass.IsOn() ? score < bestScore : trial.irregularity < bestIrregularity;
      if (candidate)
      {
        // A way refused here does not lower the best figures, so it cannot block a weaker but
        // acceptable way that follows.
        if (Acceptable(k))
        {
          chosen = static_cast<int>(k);
          bestIrregularity = trial.irregularity;
          bestScore = score;
        }
      }
      else if (chosen == static_cast<int>(Way::Frontal) && k != Index(Way::Frontal) &&
               trial.irregularity == bestIrregularity)
        spec.SetMeshMethod(VyrString(kMethodNames[Index(Way::Frontal)]));
    }
    if (chosen >= 0)
      return static_cast<Way>(chosen);

    // Frontal is preferred if valid, then the single valid pattern; between two valid patterns the
    // smaller mean quality decides, and mapped-free wins a tie.
    const bool frontal = valid[Index(Way::Frontal)];
    const bool mapped = valid[Index(Way::Mapped)];
    const bool mappedFree = valid[Index(Way::MappedFree)];
    if (frontal)
      return Way::Frontal;
    if (!mapped)
      return Way::MappedFree;
    if (!mappedFree)
      return Way::Mapped;
    return trials[Index(Way::Mapped)].meanQuality < trials[Index(Way::MappedFree)].meanQuality
               ? Way::Mapped
               : Way::MappedFree;
  }

private:
  // Refuses a way that is invalid, of poor mean quality, or, for mapped, of low conformity to the
  // wanted counts.
  bool Acceptable(std::size_t k) const
  {
    const Trial& trial = trials[k];
    if (!valid[k] || trial.meanQuality > kMaxMeanQuality)
      return false;
    if (k == Index(Way::Mapped) && trial.conformity < kMinMappedConformity)
      return false;
    // With another valid way at a deviation of 0.03 the limit is 0.09: 0.10 is refused and 0.08
    // accepted. If the other way deviates by 0, any positive deviation is refused.
    for (std::size_t other = 0; other < trials.size(); ++other)
      if (other != k && valid[other] &&
          trial.sizeDeviation > kMaxSizeDeviationRatio * trials[other].sizeDeviation)
        return false;
    return true;
  }
};
}  // namespace

VyrEQelStAutoMapSpec::VyrEQelStAutoMapSpec() : VyrQelStPatternSpec(4, 1, 1, 0)
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
}

VyrEQelStAutoMapSpec::~VyrEQelStAutoMapSpec()
{
  _EdgesComputed = 0;
  // These arrays are released with std::free, so whoever allocates them must use the C allocation
  // functions. Setting the pointers to null keeps a later free harmless.
  std::free(_NbEdges);
  _NbEdges = nullptr;
  std::free(_NbEdgesAlt);
  _NbEdgesAlt = nullptr;
  std::free(_Marked);
  _Marked = nullptr;
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
}

// Update ----------------------------------------------------------------------------------------

HRESULT VyrEQelStAutoMapSpec::UpdateMesh(VyrIQelStPartition*)
{
  VyrIQelStudio* studio = GetStudio();
  if (studio)
    if (VyrIQelSizeMap* sizeMap = studio->GetSizeMap())
    {
      int imposed = -1;
      sizeMap->IsSizeImposed(imposed);
      // The compatibility test is skipped only when the map imposes nothing and the studio is for
      // simplices only. The -1 above makes a map without an answer count as imposing.
      if ((imposed != 0 || !studio->IsSimplexOnly()) && !IsSizeMapCompatible(this))
        return VYR_FAIL("the studio's size map does not leave the auto-map face to a uniform mesh");
    }
  if (!studio)
    return VYR_FAIL("the auto-map specification has no studio");
  VyrIQelStPartition* face = SingleFace(this);
  if (!face)
    return VYR_FAIL("the auto-map specification is not on exactly one face");

  // A reset of the computation frees the side arrays: the loop is ordered again then.
  if (!_LoopOrdered || !_SideStart || !_Orientation)
  {
    // The corners are emptied before they are read again, so that none remain from the earlier
    // ordering.
    _Corners.Reset();
    VYR_TRY(GetLocalSpecification(VyrUnicodeString("Corners"), _Corners));
    VYR_TRY(OrderBoundaryLoop(face, _Corners, _NbCorners));
    _LoopOrdered = true;
  }
  const bool split = Values::IntOr(this, "SplitMode", 0) == 1;

  AutoMapChoice choice;
  VYR_TRY(choice.RunTrials(*this, face, split));
  // The trials run other specifications, so the studio is asked for again before the pointer taken
  // above is used further.
  if (!GetStudio())
    return E_UNEXPECTED;
  const bool noSimplex = studio->IsNoSimplex() != 0;
  choice.ComputeValidity(noSimplex);
  const Way way = choice.Choose(*this);

  static const VyrSwitch hourGlass("VyrQelHourGlassDomains");
  // This stays the answer for mapped-free, which is not meshed again below.
  HRESULT result = choice.last;
  switch (way)
  {
  case Way::Mapped:
  {
    SetMeshMethod(VyrString(kMethodNames[Index(Way::Mapped)]));
    // A later trial may have replaced the mapped mesh, so the grid is built again with the same
    // steps as TryMapped, but without the rating.
    ResetMesh();
    _EdgesComputed = 0;
    bool balanced = false;
    int nbEdges = 0;
    result = ComputeSideEdgeCounts(true, balanced, choice.trials[Index(Way::Mapped)].conformity);
    if (SUCCEEDED(result))
      result = MeshBoundary(face, nbEdges, -1.0);
    if (SUCCEEDED(result))
      result = Mesh(face, nbEdges, balanced ? 1 : 0, 0);
    break;
  }
  case Way::MappedFree:
    // No new mesh is needed: mapped-free is the last trial in each sequence that no perfect trial
    // cuts short, so its mesh is still there.
    SetMeshMethod(VyrString(kMethodNames[Index(Way::MappedFree)]));
    break;
  case Way::Frontal:
    // A method left from an earlier update would be counted as this one's.
    SetMeshMethod(VyrString(kMethodNames[Index(Way::Frontal)]));
    if (noSimplex || (!split && hourGlass.IsOn()))
    {
      Trial again;
      // With the hour-glass switch on, this call replaces the method name set above by the one of
      // the best-mesh specification.
      result = TryFrontal(face, again);
    }
    else
      ResetMesh();  // the face is left to the specs manager
    break;
  }

  if (!split)
  {
    // The trials switched optimization settings on the face, so they are cleared, then opened
    // again if no specification is active on it.
    face->ResetAttributes();
    if (!face->GetActiveSpec())
      EnableOptimization(face);
  }
  // The method name is read back from the specification, so this has to follow the switch that
  // sets it.
  RecordStatistics(1, 0);
  VYR_TRY(result);
  if (split)
    face->SetSimplexOnly(1);
  if (noSimplex)
    face->SetNoSimplex(1);
  return UpdateTimeStamp();
}

// With an option other than 0 nothing is checked here: `good` is read as the verdict already
// reached and is added to the statistics.
HRESULT VyrEQelStAutoMapSpec::CheckMeshQuality(VyrQelStQualityFilter* filter, bool& good, int option)
{
  if (option == 0)
    return VyrQelStPatternSpec::CheckMeshQuality(filter, good, option);
  RecordStatistics(2, good ? 0 : 1);
  return S_OK;
}

// The three ways --------------------------------------------------------------------------------

HRESULT VyrEQelStAutoMapSpec::TryFrontal(VyrIQelStPartition* face, Trial& record)
{
  if (!face)
    return E_INVALIDARG;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the auto-map specification has no studio");
  ResetMesh();
  face->ResetAttributes();
  face->SetTopoOptimizable(0, 1);
  face->SetSmoothable(0, 1);
  face->Empty(1);

  VyrQelStSpecsManager* specs = studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the auto-map studio has no specs manager");
  static const VyrSwitch hourGlass("VyrQelHourGlassDomains");
  VyrIQelStSpec* frontal = nullptr;
  // The result of the creation is not looked at; the null test below covers both branches.
  if (hourGlass.IsOn())
    specs->CreateSpec(kBestMeshLateType, frontal);
  else
    frontal = specs->GetDefaultSpec();
  if (!frontal)
    return VYR_FAIL("no frontal specification for the auto-map face");
  // Only the best-mesh specification made here is ours to release.
  const VyrScopeExit release([&] {
    if (hourGlass.IsOn())
      frontal->Release();
  });
  VYR_TRY(frontal->UpdateMesh(face));

  if (hourGlass.IsOn())
  {
    VyrString method;
    frontal->GetMeshMethod(method);
    SetMeshMethod(method);
  }
  else
  {
    // Only the default specification's mesh is smoothed here, and the face must first be made
    // smoothable again after the calls above.
    face->SetSmoothable(1, 0);
    VYR_TRY(SmoothThreeTimes(face));
  }
  // A failed evaluation still returns S_OK, but with an emptied face and no elements in the
  // record, so ComputeValidity rules the way out.
  if (FAILED(EvaluateMesh(face, 0, record)))
    face->Empty(1);
  return S_OK;
}

// Asks for side counts suited to a structured grid by passing true to ComputeSideEdgeCounts. With
// `evaluate` at 0 it stops after meshing, and only the conformity is written to the record.
HRESULT VyrEQelStAutoMapSpec::TryMapped(VyrIQelStPartition* face, int evaluate, Trial& record)
{
  if (!face || !GetStudio())
    return E_INVALIDARG;
  ResetMesh();
  _EdgesComputed = 0;
  bool balanced = false;
  VYR_TRY(ComputeSideEdgeCounts(true, balanced, record.conformity));
  int nbEdges = 0;
  VYR_TRY(MeshBoundary(face, nbEdges, -1.0));
  VYR_TRY(Mesh(face, nbEdges, balanced ? 1 : 0, 0));
  if (!evaluate)
    return S_OK;
  const HRESULT evaluated = EvaluateMesh(face, 0, record);
  if (FAILED(evaluated))
  {
    face->Empty(1);
    return evaluated;
  }
  // One rejected element is enough to fail the way; the face is emptied so that no refused mesh
  // remains.
  if (record.rejectedElements > 0)
  {
    face->Empty(1);
    return VYR_FAIL("the mapped way left elements outside the studio's sizes");
  }
  return evaluated;
}

// Follows the steps of TryMapped, but passes false for the side counts. In split mode it also cuts
// large angles and does not fail on rejected elements.
HRESULT VyrEQelStAutoMapSpec::TryMappedFree(VyrIQelStPartition* face, int split, int evaluate, Trial& record)
{
  VyrIQelStudio* studio = GetStudio();
  if (!face || !studio)
    return E_INVALIDARG;
  ResetMesh();
  bool balanced = false;
  VYR_TRY(ComputeSideEdgeCounts(false, balanced, record.conformity));

  double relativeSag = -1.0;
  if (split)
  {
    VyrIQelSizeMap* sizeMap = studio->GetSizeMap();
    int imposed = -1;
    if (sizeMap)
      sizeMap->IsSizeImposed(imposed);
    // The sag is applied without a size map, or with one that answers 0 or 2. Other answers,
    // including an unchanged -1, leave it at -1.
    if (!sizeMap || imposed == 0 || imposed == 2)
      relativeSag = kSplitRelativeSag;
  }
  int nbEdges = 0;
  VYR_TRY(MeshBoundary(face, nbEdges, relativeSag));
  VYR_TRY(Mesh(face, nbEdges, balanced ? 1 : 0, split));
  // The angles are split before the rating, so the figures describe the final elements.
  if (split)
    VYR_TRY(VyrQelPatternMesher::SplitLargeAngles(face, true, false));
  if (!evaluate)
    return S_OK;
  const HRESULT evaluated = EvaluateMesh(face, split, record);
  if (FAILED(evaluated))
  {
    face->Empty(1);
    return evaluated;
  }
  // EvaluateMesh counts rejected elements only outside split mode; in split mode such elements go
  // to `badElements`, which does not fail the way.
  if (!split && record.rejectedElements > 0)
  {
    face->Empty(1);
    return VYR_FAIL("the mapped-free way left elements outside the studio's sizes");
  }
  return evaluated;
}

// Fills the record from the mesh analysis and then checks the elements one by one: against the
// specification's own limits in split mode, otherwise against the studio's sizes and the rejection
// angle.
HRESULT VyrEQelStAutoMapSpec::EvaluateMesh(VyrIQelStPartition* face, int split, Trial& record)
{
  if (!face)
    return E_INVALIDARG;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  double worst = 0.0;
  // The figures are read whatever the analysis answers.
  VyrQelStAnalyzeMesh::AnalyzeMesh(face, record.triangles, record.quadrangles, record.badElements, worst,
                                   record.meanQuality, record.irregularity, record.sizeDeviation);

  if (split)
  {
    double maxAngle = 0.0;
    double maxLength = 0.0;
    double minLength = 0.0;
    VYR_TRY(GetElementLimits(maxAngle, maxLength, minLength));
    for (VyrQelStObject* element = face->GetFirst(2); element; element = element->GetNext())
    {
      bool good = true;
      // An element whose check fails to run counts as bad, on top of those found by the analysis.
      if (FAILED(CheckElement(static_cast<VyrQelStFace*>(element), maxLength, minLength, maxAngle, good)) ||
          !good)
        ++record.badElements;
    }
  }
  else
  {
    const double maxSize = studio->GetMaxMeshSize(1);
    const double minSize = studio->GetMinMeshSize(1);
    for (VyrQelStObject* element = face->GetFirst(2); element; element = element->GetNext())
    {
      bool good = true;
      CheckElementSizes(static_cast<VyrQelStFace*>(element), maxSize, minSize, kRejectionAngle, good);
      if (!good)
        ++record.rejectedElements;
    }
  }
  VyrQelStComputeLocalIrregularityCount(face, record.irregularNodes);
  return S_OK;
}

// Meshing by the mapped-free pattern ------------------------------------------------------------

HRESULT VyrEQelStAutoMapSpec::Mesh(VyrIQelStPartition* face, int nbBoundaryEdges, int balanced, int smooth)
{
  if (!face)
    return E_INVALIDARG;
  face->ResetAttributes();
  face->SetTopoOptimizable(0, 1);
  face->SetSmoothable(0, 1);
  VYR_TRY(BuildWorkPartition(face));

  // Exits after the work partition has been built go through this, so that it is released and the
  // failure traced.
  const auto fail = [&](HRESULT result) {
    ReleaseWorkPartition();
    if (VyrTrace* print = Print())
      print->TraPrint("VyrEQelStMappedFreeSpec::Mesh2D Partition: %d NbElement: %d  HR: %d\n",
                      static_cast<int>(face->GetTag()), face->GetNumberOf(2), static_cast<int>(result));
    return result;
  };
  if (!_PatPartition || nbBoundaryEdges < 1)
    return fail(VYR_FAIL("the auto-map face has no work partition or no boundary"));

  VyrIQelStudio* studio = GetStudio();
  const double size = Values::DoubleOr(this, "SizeValue", -1.0);
  const double maxSize = studio ? studio->GetMaxMeshSize(1) : 1.0;
  const double minSize = studio ? studio->GetMinMeshSize(1) : -1.0;
  HRESULT ordered = S_OK;
  bool patternMeshed = false;
  {
    // The pattern goes before its work partition.
    const auto pattern = std::make_unique<VyrQelPatMappedFree>(_PatPartition, size, maxSize, minSize);
    const auto n = static_cast<std::size_t>(nbBoundaryEdges);
    // One entry per boundary edge, and the check above guarantees at least one.
    std::vector<VyrQelStNode*> nodes(n, nullptr);
    std::vector<int> flags(n, 0);
    ordered = _PatPartition->OrderLoop(_Corners, nodes.data(), flags.data(), nbBoundaryEdges);
    if (SUCCEEDED(ordered))
    {
      // The whole boundary is passed as a single loop, so its size equals the total count.
      const int loopSize = nbBoundaryEdges;
      pattern->SetBoundary(nbBoundaryEdges, nodes.data(), flags.data(), 1, &loopSize);
      if (_NbCorners == 3)
        if (VyrTrace* print = Print())
          print->TraPrint("VyrEQelStAutoMapSpec::Mesh TriCorners Domain%d NbEdges:%d\n",
                          static_cast<int>(face->GetTag()), nbBoundaryEdges);
      // The pattern answers 0 for success.
      patternMeshed = pattern->Mesh(0) == 0;
    }
  }
  if (FAILED(ordered))
    return fail(ordered);
  if (!patternMeshed)
    return fail(E_FAIL);
  VyrIQelStPartition* work = _WorkStudio ? _WorkStudio->GetFirstPartition() : nullptr;
  if (!work)
    return fail(VYR_FAIL("the auto-map work studio holds no partition"));

  // Balanced side counts already mean a mapped grid; otherwise the face is tested, by its sides
  // when there is at least one layer. The answer matters only in the smoothing branch below.
  bool mapped = balanced != 0;
  if (!mapped)
  {
    int nbAlong = 0;
    int nbAcross = 0;
    mapped =
        Values::IntOr(this, "Layers", 0) >= 1
            ? VyrQelExtIStPartition2D::IsMappedMesh(face, _Edges, _NbSides, _SideStart, nbAlong, nbAcross)
            : VyrQelExtIStPartition2D::IsMappedMesh(face) != 0;
  }
  if (!smooth)
  {
    work->SetTopoOptimizable(0, 1);
    work->SetSmoothable(0, 1);
    work->SetSmoothable(1, 0);
    _WorkStudio->Optimize(0, nullptr, 1);
  }
  else if (!mapped && (_NbCorners == 0 || _NbCorners == 4))
  {
    // Reached only for a mesh that is not mapped, on a face with no corners or four. Other faces
    // are exported as the pattern left them.
    face->SetSmoothable(1, 0);
    work->SetSmoothable(1, 0);
    const HRESULT smoothed = SmoothThreeTimes(work);
    if (FAILED(smoothed))
      return fail(smoothed);
    face->SetTopoOptimizable(1, 0);
  }
  // The export must come before the release, which ends the use of the work studio.
  _WorkStudio->Export(1);
  ReleaseWorkPartition();
  return ordered;
}

// Resets and bookkeeping ------------------------------------------------------------------------

HRESULT VyrEQelStAutoMapSpec::ResetMesh()
{
  _EdgesComputed = 0;
  std::free(_NbEdges);
  _NbEdges = nullptr;
  std::free(_NbEdgesAlt);
  _NbEdgesAlt = nullptr;
  std::free(_Marked);
  _Marked = nullptr;
  // The face goes first: an edge is emptied only when its sons are empty, and this face is one of
  // them.
  if (VyrIQelStPartition* face = SingleFace(this))
    face->Empty(1);
  for (VyrIQelStPartition* edge : _Edges)
  {
    if (!edge || edge->IsFrozen())
      continue;
    VyrIQelStSpec* active = edge->GetActiveSpec();
    // An edge that another specification has meshed is kept, as are frozen ones.
    if (active && !edge->IsActiveSpec(this) && active->GetState() == VyrQelStSpecMeshed)
      continue;
    if (edge->IsSonsEmpty())
      edge->Empty(0);
  }
  // This frees the side arrays too, which is why UpdateMesh tests them before it relies on the
  // ordered loop.
  return VyrQelExtIStSpec::ResetComputation();
}

// Goes from the partition down to its fathers, here the edges and then the vertices. A partition
// with an active specification stops the descent and keeps its settings.
HRESULT VyrEQelStAutoMapSpec::EnableOptimization(VyrIQelStPartition* partition)
{
  if (!partition || partition->GetActiveSpec())
    return S_OK;
  partition->SetSmoothable(1, 0);
  partition->SetTopoOptimizable(1, 0);
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(nbFathers);
  for (unsigned int f = 0; fathers && f < nbFathers; ++f)
    EnableOptimization(fathers[f]);
  return S_OK;
}

// Kind 1 records the chosen way and its area, kind 2 the outcome of the quality check. Without
// active statistics or a single face nothing is written and the answer is still S_OK.
HRESULT VyrEQelStAutoMapSpec::RecordStatistics(int kind, int qualityKO)
{
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (!GetStudio() || !stats || !stats->IsActive())
    return S_OK;
  VyrIQelStPartition* face = SingleFace(this);
  if (!face)
    return S_OK;
  double meshArea = 0.0;
  face->ComputeMeshArea(meshArea);
  // Areas are summed as whole numbers: 12.6 is recorded as 13.
  const double area = std::round(meshArea);
  VyrString method;
  GetMeshMethod(method);
  const bool mapped = method == VyrString(kMethodNames[Index(Way::Mapped)]);
  const bool mappedFree = method == VyrString(kMethodNames[Index(Way::MappedFree)]);
  const auto sum = [stats](int column, const char* attribute, double value) {
    stats->SumColumnAttrValue(kTable, column, attribute, value, "SUM", "", 1);
  };
  if (kind == 1)
  {
    // The frontal way has no column of its own, so nothing is added for it.
    if (!mapped && !mappedFree)
      return S_OK;
    // All four columns are written for a face, with zeros for the way not taken. A mapped face of
    // area 120.4 adds 1, 120, 0 and 0.
    sum(2, "MappedOccurence", mapped ? 1.0 : 0.0);
    sum(3, "MappedArea", mapped ? area : 0.0);
    sum(4, "MappedFreeOccurence", mappedFree ? 1.0 : 0.0);
    sum(5, "MappedFreeArea", mappedFree ? area : 0.0);
  }
  else if (kind == 2)
  {
    const bool named = mapped || mappedFree;
    // Only the two pattern ways contribute; for another method both sums receive 0. A failed check
    // adds 1 here and no area below, a passed one adds 0 and the area.
    sum(6, "CheckQualityKO", named ? qualityKO : 0);
    sum(7, "TotalAutoMapArea", named && !qualityKO ? area : 0.0);
  }
  return S_OK;
}
