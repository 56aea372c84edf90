// The optimisation passes of the dart specification: smoothing chosen by the configuration of the
// dart, the treatment of the two ends of the dart where the pattern leaves thin triangles (the inner
// node of a short end edge pushed along the dart curve, or the end edge collapsed), and which ends
// and boundary stay frozen for the next pass.
#include "VyrEQelStDartSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStFreeSmooth.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStQEInfo.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSmooth.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Bounds the loop in RelocateEndNode, since moving a node by the missing height need not raise the
// height by the same amount.
constexpr int kMaxRelocations = 20;
// Added to the length threshold to form the target height, so that a relocated triangle ends
// slightly above the limit and not on it.
constexpr double kHeightMargin = 1e-6;
// With three chain edges both ends move into the same middle edge. For a middle edge of 10 each
// node may move by less than 4.5, so together they stay below 9 and cannot meet.
constexpr double kThreeEdgeShare = 0.45;
// On this pass CondenseTwoElements may run and the final freezing follows its own rules. Being
// above kFirstLatePass, it is also the first pass with the late recounts.
constexpr int kLastSpecialPass = 3;
constexpr int kFirstLatePass = 2;  // passes above it recount and unfreeze against bad neighbours

// The quality counters of one face.
struct Counts
{
  int bad = 0, minHeight = 0, maxLength = 0, minAngle = 0, maxAngle = 0, warpAngle = 0, jacobian = 0;
};

// The counts are a snapshot of the mesh at this moment, so the passes call this again after each
// change they want to judge.
Counts Recount(VyrIQelStudio* studio, VyrIQelStPartition* face)
{
  Counts c;
  VyrQelStPartitioningSpec::CheckPartitionQuality(studio, face, c.bad, c.minHeight, c.maxLength, c.minAngle,
                                                  c.maxAngle, c.warpAngle, c.jacobian);
  return c;
}

// The numbers of attempted and executed moves are dropped; callers judge the outcome with Recount.
// The passes use mode 1 first, and mode 2, which their trace calls gradient smoothing, where mode
// 1 was not enough.
void SmoothFace(VyrIQelStPartition* face, int mode)
{
  int attempted = 0;
  int executed = 0;
  VyrQelStSmooth::Smooth(face, attempted, executed, 1, static_cast<VyrQelStSmooth::SmoothMode>(mode), 1, nullptr,
                         VyrQelStSmooth::SupportMode::NoSupport);
}

// One smoothing with the smoothable switch on during it only.
void SmoothOnce(VyrIQelStPartition* face)
{
  face->SetSmoothable(1, 1);
  SmoothFace(face, 1);
  face->SetSmoothable(0, 1);
}

// The two nodes of a mesh edge.
bool NodesOf(VyrQelStObject* edge, VyrQelStNode*& first, VyrQelStNode*& second)
{
  // Cleared first, so that a false return leaves both nodes null. A null edge, a missing node or a
  // count other than 2 gives false.
  first = second = nullptr;
  short n = 0;
  VyrQelStObject** nodes = edge ? edge->GetFathers(n) : nullptr;
  if (!nodes || n != 2 || !nodes[0] || !nodes[1])
    return false;
  first = static_cast<VyrQelStNode*>(nodes[0]);
  second = static_cast<VyrQelStNode*>(nodes[1]);
  return true;
}

// Straight distance between the current coordinates. Both nodes must be non-null, which callers
// ensure through NodesOf.
double Distance(VyrQelStNode* a, VyrQelStNode* b)
{
  double p[3];
  double q[3];
  a->GetCoordinates(p);
  b->GetCoordinates(q);
  return VyrMathPoint(p).DistanceTo(q);
}

// The smallest height of a triangle face.
double MinHeight(VyrQelStObject* face)
{
  VyrQelStListOfObjects nodes(4);
  // A face that is not a triangle gives 0, which would read as the thinnest possible one, so
  // callers that may meet quads check the node count first.
  if (!face || FAILED(face->GetComposition(nodes)) || nodes.GetNumberOf() != 3)
    return 0.0;
  double p[3][3];
  for (int k = 0; k < 3; ++k)
    static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates(p[k]);
  return VyrQelMath::ComputeMinTriangleHeight(p[0], p[1], p[2]);
}

