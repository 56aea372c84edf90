// The propagation spec: its load from the host, its sources and receivers, the propagation run by
// the 1D mapping, its state, the meshing and check of the receivers and its sizes on the size map.
#include "VyrEQelStMapping1DSpec.h"

#include "VyrEdge.h"
#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathLine.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMapping1D.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecValues.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

// Maps a one-dimensional mesh from source edges to receiver edges. The partition list holds the
// sources first and the receivers after them, so comparing an index with the transmitter count
// tells the two apart throughout. ComputePropagation runs the mapping; Simulate keeps its edge
// counts and abscissas, from which the mesh conditions, the inner points and the final check of a
// mesh are answered, until ResetComputation drops them. UpdateMesh and UpdateSizeMap run a mapping
// of their own instead of reusing a stored one. CheckAngles and DecodeDomain stand apart: they
// find sources and receivers on opposite sides of a four-cornered face.
VYR_DEFINE_EXTENSION(VyrEQelStMapping1DSpec, VyrIQelStSpec, "VyrQelStudioPropagationSpec",
                     "VyrQelStudioPropagationSpec_Memory");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStMapping1DSpec);

namespace
{
using Values = VyrQelStSpecValues;

// Points no further apart than this count as coincident, so UpdateSizeMap sets no size from them.
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr int kCorners = 4;
// The corner range ends at 120 and the flat range starts at 150, so a vertex at 135 degrees fits
// neither and makes CheckAngles refuse the face.
constexpr double kSmallestCorner = 60.0;   // degrees
constexpr double kLargestCorner = 120.0;
constexpr double kSmallestFlat = 150.0;    // the other boundary vertices
constexpr double kLargestFlat = 210.0;

}  // namespace

VyrEQelStMapping1DSpec::VyrEQelStMapping1DSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStMapping1DSpec");
}

VyrEQelStMapping1DSpec::~VyrEQelStMapping1DSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStMapping1DSpec");
  FreeComputation();
}

// Leaves _computed alone. A caller that frees the results for good must clear that flag too, as
// ResetComputation does, or Simulate would return at once with no counts behind it.
void VyrEQelStMapping1DSpec::FreeComputation()
{
  delete[] _edgeCounts;
  _edgeCounts = nullptr;
  _abscissas.clear();
}

// Reads the count on first need and keeps it in _nbTransmitters. Zero means "not known yet", so a
// failed read returns 0 and is tried again on the next call.
int VyrEQelStMapping1DSpec::TransmitterCount()
{
  // Partitions given without the host's supports: the sources are the first "Transmitters".
  if (_nbTransmitters == 0)
  {
    VyrQelStListOfPartitions transmitters(10);
    if (SUCCEEDED(GetLocalSpecification(VyrUnicodeString("Transmitters"), transmitters)))
      _nbTransmitters = transmitters.GetNumberOf();
  }
  return _nbTransmitters;
}

// Compares tags, not pointers. Returns -1 for a null partition, for one outside the mapping and
// while no tags are held, so callers must test for a negative index before using it.
int VyrEQelStMapping1DSpec::IndexOf(const VyrIQelStPartition* partition) const
{
  if (!partition)
    return -1;
  for (std::uint32_t i = 0; i < _NbPartitions && _PartitionTags; ++i)
    if (_PartitionTags[i] == partition->GetTag())
      return static_cast<int>(i);
  return -1;
}

// Host load ---------------------------------------------------------------------------------------

