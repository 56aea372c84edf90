// The guide tracing that the sweep and structured techniques share: one guide traced from a source
// vertex across the lateral surface to the target, its comparison with the guides it touches, and the
// turn measures of its joints. The shape measures of a guide are in VyrQelMsbMeshableVolGuideShapes.cpp.
#include "VyrQelMsbMeshableVol.h"

#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelMsbVolAnalysis.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// Walks edge by edge from a source vertex until a vertex marked as target, then either adds the
// collected wire to the caller's guides or drops it. TraceGuide hands the work to GuideTrace,
// whose steps run in a fixed order: source edges, start edge, wire, walk, end check, acceptance.
// The vertex map links vertices to the guide through them, which is how a walk notices that it
// touches an earlier guide. Such a guide is replaced only when CheckGuideEndAngles or
// CheckGuideJoints prefers the new one. GetJointMeasure supplies the turn measure used both to
// pick the next edge and to compare whole guides.
constexpr double kPi = std::numbers::pi;
constexpr double kStartCosineBound = 2.1;         // above any sum of two cosines: no start edge yet
constexpr double kTangentStart = 0.9848077;       // cos 10 degrees: a start edge this close to a source edge
constexpr double kFirstTurn = 0.7071068;          // cos 45 degrees: the continuation of a guide
constexpr double kFirstTurnOnLoop = 0.25;         // a guide that runs along the side's boundary may bend more
constexpr double kTieLow = 0.9;                   // turn measures within 10 percent are tied
constexpr double kTieHigh = 1.1;
constexpr double kFlatHigh = 1.166667;            // of pi: the guide stays near flat material
constexpr double kFlatLow = 0.833333;
constexpr double kShortGuideLimit = 0.5;          // end cosine limit of a guide of fewer than four edges
constexpr double kLongGuideLimit = 0.7071067;
constexpr int kShortGuideEdges = 4;
constexpr double kSquareEnd = 0.087155;           // cos 85 degrees: a square end
constexpr double kNearSquareEnd = 0.71933;        // cos about 44 degrees
constexpr double kStraightRatio = 0.95;           // of the guide's length: the ends are not folded back
constexpr int kWireCapacity = 10;
constexpr double kJointLengthHigh = 1.1;          // a new guide may not be much longer than those it replaces
constexpr double kJointLengthLow = 0.9;
constexpr double kNoMeasure = 2.0;                // above any turn measure

using VyrQelMsbWalks::EdgesAt;
using VyrQelMsbWalks::HasWork;

// The first two edges at the vertex with the mark; the second is the first when only one exists.
int FirstTwoMarked(VyrQelTopVertex* vertex, VyrQelMsbWorkMark mark, VyrQelTopEdge*& first, VyrQelTopEdge*& second)
{
  // The second stays null when only one edge has the mark, so callers that need a pair copy the
  // first into it themselves.
  first = second = nullptr;
  int count = 0;
  for (VyrQelTopEdge* edge : EdgesAt(vertex))
    if (HasWork(edge, mark))
    {
      if (!first)
        first = edge;
      else if (!second)
        second = edge;
      ++count;
    }
  // Counts all marked edges, not just the two returned, so callers can test for none, one or
  // several.
  return count;
}

int CountMarked(VyrQelTopVertex* vertex, VyrQelMsbWorkMark mark)
{
  int count = 0;
  for (VyrQelTopEdge* edge : EdgesAt(vertex))
    if (HasWork(edge, mark))
      ++count;
  return count;
}

// Gives null when the edge lacks a vertex, which ends the walk with a failure. The vertex must be
// an end of the edge: for any other vertex the result is simply the start.
VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  if (!start || !end)
    return nullptr;
  return start == vertex ? end : start;
}

bool EndsAt(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  if (!edge || !vertex)
    return false;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  return start == vertex || end == vertex;
}

// A null table counts as empty, so tracing works without one.
bool InTable(const VyrQelHashPTab* table, const void* object)
{
  return table && table->IsIn(object);
}

