// Candidate split points read from the shapes of the boundary curves: a vertex at the sharpest bend
// of a part that turns inward, the most concave point of a part that bulges into the face, and the
// points where the boundary leaves the border of a neighbouring bead. Each operation walks
// CurveShapes in the map's own order and appends new records to the caller's array.
#include "VyrIQelStSpec.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMultiBlockComputation.h"
#include "VyrQelStSplitLineParts.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using Curves = VyrQelStLoopCurves;
using Parts = VyrQelStSplitLineParts;

constexpr double kTurnLimit = 30.0;       // degrees off straight: the boundary turns noticeably
constexpr double kMiddleSlack = 2.0;      // degrees: the middle of a concave part wins this near the best
constexpr double kBorderLengthGap = 2.0;  // model units between the lengths of two bead borders
constexpr double kNoAngle = 360.0;        // start of the search for the smallest angle

const char* const kBeadSpecTypes[] = {"VyrQelStudioBeadSpec",        "VyrQelStudioBeadSpecObj",
                                      "VyrQelStudioBeadSpec_Memory", "VyrQelStudioHalfBeadSpec",
                                      "VyrQelStudioHalfBeadSpecObj", "VyrQelStudioHalfBeadSpec_Memory"};

HRESULT CheckArguments(VyrIQelStPartition* face, VyrQelTessSupport* support)
{
  if (!face || face->GetDimension() != 2 || !support)
    return E_INVALIDARG;
  return S_OK;
}

// A shape entry that the three searches look at: a curved shape on an edge with a curve.
struct Entry
{
  VyrIQelStPartition* edge = nullptr;
  const VyrQelTessCurve* curve = nullptr;
  Parts::Shape shape;
};

bool ReadEntry(void* key, void* value, Entry& entry)
{
  auto* edge = static_cast<VyrIQelStPartition*>(key);
  if (!edge || !value || edge->GetDimension() != 1)
    return false;
  entry.edge = edge;
  entry.curve = Curves::Curve(edge);
  if (!entry.curve || !Parts::Read(static_cast<const VyrQelTessCurveShape*>(value), entry.shape))
    return false;
  return entry.shape.curvature != 0;
}

bool IsClosedPair(const Entry& entry) { return entry.curve->IsClose() && entry.shape.NbBreakpoints() == 2; }

// Calls visit(entry, k) for every curved segment k of every open curve shape of the map.
template <typename Visit>
void ForEachCurvedSegment(VyrQelMapPtrToPtr& shapes, Visit visit)
{
  for (const auto& item : shapes)
  {
    Entry entry;
    if (!ReadEntry(item.key, item.value, entry) || IsClosedPair(entry))
      continue;
    for (int k = 1; k < entry.shape.NbBreakpoints(); ++k)
      if (entry.shape.kinds[k] != 0)
        visit(entry, k);
  }
}

// The abscissas of the inner polyline points of a segment, measured along their chords from the
// segment's start.
std::vector<double> InnerSamples(const VyrQelTessCurve* curve, double from, double to, double scale)
{
  std::vector<double> samples;
  double* xyz = nullptr;
  const int n = curve->GetCoordinates(from, to, xyz, scale, -1);
  const std::unique_ptr<double[]> held(xyz);
  if (n < 3 || !xyz)
    return samples;
  double s = from;
  for (int j = 1; j + 1 < n; ++j)
  {
    s += VyrMathPoint(xyz + 3 * (j - 1)).DistanceTo(VyrMathPoint(xyz + 3 * j));
    samples.push_back(s);
  }
  return samples;
}

bool FarFromEnds(const Parts::Shape& shape, double s, double minimum)
{
  return std::abs(s - shape.First()) >= minimum && std::abs(s - shape.Last()) >= minimum;
}

VyrQelStSplitPoint* At(const VyrQelArrayOfPtr& points, int i)
{
  return static_cast<VyrQelStSplitPoint*>(points[i]);
}

// Both searches count a record at exactly the reach as near, as the end rule does with its own reach.
bool AnyAbscissaNear(const VyrQelArrayOfPtr& R, double s, double reach)
{
  for (int i = 1; i <= R.Size(); ++i)
    if (const VyrQelStSplitPoint* record = At(R, i); record && std::abs(record->Abscissa - s) <= reach)
      return true;
  return false;
}

