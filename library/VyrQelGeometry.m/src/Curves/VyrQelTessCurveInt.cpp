// Contact records between two curves and their clean-ups into intersections or contact zones.
#include "VyrQelTessCurveInt.h"

#include "VyrMathVector.h"
#include "VyrQelSort.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <vector>

namespace
{
constexpr double kEpsilon = 2.220446049250313e-16;
// Distance from either end of a curve within which Compute treats a contact as lying at that end.
constexpr double kNearEnd = 1.0000000000000002e-6;

// Working copy of one contact. Each triple holds the start, the end and the closest position as
// abscissas on one curve, and distance is the gap recorded for the contact. Copies are needed
// because both clean-ups rewrite the table in place.
struct Record
{
  double a1[3];
  double a2[3];
  double distance;
  int kind1;
  int kind2;
};

VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}
}  // namespace

VyrQelTessCurveInt::~VyrQelTessCurveInt()
{
  Remove();
}

HRESULT VyrQelTessCurveInt::Initialize(VyrQelTessCurve* curve1, VyrQelTessCurve* curve2, void* support,
                                       TessCurveIntersectionType type)
{
  if (!curve1 || !curve2)
    return E_INVALIDARG;
  _curve1 = curve1;
  _curve2 = curve2;
  // The references taken here are given back by Remove, which the destructor also calls.
  _curve1->AddRef();
  _curve2->AddRef();
  _support = support;
  _type = type;
  return S_OK;
}

// The curves are handed out without an extra reference, so a caller that keeps them longer than
// this object must add its own.
void VyrQelTessCurveInt::GetData(VyrQelTessCurve*& curve1, VyrQelTessCurve*& curve2, void*& support,
                                 TessCurveIntersectionType& type) const
{
  curve1 = _curve1;
  curve2 = _curve2;
  support = _support;
  type = _type;
}

// Grows the table by five contacts. All new arrays are obtained before the old ones are touched,
// so a failure leaves the table as it was. The call to Reset also clears _count, and the caller
// has to restore it.
HRESULT VyrQelTessCurveInt::Extend()
{
  const int capacity = _capacity + 5;
  auto* a1 = new (std::nothrow) double[static_cast<std::size_t>(3 * capacity)];
  auto* a2 = new (std::nothrow) double[static_cast<std::size_t>(3 * capacity)];
  auto* distances = new (std::nothrow) double[static_cast<std::size_t>(capacity)];
  auto* kinds1 = new (std::nothrow) int[static_cast<std::size_t>(capacity)];
  auto* kinds2 = new (std::nothrow) int[static_cast<std::size_t>(capacity)];
  if (!a1 || !a2 || !distances || !kinds1 || !kinds2)
  {
    delete[] a1;
    delete[] a2;
    delete[] distances;
    delete[] kinds1;
    delete[] kinds2;
    return E_OUTOFMEMORY;
  }
  std::copy(_abscissas1, _abscissas1 + 3 * _count, a1);
  std::copy(_abscissas2, _abscissas2 + 3 * _count, a2);
  std::copy(_distances, _distances + _count, distances);
  std::copy(_kinds1, _kinds1 + _count, kinds1);
  std::copy(_kinds2, _kinds2 + _count, kinds2);
  Reset();
  _abscissas1 = a1;
  _abscissas2 = a2;
  _distances = distances;
  _kinds1 = kinds1;
  _kinds2 = kinds2;
  _capacity = capacity;
  return S_OK;
}

