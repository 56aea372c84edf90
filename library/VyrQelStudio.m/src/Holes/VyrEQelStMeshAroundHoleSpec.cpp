// The hole spec: its distribution, the circularity test of the hole, the search of a count whose
// edges are not too short, the simulation, its state and the meshing of the hole edge.
#include "VyrEQelStMeshAroundHoleSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecTools.h"
#include "VyrQelStSpecValues.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

VYR_DEFINE_EXTENSION(VyrEQelStMeshAroundHoleSpec, VyrQelExtIStSpec, "VyrQelStudioHoleSpec",
                     "VyrQelStudioHoleSpecObj", "VyrQelStudioHoleSpec_Memory");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStMeshAroundHoleSpec);

namespace
{
using VyrQelStSpecTools::DisplayName;
using VyrQelStSpecTools::InnerAbscissas;
using VyrQelStSpecTools::RegisterError;
using VyrQelStSpecTools::TakeComputedPoints;
using Values = VyrQelStSpecValues;

constexpr double kPi = 3.14159265358979323846;
// Serves as the zero threshold for lengths and diameters that are divided by.
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr int kMinHoleEdges = 3;           // a hole edge is meshed with at least three edges
constexpr int kMinNonCircularEdges = 6;    // a hole that is not round keeps at least six
constexpr int kCheckMinEdges = 4;          // lower bound of the counts that the 1D check tries
constexpr int kCheckTries = 4;
constexpr double kMaxTurn = 120.0;         // degrees between consecutive edges of the hole
constexpr double kContourTolerance = 0.0001;
constexpr double kMaxAngleDeviation = 10.0;  // degrees, root mean square of the turn changes
constexpr int kMaxRows = 3;
constexpr double kToleranceFactor = 5.0;     // of the studio's geometric tolerance

// The ratio of the perimeter of a square to that of its circumscribed circle: a contour whose
// perimeter and diameter are further apart than that is not round.
const double kRoundRatio = 2.0 * std::sqrt(2.0) / kPi;

// The switch object is built once, at the first call. The default 0.0 means no extra layer, since
// LoadAttributes adds one only for a positive value.
double ExtraLayer()
{
  static const VyrSwitch extra("VyrQelStudioHoleExtraLayer");
  return extra.DoubleValue(0.0);
}

// An edge is closed when it has fewer than two bounding vertices or the same vertex at both ends.
bool IsClosedEdge(VyrIQelStPartition* edge)
{
  unsigned int n = 0;
  VyrIQelStPartition** fathers = edge->GetFathers(n);
  return n < 2 || !fathers || fathers[0] == fathers[1];
}

// The tags by which the feature recognition knows the edges: those of their support partitions.
VyrRawCollint SupportTags(VyrIQelStudio* studio, const VyrQelStListOfPartitions& edges)
{
  // An edge without a support, or a call without a studio, falls back on the edge's own tag. Null
  // edges add no tag, so the result can be shorter than the list.
  VyrRawCollint tags;
  for (VyrIQelStPartition* edge : edges)
  {
    if (!edge)
      continue;
    VyrIQelStPartition* support = studio ? studio->GetSupport(edge) : nullptr;
    tags.Append(static_cast<int>((support ? support : edge)->GetTag()));
  }
  return tags;
}

// Edges of the mesher's computed distribution, or -1 before it was computed.
int ComputedEdges(const VyrQelStMesher1D& mesher)
{
  // Computed points separate the edges: 7 points give 8 edges.
  return mesher.GetState() >= VyrQelStMesher1D::Computed ? mesher.GetNbComputedPoints() + 1 : -1;
}

// The edges of the mesher's distribution: their number, lengths and turns.
struct Trial
{
  int edges = 0;
  std::vector<double> lengths;
  std::vector<double> angles;
};

// Computes a distribution on the edge without executing it, so the partition's mesh is not
// replaced. Lengths or turns the mesher cannot give stay empty, and the checks on them then find
// nothing to refuse.
HRESULT MeshOnce(VyrIQelStPartition* edge, const VyrQelStIsoDistribution& distribution, Trial& trial)
{
  VyrQelStMesher1D mesher;
  VYR_TRY(mesher.SetSupport(edge));
  VYR_TRY(mesher.Compute(distribution));
  int n = 0;
  double* values = nullptr;
  if (SUCCEEDED(mesher.GetEdgesLength(n, values)) && values)
    trial.lengths.assign(values, values + n);
  // The arrays are handed over by the mesher and must be deleted here, after the copy. The pointer
  // is cleared before its second use, so a failing GetEdgesAngle cannot lead to a second delete of
  // the first array.
  delete[] values;
  values = nullptr;
  if (SUCCEEDED(mesher.GetEdgesAngle(n, values)) && values)
    trial.angles.assign(values, values + n);
  delete[] values;
  trial.edges = ComputedEdges(mesher);
  return S_OK;
}

// Rounds up only: 7 becomes 8, while 8 and 0 stay as they are.
void MakeEven(int& count)
{
  if (count % 2 != 0)
    ++count;
}

// A distribution that meshes the hole by its size may give it an odd count. Where parity is asked
// that count is made even as the washer's is: the even count beside it whose edges come closer to
// the mesh size, at least the distribution's minimum. A distribution by count is left as it is.
HRESULT KeepEvenAtItsSize(VyrIQelStPartition* edge, double length, double meshSize,
                          VyrQelStIsoDistribution& distribution)
{
  // A positive Size means that the distribution meshes by size, and 0.0 that it meshes by count.
  if (!edge || distribution.Size <= 0.0)
    return S_OK;
  Trial mesh;
  VYR_TRY(MeshOnce(edge, distribution, mesh));
  // The test for a positive count keeps out the -1 of a distribution that was not computed, which
  // is odd as well.
  if (mesh.edges > 0 && mesh.edges % 2 != 0)
  {
    // Clearing Size switches the distribution to meshing by count; otherwise the even number would
    // not take effect.
    distribution.Size = 0.0;
    distribution.NbEdges =
        std::max(VyrQelMath::Parity(mesh.edges, length, meshSize, 1), distribution.MinNbEdges);
  }
  return S_OK;
}
}  // namespace

