// The seam-weld distribution: the weld's edge partitions ordered into wires, one node distribution
// per wire from the weld's seed, fitted to the other welds of the mesh part, split into per-partition
// node lists and finally made into studio nodes and edges. The support the wires lie on and the
// points located on it live in VyrQelStSeamWeldSupport.cpp.
#include "VyrQelStSeamWeld.h"

#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSeamWeldSpecServices.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStSeamWeldLocal.h"
#include "VyrQelStServices.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

using namespace VyrQelStSeamWeldLocal;

namespace
{
constexpr const char* kClassName = "VyrQelStSeamWeld";
constexpr const char* kWeldType = "VyrQelExternalCurveWeldLocalSpec";
constexpr int kCapacityFactor = 10;  // room for the nodes that reconciliation may add

VyrIQelLocalSpecification_var LocalOf(VyrBaseUnknown* spec) { return VyrIQelLocalSpecification_var(spec); }

// Looks up the first node meshed on a vertex and hands it back in node, which is null when the
// vertex is null, the lookup fails or the vertex carries no node. The return value is just the
// vertex passed in, so callers must test node.
VyrIQelStPartition* FirstNode(VyrIQelStPartition* vertex, VyrQelStNode*& node)
{
  node = nullptr;
  VyrQelStListOfObjects nodes;
  if (vertex && SUCCEEDED(vertex->GetComposition(VyrQelStTypeNode, nodes)) && nodes.GetNumberOf() > 0)
    node = static_cast<VyrQelStNode*>(nodes[0]);
  return vertex;
}
}  // namespace

