// The split points of one construction step of a bead: each construction point of the step located
// on the studio's edges (snapped onto an edge end within a tolerance, so that later steps reuse the
// vertices made before), paired start to end, checked for degenerate or crossing cuts, and turned
// into vertices with the connections that the face is cut along.
#include "VyrQelStBeadComputation.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStSplitPoint.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <vector>

namespace
{
using Bead = VyrQelStBeadComputation;

constexpr double kHookTolerance = 0.5;   // of h: hooks and peaks snap onto an edge end this near
constexpr double kCoincident = 0.001;    // model units: two points this near are one
constexpr double kOnEnd = 1e-10;         // a point this near an end of its edge is on the end vertex
constexpr double kCutOffset = 0.8;       // of h: where the odd pattern's cut points lie on the cut

// The text goes through a "%s" format, so a percent sign in it is printed as it stands and not
// read as a conversion.
void Trace(const char* text) { VyrQelTraceServices::_Print->TraPrint("%s", text); }

void TraceDegenerated(const char* name)
{
  VyrQelTraceServices::_Print->TraPrint("VyrQelStBeadComputation::ComputeSplitPoints: Degenerated %s \n", name);
}

// Yields null for a null partition, one that is not an edge, or an edge of another implementation,
// so callers have one test to make before they ask for a length.
VyrQelTessCurve* CurveOf(VyrIQelStPartition* edge)
{
  auto* line = edge && edge->GetDimension() == 1 ? dynamic_cast<VyrQelExtIStPartition1D*>(edge->GetImpl()) : nullptr;
  return line ? line->GetCurve() : nullptr;
}

double Distance(const VyrQelStSplitPoint* a, const VyrQelStSplitPoint* b)
{
  return VyrMathPoint(a->Point).DistanceTo(VyrMathPoint(b->Point));
}

// What the lookup returns is not looked at. The pointer starts as null and callers test it, so a
// type with no entry counts as a missing point.
VyrQel2DPointOnSupport* PointOf(const Bead& bead, int type)
{
  void* point = nullptr;
  bead.Points.Lookup(static_cast<unsigned int>(type), point);
  return static_cast<VyrQel2DPointOnSupport*>(point);
}

VyrQelTessCurve* CurveOf(const Bead& bead, int type)
{
  void* curve = nullptr;
  bead.Curves.Lookup(static_cast<unsigned int>(type), curve);
  return static_cast<VyrQelTessCurve*>(curve);
}

// A missing point gives -1.0, which no real distance can be. Test for >= 0.0 before comparing with
// a tolerance, or an absent hook would pass as a coincident one.
double DistanceToPoint(const VyrQelStSplitPoint* record, const VyrQel2DPointOnSupport* point)
{
  return point ? VyrMathPoint(record->Point).DistanceTo(point->GetCoordinates()) : -1.0;
}

// A record may stand in both arrays: delete it once.
void FreeRecords(VyrQelArrayOfPtr& starts, VyrQelArrayOfPtr& ends)
{
  // The distinct pointers are gathered from both arrays before anything is deleted, so a record is
  // not compared or deleted after it has been freed. The arrays count from 1, and Locate gives 0
  // for a pointer not yet gathered.
  VyrQelArrayOfPtr all;
  for (VyrQelArrayOfPtr* array : {&starts, &ends})
    for (int i = 1; i <= array->Size(); ++i)
      if ((*array)[i] && all.Locate((*array)[i]) == 0)
        all.Append((*array)[i]);
  for (int i = 1; i <= all.Size(); ++i)
    delete static_cast<VyrQelStSplitPoint*>(all[i]);
  starts.RemoveAll();
  ends.RemoveAll();
}

// Replaces the value under a key that is present and adds the key otherwise, so a later step
// overwrites what an earlier one recorded.
void MapValue(VyrQelMapUIntToPtr& map, unsigned int key, void* value)
{
  if (FAILED(map.ModifyValue(key, value)))
    map.Add(key, value);
}

// The split points of one step, in the order the step makes them.
class StepSplitPoints
{
public:
  // The snapping tolerance follows from the mesh size once, here: a MeshSize of 10 gives _tau = 5.
  StepSplitPoints(Bead& bead, VyrQelArrayOfPtr& starts, VyrQelArrayOfPtr& ends)
      : _bead(bead), _starts(starts), _ends(ends), _tau(kHookTolerance * bead.MeshSize)
  {
  }