VyrEQelStMeshAroundHoleSpec::VyrEQelStMeshAroundHoleSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStMeshAroundHoleSpec");
}

VyrEQelStMeshAroundHoleSpec::~VyrEQelStMeshAroundHoleSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStMeshAroundHoleSpec");
  FreeComputation();
}

// Drops the counts and abscissas but leaves _edges. A null _nodeCounts is the sign that nothing is
// simulated, on which Simulate, ComputeAbscissa and UpdateMesh rely.
void VyrEQelStMeshAroundHoleSpec::FreeComputation()
{
  delete[] _nodeCounts;
  _nodeCounts = nullptr;
  _abscissas.clear();
}

// The position found here also indexes _nodeCounts and _abscissas, which Simulate fills in the
// order of _edges.
int VyrEQelStMeshAroundHoleSpec::FindEdge(const VyrIQelStPartition* partition) const
{
  for (int i = 0; i < _edges.GetNumberOf(); ++i)
    if (_edges[i] == partition)
      return i;
  return -1;
}

// Either the spec or its studio can ask for even counts; without a studio only the spec's own
// setting remains.
bool VyrEQelStMeshAroundHoleSpec::ParityRequired()
{
  return Values::Count(this, "ForceParity") == 1 || (_Studio && _Studio->GetParityMode() > 0);
}

// Finds the single edge of the hole and the face in which it is a hole. When no such face exists
// the call fails with edge already set, so the outputs are to be used only on success.
HRESULT VyrEQelStMeshAroundHoleSpec::GetSupport(VyrIQelStPartition*& edge, VyrIQelStPartition*& face)
{
  edge = nullptr;
  face = nullptr;
  VyrQelStListOfPartitions partitions(10);
  if (FAILED(GetPartitions(partitions)))
    return VYR_FAIL("the hole spec's partitions cannot be read");
  partitions.FilterDimension(1);
  if (partitions.GetNumberOf() != 1 || !partitions[0])
    return VYR_FAIL("the hole spec has not exactly one edge");
  edge = partitions[0];
  unsigned int n = 0;
  VyrIQelStPartition** sons = edge->GetSons(n);
  for (unsigned int i = 0; i < n && sons; ++i)
    if (sons[i] && VyrQelExtIStPartition1D::IsHoleDomain(edge, sons[i]))
    {
      face = sons[i];
      // The first matching face is taken, even if the edge is a hole in a second one.
      break;
    }
  return face ? S_OK : E_FAIL;
}

// Distribution ----------------------------------------------------------------------------------

