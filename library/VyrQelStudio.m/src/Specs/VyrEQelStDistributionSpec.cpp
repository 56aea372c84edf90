// The distribution spec: its attributes, the choice of the 1D law, the cached distribution of its
// partitions and the specification operations that the specs manager asks of it.
#include "VyrEQelStDistributionSpec.h"

#include "VyrCell.h"
#include "VyrFillDictionary.h"
#include "VyrIQelDistribution.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrListPtr.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecTools.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

// Places the nodes of curves by a 1D law named in the DistributionType attribute: even spacing,
// sag, progression or a list of abscissas. LoadDistribution translates the host's distribution
// object into named attributes; ComputeDistribution reads them back and drives a mesher, and
// meshing, size map, size check and simulation go through it. Simulate caches the outcome in three
// tables: the edges of each partition, the inner abscissas laid end to end, and the offsets where
// each partition's abscissas begin. The tables are filled in the order of GetPartitions but looked
// up by rank in _PartitionTags, so the two orders must agree.
VYR_DEFINE_EXTENSION(VyrEQelStDistributionSpec, VyrIQelStSpec, "VyrQelStudioDistributionSpec",
                     "VyrQelStudioDistributionSpecObj", "VyrQelStudioDistributionSpecMinimalObj",
                     "VyrQelStudioDistributionSpec_Memory");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStDistributionSpec);

namespace
{
using VyrQelStSpecTools::InnerAbscissas;
using VyrQelStSpecTools::TakeComputedPoints;
// The same name stands in the registration above; changed in one place only, it would keep
// IsMinimal from recognising the type.
constexpr const char* kMinimalType = "VyrQelStudioDistributionSpecMinimalObj";

// The extension is a kind of every late type it extends: the host object's type decides.
bool IsMinimal(VyrIQelStSpec* spec)
{
  // Goes from the interface to its implementation and from there to the extended object; a null at
  // either step gives false.
  const VyrBaseUnknown* implementation = spec ? spec->GetImpl() : nullptr;
  const VyrBaseUnknown* host = implementation ? implementation->GetExtendedObject() : nullptr;
  return host && host->IsAKindOf(kMinimalType);
}

double ReadDouble(VyrIQelStSpec* spec, const char* name, double fallback = 0.0)
{
  double value = fallback;
  // After a failure the fallback is returned and not the variable, which the call may have
  // touched. With the default fallback, an absent attribute looks the same as one set to 0.0.
  if (FAILED(spec->GetLocalSpecification(VyrUnicodeString(name), 1, &value)))
    return fallback;
  return value;
}

int ReadInt(VyrIQelStSpec* spec, const char* name, int fallback = 0)
{
  int value = fallback;
  if (FAILED(spec->GetLocalSpecification(VyrUnicodeString(name), 1, &value)))
    return fallback;
  return value;
}

HRESULT WriteDouble(VyrIQelStSpec* spec, const char* name, double value)
{
  return spec->SetLocalSpecification(VyrUnicodeString(name), 1, &value);
}

HRESULT WriteInt(VyrIQelStSpec* spec, const char* name, int value)
{
  return spec->SetLocalSpecification(VyrUnicodeString(name), 1, &value);
}

// One partition or, for null, all partitions of the specification.
HRESULT ListPartitions(VyrIQelStSpec* spec, VyrIQelStPartition* partition, VyrQelStListOfPartitions& partitions)
{
  // A partition given by the caller is taken as it is, without a check that it belongs to the
  // specification.
  if (partition)
    return partitions.Add(partition);
  return spec->GetPartitions(partitions);
}

int CountEdgeCells(const VyrListPtrVyrCell& cells)
{
  int count = 0;
  // The list of cells is counted from 1 to Size() inclusive, unlike the plain arrays of this file.
  for (int i = 1; i <= cells.Size(); ++i)
    if (const VyrCell* cell = cells[i]; cell && cell->GetDimension() == 1)
      ++count;
  return count;
}

// A loop: no end vertex, or the same vertex at both ends.
bool IsClosed(VyrIQelStPartition* partition)
{
  unsigned int n = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(n);
  // The fathers of a curve are its end vertices. They are compared as pointers, so two distinct
  // vertices at the same place still make an open curve.
  return n == 0 || !fathers || (n == 2 && fathers[0] == fathers[1]);
}
}  // namespace

VyrEQelStDistributionSpec::VyrEQelStDistributionSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStDistributionSpec");
}

VyrEQelStDistributionSpec::~VyrEQelStDistributionSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStDistributionSpec");
  FreeTables();
}

