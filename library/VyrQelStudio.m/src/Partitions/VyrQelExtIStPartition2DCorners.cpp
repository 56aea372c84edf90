// Corners of face partitions: the angle of the face at each boundary vertex, the cracks, bridges and
// touching vertices that forbid a simple loop, corners chosen by angle, the sides between corners,
// four balanced corners out of more, and rectangles. Angles are in degrees.
#include "VyrQelExtIStPartition2D.h"

#include "VyrIQelStudio.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelSort.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{
// The machine epsilon of double. Sampling steps at or below it are refused, since a sample would
// coincide with the vertex and define no angle.
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kAngleTolerance = 1e-6;
// Compared with the dot product of two normals, which is a cosine only when both have unit length.
constexpr double kFoldCosine = -0.999999;    // normals this opposed: the sample crossed a fold
// With four corners averaging 90, a vertex at 115 also becomes a candidate, but one at 120 does
// not, because the comparison is strict.
constexpr double kExtraCornerAngle = 30.0;   // above the mean of four corners, a vertex is a corner too
constexpr double kStraightAngle = 180.0;
constexpr double kRightAngle = 90.0;

// Gives access to GetNbFatherUses, which is called on the implementation and not on the interface.
// Null in gives null out.
VyrQelExtIStPartition* Implementation(VyrIQelStPartition* partition)
{
  return partition ? dynamic_cast<VyrQelExtIStPartition*>(partition->GetImpl()) : nullptr;
}

bool IsFace(VyrIQelStPartition* partition)
{
  return partition && partition->GetDimension() == 2;
}

// The start and end vertex of an edge partition along a use of orientation o.
VyrIQelStPartition* StartVertex(VyrIQelStPartition* edge, int orientation)
{
  // A closed edge without vertices has no start, so callers must expect null.
  unsigned int n = 0;
  VyrIQelStPartition** vertices = edge->GetFathers(n);
  if (n == 0)
    return nullptr;
  if (n == 1)
    return vertices[0];
  return orientation > 0 ? vertices[0] : vertices[1];
}

// The mirror of StartVertex: for vertices A and B, orientation 1 runs from A to B and -1 from B to
// A. An edge with a single vertex starts and ends there, whatever the orientation.
VyrIQelStPartition* EndVertex(VyrIQelStPartition* edge, int orientation)
{
  unsigned int n = 0;
  VyrIQelStPartition** vertices = edge->GetFathers(n);
  if (n == 0)
    return nullptr;
  if (n == 1)
    return vertices[0];
  return orientation > 0 ? vertices[1] : vertices[0];
}

// The orientation in the face of each of its edge fathers, in father order. The contours and the
// edge fathers leave out the vertex fathers (hard points), so a position in them is no father index.
std::vector<int> EdgeOrientations(VyrIQelStPartition* partition)
{
  // Fathers edge, hard point, edge with edge orientations 1 and -1 give {1, -1}: position 1 in the
  // contours is father 2.
  std::vector<int> orientations;
  unsigned int count = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(count);
  for (unsigned int i = 0; fathers && i < count; ++i)
    if (fathers[i] && fathers[i]->GetDimension() != 0)
      orientations.push_back(partition->GetFatherOrientation(i));
  return orientations;
}

// Zero stands for a position that has no orientation, so an index beyond the edges is not read.
int OrientationAt(const std::vector<int>& orientations, int position)
{
  return position >= 0 && position < static_cast<int>(orientations.size())
             ? orientations[static_cast<std::size_t>(position)]
             : 0;
}

// The two numbers are attached to the message only when a count is given; the default of -1 leaves
// them out.
void Report(VyrIQelStPartition* partition, const char* key, int found = -1, int asked = -1)
{
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return;
  auto* error = new VyrQelError(key, "VyrQelStudioError");
  error->SetInformationOnErrorType(2);
  if (found >= 0)
    error->SetNLSDiagnosticParams(2, VyrUnicodeString(std::to_string(found).c_str()),
                                  VyrUnicodeString(std::to_string(asked).c_str()));
  // The error is registered with the studio before the local reference is given up.
  error->Register(studio->GetBase());
  error->Release();
}

