// The equations of the midpoint volumes: every logical edge's count is the sum of the offsets of its
// two end faces, and every side of a midpoint subface has as many elements as its two spokes.
#include "VyrQelIntproMidpointConstraints.h"

#include "VyrQelIntproEdgeVariable.h"
#include "VyrQelIntproEquation.h"
#include "VyrQelIntproEquationSystem.h"
#include "VyrQelIntproVariable.h"
#include "VyrQelIntproVariableSet.h"
#include "VyrQelMsbStructuredDomain.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelPHMMidpointLogicalEdge.h"
#include "VyrQelPHMMidpointVolume.h"
#include "VyrQelPHMSeedBalancer.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <memory>

namespace
{
// Read when the library loads: setting one afterwards changes nothing in the process.
const VyrSwitch debug("VyrQelIntproDebug");

constexpr int kQuadrilateral = 4;  // side wires of a quadrilateral side, sides of a mapped domain

const VyrSwitch& Debug()
{
  return debug;
}

VyrTrace& Print()
{
  return *VyrQelTraceServices::_Print;
}

bool IsQuadrilateral(const VyrQelMsbStructuredSide* side)
{
  return side->GetWires().Size() == kQuadrilateral;
}

// The same object, or the same number of edges and either one edge that is the same, or the same two
// end vertices in either order with the same edges in the same or in the reversed order.
bool AreSameWires(const VyrQelTopWire* first, const VyrQelTopWire* second)
{
  if (first == second)
    return true;
  if (!first || !second)
    return false;
  const int n = first->GetNbEdge();
  if (n != second->GetNbEdge())
    return false;
  // A single edge decides alone, without looking at the end vertices.
  if (n == 1)
    return first->GetEdge(0, nullptr) == second->GetEdge(0, nullptr);
  VyrQelTopVertex* a0 = nullptr;
  VyrQelTopVertex* a1 = nullptr;
  VyrQelTopVertex* b0 = nullptr;
  VyrQelTopVertex* b1 = nullptr;
  first->GetVertices(a0, a1);
  second->GetVertices(b0, b1);
  // Different ends rule out equality before any edge is compared.
  if (!((a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0)))
    return false;
  // Both directions are tested in one pass: edges 10, 11, 12 against 12, 11, 10 fail "same" at the
  // first edge, but "reversed" holds throughout.
  bool same = true;
  bool reversed = true;
  for (int e = 0; e < n; ++e)
  {
    same = same && first->GetEdge(e, nullptr) == second->GetEdge(e, nullptr);
    reversed = reversed && first->GetEdge(e, nullptr) == second->GetEdge(n - 1 - e, nullptr);
  }
  return same || reversed;
}

// The side of the technique, other than `except`, that holds a side wire equal to `wire`; -1 for none.
int SideWithWire(const VyrQelMsbStructuredVol* technique, int except, const VyrQelTopWire* wire)
{
  // A wire of a face also bounds the neighbouring side, so `except` has to name the face itself;
  // without it the search could answer that face instead of its neighbour. The lowest matching
  // side wins.
  for (int s = 0; s < technique->GetNumberOfSides(); ++s)
  {
    const VyrQelMsbStructuredSide* side = technique->GetSide(s);
    if (s == except || !side)
      continue;
    for (const VyrQelTopWire* candidate : VyrTyped<const VyrQelTopWire>(side->GetWires()))
      if (AreSameWires(candidate, wire))
        return s;
  }
  return -1;
}

// A side of one structured domain that is not quadrilateral: its face, or null.
VyrQelTopDomain* SingleDomainFace(const VyrQelMsbStructuredSide* side)
{
  if (!side || side->GetNumberOfDomains() != 1 || IsQuadrilateral(side))
    return nullptr;
  return side->GetDomainFace(0);
}

// The unique logical edges are owned as untyped pointers.
VyrQelPHMMidpointLogicalEdge* EdgeAt(const VyrQelArrayOfPtr& edges, int position)
{
  return static_cast<VyrQelPHMMidpointLogicalEdge*>(edges[position]);
}

// Compares in the stored order only, so pairs must be kept with the lower variable number first,
// as CollectOffsetPairs does.
bool HasPair(VyrQelPHMMidpointLogicalEdge& edge, int a, int b)
{
  for (int p = 1; p <= edge.GetOffsetsA().Size(); ++p)
    if (edge.GetOffsetsA()[p] == a && edge.GetOffsetsB()[p] == b)
      return true;
  return false;
}
}  // namespace