// Adds one contact at the end of the table, growing it when full. Negative abscissas or distances
// are refused, while abscissas beyond the end of a curve are brought back to its length: 10.2 on a
// curve of length 10 is stored as 10.
HRESULT VyrQelTessCurveInt::Append(double start1, double end1, double min1, double start2, double end2, double min2,
                                   double distance, int kind1, int kind2)
{
  if (!_curve1 || !_curve2)
    return E_UNEXPECTED;
  if (start1 < 0.0 || end1 < 0.0 || min1 < 0.0 || start2 < 0.0 || end2 < 0.0 || min2 < 0.0 || distance < 0.0)
    return E_INVALIDARG;
  const int keep = _count;
  if (_count == _capacity)
  {
    // Extend leaves _count at 0, so the number of contacts is saved here and put back afterwards;
    // otherwise the new contact would overwrite the first one.
    const int count = _count;
    if (FAILED(Extend()))
      return VYR_FAIL("the table of intersections could not grow");
    _count = count;
  }
  (void)keep;
  const double l1 = _curve1->GetLength(-1);
  const double l2 = _curve2->GetLength(-1);
  const double a1[3] = {std::min(start1, l1), std::min(end1, l1), std::min(min1, l1)};
  const double a2[3] = {std::min(start2, l2), std::min(end2, l2), std::min(min2, l2)};
  std::copy(a1, a1 + 3, _abscissas1 + 3 * _count);
  std::copy(a2, a2 + 3, _abscissas2 + 3 * _count);
  _distances[_count] = distance;
  _kinds1[_count] = kind1;
  _kinds2[_count] = kind2;
  ++_count;
  return S_OK;
}

// Contacts are numbered from 1. Contact 2 therefore reads elements 3 to 5 of each abscissa table:
// start, end, closest position.
HRESULT VyrQelTessCurveInt::GetInt(int i, double* abscissas1, double* abscissas2, double& distance, int& kind1,
                                   int& kind2) const
{
  if (i < 1 || i > _count || !abscissas1 || !abscissas2)
    return E_INVALIDARG;
  if (!_abscissas1)
    return E_UNEXPECTED;
  std::copy(_abscissas1 + 3 * (i - 1), _abscissas1 + 3 * i, abscissas1);
  std::copy(_abscissas2 + 3 * (i - 1), _abscissas2 + 3 * i, abscissas2);
  distance = _distances[i - 1];
  kind1 = _kinds1[i - 1];
  kind2 = _kinds2[i - 1];
  return S_OK;
}

HRESULT VyrQelTessCurveInt::SetInt(int i, double* abscissas1, double* abscissas2, double& distance, int& kind1,
                                   int& kind2)
{
  if (i < 1 || i > _count || !abscissas1 || !abscissas2)
    return E_INVALIDARG;
  if (!_abscissas1)
    return E_UNEXPECTED;
  std::copy(abscissas1, abscissas1 + 3, _abscissas1 + 3 * (i - 1));
  std::copy(abscissas2, abscissas2 + 3, _abscissas2 + 3 * (i - 1));
  distance = _distances[i - 1];
  kind1 = _kinds1[i - 1];
  kind2 = _kinds2[i - 1];
  return S_OK;
}

// The index is not checked: it must lie between 1 and the number of contacts.
double VyrQelTessCurveInt::GetMinDist(int i) const
{
  return _distances[i - 1];
}

// Tells whether contact i runs along a nearly straight piece of both curves, by comparing arc
// length with chord. An arc of 10 with a chord of 9.96 loses 0.4% and passes; a chord of 9.9 loses
// 1% and fails.
bool VyrQelTessCurveInt::IsStraight(int i) const
{
  if (!_curve1 || !_curve2 || !_abscissas1 || !_abscissas2)
    return false;
  for (const auto& [curve, abscissas] : {std::pair{_curve1, _abscissas1}, std::pair{_curve2, _abscissas2}})
  {
    const double start = abscissas[3 * (i - 1)];
    const double end = abscissas[3 * (i - 1) + 1];
    const double arc = end - start;
    // A contact reduced to a point has no direction, and its arc would be a zero divisor below.
    if (arc <= kEpsilon)
      return false;
    int segment = 0;
    double a[3];
    double b[3];
    curve->GetCoorOnTess(start, segment, a);
    // The segment found for the start is reused as the hint, which works because the end lies
    // further along the curve.
    curve->GetCoorOnTess(end, segment, b);
    const double chord = (VyrMathVector(b) - VyrMathVector(a)).Norm();
    if ((arc - chord) / arc >= 0.005)
      return false;
  }
  return true;
}

