// Merging edges through their operator; the Better form cuts both edges at each other's internal
// vertices and merges the two chains step by step.
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopOperMergeEdge.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrSysLogAbend.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
VyrTrace* Print() { return VyrQelTraceServices::_Print; }

bool InWire(const VyrQelTopVertex* vertex) { return vertex && vertex->HasStatus(VyrQelTopVertexStatus::InWire); }

// The end vertices of an edge go when their topology and geometry allow it, first then second;
// the answers are not used.
void InactivateEndsAfterMerge(VyrQelTopModifier& modifier, VyrQelTopEdge* edge, VyrQelTopOperInactivateVertex* oper,
                              int undoFlag)
{
  VyrQelTopManager* manager = modifier.GetTopManager();
  if (!modifier.GetAlgorithms() || !manager)
  {
    Print()->TraPrint("InactivateEdgeExtremities %u KO\n", edge ? edge->GetTag() : 0U);
    return;
  }
  if (!edge || !oper || !manager->GetMeshSpecs())
    return;
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  edge->GetCurrentVertices(ends[0], ends[1]);
  const double cosLimit = std::cos(manager->GetMeshSpecs()->GetMaxVertexTangencyAngle());
  for (VyrQelTopVertex* vertex : ends)
  {
    if (!vertex || !vertex->IsActive() || !VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 1, 1))
      continue;
    oper->SetOperands(vertex, undoFlag);
    if (FAILED(oper->Check()))
      continue;
    if (manager->GetStep() != VyrQelStepRemoveGuidesRunning)
    {
      const int geometric = VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(vertex, cosLimit, 0.0);
      if (geometric <= 0)
      {
        if (VyrQelTopPrint::Get())
          Print()->TraPrint(" vt %u ->IsGeometricallyInactivable renvoie %i\n", vertex->GetTag(), geometric);
        continue;
      }
    }
    oper->Execute();
  }
}
}  // namespace

HRESULT VyrQelTopModifier::MergeEdge(VyrQelTopEdge* first, VyrQelTopEdge* second, std::int16_t mode,
                                     VyrQelTopDomain* domain, VyrQelTopEdge*& merged)
{
  merged = nullptr;
  if (!first || !second)
  {
    VyrSysLogAbend("Invalid EdgeMother and/or EdgeFather");
    return E_INVALIDARG;
  }
  VyrQelTopManager* manager = first->GetTopManager();
  if (!manager || !_OperMergeEdge)
    return E_UNEXPECTED;
  _OperMergeEdge->SetOperands(first, second, domain, mode, UndoFlag());
  const HRESULT checked = _OperMergeEdge->Check();
  if (FAILED(checked))
    return checked;
  const HRESULT result = _OperMergeEdge->Execute();
  merged = _OperMergeEdge->GetMergeEdge();
  if (FAILED(result) || !merged)
  {
    Print()->TraPrint("VyrQelTopModifier::MergeEdge  VyrQelTopOperMergeEdge -> Execute() KO \n");
    return result;
  }
  if (!manager->Concatenate())
    return S_OK;
  InactivateEndsAfterMerge(*this, merged, _OperInactivateVertex, InactivationUndoFlag());
  return S_OK;
}

HRESULT VyrQelTopModifier::MergeEdgeOrBetter(VyrQelTopEdge* first, VyrQelTopEdge* second, std::int16_t mode,
                                             VyrQelTopDomain* domain, std::int16_t& status, VyrQelTopEdge*& merged)
{
  merged = nullptr;
  if (!first || !second)
    return VYR_FAIL("an edge to merge is missing");
  const std::int16_t answer = VyrQelTopOperMergeEdge::IsMergeEdgePossibleWith(first, second, mode, domain);
  if (answer < 0)
  {
    Print()->TraPrint("MergeEdgeOrBetter %u %u not possible %i \n", first->GetTag(), second->GetTag(), answer);
    return VYR_FAIL("the two edges cannot be merged");
  }
  status = 0;
  const HRESULT result = MergeEdgeBetter(first, second, mode, domain, status, merged);
  if (FAILED(result))
  {
    Print()->TraPrint("MergeEdgeOrBetter : MergeEdge KO\n");
    return result;
  }
  return S_OK;
}

