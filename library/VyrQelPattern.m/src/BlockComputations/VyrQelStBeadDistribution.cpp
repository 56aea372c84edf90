// How many element layers each cap of a bead gets, whether it is built with the even pattern (two
// three-sided blocks) or the odd one (two three-sided blocks and a four-sided one), how many edges
// every construction curve carries, and how those numbers spread over the edges of each curve type.
#include "VyrQelStBeadComputation.h"

#include "VyrIQelStPartition.h"
#include "VyrMathPoint.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStServices.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopSeamWeld.h"
#include "VyrQelTraceServices.h"
#include "VyrRawColldouble.h"
#include "VyrTrace.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
using Bead = VyrQelStBeadComputation;

// With a minimum size of 2, four edges pass the quick test of CheckNbEdges only on a curve longer
// than 4 * 2 * 1.2 = 9.6. Shorter curves are measured chord by chord.
constexpr double kMinSizeMargin = 1.2;  // a mean edge this much above hmin is long enough
constexpr int kCommonBound = 100;       // common even numbers of layers are looked for below it
constexpr int kTwoLayers = 2;

// The numbers of layers of one cap and what the mesh sizes allow of them.
struct CapLayers
{
  double x = 0.0;  // the cap arc's length in mesh sizes
  // lo and hi start as the arc length in mesh sizes rounded down and up. Bringing the two ends to
  // one number may overwrite them later.
  int lo = 0;
  int hi = 0;
  bool validLo = false;
  bool validHi = false;
  bool preferLo = false;
  bool preferHi = false;
  std::vector<int> even;  // even candidates, at most two

  // 0 means that the mesh sizes allow neither number. It cannot be mistaken for a real one, since
  // a valid number is greater than 1.
  int Preferred() const { return preferLo ? lo : (preferHi ? hi : 0); }
  // Limits a change to numbers that have already passed the size check for this end.
  bool CanTake(int v) const { return (validLo && lo == v) || (validHi && hi == v); }
};

VyrQelTessCurve* CurveOf(const Bead& bead, int type)
{
  void* curve = nullptr;
  bead.Curves.Lookup(static_cast<unsigned int>(type), curve);
  return static_cast<VyrQelTessCurve*>(curve);
}

// Null for a null edge, for a partition that is not an edge and for an edge without a curve, so
// the caller has one case to test.
VyrQelTessCurve* EdgeCurve(VyrIQelStPartition* edge)
{
  auto* line = edge && edge->GetDimension() == 1 ? dynamic_cast<VyrQelExtIStPartition1D*>(edge->GetImpl()) : nullptr;
  return line ? line->GetCurve() : nullptr;
}

void Print(const char* format, int a, int b) { VyrQelTraceServices::_Print->TraPrint(format, a, b); }

// The end vertices of the edge already carry mesh nodes: their exported entities are vertices.
bool EndsExported(VyrIQelStPartition* edge)
{
  // An edge without two distinct father entries, such as one closed on a single vertex, does not
  // qualify.
  unsigned int n = 0;
  VyrIQelStPartition** fathers = edge->GetFathers(n);
  if (!fathers || n != 2 || !fathers[0] || !fathers[1])
    return false;
  for (unsigned int k = 0; k < 2; ++k)
  {
    auto* exported = static_cast<VyrIQelStPartition*>(fathers[k]->GetExported());
    if (!exported || exported->GetDimension() != 0)
      return false;
  }
  return true;
}

// The straight distance between the two end vertices, not the length along the curve: a single
// mesh edge spans exactly this chord. It is 0 when the ends are not known, so such an edge is not
// split for being too long.
double EndDistance(VyrIQelStPartition* edge)
{
  unsigned int n = 0;
  VyrIQelStPartition** fathers = edge->GetFathers(n);
  if (!fathers || n != 2 || !fathers[0] || !fathers[1])
    return 0.0;
  double a[3] = {};
  double b[3] = {};
  fathers[0]->EstimateCenter(a);
  fathers[1]->EstimateCenter(b);
  return VyrMathPoint(a).DistanceTo(VyrMathPoint(b));
}
}  // namespace

