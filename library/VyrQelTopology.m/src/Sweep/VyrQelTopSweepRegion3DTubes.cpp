// Tubes and rings of a sweep region: whether to sweep across the wall thickness instead of from
// end to end, and the counts of separate loops in a set of edges.
#include "VyrQelTopSweepRegion3D.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSideSweep3D.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>

namespace
{
// A wall whose surface length is within this factor of its loop-to-loop distance is straight.
constexpr double kStraightWallFactor = 1.011;
// A tube is long when its wall is longer than this many end thicknesses.
constexpr double kLongTubeFactor = 5.0;
// A wall that turns by more than this is coiled.
constexpr double kCoiledTurning = 3.0 * std::numbers::pi;
}  // namespace

// Returns true to sweep from wall to wall and false to sweep from end to end. A branched wall
// settles it at once. Otherwise the ends must be even and alike, at least one wall must lack a
// wire between its loops, and the walls must be long against the end thickness. A failed thickness
// or length measurement gives false, while a failed turning angle is just ignored.
bool VyrQelTopSweepRegion3D::SweepTubeAcrossThickness(int p, int q, int r, int s)
{
  if (p < 0 || q < 0)
    return false;
  if (TubeWithMultiBraches(p, q, r, s))
    return true;
  VyrQelTopSideSweep3D* endP = GetSide(p);
  VyrQelTopSideSweep3D* endQ = GetSide(q);
  VyrQelTopSideSweep3D* wallR = GetSide(r);
  VyrQelTopSideSweep3D* wallS = GetSide(s);
  if (!endP || !endQ || !wallR || !wallS)
    return false;

  // The two ends must be walls of even thickness, alike.
  double pmin = 0.0;
  double pmax = 0.0;
  // A thickness range of 1.0 to 1.9 passes as even, and 1.0 to 2.1 does not.
  if (FAILED(endP->GetThinSideThickness(pmin, pmax, DBL_MAX, DBL_MAX)) || pmax > 2.0 * pmin)
    return false;
  double qmin = 0.0;
  double qmax = 0.0;
  if (FAILED(endQ->GetThinSideThickness(qmin, qmax, DBL_MAX, DBL_MAX)) || qmax > 2.0 * qmin ||
      qmax > 2.0 * pmax || pmax > 2.0 * qmax)
    return false;

  // Walls that both join their loops by a wire are swept from end to end.
  const std::unique_ptr<VyrQelTopWire> wireR(wallR->CreateWireBetweenSidesTwoLoops());
  // The wires serve as a yes-or-no test and are deleted on return. One wall without a wire is
  // enough to go on.
  const std::unique_ptr<VyrQelTopWire> wireS(wallS->CreateWireBetweenSidesTwoLoops());
  if (wireR && wireS)
    return false;

  // Five times the mean of the four end thicknesses: 1, 1, 2 and 2 ask for a wall length of at
  // least 7.5.
  const double endThickness = kLongTubeFactor * (pmin + pmax + qmin + qmax) / 4.0;

  // The wall's length along its surface, or a negative value when it cannot be measured.
  auto wallLength = [](VyrQelTopSideSweep3D* wall, double& min, double& max) {
    double first = 0.0;
    double second = 0.0;
    if (FAILED(wall->GetThinSideThickness(min, max, DBL_MAX, DBL_MAX)) ||
        FAILED(wall->GetTwoLoopsLength(first, second)))
      return -1.0;
    const double area = wall->GetArea();
    if (area <= 0.0 || first + second <= 0.0)
      return -1.0;
    // Area over mean loop length: an area of 200 with loops of 18 and 22 gives 200 / 20 = 10.
    return area / ((first + second) / 2.0);
  };

  double rmin = 0.0;
  double rmax = 0.0;
  const double lengthR = wallLength(wallR, rmin, rmax);
  if (lengthR < 0.0 || endThickness > lengthR)
    return false;
  double turn0 = 0.0;
  double turn1 = 0.0;
  // This comes before the straightness check and looks at wall r alone, so a coiled wall r returns
  // true without wall s being measured.
  if (SUCCEEDED(wallR->GetTurningAngle(0, turn0)) && SUCCEEDED(wallR->GetTurningAngle(1, turn1)) &&
      (turn0 > kCoiledTurning || turn1 > kCoiledTurning))
    return true;
  // With a mean thickness of 10 the limit is 10.11, so a wall of length 10.05 counts as straight
  // and returns false.
  if (kStraightWallFactor * (rmin + rmax) / 2.0 > lengthR)
    return false;

  double smin = 0.0;
  double smax = 0.0;
  const double lengthS = wallLength(wallS, smin, smax);
  if (lengthS < 0.0)
    return false;
  return kStraightWallFactor * (smin + smax) / 2.0 <= lengthS && endThickness <= lengthS;
}