void VyrEQelStDistributionSpec::FreeTables()
{
  // Each pointer is cleared after its array is freed, because the other methods take a null table
  // for "not computed", and so that a second call does no harm.
  delete[] _abscissas;
  _abscissas = nullptr;
  delete[] _offsets;
  _offsets = nullptr;
  delete[] _edgeCounts;
  _edgeCounts = nullptr;
  _nbOffsets = 0;
}

int VyrEQelStDistributionSpec::FindPartition(const VyrIQelStPartition* partition) const
{
  if (!partition)
    return -1;
  // The comparison is by tag and not by address. The result is the partition's slot in _edgeCounts
  // and _offsets, or -1 for a null or foreign partition.
  const unsigned int tag = partition->GetTag();
  for (std::uint32_t i = 0; i < _NbPartitions; ++i)
    if (_PartitionTags && _PartitionTags[i] == tag)
      return static_cast<int>(i);
  return -1;
}

HRESULT VyrEQelStDistributionSpec::ComputeMeshCondition(VyrIQelStPartition* partition,
                                                        VyrQelStSpecCondition& condition)
{
  // The result need not be looked at: when Simulate fails it leaves _edgeCounts null, and the next
  // test catches that.
  Simulate();
  if (!_edgeCounts || !_offsets || !partition)
    return E_UNEXPECTED;
  // A partition that is not found keeps this initial condition and gets S_OK; for a known one the
  // condition becomes exclusive with the cached number of edges.
  condition.Initialize();
  const int index = FindPartition(partition);
  if (index >= 0)
  {
    condition.Kind = VyrQelStConditionExclusive;
    condition.NbElements = _edgeCounts[index];
  }
  return S_OK;
}

HRESULT VyrEQelStDistributionSpec::ComputeAbscissa(VyrIQelStPartition* partition, int& count, double*& abscissas)
{
  count = 0;
  abscissas = nullptr;
  Simulate();
  if (!_edgeCounts || !_offsets || !_abscissas || !partition)
    return E_UNEXPECTED;
  if (_NbPartitions == 0)
    return VYR_FAIL("the distribution has no partitions");
  const int index = FindPartition(partition);
  // The entry after the partition's own must exist as well, since a range ends where the next one
  // begins.
  if (index < 0 || index + 1 >= _nbOffsets)
    return VYR_FAIL("the partition is not one of the distribution's");
  // With offsets 0, 3, 7, partition 1 owns abscissas 3 to 6, so first is 3 and n is 4. An n of 0
  // is a curve of a single edge: it has no inner node, and the caller gets S_OK with a null array.
  const int first = _offsets[index];
  const int n = _offsets[index + 1] - first;
  if (n <= 0)
    return S_OK;
  // The caller receives a copy of its own to free with delete[], and the cached table stays
  // untouched.
  abscissas = new (std::nothrow) double[static_cast<std::size_t>(n)];
  if (!abscissas)
    return E_OUTOFMEMORY;
  std::copy(_abscissas + first, _abscissas + first + n, abscissas);
  count = n;
  return S_OK;
}

HRESULT VyrEQelStDistributionSpec::UpdateSizeMap(VyrIQelSizeMap* sizeMap, VyrIQelStPartition* partition)
{
  if (!sizeMap)
    return E_UNEXPECTED;
  // A minimal spec asks for one edge and states no size, so the map is left as it is.
  if (IsMinimal(this))
    return S_FALSE;
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(ListPartitions(this, partition, partitions));
  ResetSizeMapApplicable();
  VyrQelTessSupport* support = _Studio ? _Studio->GetGeomSupport() : nullptr;
  // The size goes on the point of the tessellated support under the distribution's point.
  const auto setSize = [sizeMap, support](const VyrQelPointOnSupport* point, double size) {
    // Without a tessellated support the point keeps the coordinates of the curve point and is not
    // located.
    VyrQel2DPointOnSupport onSupport(support, point->GetCoordinates());
    if (support)
      onSupport.LocateOnSupport(nullptr, 1);
    return sizeMap->SetSizeOnPoint(&onSupport, size, -1.0);
  };
  HRESULT result = S_OK;
  for (VyrIQelStPartition* edge : partitions)
  {
    if (!edge || edge->GetDimension() != 1)
      continue;
    // A distribution that cannot be computed fails the update: it gives the map no size.
    VyrQelStMesher1D mesher;
    VYR_TRY(mesher.SetSupport(edge));
    VYR_TRY(ComputeDistribution(this, mesher, nullptr));
    int n = 0;
    VyrQelPointOnSupport** points = nullptr;
    // Points that cannot be read count as none: the curve adds no size and the loop goes on with
    // the next one.
    if (FAILED(mesher.GetComputedPoints(n, points)))
      n = 0;
    const std::unique_ptr<VyrQelPointOnSupport*[]> held(points);  // the points stay the mesher's
    if (n > 2)
    {
      std::vector<double> sizes(static_cast<std::size_t>(n), 0.0);
      // The size at an inner point is half the distance between its two neighbours: neighbours 6
      // apart give 3. The sizes are kept because the end points need them after the loop.
      for (int i = 1; i + 1 < n && SUCCEEDED(result); ++i)
      {
        if (!points[i - 1] || !points[i] || !points[i + 1])
          continue;
        double d = 0.0;
        result = points[i - 1]->ComputeDistance(points[i + 1], d, nullptr);
        if (SUCCEEDED(result))
        {
          sizes[static_cast<std::size_t>(i)] = d * 0.5;
          result = setSize(points[i], d * 0.5);
        }
      }
      // An end point has a neighbour on one side only, so it takes the size of the nearest inner
      // point. With three points, both ends use the same entry, sizes[1].
      if (SUCCEEDED(result) && points[0])
        result = setSize(points[0], sizes[1]);
      if (SUCCEEDED(result) && points[n - 1])
        result = setSize(points[n - 1], sizes[static_cast<std::size_t>(n - 2)]);
    }
    else if (n == 2 && points[0] && points[1])
    {
      // With two points the curve is a single edge, and its length is the size at both ends. A
      // length that is practically zero is ignored, so that no zero size reaches the map.
      double d = 0.0;
      result = points[0]->ComputeDistance(points[1], d, nullptr);
      if (SUCCEEDED(result) && d > std::numeric_limits<double>::epsilon())
      {
        result = setSize(points[0], d);
        if (SUCCEEDED(result))
          result = setSize(points[1], d);
      }
    }
    if (FAILED(result))
      return result;
  }
  const HRESULT imposed = sizeMap->SetSizeImposed(2);
  return FAILED(imposed) ? imposed : result;
}