// Empties the table but keeps the curves, the support and the type, so Extend can use it while
// replacing the arrays.
void VyrQelTessCurveInt::Reset()
{
  delete[] _abscissas1;
  delete[] _abscissas2;
  delete[] _distances;
  delete[] _kinds1;
  delete[] _kinds2;
  _abscissas1 = _abscissas2 = _distances = nullptr;
  _kinds1 = _kinds2 = nullptr;
  _count = 0;
  _capacity = 0;
}

// Clearing the pointers after the release makes a second call harmless, as happens when the
// destructor follows an explicit Remove.
HRESULT VyrQelTessCurveInt::Remove()
{
  if (_curve1)
    _curve1->Release();
  if (_curve2)
    _curve2->Release();
  _curve1 = _curve2 = nullptr;
  Reset();
  _support = nullptr;
  return S_OK;
}

// Reduces the raw contacts to distinct intersections: sort along curve 1, merge duplicates, keep
// the convincing records, then possibly add one fallback. With fewer than two contacts the table
// stays as it is. Otherwise at least one contact remains, since the best rejected record is used
// when none is accepted.
HRESULT VyrQelTessCurveInt::Compute(double tolerance)
{
  if (!_curve1 || !_curve2 || !_support)
    return E_FAIL;
  if (_count < 2)
    return S_OK;
  const double l1 = _curve1->GetLength(-1);
  const double l2 = _curve2->GetLength(-1);
  std::vector<Record> records(static_cast<std::size_t>(_count));
  std::vector<double> keys(static_cast<std::size_t>(_count));
  for (int i = 0; i < _count; ++i)
  {
    Record& r = records[static_cast<std::size_t>(i)];
    std::copy(_abscissas1 + 3 * i, _abscissas1 + 3 * i + 3, r.a1);
    std::copy(_abscissas2 + 3 * i, _abscissas2 + 3 * i + 3, r.a2);
    r.distance = _distances[i];
    r.kind1 = _kinds1[i];
    r.kind2 = _kinds2[i];
    keys[static_cast<std::size_t>(i)] = r.a1[2];
  }
  std::vector<int> order(static_cast<std::size_t>(_count));
  VYR_TRY(VyrQelSort::SortTab(_count, keys.data(), order.data(), 0));

  // Duplicates of one intersection keep their best record.
  std::vector<Record> kept;
  // Each record is compared only with the last one kept, which is enough because the sort has
  // placed close positions on curve 1 next to each other.
  for (int index : order)
  {
    const Record& c = records[static_cast<std::size_t>(index)];
    const bool nearEnd = c.a1[2] < kNearEnd || l1 - c.a1[2] < kNearEnd || c.a2[2] < kNearEnd || l2 - c.a2[2] < kNearEnd;
    if (!kept.empty() && std::fabs(kept.back().a1[2] - c.a1[2]) < tolerance)
    {
      Record& k = kept.back();
      // Two records within tolerance still count as separate intersections if both have kind2 of 2
      // or more, the current one is almost in contact and away from the curve ends, and they are
      // at least a tenth of the tolerance apart. With tolerance 0.01, positions 1.000 and 1.005
      // can then both stay.
      const bool same = nearEnd || c.distance > 1e-5 || c.kind2 < 2 || k.kind2 < 2 ||
                        std::fabs(k.a1[2] - c.a1[2]) < 0.1 * tolerance;
      if (same)
      {
        // The smaller distance wins, and when distances are equal the higher kind2 does. The
        // replacement also moves the position that the next record is compared with.
        const bool replace = std::fabs(c.distance - k.distance) < kEpsilon ? c.kind2 > k.kind2 : c.distance < k.distance;
        if (replace)
          k = c;
        continue;
      }
    }
    kept.push_back(c);
  }
  // The table is refilled from the start through Append. It never needs to grow here, because no
  // more records go back than were copied out.
  _count = 0;

  std::vector<Record> accepted;
  // These point into kept, which must not change size from here on.
  const Record* interiorBest = nullptr;
  const Record* overallBest = nullptr;
  for (const Record& r : kept)
  {
    // A positive kind2 or a distance of practically zero is enough. A kind2 of 0 with a real gap
    // is accepted only below 1e-4 and further than the tolerance from all four curve ends.
    const bool accept = r.kind2 > 0 || r.distance < kEpsilon ||
                        (r.kind2 == 0 && r.a1[2] > tolerance && l1 - r.a1[2] > tolerance && r.a2[2] > tolerance &&
                         l2 - r.a2[2] > tolerance && r.distance < 1e-4);
    if (accept)
    {
      VYR_TRY(Append(r.a1[0], r.a1[1], r.a1[2], r.a2[0], r.a2[1], r.a2[2], r.distance, 0, r.kind2));
      accepted.push_back(r);
      if (r.a1[2] > 1e-6 && r.a1[2] < l1 - 1e-6 && r.distance > 0.1)
        if (VyrTrace* print = Print())
          print->TraPrint("VyrQelTessCurveInt::Compute: Append intersection: abscCurve1 = %g, distMin = %g, length = "
                          "%g  \n",
                          std::min(r.a1[2], l1 - r.a1[2]), r.distance, l1);
      continue;
    }
    // Only the extent on curve 1 decides whether a rejected record is interior: it must touch
    // neither end of that curve.
    if (r.a1[0] > kEpsilon && r.a1[1] < l1 - kEpsilon && (!interiorBest || r.distance < interiorBest->distance))
      interiorBest = &r;
    if (!overallBest || r.distance < overallBest->distance)
      overallBest = &r;
  }
  const Record* fallback = nullptr;
  if (accepted.empty())
    fallback = interiorBest ? interiorBest : overallBest;
  else if (interiorBest && interiorBest->distance < 0.00025)
  {
    // Even with accepted intersections, a very close interior record is added if it is far from
    // each of them on both curves. With tolerance 0.001 that means at least 1 unit of abscissa.
    bool apart = true;
    for (const Record& r : accepted)
      apart = apart && std::fabs(interiorBest->a1[2] - r.a1[2]) >= 1000.0 * tolerance &&
              std::fabs(interiorBest->a2[2] - r.a2[2]) >= 1000.0 * tolerance;
    if (apart)
    {
      fallback = interiorBest;
      if (VyrTrace* print = Print())
        print->TraPrint("VyrQelTessCurveInt::Compute default intersection: distMin = %g, type = %d, abscMinCurve1 = "
                        "%g, abscMinCurve2 = %g, l1 = %g, l2 = %g, abscDebCurve1 = %g, abscFinCurve1 = %g, "
                        "abscDebCurve2 = %g, abscFinCurve2 = %g\n",
                        fallback->distance, fallback->kind2, fallback->a1[2], fallback->a2[2], l1, l2,
                        fallback->a1[0], fallback->a1[1], fallback->a2[0], fallback->a2[1]);
    }
  }
  // The fallback goes last, so the table is not necessarily ordered along curve 1 afterwards.
  if (fallback)
    VYR_TRY(Append(fallback->a1[0], fallback->a1[1], fallback->a1[2], fallback->a2[0], fallback->a2[1],
                   fallback->a2[2], fallback->distance, 0, fallback->kind2));
  return S_OK;
}

