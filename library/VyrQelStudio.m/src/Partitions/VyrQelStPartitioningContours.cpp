// The boundaries of the faces that replace a face cut along a new edge partition: the cut is
// inserted both ways into a contour and the contour split in two loops, or the cut joins two
// contours into one; the other contours go to the side that holds them.
#include "VyrQelStPartitioningServices.h"

#include "VyrIQelStPartition.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrMathBox.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"

#include <memory>
#include <vector>

namespace
{
bool HasCurve(VyrIQelStPartition* edge)
{
  auto* line = edge ? dynamic_cast<VyrQelExtIStPartition1D*>(edge->GetImpl()) : nullptr;
  return line && line->GetCurve();
}

// The start (`end` false) or end vertex of an edge walked with `orientation`: only an edge with two
// fathers and a curve has them.
VyrIQelStPartition* VertexOf(VyrIQelStPartition* edge, int orientation, bool end)
{
  if (!edge || (orientation != 1 && orientation != -1) || !HasCurve(edge))
    return nullptr;
  unsigned int n = 0;
  VyrIQelStPartition** fathers = edge->GetFathers(n);
  if (n != 2)
    return nullptr;
  const bool second = (orientation > 0) == end;
  return fathers[second ? 1 : 0];
}

// The contours of a face, with the orientation of each edge in the face: the edge fathers are
// listed in father order, so the k-th edge takes the k-th edge father's orientation.
struct FaceContours
{
  VyrQelStListOfPartitions edges{10};
  std::vector<int> orientations;
  std::unique_ptr<int[]> starts;
  int count = 0;

  HRESULT Read(VyrIQelStPartition* face)
  {
    int* raw = nullptr;
    count = face->GetContours(edges, raw, 0);
    starts.reset(raw);
    unsigned int n = 0;
    VyrIQelStPartition** fathers = face->GetFathers(n);
    for (unsigned int i = 0; fathers && i < n; ++i)
      if (fathers[i] && fathers[i]->GetDimension() == 1)
        orientations.push_back(face->GetFatherOrientation(i));
    return S_OK;
  }
  int Orientation(int position) const
  {
    return position >= 0 && position < static_cast<int>(orientations.size()) ? orientations[position] : 0;
  }
  int Start(int contour) const { return starts[contour]; }
  int End(int contour) const { return starts[contour + 1]; }
};

// Appends contour c, from position `from` round to it, to a side; every edge must be oriented.
HRESULT AppendRound(const FaceContours& contours, int c, int from, VyrQelStListOfPartitions& side,
                    VyrRawCollint& orientations)
{
  const int first = contours.Start(c);
  const int size = contours.End(c) - first;
  for (int k = 0; k < size; ++k)
  {
    const int position = first + (from - first + k) % size;
    VyrIQelStPartition* edge = contours.edges[position];
    const int orientation = contours.Orientation(position);
    if (!edge || orientation == 0)
      return E_UNEXPECTED;
    side.Add(edge);
    orientations.Append(orientation);
  }
  return S_OK;
}
}  // namespace

