// The mapped-free pattern: a four-sided (or three-sided) domain whose opposite sides differ is
// balanced with duplicate boundary vertices, meshed as a structured grid, and each duplicate pair is
// then carried into the domain by merging the two grid columns that leave it.
#include "VyrQelPatMappedFree.h"

#include "VyrIQelStudio.h"
#include "VyrMallocPtr.h"
#include "VyrMathPoint.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelPatContour.h"
#include "VyrQelPatContourList.h"
#include "VyrQelPatContourSegment.h"
#include "VyrQelPatContourVertex.h"
#include "VyrQelPatCoonsPatch.h"
#include "VyrQelPatStNode.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr double kSmoothingTolerance = 0.001;  // absolute: this pattern does not scale it
constexpr int kGridSweeps = 100;
// The test against this is strict and epsilon is about 2.2e-16, so two places count as one only
// when their (u, v) agree to rounding.
constexpr double kCoincident = std::numeric_limits<double>::epsilon();  // (u, v) of one place

// Null comes back for a null node and for a node that is not a pattern node; callers rely on that
// to leave such nodes alone.
VyrQelPatStNode* PatNode(VyrQelStNode* node) { return dynamic_cast<VyrQelPatStNode*>(node); }

VyrQelStNode* EndNode(const VyrQelPatContourSegment* segment)
{
  return segment && segment->End ? segment->End->Node : nullptr;
}

VyrQelStNode* StartNode(const VyrQelPatContourSegment* segment)
{
  return segment && segment->Start ? segment->Start->Node : nullptr;
}

// The distance between the (u, v) of two pattern nodes; far for anything else.
double ParameterDistance(VyrQelStNode* a, VyrQelStNode* b)
{
  const VyrQelPatStNode* p = PatNode(a);
  const VyrQelPatStNode* q = PatNode(b);
  if (!p || !q)
    return std::numeric_limits<double>::max();
  return std::hypot(p->U - q->U, p->V - q->V);
}
}  // namespace

VyrQelPatMappedFree::~VyrQelPatMappedFree() = default;

// The first value serves sides 0 and 2, the second sides 1 and 3. A negative value means not set.
void VyrQelPatMappedFree::SetNbMinLayers(int value, int second)
{
  NbMinLayers = value;
  NbMinLayersSecond = second;
}

// Same split by direction as the minimum layers. A value of zero or more also switches off the
// minimum of its direction when the collapses are resolved.
void VyrQelPatMappedFree::SetNbLayers(int value, int second)
{
  NbLayers = value;
  NbLayersSecond = second;
}

// The duplicate is a segment of no length, with the vertex at both ends: the side gains one
// segment while its shape stays the same. Neither _Corners nor SideCounts is touched, so a caller
// that inserts at the start of a side must move that corner itself.
VyrQelPatContourSegment* VyrQelPatMappedFree::InsertDuplicate(VyrQelPatContourVertex* vertex,
                                                              VyrQelPatContourSegment* after)
{
  VyrQelPatContour* contour = Contours && Contours->Count > 0 ? Contours->Contours[0] : nullptr;
  if (!contour || !vertex)
    return nullptr;
  auto* duplicate = new VyrQelPatContourSegment(vertex, vertex, contour);
  const int before = contour->Count;
  contour->InsertAfter(duplicate, after);
  // An unchanged count is the only sign that the contour refused the segment; it is then still
  // owned here and must be deleted.
  if (contour->Count == before)
  {
    delete duplicate;
    return nullptr;
  }
  return duplicate;
}

void VyrQelPatMappedFree::CountSides()
{
  VyrQelPatContour* contour = _Corners[0] ? _Corners[0]->Owner : nullptr;
  // Bounds the walk below, so that a corner that is never met cannot make it loop for ever round
  // the contour.
  const int bound = contour ? contour->Count : 0;
  for (int k = 0; k < 4; ++k)
  {
    int count = 0;
    for (VyrQelPatContourSegment* segment = _Corners[k]; segment && count <= bound; segment = segment->Next())
    {
      ++count;
      // _Corners[4] repeats corner 0, which is what ends side 3.
      if (segment->Next() == _Corners[k + 1])
        break;
    }
    SideCounts[k] = count;
  }
}