// One sample of the face near a vertex: on `edge`, `step` away from its extremity on `side`.
HRESULT Sample(VyrIQelStPartition* edge, int side, double step, VyrQelPointOnSupport* work, const double normal[3],
               double sample[3])
{
  VyrQelPointOnSupport* point = edge ? edge->GetWorkPoint() : nullptr;
  if (!point)
    return E_FAIL;
  // Puts the edge's own work point back on the extremity before each move, so a second call
  // measures from the vertex and not from the previous sample.
  const auto place = [&](double distance) {
    point->SetBoundaryPosition(nullptr, side);
    double direction[3] = {0.0, 0.0, 0.0};
    point->EvalDirection(direction);
    // The displacement must lead into the edge. At the end (side 1) the direction is reversed, and
    // at the start (side -1) it is kept.
    for (double& value : direction)
      value *= -side;
    point->Displace(direction, distance, nullptr, VyrQelPointOnSupport::DistanceMode(0));
    point->GetCoordinates(sample);
  };
  place(step);
  // This moves the face's work point away from the vertex, which is why the normal at the vertex
  // is passed in as a copy.
  work->SetCoordinates(sample);
  work->LocateOnSupport(nullptr, 1);
  double there[3] = {0.0, 0.0, 0.0};
  work->EvalDirection(there);
  // Nearly opposite normals at the vertex and at the sample mean that the step went past a fold.
  // The sample is then taken again at half the distance: a step of 2 becomes 1.
  if (normal[0] * there[0] + normal[1] * there[1] + normal[2] * there[2] < kFoldCosine)
  {
    place(0.5 * step);
    if (VyrQelTraceServices::_Print)
      VyrQelTraceServices::_Print->TraPut("VyrQelExtIStPartition2D::ComputeAngles: Correction pour le calcul de l'angle\n");
  }
  return S_OK;
}

// The angles of the face at the end vertex of every contour edge, loop by loop.
// `nbEdges`, when given, receives the number of contour edges, measured or not.
HRESULT MeasureAngles(VyrIQelStPartition* partition, double step, int& nbLoops, VyrQelStListOfPartitions& vertices,
                      std::vector<double>& angles, int* nbEdges = nullptr)
{
  // The two results run in parallel: angle i belongs to vertex i. Contour edges without a vertex
  // add to neither, so an index into them is not a contour position.
  nbLoops = 0;
  if (nbEdges)
    *nbEdges = 0;
  vertices.Reset();
  angles.clear();
  // Activated before the points are located, since location and normals depend on the active
  // support.
  if (VyrIQelStudio* studio = partition->GetStudio())
    studio->ActivateSupport(partition);
  VyrQelPointOnSupport* work = partition->GetWorkPoint();
  if (!work)
    return E_OUTOFMEMORY;
  VyrQelStListOfPartitions contours(10);
  int* raw = nullptr;
  nbLoops = partition->GetContours(contours, raw, 0);
  // Takes ownership at once so that the early returns below free the array.
  const std::unique_ptr<int[]> starts(raw);
  if (nbLoops < 0 || !raw)
  {
    nbLoops = 0;
    return E_OUTOFMEMORY;
  }
  if (nbEdges)
    *nbEdges = raw[nbLoops] - raw[0];
  // Contour positions count edges only, so they cannot be used directly as father indices when the
  // face has hard points.
  const std::vector<int> orientations = EdgeOrientations(partition);
  for (int loop = 0; loop < nbLoops; ++loop)
    for (int j = raw[loop]; j < raw[loop + 1]; ++j)
    {
      VyrIQelStPartition* edge = contours[j];
      if (!edge)
        continue;
      const int orientation = OrientationAt(orientations, j);
      unsigned int n = 0;
      edge->GetFathers(n);
      VyrIQelStPartition* vertex = n == 0 ? nullptr : EndVertex(edge, orientation >= 0 ? 1 : -1);
      if (!vertex)
        continue;
      vertices.Add(vertex);
      VyrQelPointOnSupport* at = vertex->GetWorkPoint();
      if (!at)
        return E_OUTOFMEMORY;
      at->LocateOnSupport(nullptr, 1);
      double apex[3];
      at->GetCoordinates(apex);
      // A vertex point that lies on the support brings its location along; otherwise only the
      // coordinates are known and the location is searched for.
      if (at->Is2DPointOnSupport())
        work->Copy(at);
      else
        work->SetCoordinates(apex);
      work->LocateOnSupport(nullptr, 1);
      double normal[3] = {0.0, 0.0, 0.0};
      work->EvalDirection(normal);
      // The edge after the last one is the first of the same loop. With starts 0, 4, 7, position 3
      // is followed by 0, and position 6 by 4.
      const int nextIndex = j + 1 < raw[loop + 1] ? j + 1 : raw[loop];
      VyrIQelStPartition* next = contours[nextIndex];
      const int nextOrientation = OrientationAt(orientations, nextIndex);
      double onEdge[3];
      double onNext[3];
      // One sample lies just before the vertex on the arriving edge, the other just after it on
      // the leaving edge. The opposite sign in the second call selects the start of that edge
      // along the loop.
      VYR_TRY(Sample(edge, orientation, step, work, normal, onEdge));
      VYR_TRY(Sample(next, -nextOrientation, step, work, normal, onNext));
      // Measured at the vertex from the leaving edge to the arriving one about the face normal,
      // which gives the angle on the side of the face: 90 at the corner of a square.
      angles.push_back(VyrQelMath::GetAngle(apex, onNext, onEdge, normal, kAngleTolerance));
    }
  return S_OK;
}