VyrQelIntproMidpointConstraints::VyrQelIntproMidpointConstraints(VyrQelIntproEquationSystem& equations,
                                                                 VyrQelPHMSeedBalancer& balancer)
    : _Equations(equations), _Balancer(balancer)
{}

// Only the logical edges are deleted here. The equations were handed over to the equation system,
// which outlives this builder and deletes them itself.
VyrQelIntproMidpointConstraints::~VyrQelIntproMidpointConstraints()
{
  for (VyrQelPHMMidpointLogicalEdge* edge : VyrTyped<VyrQelPHMMidpointLogicalEdge>(_LogicalEdges))
    delete edge;
}

// The steps depend on their order. Face offsets are merged before the pairs are read, so that the
// pairs are built from the merged variables; pairs must exist before those of dependent edges can
// be moved; and the moves decide which logical edges are still active when the equations are
// written.
HRESULT VyrQelIntproMidpointConstraints::Build()
{
  VYR_TRY(BuildUniqueLogicalEdges());
  // A shared face needs two midpoint volumes, so a single one has nothing to merge.
  if (_Balancer.GetMidpointVolumes().size() >= 2)
    VYR_TRY(MergeSharedFaceOffsets());
  VYR_TRY(CollectOffsetPairs());
  VYR_TRY(MoveDependentPairs());
  VYR_TRY(AddOffset3DEquations());
  return AddOffset2DEquations();
}

// Lists each logical edge once, however many midpoint volumes touch it, and records each use as a
// volume number with the edge's index in that volume.
HRESULT VyrQelIntproMidpointConstraints::BuildUniqueLogicalEdges()
{
  const auto& volumes = _Balancer.GetMidpointVolumes();
  int room = 0;
  for (const auto& volume : volumes)
  {
    // Also checks all the volumes up front, which is why the second loop uses their techniques
    // without testing them.
    VyrQelMsbStructuredVol* technique = volume ? volume->GetTechnique() : nullptr;
    if (!technique)
      return E_UNEXPECTED;
    // Lateral edges are not listed below, so a prism-like volume needs room for its two caps only:
    // with 5 wires in the cap, 10 places. Edges shared between volumes make the real number
    // smaller.
    room += volume->IsPrismLike() && volume->GetCap1() >= 0
                ? 2 * technique->GetSide(volume->GetCap1())->GetWires().Size()
                : technique->GetNumberOfEdgeWires();
  }
  _LogicalEdges.Reserve(room);

  for (int v = 0; v < static_cast<int>(volumes.size()); ++v)
  {
    VyrQelMsbStructuredVol* technique = volumes[v]->GetTechnique();
    // Volume numbers are stored from 1 and local edge indices from 0; CollectOffsetPairs takes the
    // 1 off again.
    for (int e = 0; e < technique->GetNumberOfEdgeWires(); ++e)
      if (!volumes[v]->IsLateral(e))
        VYR_TRY(AddLogicalEdge(technique->GetEdgeWire(e), v + 1, e));
  }

  if (Debug().IsOn())
  {
    Print().TraPrint("Num unique midpt logical edges = %d\n", _LogicalEdges.Size());
    for (int u = 1; u <= _LogicalEdges.Size(); ++u)
    {
      VyrQelPHMMidpointLogicalEdge* edge = EdgeAt(_LogicalEdges, u);
      Print().TraPrint("Unique midpt logical edge %d: Adjacent volumes: ", u);
      for (int i = 1; i <= edge->GetVolumes().Size(); ++i)
        Print().TraPrint("%d  ", edge->GetVolumes()[i]);
      Print().TraPrint("\n                             Local logical edge indices: ");
      for (int i = 1; i <= edge->GetLocalEdges().Size(); ++i)
        Print().TraPrint("%d  ", edge->GetLocalEdges()[i]);
      Print().TraPrint("\n");
    }
    Print().TraPrint("\n");
  }
  return S_OK;
}

