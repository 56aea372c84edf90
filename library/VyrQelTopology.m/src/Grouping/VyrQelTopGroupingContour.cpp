/*
 * Splits the closed loop of edge uses of a contour into curves, places sample points along them
 * and turns these into quality figures. SetDomainContour fills the list of uses; BuildCurves
 * numbers the uses through their work integer, may rotate the list and records where each curve
 * starts. ComputeSampling depends on those starts, so it has to run after BuildCurves, and
 * ComputeQuality chains the two unless the domain contour already holds figures. The work integers
 * live on the uses themselves, so BuildCurves overwrites whatever was kept there before.
 */
#include "VyrQelTopGroupingContour.h"

#include "VyrQel1DQualityServices.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopGroupingDomain.h"
#include "VyrQelTopGroupingSampleCache.h"
#include "VyrQelTopGroupingSamples.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
constexpr std::int16_t kRemovedEdgeInContour = 20;
constexpr double kLengthTolerance = 1e-9;  // relative, for abscissas summed in another order

// The pointer array counts from 1 while the loops here count from 0, hence the shift. The cast is
// unchecked, so the array may hold nothing but edge uses and nulls.
VyrQelTopEdgeUse* UseAt(const VyrQelArrayOfPtr& uses, int i)
{
  return static_cast<VyrQelTopEdgeUse*>(uses[i + 1]);
}

// A missing use or edge counts as zero and a negative length is raised to zero, so the cumulated
// lengths built from this never decrease.
double LengthOf(const VyrQelTopEdgeUse* use)
{
  const VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  return edge ? std::max(0.0, edge->GetLengthOnTess()) : 0.0;
}

// The use must not be null here or in EndOf; callers test it first.
VyrQelTopVertex* StartOf(const VyrQelTopEdgeUse* use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  return start;
}

VyrQelTopVertex* EndOf(const VyrQelTopEdgeUse* use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  return end;
}

// A null vertex counts as not keyed, so a curve breaks there.
bool Keyed(const VyrQelTopVertex* vertex, unsigned key)
{
  return vertex && vertex->HasCurrentKey(key);
}
}  // namespace

VyrQelTopGroupingContour::VyrQelTopGroupingContour(VyrQelTopGroupingDomain* owner) : _Owner(owner) {}

VyrQelTopGroupingContour::~VyrQelTopGroupingContour() { delete[] _CurveStarts; }

// Components are appended to the uses already held, not put in their place. A null contour clears
// the pointer and leaves the list alone.
void VyrQelTopGroupingContour::SetDomainContour(VyrQelTopDomainContour* contour)
{
  _DomainContour = contour;
  if (!contour)
    return;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    _EdgeUses.Append(contour->GetComponentAt(i));
}