namespace
{
// One chain of edge uses of a contour leaving the pivot vertex in a direction.
struct Chain
{
  VyrQelTopEdgeUse* start = nullptr;  // the use that leaves the pivot
  int direction = 1;                  // 1: following uses; otherwise preceding ones
};

VyrQelTopEdgeUse* Step(const Chain& chain, VyrQelTopEdgeUse* use)
{
  return chain.direction == 1 ? use->GetNextInContour() : use->GetPrevInContour();
}

// The vertex of use that lies away from the pivot when the chain is walked in its direction.
VyrQelTopVertex* FarVertex(const Chain& chain, VyrQelTopEdgeUse* use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  return chain.direction == 1 ? end : start;
}

void LogFailure(const char* text) { VYR_QEL_LOG_ERROR(text, E_FAIL); }

// Restores the manager's concatenation state when the merge loop leaves.
class ConcatenationGuard
{
public:
  explicit ConcatenationGuard(VyrQelTopManager* manager) : _Manager(manager), _Was(manager->Concatenate() != 0)
  {
    _Manager->DoNotConcatenation();
  }
  ~ConcatenationGuard() { Restore(); }
  ConcatenationGuard(const ConcatenationGuard&) = delete;
  ConcatenationGuard& operator=(const ConcatenationGuard&) = delete;
  void Restore()
  {
    if (_Was)
      _Manager->DoConcatenation();
    else
      _Manager->DoNotConcatenation();
  }
  bool WasOn() const { return _Was; }

private:
  VyrQelTopManager* _Manager;
  bool _Was;
};
}  // namespace

namespace
{
constexpr double kAtPivotRatio = 1e-10;    // of the scale: the abscissa of a vertex met at no length yet
constexpr double kPairingShare = 10.0;     // vertices of both chains nearer than the mean length over this pair up
constexpr double kExactCutRatio = -1e-10;  // of the scale: a negative tolerance, the cut is made where asked
constexpr double kCutNudge = 0.001;        // of the edge: a cut refused at a vertex moves on by this
constexpr int kUseForwards = 0x1;          // the flag of an edge use that runs along its edge
}  // namespace

// The steps of MergeEdgeBetter, over the state they share: the inner vertices of both edges are
// activated, so that the two edges become two chains of a contour from the pivot vertex to the far
// one; each chain is cut at the other's vertices, and the chains are merged step by step.
class VyrQelTopModifier::ChainMerge
{
public:
  ChainMerge(VyrQelTopModifier& modifier, VyrQelTopEdge* first, VyrQelTopEdge* second, std::int16_t mode,
             VyrQelTopDomain* domain, VyrQelTopEdge*& merged)
      : modifier_(modifier), first_(first), second_(second), mode_(mode), domain_(domain), merged_(merged)
  {
  }

  HRESULT Merge()
  {
    merged_ = nullptr;
    if (!first_ || !second_ || !domain_)
      return E_INVALIDARG;
    manager_ = first_->GetTopManager();
    if (!manager_ || !manager_->GetMeshSpecs())
      return E_UNEXPECTED;
    scale_ = manager_->GetMeshSpecs()->GetScaleFactor();
    geometrySize_ = manager_->GetMeshSpecs()->GetMaxSize();
    CollectInternals();
    if (internals_.Size() == 0)
      return MergeDirectly();
    VYR_TRY(FindPivot());
    VYR_TRY(ActivateInternals());
    VYR_TRY(FindContour());
    VYR_TRY(StartChains());
    VYR_TRY(MeasureChains());
    PairPositions();
    for (double position : positions_)
      if (position != 0.0)
        VYR_TRY(CutAt(position));
    return MergeChains();
  }

private:
  void CollectInternals()
  {
    first_->GetInternalVertices(firstInternals_, 0);
    second_->GetInternalVertices(secondInternals_, 0);
    for (VyrQelTopologicalObject* vertex : firstInternals_)
      if (!internals_.Contains(vertex))
        internals_.Append(vertex);
    for (VyrQelTopologicalObject* vertex : secondInternals_)
      if (!internals_.Contains(vertex))
        internals_.Append(vertex);
  }