HRESULT VyrQelStPartitioningServices::UpdateContours(VyrIQelStPartition* face, VyrIQelStPartition* cut,
                                                     VyrIQelStPartition* ends[2], VyrQelStListOfPartitions& list1,
                                                     VyrRawCollint& orientations1, VyrQelStListOfPartitions& list2,
                                                     VyrRawCollint& orientations2)
{
  if (!face || !cut)
    return E_INVALIDARG;
  FaceContours contours;
  VYR_TRY(contours.Read(face));
  if (!contours.starts || contours.count < 1)
    return E_UNEXPECTED;

  VyrIQelStPartition* start = ends ? ends[0] : nullptr;
  VyrIQelStPartition* end = ends ? ends[1] : nullptr;
  if (!start && !end)
  {
    // A closed cut inside the face: its inside and its outside.
    list1.Add(cut);
    orientations1.Append(1);
    list2.Add(cut);
    orientations2.Append(-1);
    return OrganizeContours(face, list1, orientations1, list2, orientations2);
  }
  if (start == end)
    return S_OK;  // a loop from a vertex back to it is not cut here

  int contour[2] = {-1, -1};
  int position[2] = {-1, -1};
  for (int c = 0; c < contours.count && (position[0] < 0 || position[1] < 0); ++c)
    for (int p = contours.Start(c); p < contours.End(c); ++p)
    {
      VyrIQelStPartition* from = VertexOf(contours.edges[p], contours.Orientation(p), false);
      for (int k = 0; k < 2; ++k)
        if (position[k] < 0 && from && from == (k == 0 ? start : end))
        {
          contour[k] = c;
          position[k] = p;
        }
    }
  if (position[0] < 0 || position[1] < 0)
    return E_UNEXPECTED;

  if (contour[0] == contour[1])
  {
    // The cut separates the face in two: insert it both ways at the start, cut at the end.
    for (int p = contours.Start(contour[0]); p < contours.End(contour[0]); ++p)
    {
      list1.Add(contours.edges[p]);
      orientations1.Append(contours.Orientation(p));
    }
    VyrQelStListOfPartitions both(2);
    both.Add(cut);
    both.Add(cut);
    const VyrRawCollint ways{1, -1};
    // When either fails, side 1 keeps the contour as it was and side 2 stays empty.
    Include(start, both, ways, list1, orientations1);
    Cut(end, both, list1, orientations1, list2, orientations2);
    return OrganizeContours(face, list1, orientations1, list2, orientations2);
  }

  // The cut joins two boundaries: one face, walked round both contours and along the cut twice.
  list2.Reset();
  orientations2.RemoveAll();
  VYR_TRY(AppendRound(contours, contour[0], position[0], list1, orientations1));
  list1.Add(cut);
  orientations1.Append(1);
  VYR_TRY(AppendRound(contours, contour[1], position[1], list1, orientations1));
  list1.Add(cut);
  orientations1.Append(-1);
  for (int c = 0; c < contours.count; ++c)
    if (c != contour[0] && c != contour[1])
      VYR_TRY(AppendRound(contours, c, contours.Start(c), list1, orientations1));
  return S_OK;
}

HRESULT VyrQelStPartitioningServices::Include(VyrIQelStPartition* vertex, const VyrQelStListOfPartitions& insert,
                                              const VyrRawCollint& insertOrientations,
                                              VyrQelStListOfPartitions& contour, VyrRawCollint& contourOrientations)
{
  if (!vertex || insert.GetNumberOf() == 0 || insertOrientations.IsEmpty() || contour.GetNumberOf() == 0 ||
      contourOrientations.IsEmpty())
    return E_INVALIDARG;
  for (VyrIQelStPartition* edge : insert)
    if (contour.IsIn(edge))
      return E_UNEXPECTED;

  VyrQelStListOfPartitions walked(contour.GetNumberOf() + insert.GetNumberOf());
  VyrRawCollint walkedOrientations;
  bool inserted = false;
  for (int i = 0; i < contour.GetNumberOf(); ++i)
  {
    const int orientation = i < contourOrientations.Size() ? contourOrientations[i + 1] : 0;
    VyrIQelStPartition* to = VertexOf(contour[i], orientation, true);
    if (!to)
      return E_UNEXPECTED;
    walked.Add(contour[i]);
    walkedOrientations.Append(orientation);
    if (inserted || to != vertex)
      continue;
    inserted = true;
    for (int k = 0; k < insert.GetNumberOf(); ++k)
    {
      walked.Add(insert[k]);
      walkedOrientations.Append(k < insertOrientations.Size() ? insertOrientations[k + 1] : 0);
    }
    const int last = insert.GetNumberOf() - 1;
    const int lastOrientation = last < insertOrientations.Size() ? insertOrientations[last + 1] : 0;
    if (VertexOf(insert[last], lastOrientation, true) != vertex)
      return E_UNEXPECTED;
  }
  contour = walked;
  contourOrientations = walkedOrientations;
  return S_OK;
}

