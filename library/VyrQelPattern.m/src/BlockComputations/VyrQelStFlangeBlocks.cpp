// What the flange specification needs of every block once the flange is cut: its corners and sides,
// whether it maps (and whether the mapping may be forced), which of its sides lie along the shared
// and the free boundary of the flange, and the row setting of its mean width.
#include "VyrQelStFlangeComputation.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelSort.h"
#include "VyrQelStFlangeRowSetting.h"
#include "VyrQelStLoopCurves.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using Curves = VyrQelStLoopCurves;

constexpr double kTiny = 2.220446049250313e-16;  // a length that is no length
constexpr double kFlatTolerance = 60.0;          // degrees off straight before a later vertex is a corner
// The flange cut asks this of the first four vertices, while FindBlockSides passes 0 instead. A 20
// degree tip is therefore a corner there, but not in CreateDataForMeshSpecifications.
constexpr double kMinCornerAngle = 30.0;
constexpr double kMaxSideRatio = 5.0;          // opposite sides this far apart in length do not map
constexpr double kTangentCosine = 0.707;       // opposite sides facing within 45 degrees
// Bad steps are counted over the whole walk of a pair and need not be consecutive: two are borne,
// the third refuses the mapping.
constexpr int kMaxBadSteps = 2;
constexpr double kMaxTurn = 240.0;             // degrees: a side turning more does not map
constexpr double kMaxTurnShort = 220.0;        // on an edge shorter than kShortEdge h
constexpr double kShortEdge = 2.5;
constexpr double kTangentWindow = 0.001;
constexpr double kWidthTolerance = 0.75;       // of h: the walked width and the reference disagree
constexpr int kSides = 4;

enum SideKind { Neither, Free, Shared };

// The returned bool means something only when `result` succeeded, so the caller tests `result`
// first. Touching partitions count as a split just as cracks and bridges do.
bool HasCracksOrBridgesOf(VyrIQelStPartition* block, HRESULT& result)
{
  int nbBridges = 0;
  VyrQelStListOfPartitions cracks(10);
  VyrQelStListOfPartitions bridges(10);
  VyrQelStListOfPartitions touching(10);
  result = VyrQelExtIStPartition2D::ComputeCracksAndBridges(block, nbBridges, cracks, bridges, touching);
  return nbBridges != 0 || cracks.GetNumberOf() > 0 || touching.GetNumberOf() > 0;
}

// A block met again (the face itself survives its cuts) takes its new type.
void SetType(VyrQelMapPtrToInt& types, VyrIQelStPartition* block, int type)
{
  // Modifying comes first, and a block is added only when that fails, so that it keeps a single
  // entry.
  if (FAILED(types.ModifyValue(block, type)))
    types.Add(block, type);
}

// Records an owned value under the block, deleting the one recorded before.
template <class Value>
void Record(VyrQelMapPtrToPtr& map, VyrIQelStPartition* block, Value* value)
{
  // The map owns what it holds. The earlier value is deleted as a Value, so one map must hold one
  // type only, and passing the pointer already recorded would leave the map with a deleted object.
  void* previous = nullptr;
  if (map.Lookup(block, previous) >= 0)
  {
    delete static_cast<Value*>(previous);
    map.Remove(block);
  }
  map.Add(block, value);
}

// Free: every edge with an exported edge bounds one face (and there is one); shared: one bounds
// more and none bounds one. An exported edge that bounds no face keeps its side from being free.
SideKind KindOf(VyrQelStListOfPartitions& edges, int begin, int end)
{
  int nbFree = 0;
  int nbShared = 0;
  int nbLoose = 0;
  for (int k = begin; k < end; ++k)
  {
    // Edges without an exported edge of dimension 1 say nothing about the side. If none of its
    // edges has one, all three counts stay 0 and the side is Neither.
    auto* exported = edges[k] ? static_cast<VyrIQelStPartition*>(edges[k]->GetExported()) : nullptr;
    if (!exported || exported->GetDimension() != 1)
      continue;
    const unsigned int nbFaces = exported->GetNumberOfSons();
    if (nbFaces == 1)
      ++nbFree;
    else if (nbFaces > 1)
      ++nbShared;
    else
      ++nbLoose;
  }
  if (nbFree > 0 && nbShared == 0 && nbLoose == 0)
    return Free;
  // Loose edges do not keep a side from being shared. One edge with two faces and one with none
  // give Shared, whereas one edge with a single face and one with none give Neither.
  if (nbShared > 0 && nbFree == 0)
    return Shared;
  return Neither;
}

VyrQelStListOfPartitions SideEdges(VyrQelStListOfPartitions& edges, VyrRawCollint& positions, int side)
{
  // `positions` counts from 1 and `edges` from 0. Side k owns the edges from positions[k + 1] up
  // to, but not including, positions[k + 2], so n sides need n + 1 positions. With 0, 2, 3, 5, 6
  // side 0 has edges 0 and 1, and side 1 has edge 2.
  VyrQelStListOfPartitions list(10);
  for (int k = positions[side + 1]; k < positions[side + 2]; ++k)
    list.Add(edges[k]);
  return list;
}