int VyrEQelStDistributionSpec::GetSupportDimension()
{
  return 1;
}

int VyrEQelStDistributionSpec::IsMultiSupports()
{
  return 0;
}

HRESULT VyrEQelStDistributionSpec::Mesh1D(VyrIQelStPartition* partition, int* violatedSeed)
{
  if (!partition)
    return E_FAIL;
  // The previous mesh is removed before the law is computed, so a failure further down leaves the
  // curve empty.
  partition->Empty(0);
  VyrQelStMesher1D mesher;
  VYR_TRY(mesher.SetSupport(partition));
  const HRESULT computed = ComputeDistribution(this, mesher, violatedSeed);
  if (FAILED(computed))
    return computed;
  return mesher.Execute(_Studio && _Studio->GetDimension() == 1 ? 1 : 0);
}

HRESULT VyrEQelStDistributionSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (partition)
  {
    // A vertex or a curve can be meshed alone. This path does not touch _edgeCounts, which only
    // the run over all partitions renews.
    switch (partition->GetDimension())
    {
    case 0:
      return VyrQelStServices::Mesh0D(partition);
    case 1:
      return Mesh1D(partition, nullptr);
    default:
      return E_UNEXPECTED;
    }
  }

  delete[] _edgeCounts;
  // There is at least one slot, and the counts start at zero, so a partition skipped in the loop
  // below reads as 0 edges.
  _edgeCounts = new (std::nothrow) std::int32_t[std::max<std::uint32_t>(_NbPartitions, 1)]();
  if (!_edgeCounts)
    return E_OUTOFMEMORY;
  VyrQelStListOfPartitions partitions(10);
  if (FAILED(GetPartitions(partitions)))
    return VYR_FAIL("the distribution's partitions cannot be read");
  for (VyrIQelStPartition* edge : partitions)
    if (edge)
    {
      // The imposed nodes must survive the later optimisation of the faces.
      edge->ResetAttributes();
      edge->SetTopoOptimizable(0, 0);
      edge->SetSmoothable(0, 0);
    }
  ResetViolatedSeed();
  VyrQelStListOfPartitions violating(1);
  int index = 0;
  for (VyrIQelStPartition* edge : partitions)
  {
    // The slot advances for skipped partitions too, which keeps each count at the rank of its
    // partition.
    const int slot = index++;
    if (!edge || edge->IsIdle())
      continue;
    int violated = 0;
    VYR_TRY(Mesh1D(edge, &violated));
    // Protects the array if the list holds more entries than _NbPartitions announces.
    if (slot < static_cast<int>(std::max<std::uint32_t>(_NbPartitions, 1)))
      _edgeCounts[slot] = edge->GetNumberOf(1);
  }
  SetViolatedSeed(violating);
  return UpdateTimeStamp();
}

