// The abscissas that the other seam welds of a mesh part impose on each wire of the weld being
// distributed: at their common vertices, their crossings and the stretches they run side by side.
#include "VyrQelStSeamWeld.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathBox.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStSeamWeldLocal.h"
#include "VyrQelStSeamWeldNodes.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

using namespace VyrQelStSeamWeldLocal;

namespace Nodes = VyrQelStSeamWeldNodes;

namespace
{
constexpr double kClosureRatio = 1e-10;      // of the scale: squared gap of a closed curve
constexpr double kEndRatio = 1e-5;           // of the scale: a vertex this close to a closed curve's end is at 0
constexpr double kBoxRatio = 1.5;            // of the mesh size: curves this close are examined
constexpr double kEndBandRatio = 0.5;        // of the mesh size: crossings this close to an open end are ignored
constexpr double kCrossingCosine = 0.866;
constexpr double kOverlapRatio = 3.0;        // of the mesh size: shorter contacts are crossings
constexpr double kCoincidentCurves = 0.99;   // share of two closed curves that overlaps when they coincide

bool IsClosedCurve(const VyrQelTessCurve* curve, double tolerance)
{
  const int n = curve->GetNumberOfPoints();
  if (n < 2)
    return false;
  double a[3], b[3];
  curve->GetCoordinatesAt(0, a);
  curve->GetCoordinatesAt(n - 1, b);
  const double d2 = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
  return d2 < tolerance;
}

double Project(const VyrQelTessCurve* curve, const double p[3])
{
  double closest[3], s = 0.0, d = 0.0;
  curve->ClosestPoint(p, closest, s, d);
  return s;
}

void PointAt(const VyrQelTessCurve* curve, double s, double p[3])
{
  int segment = 0;
  curve->GetCoorOnTess(s, segment, p);
}

// One wire of one weld as the computation sees it.
struct WireCurve
{
  VyrQelTessCurve* curve = nullptr;  // one reference
  VyrIQelStPartition* key = nullptr;
  VyrQelStListOfPartitions partitions;
  int wire = -1;  // the current weld's own number of the wire, for the current spec
  bool closed = false;
};

struct SpecCurves
{
  VyrBaseUnknown* spec = nullptr;
  std::vector<WireCurve> wires;
  ~SpecCurves()
  {
    for (WireCurve& w : wires)
      if (w.curve)
        w.curve->Release();
  }
};

constexpr double kParityShift = 0.001;  // of a node interval: a range end moved off its middle

struct Contact
{
  double ra[3], rb[3], d;
  double c;  // the cosine between the two curves' chords over the contact
  bool crossing;
};

// One end of a range among the nodes of its curve.
struct EndOf
{
  int interval = -1, nearest = -1;
  double gap = 0.0;
};

// The node interval of nodes that holds x, with the nearest node; -1 when none does.
int IntervalOf(const std::vector<double>& nodes, double x, double length, int& nearest)
{
  nearest = Nodes::NearestNode(nodes.data(), static_cast<int>(nodes.size()), x, length);
  for (int i = 0; i + 1 < static_cast<int>(nodes.size()); ++i)
    if (x >= (i == 0 ? 0.0 : nodes[static_cast<std::size_t>(i)]) &&
        x <= (i + 2 == static_cast<int>(nodes.size()) ? length : nodes[static_cast<std::size_t>(i) + 1]))
      return i;
  return -1;
}
}  // namespace

// The steps of ComputeImposedAbscissas, over the state they share: the curves of every weld's wires,
// then for each pair of wires of which one belongs to the current weld, the abscissas their common
// vertices, crossings and side-by-side stretches impose on it.
class VyrQelStSeamWeld::ImposedAbscissas
{
public:
  ImposedAbscissas(VyrQelStSeamWeld& weld, VyrBaseUnknown* spec, VyrQelMapPtrToPtr& abscissaMap,
                   VyrQelMapPtrToPtr& kindMap)
      : weld_(weld), spec_(spec), abscissaMap_(abscissaMap), kindMap_(kindMap)
  {
  }