// Tells whether each curve i can carry numbers[i] edges within the mesh size range. A cheap test
// on the mean edge length comes first, and the curve is walked only when that does not settle it.
// The first curve that fails ends the check.
HRESULT VyrQelStBeadComputation::CheckNbEdges(int n, VyrQelTessCurve* const* curves, const int* numbers,
                                              const double* lengths)
{
  if (n == 0 || !curves || !numbers || !lengths)
    return E_INVALIDARG;
  for (int i = 0; i < n; ++i)
  {
    const int number = numbers[i];
    const double length = lengths[i];
    if (number == 0)
      return VYR_FAIL("a curve of the bead would get no edge");
    // Four edges on a length of 10, with sizes from 2 to 4, pass at once: 10 is above 9.6 and
    // below 16. A length of 9 falls under the margin and goes on to the chords.
    if (length > number * MinMeshSize * kMinSizeMargin && number * MaxMeshSize > length)
      continue;
    if (number == 1 && (length <= MinMeshSize || length >= MaxMeshSize))
      continue;
    const VyrQelTessCurve* curve = curves[i];
    if (!curve)
      return VYR_FAIL("a curve of the bead to check is missing");
    // The edges as equal parts by abscissa: every chord must lie within the size range.
    const double step = length / number;
    int segment = 0;
    VyrMathPoint previous;
    curve->GetCoorOnTess(0.0, segment, previous.Data());
    for (int k = 1; k <= number; ++k)
    {
      VyrMathPoint next;
      segment = 0;
      // k * step may exceed the curve's length by rounding at the last point, so the abscissa is
      // capped there.
      curve->GetCoorOnTess(std::min(k * step, curve->GetLength(-1)), segment, next.Data());
      const double chord = previous.DistanceTo(next);
      if (chord < MinMeshSize || chord > MaxMeshSize)
        return VYR_FAIL("an edge of the bead's curve would leave the size range");
      previous = next;
    }
  }
  return S_OK;
}

