// The loops of the advancing front.
#include "VyrQelF2DFrontComp.h"

#include "VyrQelF2DFrontEdge.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace
{
// Shared by all loops, so each ranking attempt draws its own stamp; IndexOfEnd and IndexOfStart
// use an edge's rank only while its stamp equals its loop's.
std::atomic<std::uint64_t> rankings{0};
}  // namespace

VyrQelF2DFrontComp::VyrQelF2DFrontComp(std::int32_t identifier) : Identifier(identifier) {}

VyrQelF2DFrontComp::~VyrQelF2DFrontComp() = default;

HRESULT VyrQelF2DFrontComp::GetEdgeLengthStats(double& minimum, double& maximum, double& mean) const
{
  minimum = std::numeric_limits<double>::max();
  maximum = 0.0;
  mean = 0.0;
  // An empty loop fails with minimum left at the largest double and the other two at zero.
  if (!FirstEdge || EdgeCount < 1)
    return E_FAIL;
  const VyrQelF2DFrontEdge* edge = FirstEdge;
  for (int i = 0; i < EdgeCount && edge; ++i, edge = edge->Next)
  {
    const double length = edge->GetLength();
    minimum = std::min(minimum, length);
    maximum = std::max(maximum, length);
    mean += length;
  }
  mean /= EdgeCount;
  return S_OK;
}

bool VyrQelF2DFrontComp::RankEdges()
{
  // Ranks are reused until RankStamp is zero again, even if edges were relinked meanwhile.
  if (RankStamp != 0)
    return true;
  if (!FirstEdge || EdgeCount < 1)
    return false;
  const std::uint64_t stamp = ++rankings;
  VyrQelF2DFrontEdge* edge = FirstEdge;
  for (int rank = 0; rank < EdgeCount; ++rank, edge = edge->Next)
  {
    // Meeting the first edge early means a ring shorter than EdgeCount: three edges counted as
    // four fail at rank 3.
    if (!edge || edge->Component != this || (rank > 0 && edge == FirstEdge))
      return false;
    edge->Rank = rank;
    edge->RankStamp = stamp;
  }
  if (edge != FirstEdge)
    return false;
  // Stamped last, so ranks from a failed walk never match the loop.
  RankStamp = stamp;
  return true;
}