HRESULT VyrEQelStMeshAroundHoleSpec::GetSpec(VyrIQelStSpec* spec, VyrQelStIsoDistribution& distribution)
{
  // Reads the values of the spec and corrects the size for the first row around the hole. Without
  // a first partition of dimension 1 the values are returned uncorrected.
  distribution.Reset();
  if (!spec)
    return E_INVALIDARG;
  distribution.Size = Values::ReadDouble(spec, "SizeValue");
  distribution.NbEdges = Values::ReadInt(spec, "NbElements");
  distribution.MinNbEdges = std::max(Values::ReadInt(spec, "NbMinEdges"), kMinHoleEdges);

  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(spec->GetPartitions(partitions));
  VyrIQelStPartition* first = partitions.GetNumberOf() > 0 ? partitions[0] : nullptr;
  if (!first || first->GetDimension() != 1)
    return S_OK;
  double length = 0.0;
  VyrQelStServices::ComputeLength(first, length);
  std::vector<double> heights;
  Values::ReadDoubles(spec, "SizeLayers", heights);
  // The first row's height serves when it is positive; otherwise the row is taken to be as high as
  // the target size.
  const double height = !heights.empty() && heights[0] > 0.0 ? heights[0] : distribution.Size;
  // With as many edges on the hole as on the outer border of the first row, the geometric mean of
  // the edge lengths on the two is the target size.
  const double outer = length + 2.0 * kPi * height;
  if (outer < kEpsilon)
    return VYR_FAIL("the hole and its first row have no length");
  // For size 5, hole length 100 and height 5, outer is about 131.4 and squared is 25 * 100 /
  // 131.4, about 19.0, so the size becomes 4.36. About 23 edges then measure 4.36 on the hole and
  // 5.73 on the outer border, whose geometric mean is 5.
  const double squared = distribution.Size * distribution.Size * length / outer;
  if (squared > 0.0)
    distribution.Size = std::sqrt(squared);
  return S_OK;
}

HRESULT VyrEQelStMeshAroundHoleSpec::ComputeDistribution(VyrIQelStSpec* spec, VyrQelStMesher1D& mesher)
{
  if (!spec)
    return E_INVALIDARG;
  VyrQelStIsoDistribution distribution;
  VYR_TRY(GetSpec(spec, distribution));
  return mesher.Compute(distribution);
}

HRESULT VyrEQelStMeshAroundHoleSpec::ComputeDistribution(VyrIQelStPartition* partition, int& count,
                                                         VyrQelPointOnSupport**& points)
{
  // A distribution that cannot be computed is not reported as an error: the caller gets S_OK with
  // a count of 0 and null points.
  count = 0;
  points = nullptr;
  if (!partition)
    return E_INVALIDARG;
  VyrQelStMesher1D mesher;
  if (FAILED(mesher.SetSupport(partition)) || FAILED(ComputeDistribution(this, mesher)))
    return S_OK;
  TakeComputedPoints(mesher, count, points);
  return S_OK;
}

// Circularity -----------------------------------------------------------------------------------

HRESULT VyrEQelStMeshAroundHoleSpec::IsHoleCircular(bool& circular, double& radius)
{
  // Two tests on a trial mesh of the edge decide: the perimeter against the diameter, then the
  // evenness of the turns. The outputs are preset to true and 0.0, so circular means something
  // only when the call succeeds.
  circular = true;
  radius = 0.0;
  VyrIQelStPartition* edge = nullptr;
  VyrIQelStPartition* face = nullptr;
  if (!_Studio || FAILED(GetSupport(edge, face)))
    return VYR_FAIL("the hole has no studio or no support");

  VyrQelStMesher1D mesher;
  VYR_TRY(mesher.SetSupport(edge));
  VYR_TRY(ComputeDistribution(this, mesher));
  int n = 0;
  VyrQelPointOnSupport** points = nullptr;
  VYR_TRY(mesher.GetComputedPoints(n, points));
  if (n < 2 || !points)
  {
    delete[] points;
    return VYR_FAIL("the hole's edge mesh has fewer than two points");
  }
  // The face around the hole is made the active support before the points are projected, with a
  // tolerance of five times the studio's geometric tolerance.
  _Studio->ActivateSupport(face);
  const double tolerance = kToleranceFactor * _Studio->GetGeometricTolerance();
  std::vector<double> xyz;
  for (int i = 0; i + 1 < n; ++i)
  {
    if (!points[i])
      continue;
    if (!points[i]->IsProjectedOnSupport())
      points[i]->ProjectOnGeometry(tolerance, nullptr);
    const double* at = points[i]->GetCoordinates();
    xyz.insert(xyz.end(), at, at + 3);
  }
  delete[] points;

  double diameter = 0.0;
  VYR_TRY(VyrQelMath::ContourDiameter(static_cast<int>(xyz.size() / 3), xyz.data(), diameter, kContourTolerance));
  if (diameter < kEpsilon)
    return VYR_FAIL("the hole's contour has no diameter");
  radius = diameter / 2.0;
  double length = 0.0;
  VyrQelStServices::ComputeLength(edge, length);
  if (length < kEpsilon)
    return VYR_FAIL("the hole's edge has no length");
  // The ratio is brought to at most 1, so a perimeter too long and one too short are treated
  // alike. A diameter of 10 with a length of 25 gives 1.257, inverted to 0.796; this is below the
  // limit of about 0.900, so the hole is not circular.
  double ratio = kPi * diameter / length;
  if (ratio >= 1.0)
    ratio = 1.0 / ratio;
  if (ratio < kRoundRatio)
  {
    circular = false;
    return S_OK;
  }

  int count = 0;
  double* angles = nullptr;
  if (FAILED(mesher.GetEdgesAngle(count, angles)) || !angles || count < 1)
  {
    delete[] angles;
    return VYR_FAIL("the hole's edge mesh gives no angles");
  }
  // The sum starts with the change from the last turn to the first, because the contour is closed.
  // Equal turns give 0, whereas turns of 30, 50, 30, 50 change by 20 each time, a root mean square
  // of 20, and the hole is not circular.
  double sum = (angles[count - 1] - angles[0]) * (angles[count - 1] - angles[0]);
  for (int i = 1; i < count; ++i)
    sum += (angles[i] - angles[i - 1]) * (angles[i] - angles[i - 1]);
  delete[] angles;
  if (std::sqrt(sum / count) > kMaxAngleDeviation)
    circular = false;
  return S_OK;
}

