// One logical side of a structured block: its contents, its reversals, its queries, its tag block and
// the binding again to a rebuilt topology through the geometric cells of its wires and corners.
#include "VyrQelMsbStructuredSide.h"

#include "VyrCell.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbMidpointDomain.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbStructuredDomain.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"
#include "VyrVertex.h"

#include <memory>
#include <vector>

namespace {

constexpr int kMappedDomainSides = 4;  // a domain of four side wires is written as mapped

// Reads the integer at the one-based cursor and moves past it; false past the end of the list.
bool ReadTag(const VyrRawCollint& tags, int& cursor, int& value)
{
  if (cursor < 1 || cursor > tags.Size())
    return false;
  value = tags[cursor++];
  return true;
}

// A count read from the tags must lie in [minimum, what is left], so that it sizes nothing it cannot
// hold and never moves the cursor back.
bool ReadCount(const VyrRawCollint& tags, int& cursor, int minimum, int& count)
{
  return ReadTag(tags, cursor, count) && count >= minimum && count <= tags.Size() - cursor + 1;
}

VyrQelTopologicalObject* ObjectOfTag(VyrQelTopManager* topManager, int tag, VyrQelTopologicalDimension dimension)
{
  if (tag < 1)
    return nullptr;
  VyrQelTopologicalObject* object = topManager->GetObjectFromStreamNumber(static_cast<unsigned>(tag));
  return object && object->GetDimension() == dimension ? object : nullptr;
}

std::vector<VyrQelTopWire*> WiresOf(const VyrQelArrayOfPtr& wires)
{
  std::vector<VyrQelTopWire*> list;
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
    list.push_back(wire);
  return list;
}

}  // namespace

VyrQelMsbStructuredSide::VyrQelMsbStructuredSide() = default;

VyrQelMsbStructuredSide::~VyrQelMsbStructuredSide()
{
  for (VyrQelMsbStructuredDomain* domain : VyrTyped<VyrQelMsbStructuredDomain>(_Domains))
    delete domain;
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(_Wires))
    delete wire;
}

HRESULT VyrQelMsbStructuredSide::AddStructuredDomain(VyrQelMsbStructuredDomain* domain)
{
  if (!domain)
    return E_INVALIDARG;
  return _Domains.Append(domain);
}

void VyrQelMsbStructuredSide::SetWires(const VyrQelArrayOfPtr& wires)
{
  ClearWires();
  for (void* wire : wires)
    _Wires.Append(wire);
}

void VyrQelMsbStructuredSide::SetCorners(const VyrQelListOfTopologicalObject& corners)
{
  _Corners.RemoveAll();
  for (void* corner : corners)
    _Corners.Append(corner);
}

void VyrQelMsbStructuredSide::ClearWires()
{
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(_Wires))
    delete wire;
  _Wires.RemoveAll();
  _WireCells.clear();
}

HRESULT VyrQelMsbStructuredSide::ReverseFromCorner(VyrQelTopVertex* corner)
{
  if (!corner)
    return E_INVALIDARG;
  const int count = _Corners.Size();
  if (count == 0)
    return VYR_FAIL("a side without corners cannot be reversed");
  const int k = _Corners.Locate(corner) - 1;
  if (k < 0)
    return VYR_FAIL("the vertex to reverse from is no corner of the side");
  // Corners ck, c(k-1), ..., c(k+1) and wires w(k-1), ..., wk: new wire i lies again between new
  // corners i and i+1.
  std::vector<int> cornerOrder;
  for (int i = 0; i < count; ++i)
    cornerOrder.push_back(((k - i) % count + count) % count);
  std::vector<int> wireOrder;
  const int wireCount = _Wires.Size();
  for (int i = 0; i < wireCount; ++i)
    wireOrder.push_back(((k - 1 - i) % wireCount + wireCount) % wireCount);
  Reorder(wireOrder, cornerOrder);
  return S_OK;
}

