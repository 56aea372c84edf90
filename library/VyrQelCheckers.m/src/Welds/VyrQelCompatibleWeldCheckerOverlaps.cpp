// The compatible weld checker's comparison of weld records: welds whose simulated nodes share mesh
// edges get, on each side, a target seeding that keeps the nodes of both, with the overlap data.
#include "VyrQelCompatibleWeldChecker.h"

#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelMeshPartPrivate_var.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQelCompatibleWeld.h"
#include "VyrQelCompatibleWeldSag.h"
#include "VyrQelCompatibleWeldServices.h"
#include "VyrQelFEEntities.h"
#include "VyrQelGeomWire.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMath.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr double kEpsilon = 2.220446049250313e-16;  // an abscissa this close to an end is the end
constexpr double kTangentWindow = 0.001;             // length over which the curve's tangent is taken
constexpr double kAcrossCosine = 0.173648;           // cos 80°: a node off the curve's side is skipped
constexpr double kFarRatio = 1.5;                    // of the element size: too far from a closed weld

std::string NameOf(VyrBaseUnknown* object)
{
  return VyrQelTraceServices::BuildNLSName(object).ConvertToChar();
}

// The node's coordinates are moved by the transformation of its set's path, so that nodes of two
// sets can be compared with one curve. The set must have a path; ComputeTargetSharedCoordinates
// tests this beforehand.
VyrMathPoint Placed(const VyrQelNode* node, const VyrQelFEEntities& set)
{
  double xyz[3], moved[3];
  node->GetCoordinates(xyz);
  VyrQelMath::Transform(xyz, set.GetPath()->GetTransformation(), moved);
  return VyrMathPoint(moved[0], moved[1], moved[2]);
}

// The closest point of a curve to a given point, with its abscissa along the curve and its
// distance from the point.
struct Projection
{
  VyrMathPoint foot;
  double abscissa = 0.0;
  double distance = 0.0;
};

Projection Project(const VyrQelTessCurve& curve, const VyrMathPoint& point)
{
  const double p[3] = {point.GetX(), point.GetY(), point.GetZ()};
  double closest[3];
  Projection result;
  curve.ClosestPoint(p, closest, result.abscissa, result.distance);
  result.foot = VyrMathPoint(closest[0], closest[1], closest[2]);
  return result;
}

// Points are stored flat, three values each; BuildPoints relies on this when it takes the last
// point off again.
void AppendPoint(const VyrQelTessCurve& curve, double s, VyrRawColldouble& points)
{
  int segment = 0;
  double xyz[3];
  curve.GetCoorOnTess(s, segment, xyz);
  points.Append(xyz[0]);
  points.Append(xyz[1]);
  points.Append(xyz[2]);
}

struct Interval
{
  double low;
  double high;
};

// Both bounds are included, so the ends of a shared run count as inside their own interval. With
// no interval the answer is false.
bool InIntervals(const std::vector<Interval>& intervals, double a)
{
  for (const Interval& interval : intervals)
    if (interval.low <= a && a <= interval.high)
      return true;
  return false;
}
}  // namespace