HRESULT VyrEQelStDistributionSpec::ComputeState(VyrQelStSpecState& state)
{
  state = VyrQelStSpecInvalid;
  VyrQelStListOfPartitions partitions(10);
  if (FAILED(GetPartitions(partitions)) || partitions.GetNumberOf() == 0)
    return S_OK;
  // One entry that is null or not a curve makes the whole spec invalid. After this loop the
  // entries can be used without a null test.
  for (VyrIQelStPartition* edge : partitions)
    if (!edge || edge->GetDimension() != 1)
      return S_OK;
  int count = 0;
  // Only the success of the query matters here; the type itself is judged when Simulate runs the
  // law.
  if (FAILED(GetNumberOfValues(VyrUnicodeString("DistributionType"), count)))
    return S_OK;
  // The simulation runs the law on the partitions, so a law that cannot be computed, or a loop
  // with too few edges, makes the spec invalid before anything is meshed.
  if (FAILED(Simulate()))
    return S_OK;
  state = VyrQelStSpecValid;
  bool meshed = true;
  for (VyrIQelStPartition* edge : partitions)
    if (edge->GetMeshState() < VyrQelStMeshMeshed)
      meshed = false;
  if (meshed)
    state = VyrQelStSpecMeshed;
  return S_OK;
}

HRESULT VyrEQelStDistributionSpec::LoadAttributes(VyrIQelLocalSpecification* localSpecification)
{
  return LoadDistribution(this, localSpecification);
}

HRESULT VyrEQelStDistributionSpec::ResetComputation()
{
  // The tables go together with the state, so the next Simulate computes them anew from the
  // current attributes.
  FreeTables();
  _State = VyrQelStSpecUndetermined;
  return VyrQelExtIStSpec::ResetComputation();
}

HRESULT VyrEQelStDistributionSpec::CheckMeshSizes(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  VyrQelStListOfPartitions partitions(10);
  GetPartitions(partitions);
  for (VyrIQelStPartition* edge : partitions)
  {
    if (!edge || edge->GetDimension() != 1)
      continue;
    // The sizes come from a distribution computed here and not from the mesh, so the check also
    // works on curves that are not meshed yet.
    VyrQelStMesher1D mesher;
    VYR_TRY(mesher.SetSupport(edge));
    VYR_TRY(ComputeDistribution(this, mesher, nullptr));
    double mean = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    mesher.GetMeshSizes(mean, minimum, maximum);
    studio->CheckMeshSizes(mean, minimum, maximum, edge);
  }
  return S_OK;
}

HRESULT VyrEQelStDistributionSpec::ComputeDistribution(VyrIQelStPartition* partition, int& count,
                                                       VyrQelPointOnSupport**& points)
{
  count = 0;
  points = nullptr;
  if (!partition)
    return E_INVALIDARG;
  VyrQelStMesher1D mesher;
  // A support that the mesher refuses is not reported as an error: the caller gets S_OK with no
  // points.
  if (FAILED(mesher.SetSupport(partition)))
    return S_OK;
  ComputeDistribution(this, mesher, nullptr);
  TakeComputedPoints(mesher, count, points);
  return S_OK;
}

HRESULT VyrEQelStDistributionSpec::Simulate()
{
  // Both conditions are needed: a failed simulation drops the counts without touching the state,
  // and a positive state alone would then pass for a usable cache.
  if (_State > 0 && _edgeCounts)
    return S_OK;
  FreeTables();
  // One slot more than there are partitions, because the offsets need a closing entry. Two
  // partitions with 3 and 4 inner nodes give the offsets 0, 3, 7 and the edge counts 4 and 5.
  const std::size_t slots = static_cast<std::size_t>(_NbPartitions) + 1;
  _edgeCounts = new (std::nothrow) std::int32_t[slots]();
  _offsets = new (std::nothrow) std::int32_t[slots]();
  if (!_edgeCounts || !_offsets)
  {
    FreeTables();
    return E_OUTOFMEMORY;
  }
  VyrQelStListOfPartitions partitions(10);
  if (FAILED(GetPartitions(partitions)))
  {
    FreeTables();
    return VYR_FAIL("the distribution's partitions cannot be read");
  }
  std::vector<double> collected;
  int index = 0;
  for (VyrIQelStPartition* edge : partitions)
  {
    // Stops early enough to leave room for the closing offset if the list is longer than
    // _NbPartitions.
    if (static_cast<std::size_t>(index) + 1 >= slots)
      break;
    // Taken before this partition's abscissas are appended, so it points at the first of them.
    _offsets[index] = static_cast<std::int32_t>(collected.size());
    VyrQelStMesher1D mesher;
    HRESULT result = mesher.SetSupport(edge);
    if (SUCCEEDED(result))
      result = ComputeDistribution(this, mesher, nullptr);
    std::vector<double> inner;
    if (SUCCEEDED(result))
      result = InnerAbscissas(mesher, inner);
    if (FAILED(result))
    {
      // Dropping the counts is enough to mark the cache as unusable; the other tables are freed by
      // the next call or by ResetComputation.
      delete[] _edgeCounts;
      _edgeCounts = nullptr;
      return result;
    }
    // The inner nodes cut the curve into one edge more than their number; a curve without inner
    // nodes is one edge.
    _edgeCounts[index] = static_cast<std::int32_t>(inner.size()) + 1;
    collected.insert(collected.end(), inner.begin(), inner.end());
    ++index;
  }
  // After the loop, index is the number of partitions handled, so this entry closes the last
  // range. _nbOffsets records how many offsets are valid, which ComputeAbscissa checks.
  _offsets[index] = static_cast<std::int32_t>(collected.size());
  _nbOffsets = index + 1;
  _abscissas = new (std::nothrow) double[collected.size() + 1];
  if (!_abscissas)
  {
    FreeTables();
    return E_OUTOFMEMORY;
  }
  std::copy(collected.begin(), collected.end(), _abscissas);
  // A loop needs three edges to stay a loop.
  if (partitions.GetNumberOf() == 1 && partitions[0] && IsClosed(partitions[0]) && _edgeCounts[0] < 3)
  {
    // The counts are dropped before the failure is returned, so that the next call computes again
    // and does not take them for a valid cache.
    delete[] _edgeCounts;
    _edgeCounts = nullptr;
    return VYR_FAIL("a closed partition would get fewer than three edges");
  }
  return S_OK;
}