HRESULT VyrEQelStMapping1DSpec::LoadAttributes(VyrIQelLocalSpecification* localSpecification)
{
  if (!localSpecification)
    return E_INVALIDARG;
  VyrIQelParameterAccess_var access;
  access.CastTo(localSpecification, IID_VyrIQelParameterAccess);
  if (!access)
    return VYR_FAIL("the local specification gives no parameter access");
  // The result of this read is not tested, so a parameter that cannot be read stores mode 0.
  int mode = 0;
  access->GetParameter("PropagationMode", mode);
  VYR_TRY(Values::WriteInt(this, "PropagationMode", mode));

  // A host that gives no "Sources" is accepted and leaves "Transmitters" unwritten; a list in
  // which nothing links to the geometry is an error.
  VyrQelListOfPath sources;
  if (SUCCEEDED(access->GetParameter("Sources", sources)))
  {
    VyrIQelGeometryLink_var link;
    // The path list counts from 1. The search stops at the first source whose last object gives a
    // geometry link, and the transmitters are gathered from that link alone.
    for (int i = 1; i <= sources.Size() && !link; ++i)
      if (sources[i])
        link.CastTo(sources[i]->GetLastObject(), IID_VyrIQelGeometryLink);
    if (!link)
      return VYR_FAIL("no source is linked to the geometry");
    VyrQelStListOfPartitions transmitters(10);
    VYR_TRY(VyrQelStServices::AppendLinkedPartitions(link, localSpecification, transmitters));
    VYR_TRY(SetLocalSpecification(VyrUnicodeString("Transmitters"), transmitters));
  }

  VyrQelListOfPath geometry;
  if (SUCCEEDED(access->GetParameter("Geometry", geometry)) && geometry.Size() > 0)
  {
    // Only the first geometry path is used. Its last cell has to be an edge, whose line gives the
    // three components stored as "Direction".
    VyrQelPath* path = geometry[1];
    if (!path)
      return VYR_FAIL("the first geometry path is null");
    const VyrEdge* edge = path->GetCells().empty() ? nullptr : dynamic_cast<const VyrEdge*>(path->GetCells().back());
    VyrMathLine line;
    VYR_TRY(VyrQelWdnServices::GetLineData(edge, line));
    double direction[3];
    line.GetDirection().GetCoord(direction);
    VYR_TRY(SetLocalSpecification(VyrUnicodeString("Direction"), 3, direction));
  }
  return SetImpactMode(1);
}

// Builds the partition list with the transmitters at its head and the support's partitions behind
// them. That order is what every later index test relies on.
HRESULT VyrEQelStMapping1DSpec::ComputePartitions()
{
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(GetLocalSpecification(VyrUnicodeString("Transmitters"), partitions));
  // The count must be taken before ReadPartitionsSupport extends the same list. With 2
  // transmitters and a list grown to 5, indices 0 and 1 are sources and 2 to 4 are receivers.
  _nbTransmitters = partitions.GetNumberOf();
  if (_nbTransmitters == 0)
    return VYR_FAIL("the mapping has no transmitters");
  VYR_TRY(ReadPartitionsSupport(partitions));
  if (partitions.GetNumberOf() <= _nbTransmitters)
    return VYR_FAIL("the mapping has no receivers beside its transmitters");
  return SetPartitions(partitions);
}

HRESULT VyrEQelStMapping1DSpec::ResetSupport()
{
  // The transmitter count belongs to the old support; at zero, TransmitterCount reads it afresh.
  _nbTransmitters = 0;
  return VyrQelExtIStSpec::ResetSupport();
}

// Propagation -------------------------------------------------------------------------------------

HRESULT VyrEQelStMapping1DSpec::ComputePropagation(VyrIQelStSpec* spec, VyrQelStMapping1D& mapping)
{
  if (!spec)
    return E_INVALIDARG;
  VyrQelStListOfPartitions transmitters(10);
  VYR_TRY(spec->GetLocalSpecification(VyrUnicodeString("Transmitters"), transmitters));
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(spec->GetPartitions(partitions));
  const int k = transmitters.GetNumberOf();
  VyrQelStListOfPartitions sources(10);
  VyrQelStListOfPartitions receivers(10);
  // The first k partitions become sources and the rest receivers. The entries are taken from the
  // spec's partition list; "Transmitters" supplies only the count.
  for (int i = 0; i < partitions.GetNumberOf(); ++i)
    (i < k ? sources : receivers).Add(partitions[i]);
  mapping.SetTransmitters(sources);
  mapping.SetReceivers(receivers);

  const int mode = Values::ReadInt(spec, "PropagationMode", 0);
  HRESULT result = S_OK;
  switch (mode)
  {
  // These two modes need no direction, hence the null argument. The given direction is read only
  // in its own mode, where a missing one ends the call.
  case VyrQelStMapping1D::OnRatio:
  case VyrQelStMapping1D::OnDirectionClosest:
    result = mapping.Compute(static_cast<VyrQelStMapping1D::VyrQelStMapping1DMode>(mode), nullptr);
    break;
  case VyrQelStMapping1D::OnDirectionGiven:
  {
    double direction[3] = {};
    VYR_TRY(spec->GetLocalSpecification(VyrUnicodeString("Direction"), 3, direction));
    result = mapping.Compute(VyrQelStMapping1D::OnDirectionGiven, direction);
    break;
  }
  default:
    return E_UNEXPECTED;
  }
  VyrQelTraceServices::_Print->TraPrint("VyrEQelStMapping1DSpec::ComputePropagation: %d partitions, %d sources, HR %d\n",
                                        partitions.GetNumberOf(), k, static_cast<int>(result));
  return result;
}

