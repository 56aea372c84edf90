// The split steps of a dart: records at the construction points of a step, their vertices and the
// connections that the face is cut along, and the edges that each curve type ends up on.
#include "VyrQelStDartComputation.h"

#include "VyrIQelStudio.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStServices.h"
#include "VyrQelStSplitPoint.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr double kSnapRatio = 0.5;  // of minSize: a split point this near an edge end takes its vertex
constexpr int kListStep = 10;
constexpr int kVertexMapSize = 64;
constexpr int kMapGrowth = 100;

template <typename T>
T* Entry(const VyrQelMapUIntToPtr& map, unsigned int key)
{
  void* value = nullptr;
  map.Lookup(key, value);
  return static_cast<T*>(value);
}

// Replaces the value if the key exists, so a point type placed again points to its latest vertex.
void SetEntry(VyrQelMapUIntToPtr& map, unsigned int key, void* value)
{
  if (FAILED(map.ModifyValue(key, value)))
    map.Add(key, value);
}

// Deletes each record at its first position only, because a centre record shared by two lines is
// listed twice. For the list C, C, S, E the deletions happen at positions 1, 3 and 4.
void DeleteOnce(VyrQelArrayOfPtr& records)
{
  for (int i = 1; i <= records.Size(); ++i)
    if (records[i] && records.Locate(records[i]) == i)
      delete static_cast<VyrQelStSplitPoint*>(records[i]);
  records.RemoveAll();
}

VyrIQelStPartition* FirstFace(VyrIQelStudio* studio)
{
  VyrQelStListOfPartitions faces(kListStep);
  studio->GetAllPartitions(faces);
  faces.FilterDimension(2);
  return faces.GetNumberOf() > 0 ? faces[0] : nullptr;
}

// The partition at the other end of an edge from the vertex, or null.
VyrIQelStPartition* OtherEnd(VyrIQelStPartition* edge, VyrIQelStPartition* vertex)
{
  // An edge whose ends are both the given vertex has no other end and gives null.
  unsigned int n = 0;
  VyrIQelStPartition** ends = edge->GetFathers(n);
  for (unsigned int k = 0; ends && k < n; ++k)
    if (ends[k] && ends[k] != vertex && ends[k]->GetDimension() == 0)
      return ends[k];
  return nullptr;
}
}  // namespace

// Places the point of the given type on the nearest edge, or on an end vertex of that edge when it
// falls within the tolerance of one. On success the caller owns the record; on failure it is null.
HRESULT VyrQelStDartComputation::CreateSplitPoint(int pointType, VyrQelStListOfPartitions& partitions,
                                                  double tolerance, VyrQelStSplitPoint*& record)
{
  record = nullptr;
  auto* point = Entry<VyrQel2DPointOnSupport>(Points, static_cast<unsigned int>(pointType));
  if (!point)
    return VYR_FAIL("the dart has no point of the split type");
  // Held here until the end, so that each early failure return frees the record.
  auto made = std::make_unique<VyrQelStSplitPoint>();
  made->Abscissa = -1.0;
  point->GetCoordinates(made->Point);
  made->LoopPosition = -1;
  made->LoopIndex = -1;
  made->SplitType = pointType;
  double distance = -1.0;
  const HRESULT located = FindClosestCurve(made->Point, partitions, made->LoopPosition, made->Abscissa,
                                           distance, made->Node, made->Partition);
  VyrIQelStPartition* edge = made->Partition;
  double length = 0.0;
  // Written as a negated comparison so that a length that is not a number is refused as well.
  if (FAILED(located) || !edge || FAILED(VyrQelStServices::ComputeLength(edge, length)) || !(length > 0.0))
    return VYR_FAIL("a split point of the dart lies on no edge");
  unsigned int nbEnds = 0;
  VyrIQelStPartition** ends = edge->GetFathers(nbEnds);
  if (!ends || nbEnds != 2 || !ends[0] || !ends[1])
    return VYR_FAIL("the edge of a dart split point has not two end vertices");

  // With a length of 10 and a tolerance of 2, an abscissa of 1.5 moves to the first vertex at 0, 9
  // moves to the second at 10, and 5 stays on the edge.
  if (made->Abscissa <= tolerance || made->Abscissa >= length - tolerance)
  {
    // This amounts to asking whether the point is at or past the middle. It matters when the edge
    // is shorter than twice the tolerance and both ends are in reach: on a length of 3, abscissa 1
    // goes to the start and 1.5 to the end.
    const bool toEnd = (length - tolerance) - made->Abscissa <= made->Abscissa - tolerance;
    VyrIQelStPartition* vertex = toEnd ? ends[1] : ends[0];
    made->Abscissa = toEnd ? length : 0.0;
    made->Partition = vertex;
    // The node and the point must follow the partition, or the record would name a vertex but
    // still hold the place on the edge.
    made->Node = static_cast<VyrQelStNode*>(vertex->GetFirst(VyrQelStTypeNode));
    vertex->EstimateCenter(made->Point);
  }
  record = made.release();
  return S_OK;
}

