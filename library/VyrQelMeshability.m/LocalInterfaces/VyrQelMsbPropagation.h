// The steps that carry a current side from one mapped domain to the next across the paired side
// wire, shared by the orientation of a sweep's lateral domains and by that of a side's mapped domains.
// The stack is one-based and holds its live entries in 1..count.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopWire.h"

#include <cstdint>
#include <vector>

namespace VyrQelMsbPropagation {

inline std::vector<VyrQelTopEdge*> WireEdges(const VyrQelTopWire* wire)
{
  std::vector<VyrQelTopEdge*> edges;
  if (!wire)
    return edges;
  const int count = wire->GetNbEdge();
  for (int i = 0; i < count; ++i)
    if (VyrQelTopEdge* edge = wire->GetEdge(i, nullptr))
      edges.push_back(edge);
  return edges;
}

enum class TargetEdges { None, All, Refused };

// Whether the paired side reaches the target (every edge marked 2), is refused (a barrier edge when
// barriers count, or target edges mixed with others), or leads on to neighbours.
inline TargetEdges ClassifyTargetEdges(const std::vector<VyrQelTopEdge*>& edges, bool barriers)
{
  const auto target = static_cast<std::int64_t>(VyrQelMsbWorkMark::Target);
  const auto barrier = static_cast<std::int64_t>(VyrQelMsbWorkMark::Barrier);
  bool onTarget = false;
  bool other = false;
  for (const VyrQelTopEdge* edge : edges)
  {
    const std::int64_t work = edge->GetWorkAsInt();
    if (barriers && work == barrier)
      return TargetEdges::Refused;
    (work == target ? onTarget : other) = true;
  }
  if (onTarget && other)
    return TargetEdges::Refused;
  return onTarget ? TargetEdges::All : TargetEdges::None;
}

inline bool IsOnStack(const VyrQelArrayOfPtr& stack, int count, const void* domain)
{
  for (int i = 1; i <= count && i <= stack.Size(); ++i)
    if (stack[i] == domain)
      return true;
  return false;
}

inline void Push(VyrQelArrayOfPtr& stack, int& count, void* domain)
{
  if (count < stack.Size())
    stack[count + 1] = domain;
  else
    stack.Append(domain);
  ++count;
}

// The neighbour reached across an edge of the paired side: a done neighbour must already enter by the
// side that holds the edge; another takes that side as its current one unless it has a different one.
inline bool EnterNeighbour(VyrQelMsbMappedDomain* neighbour, const VyrQelTopEdge* edge, VyrQelHashPTab& done,
                           VyrQelArrayOfPtr& stack, int& count)
{
  const int side = neighbour->GetSideIndex(edge);
  if (done.Locate(neighbour))
    return side >= 0 && side == neighbour->GetCurrentSide();
  if (neighbour->GetCurrentSide() == -1)
    neighbour->SetCurrentSide(side);
  else if (neighbour->GetCurrentSide() != side)
    return false;
  if (!IsOnStack(stack, count, neighbour))
    Push(stack, count, neighbour);
  return true;
}

// After a failure the domains pushed by this step lose their paired side and leave the stack; after a
// success they are done.
inline bool Finish(bool failed, int startCount, VyrQelHashPTab& done, VyrQelArrayOfPtr& stack, int& count)
{
  for (int i = startCount + 1; i <= count; ++i)
  {
    auto* pushed = static_cast<VyrQelMsbMappedDomain*>(stack[i]);
    if (failed)
      pushed->ResetPairedSide();
    else
      done.FindOrAdd(pushed);
  }
  if (failed)
    count = startCount;
  return !failed;
}

}  // namespace VyrQelMsbPropagation
