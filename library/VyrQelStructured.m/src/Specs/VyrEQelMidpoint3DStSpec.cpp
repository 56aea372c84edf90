// The midpoint volume: its extra attributes and state, the meshing of its sides (midpoint faces on
// the polygonal side domains, mapped faces on the quadrangular ones), the side offsets of the
// midpoint faces, and the corner blocks' hexahedra.
#include "VyrEQelMidpoint3DStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStStructuredGrid3D.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"

#include <cmath>
#include <memory>
#include <new>

namespace
{
// Read when the library loads: setting one afterwards changes nothing in the process.
const VyrSwitch withoutIntpro("VyrQelPHMMidpointWithoutIntpro");
}  // namespace

VYR_DEFINE_EXTENSION(VyrEQelMidpoint3DStSpec, VyrQelStructured3DStSpec, "VyrQelMidpoint3DSpecObj");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelMidpoint3DStSpec);

namespace
{
constexpr int kQuadrangle = 4;  // the corner count of a mapped side domain

// Gives the reference back with Release instead of deleting the object, so a SpecHandle lets go of
// its face specification on every return path of the method that holds it.
struct SpecRelease
{
  void operator()(VyrIQelStSpec* spec) const
  {
    if (spec)
      spec->Release();
  }
};
using SpecHandle = std::unique_ptr<VyrIQelStSpec, SpecRelease>;

// A face specification of the late type from the studio's specs manager, with impact mode 0.
HRESULT CreateFaceSpec(VyrIQelStudio* studio, const char* lateType, SpecHandle& spec)
{
  VyrQelStSpecsManager* manager = studio ? studio->GetSpecManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  VyrIQelStSpec* created = nullptr;
  (void)manager->CreateSpec(lateType, created);
  // The status of CreateSpec is dropped: the pointer, null before the call, alone tells whether a
  // specification was made.
  if (!created)
    return E_OUTOFMEMORY;
  // The caller's handle holds the reference from here on, so it is released even if setting the
  // impact mode fails.
  spec.reset(created);
  if (!spec)
    return VYR_FAIL("the face specification was not taken over");
  return spec->SetImpactMode(0);
}

// The side partition and all its fathers, as a face specification meshes them.
VyrQelStListOfPartitions SideWithFathers(VyrIQelStPartition* side)
{
  VyrQelStListOfPartitions partitions;
  (void)partitions.Add(side);
  VyrQelStListOfPartitions fathers;
  (void)side->GetFathers(fathers);
  partitions.Add(fathers);
  return partitions;
}

// Sizes `values` and reads the integer attribute into them; an empty array when it fails.
HRESULT ReadIntegers(VyrQelExtIStSpec& spec, const char* name, int count, std::vector<int>& values)
{
  try
  {
    // A negative count becomes an empty array; cast to size_t unchecked, it would ask for a huge
    // one.
    values.assign(static_cast<std::size_t>(count < 0 ? 0 : count), 0);
  }
  catch (const std::bad_alloc&)
  {
    values.clear();
    return E_OUTOFMEMORY;
  }
  const HRESULT read = spec.GetLocalSpecification(name, count, values.data());
  // Callers may take an empty array to mean "not read", so the zeros must not stay behind after a
  // failed read.
  if (FAILED(read))
    values.clear();
  return read;
}
}  // namespace

VyrEQelMidpoint3DStSpec::VyrEQelMidpoint3DStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelMidpoint3DStSpec");
}

// The numbers written on the partitions would outlive this object, so they are taken off here as
// well as in ResetComputation.
VyrEQelMidpoint3DStSpec::~VyrEQelMidpoint3DStSpec()
{
  ReleaseMidpointArrays();
  ResetWorkIntegers();
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelMidpoint3DStSpec");
}