// The faces on a mesh edge.
std::vector<VyrQelStObject*> FacesOn(VyrQelStObject* edge)
{
  short n = 0;
  VyrQelStObject** sons = edge ? edge->GetSons(n) : nullptr;
  std::vector<VyrQelStObject*> faces;
  // A null array is accepted and null entries are left out, so the size of the result is the
  // number of usable faces. Callers that need an edge between two faces test for 2.
  for (int i = 0; sons && i < n; ++i)
    if (sons[i])
      faces.push_back(sons[i]);
  return faces;
}

void SetFrozen(VyrQelStObject* object, bool frozen)
{
  // The ends of the dart may be null when no dart data was recorded, so null is accepted here and
  // callers need no test.
  if (!object)
    return;
  if (frozen)
    object->Freeze(0);
  else
    object->UnFreeze();
}

// Freezes or unfreezes the boundary edges of the face and its faces.
void SetBoundaryAndFacesFrozen(VyrIQelStPartition* face, bool frozen)
{
  VyrQelStListOfPartitions fathers(10);
  face->GetFathers(fathers);
  for (VyrIQelStPartition* father : fathers)
    if (father && father->GetDimension() == 1)
      for (VyrQelStObject* edge = father->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
        SetFrozen(edge, frozen);
  for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
    SetFrozen(element, frozen);
}

// Collapses node removed onto node kept when the collapse is allowed and worsens nothing.
bool Condense(VyrIQelStudio* studio, VyrQelStNode* removed, VyrQelStNode* kept)
{
  // The collapse has to pass three gates in turn: topology, geometry and quality. The mesh is
  // changed by Execute alone, so a refusal at a gate needs nothing undone.
  VyrQelStCondensation condensation(studio, VyrQelStOperatorModeEdition);
  condensation.SetNodes(removed, kept);
  if (condensation.TopologicalStatus() < 2)
    return false;
  VyrQelStQualityFilter filter;
  filter._Mode = VyrQelStQualityFilter::Bad;
  filter._Threshold = 1.0;
  if (condensation.GeometricalStatus(0, 1, 1, &filter, 0) < 4)
    return false;
  VyrQelStQualityEvaluator before(studio);
  VyrQelStQualityEvaluator after(studio);
  if (FAILED(condensation.LoadInitial(&before, 1)) || FAILED(condensation.LoadSimulate(&after, 1)) ||
      FAILED(before.Evaluate()) || FAILED(after.Evaluate()))
    return false;
  // A higher _Worst is a worse element. An equal value is accepted, so a collapse that leaves the
  // worst element as bad as before still goes ahead.
  if (after.GetInfos()->_Worst > before.GetInfos()->_Worst)
    return false;
  int count = 0;
  return SUCCEEDED(condensation.Execute(count, nullptr));
}

// The end node of a chain edge that is A or B, and its other node; false when neither node is.
bool EndOf(VyrQelStObject* edge, VyrQelStNode* A, VyrQelStNode* B, VyrQelStNode*& end, VyrQelStNode*& other)
{
  VyrQelStNode* n0 = nullptr;
  VyrQelStNode* n1 = nullptr;
  if (!NodesOf(edge, n0, n1))
    return false;
  // The first node is tested first, so an edge that joins A and B directly gives its first node as
  // the end. The null tests keep a missing end from matching.
  if ((A && n0 == A) || (B && n0 == B))
  {
    end = n0;
    other = n1;
    return true;
  }
  if ((A && n1 == A) || (B && n1 == B))
  {
    end = n1;
    other = n0;
    return true;
  }
  return false;
}
}  // namespace

// Takes the minimum mesh size as the length below which an edge or height is short. It runs on
// pass 0 only, and later passes, such as the one calling CondenseTwoElements, reuse the stored
// value until ResetComputation clears it.
HRESULT VyrEQelStDartSpec::InitQualityLimits(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  double size = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  studio->GetMeshSizes(size, minimum, maximum);
  _LengthThreshold = minimum;
  return S_OK;
}