// Returns 0 when the grid was built and 1 on failure. The order matters: balancing makes opposite
// sides equal, equal sides let a structured grid be filled, and only once elements exist are the
// duplicate columns condensed.
int VyrQelPatMappedFree::Mesh(std::int16_t)
{
  VyrIQelStudio* studio = Support ? Support->GetStudio() : nullptr;
  if (studio)
    studio->ActivateSupport(Support);

  int nbCorners = 0;
  std::unique_ptr<VyrQelPatContourSegment*[]> corners(GetCorners(nbCorners));
  if (nbCorners == 3)
  {
    // The first corner stands twice: a side of no length whose grid column fans into triangles.
    VyrQelPatContourSegment* first = corners[0];
    if (!first || !first->Start)
      return 1;
    if (!InsertDuplicate(first->Start, first->PreviousSegment))
      return 1;
    // The inserted segment changes the contour, so the corners are read again; anything but four
    // of them is now rejected below.
    corners.reset(GetCorners(nbCorners));
    // Any kind but 'Q' also skips ResolveCollapses at the end, so the fan at the doubled corner is
    // kept.
    ElementKind = 'T';
  }
  if (nbCorners != 4)
  {
    VyrQelError::ReportError("MappedERR_0001", "VyrQelStudioError", GetErrorObject(), 2);
    return 1;
  }
  // Five entries, not four: the last is corner 0 again.
  std::copy(corners.get(), corners.get() + 5, _Corners);

  ComputeBoundaryParameters(_Corners);
  CountSides();
  // Only a strictly longer side is balanced, so at most one side of each opposite pair. With
  // counts 5, 3, 4, 3 only side 0 qualifies.
  for (int k = 0; k < 4; ++k)
    if (SideCounts[k] > SideCounts[kOpposite[k]])
      BalanceSide(k);
  // Balancing inserts segments without updating SideCounts, and it may lengthen both sides of a
  // pair, so the counts are taken afresh.
  CountSides();
  if (!Contours)
    return 1;
  // A balance that left opposite sides unequal would fill the grid from the wrong nodes.
  if (SideCounts[0] != SideCounts[2] || SideCounts[1] != SideCounts[3])
    return 1;

  // Nodes, not segments: a side of 4 segments gives 5 grid columns. Node (i, j) sits at j * N + i.
  const int N = SideCounts[0] + 1;
  const int M = SideCounts[1] + 1;
  const int n = _Corners[0]->Owner->Count;
  // Zeroed memory lets the loop after CreateGrid recognise an entry that was left unfilled.
  const VyrMallocPtr<VyrQelStNode*[]> grid(
      static_cast<VyrQelStNode**>(std::calloc(static_cast<std::size_t>(N) * M, sizeof(VyrQelStNode*))));
  if (!grid)
    return 1;
  std::vector<double> xyz(static_cast<std::size_t>(3 * n));
  std::vector<double> u(static_cast<std::size_t>(n));
  std::vector<double> v(static_cast<std::size_t>(n));
  int cornerIndex[4] = {0, 0, 0, 0};
  CreateGrid(_Corners, grid.get(), N, M, xyz.data(), u.data(), v.data(), cornerIndex, n, ElementKind);
  for (int e = 0; e < N * M; ++e)
    if (!grid.get()[e])
      return 1;
  const VyrQelPatCoonsPatch patch(xyz.data(), u.data(), v.data(), cornerIndex, n);
  if (FAILED(PlaceInnerNodes(grid.get(), N, M, &patch)))
    return 1;
  SmoothGrid(grid.get(), N, M, kSmoothingTolerance, kGridSweeps);
  ComputeAbscissas(grid.get(), N, M);
  CreateGridElements(grid.get(), N, M);
  if (ElementKind == 'Q')
    ResolveCollapses(grid.get(), N, M);
  return 0;
}

