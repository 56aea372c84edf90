// The mapped block: a region whose analysis finds six four-sided sides, ordered bottom, top and the
// laterals across the bottom wires, with its twelve edge wires and eight vertices numbered for the hex
// mesher, and its status lowered when its sides are poorly shaped.
#include "VyrQelMsbMappedVol.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVolAnalysis.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <memory>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// Also the number of laterals: the loops below use the same k for a bottom wire and for the
// lateral standing on it.
constexpr int kBlockWires = 4;                             // the wires of every side of the block
constexpr double kInternalEdgeLower = 136.0 * kDegree;     // a side's inner edges flatter than this ...
constexpr double kDistortionRatio = 4.0;                   // a side longer than this across is distorted
constexpr double kSideTurning = 210.0 * kDegree;           // the side check: most turning of a 1D side
constexpr double kSideLargerDifference = 60.0 * kDegree;   // ... the difference of opposite 1D sides
// The greater of the two difference limits despite its name, 120 degrees against 60. CheckSides
// takes three plain doubles, so only their order tells them apart.
constexpr double kSideSmallerDifference = 120.0 * kDegree;

// For arrays that own their wires. Wires already handed to a side through SetWires must not come
// here.
void DeleteWires(VyrQelArrayOfPtr& wires)
{
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
    delete wire;
  wires.RemoveAll();
}

// Takes a zero-based index and reads the one-based array, so index 3 reads wires[4]. Outside the
// range it gives null, which the callers test.
VyrQelTopWire* WireAt(const VyrQelMsbStructuredSide* side, int index)
{
  const VyrQelArrayOfPtr& wires = side->GetWires();
  return index >= 0 && index < wires.Size() ? static_cast<VyrQelTopWire*>(wires[index + 1]) : nullptr;
}

// Unlike the wires, the corner list is read with the zero-based index itself.
VyrQelTopVertex* CornerAt(const VyrQelMsbStructuredSide* side, int index)
{
  const VyrQelListOfTopologicalObject& corners = side->GetCorners();
  return index >= 0 && index < corners.Size() ? static_cast<VyrQelTopVertex*>(corners.GetAt(index)) : nullptr;
}

}  // namespace

VyrQelMsbMappedVol::VyrQelMsbMappedVol(VyrQelTopManager* topManager, VyrQelTopRegion* region,
                                       unsigned char respectTopology, unsigned char userRequest,
                                       unsigned char fastCalculation, double meshSize)
  : VyrQelMsbStructuredVol(topManager, region, respectTopology, userRequest, fastCalculation, meshSize)
{
  _Kind = VyrQelMsbTechKind::Mapped;
}

VyrQelMsbMappedVol::~VyrQelMsbMappedVol() = default;

// A technique marked as preferred keeps the block's result as it is, without the check of the
// meshed faces or the status update. A region that fails the face check still returns success with
// _Meshable at 0, so the caller must read both.
HRESULT VyrQelMsbMappedVol::Compute(VyrQelHashPTab* vertexSet)
{
  if (!IsMappableRegion())
    return VYR_FAIL("the region is no mappable block");
  const HRESULT hr = ComputeBlock(vertexSet);
  if (SUCCEEDED(hr) && !_Preferred)
  {
    if (!HasMappedMeshedFaces())
      _Meshable = 0;
    if (_Meshable)
      UpdateStatus();
  }
  return hr;
}

// Works without a vertex set and applies both checks whatever _Preferred says.
HRESULT VyrQelMsbMappedVol::Compute()
{
  if (!IsMappableRegion())
    return VYR_FAIL("the region is no mappable block");
  const HRESULT hr = ComputeBlock(nullptr);
  if (SUCCEEDED(hr))
  {
    if (!HasMappedMeshedFaces())
      _Meshable = 0;
    if (_Meshable)
      UpdateStatus();
  }
  return hr;
}

int VyrQelMsbMappedVol::GetNumberOfSides() const
{
  return kSides;
}

int VyrQelMsbMappedVol::GetNumberOfEdgeWires() const
{
  return kEdgeWires;
}

int VyrQelMsbMappedVol::GetNumberOfCornerVertices() const
{
  return kCorners;
}

// Creates the analysis on first use and runs it only while it has no result, so the repeated calls
// from the Compute methods reuse the first answer. A failed analysis counts as not mappable.
bool VyrQelMsbMappedVol::IsMappableRegion()
{
  if (!_Analysis)
    _Analysis = std::make_unique<VyrQelMsbStructuredVolAnalysis>(_TopManager, _Region, _RespectTopology);
  if (_Analysis->GetResult() == VyrQelMsbStructuredVolAnalysis::Result::NotComputed)
  {
    // The limit has to be set before Compute, as an analysis that already has a result is not run
    // again here.
    _Analysis->SetSideLimit(kSides);
    if (FAILED(_Analysis->Compute()))
      return false;
  }
  return _Analysis->GetResult() == VyrQelMsbStructuredVolAnalysis::Result::Mappable;
}