// Adds one use of a wire, either to the logical edge that already stands for it or to a new one.
// `volume` counts from 1.
HRESULT VyrQelIntproMidpointConstraints::AddLogicalEdge(VyrQelTopWire* wire, int volume, int edge)
{
  if (!wire || volume < 1 || volume > static_cast<int>(_Balancer.GetMidpointVolumes().size()))
    return E_INVALIDARG;
  // A wire of one edge can remember its logical edge on that edge's own variable, which saves the
  // search. The own variable is used, not the host, so merged edges keep separate logical edges
  // until MoveDependentPairs.
  VyrQelIntproEdgeVariable* single = nullptr;
  if (wire->GetNbEdge() == 1)
    single = dynamic_cast<VyrQelIntproEdgeVariable*>(
        _Balancer.GetVariables().GetOwnVariableOfEdge(wire->GetEdge(0, nullptr)));

  VyrQelPHMMidpointLogicalEdge* found = single ? single->GetLogicalEdge() : nullptr;
  // Searched when the shortcut gave nothing, as for a wire of several edges; the comparison
  // accepts the wire in either direction.
  for (int u = 1; !found && u <= _LogicalEdges.Size(); ++u)
    if (AreSameWires(EdgeAt(_LogicalEdges, u)->GetWire(), wire))
      found = EdgeAt(_LogicalEdges, u);
  if (found)
  {
    // The two lists run in parallel: the same position in both describes one use, so they must
    // grow together.
    found->GetVolumes().Append(volume);
    found->GetLocalEdges().Append(edge);
    return S_OK;
  }
  auto created = std::make_unique<VyrQelPHMMidpointLogicalEdge>(wire);
  created->GetVolumes().Append(volume);
  created->GetLocalEdges().Append(edge);
  // The smart pointer lets go only after the list has taken the edge, so a failed append frees it.
  VYR_TRY(_LogicalEdges.Append(created.get()));
  VyrQelPHMMidpointLogicalEdge* kept = created.release();
  if (single)
    single->SetLogicalEdge(kept);
  return S_OK;
}

// Where two midpoint volumes share a face, the sides that meet it along the same wire get one
// offset variable in place of two. The count along the shared face is then split in the same way
// from either volume.
HRESULT VyrQelIntproMidpointConstraints::MergeSharedFaceOffsets()
{
  const auto& volumes = _Balancer.GetMidpointVolumes();
  VyrQelIntproVariableSet& variables = _Balancer.GetVariables();
  std::vector<bool> visited(volumes.size(), false);
  int merges = 0;
  for (std::size_t a = 0; a < volumes.size(); ++a)
  {
    // Set before the search, so a volume is not matched with itself and each pair of volumes is
    // handled once, from the one that comes first.
    visited[a] = true;
    VyrQelMsbStructuredVol* A = volumes[a]->GetTechnique();
    for (int s = 0; s < A->GetNumberOfSides(); ++s)
    {
      VyrQelMsbStructuredSide* S = A->GetSide(s);
      VyrQelTopDomain* face = SingleDomainFace(S);
      if (!face || !face->IsShared())
        continue;
      VyrQelTopRegion* regions[2] = {nullptr, nullptr};
      if (face->GetRegions(regions) != 2)
        continue;
      // A face of this volume must list the volume's region among its two; otherwise the topology
      // and the technique disagree.
      if (regions[0] != A->GetRegion() && regions[1] != A->GetRegion())
        return E_UNEXPECTED;
      VyrQelTopRegion* other = regions[0] == A->GetRegion() ? regions[1] : regions[0];

      VyrQelMsbStructuredVol* B = nullptr;
      for (std::size_t b = 0; b < volumes.size() && !B; ++b)
        if (!visited[b] && volumes[b]->GetTechnique()->GetRegion() == other)
          B = volumes[b]->GetTechnique();
      // The neighbour is not a midpoint volume, or the pair was already handled from the other
      // side.
      if (!B)
        continue;
      // The neighbour must also hold this face as a side of one domain that is not quadrilateral;
      // if it does not, nothing is merged across it.
      int sPrime = -1;
      for (int t = 0; t < B->GetNumberOfSides() && sPrime < 0; ++t)
        if (SingleDomainFace(B->GetSide(t)) == face)
          sPrime = t;
      if (sPrime < 0)
        continue;

      for (const VyrQelTopWire* wire : VyrTyped<const VyrQelTopWire>(S->GetWires()))
      {
        // For each wire of the shared face, finds the side beyond it in both volumes. These two
        // sides carry the offsets to be merged.
        const int T = SideWithWire(A, s, wire);
        const int TPrime = SideWithWire(B, sPrime, wire);
        if (T < 0 || TPrime < 0)
          return E_UNEXPECTED;
        const int first = variables.GetIndexOfSide(A->GetSide(T));
        const int second = variables.GetIndexOfSide(B->GetSide(TPrime));
        if (first < 1 || second < 1)
          return E_UNEXPECTED;
        // Both sides already have the same variable, for example through an earlier merge.
        if (first == second)
          continue;
        int host = 0;
        VYR_TRY(variables.Merge(first, second, host, false));
        ++merges;
      }
    }
  }
  if (Debug().IsOn())
    Print().TraPrint("Intpro Midpt: %d face offsets 3D have been merged.\n", merges);
  return S_OK;
}