  HRESULT MergeDirectly()
  {
    if (FAILED(modifier_.MergeEdge(first_, second_, mode_, domain_, merged_)))
    {
      Print()->TraPrint("MergeEdgeBetter: Pb MergeEdge KO\n");
      return VYR_FAIL("the two edges to merge could not be merged");
    }
    return S_OK;
  }

  HRESULT FindPivot()
  {
    VyrQelTopVertex* ends1[2] = {nullptr, nullptr};
    VyrQelTopVertex* ends2[2] = {nullptr, nullptr};
    first_->GetCurrentVertices(ends1[0], ends1[1]);
    second_->GetCurrentVertices(ends2[0], ends2[1]);
    if (!ends1[0] || !ends1[1] || !ends2[0] || !ends2[1])
    {
      Print()->TraPrint("MergeEdgeBetter: Pb MergeEdge KO \n");
      return VYR_FAIL("an edge to merge has lost a current vertex");
    }
    pivot_ = ends1[0];
    far_ = ends1[1];
    if (ends2[1] == far_)
      std::swap(pivot_, far_);
    return S_OK;
  }

  HRESULT ActivateInternals()
  {
    for (int i = 0; i < internals_.Size(); ++i)
    {
      auto* vertex = static_cast<VyrQelTopVertex*>(internals_.GetAt(i));
      VyrQelTopVertex* current = vertex ? vertex->GetCurrentVertex() : nullptr;
      VyrQelTopEdge* a = nullptr;
      VyrQelTopEdge* b = nullptr;
      if (!current || FAILED(modifier_.ActivateVertex(current, a, b)))
      {
        Print()->TraPrint("MergeEdgeBetter: Pb Activate Vertex : %d \n", i);
        return VYR_FAIL("an inner vertex of the edges to merge could not be activated");
      }
    }
    return S_OK;
  }

  // The domain contour that holds both chains.
  HRESULT FindContour()
  {
    VyrQelTopVertex* x =
        firstInternals_.Size() > 0 ? static_cast<VyrQelTopVertex*>(firstInternals_.GetAt(0)) : nullptr;
    VyrQelTopVertex* y =
        secondInternals_.Size() > 0 ? static_cast<VyrQelTopVertex*>(secondInternals_.GetAt(0)) : nullptr;
    if (x)
      x = x->GetCurrentVertex();
    if (y)
      y = y->GetCurrentVertex();
    VyrQelListOfTopologicalObject candidates;
    if (x && y)
      x->GetCommonObjects(y, VyrQelTopologicalDimension::Domain, candidates, 0, nullptr);
    else if (x)  // a vertex answers only for another vertex: the edge answers for itself and a vertex
      second_->GetCommonObjects(x, VyrQelTopologicalDimension::Domain, candidates);
    else if (y)
      first_->GetCommonObjects(y, VyrQelTopologicalDimension::Domain, candidates);
    const int n = internals_.Size();
    // Only the first active domain with a single active contour is searched.
    for (VyrQelTopDomain* candidate : VyrTyped<VyrQelTopDomain>(candidates))
    {
      if (!candidate || !candidate->IsActive() || candidate->GetNumberOfActiveContour() != 1)
        continue;
      for (int c = 0; c < candidate->GetNumberOfContour() && !contour_; ++c)
      {
        VyrQelTopDomainContour* own = candidate->GetDomainContour(c);
        if (own && own->IsActive() && (candidates.Size() < 2 || own->GetNumberOfComponents() == n + 2))
          contour_ = own;
      }
      break;
    }
    if (!contour_ && first_->GetDegree(0) == 1 && second_->GetDegree(0) == 1 && domain_->GetNumberOfContour() > 0)
      contour_ = domain_->GetDomainContour(0);
    if (!contour_)
    {
      Print()->TraPrint("MergeEdgeBetter: Pb MergeEdge KO contour not found\n");
      return VYR_FAIL("no active contour of the domain holds both edges to merge");
    }
    return S_OK;
  }

