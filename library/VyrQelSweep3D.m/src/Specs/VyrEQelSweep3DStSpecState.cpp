// The sweep 3D spec's readiness: its attributes, the roles of its partitions, the sweep height and
// the layer distribution.
#include "VyrEQelSweep3DStSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMath.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCondition.h"

#include <cfloat>
#include <cmath>
#include <memory>

// States what the spec asks of each partition: faces are held exclusively, edges are shared but
// must carry the layer count, and other dimensions are shared with no count.
HRESULT VyrEQelSweep3DStSpec::ComputeMeshCondition(VyrIQelStPartition* partition,
                                                   VyrQelStSpecCondition& condition)
{
  condition.Remove();
  if (!partition)
    return E_INVALIDARG;
  condition.Kind = VyrQelStConditionShared;
  const int dimension = partition->GetDimension();
  if (dimension == 2)
    condition.Kind = VyrQelStConditionExclusive;
  else if (dimension == 1)
    condition.NbElements = _NbLayersSpec;
  return S_OK;
}

int VyrEQelSweep3DStSpec::GetSupportDimension() { return 3; }

HRESULT VyrEQelSweep3DStSpec::ResetComputation()
{
  const HRESULT result = VyrQelBasicSweepStSpec::ResetComputation();
  // Dropped even if the base class reports a failure, so that the next meshing does not work from
  // old statuses.
  _Statuses.reset();
  return result;
}

// Derives the role from topology alone. Source is tested before target, so an edge or vertex
// touching both counts as source. An edge on neither is lateral, while a vertex on neither has no
// role.
int VyrEQelSweep3DStSpec::GetSweepRole(VyrIQelStPartition* partition)
{
  if (!partition || _SourcePartitions.GetNumberOf() < 1 || !_TargetPartition || !_VolumePartition)
    return VyrQelSweepRoleNone;
  if (partition == _VolumePartition)
    return VyrQelSweepRoleVolume;
  const int dimension = partition->GetDimension();
  if (dimension == 2)
  {
    if (_SourcePartitions.IsIn(partition))
      return VyrQelSweepRoleSource;
    return partition == _TargetPartition ? VyrQelSweepRoleTarget : VyrQelSweepRoleLateral;
  }
  if (dimension != 0 && dimension != 1)
    return VyrQelSweepRoleNone;
  VyrQelStListOfPartitions sons;
  if (SUCCEEDED(partition->GetAllSons(sons)))
    for (VyrIQelStPartition* son : sons)
      if (son && son->GetDimension() == 2 && _SourcePartitions.IsIn(son))
        return VyrQelSweepRoleSource;
  if (dimension == 1)
    return _TargetPartition->IsAFather(partition) ? VyrQelSweepRoleTarget : VyrQelSweepRoleLateral;
  return _TargetPartition->IsAnAncestor(partition) ? VyrQelSweepRoleTarget : VyrQelSweepRoleNone;
}

// Reads the attributes and settles the layer count. A spec that is not ready returns S_OK with the
// invalid state, so callers must look at the state and not at the result.
HRESULT VyrEQelSweep3DStSpec::ComputeState(VyrQelStSpecState& state)
{
  state = VyrQelStSpecInvalid;
  _SourcePartitions.Reset();
  if (FAILED(GetLocalSpecification("Source", _SourcePartitions)) || _SourcePartitions.GetNumberOf() < 1)
    return S_OK;
  VyrQelStListOfPartitions targets;
  if (FAILED(GetLocalSpecification("Target", targets)) || targets.GetNumberOf() != 1)
    return S_OK;
  _TargetPartition = targets[0];
  VyrQelStListOfPartitions partitions;
  if (FAILED(GetPartitions(partitions)) || partitions.GetNumberOf() < 1)
    return S_OK;
  _VolumePartition = nullptr;
  for (VyrIQelStPartition* partition : partitions)
    if (partition && partition->GetDimension() == 3)
    {
      _VolumePartition = partition;
      break;
    }
  if (!_VolumePartition)
    return S_OK;

  // An absent attribute leaves its preset.
  _Smoothing = 0;
  _Type = 0;
  _NbLayersSpec = 0;
  _Symmetric = 0;
  _Ratio21 = 0.0;
  (void)GetLocalSpecification("Smoothing", 1, &_Smoothing);
  int useNbElements = 0;
  (void)GetLocalSpecification("UseNbElements", 1, &useNbElements);
  _Size1 = 0.0;
  _Size2 = 0.0;
  _ProgressionStep = 0.0;
  (void)GetLocalSpecification("Type", 1, &_Type);
  (void)GetLocalSpecification("NbLayers", 1, &_NbLayersSpec);
  // When the count is imposed it must be at least 1; otherwise it is derived below from the first
  // size and the sweep height.
  if (useNbElements != 0 && _NbLayersSpec < 1)
    return S_OK;
  (void)GetLocalSpecification("Symmetric", 1, &_Symmetric);
  (void)GetLocalSpecification("Ratio21", 1, &_Ratio21);
  (void)GetLocalSpecification("Size1", 1, &_Size1);

  if (useNbElements == 0)
  {
    if (_Size1 <= 0.0)
      return S_OK;
    const double height = ComputeSweepHeight();
    if (height <= 0.0)
      return S_OK;
    if (_Type == -1)
      _NbLayersSpec = VyrQelMath::ComputeNumberOfNode(height, _Size1) + 1;
    else
    {
      // The first layer must be shorter than the sweep: with a height of 10, a size of 12 becomes
      // 9.9.
      if (height <= _Size1)
        _Size1 = 0.99 * height;
      int count = -1;
      double* abscissas = nullptr;
      // A distribution that cannot be built leaves the count at -1: the spec stays not ready.
      (void)VyrQelStMesher1D::NodesProgressiveDistribution(_Type, _Symmetric, 0.0, height, _Size1, _Size2,
                                                           _Ratio21, _ProgressionStep, count, abscissas, 0);
      // Only the count is wanted here; the positions are computed again when the guides are
      // meshed.
      delete[] abscissas;
      // Six nodes make five layers. A count of -1 becomes -2, which the test for at least one
      // layer rejects.
      _NbLayersSpec = count - 1;
    }
  }
  _NbLayers = _NbLayersSpec;
  if (_NbLayers < 1)
    return S_OK;
  // The sizes have served to find the count. With both at zero, the guides and the abscissas are
  // later computed from the count, the ratio and the step.
  _Size1 = 0.0;
  _Size2 = 0.0;
  state = VyrQelStSpecValid;
  for (VyrIQelStPartition* partition : partitions)
    if (!partition || partition->GetMeshState() < VyrQelStMeshMeshed)
      return S_OK;
  state = VyrQelStSpecMeshed;
  return S_OK;
}

