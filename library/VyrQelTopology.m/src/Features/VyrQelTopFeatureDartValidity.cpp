// The dart test of a work feature: an outline of two plain legs between the cut ends of two
// fillets, checked by a chain of named tests that stops at the first failure. The verbose switch
// prints one line per test.
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBeadTools.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFeatureDart.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using namespace VyrQelTopBeadTools;

// Must stay equal to the bit that ComputeDarts sets under the same name in
// VyrQelTopFeatureDart.cpp, since Run gives up without a verdict when it is not set.
constexpr std::uint32_t kTestedByDart = 0x200;
constexpr int kWires = 4;
// Four wires need five bounds: the fifth change is the first one met again a full turn later, and
// it closes the fourth wire.
constexpr int kChanges = kWires + 1;  // the changes that bound the four wires
constexpr double kBulge = 0.4;        // model units: a vertex this close lies on the same level
constexpr double kStraight = 0.0001;  // radians: a straight edge at the tip
constexpr double kTurnTolerance = 1e-12;
constexpr double kTurnMargin = 0.005;
constexpr double kSmoothRatio = 0.25;  // of the topology size
constexpr double kParallel = 0.05;
constexpr double kCutRatio = 0.625;   // the shorter fillet cut against the longer
constexpr double kLegRatio = 0.3;     // the width path against the length path
constexpr int kMaxNodes = 10;

// Tests returns the first failure it meets, so the value names the test that stopped the chain.
// Undecided means that a wire, path or point needed by a test could not be had, which rejects the
// feature as well.
enum Status : int
{
  Undecided = -1,
  Valid = 0,
  FilletCount = 1,    // FNB
  ShortLeg = 2,       // CIS
  UnevenCuts = 3,     // FFO
  StraightTip = 4,    // CDP
  BulgingLeg = 5,     // CDP
  Stubby = 6,         // CLW
  Turning = 7,        // CTA
  Parallel = 9,       // PAR
  EndPoint = 10,
  TooManyNodes = 11,
};

const VyrSwitch& Verbose()
{
  static const VyrSwitch verbose("VyrQelCheckDartValidityVerbose");
  return verbose;
}

double Ratio(double a, double b)
{
  const double larger = std::max(a, b);
  // The result lies between 0 and 1 whichever argument is larger. Two lengths near zero give -1.0,
  // which fails a minimum ratio instead of dividing by almost nothing. Cuts of 5 and 8 give 0.625,
  // which just passes kCutRatio because that test is a strict less-than.
  return larger > kTiny ? std::min(a, b) / larger : -1.0;
}

double DistanceTo(const VyrQelTessCurve* curve, const VyrMathVector& point)
{
  double closest[3];
  double s = 0.0;
  double distance = 0.0;
  curve->ClosestPoint(point.Data(), closest, s, distance);
  return distance;
}

VyrMathVector CoordinatesOf(const VyrQelTopVertex* vertex)
{
  double xyz[3];
  vertex->GetCoor(xyz);
  return VyrMathVector(xyz);
}

// The abscissa runs along the measured curve, not along the reference, which is why Tests can
// compare it with the leg's length. The other members mean something when found is true.
struct Farthest
{
  bool found = false;
  VyrMathVector point;
  double abscissa = 0.0;
  double distance = 0.0;
};

// The point of curve farthest from the reference polyline.
Farthest FarthestFrom(const VyrQelTessCurve* reference, const VyrQelTessCurve* curve)
{
  Farthest far;
  double xyz[3];
  // A failed search and a negative distance are treated alike: found stays false and the caller
  // decides what that means.
  if (SUCCEEDED(reference->MostDistantPointOnCurve(curve, xyz, far.abscissa, far.distance)) && far.distance >= 0.0)
  {
    far.found = true;
    far.point = VyrMathVector(xyz);
  }
  return far;
}

// State of one check, gathered step by step: the outline, the changes along it, the four wires
// with their curves, then the width path and the far points. Wires 0 and 2 are the plain legs, 1
// and 3 the fillet cuts, and the loops over {0, 2} rely on that. The vectors are appended to and
// not reset, so an object serves for one Run.
class DartCheck
{
public:
  explicit DartCheck(VyrQelTopFeature* feature) : _Feature(feature) {}

  ~DartCheck()
  {
    // BuildWires stores a wire before it tests it, so an entry can be null; deleting null does
    // nothing.
    for (VyrQelTopWire* wire : _Wires)
      delete wire;
  }