HRESULT VyrEQelStDartSpec::OptimizeMesh(int pass)
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("a dart spec has no studio");
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(GetPartitions(partitions));
  // Other partitions of the spec are tolerated here; after the filter exactly one face must be
  // left.
  partitions.FilterDimension(2);
  if (partitions.GetNumberOf() != 1 || !partitions[0])
    return VYR_FAIL("a dart spec holds other than one face");
  VyrIQelStPartition* face = partitions[0];
  studio->ActivateSupport(face);
  OptimizeMeshConfiguration(face, studio, pass);
  return S_OK;
}

// Pushes nodeO along the dart curve, away from endNode, until the thinner of the two triangles on
// their common edge is higher than heightTarget or the tries run out. Checks come before the first
// move, so an error leaves the mesh as it was. A frozen node gives S_FALSE and resultHeight is not
// written.
HRESULT VyrEQelStDartSpec::RelocateEndNode(VyrQelStNode* nodeO, VyrQelStNode* endNode, VyrQelStEdge* edge,
                                           VyrQelTessCurve* curve, double heightTarget, double allowedDisplacement,
                                           double& resultHeight)
{
  if (!nodeO || !edge || !curve || !endNode)
    return E_INVALIDARG;
  if (nodeO->IsFrozen())
    return S_FALSE;
  const std::vector<VyrQelStObject*> faces = FacesOn(edge);
  if (faces.size() != 2)
    return VYR_FAIL("an end edge of the dart is not between two faces");
  for (VyrQelStObject* face : faces)
  {
    VyrQelStListOfObjects nodes(4);
    if (FAILED(face->GetComposition(nodes)) || nodes.GetNumberOf() != 3)
      return E_UNEXPECTED;
    int others = 0;
    for (VyrQelStObject* node : nodes)
      if (node != nodeO && node != endNode)
        ++others;
    // A triangle holding both nodes has exactly one other node; with one of the two missing the
    // count would be 2.
    if (others != 1)
      return VYR_FAIL("a triangle at an end edge of the dart does not hold both of its nodes");
  }
  VyrQelPointOnSupport* position = nodeO->GetPosition();
  if (!position)
    return VYR_FAIL("the node to move has no position");
  // One copy keeps the starting position for a return, and the other is the working position that
  // is changed on each try.
  std::unique_ptr<VyrQelPointOnSupport> start(position->Clone());
  std::unique_ptr<VyrQelPointOnSupport> moved(position->Clone());
  if (!start || !moved)
    return E_OUTOFMEMORY;

  double pointO[3];
  double pointE[3];
  nodeO->GetCoordinates(pointO);
  endNode->GetCoordinates(pointE);
  double closest[3];
  double abscissaO = 0.0;
  double abscissaE = 0.0;
  double distance = 0.0;
  // Both nodes are projected to get their abscissas, and the closest points themselves are not
  // used. If the abscissas are equal, the move goes towards the end of the curve.
  curve->ClosestPoint(pointO, closest, abscissaO, distance);
  curve->ClosestPoint(pointE, closest, abscissaE, distance);
  const double length = curve->GetLength(curve->GetNumberOfPoints() - 1);
  const double direction = abscissaO >= abscissaE ? 1.0 : -1.0;

  // Reads the coordinates afresh on each call, so it reflects the move just made. The worse
  // triangle decides, as both have to reach the target.
  const auto smallest = [&faces]() { return std::min(MinHeight(faces[0]), MinHeight(faces[1])); };
  double height = smallest();
  for (int i = 0; i < kMaxRelocations && height <= heightTarget; ++i)
  {
    // Away from E by the deficit, never past the ends of the curve.
    abscissaO = std::clamp(abscissaO + direction * (heightTarget - height), 0.0, length);
    double xyz[3];
    int segment = 0;
    curve->GetCoorOnTess(abscissaO, segment, xyz);
    moved->SetCoordinates(xyz);
    moved->LocateOnSupport(nullptr, 0);
    nodeO->SetPosition(moved.get());
    height = smallest();
  }
  double now[3];
  nodeO->GetCoordinates(now);
  // Measured in a straight line from the starting point, not along the curve. A move equal to the
  // allowance is already undone: with 2.0 allowed, 1.9 stays and 2.0 goes back. The height is then
  // measured again, so the result matches the mesh.
  if (VyrMathPoint(now).DistanceTo(pointO) >= allowedDisplacement)
  {
    nodeO->SetPosition(start.get());
    height = smallest();
  }
  resultHeight = height;
  return S_OK;
}

