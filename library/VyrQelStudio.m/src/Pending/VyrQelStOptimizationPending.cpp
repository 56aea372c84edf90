// Operators of the optimisation passes that are not written yet. The optimisation runs through
// them on every request, so each one logs once and leaves the mesh as it is (S_FALSE).
#include "VyrQelStCondensation.h"
#include "VyrQelStRecombineTrias.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStQualityEvaluator.h"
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