VyrQelStSeamWeld::VyrQelStSeamWeld()
    : _partitions(10),
      _junctions(10),
      _imposedAbscissas(32, 100),
      _imposedKinds(32, 100),
      _imposedEdges(32, 100),
      _vertexPositions(32, 100),
      _duplicated(100, 32)
{
  _seed.Reset();
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrQelStSeamWeld::~VyrQelStSeamWeld()
{
  Reset();
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

// Frees everything the object owns and returns it to its freshly built state, the seed and the
// studio included. Callers that go on using the object must fill _partitions, _studio and _seed
// again afterwards.
HRESULT VyrQelStSeamWeld::Reset()
{
  // A distribution that failed part way leaves points past the offsets it wrote: every slot is looked at.
  if (_nodePoints)
    for (int i = 0; i < _capacity; ++i)
      delete _nodePoints[i];
  // Cleared only after the loop above, which needs it as its bound.
  _capacity = 0;
  // The map owns its points but not the vertices used as keys, so only the values are deleted.
  // This has to come before Initialize, which would lose the pointers.
  for (VyrQelMapPtrToPtr* map : {&_vertexPositions})
    for (int i = 0; i < map->Size(); ++i)
    {
      void* key = nullptr;
      void* value = nullptr;
      if (map->GetElement(i, key, value))
        delete static_cast<VyrQelPointOnSupport*>(value);
    }
  ClearImposedAbscissas(_imposedAbscissas, _imposedKinds);
  _imposedEdges.Initialize(32, 100);
  _vertexPositions.Initialize(32, 100);
  _orientations.RemoveAll();
  _duplicated.Reset();
  delete[] _wireStarts;
  _wireStarts = nullptr;
  delete[] _offsets;
  _offsets = nullptr;
  delete[] _parameters;
  _parameters = nullptr;
  delete[] _nodePoints;
  _nodePoints = nullptr;
  _partitions.Reset();
  _junctions.Reset();
  _computed = 0;
  _wireCount = 0;
  _studio = nullptr;
  _seed.Reset();
  return S_OK;
}

// Replaces the seed field by field. SetSupport reads the seed from the spec each time it succeeds,
// so a seed given here has to be set after that call to last.
HRESULT VyrQelStSeamWeld::UpdateSeed(const VyrQelStSeedData& seed)
{
  _seed.Reset();
  _seed.SeedMode = seed.SeedMode;
  _seed.Size = seed.Size;
  _seed.NbElements = seed.NbElements;
  _seed.DistributionKeys = seed.DistributionKeys;
  _seed.DistributionOffsets = seed.DistributionOffsets;
  _seed.Abscissas = seed.Abscissas;
  return S_OK;
}

// Reads the seed from the spec's attributes, then the abscissas imposed per support. A spec that
// is not a local specification gives an empty seed and S_OK, while a null one is an error.
HRESULT VyrQelStSeamWeld::InitializeSeed(VyrBaseUnknown* spec, VyrQelStSeedData& seed)
{
  if (!spec)
    return E_INVALIDARG;
  seed.Reset();
  VyrIQelLocalSpecification_var local = LocalOf(spec);
  if (!local)
    return S_OK;
  // Only Type 3 reads a size and only Type 2 a number, so at most one of them is non-zero. Type 2
  // with 8 elements gives size 0 and number 8, hence ImposedNumber; with both at zero the mode
  // stays as Reset left it.
  int type = 0;
  local->GetAttribute("Type", type);
  double size = 0.0;
  int number = 0;
  if (type == 3)
    local->GetAttribute("SizeValue", size);
  else if (type == 2)
    local->GetAttribute("NbElementsValue", number);
  seed.Size = size;
  seed.NbElements = number;
  if (size > 0.0 && number == 0)
    seed.SeedMode = VyrQelStSeedData::ImposedSize;
  else if (size != 0.0)
    return VYR_FAIL("the seed's size is negative or comes with a number of elements");
  else if (number > 0)
    seed.SeedMode = VyrQelStSeedData::ImposedNumber;
  else if (number < 0)
    return VYR_FAIL("the seed's number of elements is negative");

  VyrIQelStSeamWeldSpecServices_var services(spec);
  const int n = services ? services->GetNumberOfSupports() : 0;
  if (n <= 0)
    return S_OK;
  // The offsets start with 0 and so hold one entry more than the keys. Supports with 3 and 2
  // abscissas give 0, 3, 5, and the 1-based key i owns the abscissas from offset[i] + 1 to
  // offset[i + 1].
  seed.DistributionOffsets.Append(0);
  for (int i = 1; i <= n; ++i)
  {
    unsigned int key = 0;
    int orientation = 0, count = 0;
    double* abscissas = nullptr;
    services->GetSupport(i, key, orientation, count, abscissas);
    if (key >= 1 && key != static_cast<unsigned int>(-1) && std::abs(orientation) == 1 && count >= 1 && abscissas)
    {
      // The orientation travels as the sign of the key: tag 7 run backwards is stored as -7.
      // Whoever compares keys with partition tags must take the absolute value first.
      seed.DistributionKeys.Append(static_cast<int>(key) * orientation);
      seed.DistributionOffsets.Append(seed.DistributionOffsets[seed.DistributionOffsets.Size()] + count);
      for (int j = 0; j < count; ++j)
        seed.Abscissas.Append(abscissas[j]);
    }
    // The array belongs to this loop once GetSupport has filled it, so it is freed for rejected
    // supports too.
    delete[] abscissas;
  }
  return S_OK;
}

// Collects the seam-weld specs of the mesh part that the given spec belongs to, the spec itself
// not being filtered out. S_FALSE means that the specifications could not be read or that there
// are none.
HRESULT VyrQelStSeamWeld::GetAllSpecs(VyrBaseUnknown* spec, VyrQelArrayOfPtr& specs)
{
  specs.RemoveAll();
  if (!spec)
    return E_INVALIDARG;
  VyrIQelLocalSpecification_var local = LocalOf(spec);
  VyrIQelMeshPart* part = nullptr;
  if (!local || FAILED(local->GetMeshPart(part)) || !part)
    return VYR_FAIL("the spec is not a local specification with a mesh part");
  VyrIQelLocalSpecificationAccess_var access(part->GetComponent("Topology"));
  part->Release();
  VyrListValVyrBaseUnknown_var all;
  if (!access || FAILED(access->GetSpecifications("", all)) || all.Size() == 0)
    return S_FALSE;
  for (int i = 1; i <= all.Size(); ++i)
  {
    VyrBaseUnknown* object = all[i].Get();
    VyrIQelStSpec_var studioSpec(object);
    if (!studioSpec)
      continue;
    // The kind is the host object's: the entry may be one of its extensions.
    VyrBaseUnknown* host = object->GetExtendedObject() ? object->GetExtendedObject() : object->GetImpl();
    if (host && host->IsAKindOf(kWeldType))
      specs.Append(object);
  }
  return S_OK;
}

// Groups the partitions into wires. Wire w then owns the partitions from _wireStarts[w] up to
// _wireStarts[w + 1] - 1, so two wires of 3 and 2 partitions give 0, 3, 5. _orientations runs
// parallel to _partitions but is 1-based.
HRESULT VyrQelStSeamWeld::OrderPartitionsByContinuity()
{
  delete[] _wireStarts;
  _wireStarts = nullptr;
  _orientations.RemoveAll();
  return _topSeamWeld.ComputeWires(_wireCount, _partitions, _wireStarts, _orientations, _junctions);
}

// Prepares the object for a list of edge partitions and must come before ComputeDistribution and
// Execute. A distribution already computed for the same partitions is kept, but the seed is read
// again in either case.
HRESULT VyrQelStSeamWeld::SetSupport(VyrBaseUnknown* spec, const VyrQelStListOfPartitions& partitions)
{
  if (!spec)
    return E_INVALIDARG;
  VyrIQelLocalSpecification_var local = LocalOf(spec);
  if (!local)
    return VYR_FAIL("the spec is not a local specification");
  // The order of the partitions does not count, since ordering them into wires may have changed
  // it: after a distribution on A, B a call with B, A keeps the result.
  bool same = _computed && partitions.GetNumberOf() == _partitions.GetNumberOf();
  for (int i = 0; same && i < partitions.GetNumberOf(); ++i)
    same = _partitions.IsIn(partitions[i]) != 0;
  if (!same)
  {
    _computed = 0;
    // Reset empties _partitions and _studio, so it has to run before they are filled below.
    Reset();
    VYR_TRY(_topSeamWeld.Initialize(local, 1));
    _partitions.Add(partitions);
    if (_partitions.GetNumberOf() == 0)
      return E_UNEXPECTED;
    _studio = _partitions[0]->GetStudio();
    OrderPartitionsByContinuity();
  }
  InitializeSeed(spec, _seed);
  return S_OK;
}

// Finds the weld's partitions from the spec alone and returns them ordered into wires. The outputs
// are cleared first, so a failure does not leave old values in them. On success wireStarts is a
// new array of wireCount + 1 entries that the caller must delete[], or null when there is no wire.
HRESULT VyrQelStSeamWeld::ComputePartitions(VyrBaseUnknown* spec, VyrQelStListOfPartitions& partitions,
                                            VyrRawCollint& orientations, int& wireCount, int*& wireStarts)
{
  partitions.Reset();
  orientations.RemoveAll();
  wireCount = 0;
  wireStarts = nullptr;
  if (!spec)
    return E_INVALIDARG;
  VyrIQelLocalSpecification_var local = LocalOf(spec);
  if (!local)
    return VYR_FAIL("the spec is not a local specification");
  Reset();
  VYR_TRY(_topSeamWeld.Initialize(local, 1));
  VYR_TRY(OrderPartitionsByContinuity());
  partitions.Add(_partitions);
  orientations = _orientations;
  if (_wireCount >= 1)
  {
    wireStarts = new (std::nothrow) int[static_cast<std::size_t>(_wireCount) + 1];
    if (!wireStarts)
      return E_OUTOFMEMORY;
    std::copy(_wireStarts, _wireStarts + _wireCount + 1, wireStarts);
    wireCount = _wireCount;
  }
  // Reset has cleared the studio, so it is taken from the first partition for the calls that
  // follow.
  if (!_studio && _partitions.GetNumberOf() > 0)
    _studio = _partitions[0]->GetStudio();
  return S_OK;
}

// Finds the partitions without ordering them into wires. It leaves the object with neither wires
// nor studio, so ComputeDistribution and Execute return E_UNEXPECTED until SetSupport or the other
// overload has run.
HRESULT VyrQelStSeamWeld::ComputePartitions(VyrBaseUnknown* spec, VyrQelStListOfPartitions& partitions)
{
  partitions.Reset();
  if (!spec)
    return E_INVALIDARG;
  VyrIQelLocalSpecification_var local = LocalOf(spec);
  if (!local)
    return VYR_FAIL("the spec is not a local specification");
  Reset();
  VYR_TRY(_topSeamWeld.Initialize(local, 0));
  VYR_TRY(_topSeamWeld.ComputePartitions(_partitions));
  partitions.Add(_partitions);
  return S_OK;
}

// True when the seed holds a key for this very partition. Keys carry the orientation as their
// sign, so both 7 and -7 match tag 7.
bool VyrQelStSeamWeld::HasOwnImposedDistribution(VyrIQelStPartition* partition) const
{
  if (!partition)
    return false;
  for (int i = 1; i <= _seed.DistributionKeys.Size(); ++i)
    if (static_cast<unsigned int>(std::abs(_seed.DistributionKeys[i])) == partition->GetTag())
      return true;
  return false;
}

bool VyrQelStSeamWeld::HasImposedDistribution(const VyrQelStListOfPartitions& partitions) const
{
  for (int k = 0; k < partitions.GetNumberOf(); ++k)
    if (HasOwnImposedDistribution(partitions[k]))
      return true;
  return false;
}

// Adds up the nodes found on the partitions; null partitions and those already meshed add nothing.
// Both counts and nodes may be null, as when ComputeDistribution wants the total alone.
HRESULT VyrQelStSeamWeld::GetNumberOfProximityNodes(const VyrQelStListOfPartitions& partitions, int& count,
                                                    VyrRawCollint* counts, VyrQelStListOfObjects* nodes) const
{
  count = 0;
  for (int k = 0; k < partitions.GetNumberOf(); ++k)
  {
    VyrIQelStPartition* partition = partitions[k];
    if (!partition || partition->GetMeshState() == VyrQelStMeshMeshed)
    {
      if (counts)
        counts->Append(0);
      continue;
    }
    if (HasOwnImposedDistribution(partition))
      continue;
    const int found = CountCompositionNodes(partition, nodes);
    count += found;
    if (counts)
      counts->Append(found);
  }
  return S_OK;
}

HRESULT VyrQelStSeamWeld::GetDuplicatedPartitions(VyrQelStListOfPartitions& partitions) const
{
  partitions.Reset();
  for (const void* partition : _duplicated)
    if (partition)
      partitions.Add(static_cast<VyrIQelStPartition*>(const_cast<void*>(partition)));
  return S_OK;
}

// Puts its answer in compatible and returns S_OK either way. A single partition with an imposed
// distribution, on whichever wire, is enough to give 0.
HRESULT VyrQelStSeamWeld::CheckMeshCompatibility(int& compatible) const
{
  compatible = 1;
  for (int w = 0; w < _wireCount && compatible; ++w)
  {
    VyrQelStListOfPartitions wire;
    for (int k = _wireStarts[w]; k < _wireStarts[w + 1]; ++k)
      wire.Add(_partitions[k]);
    if (HasImposedDistribution(wire))
      compatible = 0;
  }
  return S_OK;
}

// A partition's node range includes both of its ends, so there is one edge fewer than nodes:
// offsets 0 and 6 mean 6 nodes and 5 edges. An unknown partition, or a call before the
// distribution, gives 0.
int VyrQelStSeamWeld::GetNbEdges(VyrIQelStPartition* partition) const
{
  const int i = partition && _offsets ? _partitions.Find(partition) : -1;
  return i >= 0 ? _offsets[i + 1] - _offsets[i] - 1 : 0;
}

// Points at the partition's second node, skipping the slot of its start node, whereas GetPoints
// begins at the start node itself: index 0 here goes with index 1 there. The array stays owned by
// this object and is gone after Reset.
const double* VyrQelStSeamWeld::GetAbscissas(VyrIQelStPartition* partition) const
{
  const int i = partition && _offsets && _parameters ? _partitions.Find(partition) : -1;
  return i >= 0 ? _parameters + _offsets[i] + 1 : nullptr;
}

VyrQelPointOnSupport* const* VyrQelStSeamWeld::GetPoints(VyrIQelStPartition* partition) const
{
  const int i = partition && _offsets && _nodePoints ? _partitions.Find(partition) : -1;
  return i >= 0 ? _nodePoints + _offsets[i] : nullptr;
}

// Estimates how many nodes the wires need, from which ComputeDistribution sizes its arrays. It is
// an estimate and not a limit, since ComputeDistribution can still grow the arrays.
HRESULT VyrQelStSeamWeld::GetMaxNumberOfNodes(int& count)
{
  count = 0;
  if (!_studio || !_wireStarts || _wireCount == 0)
    return E_UNEXPECTED;
  double h = _seed.SeedMode == VyrQelStSeedData::Default       ? _studio->GetMeshSize()
             : _seed.SeedMode == VyrQelStSeedData::ImposedSize ? _seed.Size
                                                                : -1.0;
  const int number = _seed.SeedMode == VyrQelStSeedData::ImposedNumber ? _seed.NbElements : -1;
  // A seed that gives neither a usable size nor a number falls back on the studio's mesh size.
  // With 8 imposed elements h stays at -1, and nodesFor then answers 8 + 1 = 9 whatever the
  // length.
  if ((h <= 0.0 && number < 1) || (h >= 0.0 && number >= 0))
    h = _studio->GetMeshSize();
  auto nodesFor = [&](double length) {
    return h <= 0.0 ? number + 1 : VyrQelMath::ComputeNumberOfNode(length, h) + 2;
  };
  for (int w = 0; w < _wireCount; ++w)
  {
    VyrQelArrayOfPtr wire;
    VyrQelStListOfPartitions list;
    for (int k = _wireStarts[w]; k < _wireStarts[w + 1]; ++k)
    {
      wire.Append(_partitions[k]);
      list.Add(_partitions[k]);
    }
    // An imposed distribution gives its own count.
    int imposed = 0;
    // The count is the difference of two neighbouring offsets, hence the check that entry i + 1
    // exists. With offsets 0, 3, 5 the second key gives 5 - 3 = 2.
    for (int i = 1; i <= _seed.DistributionKeys.Size() && !imposed; ++i)
      for (int k = 0; k < list.GetNumberOf(); ++k)
        if (list[k] && static_cast<unsigned int>(std::abs(_seed.DistributionKeys[i])) == list[k]->GetTag() &&
            i + 1 <= _seed.DistributionOffsets.Size())
          imposed = _seed.DistributionOffsets[i + 1] - _seed.DistributionOffsets[i];
    if (imposed >= 1)
    {
      count += imposed;
      continue;
    }
    VyrRawColldouble lengths;
    if (SUCCEEDED(_topSeamWeld.ComputeLengths(wire, 1, lengths)))
      for (int i = 1; i <= lengths.Size(); ++i)
        count += nodesFor(lengths[i]);
    else
      for (int k = 0; k < list.GetNumberOf(); ++k)
      {
        double length = 0.0;
        VyrQelStServices::ComputeLength(list[k], length);
        count += nodesFor(length);
      }
  }
  return S_OK;
}

// Makes room for a longer distribution while keeping the first `used` entries, which belong to the
// wires already done. Pointers into the old arrays are dead after a success.
HRESULT VyrQelStSeamWeld::GrowDistribution(int used)
{
  // The points past `used` belong to the wire that ran out of room; it is distributed again.
  for (int i = used; i < _capacity; ++i)
  {
    delete _nodePoints[i];
    // Set to null so that Reset, which deletes every slot, does not free the point a second time
    // if the allocation below fails.
    _nodePoints[i] = nullptr;
  }
  // Computed in 64 bits because _capacity and the offsets are int. A capacity of 100 grows to 201.
  const long long grown = 2LL * _capacity + 1;
  if (grown > INT_MAX)
    return E_OUTOFMEMORY;
  // Both new arrays are obtained before the old ones are given up, so on failure the members still
  // match _capacity. They are zeroed because Reset deletes each slot and must find null in the
  // unused ones.
  auto* parameters = new (std::nothrow) double[static_cast<std::size_t>(grown)]();
  auto* points = new (std::nothrow) VyrQelPointOnSupport*[static_cast<std::size_t>(grown)]();
  if (!parameters || !points)
  {
    delete[] parameters;
    delete[] points;
    return E_OUTOFMEMORY;
  }
  std::copy(_parameters, _parameters + used, parameters);
  // The points change arrays without being cloned, which is why only the old array is freed and
  // not what it points to.
  std::copy(_nodePoints, _nodePoints + used, points);
  delete[] _parameters;
  delete[] _nodePoints;
  _parameters = parameters;
  _nodePoints = points;
  _capacity = static_cast<int>(grown);
  return S_OK;
}

// Distributes the nodes of all wires into _offsets, _parameters and _nodePoints. The constraints
// from the other welds are gathered first, as the wires are fitted to them. A second call returns
// at once while _computed is set.
HRESULT VyrQelStSeamWeld::ComputeDistribution(VyrBaseUnknown* spec)
{
  if (!spec)
    return E_INVALIDARG;
  if (_computed)
    return S_OK;
  if (!_wireStarts || _wireCount == 0 || _partitions.GetNumberOf() == 0)
    return E_UNEXPECTED;
  int existing = 0;
  GetNumberOfProximityNodes(_partitions, existing, nullptr, nullptr);
  VYR_TRY(ComputeImposedAbscissas(spec, _imposedAbscissas, _imposedKinds));
  VYR_TRY(ComputeImposedNumberOfEdges(spec, _imposedEdges));
  int bound = 0;
  GetMaxNumberOfNodes(bound);
  // With a bound of 40 nodes, 5 existing ones and 2 wires the arrays get 45 x 2 x 10 = 900 slots.
  const long long capacity = static_cast<long long>(bound + existing) * _wireCount * kCapacityFactor;
  if (capacity <= 0)
    return E_UNEXPECTED;
  const int count = _partitions.GetNumberOf();
  // An earlier attempt that failed leaves _computed at 0 but its arrays in place, so they are
  // released here.
  if (_nodePoints)
    for (int i = 0; i < _capacity; ++i)
      delete _nodePoints[i];
  delete[] _offsets;
  delete[] _parameters;
  delete[] _nodePoints;
  _offsets = new (std::nothrow) int[static_cast<std::size_t>(count) + 1]();
  _parameters = new (std::nothrow) double[static_cast<std::size_t>(capacity)]();
  _nodePoints = new (std::nothrow) VyrQelPointOnSupport*[static_cast<std::size_t>(capacity)]();
  if (!_offsets || !_parameters || !_nodePoints)
    return E_OUTOFMEMORY;
  _offsets[0] = 0;
  _capacity = static_cast<int>(capacity);
  // The wires have to be taken in order: a wire writes the offsets of its own partitions, and the
  // last of them is where the next wire starts.
  for (int w = 0; w < _wireCount; ++w)
  {
    VyrQelStListOfPartitions wire;
    VyrRawCollint orientations;
    for (int k = _wireStarts[w]; k < _wireStarts[w + 1]; ++k)
    {
      wire.Add(_partitions[k]);
      // The orientations are 1-based while the partitions are 0-based, hence k + 1.
      orientations.Append(_orientations[k + 1]);
    }
    const int start = _wireStarts[w];
    // Proximity nodes and shared partitions may give a wire more nodes than the room foreseen: the
    // arrays then grow and the wire is distributed again.
    for (;;)
    {
      _outOfRoom = false;
      // The addresses are worked out from the members on each turn, since GrowDistribution
      // replaces the arrays. A failure for a reason other than lack of room ends the loop, as
      // growing would not cure it.
      const HRESULT computed = ComputePoints(wire, orientations, _offsets + start, _parameters + _offsets[start],
                                             _nodePoints + _offsets[start]);
      if (SUCCEEDED(computed))
        break;
      if (!_outOfRoom || FAILED(GrowDistribution(_offsets[start])))
        return VYR_FAIL("a wire's points do not fit and the distribution cannot grow");
    }
  }
  // Set only once all wires have succeeded, so a call after a failure starts over.
  _computed = 1;
  return S_OK;
}

// Turns the distribution into nodes and edges of the studio, partition by partition, computing it
// first if needed. It stops at the first failure and does not take back what it has already made.
HRESULT VyrQelStSeamWeld::Execute(VyrBaseUnknown* spec, int exportable)
{
  if (!_studio || !spec)
    return E_UNEXPECTED;
  const double tolerance = 5.0 * _studio->GetGeometricTolerance();
  if (!_computed)
    VYR_TRY(ComputeDistribution(spec));
  if (!_offsets || !_nodePoints || _partitions.GetNumberOf() == 0)
    return E_UNEXPECTED;
  VyrQelHashPTab done(100, 32);
  for (int i = 0; i < _partitions.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* partition = _partitions[i];
    // A partition may stand in the list more than once; it is meshed once, from the node range of
    // its first place.
    if (!partition || done.Locate(partition))
      continue;
    done.FindOrAdd(partition);
    partition->Empty(0);

    const int first = _offsets[i];
    const int last = _offsets[i + 1] - 1;
    VyrQelStNode* ends[2] = {nullptr, nullptr};
    VyrIQelStPartition* endVertices[2] = {partition, partition};
    unsigned int nbFathers = 0;
    VyrIQelStPartition** fathers = partition->GetFathers(nbFathers);
    // An edge without end vertices is closed on itself: one node, made on the partition from its
    // first point, serves as both ends.
    if (nbFathers == 0)
    {
      VYR_TRY(partition->CreateNode(_nodePoints[first], ends[0]));
      if (!ends[0])
        return VYR_FAIL("no first node could be made on the weld's closed edge");
      ends[1] = ends[0];
      partition->Freeze();
    }
    else
    {
      if (nbFathers < 2 || !fathers || !fathers[0] || !fathers[1])
        return VYR_FAIL("the weld's edge partition does not have two end vertices");
      for (int e = 0; e < 2; ++e)
      {
        // Both ends are the same vertex, so the node found for the first end is reused.
        if (e == 1 && fathers[1] == fathers[0])
        {
          ends[1] = ends[0];
          endVertices[1] = fathers[0];
          continue;
        }
        // Has to come before FirstNode, so that a vertex not yet meshed gets the node looked for
        // there.
        VYR_TRY(VyrQelStServices::Mesh0D(fathers[e]));
        FirstNode(fathers[e], ends[e]);
        if (!ends[e])
          return VYR_FAIL("an end vertex of the weld's edge has no node");
        endVertices[e] = fathers[e];
      }
    }

    // The end nodes go where the weld placed their vertices.
    const int nbEnds = ends[0] == ends[1] ? 1 : 2;
    double applied[3] = {0.0, 0.0, 0.0};
    bool firstApplied = false;
    for (int e = 0; e < nbEnds; ++e)
    {
      void* found = nullptr;
      if (_vertexPositions.Lookup(endVertices[e], found) < 0 || !found || !ends[e]->GetPosition())
        continue;
      auto* position = static_cast<VyrQelPointOnSupport*>(found);
      double xyz[3];
      position->GetCoordinates(xyz);
      if (e == 1 && last - first + 1 == 1 && firstApplied &&
          std::sqrt((xyz[0] - applied[0]) * (xyz[0] - applied[0]) + (xyz[1] - applied[1]) * (xyz[1] - applied[1]) +
                    (xyz[2] - applied[2]) * (xyz[2] - applied[2])) < DBL_EPSILON)
        continue;
      // The projection starts from the coordinates just set, so the two calls cannot change
      // places. Working on a clone of the node's own point keeps the kind of support it lies on.
      std::unique_ptr<VyrQelPointOnSupport> moved(ends[e]->GetPosition()->Clone());
      moved->SetCoordinates(xyz);
      moved->ProjectOnGeometry(tolerance, nullptr);
      ends[e]->SetPosition(moved.get());
      if (e == 0)
      {
        firstApplied = true;
        std::copy(xyz, xyz + 3, applied);
      }
    }

    VyrQelStNode* previous = ends[0];
    // The first and last points of the range are left out because the end nodes stand for them.
    // For a range of 0 to 5 the loop makes nodes 1 to 4 and four edges, and the closing edge below
    // is the fifth.
    for (int j = first + 1; j <= last - 1; ++j)
    {
      VyrQelStNode* node = nullptr;
      if (FAILED(partition->CreateNode(_nodePoints[j], node)) || !node)
        return VYR_FAIL("no node could be made along the weld's edge");
      VyrQelStNode* pair[2] = {previous, node};
      VyrQelStEdge* edge = nullptr;
      if (FAILED(partition->CreateEdge(2, pair, edge)) || !edge)
        return VYR_FAIL("no mesh edge could be made along the weld's edge");
      if (exportable)
        edge->Exportable(1);
      previous = node;
    }
    VyrQelStObject* closing[2] = {previous, ends[1]};
    VyrQelStEdge* existing = VyrQelStEdge::Find(2, closing, nullptr);
    // This can happen when there are no interior nodes and the two end nodes are already joined by
    // an edge of another partition.
    if (existing && existing->GetPartition() != partition)
      return VYR_FAIL("the weld's last mesh edge already lies on another partition");
    VyrQelStNode* pair[2] = {previous, ends[1]};
    VyrQelStEdge* edge = nullptr;
    if (FAILED(partition->CreateEdge(2, pair, edge)) || !edge)
      return VYR_FAIL("the weld's last mesh edge could not be made");
    if (exportable)
      edge->Exportable(1);
  }
  return S_OK;
}

// A wire that cannot be found is not an error: the result is S_OK with wire at -1, which
// IsComparable then refuses.
HRESULT VyrQelStSeamWeld::GetNumWire(VyrQelArrayOfPtr* partitions, int& wire)
{
  wire = -1;
  if (!partitions)
    return E_INVALIDARG;
  if (FAILED(_topSeamWeld.GetNumWire(*partitions, 1, wire)))
    wire = -1;
  return S_OK;
}

// Two different wires can be compared whenever both are known. A wire is compared with itself only
// if it has no multiple projection.
bool VyrQelStSeamWeld::IsComparable(int wireA, int wireB)
{
  if (wireA < 0 || wireB < 0)
    return false;
  return wireA != wireB || !_topSeamWeld.HasMultipleProjection(wireA);
}