HRESULT VyrQelMsbStructuredSide::ReverseWires()
{
  const int wireCount = _Wires.Size();
  const int count = _Corners.Size();
  if (wireCount == 0 || count < 2)
    return VYR_FAIL("a side without wires or two corners cannot be reversed");
  // Wires w0, w(n-1), ..., w1 and corners c1, c0, c(n-1), ..., c2.
  std::vector<int> wireOrder{0};
  for (int i = wireCount - 1; i >= 1; --i)
    wireOrder.push_back(i);
  std::vector<int> cornerOrder{1, 0};
  for (int i = count - 1; i >= 2; --i)
    cornerOrder.push_back(i);
  Reorder(wireOrder, cornerOrder);
  return S_OK;
}

void VyrQelMsbStructuredSide::Reorder(const std::vector<int>& wireOrder, const std::vector<int>& cornerOrder)
{
  // The recorded cells follow their wires and corners, so that a binding again keeps the new order.
  VyrQelArrayOfPtr wires;
  std::vector<VyrListPtrVyrCell> wireCells;
  for (const int i : wireOrder)
  {
    wires.Append(_Wires[i + 1]);
    if (_WireCells.size() == wireOrder.size())
      wireCells.push_back(_WireCells[static_cast<std::size_t>(i)]);
  }
  VyrQelListOfTopologicalObject corners;
  VyrListPtrVyrCell cornerCells;
  for (const int i : cornerOrder)
  {
    corners.Append(_Corners[i + 1]);
    if (_CornerCells.Size() == static_cast<int>(cornerOrder.size()))
      cornerCells.Append(_CornerCells[i + 1]);
  }
  _Wires = wires;
  _Corners = corners;
  if (_WireCells.size() == wireOrder.size())
    _WireCells = std::move(wireCells);
  if (_CornerCells.Size() == static_cast<int>(cornerOrder.size()))
    _CornerCells = cornerCells;
}

VyrQelTopWire* VyrQelMsbStructuredSide::GetWireBetween(const VyrQelTopVertex* first,
                                                       const VyrQelTopVertex* second) const
{
  if (!first || !second)
    return nullptr;
  for (VyrQelTopWire* wire : WiresOf(_Wires))
  {
    if (!wire)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    wire->GetCurrentVertices(start, end);
    if ((start == first && end == second) || (start == second && end == first))
      return wire;
  }
  return nullptr;
}

VyrQelTopWire* VyrQelMsbStructuredSide::GetWireFrom(const VyrQelTopVertex* first,
                                                    const VyrQelTopVertex* second) const
{
  if (!first || !second)
    return nullptr;
  for (VyrQelTopWire* wire : WiresOf(_Wires))
  {
    if (!wire)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    wire->GetCurrentVertices(start, end);
    if ((start == first && end != second) || (end == first && start != second))
      return wire;
  }
  return nullptr;
}

bool VyrQelMsbStructuredSide::GetCornerOfEdge(VyrQelTopEdge* edge, VyrQelTopVertex*& vertex) const
{
  vertex = nullptr;
  if (!edge)
    return false;
  for (const VyrQelMsbStructuredDomain* domain : VyrTyped<VyrQelMsbStructuredDomain>(_Domains))
    if (domain && domain->GetCornerOfEdge(edge, vertex))
      return true;
  vertex = nullptr;
  return false;
}

bool VyrQelMsbStructuredSide::HasDomainWithFace(const VyrQelTopDomain* face) const
{
  for (const VyrQelMsbStructuredDomain* domain : VyrTyped<VyrQelMsbStructuredDomain>(_Domains))
    if (domain && domain->ContainsFace(face))
      return true;
  return false;
}

HRESULT VyrQelMsbStructuredSide::GetFacePattern(const VyrQelTopDomain* face, unsigned char& mapped,
                                                unsigned char& other, int& cornerCount) const
{
  if (!face)
    return E_UNEXPECTED;
  mapped = 0;
  other = 0;
  cornerCount = 0;
  const VyrQelMsbStructuredDomain* holder = nullptr;
  for (const VyrQelMsbStructuredDomain* domain : VyrTyped<VyrQelMsbStructuredDomain>(_Domains))
    if (domain && domain->ContainsFace(face))
    {
      holder = domain;
      break;
    }
  if (!holder)
    return VYR_FAIL("no structured domain of the side holds the face");
  if (holder->GetFaces().Size() != 1)
    return VYR_FAIL("the structured domain of the face holds other faces too");
  cornerCount = holder->GetCorners().Size();
  if (cornerCount == kMappedDomainSides)
    mapped = 1;
  else
    other = 1;
  return S_OK;
}