VyrQelTopEdge* LastEdge(const VyrQelTopWire* wire)
{
  const int count = wire ? wire->GetNbEdge() : 0;
  return count > 0 ? wire->GetEdge(count - 1, nullptr) : nullptr;
}

// Reads the vertices from the wire, so it must run before the guide is deleted. Left in the map,
// they would point later walks at a dead wire.
void ForgetGuide(VyrQelTopWire* guide, VyrQelMapPtrToPtr& vertexMap)
{
  VyrQelListOfTopologicalObject vertices;
  guide->GetAllVertices(vertices, 0);
  for (VyrQelTopologicalObject* vertex : vertices)
    vertexMap.Remove(vertex);
}

// Both edges must lie in the same guide. A joint made of one edge from each of two guides is new
// and still has to be measured.
bool BelongsToOneGuide(const VyrQelArrayOfPtr& guides, const VyrQelTopEdge* first, const VyrQelTopEdge* second)
{
  for (const VyrQelTopWire* guide : VyrTyped<VyrQelTopWire>(guides))
    if (guide && guide->IsIn(first) >= 0 && guide->IsIn(second) >= 0)
      return true;
  return false;
}

// The largest absolute cosine of the edge at the vertex against the two target edges there.
bool LargestTargetCosine(VyrQelTopVertex* vertex, VyrQelTopEdge* edge, double& cosine)
{
  // Needs a target edge on both sides of the vertex; with fewer than two there is no result, and
  // the caller decides what that means.
  VyrQelTopEdge* t1 = nullptr;
  VyrQelTopEdge* t2 = nullptr;
  if (FirstTwoMarked(vertex, VyrQelMsbWorkMark::Target, t1, t2) < 2)
    return false;
  double c1 = 0.0;
  double c2 = 0.0;
  if (FAILED(VyrQelMsbServices::ComputeCosAngles(vertex, edge, t1, t2, c1, c2)))
    return false;
  cosine = std::max(std::fabs(c1), std::fabs(c2));
  return true;
}

// The steps of VyrQelMsbMeshableVol::TraceGuide over the state they share.
class GuideTrace
{
public:
  GuideTrace(VyrQelMsbMeshableVol& technique, VyrQelMsbVolAnalysis* analysis, VyrQelMsbSideDomain* lateral,
             VyrQelArrayOfPtr& guides, VyrQelHashPTab* edgeTable, VyrQelTopVertex* start, bool exclude,
             VyrQelMapPtrToPtr& vertexMap, bool respect, bool user, unsigned char& meshable)
    : _Technique(technique), _Analysis(analysis), _Lateral(lateral), _Guides(guides), _EdgeTable(edgeTable),
      _Start(start), _Exclude(exclude), _VertexMap(vertexMap), _Respect(respect), _User(user), _Meshable(meshable)
  {
  }
  GuideTrace(const GuideTrace&) = delete;
  GuideTrace& operator=(const GuideTrace&) = delete;
  ~GuideTrace() { delete _Wire; }

  // S_OK doesn't mean that a guide was added: a start without source edges, without a usable start
  // edge or without a continuation ends quietly, with the guides and the map unchanged.
  HRESULT Trace()
  {
    bool found = false;
    VYR_TRY(FindSourceEdges(found));
    if (!found)
      return S_OK;
    VYR_TRY(ChooseStart(found));
    if (!found)
      return S_OK;
    VYR_TRY(StartWire());
    VYR_TRY(Walk(found));
    if (!found)
      return S_OK;
    VYR_TRY(CheckEnd());
    return Accept();
  }

private:
  // The guide is refused: the wire goes, and a technique that respects the topology is not meshable.
  HRESULT Failing(const char* reason)
  {
    // The pointer is cleared after the delete because the destructor deletes _Wire as well.
    delete _Wire;
    _Wire = nullptr;
    if (_Respect)
      _Meshable = 0;
    return VYR_FAIL(reason);
  }