HRESULT VyrQelCompatibleWeldChecker::CheckSharedCompatibleWelds()
{
  const int n = _welds.Size();
  // Each pair of records is visited once, with i below j. The record list counts from 1, while i
  // and j count from 0.
  for (int i = 0; i + 1 < n; ++i)
  {
    auto* first = static_cast<VyrQelCompatibleWeld*>(_welds[i + 1]);
    if (!first)
      continue;
    // The loops read copies, because UpdateSharedCompatibleWelds appends entries to the records
    // themselves while the loops run.
    const VyrQelCompatibleWeld a = *first;
    for (int ea = 1; ea <= a.NumberOfEntries(); ++ea)
    {
      auto* wireA = static_cast<VyrQelGeomWire*>(a.wires[ea]);
      auto* listA = static_cast<VyrQelListOfFEEntities*>(a.feEntities[ea]);
      if (!wireA || !listA)
        continue;
      for (VyrQelFEEntities* F : *listA)
      {
        if (!F)
          continue;
        for (int j = i + 1; j < n; ++j)
        {
          auto* second = static_cast<VyrQelCompatibleWeld*>(_welds[j + 1]);
          if (!second)
            continue;
          const VyrQelCompatibleWeld c = *second;
          for (int ec = 1; ec <= c.NumberOfEntries(); ++ec)
          {
            auto* wireC = static_cast<VyrQelGeomWire*>(c.wires[ec]);
            auto* listC = static_cast<VyrQelListOfFEEntities*>(c.feEntities[ec]);
            if (!wireC || !listC)
              continue;
            for (VyrQelFEEntities* G : *listC)
            {
              if (!G)
                continue;
              VyrQelFEEntities* sets[2] = {F, G};
              int loops[2] = {wireA->IsLoop(), wireC->IsLoop()};
              VyrRawCollint common[2];
              // Both lists must be filled for the pair to count as overlapping. Each holds node
              // indices of its own set, and CollectShared reads them two by two as the ends of a
              // shared run.
              VyrQelCompatibleWeldServices::AreSharingCommonEdges(sets, loops, common);
              if (common[0].Size() == 0 || common[1].Size() == 0)
                continue;
              VyrQelTraceServices::_Print->TraPrint(
                  "VyrQelCompatibleWeldChecker::CheckSharedCompatibleWelds I: MeshPart=%s, Spec=%s\n",
                  NameOf(a.meshParts[ea]).c_str(), NameOf(a.specifications[ea].Get()).c_str());
              VyrQelTraceServices::_Print->TraPrint(
                  "VyrQelCompatibleWeldChecker::CheckSharedCompatibleWelds J: MeshPart=%s, Spec=%s\n",
                  NameOf(c.meshParts[ec]).c_str(), NameOf(c.specifications[ec].Get()).c_str());
              VyrQelTraceServices::_Print->TraPrint(
                  "VyrQelCompatibleWeldChecker::SharingCommonEdges: listOfCommonEdges[0].Size()=%i "
                  "listOfCommonEdges[1].Size() = %i\n",
                  common[0].Size(), common[1].Size());
              // The pointers to the stored records are passed, not the copies, so that the new
              // entries stay in the checker. The indices are the positions from 0 that end up in
              // overlappingWelds.
              VyrQelCompatibleWeld* records[2] = {first, second};
              int indices[2] = {i, j};
              UpdateSharedCompatibleWelds(records, indices, sets, common);
            }
          }
        }
      }
    }
  }
  return S_OK;
}

bool VyrQelCompatibleWeldChecker::HasCompatibleSeeding(VyrQelPath* connector) const
{
  VyrBaseUnknown* object = connector ? connector->GetLastObject() : nullptr;
  void* found = nullptr;
  // A connector without a last object, or one with no connection part in the table, counts as not
  // compatible.
  if (!object || _connectionPartOf.Lookup(object, found) < 0 || !found)
    return false;
  const VyrIQelMeshPartPrivate_var priv(static_cast<VyrIQelMeshPart*>(found));
  return priv && priv->IsCompatibleSeeding();
}