VyrQelTopDomain* VyrQelMsbStructuredSide::GetDomainFace(int index) const
{
  if (_Domains.IsEmpty())
    return nullptr;
  if (index < 0 || index >= _Domains.Size())
  {
    VYR_FAIL("Invalid argument");
    return nullptr;
  }
  const auto* domain = static_cast<const VyrQelMsbStructuredDomain*>(_Domains[index + 1]);
  if (!domain || domain->GetFaces().Size() != 1)
    return nullptr;
  return static_cast<VyrQelTopDomain*>(domain->GetFaces().GetAt(0));
}

void VyrQelMsbStructuredSide::GetFaces(VyrQelListOfTopologicalObject& faces) const
{
  for (const VyrQelMsbStructuredDomain* domain : VyrTyped<VyrQelMsbStructuredDomain>(_Domains))
    if (domain)
      for (VyrQelTopologicalObject* face : domain->GetFaces())
        faces.Append(face);
}

bool VyrQelMsbStructuredSide::HasWire(const VyrQelTopWire* wire) const
{
  if (!wire)
    return false;
  for (const VyrQelTopWire* own : WiresOf(_Wires))
    if (VyrQelMsbServices::SameWire(own, wire))
      return true;
  return false;
}

void VyrQelMsbStructuredSide::MatchDomains(const VyrQelMsbStructuredSide* other)
{
  if (!other || other == this)
    return;
  VyrQelArrayOfPtr matched;
  for (const VyrQelMsbStructuredDomain* theirs : VyrTyped<VyrQelMsbStructuredDomain>(other->_Domains))
  {
    const VyrQelTopDomain* face = theirs ? theirs->GetFirstFace() : nullptr;
    for (VyrQelMsbStructuredDomain* mine : VyrTyped<VyrQelMsbStructuredDomain>(_Domains))
      if (mine && !matched.Contains(mine) && mine->ContainsFace(face))
      {
        matched.Append(mine);
        break;
      }
  }
  for (void* mine : _Domains)
    if (!matched.Contains(mine))
      matched.Append(mine);
  _Domains = matched;
}

void VyrQelMsbStructuredSide::GetShortEdges(double length, VyrQelHashPTab& edges) const
{
  for (const VyrQelTopWire* wire : WiresOf(_Wires))
  {
    if (!wire || wire->GetNbEdge() < 2)
      continue;
    const int count = wire->GetNbEdge();
    for (int i = 0; i < count; ++i)
    {
      VyrQelTopEdge* edge = wire->GetEdge(i, nullptr);
      if (!VyrQelMsbWalks::IsUsable(edge) || edge->GetLength(0) >= length)
        continue;
      if (edges.FindOrAdd(edge) < 0)
        return;
    }
  }
}

HRESULT VyrQelMsbStructuredSide::BuildSkins(VyrQelTopManager* topManager,
                                            VyrQelListOfTopologicalObject& boundaryEdges,
                                            VyrQelListOfTopologicalObject& corners,
                                            VyrQelListOfTopologicalObject& innerEdges) const
{
  for (const VyrQelMsbStructuredDomain* domain : VyrTyped<VyrQelMsbStructuredDomain>(_Domains))
  {
    if (!domain)
      return VYR_FAIL("a structured side holds a null domain");
    VYR_TRY(domain->BuildSkin(topManager, boundaryEdges, corners, innerEdges));
  }
  return S_OK;
}

