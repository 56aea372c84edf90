// The pattern contours: vertex records, segments, closed contours and the list that owns them, with
// the cuts and joins the patterns make along new lines of nodes.
#include "VyrQelPatContour.h"

#include "VyrMathPoint.h"
#include "VyrQelPatContourList.h"
#include "VyrQelPatContourSegment.h"
#include "VyrQelPatContourVertex.h"
#include "VyrQelStNode.h"

#include <cstdlib>
#include <new>
#include <vector>

// The node is only referenced and is not deleted here. Next links records in the list's pool, and
// the list's destructor walks that chain itself.
VyrQelPatContourVertex::~VyrQelPatContourVertex()
{
  Next = nullptr;
  Node = nullptr;
}

// Deleting a segment neither unlinks its neighbours nor frees its vertex records: two adjoining
// segments share a record, and the list's pool owns it.
VyrQelPatContourSegment::~VyrQelPatContourSegment()
{
  Owner = nullptr;
  PreviousSegment = nullptr;
  NextSegment = nullptr;
}

// A missing vertex, node or coordinate array gives 0.0, the same result as two coinciding ends.
double VyrQelPatContourSegment::Length() const
{
  const double* a = Start && Start->Node ? Start->Node->GetCoordinates() : nullptr;
  const double* b = End && End->Node ? End->Node->GetCoordinates() : nullptr;
  if (!a || !b)
    return 0.0;
  return VyrMathPoint(a).DistanceTo(VyrMathPoint(b));
}

// The stored links form an open chain, and this wraps from the last segment to the first through
// Owner. A walk with Next() on an owned segment therefore does not end by itself and has to be
// bounded, as the callers do with Count.
VyrQelPatContourSegment* VyrQelPatContourSegment::Next()
{
  if (NextSegment)
    return NextSegment;
  return Owner ? Owner->First : nullptr;
}

VyrQelPatContourSegment* VyrQelPatContourSegment::Previous()
{
  if (PreviousSegment)
    return PreviousSegment;
  return Owner ? Owner->Last : nullptr;
}

// n records give n segments: records 0, 1, 2 make 0-1, 1-2 and the closing 2-0. First has no
// PreviousSegment and Last no NextSegment; the ring is closed only through Next() and Previous().
VyrQelPatContour::VyrQelPatContour(VyrQelPatContourVertex* const* records, int n)
{
  if (!records || n < 1)
    return;
  const auto append = [this](VyrQelPatContourSegment* segment) {
    if (Last)
    {
      Last->NextSegment = segment;
      segment->PreviousSegment = Last;
    }
    else
      First = segment;
    Last = segment;
  };
  for (int i = 0; i + 1 < n; ++i)
    append(new VyrQelPatContourSegment(records[i], records[i + 1], this));
  append(new VyrQelPatContourSegment(records[n - 1], records[0], this));
  Count = n;
}

VyrQelPatContour::~VyrQelPatContour()
{
  VyrQelPatContourSegment* segment = First;
  while (segment)
  {
    // The raw link is read before the delete, and Next() would not do here because it wraps back
    // to First, which is already freed.
    VyrQelPatContourSegment* next = segment->NextSegment;
    delete segment;
    segment = next;
  }
  First = nullptr;
  Last = nullptr;
  Count = 0;
}

// A null `after` puts the segment at the front, and on an empty contour `after` is ignored. The
// contour's destructor will delete the inserted segment. Owner is not set here, so the segment
// must already name this contour for Next() and Previous() to wrap correctly.
void VyrQelPatContour::InsertAfter(VyrQelPatContourSegment* segment, VyrQelPatContourSegment* after)
{
  if (!segment)
    return;
  if (!First)
  {
    segment->PreviousSegment = nullptr;
    segment->NextSegment = nullptr;
    First = segment;
    Last = segment;
  }
  else if (!after)
  {
    segment->PreviousSegment = nullptr;
    segment->NextSegment = First;
    First->PreviousSegment = segment;
    First = segment;
  }
  else if (after == Last)
  {
    segment->PreviousSegment = Last;
    segment->NextSegment = nullptr;
    Last->NextSegment = segment;
    Last = segment;
  }
  else
  {
    VyrQelPatContourSegment* next = after->NextSegment;
    // Only Last may lack a successor, so such an `after` is not linked in this contour; nothing is
    // inserted and Count stays.
    if (!next)
      return;
    segment->PreviousSegment = after;
    segment->NextSegment = next;
    after->NextSegment = segment;
    next->PreviousSegment = segment;
  }
  ++Count;
}