  HRESULT Compute()
  {
    ClearImposedAbscissas(abscissaMap_, kindMap_);
    if (!weld_._studio)
      return E_UNEXPECTED;
    VyrQelArrayOfPtr specs;
    const HRESULT all = GetAllSpecs(spec_, specs);
    if (FAILED(all))
      return all;
    ReadSizes();
    for (VyrBaseUnknown* baseUnknown : VyrTyped<VyrBaseUnknown>(specs))
      CollectCurves(baseUnknown);
    for (std::size_t ia = 0; ia < records_.size(); ++ia)
      for (std::size_t ib = ia; ib < records_.size(); ++ib)
        ImposeBetween(*records_[ia], *records_[ib], ia == ib);
    return S_OK;
  }

private:
  // Two wires, with whether each belongs to the current weld.
  struct WirePair
  {
    SpecCurves& A;
    SpecCurves& B;
    WireCurve& a;
    WireCurve& b;
    bool currentA;
    bool currentB;
    double La = 0.0;
    double Lb = 0.0;
  };

  // Whether a weld of the mesh part is the one being distributed. The part lists the host's local
  // specifications, while the weld is handed the studio spec that extends one of them: both stand
  // for the host object.
  bool IsCurrent(VyrBaseUnknown* other) const { return HostOf(other) == HostOf(spec_); }
  static VyrBaseUnknown* HostOf(VyrBaseUnknown* spec)
  {
    VyrBaseUnknown* host = spec ? spec->GetExtendedObject() : nullptr;
    return host ? host : spec;
  }

  void ReadSizes()
  {
    const double h = weld_._studio->GetMeshSize();
    g_ = weld_._studio->GetGeometricScale();
    closure_ = kClosureRatio * g_;
    endTolerance_ = kEndRatio * g_;
    boxTolerance_ = kBoxRatio * h;
    duplicate_ = kDuplicateRatio * h;
    endBand_ = kEndBandRatio * h;
    overlap_ = kOverlapRatio * h;
  }

  // The curves of the wires of one weld.
  void CollectCurves(VyrBaseUnknown* other)
  {
    VyrQelStSeamWeld temporary;
    VyrQelStListOfPartitions partitions;
    VyrRawCollint orientations;
    int wireCount = 0;
    int* starts = nullptr;
    if (FAILED(temporary.ComputePartitions(other, partitions, orientations, wireCount, starts)))
    {
      delete[] starts;
      return;
    }
    auto record = std::make_unique<SpecCurves>();
    record->spec = other;
    for (int w = 0; w < wireCount; ++w)
    {
      WireCurve wire;
      if (!BuildWire(other, partitions, orientations, starts[w], starts[w + 1], wire))
        continue;
      record->wires.push_back(std::move(wire));
      wire.curve = nullptr;
    }
    delete[] starts;
    records_.push_back(std::move(record));
  }

  bool BuildWire(VyrBaseUnknown* other, const VyrQelStListOfPartitions& partitions,
                 const VyrRawCollint& orientations, int from, int to, WireCurve& wire)
  {
    std::vector<VyrIQelStPartition*> list;
    std::vector<int> signs;
    bool complete = true;
    for (int k = from; k < to; ++k)
    {
      complete &= partitions[k] && std::abs(orientations[k + 1]) == 1;
      list.push_back(partitions[k]);
      signs.push_back(orientations[k + 1]);
      wire.partitions.Add(partitions[k]);
    }
    if (!complete || list.empty() ||
        FAILED(VyrQelExtIStPartition1D::BuildGeometry(static_cast<int>(list.size()), list.data(), signs.data(),
                                                       wire.curve)) ||
        !wire.curve)
      return false;
    wire.key = list.front();
    wire.closed = IsClosedCurve(wire.curve, closure_);
    if (IsCurrent(other))
    {
      VyrQelArrayOfPtr objects;
      for (VyrIQelStPartition* p : list)
        objects.Append(p);
      weld_.GetNumWire(&objects, wire.wire);
    }
    return true;
  }

  void ImposeBetween(SpecCurves& A, SpecCurves& B, bool same)
  {
    if (!IsCurrent(A.spec) && !IsCurrent(B.spec))
      return;
    VyrQelStSeedData seedA, seedB;
    InitializeSeed(A.spec, seedA);
    InitializeSeed(B.spec, seedB);
    for (std::size_t wa = 0; wa < A.wires.size(); ++wa)
      for (std::size_t wb = same ? wa + 1 : 0; wb < B.wires.size(); ++wb)
      {
        WirePair pair{A, B, A.wires[wa], B.wires[wb], IsCurrent(A.spec), IsCurrent(B.spec)};
        ImposeBetweenWires(pair);
      }
  }