HRESULT VyrQelMsbStructuredSide::AppendTags(VyrRawCollint& tags) const
{
  tags.Append(_Domains.Size());
  for (const VyrQelMsbStructuredDomain* domain : VyrTyped<VyrQelMsbStructuredDomain>(_Domains))
  {
    if (!domain)
      return VYR_FAIL("a structured side holds a null domain");
    tags.Append(domain->GetNumberOfSideWires() == kMappedDomainSides ? 1 : 0);
    VYR_TRY(domain->AppendTags(tags));
  }
  tags.Append(_Wires.Size());
  for (const VyrQelTopWire* wire : WiresOf(_Wires))
  {
    if (!wire)
      return VYR_FAIL("a structured side holds a null wire");
    const int count = wire->GetNbEdge();
    tags.Append(count);
    for (int i = 0; i < count; ++i)
    {
      const VyrQelTopEdge* edge = wire->GetEdge(i, nullptr);
      if (!edge)
        return VYR_FAIL("a wire of a structured side holds a null edge");
      tags.Append(static_cast<int>(edge->GetTag()));
    }
  }
  tags.Append(_Corners.Size());
  for (const VyrQelTopologicalObject* corner : _Corners)
  {
    if (!corner)
      return VYR_FAIL("a structured side holds a null corner");
    tags.Append(static_cast<int>(corner->GetTag()));
  }
  return S_OK;
}

HRESULT VyrQelMsbStructuredSide::BuildDomainsFromTags(VyrQelTopManager* topManager, VyrQelTopRegion* region,
                                                      const VyrRawCollint& tags, int& cursor)
{
  if (!topManager)
    return E_INVALIDARG;
  int domainCount = 0;
  if (!ReadCount(tags, cursor, 1, domainCount))
    return VYR_FAIL("a side block's domain count does not fit in the tags");
  for (int d = 0; d < domainCount; ++d)
  {
    int mapped = 0;
    if (!ReadTag(tags, cursor, mapped) || (mapped != 0 && mapped != 1))
      return VYR_FAIL("a side block's domain mark is neither 0 nor 1");
    int faceCount = 0;
    if (!ReadCount(tags, cursor, 1, faceCount))
      return VYR_FAIL("a side block's face count does not fit in the tags");
    VyrQelListOfTopologicalObject faces;
    for (int f = 0; f < faceCount; ++f)
    {
      int tag = 0;
      ReadTag(tags, cursor, tag);  // within the count checked above
      VyrQelTopologicalObject* face = ObjectOfTag(topManager, tag, VyrQelTopologicalDimension::Domain);
      if (!face || !(face->GetStatus() & 0x1))
        return VYR_FAIL("a side block's face stream number names no active domain");
      faces.Append(face);
    }
    std::unique_ptr<VyrQelMsbStructuredDomain> domain;
    if (mapped)
      domain = std::make_unique<VyrQelMsbMappedDomain>(region);
    else
      domain = std::make_unique<VyrQelMsbMidpointDomain>(region);
    domain->SetFaces(faces);
    VYR_TRY(domain->InitFromTags(tags, cursor));
    VYR_TRY(_Domains.Append(domain.release()));
  }
  int wireCount = 0;
  if (!ReadCount(tags, cursor, 0, wireCount))
    return VYR_FAIL("a side block's wire count does not fit in the tags");
  for (int w = 0; w < wireCount; ++w)
  {
    VyrQelTopWire* wire = VyrQelMsbServices::BuildWireFromTags(topManager, tags, cursor);
    if (!wire)
      return VYR_FAIL("a wire of a side block cannot be rebuilt");
    _Wires.Append(wire);
  }
  int cornerCount = 0;
  if (!ReadCount(tags, cursor, 0, cornerCount))
    return VYR_FAIL("a side block's corner count does not fit in the tags");
  for (int c = 0; c < cornerCount; ++c)
  {
    int tag = 0;
    ReadTag(tags, cursor, tag);
    VyrQelTopologicalObject* corner = ObjectOfTag(topManager, tag, VyrQelTopologicalDimension::Vertex);
    if (!VyrQelMsbWalks::IsUsable(corner))
      return VYR_FAIL("a side block's corner stream number names no usable vertex");
    _Corners.Append(corner);
  }
  return S_OK;
}