// The 1D check --------------------------------------------------------------------------------------

HRESULT VyrEQelStMeshAroundHoleSpec::Check1DMesh(VyrQelStIsoDistribution& distribution, int minEdges, bool parity)
{
  // Lowers the edge count one by one until no edge is shorter than the studio's minimum size. On
  // return the distribution meshes by count if at least one try was accepted; if the first was
  // refused, it stays as given unless parity changes it.
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(GetPartitions(partitions));
  VyrIQelStPartition* edge = partitions.GetNumberOf() > 0 ? partitions[0] : nullptr;
  if (!edge)
    return E_FAIL;
  if (parity)
    MakeEven(distribution.NbEdges);
  // Without a studio the minimum is 0.0, so no edge counts as too short.
  const double minSize = _Studio ? _Studio->GetMinMeshSize(1) : 0.0;

  VyrQelStIsoDistribution trial = distribution;
  int kept = 0;  // the number of edges that `distribution` gives
  // With a minimum size of 2, minEdges 6 and a hole of length 14.4 with equal edges, 8 edges of
  // 1.8 are too short and 7 of 2.06 are accepted. Where parity is asked the 7 leads to one more
  // try, which ends on 6 edges of 2.4.
  for (int attempt = 0; attempt < kCheckTries; ++attempt)
  {
    Trial mesh;
    VYR_TRY(MeshOnce(edge, trial, mesh));
    if (attempt == 0)
      kept = mesh.edges;
    const bool sharp = std::any_of(mesh.angles.begin(), mesh.angles.end(),
                                   [](double angle) { return std::fabs(angle) > kMaxTurn; });
    // A try below the minimum or with a sharp turn keeps what the previous one gave.
    if (mesh.edges < minEdges || sharp)
      break;
    const bool tooShort = std::any_of(mesh.lengths.begin(), mesh.lengths.end(),
                                      [minSize](double length) { return length < minSize; });
    // An accepted try is recorded even when its edges are too short, so the result is the last
    // accepted count once the four tries are used up.
    distribution = {0.0, mesh.edges, kCheckMinEdges};
    kept = mesh.edges;
    if (!tooShort && !(parity && mesh.edges % 2 != 0))
      break;
    trial = {0.0, mesh.edges - 1, kCheckMinEdges};
  }
  // The tries may end on an odd count, when they run out or the next one is refused. Where parity
  // is asked an even count comes before edge lengths: the hole takes one edge more, as an odd
  // count asked of the check does.
  if (parity && kept % 2 != 0)
    distribution = {0.0, kept + 1, kCheckMinEdges};
  return S_OK;
}

// Simulation ------------------------------------------------------------------------------------

