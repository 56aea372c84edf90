// The disc specification: boundary counts that suit the disc pattern, the boundary and the face
// meshed, the variant for eight boundary edges, the protection against later smoothing and the
// fall-back to the studio's default specification.
#include "VyrEQelStDiscSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMath.h"
#include "VyrQelPatDisc.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStMoveNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStServices.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

// The second late type matters beyond registration. ComputeState reports a conflict to the user
// only when TypeName does not contain "SpecObj", so a host of type VyrQelStudioDiscSpecObj stands
// back silently. Renaming either type changes who gets the message.
VYR_DEFINE_EXTENSION(VyrEQelStDiscSpec, VyrQelExtIStSpec, "VyrQelStudioDiscSpec", "VyrQelStudioDiscSpecObj",
                     "VyrQelStudioDiscSpec_Memory");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStDiscSpec);

namespace
{
constexpr const char* kCensusName = "VyrEQelStDiscSpec";
constexpr int kPatternMultiple = 4;       // the pattern closes best on a multiple of four
constexpr int kSmallTotal = 9;            // below: corrected towards the parity rounding
constexpr double kMaxElementRatio = 1.5;  // of "MeshSize", for a corrected element
constexpr int kEightEdges = 8;            // the boundary that has a second pattern
constexpr double kDeviationMargin = 1.1;  // the second pattern must deviate at least 10 % less
constexpr int kQuadrangles = 4;
constexpr int kTriangles = 3;
constexpr int kStrictDisc = 1;  // the disc test for quadrangles; triangles take the loose one
constexpr int kLooseDisc = 0;

// Drops the message when no trace sink is installed, so callers can print without testing for one.
template <class... Args>
void Print(const char* format, Args... args)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

// The late type of the host object that a specification extends, or its own class name.
std::string TypeName(const VyrBaseUnknown* spec)
{
  // The host is asked first because the extension's own class name would not tell the two late
  // types apart. A null specification, or one without a type name, gives an empty string.
  const VyrBaseUnknown* host = spec ? spec->GetExtendedObject() : nullptr;
  const char* name = host ? host->IsA() : (spec ? spec->IsA() : nullptr);
  return name ? name : "";
}

// The kinds of edge specification next to which the disc pattern never meshes.
enum class Conflict
{
  None,
  Hole,
  Weld,
  BoundaryLayer,
};

// Tests the implementation object, not the interface pointer, and matches by class name so that
// this code needs no header of the conflicting specifications. A null specification or one without
// an implementation counts as no conflict, which lets ComputeState pass the active specification
// of an unclaimed edge directly.
Conflict ConflictOf(VyrIQelStSpec* spec)
{
  VyrBaseUnknown* implementation = spec ? spec->GetImpl() : nullptr;
  if (!implementation)
    return Conflict::None;
  if (implementation->IsAKindOf("VyrQelStudioHoleSpec") || implementation->IsAKindOf("VyrQelStudioHoleSpecObj") ||
      implementation->IsAKindOf("VyrQelStudioHoleSpec_Memory"))
    return Conflict::Hole;
  if (implementation->IsAKindOf("VyrQelExternalCurveWeldLocalSpec"))
    return Conflict::Weld;
  if (implementation->IsAKindOf("VyrQelStudioBoundaryLayerSpec"))
    return Conflict::BoundaryLayer;
  return Conflict::None;
}

// Expects a non-null specification and a kind other than None: every kind besides Hole and Weld
// gets the boundary layer wording. The error is registered on the conflicting specification, not
// on the disc, and the reference held from its creation is released afterwards.
void ReportConflict(VyrIQelStSpec* conflicting, Conflict kind)
{
  VyrUnicodeString name;
  conflicting->GetName(name);
  if (name.IsEmpty())
    name = kind == Conflict::Hole   ? "Mesh around hole specification"
           : kind == Conflict::Weld ? "Mesh curve weld specification"
                                    : "Mesh boundary layer specification";
  auto* error = new VyrQelError("MeshAroundHoleERR_0003", "VyrQelStudioError");
  error->SetInformationOnErrorType(3);
  error->SetNLSDiagnosticParams(1, name);
  error->Register(conflicting);
  error->Release();
}

// The one face among the specification's partitions, or null.
VyrIQelStPartition* OnlyFace(VyrQelExtIStSpec& spec)
{
  VyrQelStListOfPartitions partitions(10);
  // No partition, several partitions, a null entry and a partition that is not two-dimensional all
  // end in the same null, so callers cannot tell these cases apart.
  if (FAILED(spec.GetPartitions(partitions)) || partitions.GetNumberOf() != 1 || !partitions[0] ||
      partitions[0]->GetDimension() != 2)
    return nullptr;
  return partitions[0];
}

// A flag that is absent, or that holds more than one value, reads as 0. This is why LoadAttributes
// deletes a flag before copying it: a leftover value would be read here as a choice.
int ReadFlag(VyrQelExtIStSpec& spec, const char* name)
{
  int count = 0;
  int value = 0;
  if (SUCCEEDED(spec.GetNumberOfValues(VyrUnicodeString(name), count)) && count == 1)
    spec.GetLocalSpecification(VyrUnicodeString(name), 1, &value);
  return value;
}

// The counts of the boundary edges and what the corrections may change: the steps of the count
// choice, over the edges' lengths and whether each count is fixed.
class BoundaryCounts
{
public:
  // Keeps references to the three vectors, so they must outlive this object and have the same
  // size. Choose writes its result straight into the caller's counts.
  BoundaryCounts(std::vector<int>& counts, const std::vector<double>& lengths, const std::vector<bool>& fixed,
                 double meshSize, double minSize, double maxSize)
      : _Counts(counts), _Lengths(lengths), _Fixed(fixed), _MeshSize(meshSize), _MinSize(minSize),
        _MaxSize(maxSize)
  {
  }