HRESULT VyrEQelStDistributionSpec::ComputePartitions()
{
  // What follows is only the fallback for when the base class cannot find the partitions.
  if (SUCCEEDED(VyrQelExtIStSpec::ComputePartitions()))
    return S_OK;
  const VyrIQelLocalSpecification_var local(this);
  if (!local)
    return S_FALSE;

  VyrQelListOfPath paths;
  VYR_TRY(local->GetSupports("ConnectorList", paths));
  VyrListPtrVyrCell connectorCells;
  for (int i = 1; i <= paths.Size(); ++i)
    VYR_TRY(VyrQelPathServices::GetCellsOfSupport(paths[i], connectorCells, nullptr, 1, 0, 0, 0));
  // The connector's curve cells are counted so that they can be compared with those of the linked
  // partitions at the end.
  const int connectorEdges = CountEdgeCells(connectorCells);

  const VyrIQelGeometryLink_var link(this);
  if (!link)
    return VYR_FAIL("the distribution is not linked to the geometry");
  int count = 0;
  VyrIQelStPartition** linked = nullptr;
  if (FAILED(link->GetPartitions(local, count, linked)))
  {
    delete[] linked;
    return VYR_FAIL("the distribution's linked partitions cannot be read");
  }
  // Only the array is freed on return; the partitions it points to are not.
  const std::unique_ptr<VyrIQelStPartition*[]> held(linked);

  VyrQelStIsoDistribution iso;
  GetSpec(this, iso);
  // A positive size without a count: size 5 with 0 elements qualifies, while size 5 with 8
  // elements does not.
  const bool sizeDriven = iso.Size > 0.0 && iso.NbEdges < 1;
  // The law is applied to each partition separately, so a count of 8 on two linked objects would
  // place 8 edges on each, 16 together. A size has no such problem.
  if (count >= 2 && !sizeDriven)
    return VYR_FAIL("several linked objects need a size, not a number of edges");
  VyrQelStListOfPartitions partitions(10);
  int partitionEdges = 0;
  for (int i = 0; i < count && linked; ++i)
  {
    VyrIQelStPartition* partition = linked[i];
    if (!partition)
      continue;
    VyrQelListOfPath partitionPaths;
    VyrListPtrVyrCell cells;
    partition->GetGeometries(partitionPaths, cells);
    partitionEdges += CountEdgeCells(cells);
    partitions.Add(partition);
  }
  // With a count, the partitions must have as many curve cells as the connector: 3 in the
  // connector against 2 in the partitions is refused. With a size the comparison is waived.
  if (connectorEdges == partitionEdges || sizeDriven)
    return SetPartitions(partitions);
  return VYR_FAIL("the partitions do not cover the connector's edges");
}