// Rotates the contour without changing its cyclic order or Count: A B C D started at C becomes C D
// A B. The segment must belong to this contour.
void VyrQelPatContour::StartAt(VyrQelPatContourSegment* segment)
{
  if (!segment || !First || segment == First)
    return;
  // Close the ring, then open it before the new first segment.
  Last->NextSegment = First;
  First->PreviousSegment = Last;
  First = segment;
  // The new last segment is read from the link that is cleared two lines below, so the ring must
  // be opened after this.
  Last = segment->PreviousSegment;
  Last->NextSegment = nullptr;
  First->PreviousSegment = nullptr;
}

VyrQelPatContourList::VyrQelPatContourList(int capacity) : Capacity(capacity > 0 ? capacity : 1)
{
  Contours = new VyrQelPatContour*[static_cast<std::size_t>(Capacity)]();
}

// The contours go first and the vertex records after them, since the segments still point at the
// records.
VyrQelPatContourList::~VyrQelPatContourList()
{
  for (int i = 0; i < Count; ++i)
    delete Contours[i];
  while (Pool)
  {
    VyrQelPatContourVertex* next = Pool->Next;
    delete Pool;
    Pool = next;
  }
  delete[] Contours;
  Contours = nullptr;
  Count = 0;
  Capacity = 0;
}

void VyrQelPatContourList::Add(VyrQelPatContour* contour)
{
  // Growing one entry early keeps a spare null slot after the last contour: capacity 1 becomes 3
  // on the first Add and 7 on the third.
  if (Count + 1 >= Capacity)
  {
    const int capacity = 2 * Capacity + 1;
    auto* grown = new VyrQelPatContour*[static_cast<std::size_t>(capacity)]();
    for (int i = 0; i < Count; ++i)
      grown[i] = Contours[i];
    delete[] Contours;
    Contours = grown;
    Capacity = capacity;
  }
  Contours[Count++] = contour;
}

// Entries are compacted in order and the contour is deleted, so pointers to it or its segments are
// invalid afterwards. It is deleted once even if it was listed twice.
void VyrQelPatContourList::Remove(VyrQelPatContour* contour)
{
  if (!contour)
    return;
  int kept = 0;
  for (int i = 0; i < Count; ++i)
    if (Contours[i] != contour)
      Contours[kept++] = Contours[i];
  if (kept == Count)
    return;  // not one of ours: the caller still owns it
  for (int i = kept; i < Count; ++i)
    Contours[i] = nullptr;
  Count = kept;
  delete contour;
}