  // Tries to bring the total to a multiple of four, and otherwise settles for an even total.
  // Counts of 3, 3 and 4 give 10, so the correction is 4 - 10 % 4 = 2, aiming at 12. If just one
  // step fits, the sum is 11; the original 10 was already even, so the counts stay untouched.
  void Choose()
  {
    const int total = Total();
    if (total % kPatternMultiple == 0)
      return;
    int correction = 0;
    int attempts = 0;
    if (total < kSmallTotal)
    {
      // A small total gets a single attempt: if the corrected sum is still odd, the loop ends and
      // the counts remain as they were.
      correction = TowardsParity(total);
      attempts = 1;
    }
    else
    {
      correction = kPatternMultiple - total % kPatternMultiple;
      attempts = 2;
    }
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
      // Attempt may place fewer steps than asked, or none, so the resulting sum is recomputed here
      // instead of being taken as total + correction. The proposal stays apart from _Counts until
      // it passes the parity test.
      const std::vector<int> given = Attempt(correction);
      int corrected = 0;
      for (std::size_t i = 0; i < _Counts.size(); ++i)
        corrected += _Counts[i] + given[i];
      if (corrected % 2 == 0)
      {
        for (std::size_t i = 0; i < _Counts.size(); ++i)
          _Counts[i] += given[i];
        return;
      }
      // An even total is better kept than replaced by an odd one. Only an odd total goes on to the
      // second attempt, for example 9, where 3 steps were wanted and 2 fitted, giving 11.
      if (total % 2 == 0)
        return;
      correction = TowardsParity(total);
    }
  }

private:
  int Total() const
  {
    int total = 0;
    for (int count : _Counts)
      total += count;
    return total;
  }

  double TotalLength() const
  {
    double length = 0.0;
    for (double each : _Lengths)
      length += each;
    return length;
  }

  // Returns a signed difference, not a count. The target is never below 4, so a total of 3 gives
  // at least +1, while a total of 6 with a rounded target of 4 gives -2 and makes Attempt remove
  // elements.
  int TowardsParity(int total) const
  {
    return std::max(kPatternMultiple, VyrQelMath::Parity(total, TotalLength(), _MeshSize, 1)) - total;
  }