HRESULT VyrQelTopGroupingContour::BuildCurves(unsigned key)
{
  const int n = _EdgeUses.Size();
  // Clearing the numbers first keeps use 0 from reading an old number off the last use, which it
  // sees as its predecessor. Use 0 therefore opens curve 0 even when its start vertex is smooth;
  // the join further down repairs that.
  for (int i = 0; i < n; ++i)
    if (VyrQelTopEdgeUse* use = UseAt(_EdgeUses, i))
      use->SetWorkAsInt(-1);

  // Each use continues the curve of the previous one through a smooth vertex.
  int curves = 0;
  for (int i = 0; i < n; ++i)
  {
    VyrQelTopEdgeUse* use = UseAt(_EdgeUses, i);
    VyrQelTopEdgeUse* previous = UseAt(_EdgeUses, i == 0 ? n - 1 : i - 1);
    if (!use)
      continue;
    if (Keyed(StartOf(use), key) && previous && previous->GetWorkAsInt() != -1)
      use->SetWorkAsInt(previous->GetWorkAsInt());
    else
      use->SetWorkAsInt(curves++);
  }

  // The curve that runs through the contour's end joins the first one.
  if (curves >= 2)
  {
    int start = 0;
    bool renumbered = false;
    // Walks back from the last use for as long as the joints are smooth, giving each use the
    // number of the one after it. With five uses whose only unkeyed joint is between 1 and 2, the
    // numbers 0 0 1 1 1 become 0 0 0 0 0 and start ends at 2.
    for (int i = n - 1; i >= 0; --i)
    {
      VyrQelTopEdgeUse* use = UseAt(_EdgeUses, i);
      VyrQelTopEdgeUse* following = UseAt(_EdgeUses, (i + 1) % n);
      if (!use || !following || !Keyed(EndOf(use), key))
        break;
      use->SetWorkAsInt(following->GetWorkAsInt());
      start = i;
      renumbered = true;
    }
    if (renumbered)
    {
      // Arriving at use 0 means that each joint was found smooth, which contradicts the two or
      // more curves counted above.
      if (start == 0)
        return VYR_QEL_LOG_ERROR("invalid position", E_FAIL);
      --curves;
      // The joined curve now has uses at both ends of the list. Rotating so that it begins at
      // position 0 makes it contiguous, which the search for curve starts below relies on; with
      // start 2 the order of five uses becomes 2 3 4 0 1.
      std::vector<void*> rotated(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i)
        rotated[static_cast<std::size_t>(i)] = _EdgeUses[(start + i) % n + 1];
      for (int i = 0; i < n; ++i)
        _EdgeUses[i + 1] = rotated[static_cast<std::size_t>(i)];
    }
  }

  // Leaving here keeps the curve starts of the previous call, since they are replaced only once
  // the check has passed.
  if (VyrQelTopContour::Check(_EdgeUses) != 0)
  {
    VyrQelTraceServices::_Print->TraPrint("BuildCurves: Check new contour failed\n");
    Dump(true);
    return E_FAIL;
  }

  delete[] _CurveStarts;
  // Curve c covers the positions from _CurveStarts[c] up to, but not including, _CurveStarts[c +
  // 1]. Uses numbered 0 0 1 1 1 give the entries 0, 2, 5.
  _CurveStarts = new std::int32_t[static_cast<std::size_t>(n) + 1];
  int count = 0;
  _CurveStarts[0] = 0;
  const auto curveOf = [this](int i) {
    const VyrQelTopEdgeUse* use = UseAt(_EdgeUses, i);
    return use ? use->GetWorkAsInt() : -1;
  };
  for (int i = 1; i < n; ++i)
    if (curveOf(i) != curveOf(i - 1))
      _CurveStarts[++count] = i;
  _CurveStarts[++count] = n;
  _NumberOfCurves = n > 0 ? count : 0;
  return S_OK;
}

// The structural check comes first and its own code is passed on; kRemovedEdgeInContour is
// returned only for a contour that passes it yet still uses an edge from the list.
std::int16_t VyrQelTopGroupingContour::CheckContour(const VyrQelListOfTopologicalObject& removedEdges)
{
  if (const short checked = VyrQelTopContour::Check(_EdgeUses))
    return checked;
  for (int i = 0; i < _EdgeUses.Size(); ++i)
    if (const VyrQelTopEdgeUse* use = UseAt(_EdgeUses, i); use && removedEdges.Locate(use->GetEdge()) > 0)
      return kRemovedEdgeInContour;
  return 0;
}