HRESULT VyrEQelStMeshAroundHoleSpec::Simulate()
{
  // Results are reused while the state is positive and counts exist. ComputeMeshCondition,
  // ComputeAbscissa and ComputeState all call this first, so the work is done once until
  // ResetComputation clears it.
  if (_State > 0 && _nodeCounts)
    return S_OK;
  FreeComputation();
  _edges.Reset();
  ResetViolatedSeed();
  if (!_Studio)
    return VYR_FAIL("the hole spec has no studio");

  VYR_TRY(GetPartitions(_edges));
  _edges.FilterDimension(1);
  const int nbEdges = _edges.GetNumberOf();
  // At least one entry is allocated, so that the pointer is not null even for a spec without edges
  // and still marks the simulation as done.
  _nodeCounts = new (std::nothrow) int[static_cast<std::size_t>(std::max(nbEdges, 1))]();
  if (!_nodeCounts)
    return E_OUTOFMEMORY;
  _abscissas.assign(static_cast<std::size_t>(nbEdges), {});
  if (nbEdges == 0)
    return S_OK;

  const double tolerance = _Studio->GetGeometricTolerance();
  const double minSize = _Studio->GetMinMeshSize(1);
  const double meshSize = _Studio->GetMeshSize();
  const bool parity = ParityRequired();
  double firstLength = 0.0;
  // The distribution is worked out on the first edge and then applied to each edge of the hole.
  VyrQelStServices::ComputeLength(_edges[0], firstLength);

  VyrQelStIsoDistribution distribution;
  // A count given in the spec takes precedence and skips the circularity test. That test needs
  // exactly one edge, through GetSupport, so without a count a spec with more edges fails here.
  if (Values::ReadInt(this, "NbElements") >= 1)
  {
    VYR_TRY(GetSpec(this, distribution));
    if (parity)
    {
      // The minimum is made even first, so that taking the larger of the two below cannot bring
      // back an odd number: a minimum of 3 becomes 4.
      MakeEven(distribution.MinNbEdges);
      const int even = std::max(VyrQelMath::Parity(distribution.NbEdges, firstLength, meshSize, 1),
                                static_cast<int>(distribution.MinNbEdges));
      if (even != distribution.NbEdges)
      {
        distribution.NbEdges = even;
        // The edges are marked when parity overrides the count asked for; ResetViolatedSeed at the
        // start clears the marks of an earlier run.
        SetViolatedSeed(_edges);
      }
      // A size given with the count meshes the hole by that size, whatever the count.
      VYR_TRY(KeepEvenAtItsSize(_edges[0], firstLength, meshSize, distribution));
    }
  }
  else
  {
    bool planar = false;
    if (VyrIQelFeatureRecognitionServices* services = _Studio->GetFeatureRecognitionServices())
      services->IsPlanarContour(SupportTags(_Studio, _edges), kToleranceFactor * tolerance, planar);
    bool circular = false;
    double radius = 0.0;
    VYR_TRY(IsHoleCircular(circular, radius));
    VYR_TRY(GetSpec(this, distribution));
    if (!circular)
    {
      // A hole that is not round keeps the spec's own distribution as the starting point and only
      // goes through the 1D check.
      VYR_TRY(Check1DMesh(distribution, kMinNonCircularEdges, parity));
    }
    else
    {
      if (parity)
        MakeEven(distribution.MinNbEdges);
      std::vector<double> heights;
      Values::ReadDoubles(this, "SizeLayers", heights);
      // The margin of five tolerances keeps the edges clear of the studio's minimum size.
      const double smallest = minSize + kToleranceFactor * tolerance;
      int n = VyrQelMath::NbNodesForWasher(radius, static_cast<int>(heights.size()), heights.data(), meshSize,
                                           smallest);
      // With perpetuity and a size value in the spec, the count comes from that size and the
      // washer's count is dropped. A size of zero or less is replaced by the studio's mesh size.
      if (GetPerpetuity() != 0 && Values::Count(this, "SizeValue") > 0)
      {
        double size = Values::ReadDouble(this, "SizeValue");
        if (size <= 0.0)
          size = meshSize;
        n = VyrQelMath::ComputeNumberOfNode(firstLength, size);
      }
      if (parity)
        n = std::max(VyrQelMath::Parity(n, firstLength, meshSize, 1), static_cast<int>(distribution.MinNbEdges));
      else if (heights.size() < 2 && n % 2 != 0 && planar && firstLength / (n + 1) > smallest)
        ++n;
      // Only a count above the minimum replaces the size from GetSpec; otherwise the distribution
      // keeps that size together with its minimum.
      if (n > distribution.MinNbEdges)
      {
        distribution.Size = 0.0;
        distribution.NbEdges = n;
        VYR_TRY(Check1DMesh(distribution, distribution.MinNbEdges, parity));
      }
      else if (parity)
      {
        // The spec's own size meshes the hole then.
        VYR_TRY(KeepEvenAtItsSize(_edges[0], firstLength, meshSize, distribution));
      }
    }
  }

  // The mesher has the last word on the number of edges, so the counts stored are those it
  // computed and not those asked for.
  for (int i = 0; i < nbEdges; ++i)
  {
    VyrIQelStPartition* edge = _edges[i];
    if (!edge)
      return E_UNEXPECTED;
    VyrQelStMesher1D mesher;
    VYR_TRY(mesher.SetSupport(edge));
    VYR_TRY(mesher.Compute(distribution));
    const int edges = ComputedEdges(mesher);
    if (edges < kMinHoleEdges)
      return VYR_FAIL("the hole would get fewer edges than a hole needs");
    _nodeCounts[i] = edges;
    // Each edge keeps its own abscissas: the edges of a hole of two edges need not be alike.
    VYR_TRY(InnerAbscissas(mesher, _abscissas[static_cast<std::size_t>(i)]));
  }
  return S_OK;
}

