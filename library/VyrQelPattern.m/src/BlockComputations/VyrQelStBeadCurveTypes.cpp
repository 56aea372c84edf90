// The edges that carry the bead's construction curves once a step has cut the face: the edge that
// joins two construction vertices, the face that two typed curves bound, and the recording of both
// under their curve types.
#include "VyrQelStBeadComputation.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <array>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using Bead = VyrQelStBeadComputation;

struct Join
{
  // The bead step at which this row applies. UpdatePart1DTypes skips rows of other steps, since
  // their vertices may not exist yet.
  int step;
  int from, to, curve;
};
// The rows of a step split each cut at the vertices that step adds. With the even pattern, vertex
// 40 divides 36-37 into 36-40 and 40-37. With the odd one, 48 and 49 divide it into 36-48, 48-49
// and 49-37. The Right rows do the same for 38-39.
constexpr std::array<Join, 18> kJoins = {{
    {Bead::CapCuts, 36, 37, Bead::Cut0},
    {Bead::CapCuts, 38, 39, Bead::Cut1},  // a bead only
    {Bead::LeftEven, 36, 40, Bead::TopCutPart0},
    {Bead::LeftEven, 40, 37, Bead::BottomCutPart0},
    {Bead::LeftEven, 40, 42, Bead::MidToPeak0},
    {Bead::LeftOdd, 36, 48, Bead::TopCutPart0},
    {Bead::LeftOdd, 49, 37, Bead::BottomCutPart0},
    {Bead::LeftOdd, 48, 49, Bead::CutMiddle0},
    {Bead::LeftOdd, 48, 44, Bead::TopInner0},
    {Bead::LeftOdd, 49, 45, Bead::BottomInner0},
    {Bead::RightEven, 38, 41, Bead::TopCutPart1},
    {Bead::RightEven, 41, 39, Bead::BottomCutPart1},
    {Bead::RightEven, 41, 43, Bead::MidToPeak1},
    {Bead::RightOdd, 38, 50, Bead::TopCutPart1},
    {Bead::RightOdd, 51, 39, Bead::BottomCutPart1},
    {Bead::RightOdd, 50, 51, Bead::CutMiddle1},
    {Bead::RightOdd, 50, 46, Bead::TopInner1},
    {Bead::RightOdd, 51, 47, Bead::BottomInner1},
}};

// A block of a cap: the face of two curve types, its corners in loop order and the type of each side
// (from corner i to corner i + 1, the last back to the first).
struct Block
{
  // curve1 and curve2 must both be among the row's own sides, because GetCommonPart2D identifies
  // the face as the one that both bound.
  int step;
  int curve1, curve2;
  std::array<int, 4> corners;  // 0 past the last corner
  std::array<int, 4> sides;
};
// Corners and sides have to stay aligned. In the first row, 36 to 42 has type 7, 42 to 40 has type
// 19 and 40 back to 36 has type 10. Shifting one array alone would record arc edges under the
// wrong curve type.
constexpr std::array<Block, 10> kBlocks = {{
    {Bead::LeftEven, 10, 19, {36, 42, 40, 0}, {7, 19, 10, 0}},
    {Bead::LeftEven, 11, 19, {42, 37, 40, 0}, {8, 11, 19, 0}},
    {Bead::LeftOdd, 10, 21, {36, 44, 48, 0}, {7, 21, 10, 0}},
    {Bead::LeftOdd, 11, 22, {45, 37, 49, 0}, {8, 11, 22, 0}},
    {Bead::LeftOdd, 21, 22, {44, 45, 49, 48}, {9, 22, 12, 21}},
    {Bead::RightEven, 16, 20, {38, 41, 43, 0}, {16, 20, 13, 0}},
    {Bead::RightEven, 17, 20, {41, 39, 43, 0}, {17, 14, 20, 0}},
    {Bead::RightOdd, 16, 23, {38, 50, 46, 0}, {16, 23, 13, 0}},
    {Bead::RightOdd, 17, 24, {51, 39, 47, 0}, {17, 14, 24, 0}},
    {Bead::RightOdd, 23, 24, {50, 51, 47, 46}, {18, 24, 15, 23}},
}};