HRESULT VyrEQelStDistributionSpec::ComputeDistribution(VyrIQelStSpec* spec, VyrQelStMesher1D& mesher,
                                                       int* violatedSeed)
{
  if (violatedSeed)
    *violatedSeed = 0;
  if (!spec)
    return E_UNEXPECTED;
  if (!spec->GetStudio())
    return VYR_FAIL("the spec has no studio");
  int minEdges = 0;
  // A mesher without a support leaves the minimum at 0.
  if (VyrIQelStPartition* support = mesher.GetSupport())
    VYR_TRY(VyrQelStMesher1D::ComputeMinMeshEdge(support, minEdges));

  if (IsMinimal(spec))
  {
    // One edge is asked for whatever the attributes hold, with the support's minimum still passed
    // on. Returning here also means that a minimal spec needs no DistributionType.
    VyrQelStIsoDistribution minimal;
    minimal.Size = 0.0;
    minimal.NbEdges = 1;
    minimal.MinNbEdges = minEdges;
    return mesher.Compute(minimal);
  }

  VyrUnicodeString type;
  if (FAILED(spec->GetLocalSpecification(VyrUnicodeString("DistributionType"), 1, &type)))
    return VYR_FAIL("the spec has no distribution type");
  HRESULT result = E_FAIL;
  if (type == VyrUnicodeString("Isometric") || type == VyrUnicodeString("Uniform"))
  {
    VyrQelStIsoDistribution iso;
    VYR_TRY(GetSpec(spec, iso));
    // The support's minimum fills in only where the spec gives none; a given NbMinEdges of 1 or
    // more is kept.
    if (iso.MinNbEdges < 1)
      iso.MinNbEdges = minEdges;
    result = mesher.Compute(iso);
  }
  else if (type == VyrUnicodeString("Sag"))
  {
    VyrQelStMesher1D::SagSpec sag;
    VYR_TRY(GetSpec(spec, sag));
    // Has to follow GetSpec, which sets this field to 0.
    sag.MinNbEdges = minEdges;
    result = mesher.Compute(sag);
  }
  else if (type == VyrUnicodeString("Progress"))
  {
    VyrQelStMesher1D::ProgressSpec progress;
    VYR_TRY(GetSpec(spec, progress));
    result = mesher.Compute(progress, 0);
  }
  else if (type == VyrUnicodeString("Law"))
  {
    VyrQelStMesher1D::LawSpec law;
    // For this law GetSpec also runs the mesher on the abscissas, which is why no Compute follows
    // as in the other branches.
    result = GetSpec(spec, law, mesher);
    if (FAILED(result))
      return result;
  }
  else
    return VYR_FAIL("the distribution type is none the mesher knows");

  // The reversal works on positions and not on the law's parameters, so it serves each type alike.
  // The positions 0, 0.2, 1 seen from the other end are 0, 0.8, 1.
  if (SUCCEEDED(result) && ReadInt(spec, "Reverse") != 0)
  {
    std::vector<double> values;
    int given = 0;
    if (SUCCEEDED(spec->GetNumberOfValues(VyrUnicodeString("Abscissas"), given)) && given > 0)
    {
      values.assign(static_cast<std::size_t>(given), 0.0);
      if (FAILED(spec->GetLocalSpecification(VyrUnicodeString("Abscissas"), given, values.data())))
        values.clear();
    }
    // Abscissas stored in the spec come first. Only when there are none, or they cannot be read,
    // are those of the computation above used, which the mesher must then have finished.
    if (values.empty())
    {
      if (mesher.GetState() < VyrQelStMesher1D::Computed)
        return VYR_FAIL("no abscissas are given and the mesher has computed none");
      std::vector<double> inner;
      VYR_TRY(InnerAbscissas(mesher, inner));
      // The inner abscissas leave out the ends, so these are added around them: 0.2 and 0.5 become
      // 0, 0.2, 0.5, 1.
      values.push_back(0.0);
      values.insert(values.end(), inner.begin(), inner.end());
      values.push_back(1.0);
    }
    auto* reversed = new (std::nothrow) double[values.size()];
    if (!reversed)
      return E_OUTOFMEMORY;
    std::copy(values.begin(), values.end(), reversed);
    const int n = static_cast<int>(values.size());
    if (SUCCEEDED(VyrQelStMesher1D::ReverseDistribution(n, reversed)))
    {
      // The reversed computation is the law's own outcome: its failure changes nothing here.
      mesher.SetSupport(mesher.GetSupport());
      // The same mesher is computed a second time, so the caller finds the reversed points in the
      // object it passed in.
      mesher.Compute(n, reversed);
    }
    delete[] reversed;
  }
  return result;
}

HRESULT VyrEQelStDistributionSpec::GetSpec(VyrIQelStSpec* spec, VyrQelStIsoDistribution& isoDistribution)
{
  if (!spec)
    return E_UNEXPECTED;
  // An absent attribute reads as 0, which stands for "not given": ComputePartitions relies on this
  // to tell a size from a count.
  isoDistribution.Size = ReadDouble(spec, "SizeValue");
  isoDistribution.NbEdges = ReadInt(spec, "NbElements");
  isoDistribution.MinNbEdges = ReadInt(spec, "NbMinEdges");
  return S_OK;
}