// Builds the sides, then orders them, numbers the edges and vertices, and orients the sides, in
// that order: the edge wires are read from the ordered laterals, and the orientation needs the
// eight vertices.
HRESULT VyrQelMsbMappedVol::ComputeBlock(VyrQelHashPTab* vertexSet)
{
  if (!_Analysis || _Analysis->GetNumberOfSides() != kSides)
    return VYR_FAIL("a mapped block needs an analysis of six sides");
  VYR_TRY(BuildSides(vertexSet, /*matchWires=*/0));
  // The fast calculation ends with the sides still in the analysis's order, and with no edge wires
  // or corner vertices built by this call.
  if (_FastCalculation)
  {
    _Meshable = 1;
    return S_OK;
  }
  VYR_TRY(OrderSides());
  VYR_TRY(BuildEdgeWires());
  VYR_TRY(OrientSides());
  _Meshable = 1;
  // Without recorded cells the block still meshes; only a binding again after a rebuild fails.
  SetVyrEntFromTopEnt();
  return S_OK;
}

// Collects the sides in the order in which they can be found, bottom, four laterals, top, then
// rearranges them. _Sides must stay in the analysis's order until the end, because the steps
// called here read side index + 1 from it.
HRESULT VyrQelMsbMappedVol::OrderSides()
{
  if (!_Analysis || _Sides.Size() != kSides)
    return E_UNEXPECTED;
  VyrQelArrayOfPtr ordered;
  VYR_TRY(OrderBottomSide(ordered));
  for (int k = 0; k < kBlockWires; ++k)
    VYR_TRY(OrderLateralSide(k, ordered));
  VYR_TRY(OrderTopSide(ordered));
  if (ordered.Size() != kSides)
    return VYR_FAIL("the block's sides were not all ordered");
  // Bottom, top, then the laterals in the order of the bottom wires.
  VyrQelArrayOfPtr sides;
  // The top was found last and moves to second place: positions 1 and 6 become bottom and top, and
  // 2 to 5 become places 3 to 6, where BuildEdgeWires expects lateral k at k + 3.
  for (const int position : {1, 6, 2, 3, 4, 5})
    sides.Append(ordered[position]);
  _Sides = sides;
  return S_OK;
}

// The analysis's side 0 serves as the bottom. Its wires set the numbering of the whole block, so
// it must have four 1D sides and come first.
HRESULT VyrQelMsbMappedVol::OrderBottomSide(VyrQelArrayOfPtr& ordered)
{
  VyrQelMsbSideDomain* bottom = _Analysis->GetSideDomain(0);
  if (!bottom || bottom->GetNumberOf1DSides() != kBlockWires || !ordered.IsEmpty())
    return VYR_FAIL("the bottom of a block is a four-sided side, ordered first");
  auto* side = static_cast<VyrQelMsbStructuredSide*>(_Sides[1]);
  if (!side)
    return VYR_FAIL("the bottom's structured side is missing");
  ordered.Append(side);
  VyrQelArrayOfPtr wires;
  VyrQelListOfTopologicalObject corners;
  const HRESULT hr = GetSideWiresAndCorners(bottom, wires, corners);
  // Until SetWires takes them, the wires belong to this method, so a failure has to delete them
  // here.
  if (FAILED(hr))
  {
    DeleteWires(wires);
    return hr;
  }
  side->SetWires(wires);
  side->SetCorners(corners);
  return S_OK;
}

// Finds lateral k as the side across bottom wire k. The index found serves both the analysis's
// domain and the structured side, one place higher in _Sides.
HRESULT VyrQelMsbMappedVol::OrderLateralSide(int k, VyrQelArrayOfPtr& ordered)
{
  const auto* bottom = static_cast<VyrQelMsbStructuredSide*>(_Sides[1]);
  const VyrQelTopWire* wire = bottom ? WireAt(bottom, k) : nullptr;
  int index = -1;
  if (!wire || FAILED(_Analysis->FindSideWithWire(_Analysis->GetSideDomain(0), wire, index)) || index < 0 ||
      index >= kSides)
    return VYR_FAIL("no side of the block lies across a bottom wire");
  return AddOrderedSide(_Analysis->GetSideDomain(index), static_cast<VyrQelMsbStructuredSide*>(_Sides[index + 1]),
                        wire, ordered);
}

