// The generalised sweep spec's readiness: the source, target and lateral lists its attributes name,
// the partitions of its volume, the roles of partitions, the uniform layer abscissas, the areas of
// the source and target sides and the thin-sweep test.
#include "VyrEQelGenSweepStSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrMathVector.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTessGeometry.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace
{
// The volume's table is sized for its faces, their edges and vertices.
constexpr int kTableEntriesPerFace = 20;

// Thin-sweep test: the sides must be of comparable area, and the height small against the radius
// of the disc of their mean area by a factor that falls with the area ratio.
constexpr double kAreaRatioLimit = 2.0;
constexpr double kThinBase = 0.37;
constexpr double kThinSlope = 0.18;
constexpr double kThinLowest = 0.01;
constexpr double kThinHighest = 0.1;
}  // namespace

HRESULT VyrEQelGenSweepStSpec::ComputeMeshCondition(VyrIQelStPartition* /*partition*/,
                                                    VyrQelStSpecCondition& /*condition*/)
{
  // The partition hex mesher fixes the conditions of the volumes it sweeps itself.
  return E_NOTIMPL;
}

int VyrEQelGenSweepStSpec::GetSupportDimension() { return 3; }

// A missing list or volume is not an error: the call returns S_OK and the state stays invalid.
// _VolumePartition must therefore be set beforehand. The state becomes valid once the volume's
// partitions are collected, and meshed when each listed one is meshed.
HRESULT VyrEQelGenSweepStSpec::ComputeState(VyrQelStSpecState& state)
{
  state = VyrQelStSpecInvalid;
  _SourcePartitions.Reset();
  _TargetList.Reset();
  _LateralList.Reset();
  if (FAILED(GetLocalSpecification("Source", _SourcePartitions)) || _SourcePartitions.GetNumberOf() < 1)
    return S_OK;
  if (FAILED(GetLocalSpecification("Target", _TargetList)) || _TargetList.GetNumberOf() < 1)
    return S_OK;
  if (FAILED(GetLocalSpecification("Lateral", _LateralList)) || _LateralList.GetNumberOf() < 1)
    return S_OK;
  if (!_VolumePartition)
    return S_OK;
  VYR_TRY(CollectVolumePartitions());
  state = VyrQelStSpecValid;
  // Vertices are not in _VolumePartitions, so they cannot hold the state back, but a single
  // unmeshed edge can.
  for (VyrIQelStPartition* partition : _VolumePartitions)
    if (!partition || partition->GetMeshState() < VyrQelStMeshMeshed)
      return S_OK;
  state = VyrQelStSpecMeshed;
  return S_OK;
}

// The table records the partitions met, vertices included, and filters out repeats; the list
// receives those above dimension 0. A box asks for a table of 6 * 20 = 120 and enters 1 + 6 + 12 +
// 8 = 27 partitions, of which 19 are listed.
HRESULT VyrEQelGenSweepStSpec::CollectVolumePartitions()
{
  if (!_VolumePartition)
    return E_UNEXPECTED;
  _VolumePartitions.Reset();
  unsigned int nbFaces = 0;
  VyrIQelStPartition** faces = _VolumePartition->GetFathers(nbFaces);
  if (FAILED(_VolumeTable.Initialize(kTableEntriesPerFace * static_cast<int>(nbFaces), 0)))
    return E_OUTOFMEMORY;
  // An edge shared by two faces is met twice; the second time it returns S_OK without a new entry,
  // as a null partition does.
  auto add = [this](VyrIQelStPartition* partition, bool listed) {
    if (!partition || _VolumeTable.IsIn(partition))
      return S_OK;
    if (_VolumeTable.Insert(partition) < 0)
      return E_OUTOFMEMORY;
    if (listed && partition->GetDimension() > 0 && FAILED(_VolumePartitions.Add(partition)))
      return E_OUTOFMEMORY;
    return S_OK;
  };
  VYR_TRY(add(_VolumePartition, true));
  for (unsigned int f = 0; f < nbFaces; ++f)
    VYR_TRY(add(faces[f], true));
  for (unsigned int f = 0; f < nbFaces; ++f)
  {
    unsigned int nbEdges = 0;
    VyrIQelStPartition** edges = faces[f] ? faces[f]->GetFathers(nbEdges) : nullptr;
    for (unsigned int e = 0; e < nbEdges; ++e)
      VYR_TRY(add(edges[e], true));
  }
  for (unsigned int f = 0; f < nbFaces; ++f)
  {
    unsigned int nbEdges = 0;
    VyrIQelStPartition** edges = faces[f] ? faces[f]->GetFathers(nbEdges) : nullptr;
    for (unsigned int e = 0; e < nbEdges; ++e)
    {
      unsigned int nbVertices = 0;
      VyrIQelStPartition** vertices = edges[e] ? edges[e]->GetFathers(nbVertices) : nullptr;
      for (unsigned int v = 0; v < nbVertices; ++v)
        VYR_TRY(add(vertices[v], false));
    }
  }
  return _VolumePartitions.SortByDimension();
}

HRESULT VyrEQelGenSweepStSpec::ResetComputation()
{
  // The base class's result is held back until the end, so the fields here are cleared even if the
  // base reset fails.
  const HRESULT result = VyrQelBasicSweepStSpec::ResetComputation();
  _NbLayers = 0;
  _SourcePartitions.Reset();
  _LateralList.Reset();
  _TargetList.Reset();
  _VolumePartitions.Reset();
  // Until a volume is set again, ComputeState reports invalid and GetSweepRole gives no role.
  _VolumePartition = nullptr;
  _VolumeTable.Reset();
  return result;
}