  HRESULT Run(unsigned char& valid, unsigned char& close, unsigned char& narrow, std::uint32_t tags[4])
  {
    // S_OK says that the check ran without error, not that the feature is a dart. Callers must
    // read valid.
    if (!_Feature->IsContext(kTestedByDart))
      return S_OK;
    VyrQelTopFeatureManager* features = _Feature->GetFeatureManager();
    VyrQelTopManagerAlgorithms* algorithms = features ? features->GetTopManagerAlgorithms() : nullptr;
    _Manager = algorithms ? algorithms->GetTopManager() : nullptr;
    _Support = _Manager ? _Manager->GetTessSupport() : nullptr;
    _Fillets = algorithms ? algorithms->GetFilletManager() : nullptr;
    if (!_Support || !_Fillets)
      return VYR_FAIL("dart check without topology, support or fillets");
    const VyrQelTopGlobalSpecifications* specs = _Manager->GetMeshSpecs();
    if (!specs)
      return E_UNEXPECTED;
    _Size = specs->GetMaxSize();
    // The length below which edges and legs count as too short and two ends count as close.
    // Without simplification a topology size of 10 gives 5.
    _Tolerance = specs->IsSimplificationRequested() ? specs->GetSimplificationSize() : 0.5 * _Size;
    if (Verbose().IsOn())
      VyrQelTraceServices::_Print->TraPrint("\nVyrQelTopFeatureDart::CheckDartValidity\nTest\t\tInfo\n");

    _Skin = std::make_unique<VyrQelTopSkin>(algorithms, 1);
    VYR_TRY(_Feature->GetAllFaces(_Skin.get()));
    // The outline has to be one closed loop for the walk in Segment, so a skin with a hole is
    // turned away before faces are activated.
    if (_Skin->GetNbBoundaryWires() != 1 || _Feature->IsSummitSkinCreatedOnHole() != 0)
      return S_OK;
    if (_Skin->GetNbFaces() == 0)
      return VYR_FAIL("a work feature without face");
    // Comes before the curves on the support are computed. The activation is not undone here;
    // ComputeDarts does that after its loop.
    ActivateSkinFaces(_Manager, *_Skin);
    _Contour = _Skin->GetExternalContour();
    if (!_Contour)
      return VYR_FAIL("a work feature's skin has no outline");

    // The close flag can be set by a chain that fails later, so it counts for nothing unless valid
    // is set too.
    _Status = Tests(close);
    if (_Status == Valid)
    {
      valid = 1;
      // Uses the wires, middles and far points left by Tests, so it has to follow a chain that ran
      // to its end.
      Accept(narrow, tags);
    }
    const std::uint32_t faceTag = _Skin->GetFace(0) ? _Skin->GetFace(0)->GetTag() : 0;
    // These two verdicts are printed even with the verbose switch off; the others need the switch.
    if (_Status == EndPoint || _Status == TooManyNodes)
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFeatureDart::CheckDartValidity : Feature status is %i, faceTag[0]=%u\n", _Status, faceTag);
    if (Verbose().IsOn())
      VyrQelTraceServices::_Print->TraPrint("Feature status is %i, faceTag[0]=%u\n", _Status, faceTag);
    return S_OK;
  }

private:
  template <class... Args>
  static void Trace(const char* format, Args... args)
  {
    if (Verbose().IsOn())
      VyrQelTraceServices::_Print->TraPrint(format, args...);
  }

  // The order matters beyond cost: Segment needs the marks of AdjacentFillets, BuildWires the
  // changes, and LegDeparture and LengthAgainstWidth the path and far points of WidthPath. A test
  // moved ahead of its supplier would work on empty members.
  int Tests(unsigned char& close)
  {
    std::vector<bool> plain;
    if (!AdjacentFillets(plain))
      return FilletCount;
    if (!Segment(plain))
      return Undecided;
    CloseToFreeEdge(close);
    if (!BuildWires())
      return Undecided;
    Trace("CIS\t\t\tlengths %f %f\n", _Lengths[0], _Lengths[2]);
    if (_Lengths[0] < _Tolerance || _Lengths[2] < _Tolerance)
      return ShortLeg;
    const double cuts = Ratio(_Lengths[1], _Lengths[3]);
    Trace("FFO\t\t\tlengths %f %f, ratio %f\n", _Lengths[1], _Lengths[3], cuts);
    if (cuts < kCutRatio)
      return UnevenCuts;
    if (!WidthPath())
      return Undecided;
    for (int k : {0, 2})
      if (const int status = LegDeparture(k); status != Valid)
        return status;
    int status = LengthAgainstWidth();
    if (status != Valid)
      return status;
    status = TurningAngles();
    if (status != Valid)
      return status;
    for (int k : {0, 2})
      if (ParallelEdges(k))
        return Parallel;
    // A NodeCount of 9 on a leg passes and 10 fails, because one is added before the comparison
    // with kMaxNodes.
    if (NodeCount(_Lengths[0], _Size) + 1 > kMaxNodes || NodeCount(_Lengths[2], _Size) + 1 > kMaxNodes)
      return TooManyNodes;
    for (int k : {0, 2})
    {
      // The tip has to lie inside the leg. An abscissa of 0 or of the full leg length means that
      // the leg is farthest from the width path at one of its ends, where it meets a cut.
      const Farthest far = FarthestFrom(_WidthPath.get(), _Curves[k].get());
      if (far.abscissa < kTiny || std::fabs(far.abscissa - _Lengths[k]) <= kTiny)
        return EndPoint;
    }
    return Valid;
  }