// One curve over the edges with their loop orientations; null when an edge has none. Owned.
VyrQelTessCurve* ChainCurve(VyrQelStListOfPartitions& edges, VyrRawCollint& orientations)
{
  const int n = edges.GetNumberOf();
  if (n == 0)
    return nullptr;
  std::vector<VyrQelTessCurve*> curves;
  std::vector<int> senses;
  for (int k = 0; k < n; ++k)
  {
    VyrQelTessCurve* curve = Curves::Curve(edges[k]);
    if (!curve)
      return nullptr;
    curves.push_back(curve);
    // `orientations` counts from 1 and must be numbered along this list of edges, not along the
    // whole loop. A positive value keeps the direction of the edge, any other reverses it.
    senses.push_back(orientations[k + 1] > 0 ? 1 : -1);
  }
  return new VyrQelTessCurve(n, curves.data(), senses.data());
}

// Holds one reference to a chain curve and gives it back on every way out of the scope. A copy
// would release the same curve twice, so holders are built in place and not passed around.
struct CurveHolder
{
  VyrQelTessCurve* curve = nullptr;
  ~CurveHolder()
  {
    if (curve)
      curve->Release();
  }
};

VyrMathVector TangentAt(const VyrQelTessCurve* curve, double abscissa)
{
  VyrMathVector tangent;
  curve->GetTangent(abscissa, tangent.Data(), kTangentWindow, 0);
  return tangent;
}

// The shared and free sides of the winning opposite pair among the four sides; -1 when none counts.
void BestOppositePair(const SideKind kinds[kSides], const double lengths[kSides], int& shared, int& free)
{
  // All four k are tried because the roles differ: k must be the shared side and its opposite the
  // free one. Pairs compete by their longer side. With a shared 10 facing a free 12, and a shared
  // 3 facing a free 4, the first wins by 12 to 4. On a tie the earlier pair stays, and a pair
  // without length cannot win.
  shared = free = -1;
  double best = 0.0;
  for (int k = 0; k < kSides; ++k)
  {
    const int o = (k + 2) % kSides;
    if (kinds[k] != Shared || kinds[o] != Free)
      continue;
    const double larger = std::max(lengths[k], lengths[o]);
    if (larger > best)
    {
      best = larger;
      shared = k;
      free = o;
    }
  }
}
}  // namespace

// Ranks the vertices by sorted angle, picks the corners among them, then has the loop cut into
// sides at those corners. `vertices` keeps the ranking, on which IsMappableBlock relies when it
// treats the first four differently from the rest. All outputs are emptied first, so a failing
// call leaves no results of an earlier block.
HRESULT VyrQelStFlangeComputation::ComputeCorners(VyrIQelStPartition* block, double flatTolerance,
                                                  VyrQelStListOfPartitions& vertices,
                                                  VyrQelStListOfPartitions& corners, VyrQelStListOfPartitions& edges,
                                                  VyrRawCollint& orientations, VyrRawCollint& positions,
                                                  VyrQelMapPtrToDouble& angles, double minCornerAngle,
                                                  double maxCornerAngle)
{
  vertices.Reset();
  corners.Reset();
  edges.Reset();
  orientations.RemoveAll();
  positions.RemoveAll();
  angles.Reset();
  if (!block || block->GetDimension() != 2)
    return E_INVALIDARG;

  int nbLoops = 0;
  int nbAngles = 0;
  VyrQelStListOfPartitions measured(10);
  double* values = nullptr;
  const HRESULT computed =
      VyrQelExtIStPartition2D::ComputeAngles(block, MeshSize, nbLoops, nbAngles, measured, values);
  // Taken over before the result is tested, so the array is freed on the failing return too.
  const std::unique_ptr<double[]> heldValues(values);
  if (FAILED(computed))
    return computed;
  // At least one element, so that the vector has storage even when no angle was measured.
  std::vector<int> order(static_cast<std::size_t>(std::max(nbAngles, 1)));
  if (nbAngles > 0)
    VYR_TRY(VyrQelSort::SortTab(nbAngles, values, order.data(), 0));

  for (int r = 0; r < nbAngles; ++r)
  {
    // The sort delivers a permutation: `values` and `measured` are both read through the same
    // index, which keeps each angle with its vertex.
    const int i = order[static_cast<std::size_t>(r)];
    const double angle = values[i];
    vertices.Add(measured[i]);
    angles.Add(measured[i], angle);
    // The first four ranks are corners when their angle lies in the given range, upper bound
    // excluded. From the fifth on a vertex is a corner only if it is clearly bent: with a
    // tolerance of 60, one 70 degrees off straight is a corner and one 50 degrees off is not.
    const bool corner = r < kSides ? minCornerAngle <= angle && angle < maxCornerAngle
                                   : std::fabs(angle - Curves::kStraight) > flatTolerance;
    if (corner)
      corners.Add(measured[i]);
  }

  int nbSides = 0;
  int* starts = nullptr;
  int* senses = nullptr;
  const HRESULT ordered = VyrQelExtIStPartition2D::OrderLoop(block, corners, edges, nbSides, starts, senses);
  const std::unique_ptr<int[]> heldStarts(starts);
  const std::unique_ptr<int[]> heldSenses(senses);
  if (SUCCEEDED(ordered) && starts && senses)
  {
    // One more entry than there are sides: the last closes the final side. If the arrays are
    // missing, `positions` stays empty and both FindFlangeSides and IsMappableBlock answer
    // S_FALSE.
    for (int k = 0; k <= nbSides; ++k)
      positions.Append(starts[k]);
    for (int k = 0; k < edges.GetNumberOf(); ++k)
      orientations.Append(senses[k]);
  }
  return ordered;
}