  HRESULT FindSourceEdges(bool& found)
  {
    const int count = FirstTwoMarked(_Start, VyrQelMsbWorkMark::Source, _Source1, _Source2);
    // With a single lateral loop the start needs source edges on both sides; otherwise one is
    // enough and stands in for both, so the later cosine calls still get two edges.
    found = _Lateral->GetNumberOfLoops() == 1 ? count >= 2 : count >= 1;
    if (found && !_Source2)
      _Source2 = _Source1;
    return S_OK;
  }

  HRESULT ChooseStart(bool& found)
  {
    found = false;
    // With respected topology the way up must be unambiguous, so two lateral edges at the start
    // make the technique not meshable rather than leaving a choice.
    if (_Respect && CountMarked(_Start, VyrQelMsbWorkMark::LateralBoundary) > 1)
    {
      _Meshable = 0;
      return VYR_FAIL("a guide start vertex has more than one lateral edge");
    }
    std::vector<VyrQelTopEdge*> eligible;
    for (VyrQelTopEdge* edge : EdgesAt(_Start))
    {
      if (!HasWork(edge, VyrQelMsbWorkMark::LateralBoundary))
        continue;
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      edge->GetVertices(a, b);
      // An edge with both ends on the source doesn't lead away from it and can't start a guide.
      if (HasWork(a, VyrQelMsbWorkMark::Source) && HasWork(b, VyrQelMsbWorkMark::Source))
        continue;
      eligible.push_back(edge);
    }
    for (VyrQelTopEdge* edge : eligible)
    {
      const bool inTable = InTable(_EdgeTable, edge);
      // In exclude mode a table edge at this vertex means that no guide is traced from here at
      // all, not merely that this edge is passed over.
      if (_Exclude)
      {
        if (inTable)
          return S_OK;
        continue;
      }
      // An edge from the table or one with at least three uses is forced as the start, whatever
      // its angles. Two such edges contradict each other, and the technique is then not meshable
      // even if topology need not be respected.
      if (inTable || edge->GetNumberOfEdgeUse() >= 3)
      {
        if (_StartEdge)
        {
          _Meshable = 0;
          return VYR_FAIL("two forced start edges at one guide start vertex");
        }
        _StartEdge = edge;
      }
    }
    if (!_StartEdge)
    {
      // Without a forced edge, the one leaning least towards the source edges wins. Cosines 0.1
      // and -0.2 sum to -0.1 and beat 0.5 and 0.0, which sum to 0.5. An edge whose angles can't be
      // computed is passed over.
      double best = kStartCosineBound;
      for (VyrQelTopEdge* edge : eligible)
      {
        double c1 = 0.0;
        double c2 = 0.0;
        if (FAILED(VyrQelMsbServices::ComputeCosAngles(_Start, edge, _Source1, _Source2, c1, c2)))
          continue;
        if (c1 + c2 < best)
        {
          best = c1 + c2;
          _StartEdge = edge;
          _SourceCos[0] = c1;
          _SourceCos[1] = c2;
        }
      }
      if (!_StartEdge)
        return S_OK;
    }
    // Only a measured start can trip this, since a forced one keeps cosines of zero. The refusal
    // is an error just for respected topology without a user request; otherwise the vertex is left
    // without a guide.
    if (_SourceCos[0] > kTangentStart || _SourceCos[1] > kTangentStart)
    {
      if (_Respect && !_User)
      {
        _Meshable = 0;
        return VYR_FAIL("the guide would start tangent to the source");
      }
      return S_OK;
    }
    found = true;
    return S_OK;
  }

