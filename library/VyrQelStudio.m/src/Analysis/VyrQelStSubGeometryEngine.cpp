// The stock of a studio's sub-geometries: counts by shape, the rating of rectangles against four
// criteria scaled by the mesh size, the grouping of good ones that share partitions into sets,
// and the report and statistics rows of the mesh strips.
#include "VyrQelStSubGeometryEngine.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStServices.h"
#include "VyrQelStSubGeometry.h"
#include "VyrQelStSubGeometrySet.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace
{
constexpr double kSqrt2 = 1.4142;
// A bound just has to lie on the failing side of its threshold, because comparing the two tells
// whether large or small values fail; this one marks the length ratio and the height as failing
// when large.
constexpr double kFarAbove = 1e9;
constexpr double kMaxHeightRatio = 2.45;
constexpr double kMaxDistortion = 26.0;  // degrees
constexpr double kDistortionBound = 270.0;
constexpr double kStartBelow = -1e50;
constexpr double kStartAbove = 1e50;
constexpr int kStatsTrace = 6;
constexpr int kSetBins = 8;
constexpr const char* kRule =
    "-----------------------------------------------------------------------------------\n";

// These values index _Criteria, _CriterionStats, _Values and _Failures alike, so they must follow
// the order in which BuildCriteria fills its list.
enum CriterionIndex : int
{
  LengthRatio = 0,
  MinWidth = 1,
  MaxHeight = 2,
  Distortion = 3,
};

enum ShapeTypeValue : int
{
  PointShape = 0,
  RectangleShape = 4,
};

bool IsIncreasing(const VyrQelStSubGeometryEngine::Criterion& criterion)
{
  return criterion._Bound > criterion._Threshold;
}

// The comparison is strict in both directions, so a value equal to the threshold passes. With a
// mesh size of 10 a height of 24 passes and 25 fails, while a width of 8 passes and 7 fails.
bool Fails(const VyrQelStSubGeometryEngine::Criterion& criterion, double value)
{
  return IsIncreasing(criterion) ? value > criterion._Threshold : value < criterion._Threshold;
}

float Share(int part, int whole) { return whole > 0 ? static_cast<float>(part) * 100.0f / whole : 0.0f; }

double Percent(int part, int whole) { return whole > 0 ? part * 100.0 / whole : 0.0; }

// A side's width: the distance of its corners, or the length of a closed edge whose two corners
// coincide.
double Width(const double* a, const double* b, VyrIQelStPartition* side)
{
  const double width = VyrMathPoint(a).DistanceTo(b);
  if (width >= DBL_EPSILON)
    return width;
  // Coincident corners mean either a closed edge or a side collapsed to a point. Two different
  // first fathers count as two ends, hence as a collapsed side of width 0; otherwise the length of
  // the edge itself is the width.
  unsigned int n = 0;
  VyrIQelStPartition** fathers = side->GetFathers(n);
  const bool twoEnds = n >= 2 && fathers && fathers[0] != fathers[1];
  double length = 0.0;
  if (!twoEnds && SUCCEEDED(VyrQelStServices::ComputeLength(side, length)))
    return length;
  return 0.0;
}

void AddMissing(VyrQelStSubGeometrySet& to, const VyrQelStSubGeometrySet& from)
{
  for (VyrQelStSubGeometry* member : from._Members)
    to._Members.AddUnique(member);
}
}  // namespace

// The mesh size is read once here and BuildCriteria scales its thresholds from it, so an engine
// keeps judging by the size the studio had at construction. A null studio is accepted and makes
// Compute return E_UNEXPECTED.
VyrQelStSubGeometryEngine::VyrQelStSubGeometryEngine(VyrIQelStudio* studio)
    : _Partitions(new VyrQelStListOfPartitions(10)), _Studio(studio)
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelStSubGeometryEngine");
  if (_Studio)
    _MeshSize = _Studio->GetMeshSize();
}

VyrQelStSubGeometryEngine::~VyrQelStSubGeometryEngine()
{
  FreeSets();
  delete _Partitions;
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelStSubGeometryEngine");
}

