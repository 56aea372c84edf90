// The structured technique's own state: its tag block, its counts and queries, the recording of its
// geometric cells and the binding again to a rebuilt topology. The building of its sides and guides
// lives in VyrQelMsbStructuredVolSides.cpp.
#include "VyrQelMsbStructuredVol.h"

#include "VyrCell.h"
#include "VyrIQelStPartition.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbStructuredDomain.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVolAnalysis.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"
#include "VyrVertex.h"

#include <algorithm>
#include <numbers>

namespace {

// Turns degrees into radians, the unit of both limits below: 135 degrees becomes about 2.356 and
// 210 degrees about 3.665.
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kLowerAngle = 135.0 * kDegree;  // a side grows across edges flatter than this ...
constexpr double kUpperAngle = 210.0 * kDegree;  // ... and not beyond this

// Takes one tag and moves the cursor past it. When the cursor lies outside the list, neither the
// cursor nor the value changes.
bool ReadTag(const VyrRawCollint& tags, int& cursor, int& value)
{
  // The tag list counts from 1, so the last readable position is Size() itself and a finished
  // reader stands at Size() + 1.
  if (cursor < 1 || cursor > tags.Size())
    return false;
  value = tags[cursor++];
  return true;
}

// A count that must lie in [minimum, what is left of the list].
bool ReadCount(const VyrRawCollint& tags, int& cursor, int minimum, int& count)
{
  // ReadTag has already moved the cursor when the comparison runs, so the count itself is not part
  // of what is left. With 10 tags and the count at position 4, the cursor is then 5 and 10 - 5 + 1
  // = 6 tags remain: a count of 6 passes and 7 fails. This keeps a damaged count from driving the
  // loops of the callers past the end.
  return ReadTag(tags, cursor, count) && count >= minimum && count <= tags.Size() - cursor + 1;
}

}  // namespace

VyrQelMsbStructuredVol::VyrQelMsbStructuredVol(VyrQelTopManager* topManager, VyrQelTopRegion* region,
                                               unsigned char respectTopology, unsigned char userRequest,
                                               unsigned char fastCalculation, double meshSize)
  : VyrQelMsbMeshableVol(topManager, region, respectTopology, userRequest, fastCalculation, meshSize),
    _Analysis(std::make_unique<VyrQelMsbStructuredVolAnalysis>(topManager, region, respectTopology)),
    _LowerAngle(kLowerAngle), _UpperAngle(kUpperAngle)
{
  // The analysis keeps its own copy of the limits, so a change of _LowerAngle or _UpperAngle has
  // to be handed on to it as well.
  _Analysis->SetAngleLimits(_LowerAngle, _UpperAngle);
}

// The block owns its sides, edge wires and guide wires, which sit in untyped pointer arrays and
// therefore need this explicit deletion. Corner vertices and recorded cells are only referred to
// and are not deleted here; the analysis goes with its unique_ptr.
VyrQelMsbStructuredVol::~VyrQelMsbStructuredVol()
{
  for (VyrQelMsbStructuredSide* side : VyrTyped<VyrQelMsbStructuredSide>(_Sides))
    delete side;
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(_EdgeWires))
    delete wire;
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(_GuideWires))
    delete wire;
}