  HRESULT StartWire()
  {
    // Fixed here for the whole walk: ChooseContinuation takes only edges that give the same
    // answer, so a guide can't switch between the side's boundary and its interior.
    _OnLoop = _Lateral->IsInSide(_StartEdge);
    _Wire = new VyrQelTopWire(_StartEdge, kWireCapacity, 0);
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    _StartEdge->GetVertices(a, b);
    if (!a || !b)
    {
      delete _Wire;
      _Wire = nullptr;
      return VYR_FAIL("the start edge of a guide lacks a vertex");
    }
    _Current = a == _Start ? b : a;
    _CurrentEdge = _StartEdge;
    // The start edge must have a material angle, as it seeds the maximum that CheckEnd uses. For
    // later edges a missing angle is tolerated.
    const HRESULT angle = _Analysis->GetMaterialAngle(_StartEdge, _MaxAngle);
    if (FAILED(angle))
    {
      delete _Wire;
      _Wire = nullptr;
      return angle;
    }
    return S_OK;
  }

  HRESULT Walk(bool& found)
  {
    found = false;
    // Ends after finitely many steps, because an edge already in the wire is never added again.
    while (_Current)
    {
      void* touched = nullptr;
      // This test comes before the target test so that a guide ending on another guide's target
      // vertex is still recorded as touched. The start vertex itself isn't looked up.
      if (_VertexMap.Lookup(_Current, touched) >= 0 && touched)
      {
        if (_Respect)
          return Failing("a guide meets another guide in a technique that respects the topology");
        // Neighbouring vertices often belong to the same guide; recording it once keeps Accept
        // from deleting it twice.
        if (!_Touched.Contains(touched))
          _Touched.Append(touched);
        // Touching a guide before the target doesn't stop the walk; it goes on and may touch more.
        // The flag makes Accept compare the angles at the target instead of starting with the
        // joints.
        if (HasWork(_Current, VyrQelMsbWorkMark::Target))
        {
          _EndedOnGuide = true;
          break;
        }
      }
      if (HasWork(_Current, VyrQelMsbWorkMark::NoGuide))
        return Failing("a guide reaches a vertex that no guide may use");
      if (HasWork(_Current, VyrQelMsbWorkMark::Target))
        break;

      VyrQelTopEdge* next = nullptr;
      const HRESULT chosen = ChooseContinuation(next);
      if (FAILED(chosen))
        return Failing("the continuation of a guide cannot be measured");
      // A dead end or a closed loop drops the wire without an error and without lowering the
      // meshable flag, unlike the refusals through Failing.
      if (!next || _Wire->IsIn(next) >= 0)
      {
        delete _Wire;
        _Wire = nullptr;
        return S_OK;
      }
      double angle = 0.0;
      // Overwritten at each step, so at the end it speaks for the last edge only, as CheckEnd
      // expects.
      _LastAngleFound = SUCCEEDED(_Analysis->GetMaterialAngle(next, angle));
      if (_LastAngleFound)
        _MaxAngle = std::max(_MaxAngle, angle);
      _Wire->AddEdge(next, 0);
      _Current = OtherEnd(next, _Current);
      _CurrentEdge = next;
    }
    if (!_Current)
      return Failing("a guide ends without a vertex");
    found = true;
    return S_OK;
  }