// _SetRecords owns the records and _Sets holds pointers to some of them, so both must be emptied
// together; a pointer obtained from GetSubGeometrySet dangles after this. Clearing _NbSetRecords
// makes the identifiers start from 1 again.
void VyrQelStSubGeometryEngine::FreeSets()
{
  for (VyrQelStSubGeometrySet* set : _SetRecords)
    delete set;
  _SetRecords.clear();
  _NbSetRecords = 0;
  _Sets.RemoveAll();
}

// Returns S_FALSE and changes nothing once the table exists. Each ShapeCount points into _Shapes,
// so that vector must not grow or be reassigned later, or the pointers would dangle.
HRESULT VyrQelStSubGeometryEngine::BuildShapes()
{
  if (!_Shapes.empty())
    return S_FALSE;
  // The values are the name, the type compared with GetShapeType(), and whether the shape is
  // rated; lenses and triangles are counted without being rated. WriteStats reads the counts by
  // position, so the order matters.
  _Shapes = {{VyrString("Point"), PointShape, 1},
             {VyrString("Lens"), 2, 0},
             {VyrString("Triangle"), 3, 0},
             {VyrString("Rectangle"), RectangleShape, 1}};
  _NbShapes = kNbShapes;
  _ShapeCounts.assign(kNbShapes, ShapeCount());
  for (int i = 0; i < kNbShapes; ++i)
    _ShapeCounts[i]._Shape = &_Shapes[i];
  return S_OK;
}

// Filled at the first call and then kept, like the shapes. A mesh size of 10 gives thresholds of
// 1.4142 for the length ratio, about 7.07 for the width, 24.5 for the height and 26 degrees.
HRESULT VyrQelStSubGeometryEngine::BuildCriteria()
{
  if (!_Criteria.empty())
    return S_FALSE;
  _Criteria = {{VyrString("Length Ratio"), kSqrt2, kFarAbove, 1},
               {VyrString("Min Width"), _MeshSize / kSqrt2, 0.0, 1},
               {VyrString("Max Height"), kMaxHeightRatio * _MeshSize, kFarAbove, 1},
               {VyrString("Distorsion"), kMaxDistortion, kDistortionBound, 1}};
  _NbCriteria = kNbCriteria;
  _CriterionStats.assign(kNbCriteria, CriterionStats());
  for (int i = 0; i < kNbCriteria; ++i)
    _CriterionStats[i]._Criterion = &_Criteria[i];
  return S_OK;
}

HRESULT VyrQelStSubGeometryEngine::Compute(std::int32_t mode)
{
  if (!_Studio)
    return E_UNEXPECTED;
  BuildShapes();
  BuildCriteria();
  for (ShapeCount& count : _ShapeCounts)
    count._Count = 0;
  _NbBad = _NbGood = _NbRated = 0;
  for (CriterionStats& stats : _CriterionStats)
  {
    const Criterion& criterion = *stats._Criterion;
    // The starting worst value lies far out on the passing side, so the first rated value replaces
    // it: max(-1e50, v) for a criterion that fails above, min(1e50, v) for one that fails below.
    if (criterion._Bound > criterion._Threshold)
      stats._Worst = kStartBelow;
    else if (criterion._Bound < criterion._Threshold)
      stats._Worst = kStartAbove;
    stats._Mean = 0.0;
    stats._NbBad = stats._NbGood = stats._NbRated = 0;
  }
  _Good.RemoveAll();

  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(_Studio->GetAllPartitions(partitions));
  VyrQelList<VyrQelStSubGeometry> subGeometries;
  for (VyrIQelStPartition* partition : partitions)
  {
    subGeometries.RemoveAll();
    VYR_TRY(partition->GetSubGeometries(subGeometries));
    for (VyrQelStSubGeometry* subGeometry : subGeometries)
    {
      if (!subGeometry)
        continue;
      ShapeCount* found = nullptr;
      for (ShapeCount& count : _ShapeCounts)
        if (count._Shape->_Type == subGeometry->GetShapeType())
          found = &count;
      if (!found)
        return VYR_FAIL("the sub-geometry's shape has no count");
      // The count comes before the tests on mode and rating, so the shape totals cover points,
      // lenses and triangles even in a mode that rates rectangles alone.
      ++found->_Count;
      const int type = found->_Shape->_Type;
      // Mode 0 rates points alone, mode 2 leaves points out, and other values admit both rated
      // shapes.
      const bool admitted = mode == 0 ? type == PointShape : mode == 2 ? type != PointShape : true;
      if (!found->_Shape->_Analysed || !admitted)
        continue;
      // Leaves its outcome in _Values and _Failures, which the loop below reads before the next
      // call overwrites them. A point gets four zeros and no failure, and therefore counts as
      // good.
      VYR_TRY(ComputeQuality(subGeometry));
      bool failed = false;
      for (int i = 0; i < _NbCriteria; ++i)
      {
        CriterionStats& stats = _CriterionStats[i];
        if (!stats._Criterion->_Active)
          continue;
        if (_Failures[i])
        {
          ++stats._NbBad;
          failed = true;
        }
        else
          ++stats._NbGood;
        stats._Worst = IsIncreasing(*stats._Criterion) ? std::max(stats._Worst, _Values[i])
                                                       : std::min(stats._Worst, _Values[i]);
        stats._Mean += _Values[i];
        ++stats._NbRated;
      }
      ++_NbRated;
      if (failed)
        ++_NbBad;
      else
      {
        ++_NbGood;
        _Good.AddUnique(subGeometry);
      }
    }
  }
  // Gives S_FALSE when no sub-geometry is good, which is not a failure, so the means are still
  // computed. A real failure returns before the division and leaves sums in _Mean.
  const HRESULT grouped = ComputeSubGeometrySet();
  if (FAILED(grouped))
    return grouped;
  for (CriterionStats& stats : _CriterionStats)
    if (stats._NbRated > 0)
      stats._Mean /= stats._NbRated;
  return S_OK;
}