// Moves a front of edges over one wall from end p towards end q, and returns true once the front,
// or the edges shared with either end, form two or more loops. Failures give false. The Face key
// stays reserved for the whole walk, so each exit after that point has to release it.
bool VyrQelTopSweepRegion3D::TubeWithMultiBraches(int p, int q, int r, int s) const
{
  if (!_Manager || p < 0 || q < 0 || r < 0 || s < 0)
    return false;
  VyrQelTopSideSweep3D* endP = GetSide(p);
  VyrQelTopSideSweep3D* endQ = GetSide(q);
  VyrQelTopSideSweep3D* wall = GetSide(r);
  VyrQelTopSideSweep3D* other = GetSide(s);
  if (!endP || !endQ || !wall || !other)
    return false;
  // The wall with fewer faces is walked; on a tie it is r.
  if (other->GetNumberFaces() < wall->GetNumberFaces())
    wall = other;

  _Manager->SetKeyReserved(VyrQelTopologicalDimension::Face);
  bool branched = false;
  const int edgeCount = wall->GetNumberEdges();
  VyrQelListOfTopologicalObject front;
  VyrQelListOfTopologicalObject atQ;
  if (FAILED(GetSharedEdges(endP, wall, front))) {
    _Manager->SetKeyReleased(VyrQelTopologicalDimension::Face);
    return false;
  }
  if (GetNumLoops(front) >= 2) {
    _Manager->SetKeyReleased(VyrQelTopologicalDimension::Face);
    return true;
  }
  if (FAILED(GetSharedEdges(endQ, wall, atQ))) {
    _Manager->SetKeyReleased(VyrQelTopologicalDimension::Face);
    return false;
  }
  if (GetNumLoops(atQ) >= 2) {
    _Manager->SetKeyReleased(VyrQelTopologicalDimension::Face);
    return true;
  }

  // Sums the front sizes over all rounds. Stopping when the sum reaches the wall's edge count ends
  // the walk even if the fronts never reach q and never run empty.
  int walked = 0;
  VyrQelListOfTopologicalObject next;
  while (front.Size() > 0) {
    walked += front.Size();
    bool reached = false;
    if (FAILED(GetNextFrontEdges(wall, endQ, front, next, reached)) || reached)
      break;
    if (next.Size() > 0) {
      // BuildEdgeLoop marks edges with the Edge key, so the key is reserved for each front's count
      // and released before the break below.
      _Manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
      int loops = 0;
      int covered = 0;
      for (int i = 0; i < next.Size() && covered < next.Size(); ++i) {
        auto* edge = static_cast<VyrQelTopEdge*>(next.GetAt(i));
        if (!edge || edge->HasCurrentKey())
          continue;
        VyrQelListOfTopologicalObject loop;
        BuildEdgeLoop(edge, next, loop);
        covered += loop.Size();
        ++loops;
      }
      _Manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
      if (loops > 1) {
        branched = true;
        break;
      }
    }
    front.RemoveAll();
    front.Append(next);
    next.RemoveAll();
    if (walked >= edgeCount)
      break;
  }
  _Manager->SetKeyReleased(VyrQelTopologicalDimension::Face);
  return branched;
}

