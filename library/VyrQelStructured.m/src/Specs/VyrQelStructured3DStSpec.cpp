// The common road of the structured volume specifications: the logical structure read from the
// attributes, the state, and the sequence sides, volume nodes, volume elements.
#include "VyrQelStructured3DStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTyped.h"

#include <new>

namespace
{
// Read when the library loads: setting one afterwards changes nothing in the process.
const VyrSwitch skipVolume("VyrQelSkip3DMesh");
}  // namespace

VYR_DEFINE_CLASS(VyrQelStructured3DStSpec, VyrQelExtIStSpec);

namespace
{
// Sizes `values` to `count` entries and reads the integer attribute `name` into it; an allocation
// that fails leaves the array empty and fails.
HRESULT ReadCounts(VyrQelExtIStSpec& spec, const char* name, int count, std::vector<int>& values)
{
  try
  {
    // The count must not be negative, since the cast would turn it into a huge size; ComputeState
    // tests for at least 1 before calling.
    values.assign(static_cast<std::size_t>(count), 0);
  }
  catch (const std::bad_alloc&)
  {
    values.clear();
    return E_OUTOFMEMORY;
  }
  return spec.GetLocalSpecification(name, count, values.data());
}

// Running sums from 0: the index of each group's first entry.
std::vector<int> StartsOf(const std::vector<int>& counts)
{
  // Counts {2, 1, 3} give starts {0, 2, 3}: group g covers the entries from starts[g] up to
  // starts[g] + counts[g].
  std::vector<int> starts(counts.size());
  int sum = 0;
  for (std::size_t g = 0; g < counts.size(); ++g)
  {
    starts[g] = sum;
    sum += counts[g];
  }
  return starts;
}

// Whether every count is at least 1 and they add up to `total`.
bool CountsCover(const std::vector<int>& counts, int total)
{
  // Summed in 64 bits so that large counts cannot wrap around and match the total by accident. For
  // a total of 6, {2, 1, 3} passes, while {2, 0, 4} is refused for its empty group.
  std::int64_t sum = 0;
  for (const int count : counts)
  {
    if (count < 1)
      return false;
    sum += count;
  }
  return sum == total;
}
}  // namespace

VyrQelStructured3DStSpec::VyrQelStructured3DStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelStructured3DStSpec");
}

VyrQelStructured3DStSpec::~VyrQelStructured3DStSpec()
{
  ReleaseArrays();
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelStructured3DStSpec");
}

// Reads the logical structure into the members and judges it. Missing or inconsistent attributes
// are no error of the call: it returns S_OK and the verdict is in the state. Only a failure to
// collect the partitions comes back as a failing code.
HRESULT VyrQelStructured3DStSpec::ComputeState(VyrQelStSpecState& state)
{
  // Set first, so that the early returns below all report an invalid specification.
  state = VyrQelStSpecInvalid;
  if (FAILED(GetLocalSpecification("Partitions2D", _SidePartitions)) || _SidePartitions.GetNumberOf() < 1)
    return S_OK;
  if (FAILED(GetLocalSpecification("DomainCorners", _DomainCorners)) || _DomainCorners.GetNumberOf() < 1)
    return S_OK;
  // A second computation without a reset finds the arrays in place and stops here.
  if (FAILED(GetLocalSpecification("NumLogicalSides", 1, &_NumLogicalSides)) || _NumLogicalSides < 1 ||
      !_DomainsPerSide.empty())
    return S_OK;
  if (FAILED(ReadCounts(*this, "NumDomainsPerLogicalSide", _NumLogicalSides, _DomainsPerSide)))
    return S_OK;
  if (FAILED(GetLocalSpecification("Partitions1D", _EdgePartitions)) || _EdgePartitions.GetNumberOf() < 1)
    return S_OK;
  if (FAILED(GetLocalSpecification("NumLogicalEdges", 1, &_NumLogicalEdges)) || _NumLogicalEdges < 1 ||
      !_EdgesPerLogicalEdge.empty())
    return S_OK;
  if (FAILED(ReadCounts(*this, "NumEdgesPerLogicalEdge", _NumLogicalEdges, _EdgesPerLogicalEdge)))
    return S_OK;
  if (FAILED(GetLocalSpecification("Partitions0D", _VertexPartitions)) || _VertexPartitions.GetNumberOf() < 1)
    return S_OK;
  if (FAILED(GetLocalSpecification("NumLogicalVertices", 1, &_NumLogicalVertices)) || _NumLogicalVertices < 1)
    return S_OK;
  // Written as a negated comparison so that a NaN size is refused along with zero and negative
  // ones.
  if (FAILED(GetLocalSpecification("MeshSize", 1, &_MeshSize)) || !(_MeshSize > 0.0))
    return S_OK;
  // The counts become offsets into the lists: they must cover them exactly.
  if (!CountsCover(_DomainsPerSide, _SidePartitions.GetNumberOf()) ||
      !CountsCover(_EdgesPerLogicalEdge, _EdgePartitions.GetNumberOf()) ||
      _NumLogicalVertices != _VertexPartitions.GetNumberOf())
    return S_OK;
  // Made only after the cover test, so the ranges built from these starts stay inside the
  // partition lists.
  _EdgeStart = StartsOf(_EdgesPerLogicalEdge);
  _SideStart = StartsOf(_DomainsPerSide);
  if (!_VolumePartition)
    return S_OK;
  VYR_TRY(CollectPartitions());

  state = VyrQelStSpecValid;
  if (_AllPartitions.GetNumberOf() == 0)
  {
    state = VyrQelStSpecMeshed;
    return S_OK;
  }
  // One partition below the meshed state, be it the volume, a side or an edge, keeps the
  // specification at valid, and UpdateMesh then does the work.
  for (VyrIQelStPartition* partition : _AllPartitions)
    if (partition && partition->GetMeshState() < VyrQelStMeshMeshed)
      return S_OK;
  state = VyrQelStSpecMeshed;
  return S_OK;
}