// The order of the values, increasing.
std::vector<int> Increasing(const std::vector<double>& values)
{
  // Returns positions, not values: {90, 180, 45} gives {2, 0, 1}. The values stay in place, so the
  // positions also index the vertices.
  std::vector<int> order(values.size());
  VyrQelSort::SortTab(static_cast<int>(values.size()), values.data(), order.data(), VyrQelSort::Ascending);
  return order;
}
}  // namespace

HRESULT VyrQelExtIStPartition2D::ComputeAngles(VyrIQelStPartition* partition, double step, int& nbLoops,
                                               int& nbAngles, VyrQelStListOfPartitions& vertices, double*& angles)
{
  nbLoops = 0;
  nbAngles = 0;
  vertices.Reset();
  angles = nullptr;
  if (!partition)
    return E_INVALIDARG;
  if (step <= kEpsilon)
    return E_UNEXPECTED;
  std::vector<double> measured;
  int nbEdges = 0;
  const HRESULT result = MeasureAngles(partition, step, nbLoops, vertices, measured, &nbEdges);
  // One place per contour edge; edges without vertex (closed curves) measure nothing.
  if (nbEdges <= 0)
    return FAILED(result) ? result : E_OUTOFMEMORY;
  // One place per contour edge, set to zero. With 5 edges of which 4 are measured, the array has 5
  // places and nbAngles is 4; only the first nbAngles entries are angles. The caller frees it with
  // delete[].
  angles = new (std::nothrow) double[static_cast<std::size_t>(nbEdges)]();
  if (!angles)
    return E_OUTOFMEMORY;
  std::copy(measured.begin(), measured.end(), angles);
  nbAngles = static_cast<int>(measured.size());
  // When measuring stops early, the angles obtained so far are still handed over along with the
  // failure.
  return FAILED(result) ? result : S_OK;
}