// Appends to edges without clearing it, in the order of first's list, so callers pass an empty
// list.
HRESULT VyrQelTopSweepRegion3D::GetSharedEdges(VyrQelTopSideSweep3D* first, VyrQelTopSideSweep3D* second,
                                               VyrQelListOfTopologicalObject& edges) const
{
  if (!first || !second)
    return E_INVALIDARG;
  VyrQelListOfTopologicalObject* firstEdges = first->GetExteriorEdges();
  VyrQelListOfTopologicalObject* secondEdges = second->GetExteriorEdges();
  if (!firstEdges || !secondEdges)
    return VYR_FAIL("a side has no exterior edges");
  VyrQelHashPTab table;
  for (int i = 0; i < secondEdges->Size(); ++i)
    table.Insert(secondEdges->GetAt(i));
  for (int i = 0; i < firstEdges->Size(); ++i)
    if (table.Locate(firstEdges->GetAt(i)))
      edges.Append(firstEdges->GetAt(i));
  return S_OK;
}

// Counts the chains that BuildEdgeLoop can draw from the set. With seven edges in chains of four
// and three, the first call covers 4, the marked edges are skipped, the second brings covered to
// 7, and the result is 2.
int VyrQelTopSweepRegion3D::GetNumLoops(VyrQelListOfTopologicalObject& edges) const
{
  if (!_Manager || edges.Size() == 0)
    return 0;
  _Manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  int loops = 0;
  int covered = 0;
  for (int i = 0; i < edges.Size() && covered < edges.Size(); ++i) {
    auto* edge = static_cast<VyrQelTopEdge*>(edges.GetAt(i));
    if (!edge || edge->HasCurrentKey())
      continue;
    VyrQelListOfTopologicalObject loop;
    BuildEdgeLoop(edge, edges, loop);
    covered += loop.Size();
    ++loops;
  }
  _Manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
  return loops;
}

// The caller must hold the Edge key. Each edge is marked before the walk moves on, so GetNextEdge
// cannot return it again; this is what ends the walk on a closed loop. The marks outlast the call
// and let callers skip edges already covered.
void VyrQelTopSweepRegion3D::BuildEdgeLoop(VyrQelTopEdge* start, VyrQelListOfTopologicalObject& edges,
                                           VyrQelListOfTopologicalObject& loop) const
{
  if (!start)
    return;
  start->SetCurrentKey();
  VyrQelTopEdge* edge = start;
  while (edge) {
    loop.Append(edge);
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    edge->GetVertices(first, second);
    VyrQelTopEdge* next = GetNextEdge(first, edges);
    if (!next)
      next = GetNextEdge(second, edges);
    if (next)
      next->SetCurrentKey();
    edge = next;
  }
}

// A vertex may also join edges outside the set, hence the membership scan. A failed lookup gives
// null, which the caller takes as the end of the chain.
VyrQelTopEdge* VyrQelTopSweepRegion3D::GetNextEdge(VyrQelTopVertex* vertex,
                                                   VyrQelListOfTopologicalObject& edges) const
{
  if (!vertex)
    return nullptr;
  VyrQelListOfTopologicalObject atVertex;
  if (FAILED(vertex->GetConnected(VyrQelTopologicalDimension::Edge, atVertex, 0, 0)))
    return nullptr;
  for (int i = 0; i < atVertex.Size(); ++i) {
    auto* edge = static_cast<VyrQelTopEdge*>(atVertex.GetAt(i));
    if (!edge || edge->HasCurrentKey())
      continue;
    for (int k = 0; k < edges.Size(); ++k)
      if (edges.GetAt(k) == edge)
        return edge;
  }
  return nullptr;
}