// Runs the mapping once and keeps, per partition, its number of edges and its abscissas. Later
// calls return at once until ResetComputation clears _computed.
HRESULT VyrEQelStMapping1DSpec::Simulate()
{
  if (_computed)
    return S_OK;
  // A run that failed part way leaves arrays behind with _computed still unset, so they are
  // released before new ones are allocated.
  FreeComputation();
  // At least one entry is allocated, so that a null _edgeCounts can stand for "nothing computed"
  // even when there are no partitions.
  const std::size_t n = std::max<std::uint32_t>(_NbPartitions, 1);
  _edgeCounts = new (std::nothrow) std::int32_t[n]();
  if (!_edgeCounts)
    return E_OUTOFMEMORY;
  _abscissas.assign(n, {});
  VyrQelStMapping1D mapping;
  VYR_TRY(ComputePropagation(this, mapping));
  VyrQelStListOfPartitions partitions(10);
  if (FAILED(GetPartitions(partitions)))
    return VYR_FAIL("the mapping's partitions cannot be read");
  // The arrays are sized from _NbPartitions while the list comes from GetPartitions, so the loop
  // is bounded by both.
  for (int i = 0; i < partitions.GetNumberOf() && i < static_cast<int>(n); ++i)
  {
    _edgeCounts[i] = mapping.GetNbEdges(partitions[i]);
    double* values = nullptr;
    const int count = mapping.GetAbscissas(partitions[i], values);
    if (values && count > 0)
      _abscissas[static_cast<std::size_t>(i)].assign(values, values + count);
    // GetAbscissas hands over an array that is released here once its values are copied.
    delete[] values;
  }
  // Set only after everything is stored, so a failed run is tried again by the next caller.
  _computed = 1;
  return S_OK;
}

// Spec operations ---------------------------------------------------------------------------------

HRESULT VyrEQelStMapping1DSpec::ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition)
{
  if (!partition)
    return E_INVALIDARG;
  VYR_TRY(Simulate());
  if (!_edgeCounts)
    return E_UNEXPECTED;
  condition.Initialize();
  const int index = IndexOf(partition);
  // A partition outside the mapping is no error; it keeps the condition as Initialize left it.
  if (index < 0)
    return S_OK;
  if (index < TransmitterCount())
    condition.Kind = VyrQelStConditionStandBack;
  else
  {
    condition.Kind = VyrQelStConditionExclusive;
    condition.NbElements = _edgeCounts[index];
  }
  return S_OK;
}

// Hands out the inner points of a receiver in a new array that the caller must release with
// delete[]. Sources are refused, since the mapping does not place their points.
HRESULT VyrEQelStMapping1DSpec::ComputeAbscissa(VyrIQelStPartition* partition, int& count, double*& abscissas)
{
  count = 0;
  abscissas = nullptr;
  if (!partition)
    return E_UNEXPECTED;
  VYR_TRY(Simulate());
  if (!_edgeCounts)
    return E_UNEXPECTED;
  const int index = IndexOf(partition);
  // IndexOf gives -1 for an unknown partition, which is below any transmitter count, so this one
  // test refuses both cases and protects the indexing below.
  if (index < TransmitterCount())
    return VYR_FAIL("the partition is a transmitter or not one of the mapping's");
  const std::vector<double>& inner = _abscissas[static_cast<std::size_t>(index)];
  // The two end points are left out: an edge line of 5 mesh edges has 4 inner points. With one
  // edge or none the count is 0 and the array stays null.
  count = std::max(_edgeCounts[index] - 1, 0);
  if (count == 0)
    return S_OK;
  abscissas = new (std::nothrow) double[static_cast<std::size_t>(count)]();
  if (!abscissas)
  {
    count = 0;
    return E_OUTOFMEMORY;
  }
  // Copies no more than either side holds; the array was zeroed on allocation, so entries without
  // a stored abscissa stay 0.
  std::copy(inner.begin(), inner.begin() + std::min<std::size_t>(inner.size(), static_cast<std::size_t>(count)),
            abscissas);
  return S_OK;
}