// Chooses the number of layers of each end in three stages: what the sizes allow at that end, a
// common even number if the boundary calls for it, then a compromise between the two ends. The
// result goes into Steps and NbEdges, which SetEdgeDistribution later spreads over the edges.
// NbEnds must not exceed 2, the size of caps.
HRESULT VyrQelStBeadComputation::ComputeEdgeDistribution()
{
  if (!Partition)
    return E_UNEXPECTED;
  auto* exported = static_cast<VyrIQelStPartition*>(Partition->GetExported());
  auto* surface = exported && exported->GetDimension() == 2
                      ? dynamic_cast<VyrQelExtIStPartition2D*>(exported->GetImpl())
                      : nullptr;
  if (!surface)
    return VYR_FAIL("the bead face has no exported face");
  VyrQelStListOfObjects boundary(32);
  int nbLoops = 0;
  int* starts = nullptr;
  const HRESULT composed = surface->ComputeBoundaryComposition(VyrQelStTypeEdge, boundary, nbLoops, starts);
  // Only the number of boundary objects matters here, so the loop starts are released at once,
  // before the failure test can return.
  delete[] starts;
  if (FAILED(composed))
    return composed;
  const bool boundaryMeshed = boundary.GetNumberOf() >= 1;
  // Even numbers are sought only when the face's boundary composition is not empty and the number
  // of layers is not fixed at two.
  const bool adapt = boundaryMeshed && NbLayers != kTwoLayers;

  Steps[0] = HookVertices;
  Steps[1] = CapCuts;
  std::array<CapLayers, 2> caps;
  for (int k = 0; k < NbEnds; ++k)
  {
    CapLayers& cap = caps[static_cast<std::size_t>(k)];
    // The cut and the cap arc face each other across the cap and carry the same number of edges,
    // so a number is accepted only if it suits both curves.
    VyrQelTessCurve* curves[2] = {CurveOf(*this, k == 0 ? Cut0 : Cut1), CurveOf(*this, k == 0 ? CapArc0 : CapArc1)};
    if (!curves[0] || !curves[1])
      return VYR_FAIL("the cut or the cap arc of a bead end is missing");
    const double lengths[2] = {curves[0]->GetLength(-1), curves[1]->GetLength(-1)};
    const auto accepts = [&](int v) {
      const int numbers[2] = {v, v};
      return CheckNbEdges(2, curves, numbers, lengths) == S_OK;
    };
    cap.x = lengths[1] / MeshSize;
    // An arc of 13 with a mesh size of 3 gives x = 4.33, so lo is 4 and hi is 5. When x is whole,
    // both are equal.
    cap.lo = static_cast<int>(std::floor(cap.x));
    cap.hi = static_cast<int>(std::ceil(cap.x));
    if (NbLayers == kTwoLayers)
      cap.lo = cap.hi = kTwoLayers;
    // One layer is ruled out because neither pattern can hold it: the odd one would put n - 2 = -1
    // edges on its middle pieces.
    cap.validLo = accepts(cap.lo) && cap.lo > 1;
    cap.validHi = accepts(cap.hi) && cap.hi > 1;
    if (adapt)
    {
      // With lo 4 and hi 5 the candidates are 4 and, if the sizes accept it, 5 + 1 = 6. With lo 5
      // and hi 6 they are 6 and 4.
      const auto add = [&cap](int v) {
        if (cap.even.size() < 2)
          cap.even.push_back(v);
      };
      if (cap.validLo && cap.lo % 2 == 0 && cap.lo != 0)
        add(cap.lo);
      if (cap.validHi && cap.hi % 2 == 0 && cap.hi != 0)
        add(cap.hi);
      if (cap.lo % 2 != 0 && cap.lo > 2 && accepts(cap.lo - 1))
        add(cap.lo - 1);
      if (cap.hi % 2 != 0 && cap.hi > 2 && accepts(cap.hi + 1))
        add(cap.hi + 1);
    }
    if (cap.validLo && cap.validHi)
    {
      // When both fit, the nearer number wins: 4.33 gives 4 and 4.7 gives 5. Exactly halfway, as
      // at 4.5, the upper one is taken.
      cap.preferLo = cap.x - cap.lo < 0.5;
      cap.preferHi = !cap.preferLo;
    }
    else
    {
      cap.preferLo = cap.validLo;
      cap.preferHi = cap.validHi;
    }
  }

  // Both ends take the smallest even number of layers that both allow.
  if (adapt && NbEnds == 2)
  {
    // The bound doubles as the mark for nothing found. Candidates 4 and 6 at one end and 6 and 8
    // at the other give 6.
    int common = kCommonBound;
    for (const int v : caps[0].even)
      for (const int w : caps[1].even)
        if (w != 0 && w % 2 == 0 && v == w && v < common)
          common = v;
    if (common < kCommonBound)
      for (CapLayers& cap : caps)
      {
        // Only lo is set, so preferLo must be set with it, otherwise a cap that preferred hi would
        // keep its old number. Both ends then prefer the same even number, and the next stage
        // leaves them alone.
        cap.lo = common;
        cap.preferLo = true;
        cap.preferHi = false;
      }
  }

  // Otherwise the two ends are brought to one number of layers where both allow it.
  if (NbEnds == 2 && NbLayers != kTwoLayers)
  {
    const int a = caps[0].Preferred();
    const int b = caps[1].Preferred();
    // Changes both ends or neither. Setting lo and hi alike makes the result independent of which
    // one the cap preferred.
    const auto takeBoth = [&caps](int v) {
      if (!caps[0].CanTake(v) || !caps[1].CanTake(v))
        return false;
      for (CapLayers& cap : caps)
        cap.lo = cap.hi = v;
      return true;
    };
    if (a != 0 && b != 0)
    {
      int even = 0;
      int odd = 0;
      // Two ends at 5 drop to 4, and so to the even pattern, if 4 was valid for both, as with x =
      // 4.6 and 4.7. Otherwise they stay at 5.
      if (a == b && a == 5)
        takeBoth(4);
      else if (std::abs(a - b) == 1)
      {
        even = a % 2 == 0 ? a : b;
        odd = a % 2 == 0 ? b : a;
      }
      else if (std::abs(a - b) == 2)
      {
        // Preferences two apart meet at the number between them: 3 and 5 try 4, while 4 and 6 try
        // 5. Larger gaps are left as they are.
        if (a % 2 != 0)
          even = std::min(a, b) + 1;
        else
          odd = std::min(a, b) + 1;
      }
      // The even number is tried first, and the odd one only when there is no even one or an end
      // cannot take it.
      if (even != 0 || odd != 0)
        if (!(even != 0 && takeBoth(even)) && odd != 0)
          takeBoth(odd);
    }
  }

  std::array<int, 2> seeds = {0, 0};
  for (int k = 0; k < NbEnds; ++k)
  {
    const CapLayers& cap = caps[static_cast<std::size_t>(k)];
    // The shift holds for the peak, middle and cut piece types written through set. Inserting a
    // type into one end's group without the other would send the counts of end 1 to the wrong
    // curves.
    const int offset = k == 0 ? 0 : TopPeak1 - TopPeak0;  // the end-1 types follow those of end 0
    const auto set = [&](int curve, int value) { NbEdges[curve + offset] = value; };
    bool odd = false;
    const int n = cap.preferLo ? cap.lo : cap.hi;
    // Neither number fits, so one edge on each half gives two layers with the even pattern,
    // whatever the sizes say.
    if (!cap.preferLo && !cap.preferHi)
    {
      VyrQelTraceServices::_Print->TraPrint("VyrQelStBeadComputation::ComputeEdgeDistribution No valid distribution "
                                            "configuration, default NbLayers = 2\n");
      for (const int curve : {TopPeak0, BottomPeak0, TopCutPart0, BottomCutPart0})
        set(curve, 1);
    }
    else if (n % 2 != 0)
    {
      odd = true;
      for (const int curve : {TopPeak0, BottomPeak0, TopCutPart0, BottomCutPart0})
        set(curve, 1);
      set(PeakMid0, n - 2);
      set(CutMiddle0, n - 2);
    }
    else
      for (const int curve : {TopPeak0, BottomPeak0, TopCutPart0, BottomCutPart0})
        set(curve, n / 2);
    Steps[2 + k] = k == 0 ? (odd ? LeftOdd : LeftEven) : (odd ? RightOdd : RightEven);
    // The total over the pieces of the cut, which equals the layers of this end: 1 + 1 + 3 = 5 in
    // the odd case.
    seeds[static_cast<std::size_t>(k)] = NbEdges[TopCutPart0 + offset] + NbEdges[BottomCutPart0 + offset] +
                                         (odd ? NbEdges[CutMiddle0 + offset] : 0);
  }

  // With one end there is no second cap to number Cut1, so it takes the count of the first cut.
  // With two ends a difference is traced and does not fail the call.
  if (NbEnds == 1)
    NbEdges[Cut1] = seeds[0];
  else if (seeds[0] != seeds[1])
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelStBeadComputation::ComputeEdgeDistribution: seeds[0]=%i not equal to seeds[1]=%i, bead=%i\n",
        seeds[0], seeds[1], NbEnds - 1);
  return S_OK;
}