// The top shares no wire with the bottom, so it is reached through the first lateral, which stands
// second in the ordered array.
HRESULT VyrQelMsbMappedVol::OrderTopSide(VyrQelArrayOfPtr& ordered)
{
  if (ordered.Size() < 2)
    return VYR_FAIL("the top is ordered after the bottom and a lateral");
  const auto* lateral = static_cast<VyrQelMsbStructuredSide*>(ordered[2]);
  VyrQelListOfTopologicalObject faces;
  lateral->GetFaces(faces);
  VyrQelMsbSideDomain* lateralDomain = _Analysis->GetSideOfDomains(faces);
  if (!lateralDomain)
    return VYR_FAIL("the first lateral's faces lie in no side domain");
  // The first lateral's wire opposite the bottom borders the top.
  const VyrQelTopWire* wire = WireAt(lateral, 2);
  if (!wire)
    return VYR_FAIL("the first lateral has no wire opposite the bottom");
  int index = -1;
  if (FAILED(_Analysis->FindSideWithWire(lateralDomain, wire, index)) || index < 0 || index >= kSides)
    return VYR_FAIL("no side of the block lies across the first lateral's top wire");
  return AddOrderedSide(_Analysis->GetSideDomain(index), static_cast<VyrQelMsbStructuredSide*>(_Sides[index + 1]),
                        wire, ordered);
}

HRESULT VyrQelMsbMappedVol::AddOrderedSide(VyrQelMsbSideDomain* sideDomain, VyrQelMsbStructuredSide* side,
                                           const VyrQelTopWire* wire, VyrQelArrayOfPtr& ordered)
{
  // Refusing a side that is already ordered keeps the six distinct, for example when two bottom
  // wires lead to the same neighbour.
  if (!sideDomain || !side || !wire || ordered.Contains(side))
    return VYR_FAIL("a side to order is missing or already ordered");
  ordered.Append(side);
  VyrQelArrayOfPtr wires;
  VyrQelListOfTopologicalObject corners;
  const HRESULT hr = BuildSideWiresFrom(sideDomain, wire, wires, corners);
  if (FAILED(hr))
  {
    DeleteWires(wires);
    return hr;
  }
  side->SetWires(wires);
  side->SetCorners(corners);
  return S_OK;
}

// Copies the four 1D sides, rotated so that the shared wire leads: if it is found at 2, the order
// is 2, 3, 0, 1. OrderTopSide counts on this when it takes wire 2 as the one opposite the bottom.
// On failure the caller deletes the copies.
HRESULT VyrQelMsbMappedVol::BuildSideWiresFrom(VyrQelMsbSideDomain* sideDomain, const VyrQelTopWire* wire,
                                               VyrQelArrayOfPtr& wires, VyrQelListOfTopologicalObject& corners)
{
  if (sideDomain->GetNumberOf1DSides() != kBlockWires)
    return VYR_FAIL("a side of the block does not have four 1D sides");
  int first = -1;
  for (int k = 0; k < kBlockWires && first < 0; ++k)
    if (VyrQelMsbServices::SameWire(sideDomain->Get1DSide(k), wire))
      first = k;
  if (first < 0)
    return VYR_FAIL("the side shares no 1D side with the side ordered before it");
  // The wire shared with the side ordered before comes first.
  for (int i = 0; i < kBlockWires; ++i)
  {
    const VyrQelTopWire* oneD = sideDomain->Get1DSide((first + i) % kBlockWires);
    if (!oneD)
      return E_OUTOFMEMORY;
    wires.Append(new VyrQelTopWire(*oneD));
  }
  VYR_TRY(CollectWireCorners(wires, corners));
  return OrderSideWires(wires, corners);
}