  // |d| steps of one element, each to the free edge whose element stays closest to the mesh size.
  std::vector<int> Attempt(int correction) const
  {
    // With a mesh size of 10, lengths 20 and 33 and counts 2 and 3, one added step compares 20/3 =
    // 6.67 with 33/4 = 8.25 and goes to the second edge. A further step compares 6.67 with 33/5 =
    // 6.6 and goes to the first, provided the minimum size allows it.
    std::vector<int> given(_Counts.size(), 0);
    const int step = correction > 0 ? 1 : -1;
    for (int k = 0; k < std::abs(correction); ++k)
    {
      int best = -1;
      double bestGap = std::numeric_limits<double>::max();
      for (std::size_t i = 0; i < _Counts.size(); ++i)
      {
        // Fixed edges are already meshed or have their count set by another specification, so
        // their counts must come through unchanged.
        if (_Fixed[i])
          continue;
        const int candidate = _Counts[i] + given[i] + step;
        // A count below one would divide by zero and leave an edge without element.
        if (candidate < 1)
          continue;
        const double size = _Lengths[i] / candidate;
        // Both size bounds apply, and the ratio caps the element size even where the maximum size
        // is larger. With a mesh size of 10, no corrected element may exceed 15.
        if (size < _MinSize || size > _MaxSize || size > kMaxElementRatio * _MeshSize)
          continue;
        const double gap = std::fabs(size - _MeshSize);
        // The strict comparison gives a tie to the edge with the lower index, which keeps the
        // choice repeatable.
        if (gap < bestGap)
        {
          bestGap = gap;
          best = static_cast<int>(i);
        }
      }
      // When no edge can take the step it is dropped silently; Choose notices this through the
      // sum.
      if (best >= 0)
        given[static_cast<std::size_t>(best)] += step;
    }
    return given;
  }

  std::vector<int>& _Counts;
  const std::vector<double>& _Lengths;
  const std::vector<bool>& _Fixed;
  double _MeshSize;
  double _MinSize;
  double _MaxSize;
};
}  // namespace

VyrEQelStDiscSpec::VyrEQelStDiscSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
  SetMeshMethod(VyrString(kName));
}

// The counts come from malloc in ComputeBoundaryNbEdges, so they must be released with free and
// not delete.
VyrEQelStDiscSpec::~VyrEQelStDiscSpec()
{
  _Computed = 0;
  std::free(_BoundaryNbEdges);
  _BoundaryNbEdges = nullptr;
  _BoundaryEdges.Reset();
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
}

HRESULT VyrEQelStDiscSpec::LoadAttributes(VyrIQelLocalSpecification* localSpecification)
{
  if (!localSpecification)
    return E_INVALIDARG;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  double meshSize = 0.0;
  // The negated comparison also rejects a NaN, which "meshSize <= 0.0" would let through. The
  // studio's mesh size then takes its place.
  if (FAILED(localSpecification->GetAttribute("MeshSize", meshSize)) || !(meshSize > 0.0))
    meshSize = studio->GetMeshSize();
  VYR_TRY(SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &meshSize));
  for (const char* name : {"MinSize", "MaxSize"})
  {
    // A bound of 0 is stored as it is and means "not given"; ReadSizes replaces it by a default
    // proportional to the mesh size.
    double bound = 0.0;
    localSpecification->GetAttribute(name, bound);
    VYR_TRY(SetLocalSpecification(VyrUnicodeString(name), 1, &bound));
  }
  for (const char* name : {"Allow4Elem8PtPattern", "MinimizeNbElements", "CheckMeshQuality"})
  {
    // Deleting first keeps absent distinct from 0. That matters most for "CheckMeshQuality", whose
    // absence means that the check runs, whereas the other two flags read as 0 when absent.
    DeleteAttribute(VyrUnicodeString(name));
    int value = 0;
    if (SUCCEEDED(localSpecification->GetAttribute(name, value)))
      VYR_TRY(SetLocalSpecification(VyrUnicodeString(name), 1, &value));
  }
  return S_OK;
}

// Zero bounds are replaced only in the output, not in the stored attributes, so the defaults
// follow a later change of the mesh size. A positive mesh size is not enforced here; ComputeState
// tests it itself.
HRESULT VyrEQelStDiscSpec::ReadSizes(double& meshSize, double& minSize, double& maxSize)
{
  VYR_TRY(GetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &meshSize));
  minSize = 0.0;
  maxSize = 0.0;
  VYR_TRY(GetLocalSpecification(VyrUnicodeString("MinSize"), 1, &minSize));
  VYR_TRY(GetLocalSpecification(VyrUnicodeString("MaxSize"), 1, &maxSize));
  if (minSize == 0.0)
    minSize = meshSize * kDefaultMinSizeRatio;
  if (maxSize == 0.0)
    maxSize = meshSize * kDefaultMaxSizeRatio;
  return S_OK;
}