HRESULT VyrQelCompatibleWeldChecker::UpdateSharedCompatibleWelds(VyrQelCompatibleWeld* records[2], int indices[2],
                                                                 VyrQelFEEntities* shared[2],
                                                                 VyrRawCollint commonEdges[2])
{
  if (!records[0] || !records[1] || indices[0] < 0 || indices[1] < 0 || !shared[0] || !shared[1] ||
      commonEdges[0].Size() == 0 || commonEdges[1].Size() == 0)
    return E_INVALIDARG;
  // The copies fix the state before either side is changed: entries appended for side 0 are not
  // seen when side 1 reads it as the other weld.
  const VyrQelCompatibleWeld copies[2] = {*records[0], *records[1]};
  for (int s = 0; s < 2; ++s)
  {
    // s is the side that receives new entries and t the weld it is compared with; the second turn
    // swaps them.
    const int t = 1 - s;
    const VyrQelCompatibleWeld& own = copies[s];
    const VyrQelCompatibleWeld& other = copies[t];
    VyrQelTessCurve* curve = nullptr;
    for (int e = 1; e <= own.NumberOfEntries(); ++e)
    {
      auto* wire = static_cast<VyrQelGeomWire*>(own.wires[e]);
      VyrIQelMeshPart* part = own.meshParts[e];
      const VyrIQelLocalSpecification_var specification(own.specifications[e].Get());
      auto* list = static_cast<VyrQelListOfFEEntities*>(own.feEntities[e]);
      VyrQelPath* path = own.paths[e];
      if (!wire || !part || !specification || !list || !path)
        continue;
      double seed = 0.0;
      VyrQelCompatibleWeldServices::GetSpecificationSeed(part, specification, seed);
      if (!curve)
      {
        curve = wire->GetCurve(VyrQelCompatibleWeldSag(seed, *wire));
        if (!curve)
          return VYR_FAIL("a weld's wire gives no curve");
      }
      for (VyrQelFEEntities* set : *list)
      {
        if (!set || set == shared[s])
          continue;
        for (int f = 1; f <= other.NumberOfEntries(); ++f)
        {
          auto* otherWire = static_cast<VyrQelGeomWire*>(other.wires[f]);
          auto* otherList = static_cast<VyrQelListOfFEEntities*>(other.feEntities[f]);
          VyrQelPath* otherPath = other.paths[f];
          if (!otherWire || !other.meshParts[f] || !other.specifications[f] || !otherList || !otherPath)
            continue;
          for (VyrQelFEEntities* target : *otherList)
          {
            // The set already found to share edges is passed over, so the targets are the other
            // weld's remaining sets. If that weld has no other set, this side gets no new entry
            // from it.
            if (!target || target == shared[t])
              continue;
            VyrQelTraceServices::_Print->TraPrint(
                "VyrQelCompatibleWeldChecker::UpdateSharedCompatibleWelds: MeshPart=%s, Spec=%s\n",
                NameOf(part).c_str(), NameOf(specification.Get()).c_str());
            VyrRawColldouble points, abscissas, overlap;
            ComputeTargetSharedCoordinates(wire, otherWire, shared[s], seed, commonEdges[s], target, points,
                                           abscissas, overlap);
            // An empty list covers two cases: no break was found on the curve, or the computation
            // failed, as ComputeTargetSharedCoordinates clears its outputs on failure.
            if (points.Size() == 0)
              continue;
            VyrRawColldouble* ordered = nullptr;
            if (FAILED(VyrQelCompatibleWeldServices::ComputeCoordinates(curve, points, ordered)) || !ordered)
              continue;
            auto* coordinates = new VyrQelArrayOfPtr();
            coordinates->Append(ordered);
            // An entry is spread over parallel lists that are read with one index, so each append
            // below is needed to keep them aligned.
            VyrQelCompatibleWeld& record = *records[s];
            wire->AddRef();
            record.wires.Append(wire);
            record.meshParts.Append(part);
            record.specifications.Append(VyrBaseUnknown_var(specification.Get()));
            record.paths.Append(path);
            // The null list marks an added entry as having no simulated nodes. The loops here and
            // in CheckSharedCompatibleWelds skip such entries, so a computed seeding is not
            // compared again.
            record.feEntities.Append(nullptr);
            record.coordinates.Append(coordinates);
            // The local arrays end with this iteration, so the record is given heap copies of its
            // own.
            record.sharedAbscissas.Append(new VyrRawColldouble(abscissas));
            record.overlappingCoordinates.Append(new VyrRawColldouble(overlap));
            record.overlappingWelds.Append(indices[t]);

            const bool compatible = HasCompatibleSeeding(path) && HasCompatibleSeeding(otherPath);
            // The flag is only ever lowered here: one pair with an incompatible connector is
            // enough, and a later compatible pair does not restore it.
            if (!compatible)
              record.compatible = 0;
            // This lookup serves the trace below only; the part stays null when the path has no
            // last object or the object is not found.
            void* connection = nullptr;
            if (path->GetLastObject())
              _connectionPartOf.Lookup(path->GetLastObject(), connection);
            VyrQelTraceServices::_Print->TraPrint(
                "VyrQelCompatibleWeldChecker::UpdateSharedCompatibleWelds: Compatibility = %i, MeshPart=%s \n",
                compatible ? 1 : 0, NameOf(static_cast<VyrIQelMeshPart*>(connection)).c_str());
          }
        }
      }
    }
  }
  return S_OK;
}

namespace
{
// The steps of ComputeTargetSharedCoordinates over the state they share.
class TargetSeeding
{
public:
  // The sets and the index list are held by reference and must outlive the object, which serves a
  // single Compute call because its vectors are not cleared.
  TargetSeeding(VyrQelFEEntities& shared, VyrQelFEEntities& target, VyrRawCollint& commonEdges)
      : _shared(shared), _target(target), _common(commonEdges)
  {
  }