// Numbers the block for the mesher. Edge wires run bottom, top, verticals, four of each; vertices
// 0 to 3 are the bottom corners, and vertex 4 + k is the far end of the vertical from corner k.
HRESULT VyrQelMsbMappedVol::BuildEdgeWires()
{
  if (_Sides.Size() != kSides)
    return E_UNEXPECTED;
  const auto* bottom = static_cast<VyrQelMsbStructuredSide*>(_Sides[1]);
  if (!bottom)
    return VYR_FAIL("the bottom of the block is missing");
  for (int k = 0; k < kBlockWires; ++k)
    if (!_Sides[k + 3])
      return VYR_FAIL("a lateral of the block is missing");
  DeleteWires(_EdgeWires);
  _CornerVertices.RemoveAll();
  _EdgeWires.Reserve(kEdgeWires);
  _CornerVertices.Reserve(kCorners);
  for (int k = 0; k < kBlockWires; ++k)
  {
    const VyrQelTopWire* wire = WireAt(bottom, k);
    VyrQelTopVertex* corner = CornerAt(bottom, k);
    if (!wire || !corner)
      return E_OUTOFMEMORY;
    // A copy, because the side keeps its own wire while those in _EdgeWires are deleted by
    // DeleteWires when the block is built again.
    _EdgeWires.Append(new VyrQelTopWire(*wire));
    _CornerVertices.Append(corner);
  }
  // The verticals are needed first, since they give the top vertices, but are stored last. They
  // wait here and must be deleted on each failure until they are handed over.
  VyrQelArrayOfPtr verticals;
  for (int k = 0; k < kBlockWires; ++k)
  {
    const auto* lateral = static_cast<VyrQelMsbStructuredSide*>(_Sides[k + 3]);
    const VyrQelTopVertex* vertex = CornerAt(bottom, k);
    // Lateral k holds bottom corners k and k + 1; for k = 3 the second wraps round to corner 0.
    const VyrQelTopWire* vertical = lateral->GetWireFrom(vertex, CornerAt(bottom, (k + 1) % kBlockWires));
    if (!vertical)
    {
      DeleteWires(verticals);
      return E_OUTOFMEMORY;
    }
    verticals.Append(new VyrQelTopWire(*vertical));
    const HRESULT hr = AddFarVertex(vertical, vertex);
    if (FAILED(hr))
    {
      DeleteWires(verticals);
      return hr;
    }
  }
  for (int k = 0; k < kBlockWires; ++k)
  {
    const auto* lateral = static_cast<VyrQelMsbStructuredSide*>(_Sides[k + 3]);
    // Top wire k joins vertices 4 + k and 4 + (k + 1) % 4, thus 7 and 4 for k = 3, so it runs
    // above bottom wire k.
    const VyrQelTopWire* top = lateral->GetWireBetween(static_cast<VyrQelTopVertex*>(_CornerVertices.GetAt(4 + k)),
                                                       static_cast<VyrQelTopVertex*>(_CornerVertices.GetAt(
                                                         4 + (k + 1) % kBlockWires)));
    if (!top)
    {
      DeleteWires(verticals);
      return E_OUTOFMEMORY;
    }
    _EdgeWires.Append(new VyrQelTopWire(*top));
  }
  // The pointers themselves move over, so the verticals array must not be deleted after this.
  for (void* vertical : verticals)
    _EdgeWires.Append(vertical);
  return S_OK;
}

// The wire may run in either direction: whichever end is not the given vertex becomes the next
// corner. The calls must therefore come in the order of the bottom corners.
HRESULT VyrQelMsbMappedVol::AddFarVertex(const VyrQelTopWire* wire, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetCurrentVertices(start, end);
  if (start == vertex)
    _CornerVertices.Append(end);
  else if (end == vertex)
    _CornerVertices.Append(start);
  else
    return VYR_FAIL("a vertical wire does not leave its bottom vertex");
  return S_OK;
}

// Relies on the arrangement left by OrderSides and on the vertices of BuildEdgeWires; the table of
// starts follows the same order of sides.
HRESULT VyrQelMsbMappedVol::OrientSides()
{
  if (_Sides.Size() != kSides)
    return E_UNEXPECTED;
  if (_CornerVertices.Size() != kCorners)
    return VYR_FAIL("the block's sides are oriented from its eight vertices");
  // The bottom starts at vertex 0, the top at vertex 4, lateral k at vertex k.
  const int starts[kSides] = {0, 4, 0, 1, 2, 3};
  for (int s = 0; s < kSides; ++s)
  {
    auto* side = static_cast<VyrQelMsbStructuredSide*>(_Sides[s + 1]);
    if (!side)
      return VYR_FAIL("a side of the block is missing");
    VYR_TRY(side->ReverseFromCorner(static_cast<VyrQelTopVertex*>(_CornerVertices.GetAt(starts[s]))));
  }
  return S_OK;
}

// One face without a map mesh pattern is enough to answer false, and so is a failure to list the
// faces. An empty list answers true.
bool VyrQelMsbMappedVol::HasMappedMeshedFaces() const
{
  VyrQelListOfTopologicalObject domains;
  if (FAILED(GetMeshedDomains(domains)))
    return false;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
    if (!VyrQelMsbServices::IsMapMeshPattern2D(domain))
      return false;
  return true;
}

// Leaves the status alone for a user request. Otherwise a quality other than the best becomes the
// status directly; with the best quality, an inner edge outside the angle range, a distorted side
// or a failed side check sets it to 0. When all three pass, the status stays as it was.
int VyrQelMsbMappedVol::UpdateStatus()
{
  if (!_Analysis || _Analysis->GetNumberOfSides() != kSides || _UserRequest)
    return _Status;
  const int quality = _Analysis->GetQualityLevel();
  if (quality != VyrQelMsbVolAnalysis::kBestQuality)
    _Status = quality;
  else if (_Analysis->HasSideWithInternalEdgeOutside(kInternalEdgeLower, _UpperAngle) ||
           _Analysis->HasDistortedSide(kDistortionRatio) ||
           !_Analysis->CheckSides(kSideTurning, kSideLargerDifference, kSideSmallerDifference))
    _Status = 0;
  return _Status;
}