// Fills two parallel arrays: each start is to be joined to the end at the same position. A step
// whose split is not wanted leaves both empty and succeeds. The caller must delete the records,
// taking care that a start can appear twice.
HRESULT VyrQelStDartComputation::CollectSplitPoints(VyrQelArrayOfPtr& starts, VyrQelArrayOfPtr& ends,
                                                    int step)
{
  if (!WorkStudio || !Partition)
    return VYR_FAIL("the dart's split points need the work studio and the face");
  const double tolerance = kSnapRatio * MinMeshSize;
  VyrQelStListOfPartitions curves(kListStep);
  // The edges are listed anew at each call, so that a centre point can be found on the vertical
  // line cut by an earlier step.
  WorkStudio->GetAllPartitions(curves);
  curves.FilterDimension(1);
  if (curves.GetNumberOf() == 0)
    return VYR_FAIL("the dart's work studio has no edge");

  // The order is significant: with three types the first is the centre from which both lines
  // leave.
  std::vector<int> types;
  switch (step)
  {
  case VerticalStep:
    if (VerticalSplit)
      types = {VerticalTop, VerticalBottom};
    break;
  case TopStep:
    if (TopSplit)
      types = {Centre, TopStart, TopEnd};
    break;
  case BottomStep:
    if (BottomSplit)
      types = {LowerCentre, BottomStart, BottomEnd};
    break;
  default:
    break;
  }
  std::vector<VyrQelStSplitPoint*> records;
  for (const int type : types)
  {
    VyrQelStSplitPoint* record = nullptr;
    const HRESULT made = CreateSplitPoint(type, curves, tolerance, record);
    if (FAILED(made))
    {
      // Nothing has reached the output arrays yet, so the records already made would be lost
      // without this.
      for (VyrQelStSplitPoint* earlier : records)
        delete earlier;
      return made;
    }
    records.push_back(record);
  }
  if (records.size() == 2)
  {
    starts.Append(records[0]);
    ends.Append(records[1]);
  }
  else if (records.size() == 3)
  {
    // Both lines of the step leave the same centre point.
    starts.Append(records[0]);
    starts.Append(records[0]);
    ends.Append(records[1]);
    ends.Append(records[2]);
  }
  return S_OK;
}

// Turns the split points of a step into vertices and maps each start vertex to the list of
// vertices it is joined to. The lists are allocated here and passed on in the map; nothing in this
// method deletes them.
HRESULT VyrQelStDartComputation::CreateSplitVertices(VyrRawCollint& splitTypes,
                                                     VyrQelMapPtrToPtr& connections, int step)
{
  if (!WorkStudio)
    return VYR_FAIL("the dart's split vertices need the work studio");
  connections.Reset();
  splitTypes.RemoveAll();
  VyrQelArrayOfPtr starts;
  VyrQelArrayOfPtr ends;
  VyrQelArrayOfPtr all;
  const HRESULT collected = CollectSplitPoints(starts, ends, step);
  // One list of starts and ends serves both to create the vertices and to free the records.
  all.Append(starts);
  all.Append(ends);
  if (FAILED(collected))
  {
    DeleteOnce(all);
    return collected;
  }
  VyrQelMapPtrToPtr vertices(kVertexMapSize, kMapGrowth);
  const HRESULT created = CreatePartitionsFromSplitPoints(WorkStudio, all, vertices);
  // A failed creation connects nothing, not even the pairs it placed before failing: the records
  // are only deleted and the failure returned.
  for (int i = 1; SUCCEEDED(created) && i <= starts.Size() && i <= ends.Size(); ++i)
  {
    void* start = nullptr;
    void* end = nullptr;
    // A pair with a missing vertex at either end is left out, and the other pairs are still
    // connected.
    if (!starts[i] || !ends[i] || vertices.Lookup(starts[i], start) < 0 ||
        vertices.Lookup(ends[i], end) < 0 || !start || !end)
      continue;
    void* list = nullptr;
    // Lines that share a start share one list. In the top step the centre gets a single entry with
    // two ends, while its type is appended to splitTypes twice.
    if (connections.Lookup(start, list) < 0 || !list)
    {
      list = new VyrQelStListOfPartitions(kListStep);
      connections.Add(start, list);
    }
    static_cast<VyrQelStListOfPartitions*>(list)->Add(static_cast<VyrIQelStPartition*>(end));
    const int startType = static_cast<VyrQelStSplitPoint*>(starts[i])->SplitType;
    const int endType = static_cast<VyrQelStSplitPoint*>(ends[i])->SplitType;
    splitTypes.Append(startType);
    // RecordCurvePartitions finds the vertices through these entries, so it has to run after this
    // method for the same step.
    SetEntry(PointPartitions, static_cast<unsigned int>(startType), start);
    SetEntry(PointPartitions, static_cast<unsigned int>(endType), end);
  }
  // The types are read from the records above, so they can be freed only now, whether or not the
  // creation succeeded.
  DeleteOnce(all);
  return created;
}