// Spec operations -----------------------------------------------------------------------------------

HRESULT VyrEQelStMeshAroundHoleSpec::ComputeMeshCondition(VyrIQelStPartition* partition,
                                                          VyrQelStSpecCondition& condition)
{
  // A partition that is not an edge of the hole gets the initialized condition and S_OK, so the
  // spec imposes nothing on it.
  condition.Initialize();
  if (!partition)
    return E_INVALIDARG;
  VYR_TRY(Simulate());
  if (!_nodeCounts)
    return E_UNEXPECTED;
  // Searched only after Simulate, which fills _edges.
  const int index = FindEdge(partition);
  if (index >= 0)
  {
    condition.Kind = VyrQelStConditionExclusive;
    condition.NbElements = _nodeCounts[index];
  }
  return S_OK;
}

HRESULT VyrEQelStMeshAroundHoleSpec::ComputeAbscissa(VyrIQelStPartition* partition, int& count, double*& abscissas)
{
  // Gives the abscissas of the inner nodes, in an array allocated with new[] that the caller has
  // to delete.
  count = 0;
  abscissas = nullptr;
  if (!partition)
    return E_INVALIDARG;
  if (FAILED(Simulate()) || !_nodeCounts || _NbPartitions == 0)
    return VYR_FAIL("the hole spec is not simulated or has no partitions");
  bool known = false;
  // The partition has to be among the spec's own tags as well as among the simulated edges.
  for (std::uint32_t i = 0; i < _NbPartitions && _PartitionTags; ++i)
    known = known || _PartitionTags[i] == partition->GetTag();
  const int index = FindEdge(partition);
  if (!known || index < 0)
    return VYR_FAIL("the partition is not the hole spec's edge");
  const std::vector<double>& inner = _abscissas[static_cast<std::size_t>(index)];
  // The inner nodes are one fewer than the edges: 8 edges give 7 abscissas. The array is zeroed
  // and the copy is limited to the shorter of the two lengths, so neither array is overrun.
  count = _nodeCounts[index] - 1;
  const int n = std::min(count, static_cast<int>(inner.size()));
  if (count >= 1 && n >= 1)
  {
    abscissas = new (std::nothrow) double[static_cast<std::size_t>(count)]();
    if (!abscissas)
    {
      count = 0;
      return E_OUTOFMEMORY;
    }
    std::copy(inner.begin(), inner.begin() + n, abscissas);
  }
  return S_OK;
}

