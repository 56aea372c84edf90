// Structured sides and blocks laid on a solid by hand: a side per face holding the face's mapped
// domain, and a structured technique filled with a side per face, a wire per edge and every vertex,
// for the tests of what a structured technique does with its block once it has one.
#pragma once

#include "RegionTopology.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"

#include <memory>

// A structured side holding the face's mapped domain, with copies of its side wires and its corners.
inline std::unique_ptr<VyrQelMsbStructuredSide> VyrTestSideOnFace(VyrTestRegionTopology& solid, VyrQelTopDomain* face)
{
  static const VyrQelListOfTopologicalObject none;
  auto domain = std::make_unique<VyrQelMsbMappedDomain>(face, solid.Region());
  if (FAILED(domain->ComputeMappedSides(none, none)) || domain->GetNumberOfSideWires() != 4)
    return nullptr;
  VyrQelArrayOfPtr wires;
  for (int i = 0; i < domain->GetNumberOfSideWires(); ++i)
    wires.Append(new VyrQelTopWire(*domain->GetSideWire(i)));
  auto side = std::make_unique<VyrQelMsbStructuredSide>();
  side->SetWires(wires);
  side->SetCorners(domain->GetCorners());
  if (FAILED(side->AddStructuredDomain(domain.release())))
    return nullptr;
  return side;
}

// A structured technique whose block is laid by hand: a side per face, a one-edge wire per edge and
// every vertex as a corner.
class VyrTestBlock : public VyrQelMsbStructuredVol
{
public:
  explicit VyrTestBlock(VyrTestRegionTopology& solid)
    : VyrQelMsbStructuredVol(&solid.Manager(), solid.Region(), 0, 0, 0, 5.0)
  {
  }

  using VyrQelMsbStructuredVol::Compute;
  HRESULT Compute() override { return Compute(nullptr); }

  bool Lay(VyrTestRegionTopology& solid)
  {
    for (VyrQelTopDomain* face : solid.Domains())
    {
      std::unique_ptr<VyrQelMsbStructuredSide> side = VyrTestSideOnFace(solid, face);
      if (!side)
        return false;
      _Sides.Append(side.release());
    }
    for (VyrQelTopEdge* edge : solid.Edges())
      _EdgeWires.Append(new VyrQelTopWire(edge, 1, 0));
    for (VyrQelTopVertex* vertex : solid.Active(solid.Manager().GetFirstVertex()))
      _CornerVertices.Append(vertex);
    return true;
  }
};