// Keeps the base class's state and result only when both integer attributes are read into empty
// arrays. Because the corner counts must be empty on entry, ReleaseMidpointArrays has to run
// between two computations.
HRESULT VyrEQelMidpoint3DStSpec::ComputeState(VyrQelStSpecState& state)
{
  const HRESULT result = VyrQelStructured3DStSpec::ComputeState(state);
  const int domains = _SidePartitions.GetNumberOf();
  if (domains > 0 && _CornersPerDomain.empty() &&
      SUCCEEDED(ReadIntegers(*this, "NumCornersPerDomain", domains, _CornersPerDomain)))
  {
    // Running sum of the corner counts: the corners of domain d stand in _DomainCorners from
    // _DomainCornerStart[d] on. Counts of 5, 4 and 4 give the starts 0, 5 and 9.
    _DomainCornerStart.assign(_CornersPerDomain.size(), 0);
    int sum = 0;
    for (std::size_t d = 0; d < _CornersPerDomain.size(); ++d)
    {
      _DomainCornerStart[d] = sum;
      sum += _CornersPerDomain[d];
    }
    // One value per logical side: the number of element layers between that side and the volume's
    // centre.
    if (SUCCEEDED(ReadIntegers(*this, "SideOffsets3D", _NumLogicalSides, _SideOffsets)))
      return result;
  }
  // Reached without side domains, with corner counts already present, or after a failed read. S_OK
  // means that the state was determined, not that it is a valid one.
  state = VyrQelStSpecInvalid;
  return S_OK;
}

// The cleanup comes before the base class's reset, while the partition lists are still as the
// computation left them. The emptied arrays are what lets MeshSides and BuildVolumeNodes run
// again.
HRESULT VyrEQelMidpoint3DStSpec::ResetComputation()
{
  ReleaseMidpointArrays();
  // A later computation, of this volume or of a neighbour, must not take these partitions for its own.
  ResetWorkIntegers();
  return VyrQelStructured3DStSpec::ResetComputation();
}

// Sets up the domain-to-side table and the work integers that SideOffset2D and the later node
// tables look up, then meshes the polygonal domains and after them the quadrangular ones. It
// relies on the corner counts and offsets read by ComputeState and runs once per computation,
// since _DomainSide must be empty.
HRESULT VyrEQelMidpoint3DStSpec::MeshSides()
{
  // The tetrahedron is the smallest volume accepted: 4 sides, 6 edges, 4 vertices.
  if (_NumLogicalSides < 4 || _NumLogicalEdges < 6 || _NumLogicalVertices < 4)
    return E_UNEXPECTED;
  const int domains = _SidePartitions.GetNumberOf();
  if (domains < 1 || !_DomainSide.empty() || _SideStart.size() != _DomainsPerSide.size())
    return E_UNEXPECTED;
  // The domains of a logical side are consecutive. With 1 and 3 domains per side and the starts 0
  // and 1, domain 2 belongs to side 1. A domain outside every range keeps -1.
  _DomainSide.assign(static_cast<std::size_t>(domains), -1);
  for (int s = 0; s < static_cast<int>(_DomainsPerSide.size()); ++s)
    for (int d = _SideStart[s]; d < _SideStart[s] + _DomainsPerSide[s]; ++d)
    {
      if (d < 0 || d >= domains)
        return E_UNEXPECTED;
      _DomainSide[d] = s;
    }

  // With the switch on, the offsets read from the attribute are overwritten. This has to happen
  // before any side is meshed, because MeshMidpointSides derives its 2D offsets from them.
  if (withoutIntpro.IsOn())
    VYR_TRY(ComputeDefaultSideOffsets());

  // Writes each partition's list position into its work integer, so that a partition reached
  // through fathers or sons can be traced back to its index without a search.
  const auto number = [](VyrQelStListOfPartitions& list, int count) -> HRESULT {
    for (int p = 0; p < count; ++p)
    {
      if (!list[p])
        return E_UNEXPECTED;
      list[p]->SetWorkInt(p);
    }
    return S_OK;
  };
  // The numbering precedes the meshing because SideOffset2D identifies the domains it walks over
  // by these integers.
  VYR_TRY(number(_SidePartitions, domains));
  VYR_TRY(number(_EdgePartitions, _EdgePartitions.GetNumberOf()));
  VYR_TRY(number(_VertexPartitions, _VertexPartitions.GetNumberOf()));

  VYR_TRY(MeshMidpointSides());
  return MeshMappedSides();
}

