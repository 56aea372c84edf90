// The fixed sequence of local operators that improves the mesh of one edge or face partition in a
// pass of the studio's optimisation.
#include "VyrQelExtIStPartition.h"

#include "VyrQelStCombine.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStMerge.h"
#include "VyrQelStMoveTriangle.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSplit.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStSwap.h"
#include "VyrQelStTools.h"
#include "VyrQelStTopologicalCleanUp.h"
#include "VyrQelStudioBase.h"
#include "VyrSwitch.h"

namespace
{
// One operator's counts go to the caller's totals and to the studio's pair of that operator.
class OperatorRun
{
public:
  OperatorRun(VyrQelStudioBase& studio, int& attempted, int& executed)
      : _studio(studio),
        _attempted(attempted),
        _executed(executed)
  {}

  template <class Call>
  HRESULT operator()(VyrQelStOperator pair, Call call)
  {
    // Fresh counters for each call let the studio's pair receive only what this operator did. With
    // the caller's running totals in their place, the work of earlier operators would be added to
    // the pair again.
    int attempted = 0;
    int executed = 0;
    const HRESULT result = call(attempted, executed);
    // The counts are booked before anyone looks at the result, so an operator that fails part way
    // still shows up in both sets of totals.
    _attempted += attempted;
    _executed += executed;
    _studio.AddOperatorCounts(pair, static_cast<unsigned int>(attempted), static_cast<unsigned int>(executed));
    return result;
  }

private:
  VyrQelStudioBase& _studio;
  int& _attempted;
  int& _executed;
};

// A hole in the topology is left alone only while the studio is not restricted to simplices; in a
// simplex-only studio it is optimised like its neighbours. The cast is there because the studio
// arrives as a const reference.
bool IsSkippedHole(VyrIQelStPartition& partition, const VyrQelStudioBase& studio)
{
  return !const_cast<VyrQelStudioBase&>(studio).IsSimplexOnly() && partition.IsTopologyHole();
}
}  // namespace

// Runs one operator through the local object named run and leaves OptimizeMesh at once if it
// fails; S_FALSE counts as success and the sequence goes on. The do-while makes the expansion a
// single statement, so it can follow an if without braces. Inside the call, a and e are the fresh
// counters of OperatorRun.
#define VYR_RUN(pair, call)                                                                 \
  do                                                                                        \
  {                                                                                         \
    const HRESULT ran = run(VyrQelStOperator::pair, [&](int& a, int& e) { return (call); }); \
    if (FAILED(ran))                                                                        \
      return ran;                                                                           \
  } while (false)