// The new contour is not put in the list; the caller must Add or delete it. Without `kinds` each
// vertex gets kind 0.
VyrQelPatContour* VyrQelPatContourList::CreateContour(VyrQelStNode* const* nodes, const int* kinds, int n)
{
  if (!nodes || n < 1)
    return nullptr;
  std::vector<VyrQelPatContourVertex*> records(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
  {
    auto* record = new (std::nothrow) VyrQelPatContourVertex(nodes[i], kinds ? kinds[i] : 0);
    if (!record)
      return nullptr;
    // Each record joins the pool at once, so an early return leaves the earlier ones owned by the
    // list.
    record->Next = Pool;
    Pool = record;
    records[static_cast<std::size_t>(i)] = record;
  }
  return new (std::nothrow) VyrQelPatContour(records.data(), n);
}

namespace
{
// The segment that starts at the node, walking at most one turn of the ring from `from`; null when
// the node is not on the contour (a cut whose end is elsewhere).
VyrQelPatContourSegment* FindStart(VyrQelPatContourSegment* from, int count, const VyrQelStNode* node,
                                   int& steps)
{
  steps = 0;
  VyrQelPatContourSegment* segment = from;
  for (int k = 0; segment && k < count; ++k, segment = segment->Next())
    if (segment->Start && segment->Start->Node == node)
    {
      steps = k;
      return segment;
    }
  return nullptr;
}

// Nodes and kinds in parallel, entry i of one belonging to entry i of the other, as CreateContour
// reads them.
struct Ring
{
  std::vector<VyrQelStNode*> nodes;
  std::vector<int> kinds;

  void Push(VyrQelStNode* node, int kind)
  {
    nodes.push_back(node);
    kinds.push_back(kind);
  }
  int Size() const { return static_cast<int>(nodes.size()); }
};
}  // namespace

// Both results start at path[0], and the input contour is left unchanged. Cutting the ring 0 1 2 3
// 4 5 along 1, x, 4 gives first = 1 2 3 4 x and second = 1 x 4 5 0. The caller must Add both; they
// are null when a path end is not on the contour.
void VyrQelPatContourList::SplitContour(VyrQelPatContour* contour, VyrQelStNode* const* path, int n,
                                        VyrQelPatContour*& first, VyrQelPatContour*& second)
{
  first = nullptr;
  second = nullptr;
  if (!contour || !contour->First || contour->Count < 1 || !path || n < 2)
    return;
  int dummy = 0;
  VyrQelPatContourSegment* start = FindStart(contour->First, contour->Count, path[0], dummy);
  if (!start)
    return;
  int k = 0;
  // Searching from `start` makes k the number of boundary segments between the path's ends, 3 in
  // the example.
  VyrQelPatContourSegment* end = FindStart(start, contour->Count, path[n - 1], k);
  if (!end)
    return;

  // The boundary from path[0] to path[n - 1], then the path's inner nodes back to its start.
  Ring one;
  VyrQelPatContourSegment* segment = start;
  for (int step = 0; step <= k; ++step, segment = segment->Next())
  {
    // Both ends of the cut become corners whatever they were before, while other boundary vertices
    // keep their kind.
    const bool cutEnd = step == 0 || step == k;
    one.Push(segment->Start->Node, cutEnd ? VyrQelPatContourVertex::Corner : segment->Start->Kind);
  }
  for (int i = n - 2; i >= 1; --i)
    one.Push(path[i], VyrQelPatContourVertex::Plain);

  // The path forwards, then the rest of the boundary after its end up to before its start.
  Ring two;
  for (int i = 0; i < n; ++i)
    two.Push(path[i], i == 0 || i == n - 1 ? VyrQelPatContourVertex::Corner : VyrQelPatContourVertex::Plain);
  segment = end->Next();
  for (int step = k + 1; step < contour->Count; ++step, segment = segment->Next())
    two.Push(segment->Start->Node, segment->Start->Kind);

  first = CreateContour(one.nodes.data(), one.kinds.data(), one.Size());
  second = CreateContour(two.nodes.data(), two.kinds.data(), two.Size());
  if (!first || !second)
  {
    // Only the contours are deleted; their vertex records remain in the pool until the list goes.
    delete first;
    delete second;
    first = nullptr;
    second = nullptr;
  }
}

// Joins two loops into one by a cut from seam[0] on the outer to seam[n - 1] on the inner. The
// ring runs round the outer, in along `copy`, round the inner and back along `seam`, so the two
// sides of the cut have their own nodes. With 8 outer nodes, 4 inner and n = 3 it has 8 + 3 + 3 +
// 1 + 1 = 16 vertices.
VyrQelPatContour* VyrQelPatContourList::MergeContours(VyrQelPatContour* outer, VyrQelPatContour* inner,
                                                      VyrQelStNode* const* seam, VyrQelStNode* const* copy,
                                                      int n)
{
  if (!outer || !inner || !outer->First || !inner->First || outer->Count < 1 || inner->Count < 1 || !seam ||
      !copy || n < 1)
    return nullptr;
  int steps = 0;
  VyrQelPatContourSegment* outerStart = FindStart(outer->First, outer->Count, seam[0], steps);
  VyrQelPatContourSegment* innerEnd = FindStart(inner->First, inner->Count, seam[n - 1], steps);
  if (!outerStart || !innerEnd)
    return nullptr;

  Ring merged;
  VyrQelPatContourSegment* segment = outerStart;
  for (int k = 0; k < outer->Count; ++k, segment = segment->Next())
    merged.Push(segment->Start->Node,
                k == 0 ? VyrQelPatContourVertex::Corner : VyrQelPatContourVertex::Plain);
  for (int i = 0; i < n; ++i)
    merged.Push(copy[i],
                i == 0 || i == n - 1 ? VyrQelPatContourVertex::Corner : VyrQelPatContourVertex::Plain);
  // The inner loop starts after its cut node, because copy[n - 1] already stands there on the way
  // in; seam[n - 1] closes the loop on the way out.
  segment = innerEnd->Next();
  for (int k = 1; k < inner->Count; ++k, segment = segment->Next())
    merged.Push(segment->Start->Node, VyrQelPatContourVertex::Plain);
  merged.Push(seam[n - 1], VyrQelPatContourVertex::Corner);
  for (int i = n - 2; i >= 1; --i)
    merged.Push(seam[i], VyrQelPatContourVertex::Plain);

  // The removals must follow the walks above, which read both contours' segments. The result is
  // not in the list, so the caller has to Add it.
  Remove(outer);
  Remove(inner);
  return CreateContour(merged.nodes.data(), merged.kinds.data(), merged.Size());
}
