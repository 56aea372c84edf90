// The normal of a side domain along its exterior edges, and whether a ring side is flat: the normals
// along each of its loops stay close to that loop's first one.
#include "VyrQelMsbSideDomain.h"

#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrScopeExit.h"
#include "VyrTyped.h"

#include <array>

namespace {

constexpr double kDeviationCosine = 0.2;  // normals further apart than about 78 degrees deviate
// Position 0.0 is missing because the reference normal is taken there; the edges that follow in
// the loop are sampled from 0.0 on.
constexpr std::array<double, 3> kFirstEdgeSamples = {0.3333, 0.6666, 1.0};
constexpr std::array<double, 4> kLoopEdgeSamples = {0.0, 0.33333, 0.66666, 1.0};

bool ZeroLength(double length)
{
  // True when the length vanishes beside 1.0 in double precision: 1e-17 counts as zero, 1e-10 does
  // not.
  return length + 1.0 == 1.0;
}

}  // namespace

HRESULT VyrQelMsbSideDomain::GetSideNormal(VyrQelTopEdge* edge, double parameter, double length,
                                           double normal[3]) const
{
  if (!_Domains)
    return E_UNEXPECTED;
  if (!edge || !_DomainTable)
    return VYR_FAIL("a side normal needs an edge and the side's domains");
  // The first use on a domain of the side decides which domain gives the normal. The geometry is
  // asked first, and the tessellation only when that fails.
  VyrQelTopEdgeUse* chosen = nullptr;
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  for (VyrQelTopEdgeUse* use = uses.Next(); use && !chosen; use = uses.Next())
    if (IsIn(use->GetDomain()))
      chosen = use;
  if (!chosen)
    return VYR_FAIL("no use of the edge lies in the side");
  if (FAILED(chosen->GetNormalOnGeom(parameter, normal, _Region)))
  {
    const double abscissa = parameter <= 0.0 ? 0.0 : parameter >= length ? length : parameter * length;
    VYR_TRY(chosen->GetNormalOnTess(abscissa, normal, _Region));
  }
  if (_Domains->Size() > 1 && _Region)
  {
    // The region may use the domain against its own orientation.
    bool own = false;
    for (int i = 0; i < _Region->GetNumberOfDomains(); ++i)
    {
      short orientation = 0;
      if (_Region->GetDomain(i, orientation) == chosen->GetDomain())
      {
        own = orientation != 0;
        break;
      }
    }
    // Orientation 0 in the region reverses the normal, so that the normals of several domains can
    // be compared in the region's sense. A side of one domain keeps the domain's own normal.
    if (!own)
      for (int k = 0; k < 3; ++k)
        normal[k] = -normal[k];
  }
  return S_OK;
}

bool VyrQelMsbSideDomain::CheckLoopNormals()
{
  // Walks each loop once under the Edge key and compares sampled normals with the one at the start
  // of the loop's first edge. One deviating loop is tolerated and the second gives false; an edge
  // of zero length gives false at once.
  if (!_ExteriorEdges || _ExteriorEdges->IsEmpty())
    return true;
  VyrQelTopManager* manager = _ExteriorEdges->GetAt(0)->GetTopManager();
  if (!manager)
    return false;
  manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  const VyrScopeExit release([manager] { manager->SetKeyReleased(VyrQelTopologicalDimension::Edge); });
  int deviatingLoops = 0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*_ExteriorEdges))
  {
    if (edge->HasCurrentKey())
      continue;
    // A new loop starts here.
    edge->SetCurrentKey();
    double length = edge->GetLength(1);
    if (ZeroLength(length))
      return false;
    double reference[3] = {0.0, 0.0, 0.0};
    GetSideNormal(edge, 0.0, length, reference);
    bool deviates = false;
    for (double t : kFirstEdgeSamples)
    {
      double normal[3] = {0.0, 0.0, 0.0};
      GetSideNormal(edge, t, length, normal);
      // The test is on the cosine: for unit normals, a turn of 60 degrees gives 0.5 and passes, a
      // turn of 90 degrees gives 0 and deviates.
      deviates = deviates || VyrMathVector(normal).Dot(reference) < kDeviationCosine;
    }
    for (VyrQelTopEdge* next = GetNextExteriorEdge(edge); next; next = GetNextExteriorEdge(next))
    {
      next->SetCurrentKey();
      length = next->GetLength(1);
      if (ZeroLength(length))
        return false;
      for (double t : kLoopEdgeSamples)
      {
        // Once the loop deviates, its normals are no longer needed, but the walk goes on: edges
        // left unmarked would be taken for the start of another loop.
        if (deviates)
          break;
        double normal[3] = {0.0, 0.0, 0.0};
        GetSideNormal(next, t, length, normal);
        deviates = VyrMathVector(normal).Dot(reference) < kDeviationCosine;
      }
    }
    if (deviates && ++deviatingLoops == 2)
      return false;
  }
  return true;
}

bool VyrQelMsbSideDomain::IsFlatRing()
{
  if (_NumberOfLoops == 1)
  {
    // State 0 stands for flat and 1 for not flat. A side of one loop is not a ring and is stored
    // as 1 without looking at normals.
    _RingState = 1;
    return false;
  }
  const bool flat = CheckLoopNormals();
  _RingState = flat ? 0 : 1;
  return flat;
}

bool VyrQelMsbSideDomain::IsFlatRingCached()
{
  if (_RingState == 0)
    return true;
  if (_RingState == 1)
    return false;
  // More than two loops are answered with true without measuring or storing anything. Otherwise
  // IsFlatRing computes the state once, and later calls return above.
  if (_NumberOfLoops > 2)
    return true;
  return IsFlatRing();
}
