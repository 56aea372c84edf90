// Operations of the front mesher around holes that are not built yet: the oblong washer and its
// analysis. Each logs once and answers "not implemented" (E_NOTIMPL, null or nothing done).
// `git grep VYR_NOT_YET` lists them.
#include "VyrQelF2DHole.h"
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