  HRESULT StartChains()
  {
    VyrQelTopEdgeUse* prevUse = nullptr;
    int prevDirection = 0;
    if (FAILED(contour_->InitializePathFromVertex(pivot_, chains_[0].start, chains_[0].direction, prevUse,
                                                  prevDirection)))
      chains_[0].start = nullptr;
    chains_[1].start = prevUse;
    chains_[1].direction = prevDirection;
    if (!chains_[0].start)
    {
      LogFailure("\"VyrQelTopModifier::MergeEdgeBetter ( curEdgeUse = NULL ) \"");
      return VYR_FAIL("no edge use leaves the pivot vertex along the contour");
    }
    if (!chains_[1].start)
    {
      LogFailure("\"VyrQelTopModifier::MergeEdgeBetter ( prevEdgeUse = NULL ) \"");
      return VYR_FAIL("no edge use arrives at the pivot vertex along the contour");
    }
    return S_OK;
  }

  // The cumulative lengths from the pivot of the internal vertices met along each chain.
  HRESULT MeasureChains()
  {
    for (int k = 0; k < 2; ++k)
    {
      VyrQelTopEdgeUse* use = chains_[k].start;
      for (int guard = 0; use && guard < contour_->GetNumberOfComponents(); ++guard)
      {
        lengths_[k] += use->GetEdge()->GetLengthOnTess();
        VyrQelTopVertex* end = FarVertex(chains_[k], use);
        if (end == far_)
          break;
        abscissas_[k].push_back(lengths_[k] == 0.0 ? scale_ * kAtPivotRatio : lengths_[k]);
        use = Step(chains_[k], use);
      }
    }
    mean_ = 0.5 * (lengths_[0] + lengths_[1]);
    if (lengths_[0] <= 0.0 || lengths_[1] <= 0.0)
    {
      LogFailure("\"VyrQelTopModifier::MergeEdgeBetter ( abscCut <= 0.0 ou abscCut >= 1.0  ) \"");
      return VYR_FAIL("a chain of edges to merge has no length");
    }
    return S_OK;
  }

  // Signed positions on the mean length: positive for chain 1's vertices, negative for chain 2's;
  // neighbours of both chains close together pair up (0) and need no cut.
  void PairPositions()
  {
    std::size_t i1 = 0;
    std::size_t i2 = 0;
    while (i1 < abscissas_[0].size() && i2 < abscissas_[1].size())
    {
      const double a1 = abscissas_[0][i1];
      const double a2 = abscissas_[1][i2];
      if (a2 / lengths_[1] <= a1 / lengths_[0])
      {
        positions_.push_back(-a2 * mean_ / lengths_[1]);
        ++i2;
      }
      else
      {
        positions_.push_back(a1 * mean_ / lengths_[0]);
        ++i1;
      }
    }
    for (; i1 < abscissas_[0].size(); ++i1)
      positions_.push_back(abscissas_[0][i1] * mean_ / lengths_[0]);
    for (; i2 < abscissas_[1].size(); ++i2)
      positions_.push_back(-abscissas_[1][i2] * mean_ / lengths_[1]);
    const double pairing = std::min(geometrySize_, mean_ / kPairingShare);
    for (std::size_t i = 0; i + 1 < positions_.size(); ++i)
    {
      if (positions_[i] * positions_[i + 1] < 0.0 &&
          std::fabs(std::fabs(positions_[i]) - std::fabs(positions_[i + 1])) < pairing)
      {
        positions_[i] = positions_[i + 1] = 0.0;
        ++i;
      }
    }
  }

