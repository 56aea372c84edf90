/*
 * Links the triangles of a mesh around their shared edges. Each side holds one pointer and a
 * two-bit code, the side on which the next triangle meets the same edge, so the triangles on an
 * edge form a one-way ring. AddInAdjacency and RemoveFromAdjacency relink rings with the help of
 * Predecessor, and ComputeType then marks the sides again. Codes and types share the flags word,
 * and writing either raises a counter common to all triangles.
 */
#include "VyrQelTessTriangle.h"

#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

namespace
{
constexpr int kSides = 3;
constexpr std::uint32_t kCodeShift = 0;  // bits 0-5: edge codes
constexpr std::uint32_t kTypeShift = 6;  // bits 6-11: side types

// Counts writes, not differences: storing the same value again still raises it. Relaxed order
// keeps the count exact but orders no other data between threads.
std::atomic<std::uint64_t> ringChanges{0};

bool IsCurrent(const VyrQelTessTriangle* triangle)
{
  return triangle->face && triangle->face->IsActive();
}

// The member of the ring of side `side` of `target` whose link on that edge points at `target`,
// with its side. A bounded walk: a damaged ring ends it with null.
VyrQelTessTriangle* Predecessor(VyrQelTessTriangle* target, int side, int& predecessorSide)
{
  // Links run one way, so the member before the target is found by going round. In A to B to C to
  // A, the search for A starts at B, whose link goes to C, and ends at C, whose link leads back.
  VyrQelTessTriangle* current = target->neighbours[side];
  int currentSide = target->GetEdge(side);
  for (int guard = 0; current && guard < 1000000; ++guard)
  {
    if (currentSide < 0 || currentSide >= kSides)
      return nullptr;
    if (current->neighbours[currentSide] == target && current->GetEdge(currentSide) == side)
    {
      predecessorSide = currentSide;
      return current;
    }
    VyrQelTessTriangle* next = current->neighbours[currentSide];
    currentSide = current->GetEdge(currentSide);
    current = next;
    if (current == target)
      return nullptr;
  }
  return nullptr;
}
}  // namespace

int VyrQelTessTriangle::GetEdge(int i) const
{
  if (i < 0 || i >= kSides)
    return -1;
  // Side 1 uses bits 2-3, so flags 0x8 gives code 2. The code has a meaning only while
  // neighbours[i] is set, because unlinking leaves its bits in place.
  return static_cast<int>((flags >> (kCodeShift + 2 * i)) & 0x3u);
}

void VyrQelTessTriangle::SetEdge(int i, int code)
{
  if (i < 0 || i >= kSides)
    return;
  const std::uint32_t shift = kCodeShift + 2 * static_cast<std::uint32_t>(i);
  flags = (flags & ~(0x3u << shift)) | ((static_cast<std::uint32_t>(code) & 0x3u) << shift);
  ringChanges.fetch_add(1, std::memory_order_relaxed);
}

int VyrQelTessTriangle::GetType(int i) const
{
  if (i < 0 || i >= kSides)
    return -1;
  return static_cast<int>((flags >> (kTypeShift + 2 * i)) & 0x3u);
}