// The point and normal buffers grow curve by curve, so they can be allocated even when a later
// curve fails; the caller frees them in both cases. A curve whose end data are missing is skipped
// without an error and adds no samples.
HRESULT VyrQelTopGroupingContour::ComputeSampling(double meshSize, double maxMeshSize, int& capacity,
                                                  int& nbPoints, double*& points, double*& normals,
                                                  VyrQelMapOfTopologicalObject& cornerAngles,
                                                  double angleTolerance, unsigned char flag)
{
  // Writing the tests as !(x > 0.0) also turns away NaN, which x <= 0.0 would let through.
  if (!(meshSize > 0.0) || !(maxMeshSize > 0.0) || _NumberOfCurves < 1 || !_CurveStarts || !_Owner ||
      _Owner->GetCornerAngle() < 0.0)
    return VYR_FAIL("the sizes are not positive, or the contour lacks curves or an owner's corner angle");
  const int n = _EdgeUses.Size();
  VyrQelTopGroupingSampleCache* cache = _Owner->GetSampleCache();

  // Cumulated lengths along the contour: cumulated[i] is the length before use i.
  std::vector<double> cumulated(static_cast<std::size_t>(n) + 1, 0.0);
  for (int i = 0; i < n; ++i)
    cumulated[static_cast<std::size_t>(i) + 1] = cumulated[static_cast<std::size_t>(i)] + LengthOf(UseAt(_EdgeUses, i));
  const double contourLength = cumulated[static_cast<std::size_t>(n)];

  // The use that holds a sample is the first whose cumulated length reaches its abscissa, over the
  // whole contour: the first sample of a curve lies on the vertex it starts from, at the end of the
  // use before it. The abscissas only grow, so the search goes on from where the last one stopped.
  int holder = 0;
  for (int c = 0; c < _NumberOfCurves; ++c)
  {
    const int first = _CurveStarts[c];
    const int after = _CurveStarts[c + 1];
    const double start = cumulated[static_cast<std::size_t>(first)];
    const double length = cumulated[static_cast<std::size_t>(after)] - start;

    // The corner at the curve's end, and those inside its last edge.
    VyrQelTopEdgeUse* last = after > first ? UseAt(_EdgeUses, after - 1) : nullptr;
    // The modulo makes the last curve meet use 0, as the contour is closed.
    VyrQelTopEdgeUse* next = UseAt(_EdgeUses, after % n);
    VyrQelTopVertex* end = last ? EndOf(last) : nullptr;
    if (!last || !last->GetEdge() || !end || !StartOf(last) || !next)
      continue;
    if (FAILED(cache ? cache->CornerAnglesAtInternalVertices(last, cornerAngles, -1.0, 0)
                     : VyrQelTopGrouping::GetCornerAnglesAtInternalVertices(last, cornerAngles, -1.0, 0)))
      continue;
    const double angle = cache ? cache->Oriented3DAngle(last, next, 0, angleTolerance, flag)
                               : last->GetOriented3DAngle(next, 0, angleTolerance, flag);
    // A negative angle is not recorded, so the vertex gets no entry from this curve.
    if (angle >= 0.0)
      VyrQelTopGroupingSamples::RecordAngle(cornerAngles, end, angle);

    // A curve left with a single sample gets two when it is longer than the maximum size, and a
    // contour made of one curve gets at least four.
    int samples = VyrQelMath::ComputeNumberOfNode(length, meshSize) + 1;
    if (samples == 1 && length > maxMeshSize)
      samples = 2;
    if (_NumberOfCurves == 1)
      samples = std::max(samples, 4);
    if (samples < 1)
      continue;
    VYR_TRY(VyrQelTopGroupingSamples::Reserve(samples, capacity, nbPoints, points, normals));

    for (int k = 0; k < samples; ++k)
    {
      // The curve's end is left out because the next curve samples that vertex as its own start. A
      // curve starting at 10 with length 6 and 3 samples gives 10, 12 and 14.
      const double s = start + std::min(length, std::max(0.0, k * length / samples));
      if (s > contourLength * (1.0 + kLengthTolerance))
        return VYR_FAIL("a sample falls beyond the contour's length");
      while (holder < n - 1 && cumulated[static_cast<std::size_t>(holder) + 1] < s)
        ++holder;
      VyrQelTopEdgeUse* use = UseAt(_EdgeUses, holder);
      if (!use)
        return VYR_FAIL("no edge use holds the sample");
      double abscissa = s - cumulated[static_cast<std::size_t>(holder)];
      // The abscissa is counted from the start of the edge, so a use running against its edge
      // counts from the other end. With cumulated lengths 0, 4, 10, a sample at 5 falls in use 1
      // at abscissa 1, or at 5 if that use is reversed.
      if (!use->IsPositive())
        abscissa = LengthOf(use) - abscissa;
      VYR_TRY(VyrQelTopGroupingSamples::AddSample(use, abscissa, nbPoints, points, normals, cache));
    }
  }
  return S_OK;
}