  // The cut of the other chain at a vertex of one chain.
  HRESULT CutAt(double position)
  {
    const int k = position > 0.0 ? 1 : 0;  // the chain that is cut
    double target = std::fabs(position) * lengths_[k] / mean_;
    double total = 0.0;
    for (VyrQelTopEdgeUse* use = chains_[k].start; use; use = Step(chains_[k], use))
    {
      total += use->GetEdge()->GetLengthOnTess();
      if (FarVertex(chains_[k], use) == far_)
        break;
    }
    if (target > total)
    {
      Print()->TraPrint("MergeEdgeBetter: Troncature de l abscisse\n");
      target = total;
    }
    VyrQelTopEdgeUse* use = chains_[k].start;
    double cumulated = 0.0;
    for (; use; use = Step(chains_[k], use))
    {
      cumulated += use->GetEdge()->GetLengthOnTess();
      if (cumulated >= target || FarVertex(chains_[k], use) == far_)
        break;
    }
    if (!use)
    {
      LogFailure("\"VyrQelTopModifier::MergeEdgeBetter ( curEdgeUse = NULL ) \"");
      return VYR_FAIL("no edge use of the chain reaches the place of a cut");
    }
    VyrQelTopEdge* edge = use->GetEdge();
    const double length = edge->GetLengthOnTess();
    const bool oriented = use->IsFlagged(kUseForwards) > 0;
    const bool forwards = chains_[k].direction == 1;
    const double relative =
        (oriented == forwards) ? (length - (cumulated - target)) / length : (cumulated - target) / length;
    const bool firstUse = use == chains_[k].start;
    VyrQelTopVertex* vertex = nullptr;
    VyrQelTopEdge* e1 = nullptr;
    VyrQelTopEdge* e2 = nullptr;
    VYR_TRY(CutEdge(edge, relative, vertex, e1, e2));
    // With undo on, the cut hands the domain and its contours over to copies: the contour is taken
    // again from the other chain, whose first use the cut left alone.
    contour_ = chains_[1 - k].start->GetContour();
    if (!contour_)
    {
      Print()->TraPrint("MergeEdgeBetter: Pb MergeEdge KO contour not found\n");
      return VYR_FAIL("a cut lost the contour of the edges to merge");
    }
    if (firstUse && vertex)
      RestartChain(k, e1, e2);
    return S_OK;
  }

  // The cut at relative, moved on a little while it is refused at a vertex that is not in a wire.
  HRESULT CutEdge(VyrQelTopEdge* edge, double relative, VyrQelTopVertex*& vertex, VyrQelTopEdge*& e1,
                  VyrQelTopEdge*& e2)
  {
    int kind = 0;
    for (;;)
    {
      const std::int16_t code =
          modifier_.CutEdgeOrBetter(edge, relative, kExactCutRatio * scale_, vertex, e1, e2, kind);
      if (code == 0)
        return S_OK;
      if ((code == 1 || code == 2) && !InWire(vertex))
      {
        Print()->TraPrint("MergeEdgeBetter : ECHEC SUR LE CUT = %d \n", code);
        relative += code == 1 ? kCutNudge : -kCutNudge;
        if (relative > 0.0 && relative < 1.0)
          continue;
        LogFailure("\"VyrQelTopModifier::MergeEdgeBetter ( abscCut <= 0.0 ou abscCut >= 1.0  ) \"");
        return VYR_FAIL("a chain cannot be cut near the other chain's vertex");
      }
      LogFailure("\"VyrQelTopModifier::MergeEdgeBetter ( Cut_KO = 0 ) \"");
      return VYR_FAIL("a chain could not be cut at the other chain's vertex");
    }
  }