  // FNB: the fillet sides that lie whole on the outline; plain[k] tells the edges left.
  bool AdjacentFillets(std::vector<bool>& plain)
  {
    // The marks divide the outline in two: edges that still carry the key at the end are plain,
    // those whose key was taken away belong to a fillet side.
    const VyrQelTopKeyReservation edgeKey(_Manager, VyrQelTopologicalDimension::Edge);
    const int n = _Contour->GetNbEdge();
    for (VyrQelTopologicalObject* edge : _Contour->GetEdges())
      if (edge)
        edge->SetCurrentKey();
    int count = 0;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(_Contour->GetEdges()))
    {
      VyrQelTopEdgeUse* use = edge ? _Skin->GetEdgeUse(edge, 0, false) : nullptr;
      VyrQelTopFace* face = use ? use->GetFace() : nullptr;
      VyrQelTopFillet* fillet = face ? _Fillets->GetFilletFromFace(face) : nullptr;
      if (!fillet)
        continue;
      for (const VyrQelTopWire* side : {fillet->GetStartSide(), fillet->GetEndSide()})
      {
        // An empty side must be skipped here, since the loop below would find nothing against it
        // and call it whole.
        if (!side || side->GetEdges().Size() == 0)
          continue;
        bool whole = true;
        for (VyrQelTopologicalObject* sideEdge : side->GetEdges())
          whole = whole && sideEdge && sideEdge->HasCurrentKey() > 0;
        if (!whole)
          continue;
        // Taking the key away keeps the side from being counted again when the loop reaches its
        // next edge. A fillet with both sides on the outline still counts twice, once per side,
        // and stands twice in _Adjacent.
        for (VyrQelTopologicalObject* sideEdge : side->GetEdges())
          sideEdge->SetNotCurrentKey();
        if (count < 2)
          _Adjacent.push_back(fillet);
        // Counting goes on past two although no more fillets are stored, so that three sides are
        // told from two.
        ++count;
      }
    }
    Trace("FNB\t\t\t%u adjacent fillets\n", static_cast<unsigned>(count));
    plain.assign(static_cast<std::size_t>(n), false);
    // Copied out so that the later steps depend on plain alone and not on the key marks.
    for (int k = 0; k < n; ++k)
      if (VyrQelTopologicalObject* edge = _Contour->GetEdges().GetAt(k))
        plain[static_cast<std::size_t>(k)] = edge->HasCurrentKey() > 0;
    return count == 2;
  }

  // The steps where the outline passes between fillet cuts and plain edges, starting at a plain
  // edge after a cut; false without the five changes that bound four wires.
  bool Segment(const std::vector<bool>& plain)
  {
    // Twice around from the first edge, so that a change between the last edge and the first is
    // seen at both ends of the walk.
    const int n = static_cast<int>(plain.size());
    // With plain = 0 1 1 0 0 1 1 0 the changes are at steps 1, 3, 5, 7 and 9, where step 9 is edge
    // 1 again. One run of plain edges gives at most four changes in two turns and is refused.
    for (int step = 0; step < 2 * n && static_cast<int>(_Changes.size()) < kChanges; ++step)
    {
      const bool before = plain[static_cast<std::size_t>((step + n - 1) % n)];
      const bool here = plain[static_cast<std::size_t>(step % n)];
      // The first change accepted is from cut to plain, which makes wire 0 a leg and fixes the
      // roles of the other three.
      if (before == here || (_Changes.empty() && !(here && !before)))
        continue;
      _Changes.push_back(step);
    }
    return static_cast<int>(_Changes.size()) == kChanges;
  }

  void CloseToFreeEdge(unsigned char& close) const
  {
    for (VyrQelTopFillet* fillet : _Adjacent)
    {
      VyrQelTopWire* sides[2] = {nullptr, nullptr};
      int orientations[2] = {1, 1};
      fillet->GetMainSides(sides, orientations);
      // The two wires handed out by GetMainSides are owned here and go at the end of each round.
      const std::unique_ptr<VyrQelTopWire> first(sides[0]);
      const std::unique_ptr<VyrQelTopWire> second(sides[1]);
      for (const VyrQelTopWire* side : {first.get(), second.get()})
      {
        if (!side)
          continue;
        VyrQelTopVertex* a = nullptr;
        VyrQelTopVertex* b = nullptr;
        side->GetCurrentVertices(a, b);
        if (!a || !b)
          continue;
        // Exactly one end on a free edge is wanted; both or neither leaves the flag alone. The
        // counts are turned into truth values first, so that 1 and 2 do not pass for different.
        const bool oneFree = (a->IsOnFreeEdge() != 0) != (b->IsOnFreeEdge() != 0);
        // With a size of 10 and a tolerance of 5, a side 15 long whose ends are 4 apart sets the
        // flag. One such side is enough, as nothing sets it back.
        if (oneFree && (CoordinatesOf(a) - CoordinatesOf(b)).Norm() < _Tolerance && side->GetLength() < 2.0 * _Size)
          close = 1;
      }
    }
  }

  bool BuildWires()
  {
    const int n = _Contour->GetNbEdge();
    for (int k = 0; k < kWires; ++k)
    {
      VyrQelTopWire* wire = nullptr;
      for (int step = _Changes[k]; step < _Changes[k + 1]; ++step)
      {
        // Steps run past the last edge, so the index is taken modulo n: with eight edges and
        // changes at 7 and 9, the fourth wire is made of edges 7 and 0.
        auto* edge = static_cast<VyrQelTopEdge*>(_Contour->GetEdges().GetAt(step % n));
        if (!edge)
          continue;
        if (!wire)
          wire = new VyrQelTopWire(edge, _Changes[k + 1] - _Changes[k], 0);
        else
          wire->AddEdge(edge, 0);
      }
      // Stored before the test and before the curve is built, so the destructor frees the wire on
      // the failing paths too.
      _Wires.push_back(wire);
      _FirstEdges.push_back(_Changes[k] % n);
      if (!wire)
        return false;
      _Curves[k] = CurveRef(wire->BuildCurve(1));
      if (!_Curves[k])
        return false;
      _Lengths[k] = CurveLength(_Curves[k].get());
    }
    return true;
  }

  std::unique_ptr<VyrQel2DPointOnSupport> OnSupport(const VyrMathVector& point) const
  {
    return Located(_Support, point, nullptr);
  }

  // Failure comes back as an empty reference, so callers have one thing to test.
  CurveRef SupportCurve(VyrQel2DPointOnSupport* from, VyrQel2DPointOnSupport* to) const
  {
    VyrQelTessCurve* curve = nullptr;
    if (FAILED(VyrQelTessCurveServices::ComputeCurveBetween(_Support, from, to, curve, 0)))
      curve = nullptr;
    return CurveRef(curve);
  }

  bool WidthPath()
  {
    // The width path joins the midpoints of the two cuts, and the point of a leg farthest from it
    // is taken as that leg's tip.
    _Middle1 = OnSupport(PointAt(_Curves[1].get(), 0.5 * _Lengths[1]));
    _Middle3 = OnSupport(PointAt(_Curves[3].get(), 0.5 * _Lengths[3]));
    _WidthPath = SupportCurve(_Middle1.get(), _Middle3.get());
    if (!_WidthPath)
      return false;
    for (int k : {0, 2})
    {
      _Far[k] = FarthestFrom(_WidthPath.get(), _Curves[k].get());
      if (!_Far[k].found)
        return false;
      _FarPoints[k] = OnSupport(_Far[k].point);
    }
    return true;
  }

  // CDP: where the leg's edges stand against the width path and the chord of the leg.
  int LegDeparture(int k)
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    _Wires[static_cast<std::size_t>(k)]->GetCurrentVertices(a, b);
    CurveRef chord;
    if (a && b)
      chord = SupportCurve(a->GetPointOnSupport(), b->GetPointOnSupport());
    Farthest bulge;
    if (chord)
      bulge = FarthestFrom(chord.get(), _Curves[k].get());
    const double hk = _Far[k].distance;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(_Wires[static_cast<std::size_t>(k)]->GetEdges()))
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      // Short edges are left out, since their two ends lie near each other and would pass a level
      // test by closeness alone.
      if (!edge || edge->GetLength(0) < _Tolerance)
        continue;
      edge->GetCurrentVertices(start, end);
      if (!start || !end)
        continue;
      const double dA = DistanceTo(_WidthPath.get(), CoordinatesOf(start));
      const double dB = DistanceTo(_WidthPath.get(), CoordinatesOf(end));
      Trace("CDP\t\t\tedgeTag=%u\n\t\t\tdist hc: max %f start %f end %f", edge->GetTag(), hk, dA, dB);
      // An edge lies at tip level when both ends come within 0.4 of the leg's greatest distance.
      // With a maximum of 20, ends at 19.8 and 19.7 go on to the straightness test, while 19.8 and
      // 18 are held against the chord instead.
      if (std::fabs(dA - hk) >= kBulge || std::fabs(dB - hk) >= kBulge)
      {
        if (!bulge.found)
          continue;
        const double fA = DistanceTo(chord.get(), CoordinatesOf(start));
        const double fB = DistanceTo(chord.get(), CoordinatesOf(end));
        Trace("\n\t\t\tdist fa: max %f start %f end %f\n", bulge.distance, fA, fB);
        // Both ends near the greatest distance from the chord mean that the edge runs along the
        // top of a bulge away from the tip.
        if (std::fabs(fA - bulge.distance) < kBulge && std::fabs(fB - bulge.distance) < kBulge)
          return BulgingLeg;
        continue;
      }
      const VyrQelTessCurve* own = edge->GetCurveOnSupport();
      // An edge without a curve counts as straight, so at tip level it gives StraightTip.
      const double turning = own ? own->GetTurningAngle(kTurnTolerance) : 0.0;
      Trace(", turning angle: %f\n", turning);
      if (turning < kStraight)
        return StraightTip;
    }
    return Valid;
  }

  // CLW: the dart is not much shorter than wide.
  int LengthAgainstWidth()
  {
    const CurveRef lengthPath = SupportCurve(_FarPoints[0].get(), _FarPoints[2].get());
    if (!lengthPath)
      return Undecided;
    const double width = CurveLength(_WidthPath.get());
    const double length = CurveLength(lengthPath.get());
    // Ratio puts the smaller over the larger, so the test is symmetric: 2 against 10 gives 0.2 and
    // fails whichever is the width, 4 against 10 passes.
    const double ratio = Ratio(width, length);
    Trace("CLW\t\t\twidth %f, length %f, ratio %f\n", std::min(width, length), std::max(width, length), ratio);
    return ratio < kLegRatio ? Stubby : Valid;
  }

  // CTA: no wire turns back on itself.
  int TurningAngles()
  {
    Trace("CTA\t\t\tturning angles ");
    for (int k = 0; k < kWires; ++k)
    {
      VyrQelTessCurve* smoothed = nullptr;
      // Small hooks within a quarter of the topology size from the ends would add to the angle, so
      // they are cut off first. The return value is not needed: without a smoothed curve the full
      // one is measured.
      VyrQelTopFeatureDart::IsSmoothedWire(_Wires[static_cast<std::size_t>(k)], kSmoothRatio * _Size, smoothed);
      const CurveRef owned(smoothed);
      const double angle = (smoothed ? smoothed : _Curves[k].get())->GetTurningAngle(kTurnTolerance);
      Trace("%f ", angle);
      // The margin rejects a wire slightly before a half turn, from about 3.1366 radians on.
      if (angle + kTurnMargin > std::numbers::pi)
        return Turning;
    }
    Trace("\n");
    return Valid;
  }

  // PAR: two edges of a leg that are not neighbours run parallel.
  bool ParallelEdges(int k) const
  {
    struct Piece
    {
      std::uint32_t tag;
      VyrMathVector direction;
      bool usable;
    };
    std::vector<Piece> pieces;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(_Wires[static_cast<std::size_t>(k)]->GetEdges()))
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      if (edge)
        edge->GetCurrentVertices(start, end);
      const bool usable = edge && start && end && edge->GetLength(0) >= _Tolerance;
      // Unusable edges keep their place in the list. Dropping them would shift the indices, and
      // the j + 2 below would no longer skip true neighbours.
      pieces.push_back(
          {edge ? edge->GetTag() : 0u, usable ? (CoordinatesOf(end) - CoordinatesOf(start)).Normalized() : VyrMathVector(),
           usable});
    }
    for (std::size_t j = 0; j < pieces.size(); ++j)
      for (std::size_t i = j + 2; i < pieces.size(); ++i)
      {
        if (!pieces[j].usable || !pieces[i].usable)
          continue;
        const double dot = pieces[j].direction * pieces[i].direction;
        // The absolute value lets opposite directions count as parallel too. A limit of 0.05
        // corresponds to about 18 degrees between the lines joining the edges' ends.
        if (std::fabs(std::fabs(dot) - 1.0) < kParallel)
        {
          Trace("PAR\t\t\tsp = %f, edges tagged %u and %u are parallel\n", dot, pieces[j].tag, pieces[i].tag);
          return true;
        }
      }
    return false;
  }

  void Accept(unsigned char& narrow, std::uint32_t tags[4])
  {
    VyrQelList<VyrQelPointOnSupport> points;
    // The order goes round the outline: tip of leg 0, middle of cut 1, tip of leg 2, middle of cut
    // 3. Fresh points are made because release gives them up to the list, while the members keep
    // their own.
    points.Append(OnSupport(_Far[0].point).release());
    points.Append(OnSupport(Coordinates(_Middle1.get())).release());
    points.Append(OnSupport(_Far[2].point).release());
    points.Append(OnSupport(Coordinates(_Middle3.get())).release());
    _Feature->SetPoints(points);
    for (int k = 0; k < kWires; ++k)
    {
      int orientation = 0;
      VyrQelTopEdge* edge = _Contour->GetEdge(_FirstEdges[static_cast<std::size_t>(k)], &orientation);
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      if (edge)
        edge->GetCurrentVertices(start, end);
      // An edge can run against the outline, in which case its end is the vertex where the wire
      // begins.
      VyrQelTopVertex* first = orientation >= 1 ? start : end;
      tags[k] = first ? first->GetTag() : 0;
    }
    for (int k : {0, 2})
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      _Wires[static_cast<std::size_t>(k)]->GetCurrentVertices(a, b);
      // One leg whose ends nearly meet, and which is shorter than twice the topology size, makes
      // the dart narrow.
      if (a && b && (CoordinatesOf(a) - CoordinatesOf(b)).Norm() < _Tolerance && _Lengths[k] < 2.0 * _Size)
      {
        narrow = 1;
        break;
      }
    }
  }

  VyrQelTopFeature* _Feature;
  VyrQelTopManager* _Manager = nullptr;
  VyrQelTessSupport* _Support = nullptr;
  VyrQelTopFilletManager* _Fillets = nullptr;
  double _Size = 0.0;
  double _Tolerance = 0.0;
  std::unique_ptr<VyrQelTopSkin> _Skin;
  VyrQelTopWire* _Contour = nullptr;
  int _Status = Undecided;
  // Not owned; holds at most two entries, which may be the same fillet.
  std::vector<VyrQelTopFillet*> _Adjacent;
  std::vector<int> _Changes;
  std::vector<VyrQelTopWire*> _Wires;  // owned
  std::vector<int> _FirstEdges;         // outline index of each wire's first edge
  CurveRef _Curves[kWires];
  double _Lengths[kWires] = {0.0, 0.0, 0.0, 0.0};
  std::unique_ptr<VyrQel2DPointOnSupport> _Middle1;
  std::unique_ptr<VyrQel2DPointOnSupport> _Middle3;
  CurveRef _WidthPath;
  // Indexed by wire number like the curves, so entries 0 and 2 are filled, for the legs.
  Farthest _Far[3];
  std::unique_ptr<VyrQel2DPointOnSupport> _FarPoints[3];
};
}  // namespace

HRESULT VyrQelTopFeatureDart::CheckDartValidity(VyrQelTopFeature* feature, double, double, double,
                                                unsigned char& valid, unsigned char& closeToFreeEdge,
                                                unsigned char& narrow, std::uint32_t tags[4])
{
  // Cleared before the argument test, so that the caller finds defined values after a failure as
  // well.
  valid = 0;
  closeToFreeEdge = 0;
  narrow = 0;
  for (int k = 0; k < 4; ++k)
    tags[k] = 0;
  if (!feature)
    return E_INVALIDARG;
  DartCheck check(feature);
  return check.Run(valid, closeToFreeEdge, narrow, tags);
}