void VyrQelTessTriangle::SetType(int i, int type)
{
  if (i < 0 || i >= kSides)
    return;
  const std::uint32_t shift = kTypeShift + 2 * static_cast<std::uint32_t>(i);
  // The old pair is cleared before the new one is set, which keeps the codes and the other types.
  // Type 1 on side 2 has shift 10 and sets 0x400.
  flags = (flags & ~(0x3u << shift)) | ((static_cast<std::uint32_t>(type) & 0x3u) << shift);
  ringChanges.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t VyrQelTessTriangle::GetRingChanges()
{
  return ringChanges.load(std::memory_order_relaxed);
}

bool VyrQelTessTriangle::IsNonManifold(int i) const
{
  return GetType(i) == static_cast<int>(VyrQelTessSideType::NonManifold);
}

VyrQelTessTriangle* VyrQelTessTriangle::GetNextAnEdgeInAdjacency(int i, int* code) const
{
  if (i < 0 || i >= kSides)
    return nullptr;
  if (code)
    *code = GetEdge(i);
  return neighbours[i];
}

// Only a non-manifold edge has further members to try: from this to B to C, with B inactive and C
// active, C is returned with its own side. When the result is null, code is left unwritten.
VyrQelTessTriangle* VyrQelTessTriangle::GetNextActiveInAdjacency(int i, int* code) const
{
  if (i < 0 || i >= kSides || !neighbours[i])
    return nullptr;
  VyrQelTessTriangle* current = neighbours[i];
  int currentSide = GetEdge(i);
  if (IsCurrent(current))
  {
    if (code)
      *code = currentSide;
    return current;
  }
  if (!IsNonManifold(i))
    return nullptr;
  for (int guard = 0; guard < 1000000; ++guard)
  {
    VyrQelTessTriangle* next = current->neighbours[currentSide];
    const int nextSide = current->GetEdge(currentSide);
    if (!next || next == this)
      return nullptr;
    current = next;
    currentSide = nextSide;
    // A member whose face has no support is passed like any member that is not current.
    if (IsCurrent(current))
    {
      if (code)
        *code = currentSide;
      return current;
    }
  }
  return nullptr;
}

void VyrQelTessTriangle::AddInAdjacency(int i, VyrQelTessTriangle* other, int j)
{
  if (!other || i < 0 || i >= kSides || j < 0 || j >= kSides)
    return;
  VyrQelTessTriangle* self = this;
  int selfSide = i;
  VyrQelTessTriangle* partner = other;
  int partnerSide = j;
  const bool selfFree = !self->neighbours[selfSide];
  const bool partnerFree = !partner->neighbours[partnerSide];

  if (selfFree && partnerFree)
  {
    self->neighbours[selfSide] = partner;
    self->SetEdge(selfSide, partnerSide);
    partner->neighbours[partnerSide] = self;
    partner->SetEdge(partnerSide, selfSide);
    // One call serves both triangles, since ComputeType marks the neighbour's side too.
    self->ComputeType(selfSide);
    return;
  }

  if (selfFree || partnerFree)
  {
    // Make `self` the free one and insert it before the member `partner` of the existing ring.
    if (!selfFree)
    {
      std::swap(self, partner);
      std::swap(selfSide, partnerSide);
    }
    int previousSide = -1;
    // Sought before any link is written, so a failed search leaves both sides as they were. Adding
    // A before B in the ring B to C to B gives C to A to B to C.
    VyrQelTessTriangle* previous = Predecessor(partner, partnerSide, previousSide);
    if (!previous)
      return;
    self->neighbours[selfSide] = partner;
    self->SetEdge(selfSide, partnerSide);
    previous->neighbours[previousSide] = self;
    previous->SetEdge(previousSide, selfSide);
    self->ComputeType(selfSide);
    return;
  }

  // Both sides in rings: splice the two rings into one.
  VyrQelTessTriangle* successor = self->neighbours[selfSide];
  // The old link is saved because it is overwritten below. The two rings must be separate: joining
  // A of A-B-A to C of C-D-C gives A to C to D to B to A, while the same exchange inside one ring
  // can cut it in two.
  const int successorSide = self->GetEdge(selfSide);
  int previousSide = -1;
  VyrQelTessTriangle* previous = Predecessor(partner, partnerSide, previousSide);
  if (!previous)
    return;
  self->neighbours[selfSide] = partner;
  self->SetEdge(selfSide, partnerSide);
  previous->neighbours[previousSide] = successor;
  previous->SetEdge(previousSide, successorSide);
  self->ComputeType(selfSide);
}

void VyrQelTessTriangle::RemoveFromAdjacency(int i)
{
  if (i < 0 || i >= kSides || !neighbours[i])
    return;
  VyrQelTessTriangle* next = neighbours[i];
  const int code = GetEdge(i);
  int previousSide = -1;
  // This walk starts from the link that the next line clears, so it has to come first.
  VyrQelTessTriangle* previous = Predecessor(this, i, previousSide);
  neighbours[i] = nullptr;
  SetType(i, 0);
  if (!previous)
    return;
  // Taking A out of A to B to C to A links C to B, and the type is worked out again because two
  // members are left. If there were only two, the other one becomes free.
  if (previous != next)
  {
    previous->neighbours[previousSide] = next;
    previous->SetEdge(previousSide, code);
    previous->ComputeType(previousSide);
  }
  else
  {
    next->neighbours[code] = nullptr;
    next->SetType(code, 0);
  }
}

// Drops this triangle's own links only. Unlike RemoveFromAdjacency it closes no ring, so other
// members may still point here.
void VyrQelTessTriangle::ClearAdjacencies()
{
  for (int i = 0; i < kSides; ++i)
  {
    neighbours[i] = nullptr;
    SetType(i, 0);
  }
}

void VyrQelTessTriangle::ComputeType(int i)
{
  if (i < 0 || i >= kSides)
    return;
  VyrQelTessTriangle* neighbour = neighbours[i];
  const int j = GetEdge(i);
  if (!neighbour)
  {
    SetType(i, 0);
    return;
  }
  VyrQelTessTriangle* third = neighbour->neighbours[j];
  if (third != this)
  {
    // Three or more triangles on the edge: every member of the ring is non-manifold there.
    const int nonManifold = static_cast<int>(VyrQelTessSideType::NonManifold);
    SetType(i, nonManifold);
    neighbour->SetType(j, nonManifold);
    VyrQelTessTriangle* current = third;
    int currentSide = neighbour->GetEdge(j);
    for (int guard = 0; current && current != this && guard < 1000000; ++guard)
    {
      current->SetType(currentSide, nonManifold);
      VyrQelTessTriangle* next = current->neighbours[currentSide];
      currentSide = current->GetEdge(currentSide);
      current = next;
    }
    return;
  }
  const VyrQelTessNode* mine = nodes[i];
  const VyrQelTessNode* theirs = neighbour->nodes[j];
  // Neighbours with matching orientation run the shared edge in opposite directions: 4 to 7 in one
  // and 7 to 4 in the other gives type 0, while 4 to 7 in both is Reversed. Nodes are compared by
  // number, not by address.
  if (mine && theirs && mine->number == theirs->number)
  {
    // Both triangles start the edge at the same node: opposite orientations.
    VyrTrace* print = VyrQelTraceServices::_Print;
    if (print && print->IsActive())
    {
      // The triangles are named by the low bits of their addresses, in hexadecimal.
      print->TraPrint("tris: %x %x sides: %d %d\n", static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(this)),
                      static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(neighbour)), i, j);
      print->TraPrint("%d %d %d\n", nodes[0] ? nodes[0]->number : -1, nodes[1] ? nodes[1]->number : -1,
                      nodes[2] ? nodes[2]->number : -1);
      print->TraPrint("%d %d %d\n", neighbour->nodes[0] ? neighbour->nodes[0]->number : -1,
                      neighbour->nodes[1] ? neighbour->nodes[1]->number : -1,
                      neighbour->nodes[2] ? neighbour->nodes[2]->number : -1);
    }
    SetType(i, static_cast<int>(VyrQelTessSideType::Reversed));
    neighbour->SetType(j, static_cast<int>(VyrQelTessSideType::Reversed));
    return;
  }
  SetType(i, 0);
  neighbour->SetType(j, 0);
}