HRESULT VyrQelStPartitioningServices::Cut(VyrIQelStPartition* vertex, const VyrQelStListOfPartitions&,
                                          VyrQelStListOfPartitions& contour, VyrRawCollint& contourOrientations,
                                          VyrQelStListOfPartitions& list2, VyrRawCollint& orientations2)
{
  const int size = contour.GetNumberOf();
  if (!vertex || vertex->GetDimension() != 0 || size == 0 || contourOrientations.Size() != size)
    return E_INVALIDARG;

  int loopStart[2] = {-1, -1};
  for (int i = 0, found = 0; i < size && found < 2; ++i)
    if (VertexOf(contour[i], contourOrientations[i + 1], false) == vertex)
      loopStart[found++] = i;
  if (loopStart[0] < 0 || loopStart[1] < 0)
  {
    VyrQelTraceServices::_Print->TraPrint(
      "VyrQelStPartitioningServices::Cut: flag1 < 0 or flag2 < 0 for partition %u \n", vertex->GetTag());
    return VYR_FAIL("the vertex does not lie twice on the contour");
  }

  VyrQelStListOfPartitions loops[2] = {VyrQelStListOfPartitions(size), VyrQelStListOfPartitions(size)};
  VyrRawCollint loopOrientations[2];
  for (int k = 0; k < 2; ++k)
    for (int taken = 0; taken < size; ++taken)
    {
      const int i = (loopStart[k] + taken) % size;
      loops[k].Add(contour[i]);
      loopOrientations[k].Append(contourOrientations[i + 1]);
      if (VertexOf(contour[i], contourOrientations[i + 1], true) == vertex)
        break;
    }
  if (loops[0].GetNumberOf() == 0 || loops[1].GetNumberOf() == 0)
    return E_UNEXPECTED;
  list2.Add(loops[1]);
  orientations2.Append(loopOrientations[1]);
  contour = loops[0];
  contourOrientations = loopOrientations[0];
  return S_OK;
}

HRESULT VyrQelStPartitioningServices::OrganizeContours(VyrIQelStPartition* face, VyrQelStListOfPartitions& side1,
                                                       VyrRawCollint& orientations1, VyrQelStListOfPartitions& side2,
                                                       VyrRawCollint& orientations2)
{
  if (!face || side1.GetNumberOf() == 0)
    return E_INVALIDARG;
  VyrQelMapPtrToPtr boxes(32, 100);
  // The boxes of the edge curves are shared by every vote and freed on the way out.
  const VyrScopeExit freeBoxes([&boxes] {
    for (const auto& entry : boxes)
      delete static_cast<VyrMathBox*>(entry.value);
  });

  FaceContours contours;
  VYR_TRY(contours.Read(face));
  if (contours.edges.GetNumberOf() == 0 || !contours.starts || contours.count < 1)
    return E_UNEXPECTED;

  auto located = [&](int c)
  {
    for (int p = contours.Start(c); p < contours.End(c); ++p)
      if (side1.IsIn(contours.edges[p]) || side2.IsIn(contours.edges[p]))
        return true;
    return false;
  };

  int firstCandidates = -1;
  int nbLocated = 0;
  for (bool again = true; again;)
  {
    again = false;
    int candidates = 0;
    for (int c = 0; c < contours.count; ++c)
    {
      if (located(c))
        continue;
      ++candidates;
      VyrQelStListOfPartitions hole(10);
      VyrRawCollint holeOrientations;
      for (int p = contours.Start(c); p < contours.End(c); ++p)
      {
        hole.Add(contours.edges[p]);
        holeOrientations.Append(contours.Orientation(p));
      }
      int location1 = 0;
      int location2 = 0;
      LocalizeContour(face, hole, side1, orientations1, location1);
      LocalizeContour(face, hole, side2, orientations2, location2);
      auto decided = [&] { return (location1 == 1 || location1 == -1) && location2 == -location1; };
      if (!decided())
        LocalizeContour(face, hole, holeOrientations, side1, orientations1, side2, orientations2, boxes, location1,
                        location2);
      if (!decided())
        continue;
      VyrQelStListOfPartitions& into = location1 == 1 ? side1 : side2;
      VyrRawCollint& intoOrientations = location1 == 1 ? orientations1 : orientations2;
      into.Add(hole);
      intoOrientations.Append(holeOrientations);
      ++nbLocated;
      again = true;
    }
    if (firstCandidates < 0)
      firstCandidates = candidates;
  }

  if (firstCandidates != nbLocated)
    for (int c = 0; c < contours.count; ++c)
      if (!located(c))
        VyrQelTraceServices::_Print->TraPrint(
          "VyrQelStPartitioningServices::OrganizeContours: Contour %d not localized (Part=%u) \n", c,
          contours.edges[contours.Start(c)] ? contours.edges[contours.Start(c)]->GetTag() : 0u);
  return S_OK;
}