  // The chain's first use was cut: its place goes to the new use that leaves the pivot.
  void RestartChain(int k, const VyrQelTopEdge* e1, const VyrQelTopEdge* e2)
  {
    VyrQelTopEdgeUse* use0 = nullptr;
    int direction0 = 0;
    VyrQelTopEdgeUse* prev0 = nullptr;
    int prevDirection0 = 0;
    if (FAILED(contour_->InitializePathFromVertex(pivot_, use0, direction0, prev0, prevDirection0)))
      return;
    for (VyrQelTopEdgeUse* candidate : {use0, prev0})
    {
      if (!candidate)
        continue;
      const Chain probe{candidate, candidate == use0 ? direction0 : prevDirection0};
      if (candidate->GetEdge() == e1 || candidate->GetEdge() == e2)
        chains_[k] = probe;
    }
  }

  // The merges, step by step along both chains, then the merged vertices inactivated.
  HRESULT MergeChains()
  {
    ConcatenationGuard concatenation(manager_);
    VyrQelTopEdgeUse* uses[2] = {chains_[0].start, chains_[1].start};
    for (bool stop = false; !stop;)
      VYR_TRY(MergeStep(uses, stop));

    HRESULT result = S_OK;
    if (!remembered_.empty())
    {
      for (VyrQelTopVertex* vertex : remembered_)
      {
        VyrQelTopEdgeWire* wire = nullptr;
        result = modifier_.InactivateVertex(vertex, wire, 1, nullptr);
        if (FAILED(result))
          break;
      }
      merged_ = remembered_.front()->GetCurrentEdgeWire();
    }
    concatenation.Restore();
    if (concatenation.WasOn() && merged_)
      InactivateEndsAfterMerge(modifier_, merged_, modifier_._OperInactivateVertex, modifier_.InactivationUndoFlag());
    return result;
  }

  // One step: the far vertices of the two current uses merged (short of the far vertex), then their
  // edges; stop at the far vertex.
  HRESULT MergeStep(VyrQelTopEdgeUse* uses[2], bool& stop)
  {
    if (!uses[0])
    {
      LogFailure("\"VyrQelTopModifier::MergeEdgeBetter ( curEdgeUse1 = NULL ) \"");
      return VYR_FAIL("the first chain ends before the far vertex");
    }
    if (!uses[1])
    {
      LogFailure("\"VyrQelTopModifier::MergeEdgeBetter ( curEdgeUse2 = NULL ) \"");
      return VYR_FAIL("the second chain ends before the far vertex");
    }
    VyrQelTopDomain* dom1 = uses[0]->GetDomain();
    VyrQelTopDomain* dom2 = uses[1]->GetDomain();
    if (!dom1)
    {
      LogFailure("\"VyrQelTopModifier::MergeEdgeBetter ( dom1 = NULL ) \"");
      return VYR_FAIL("an edge use of the first chain lies in no domain");
    }
    if (!dom2)
    {
      LogFailure("\"VyrQelTopModifier::MergeEdgeBetter ( dom2 = NULL ) \"");
      return VYR_FAIL("an edge use of the second chain lies in no domain");
    }
    if (dom1 != dom2)
    {
      LogFailure("\"VyrQelTopModifier::MergeEdgeBetter ( dom1 != dom2 ) \"");
      return VYR_FAIL("the two chains lie in different domains");
    }
    VyrQelTopVertex* v1 = FarVertex(chains_[0], uses[0]);
    VyrQelTopVertex* v2 = FarVertex(chains_[1], uses[1]);
    const bool stop1 = v1 == far_;
    const bool stop2 = v2 == far_;
    if (stop1 != stop2)
    {
      LogFailure("\"VyrQelTopModifier::MergeEdgeBetter ( stop1 et !stop2 ou !stop et stop2 ) \"");
      return VYR_FAIL("one chain reaches the far vertex before the other");
    }
    VyrQelTopEdgeUse* next[2] = {stop1 ? nullptr : Step(chains_[0], uses[0]),
                                 stop2 ? nullptr : Step(chains_[1], uses[1])};
    if (!stop1)
      VYR_TRY(MergeVertices(v1, v2, dom1));
    VyrQelTopEdge* mergedEdge = nullptr;
    if (FAILED(modifier_.MergeEdge(uses[0]->GetEdge(), uses[1]->GetEdge(), 0, nullptr, mergedEdge)))
    {
      Print()->TraPrint("MergeEdgeBetter : MergeEdge KO\n");
      return VYR_FAIL("two edges of the chains could not be merged");
    }
    if (!mergedEdge)
    {
      LogFailure("\"VyrQelTopModifier::MergeEdgeBetter ( edgeMerge = NULL ) \"");
      return VYR_FAIL("the merge of two edges of the chains gave no edge");
    }
    merged_ = mergedEdge;
    stop = stop1;
    if (!stop)
    {
      uses[0] = next[0];
      uses[1] = next[1];
    }
    return S_OK;
  }