bool AnyPointNear(const VyrQelArrayOfPtr& R, const VyrMathPoint& point, double reach)
{
  for (int i = 1; i <= R.Size(); ++i)
    if (const VyrQelStSplitPoint* record = At(R, i);
        record && point.DistanceTo(VyrMathPoint(record->Point)) <= reach)
      return true;
  return false;
}

// The best sample of a segment so far.
struct Winner
{
  bool found = false;
  double abscissa = 0.0;
  double angle = 0.0;
  VyrQelStNode* node = nullptr;
};

// Appends a record on the edge with its loop position and index.
void Append(VyrQelArrayOfPtr& R, VyrIQelStPartition* edge, VyrIQelStPartition* face, double abscissa,
            VyrQelStNode* node, int type)
{
  VyrQelStSplitPoint* record = Parts::NewRecord(edge, abscissa, node, type);
  VyrQelStMultiBlockComputation::GetLoopOfCurve(edge, face, record->LoopPosition, record->LoopIndex, nullptr,
                                                nullptr);
  // A failed lookup leaves the loop fields as a zero-filled record has them.
  if (record->LoopPosition < 0 || record->LoopIndex < 0)
    record->LoopPosition = record->LoopIndex = 0;
  R.Append(record);
}

// Whether a neighbouring face of the exported edge is meshed as a bead or half-bead.
bool BordersABead(VyrIQelStPartition* edge)
{
  auto* exported = static_cast<VyrIQelStPartition*>(edge->GetExported());
  if (!exported || exported->GetDimension() != 1 || exported->GetNumberOfSons() < 2)
    return false;
  unsigned int count = 0;
  VyrIQelStPartition** sons = exported->GetSons(count);
  if (!sons || count != 2)
    return false;
  for (unsigned int k = 0; k < count; ++k)
  {
    VyrIQelStPartition* son = sons[k];
    if (!son || son->GetDimension() != 2)
      continue;
    VyrIQelStSpec* spec = son->GetActiveSpec();
    if (!spec || spec->IsVolatile() != 0)
      continue;
    VyrBaseUnknown* implementation = spec->GetImpl();
    if (!implementation)
      continue;
    for (const char* lateType : kBeadSpecTypes)
      if (implementation->IsAKindOf(lateType))
        return true;
  }
  return false;
}
}  // namespace

HRESULT VyrQelStMultiBlockComputation::ComputeCornerSplitPoints(VyrIQelStPartition* face,
                                                                VyrQelTessSupport* support,
                                                                VyrQelArrayOfPtr& R)
{
  VYR_TRY(CheckArguments(face, support));
  const double h = MeshSize;
  const double scale = Curves::Scale(support);
  ForEachCurvedSegment(CurveShapes, [&](const Entry& entry, int k) {
    const Parts::Shape& shape = entry.shape;
    VyrQelStListOfPartitions loop(10);
    VyrRawCollint orientations;
    int position = -1;
    int loopIndex = -1;
    if (FAILED(GetLoopOfCurve(entry.edge, face, position, loopIndex, &loop, &orientations)))
      return;
    double loopAngle = -1.0;
    if (FAILED(ComputeLoopAngle(loop, orientations, support, position, (shape.t[k] + shape.t[k + 1]) / 2.0, h,
                                loopAngle)))
      return;
    if (!(Curves::kStraight - loopAngle > kTurnLimit))
      return;

    Winner winner;
    winner.angle = kNoAngle;
    for (double s : InnerSamples(entry.curve, shape.t[k], shape.t[k + 1], scale))
    {
      double angle = -1.0;
      VyrQelStNode* node = nullptr;
      if (FAILED(ComputeCurveAngle(entry.edge, shape.orientation, support, s, h, angle, node)))
        continue;
      if (!FarFromEnds(shape, s, MinMeshSize) || AnyAbscissaNear(R, s, h / 2.0))
        continue;
      if (angle < MinAngleQD4Value || angle > MaxAngleQD4Value || !(angle < winner.angle))
        continue;
      winner = Winner{true, s, angle, node};
    }
    if (!winner.found)
      return;
    if (!winner.node)
      AdjustSplitAbscissa(entry.edge, winner.abscissa, face, support, nullptr, nullptr, 0);
    Append(R, entry.edge, face, winner.abscissa, winner.node, VyrQelStSplitPoint::CornerBend);
  });
  return S_OK;
}