// Finds the edges that exist after a step and stores their tags by curve type. Sides are found by
// walking the face's boundary between corners, inner lines by the vertices at their ends. The
// steps have to come in order, since each relies on vertices placed by those before it.
HRESULT VyrQelStDartComputation::RecordCurvePartitions(int step)
{
  if (!WorkStudio)
    return E_UNEXPECTED;
  const auto vertex = [this](unsigned int type) { return Entry<VyrIQelStPartition>(PointPartitions, type); };
  VyrIQelStPartition* corner19 = vertex(TopStart);
  VyrIQelStPartition* corner20 = vertex(TopEnd);
  VyrIQelStPartition* corner21 = vertex(BottomStart);
  VyrIQelStPartition* corner22 = vertex(BottomEnd);
  VyrIQelStPartition* vertex23 = vertex(VerticalTop);
  VyrIQelStPartition* vertex24 = vertex(VerticalBottom);
  VyrIQelStPartition* vertex25 = vertex(Centre);
  VyrIQelStPartition* vertex26 = vertex(LowerCentre);
  const bool four = NbCorners == 4;

  if (step == BeforeSplits || step == HalfSides)
  {
    VyrIQelStPartition* face = FirstFace(WorkStudio);
    if (!face)
      return VYR_FAIL("the dart's work studio has no face");
    VyrQelStListOfPartitions boundary(kListStep);
    int* starts = nullptr;
    face->GetContours(boundary, starts, 1);
    // Only the boundary list is needed, but the array of contour starts still has to be freed.
    delete[] starts;
    VyrQelStListOfPartitions corners(kListStep);
    std::vector<int> sideTypes;
    if (step == BeforeSplits)
    {
      for (VyrIQelStPartition* corner : {corner19, corner20})
        corners.Add(corner);
      if (four)
      {
        corners.Add(corner21);
        corners.Add(corner22);
        sideTypes = {Side0, Side1, Side2, Side3};
      }
      else
        sideTypes = {Side0, Side2};
    }
    else
    {
      if (!vertex23 || !vertex24)
        return VYR_FAIL("the dart's vertical line has no end vertices");
      if (four)
      {
        // Side k runs from corner k to the next, so the two lists must agree: 19 to 23 is the
        // first half of side 0, 23 to 20 its second half, and 20 to 21 a lateral side.
        for (VyrIQelStPartition* corner : {corner19, vertex23, corner20, corner21, vertex24, corner22})
          corners.Add(corner);
        // The lateral sides were recorded before the splits; -1 skips them.
        sideTypes = {Side0Start, Side0End, -1, Side2Start, Side2End, -1};
      }
      else
      {
        for (VyrIQelStPartition* corner : {corner19, vertex23, corner20, vertex24})
          corners.Add(corner);
        sideTypes = {Side0Start, Side0End, Side2Start, Side2End};
      }
    }
    int nbSides = 0;
    int* bounds = nullptr;
    int* orientations = nullptr;
    const HRESULT ordered =
        VyrQelExtIStPartition2D::OrderLoop(face, corners, boundary, nbSides, bounds, orientations);
    // Takes over both arrays before the result is tested, so that they are freed on every return.
    const std::unique_ptr<int[]> releaseBounds(bounds);
    const std::unique_ptr<int[]> releaseOrientations(orientations);
    // Any result other than S_OK records no side, and the step still counts as done.
    if (ordered != S_OK || !bounds)
      return S_OK;
    for (int k = 0; k < nbSides && k < static_cast<int>(sideTypes.size()); ++k)
    {
      if (sideTypes[static_cast<std::size_t>(k)] < 0)
        continue;
      // The bounds are positions in the boundary list: with bounds 0, 2, 5 the first side takes
      // edges 0 and 1, the second edges 2 to 4.
      for (int j = bounds[k]; j < bounds[k + 1]; ++j)
        AddTypedPartition(sideTypes[static_cast<std::size_t>(k)], boundary[j]);
    }
    return S_OK;
  }

  if (step == VerticalStep)
  {
    if (!vertex23 || !vertex24)
      return VYR_FAIL("the dart's vertical line has no end vertices");
    unsigned int n = 0;
    VyrIQelStPartition** sons = vertex23->GetSons(n);
    // The vertical line is the son of its upper vertex that also has the lower one as a father.
    // This works only while the line is a single edge, before a centre point cuts it.
    for (unsigned int k = 0; sons && k < n; ++k)
      if (sons[k] && sons[k]->IsAFather(vertex24))
      {
        AddTypedPartition(Vertical, sons[k]);
        break;
      }
    return S_OK;
  }

  // The lines from a centre point, typed by the vertex at their other end.
  struct Typing
  {
    // A null end matches no edge, and a second type of -1 means that the edge has only one type.
    VyrIQelStPartition* end;
    int first;
    int second;
  };
  std::vector<Typing> typings;
  VyrIQelStPartition* centre = nullptr;
  if (step == TopStep)
  {
    if (!vertex23 || !vertex24 || !vertex25)
      return VYR_FAIL("the dart's top lines miss a vertex");
    centre = vertex25;
    // If a bottom split follows, the part below the centre will be cut again, so it is left to the
    // bottom step. Without one, the edge from the centre to the lower vertex is the final lower
    // part and is recorded now.
    typings = {{vertex23, VerticalUpper, -1},
               {BottomSplit ? nullptr : vertex24, VerticalLower, -1},
               {corner19, ToTopStartAndBottomEnd, CentreToTopStart},
               {corner20, ToTopEndAndBottomStart, CentreToTopEnd}};
  }
  else if (step == BottomStep)
  {
    if (!vertex25 || !vertex24 || !vertex26)
      return VYR_FAIL("the dart's bottom lines miss a vertex");
    centre = vertex26;
    typings = {{vertex25, VerticalMiddle, -1},
               {vertex24, VerticalLower, -1},
               {corner21, ToTopEndAndBottomStart, LowerCentreToBottomStart},
               {corner22, ToTopStartAndBottomEnd, LowerCentreToBottomEnd}};
  }
  else
    return S_OK;

  unsigned int n = 0;
  VyrIQelStPartition** sons = centre->GetSons(n);
  for (unsigned int k = 0; sons && k < n; ++k)
  {
    VyrIQelStPartition* edge = sons[k];
    if (!edge)
      continue;
    VyrIQelStPartition* other = OtherEnd(edge, centre);
    // The first typing that fits ends the search. The test for a null end comes first, so that an
    // edge without another end cannot match an unused typing.
    for (const Typing& typing : typings)
      if (typing.end && other == typing.end)
      {
        AddTypedPartition(typing.first, edge);
        if (typing.second >= 0)
          AddTypedPartition(typing.second, edge);
        break;
      }
  }
  return S_OK;
}

// Appends without looking for duplicates, so recording the same step twice would list its edges
// twice. The array for a type is created on first use and kept in the map.
HRESULT VyrQelStDartComputation::AddTypedPartition(int curveType, VyrIQelStPartition* partition)
{
  if (!partition)
    return E_INVALIDARG;
  auto* tags = Entry<VyrRawCollint>(CurvePartitionTags, static_cast<unsigned int>(curveType));
  if (!tags)
  {
    tags = new VyrRawCollint();
    CurvePartitionTags.Add(static_cast<unsigned int>(curveType), tags);
  }
  // The tag is stored instead of the pointer; DistributeEdges later asks the work studio for the
  // partition with that tag.
  tags->Append(static_cast<int>(partition->GetTag()));
  return S_OK;
}