// Passes count from 0, so with passCount 3 the closing steps run in pass 2. Each operator works on
// the mesh its predecessor left, which makes the order below part of the result. A partition that
// is not eligible returns S_OK with the totals untouched.
HRESULT VyrQelExtIStPartition::OptimizeMesh(int pass, int& attempted, int& executed, int passCount,
                                            unsigned char rerun, unsigned char simplexMode, unsigned char full)
{
  if (!_Studio)
    return E_UNEXPECTED;
  VyrQelStudioBase& studio = *_Studio;
  if (!IsTopoOpimizable() || IsSkippedHole(*this, studio))
    return S_OK;
  // The sons are stored behind the fathers in the same array. A single unsuitable son is enough to
  // leave this partition as it is, because its mesh is shared with that son.
  for (std::uint32_t i = 0; i < _NbSons; ++i)
  {
    VyrIQelStPartition* son = _Fathers[_NbFathers + i];
    if (son->IsSimplexOnly() || !son->IsTopoOpimizable() || IsSkippedHole(*son, studio))
      return S_OK;
  }
  const bool simplex = IsSimplexOnly() != 0;
  const bool last = pass == passCount - 1;
  // Simplex work is limited to passes 0 and 1 and is not repeated on a rerun. The last-pass steps
  // for simplices further down are therefore reached only when passCount is 1 or 2.
  if ((simplex || simplexMode) && (rerun || pass > 1))
    return S_OK;

  OperatorRun run(studio, attempted, executed);
  const int dimension = GetDimension();
  // This is the one operator that a partition of dimension 0 can get, so it has to stand before
  // the return for dimensions 0 and 3.
  if (full && !simplexMode && !simplex && pass >= 1 && dimension < 3)
    VYR_RUN(OverconnectedNodes, VyrQelStSplitEdge::SplitEdgeAroundOverconnectedNode(this, a, e));
  if (dimension == 0 || dimension == 3)
    return S_OK;

  const VyrQelStQualityFilter f3{VyrQelStQualityFilter::BadOrWarning, 1.0};
  const VyrQelStQualityFilter f1{VyrQelStQualityFilter::Bad, 1.0};
  const VyrQelStQualityFilter f0{VyrQelStQualityFilter::WorstAboveThreshold, 1.0};
  const VyrQelStQualityFilter f5{VyrQelStQualityFilter::ThirdFlag, 1.0};

  if (dimension == 1)
  {
    if (full)
    {
      VYR_RUN(SplitBoundaryEdges, VyrQelStSplitEdge::SplitBoundaryEdges(this, a, e, pass));
      VYR_RUN(CondenseTriangles, VyrQelStCondensation::CondenseTriangles(this, a, e, &f0, 0, nullptr));
    }
    // This does not depend on full, so the last pass does it even when the ordinary edge operators
    // are switched off. Both calls are booked under the same operator pair.
    if (last && !simplex)
    {
      VYR_RUN(CondenseTriangleFE, VyrQelStSplitEdge::SplitBoundaryEdgesFE(this, a, e, pass));
      VYR_RUN(CondenseTriangleFE, VyrQelStCondensation::CondenseTrianglesFE(this, a, e, pass, nullptr));
    }
    return S_OK;
  }

  // Both switches are constructed once, when a face first gets here, and are then shared by later
  // calls.
  static const VyrSwitch tetImprovement("VyrQelTetMesherImprovement");
  static const VyrSwitch noTriaImprovement("VyrQelNoTriaDistributionImprovement");
  const bool notSimplex = !simplex;
  const bool first = pass == 0 && !rerun;
  // Evaluated only after the tests for the last pass and for non-simplex have held, so the studio
  // is asked at the moment the answer is needed.
  auto regularity = [&studio] { return studio.GetOptimizeRegularity() > 0; };

  if (full && notSimplex && first)
    VYR_RUN(CleanIrregularities, VyrQelStTopologicalCleanUp::CleanUpPartition(this, a, e, 0));
  if (full && notSimplex && pass > 0 && !IsNoSimplex())
    VYR_RUN(CondenseBadHeight, VyrQelStCondensation::CondenseBadHeightElements(this, a, e, &f1, 1));
  if (full && notSimplex)
    VYR_RUN(MergeTrias, VyrQelStMerge::MergeTrias(this, a, e, pass, 0, nullptr));
  if (full && notSimplex)
    VYR_RUN(CombinesTrias, VyrQelStCombine::Combines(this, a, e, pass, nullptr));
  if (full && notSimplex && first)
    VYR_RUN(MergeQuads, VyrQelStMerge::MergeQuads(this, a, e));
  if (full && notSimplex)
    VYR_RUN(CombinesQuad, VyrQelStCombine::CombineElements(this, a, e, &f1, 1));
  if (full && notSimplex)
    VYR_RUN(CondenseTriVertex, VyrQelStCondensation::CondenseTriVertex(this, a, e, &f1, 0));
  if (full && notSimplex)
    VYR_RUN(CondenseTriangles, VyrQelStCondensation::CondenseTriangles(this, a, e, &f0, 0, nullptr));
  if (full)
    VYR_RUN(SuppressInternalNodes, VyrQelStCondensation::SuppressInternalNodes(this, a, e, pass));
  if (full)
    VYR_RUN(Swaps, VyrQelStSwap::Swaps(this, a, e, simplexMode ? 0 : 1));
  if (last && notSimplex)
    VYR_RUN(Swaps, VyrQelStSwap::SwapForRegularity(this, a, e, &f1, 1, nullptr));
  if (pass == 0 && simplex && tetImprovement.IsOn())
    VYR_RUN(SplitEdges, VyrQelStSplitEdge::SplitForQuality(this, a, e, nullptr, 0));
  if (full && pass > 0)
    VYR_RUN(CondenseElements, VyrQelStCondensation::CondenseElements(this, a, e, &f1, notSimplex ? 1 : 0));
  if (full && pass > 0 && notSimplex)
    VYR_RUN(MergeTrias, VyrQelStMerge::MergeTrias(this, a, e, pass, 0, nullptr));
  if (full && pass > 0 && notSimplex)
    VYR_RUN(SplitEdges, VyrQelStSplitEdge::SplitEdges(this, a, e, &f1, 1));
  // Quads are split only in pass 0, whereas SplitEdges above waits for pass 1 and later, so one
  // pass does not do both.
  if (full && notSimplex && pass == 0)
    VYR_RUN(SplitQuads, VyrQelStSplit::SplitQuads(this, a, e, IsNoSimplex() ? &f5 : &f1, 0, 0));
  if (last && simplex)
    VYR_RUN(Swaps, VyrQelStSwap::SwapForGeometry(this, a, e, &f3, studio.GetCriteriaSetForGeometry()));
  // Without a test of full, this runs in each non-simplex pass. In a full pass it is the second
  // such run and picks up triangles that the operators in between have left.
  if (notSimplex)
    VYR_RUN(CondenseTriVertex, VyrQelStCondensation::CondenseTriVertex(this, a, e, &f1, 0));
  if (last && notSimplex)
  {
    // The wider filter goes first and the narrower one then works on what remains; both add to the
    // same pair.
    VYR_RUN(RemoveIrrTrias, VyrQelStRemoveIrregularTrias(this, a, e, &f3, 1));
    VYR_RUN(RemoveIrrTrias, VyrQelStRemoveIrregularTrias(this, a, e, &f1, 1));
  }
  if (last && notSimplex)
    VYR_RUN(CleanIrregularities, VyrQelStTopologicalCleanUp::CleanUpPartition(this, a, e, pass));
  if (last && notSimplex && regularity())
    VYR_RUN(SuppressInternalNodes, VyrQelStCondensation::CondenseRotatingTrias(this, a, e, pass, nullptr));
  if (last && notSimplex && regularity())
    VYR_RUN(SplitQuads, VyrQelStSplit::SplitRotatingQuads(this, a, e, &f1, 1));
  if (!last)
    return S_OK;
  if (notSimplex && regularity())
    VYR_RUN(RemoveIrrTrias, VyrQelStRemoveIrregularTrias(this, a, e, &f1, 1));
  if (simplex)
    return S_OK;
  if (!noTriaImprovement.IsOn())
    VYR_RUN(MoveTrias, VyrQelStMoveTriangle::MoveTriangles(this, a, e, &f3, 1));
  return S_OK;
}

#undef VYR_RUN