// Relies on the lists that ComputeState fills. A face in neither the source nor the target list
// counts as lateral, without a test that it bounds the volume.
int VyrEQelGenSweepStSpec::GetSweepRole(VyrIQelStPartition* partition)
{
  if (!partition || _SourcePartitions.GetNumberOf() < 1 || _TargetList.GetNumberOf() < 1 || !_VolumePartition)
    return VyrQelSweepRoleNone;
  if (partition == _VolumePartition)
    return VyrQelSweepRoleVolume;
  const int dimension = partition->GetDimension();
  if (dimension == 2)
  {
    if (_SourcePartitions.IsIn(partition))
      return VyrQelSweepRoleSource;
    return _TargetList.IsIn(partition) ? VyrQelSweepRoleTarget : VyrQelSweepRoleLateral;
  }
  if (dimension != 0 && dimension != 1)
    return VyrQelSweepRoleNone;
  // Source faces are looked for first, so an edge or vertex touching both a source and a target
  // face counts as source.
  VyrQelStListOfPartitions sons;
  if (SUCCEEDED(partition->GetAllSons(sons)))
    for (VyrIQelStPartition* son : sons)
      if (son && son->GetDimension() == 2 && _SourcePartitions.IsIn(son))
        return VyrQelSweepRoleSource;
  // An edge is a direct father of its face, while a vertex is one level further up, hence the two
  // different tests.
  for (VyrIQelStPartition* target : _TargetList)
    if (target && (dimension == 1 ? target->IsAFather(partition) : target->IsAnAncestor(partition)))
      return VyrQelSweepRoleTarget;
  return dimension == 1 ? VyrQelSweepRoleLateral : VyrQelSweepRoleNone;
}

// The caller receives _NbLayers + 1 values allocated with new[] and has to release them with
// delete[]; on failure the pointer is null. Four layers give 0, 0.25, 0.5, 0.75 and 1.
HRESULT VyrEQelGenSweepStSpec::ComputeLayerAbscissas(double*& abscissas)
{
  abscissas = nullptr;
  const int L = _NbLayers;
  if (L < 1)
    return E_UNEXPECTED;
  abscissas = new (std::nothrow) double[static_cast<std::size_t>(L) + 1];
  if (!abscissas)
    return E_OUTOFMEMORY;
  abscissas[0] = 0.0;
  for (int i = 1; i < L; ++i)
    abscissas[i] = abscissas[i - 1] + 1.0 / L;
  // Repeated addition gathers rounding error, and ten steps of 0.1 end just below 1, so the last
  // value is set exactly.
  abscissas[L] = 1.0;
  return S_OK;
}

HRESULT VyrEQelGenSweepStSpec::SumPartitionAreas(VyrQelStListOfPartitions& list, double& area)
{
  area = 0.0;
  if (list.GetNumberOf() < 1)
    return E_UNEXPECTED;
  for (VyrIQelStPartition* partition : list)
  {
    // A partition that is no face, has no geometry or cannot be estimated adds nothing and raises
    // no error, so the sum may be partial.
    VyrQelTessGeometry* geometry = partition && partition->GetDimension() == 2 ? partition->GetGeometry() : nullptr;
    double surface = 0.0;
    if (geometry && SUCCEEDED(geometry->EstimateSurface(surface)))
      area += surface;
  }
  return S_OK;
}

bool VyrEQelGenSweepStSpec::IsThinSweep()
{
  if (_ThinComputed)
    return _ThinSweep != 0;
  // The answer is marked as computed before the checks, so a call made while _Positions is still
  // empty fixes it at false for as long as _ThinComputed stays set. Positions and side lists have
  // to be ready first.
  _ThinComputed = 1;
  _ThinSweep = 0;
  double a = 0.0;
  double b = 0.0;
  if (_Positions.empty() || FAILED(SumPartitionAreas(_SourcePartitions, a)) ||
      FAILED(SumPartitionAreas(_TargetList, b)))
    return false;
  if (a > kAreaRatioLimit * b || b > kAreaRatioLimit * a)
    return false;
  // Solves area = pi * r * r for the mean area: a mean of 314 gives a radius of about 10.
  const double radius = std::sqrt(((a + b) / 2.0) / std::numbers::pi);
  // The boundary column with the largest sum of squared steps gives the height.
  double largest = -1.0;
  double height = 0.0;
  for (int i = 0; i < _NbBoundaryNodes; ++i)
  {
    double squares = 0.0;
    double lengths = 0.0;
    for (int k = 0; k < _NbLayers; ++k)
    {
      const double d2 = (VyrMathVector(PositionOf(k + 1, i)) - VyrMathVector(PositionOf(k, i))).SquareNorm();
      squares += d2;
      lengths += std::sqrt(d2);
    }
    // Columns compete by squared steps, but the height is the winner's length. Steps 3 and 1 give
    // 10 and a height of 4, and beat steps 2.1 and 2 with 8.41, although those add up to 4.1.
    if (squares > largest)
    {
      largest = squares;
      height = lengths;
    }
  }
  const double ratio = std::max(a, b) / std::min(a, b);
  // Up to an area ratio of 1.5 the factor is held at 0.1; from there it falls to 0.37 - 0.18 * 2 =
  // 0.01 at ratio 2. Equal sides of radius 10 are thin below a height of 1.
  const double c = std::clamp(kThinBase - kThinSlope * ratio, kThinLowest, kThinHighest);
  _ThinSweep = c * radius > height ? 1 : 0;
  return _ThinSweep != 0;
}