  HRESULT MergeVertices(VyrQelTopVertex* v1, VyrQelTopVertex* v2, VyrQelTopDomain* domain)
  {
    if (!v1 || !v2)
    {
      LogFailure("\"VyrQelTopModifier::MergeEdgeBetter ( vertexMerge1 = NULL ou vertexMerge2 = NULL ) \"");
      return VYR_FAIL("a vertex of the chains to merge is missing");
    }
    VyrQelTopVertex* mergedVertex = nullptr;
    if (FAILED(modifier_.MergeVertexOrBetter(v1, v2, 0, domain, nullptr, nullptr, mergedVertex, 1)))
    {
      Print()->TraPrint("MergeEdgeBetter : MergeVertex KO\n");
      return VYR_FAIL("two vertices of the chains could not be merged");
    }
    if (!mergedVertex)
    {
      LogFailure("\"VyrQelTopModifier::MergeEdgeBetter ( vertexMerge = NULL ) \"");
      return VYR_FAIL("the merge of two vertices of the chains gave no vertex");
    }
    remembered_.push_back(mergedVertex);
    return S_OK;
  }

  VyrQelTopModifier& modifier_;
  VyrQelTopEdge* const first_;
  VyrQelTopEdge* const second_;
  const std::int16_t mode_;
  VyrQelTopDomain* const domain_;
  VyrQelTopEdge*& merged_;

  VyrQelTopManager* manager_ = nullptr;
  double scale_ = 0.0;
  double geometrySize_ = 0.0;
  VyrQelListOfTopologicalObject internals_{1};  // the inner vertices of both edges, each once
  VyrQelListOfTopologicalObject firstInternals_;
  VyrQelListOfTopologicalObject secondInternals_;
  VyrQelTopVertex* pivot_ = nullptr;  // the end the two edges share, where the chains start
  VyrQelTopVertex* far_ = nullptr;
  VyrQelTopDomainContour* contour_ = nullptr;
  Chain chains_[2];
  std::vector<double> abscissas_[2];
  double lengths_[2] = {0.0, 0.0};
  double mean_ = 0.0;
  std::vector<double> positions_;
  std::vector<VyrQelTopVertex*> remembered_;  // the merged vertices, inactivated at the end
};

HRESULT VyrQelTopModifier::MergeEdgeBetter(VyrQelTopEdge* first, VyrQelTopEdge* second, std::int16_t mode,
                                           VyrQelTopDomain* domain, std::int16_t& status, VyrQelTopEdge*& merged)
{
  (void)status;
  ChainMerge merge(*this, first, second, mode, domain, merged);
  return merge.Merge();
}