// Gives every logical side the same offset, half the element count of a typical polygon edge. The
// count is the mean over the meshed edges of the first suitable polygonal domain or, failing that,
// the largest count among the meshed fathers of the remembered domain.
HRESULT VyrEQelMidpoint3DStSpec::ComputeDefaultSideOffsets()
{
  double value = 0.0;
  int remembered = -1;  // the domain of the first side whose fathers are not its corner edges
  for (int s = 0; s < _NumLogicalSides && s < static_cast<int>(_SideStart.size()); ++s)
  {
    // The side's one polygonal domain; a side of several, or of quadrangles only, gives no value.
    int d = -1;
    int polygonal = 0;
    for (int p = _SideStart[s]; p < _SideStart[s] + _DomainsPerSide[s]; ++p)
      if (p >= 0 && p < static_cast<int>(_CornersPerDomain.size()) && _CornersPerDomain[p] != kQuadrangle)
      {
        d = p;
        ++polygonal;
      }
    if (polygonal != 1)
      continue;
    VyrIQelStPartition* domain = _SidePartitions[d];
    VyrQelStListOfPartitions fathers;
    if (!domain || FAILED(domain->GetFathers(fathers)) || fathers.GetNumberOf() == 0)
      return E_UNEXPECTED;
    // When the two counts differ, the fathers do not match the polygon's edges one to one, so
    // their mean would not describe a whole edge. The first such domain is kept only as a
    // fallback.
    if (fathers.GetNumberOf() != _CornersPerDomain[d])
    {
      if (remembered < 0)
        remembered = d;
      continue;
    }
    // Unmeshed edges are left out of the mean instead of counting as zero.
    int meshed = 0;
    double sum = 0.0;
    for (VyrIQelStPartition* father : fathers)
      if (father && father->GetMeshState() == VyrQelStMeshMeshed)
      {
        ++meshed;
        sum += father->GetNumberOf(VyrQelStTypeEdge);
      }
    if (meshed > 0)
    {
      // The first side that yields a mean decides; later sides are not looked at.
      value = sum / meshed;
      break;
    }
  }

  if (!(value > 0.0))
  {
    if (remembered < 0)
      return VYR_FAIL("no polygonal side domain has meshed corner edges to give an offset");
    VyrQelStListOfPartitions fathers;
    (void)_SidePartitions[remembered]->GetFathers(fathers);
    value = 0.0;
    // A father here may be just a piece of a polygon edge, so the largest count is taken and not
    // the mean.
    for (VyrIQelStPartition* father : fathers)
      if (father && father->GetMeshState() == VyrQelStMeshMeshed)
        value = std::max(value, static_cast<double>(father->GetNumberOf(VyrQelStTypeEdge)));
    if (value < 1.0)
      return VYR_FAIL("no meshed father of the remembered side domain has an element");
  }
  // The offset reaches from a vertex to the edge's midpoint, hence the half. Edges of 4, 4, 6, 6
  // and 5 elements have the mean 5, and 2.5 is cut to 2.
  for (int& offset : _SideOffsets)
    offset = static_cast<int>(std::trunc(0.5 * value));
  return S_OK;
}