// Clears the four results first, so a null argument or a shape other than a rectangle does not
// leave the values of the previous sub-geometry behind.
HRESULT VyrQelStSubGeometryEngine::ComputeQuality(VyrQelStSubGeometry* subGeometry)
{
  for (int i = 0; i < kNbCriteria; ++i)
  {
    _Values[i] = 0.0;
    _Failures[i] = 0;
  }
  if (!subGeometry)
    return E_INVALIDARG;
  if (subGeometry->GetShapeType() != RectangleShape)
    return S_OK;
  VyrRawCollint indices;
  VyrQelList<VyrQelPointOnSupport> points;
  _Partitions->Reset();
  VYR_TRY(subGeometry->GetGeometries(indices, points, *_Partitions));
  for (int k = 0; k < 4; ++k)
  {
    // The collection of indices counts from 1, the corners and the point list from 0: corner 0
    // takes indices[1], corner 3 takes indices[4]. A missing entry becomes -1 and is refused by
    // the next test.
    const int index = k + 1 <= indices.Size() ? indices[k + 1] : -1;
    if (index < 0 || index >= points.Size() || !points[index])
      return VYR_FAIL("a corner of the sub-geometry has no point");
    _Corners[k] = points[index]->GetCoordinates();
  }
  // These two partitions carry opposite sides of the rectangle: first joins corners 0 and 1, third
  // joins corners 2 and 3.
  VyrIQelStPartition* first = (*_Partitions)[0];
  VyrIQelStPartition* third = (*_Partitions)[2];
  VYR_TRY(ComputeLengthCriteria(first, third, _Values[LengthRatio], _Values[MinWidth], _Values[MaxHeight]));
  VYR_TRY(ComputeAngleCriteria(first, third, _Values[Distortion]));
  for (int i = 0; i < kNbCriteria; ++i)
    _Failures[i] = Fails(_Criteria[i], _Values[i]) ? 1 : 0;
  return S_OK;
}