  void ImposeBetweenWires(WirePair& pair)
  {
    WireCurve& a = pair.a;
    WireCurve& b = pair.b;
    if (pair.currentA && pair.currentB)
    {
      if (a.wire < 0 || b.wire < 0)
        return;
      if (a.wire == b.wire && weld_._topSeamWeld.HasMultipleProjection(a.wire))
        return;
    }
    VyrQelStListOfPartitions common(a.partitions);
    common &= b.partitions;
    if (common.GetNumberOf() > 0)
    {
      VyrQelStListOfPartitions ends;
      weld_.BuildListOf0DPartitions(common, ends);
      for (int v = 0; v < ends.GetNumberOf(); ++v)
        ImposeCommonVertex(pair, ends[v]);
      return;
    }
    VyrQelStListOfPartitions endsA, endsB;
    weld_.BuildListOf0DPartitions(a.partitions, endsA);
    weld_.BuildListOf0DPartitions(b.partitions, endsB);
    endsA &= endsB;
    for (int v = 0; v < endsA.GetNumberOf(); ++v)
      ImposeCommonVertex(pair, endsA[v]);

    VyrMathBox boxA, boxB;
    a.curve->Get3DBoundingBox(boxA);
    b.curve->Get3DBoundingBox(boxB);
    if (!boxA.IsIntersecting(boxB, boxTolerance_))
      return;
    pair.La = Length(a.curve);
    pair.Lb = Length(b.curve);
    std::vector<Contact> found;
    if (!FindContacts(pair, found))
      return;
    for (Contact& k : found)
      if (k.crossing)
        ImposeCrossing(pair, k);
      else
        ImposeRange(pair, k);
  }

  void ImposeCommonVertex(const WirePair& pair, VyrIQelStPartition* vertex)
  {
    double centre[3];
    if (!vertex || FAILED(vertex->EstimateCenter(centre)))
      return;
    for (int side = 0; side < 2; ++side)
    {
      WireCurve& x = side == 0 ? pair.a : pair.b;
      if (!(side == 0 ? pair.currentA : pair.currentB))
        continue;
      double w = Project(x.curve, centre);
      if (x.closed && w > Length(x.curve) - endTolerance_)
        w = 0.0;
      weld_.AddImposedAbscissas(w, x.key, abscissaMap_, kindMap_);
    }
  }

  // The contacts of the two curves, each a crossing or a stretch side by side; false when there are
  // none to use, or when two closed curves coincide.
  bool FindContacts(const WirePair& pair, std::vector<Contact>& found) const
  {
    const WireCurve& a = pair.a;
    const WireCurve& b = pair.b;
    VyrQelTessCurveInt contacts;
    if (FAILED(contacts.Initialize(a.curve, b.curve, nullptr, TessCurveConfusion)) ||
        FAILED(a.curve->ComputeIntersections(b.curve, 0.0, pair.La, 0.0, pair.Lb, boxTolerance_, &contacts, 1)))
      return false;
    if (contacts.GetNbInt() > 0)
      contacts.ComputeConfusions(boxTolerance_);
    double coveredA = 0.0, coveredB = 0.0;
    for (int i = 1; i <= contacts.GetNbInt(); ++i)
    {
      Contact k{};
      int k1 = 0, k2 = 0;
      if (FAILED(contacts.GetInt(i, k.ra, k.rb, k.d, k1, k2)))
        continue;
      double pa0[3], pa1[3], pb0[3], pb1[3];
      PointAt(a.curve, k.ra[0], pa0);
      PointAt(a.curve, k.ra[1], pa1);
      PointAt(b.curve, k.rb[0], pb0);
      PointAt(b.curve, k.rb[1], pb1);
      double da[3], db[3];
      for (int j = 0; j < 3; ++j)
      {
        da[j] = pa1[j] - pa0[j];
        db[j] = pb1[j] - pb0[j];
      }
      const double na = std::sqrt(da[0] * da[0] + da[1] * da[1] + da[2] * da[2]);
      const double nb = std::sqrt(db[0] * db[0] + db[1] * db[1] + db[2] * db[2]);
      if (!(na > DBL_EPSILON) || !(nb > DBL_EPSILON))
        continue;
      k.c = (da[0] * db[0] + da[1] * db[1] + da[2] * db[2]) / (na * nb);
      k.crossing = std::fabs(k.c) <= kCrossingCosine || na <= overlap_ || nb <= overlap_;
      if (!k.crossing)
      {
        coveredA += k.ra[1] - k.ra[0];
        coveredB += k.rb[1] - k.rb[0];
      }
      found.push_back(k);
    }
    return !(a.closed && b.closed && coveredA > kCoincidentCurves * pair.La && coveredB > kCoincidentCurves * pair.Lb);
  }