HRESULT VyrQelExtIStPartition2D::ComputeCracksAndBridges(VyrIQelStPartition* partition, int& nbBridges,
                                                         VyrQelStListOfPartitions& cracks,
                                                         VyrQelStListOfPartitions& bridges,
                                                         VyrQelStListOfPartitions& touching)
{
  // Only the count is reset. The three lists are appended to, so callers pass empty ones.
  nbBridges = 0;
  VyrQelExtIStPartition* face = Implementation(partition);
  if (!face || !IsFace(partition))
    return E_INVALIDARG;
  unsigned int count = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(count);
  std::vector<VyrIQelStPartition*> ends;
  VyrIQelStPartition* last = nullptr;
  for (unsigned int i = 0; i < count; ++i)
  {
    VyrIQelStPartition* edge = fathers[i];
    unsigned int nbVertices = 0;
    VyrIQelStPartition** vertices = edge ? edge->GetFathers(nbVertices) : nullptr;
    if (!edge || edge->GetDimension() != 1 || nbVertices == 0)
      continue;
    // An edge the face uses once is ordinary boundary, and its vertices are kept for the touching
    // test. An edge used twice has the face on both sides and is a crack or a bridge.
    if (face->GetNbFatherUses(edge) < 2)
    {
      ends.insert(ends.end(), vertices, vertices + nbVertices);
      continue;
    }
    if (cracks.IsIn(edge))
      continue;
    VyrIQelStPartition* tip = EndVertex(edge, partition->GetFatherOrientation(i));
    if (!tip)
      continue;
    unsigned int nbSons = 0;
    // Counts the edges of this face that meet at the tip; edges of neighbouring faces do not
    // matter.
    VyrIQelStPartition** sons = tip->GetSons(nbSons);
    unsigned int touchingFace = 0;
    for (unsigned int s = 0; s < nbSons; ++s)
      if (sons[s] && partition->IsAFather(sons[s]))
        ++touchingFace;
    // A single edge at the tip is a free end, so the edge is certainly a crack. For a crack B-M-T
    // entered from the boundary at B, BM is undecided at first, and MT is recognised at T. On the
    // way back, BM ends at the junction B while the run is open; it is added and the run closes.
    if (touchingFace == 1)
    {
      VYR_TRY(cracks.Add(edge));
      last = edge;
    }
    else if (touchingFace == 2)
    {
      if (last)
        VYR_TRY(cracks.Add(edge));
    }
    else
    {
      if (last)
        VYR_TRY(cracks.Add(edge));
      last = nullptr;
    }
  }

  VyrIQelStPartition* run = nullptr;
  for (unsigned int i = 0; i < count; ++i)
  {
    VyrIQelStPartition* edge = fathers[i];
    if (!edge || edge->GetDimension() != 1)
      continue;
    // An edge used twice that is no crack links two parts of the boundary. Neighbouring ones form
    // one bridge: a link of two edges puts two entries in the list but counts as 1.
    if (face->GetNbFatherUses(edge) < 2 || cracks.IsIn(edge))
    {
      run = nullptr;
      continue;
    }
    if (bridges.IsIn(edge))
      continue;
    VYR_TRY(bridges.Add(edge));
    if (!run)
      ++nbBridges;
    run = edge;
  }

  for (std::size_t i = 0; i < ends.size(); ++i)
  {
    if (!ends[i] || touching.IsIn(ends[i]))
      continue;
    // An ordinary vertex ends two single-use edges. Four or more ends mean that the boundary
    // touches itself there: the first occurrence then sees at least 3 later ones.
    const auto later = std::count(ends.begin() + static_cast<std::ptrdiff_t>(i) + 1, ends.end(), ends[i]);
    if (later >= 3)
      VYR_TRY(touching.Add(ends[i]));
  }
  return S_OK;
}