  // Picks the straightest edge onwards by turn measure, with the material angle as tie-breaker. A
  // null result with S_OK means that no edge qualifies; a failed measure of one candidate fails
  // the whole choice.
  HRESULT ChooseContinuation(VyrQelTopEdge*& next)
  {
    next = nullptr;
    VyrQelTopEdge* best = nullptr;
    double bestMeasure = 0.0;
    double bestAngle = 0.0;
    bool bestAngleFound = false;
    VyrQelTopEdge* fromTable = nullptr;
    for (VyrQelTopEdge* edge : EdgesAt(_Current))
    {
      if (edge == _CurrentEdge || HasWork(edge, VyrQelMsbWorkMark::NoGuide))
        continue;
      if (_Lateral->IsInSide(edge) != _OnLoop)
        continue;
      const bool inTable = InTable(_EdgeTable, edge);
      if (_Exclude && inTable)
        continue;
      if (!_Exclude && inTable)
        fromTable = edge;
      double measure = 0.0;
      VYR_TRY(_Technique.GetJointMeasure(_Analysis, _CurrentEdge, edge, measure));
      double angle = 0.0;
      const bool angleFound = SUCCEEDED(_Analysis->GetMaterialAngle(edge, angle));
      if (!best)
      {
        // The looser bound on the boundary applies while there is no candidate yet; once there is
        // one, a rival must exceed kFirstTurn.
        const double bound = _OnLoop ? kFirstTurnOnLoop : kFirstTurn;
        if (measure > 0.0 && measure > bound)
        {
          best = edge;
          bestMeasure = measure;
          bestAngle = angle;
          bestAngleFound = angleFound;
        }
        continue;
      }
      if (measure <= kFirstTurn)
        continue;
      bool replace = measure > bestMeasure;
      // With a best of 0.90, a measure of 0.85 lies between 0.81 and 0.99 and ties. The edge whose
      // material angle is nearer 90 degrees then wins, say 95 over 120. If either angle is
      // unknown, the earlier edge stays.
      if (measure > kTieLow * bestMeasure && measure < kTieHigh * bestMeasure)
        replace = angleFound && bestAngleFound &&
                  std::fabs(angle - kPi / 2.0) < std::fabs(bestAngle - kPi / 2.0);
      if (replace)
      {
        best = edge;
        bestMeasure = measure;
        bestAngle = angle;
        bestAngleFound = angleFound;
      }
    }
    // A table edge overrides the best one even if it turns too sharply for the bounds above.
    next = fromTable && fromTable != best ? fromTable : best;
    return S_OK;
  }

  // Judges how squarely the guide meets source and target. The cosines are signed, so only small
  // angles count against it; a user request skips this judgement but not the checks on the target
  // vertex.
  HRESULT CheckEnd()
  {
    VyrQelTopEdge* t1 = nullptr;
    VyrQelTopEdge* t2 = nullptr;
    if (FirstTwoMarked(_Current, VyrQelMsbWorkMark::Target, t1, t2) == 0)
      return Failing("a guide ends at a vertex without target edges");
    if (!t2)
      t2 = t1;
    if (_Respect && CountMarked(_Current, VyrQelMsbWorkMark::LateralBoundary) > 1)
      return Failing("a guide ends at a vertex of several lateral edges");
    if (_User)
      return S_OK;

    // The flat range runs from 150 to 210 degrees. Outside it, or with respected topology, only a
    // nearly tangent end is over the limit. Inside it, a guide of three edges with an end cosine
    // of 0.6 exceeds 0.5, while one of five edges passes under 0.7071.
    double limit = kLongGuideLimit;
    if (_Respect || _MaxAngle > kFlatHigh * kPi || _MaxAngle < kFlatLow * kPi)
      limit = kTangentStart;
    else if (_Wire->GetNbEdge() < kShortGuideEdges)
      limit = kShortGuideLimit;

    VyrQelTopEdge* last = LastEdge(_Wire);
    double target[2] = {0.0, 0.0};
    if (FAILED(VyrQelMsbServices::ComputeCosAngles(_Current, last, t1, t2, target[0], target[1])))
      return Failing("the end angles of a guide cannot be measured");
    const double* source = _SourceCos;
    const bool over = source[0] > limit || source[1] > limit || target[0] > limit || target[1] > limit;
    if (!over)
      return S_OK;

    const auto below = [](const double* c, double bound) { return c[0] < bound && c[1] < bound; };
    // One end must be square to both its neighbours while the other may lean to about 44 degrees.
    const bool squareAndNear = (below(target, kSquareEnd) && below(source, kNearSquareEnd)) ||
                               (below(source, kSquareEnd) && below(target, kNearSquareEnd));
    if (squareAndNear)
    {
      double a[3];
      double b[3];
      _Start->GetCoor(a);
      _Current->GetCoor(b);
      const double chord = VyrMathPoint(a).DistanceTo(VyrMathPoint(b));
      if (chord < kStraightRatio * (_Wire->GetLength() + last->GetLength(0)))
        return S_OK;
    }
    // Past this point only a last edge that is in the table or has at least three uses can still
    // be accepted; it then needs one moderate angle at each end and a known material angle.
    if (last->GetNumberOfEdgeUse() < 3 && !InTable(_EdgeTable, last))
      return Failing("a guide meets its ends at a slant");
    const bool someSource = source[0] <= kNearSquareEnd || source[1] <= kNearSquareEnd;
    const bool someTarget = target[0] <= kNearSquareEnd || target[1] <= kNearSquareEnd;
    if (someSource && someTarget && _LastAngleFound)
      return S_OK;
    return Failing("a guide meets its ends at a slant");
  }