// Walks side k forwards and the opposite side o backwards, since the contour runs round the
// domain, and pairs each end node of K with the nearest end node of O. One step of O per step of K
// is an even match. No step means a node of o is shared and is doubled there; two or more mean
// nodes of o were skipped, which side k must make up for.
int VyrQelPatMappedFree::BalanceSide(int k)
{
  const int o = kOpposite[k];
  const int sk = SideCounts[k];
  const int so = SideCounts[o];
  VyrQelPatContourSegment* K = _Corners[k];
  VyrQelPatContourSegment* O = _Corners[o + 1] ? _Corners[o + 1]->Previous() : nullptr;
  if (!K || !O)
    return 1;
  // Where side o is used up: the segment that ends at corner o.
  VyrQelPatContourSegment* const exhausted = _Corners[o]->Previous();
  bool locked = false;
  // The corner array repeats corner 0 at its end, where side 3 stops: both move together.
  const auto moveCorner = [this](int c, VyrQelPatContourSegment* segment) {
    _Corners[c] = segment;
    if (c == 0)
      _Corners[4] = segment;
  };
  const auto lastOfSide = [this, k](VyrQelPatContourSegment* segment) { return segment->Next() == _Corners[k + 1]; };

  // m counts the original segments of side k; duplicates added on the way do not advance it.
  for (int m = 0; m < sk && K;)
  {
    double d = ParameterDistance(EndNode(K), EndNode(O));
    int nearer = 0;
    if (!locked)
      for (int moves = 0; O != exhausted && moves < so; ++moves)
      {
        VyrQelPatContourSegment* back = O->Previous();
        const double e = ParameterDistance(EndNode(K), EndNode(back));
        if (!(e < d))
          break;  // that move brought nothing nearer: undone
        d = e;
        O = back;
        ++nearer;
      }

    // The last node of side k is its end corner, whose partner is corner o, so it needs no
    // duplicate.
    if (m < sk - 1)
    {
      if (O == exhausted)
      {
        if (VyrQelPatContourSegment* duplicate = InsertDuplicate(O->End, O))
        {
          // The duplicate now starts side o. Without moving the corner it would be counted on the
          // side before.
          moveCorner(o, duplicate);
          ++DuplicateCounts[o];
        }
        locked = true;
      }
      else if (nearer == 0)
      {
        // This node shares its partner with the node before it.
        if (InsertDuplicate(O->End, O))
          ++DuplicateCounts[o];
      }
    }

    if (nearer >= 2)
    {
      const int skipped = nearer - 1;
      VyrQelPatContourSegment* next = lastOfSide(K) ? nullptr : K->Next();
      // If the next node of side k is nearer to O's end than to the node beyond it, it takes that
      // partner itself. With nearer at 2, K's node then answers to the skipped node and no
      // duplicate is needed.
      if (next && ParameterDistance(StartNode(O), EndNode(next)) > ParameterDistance(EndNode(O), EndNode(next)))
      {
        K = next;
        ++m;
      }
      else
      {
        // One duplicate on side k for each node of side o that it skips, taken forwards from O.
        VyrQelPatContourSegment* skippedSegment = O;
        VyrQelPatContourSegment* atEnd = K;
        for (int s = 0; s < skipped; ++s)
        {
          skippedSegment = skippedSegment->Next();
          VyrQelStNode* node = EndNode(skippedSegment);
          // Each duplicate goes to the end of K nearer to the skipped node; a tie goes to the end
          // node.
          if (!(ParameterDistance(StartNode(K), node) < ParameterDistance(EndNode(K), node)))
          {
            if (VyrQelPatContourSegment* duplicate = InsertDuplicate(atEnd->End, atEnd))
            {
              atEnd = duplicate;
              ++DuplicateCounts[k];
            }
          }
          else
          {
            const bool first = K == _Corners[k];
            VyrQelPatContourSegment* previous = K->PreviousSegment;
            if (VyrQelPatContourSegment* duplicate = InsertDuplicate(K->Start, previous))
            {
              if (first)
                moveCorner(k, duplicate);
              ++DuplicateCounts[k];
            }
          }
        }
        // Steps past the duplicates just added, so that the walk goes on with an original segment.
        K = atEnd;
      }
    }

    ++m;
    if (lastOfSide(K))
      break;
    K = K->Next();
  }
  return 0;
}