  // On a failure every record made is freed and both arrays are left empty.
  HRESULT Compute(int step)
  {
    const HRESULT result = ComputeStep(step);
    if (FAILED(result))
    {
      // Freeing goes by _made and not by the two arrays, because a record is made before it is
      // paired: when a step fails in between, the record stands in _made alone.
      std::vector<VyrQelStSplitPoint*> unique;
      for (VyrQelStSplitPoint* record : _made)
        if (std::find(unique.begin(), unique.end(), record) == unique.end())
          unique.push_back(record);
      for (VyrQelStSplitPoint* record : unique)
        delete record;
      _made.clear();
      _starts.RemoveAll();
      _ends.RemoveAll();
    }
    return result;
  }

private:
  HRESULT ComputeStep(int step)
  {
    if (!_bead.PartitionStudio)
      return VYR_FAIL("the bead face's studio is missing");
    // The edges are read from the studio for each computation, since an earlier step may have
    // split them. Without them no point can be located, hence the failure on an empty list.
    VyrQelStListOfPartitions all(10);
    _bead.PartitionStudio->GetAllPartitions(all);
    for (VyrIQelStPartition* partition : all)
      if (partition && partition->GetDimension() == 1)
        _edges.Add(partition);
    if (_edges.GetNumberOf() == 0)
      return VYR_FAIL("the bead face's studio has no edge");

    switch (step)
    {
      case Bead::HookVertices:
      case Bead::CapCuts: VYR_TRY(HookPoints(step)); break;
      case Bead::LeftEven: VYR_TRY(EvenCap(0)); break;
      case Bead::RightEven: VYR_TRY(EvenCap(1)); break;
      case Bead::LeftOdd: VYR_TRY(OddCap(0)); break;
      case Bead::RightOdd: VYR_TRY(OddCap(1)); break;
      default: return VYR_FAIL("not a construction step of a bead");
    }
    // The even caps are left out because they make a single line, which has no partner in its own
    // step to cross.
    if (step == Bead::CapCuts || step == Bead::LeftOdd || step == Bead::RightOdd)
      VYR_TRY(CheckCrossings(step));
    // This comes last because it may replace a record's edge by an end vertex, while Abscissa
    // keeps the value measured along that edge.
    for (VyrQelStSplitPoint* record : _made)
      _bead.SnapSplitPointToVertex(record);
    return S_OK;
  }

  HRESULT Make(int type, double tolerance, VyrQelStSplitPoint*& record)
  {
    // Null tells CreateSplitPoint to allocate. When it fails it frees its own allocation, so a
    // record enters _made only once it is complete.
    record = nullptr;
    VYR_TRY(_bead.CreateSplitPoint(type, _edges, tolerance, 0, record));
    _made.push_back(record);
    return S_OK;
  }
  // Equal indices in the two arrays describe one line, so both must grow together and in the same
  // order.
  void Pair(VyrQelStSplitPoint* start, VyrQelStSplitPoint* end)
  {
    _starts.Append(start);
    _ends.Append(end);
  }
  // Two ends of one side that fell on one place are told apart again, unless one sits on a node.
  HRESULT Separate(VyrQelStSplitPoint* a, VyrQelStSplitPoint* b, const char* name)
  {
    if (Distance(a, b) >= kCoincident)
      return S_OK;
    // With no node involved, one of the two is located again at zero tolerance, which takes back a
    // snap onto an edge end. A record on a node is not moved, as that would give up the vertex it
    // is meant to reuse.
    if (!a->Node && !b->Node)
      return _bead.SeparateSplitPoints(a, b, _edges, 0.0);
    TraceDegenerated(name);
    return VYR_FAIL("two ends of a bead side fall on one node");
  }
  // A point of the cap that fell on a hook: made again without snapping, unless it sits on a node.
  HRESULT AwayFromHook(VyrQelStSplitPoint*& record, int hook, const char* name)
  {
    // A hook that is absent gives -1.0, fails the first comparison and leaves the record as it is.
    if (!(DistanceToPoint(record, PointOf(_bead, hook)) >= 0.0 &&
          DistanceToPoint(record, PointOf(_bead, hook)) < kCoincident))
      return S_OK;
    if (record->Node)
    {
      TraceDegenerated(name);
      return VYR_FAIL("a point of the cap falls on a hook node");
    }
    // The record is not null here, so it is refilled in place and the pointer held in _made stays
    // good. If the refill fails, the record is not freed there but by Compute.
    return _bead.CreateSplitPoint(record->SplitType, _edges, 0.0, 0, record);
  }
  HRESULT MoveTo(int type, const VyrQelStSplitPoint* record) { return _bead.MovePoint(type, record->Point); }