HRESULT VyrEQelStMeshAroundHoleSpec::ComputeState(VyrQelStSpecState& state)
{
  // Every path returns S_OK and the verdict is in state alone. It starts as invalid, so each early
  // return refuses the spec, and it becomes valid only after the simulation has succeeded.
  state = VyrQelStSpecInvalid;
  VyrQelStListOfPartitions edges(10);
  if (FAILED(GetPartitions(edges)))
    return S_OK;
  edges.FilterDimension(1);
  const int nbEdges = edges.GetNumberOf();
  // One or two edges are accepted, and the first must be closed.
  if (nbEdges < 1 || nbEdges > 2 || !edges[0] || !IsClosedEdge(edges[0]))
    return S_OK;
  VyrIQelStPartition* hole = edges[0];
  unsigned int nbSons = 0;
  VyrIQelStPartition** sons = hole->GetSons(nbSons);
  int faces = 0;
  for (unsigned int i = 0; i < nbSons && sons; ++i)
    if (sons[i] && sons[i]->GetDimension() == 2)
      ++faces;
  if (faces < 1 || faces > 2)
    return S_OK;

  // The face around the hole must be meshed by a front, or by a volatile spec.
  VyrIQelStPartition* holeFace = nullptr;
  for (unsigned int i = 0; i < nbSons && sons; ++i)
  {
    VyrIQelStPartition* face = sons[i];
    if (!face || face->GetDimension() != 2 || !VyrQelExtIStPartition1D::IsHoleDomain(hole, face))
      continue;
    if (!holeFace)
      holeFace = face;
    VyrIQelStSpec* active = face->GetActiveSpec();
    // A face with no active spec, or with a volatile one, does not stand in the way; any other
    // spec must be one of the two front kinds.
    if (!active || active->IsVolatile())
      continue;
    VyrBaseUnknown* implementation = active->GetImpl();
    if (implementation && (implementation->IsAKindOf("VyrQelStudioFrontQuadSpec") ||
                           implementation->IsAKindOf("VyrQelStudioFrontTriaSpec")))
      continue;
    RegisterError(active, "MeshAroundHoleERR_0002", DisplayName(active));
    return S_OK;
  }

  // At the hole's vertex, the hole face must be bounded by the hole on both sides.
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = hole->GetFathers(nbFathers);
  if (nbFathers > 0 && fathers && fathers[0] && holeFace)
  {
    VyrIQelStPartition* vertex = fathers[0];
    unsigned int nbBounds = 0;
    VyrIQelStPartition** bounds = holeFace->GetFathers(nbBounds);
    // Counts how often the edges bounding the face end at the vertex. A closed hole edge with the
    // vertex as both its ends gives 2; another edge of the face ending there raises it to 3 and
    // the spec is refused.
    int met = 0;
    for (unsigned int i = 0; i < nbBounds && bounds; ++i)
    {
      if (!bounds[i] || bounds[i]->GetDimension() != 1)
        continue;
      unsigned int n = 0;
      VyrIQelStPartition** ends = bounds[i]->GetFathers(n);
      for (unsigned int j = 0; j < n && ends; ++j)
        if (ends[j] == vertex)
          ++met;
    }
    if (met != 2)
    {
      VyrQelError::ReportError("MeshAroundHoleERR_0001", "VyrQelStudioError", _Studio ? _Studio->GetBase() : nullptr,
                               3);
      return S_OK;
    }
  }

  bool free = false;
  bool circular = false;
  if (!VyrQelExtIStPartition1D::IsHoleContour(hole, free, circular, nullptr, nullptr, nullptr))
    return S_OK;
  std::vector<double> heights;
  if (FAILED(Values::ReadDoubles(this, "SizeLayers", heights)))
    return S_OK;
  if (FAILED(Simulate()))
    return S_OK;
  state = VyrQelStSpecValid;
  // The spec counts as meshed only if all its edges are; one unmeshed edge leaves it valid.
  bool meshed = true;
  for (VyrIQelStPartition* edge : edges)
    meshed = meshed && edge && edge->GetMeshState() >= VyrQelStMeshMeshed;
  if (meshed)
    state = VyrQelStSpecMeshed;
  return S_OK;
}

HRESULT VyrEQelStMeshAroundHoleSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  // Meshes all edges of the hole in one call, so partition must be null. It does not simulate: the
  // edges and counts must already be there from Simulate.
  if (partition || !_Studio)
    return VYR_FAIL("the hole spec meshes its hole whole and needs a studio");
  for (VyrIQelStPartition* edge : _edges)
    if (edge)
    {
      // These flags are cleared before the counts are checked, so they stay changed even when the
      // call then fails.
      edge->SetSmoothable(0, 0);
      edge->SetTopoOptimizable(0, 0);
    }
  if (!_nodeCounts)
    return VYR_FAIL("the hole spec has no node counts");
  for (int i = 0; i < _edges.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* edge = _edges[i];
    if (!edge)
      return E_UNEXPECTED;
    // The old mesh is removed before the new one is computed and executed.
    edge->Empty(0);
    VyrQelStMesher1D mesher;
    VYR_TRY(mesher.SetSupport(edge));
    // Size 0.0 makes the simulated count decide, which keeps the mesh in line with the condition
    // and abscissas given out earlier.
    VYR_TRY(mesher.Compute(VyrQelStIsoDistribution{0.0, _nodeCounts[i], kMinHoleEdges}));
    // The count is stored again from the mesher, so that it describes the mesh that is about to be
    // made.
    _nodeCounts[i] = ComputedEdges(mesher);
    VYR_TRY(mesher.Execute(0));
    // The offset comes before the projection, so the nodes are projected from where the offset
    // leaves them.
    VYR_TRY(OffsetBoundaryMesh(nullptr));
    int projected = 0;
    VYR_TRY(edge->ProjectOnSupport(projected));
  }
  return UpdateTimeStamp();
}