HRESULT VyrEQelStDiscSpec::ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition)
{
  if (!partition)
    return E_INVALIDARG;
  // The condition is cleared before the dimension test, so a refused partition does not leave the
  // caller with an earlier condition.
  condition.Remove();
  if (partition->GetDimension() != 2)
    return VYR_FAIL("a disc specification sets conditions on its face only");
  condition.Kind = VyrQelStConditionExclusive;
  return S_OK;
}

// Must drop the flag together with the array, since ComputeBoundaryNbEdges returns at once while
// _Computed is set. The edge list stays until the next computation refills it.
HRESULT VyrEQelStDiscSpec::ResetComputation()
{
  _Computed = 0;
  std::free(_BoundaryNbEdges);
  _BoundaryNbEdges = nullptr;
  return VyrQelExtIStSpec::ResetComputation();
}

HRESULT VyrEQelStDiscSpec::CheckMeshQuality(VyrQelStQualityFilter* filter, bool& good, int mode)
{
  int count = 0;
  // The check is on by default, and only an explicit 0 turns it off. In that case the method
  // succeeds and leaves "good" as the caller set it.
  int check = 1;
  if (SUCCEEDED(GetNumberOfValues(VyrUnicodeString("CheckMeshQuality"), count)) && count > 0)
    GetLocalSpecification(VyrUnicodeString("CheckMeshQuality"), 1, &check);
  if (check == 0)
    return S_OK;
  return VyrQelExtIStSpec::CheckMeshQuality(filter, good, mode);
}

HRESULT VyrEQelStDiscSpec::ComputeState(VyrQelStSpecState& state)
{
  // Each refusal below returns S_OK with this state still in place, so callers must read the state
  // and not the return code to learn whether the disc can mesh the face.
  state = VyrQelStSpecInvalid;
  VyrIQelStudio* studio = GetStudio();
  VyrIQelStPartition* face = studio ? OnlyFace(*this) : nullptr;
  if (!face)
    return S_OK;
  const bool triangles = studio->IsSimplexOnly() != 0;
  if (!face->IsADisc(triangles ? kLooseDisc : kStrictDisc))
    return S_OK;
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = face->GetFathers(nbFathers);
  if (nbFathers == 0 || !fathers)
    return S_OK;
  for (unsigned int i = 0; i < nbFathers; ++i)
  {
    // The conflict is looked for on the boundary, in the specification active on each of the
    // face's fathers. The first one found decides, so at most one conflict is reported per call.
    VyrIQelStSpec* active = fathers[i] ? fathers[i]->GetActiveSpec() : nullptr;
    const Conflict kind = ConflictOf(active);
    if (kind == Conflict::None)
      continue;
    // Only a user's own specification is told; a rule's stands back in silence.
    if (TypeName(this).find("SpecObj") == std::string::npos)
      ReportConflict(active, kind);
    return S_OK;
  }
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  if (FAILED(ReadSizes(meshSize, minSize, maxSize)) || meshSize <= 0.0)
    return S_OK;
  // Relies on the order of the mesh states: whatever ranks above VyrQelStMeshInvalid is reported
  // as meshed.
  state = face->GetMeshState() > VyrQelStMeshInvalid ? VyrQelStSpecMeshed : VyrQelStSpecValid;
  return S_OK;
}