// Runs the common sequence for one volume: store it, check the state, mesh the sides, build the
// volume nodes, then the elements. Any other partition gets S_FALSE, which is a success code, so a
// caller testing with FAILED does not notice the refusal.
HRESULT VyrQelStructured3DStSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (!partition || partition->GetDimension() != 3)
    return S_FALSE;
  VyrQelStListOfPartitions own(1);
  VYR_TRY(own.Add(partition));
  VYR_TRY(SetPartitions(own));
  // Must be stored before the state is asked for: ComputeState leaves the state invalid as long as
  // there is no volume partition.
  _VolumePartition = partition;

  const VyrQelStSpecState state = GetState();
  if (state < VyrQelStSpecValid)
    return E_FAIL;
  if (state == VyrQelStSpecMeshed)
    return S_OK;
  if (_NumLogicalSides < 1 || _NumLogicalEdges < 1 || _NumLogicalVertices < 1)
    return VYR_QEL_LOG_ERROR("Undefined 3D Structured Topology", E_UNEXPECTED);

  _VolumePartition->SetTopoOptimizable(0, 1);
  _VolumePartition->SetSmoothable(0, 1);
  VYR_TRY(MeshSides());
  // Kept in a variable because the branch for the skipped volume returns this code as it is,
  // including a success code other than S_OK.
  const HRESULT built = BuildVolumeNodes();
  if (FAILED(built))
    return built;

  // With the switch on, the nodes exist but no volume elements do. The faces of the sides are
  // flagged exportable instead, and the volume is neither set to meshed nor time-stamped.
  if (skipVolume.IsOn())
  {
    for (VyrIQelStPartition* side : _SidePartitions)
      if (side && side->GetDimension() == 2)
        for (VyrQelStObject* face = side->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
          face->Exportable(1);
    return built;
  }

  VYR_TRY(CreateVolumeElements());
  // Fewer than two entries means that at most the volume itself is listed, so the sides and edges
  // are gathered again before the loop.
  if (_AllPartitions.GetNumberOf() < 2)
    (void)CollectPartitions();
  for (VyrIQelStPartition* member : _AllPartitions)
    if (member)
      member->Optimized();
  _VolumePartition->SetMeshState(VyrQelStMeshMeshed);
  return UpdateTimeStamp();
}

// Brings the members back to what ComputeState expects of a first run. The size of -1.0 fails its
// test for a positive value until the attribute is read again.
HRESULT VyrQelStructured3DStSpec::ResetComputation()
{
  _SidePartitions.Reset();
  _EdgePartitions.Reset();
  _VertexPartitions.Reset();
  _DomainCorners.Reset();
  _AllPartitions.Reset();
  _NumLogicalSides = 0;
  _NumLogicalEdges = 0;
  _NumLogicalVertices = 0;
  _MeshSize = -1.0;
  // Without this the next ComputeState would find the count arrays filled and stop at an invalid
  // state.
  ReleaseArrays();
  _State = VyrQelStSpecUndetermined;
  return S_OK;
}

// Lists the volume at index 0, then its two-dimensional fathers, then the one-dimensional fathers
// of those sides. GetFathers thus leads from a partition to the ones that bound it.
HRESULT VyrQelStructured3DStSpec::CollectPartitions()
{
  if (!_VolumePartition)
    return E_UNEXPECTED;
  _AllPartitions.Reset();
  HRESULT appended = _AllPartitions.Add(_VolumePartition);
  VYR_TRY(appended);
  VyrQelStListOfPartitions fathers;
  (void)_VolumePartition->GetFathers(fathers);
  for (VyrIQelStPartition* father : fathers)
    if (father && father->GetDimension() == 2)
      appended = _AllPartitions.Add(father);
  if (_AllPartitions.GetNumberOf() < 2)
    return appended;
  // Fixed before the loop because the loop appends to the same list; a live count would make it
  // run on over the edges just added.
  const int sides = _AllPartitions.GetNumberOf();
  for (int p = 1; p < sides; ++p)
  {
    VyrIQelStPartition* side = _AllPartitions[p];
    if (!side || side->GetDimension() != 2)
      continue;
    VyrQelStListOfPartitions edges;
    (void)side->GetFathers(edges);
    for (VyrIQelStPartition* edge : edges)
      if (edge && edge->GetDimension() == 1)
        appended = _AllPartitions.Add(edge);
  }
  return S_OK;
}