// One pass: rebuild the curve, treat bad elements by configuration and pass number, smooth freely
// if some are left, then set what is frozen for the next pass. A face without bad elements skips
// the treatments but still gets its freezing.
HRESULT VyrEQelStDartSpec::OptimizeMeshConfiguration(VyrIQelStPartition* face, VyrIQelStudio* studio, int iPass)
{
  if (!face || !studio)
    return E_INVALIDARG;
  if (iPass == 0)
    InitQualityLimits(studio);

  // The curve is rebuilt from the saved points on each pass, so the one from the pass before is
  // released first.
  if (_DartCurve)
    _DartCurve->Release();
  _DartCurve = nullptr;
  // Fewer than two points, or a size that is not a multiple of 3, gives no curve: 7 values make 2
  // points, and 6 differs from 7.
  const int nbPoints = static_cast<int>(_DartCurvePoints.size() / 3);
  if (_DartCurvePoints.size() == static_cast<std::size_t>(3 * nbPoints) && nbPoints > 1)
    _DartCurve = new VyrQelTessCurve(nbPoints, _DartCurvePoints.data(), 1, nullptr);

  const int nbBadsBefore = Recount(studio, face).bad;
  int nbBadsAfter = nbBadsBefore;

  if (nbBadsBefore > 0)
  {
    if (_Configuration == 0 && iPass == 0)
    {
      // A failure here leaves the pass before the common smoothing and freezing.
      const HRESULT treated = TreatEnds(face, studio);
      if (FAILED(treated))
        return treated;
    }
    else if (_Configuration == 0)
    {
      face->SetSmoothable(1, 1);
      SmoothFace(face, 1);
      nbBadsAfter = Recount(studio, face).bad;
      face->SetSmoothable(0, 1);
    }
    else if (_Configuration == kNoConfiguration)
    {
      // Nothing is smoothed in this branch; the switches stay on and the free smoothing below does
      // the work. The last special pass also tries a collapse first.
      face->SetSmoothable(1, 1);
      face->SetTopoOptimizable(1, 1);
      if (iPass == kLastSpecialPass)
        CondenseTwoElements(face, studio);
    }
    else
    {
      face->SetSmoothable(1, 1);
      if ((_Configuration == 4 || _Configuration == 1) && _NbCorners == 2)
      {
        // An earlier pass may have frozen the ends, so they are released here for the smoothing to
        // move them.
        SetFrozen(_EndA, false);
        SetFrozen(_EndB, false);
      }
      SmoothFace(face, 1);
      if (iPass > kFirstLatePass)
      {
        // The recount comes after the first smoothing, so the second one runs only for elements
        // that are still too long.
        const Counts counts = Recount(studio, face);
        if (counts.maxLength > 0)
        {
          VyrQelTraceServices::_Print->TraPrint(
              "VyrQelStDartSpec::OptimizeMeshConfiguration: Gradient smoothing: %i bad max length elements found "
              "for partition %u, iPass=%i, config=%i\n",
              counts.maxLength, face->GetTag(), iPass, _Configuration);
          SmoothFace(face, 2);
        }
      }
      face->SetSmoothable(0, 1);
    }
  }

  // The common end of every pass.
  Counts counts = Recount(studio, face);
  if (counts.bad > 0)
  {
    unsigned char switches[3] = {0, 0, 0};
    double values[3] = {0.0, 0.0, 0.0};
    GetNodalDeviation(studio, switches, values);
    VyrQelStListOfObjects inner(32);
    // Only nodes lying on the face partition itself are handed over; those held by its boundary
    // partitions are not in the list.
    for (VyrQelStObject* node = face->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
      inner.Add(node);
    VyrQelStFreeSmooth::FreeSmooth(studio, &inner, switches, values, 1, 0, nullptr);
    counts = Recount(studio, face);
  }
  nbBadsAfter = counts.bad;
  int conflicting = 0;
  if (iPass > kFirstLatePass && SUCCEEDED(CheckWithConflictingBadFrozen(face, studio, conflicting)) &&
      conflicting > 0)
  {
    // Bad elements in conflict with frozen ones cannot improve while these are fixed, so the ends,
    // the boundary edges and the faces are all released and smoothing is allowed again.
    SetFrozen(_EndA, false);
    SetFrozen(_EndB, false);
    SetBoundaryAndFacesFrozen(face, false);
    face->SetSmoothable(1, 1);
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelStDartSpec::OptimizeMeshConfiguration: CheckWithConflictingBadFrozen %i bad frozen elements found "
        "for partition %u, iPass=%i, config=%i\n",
        conflicting, face->GetTag(), iPass, _Configuration);
  }
  else if (!(iPass != 0 && iPass != kLastSpecialPass && nbBadsAfter > 0))
  {
    // Reached on pass 0, on the last special pass, or when nothing bad is left. Pass 1 with 3 bad
    // elements therefore keeps the freezing as it was, while pass 1 with none freezes everything.
    bool endsFrozen = true;
    bool restFrozen = true;
    if (iPass == kLastSpecialPass)
    {
      if (nbBadsAfter > 0)
        restFrozen = false;
      // The ends are released in two cases: configuration 0 with a reference of two faces that are
      // both too long, and configuration 1 with at least one bad Jacobian.
      if ((_Configuration == 0 && _RefNbFaces == 2 && counts.maxLength == 2) ||
          (_Configuration == 1 && counts.jacobian > 0))
        endsFrozen = false;
    }
    SetFrozen(_EndA, endsFrozen);
    SetFrozen(_EndB, endsFrozen);
    SetBoundaryAndFacesFrozen(face, restFrozen);
  }
  VyrQelTraceServices::_Print->TraPrint(
      "VyrQelStDartSpec::OptimizeMeshConfiguration for partition %u, iPass=%i, config=%i, nbBadsBefore=%i, "
      "nbBadsAfter=%i \n",
      face->GetTag(), iPass, _Configuration, nbBadsBefore, nbBadsAfter);
  return S_OK;
}

