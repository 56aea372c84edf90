// The side domains that the end regrouping of the sweeps grows and accepts.
#include "VyrQelMsbVolAnalysis.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopRegion.h"
#include "VyrTyped.h"

#include <memory>

namespace {

// The cap is tested against the whole output array, so pieces that the caller has already put
// there count towards the four.
constexpr int kMaxPieces = 4;

}  // namespace

// Cuts the side into pieces by growing one from each face that no earlier piece has taken. New
// pieces pass to the caller through the array. When a later growth fails, the earlier ones stay in
// it. S_OK does not mean that all faces were placed: seeds outside the given domains are skipped,
// and the cap may end the loop early.
HRESULT VyrQelMsbVolAnalysis::CreateSideFromFaces(VyrQelMsbSideDomain* side, VyrQelArrayOfPtr& sides,
                                                  const VyrQelListOfTopologicalObject& domains)
{
  if (!side || !side->GetDomains() || !_Region)
    return E_INVALIDARG;
  VyrQelListOfTopologicalObject regionDomains;
  std::unique_ptr<VyrQelTopBoundaryIterator> boundary(_Region->CreateTopBoundaryIterator(1));
  if (!boundary)
    return VYR_FAIL("the region's boundary cannot be walked");
  for (VyrQelTopologicalObject* object = boundary->Next(nullptr, nullptr); object;
       object = boundary->Next(nullptr, nullptr))
    if (object->GetDimension() == VyrQelTopologicalDimension::Domain)
      regionDomains.Append(object);
  VyrQelHashPTab allowed;
  for (VyrQelTopologicalObject* domain : domains)
    allowed.Insert(domain);
  // The growth stops at every domain outside the given ones and at those already placed.
  VyrQelListOfTopologicalObject barriers;
  for (VyrQelTopologicalObject* domain : regionDomains)
    if (domain && !allowed.IsIn(domain))
      barriers.Append(domain);
  VyrQelHashPTab placed;
  for (VyrQelTopDomain* seed : VyrTyped<VyrQelTopDomain>(*side->GetDomains()))
  {
    if (sides.Size() >= kMaxPieces)
      break;
    if (!seed || placed.IsIn(seed) || !allowed.IsIn(seed))
      continue;
    auto* piece = new VyrQelMsbSideDomain(_LowerAngle, _UpperAngle, _Region);
    const HRESULT grown = piece->Init(seed, &barriers, _AngleCache);
    if (FAILED(grown))
    {
      delete piece;
      return grown;
    }
    for (VyrQelTopologicalObject* domain : *piece->GetDomains())
      if (domain && !placed.IsIn(domain))
      {
        placed.Insert(domain);
        // Adding the placed faces to the barriers keeps the next growth out of this piece.
        barriers.Append(domain);
      }
    sides.Append(piece);
  }
  return S_OK;
}

bool VyrQelMsbVolAnalysis::SplitSideAtConcaveEdges(VyrQelMsbSideDomain* side)
{
  // Nothing is split here. The answer is true when no internal edge lies outside 0 to the upper
  // angle, and a null side gives false.
  return side && !side->HasInternalEdgeOutside(0.0, _UpperAngle, _AngleCache);
}
