// The split lines that cannot be cut are dropped before any vertex is made: the longer of two lines
// that cross on one loop, lines whose ends no path on the support joins, and, on a face with other
// than one contour and no complete line left, the loose ends. A dropped line has both records
// deleted and both entries nulled; the arrays keep their length.
#include "VyrQelStMultiBlockComputation.h"

#include "VyrIQelStudio.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStLoopCurves.h"
#include "VyrQelStSplitPoint.h"
#include "VyrQelTessCurve.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace
{
int NbLines(const VyrQelArrayOfPtr& A, const VyrQelArrayOfPtr& B) { return std::min(A.Size(), B.Size()); }

// Indices run from 1. An index past the end of the shorter array and a nulled entry both read as
// null, so callers need one test for "no point here".
VyrQelStSplitPoint* At(const VyrQelArrayOfPtr& points, int i)
{
  return i <= points.Size() ? static_cast<VyrQelStSplitPoint*>(points[i]) : nullptr;
}

// Expects i to be within both arrays. The entries are nulled before the records go, so neither
// array is left holding a dangling pointer.
void DeleteLine(VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B, int i)
{
  auto* a = static_cast<VyrQelStSplitPoint*>(A[i]);
  auto* b = static_cast<VyrQelStSplitPoint*>(B[i]);
  A[i] = nullptr;
  B[i] = nullptr;
  delete a;
  // One record may stand at both ends; it must be deleted once only.
  if (b != a)
    delete b;
}

HRESULT CheckFace(VyrIQelStPartition* face, bool needsSupport)
{
  if (!face || face->GetDimension() != 2)
    return E_INVALIDARG;
  if (!needsSupport)
    return S_OK;
  VyrIQelStudio* studio = face->GetStudio();
  if (!studio || !studio->GetGeomSupport())
    return VYR_FAIL("the face has no studio or no support");
  return S_OK;
}

// A line with both ends on one loop: the stretch of the loop it spans, from the loop's start, and
// its straight length.
struct Span
{
  int loopIndex = -1;
  double low = 0.0;
  double high = 0.0;
  double length = 0.0;
};

// Returns nothing when the ends lie on different loops or a length cannot be measured.
// RemoveCrossingSplitLines then has no stretch to compare and leaves that line alone.
std::optional<Span> SpanOf(VyrIQelStPartition* face, const VyrQelStSplitPoint* a, const VyrQelStSplitPoint* b)
{
  Span span;
  double along[2] = {};
  const VyrQelStSplitPoint* ends[2] = {a, b};
  for (int k = 0; k < 2; ++k)
  {
    VyrQelStListOfPartitions loop(10);
    VyrRawCollint orientations;
    int position = -1;
    int loopIndex = -1;
    if (FAILED(VyrQelStMultiBlockComputation::GetLoopOfCurve(ends[k]->Partition, face, position, loopIndex, &loop,
                                                             &orientations)))
      return std::nullopt;
    // The first pass has no loop index to compare with yet; it stores the one that the second must
    // match.
    if (k == 1 && loopIndex != span.loopIndex)
      return std::nullopt;
    span.loopIndex = loopIndex;
    if (FAILED(VyrQelStMultiBlockComputation::ComputeLengthFromChainEnd(loop, orientations, position,
                                                                        ends[k]->Abscissa, 1, along[k])))
      return std::nullopt;
  }
  span.low = std::min(along[0], along[1]);
  span.high = std::max(along[0], along[1]);
  span.length = VyrMathPoint(a->Point).DistanceTo(VyrMathPoint(b->Point));
  return span;
}

// Both bounds count as inside.
bool Inside(double value, const Span& span) { return value >= span.low && value <= span.high; }
}  // namespace

// Compares each pair of complete lines by the stretches they span. Lines on different loops are
// never compared here.
HRESULT VyrQelStMultiBlockComputation::RemoveCrossingSplitLines(VyrIQelStPartition* face, VyrQelArrayOfPtr& A,
                                                                VyrQelArrayOfPtr& B)
{
  VYR_TRY(CheckFace(face, true));
  const int n = NbLines(A, B);
  for (int i = 1; i < n; ++i)
  {
    if (!At(A, i) || !At(B, i))
      continue;
    const std::optional<Span> first = SpanOf(face, At(A, i), At(B, i));
    if (!first)
      continue;
    for (int j = i + 1; j <= n; ++j)
    {
      if (!At(A, j) || !At(B, j))
        continue;
      const std::optional<Span> second = SpanOf(face, At(A, j), At(B, j));
      if (!second || second->loopIndex != first->loopIndex)
        continue;
      // Two lines cross when exactly one end of the second lies in the first's stretch. With a
      // first stretch of 2 to 8, 5 to 12 crosses it, while 3 to 6 (nested) and 9 to 12 (apart) do
      // not.
      if (Inside(second->low, *first) == Inside(second->high, *first))
        continue;
      // On equal lengths the earlier line goes.
      if (second->length > first->length)
        DeleteLine(A, B, j);
      else
      {
        DeleteLine(A, B, i);
        // Line i no longer exists, so it must not cause any later line to be dropped.
        break;
      }
    }
  }
  return S_OK;
}

// Places both ends on the support, then asks for a path between them.
HRESULT VyrQelStMultiBlockComputation::RemoveUnreachableSplitLines(VyrIQelStPartition* face, VyrQelArrayOfPtr& A,
                                                                   VyrQelArrayOfPtr& B)
{
  VYR_TRY(CheckFace(face, true));
  VyrQelTessSupport* support = face->GetStudio()->GetGeomSupport();
  const int n = NbLines(A, B);
  for (int i = 1; i <= n; ++i)
  {
    if (!At(A, i) || !At(B, i))
      continue;
    VyrQel2DPointOnSupport start(support, At(A, i)->Point);
    VyrQel2DPointOnSupport end(support, At(B, i)->Point);
    start.LocateOnSupport(nullptr, 0);
    end.LocateOnSupport(nullptr, 0);
    VyrQelTessCurve* path = start.ComputePath(&end, nullptr);
    // The path serves only as proof that one exists, so it is released at once.
    if (path)
      path->Release();
    else
      DeleteLine(A, B, i);
  }
  return S_OK;
}

HRESULT VyrQelStMultiBlockComputation::RemoveUnpairedSplitPoints(VyrIQelStPartition* face, VyrQelArrayOfPtr& A,
                                                                 VyrQelArrayOfPtr& B)
{
  VYR_TRY(CheckFace(face, false));
  VyrQelStListOfPartitions contours(10);
  int* starts = nullptr;
  const int nbContours = face->GetContours(contours, starts, 0);
  // Only the number of contours matters here; the array of starts is still the caller's to free.
  delete[] starts;
  if (nbContours == 1)
    return S_OK;
  const int n = std::max(A.Size(), B.Size());
  // A single complete line is enough to keep all the loose ends.
  for (int i = 1; i <= n; ++i)
    if (At(A, i) && At(B, i))
      return S_OK;
  VyrQelArrayOfPtr* sides[2] = {&A, &B};
  for (int i = 1; i <= n; ++i)
    for (int side = 0; side < 2; ++side)
    {
      VyrQelStSplitPoint* point = At(*sides[side], i);
      // Skips empty slots and any point whose partner is present, so only a record standing alone
      // is deleted.
      if (!point || At(*sides[1 - side], i))
        continue;
      (*sides[side])[i] = nullptr;
      delete point;
    }
  return S_OK;
}