  HRESULT HookPoints(int step)
  {
    VyrQelStSplitPoint* top0 = nullptr;
    VyrQelStSplitPoint* bottom0 = nullptr;
    VYR_TRY(Make(Bead::TopHook0, _tau, top0));
    VYR_TRY(Make(Bead::BottomHook0, _tau, bottom0));
    Pair(top0, bottom0);
    // The first step makes the vertices of both ends in any case. The cap cuts take the second
    // pair only when the bead has two ends.
    if (step == Bead::HookVertices || _bead.NbEnds == 2)
    {
      VyrQelStSplitPoint* top1 = nullptr;
      VyrQelStSplitPoint* bottom1 = nullptr;
      VYR_TRY(Make(Bead::TopHook1, _tau, top1));
      VYR_TRY(Make(Bead::BottomHook1, _tau, bottom1));
      Pair(top1, bottom1);
      // Separation must precede the moves below. It picks the record to relocate by its distance
      // from its construction point, and after the moves these distances would be zero.
      VYR_TRY(Separate(top0, top1, "TopCurve"));
      VYR_TRY(Separate(bottom0, bottom1, "BottomCurve"));
      VYR_TRY(MoveTo(Bead::TopHook1, top1));
      VYR_TRY(MoveTo(Bead::BottomHook1, bottom1));
    }
    // From here on the hook's construction point lies where its record was placed, so the later
    // cuts between hooks and the coincidence tests in AwayFromHook start from the real position.
    VYR_TRY(MoveTo(Bead::TopHook0, top0));
    return MoveTo(Bead::BottomHook0, bottom0);
  }

  HRESULT EvenCap(int end)
  {
    const int mid = end == 0 ? Bead::CutMid0 : Bead::CutMid1;
    const int peak = end == 0 ? Bead::Peak0 : Bead::Peak1;
    // The middle point is put on a newly computed cut before Make reads its coordinates; in the
    // other order the record would be located from the old place.
    VYR_TRY(_bead.ReplacePointOnCut(mid));
    VyrQelStSplitPoint* from = nullptr;
    VYR_TRY(Make(mid, 0.0, from));
    VyrQelStSplitPoint* to = nullptr;
    // The peak may take over an edge end within _tau, while the middle of the cut above has zero
    // tolerance and snaps only when it lies at the very end.
    VYR_TRY(Make(peak, _tau, to));
    VYR_TRY(AwayFromHook(to, end == 0 ? Bead::TopHook0 : Bead::TopHook1,
                         end == 0 ? "TopLeftPeakCurve" : "TopRightPeakCurve"));
    VYR_TRY(AwayFromHook(to, end == 0 ? Bead::BottomHook0 : Bead::BottomHook1,
                         end == 0 ? "BottomLeftPeakCurve" : "BottomRightPeakCurve"));
    Pair(from, to);
    return S_OK;
  }