  // The order of the steps is fixed. CollectTargets filters by the intervals that CollectShared
  // builds, DropLooseEnds needs the spacings and the outermost target nodes, and BuildPoints needs
  // the final breaks.
  HRESULT Compute(VyrQelGeomWire& wireA, VyrQelGeomWire& wireB, double seed, VyrRawColldouble& points,
                  VyrRawColldouble& abscissas, VyrRawColldouble& overlap)
  {
    // A positive seed is the element size itself; a negative one is a number of elements. On a
    // wire of length 100, a seed of -4 gives a size of 25. Zero is refused by the caller, as it
    // would divide by zero here.
    _h = seed > 0.0 ? seed : wireA.GetLength() / std::fabs(seed);
    _curveA = wireA.GetCurve(kWeldSagRatio * _h);
    _curveB = wireB.GetCurve(kWeldSagRatio * _h);
    if (!_curveA || !_curveB)
      return VYR_FAIL("a weld's wire gives no curve");
    _length = static_cast<float>(_curveA->GetLength(_curveA->GetNumberOfPoints() - 1));
    // Abscissas are divided by the length below.
    if (_length <= 0.0)
      return VYR_FAIL("the weld's curve has no length");
    VYR_TRY(MeasureSpacings());
    VYR_TRY(CollectShared(abscissas, overlap));
    CollectTargets();
    DropLooseEnds();
    return BuildPoints(points);
  }

private:
  HRESULT MeasureSpacings()
  {
    double smallest = std::numeric_limits<double>::max();
    for (VyrQelFEEntities* set : {&_shared, &_target})
    {
      VyrQelNode* const* nodes = set->GetNodes();
      // The later steps use the nodes of the target without a test, so a null node has to stop the
      // computation here.
      for (int k = 0; k < set->GetNumberOfEntities(); ++k)
        if (!nodes[k])
          return VYR_FAIL("a node of a weld's set is missing");
      for (int k = 1; k < set->GetNumberOfEntities(); ++k)
      {
        double p[3], q[3];
        nodes[k - 1]->GetCoordinates(p);
        nodes[k]->GetCoordinates(q);
        const double d = VyrMathPoint(p[0], p[1], p[2]).DistanceTo(VyrMathPoint(q[0], q[1], q[2]));
        smallest = std::min(smallest, d);
        if (set == &_target)
          _spacings.push_back(d);  // _spacings[k - 1]: between nodes k - 1 and k
      }
    }
    // Half the smallest spacing in either set is the merging distance of BuildPoints: with a
    // smallest spacing of 4, breaks less than 2 apart become one.
    _delta = 0.5 * smallest;
    return S_OK;
  }

  // D[k] of the target: the spacing between its nodes k - 1 and k (k from 1).
  double Spacing(int k) const { return _spacings[static_cast<std::size_t>(k - 1)]; }

  HRESULT CollectShared(VyrRawColldouble& abscissas, VyrRawColldouble& overlap)
  {
    const int n = _shared.GetNumberOfEntities();
    VyrQelNode* const* nodes = _shared.GetNodes();
    // The list counts from 1 and holds pairs of first and last node index, which themselves count
    // from 0. An odd index left at the end is ignored.
    for (int p = 1; p + 1 <= _common.Size(); p += 2)
    {
      double ends[2] = {0.0, 0.0};
      for (int e = 0; e < 2; ++e)
      {
        const int index = _common[p + e];
        if (index < 0 || index >= n || !nodes[index])
          return VYR_FAIL("a shared node index is outside its set");
        const VyrMathPoint point = Placed(nodes[index], _shared);
        // The overlap data takes both ends of a run even when they lie at an end of the curve,
        // unlike the breaks and abscissas below.
        overlap.Append(point.GetX());
        overlap.Append(point.GetY());
        overlap.Append(point.GetZ());
        const double a = Project(*_curveA, point).abscissa;
        ends[e] = a;
        // The ends of the curve are left out because BuildPoints adds 0 and the length itself.
        if (kEpsilon < a && a < _length - kEpsilon)
        {
          _breaks.push_back(a);
          // Callers get a fraction of the length: 25 on a curve of length 100 is stored as 0.25.
          // The breaks stay in length units.
          abscissas.Append(a / _length);
        }
      }
      AddInterval(_common[p], _common[p + 1], ends[0], ends[1]);
    }
    return S_OK;
  }