// Makes two grid entries one node, in the mesh and in the grid. Returns 0 when they are one,
// including when they already were, and 1 when neither node could be removed; MergeColumns stops
// on that.
int VyrQelPatMappedFree::CondensePair(VyrQelStNode** grid, int N, int M, int a, int b)
{
  if (!grid || a < 0 || b < 0 || a >= N * M || b >= N * M)
    return 1;
  VyrQelStNode* first = grid[a];
  VyrQelStNode* second = grid[b];
  if (first == second)
    return 0;
  VyrIQelStudio* studio = Support ? Support->GetStudio() : nullptr;
  if (!studio || !first || !second)
    return 1;
  // A node tagged 1 stands for a node of the source, or was fixed: it is never the one removed.
  const auto removable = [](VyrQelStNode* node) {
    const VyrQelPatStNode* pattern = PatNode(node);
    return pattern && pattern->Tag == 0;
  };
  // The first node goes onto the second when it may, else the second onto the first.
  for (const auto& [removed, kept] : {std::pair{first, second}, std::pair{second, first}})
  {
    if (!removable(removed))
      continue;
    VyrQelStCondensation condensation(studio, VyrQelStOperatorModeOptimization);
    condensation.SetNodes(removed, kept);
    // A condensation that is not topologically valid in this direction may still be in the other,
    // so the loop goes on.
    if (condensation.TopologicalStatus() < VyrQelStOpTopologicallyValid)
      continue;
    // A node may fill several entries after earlier merges, so the whole grid is searched. Later
    // steps detect a merge by comparing entries.
    for (int e = 0; e < N * M; ++e)
      if (grid[e] == removed)
        grid[e] = kept;
    int count = 0;
    condensation.Execute(count, nullptr);
    return 0;
  }
  return 1;
}

// Merges grid neighbours that lie at one (u, v), first along the rows, then along the columns. Two
// nodes that both sit on vertices of the support are kept apart.
int VyrQelPatMappedFree::MergeCoincidentNodes(VyrQelStNode** grid, int N, int M)
{
  if (!grid)
    return 1;
  const auto onVertex = [](VyrQelStNode* node) {
    const VyrQelPointOnSupport* position = node->GetPosition();
    return position && position->GetSupportDimension() == 0;
  };
  const auto merge = [&](int a, int b) {
    VyrQelStNode* p = grid[a];
    VyrQelStNode* q = grid[b];
    if (!p || !q || p == q)
      return;
    p->TrackerCheck();
    q->TrackerCheck();
    if (ParameterDistance(p, q) < kCoincident && (!onVertex(p) || !onVertex(q)))
      CondensePair(grid, N, M, a, b);
  };
  // Going down in i lets a run collapse in one pass: entry 3 is merged with 2, then 2 with 1, and
  // CondensePair updates all entries each time.
  for (int j = M - 2; j >= 0; --j)
    for (int i = N - 1; i >= 1; --i)
      merge(j * N + i, j * N + i - 1);
  for (int i = 1; i <= N - 1; ++i)
    for (int j = M - 1; j >= 1; --j)
      merge(j * N + i, (j - 1) * N + i);
  return 0;
}

int VyrQelPatMappedFree::CreateGridElements(VyrQelStNode** grid, int N, int M)
{
  auto* partition = Support ? dynamic_cast<VyrQelExtIStPartition*>(Support->GetImpl()) : nullptr;
  if (!partition || !grid)
    return 1;
  // Must come before the elements, which take their shape from equal entries in a cell.
  MergeCoincidentNodes(grid, N, M);
  VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
  VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  for (int j = 0; j + 1 < M; ++j)
    for (int i = 0; i + 1 < N; ++i)
    {
      // The nodes go round the cell, so the ends of a collapsed edge stand next to each other.
      VyrQelStNode* const cycle[4] = {grid[j * N + i], grid[j * N + i + 1], grid[(j + 1) * N + i + 1],
                                      grid[(j + 1) * N + i]};
      // Each node equal to the one before it in the cycle goes.
      VyrQelStNode* kept[4] = {};
      int count = 0;
      // The index (c + 3) % 4 is the previous place, wrapping from 0 to 3. A, A, B, C keeps A, B,
      // C and makes a triangle; A, A, B, B keeps two nodes and makes no element.
      for (int c = 0; c < 4; ++c)
        if (cycle[c] != cycle[(c + 3) % 4])
          kept[count++] = cycle[c];
      int created = 0;
      if (count == 4)
        partition->CreateElement(quadrangle, 4, kept, created);
      else if (count == 3)
        partition->CreateElement(triangle, 3, kept, created);
    }
  return 0;
}
