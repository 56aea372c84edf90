// The midpoint block: a region whose sides are structured patches of up to eight sides, with the edge
// wires and corners of all its sides, and a status lowered when its sides or its prism caps are
// poorly shaped.
#include "VyrQelMsbMidpointVol.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbStructuredDomain.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVolAnalysis.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr int kSideLimit = 12;                            // the analysis of a midpoint block
constexpr int kMinimumSides = 4;                          // a block has at least four sides
constexpr int kRoomPerSide = 8;                           // wires and corners reserved for each side
constexpr double kInternalEdgeLower = 136.0 * kDegree;    // a side's inner edges flatter than this ...
constexpr double kDistortionRatio = 4.0;                  // a side longer than this across is distorted
constexpr double kSideTurning = 150.0 * kDegree;          // the side check: most turning of a 1D side
constexpr double kSideLargerDifference = 60.0 * kDegree;  // ... the difference of opposite 1D sides
constexpr double kSideSmallerDifference = 120.0 * kDegree;
constexpr int kManySides = 7;                             // blocks of this many sides are judged harder
constexpr double kExteriorEdgeLimit = 134.0 * kDegree;    // the sharpest edge around sides of few 1D sides
constexpr double kManySidesExteriorLimit = 120.0 * kDegree;
constexpr int kPrismSides = 7;        // a prism of a pentagonal section: two caps and five laterals
constexpr int kCapSides = 5;          // the 1D sides of a cap
constexpr int kLateralSides = 4;      // the 1D sides of a lateral
constexpr double kCapStretch = 4.0;   // a cap whose longest 1D side exceeds this many shortest is bad
constexpr double kShortLateral = 0.25;  // a lateral 1D side shorter than this part of the caps' shortest

}  // namespace

VyrQelMsbMidpointVol::VyrQelMsbMidpointVol(VyrQelTopManager* topManager, VyrQelTopRegion* region,
                                           unsigned char respectTopology, unsigned char userRequest,
                                           unsigned char fastCalculation, double meshSize)
  : VyrQelMsbStructuredVol(topManager, region, respectTopology, userRequest, fastCalculation, meshSize)
{
  _Kind = VyrQelMsbTechKind::Midpoint;
}

VyrQelMsbMidpointVol::~VyrQelMsbMidpointVol() = default;

HRESULT VyrQelMsbMidpointVol::Compute(VyrQelHashPTab* vertexSet)
{
  if (!_Analysis)
    _Analysis = std::make_unique<VyrQelMsbStructuredVolAnalysis>(_TopManager, _Region, _RespectTopology);
  if (_Analysis->GetResult() == VyrQelMsbStructuredVolAnalysis::Result::NotComputed)
  {
    _Analysis->SetSideLimit(kSideLimit);
    if (FAILED(_Analysis->Compute()))
      return VYR_FAIL("the structured analysis of the region failed");
  }
  if (_Analysis->GetResult() != VyrQelMsbStructuredVolAnalysis::Result::Midpoint)
    return VYR_FAIL("the region is no midpoint block");
  VYR_TRY(BuildSides(vertexSet, /*matchWires=*/1));
  if (!_FastCalculation)
  {
    if (_Analysis->GetNumberOfSides() != _Sides.Size())
      return E_UNEXPECTED;
    for (int i = 0; i < _Sides.Size(); ++i)
      VYR_TRY(BuildSideFromSideDomain(static_cast<VyrQelMsbStructuredSide*>(_Sides[i + 1]),
                                      _Analysis->GetSideDomain(i)));
    VYR_TRY(CollectEdgeWires());
    _Meshable = 1;
    // Without recorded cells the block still meshes; only a binding again after a rebuild fails.
    SetVyrEntFromTopEnt();
  }
  else
    _Meshable = 1;
  if (!HasMatchingMeshedFaces())
    _Meshable = 0;
  if (_Meshable)
    UpdateStatus();
  return S_OK;
}

HRESULT VyrQelMsbMidpointVol::Compute()
{
  return Compute(nullptr);
}

HRESULT VyrQelMsbMidpointVol::BuildSideFromSideDomain(VyrQelMsbStructuredSide* side, VyrQelMsbSideDomain* sideDomain)
{
  if (!side || !sideDomain)
    return E_INVALIDARG;
  for (const VyrQelMsbStructuredDomain* domain : VyrTyped<VyrQelMsbStructuredDomain>(side->GetDomains()))
  {
    if (!domain)
      return VYR_FAIL("a structured side holds a null domain");
    for (VyrQelTopDomain* face : VyrTyped<VyrQelTopDomain>(domain->GetFaces()))
      if (!sideDomain->IsIn(face))
        return VYR_FAIL("a face of a structured side lies outside its side domain");
  }
  VyrQelArrayOfPtr wires;
  VyrQelListOfTopologicalObject corners;
  const HRESULT hr = GetSideWiresAndCorners(sideDomain, wires, corners);
  if (FAILED(hr))
  {
    for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
      delete wire;
    return hr;
  }
  side->SetWires(wires);
  side->SetCorners(corners);
  return S_OK;
}

HRESULT VyrQelMsbMidpointVol::CollectEdgeWires()
{
  if (_Sides.Size() < kMinimumSides)
    return E_UNEXPECTED;
  _EdgeWires.Reserve(kRoomPerSide * _Sides.Size());
  _CornerVertices.Reserve(kRoomPerSide * _Sides.Size());
  for (const VyrQelMsbStructuredSide* side : VyrTyped<VyrQelMsbStructuredSide>(_Sides))
  {
    if (!side)
      return VYR_FAIL("a midpoint block holds a null side");
    for (const VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(side->GetWires()))
    {
      if (!wire)
        return VYR_FAIL("a side of a midpoint block holds a null wire");
      if (!HasEdgeWire(wire))
        _EdgeWires.Append(new VyrQelTopWire(*wire));
    }
    for (VyrQelTopologicalObject* corner : side->GetCorners())
      if (!_CornerVertices.Contains(corner))
        _CornerVertices.Append(corner);
  }
  return S_OK;
}

