// Operations of the front mesher around holes that are not built yet: the washers' geometry and the
// oblong analysis. Each logs once and answers "not implemented" (E_NOTIMPL, null or nothing done).
// `git grep VYR_NOT_YET` lists them.
#include "VyrQelF2DCircularHole.h"
#include "VyrQelF2DOblongHole.h"
#include "VyrQelF2DFront.h"
#include "VyrResult.h"

HRESULT VyrQelF2DFront::AnalyseOblongHole(VyrQelF2DFrontComp*, int, const double*, double, double,
                                          VyrQelF2DFrontEdge* anchors[2], int& ringParameter, int& drop)
{
  anchors[0] = anchors[1] = nullptr;
  ringParameter = -1;
  drop = -1;
  return VYR_NOT_YET("oblong hole washer");
}

// The washers' geometry: their outer points, the side matching and the rejection of colliding
// points. Without them a washer keeps no outer point and imposes nothing.
HRESULT VyrQelF2DHole::ProjectContourPoints(VyrQel2DPointOnSupport*)
{
  return VYR_NOT_YET("hole washers");
}

HRESULT VyrQelF2DHole::UpdateOuterPoints(VyrQel2DPointOnSupport*)
{
  return VYR_NOT_YET("hole washers");
}

int VyrQelF2DHole::MarkPointsInsideHole(VyrQelF2DHole*, VyrQel2DPointOnSupport*, double)
{
  return VYR_NOT_YET("hole washers");
}

int VyrQelF2DHole::MarkCrossingHoles(VyrQelF2DHole*, double, double)
{
  return VYR_NOT_YET("hole washers");
}

int VyrQelF2DHole::MarkPointsNearFront(VyrQelF2DFrontComp*, double, double)
{
  return VYR_NOT_YET("hole washers");
}

int VyrQelF2DHole::MarkSpokesCrossingFront(VyrQelF2DFrontComp*, double)
{
  return VYR_NOT_YET("hole washers");
}

int VyrQelF2DHole::MarkIsolatedPoints()
{
  return VYR_NOT_YET("hole washers");
}

int VyrQelF2DHole::MergeLinkedOuterPoints(VyrQel2DPointOnSupport*)
{
  return VYR_NOT_YET("hole washers");
}

int VyrQelF2DHole::CreateOuterNodes(VyrQelF2DFront*, VyrQelF2DMesh*, VyrQelF2DGrid*, VyrQel2DPointOnSupport*,
                                    double, VyrQelHashPTab&, VyrQelHashPTab&)
{
  return VYR_NOT_YET("hole washers");
}

void VyrQelF2DHole::Show(int, VyrQelStVisu*) const
{
  VYR_NOT_YET("hole washers");
}

int VyrQelF2DHole::FindFacingSides(VyrQelF2DHole*, double, int& side, int& otherSide)
{
  side = otherSide = -1;
  return VYR_NOT_YET("side matching of hole washers");
}

int VyrQelF2DHole::MatchNodesBetweenSides(int, VyrQelF2DHole*, int, double, double, double)
{
  return VYR_NOT_YET("side matching of hole washers");
}

int VyrQelF2DHole::MatchNodesBetweenSideAndBoundary(int, int, VyrQelF2DGrid*, double, double, double, double)
{
  return VYR_NOT_YET("side matching of hole washers");
}

VyrQelF2DCircularHole::VyrQelF2DCircularHole() { Clear(); }

VyrQelF2DCircularHole::~VyrQelF2DCircularHole() = default;

void VyrQelF2DCircularHole::Clear()
{
  VyrQelF2DHole::Clear();
}

int VyrQelF2DCircularHole::GetContourOuterPairs(int count, int& pairCount, int*& pairs)
{
  VyrQelF2DHole::GetContourOuterPairs(count, pairCount, pairs);
  return VYR_NOT_YET("hole washers");
}

int VyrQelF2DCircularHole::GetElementTable(int& count, VyrQelF2DFrontNode**& nodes)
{
  VyrQelF2DHole::GetElementTable(count, nodes);
  return VYR_NOT_YET("hole washers");
}

int VyrQelF2DCircularHole::GetSideOuterPoints(int side, int& count, int buffer[kMaxOuter])
{
  VyrQelF2DHole::GetSideOuterPoints(side, count, buffer);
  return VYR_NOT_YET("hole washers");
}

int VyrQelF2DCircularHole::GetSide(int side, int& count, int buffer[kMaxOuter])
{
  VyrQelF2DHole::GetSide(side, count, buffer);
  return VYR_NOT_YET("hole washers");
}

HRESULT VyrQelF2DCircularHole::Build(VyrQelPointOnSupport*, int, VyrQelF2DFrontNode**, const double (*)[3], double)
{
  return VYR_NOT_YET("hole washers");
}

VyrQelF2DOblongHole::VyrQelF2DOblongHole() { Clear(); }

VyrQelF2DOblongHole::~VyrQelF2DOblongHole() = default;

void VyrQelF2DOblongHole::Clear()
{
  VyrQelF2DHole::Clear();
  Anchors[0] = Anchors[1] = -1;
  RingParameter = -1;
  CornerCount = 0;
}

int VyrQelF2DOblongHole::GetContourOuterPairs(int count, int& pairCount, int*& pairs)
{
  VyrQelF2DHole::GetContourOuterPairs(count, pairCount, pairs);
  return VYR_NOT_YET("oblong hole washer");
}

int VyrQelF2DOblongHole::GetElementTable(int& count, VyrQelF2DFrontNode**& nodes)
{
  VyrQelF2DHole::GetElementTable(count, nodes);
  return VYR_NOT_YET("oblong hole washer");
}

int VyrQelF2DOblongHole::GetSideOuterPoints(int side, int& count, int buffer[kMaxOuter])
{
  VyrQelF2DHole::GetSideOuterPoints(side, count, buffer);
  return VYR_NOT_YET("oblong hole washer");
}

int VyrQelF2DOblongHole::GetSide(int side, int& count, int buffer[kMaxOuter])
{
  VyrQelF2DHole::GetSide(side, count, buffer);
  return VYR_NOT_YET("oblong hole washer");
}

HRESULT VyrQelF2DOblongHole::Build(VyrQelPointOnSupport*, int, VyrQelF2DFrontNode**, const double (*)[3], int, int,
                                   int, double)
{
  return VYR_NOT_YET("oblong hole washer");
}