  HRESULT Accept()
  {
    // Filled only when topology need not be respected, as Walk fails on contact otherwise. The
    // checks come before any removal, so a refused guide leaves the old ones untouched.
    if (!_Touched.IsEmpty())
    {
      const bool passed = _EndedOnGuide
                            ? _Technique.CheckGuideEndAngles(_Analysis, _Lateral, _Wire, _Touched, _Current)
                            : _Technique.CheckGuideJoints(_Analysis, _Lateral, _Wire, _Touched);
      if (!passed)
        return Failing("a guide may not replace the guides it touches");
      for (VyrQelTopWire* guide : VyrTyped<VyrQelTopWire>(_Touched))
      {
        // The guide leaves the array and the map before it is deleted, so neither keeps a dangling
        // pointer.
        _Guides.RemoveValue(guide);
        ForgetGuide(guide, _VertexMap);
        delete guide;
      }
      _Touched.RemoveAll();
    }
    VyrQelListOfTopologicalObject vertices;
    _Wire->GetAllVertices(vertices, 0);
    // Must follow the removal of the touched guides: they share vertices with this wire, and
    // forgetting them later would erase the new entries.
    for (VyrQelTopologicalObject* vertex : vertices)
      _VertexMap.Add(vertex, _Wire);
    _Guides.Append(_Wire);
    // The guides array now holds the wire; without this reset the destructor would delete it
    // there.
    _Wire = nullptr;
    return S_OK;
  }

  VyrQelMsbMeshableVol& _Technique;
  VyrQelMsbVolAnalysis* _Analysis;
  VyrQelMsbSideDomain* _Lateral;
  VyrQelArrayOfPtr& _Guides;
  VyrQelHashPTab* _EdgeTable;
  VyrQelTopVertex* _Start;
  bool _Exclude;
  VyrQelMapPtrToPtr& _VertexMap;
  bool _Respect;
  bool _User;
  // Refers to the technique's own flag, so a refusal shows there at once.
  unsigned char& _Meshable;

  VyrQelTopEdge* _Source1 = nullptr;
  VyrQelTopEdge* _Source2 = nullptr;
  VyrQelTopEdge* _StartEdge = nullptr;
  double _SourceCos[2] = {0.0, 0.0};  // a forced start counts as square to the source
  bool _OnLoop = false;
  VyrQelTopWire* _Wire = nullptr;  // owned until accepted
  VyrQelTopVertex* _Current = nullptr;
  VyrQelTopEdge* _CurrentEdge = nullptr;
  double _MaxAngle = 0.0;
  bool _LastAngleFound = true;
  bool _EndedOnGuide = false;
  VyrQelArrayOfPtr _Touched{0, 1};
};

double WireLength(const VyrQelTopWire* wire)
{
  return wire ? wire->GetLength() : 0.0;
}