// Turns each use of a logical edge into the pair of offset variables of its two end faces. An edge
// seen from several volumes gets one pair for each different combination, and later one equation
// for each pair.
HRESULT VyrQelIntproMidpointConstraints::CollectOffsetPairs()
{
  const auto& volumes = _Balancer.GetMidpointVolumes();
  VyrQelIntproVariableSet& variables = _Balancer.GetVariables();
  const int count = variables.GetNumberOfVariables();
  for (VyrQelPHMMidpointLogicalEdge* edge : VyrTyped<VyrQelPHMMidpointLogicalEdge>(_LogicalEdges))
  {
    for (int o = 1; o <= edge->GetVolumes().Size(); ++o)
    {
      const VyrQelPHMMidpointVolume& volume = *volumes[static_cast<std::size_t>(edge->GetVolumes()[o] - 1)];
      const int local = edge->GetLocalEdges()[o];
      // End faces are stored two by two: local edge 3 has its faces at positions 6 and 7.
      const std::vector<int>& ends = volume.GetEndFaces();
      if (local < 0 || static_cast<std::size_t>(2 * local + 1) >= ends.size())
        return E_UNEXPECTED;
      const int a = ends[static_cast<std::size_t>(2 * local)];
      const int b = ends[static_cast<std::size_t>(2 * local + 1)];
      if (a < 0 || b < 0)
        return E_UNEXPECTED;
      const int first = variables.GetIndexOfSide(volume.GetTechnique()->GetSide(a));
      const int second = variables.GetIndexOfSide(volume.GetTechnique()->GetSide(b));
      // The offsets must be two different known variables, since the edge is divided between its
      // two end faces.
      if (first < 1 || first > count || second < 1 || second > count || first == second)
        return E_UNEXPECTED;
      // Lower number first: offsets 14 and 9 become the pair 9, 14, and another volume that gives
      // 9 and 14 is recognised as the same pair.
      const int low = std::min(first, second);
      const int high = std::max(first, second);
      if (!HasPair(*edge, low, high))
      {
        edge->GetOffsetsA().Append(low);
        edge->GetOffsetsB().Append(high);
      }
    }
  }
  return S_OK;
}

// When a one-edge wire's variable was merged into a host, its pairs go to the host's logical edge,
// so that one logical edge carries the conditions on the common count.
HRESULT VyrQelIntproMidpointConstraints::MoveDependentPairs()
{
  VyrQelIntproVariableSet& variables = _Balancer.GetVariables();
  for (VyrQelPHMMidpointLogicalEdge* edge : VyrTyped<VyrQelPHMMidpointLogicalEdge>(_LogicalEdges))
  {
    VyrQelTopWire* wire = edge->GetWire();
    if (!wire || wire->GetNbEdge() != 1)
      continue;
    VyrQelTopEdge* topEdge = wire->GetEdge(0, nullptr);
    VyrQelIntproVariable* own = variables.GetOwnVariableOfEdge(topEdge);
    // An edge that is its own host keeps its pairs where they are.
    if (!own || own->IsHost())
      continue;
    auto* host = dynamic_cast<VyrQelIntproEdgeVariable*>(variables.GetVariableOfEdge(topEdge));
    if (!host || host == own)
      return E_UNEXPECTED;
    VyrQelPHMMidpointLogicalEdge* target = host->GetLogicalEdge();
    // The host has no logical edge yet, so it adopts this one, which stays active. Edges merged
    // into the same host and met later then move their pairs here.
    if (!target)
    {
      host->SetLogicalEdge(edge);
      continue;
    }
    if (target == edge)
      continue;
    int added = 0;
    for (int p = 1; p <= edge->GetOffsetsA().Size(); ++p)
    {
      const int a = edge->GetOffsetsA()[p];
      const int b = edge->GetOffsetsB()[p];
      // If the target has 9, 14 and this edge has 9, 14 and 11, 14, only the second pair is added.
      if (HasPair(*target, a, b))
        continue;
      target->GetOffsetsA().Append(a);
      target->GetOffsetsB().Append(b);
      ++added;
    }
    // The target now holds all the pairs; leaving this edge active would write the same conditions
    // twice.
    edge->SetActive(false);
    if (added > 0 && Debug().IsOn())
      Print().TraPrint("%d constraint pairs added to the host edge from a dependent unique logical edge.\n", added);
  }
  return S_OK;
}