HRESULT VyrEQelStDistributionSpec::GetSpec(VyrIQelStSpec* spec, VyrQelStMesher1D::LawSpec& lawSpec,
                                           VyrQelStMesher1D& mesher)
{
  if (!spec)
    return E_UNEXPECTED;
  lawSpec.NbElements = ReadInt(spec, "NbElements");
  lawSpec.Reverse = ReadInt(spec, "Reverse");
  int count = 0;
  // The abscissas are the law itself, so unlike the other attributes they have no default, and an
  // empty list is a failure.
  if (FAILED(spec->GetNumberOfValues(VyrUnicodeString("Abscissas"), count)) || count == 0)
    return VYR_FAIL("the law has no abscissas");
  auto* abscissas = new (std::nothrow) double[static_cast<std::size_t>(count)];
  if (!abscissas)
    return E_OUTOFMEMORY;
  HRESULT result = spec->GetLocalSpecification(VyrUnicodeString("Abscissas"), count, abscissas);
  // The computation is done here, while the array still exists; on return the mesher holds the law
  // and the array can go.
  if (SUCCEEDED(result))
    result = mesher.Compute(count, abscissas);
  delete[] abscissas;
  return result;
}

HRESULT VyrEQelStDistributionSpec::GetSpec(VyrIQelStSpec* spec, VyrQelStMesher1D::ProgressSpec& progressSpec)
{
  if (!spec)
    return E_UNEXPECTED;
  progressSpec.FirstSize = ReadDouble(spec, "Size1");
  progressSpec.LastSize = ReadDouble(spec, "Size2");
  // The names cross over: attribute Ratio21 feeds the field Ratio, and attribute Ratio feeds
  // Growth. LoadDistribution writes only Ratio21.
  progressSpec.Ratio = ReadDouble(spec, "Ratio21");
  progressSpec.Growth = ReadDouble(spec, "Ratio");
  progressSpec.NbEdges = ReadInt(spec, "NbElements");
  progressSpec.Symmetric = ReadInt(spec, "Symmetric");
  // LoadDistribution stores 0 or 1 here, according to which of its two progressions the host uses.
  progressSpec.Law = ReadInt(spec, "Type");
  return S_OK;
}

HRESULT VyrEQelStDistributionSpec::GetSpec(VyrIQelStSpec* spec, VyrQelStMesher1D::SagSpec& sagSpec)
{
  if (!spec)
    return E_UNEXPECTED;
  sagSpec.Size = ReadDouble(spec, "SizeValue");
  sagSpec.MinSize = ReadDouble(spec, "MinSize");
  sagSpec.AbsoluteSag = ReadDouble(spec, "AbsSag");
  sagSpec.ProportionalSag = ReadDouble(spec, "ProSag");
  // These two do not come from the attributes. ComputeDistribution fills in the minimum after this
  // call.
  sagSpec.SizeMap = nullptr;
  sagSpec.MinNbEdges = 0;
  return S_OK;
}