// Reads back what AppendTags writes, in the same order: side count and sides, edge-wire count and
// wires, corner count and one tag per corner. On success the cursor stands just behind the block.
// On failure the cursor stays where reading stopped, and what was already read stays in the
// members until the destructor deletes it.
HRESULT VyrQelMsbStructuredVol::InitFromTags(const VyrRawCollint& tags, int& cursor)
{
  if (!_Analysis || !_Region || !_TopManager)
    return E_UNEXPECTED;
  // The block counts as not meshable until the last corner is read, so every early return below
  // leaves it marked that way.
  _Meshable = 0;
  int sideCount = 0;
  if (!ReadCount(tags, cursor, 1, sideCount))
    return VYR_FAIL("a structured block's side count does not fit in the tags");
  for (int s = 0; s < sideCount; ++s)
  {
    // A side that cannot be read fails the block: a block with a missing side can neither be meshed
    // nor written again, and the caller computes the region afresh.
    auto side = std::make_unique<VyrQelMsbStructuredSide>();
    VYR_TRY(side->BuildDomainsFromTags(_TopManager, _Region, tags, cursor));
    VYR_TRY(_Sides.Append(side.release()));
  }
  int wireCount = 0;
  // Unlike sides, edge wires may be absent, so the minimum here is 0; the same goes for the
  // corners.
  if (!ReadCount(tags, cursor, 0, wireCount))
    return VYR_FAIL("a structured block's edge-wire count does not fit in the tags");
  for (int w = 0; w < wireCount; ++w)
  {
    VyrQelTopWire* wire = VyrQelMsbServices::BuildWireFromTags(_TopManager, tags, cursor);
    if (!wire)
      return VYR_FAIL("an edge wire of a structured block cannot be rebuilt");
    _EdgeWires.Append(wire);
  }
  int cornerCount = 0;
  if (!ReadCount(tags, cursor, 0, cornerCount))
    return VYR_FAIL("a structured block's corner count does not fit in the tags");
  for (int c = 0; c < cornerCount; ++c)
  {
    int tag = 0;
    ReadTag(tags, cursor, tag);  // within the count checked above
    // Stream numbers start at 1. Testing the sign first matters because the cast would turn -1
    // into 4294967295 and look that number up.
    VyrQelTopologicalObject* object =
      tag >= 1 ? _TopManager->GetObjectFromStreamNumber(static_cast<unsigned>(tag)) : nullptr;
    // The dimension test is what allows GetCornerVertex to cast the entries of this list to
    // vertices without checking again.
    if (!object || object->GetDimension() != VyrQelTopologicalDimension::Vertex || !VyrQelMsbWalks::IsUsable(object))
      return VYR_FAIL("a corner stream number of a structured block names no usable vertex");
    _CornerVertices.Append(object);
  }
  _Meshable = 1;
  return S_OK;
}

// Moves the cursor over one block without building anything or touching a member. It has to follow
// the same layout and the same minimum counts as InitFromTags and AppendTags; if one of the three
// changes alone, whatever is read after this block starts at the wrong tag.
HRESULT VyrQelMsbStructuredVol::SkipTags(const VyrRawCollint& tags, int& cursor)
{
  int sideCount = 0;
  if (!ReadCount(tags, cursor, 1, sideCount))
    return VYR_FAIL("a structured block's side count does not fit in the tags");
  for (int s = 0; s < sideCount; ++s)
    VYR_TRY(VyrQelMsbStructuredSide::SkipTags(tags, cursor));
  int wireCount = 0;
  if (!ReadCount(tags, cursor, 0, wireCount))
    return VYR_FAIL("a structured block's edge-wire count does not fit in the tags");
  for (int w = 0; w < wireCount; ++w)
    VYR_TRY(VyrQelMsbServices::IncrementWireMeshabilityTags(tags, cursor));
  int cornerCount = 0;
  if (!ReadCount(tags, cursor, 0, cornerCount))
    return VYR_FAIL("a structured block's corner count does not fit in the tags");
  // A corner takes exactly one tag, so the whole group is skipped at once: with the cursor at 12
  // and 4 corners it moves to 16. ReadCount has made sure that this is at most one past the end.
  cursor += cornerCount;
  return S_OK;
}

// Writes the block in the layout that InitFromTags reads. After the sides, one edge wire with
// edges tagged 7 and 9 and a single corner tagged 3 give 1, 2, 7, 9, 1, 3. A failure leaves the
// tags written so far in the list, so the caller must not use the list then. Guide wires are not
// written.
HRESULT VyrQelMsbStructuredVol::AppendTags(VyrRawCollint& tags) const
{
  tags.Append(_Sides.Size());
  for (const VyrQelMsbStructuredSide* side : VyrTyped<VyrQelMsbStructuredSide>(_Sides))
  {
    if (!side)
      return VYR_FAIL("a structured block holds a null side");
    VYR_TRY(side->AppendTags(tags));
  }
  tags.Append(_EdgeWires.Size());
  for (const VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(_EdgeWires))
  {
    if (!wire)
      return VYR_FAIL("a structured block holds a null edge wire");
    const int count = wire->GetNbEdge();
    // The number of edges goes before their tags, so that a reader knows where this wire ends and
    // the next one begins.
    tags.Append(count);
    for (int i = 0; i < count; ++i)
    {
      const VyrQelTopEdge* edge = wire->GetEdge(i, nullptr);
      if (!edge)
        return VYR_FAIL("an edge wire of a structured block holds a null edge");
      tags.Append(static_cast<int>(edge->GetTag()));
    }
  }
  tags.Append(_CornerVertices.Size());
  for (const VyrQelTopologicalObject* vertex : _CornerVertices)
  {
    if (!vertex)
      return VYR_FAIL("a structured block holds a null corner");
    tags.Append(static_cast<int>(vertex->GetTag()));
  }
  return S_OK;
}