HRESULT VyrEQelStMeshAroundHoleSpec::LoadAttributes(VyrIQelLocalSpecification* localSpecification)
{
  // Translates a local specification into the values that GetSpec and Simulate read. Types 0 and 2
  // give a count, 1 the studio's mesh size and 3 a size of its own; a type that cannot be read
  // counts as 0, and any other writes neither.
  if (!localSpecification)
    return E_INVALIDARG;
  VYR_TRY(Values::WriteText(this, "DistributionType", "Isometric"));
  int type = 0;
  if (FAILED(localSpecification->GetAttribute("Type", type)))
    type = 0;
  switch (type)
  {
  case 0:
  case 2:
  {
    int count = 0;
    VYR_TRY(localSpecification->GetAttribute("NbElements", count));
    VYR_TRY(Values::WriteInt(this, "NbElements", count));
    break;
  }
  case 1:
    if (!_Studio)
      return VYR_FAIL("the hole spec has no studio");
    VYR_TRY(Values::WriteDouble(this, "SizeValue", _Studio->GetMeshSize()));
    break;
  case 3:
  {
    double size = 0.0;
    VYR_TRY(localSpecification->GetAttribute("Size", size));
    VYR_TRY(Values::WriteDouble(this, "SizeValue", size));
    break;
  }
  default:
    break;
  }

  int rows = 0;
  VYR_TRY(localSpecification->GetAttribute("NbRows", rows));
  // A washer has at most three rows (a fourth comes only from the extra layer).
  if (rows < 0 || rows > kMaxRows)
    return VYR_FAIL("the washer asks for more rows than it can hold");
  VYR_TRY(Values::WriteInt(this, "NbRows", rows));
  if (rows >= 1)
  {
    // The names are the keys of the attributes and must keep this spelling, or the heights are not
    // found.
    static const char* const names[kMaxRows] = {"Heigth1", "Heigth2", "Heigth3"};
    std::vector<double> heights;
    for (int i = 0; i < rows; ++i)
    {
      double height = 0.0;
      VYR_TRY(localSpecification->GetAttribute(names[i], height));
      heights.push_back(height);
    }
    // With three rows and a positive extra layer, a fourth height is appended and NbRows is
    // written again as 4, so that the number of rows matches SizeLayers.
    if (ExtraLayer() > 0.0 && rows == kMaxRows)
    {
      heights.push_back(ExtraLayer());
      VYR_TRY(Values::WriteInt(this, "NbRows", kMaxRows + 1));
    }
    VYR_TRY(Values::WriteDoubles(this, "SizeLayers", heights));
  }
  return SetImpactMode(1);
}

HRESULT VyrEQelStMeshAroundHoleSpec::ResetComputation()
{
  // The local results go before the base class resets its own part. With _nodeCounts null, the
  // next Simulate computes everything again.
  _State = VyrQelStSpecUndetermined;
  FreeComputation();
  return VyrQelExtIStSpec::ResetComputation();
}

HRESULT VyrEQelStMeshAroundHoleSpec::CheckMeshSizes(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  std::vector<double> heights;
  Values::ReadDoubles(this, "SizeLayers", heights);
  // This return is needed before the minimum and maximum are dereferenced below, which an empty
  // list does not allow.
  if (heights.empty())
    return S_OK;
  const auto [lowest, highest] = std::minmax_element(heights.begin(), heights.end());
  VyrQelStListOfPartitions partitions(10);
  GetPartitions(partitions);
  for (VyrIQelStPartition* edge : partitions)
  {
    if (!edge || edge->GetDimension() != 1 || !edge->IsCircularContour())
      continue;
    VyrQelStMesher1D mesher;
    VYR_TRY(mesher.SetSupport(edge));
    VYR_TRY(ComputeDistribution(this, mesher));
    double size = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    mesher.GetMeshSizes(size, minimum, maximum);
    // The range covers the edge lengths and the row heights together and is then narrowed by 5
    // percent at each end. Edges from 2 to 4 with heights 3 and 6 give 2 to 6, passed on as 2.1
    // and 5.7, with the first height 3 as the size.
    minimum = std::min(minimum, *lowest);
    maximum = std::max(maximum, *highest);
    studio->CheckMeshSizes(heights[0], 1.05 * minimum, 0.95 * maximum, edge);
  }
  return S_OK;
}