// Classifies each side as free or shared and picks the two that bound the flange across its width,
// by a rule that depends on whether there are two, three or four sides. Index 0 of each output is
// the shared (attached) side and index 1 the free one. When no pair fits, the answer is S_FALSE
// with empty lists and sides of -1.
HRESULT VyrQelStFlangeComputation::FindFlangeSides(VyrQelStListOfPartitions& edges, VyrRawCollint& orientations,
                                                   VyrRawCollint& positions, bool* found,
                                                   VyrQelStListOfPartitions sideLists[2],
                                                   VyrRawCollint sideOrientations[2], int sides[2])
{
  if (found)
    *found = false;
  sides[0] = sides[1] = -1;
  for (int k = 0; k < 2; ++k)
  {
    sideLists[k].Reset();
    sideOrientations[k].RemoveAll();
  }
  // `positions` holds one entry more than there are sides, so an empty array gives -1 here and is
  // refused with the other unsuitable counts.
  const int s = positions.Size() - 1;
  if (s < 2 || s > kSides)
    return S_FALSE;

  SideKind kinds[kSides] = {Neither, Neither, Neither, Neither};
  double lengths[kSides] = {0.0, 0.0, 0.0, 0.0};
  int nbFree = 0;
  int nbShared = 0;
  for (int k = 0; k < s; ++k)
  {
    VyrQelStListOfPartitions side = SideEdges(edges, positions, k);
    VYR_TRY(ComputeChainLength(side, lengths[k]));
    kinds[k] = KindOf(edges, positions[k + 1], positions[k + 2]);
    nbFree += kinds[k] == Free;
    nbShared += kinds[k] == Shared;
  }

  int shared = -1;
  int free = -1;
  // The side of kind `want` among all but `other` whose length is closest to the other's.
  const auto closestInLength = [&](SideKind want, int other) {
    // The ratio of the shorter to the longer length is 1 for equal sides. Against a side of 10,
    // candidates of 4 and 9 score 0.4 and 0.9, and the 9 is chosen. The callers first make sure
    // that the other side has a length, which keeps the division from being 0 / 0. A candidate
    // without length scores 0 and is not chosen.
    int chosen = -1;
    double best = 0.0;
    for (int j = 0; j < 3; ++j)
    {
      if (j == other || kinds[j] != want)
        continue;
      const double ratio = std::min(lengths[j], lengths[other]) / std::max(lengths[j], lengths[other]);
      if (ratio > best)
      {
        best = ratio;
        chosen = j;
      }
    }
    return chosen;
  };

  if (s == 2)
  {
    // With two sides there is nothing to choose: one must be shared and the other free.
    if (nbShared != 1 || nbFree != 1)
      return S_FALSE;
    shared = kinds[0] == Shared ? 0 : 1;
    free = 1 - shared;
  }
  else if (s == 3)
  {
    // On three sides no side has an opposite. The kind that occurs once is fixed first, and its
    // partner is the side of the other kind nearest to it in length; the side left over is the end
    // of the flange.
    if (nbShared == 1 && (nbFree == 1 || nbFree == 2))
    {
      for (int j = 0; j < 3 && shared < 0; ++j)
        if (kinds[j] == Shared)
          shared = j;
      if (lengths[shared] < kTiny)
        return S_FALSE;
      free = closestInLength(Free, shared);
    }
    else if (nbShared == 2 && nbFree == 1)
    {
      for (int j = 0; j < 3 && free < 0; ++j)
        if (kinds[j] == Free)
          free = j;
      if (lengths[free] < kTiny)
        return S_FALSE;
      shared = closestInLength(Shared, free);
    }
    else
      return S_FALSE;
    if (shared >= 0 && free >= 0 && (lengths[shared] < kTiny || lengths[free] < kTiny))
      return S_FALSE;
  }
  else
  {
    // On four sides only opposite sides can form the pair. A shared side with a free neighbour but
    // no free opposite does not count.
    if (nbShared > 0 && nbFree > 0)
      BestOppositePair(kinds, lengths, shared, free);
    if (shared < 0 || free < 0)
    {
      // Two opposite free sides: a flange free on both, the first taken as the attached one.
      double best = 0.0;
      shared = free = -1;
      for (int k = 0; k < 2; ++k)
      {
        // Two values of k cover both opposite pairs, since here the sides have the same kind and
        // swapping them brings nothing new.
        const int o = k + 2;
        if (kinds[k] != Free || kinds[o] != Free)
          continue;
        const double larger = std::max(lengths[k], lengths[o]);
        if (larger > best)
        {
          best = larger;
          shared = k;
          free = o;
        }
      }
    }
  }
  if (shared < 0 || free < 0)
    return S_FALSE;

  sides[0] = shared;
  sides[1] = free;
  for (int k = 0; k < 2; ++k)
    for (int e = positions[sides[k] + 1]; e < positions[sides[k] + 2]; ++e)
    {
      sideLists[k].Add(edges[e]);
      // The loop orientations are copied along with the edges and so renumbered from 1 within the
      // side, as ChainCurve expects them.
      sideOrientations[k].Append(orientations[e + 1]);
    }
  if (found)
    *found = true;
  return S_OK;
}