// Reuses one mapped face specification for all quadrangular domains that are not meshed yet,
// giving it new corners and partitions before each update. The first failure ends the loop and
// leaves the domains already done meshed.
HRESULT VyrEQelMidpoint3DStSpec::MeshMappedSides()
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio || !studio->GetSpecManager())
    return E_UNEXPECTED;
  SpecHandle face;
  VYR_TRY(CreateFaceSpec(studio, "VyrQelStudioMappedSpecObj", face));
  VYR_TRY(face->SetLocalSpecification("SizeValue", 1, &_MeshSize));

  HRESULT result = S_OK;
  for (int p = 0; p < _SidePartitions.GetNumberOf(); ++p)
  {
    VyrIQelStPartition* side = _SidePartitions[p];
    if (!side || side->GetDimension() != 2 || p >= static_cast<int>(_CornersPerDomain.size()))
      return E_UNEXPECTED;
    // A mesh that is already on the domain is kept as it is.
    if (_CornersPerDomain[p] != kQuadrangle || side->GetMeshState() == VyrQelStMeshMeshed)
      continue;
    VyrQelStListOfPartitions corners(kQuadrangle);
    for (int c = 0; c < kQuadrangle; ++c)
    {
      VyrIQelStPartition* corner = _DomainCorners[_DomainCornerStart[p] + c];
      if (!corner || corner->GetDimension() != 0)
        return E_UNEXPECTED;
      VYR_TRY(corners.Add(corner));
    }
    // The specification still holds the previous domain's corners at this point, so they have to
    // be replaced for each domain.
    VYR_TRY(result = face->SetLocalSpecification("Corners", corners));
    VyrQelStListOfPartitions partitions = SideWithFathers(side);
    VYR_TRY(result = face->SetPartitions(partitions));
    (void)face->GetState();
    VYR_TRY(result = face->UpdateMesh(nullptr));
    studio->ResetExported(side);
  }
  return result;
}

// For each unmeshed polygonal domain, orders its boundary loop by corners, turns the 3D side
// offsets into one 2D offset per loop side and updates a reused midpoint face specification. The
// widths of quadrangles crossed on the way are counted on their edges, so those edges must be
// meshed beforehand, while the quadrangles themselves may still be empty.
HRESULT VyrEQelMidpoint3DStSpec::MeshMidpointSides()
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio || !studio->GetSpecManager())
    return E_UNEXPECTED;
  SpecHandle face;
  VYR_TRY(CreateFaceSpec(studio, "VyrQelStudioMidpoint2DSpecObj", face));

  HRESULT result = S_OK;
  for (int p = 0; p < _SidePartitions.GetNumberOf(); ++p)
  {
    VyrIQelStPartition* side = _SidePartitions[p];
    if (!side || side->GetDimension() != 2 || p >= static_cast<int>(_CornersPerDomain.size()))
      return E_UNEXPECTED;
    const int c = _CornersPerDomain[p];
    if (side->GetMeshState() == VyrQelStMeshMeshed || c == kQuadrangle)
      continue;

    VyrQelStListOfPartitions corners(10);
    for (int k = 0; k < c; ++k)
    {
      VyrIQelStPartition* corner = _DomainCorners[_DomainCornerStart[p] + k];
      if (!corner || corner->GetDimension() != 0)
        return E_UNEXPECTED;
      VYR_TRY(corners.Add(corner));
    }
    VyrQelStListOfPartitions loop(10);
    int found = 0;
    int* starts = nullptr;
    int* orientations = nullptr;
    // Loop side k consists of the entries starts[k] to starts[k + 1] - 1, so starts has one entry
    // more than there are corners. A triangle whose first side is split in two gives 0, 2, 3, 4.
    const HRESULT ordered = VyrQelExtIStPartition2D::OrderLoop(side, corners, loop, found, starts, orientations);
    // Both arrays come back as raw pointers and are taken over before the status is checked, so a
    // failing return frees them too.
    const std::unique_ptr<int[]> ownedStarts(starts);
    const std::unique_ptr<int[]> ownedOrientations(orientations);
    if (FAILED(ordered) || found != c || !starts || !orientations)
      return VYR_FAIL("the side domain's loop does not order into its corners");

    std::vector<int> offsets(static_cast<std::size_t>(c), 0);
    if (FAILED(face->SetLocalSpecification("Corners", corners)) ||
        FAILED(face->SetLocalSpecification("LoopPartition1D", loop)) ||
        FAILED(face->SetLocalSpecification("CornerEdgePosInLoop", c + 1, starts)) ||
        FAILED(face->SetLocalSpecification("OrientEdgeInLoop", loop.GetNumberOf(), orientations)))
      return VYR_FAIL("the side domain's face specification refused its loop");
    for (int k = 0; k < c; ++k)
      VYR_TRY(SideOffset2D(side, loop, starts, k, offsets[k]));
    VYR_TRY(face->SetLocalSpecification("SideOffsets2D", c, offsets.data()));

    VyrQelStListOfPartitions partitions = SideWithFathers(side);
    VYR_TRY(result = face->SetPartitions(partitions));
    (void)face->GetState();
    VYR_TRY(result = face->UpdateMesh(nullptr));
    studio->ResetExported(side);
  }
  return result;
}

