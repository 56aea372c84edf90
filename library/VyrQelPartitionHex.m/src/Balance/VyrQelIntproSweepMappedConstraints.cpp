/*
 * Turns the rule that facing parts of a mesh carry equal element counts into linear equations over
 * the balancer's variables. Build handles the sweep volumes first and the mapped domains second;
 * in both passes one side enters with positive terms and the other with negative ones. Partitions
 * and edges become terms through the index that the variable set gives them, so the variables have
 * to be numbered and created beforehand. An index below 1 stops the build with E_UNEXPECTED.
 */
#include "VyrQelIntproSweepMappedConstraints.h"

#include "VyrQelIntproEquation.h"
#include "VyrQelIntproEquationSystem.h"
#include "VyrQelIntproMappedDomain.h"
#include "VyrQelIntproVariableSet.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPHMIntproSweepLoop.h"
#include "VyrQelPHMIntproSweepVol.h"
#include "VyrQelPHMSeedBalancer.h"
#include "VyrQelPHMSweepVolManager.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <memory>
#include <utility>
#include <vector>

namespace
{
// The opposite side pairs of a mapped entry by its side count.
HRESULT OppositePairs(const VyrQelIntproMappedDomain& entry, std::vector<std::pair<int, int>>& pairs)
{
  switch (entry.GetNumberOfSides())
  {
    case 2:
      pairs = {{0, 1}};
      return S_OK;
    // With three sides only 0 and 2 are paired and side 1 gets no equation. Build also insists
    // that both paired wires are closed.
    case 3:
      pairs = {{0, 2}};
      return S_OK;
    case 4:
      pairs = {{0, 2}, {1, 3}};
      return S_OK;
    default:
      return E_UNEXPECTED;
  }
}

bool IsClosed(const VyrQelTopWire* wire)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetCurrentVertices(start, end);
  // Closure is decided by vertex identity, not by position. A wire without a start vertex counts
  // as open.
  return start && start == end;
}
}  // namespace

// The equation count is taken at construction and later handed to AddEquation with every offer, so
// the moment this object is created matters, not just the moment Build runs.
VyrQelIntproSweepMappedConstraints::VyrQelIntproSweepMappedConstraints(VyrQelIntproEquationSystem& equations,
                                                                       VyrQelPHMSeedBalancer& balancer)
    : _Equations(equations), _Balancer(balancer), _FirstEquation(equations.GetNumberOfEquations())
{}

HRESULT VyrQelIntproSweepMappedConstraints::Build()
{
  VyrQelIntproVariableSet& variables = _Balancer.GetVariables();

  // Offers one equation; a null or duplicate one is dropped.
  const auto offer = [&](std::unique_ptr<VyrQelIntproEquation> equation) -> HRESULT {
    const HRESULT added = _Equations.AddEquation(equation.get(), _FirstEquation);
    // Ownership passes to the system only on S_OK. With any other result the unique_ptr still
    // deletes the equation, and a non-error code is reported as S_OK so the build goes on.
    if (added == S_OK)
      equation.release();
    return FAILED(added) ? added : S_OK;
  };
  const auto addPartitions = [&](VyrQelIntproEquation& equation, const VyrQelStListOfPartitions& partitions, int sign) {
    for (VyrIQelStPartition* partition : partitions)
    {
      // The index is that of the host, so merged partitions yield the same term number. Indices
      // start at 1 because the sign carries the side: reference partitions 3 and 5 against
      // partition 7 give the terms 3, 5 and -7, meaning n3 + n5 = n7.
      const int index = variables.GetIndexOfPartition(partition);
      if (index < 1)
        return E_UNEXPECTED;
      VYR_TRY(equation.AddTerm(sign * index));
    }
    return S_OK;
  };
  const auto addEdges = [&](VyrQelIntproEquation& equation, const VyrQelTopWire& wire, int sign) {
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(wire.GetEdges()))
    {
      const int index = variables.GetIndexOfEdge(object);
      if (index < 1)
        return E_UNEXPECTED;
      VYR_TRY(equation.AddTerm(sign * index));
    }
    return S_OK;
  };

  // Every loop of a sweep carries as many elements along the sweep as its reference loop.
  if (const VyrQelPHMSweepVolManager* sweeps = _Balancer.GetSweepManager())
  {
    for (int volume = 0; volume < variables.GetVolumes().Size(); volume++)
    {
      const VyrQelPHMIntproSweepVol* sweep = sweeps->GetSweepVol(volume);
      // A sweep needs at least two loops, and one loop with several partitions, before a
      // comparison says more than one variable against another.
      if (!sweep || sweep->GetNumberOfLoops() < 2 || sweep->AllLoopsSingle())
        continue;
      const int reference = sweep->GetReferenceLoop();
      const VyrQelPHMIntproSweepLoop* referenceLoop = sweep->GetLoop(reference);
      if (!referenceLoop)
        return E_UNEXPECTED;
      for (int loop = 0; loop < sweep->GetNumberOfLoops(); loop++)
      {
        const VyrQelPHMIntproSweepLoop* other = sweep->GetLoop(loop);
        if (loop == reference)
          continue;
        if (!other)
          return E_UNEXPECTED;
        // One partition against one is left out. Had the two been merged, both would resolve to
        // the same host h and the terms would be h and -h.
        if (referenceLoop->GetPartitions().GetNumberOf() == 1 && other->GetPartitions().GetNumberOf() == 1)
          continue;
        auto equation = std::make_unique<VyrQelIntproEquation>();
        VYR_TRY(addPartitions(*equation, referenceLoop->GetPartitions(), 1));
        VYR_TRY(addPartitions(*equation, other->GetPartitions(), -1));
        VYR_TRY(offer(std::move(equation)));
      }
    }
  }

  // Opposite sides of every mapped domain carry as many elements.
  for (const VyrQelIntproMappedDomain* item :
       VyrTyped<const VyrQelIntproMappedDomain>(_Balancer.GetMappedDomains()))
  {
    const auto& entry = *item;
    std::vector<std::pair<int, int>> pairs;
    VYR_TRY(OppositePairs(entry, pairs));
    for (const auto& [first, second] : pairs)
    {
      const VyrQelTopWire* firstWire = entry.GetSide(first);
      const VyrQelTopWire* secondWire = entry.GetSide(second);
      if (!firstWire || !secondWire)
        return E_UNEXPECTED;
      // Sides 0 and 2 of a three-sided domain are compared only as closed wires; an open one means
      // the domain does not have the expected ring shape.
      if (entry.GetNumberOfSides() == 3 && (!IsClosed(firstWire) || !IsClosed(secondWire)))
        return E_UNEXPECTED;
      if (firstWire->GetNbEdge() == 1 && secondWire->GetNbEdge() == 1)
        continue;
      auto equation = std::make_unique<VyrQelIntproEquation>();
      VYR_TRY(addEdges(*equation, *firstWire, 1));
      VYR_TRY(addEdges(*equation, *secondWire, -1));
      VYR_TRY(offer(std::move(equation)));
    }
  }
  return S_OK;
}