// Looks at the receivers only. A null receiver counts as not meshed, unlike in ComputeMeshState,
// which skips it.
HRESULT VyrEQelStMapping1DSpec::IsMeshUpToDate(int& upToDate)
{
  upToDate = 0;
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(GetPartitions(partitions));
  for (int i = TransmitterCount(); i < partitions.GetNumberOf(); ++i)
    if (!partitions[i] || partitions[i]->GetMeshState() < VyrQelStMeshMeshed)
      return S_OK;
  upToDate = 1;
  return S_OK;
}

int VyrEQelStMapping1DSpec::GetSupportDimension()
{
  return 1;
}

int VyrEQelStMapping1DSpec::IsMultiSupports()
{
  return 1;
}

// Starts from invalid and returns S_OK at the first condition that does not hold, so the verdict
// is in state and not in the return code. The simulation comes last, after the tests that only
// read attributes and partitions.
HRESULT VyrEQelStMapping1DSpec::ComputeState(VyrQelStSpecState& state)
{
  state = VyrQelStSpecInvalid;
  VyrQelStListOfPartitions partitions(10);
  // Calling TransmitterCount here also fills _nbTransmitters, which the loops below read directly.
  if (FAILED(GetPartitions(partitions)) || partitions.GetNumberOf() == 0 || TransmitterCount() == 0)
    return S_OK;
  for (int i = 0; i < partitions.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* partition = partitions[i];
    if (!partition || partition->GetDimension() != 1)
      return S_OK;
    if (i < _nbTransmitters)
    {
      // A source must be meshed by a spec of its own that holds it alone.
      VyrIQelStSpec* active = partition->GetActiveSpec();
      if (!active || active->IsExclusivePartition(partition) != 1)
        return S_OK;
    }
    else
      for (int j = 0; j < _nbTransmitters; ++j)
        if (partitions[j] == partition)
          return S_OK;
  }
  if (Values::Count(this, "PropagationMode") < 1)
    return S_OK;
  if (Values::ReadInt(this, "PropagationMode") == VyrQelStMapping1D::OnDirectionGiven &&
      Values::Count(this, "Direction") != 3)
    return S_OK;
  if (FAILED(Simulate()))
    return S_OK;
  state = VyrQelStSpecValid;
  bool meshed = true;
  // The first loop has already turned away null partitions, so these can be used without a test.
  for (int i = _nbTransmitters; i < partitions.GetNumberOf(); ++i)
    meshed = meshed && partitions[i]->GetMeshState() >= VyrQelStMeshMeshed;
  if (meshed)
    state = VyrQelStSpecMeshed;
  return S_OK;
}

// Reports the lowest mesh state among the receivers, starting from meshed. One receiver below that
// pulls the whole result down.
HRESULT VyrEQelStMapping1DSpec::ComputeMeshState(VyrQelStMeshState& meshState)
{
  meshState = VyrQelStMeshMeshed;
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(GetPartitions(partitions));
  for (int i = TransmitterCount(); i < partitions.GetNumberOf(); ++i)
    if (partitions[i] && partitions[i]->GetMeshState() < meshState)
      meshState = partitions[i]->GetMeshState();
  return S_OK;
}

// Empties the receivers, runs the mapping on them and checks that each got the number of edges
// foreseen. It accepts only a null partition, because the receivers are meshed in one run.
HRESULT VyrEQelStMapping1DSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (partition)
    return VYR_FAIL("the mapping meshes all its partitions together, never one alone");
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(GetPartitions(partitions));
  // Called for its effect: it makes sure _nbTransmitters is filled before the loops use it.
  TransmitterCount();
  for (int i = 0; i < partitions.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* edge = partitions[i];
    if (!edge)
      continue;
    if (i < _nbTransmitters)
      edge->SetTopoOptimizable(0, 0);
    else
    {
      // Only receivers are reset and emptied. A source keeps its mesh, which the mapping starts
      // from, so this must come before Execute and must never reach the first _nbTransmitters
      // entries.
      edge->ResetAttributes();
      edge->SetTopoOptimizable(0, 0);
      edge->SetSmoothable(0, 0);
      edge->Empty(0);
    }
  }
  VyrQelStMapping1D mapping;
  VYR_TRY(ComputePropagation(this, mapping));
  VYR_TRY(mapping.Execute(0));
  for (int i = _nbTransmitters; i < partitions.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* edge = partitions[i];
    const int found = edge->GetNumberOf(VyrQelStTypeEdge);
    // Prefers the count kept by Simulate, which ComputeMeshCondition has given out, and asks the
    // new mapping when nothing is stored or the index lies beyond the stored array.
    const int expected = _edgeCounts && i < static_cast<int>(std::max<std::uint32_t>(_NbPartitions, 1))
                             ? _edgeCounts[i]
                             : mapping.GetNbEdges(edge);
    if (found != expected)
    {
      VyrQelTraceServices::_Print->TraPrint(
          "VyrEQelStMapping1DSpec::UpdateMesh: partition %s (tag %u) has %d edges, %d expected\n", edge->GetName(),
          edge->GetTag(), found, expected);
      return VYR_FAIL("a receiver's number of edges is not the mapped one");
    }
  }
  return UpdateTimeStamp();
}