// Works in two stages. First the inner nodes of short end edges are pushed along the curve and the
// face is smoothed. If bad elements remain, the recorded neighbours are put back and the end edges
// are collapsed. The collapse comes directly when the whole chain is short.
HRESULT VyrEQelStDartSpec::TreatEnds(VyrIQelStPartition* face, VyrIQelStudio* studio)
{
  const double T = _LengthThreshold;
  const int n = _DartChain.GetNumberOf();
  // Too short a chain has no inner neighbour to measure an end against.
  if (n < kMinEndTreatmentEdges)
    return S_OK;

  // L: one value a chain edge; the first and last edges at least T long are measured by the
  // triangles on them too.
  // The nodes next to A and B, put back when moving the ends does not help: each chain edge records
  // its other node for each end it holds, and none for an end it does not, so that what is left is
  // what the last chain edge records.
  std::vector<double> L;
  int firstLong = -1;
  int lastLong = -1;
  VyrQelStNode* neighbourA = nullptr;
  VyrQelStNode* neighbourB = nullptr;
  for (int i = 0; i < n; ++i)
  {
    VyrQelStNode* a = nullptr;
    VyrQelStNode* b = nullptr;
    const bool linked = NodesOf(_DartChain[i], a, b);
    const auto neighbourOf = [&](VyrQelStNode* end) -> VyrQelStNode* {
      if (!linked || !end)
        return nullptr;
      return a == end ? b : b == end ? a : nullptr;
    };
    neighbourA = neighbourOf(_EndA);
    neighbourB = neighbourOf(_EndB);
    if (!linked)
    {
      // An edge without two nodes still takes an entry, so that L keeps the same indices as the
      // chain. Its length of 0 makes it count as short.
      L.push_back(0.0);
      continue;
    }
    L.push_back(Distance(a, b));
    if (L.back() >= T)
    {
      if (firstLong < 0)
        firstLong = i;
      lastLong = i;
    }
  }
  int shortCount = 0;
  for (int i = 0; i < n; ++i)
  {
    // With a threshold of 1 and lengths 0.5, 3, 4, 0.4, the edges at 1 and 2 are the first and
    // last long ones. If a triangle on the edge at 1 is only 0.8 high, its value drops from 3 to
    // 0.8 and it counts as short too.
    if (i == firstLong || i == lastLong)
    {
      const std::vector<VyrQelStObject*> faces = FacesOn(_DartChain[i]);
      if (faces.size() != 2)
        return E_FAIL;
      for (VyrQelStObject* element : faces)
      {
        VyrQelStListOfObjects nodes(4);
        if (SUCCEEDED(element->GetComposition(nodes)) && nodes.GetNumberOf() == 3)
          L[static_cast<std::size_t>(i)] = std::min(L[static_cast<std::size_t>(i)], MinHeight(element));
      }
    }
    if (L[static_cast<std::size_t>(i)] < T)
      ++shortCount;
  }

  // The end edges to treat (chain indices) with their allowed displacements.
  const int m = std::min(n, static_cast<int>(L.size()));
  const auto at = [&L](int k) { return L[static_cast<std::size_t>(k - 1)]; };  // from 1
  std::vector<std::pair<int, double>> selected;
  if (n == 2)
  {
    // With two edges only the shorter is treated, and the other one's length is its allowance: 0.3
    // and 2.0 select index 0 with 2.0. Equal values select index 1.
    const int shorter = at(1) < at(2) ? 0 : 1;
    selected.emplace_back(shorter, std::max(at(1), at(2)));
  }
  else if (at(1) <= T && at(m) <= T)
  {
    // Each end may use up the chain edge next to it, as its inner node moves into that edge.
    double first = at(2);
    double last = at(m - 1);
    if (m == 3)
      first = last = kThreeEdgeShare * at(2);
    // The shorter end goes first, because the second treatment already works on the mesh the first
    // one has changed.
    if (at(1) < at(m))
    {
      selected.emplace_back(0, first);
      selected.emplace_back(m - 1, last);
    }
    else
    {
      selected.emplace_back(m - 1, last);
      selected.emplace_back(0, first);
    }
  }
  else if (at(1) <= T)
    selected.emplace_back(0, at(2));
  else if (at(m) <= T)
    selected.emplace_back(m - 1, at(m - 1));

  // With no end edge selected the smoothing below still runs: the face has bad elements.
  bool condense = shortCount == n;
  if (!condense)
  {
    // Copies are taken before the first move; a missing neighbour or position gives null and is
    // skipped when positions are put back.
    std::unique_ptr<VyrQelPointOnSupport> savedA(
        neighbourA && neighbourA->GetPosition() ? neighbourA->GetPosition()->Clone() : nullptr);
    std::unique_ptr<VyrQelPointOnSupport> savedB(
        neighbourB && neighbourB->GetPosition() ? neighbourB->GetPosition()->Clone() : nullptr);
    for (const auto& [index, allowed] : selected)
    {
      VyrQelStNode* end = nullptr;
      VyrQelStNode* other = nullptr;
      if (!EndOf(_DartChain[index], _EndA, _EndB, end, other))
        continue;
      double height = 0.0;
      RelocateEndNode(other, end, static_cast<VyrQelStEdge*>(_DartChain[index]), _DartCurve, T + kHeightMargin,
                      allowed, height);
    }
    if (Recount(studio, face).bad == 0)
    {
      SmoothOnce(face);
      return S_OK;
    }
    // The switch stays on if these three smoothings do not help, so the face is still smoothable
    // during the collapse and the free smoothing after it.
    face->SetSmoothable(1, 1);
    SmoothFace(face, 1);
    SmoothFace(face, 2);
    SmoothFace(face, 2);
    if (Recount(studio, face).bad == 0)
    {
      SmoothOnce(face);
      return S_OK;
    }
    if (savedA)
      neighbourA->SetPosition(savedA.get());
    if (savedB)
      neighbourB->SetPosition(savedB.get());
    condense = true;
  }
  if (!condense)
    return S_OK;

  bool executed = false;
  for (const auto& [index, allowed] : selected)
  {
    (void)allowed;
    VyrQelStNode* end = nullptr;
    VyrQelStNode* other = nullptr;
    if (!EndOf(_DartChain[index], _EndA, _EndB, end, other))
      continue;
    // The inner node is removed and the end node kept, so the dart keeps its ends.
    if (Condense(studio, other, end))
      executed = true;
  }
  // The collapse changes the pattern on purpose, so the reference counts are taken again;
  // otherwise DumpStatistics would report the pattern as lost.
  if (executed)
    ComputeMeshCounts(face, _RefNbFaces, _RefNbQuads, _RefNbTriangles, _RefNbEdges, _RefNbNodes);
  return S_OK;
}