HRESULT VyrQelTopGroupingContour::ComputeQuality(unsigned key, int& nbPoints, int& nbCorners, double& termA,
                                                 double& termB, bool recompute, bool countByAngle)
{
  // The outputs stay negative on each failing path, and are filled only after all the figures have
  // been checked. A computed result is not written back to the domain contour.
  nbPoints = nbCorners = -1;
  termA = termB = -1.0;
  if (_DomainContour && !recompute)
  {
    nbPoints = _DomainContour->GetIntQuality(0);
    nbCorners = _DomainContour->GetIntQuality(1);
    termA = _DomainContour->GetDbleQuality(0);
    termB = _DomainContour->GetDbleQuality(1);
    // A reset cache is computed below rather than handed out.
    if (nbPoints != -1 || nbCorners != -1 || termA >= 0.0 || termB >= 0.0)
      return S_OK;
  }
  if (!_Owner)
    return E_FAIL;
  VYR_TRY(BuildCurves(key));

  VyrQelMapOfTopologicalObject angles(1);
  int capacity = -1;
  int count = 0;
  double* points = nullptr;
  double* normals = nullptr;
  HRESULT result = ComputeSampling(_Owner->GetMeshSize(), _Owner->GetMaxMeshSize(), capacity, count, points,
                                   normals, angles, -1.0, 0);
  double a = -1.0;
  double b = -1.0;
  if (SUCCEEDED(result))
    result = VyrQel1DQualityServices::ContourQuality(count, points, normals, _Owner->GetMeshSize(), a, b);
  // Freed before the result is tested, so that a failed sampling or quality call does not leak
  // what was already allocated.
  std::free(points);
  std::free(normals);
  VYR_TRY(result);

  const int corners = VyrQelTopGroupingSamples::CountCorners(angles, _Owner->GetCornerAngle(), countByAngle);
  if (a < 0.0 || b < 0.0 || count < 0 || corners < 0)
    return VYR_QEL_LOG_ERROR("Invalid negative quality for contour", E_FAIL);
  nbPoints = count;
  nbCorners = corners;
  termA = a;
  termB = b;
  return S_OK;
}

void VyrQelTopGroupingContour::Dump(bool framed) const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  if (framed)
    print.TraPrint(" \n******* Begin GroupingContour dump ***********\n");
  const int n = _EdgeUses.Size();
  print.TraPrint("EdgeUses of Contour: %d\n", n);
  for (int i = 0; i < n; ++i)
  {
    const VyrQelTopEdgeUse* use = UseAt(_EdgeUses, i);
    const VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge)
    {
      print.TraPrint("ATTENTION component %d NULL\n", i);
      continue;
    }
    print.TraPrint("eu[%d], AsInt=%d\n", i, static_cast<int>(use->GetWorkAsInt()));
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    use->GetCurrentVertices(start, end);
    print.TraPrint("Edge = %u(%c), Vertices = (%u, %u) length=%f, %s\n", edge->GetTag(),
                   edge->IsExternal() ? 'E' : 'N', start ? start->GetTag() : 0u, end ? end->GetTag() : 0u,
                   edge->GetLengthOnTess(), edge->IsA());
  }
  print.TraPrint("Curves of contour: %d\n", _NumberOfCurves);
  // Dump is also called from a failing BuildCurves, when there may be no curve starts yet.
  for (int c = 0; _CurveStarts && c < _NumberOfCurves; ++c)
  {
    print.TraPrint("\nComponents of curve %d: %d\n", c, _CurveStarts[c + 1] - _CurveStarts[c]);
    double length = 0.0;
    for (int i = _CurveStarts[c]; i < _CurveStarts[c + 1]; ++i)
    {
      const VyrQelTopEdgeUse* use = UseAt(_EdgeUses, i);
      print.TraPrint("  Edge = %u\n", use && use->GetEdge() ? use->GetEdge()->GetTag() : 0u);
      // LengthOf counts a negative length as zero, whereas the edge lines above print the raw
      // value, so the two can differ.
      length += LengthOf(use);
    }
    print.TraPrint("len of curve[%d] = %f\n", c, length);
  }
  if (framed)
    print.TraPrint(" ******* End   GroupingContour dump ***********\n");
}