// Finds the two flange sides of a block from its geometry alone, without asking whether it maps. A
// block with several contours gives S_OK and one with cracks or bridges S_FALSE, so a caller must
// look at `found` and not only at the result.
HRESULT VyrQelStFlangeComputation::FindBlockSides(VyrIQelStPartition* block, bool* found,
                                                  VyrQelStListOfPartitions sideLists[2],
                                                  VyrRawCollint sideOrientations[2])
{
  if (found)
    *found = false;
  for (int k = 0; k < 2; ++k)
  {
    sideLists[k].Reset();
    sideOrientations[k].RemoveAll();
  }
  if (!block || block->GetDimension() != 2)
    return E_INVALIDARG;

  VyrQelStListOfPartitions contours(10);
  int* starts = nullptr;
  const int nbContours = block->GetContours(contours, starts, 1);
  // Only the number of contours is of use; the array of starts that comes with it belongs to this
  // method and is freed at once.
  delete[] starts;
  if (nbContours != 1)
    return S_OK;

  int nbBridges = 0;
  VyrQelStListOfPartitions cracks(10);
  VyrQelStListOfPartitions bridges(10);
  VyrQelStListOfPartitions touching(10);
  VYR_TRY(VyrQelExtIStPartition2D::ComputeCracksAndBridges(block, nbBridges, cracks, bridges, touching));
  if (nbBridges != 0 || cracks.GetNumberOf() > 0 || touching.GetNumberOf() > 0)
    return S_FALSE;

  VyrQelStListOfPartitions vertices(10);
  VyrQelStListOfPartitions corners(10);
  VyrQelStListOfPartitions edges(10);
  VyrRawCollint orientations;
  VyrRawCollint positions;
  VyrQelMapPtrToDouble angles;
  VYR_TRY(ComputeCorners(block, kFlatTolerance, vertices, corners, edges, orientations, positions, angles, 0.0,
                         MaxAngleQD4Value));
  int sides[2] = {-1, -1};
  return FindFlangeSides(edges, orientations, positions, found, sideLists, sideOrientations, sides);
}

namespace
{
// The steps of VyrQelStFlangeComputation::IsMappableBlock after its shape tests, over the four sides.
class MappingTest
{
public:
  // The two answers are references to the caller's variables and must be false on entry: Run
  // returns S_OK early on blocks that do not map, without touching them.
  MappingTest(VyrQelStFlangeComputation& flange, VyrQelTessSupport* support, VyrQelStListOfPartitions& edges,
              VyrRawCollint& orientations, VyrRawCollint& positions, bool checkSizes, bool& forcible,
              bool& mappable)
      : _flange(flange), _support(support), _edges(edges), _orientations(orientations), _positions(positions),
        _checkSizes(checkSizes), _forcible(forcible), _mappable(mappable)
  {
  }