// Fills _BoundaryEdges and _BoundaryNbEdges as parallel arrays, where entry i of one belongs to
// entry i of the other. The result is cached until ResetComputation; _Computed is set only on
// success, so a failed run is repeated at the next call.
HRESULT VyrEQelStDiscSpec::ComputeBoundaryNbEdges()
{
  if (_Computed)
    return S_OK;
  _BoundaryEdges.Reset();
  std::free(_BoundaryNbEdges);
  _BoundaryNbEdges = nullptr;

  VyrIQelStPartition* face = OnlyFace(*this);
  if (!face)
    return VYR_FAIL("a disc specification holds exactly one face");
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  if (FAILED(ReadSizes(meshSize, minSize, maxSize)))
    return VYR_FAIL("the disc's sizes cannot be read");
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = face->GetFathers(nbFathers);
  if (nbFathers == 0 || !fathers)
    return VYR_FAIL("the disc face has no boundary");
  // Null fathers and fathers that are not edges are skipped, so the list can be shorter than
  // nbFathers. The later loops therefore run over the list's own count.
  for (unsigned int i = 0; i < nbFathers; ++i)
    if (fathers[i] && fathers[i]->GetDimension() == 1)
      _BoundaryEdges.Add(fathers[i]);
  const int n = _BoundaryEdges.GetNumberOf();
  if (n == 0)
  {
    // Without edges the array stays null. That still counts as computed, because MeshBoundary's
    // loop then never reads it.
    _Computed = 1;
    return S_OK;
  }

  std::vector<int> counts(static_cast<std::size_t>(n), 1);
  std::vector<double> lengths(static_cast<std::size_t>(n), 0.0);
  std::vector<bool> fixed(static_cast<std::size_t>(n), false);
  for (int i = 0; i < n; ++i)
  {
    const auto k = static_cast<std::size_t>(i);
    VyrIQelStPartition* edge = _BoundaryEdges[i];
    int minEdges = 0;
    // Gives the edge's length and a first count from the mesh size. The length is needed for fixed
    // edges too, since it enters the total length behind the parity rounding.
    VYR_TRY(VyrQelStMesher1D::GetNbEdges(edge, meshSize, lengths[k], counts[k], minEdges, 0.0, 0));
    VyrIQelStSpec* active = edge->GetActiveSpec();
    // An existing mesh takes precedence over any specification: its real count is used and cannot
    // be corrected.
    if (edge->GetMeshState() == VyrQelStMeshMeshed && edge->GetNumberOf(1) > 0)
    {
      counts[k] = edge->GetNumberOf(1);
      fixed[k] = true;
    }
    else if (active && !edge->IsActiveSpec(this))
    {
      // Another specification's count is binding when its condition is exclusive or when this
      // specification's impact mode is 0. Otherwise, or if the condition cannot be computed, the
      // estimate stays and remains open to correction.
      VyrQelStSpecCondition condition;
      if (SUCCEEDED(active->ComputeMeshCondition(edge, condition)) &&
          (condition.Kind == VyrQelStConditionExclusive || GetImpactMode() == 0))
      {
        counts[k] = condition.NbElements;
        fixed[k] = true;
      }
    }
  }
  BoundaryCounts(counts, lengths, fixed, meshSize, minSize, maxSize).Choose();

  _BoundaryNbEdges = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * static_cast<std::size_t>(n)));
  for (int i = 0; i < n; ++i)
    _BoundaryNbEdges[i] = counts[static_cast<std::size_t>(i)];
  _Computed = 1;
  return S_OK;
}

// Meshes the edges still open and returns in "total" the number of elements on the boundary. The
// edges must be finished before MeshDisc runs, as the pattern builds on their nodes.
HRESULT VyrEQelStDiscSpec::MeshBoundary(VyrIQelStPartition* face, int& total)
{
  total = 0;
  if (!face)
    return E_INVALIDARG;
  VyrIQelStudio* studio = face->GetStudio();
  VyrQelStSpecsManager* manager = studio ? studio->GetSpecManager() : nullptr;
  if (!manager)
    return VYR_FAIL("the disc face's studio has no specs manager");
  VYR_TRY(ComputeBoundaryNbEdges());
  const char* name = IsA();
  for (int i = 0; i < _BoundaryEdges.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* edge = _BoundaryEdges[i];
    if (!edge)
      return VYR_FAIL("a boundary edge of the disc is missing");
    if (edge->GetMeshState() != VyrQelStMeshMeshed)
    {
      // The edge's own specification runs before the edge is meshed with the planned count.
      if (VyrIQelStSpec* active = edge->GetActiveSpec())
        manager->ExecuteSpec(active);
      if (FAILED(VyrQelStServices::Mesh1D(edge, _BoundaryNbEdges[i])))
      {
        Print("%s MeshBoundary Failed Partition: %d NbEdges :%d Spec: %d \n", name, edge->GetTag(),
              edge->GetNumberOf(1), _BoundaryNbEdges[i]);
        return VYR_FAIL("a boundary edge of the disc could not be meshed");
      }
    }
    // Adds the count the edge really has, which may differ from the planned one when another
    // specification meshed it.
    total += edge->GetNumberOf(1);
  }
  // S_FALSE passes SUCCEEDED, so UpdateMesh still goes on to MeshDisc with an odd total, where the
  // default specification takes over if the pattern leaves the face unmeshed.
  if (total % 2 != 0)
  {
    Print("%s MeshBoundary Failed Partition: %d NbEdges :%d \n", name, face->GetTag(), total);
    return S_FALSE;
  }
  return S_OK;
}

