// Operators of the optimisation passes that are not written yet. The optimisation runs through
// them on every request, so each one logs once and leaves the mesh as it is (S_FALSE).
#include "VyrQelStCombine.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStMoveTriangle.h"
#include "VyrQelStRecombineTrias.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStSplit.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStSwap.h"
#include "VyrQelStTools.h"
#include "VyrQelStTopologicalCleanUp.h"
#include "VyrResult.h"

HRESULT VyrQelStRecombineTrias::CleanTriangles(VyrIQelStudio*, bool, bool, int& attempted, int& executed)
{
  attempted = executed = 0;
  VYR_NOT_YET("VyrQelStRecombineTrias::CleanTriangles");
  return S_FALSE;
}

HRESULT VyrQelStTopologicalCleanUp::CleanUpPartition(VyrIQelStPartition*, int& attempted, int& executed, int)
{
  attempted = executed = 0;
  VYR_NOT_YET("VyrQelStTopologicalCleanUp::CleanUpPartition");
  return S_FALSE;
}

HRESULT VyrQelStCombine::CombineElements(VyrIQelStPartition*, int& attempted, int& executed, const VyrQelStQualityFilter*, int)
{
  attempted = executed = 0;
  VYR_NOT_YET("VyrQelStCombine::CombineElements");
  return S_FALSE;
}

HRESULT VyrQelStCombine::Combines(VyrIQelStPartition*, int& attempted, int& executed, int, VyrQelStStack*)
{
  attempted = executed = 0;
  VYR_NOT_YET("VyrQelStCombine::Combines");
  return S_FALSE;
}

HRESULT VyrQelStSplit::SplitRotatingQuads(VyrIQelStPartition*, int& treated, int& executed, const VyrQelStQualityFilter*, int)
{
  treated = executed = 0;
  VYR_NOT_YET("VyrQelStSplit::SplitRotatingQuads");
  return S_FALSE;
}

HRESULT VyrQelStMoveTriangle::MoveTriangles(VyrIQelStPartition*, int& attempted, int& executed, const VyrQelStQualityFilter*, int)
{
  attempted = executed = 0;
  VYR_NOT_YET("VyrQelStMoveTriangle::MoveTriangles");
  return S_FALSE;
}

// The combine operator is not written yet: it changes nothing.
VyrQelStCombine::VyrQelStCombine(VyrIQelStudio*) {}

VyrQelStCombine::~VyrQelStCombine() = default;

void VyrQelStCombine::SetTripleMode(int) {}

HRESULT VyrQelStCombine::CombineAroundObject(VyrQelStFace*, VyrQelStObject*& next, VyrQelStCombine*, int& attempted,
                                             int& executed, const VyrQelStQualityFilter*, int, VyrQelStStack*,
                                             unsigned char)
{
  next = nullptr;
  attempted = executed = 0;
  VYR_NOT_YET("VyrQelStCombine::CombineAroundObject");
  return S_FALSE;
}

HRESULT SplitEdgeAroundOverconnectedNode(VyrIQelStPartition*, int& attempted, int& executed, VyrQelStEdge*)
{
  attempted = executed = 0;
  return VYR_NOT_YET("SplitEdgeAroundOverconnectedNode");
}

HRESULT VyrQelStCondensation::CondenseNodes(VyrQelStListOfObjects&, double, int)
{
  return VYR_NOT_YET("VyrQelStCondensation::CondenseNodes");
}

// The topological clean-up is not written yet: it finds no irregular domain and changes nothing.
VyrQelStTopologicalCleanUp::VyrQelStTopologicalCleanUp(VyrIQelStudio* studio) : _Studio(studio) {}

VyrQelStTopologicalCleanUp::~VyrQelStTopologicalCleanUp() = default;

HRESULT VyrQelStTopologicalCleanUp::OptimizePartition(VyrIQelStPartition*, int& attempted, int& executed,
                                                      const VyrQelStQualityFilter*, int, int, VyrQelStStack*)
{
  attempted = executed = 0;
  VYR_NOT_YET("VyrQelStTopologicalCleanUp::OptimizePartition");
  return S_FALSE;
}

HRESULT VyrQelStTopologicalCleanUp::AnalyseNode(VyrQelStNode*, int& nbDomains, int& regular, int& irregular,
                                                int& cannotClean, int, int)
{
  nbDomains = regular = irregular = cannotClean = 0;
  return VYR_NOT_YET("VyrQelStTopologicalCleanUp::AnalyseNode");
}

HRESULT VyrQelStTopologicalCleanUp::AnalyseFace(VyrQelStFace*, VyrQelStTopologicalCleanUp*&, int, int)
{
  return VYR_NOT_YET("VyrQelStTopologicalCleanUp::AnalyseFace");
}

HRESULT VyrQelStTopologicalCleanUp::AnalysePartition(VyrIQelStPartition*, int& nbDomains, int& regular,
                                                     int& irregular, int& cannotClean, int& optimisable, int, int)
{
  nbDomains = regular = irregular = cannotClean = optimisable = 0;
  VYR_NOT_YET("VyrQelStTopologicalCleanUp::AnalysePartition");
  return S_FALSE;
}

HRESULT VyrQelStTopologicalCleanUp::OptimizeNode(VyrQelStNode*, const VyrQelStQualityFilter*, int, int)
{
  return VYR_NOT_YET("VyrQelStTopologicalCleanUp::OptimizeNode");
}

HRESULT VyrQelStTopologicalCleanUp::OptimizeFace(VyrQelStFace*, VyrQelStTopologicalCleanUp*&, int& attempted,
                                                 int& executed, const VyrQelStQualityFilter*, int, int)
{
  attempted = executed = 0;
  return VYR_NOT_YET("VyrQelStTopologicalCleanUp::OptimizeFace");
}