  // Goes from cheap to costly: lengths, counts, sizes, then the walks along the curves.
  // `_mappable` falls when sides diverge or turn too much. `_forcible` falls with it, and also
  // alone, when a size is out of range or a side has no curve. MeasureSides adds to the members,
  // so an object serves for one run.
  HRESULT Run()
  {
    VYR_TRY(MeasureSides());
    for (int k = 0; k < kSides; ++k)
    {
      const int o = (k + 2) % kSides;
      if (_lengths[k] <= kTiny || _lengths[o] <= kTiny)
        return E_UNEXPECTED;
      // Every side takes its turn as the divisor, so the limit holds both ways. Sides of 10 and 50
      // give 5 and do not map; 10 and 49 give 4.9 and pass.
      if (_lengths[o] / _lengths[k] >= kMaxSideRatio)
        return S_OK;
    }
    // Opposite counts may differ by at most the smaller count of the other two sides plus one.
    // With counts 10, 3, 6, 4 the difference of 4 meets the limit 3 + 1 and passes; with 11
    // instead of 10 it is 5 and the block does not map.
    if (std::abs(_counts[0] - _counts[2]) > std::min(_counts[1], _counts[3]) + 1 ||
        std::abs(_counts[1] - _counts[3]) > std::min(_counts[0], _counts[2]) + 1)
      return S_OK;
    // From here on the tests only take these answers away, none sets them again.
    _forcible = _mappable = true;

    if (_checkSizes)
      for (int k = 0; k < kSides; ++k)
      {
        const int o = (k + 2) % kSides;
        if (_counts[k] < 0 || _lengths[o] <= 0.0)
        {
          _forcible = _mappable = false;
          return VYR_FAIL("a side of the block has a negative count or its opposite side no length");
        }
        // The element size that the count of this side would give on the opposite one: 10 elements
        // facing a length of 50 make 5. A count of 0 gives infinity, which is above any finite
        // maximum, so the block is not forced.
        const double size = _lengths[o] / _counts[k];
        if (size < _flange.MinMeshSize || size > _flange.MaxMeshSize)
          _forcible = false;
      }

    SideKind kinds[kSides];
    for (int k = 0; k < kSides; ++k)
      kinds[k] = KindOf(_edges, _positions[k + 1], _positions[k + 2]);
    // If no shared side faces a free one both indices stay -1, and WalkFacing then watches the
    // directions of all pairs.
    BestOppositePair(kinds, _lengths, _shared, _free);

    // Each opposite pair is walked twice, once from either side, but the curvature test of a turn
    // covers side k alone. The loop ends as soon as neither answer can survive.
    for (int k = 0; k < kSides && (_forcible || _mappable); ++k)
      VYR_TRY(TestPair(k));
    return S_OK;
  }

private:
  HRESULT MeasureSides()
  {
    const double h = _flange.MeshSize;
    for (int k = 0; k < kSides; ++k)
      for (int e = _positions[k + 1]; e < _positions[k + 2]; ++e)
      {
        VyrIQelStPartition* edge = _edges[e];
        double length = 0.0;
        int nbEdges = 0;
        int minEdges = 0;
        VYR_TRY(VyrQelStMesher1D::GetNbEdges(edge, h, length, nbEdges, minEdges, 0.0, 0));
        _lengths[k] += length;
        // What is already fixed comes before an estimate: the count of a meshed edge, then the one
        // its active specification asks for, and only then the number computed from the mesh size.
        // The length comes from the mesher in all three cases.
        if (Curves::IsMeshed(edge))
          _counts[k] += edge->GetNumberOf(1);
        else if (VyrIQelStSpec* spec = edge->GetActiveSpec())
        {
          VyrQelStSpecCondition condition;
          spec->ComputeMeshCondition(edge, condition);
          _counts[k] += condition.NbElements;
        }
        else
          _counts[k] += nbEdges;
      }
    return S_OK;
  }

  VyrQelTessCurve* SideCurve(int k)
  {
    VyrQelStListOfPartitions side = SideEdges(_edges, _positions, k);
    VyrRawCollint senses;
    // Renumbers the orientations from 1 for this side. Handing over those of the loop would give
    // every side the senses of the first edges.
    for (int e = _positions[k + 1]; e < _positions[k + 2]; ++e)
      senses.Append(_orientations[e + 1]);
    return ChainCurve(side, senses);
  }

  HRESULT TestPair(int k)
  {
    const double h = _flange.MeshSize;
    CurveHolder curveK{SideCurve(k)};
    CurveHolder curveO{SideCurve((k + 2) % kSides)};
    // A missing curve costs only the forcing. The pair cannot be walked, but the block may still
    // map and the curvature of the edges is tested all the same.
    if (!curveK.curve || !curveO.curve)
      _forcible = false;
    else if (!WalkFacing(k, curveK.curve, curveO.curve, h))
      return S_OK;
    if (_forcible || _mappable)
      TestCurvature(k, h);
    return S_OK;
  }

  // Both sides walked against each other; false once the sides diverge too often.
  bool WalkFacing(int k, const VyrQelTessCurve* curveK, const VyrQelTessCurve* curveO, double h)
  {
    const double Lk = Curves::Length(curveK);
    const double Lo = Curves::Length(curveO);
    // Both sides get the same number of steps, so they arrive together whatever their lengths, and
    // the longer one moves by less than half a mesh size. For h = 1 and lengths 10 and 8, n is 21
    // and the steps are about 0.48 and 0.38.
    const int n = 1 + static_cast<int>(2.0 * std::max(Lk, Lo) / h);
    // Once the shared and free sides are known, only they must run side by side; the two ends of
    // the flange may lean apart. The sizes are checked for every pair.
    const bool watched = k == _shared || k == _free || _shared < 0 || _free < 0;
    double sk = 0.0;
    // Sides follow the loop, so opposite ones run against each other: the start of one faces the
    // end of the other. That is why one abscissa rises while the other falls, and why the second
    // tangent is reversed before the comparison.
    double so = Lo;
    int bad = 0;
    // The range tests end the walk after about n steps; 4 * n is only a cap.
    for (int step = 0; step < 4 * n && sk >= 0.0 && sk <= Lk && so >= 0.0 && so <= Lo; ++step)
    {
      const VyrMathPoint P = Curves::PointAt(curveK, sk);
      const VyrMathPoint Q = Curves::PointAt(curveO, so);
      const VyrMathVector Tk = TangentAt(curveK, sk);
      const VyrMathVector To = -TangentAt(curveO, so);
      if (_checkSizes)
      {
        const double gap = P.DistanceTo(Q);
        // The gap is divided by the counts of the two sides that join this pair, since their
        // elements span it. A gap of 12 with counts 4 and 3 gives sizes 3 and 4, and both must lie
        // in the allowed range.
        const int across[2] = {_counts[(k + 1) % kSides], _counts[(k + 3) % kSides]};
        for (const int count : across)
        {
          const double size = count != 0 ? gap / count : std::numeric_limits<double>::infinity();
          if (size < _flange.MinMeshSize || size > _flange.MaxMeshSize)
            _forcible = false;
        }
      }
      if (watched && Tk * To < kTangentCosine && ++bad > kMaxBadSteps)
      {
        _forcible = _mappable = false;
        return false;
      }
      sk += Lk / n;
      so -= Lo / n;
    }
    return true;
  }