  // The stretch of the curve that a shared run covers. On a closed curve a run may pass the curve's
  // origin: it then covers both ends of the curve, not the stretch between its end abscissas.
  void AddInterval(int first, int last, double a, double b)
  {
    const double low = std::min(a, b), high = std::max(a, b);
    bool wraps = false;
    if (_curveA->IsClose())
    {
      const int n = _shared.GetNumberOfEntities();
      // The number of nodes strictly between the run's ends, following the indices past the last
      // node if need be. With 10 nodes, a run from 8 to 1 has 10 - 8 + 1 - 1 = 2 of them, nodes 9
      // and 0.
      const int inside = first <= last ? last - first - 1 : n - first + last - 1;
      if (inside > 0)
      {
        // A node from the middle of the run tells which way round the run goes. For the run from 8
        // to 1 it is (8 + 1 + 1) % 10 = 0; if it projects outside the end abscissas, the run
        // passes the origin.
        const int middle = (first + 1 + inside / 2) % n;
        const double m = Project(*_curveA, Placed(_shared.GetNodes()[middle], _shared)).abscissa;
        wraps = m < low || m > high;
      }
      else
        wraps = high - low > 0.5 * _length;
    }
    if (wraps)
    {
      // A wrapping run gives two intervals; ends at 5 and 95 on a length of 100 cover 0 to 5 and
      // 95 to 100.
      _intervals.push_back({0.0, low});
      _intervals.push_back({high, _length});
    }
    else
      _intervals.push_back({low, high});
  }

  void CollectTargets()
  {
    const bool closedB = _curveB->IsClose() != 0;
    VyrQelNode* const* nodes = _target.GetNodes();
    for (int k = 0; k < _target.GetNumberOfEntities(); ++k)
    {
      const VyrMathPoint point = Placed(nodes[k], _target);
      const Projection foot = Project(*_curveA, point);
      double tangent[3] = {0.0, 0.0, 0.0};
      _curveA->GetTangent(foot.abscissa, tangent, kTangentWindow, 0);
      VyrMathVector across = point - foot.foot;
      const double norm = across.Norm();
      // A node lying on the curve has no offset direction, so it skips the angle test and the
      // division by zero is avoided.
      const bool normalised = norm > 0.0;
      if (normalised)
        across = across / norm;
      const VyrMathVector tau(tangent[0], tangent[1], tangent[2]);
      // The offset from a foot inside a smooth curve is square to the tangent. A node past the end
      // of an open curve projects onto that end with an offset along the tangent, and is dropped.
      // For a closed target the distance is limited too: with a size of 10, nodes beyond 15 are
      // dropped.
      if ((normalised && std::fabs(tau.Dot(across)) > kAcrossCosine) || (closedB && foot.distance > kFarRatio * _h))
        continue;
      if (!InIntervals(_intervals, foot.abscissa))
        continue;
      _breaks.push_back(foot.abscissa);
      // The lowest and highest abscissas are kept with their node indices, for DropLooseEnds. The
      // negative index stands for no node yet, so the first node accepted sets both.
      if (_kMin < 0 || foot.abscissa < _aMin)
      {
        _kMin = k;
        _aMin = foot.abscissa;
      }
      if (_kMax < 0 || foot.abscissa > _aMax)
      {
        _kMax = k;
        _aMax = foot.abscissa;
      }
    }
  }

  // The target's outermost nodes in a shared stretch go when the target's next spacing outside it is
  // long: they belong to the target's own seeding, not to the shared one.
  void DropLooseEnds()
  {
    // With no target node kept, or a single one, there is no pair of outermost nodes to judge, and
    // the breaks stay as they are.
    if (_kMin < 0 || _kMax < 0 || _kMin == _kMax)
      return;
    const int last = _target.GetNumberOfEntities() - 1;
    double x1 = 0.0, x2 = 0.0;
    if (_kMin < _kMax)
    {
      // Here the node indices rise along the curve. With _kMin at 2 and _kMax at 5, x1 is the
      // spacing between nodes 1 and 2 and x2 the one between nodes 5 and 6. At an end of the set
      // there is no such spacing and 0 stands in.
      x1 = _kMin > 0 ? Spacing(_kMin) : 0.0;
      x2 = _kMax < last ? Spacing(_kMax + 1) : 0.0;
    }
    else
    {
      x1 = _kMax < last ? Spacing(_kMax + 1) : 0.0;
      x2 = _kMin > 0 ? Spacing(_kMin) : 0.0;
    }
    // Exact comparison works because _aMin and _aMax were copied from values pushed into _breaks.
    // One occurrence is removed, so an equal break from a shared node survives.
    auto erase = [&](double value) {
      const auto found = std::find(_breaks.begin(), _breaks.end(), value);
      if (found != _breaks.end())
        _breaks.erase(found);
    };
    if (x1 >= 2.0 * _delta)
      erase(_aMin);
    if (x2 >= 2.0 * _delta)
      erase(_aMax);
  }