// The element layers between the midpoint of loop side k of the side domain and the domain's centre:
// the offset of the logical side met across loop side k, less the widths of the quadrangular domains
// of the same logical side crossed on the way.
HRESULT VyrEQelMidpoint3DStSpec::SideOffset2D(VyrIQelStPartition* domain, const VyrQelStListOfPartitions& loop,
                                              const int* starts, int k, int& value)
{
  const int domains = _SidePartitions.GetNumberOf();
  const int own = domain->GetWorkInt();
  if (own < 0 || own >= domains)
    return E_UNEXPECTED;
  const int side = _DomainSide[own];
  // The first edge partition of the loop side stands for the whole side; the walk sets out across
  // it.
  VyrIQelStPartition* edge = loop[starts[k]];
  if (!edge)
    return E_UNEXPECTED;
  VyrIQelStPartition* previous = domain;
  int width = 0;
  // Each domain is crossed at most once: a walk that comes back is a broken side.
  std::vector<bool> crossed(static_cast<std::size_t>(domains), false);
  crossed[static_cast<std::size_t>(own)] = true;
  while (true)
  {
    unsigned int count = 0;
    VyrIQelStPartition** sons = edge->GetSons(count);
    if (!sons)
      return E_UNEXPECTED;
    if (count == 0)
      return VYR_FAIL("an edge of the walk across a logical side bounds no domain");
    VyrIQelStPartition* neighbour = nullptr;
    for (unsigned int i = 0; i < count; ++i)
    {
      VyrIQelStPartition* son = sons[i];
      if (!son || son->GetDimension() != 2)
        return E_UNEXPECTED;
      // An edge can also bound faces that are not part of this volume, and their work integers may
      // happen to be in range. Comparing the list entry with the son keeps them out, and excluding
      // the previous domain makes the walk go forward.
      if (son != previous && son->GetWorkInt() >= 0 && son->GetWorkInt() < domains &&
          _SidePartitions[son->GetWorkInt()] == son)
      {
        neighbour = son;
        break;
      }
    }
    if (!neighbour)
      return VYR_FAIL("the walk across a logical side finds no next side domain");
    const int q = neighbour->GetWorkInt();
    if (_DomainSide[q] != side)
    {
      // An offset of 5 behind one crossed quadrangle 2 elements wide leaves 3 layers for the
      // polygon. Less than one layer cannot be meshed and fails.
      value = _SideOffsets[_DomainSide[q]] - width;
      return value < 1 ? E_FAIL : S_OK;
    }
    if (crossed[static_cast<std::size_t>(q)])
      return VYR_FAIL("the walk across a logical side comes back to a domain it crossed");
    crossed[static_cast<std::size_t>(q)] = true;
    // Only a quadrangle has an edge facing the one by which the walk came in.
    if (_CornersPerDomain[q] != kQuadrangle)
      return VYR_FAIL("the walk across a logical side crosses a domain that is not a quadrangle");
    VyrIQelStPartition* opposite = nullptr;
    int w = 0;
    if (FAILED(FindOppositeEdge(q, edge, opposite, w)) || !opposite || w < 1)
      return VYR_FAIL("a crossed quadrangular domain has no opposite edge with elements");
    // The walk goes on from the far edge of the quadrangle, with its width added to what lies
    // between the polygon and the next logical side.
    width += w;
    previous = neighbour;
    edge = opposite;
  }
}