HRESULT VyrQelMsbStructuredVol::Compute(VyrQelHashPTab*)
{
  return VYR_FAIL("the structured base computes nothing; its block techniques do");
}

// There are no lateral domains at this level. The count of 0 agrees with GetLateralDomainFaces,
// which leaves its list untouched.
int VyrQelMsbStructuredVol::GetNumberOfLateralDomains() const
{
  return 0;
}

void VyrQelMsbStructuredVol::GetLateralDomainFaces(int, VyrQelListOfTopologicalObject&) const {}

// Notes the geometric cell behind each edge of the edge wires and behind each corner, after the
// analysis and the sides have done their own recording. It must run while the present topology
// still exists, because SetTopEntFromVyrEnt later has only these cells to find the new edges and
// vertices.
HRESULT VyrQelMsbStructuredVol::SetVyrEntFromTopEnt()
{
  if (!_Analysis)
    return E_UNEXPECTED;
  VYR_TRY(_Analysis->BuildSideCells());
  for (VyrQelMsbStructuredSide* side : VyrTyped<VyrQelMsbStructuredSide>(_Sides))
  {
    if (!side)
      return VYR_FAIL("a structured block holds a null side");
    VYR_TRY(side->GetCells());
  }
  _EdgeCells.clear();
  // One list per edge wire, in the order of _EdgeWires. The clear before it is needed because
  // resize alone would keep the lists of an earlier recording, and the cells would then be
  // appended a second time.
  _EdgeCells.resize(static_cast<std::size_t>(_EdgeWires.Size()));
  std::size_t index = 0;
  for (const VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(_EdgeWires))
  {
    if (!wire)
      return VYR_FAIL("a structured block holds a null edge wire");
    const int count = wire->GetNbEdge();
    for (int i = 0; i < count; ++i)
    {
      const VyrQelTopEdge* edge = wire->GetEdge(i, nullptr);
      VyrCell* cell = edge ? edge->GetVyrCell(0.0) : nullptr;
      if (!cell)
        return VYR_FAIL("an edge of an edge wire has no geometric cell");
      // These cells are later handed over as the edges of a wire, so anything but a
      // one-dimensional cell is refused now, while the wire it came from is still known.
      if (cell->GetDimension() != 1)
        return VYR_FAIL("the cell of an edge-wire edge is no geometric edge");
      _EdgeCells[index].Append(cell);
    }
    ++index;
  }
  // Emptied first, so that a second recording does not bind the corners twice.
  _CornerCells.RemoveAll();
  for (VyrQelTopologicalObject* vertex : _CornerVertices)
  {
    VyrCell* cell = nullptr;
    VyrQelPath* path = nullptr;
    if (!vertex || FAILED(vertex->GetGeometry(cell, path)) || !cell)
      return VYR_FAIL("a corner of a structured block has no geometric vertex");
    _CornerCells.Append(cell);
  }
  // Set only when both cell lists are complete; SetTopEntFromVyrEnt refuses to go on without it.
  _CellsRecorded = true;
  return VyrQelMsbMeshableVol::SetVyrEntFromTopEnt();
}