// Takes the shortest lateral edge. Failing that, it divides the lateral area by the target's
// perimeter, and as a last resort reads the height from an attribute. Zero or less means that no
// height was found.
double VyrEQelSweep3DStSpec::ComputeSweepHeight()
{
  // The error code is negative as a number, so the caller's test for a height of zero or less
  // refuses it.
  if (!_TargetPartition)
    return static_cast<double>(E_UNEXPECTED);
  VyrQelStListOfPartitions partitions;
  (void)GetPartitions(partitions);
  double height = DBL_MAX;
  for (VyrIQelStPartition* partition : partitions)
  {
    double length = 0.0;
    if (partition && partition->GetDimension() == 1 && GetSweepRole(partition) == VyrQelSweepRoleLateral &&
        SUCCEEDED(VyrQelStServices::ComputeLength(partition, length)) && length < height)
      height = length;
  }
  if (height == DBL_MAX || height <= 0.0)
  {
    height = 0.0;
    double area = 0.0;
    for (VyrIQelStPartition* partition : partitions)
    {
      auto* face = dynamic_cast<VyrQelExtIStPartition2D*>(partition);
      double surface = 0.0;
      if (face && GetSweepRole(partition) == VyrQelSweepRoleLateral && SUCCEEDED(face->ComputeSurface(surface)))
        area += surface;
    }
    double perimeter = 0.0;
    unsigned int n = 0;
    VyrIQelStPartition** fathers = _TargetPartition->GetFathers(n);
    for (unsigned int i = 0; i < n; ++i)
    {
      double length = 0.0;
      if (fathers[i] && fathers[i]->GetDimension() == 1 &&
          SUCCEEDED(VyrQelStServices::ComputeLength(fathers[i], length)))
        perimeter += length;
    }
    // A lateral area of 60 around a perimeter of 20 gives a height of 3. A perimeter near zero is
    // not divided by, and the height stays at 0.
    if (perimeter > 1e-6)
      height = area / perimeter;
  }
  if (height <= 0.0)
  {
    double minimum = 0.0;
    (void)GetLocalSpecification("MinHeight", 1, &minimum);
    // The mesher writes its thickness here, and a volume whose laterals form no band between source
    // and target leaves that at DBL_MAX: no height, rather than layers across an unbounded length.
    return std::isfinite(minimum) && minimum < DBL_MAX ? minimum : 0.0;
  }
  return height;
}

// Returns the layer positions scaled to run from 0 to 1. The array is allocated with new[] and
// belongs to the caller, who must free it with delete[].
HRESULT VyrEQelSweep3DStSpec::ComputeLayerAbscissas(double*& abscissas)
{
  abscissas = nullptr;
  if (_NbLayersSpec < 1)
    return E_UNEXPECTED;
  if (_Type == -1)
  {
    abscissas = new (std::nothrow) double[static_cast<std::size_t>(_NbLayersSpec) + 1];
    if (!abscissas)
      return E_OUTOFMEMORY;
    for (int i = 0; i < _NbLayersSpec; ++i)
      abscissas[i] = static_cast<double>(i) / _NbLayersSpec;
    // Four layers give 0, 0.25, 0.5, 0.75 and 1; the last value is set directly so that it is
    // exactly 1.
    abscissas[_NbLayersSpec] = 1.0;
    return S_OK;
  }
  // Local copies keep the spec's own settings out of reach of the call.
  double size1 = _Size1;
  double size2 = _Size2;
  double ratio = _Ratio21;
  double step = _ProgressionStep;
  int count = _NbLayersSpec - 1;
  return VyrQelStMesher1D::NodesProgressiveDistribution(_Type, _Symmetric, 0.0, 1.0, size1, size2, ratio, step,
                                                        count, abscissas, 0);
}