// Orders the quadrangle's loop into four sides, finds the one that holds the edge and returns the
// first edge partition of the side facing it. The count is the quadrangle's width between the two,
// in elements; it is meaningful only when the call succeeds.
HRESULT VyrEQelMidpoint3DStSpec::FindOppositeEdge(int domain, VyrIQelStPartition* edge, VyrIQelStPartition*& opposite,
                                                  int& count)
{
  opposite = nullptr;
  count = 0;
  VyrIQelStPartition* face = domain >= 0 ? _SidePartitions[domain] : nullptr;
  if (!face || !edge)
    return E_INVALIDARG;
  if (domain >= static_cast<int>(_CornersPerDomain.size()) || _CornersPerDomain[domain] != kQuadrangle)
    return VYR_FAIL("the domain is not a quadrangle");
  VyrQelStListOfPartitions corners(kQuadrangle);
  for (int c = 0; c < kQuadrangle; ++c)
  {
    VyrIQelStPartition* corner = _DomainCorners[_DomainCornerStart[domain] + c];
    if (!corner || corner->GetDimension() != 0)
      return E_UNEXPECTED;
    VYR_TRY(corners.Add(corner));
  }
  VyrQelStListOfPartitions loop(10);
  int found = 0;
  int* starts = nullptr;
  int* orientations = nullptr;
  const HRESULT ordered = VyrQelExtIStPartition2D::OrderLoop(face, corners, loop, found, starts, orientations);
  const std::unique_ptr<int[]> ownedStarts(starts);
  const std::unique_ptr<int[]> ownedOrientations(orientations);
  VYR_TRY(ordered);
  if (found != kQuadrangle || !starts)
    return VYR_FAIL("the quadrangular domain's loop does not order into four sides");
  // A loop side may be split into several partitions, so all of them are compared with the edge.
  int side = -1;
  for (int k = 0; k < kQuadrangle && side < 0; ++k)
    for (int p = starts[k]; p < starts[k + 1]; ++p)
      if (loop[p] == edge)
        side = k;
  if (side < 0)
    return VYR_FAIL("the edge is not in the quadrangular domain's loop");
  // Sides are numbered around the loop, so the facing one is two further on and a crossing one is
  // next. Entering by side 3 gives side 1 as the opposite and side 0 for the width.
  opposite = loop[starts[(side + 2) % kQuadrangle]];
  const int across = (side + 1) % kQuadrangle;
  // The width is the sum over all partitions of the crossing side; a single one without elements
  // makes it unusable.
  for (int p = starts[across]; p < starts[across + 1]; ++p)
  {
    const int elements = loop[p] ? loop[p]->GetNumberOf(VyrQelStTypeEdge) : 0;
    if (elements < 1)
      return VYR_FAIL("an edge across the quadrangular domain has no elements");
    count += elements;
  }
  return S_OK;
}