// The counterpart of SetVyrEntFromTopEnt: the analysis and the sides bind themselves again first,
// then the edge wires and corners are replaced by those the recorded cells lead to under the given
// path, and the base class comes last.
HRESULT VyrQelMsbStructuredVol::SetTopEntFromVyrEnt(VyrQelTopManager* topManager, VyrQelPath* path)
{
  if (!topManager || !path)
    return E_INVALIDARG;
  if (!_Analysis)
    return E_UNEXPECTED;
  VYR_TRY(_Analysis->SetTopEntFromVyrEnt(topManager, path));
  for (VyrQelMsbStructuredSide* side : VyrTyped<VyrQelMsbStructuredSide>(_Sides))
  {
    if (!side)
      return VYR_FAIL("a structured block holds a null side");
    VYR_TRY(side->SetTopEntFromVyrEnt(topManager, path));
  }
  // Tested before the old wires are deleted, so a block without recorded edge cells still has its
  // wires when this fails.
  if (!_CellsRecorded || _EdgeCells.empty())
    return VYR_FAIL("the edge cells of the block were never recorded");
  // The wires belong to the block and are replaced as a whole. Each list in _EdgeCells yields one
  // new wire, so the order of the wires, and with it the index GetEdgeWire takes, stays the same.
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(_EdgeWires))
    delete wire;
  _EdgeWires.RemoveAll();
  for (const VyrListPtrVyrCell& cells : _EdgeCells)
  {
    VyrQelTopWire* wire = VyrQelMsbServices::GetTopWireFromVyrEdges(topManager, path, cells);
    if (!wire)
      return VYR_FAIL("an edge wire has no edges in the rebuilt topology");
    _EdgeWires.Append(wire);
  }
  _CornerVertices.RemoveAll();
  for (int i = 1; i <= _CornerCells.Size(); ++i)
  {
    VyrCell* cell = _CornerCells[i];
    // The dimension must be known to be 0 before the cast to VyrVertex below, since static_cast
    // checks nothing.
    if (!cell || cell->GetDimension() != 0)
      return VYR_FAIL("a corner cell of the block is not a vertex");
    VyrQelTopVertex* vertex = topManager->GetTopVertex(static_cast<VyrVertex*>(cell), path, 0, 0);
    if (!vertex || !vertex->GetCurrentVertex())
      return VYR_FAIL("a corner cell of the block has no vertex in the rebuilt topology");
    // Several cells can lead to the same current vertex, which is then kept once. If two of 8
    // corner cells share a vertex, 7 corners remain, so corner indices need not match those of
    // _CornerCells.
    if (!_CornerVertices.Contains(vertex->GetCurrentVertex()))
      _CornerVertices.Append(vertex->GetCurrentVertex());
  }
  return VyrQelMsbMeshableVol::SetTopEntFromVyrEnt(topManager, path);
}

HRESULT VyrQelMsbStructuredVol::GetTopEntToControl(VyrQelListOfTopologicalObject& boundaryEdges,
                                                   VyrQelListOfTopologicalObject& corners,
                                                   VyrQelListOfTopologicalObject& innerEdges,
                                                   VyrQelListOfTopologicalObject&)
{
  // The fourth list is the manager's, for regions without technique.
  for (const VyrQelMsbStructuredSide* side : VyrTyped<VyrQelMsbStructuredSide>(_Sides))
    if (side)
      VYR_TRY(side->BuildSkins(_TopManager, boundaryEdges, corners, innerEdges));
  return S_OK;
}

// Collects the two end vertices of each guide wire. FindOrAdd enters a vertex shared by several
// guides only once, and null wires or ends are passed over.
void VyrQelMsbStructuredVol::RegisterWireEnds(VyrQelHashPTab& vertexSet) const
{
  for (const VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(_GuideWires))
  {
    if (!wire)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    wire->GetCurrentVertices(start, end);
    if (start)
      vertexSet.FindOrAdd(start);
    if (end)
      vertexSet.FindOrAdd(end);
  }
}

void VyrQelMsbStructuredVol::GetShortEdges(double length, VyrQelHashPTab& edges) const
{
  for (const VyrQelMsbStructuredSide* side : VyrTyped<VyrQelMsbStructuredSide>(_Sides))
    if (side)
      side->GetShortEdges(length, edges);
}