// The cap arc pieces, which may be made of several boundary edges, are typed from the blocks.
bool IsArcPiece(int type)
{
  // The other sides of a block join vertex pairs that kJoins already lists, so they get their type
  // there and this filter keeps the blocks from recording them again.
  return type == Bead::TopPeak0 || type == Bead::BottomPeak0 || type == Bead::PeakMid0 || type == Bead::TopPeak1 ||
         type == Bead::BottomPeak1 || type == Bead::PeakMid1;
}

void Trace(const char* format, int value) { VyrQelTraceServices::_Print->TraPrint(format, value); }
// The text goes through "%s", so a percent sign in it is printed and not read as a format.
void Trace(const char* text) { VyrQelTraceServices::_Print->TraPrint("%s", text); }

VyrIQelStPartition* Vertex(const Bead& bead, int type)
{
  // The result of Lookup is ignored. The pointer starts null, and callers take null to mean that
  // no vertex has this type.
  void* vertex = nullptr;
  bead.PointPartitions.Lookup(static_cast<unsigned int>(type), vertex);
  return static_cast<VyrIQelStPartition*>(vertex);
}

VyrQelStListOfPartitions* ListOf(const Bead& bead, int type)
{
  // As in Vertex, null stands for a type without a list. A list that exists may still be empty, so
  // GetCommonPart2D tests the two cases separately.
  void* list = nullptr;
  bead.CurvePartitions.Lookup(static_cast<unsigned int>(type), list);
  return static_cast<VyrQelStListOfPartitions*>(list);
}

// The loop of the face cut at the corners into sides: each side's edges, in loop order.
HRESULT Sides(VyrIQelStPartition* face, const std::vector<VyrIQelStPartition*>& cornerVertices,
              std::vector<std::vector<VyrIQelStPartition*>>& sides)
{
  // Cleared first, so a failed call leaves no sides from an earlier face.
  sides.clear();
  VyrQelStListOfPartitions corners(10);
  for (VyrIQelStPartition* corner : cornerVertices)
    corners.Add(corner);
  VyrQelStListOfPartitions edges(10);
  int nbSides = 0;
  int* sideStart = nullptr;
  int* orientation = nullptr;
  const HRESULT ordered = VyrQelExtIStPartition2D::OrderLoop(face, corners, edges, nbSides, sideStart, orientation);
  // Both arrays belong to this function once OrderLoop is back, so they are wrapped before the
  // first return. The orientations are not used here, only released.
  const std::unique_ptr<int[]> starts(sideStart);
  const std::unique_ptr<int[]> ways(orientation);
  // Callers index their curve types by side number without a bounds check, so any other number of
  // sides than corners is refused.
  if (FAILED(ordered) || !sideStart || nbSides != static_cast<int>(cornerVertices.size()))
    return E_FAIL;
  for (int i = 0; i < nbSides; ++i)
  {
    std::vector<VyrIQelStPartition*> side;
    // Side i covers the edges from sideStart[i] up to, but not including, sideStart[i + 1], so the
    // array needs one entry more than there are sides. With starts 0, 2, 3, 4, side 0 holds edges
    // 0 and 1, and sides 1 and 2 hold one edge each.
    for (int k = sideStart[i]; k < sideStart[i + 1] && k < edges.GetNumberOf(); ++k)
      side.push_back(edges[k]);
    sides.push_back(std::move(side));
  }
  return S_OK;
}
}  // namespace