// Returns the logical side that a logical edge runs into at its first (0) or last (1) vertex, or
// -1 if the tables give none. Two of the three sides at a vertex contain the edge; the third is
// the one returned.
int VyrEQelMidpoint3DStSpec::GetOppositeSide(int edge, int end)
{
  if (edge < 0 || end < 0 || end > 1 || static_cast<std::size_t>(2 * edge + end) >= _EdgeVertices.size())
    return -1;
  const int vertex = _EdgeVertices[static_cast<std::size_t>(2 * edge + end)];
  if (vertex < 0 || static_cast<std::size_t>(3 * vertex + 2) >= _VertexEdges.size() ||
      _VertexSides.size() != _VertexEdges.size())
    return -1;
  for (int j = 0; j < 3; ++j)
  {
    const int partition = _VertexEdges[static_cast<std::size_t>(3 * vertex + j)];
    if (partition < 0 || static_cast<std::size_t>(partition) >= _EdgeOfEdgePartition.size() ||
        _EdgeOfEdgePartition[static_cast<std::size_t>(partition)] != edge)
      continue;
    // Entry i of _VertexSides lies between edges i and i + 1 of the vertex, so entry j + 1 is the
    // side between the two other edges. For j = 0 this is entry 1, between edges 1 and 2.
    // OrientVertexTriples has to preserve this relation.
    const int domain = _VertexSides[static_cast<std::size_t>(3 * vertex + (j + 1) % 3)];
    if (domain < 0 || static_cast<std::size_t>(domain) >= _DomainSide.size())
      return -1;
    return _DomainSide[static_cast<std::size_t>(domain)];
  }
  return -1;
}

// The half of an edge next to a vertex has as many elements as the offset of the side met there,
// so the whole edge has the sum of both. Offsets of 2 and 3 make 5 elements.
int VyrEQelMidpoint3DStSpec::GetEdgeElementCount(int edge)
{
  const int first = GetOppositeSide(edge, 0);
  const int last = GetOppositeSide(edge, 1);
  // An edge that does not meet one of its vertices has no count: -1, which every caller refuses.
  if (first < 0 || last < 0 || static_cast<std::size_t>(std::max(first, last)) >= _SideOffsets.size())
    return -1;
  return _SideOffsets[static_cast<std::size_t>(first)] + _SideOffsets[static_cast<std::size_t>(last)];
}

// Needs the grids completely filled by BuildVolumeNodes. Neighbouring blocks hold the same nodes
// on their common faces, so their hexahedra join without duplicate nodes.
HRESULT VyrEQelMidpoint3DStSpec::CreateVolumeElements()
{
  if (!_VolumePartition)
    return E_UNEXPECTED;
  for (int v = 0; v < _NumLogicalVertices; ++v)
  {
    if (static_cast<std::size_t>(v) >= _Blocks.size() || !_Blocks[static_cast<std::size_t>(v)])
      return E_UNEXPECTED;
    VYR_TRY(_Blocks[static_cast<std::size_t>(v)]->CreateHexahedra(_VolumePartition));
  }
  return S_OK;
}

// Several steps refuse to run when their array is already filled, so all of them are emptied
// together. The edge node lists hold plain pointers, and clearing them deletes no mesh node; the
// blocks are destroyed.
void VyrEQelMidpoint3DStSpec::ReleaseMidpointArrays()
{
  _CornersPerDomain.clear();
  _SideOffsets.clear();
  _DomainCornerStart.clear();
  _DomainSide.clear();
  _EdgeOfEdgePartition.clear();
  _CornersPerSide.clear();
  _EdgePartitionSides.clear();
  _VertexEdges.clear();
  _VertexSides.clear();
  _EdgeVertices.clear();
  _SideVertices.clear();
  _EdgeNodes.clear();
  _Blocks.clear();
}

// Sets the integers to -1, which SideOffset2D and OwnIndex take as "not in the list". A null entry
// ends the work on its own list only.
void VyrEQelMidpoint3DStSpec::ResetWorkIntegers()
{
  const auto unmark = [](VyrQelStListOfPartitions& list, int count) {
    for (int p = 0; p < count; ++p)
    {
      if (!list[p])
        return;
      list[p]->SetWorkInt(-1);
    }
  };
  unmark(_SidePartitions, _SidePartitions.GetNumberOf());
  unmark(_EdgePartitions, _EdgePartitions.GetNumberOf());
  unmark(_VertexPartitions, std::min(_NumLogicalVertices, _VertexPartitions.GetNumberOf()));
}