// Leaves the decision to the first side that holds the face, which also names the vertex to keep.
// Without such a side the answer is false and kept is null.
bool VyrQelMsbStructuredVol::CanCollapseEdge(VyrQelTopDomain* domain, VyrQelTopEdge* edge,
                                             VyrQelTopVertex*& kept) const
{
  kept = nullptr;
  if (!domain)
    return false;
  for (const VyrQelMsbStructuredSide* side : VyrTyped<VyrQelMsbStructuredSide>(_Sides))
    if (side && side->HasDomainWithFace(domain))
      return side->GetCornerOfEdge(edge, kept);
  return false;
}

// Gives the index of the edge among the sides of the domain that holds the face. The result is
// valid only when true is returned: side is 0 on failure too, and 0 is also a proper index.
bool VyrQelMsbStructuredVol::GetLateralSideOfEdge(const VyrQelTopDomain* face, const VyrQelTopEdge* edge,
                                                  int& side) const
{
  side = 0;
  if (!face)
    return false;
  for (const VyrQelMsbStructuredSide* structured : VyrTyped<VyrQelMsbStructuredSide>(_Sides))
  {
    if (!structured || !structured->HasDomainWithFace(face))
      continue;
    for (const VyrQelMsbStructuredDomain* domain : VyrTyped<VyrQelMsbStructuredDomain>(structured->GetDomains()))
      if (domain && domain->ContainsFace(face))
      {
        const int index = edge ? domain->GetSideIndex(edge) : -1;
        // The first domain that contains the face settles the matter. An edge it does not know, or
        // a null edge, ends the search without trying further sides.
        if (index < 0)
          return false;
        side = index;
        return true;
      }
  }
  return false;
}

void VyrQelMsbStructuredVol::SetPreferred(unsigned char preferred)
{
  VyrQelMsbMeshableVol::SetPreferred(preferred);
  if (_Analysis)
    _Analysis->SetPreferred(preferred);
}

int VyrQelMsbStructuredVol::GetNumberOfSides() const
{
  return _Sides.Size();
}

int VyrQelMsbStructuredVol::GetNumberOfEdgeWires() const
{
  return _EdgeWires.Size();
}

int VyrQelMsbStructuredVol::GetNumberOfCornerVertices() const
{
  return _CornerVertices.Size();
}

void VyrQelMsbStructuredVol::AddCachedValues(const VyrQelMapPtrToDouble& values)
{
  if (_Analysis && !values.IsEmpty())
    _Analysis->AddMaterialAngles(values);
}

// Hands out the angles cached by the analysis in the form AddCachedValues accepts, so that another
// block can start with them. Entries are added to the map, which is not emptied first.
void VyrQelMsbStructuredVol::CopyCachedValues(VyrQelMapPtrToDouble& values) const
{
  if (!_Analysis)
    return;
  const VyrQelMapPtrToDouble& cache = _Analysis->GetAngleCache();
  for (int i = 0; i < cache.Size(); ++i)
  {
    void* key = nullptr;
    double value = 0.0;
    if (cache.GetElement(i, key, value) && key)
      values.Add(key, value);
  }
}

VyrQelMsbStructuredSide* VyrQelMsbStructuredVol::GetSide(int index) const
{
  if (index < 0 || index >= _Sides.Size())
  {
    VYR_FAIL("Invalid argument");
    return nullptr;
  }
  // Callers count from 0 while this array counts from 1: of 6 sides, index 0 reads element 1 and
  // index 5 reads element 6.
  return static_cast<VyrQelMsbStructuredSide*>(_Sides[index + 1]);
}

VyrQelTopWire* VyrQelMsbStructuredVol::GetEdgeWire(int index) const
{
  if (index < 0 || index >= _EdgeWires.Size())
  {
    VYR_FAIL("Invalid argument");
    return nullptr;
  }
  return static_cast<VyrQelTopWire*>(_EdgeWires[index + 1]);
}

VyrQelTopVertex* VyrQelMsbStructuredVol::GetCornerVertex(int index) const
{
  if (index < 0 || index >= _CornerVertices.Size())
  {
    VYR_FAIL("Invalid argument");
    return nullptr;
  }
  // GetAt counts from 0, unlike the brackets used for sides and edge wires, so the index is not
  // shifted here.
  return static_cast<VyrQelTopVertex*>(_CornerVertices.GetAt(index));
}