  // Makes two lines, one from each cut point to its arc point. Each cut point is replaced just
  // before its record is made, as in the even cap.
  HRESULT OddCap(int end)
  {
    const int topCut = end == 0 ? Bead::TopCut0 : Bead::TopCut1;
    const int bottomCut = end == 0 ? Bead::BottomCut0 : Bead::BottomCut1;
    const int topArc = end == 0 ? Bead::TopArc0 : Bead::TopArc1;
    const int bottomArc = end == 0 ? Bead::BottomArc0 : Bead::BottomArc1;
    VYR_TRY(_bead.ReplacePointOnCut(topCut));
    VyrQelStSplitPoint* topFrom = nullptr;
    VyrQelStSplitPoint* topTo = nullptr;
    VYR_TRY(Make(topCut, 0.0, topFrom));
    VYR_TRY(Make(topArc, 0.0, topTo));
    VYR_TRY(_bead.ReplacePointOnCut(bottomCut));
    VyrQelStSplitPoint* bottomFrom = nullptr;
    VyrQelStSplitPoint* bottomTo = nullptr;
    VYR_TRY(Make(bottomCut, 0.0, bottomFrom));
    // Only this one of the four points has a snapping tolerance. It can therefore land on the
    // place of topTo, which the Separate call below tells apart.
    VYR_TRY(Make(bottomArc, _tau, bottomTo));
    VYR_TRY(Separate(topTo, bottomTo, end == 0 ? "LeftPeakMidCurve" : "RightPeakMidCurve"));
    VYR_TRY(AwayFromHook(topTo, end == 0 ? Bead::TopHook0 : Bead::TopHook1,
                         end == 0 ? "TopLeftPeakCurve" : "TopRightPeakCurve"));
    VYR_TRY(AwayFromHook(bottomTo, end == 0 ? Bead::BottomHook0 : Bead::BottomHook1,
                         end == 0 ? "BottomLeftPeakCurve" : "BottomRightPeakCurve"));
    // Pairing waits until the arc points have their final places; the records were refilled in
    // place, so the pointers are unchanged.
    Pair(topFrom, topTo);
    Pair(bottomFrom, bottomTo);
    return S_OK;
  }

  HRESULT CheckCrossings(int step)
  {
    // The two curve types name the borders between which the step's cuts run. The face they have
    // in common is the one the cuts must cross without meeting.
    const int first = step == Bead::CapCuts ? Bead::TopSide : (step == Bead::LeftOdd ? Bead::Cut0 : Bead::Cut1);
    const int second =
        step == Bead::CapCuts ? Bead::BottomSide : (step == Bead::LeftOdd ? Bead::CapArc0 : Bead::CapArc1);
    VyrIQelStPartition* face = nullptr;
    if (FAILED(_bead.GetCommonPart2D(first, second, face)) || !face)
      return VYR_FAIL("the face in which the bead's cuts are checked is not found");
    _bead.RemoveCrossingSplitLines(face, _starts, _ends);
    bool removed = false;
    // RemoveCrossingSplitLines leaves a null end where it dropped a line, and one such entry is
    // enough to fail the whole step.
    for (int i = 1; i <= _ends.Size(); ++i)
      removed = removed || !_ends[i];
    if (!removed)
      return S_OK;
    // The removed lines' records are gone already.
    FreeRecords(_starts, _ends);
    // The surviving records were just freed through the arrays, so _made holds dead pointers. Left
    // filled, it would make Compute delete them a second time.
    _made.clear();
    Trace("VyrQelStBeadComputation::ComputeSplitPoints: Intersecting Curves \n");
    return VYR_FAIL("the cuts of a bead step cross");
  }

  Bead& _bead;
  VyrQelArrayOfPtr& _starts;
  VyrQelArrayOfPtr& _ends;
  double _tau;
  VyrQelStListOfPartitions _edges{10};
  // Holds the records in order of creation and answers for them until the step succeeds. After
  // that whoever receives the two arrays must free them.
  std::vector<VyrQelStSplitPoint*> _made;
};
}  // namespace