  void TestCurvature(int k, double h)
  {
    for (int e = _positions[k + 1]; e < _positions[k + 2]; ++e)
    {
      const VyrQelTessCurve* curve = Curves::Curve(_edges[e]);
      if (!curve)
        continue;
      const double L = Curves::Length(curve);
      // Only points inside the edge are tested. An edge shorter than half a mesh size gives n = 1
      // and so has none.
      const int n = 1 + static_cast<int>(2.0 * L / h);
      const bool along = _orientations[e + 1] == 1;
      // Short edges get the stricter limit: a turn of 230 degrees refuses an edge of 2 h but not
      // one of 3 h.
      const double limit = L < kShortEdge * h ? kMaxTurnShort : kMaxTurn;
      for (int i = 1; i < n; ++i)
      {
        const double at = i * L / n;
        const VyrMathPoint P = Curves::PointAt(curve, at);
        const VyrMathPoint before = Curves::PointAt(curve, at - h);
        const VyrMathPoint after = Curves::PointAt(curve, at + h);
        // On an edge that runs against the loop the points before and after change places, so that
        // the angle is measured on the same side of the boundary for every edge.
        const double angle = along ? Curves::Angle(_support, P, after, before) : Curves::Angle(_support, P, before, after);
        if (angle > limit)
        {
          _forcible = _mappable = false;
          return;
        }
      }
    }
  }

  VyrQelStFlangeComputation& _flange;
  VyrQelTessSupport* _support;
  VyrQelStListOfPartitions& _edges;
  VyrRawCollint& _orientations;
  VyrRawCollint& _positions;
  const bool _checkSizes;
  bool& _forcible;
  bool& _mappable;
  double _lengths[kSides] = {0.0, 0.0, 0.0, 0.0};
  int _counts[kSides] = {0, 0, 0, 0};
  int _shared = -1;
  int _free = -1;
};
}  // namespace

// Expects the results of ComputeCorners for the same block, with `vertices` still in ranked order.
// The angles are judged here and the four sides by MappingTest. A block that simply does not map
// is no error: the result is a success code and both answers are false.
HRESULT VyrQelStFlangeComputation::IsMappableBlock(VyrIQelStPartition* block, VyrQelStListOfPartitions& vertices,
                                                   VyrQelStListOfPartitions& edges, VyrRawCollint& orientations,
                                                   VyrRawCollint& positions, VyrQelMapPtrToDouble& angles,
                                                   double minCornerAngle, double maxCornerAngle, double flatTolerance,
                                                   bool checkSizes, bool* forcible, bool* mappable)
{
  bool canForce = false;
  bool canMap = false;
  // Every return goes through here, so the outputs the caller asked for are written on failures as
  // well.
  const auto answer = [&](HRESULT result) {
    if (forcible)
      *forcible = canForce;
    if (mappable)
      *mappable = canMap;
    return result;
  };
  if (!block)
    return answer(E_INVALIDARG);
  if (positions.Size() != kSides + 1)
    return answer(S_FALSE);
  VyrIQelStudio* studio = block->GetStudio();
  VyrQelTessSupport* support = studio ? studio->GetGeomSupport() : nullptr;
  if (!support || angles.Count() == 0)
    return answer(E_UNEXPECTED);

  if (vertices.GetNumberOf() < kSides)
    return answer(S_OK);
  for (int r = 0; r < vertices.GetNumberOf(); ++r)
  {
    double angle = 0.0;
    angles.Lookup(vertices[r], angle);
    // The same split as in ComputeCorners: four vertices must be real corners and all later ones
    // nearly straight. A fifth vertex 70 degrees off straight refuses the block under a tolerance
    // of 60.
    const bool fits = r < kSides ? minCornerAngle <= angle && angle <= maxCornerAngle
                                 : std::fabs(angle - Curves::kStraight) <= flatTolerance;
    if (!fits)
      return answer(S_OK);
  }

  MappingTest test(*this, support, edges, orientations, positions, checkSizes, canForce, canMap);
  return answer(test.Run());
}