// Lists the partitions of all wires one after another, with edgeCounts telling where to split
// them. Wires of 3 and 2 edges give the counts 3, 2 and five partitions. The caller provides room
// for GetNumberOfEdgeWires() counts; a null edgeCounts is accepted only when there are no wires.
// After a failure both outputs may be partly filled.
HRESULT VyrQelMsbStructuredVol::GetEdgeWirePartitions(VyrQelArrayOfPtr& partitions, int* edgeCounts) const
{
  const int count = GetNumberOfEdgeWires();
  for (int i = 0; i < count; ++i)
  {
    const VyrQelTopWire* wire = i < _EdgeWires.Size() ? static_cast<VyrQelTopWire*>(_EdgeWires[i + 1]) : nullptr;
    if (!wire || !edgeCounts)
      return E_UNEXPECTED;
    edgeCounts[i] = wire->GetNbEdge();
    for (int k = 0; k < wire->GetNbEdge(); ++k)
    {
      const VyrQelTopEdge* edge = wire->GetEdge(k, nullptr);
      VyrQelTopManager* manager = edge ? edge->GetTopManager() : nullptr;
      VyrIQelStPartition* partition = manager ? manager->GetPartitionFromTag(edge->GetTag()) : nullptr;
      if (!partition)
        return E_UNEXPECTED;
      partitions.Append(partition);
    }
  }
  return S_OK;
}

// Flattens the sides into lists. domainCounts has one entry per side, cornerCounts one per domain
// across all sides. Sides with 1 and 2 domains give domainCounts 1, 2, three face partitions, and
// cornerCounts entries 0 to 2. Corner counts are written, and their array required, only for a
// midpoint block; otherwise it is left alone.
HRESULT VyrQelMsbStructuredVol::GetSidePartitions(VyrQelArrayOfPtr& facePartitions, int* domainCounts,
                                                  VyrQelArrayOfPtr& vertexPartitions, int* cornerCounts) const
{
  if (IsMidpoint() && !cornerCounts)
    return E_UNEXPECTED;
  const int sideCount = GetNumberOfSides();
  int total = 0;
  int visited = 0;
  for (int s = 0; s < sideCount; ++s)
  {
    const auto* side = s < _Sides.Size() ? static_cast<VyrQelMsbStructuredSide*>(_Sides[s + 1]) : nullptr;
    if (!side || !domainCounts)
      return E_UNEXPECTED;
    domainCounts[s] = side->GetNumberOfDomains();
    total += side->GetNumberOfDomains();
    for (const VyrQelMsbStructuredDomain* domain : VyrTyped<VyrQelMsbStructuredDomain>(side->GetDomains()))
    {
      // A domain may span several faces; its first face stands for it, so there is exactly one
      // face partition per domain.
      const VyrQelTopDomain* face = domain ? domain->GetFirstFace() : nullptr;
      VyrQelTopManager* manager = face ? face->GetTopManager() : nullptr;
      VyrIQelStPartition* partition = manager ? manager->GetPartitionFromTag(face->GetTag()) : nullptr;
      if (!partition)
        return E_UNEXPECTED;
      facePartitions.Append(partition);
      if (IsMidpoint())
        cornerCounts[visited] = domain->GetCorners().Size();
      for (const VyrQelTopologicalObject* corner : domain->GetCorners())
      {
        VyrQelTopManager* cornerManager = corner ? corner->GetTopManager() : nullptr;
        VyrIQelStPartition* vertexPartition =
          cornerManager ? cornerManager->GetPartitionFromTag(corner->GetTag()) : nullptr;
        if (!vertexPartition)
          return E_UNEXPECTED;
        vertexPartitions.Append(vertexPartition);
      }
      ++visited;
    }
  }
  // The counts given to the caller come from GetNumberOfDomains, the partitions from walking the
  // lists. If the two differ, the caller would split the flat lists in the wrong places, so this
  // is an error.
  return total == visited ? S_OK : E_UNEXPECTED;
}