  void ImposeCrossing(const WirePair& pair, const Contact& k)
  {
    if (k.d >= duplicate_)
      return;
    for (int side = 0; side < 2; ++side)
    {
      if (!(side == 0 ? pair.currentA : pair.currentB))
        continue;
      WireCurve& x = side == 0 ? pair.a : pair.b;
      const double L = Length(x.curve);
      double w = side == 0 ? k.ra[2] : k.rb[2];
      if (w < endBand_ || w > L - endBand_)
      {
        if (!x.closed)
          continue;
      }
      if (x.closed && (w < duplicate_ || w > L - duplicate_))
        w = 0.0;
      weld_.AddImposedAbscissas(w, x.key, abscissaMap_, kindMap_);
    }
  }

  void ImposeRange(const WirePair& pair, Contact& k)
  {
    Snap(k.ra, pair.a, k.rb, pair.b, k.c);
    Snap(k.rb, pair.b, k.ra, pair.a, k.c);
    std::vector<double> nodesA, nodesB;
    NodesOf(pair.a, pair.A.spec, nodesA);
    NodesOf(pair.b, pair.B.spec, nodesB);
    if (!nodesA.empty() && !nodesB.empty())
      MatchParity(pair, k, nodesA, nodesB);
    for (int side = 0; side < 2; ++side)
      if (side == 0 ? pair.currentA : pair.currentB)
      {
        const double* range = side == 0 ? k.ra : k.rb;
        AddRange(std::min(range[0], range[1]), std::max(range[0], range[1]), (side == 0 ? pair.a : pair.b).key);
      }
  }

  // Snap the range ends to the ends of the other curve.
  void Snap(double* range, const WireCurve& self, const double* otherRange, const WireCurve& other,
            double cosine) const
  {
    const double Ls = Length(self.curve), Lo = Length(other.curve);
    for (int e = 0; e < 2; ++e)
    {
      if (range[e] <= closure_ || range[e] >= Ls - closure_)
        continue;
      const double match = (e == 0) == (cosine > 0.0) ? otherRange[0] : otherRange[1];
      double p[3];
      if (match <= closure_)
        other.curve->GetCoordinatesAt(0, p);
      else if (match >= Lo - closure_)
        other.curve->GetCoordinatesAt(other.curve->GetNumberOfPoints() - 1, p);
      else
        continue;
      range[e] = Project(self.curve, p);
    }
  }

  // The nodes that the current weld would give a wire, as abscissas on its curve.
  void NodesOf(const WireCurve& wire, VyrBaseUnknown* owner, std::vector<double>& abscissas)
  {
    abscissas.clear();
    VyrQelArrayOfPtr objects;
    for (int k = 0; k < wire.partitions.GetNumberOf(); ++k)
      objects.Append(wire.partitions[k]);
    int number = -1;
    if (FAILED(weld_._topSeamWeld.GetNumWire(objects, 1, number)) || number < 0)
      return;
    VyrQelStSeedData seed;
    InitializeSeed(owner, seed);
    int n = 0;
    double* points = nullptr;
    if (FAILED(weld_._topSeamWeld.ComputeProjectionPoints(objects, 1, seed, 0, n, points, nullptr)) || !points)
    {
      delete[] points;
      return;
    }
    const int count = wire.closed ? n - 1 : n;
    double* projected = nullptr;
    if (count > 0 && SUCCEEDED(VyrQelTopSeamWeld::ProjectOnSupport(wire.curve, wire.closed ? 1 : 0, count, 0, g_,
                                                                   points, projected)))
      abscissas.assign(projected, projected + count);
    delete[] projected;
    delete[] points;
  }