HRESULT VyrQelMsbStructuredSide::SkipTags(const VyrRawCollint& tags, int& cursor)
{
  int domainCount = 0;
  if (!ReadCount(tags, cursor, 1, domainCount))
    return VYR_FAIL("a side block's domain count does not fit in the tags");
  for (int d = 0; d < domainCount; ++d)
  {
    int mapped = 0;
    if (!ReadTag(tags, cursor, mapped))
      return VYR_FAIL("a side block ends before a domain mark");
    int faceCount = 0;
    if (!ReadCount(tags, cursor, 1, faceCount))
      return VYR_FAIL("a side block's face count does not fit in the tags");
    cursor += faceCount;
    VYR_TRY(VyrQelMsbStructuredDomain::SkipTags(tags, cursor));
  }
  int wireCount = 0;
  if (!ReadCount(tags, cursor, 0, wireCount))
    return VYR_FAIL("a side block's wire count does not fit in the tags");
  for (int w = 0; w < wireCount; ++w)
    VYR_TRY(VyrQelMsbServices::IncrementWireMeshabilityTags(tags, cursor));
  int cornerCount = 0;
  if (!ReadCount(tags, cursor, 0, cornerCount))
    return VYR_FAIL("a side block's corner count does not fit in the tags");
  cursor += cornerCount;
  return S_OK;
}

HRESULT VyrQelMsbStructuredSide::GetCells()
{
  for (VyrQelMsbStructuredDomain* domain : VyrTyped<VyrQelMsbStructuredDomain>(_Domains))
  {
    if (!domain)
      return VYR_FAIL("a structured side holds a null domain");
    VYR_TRY(domain->GetCells());
  }
  // Emptied first: a second recording would otherwise bind every corner twice.
  _WireCells.clear();
  _CornerCells.RemoveAll();
  if (!_Wires.IsEmpty())
    _WireCells.resize(static_cast<std::size_t>(_Wires.Size()));
  std::size_t index = 0;
  for (const VyrQelTopWire* wire : WiresOf(_Wires))
  {
    if (!wire)
      return VYR_FAIL("a structured side holds a null wire");
    const int count = wire->GetNbEdge();
    for (int i = 0; i < count; ++i)
    {
      const VyrQelTopEdge* edge = wire->GetEdge(i, nullptr);
      if (!edge)
        return VYR_FAIL("a wire of a structured side holds a null edge");
      VyrCell* cell = edge->GetVyrCell(0.0);
      if (!cell || cell->GetDimension() != 1)
        return VYR_FAIL("an edge of a side wire has no geometric edge");
      _WireCells[index].Append(cell);
    }
    ++index;
  }
  for (VyrQelTopologicalObject* corner : _Corners)
  {
    VyrCell* cell = nullptr;
    VyrQelPath* path = nullptr;
    if (!corner || FAILED(corner->GetGeometry(cell, path)) || !cell)
      return VYR_FAIL("a corner of a structured side has no geometric vertex");
    _CornerCells.Append(cell);
  }
  return S_OK;
}

HRESULT VyrQelMsbStructuredSide::SetTopEntFromVyrEnt(VyrQelTopManager* topManager, VyrQelPath* path)
{
  if (!topManager || !path)
    return E_INVALIDARG;
  for (VyrQelMsbStructuredDomain* domain : VyrTyped<VyrQelMsbStructuredDomain>(_Domains))
    if (domain)
      VYR_TRY(domain->SetTopEntFromVyrEnt(topManager, path));
  // A side without wires records no wire cells either, and cannot be bound again.
  if (_WireCells.empty())
    return VYR_FAIL("the cells of the side wires were never recorded");
  // The cells stay as they are: they name the same geometry in every rebuilt topology.
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(_Wires))
    delete wire;
  _Wires.RemoveAll();
  for (const VyrListPtrVyrCell& cells : _WireCells)
  {
    VyrQelTopWire* wire = VyrQelMsbServices::GetTopWireFromVyrEdges(topManager, path, cells);
    if (!wire)
      return VYR_FAIL("a side wire has no edges in the rebuilt topology");
    _Wires.Append(wire);
  }
  _Corners.RemoveAll();
  for (int i = 1; i <= _CornerCells.Size(); ++i)
  {
    VyrCell* cell = _CornerCells[i];
    if (!cell || cell->GetDimension() != 0)
      return VYR_FAIL("a corner cell is not a vertex");
    VyrQelTopVertex* vertex = topManager->GetTopVertex(static_cast<VyrVertex*>(cell), path, 0, 0);
    if (!vertex || !vertex->GetCurrentVertex())
      return VYR_FAIL("a corner cell has no vertex in the rebuilt topology");
    _Corners.Append(vertex->GetCurrentVertex());
  }
  return S_OK;
}