// Calls `visit` on the nodes of every face of every domain of logical side s, side after side.
template <class Visit>
static HRESULT ForEachSideFace(const VyrQelStListOfPartitions& sides, const std::vector<int>& starts,
                               const std::vector<int>& counts, Visit visit)
{
  // The visitor receives the logical side, not the domain, so the domains of one side are treated
  // alike. The starts must have as many entries as the counts, which the callers check, and the
  // first failing visit ends the walk.
  for (std::size_t s = 0; s < counts.size(); ++s)
    for (int d = starts[s]; d < starts[s] + counts[s]; ++d)
    {
      VyrIQelStPartition* domain = sides[d];
      if (!domain)
        return E_UNEXPECTED;
      VyrQelStListOfObjects faces;
      VYR_TRY(domain->GetComposition(VyrQelStTypeFace, faces));
      for (VyrQelStObject* face : faces)
      {
        if (!face)
          return E_UNEXPECTED;
        VyrQelStListOfObjects nodes(4);
        VYR_TRY(face->GetComposition(nodes));
        VYR_TRY(visit(static_cast<int>(s), nodes));
      }
    }
  return S_OK;
}

// Clearing and marking are two separate walks. Clearing also reaches the linked neighbours, so in
// a single walk a later face would wipe marks just set on an earlier one.
HRESULT VyrQelStructured3DStSpec::MarkSideNodes()
{
  if (_SideStart.size() != _DomainsPerSide.size())
    return E_UNEXPECTED;
  // First clear every side node and its neighbours, so that no stale mark of an earlier run remains.
  VYR_TRY(ForEachSideFace(_SidePartitions, _SideStart, _DomainsPerSide,
                          [](int, const VyrQelStListOfObjects& nodes) -> HRESULT
                          {
                            // Only four-node faces are accepted, and the test sits in the first
                            // walk, so another kind of face fails before any mark is set.
                            if (nodes.GetNumberOf() != 4)
                              return E_UNEXPECTED;
                            for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
                            {
                              if (!node)
                                return E_UNEXPECTED;
                              node->SetWorkAsInt(0);
                              VyrQelStListOfObjects linked;
                              node->GetLinkedNodes(linked);
                              for (VyrQelStObject* neighbour : linked)
                                if (neighbour)
                                  neighbour->SetWorkAsInt(0);
                            }
                            return S_OK;
                          }));
  return ForEachSideFace(_SidePartitions, _SideStart, _DomainsPerSide,
                         [](int side, const VyrQelStListOfObjects& nodes) -> HRESULT
                         {
                           for (VyrQelStObject* node : nodes)
                           {
                             if (!node)
                               return E_UNEXPECTED;
                             // Sides are walked in ascending order and the last write wins: a node
                             // shared by sides 1 and 4 ends up with kSideNodeMark + 4.
                             node->SetWorkAsInt(kSideNodeMark + side);
                           }
                           return S_OK;
                         });
}

// Resets the nodes on the side faces only; unlike the first walk of MarkSideNodes it does not
// touch their neighbours.
HRESULT VyrQelStructured3DStSpec::ClearSideNodeMarks()
{
  if (_SideStart.size() != _DomainsPerSide.size())
    return E_UNEXPECTED;
  return ForEachSideFace(_SidePartitions, _SideStart, _DomainsPerSide,
                         [](int, const VyrQelStListOfObjects& nodes) -> HRESULT
                         {
                           for (VyrQelStObject* node : nodes)
                           {
                             if (!node)
                               return E_UNEXPECTED;
                             node->SetWorkAsInt(0);
                           }
                           return S_OK;
                         });
}

void VyrQelStructured3DStSpec::FreezeSideEdges(VyrQelStListOfPartitions& edges)
{
  for (VyrIQelStPartition* side : _SidePartitions)
  {
    if (!side || side->GetDimension() != 2)
      continue;
    VyrQelStListOfPartitions fathers;
    (void)side->GetFathers(fathers);
    // Only edges not yet frozen are frozen and listed. Handing that list to UnfreezePartitions
    // later therefore releases just these and leaves edges that were frozen beforehand as they
    // were.
    for (VyrIQelStPartition* edge : fathers)
      if (edge && !edge->IsFrozen() && edge->GetDimension() == 1)
      {
        edge->Freeze();
        (void)edges.Add(edge);
      }
  }
}

void VyrQelStructured3DStSpec::UnfreezePartitions(VyrQelStListOfPartitions& partitions)
{
  for (VyrIQelStPartition* partition : partitions)
    if (partition)
      partition->UnFreeze();
}

// Empty arrays are also the sign by which ComputeState recognises a fresh start, so the counts and
// the starts derived from them go together.
void VyrQelStructured3DStSpec::ReleaseArrays()
{
  _DomainsPerSide.clear();
  _EdgesPerLogicalEdge.clear();
  _SideStart.clear();
  _EdgeStart.clear();
}