  HRESULT BuildPoints(VyrRawColldouble& points)
  {
    // The breaks come in from the shared nodes first and the target nodes after, so they must be
    // sorted before the curve is walked from 0 to its length.
    std::sort(_breaks.begin(), _breaks.end());
    std::vector<double> breaks{0.0};
    for (const double v : _breaks)
      if (InIntervals(_intervals, v))
        breaks.push_back(v);
    breaks.push_back(_length);
    // Only the two ends are present, so there is nothing to keep in common: the points stay empty
    // and the caller adds no entry.
    if (breaks.size() == 2)
      return S_OK;
    AppendPoint(*_curveA, 0.0, points);
    double previous = 0.0;
    for (const double b : breaks)
    {
      // A break too close to the last one kept is dropped. As previous does not move, the next
      // break is measured from the kept one and a row of close breaks cannot drift.
      if (std::fabs(b - previous) < _delta)
        continue;
      const int k = VyrQelMath::ComputeNumberOfNode(b - previous, _h);
      // k nodes inside a stretch divide it into k + 1 equal steps. From 20 to 50 with k at 2, the
      // step is 10 and points go in at 30, 40 and 50; the start is already there.
      const double step = (b - previous) / (k + 1);
      for (int i = 1; i <= k + 1; ++i)
        AppendPoint(*_curveA, previous + i * step, points);
      previous = b;
    }
    // The last point written is at the curve's end or within _delta of it, so it is replaced by
    // one exactly at the end. With a length of 100, _delta at 2 and a last break at 99, the point
    // at 99 gives way to the one at 100.
    if (std::fabs(_length - previous) <= _delta && points.Size() >= 3)
      points.Resize(points.Size() - 3);
    AppendPoint(*_curveA, _length, points);
    return S_OK;
  }

  VyrQelFEEntities& _shared;
  VyrQelFEEntities& _target;
  VyrRawCollint& _common;
  VyrQelTessCurve* _curveA = nullptr;
  VyrQelTessCurve* _curveB = nullptr;
  double _h = 0.0;
  double _length = 0.0;
  double _delta = 0.0;
  std::vector<double> _spacings;
  // The stretches of the first curve covered by shared runs, in length units; they are neither
  // sorted nor merged.
  std::vector<Interval> _intervals;
  std::vector<double> _breaks;  // V: the abscissas that may become breaks
  int _kMin = -1, _kMax = -1;
  double _aMin = 0.0, _aMax = 0.0;
};
}  // namespace

HRESULT VyrQelCompatibleWeldChecker::ComputeTargetSharedCoordinates(
    VyrQelGeomWire* wireA, VyrQelGeomWire* wireB, VyrQelFEEntities* shared, double seed,
    VyrRawCollint& commonEdges, VyrQelFEEntities* target, VyrRawColldouble& points,
    VyrRawColldouble& sharedAbscissas, VyrRawColldouble& overlapCoordinates)
{
  // The outputs are emptied before the arguments are tested, so an early return never leaves
  // values from a previous call.
  points.RemoveAll();
  sharedAbscissas.RemoveAll();
  overlapCoordinates.RemoveAll();
  if (!wireA || !wireB || !shared || seed == 0.0 || !target)
    return E_INVALIDARG;
  // Placed needs the path of both sets, and the steps of TargetSeeding rely on sets that have
  // nodes.
  if (!shared->GetPath() || !target->GetPath() || shared->GetNumberOfEntities() == 0 ||
      target->GetNumberOfEntities() == 0)
    return VYR_FAIL("a weld's set has no mesh or no node");
  if (!shared->GetNodes() || !target->GetNodes())
    return S_OK;
  TargetSeeding seeding(*shared, *target, commonEdges);
  const HRESULT result = seeding.Compute(*wireA, *wireB, seed, points, sharedAbscissas, overlapCoordinates);
  // CollectShared may have filled part of the outputs before a step failed. Clearing them keeps a
  // caller that looks only at the number of points from using half a result.
  if (FAILED(result))
  {
    points.RemoveAll();
    sharedAbscissas.RemoveAll();
    overlapCoordinates.RemoveAll();
  }
  return result;
}