// The turn measures of the consecutive edge pairs of the wire, skipping the pairs that lie in one of
// the skipped wires; kNoMeasure when none is measured.
double SmallestJointMeasure(VyrQelMsbMeshableVol& technique, VyrQelMsbVolAnalysis* analysis,
                            const VyrQelTopWire* wire, const VyrQelArrayOfPtr& skipped)
{
  // Joints that can't be measured are left out. A result of kNoMeasure therefore covers a wire of
  // one edge, one lying wholly in skipped guides, and one where each measure failed.
  double smallest = kNoMeasure;
  for (int i = 1; i < wire->GetNbEdge(); ++i)
  {
    VyrQelTopEdge* first = wire->GetEdge(i - 1, nullptr);
    VyrQelTopEdge* second = wire->GetEdge(i, nullptr);
    if (BelongsToOneGuide(skipped, first, second))
      continue;
    double measure = 0.0;
    if (SUCCEEDED(technique.GetJointMeasure(analysis, first, second, measure)))
      smallest = std::min(smallest, measure);
  }
  return smallest;
}

}  // namespace

HRESULT VyrQelMsbMeshableVol::TraceGuide(VyrQelMsbVolAnalysis* analysis, VyrQelMsbSideDomain* lateral,
                                         VyrQelArrayOfPtr& guides, VyrQelHashPTab* edgeTable, VyrQelTopVertex* start,
                                         unsigned char exclude, VyrQelMapPtrToPtr& vertexMap)
{
  if (!start || !lateral || !analysis)
    return E_INVALIDARG;
  // Lives only for this call, and its destructor frees a wire that was not accepted.
  GuideTrace trace(*this, analysis, lateral, guides, edgeTable, start, exclude != 0, vertexMap,
                   _RespectTopology != 0, _UserRequest != 0, _Meshable);
  return trace.Trace();
}

// Decides whether the new wire may replace the guides it touches: it must be of similar length and
// bend no more sharply at its worst joint than they do at theirs.
bool VyrQelMsbMeshableVol::CheckGuideJoints(VyrQelMsbVolAnalysis* analysis, VyrQelMsbSideDomain* lateral,
                                            const VyrQelTopWire* wire, VyrQelArrayOfPtr& touchedGuides)
{
  if (!lateral || !wire)
    return false;
  // A wire that touches nothing, or that has edges of the side itself, passes without comparison.
  // Touched guides that have such edges are in turn never replaced.
  if (touchedGuides.IsEmpty() || lateral->HasWireEdges(wire))
    return true;
  const auto guides = VyrTyped<VyrQelTopWire>(touchedGuides);
  for (const VyrQelTopWire* guide : guides)
    if (guide && lateral->HasWireEdges(guide))
      return false;

  const double length = WireLength(wire);
  bool muchShorter = false;
  bool longerThanOne = false;
  for (const VyrQelTopWire* guide : guides)
  {
    const double other = WireLength(guide);
    // One guide is enough to refuse: a wire of length 12 against 10 exceeds 11. A null guide
    // counts as length 0, so any wire with length fails against it.
    if (length > kJointLengthHigh * other)
      return false;
    muchShorter = muchShorter || length < kJointLengthLow * other;
    longerThanOne = longerThanOne || length > other;
  }
  // Refuses a wire that falls between unequal guides: length 10 against 12 and 9.5 is below 10.8
  // and above 9.5.
  if (muchShorter && longerThanOne)
    return false;
  if (wire->GetNbEdge() < 2)
    return false;

  const double wireMin = SmallestJointMeasure(*this, analysis, wire, touchedGuides);
  // True when no joint outside the touched guides could be measured, which leaves nothing to
  // compare.
  if (wireMin > 1.0)
    return false;
  // The roles are swapped here: joints that a touched guide has in common with the new wire are
  // skipped, so both sides are judged on what differs.
  VyrQelArrayOfPtr self;
  self.Append(const_cast<VyrQelTopWire*>(wire));
  double guideMin = kNoMeasure;
  for (const VyrQelTopWire* guide : guides)
    if (guide && guide->GetNbEdge() >= 2)
      guideMin = std::min(guideMin, SmallestJointMeasure(*this, analysis, guide, self));
  // A larger measure is straighter. A new worst joint of 0.80 replaces guides whose worst is 0.75,
  // but not 0.85. If no joint of the guides was measured, the wire is refused.
  return guideMin <= wireMin;
}