// Measures the mean width between the two sides and looks for the first row rule whose range holds
// it. The index given back counts from 0, although RowRules counts from 1, and is -1 when no rule
// fits, which still gives S_OK.
HRESULT VyrQelStFlangeComputation::SelectRowRule(VyrQelStListOfPartitions sideLists[2],
                                                 VyrRawCollint sideOrientations[2], int* ruleIndex)
{
  if (ruleIndex)
    *ruleIndex = -1;
  if (sideLists[0].GetNumberOf() == 0 || sideLists[1].GetNumberOf() == 0)
    return E_INVALIDARG;
  const double h = MeshSize;

  // Stays 0 when one of the sides has no chain curve; the rules are then searched with that width.
  double width = 0.0;
  {
    CurveHolder c0{ChainCurve(sideLists[0], sideOrientations[0])};
    CurveHolder c1{ChainCurve(sideLists[1], sideOrientations[1])};
    if (c0.curve && c1.curve)
    {
      const double L0 = Curves::Length(c0.curve);
      const double L1 = Curves::Length(c1.curve);
      // The two sides run in opposite directions: each start faces the other's end.
      const double reference = (Curves::PointAt(c1.curve, 0.0).DistanceTo(Curves::PointAt(c0.curve, L0)) +
                                Curves::PointAt(c0.curve, 0.0).DistanceTo(Curves::PointAt(c1.curve, L1))) /
                               2.0;
      // Steps of less than half a mesh size along the longer side, and as many on the shorter.
      // When both sides are shorter than half a mesh size n is 1, the loop does not run and the
      // answer is S_FALSE.
      const int n = 1 + static_cast<int>(2.0 * std::max(L0, L1) / h);
      const double d0 = L0 / n;
      const double d1 = L1 / n;
      double s0 = 0.0;
      double s1 = L1;
      double sum = 0.0;
      int count = 0;
      for (int i = 1; i < n; ++i)
      {
        s0 += d0;
        s1 -= d1;
        // The centring below moves both abscissas, so they can leave the curves before n steps are
        // done. The mean is then taken over the points reached so far.
        if (s0 < 0.0 || s0 > L0 || s1 < 0.0 || s1 > L1)
          break;
        const VyrMathPoint P0 = Curves::PointAt(c0.curve, s0);
        const VyrMathPoint P1 = Curves::PointAt(c1.curve, s1);
        double foot[3] = {};
        double on1 = 0.0;
        double on0 = 0.0;
        double gap = 0.0;
        c1.curve->ClosestPoint(P0.Data(), foot, on1, gap);
        c0.curve->ClosestPoint(P1.Data(), foot, on0, gap);
        // Each point is drawn halfway towards the foot of the other one, which keeps the pair
        // facing on sides of uneven shape. From 4 with the foot at 5 the walk goes on from 4.5.
        // The width is measured after this move.
        s0 = (s0 + on0) / 2.0;
        s1 = (s1 + on1) / 2.0;
        sum += Curves::PointAt(c0.curve, s0).DistanceTo(Curves::PointAt(c1.curve, s1));
        ++count;
      }
      if (count == 0)
        return S_FALSE;
      width = sum / count;
      // A walk that stopped early or drifted gives a mean over part of the block only. With h = 4
      // the tolerance is 3, so a walked width of 8 against a reference of 12 is dropped for the
      // 12.
      if (std::fabs(width - reference) > kWidthTolerance * h)
      {
        VyrQelTraceServices::_Print->TraPrint(
            "AMU4 Pb Spec : on ne parcourt pas tout le domaine. Largeur moyenne ref : %f. Largeur moy reelle : %f.  \n",
            width, reference);
        width = reference;
      }
    }
  }

  for (int i = 1; i <= RowRules.Size(); ++i)
  {
    const auto* setting = static_cast<const VyrQelStFlangeRowSetting*>(RowRules[i]);
    const double low = setting ? setting->MinWidth : 0.0;
    const double high = setting ? setting->MaxWidth : 0.0;
    // The upper bound is excluded, so adjoining ranges do not compete: a width of 20 belongs to 20
    // to 30 and not to 10 to 20. A missing setting has the empty range 0 to 0 and matches nothing.
    if (low <= width && width < high)
    {
      if (ruleIndex)
        *ruleIndex = i - 1;
      break;
    }
  }
  return S_OK;
}

namespace
{
// The cap of a U-shaped flange of two blocks: the one that does not touch the straight side.
HRESULT FindCap(VyrQelStListOfPartitions& blocks, VyrQelStListOfPartitions& straightSide, VyrIQelStPartition*& cap)
{
  // The first block with a bounding edge on the straight side is the base, and the other is the
  // cap. This reads blocks 0 and 1 only, so the caller must make sure that there are exactly two.
  cap = nullptr;
  VyrIQelStPartition* base = nullptr;
  for (VyrIQelStPartition* block : blocks)
  {
    if (!block)
      return VYR_FAIL("a block of the U-shaped flange is missing");
    VyrQelStListOfPartitions fathers(10);
    block->GetFathers(fathers);
    for (VyrIQelStPartition* father : fathers)
      if (!base && straightSide.IsIn(father))
        base = block;
  }
  if (!base)
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelStFlangeComputation::CreateDataForMeshSpecifications Probleme pas "
                                          "de part2d Arc trouv\xe9"" pr maillage en dart");
    return VYR_FAIL("no block of the U-shaped flange touches the straight side");
  }
  cap = blocks[0] == base ? blocks[1] : blocks[0];
  return S_OK;
}
}  // namespace