namespace
{
struct Analysis
{
  int bad = 0;
  double deviation = 0.0;
};

// Reads the mesh the face holds at this moment, so a pattern must be analysed before Empty removes
// it. Only the number of bad elements and the deviation are kept for the comparison.
Analysis Analyze(VyrIQelStPartition* face)
{
  int trias = 0;
  int quads = 0;
  double worst = 0.0;
  double average = 0.0;
  double regularity = 0.0;
  Analysis analysis;
  VyrQelStAnalyzeMesh::AnalyzeMesh(face, trias, quads, analysis.bad, worst, average, regularity,
                                   analysis.deviation);
  return analysis;
}

void SetProtection(VyrIQelStPartition* face, int on)
{
  face->SetTopoOptimizable(on, 1);
  face->SetSmoothable(on, 1);
}
}  // namespace

HRESULT VyrEQelStDiscSpec::MeshDisc(VyrIQelStPartition* face, int total)
{
  VyrIQelStudio* studio = GetStudio();
  auto* surface = face ? dynamic_cast<VyrQelExtIStPartition2D*>(face) : nullptr;
  if (!studio || !surface || face->GetDimension() != 2)
    return VYR_FAIL("the disc pattern meshes a face partition of a studio");
  // Cleared first so that OptimizeMesh does not act on a decision left from an earlier mesh.
  _Optimize = 0;
  studio->ActivateSupport(face);

  const int allowEightPoints = ReadFlag(*this, "Allow4Elem8PtPattern");
  const int minimize = ReadFlag(*this, "MinimizeNbElements");
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  if (FAILED(ReadSizes(meshSize, minSize, maxSize)))
    return VYR_FAIL("the disc's sizes cannot be read");

  const int kind = studio->IsSimplexOnly() ? kTriangles : kQuadrangles;
  VyrQelPatDisc pattern;
  pattern.Mesh(surface, kind, minimize);

  if (face->GetMeshState() == VyrQelStMeshMeshed)
  {
    // Eight boundary edges have a second pattern with fewer elements: keep it only when it is
    // better on both counts.
    if (total == kEightEdges && allowEightPoints && !minimize)
    {
      // The first pattern is not saved, so rejecting the second means emptying the face and
      // meshing again with 0. With a first deviation of 30, a second of 27 passes (29.7) and one
      // of 28 fails (30.8); the second must also have strictly fewer bad elements.
      const Analysis first = Analyze(face);
      face->Empty(0);
      pattern.Mesh(surface, kind, 1);
      const Analysis second = Analyze(face);
      const bool keep = face->GetMeshState() == VyrQelStMeshMeshed && first.bad > second.bad &&
                        second.deviation * kDeviationMargin <= first.deviation;
      if (!keep)
      {
        face->Empty(0);
        pattern.Mesh(surface, kind, 0);
      }
    }
    face->ResetAttributes();
    // The order matters, because the attributes are reset first and the flags set afterwards. The
    // face is then made smoothable and closed again below, except for quadrangles with the switch
    // on, which stay smoothable and get no optimisation of their own.
    SetProtection(face, 0);
    face->SetSmoothable(1, 0);
    static const VyrSwitch noOptimization("VyrQelNoDiscOptim");
    if (!(noOptimization.IsOn() && kind == kQuadrangles))
    {
      face->SetSmoothable(0, 0);
      if (kind == kQuadrangles)
        _Optimize = 1;
    }
  }

  // Reached when the pattern could not mesh the face. If its first call already failed, _Optimize
  // is still 0 and OptimizeMesh leaves the default specification's mesh alone.
  if (face->GetMeshState() != VyrQelStMeshMeshed)
  {
    VyrQelStSpecsManager* manager = studio->GetSpecManager();
    VyrIQelStSpec* fallBack = manager ? manager->GetDefaultSpec() : nullptr;
    if (!fallBack)
      return VYR_FAIL("the disc pattern failed and the studio has no default specification");
    VYR_TRY(fallBack->UpdateMesh(face));
  }
  return S_OK;
}