// Locates the construction point of a type on the nearest edge, then decides between that place
// and an end vertex. A null record is allocated here and freed again on failure; an existing one
// is refilled in place and stays with the caller whatever happens.
HRESULT VyrQelStBeadComputation::CreateSplitPoint(int type, VyrQelStListOfPartitions& partitions, double tolerance,
                                                  int update, VyrQelStSplitPoint*& record)
{
  VyrQel2DPointOnSupport* point = PointOf(*this, type);
  if (!point)
    return VYR_FAIL("the construction point of a split point is missing");
  const bool made = !record;
  if (made)
    record = new VyrQelStSplitPoint();
  const auto fail = [&](const char* why) {
    if (made)
    {
      delete record;
      record = nullptr;
    }
    return VYR_FAIL(why);
  };
  *record = VyrQelStSplitPoint{};
  // The record has just been cleared, so a refill carries over no node or edge from an earlier
  // attempt. The value -1 in Abscissa and LoopPosition means not located yet.
  record->Abscissa = -1.0;
  point->GetCoordinates(record->Point);
  record->LoopPosition = -1;
  record->LoopIndex = 0;
  record->SplitType = type;

  int index = -1;
  double abscissa = -1.0;
  double distance = -1.0;
  VyrQelStNode* node = nullptr;
  VyrIQelStPartition* partition = nullptr;
  if (FAILED(FindClosestCurve(record->Point, partitions, index, abscissa, distance, node, partition)))
    return fail("no edge near a split point");
  const VyrQelTessCurve* curve = CurveOf(partition);
  if (!partition || !curve)
    return fail("the edge of a split point has no curve");
  const double length = curve->GetLength(-1);
  // Written as a negation so that a length that is not a number is refused along with zero and
  // negative ones.
  if (!(length > 0.0))
    return fail("the edge of a split point has no length");
  record->Abscissa = abscissa;
  record->LoopPosition = index;
  record->Partition = partition;
  record->Node = node;
  // Kept because snapping overwrites record->Abscissa, and a peak may have to go back to this
  // value further down.
  const double locatedAbscissa = abscissa;

  // A node found during the search settles the position: its exact coordinates are taken and the
  // snapping to edge ends is skipped.
  if (node)
    node->GetCoordinates(record->Point);
  else
  {
    unsigned int nbFathers = 0;
    VyrIQelStPartition** fathers = partition->GetFathers(nbFathers);
    // An edge without end vertices, such as a closed one, has nothing to snap to, so the located
    // abscissa stands.
    if (nbFathers == 0)
      return S_OK;
    if (nbFathers != 2 || !fathers || !fathers[0] || !fathers[1])
      return fail("the edge of a split point has not two end vertices");
    // Within the tolerance of an end the point moves to the nearer vertex. With length 20 and
    // tolerance 2, abscissa 1.5 becomes 0, 19 becomes 20 and 7 stays. On an edge no longer than
    // twice the tolerance every point snaps, and a tie at the middle goes to the second vertex.
    if (!(abscissa > tolerance && length - tolerance > abscissa))
    {
      const int k = length - tolerance - abscissa > abscissa - tolerance ? 0 : 1;
      record->Abscissa = k == 0 ? 0.0 : length;
      record->Node = static_cast<VyrQelStNode*>(fathers[k]->GetFirst(VyrQelStTypeNode));
      fathers[k]->EstimateCenter(record->Point);
    }
  }

  if (!node && (type == Peak0 || type == Peak1))
  {
    // A peak snapped onto a hook keeps the place it was located at. The snap is undone whole: with
    // the end vertex's node the peak would still be placed on the hook's vertex, and the line from
    // the cut's middle to the peak would run along the cut.
    const int top = type == Peak0 ? TopHook0 : TopHook1;
    // The type numbered right after a top hook is tested as the second hook of that end, so this
    // loop depends on the order of the hook enumerators.
    for (const int hook : {top, top + 1})
    {
      const double gap = DistanceToPoint(record, PointOf(*this, hook));
      if (gap >= 0.0 && gap < kCoincident)
      {
        record->Abscissa = locatedAbscissa;
        // Clearing the node also matters to AwayFromHook, which can relocate a record without a
        // node but fails for one that has it.
        record->Node = nullptr;
        point->GetCoordinates(record->Point);
        break;
      }
    }
  }
  // Moves the construction point itself to the chosen place, so later reads of this type see it.
  // Its location on the support has to be computed again once the coordinates change.
  if (update)
  {
    point->SetCoordinates(record->Point);
    point->LocateOnSupport(nullptr, 0, 1, nullptr);
  }
  return S_OK;
}