bool VyrQelMsbMidpointVol::HasEdgeWire(const VyrQelTopWire* wire) const
{
  const int count = wire->GetNbEdge();
  for (const VyrQelTopWire* edgeWire : VyrTyped<VyrQelTopWire>(_EdgeWires))
  {
    if (!edgeWire)
      continue;
    bool holdsAll = true;
    for (int i = 0; i < count && holdsAll; ++i)
      holdsAll = edgeWire->IsIn(wire->GetEdge(i, nullptr)) >= 0;
    if (holdsAll)
      return true;
  }
  return false;
}

bool VyrQelMsbMidpointVol::HasMatchingMeshedFaces() const
{
  VyrQelListOfTopologicalObject faces;
  if (FAILED(GetMeshedDomains(faces)))
    return false;
  for (VyrQelTopDomain* face : VyrTyped<VyrQelTopDomain>(faces))
  {
    const VyrQelMsbStructuredSide* holder = nullptr;
    for (const VyrQelMsbStructuredSide* side : VyrTyped<VyrQelMsbStructuredSide>(_Sides))
      if (side && side->HasDomainWithFace(face))
      {
        holder = side;
        break;
      }
    if (!holder)
      return false;
    unsigned char mapped = 0;
    unsigned char other = 0;
    int corners = 0;
    if (FAILED(holder->GetFacePattern(face, mapped, other, corners)))
      return false;
    const bool matches = mapped ? VyrQelMsbServices::IsMapMeshPattern2D(face)
                                : VyrQelMsbServices::IsMidpointMeshPattern2D(face, corners);
    if (!matches)
      return false;
  }
  return true;
}

int VyrQelMsbMidpointVol::UpdateStatus()
{
  if (!_Analysis || _UserRequest)
    return _Status;
  const int quality = _Analysis->GetQualityLevel();
  if (quality != 0)
    _Status = quality;
  else if (HasPoorShape())
    _Status = 0;
  // The status never exceeds the analysis' quality: a block of quality 0 is not the best.
  _Status = std::min(_Status, quality);
  return _Status;
}

bool VyrQelMsbMidpointVol::HasPoorShape() const
{
  const int sideCount = _Analysis->GetNumberOfSides();
  bool manyOneDSides = false;
  bool badSide = false;
  for (int i = 0; i < sideCount; ++i)
  {
    const VyrQelMsbSideDomain* side = _Analysis->GetSideDomain(i);
    if (!side || side->GetNumberOf1DSides() > kManySides)
      badSide = true;
    if (side && side->GetNumberOf1DSides() >= kManySides)
      manyOneDSides = true;
  }
  const double exteriorLimit = manyOneDSides ? kManySidesExteriorLimit : kExteriorEdgeLimit;
  return _Analysis->HasSideWithInternalEdgeOutside(kInternalEdgeLower, _UpperAngle) || HasBadPrismCaps() ||
         (sideCount >= kManySides && badSide) || _Analysis->HasDistortedSide(kDistortionRatio) ||
         !_Analysis->CheckSides(kSideTurning, kSideLargerDifference, kSideSmallerDifference) ||
         _Analysis->HasSideWithExteriorEdgeAbove(exteriorLimit);
}

bool VyrQelMsbMidpointVol::HasBadPrismCaps() const
{
  if (!_Analysis)
    return true;
  if (!_Analysis->IsPrism())
    return false;
  if (_Analysis->GetNumberOfSides() != kPrismSides)
    return true;
  std::vector<const VyrQelMsbSideDomain*> caps;
  std::vector<const VyrQelMsbSideDomain*> laterals;
  for (int i = 0; i < kPrismSides; ++i)
  {
    const VyrQelMsbSideDomain* side = _Analysis->GetSideDomain(i);
    if (!side)
      return true;
    if (side->GetNumberOf1DSides() == kCapSides)
      caps.push_back(side);
    else if (side->GetNumberOf1DSides() == kLateralSides)
      laterals.push_back(side);
    else
      return true;
  }
  if (caps.size() > 2)
    return true;
  double shortest = std::numeric_limits<double>::max();
  double longest = 0.0;
  for (const VyrQelMsbSideDomain* cap : caps)
    for (int k = 0; k < cap->GetNumberOf1DSides(); ++k)
    {
      double length = 0.0;
      if (SUCCEEDED(cap->Get1DSideLength(k, length)))
      {
        shortest = std::min(shortest, length);
        longest = std::max(longest, length);
      }
    }
  if (longest > kCapStretch * shortest)
    return true;
  // The laterals' 1D sides that run from cap to cap must not be much shorter than the caps' sides.
  for (const VyrQelMsbSideDomain* lateral : laterals)
    for (int k = 0; k < lateral->GetNumberOf1DSides(); ++k)
    {
      const VyrQelTopWire* oneD = lateral->Get1DSide(k);
      VyrQelTopEdge* first = oneD && oneD->GetNbEdge() > 0 ? oneD->GetEdge(0, nullptr) : nullptr;
      if (!first)
        continue;
      const bool touchesCap =
        std::any_of(caps.begin(), caps.end(), [first](const VyrQelMsbSideDomain* cap) { return cap->TouchesEdge(first); });
      double length = 0.0;
      if (!touchesCap && SUCCEEDED(lateral->Get1DSideLength(k, length)) && length < kShortLateral * shortest)
        return true;
    }
  return false;
}