HRESULT VyrQelExtIStPartition2D::OrderByAngle(VyrIQelStPartition* partition, double step, int nbCorners,
                                              VyrQelStListOfPartitions& corners, int reportErrors)
{
  corners.Reset();
  if (!partition)
    return E_UNEXPECTED;
  if (!IsFace(partition))
    return VYR_FAIL("the partition is not a face");
  int nbBridges = 0;
  VyrQelStListOfPartitions cracks(10);
  VyrQelStListOfPartitions bridges(10);
  VyrQelStListOfPartitions touching(10);
  VYR_TRY(ComputeCracksAndBridges(partition, nbBridges, cracks, bridges, touching));
  // Corners need a boundary that is one simple loop. The one exception is a single bridge with
  // four corners, where the bridge provides two opposite sides.
  if (cracks.GetNumberOf() || touching.GetNumberOf() || nbBridges > 1 || (nbBridges == 1 && nbCorners != 4))
  {
    if (reportErrors)
      Report(partition, "DomainMesherERR_0002");
    return VYR_FAIL("the face has cracks, touching edges or bridges that rule out corners");
  }
  VyrQelStListOfPartitions edges(10);
  partition->GetFathers(edges);
  edges.FilterDimension(1);
  // Each side needs at least one edge, so more corners than edges cannot be met.
  if (nbCorners > edges.GetNumberOf())
  {
    if (reportErrors)
      Report(partition, "DomainMesherERR_0004", edges.GetNumberOf(), nbCorners);
    return VYR_FAIL("the face has more corners than edges");
  }

  if (nbBridges == 1)
  {
    // No angles are measured in this case. The corners are the two ends of the bridge, each used
    // twice: out along the bridge, round the loop at b, back along the bridge, round the loop at
    // a.
    VyrIQelStPartition* first = bridges[0];
    VyrIQelStPartition* last = bridges[bridges.GetNumberOf() - 1];
    VyrIQelStPartition* a = nullptr;
    VyrIQelStPartition* b = nullptr;
    const std::vector<int> orientations = EdgeOrientations(partition);
    for (int i = 0; i < edges.GetNumberOf(); ++i)
    {
      const int orientation = OrientationAt(orientations, i);
      // Only the first match counts. The bridge edge appears again with the opposite orientation,
      // which would give the other vertex.
      if (!a && edges[i] == first)
        a = StartVertex(edges[i], orientation);
      if (!b && edges[i] == last)
        b = EndVertex(edges[i], orientation);
    }
    if (!a || !b)
      return VYR_FAIL("a side between corners has no end vertex");
    for (VyrIQelStPartition* corner : {a, b, b, a})
      corners.Add(corner);
    return S_OK;
  }

  VyrQelStListOfPartitions vertices(10);
  std::vector<double> angles;
  int nbLoops = 0;
  const HRESULT measured = step <= kEpsilon ? E_UNEXPECTED : MeasureAngles(partition, step, nbLoops, vertices, angles);
  const int nbAngles = static_cast<int>(angles.size());
  if (nbAngles < nbCorners || FAILED(measured))
  {
    if (reportErrors)
      Report(partition, "DomainMesherERR_0004", nbAngles, nbCorners);
    return nbAngles < nbCorners ? E_FAIL : measured;
  }
  // The smallest angles are the sharpest corners, so they are taken first. The corners are
  // therefore in order of angle, not in loop order; OrderLoop rearranges them.
  const std::vector<int> order = Increasing(angles);
  double mean = 0.0;
  for (int k = 0; k < nbCorners; ++k)
  {
    corners.Add(vertices[order[static_cast<std::size_t>(k)]]);
    mean += angles[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
  }
  mean /= nbCorners > 0 ? nbCorners : 1;
  // With four corners requested, the list may become longer than four. ComputeCorners then picks
  // the best four by side length.
  if (nbCorners == 4)
    for (int k = nbCorners; k < nbAngles; ++k)
      if (angles[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] - mean < kExtraCornerAngle)
        corners.Add(vertices[order[static_cast<std::size_t>(k)]]);
  return S_OK;
}

HRESULT VyrQelExtIStPartition2D::OrderLoop(VyrIQelStPartition* partition, VyrQelStListOfPartitions& corners,
                                           VyrQelStListOfPartitions& orderedEdges, int& nbSides, int*& sideStart,
                                           int*& orientation)
{
  orderedEdges.Reset();
  sideStart = nullptr;
  orientation = nullptr;
  nbSides = 0;
  if (!partition)
    return E_UNEXPECTED;
  if (!IsFace(partition))
    return VYR_FAIL("the partition to order is not a face");

  // Without corners the face is treated as a ring, and its two contours take the role of the
  // sides.
  if (corners.GetNumberOf() == 0)
  {
    nbSides = partition->GetContours(orderedEdges, sideStart, 0);
    if (nbSides != 2)
      return VYR_FAIL("a face without corners does not have two contours");
    orientation = new (std::nothrow) int[static_cast<std::size_t>(std::max(1, orderedEdges.GetNumberOf()))];
    if (!orientation)
      return E_OUTOFMEMORY;
    // The loops list the edge fathers in their order; a vertex father among them (a hard point)
    // moves the father index of the edges after it.
    unsigned int count = 0;
    VyrIQelStPartition** fathers = partition->GetFathers(count);
    int j = 0;
    for (unsigned int i = 0; i < count && j < orderedEdges.GetNumberOf(); ++i)
      if (fathers[i] && fathers[i]->GetDimension() != 0)
        orientation[j++] = partition->GetFatherOrientation(i);
    return S_OK;
  }

  for (VyrIQelStPartition* corner : corners)
    if (!corner || !partition->IsAnAncestor(corner))
      return VYR_FAIL("a corner is not a vertex of the face");
  int nbBridges = 0;
  VyrQelStListOfPartitions cracks(10);
  VyrQelStListOfPartitions bridges(10);
  VyrQelStListOfPartitions touching(10);
  VYR_TRY(ComputeCracksAndBridges(partition, nbBridges, cracks, bridges, touching));
  const int nbCorners = corners.GetNumberOf();
  // Returns without allocating: both arrays stay null, so a caller must test them as well as the
  // result.
  if (cracks.GetNumberOf() || nbBridges > 1 || touching.GetNumberOf() || (nbBridges == 1 && nbCorners != 4))
    return S_FALSE;

  unsigned int count = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(count);
  // Maps an edge position to its father index, because hard points among the fathers shift the
  // numbering.
  std::vector<unsigned int> edgeIndices;
  for (unsigned int i = 0; i < count; ++i)
    if (fathers[i] && fathers[i]->GetDimension() == 1)
      edgeIndices.push_back(i);
  const int nEdges = static_cast<int>(edgeIndices.size());
  if (nEdges == 0)
    return VYR_FAIL("the face has no edge partitions");
  // Both arrays belong to the caller, also when a later step fails.
  sideStart = new (std::nothrow) int[static_cast<std::size_t>(nbCorners) + 1]();
  orientation = new (std::nothrow) int[static_cast<std::size_t>(nEdges)]();
  if (!sideStart || !orientation)
    return E_OUTOFMEMORY;
  nbSides = nbCorners;
  const auto startOf = [&](int k) {
    const unsigned int i = edgeIndices[static_cast<std::size_t>(k)];
    return StartVertex(fathers[i], partition->GetFatherOrientation(i));
  };
  const auto place = [&](int k) {
    const unsigned int i = edgeIndices[static_cast<std::size_t>(k)];
    // The orientation is written before the edge is added, as the current size of the list is the
    // index of the new entry.
    orientation[orderedEdges.GetNumberOf()] = partition->GetFatherOrientation(i);
    orderedEdges.Add(fathers[i]);
  };

  if (nbBridges == 0)
  {
    // The loop is turned so that it begins at the first corner and each side is an unbroken range.
    // The fathers may begin in the middle of a side.
    int begin = 0;
    for (int k = 0; k < nEdges; ++k)
      if (startOf(k) == corners[0])
      {
        begin = k;
        break;
      }
    VyrQelStListOfPartitions inLoopOrder(10);
    int opened = 0;
    for (int step = 0; orderedEdges.GetNumberOf() < nEdges; ++step)
    {
      // If no edge starts at a corner, nothing is ever placed; two rounds are the limit.
      if (step >= 2 * nEdges)
        return VYR_FAIL("the face's edges do not close a loop through its corners");
      const int k = (begin + step) % nEdges;
      VyrIQelStPartition* start = startOf(k);
      for (VyrIQelStPartition* corner : corners)
        if (corner == start && opened < nbCorners)
        {
          inLoopOrder.Add(corner);
          // With 6 edges and corners at the starts of edges 2, 3, 5 and 0, the order is 2, 3, 4,
          // 5, 0, 1 and the sides start at 0, 1, 3, 4 with closing entry 6.
          sideStart[opened++] = orderedEdges.GetNumberOf();
        }
      if (opened > 0)
        place(k);
    }
    if (opened != nbCorners)
      return VYR_FAIL("the loop does not pass through every corner");
    // The caller's corners are rewritten in loop order, so that corner i is the start of side i.
    corners = inLoopOrder;
    sideStart[nbCorners] = nEdges;
    return S_OK;
  }

  int begin = 0;
  for (int k = 0; k < nEdges; ++k)
    if (bridges.IsIn(fathers[edgeIndices[static_cast<std::size_t>(k)]]))
    {
      begin = k;
      break;
    }
  int opened = 0;
  for (int step = 0; orderedEdges.GetNumberOf() < nEdges || opened < nbCorners; ++step)
  {
    if (step >= 2 * nEdges)
      return VYR_FAIL("the face's edges do not close a loop");
    const int k = (begin + step) % nEdges;
    // The corners are matched strictly in sequence, since each end of the bridge occurs twice and
    // a search through all of them would open two sides at once. A corner met after the last edge
    // is placed opens at the edge count.
    if (opened < nbCorners && startOf(k) == corners[opened])
      sideStart[opened++] = orderedEdges.GetNumberOf();
    if (opened > 0 && orderedEdges.GetNumberOf() < nEdges)
      place(k);
  }
  sideStart[opened] = nEdges;
  return S_OK;
}

HRESULT VyrQelExtIStPartition2D::ComputeCorners(VyrIQelStPartition* partition, int nbCorners, double step,
                                                VyrQelStListOfPartitions& corners, int reportErrors)
{
  if (!partition)
    return E_INVALIDARG;
  corners.Reset();
  if (nbCorners < 1)
    return S_FALSE;
  VyrQelStListOfPartitions contours(10);
  int* raw = nullptr;
  const int nbContours = partition->GetContours(contours, raw, 0);
  // Only the number of contours is needed here; OrderLoop works out the sides itself.
  delete[] raw;
  if (nbContours != 1)
  {
    if (reportErrors)
      Report(partition, "DomainMesherERR_0002");
    return VYR_FAIL("the face has more than one contour");
  }
  VYR_TRY(OrderByAngle(partition, step, nbCorners, corners, reportErrors));
  VyrQelStListOfPartitions ordered(10);
  int nbSides = 0;
  int* starts = nullptr;
  int* orientations = nullptr;
  // Puts the corners in loop order and gives the edge position of each, which the selection by
  // length below relies on.
  const HRESULT result = OrderLoop(partition, corners, ordered, nbSides, starts, orientations);
  const std::unique_ptr<int[]> ownedStarts(starts);
  const std::unique_ptr<int[]> ownedOrientations(orientations);
  const int n = corners.GetNumberOf();
  // The selection only runs when extra corners were added to a request for four and their
  // positions are known.
  if (n <= nbCorners || nbCorners != 4 || !starts)
    return result;

  // Four of the corners: those that split the loop into the most balanced facing sides.
  VyrQelStListOfPartitions chosen(10);
  // Fallback if the lengths are unusable or no split qualifies: the first four in loop order.
  for (int i = 0; i < 4; ++i)
    chosen.Add(corners[i]);
  double* cumulative = nullptr;
  double total = 0.0;
  if (SUCCEEDED(VyrQelExtIStPartition1D::ComputeLength(ordered, cumulative, &total)) && cumulative && total > 0.0)
  {
    const std::unique_ptr<double[]> lengths(cumulative);
    // The cumulative values are fractions of the total length up to the end of each edge. With a
    // total of 20, a corner at edge 2 and cumulative[1] of 0.25, the position is 5.
    const auto position = [&](int i) { return starts[i] < 1 ? 0.0 : total * cumulative[starts[i] - 1]; };
    int k1 = -1;
    int k3 = -1;
    double best = 0.0;
    for (int a = 0; a < n; ++a)
      for (int b = a + 2; b <= n - 2; ++b)
      {
        if (starts[b] < 1)
          continue;
        const double left = position(b) - position(a);
        const double right = total - left;
        if (left <= 0.0 || right <= 0.0)
          continue;
        // The score is 1 for equal halves and falls towards 0: lengths 8 and 12 give 0.67.
        const double score = std::min(left, right) / std::max(left, right);
        if (score > best)
        {
          best = score;
          k1 = a;
          k3 = b;
        }
      }
    int k2 = -1;
    int k4 = -1;
    if (k1 >= 0)
    {
      best = 0.0;
      // Each half is then split by one more corner, and the worse of the two ratios between facing
      // sides decides. Positions 1, 5, 11, 16 on a length of 20 give sides 4, 6, 5, 5, ratios 0.8
      // and 0.83, and a score of 0.8.
      for (int k = k1 + 1; k < k3; ++k)
        for (int m = k3 + 1; m < n; ++m)
        {
          if (starts[k] < 1 || starts[m] < 1)
            continue;
          const double x1 = position(k) - position(k1);
          const double x2 = position(k3) - position(k1) - x1;
          const double x3 = position(m) - position(k3);
          // The fourth side runs past the end of the loop: the rest up to the total plus the part
          // before the first corner.
          const double x4 = (1.0 - cumulative[starts[m] - 1]) * total + position(k1);
          if (x3 <= 0.0 || x4 <= 0.0)
            continue;
          const double score =
              std::min(std::min(x1, x3) / std::max(x1, x3), std::min(x2, x4) / std::max(x2, x4));
          if (score > best)
          {
            best = score;
            k2 = k;
            k4 = m;
          }
        }
    }
    if (k2 >= 0)
    {
      chosen.Reset();
      // The four indices increase, so the chosen corners remain in loop order.
      for (int i : {k1, k2, k3, k4})
        chosen.Add(corners[i]);
    }
  }
  corners = chosen;
  return result;
}

// The verdict is in isRectangle alone, as a completed test returns S_FALSE for a rectangle and for
// any other shape. The corners are filled with the four smallest angles even when the verdict is
// no.
HRESULT VyrQelExtIStPartition2D::RecognizeRectangle(VyrIQelStPartition* partition, double step, double tolerance,
                                                    unsigned char& isRectangle, VyrQelStListOfPartitions& corners)
{
  isRectangle = 0;
  if (!partition)
    return E_INVALIDARG;
  if (!IsFace(partition))
    return S_FALSE;
  corners.Reset();
  if (step <= kEpsilon)
    return E_UNEXPECTED;
  VyrQelStListOfPartitions vertices(10);
  std::vector<double> angles;
  int nbLoops = 0;
  VYR_TRY(MeasureAngles(partition, step, nbLoops, vertices, angles));
  const int nbAngles = static_cast<int>(angles.size());
  if (nbLoops <= 1 && nbAngles >= 4)
  {
    const std::vector<int> order = Increasing(angles);
    const auto sorted = [&](int k) { return angles[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])]; };
    for (int k = 0; k < 4; ++k)
      corners.Add(vertices[order[static_cast<std::size_t>(k)]]);
    // As the angles are sorted, testing the first and last of each group covers those between.
    // With a tolerance of 5, the angles 86, 89, 91, 94, 178, 181 pass: four near 90, and the rest
    // near 180, as vertices in the middle of a side should be.
    const bool right = sorted(0) >= kRightAngle - tolerance && sorted(3) <= kRightAngle + tolerance;
    const bool straightRest = nbAngles == 4 || (sorted(4) >= kStraightAngle - tolerance &&
                                                 sorted(nbAngles - 1) <= kStraightAngle + tolerance);
    isRectangle = right && straightRest ? 1 : 0;
  }
  return S_FALSE;
}