// Looks along the boundary for a short edge on a quad of this face and collapses it, stopping at
// the first success. It applies only to a face of two elements with at least one quad and at least
// one height problem.
HRESULT VyrEQelStDartSpec::CondenseTwoElements(VyrIQelStPartition* face, VyrIQelStudio* studio)
{
  const double T = _LengthThreshold;
  int nbFaces = 0;
  int nbQuads = 0;
  int nbTriangles = 0;
  int nbEdges = 0;
  int nbNodes = 0;
  ComputeMeshCounts(face, nbFaces, nbQuads, nbTriangles, nbEdges, nbNodes);
  if (nbFaces != 2 || nbQuads < 1 || Recount(studio, face).minHeight == 0)
    return S_OK;
  auto* surface = dynamic_cast<VyrQelExtIStPartition2D*>(face->GetImpl());
  if (!surface)
    return S_OK;
  VyrQelStListOfObjects edges(32);
  int nbLoops = 0;
  int* starts = nullptr;
  const HRESULT composed = surface->ComputeBoundaryComposition(VyrQelStTypeEdge, edges, nbLoops, starts);
  delete[] starts;  // the composition hands its loop starts out with new[]
  if (FAILED(composed) || nbLoops != 1)
    return S_OK;
  for (VyrQelStObject* edge : edges)
  {
    VyrQelStNode* start = nullptr;
    VyrQelStNode* end = nullptr;
    if (!NodesOf(edge, start, end) || Distance(start, end) > T)
      continue;
    for (VyrQelStObject* element : FacesOn(edge))
    {
      VyrQelStListOfObjects nodes(4);
      // A boundary edge can also carry an element of a neighbouring face, which is left alone.
      // Triangles are skipped, since only a quad still has three nodes after losing one.
      if (element->GetPartition() != face || FAILED(element->GetComposition(nodes)) || nodes.GetNumberOf() != 4)
        continue;
      const auto onVertex = [](VyrQelStNode* node) {
        return node->GetPartition() && node->GetPartition()->GetDimension() == 0;
      };
      // A node on a partition of dimension 0 must stay, so an edge between two of them cannot be
      // collapsed.
      if (onVertex(start) && onVertex(end))
        continue;
      // The pass before may have frozen these, so they are released before the collapse is tried.
      // The end of the pass sets the freezing again where its rules apply.
      SetFrozen(_EndA, false);
      SetFrozen(_EndB, false);
      SetBoundaryAndFacesFrozen(face, false);
      // A node on a vertex is the one kept, whichever side it is on. With neither node on a
      // vertex, the second is kept and the first removed.
      VyrQelStNode* kept = onVertex(start) ? start : end;
      VyrQelStNode* removed = kept == start ? end : start;
      // Leaves at once, because the collapse changes the mesh from which the edge list and the
      // faces being walked were taken.
      if (Condense(studio, removed, kept))
        return S_OK;
    }
  }
  return S_OK;
}