// Spreads each curve type's number over its edges, then adjusts the count of an edge where its
// ends are already fixed or the layers are fixed at two. It reads NbEdges and the typed edge
// lists, so both have to be filled first.
HRESULT VyrQelStBeadComputation::SetEdgeDistribution()
{
  std::array<int, kNbCurveTypes> marks{};
  // An edge met again, under another type or in the two-layer pass at the end, has its count
  // replaced and not entered twice.
  const auto record = [this](VyrIQelStPartition* edge, int count) {
    if (FAILED(NbElements.ModifyValue(edge, count)))
      NbElements.Add(edge, count);
  };
  for (int t = 0; t < kNbCurveTypes; ++t)
  {
    void* value = nullptr;
    CurvePartitions.Lookup(static_cast<unsigned int>(t), value);
    auto* list = static_cast<VyrQelStListOfPartitions*>(value);
    // A negative number marks a curve type that was given no count, and its edges get no entry.
    if (NbEdges[t] < 0 || !list)
      continue;
    // kept and lengths grow together, so that the count at a given position belongs to the edge at
    // the same position. An edge without a measurable length is left out of both.
    std::vector<VyrIQelStPartition*> kept;
    VyrRawColldouble lengths;
    for (VyrIQelStPartition* edge : *list)
    {
      double length = 0.0;
      if (edge && edge->GetDimension() == 1 && SUCCEEDED(VyrQelStServices::ComputeLength(edge, length)))
      {
        kept.push_back(edge);
        lengths.Append(length);
      }
    }
    VyrRawCollint counts;
    VyrQelTopSeamWeld::ComputeNumberOfEdges(lengths, NbEdges[t], counts);
    const bool peakCurve = t == TopPeak0 || t == BottomPeak0 || t == TopPeak1 || t == BottomPeak1 ||
                           t == MidToPeak0 || t == MidToPeak1;
    for (std::size_t k = 0; k < kept.size() && static_cast<int>(k) < counts.Size(); ++k)
    {
      VyrIQelStPartition* edge = kept[k];
      // counts is indexed from 1 and kept from 0, hence the shift.
      int c = counts[static_cast<int>(k) + 1];
      const bool reviewed = EndsExported(edge) || (NbLayers == kTwoLayers && peakCurve);
      if (reviewed && c == 1)
      {
        if (EndDistance(edge) > MaxMeshSize)
        {
          c = 2;
          VyrQelTraceServices::_Print->TraPrint("VyrQelStBeadComputation::SetEdgeDistribution: Modification de la "
                                                "distribution initiale 1 edge to 2 edges\n");
        }
        // Set even if the edge stays at 1, so this mark alone does not prove a change. The
        // two-layer pass therefore also checks the recorded numbers.
        marks[static_cast<std::size_t>(t)] = 1;
      }
      else if (reviewed && NbLayers == 0)
      {
        VyrQelTessCurve* curve = EdgeCurve(edge);
        if (curve)
        {
          const double length = curve->GetLength(-1);
          const auto accepts = [&](int v) { return CheckNbEdges(1, &curve, &v, &length) == S_OK; };
          if (!accepts(c))
          {
            // The finer count is tried first. On a length of 10 with sizes from 2 to 3, three
            // edges of 3.33 are too long, while four of 2.5 fit.
            if (accepts(c + 1))
            {
              Print("VyrQelStBeadComputation::SetEdgeDistribution: Modification de la distribution initiale %i "
                    "edges to %i edges\n",
                    c, c + 1);
              c = c + 1;
              marks[static_cast<std::size_t>(t)] = 1;
            }
            else if (accepts(c - 1))
            {
              Print("VyrQelStBeadComputation::SetEdgeDistribution: Modification de la distribution initiale %i "
                    "edges to %i edges\n",
                    c, c - 1);
              c = c - 1;
              marks[static_cast<std::size_t>(t)] = -1;
            }
            else
              VyrQelTraceServices::_Print->TraPrint("VyrQelStBeadComputation::SetEdgeDistribution: Echec de la "
                                                    "modification de la distribution initiale %i edges\n",
                                                    c);
          }
        }
      }
      record(edge, c);
    }
  }

  // With two layers a cap's peak curves were raised to 2 edges: its mid-to-peak line follows.
  if (NbLayers == kTwoLayers)
    for (const std::array<int, 3> triple : {std::array<int, 3>{BottomPeak0, TopPeak0, MidToPeak0},
                                            std::array<int, 3>{BottomPeak1, TopPeak1, MidToPeak1}})
    {
      // Both peak curves must have been reviewed and the mid-to-peak line not, so a line already
      // settled above is left alone.
      if (marks[static_cast<std::size_t>(triple[0])] != 1 || marks[static_cast<std::size_t>(triple[1])] != 1 ||
          marks[static_cast<std::size_t>(triple[2])] != 0)
        continue;
      std::array<VyrIQelStPartition*, 3> edges{};
      std::array<int, 3> numbers{};
      for (std::size_t k = 0; k < 3; ++k)
      {
        void* value = nullptr;
        CurvePartitions.Lookup(static_cast<unsigned int>(triple[k]), value);
        auto* list = static_cast<VyrQelStListOfPartitions*>(value);
        // The line follows only when each of the three curves is a single edge. With several,
        // edges[k] is null, its number stays 0 and the test below fails.
        edges[k] = list && list->GetNumberOf() == 1 ? (*list)[0] : nullptr;
        if (edges[k])
          NbElements.Lookup(edges[k], numbers[k]);
      }
      if (numbers[0] == 2 && numbers[1] == 2 && numbers[2] <= 1 && edges[2])
        record(edges[2], 2);
    }
  return S_OK;
}