// Merges contact zones that overlap, within tolerance, on both curves, so that each connected set
// of zones becomes one record. Tables of any type other than TessCurveConfusion are left alone.
HRESULT VyrQelTessCurveInt::ComputeConfusions(double tolerance)
{
  if (!_curve1 || !_curve2)
    return E_UNEXPECTED;
  if (_count == 0 || _type != TessCurveConfusion)
    return S_OK;
  const int n = _count;
  std::vector<Record> records(static_cast<std::size_t>(n));
  std::vector<double> keys(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
  {
    Record& r = records[static_cast<std::size_t>(i)];
    std::copy(_abscissas1 + 3 * i, _abscissas1 + 3 * i + 3, r.a1);
    std::copy(_abscissas2 + 3 * i, _abscissas2 + 3 * i + 3, r.a2);
    r.distance = _distances[i];
    r.kind1 = _kinds1[i];
    r.kind2 = _kinds2[i];
    keys[static_cast<std::size_t>(i)] = r.a1[0];
  }
  std::vector<int> order(static_cast<std::size_t>(n));
  VyrQelSort::SortTab(n, keys.data(), order.data(), 0);
  _count = 0;
  // A single zone has nothing to merge with and is written back with its kinds, whereas merged
  // records get 0 for both.
  if (n == 1)
  {
    const Record& r = records[0];
    return Append(r.a1[0], r.a1[1], r.a1[2], r.a2[0], r.a2[1], r.a2[2], r.distance, r.kind1, r.kind2);
  }
  // Each zone starts as its own group, labelled with its index in records.
  std::vector<int> group(static_cast<std::size_t>(n));
  std::iota(group.begin(), group.end(), 0);
  for (int a = 0; a + 1 < n; ++a)
  {
    const int i = order[static_cast<std::size_t>(a)];
    const Record& ri = records[static_cast<std::size_t>(i)];
    for (int b = a + 1; b < n; ++b)
    {
      const int j = order[static_cast<std::size_t>(b)];
      if (group[static_cast<std::size_t>(i)] == group[static_cast<std::size_t>(j)])
        continue;
      const Record& rj = records[static_cast<std::size_t>(j)];
      // Zones are visited by increasing start on curve 1, so once one begins past the end of zone
      // i, the later ones do too.
      if (rj.a1[0] > ri.a1[1] + tolerance)
        break;
      const bool overlap1 = rj.a1[1] + tolerance >= ri.a1[0] && ri.a1[1] + tolerance >= rj.a1[0];
      // Overlap on curve 2 is also required: two zones covering the same stretch of curve 1 but
      // distant parts of curve 2 stay separate.
      const bool overlap2 = rj.a2[1] + tolerance >= ri.a2[0] && ri.a2[1] + tolerance >= rj.a2[0];
      if (overlap1 && overlap2)
      {
        const int from = group[static_cast<std::size_t>(j)];
        const int to = group[static_cast<std::size_t>(i)];
        // Relabelling the whole group makes the merge transitive. If zone A meets B and B meets C,
        // all three end up together even when A and C do not touch.
        for (int& g : group)
          if (g == from)
            g = to;
      }
    }
  }
  // One record per group, in the order of each group's first record.
  std::vector<char> done(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i)
  {
    const int g = group[static_cast<std::size_t>(i)];
    if (done[static_cast<std::size_t>(g)])
      continue;
    done[static_cast<std::size_t>(g)] = 1;
    Record merged = records[static_cast<std::size_t>(i)];
    // Earlier records cannot belong to this group, because the first member met has already marked
    // it as done.
    for (int j = i + 1; j < n; ++j)
    {
      if (group[static_cast<std::size_t>(j)] != g)
        continue;
      const Record& r = records[static_cast<std::size_t>(j)];
      merged.a1[0] = std::min(merged.a1[0], r.a1[0]);
      merged.a1[1] = std::max(merged.a1[1], r.a1[1]);
      merged.a2[0] = std::min(merged.a2[0], r.a2[0]);
      merged.a2[1] = std::max(merged.a2[1], r.a2[1]);
      // The extent widens with every member, but distance and both closest positions are taken
      // from one record so that they describe the same contact. Zones 0 to 2 and 1.9 to 4 on curve
      // 1 become 0 to 4, with the closest position of the tighter one.
      if (r.distance < merged.distance)
      {
        merged.distance = r.distance;
        merged.a1[2] = r.a1[2];
        merged.a2[2] = r.a2[2];
      }
    }
    VYR_TRY(Append(merged.a1[0], merged.a1[1], merged.a1[2], merged.a2[0], merged.a2[1], merged.a2[2],
                   merged.distance, 0, 0));
  }
  return S_OK;
}