// Gives every face a type and, where it can be specified, an owned corner list; the mapped ones
// may also get a row setting. A block that does not fit is marked NoSpecification and the loop
// goes on, whereas a failed crack test or a U shape without a proper cap ends the whole
// computation.
HRESULT VyrQelStFlangeComputation::CreateDataForMeshSpecifications(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  VyrQelStListOfPartitions blocks(10);
  studio->GetAllPartitions(blocks);
  if (blocks.FilterDimension(2) <= 0 || blocks.GetNumberOf() == 0)
    return VYR_FAIL("the flange's studio has no face");

  // Stays null unless the flange is U-shaped with two blocks. Null blocks are skipped in the loop,
  // so no block is then taken for a cap.
  VyrIQelStPartition* cap = nullptr;
  if (UShape && blocks.GetNumberOf() == 2)
    VYR_TRY(FindCap(blocks, StraightSide, cap));

  for (VyrIQelStPartition* block : blocks)
  {
    if (!block || block->GetDimension() != 2)
      continue;
    HRESULT computed = S_OK;
    const bool split = HasCracksOrBridgesOf(block, computed);
    if (FAILED(computed))
      return computed;
    if (split)
    {
      SetType(PartitionTypes, block, NoSpecification);
      continue;
    }

    VyrQelStListOfPartitions vertices(10);
    VyrQelStListOfPartitions corners(10);
    VyrQelStListOfPartitions edges(10);
    VyrRawCollint orientations;
    VyrRawCollint positions;
    VyrQelMapPtrToDouble angles;
    ComputeCorners(block, kFlatTolerance, vertices, corners, edges, orientations, positions, angles,
                   kMinCornerAngle, MaxAngleQD4Value);

    bool forcible = false;
    // The cap has two corners and would fail the four-sided mapping test, so it gets its type
    // without it.
    if (block == cap)
      SetType(PartitionTypes, block, UCap);
    else
    {
      bool mappable = false;
      IsMappableBlock(block, vertices, edges, orientations, positions, angles, kMinCornerAngle, MaxAngleQD4Value,
                      kFlatTolerance, true, &forcible, &mappable);
      if (!mappable)
      {
        SetType(PartitionTypes, block, NoSpecification);
        continue;
      }
    }

    const int nbCorners = corners.GetNumberOf();
    if (block == cap && nbCorners != 2)
    {
      VyrQelTraceServices::_Print->TraPrint("VyrQelStFlangeComputation::CreateDataForMeshSpecifications Probleme nb "
                                            "Corners de part2dArc U Flange = %d (!=2) \n",
                                            nbCorners);
      return VYR_FAIL("the arc block of the U-shaped flange has not two corners");
    }
    if (block != cap && nbCorners != kSides)
    {
      SetType(PartitionTypes, block, NoSpecification);
      continue;
    }

    bool found = false;
    VyrQelStListOfPartitions sideLists[2] = {VyrQelStListOfPartitions(10), VyrQelStListOfPartitions(10)};
    VyrRawCollint sideOrientations[2];
    int sides[2] = {-1, -1};
    FindFlangeSides(edges, orientations, positions, &found, sideLists, sideOrientations, sides);
    if (block != cap && !found)
    {
      SetType(PartitionTypes, block, NoSpecification);
      continue;
    }

    // The specification takes the shared side as side 1 or 3 of the corner list.
    auto* list = new VyrQelStListOfPartitions(corners);
    // Turning the list by one corner moves every side down by one index. Corners A, B, C, D become
    // B, C, D, A: the side from A to B goes from 0 to 3, and the one from C to D from 2 to 1. A
    // shared side already at 1 or 3 is left there.
    if (block != cap && (sides[0] == 0 || sides[0] == 2))
    {
      list->Reset();
      for (int k = 1; k <= nbCorners; ++k)
        list->Add(corners[k % nbCorners]);
    }
    // The map takes over the list. For the cap this is all that is recorded, as it gets no row
    // setting.
    Record(SubPartitions, block, list);
    if (block == cap)
      continue;

    int rule = -1;
    SelectRowRule(sideLists, sideOrientations, &rule);
    bool imposed = true;
    if (rule >= 0)
    {
      auto* chosen = static_cast<const VyrQelStFlangeRowSetting*>(RowRules[rule + 1]);
      // The block owns a copy, so that deleting it when the block is met again leaves the shared
      // rule in RowRules alone.
      auto* copy = new VyrQelStFlangeRowSetting(*chosen);
      Record(RowSettings, block, copy);
      imposed = !copy->IsMinimum;
    }
    // Forcing needs both a block that passed the size and curve tests and a row setting that is
    // not a mere minimum. Without a matching rule `imposed` stays true and the block alone
    // decides.
    SetType(PartitionTypes, block, forcible && imposed ? ForcedMapped : Mapped);
  }
  return S_OK;
}