HRESULT VyrEQelStDistributionSpec::LoadDistribution(VyrIQelStSpec* spec, VyrIQelLocalSpecification* localSpecification)
{
  if (!spec || !localSpecification)
    return E_INVALIDARG;
  VyrListPtr<VyrBaseUnknown> objects;
  if (FAILED(localSpecification->GetExternalReferences("VyrQelStudioDistribution", objects)))
    return VYR_FAIL("the distribution's external references cannot be read");
  VyrIQelDistribution_var distribution;
  // The first reference that offers the distribution interface is used, and later ones are
  // ignored.
  for (VyrBaseUnknown* object : objects)
    if (object && !distribution)
      distribution = VyrIQelDistribution_var(object);
  if (!distribution)
    return VYR_FAIL("no external reference is a distribution");

  int type = 0;
  distribution->GetType(type);
  VyrUnicodeString typeName;
  if (type == 1)
    typeName = VyrUnicodeString("Isometric");
  else if (type == 2 || type == 3)
  {
    // Host types 2 and 3 are both progressions; what tells them apart is kept in the Type
    // attribute as 0 or 1.
    typeName = VyrUnicodeString("Progress");
    if (FAILED(WriteInt(spec, "Type", type - 2)))
      return VYR_FAIL("the progression's type cannot be written");
  }
  else if (type == 4)
    typeName = VyrUnicodeString("Law");
  if (FAILED(spec->SetLocalSpecification(VyrUnicodeString("DistributionType"), 1, &typeName)))
    return VYR_FAIL("the distribution type cannot be written");

  // The flags record which values the type and mode call for. Only those are read from the host,
  // and only those must be positive.
  bool readElements = false;
  bool readSize1 = false;
  bool readSize2 = false;
  bool readRatio = false;
  if (type == 1)
  {
    // Mode 1 is a number of elements; any other mode, including the initial 0, is a size.
    int mode = 0;
    distribution->GetIsometricMode(mode);
    (mode == 1 ? readElements : readSize1) = true;
  }
  else if (type == 2 || type == 3)
  {
    // Mode 1 reads count and ratio, 2 and 3 count and first size, 4 and 5 ratio and first size, 6
    // both sizes. A mode outside 1 to 6 reads nothing.
    int mode = 0;
    distribution->GetProgressMode(mode);
    readElements = mode >= 1 && mode <= 3;
    readRatio = mode == 1 || mode == 4 || mode == 5;
    readSize1 = mode >= 2 && mode <= 6;
    readSize2 = mode == 6;
  }
  else if (type == 4)
    readElements = true;

  unsigned char symmetric = 0;
  unsigned char reverse = 0;
  distribution->GetSymmetric(symmetric);
  distribution->GetReverse(reverse);

  double size1 = 0.0;
  double size2 = 0.0;
  double ratio = 0.0;
  if (readElements)
  {
    // Starting from 0 means that a host which gives no number is refused by the same test as a
    // count below one.
    int elements = 0;
    distribution->GetNumberOfElements(elements);
    if (elements < 1 || FAILED(WriteInt(spec, "NbElements", elements)))
      return VYR_FAIL("the number of elements is below one or cannot be written");
  }
  if (readSize1)
  {
    distribution->GetSize1(size1);
    // Written as "not above zero", the test also refuses a NaN, which "zero or less" would let
    // pass. The size goes to Size1 for a progression and to SizeValue for even spacing, so the
    // type need not be tested again.
    if (!(size1 > 0.0) || FAILED(WriteDouble(spec, "Size1", size1)) || FAILED(WriteDouble(spec, "SizeValue", size1)))
      return VYR_FAIL("the first size is not positive or cannot be written");
  }
  if (readSize2)
  {
    distribution->GetSize2(size2);
    if (!(size2 > 0.0) || FAILED(WriteDouble(spec, "Size2", size2)))
      return VYR_FAIL("the second size is not positive or cannot be written");
  }
  if (readRatio)
  {
    distribution->GetRatio(ratio);
    if (!(ratio > 0.0) || FAILED(WriteDouble(spec, "Ratio21", ratio)))
      return VYR_FAIL("the ratio is not positive or cannot be written");
  }
  // Both flags are written only when set, since ReadInt takes an absent attribute as 0.
  if (symmetric && FAILED(WriteInt(spec, "Symmetric", 1)))
    return VYR_FAIL("the symmetry cannot be written");
  if (reverse && FAILED(WriteInt(spec, "Reverse", 1)))
    return VYR_FAIL("the reversal cannot be written");

  if (symmetric && reverse)
  {
    // A symmetric progression read backwards: its ends exchange. A size the host did not give stays
    // 0.0, which the progression law reads as one to complete from the other values; only an
    // exchanged value that was given must stay positive.
    const double first = readSize2 ? size2 : 0.0;
    const double last = readSize1 ? size1 : 0.0;
    if (FAILED(WriteDouble(spec, "Size1", first)) || (readSize2 && !(first > 0.0)))
      return VYR_FAIL("the reversed first size is not positive or cannot be written");
    if (FAILED(WriteDouble(spec, "Size2", last)) || (readSize1 && !(last > 0.0)))
      return VYR_FAIL("the reversed second size is not positive or cannot be written");
    // The ratio between the ends is inverted along with them: 4 becomes 0.25. The division is
    // defined because the ratio was found positive when it was read.
    if (readRatio && (FAILED(WriteDouble(spec, "Ratio21", 1.0 / ratio)) || !(1.0 / ratio > 0.0)))
      return VYR_FAIL("the reversed ratio is not positive or cannot be written");
  }

  if (type == 4)
  {
    // The law is fetched only to learn whether there is one; the positions come from the
    // distribution. The reference obtained here is released below, on failure as well as on
    // success. Without a law no abscissas are written, and the load still succeeds.
    VyrBaseUnknown* law = nullptr;
    VYR_TRY(distribution->GetLaw(law));
    if (law)
    {
      int count = 0;
      double* abscissas = nullptr;
      HRESULT result = distribution->GetAbscissas(count, abscissas);
      if (SUCCEEDED(result))
        result = spec->SetLocalSpecification(VyrUnicodeString("Abscissas"), count, abscissas);
      // The array is freed, and the law released, before the result is tested, so that the early
      // return leaks neither.
      delete[] abscissas;
      law->Release();
      if (FAILED(result))
        return result;
    }
  }
  spec->SetImpactMode(1);
  return S_OK;
}