  // Parity: both sides must cover numbers of node intervals of the same parity; when they differ by
  // one, the range end farthest from a node moves to the middle of its interval, off to the side
  // that evens them.
  static void MatchParity(const WirePair& pair, Contact& k, const std::vector<double>& nodesA,
                          const std::vector<double>& nodesB)
  {
    EndOf ends[2][2];
    double farthest = -1.0;
    int farSide = -1, farEnd = -1;
    bool all = true;
    for (int side = 0; side < 2; ++side)
    {
      const std::vector<double>& nodes = side == 0 ? nodesA : nodesB;
      const double* range = side == 0 ? k.ra : k.rb;
      const double L = side == 0 ? pair.La : pair.Lb;
      for (int e = 0; e < 2; ++e)
      {
        EndOf& end = ends[side][e];
        end.interval = IntervalOf(nodes, range[e], L, end.nearest);
        if (end.interval < 0 || end.nearest < 0)
        {
          all = false;
          continue;
        }
        end.gap = std::fabs(range[e] - nodes[static_cast<std::size_t>(end.nearest)]);
        if (end.gap > farthest)
        {
          farthest = end.gap;
          farSide = side;
          farEnd = e;
        }
      }
    }
    if (!all || farSide < 0)
      return;
    const int coverA = ends[0][1].nearest - ends[0][0].nearest;
    const int coverB = ends[1][1].nearest - ends[1][0].nearest;
    if (std::abs(coverA - coverB) != 1)
      return;
    const std::vector<double>& nodes = farSide == 0 ? nodesA : nodesB;
    const double L = farSide == 0 ? pair.La : pair.Lb;
    const int i = ends[farSide][farEnd].interval;
    const double lo = i == 0 ? 0.0 : nodes[static_cast<std::size_t>(i)];
    const double hi = i + 2 == static_cast<int>(nodes.size()) ? L : nodes[static_cast<std::size_t>(i) + 1];
    const int mine = farSide == 0 ? coverA : coverB;
    const int theirs = farSide == 0 ? coverB : coverA;
    const bool plus = (theirs < mine && farEnd == 0) || (mine < theirs && farEnd == 1);
    double* range = farSide == 0 ? k.ra : k.rb;
    range[farEnd] = 0.5 * (lo + hi) + (plus ? kParityShift : -kParityShift) * (hi - lo);
  }

  // A range [s, t] for the wire of key; a shorter range it overlaps gives way, a longer one keeps it out.
  void AddRange(double s, double t, VyrIQelStPartition* key)
  {
    void* found = nullptr;
    if (abscissaMap_.Lookup(key, found) < 0 || !found)
    {
      found = new VyrRawColldouble();
      abscissaMap_.Add(key, found);
      kindMap_.Add(key, new VyrRawCollint());
    }
    void* kindsFound = nullptr;
    kindMap_.Lookup(key, kindsFound);
    auto& values = *static_cast<VyrRawColldouble*>(found);
    auto& kinds = *static_cast<VyrRawCollint*>(kindsFound);
    for (int i = 1; i < values.Size();)
    {
      if (kinds[i] != RangeStart || kinds[i + 1] != RangeEnd)
      {
        ++i;
        continue;
      }
      const double a = values[i], b = values[i + 1];
      if (b <= s || a >= t)
      {
        i += 2;
        continue;
      }
      if (b - a >= t - s)
        return;
      values.RemovePosition(i + 1);
      values.RemovePosition(i);
      kinds.RemovePosition(i + 1);
      kinds.RemovePosition(i);
    }
    values.Append(s);
    kinds.Append(RangeStart);
    values.Append(t);
    kinds.Append(RangeEnd);
  }

  VyrQelStSeamWeld& weld_;
  VyrBaseUnknown* const spec_;
  VyrQelMapPtrToPtr& abscissaMap_;
  VyrQelMapPtrToPtr& kindMap_;

  double g_ = 0.0;  // the geometric scale
  double closure_ = 0.0;
  double endTolerance_ = 0.0;
  double boxTolerance_ = 0.0;
  double duplicate_ = 0.0;
  double endBand_ = 0.0;
  double overlap_ = 0.0;
  std::vector<std::unique_ptr<SpecCurves>> records_;  // the curves of every weld's wires
};

HRESULT VyrQelStSeamWeld::ComputeImposedAbscissas(VyrBaseUnknown* spec, VyrQelMapPtrToPtr& abscissaMap,
                                                  VyrQelMapPtrToPtr& kindMap)
{
  ImposedAbscissas imposed(*this, spec, abscissaMap, kindMap);
  return imposed.Compute();
}