HRESULT VyrQelStBeadComputation::SeparateSplitPoints(VyrQelStSplitPoint* record1, VyrQelStSplitPoint* record2,
                                                     VyrQelStListOfPartitions& partitions, double tolerance)
{
  if (!record1 || !record2)
    return E_INVALIDARG;
  const double d1 = DistanceToPoint(record1, PointOf(*this, record1->SplitType));
  const double d2 = DistanceToPoint(record2, PointOf(*this, record2->SplitType));
  // The record that strayed further from its construction point is the one sent back. With
  // distances 0.2 and 1.5 the second is relocated; on a tie it is the first.
  VyrQelStSplitPoint* moved = d2 > d1 ? record2 : record1;
  return CreateSplitPoint(moved->SplitType, partitions, tolerance, 1, moved);
}

HRESULT VyrQelStBeadComputation::SnapSplitPointToVertex(VyrQelStSplitPoint* record)
{
  if (!record)
    return E_INVALIDARG;
  if (!record->Partition)
    return VYR_FAIL("a split point has no partition");
  // Already on a vertex, so a second call on the same record changes nothing.
  if (record->Partition->GetDimension() == 0)
    return S_OK;
  const VyrQelTessCurve* curve = CurveOf(record->Partition);
  if (!curve)
    return VYR_FAIL("the edge of a split point has no curve");
  const double length = curve->GetLength(-1);
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = record->Partition->GetFathers(nbFathers);
  const double a = record->Abscissa;
  // CreateSplitPoint writes exactly 0.0 or the length when it snaps, and both pass this test: 0.0
  // selects fathers[0], the full length fathers[1]. That is the same order of vertices as used
  // there.
  if (nbFathers == 2 && fathers && !(a > kOnEnd && a < length - kOnEnd))
    record->Partition = length - a > a ? fathers[0] : fathers[1];
  return S_OK;
}

HRESULT VyrQelStBeadComputation::ReplacePointOnCut(int type)
{
  const bool mid = type == CutMid0 || type == CutMid1;
  // The range test holds only while the cut point types have consecutive values from TopCut0 to
  // BottomCut1.
  if (!mid && !(type >= int{TopCut0} && type <= int{BottomCut1}))
    return E_UNEXPECTED;
  VyrQelTessSupport* support = PartitionStudio ? PartitionStudio->GetGeomSupport() : nullptr;
  if (!support)
    return VYR_FAIL("the bead face's studio has no geometric support");
  const bool end0 = type == CutMid0 || type == TopCut0 || type == BottomCut0;
  VyrQel2DPointOnSupport* point = PointOf(*this, type);
  VyrQel2DPointOnSupport* top = PointOf(*this, end0 ? TopHook0 : TopHook1);
  VyrQel2DPointOnSupport* bottom = PointOf(*this, end0 ? BottomHook0 : BottomHook1);
  VyrQelTessCurve* cut = CurveOf(*this, end0 ? Cut0 : Cut1);
  if (!point || !top || !bottom || !cut)
    return VYR_FAIL("a point, hook or cut of the bead's end is missing");
  // The cut is computed afresh because the hooks may have moved since the one in Curves was made.
  // That older curve is left in place and serves below to tell which side a point belongs to.
  VyrQelTessCurve* fresh = nullptr;
  VyrQelTessCurveServices::ComputeCurveBetween(support, top, bottom, fresh, 0);
  if (!fresh)
    return VYR_FAIL("no cut between the hooks");
  const double Ln = fresh->GetLength(-1);
  double at = Ln / 2.0;
  if (!mid)
  {
    const double Lold = cut->GetLength(-1);
    double foot[3] = {};
    double s = 0.0;
    double d = 0.0;
    cut->ClosestPoint(point->GetCoordinates(), foot, s, d);
    double start[3] = {};
    fresh->GetCoordinatesAt(0, start);
    // The new cut may run the other way from the old one. Projecting its start onto the old cut
    // shows at which old end it begins.
    double r = 0.0;
    cut->ClosestPoint(start, foot, r, d);
    // The cap at a third of the length keeps the two cut points at least Ln / 3 apart. For Ln =
    // 12, a MeshSize of 2 gives min(4, 1.6) = 1.6 and a MeshSize of 10 gives min(4, 8) = 4.
    const double offset = std::min(Ln / 3.0, kCutOffset * MeshSize);
    // If the point and the new start lie in the same half of the old cut, the offset counts from
    // the start, otherwise from the end. With both cuts 12 long, s = 9, r = 0.1 and offset 1.6,
    // the point goes to 10.4.
    at = (r < Lold / 2.0) == (s < Lold / 2.0) ? offset : Ln - offset;
  }
  int segment = 0;
  double xyz[3] = {};
  fresh->GetCoorOnTess(at, segment, xyz);
  // The temporary cut is released once the coordinates are copied out; only the construction point
  // keeps the result.
  fresh->Release();
  point->SetCoordinates(xyz);
  point->LocateOnSupport(nullptr, 0, 1, nullptr);
  return S_OK;
}