HRESULT VyrQelStSubGeometryEngine::ComputeLengthCriteria(VyrIQelStPartition* first, VyrIQelStPartition* third,
                                                         double& lengthRatio, double& minWidth, double& maxHeight)
{
  lengthRatio = minWidth = maxHeight = 0.0;
  if (!first || !third)
    return E_INVALIDARG;
  const double d12 = VyrMathPoint(_Corners[1]).DistanceTo(_Corners[2]);
  const double d30 = VyrMathPoint(_Corners[3]).DistanceTo(_Corners[0]);
  // The mesh size is a floor for the divisor, so a small side does not inflate the ratio. With a
  // mesh size of 10, d12 = 4 and d30 = 12 give max(12 / 10, 4 / 12) = 1.2, which passes, where 12
  // / 4 would give 3.
  lengthRatio = std::max(d30 / std::max(_MeshSize, d12), d12 / std::max(_MeshSize, d30));
  const double width0 = Width(_Corners[0], _Corners[1], first);
  const double width2 = Width(_Corners[2], _Corners[3], third);
  minWidth = std::min(width0, width2);
  maxHeight = std::max(d12, d30);
  return S_OK;
}

HRESULT VyrQelStSubGeometryEngine::ComputeAngleCriteria(VyrIQelStPartition* first, VyrIQelStPartition* third,
                                                        double& distortion)
{
  distortion = 0.0;
  if (!first || !third)
    return E_INVALIDARG;
  // The side that leaves each corner across the strip.
  const int sides[4][2] = {{0, 3}, {1, 2}, {1, 2}, {0, 3}};
  for (int k = 0; k < 4; ++k)
  {
    // Corners 0 and 1 lie on the first partition, 2 and 3 on the third. The work point comes from
    // the partition and is moved to the corner, so its earlier coordinates are overwritten.
    VyrQelPointOnSupport* work = (k < 2 ? first : third)->GetWorkPoint();
    if (!work)
      return VYR_FAIL("a side partition has no work point");
    work->SetCoordinates(_Corners[k]);
    work->LocateOnSupport(nullptr, 1);
    double normal[3] = {0.0, 0.0, 0.0};
    work->EvalDirection(normal);
    const double* from = _Corners[sides[k][0]];
    const double* to = _Corners[sides[k][1]];
    const double side[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const double length = std::sqrt(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
    // A side of length 0 gets cosine 0, hence an angle of 90 degrees and no deviation, instead of
    // a division by zero.
    double cosine = length > 0.0 ? (side[0] * normal[0] + side[1] * normal[1] + side[2] * normal[2]) / length : 0.0;
    cosine = std::clamp(cosine, -1.0, 1.0);
    // The absolute value makes the sense of the side irrelevant: cosines 0.5 and -0.5 give 60 and
    // 120 degrees, both 30 off the right angle and above the limit of 26.
    const double deviation = std::fabs(std::acos(cosine) * 180.0 / M_PI - 90.0);
    distortion = std::max(distortion, deviation);
  }
  return S_OK;
}

// The map goes from a partition to its record, so a later sub-geometry that touches the same
// partition finds the record and joins it. A single good sub-geometry gives record 1 for its first
// partition and record 2 for its third; record 2 takes identifier min(1, 2) = 1, so one set of one
// member is left at the end.
HRESULT VyrQelStSubGeometryEngine::ComputeSubGeometrySet()
{
  FreeSets();
  if (_Good.Size() == 0)
    return S_FALSE;
  VyrQelMapPtrToPtr records(2 * _Good.Size());
  VyrRawCollint indices;
  VyrQelList<VyrQelPointOnSupport> points;
  VyrQelStListOfPartitions partitions(4);
  auto recordOf = [&](VyrIQelStPartition* partition) -> VyrQelStSubGeometrySet* {
    void* found = nullptr;
    return partition && records.Lookup(partition, found) >= 0 ? static_cast<VyrQelStSubGeometrySet*>(found)
                                                              : nullptr;
  };
  // The record is stored in _SetRecords at once, so FreeSets deletes it even if the grouping stops
  // half-way. Its identifier starts as its own number, counted from 1.
  auto makeRecord = [&]() {
    auto* record = new VyrQelStSubGeometrySet();
    _SetRecords.push_back(record);
    record->_Identifier = ++_NbSetRecords;
    return record;
  };
  for (VyrQelStSubGeometry* good : _Good)
  {
    partitions.Reset();
    VYR_TRY(good->GetGeometries(indices, points, partitions));
    VyrIQelStPartition* firstPartition = partitions[0];
    VyrIQelStPartition* thirdPartition = partitions[2];
    VyrQelStSubGeometrySet* a = recordOf(firstPartition);
    VyrQelStSubGeometrySet* b = recordOf(thirdPartition);
    if (a)
    {
      if (b)
      {
        AddMissing(*a, *b);
        a->_Identifier = std::min(a->_Identifier, b->_Identifier);
      }
      a->_Members.AddUnique(good);
    }
    if (b)
    {
      if (a)
      {
        AddMissing(*b, *a);
        b->_Identifier = std::min(a->_Identifier, b->_Identifier);
      }
      b->_Members.AddUnique(good);
    }
    if (!a)
    {
      a = makeRecord();
      if (b)
      {
        AddMissing(*a, *b);
        a->_Identifier = std::min(a->_Identifier, b->_Identifier);
      }
      a->_Members.AddUnique(good);
      if (firstPartition)
        records.Add(firstPartition, a);
    }
    if (!b)
    {
      b = makeRecord();
      AddMissing(*b, *a);
      b->_Identifier = std::min(a->_Identifier, b->_Identifier);
      b->_Members.AddUnique(good);
      if (thirdPartition)
        records.Add(thirdPartition, b);
    }
  }

  // One record a group, the first of each run of equal identifiers, kept in order of size.
  std::vector<VyrQelStSubGeometrySet*> result;
  int previous = -1;
  for (VyrQelStSubGeometrySet* record : _SetRecords)
  {
    if (record->_Identifier == previous)
      continue;
    previous = record->_Identifier;
    auto at = result.end();
    // Walks back past strictly larger sets, so the result goes from small to large and sets of
    // equal size keep the order of their records: sizes 3, 1, 3 become 1, 3, 3.
    while (at != result.begin() && (*(at - 1))->_Members.Size() > record->_Members.Size())
      --at;
    result.insert(at, record);
  }
  for (VyrQelStSubGeometrySet* record : result)
    _Sets.Add(record);
  return S_OK;
}

VyrQelStSubGeometrySet* VyrQelStSubGeometryEngine::GetSubGeometrySet(int index) const
{
  return index >= 0 && index < _Sets.Size() ? _Sets[index] : nullptr;
}

HRESULT VyrQelStSubGeometryEngine::Dump()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (!print)
    return S_OK;
  int total = 0;
  int shapesFound = 0;
  for (const ShapeCount& count : _ShapeCounts)
  {
    total += count._Count;
    if (count._Count)
      ++shapesFound;
  }
  print->TraPrint("\nNumber of shapes found: %d\n\n", shapesFound);
  for (const ShapeCount& count : _ShapeCounts)
    if (count._Count)
    {
      const std::string name = count._Shape->_Name.ConvertToChar();
      print->TraPrint("%-10s ", name.c_str());
      print->TraPrint("%7d  ( %6.2f %% )\n", count._Count, Share(count._Count, total));
    }

  print->TraPrint("\nNumber of quality criteria: %d\n\n", _NbCriteria);
  for (const Shape& shape : _Shapes)
  {
    if (!shape._Analysed)
      continue;
    const std::string shapeName = shape._Name.ConvertToChar();
    for (const Criterion& criterion : _Criteria)
    {
      if (!criterion._Active)
        continue;
      const std::string name = criterion._Name.ConvertToChar();
      print->TraPrint("%-15s  %-10s ERR = %7.2f ", name.c_str(), shapeName.c_str(), criterion._Threshold);
      print->TraPut(criterion._Threshold > criterion._Bound ? " ( increasing )\n" : " ( decreasing )\n");
    }
    print->TraPut("\n");
  }

  print->TraPut("\n");
  print->TraPut(kRule);
  print->TraPut("| Criterion       |        Good        |         Bad        |  Worst   | Average  |\n");
  print->TraPut(kRule);
  for (const CriterionStats& stats : _CriterionStats)
  {
    // A criterion that rated nothing still holds its starting worst value of plus or minus 1e50,
    // so its row is left out.
    if (stats._NbRated == 0)
      continue;
    const std::string name = stats._Criterion->_Name.ConvertToChar();
    print->TraPrint("| %-15s ", name.c_str());
    print->TraPrint("| %7d (%6.2f %%) | %7d (%6.2f %%) | %8.3f | %8.3f |", stats._NbGood,
                    Share(stats._NbGood, stats._NbRated), stats._NbBad, Share(stats._NbBad, stats._NbRated),
                    stats._Worst, stats._Mean);
    print->TraPut("\n");
  }
  print->TraPut(kRule);
  print->TraPrint("| Global          | %7d (%6.2f %%) | %7d (%6.2f %%) |", _NbGood, Share(_NbGood, _NbRated), _NbBad,
                  Share(_NbBad, _NbRated));
  print->TraPut("          |          |\n");
  print->TraPut(kRule);
  print->TraPut("\n");

  // Slot k counts the sets with k members and slot 8 gathers those with 8 or more, so a set of 11
  // lands in slot 8.
  int bins[kSetBins + 1] = {};
  for (VyrQelStSubGeometrySet* set : _Sets)
  {
    if (!set)
      break;
    ++bins[std::min(set->_Members.Size(), kSetBins)];
  }
  print->TraPut("\n");
  print->TraPut("Sub-geometry set histogram\n");
  print->TraPut("-----------------------\n");
  print->TraPrint("  nb sub-geometry set = %8d\n", _Sets.Size());
  for (int k = 0; k < kSetBins; ++k)
    if (bins[k])
      print->TraPrint("    nb geom %d  : %8d  ( %6.2f %% )\n", k, bins[k], Share(bins[k], _NbRated));
  if (bins[kSetBins])
    print->TraPrint("    nb geom %d+ : %8d  ( %6.2f %% )\n", kSetBins, bins[kSetBins], Share(bins[kSetBins], _NbRated));
  return S_OK;
}

// Costs a full Compute(2), which replaces the counts and sets of an earlier run, and does so as
// soon as the trace is active, before the statistics object is checked.
void VyrQelStSubGeometryEngine::WriteStats()
{
  if (!VyrQelTraceServices::IsTraceActive(kStatsTrace))
    return;
  Compute(2);
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  // An engine without a studio returns from Compute before the shapes are built; the size test
  // keeps the indexing below within the vector.
  if (!stats || !stats->IsActive() || _ShapeCounts.size() < kNbShapes)
    return;
  int all = 0;
  for (const ShapeCount& count : _ShapeCounts)
    all += count._Count;
  const int points = _ShapeCounts[0]._Count;
  const int lenses = _ShapeCounts[1]._Count;
  const int triangles = _ShapeCounts[2]._Count;
  const int rectangles = _ShapeCounts[3]._Count;
  const char* table = "MESH_STRIPS";
  stats->AddColumnAttrValue(table, 1, "NbSbGeom", all, "SUM", "", 1, false);
  stats->AddColumnAttrValue(table, 2, "%Point", Percent(points, all), "AVERAGE", "NbSbGeom", 1, false);
  stats->AddColumnAttrValue(table, 3, "%Lens", Percent(lenses, all), "AVERAGE", "NbSbGeom", 1, false);
  stats->AddColumnAttrValue(table, 4, "%Tria", Percent(triangles, all), "AVERAGE", "NbSbGeom", 1, false);
  stats->AddColumnAttrValue(table, 5, "%Quad", Percent(rectangles, all), "AVERAGE", "NbSbGeom", 1, false);
  stats->AddColumnAttrValue(table, 6, "NbQuad", rectangles, "SUM", "", 1, false);
  // Mode 2 rates rectangles alone, so _NbRated counts rectangles and this share, like those of the
  // criteria, refers to the number in column 6.
  stats->AddColumnAttrValue(table, 7, "%Bad", Percent(_NbBad, _NbRated), "AVERAGE", "NbQuad", 1, false);
  const char* columns[kNbCriteria] = {"%LengthRatio", "%MinWidth", "%MaxHeight", "%Distorsion"};
  for (int i = 0; i < kNbCriteria; ++i)
    stats->AddColumnAttrValue(table, 8 + i, columns[i],
                              Percent(_CriterionStats[i]._NbBad, _CriterionStats[i]._NbRated), "AVERAGE",
                              "NbQuad", 1, false);
}