// Gives the far end of side i. The node must be one of its two ends, because a node that does not
// match the start is taken to be the other end. Side 2 runs from nodes[2] to nodes[0].
VyrQelTessNode* VyrQelTessTriangle::FindEdgeNode(const VyrQelTessNode* node, int i) const
{
  if (!node || i < 0 || i >= kSides)
    return nullptr;
  const VyrQelTessNode* first = nodes[i];
  if (first && (first == node || first->number == node->number))
    return nodes[(i + 1) % kSides];
  return nodes[i];
}

// The result is squared: sides 3, 4 and 5 give 9. A missing node gives -1, which no squared length
// can equal.
double VyrQelTessTriangle::GetMinEdgeLengthSqr() const
{
  if (!nodes[0] || !nodes[1] || !nodes[2])
    return -1.0;
  double smallest = (nodes[1]->Position() - nodes[0]->Position()).SquareNorm();
  for (int i = 1; i < kSides; ++i)
    smallest = std::min(smallest, (nodes[(i + 1) % kSides]->Position() - nodes[i]->Position()).SquareNorm());
  return smallest;
}

// The cross product is not a unit vector: its length is twice the area, so (0,0,0), (2,0,0),
// (0,1,0) give (0,0,2). Its direction follows the node order, and nodes in a line give zero.
void VyrQelTessTriangle::GetNormal(double normal[3]) const
{
  VyrMathVector n;
  if (nodes[0] && nodes[1] && nodes[2])
    n = (nodes[1]->Position() - nodes[0]->Position()) ^ (nodes[2]->Position() - nodes[0]->Position());
  n.GetCoord(normal);
}