// Moves the construction point alone; split records and vertices already made from it keep their
// places.
HRESULT VyrQelStBeadComputation::MovePoint(int type, const double position[3])
{
  VyrQel2DPointOnSupport* point = PointOf(*this, type);
  if (!point)
    return VYR_FAIL("the construction point to move is missing");
  point->SetCoordinates(position);
  point->LocateOnSupport(nullptr, 0, 1, nullptr);
  return S_OK;
}

// On success the caller owns the records in both arrays, and must allow for one that stands in
// both, as FreeRecords does.
HRESULT VyrQelStBeadComputation::ComputeSplitPoints(VyrQelArrayOfPtr& starts, VyrQelArrayOfPtr& ends, int step)
{
  StepSplitPoints points(*this, starts, ends);
  return points.Compute(step);
}

HRESULT VyrQelStBeadComputation::CreateSplitVertices(VyrRawCollint& startTypes, VyrQelMapPtrToPtr& vertexPairs,
                                                     int step)
{
  if (!PartitionStudio)
    return VYR_FAIL("the bead face's studio is missing");
  VyrQelArrayOfPtr starts;
  VyrQelArrayOfPtr ends;
  if (const HRESULT computed = ComputeSplitPoints(starts, ends, step); FAILED(computed))
  {
    FreeRecords(starts, ends);
    return computed;
  }
  // Starts and ends go into one list, so all vertices of the step are created in a single call and
  // come back keyed by record.
  VyrQelArrayOfPtr all;
  for (int i = 1; i <= starts.Size(); ++i)
    all.Append(starts[i]);
  for (int i = 1; i <= ends.Size(); ++i)
    all.Append(ends[i]);
  VyrQelMapPtrToPtr vertices(64, 100);
  const HRESULT created = CreatePartitionsFromSplitPoints(PartitionStudio, all, vertices);
  if (SUCCEEDED(created))
    for (int i = 1; i <= starts.Size() && i <= ends.Size(); ++i)
    {
      auto* start = static_cast<VyrQelStSplitPoint*>(starts[i]);
      auto* end = static_cast<VyrQelStSplitPoint*>(ends[i]);
      void* from = nullptr;
      void* to = nullptr;
      // A line is recorded only when both of its ends received a vertex; otherwise it is passed
      // over and the remaining ones still count.
      if (!start || !end || vertices.Lookup(start, from) < 0 || vertices.Lookup(end, to) < 0 || !from || !to)
        continue;
      void* list = nullptr;
      // Lines that leave from the same vertex share one list, so two of them give one key with two
      // targets. The lists are allocated here and pass to the caller with the map.
      if (vertexPairs.Lookup(from, list) < 0 || !list)
      {
        list = new VyrQelStListOfPartitions(10);
        if (FAILED(vertexPairs.ModifyValue(from, list)))
          vertexPairs.Add(from, list);
      }
      static_cast<VyrQelStListOfPartitions*>(list)->Add(static_cast<VyrIQelStPartition*>(to));
      // One type is appended per line and not per key, so startTypes can be longer than
      // vertexPairs.
      startTypes.Append(start->SplitType);
      MapValue(PointPartitions, static_cast<unsigned int>(start->SplitType), from);
      MapValue(PointPartitions, static_cast<unsigned int>(end->SplitType), to);
    }
  // The records can go only now, since they were the keys of the lookups above.
  FreeRecords(starts, ends);
  return created;
}