bool VyrQelMsbMeshableVol::CheckGuideEndAngles(VyrQelMsbVolAnalysis* analysis, VyrQelMsbSideDomain* lateral,
                                               const VyrQelTopWire* wire, VyrQelArrayOfPtr& touchedGuides,
                                               VyrQelTopVertex* end)
{
  if (!wire || !lateral || !end)
    return false;
  const auto guides = VyrTyped<VyrQelTopWire>(touchedGuides);
  for (const VyrQelTopWire* guide : guides)
    if (guide && lateral->HasWireEdges(guide))
      return false;
  // End angles are comparable only if the vertex has two target edges and the new wire and the
  // touched guides all finish there. Otherwise the decision falls back to the joints.
  bool compareEnds = CountMarked(end, VyrQelMsbWorkMark::Target) >= 2 && EndsAt(LastEdge(wire), end);
  for (const VyrQelTopWire* guide : guides)
    compareEnds = compareEnds && guide && EndsAt(LastEdge(guide), end);
  if (!compareEnds)
    return CheckGuideJoints(analysis, lateral, wire, touchedGuides);

  double cosine = 0.0;
  if (!LargestTargetCosine(end, LastEdge(wire), cosine))
    return false;
  for (const VyrQelTopWire* guide : guides)
  {
    double other = 0.0;
    // The smaller cosine is the squarer end. A new end of 0.1 beats an old one of 0.3 but loses to
    // 0.05; a guide whose angle can't be computed raises no objection.
    if (LargestTargetCosine(end, LastEdge(guide), other) && other < cosine)
      return false;
  }
  return true;
}

// Measures how straight the path runs through the vertex shared by two edges, seen along the
// average domain normal there. The measure is zero on failure, so callers must check the result.
HRESULT VyrQelMsbMeshableVol::GetJointMeasure(VyrQelMsbVolAnalysis* analysis, VyrQelTopEdge* first,
                                              VyrQelTopEdge* second, double& measure)
{
  measure = 0.0;
  if (!first || !second)
    return E_INVALIDARG;
  VyrQelTopVertex* a1 = nullptr;
  VyrQelTopVertex* b1 = nullptr;
  VyrQelTopVertex* a2 = nullptr;
  VyrQelTopVertex* b2 = nullptr;
  first->GetVertices(a1, b1);
  second->GetVertices(a2, b2);
  if (!a1 || !b1 || !a2 || !b2 || !analysis)
    return E_UNEXPECTED;
  VyrQelTopVertex* shared = nullptr;
  // The order of the edges' own vertices is free; all four ways of sharing a vertex are accepted.
  if (a1 == a2 || a1 == b2)
    shared = a1;
  else if (b1 == a2 || b1 == b2)
    shared = b1;
  else
    return VYR_FAIL("the two edges of a joint share no vertex");

  double normal[3];
  VYR_TRY(VyrQelMsbServices::GetAverageDomainNormal(shared, analysis->GetRegion(), normal));
  double t1[3];
  double t2[3];
  VYR_TRY(first->GetTangent(shared, t1, 1));
  VYR_TRY(second->GetTangent(shared, t2, 1));
  VyrMathVector u2(t2);
  // When both edges start or both end at the shared vertex, their tangents run against each other
  // along the path. Turning one makes a straight passage come out positive instead of negative.
  if (a1 == a2 || b1 == b2)
    u2 = -u2;
  const VyrMathVector n(normal);
  // Crossing with the normal drops the part of each tangent along it, so only the turn within the
  // surface counts. For unit tangents lying in the surface this is the cosine of the turn: 1
  // straight on, 0 at a right angle.
  measure = (VyrMathVector(t1) ^ n) * (u2 ^ n);
  return S_OK;
}