// Writes one equation for each pair of an active logical edge: the counts along the wire less the
// two offsets make zero. A wire of edge variables 2 and 3 with the pair 9, 14 gives the terms 2,
// 3, -9, -14.
HRESULT VyrQelIntproMidpointConstraints::AddOffset3DEquations()
{
  VyrQelIntproVariableSet& variables = _Balancer.GetVariables();
  for (VyrQelPHMMidpointLogicalEdge* edge : VyrTyped<VyrQelPHMMidpointLogicalEdge>(_LogicalEdges))
  {
    if (!edge->IsActive())
      continue;
    VyrQelTopWire* wire = edge->GetWire();
    if (!wire)
      return E_UNEXPECTED;
    for (int p = 1; p <= edge->GetOffsetsA().Size(); ++p)
    {
      auto equation = std::make_unique<VyrQelIntproEquation>();
      for (int e = 0; e < wire->GetNbEdge(); ++e)
      {
        const int index = variables.GetIndexOfEdge(wire->GetEdge(e, nullptr));
        if (index < 1)
          return E_UNEXPECTED;
        VYR_TRY(equation->AddTerm(index));
      }
      VYR_TRY(equation->AddTerm(-edge->GetOffsetsA()[p]));
      VYR_TRY(equation->AddTerm(-edge->GetOffsetsB()[p]));
      // Released only once complete, so an early return above frees the unfinished equation.
      // Appending makes no duplicate test; equal pairs were already dropped by HasPair.
      _Equations.AppendEquation(equation.release());
    }
  }
  return S_OK;
}

// Writes the equations inside the subfaces. A side is cut in two by the end of its own spoke, and
// each half lies opposite a neighbouring spoke, so the side's count is the sum of the two
// neighbouring spokes' counts.
HRESULT VyrQelIntproMidpointConstraints::AddOffset2DEquations()
{
  VyrQelIntproVariableSet& variables = _Balancer.GetVariables();
  // The spoke variables are numbered after the edge, lateral and 3D offset variables: with 20, 4
  // and 6 of those, the first spoke is variable 31.
  const int first = variables.GetNumberOfEdgeVariables() + variables.GetNumberOfLateralVariables() +
                    variables.GetNumberOfFaceOffset3DVariables() + 1;
  int used = 0;
  for (const auto& volume : _Balancer.GetMidpointVolumes())
  {
    VyrQelMsbStructuredVol* technique = volume->GetTechnique();
    for (int s = 0; s < technique->GetNumberOfSides(); ++s)
    {
      const VyrQelMsbStructuredSide* side = technique->GetSide(s);
      if (!side || IsQuadrilateral(side) || side->GetNumberOfDomains() <= 1)
        continue;
      const VyrQelMsbStructuredDomain* subface = nullptr;
      for (const VyrQelMsbStructuredDomain* domain :
           VyrTyped<const VyrQelMsbStructuredDomain>(side->GetDomains()))
      {
        // The first domain that is not four-sided is taken as the subface; a side without one adds
        // no equation and uses up no variables.
        if (domain && domain->GetNumberOfSideWires() != kQuadrilateral)
        {
          subface = domain;
          break;
        }
      }
      if (!subface)
        continue;
      // The spokes from the subface's centre to the points on its sides, one variable each.
      const int k = subface->GetNumberOfSideWires();
      // Each subface takes the next k variables, so the volumes and sides must be visited in the
      // order in which these variables are numbered.
      const int base = first + used;
      for (int i = 0; i < k; ++i)
      {
        auto equation = std::make_unique<VyrQelIntproEquation>();
        const VyrQelTopWire* wire = subface->GetSideWire(i);
        if (!wire)
          return E_UNEXPECTED;
        for (int e = 0; e < wire->GetNbEdge(); ++e)
        {
          const int index = variables.GetIndexOfEdge(wire->GetEdge(e, nullptr));
          if (index < 1)
            return E_UNEXPECTED;
          VYR_TRY(equation->AddTerm(index));
        }
        // The next and the previous spoke, going round the subface. With k = 5 and base 31, side 0
        // gets -32 and -35, and side 4 gets -31 and -34. Adding k before subtracting 1 keeps the
        // index from going negative at side 0.
        VYR_TRY(equation->AddTerm(-(base + (i + 1) % k)));
        VYR_TRY(equation->AddTerm(-(base + (i + k - 1) % k)));
        _Equations.AppendEquation(equation.release());
      }
      used += k;
      if (Debug().IsOn())
        Print().TraPrint("Intpro Midpt: %d offset2D constraints have been created for a generalized midpt subface.\n", k);
    }
  }
  // The spokes used here must match the number that the variable set holds; a difference means
  // that the two disagree on which subfaces count, and the build fails.
  return used == variables.GetNumberOfFaceOffset2DVariables() ? S_OK : E_UNEXPECTED;
}