// Turns the spacing of the mapped points into sizes on the map. The partition argument is ignored:
// every set of points is handled in each call.
HRESULT VyrEQelStMapping1DSpec::UpdateSizeMap(VyrIQelSizeMap* sizeMap, VyrIQelStPartition*)
{
  if (!sizeMap)
    return E_UNEXPECTED;
  ResetSizeMapApplicable();
  VyrQelStMapping1D mapping;
  VYR_TRY(ComputePropagation(this, mapping));
  int sets = 0;
  VyrQelPointOnSupport** points = nullptr;
  int* offsets = nullptr;
  VYR_TRY(mapping.GetComputedPoints(sets, points, offsets));
  VyrQelTessSupport* support = _Studio ? _Studio->GetGeomSupport() : nullptr;
  // Sets one size at a point's coordinates. Without a studio there is no support to locate the
  // point on, and the coordinates are used as they are.
  const auto setSize = [sizeMap, support](const VyrQelPointOnSupport* point, double size) {
    VyrQel2DPointOnSupport onSupport(support, point->GetCoordinates());
    if (support)
      onSupport.LocateOnSupport(nullptr, 1);
    sizeMap->SetSizeOnPoint(&onSupport, size, -1.0);
  };
  for (int s = 0; s < sets; ++s)
  {
    // Set s takes the points from offsets[s] up to, but not including, offsets[s + 1], so the
    // offsets hold one entry more than there are sets.
    const int first = offsets[s];
    const int k = offsets[s + 1] - first;
    VyrQelPointOnSupport** p = points + first;
    // Two points have no inner point to average around, so both ends take the full distance
    // between them.
    if (k == 2)
    {
      if (p[0] && p[1])
      {
        const double d = VyrMathPoint(p[0]->GetCoordinates()).DistanceTo(p[1]->GetCoordinates());
        if (d > kEpsilon)
        {
          setSize(p[0], d);
          setSize(p[1], d);
        }
      }
      continue;
    }
    for (int j = 1; j + 1 < k; ++j)
    {
      if (!p[j - 1] || !p[j + 1])
        continue;
      // An inner point takes half the distance between its neighbours. For points at 0, 1 and 4 on
      // a line the distance is 4, so the middle one gets size 2.
      const double d = VyrMathPoint(p[j - 1]->GetCoordinates()).DistanceTo(p[j + 1]->GetCoordinates());
      if (d <= kEpsilon)
        continue;
      if (p[j])
        setSize(p[j], d * 0.5);
      // An end point has one neighbour only and takes the size worked out at the inner point next
      // to it. In a set of three, the single inner point serves both ends.
      if (j == 1 && p[0])
        setSize(p[0], d * 0.5);
      if (j == k - 2 && p[k - 1])
        setSize(p[k - 1], d * 0.5);
    }
  }
  delete[] points;
  delete[] offsets;
  sizeMap->SetSizeImposed(2);
  return S_OK;
}

// Clears the flag and the state whatever the base class returns, then passes that result on. The
// freed arrays and the flag have to go together.
HRESULT VyrEQelStMapping1DSpec::ResetComputation()
{
  FreeComputation();
  const HRESULT result = VyrQelExtIStSpec::ResetComputation();
  _computed = 0;
  _State = VyrQelStSpecUndetermined;
  return result;
}

// Four-sided faces --------------------------------------------------------------------------------