// Runs the whole sequence: sizes, the one face, MeshBoundary, then MeshDisc with the total it
// returned. The partition argument must be null, since the face comes from the specification
// itself. A face already meshed gives S_FALSE without a new time stamp.
HRESULT VyrEQelStDiscSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  if (FAILED(ReadSizes(meshSize, minSize, maxSize)) || !GetStudio())
    return VYR_FAIL("a disc specification needs its sizes and a studio");
  if (partition)
    return VYR_FAIL("a disc specification meshes only its own face");
  VyrIQelStPartition* face = OnlyFace(*this);
  if (!face)
    return VYR_FAIL("a disc specification holds exactly one face");
  if (face->GetMeshState() == VyrQelStMeshMeshed)
    return S_FALSE;

  // The time stamp moves on also after a failure, which is what the update returns then.
  int total = 0;
  HRESULT result = MeshBoundary(face, total);
  if (SUCCEEDED(result))
    result = MeshDisc(face, total);
  // A volatile specification is optimised at once, and the outcome of that step does not affect
  // the returned result.
  if (SUCCEEDED(result) && IsVolatile())
    OptimizeMesh(0);
  const HRESULT stamped = UpdateTimeStamp();
  return FAILED(result) ? result : stamped;
}

// Acts only after MeshDisc has set _Optimize, that is, for quadrangle meshes. Mode 0 improves the
// face around its remaining triangles, mode 3 smooths the nodes of the boundary edges, and other
// modes do nothing.
HRESULT VyrEQelStDiscSpec::OptimizeMesh(int mode)
{
  if (!_Optimize)
    return S_OK;
  VyrIQelStudio* studio = GetStudio();
  if (mode == 0)
  {
    VyrIQelStPartition* face = OnlyFace(*this);
    if (!face || !studio)
      return VYR_FAIL("the disc optimisation needs the specification's one face");
    // MeshDisc left the face closed to smoothing, so it is opened for the moves below and closed
    // again at the end; an early return added in between would leave it open.
    face->SetSmoothable(1, 0);
    VyrQelStMoveNode::Mode update;
    update._Passes = 3;
    update._Freeze = 0;
    update._SmoothingLayers = 5;
    update._SwapLayers = 0;
    update._MergeLayers = 0;
    std::vector<VyrQelStObject*> nodes;
    for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
    {
      VyrQelStListOfObjects corners(4);
      element->GetComposition(corners);
      // Only triangles contribute nodes. A node shared by two triangles is listed twice and is
      // therefore handled twice.
      if (corners.GetNumberOf() != kTriangles)
        continue;
      for (int k = 0; k < corners.GetNumberOf(); ++k)
        nodes.push_back(corners[k]);
    }
    // The moves change the elements, so the triangles' nodes are gathered before any moves.
    for (VyrQelStObject* node : nodes)
      if (node && !node->IsFrozen())
        VyrQelStMoveNode::UpdateMesh(studio, node, update);
    int attempted = 0;
    int executed = 0;
    VyrQelStSmooth::Smooth(face, attempted, executed, 1, VyrQelStSmooth::SmoothMode::SmartLaplacian, 1, nullptr,
                           VyrQelStSmooth::SupportMode::NoSupport);
    face->SetSmoothable(0, 0);
    return S_OK;
  }
  if (mode == 3)
  {
    // Uses the edges gathered by ComputeBoundaryNbEdges. Each one is opened just for its own
    // smoothing and closed again, so the others stay protected meanwhile.
    for (int i = 0; i < _BoundaryEdges.GetNumberOf(); ++i)
    {
      VyrIQelStPartition* edge = _BoundaryEdges[i];
      if (!edge)
        continue;
      edge->SetSmoothable(1, 0);
      VyrQelStListOfObjects nodes(10);
      edge->GetComposition(VyrQelStTypeNode, nodes);
      VyrQelStSmooth::SmoothNodes(studio, nodes);
      edge->SetSmoothable(0, 0);
    }
  }
  return S_OK;
}