HRESULT VyrQelStBeadComputation::GetCommonPart1D(int startPoint, int endPoint, int curveType,
                                                 VyrIQelStPartition*& partition)
{
  partition = nullptr;
  VyrIQelStPartition* start = Vertex(*this, startPoint);
  if (!start)
  {
    Trace("VyrQelStBeadComputation::GetCommonPart1D: Start point %i not found\n", startPoint);
    return VYR_FAIL("the start vertex of a join is missing");
  }
  VyrIQelStPartition* end = Vertex(*this, endPoint);
  if (!end)
  {
    Trace("VyrQelStBeadComputation::GetCommonPart1D: End point %i not found\n", endPoint);
    return VYR_FAIL("the end vertex of a join is missing");
  }
  // The construction curve is required even when one edge alone joins the vertices, although its
  // geometry serves only to choose between several.
  void* value = nullptr;
  Curves.Lookup(static_cast<unsigned int>(curveType), value);
  auto* curve = static_cast<VyrQelTessCurve*>(value);
  if (!curve)
  {
    Trace("VyrQelStBeadComputation::GetCommonPart1D: CurveType %i not found\n", curveType);
    return VYR_FAIL("the construction curve of a join is missing");
  }
  std::vector<VyrIQelStPartition*> candidates;
  unsigned int nbSons = 0;
  // The sons of a vertex are the edges built on it, so a son of the start that also has the end as
  // a father joins the two.
  VyrIQelStPartition** sons = start->GetSons(nbSons);
  for (unsigned int i = 0; sons && i < nbSons; ++i)
    if (sons[i] && sons[i]->IsAFather(end))
      candidates.push_back(sons[i]);
  if (candidates.empty())
  {
    Trace("VyrQelStBeadComputation::GetCommonPart1D: 0 common 1d partition\n");
    return VYR_FAIL("no edge joins the two vertices");
  }
  if (candidates.size() == 1)
  {
    partition = candidates.front();
    return S_OK;
  }
  // Several edges join the two vertices: the one that passes nearest the curve's middle.
  int segment = 0;
  // This happens at the cap cuts: 36 and 37 are the ends of both Cut0 and the cap arc. Their end
  // points coincide, so the edges are told apart at mid-length, where the arc bulges away from the
  // cut.
  double middle[3] = {};
  curve->GetCoorOnTess(curve->GetLength(-1) / 2.0, segment, middle);
  // Starting from infinity lets the first edge with a curve win. The strict comparison below keeps
  // the earlier edge on a tie.
  double best = std::numeric_limits<double>::infinity();
  for (VyrIQelStPartition* candidate : candidates)
  {
    auto* line = candidate->GetDimension() == 1 ? dynamic_cast<VyrQelExtIStPartition1D*>(candidate->GetImpl()) : nullptr;
    const VyrQelTessCurve* own = line ? line->GetCurve() : nullptr;
    // An edge without a curve cannot be measured and is passed over. If none has one, partition
    // stays null and the call fails.
    if (!own)
      continue;
    double foot[3] = {};
    double s = 0.0;
    double d = 0.0;
    own->ClosestPoint(middle, foot, s, d);
    if (d < best)
    {
      best = d;
      partition = candidate;
    }
  }
  return partition ? S_OK : VYR_FAIL("no edge joining the two vertices has a curve");
}

HRESULT VyrQelStBeadComputation::GetCommonPart2D(int curveType1, int curveType2, VyrIQelStPartition*& face)
{
  face = nullptr;
  VyrQelStListOfPartitions* list1 = ListOf(*this, curveType1);
  if (!list1)
  {
    Trace("VyrQelStBeadComputation::GetCommonPart2D: CurveType1 %i not found\n", curveType1);
    return VYR_FAIL("no edge carries the first curve type");
  }
  VyrQelStListOfPartitions* list2 = ListOf(*this, curveType2);
  if (!list2)
  {
    Trace("VyrQelStBeadComputation::GetCommonPart2D: CurveType2 %i not found\n", curveType2);
    return VYR_FAIL("no edge carries the second curve type");
  }
  // The first edge of each list stands for its whole curve type, so a type split into several
  // edges is suitable only if its first edge borders the wanted face.
  VyrIQelStPartition* first = list1->GetNumberOf() > 0 ? (*list1)[0] : nullptr;
  if (!first)
  {
    Trace("VyrQelStBeadComputation::GetCommonPart2D: part1Dc1 not found\n");
    return VYR_FAIL("the first curve type's list is empty");
  }
  VyrIQelStPartition* second = list2->GetNumberOf() > 0 ? (*list2)[0] : nullptr;
  if (!second)
  {
    Trace("VyrQelStBeadComputation::GetCommonPart2D: part1Dc2 not found\n");
    return VYR_FAIL("the second curve type's list is empty");
  }
  // One curve type may border two blocks: type 19 appears in both LeftEven rows. The second type,
  // 10 or 11, decides which of the two faces is meant.
  std::vector<VyrIQelStPartition*> candidates;
  unsigned int nbSons = 0;
  VyrIQelStPartition** sons = first->GetSons(nbSons);
  for (unsigned int i = 0; sons && i < nbSons; ++i)
    if (sons[i] && sons[i]->IsAFather(second))
      candidates.push_back(sons[i]);
  if (candidates.empty())
  {
    Trace("VyrQelStBeadComputation::GetCommonPart2D: 0 common 2d partition\n");
    return VYR_FAIL("the two curve types bound no common face");
  }
  // Two faces sharing both edges leave the choice open, so the call fails and face stays null.
  if (candidates.size() > 1)
  {
    Trace("VyrQelStBeadComputation::GetCommonPart2D: Two many common 2d partitions\n");
    return E_UNEXPECTED;
  }
  face = candidates.front();
  return S_OK;
}