HRESULT VyrEQelStMapping1DSpec::CheckAngles(VyrIQelStPartition* partition, int count, const double* angles,
                                            int*& order)
{
  order = nullptr;
  if (!partition)
    return E_UNEXPECTED;
  if (count < kCorners || !angles)
    return VYR_FAIL("the face has fewer angles than corners");
  order = new (std::nothrow) int[static_cast<std::size_t>(count)];
  if (!order)
    return E_OUTOFMEMORY;
  std::iota(order, order + count, 0);
  // A stable sort keeps vertices with equal angles in their given order, so the choice of corners
  // is repeatable.
  std::stable_sort(order, order + count, [angles](int a, int b) { return angles[a] < angles[b]; });
  // With the angles sorted, testing the first and last of each group covers all those between.
  if (angles[order[0]] < kSmallestCorner || angles[order[kCorners - 1]] > kLargestCorner)
    return VYR_FAIL("a corner angle lies outside the corner range");
  if (count > kCorners && (angles[order[kCorners]] < kSmallestFlat || angles[order[count - 1]] > kLargestFlat))
    return VYR_FAIL("a flat vertex's angle lies outside the flat range");
  return S_OK;
}

// Cuts the face's boundary into sides at its four corners, takes as sources the edges already
// meshed by a spec of their own, and as receivers the edges of the opposite side. On failure,
// sources may already hold some edges.
HRESULT VyrEQelStMapping1DSpec::DecodeDomain(VyrIQelStPartition* face, VyrQelStListOfPartitions& sources,
                                             VyrQelStListOfPartitions& receivers)
{
  if (!face)
    return VYR_FAIL("no face is given");
  VyrIQelStudio* studio = face->GetStudio();
  if (!studio)
    return E_INVALIDARG;
  int loops = 0;
  int count = 0;
  VyrQelStListOfPartitions vertices(10);
  double* angles = nullptr;
  // From here on failures are carried in result instead of returning, so that the arrays are
  // released and the active partition is reset at the end on every path.
  HRESULT result = VyrQelExtIStPartition2D::ComputeAngles(face, studio->GetMeshSize(), loops, count, vertices, angles);
  int* order = nullptr;
  int nbSides = 0;
  int* sideStart = nullptr;
  int* orientations = nullptr;
  VyrQelStListOfPartitions edges(10);
  if (SUCCEEDED(result) && count < kCorners)
    result = E_FAIL;
  if (SUCCEEDED(result))
    result = CheckAngles(face, count, angles, order);
  if (SUCCEEDED(result))
  {
    VyrQelStListOfPartitions corners(kCorners);
    for (int i = 0; i < kCorners; ++i)
      corners.Add(vertices[order[i]]);
    result = VyrQelExtIStPartition2D::OrderLoop(face, corners, edges, nbSides, sideStart, orientations);
    if (SUCCEEDED(result) && nbSides < kCorners)
      result = E_FAIL;
  }
  if (SUCCEEDED(result))
  {
    int sourceSide = -1;
    for (int side = 0; side < nbSides && SUCCEEDED(result); ++side)
      for (int i = sideStart[side]; i < sideStart[side + 1]; ++i)
      {
        VyrIQelStPartition* edge = edges[i];
        VyrIQelStSpec* active = edge ? edge->GetActiveSpec() : nullptr;
        // An edge with no active spec, or one whose spec does not hold it alone, cannot be a
        // source and is passed over.
        if (!active || active->IsExclusivePartition(edge) != 1)
          continue;
        // All sources must lie on one side, or there is no single opposite side to receive them.
        // The break leaves the inner loop, and the failed result then ends the outer one.
        if (sourceSide >= 0 && sourceSide != side)
        {
          result = E_FAIL;
          break;
        }
        sourceSide = side;
        sources.Add(edge);
      }
    if (SUCCEEDED(result) && sourceSide < 0)
      result = E_FAIL;
    if (SUCCEEDED(result))
    {
      // Sides are numbered around the loop, so the opposite one is two further on, wrapping past
      // the last: side 3 faces side 1.
      const int opposite = (sourceSide + 2) % kCorners;
      for (int i = sideStart[opposite]; i < sideStart[opposite + 1]; ++i)
        receivers.Add(edges[i]);
    }
  }
  delete[] angles;
  delete[] order;
  delete[] sideStart;
  delete[] orientations;
  studio->ResetActivePartition(0);
  return result;
}