int VyrQelMsbStructuredVol::GetNumberOfSideDomains() const
{
  int total = 0;
  const int sideCount = GetNumberOfSides();
  for (int s = 0; s < sideCount; ++s)
  {
    const auto* side = s < _Sides.Size() ? static_cast<VyrQelMsbStructuredSide*>(_Sides[s + 1]) : nullptr;
    if (!side)
      return E_UNEXPECTED;
    total += side->GetNumberOfDomains();
  }
  return total;
}

// Appends the corners of the single domain that contains the face and stops there.
// GetCornersOfSidesWithFace differs in two ways: it takes the corners of the whole side, and it
// goes on to further sides holding the same face.
void VyrQelMsbStructuredVol::GetFaceDomainCorners(const VyrQelTopDomain* face,
                                                  VyrQelListOfTopologicalObject* vertices) const
{
  if (!vertices)
    return;
  const int sideCount = std::min(GetNumberOfSides(), _Sides.Size());
  for (int s = 0; s < sideCount; ++s)
  {
    const auto* side = static_cast<VyrQelMsbStructuredSide*>(_Sides[s + 1]);
    if (!side)
      continue;
    for (const VyrQelMsbStructuredDomain* domain : VyrTyped<VyrQelMsbStructuredDomain>(side->GetDomains()))
      if (domain && domain->ContainsFace(face))
      {
        for (VyrQelTopologicalObject* corner : domain->GetCorners())
          vertices->Append(corner);
        return;
      }
  }
}

void VyrQelMsbStructuredVol::GetCornersOfSidesWithFace(const VyrQelTopDomain* face,
                                                       VyrQelListOfTopologicalObject& vertices) const
{
  for (const VyrQelMsbStructuredSide* side : VyrTyped<VyrQelMsbStructuredSide>(_Sides))
    if (side && side->HasDomainWithFace(face))
      for (VyrQelTopologicalObject* corner : side->GetCorners())
        vertices.Append(corner);
}

// Only the first side that holds the face is matched with the other one; without such a side
// nothing happens.
void VyrQelMsbStructuredVol::MatchNeighbourSides(const VyrQelTopDomain* face, VyrQelMsbStructuredSide* other) const
{
  if (!other)
    return;
  for (VyrQelMsbStructuredSide* side : VyrTyped<VyrQelMsbStructuredSide>(_Sides))
    if (side && side->HasDomainWithFace(face))
    {
      side->MatchDomains(other);
      return;
    }
}

// Collects the sides that have the wire on them and succeeds only when there are exactly two. The
// array is not emptied first, so entries it already holds count towards the two.
HRESULT VyrQelMsbStructuredVol::CheckSidesOfDomain(const VyrQelTopWire* wire, VyrQelArrayOfPtr& sides) const
{
  if (!wire)
    return E_INVALIDARG;
  for (VyrQelMsbStructuredSide* side : VyrTyped<VyrQelMsbStructuredSide>(_Sides))
    if (side && side->HasWire(wire) && !(sides.IsUnique() && sides.Contains(side)))
      sides.Append(side);
  return sides.Size() == 2 ? S_OK : E_FAIL;
}

void VyrQelMsbStructuredVol::SetAnalysis(VyrQelMsbStructuredVolAnalysis* analysis)
{
  // Handing over the analysis the technique already owns changes nothing.
  if (analysis != _Analysis.get())
    _Analysis.reset(analysis);
}

// The first side that holds the face fills in the answer. When the face is null or no side holds
// it, the three outputs keep the values the caller gave them, so the result code must be looked at
// first.
HRESULT VyrQelMsbStructuredVol::GetFacePattern(const VyrQelTopDomain* face, unsigned char& mapped,
                                               unsigned char& midpoint, int& cornerCount) const
{
  if (!face)
    return E_UNEXPECTED;
  for (const VyrQelMsbStructuredSide* side : VyrTyped<VyrQelMsbStructuredSide>(_Sides))
    if (side && side->HasDomainWithFace(face))
      return side->GetFacePattern(face, mapped, midpoint, cornerCount);
  return VYR_FAIL("no structured side holds the face");
}