HRESULT VyrQelStMultiBlockComputation::ComputeConcaveSplitPoints(VyrIQelStPartition* face,
                                                                 VyrQelTessSupport* support,
                                                                 VyrQelArrayOfPtr& R)
{
  VYR_TRY(CheckArguments(face, support));
  const double h = MeshSize;
  const double scale = Curves::Scale(support);
  ForEachCurvedSegment(CurveShapes, [&](const Entry& entry, int k) {
    const Parts::Shape& shape = entry.shape;
    const double middle = (shape.t[k] + shape.t[k + 1]) / 2.0;
    const VyrMathPoint Pa = Curves::PointAt(entry.curve, shape.t[k]);
    const VyrMathPoint Pm = Curves::PointAt(entry.curve, middle);
    const VyrMathPoint Pb = Curves::PointAt(entry.curve, shape.t[k + 1]);
    const double bulge =
        shape.orientation == 1 ? Curves::Angle(support, Pm, Pb, Pa) : Curves::Angle(support, Pm, Pa, Pb);
    if (!(bulge - Curves::kStraight > kTurnLimit))
      return;

    std::vector<double> candidates = InnerSamples(entry.curve, shape.t[k], shape.t[k + 1], scale);
    candidates.push_back(middle);
    Winner winner;
    for (std::size_t c = 0; c < candidates.size(); ++c)
    {
      double s = candidates[c];
      double angle = -1.0;
      VyrQelStNode* node = nullptr;
      if (FAILED(ComputeCurveAngle(entry.edge, shape.orientation, support, s, h, angle, node)))
        continue;
      if (!FarFromEnds(shape, s, MinMeshSize) || AnyPointNear(R, Curves::PointAt(entry.curve, s), h / 2.0))
        continue;
      const bool isMiddle = c + 1 == candidates.size();
      const bool larger = angle > winner.angle;
      if (larger || (isMiddle && winner.found && std::abs(angle - winner.angle) <= kMiddleSlack))
        winner = Winner{true, s, larger ? angle : winner.angle, node};
    }
    if (!winner.found)
      return;
    if (!winner.node)
      AdjustSplitAbscissa(entry.edge, winner.abscissa, face, support, nullptr, nullptr, 0);
    Append(R, entry.edge, face, winner.abscissa, winner.node, VyrQelStSplitPoint::Concave);
  });
  return S_OK;
}

HRESULT VyrQelStMultiBlockComputation::ComputeBeadBorderSplitPoints(VyrIQelStPartition* face,
                                                                    VyrQelTessSupport* support,
                                                                    VyrQelArrayOfPtr& R)
{
  VYR_TRY(CheckArguments(face, support));
  // The border edge met last that no reflex corner has paired yet.
  bool remembered = false;
  double rememberedLength = 0.0;
  VyrMathPoint rememberedStart;
  for (const auto& item : CurveShapes)
  {
    Entry entry;
    if (!ReadEntry(item.key, item.value, entry) || !BordersABead(entry.edge))
      continue;
    const Parts::Shape& shape = entry.shape;
    const double length = Curves::Length(entry.curve);
    const bool along = shape.orientation == 1;
    const double startAt = along ? 0.0 : shape.Last();
    const double endAt = along ? shape.Last() : 0.0;
    if (!remembered)
    {
      remembered = true;
      rememberedLength = length;
      rememberedStart = Curves::PointAt(entry.curve, startAt);
      continue;
    }
    if (!(std::abs(rememberedLength - length) < kBorderLengthGap))
      continue;
    const VyrMathPoint Xs = Curves::PointAt(entry.curve, startAt);
    const VyrMathPoint Xe = Curves::PointAt(entry.curve, endAt);
    if (Curves::Angle(support, Xs, Xe, rememberedStart) - Curves::kStraight > kTurnLimit)
      Append(R, entry.edge, face, startAt, nullptr, VyrQelStSplitPoint::BeadBorder);
    remembered = false;
  }
  return S_OK;
}