HRESULT VyrQelStBeadComputation::UpdatePart1DTypes(int step)
{
  if (!PartitionStudio)
    return VYR_FAIL("the bead face's studio is missing");

  // The face is still whole at this step, so its four boundary sides can be typed from the corner
  // vertices. The first face of the studio is taken, which is why this has to precede the cuts
  // that divide it.
  if (step == HookVertices)
  {
    VyrQelStListOfPartitions all(10);
    PartitionStudio->GetAllPartitions(all);
    VyrIQelStPartition* face = nullptr;
    for (VyrIQelStPartition* partition : all)
      if (partition && partition->GetDimension() == 2)
      {
        face = partition;
        break;
      }
    if (!face)
      return VYR_FAIL("the bead's studio has no face");
    std::vector<VyrIQelStPartition*> corners;
    // Loop order, hence 39 before 38: the sides run 36-37, 37-39, 39-38 and 38-36, matching the
    // order of types below.
    for (const int type : {36, 37, 39, 38})
      if (VyrIQelStPartition* vertex = Vertex(*this, type))
        corners.push_back(vertex);
    std::vector<std::vector<VyrIQelStPartition*>> sides;
    // Without all four corners or an ordered loop the sides stay untyped, and the step still
    // counts as done.
    if (corners.size() != 4 || FAILED(Sides(face, corners, sides)))
      return S_OK;
    // With one end, the side 39-38 is not a cap arc but takes the type Cut1 directly. The Cut1
    // join is therefore skipped in the loop over kJoins.
    const std::array<int, 4> types = {CapArc0, BottomSide, NbEnds == 2 ? int{CapArc1} : int{Cut1}, TopSide};
    for (std::size_t i = 0; i < sides.size(); ++i)
      for (VyrIQelStPartition* edge : sides[i])
        AddTypedPartition(types[i], edge);
    return S_OK;
  }

  // The joins come before the blocks because GetCommonPart2D finds a block's face through edges
  // already recorded under their curve types. A join whose edge is not found is left untyped and
  // does not stop the others.
  for (const Join& join : kJoins)
  {
    if (join.step != step || (join.curve == Cut1 && NbEnds != 2))
      continue;
    VyrIQelStPartition* edge = nullptr;
    if (SUCCEEDED(GetCommonPart1D(join.from, join.to, join.curve, edge)) && edge)
      AddTypedPartition(join.curve, edge);
  }
  if (step == CapCuts)
    return S_OK;

  HRESULT result = S_OK;
  for (const Block& block : kBlocks)
  {
    if (block.step != step)
      continue;
    std::vector<VyrIQelStPartition*> corners;
    bool missing = false;
    for (const int type : block.corners)
    {
      // Three-sided blocks end their corner list with 0, so 0 cannot serve as a vertex type in
      // kBlocks.
      if (type == 0)
        break;
      VyrIQelStPartition* vertex = Vertex(*this, type);
      if (!vertex)
      {
        missing = true;
        break;
      }
      corners.push_back(vertex);
    }
    if (missing)
    {
      Trace("VyrQelStBeadComputation::UpdatePart1DTypes: Missing corner\n");
      continue;
    }
    VyrIQelStPartition* face = nullptr;
    result = GetCommonPart2D(block.curve1, block.curve2, face);
    if (FAILED(result) || !face)
      continue;
    std::vector<std::vector<VyrIQelStPartition*>> sides;
    if (FAILED(Sides(face, corners, sides)))
      continue;
    // A side may consist of several boundary edges, and each of them is recorded under the same
    // arc type.
    for (std::size_t i = 0; i < sides.size(); ++i)
      if (IsArcPiece(block.sides[i]))
        for (VyrIQelStPartition* edge : sides[i])
          AddTypedPartition(block.sides[i], edge);
  }
  return result;
}
