// PreSolve: settles the opposite sides of mapped domains and the loops of sweeps locally, by moving
// their totals to a common target and spreading each side's change over its free partitions in
// proportion to their real sizes. What it cannot settle goes to the integer program.
#include "VyrQelPHMSeedBalancer.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "VyrIQelStPartition.h"
#include "VyrQelIntproMappedDomain.h"
#include "VyrQelIntproVariable.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelMsbStructuredDomain.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelPHMIntproSweepLoop.h"
#include "VyrQelPHMMidpointVolume.h"
#include "VyrQelPHMIntproSweepVol.h"
#include "VyrQelPHMSweepVolManager.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

namespace
{
using Kind = VyrQelIntproVariable::BoundKind;

// Limits how far one step may shrink a variable while both sides are free to move: 9 elements may
// drop to 6, not lower.
constexpr double kReduceRatio = 1.5;
constexpr int kMaxIterations = 30;
// Passes without progress are added up over the whole run and not reset by a better pass; the
// eleventh ends PreSolve.
constexpr int kMaxStalls = 10;

// Splits the total of a side by how far its variables can move. Values of 4 fixed, 3 locked and 5
// free give total 12, fixed 4, locked 3 and constrained false, which leaves 5 elements to
// redistribute. A side without partitions would count as constrained.
struct SideTotals
{
  int total = 0;
  int fixed = 0;
  int locked = 0;
  bool constrained = true;  // every variable fixed or locked
};

bool IsFree(const VyrQelIntproVariable* variable) { return variable->GetBoundKind() == Kind::Free; }

// The element count of a length at a size, as every seed of the balancer is computed.
int CountOf(double length, double size) { return VyrQelMath::ComputeNumberOfNode(length, size) + 1; }

// Appends the partitions in wire order. That order matters later, because AdjustSide breaks ties
// between equal rounding errors by position. One edge without a partition fails the whole wire.
HRESULT WirePartitions(VyrQelTopWire* wire, VyrQelStListOfPartitions& partitions)
{
  if (!wire)
    return E_UNEXPECTED;
  const int n = wire->GetNbEdge();
  for (int i = 0; i < n; ++i)
  {
    VyrQelTopEdge* edge = wire->GetEdge(i, nullptr);
    VyrIQelStPartition* partition = edge ? edge->GetStudioPartition() : nullptr;
    if (!partition)
      return E_UNEXPECTED;
    VYR_TRY(partitions.Add(partition));
  }
  return S_OK;
}

void Debug(bool on, const char* text)
{
  if (on)
    VyrQelTraceServices::_Print->TraPrint("%s", text);
}
}  // namespace

// Repeats passes over sweeps and mapped domains, because settling one pair can upset another that
// shares an edge. A pass without adjustments ends the loop. That does not prove that everything
// balances: pairs found unsolvable change nothing, but they have set _UseIntegerProgram on the
// way.
HRESULT VyrQelPHMSeedBalancer::PreSolve()
{
  Debug(_Debug, "\nSeed Balancing via PreSolve...\n");
  HRESULT result = S_OK;
  int previous = 0;
  int stalls = 0;
  for (int iteration = 0;; ++iteration)
  {
    _Adjustments = 0;
    for (VyrQelPHMIntproSweepVol* sweep : CollectSweeps())
    {
      // Single loops already share a variable through MergeSweepSingleLoops, so only sweeps with a
      // compound loop have work here.
      if ( sweep->GetNumberOfLoops() < 2 || sweep->AllLoopsSingle())
        continue;
      // The reference loop is the one with the fewest partitions; a loop of one cannot be beaten.
      int reference = 0;
      int fewest = sweep->GetLoop(0)->GetPartitions().GetNumberOf();
      for (int l = 1; l < sweep->GetNumberOfLoops() && fewest > 1; ++l)
      {
        const int n = sweep->GetLoop(l)->GetPartitions().GetNumberOf();
        if (n < fewest)
        {
          fewest = n;
          reference = l;
        }
      }
      const VyrQelStListOfPartitions& referenceList = sweep->GetLoop(reference)->GetPartitions();
      for (int l = 0; l < sweep->GetNumberOfLoops(); ++l)
      {
        if (l == reference)
          continue;
        const VyrQelStListOfPartitions& other = sweep->GetLoop(l)->GetPartitions();
        if (referenceList.GetNumberOf() == 1 && other.GetNumberOf() == 1)
          continue;
        // Each of the other loops is compared with the reference only. When both are free the
        // reference moves too, which can undo a loop settled earlier in this pass; the next pass
        // picks that up.
        result = BalanceSides(referenceList, other);
        if (FAILED(result))
          return result;
      }
    }
    if (_MappedDomains.Size() > 0)
    {
      result = PreSolveMappedDomains();
      if (FAILED(result))
        return result;
    }
    if (_Debug)
      VyrQelTraceServices::_Print->TraPrint("End of PreSolve Iter %d; num adjustments = %d\n\n", iteration,
                                            _Adjustments);
    if (_Adjustments == 0)
      return result;
    // A pass that needs at least as many adjustments as the one before is a stall, so counts of 8,
    // 5, 5, 6 make two.
    if (iteration > 0 && _Adjustments >= previous)
      ++stalls;
    previous = _Adjustments;
    // After the thirtieth pass, or too many stalls, the current bounds are kept as they are and
    // the integer program is requested. This is not a failure.
    if (iteration == kMaxIterations - 1 || stalls > kMaxStalls)
    {
      Debug(_Debug, "\nPreSolve Warning: Unable to balance seeds via PreSolve.\n\n");
      _UseIntegerProgram = true;
      return result;
    }
  }
}

// Balances the same pairs that MergeMappedSingleSides ties. For a four-sided domain the second
// pair is tried only when the first did not fail.
HRESULT VyrQelPHMSeedBalancer::PreSolveMappedDomains()
{
  HRESULT result = S_OK;
  for (VyrQelIntproMappedDomain* domain : VyrTyped<VyrQelIntproMappedDomain>(_MappedDomains))
  {
    switch (domain->GetNumberOfSides())
    {
      case 2:
        result = BalanceWires(domain->GetSide(0), domain->GetSide(1));
        break;
      case 3:
        // With three sides, the first and the last are the closed loops that must match; the side
        // between them is not balanced.
        if (!domain->GetSide(0) || !domain->GetSide(2) || !domain->GetSide(0)->IsLoop() ||
            !domain->GetSide(2)->IsLoop())
          return E_UNEXPECTED;
        result = BalanceWires(domain->GetSide(0), domain->GetSide(2));
        break;
      case 4:
        result = BalanceWires(domain->GetSide(0), domain->GetSide(2));
        if (SUCCEEDED(result))
          result = BalanceWires(domain->GetSide(1), domain->GetSide(3));
        break;
      default:
        return E_UNEXPECTED;
    }
    if (FAILED(result))
      return result;
  }
  return result;
}

HRESULT VyrQelPHMSeedBalancer::BalanceWires(VyrQelTopWire* first, VyrQelTopWire* second)
{
  VyrQelStListOfPartitions a;
  VyrQelStListOfPartitions b;
  VYR_TRY(WirePartitions(first, a));
  VYR_TRY(WirePartitions(second, b));
  return BalanceSides(a, b);
}

HRESULT VyrQelPHMSeedBalancer::BalanceSides(VyrQelTopWire* first, VyrQelTopWire* second)
{
  return BalanceWires(first, second);
}

namespace
{
HRESULT Totals(const VyrQelIntproVariableSet& variables, const VyrQelStListOfPartitions& side, SideTotals& totals)
{
  totals = SideTotals{};
  for (VyrIQelStPartition* partition : side)
  {
    const VyrQelIntproVariable* variable = variables.GetVariableOfPartition(partition);
    if (!variable)
      return E_UNEXPECTED;
    const int value = variable->GetBoundValue();
    totals.total += value;
    // Kind is tested before the lock, so a fixed variable counts as fixed even if it also carries
    // a lock.
    if (!IsFree(variable))
      totals.fixed += value;
    else if (variable->IsHeavilyConstrained())
      totals.locked += value;
    else
      totals.constrained = false;
  }
  return S_OK;
}

// The largest change count among the variables of a side; -1 when a side cannot be read.
int MostChanges(const VyrQelIntproVariableSet& variables, const VyrQelStListOfPartitions& side)
{
  int most = -1;
  for (VyrIQelStPartition* partition : side)
  {
    const VyrQelIntproVariable* variable = variables.GetVariableOfPartition(partition);
    if (!variable)
      return -1;
    if (variable->GetChanges() > most)
      most = variable->GetChanges();
  }
  return most;
}
}  // namespace

// Only the locks of free variables go away. Fixed ones stay as they are, because
// SetHeavilyConstrained touches nothing else.
HRESULT VyrQelPHMSeedBalancer::RelaxSide(const VyrQelStListOfPartitions& side)
{
  Debug(_Debug, "PreSolve Warning: Resort to relaxing a fully constrained side.\n");
  return SetHeavilyConstrained(const_cast<VyrQelStListOfPartitions&>(side), false);
}

// Brings two opposite sides to equal totals. A constrained side stays put while the other follows
// it; if the follower cannot shrink enough, the lock on the constrained side is lifted and that
// side grows instead. Two free sides meet near their average. What no rule can settle is left
// unchanged for the integer program, still with S_OK. Side a is walked forward and side b backward
// throughout.
HRESULT VyrQelPHMSeedBalancer::BalanceSides(const VyrQelStListOfPartitions& a, const VyrQelStListOfPartitions& b)
{
  if (a.GetNumberOf() == 1 && b.GetNumberOf() == 1)
    return S_OK;
  SideTotals sa;
  SideTotals sb;
  VYR_TRY(Totals(_Variables, a, sa));
  VYR_TRY(Totals(_Variables, b, sb));
  const int d = sa.total - sb.total;
  if (d == 0)
    return S_OK;
  bool ca = sa.constrained;
  bool cb = sb.constrained;
  // The ratio applies only while the opposite side can move as well. Against a constrained side
  // this one has to do all the work, so it may shrink down to its floor.
  int ra = GetReducibleSeeds(a, false, cb ? 0.0 : kReduceRatio);
  int rb = GetReducibleSeeds(b, false, ca ? 0.0 : kReduceRatio);
  const int wholeA = GetReducibleSeeds(a, true, 0.0);
  const int wholeB = GetReducibleSeeds(b, true, 0.0);
  int residual = 0;

  if (ca && cb)
  {
    if (sa.locked == 0 && sb.locked == 0)
    {
      if (_Debug)
        VyrQelTraceServices::_Print->TraPrint(
            "PreSolve Warning: Unresolved imbalance of %d, because both opposites sides are (highly) fixed by user "
            "seeds and/or (fully) fixed by existing meshes.\n",
            std::abs(d));
      _UseIntegerProgram = true;
      return S_OK;
    }
    // A side qualifies if it has locks to lift and can then make the move: growing is possible in
    // any case, while shrinking by d must fit into what it can give up with its locks included.
    const bool aCan = sa.locked > 0 && (d < 1 || d <= wholeA);
    const bool bCan = sb.locked > 0 && (d > 0 || -d <= wholeB);
    bool relaxA = false;
    if (aCan && bCan)
      relaxA = !(sa.locked < sb.locked);
    else if (aCan || bCan)
      relaxA = aCan;
    else
    {
      if (_Debug)
        VyrQelTraceServices::_Print->TraPrint(
            "PreSolve Warning: Unresolved imbalance of %d, because both opposites sides are unrelaxably "
            "constrained.\n",
            std::abs(d));
      _UseIntegerProgram = true;
      return S_OK;
    }
    if (relaxA)
    {
      // After this the relaxed side counts as free and falls through to the branch below, where
      // the earlier test guarantees that the move fits. AdjustSide then locks it again at its new
      // total.
      VYR_TRY(RelaxSide(a));
      sa.locked = 0;
      ra = wholeA;
      ca = false;
    }
    else
    {
      VYR_TRY(RelaxSide(b));
      sb.locked = 0;
      rb = wholeB;
      cb = false;
    }
  }

  if (ca)
  {
    // With a held at 10 and b at 14, d is -4 and b must shrink by 4. If rb is 4 or more, b is
    // moved to 10 and locked there; if b were below 10 it would simply grow.
    if (d >= 0 || -d <= rb)
      return AdjustSide(b, sb.total, sb.fixed, sb.locked, sa.total, true, residual, false, false);
    if (sa.locked == 0)
    {
      if (_Debug)
        VyrQelTraceServices::_Print->TraPrint(
            "PreSolve Warning: Unresolved imbalance of %d, because the 2 opposites sides are both fully fixed or "
            "unrelaxably constrained.\n",
            std::abs(d));
      _UseIntegerProgram = true;
      return S_OK;
    }
    // The held side is the smaller one here, so it grows to the total of b. It is left unlocked,
    // which lets later pairs move it again.
    VYR_TRY(RelaxSide(a));
    return AdjustSide(a, sa.total, sa.fixed, 0, sb.total, false, residual, true, false);
  }
  if (cb)
  {
    if (d < 1 || d <= ra)
      return AdjustSide(a, sa.total, sa.fixed, sa.locked, sb.total, true, residual, true, false);
    if (sb.locked != 0)
    {
      VYR_TRY(RelaxSide(b));
      return AdjustSide(b, sb.total, sb.fixed, 0, sa.total, false, residual, false, false);
    }
    if (_Debug)
      VyrQelTraceServices::_Print->TraPrint(
          "PreSolve Warning: Unresolved imbalance of %d, because the 2 opposites sides are both fully fixed or "
          "unrelaxably constrained.\n",
          std::abs(d));
    _UseIntegerProgram = true;
    return S_OK;
  }

  // Neither side is settled: both move to a common target.
  const double average = 0.5 * (sa.total + sb.total);
  // Halves round up, so totals of 5 and 8 average 6.5 and aim at 7.
  int target = static_cast<int>(std::lround(average));
  const bool similar = HasTwoSimilarPartitions(a) || HasTwoSimilarPartitions(b);
  // Two nearly equal partitions can split only an even total evenly. The odd target moves towards
  // the side of the average: 5 and 8 give 7, which drops to 6, while 6 and 8 give exactly 7, which
  // rises to 8.
  if (similar && target % 2 != 0)
    target += average >= target ? 1 : -1;
  const int ma = MostChanges(_Variables, a);
  const int mb = MostChanges(_Variables, b);
  // When the target equals one total, the other side would do all the moving. If the side already
  // there has changed less often, the roles are swapped so that the same side is not pushed every
  // time: for 7 against 6 the target becomes 6. The swap is dropped when it would give similar
  // partitions an odd total.
  if (sa.total == target && ma < mb)
  {
    if (!(similar && sb.total % 2 != 0))
      target = sb.total;
  }
  else if (sb.total == target && mb <= ma)
  {
    if (!(similar && sa.total % 2 != 0))
      target = sa.total;
  }
  // The larger side may not be able to come down that far. With 12 elements, a target of 8 and 3
  // reducible, the target is lifted to 9, and the smaller side then grows to 9 as well.
  if (target < sa.total && sa.total - target > ra)
    target = sa.total - ra;
  else if (target < sb.total && sb.total - target > rb)
    target = sb.total - rb;
  if (sa.total != target)
    VYR_TRY(AdjustSide(a, sa.total, sa.fixed, sa.locked, target, false, residual, true, false));
  if (sb.total != target)
    return AdjustSide(b, sb.total, sb.fixed, sb.locked, target, false, residual, false, false);
  return S_OK;
}

// A wire whose partitions cannot be gathered reports 0, so it looks like a side that cannot
// shrink.
int VyrQelPHMSeedBalancer::GetReducibleSeeds(VyrQelTopWire* side, bool includeLocked, double limitRatio)
{
  VyrQelStListOfPartitions partitions;
  if (FAILED(WirePartitions(side, partitions)))
    return 0;
  return GetReducibleSeeds(partitions, includeLocked, limitRatio);
}

// Adds up how many elements the movable variables of a side can lose. Fixed ones give nothing, and
// locked ones count only with includeLocked. A ratio of 0 switches off the limit per step and
// leaves just the floor.
int VyrQelPHMSeedBalancer::GetReducibleSeeds(const VyrQelStListOfPartitions& side, bool includeLocked,
                                             double limitRatio)
{
  // A side of one closed edge (one father, or twice the same) keeps at least 3 elements.
  int floor = 1;
  if (side.GetNumberOf() == 1 && side[0]->GetDimension() == 1)
  {
    unsigned int n = 0;
    VyrIQelStPartition** fathers = side[0]->GetFathers(n);
    if (n == 1 || (n == 2 && fathers && fathers[0] == fathers[1]))
      floor = 3;
  }
  int reducible = 0;
  for (VyrIQelStPartition* partition : side)
  {
    const VyrQelIntproVariable* variable = _Variables.GetVariableOfPartition(partition);
    if (!variable || !IsFree(variable) || (!includeLocked && variable->IsHeavilyConstrained()))
      continue;
    const int value = variable->GetBoundValue();
    int minimum = floor;
    if (limitRatio > 0.0)
    {
      // With a ratio of 1.5, a value of 9 keeps 6 and offers 3, while a value of 2 keeps 1 and
      // offers 1. The floor still wins where it is higher.
      const int limited = static_cast<int>(std::lround(value / limitRatio));
      if (limited > minimum)
        minimum = limited;
      if (minimum < 1)
        minimum = 1;
    }
    if (value > minimum)
      reducible += value - minimum;
  }
  return reducible;
}

HRESULT VyrQelPHMSeedBalancer::AdjustSide(VyrQelTopWire* side, int currentTotal, int fixedTotal, int lockedTotal,
                                          int target, bool mark, int& residual, bool forward, bool includeAll)
{
  VyrQelStListOfPartitions partitions;
  VYR_TRY(WirePartitions(side, partitions));
  return AdjustSide(partitions, currentTotal, fixedTotal, lockedTotal, target, mark, residual, forward, includeAll);
}

// Spreads a new total over the adjustable variables by their initial values, not their current
// bounds, so repeated passes do not distort the proportions. Bounds may already be changed when it
// returns a residual other than zero; S_OK alone therefore does not mean that the target was met.
// A call whose target equals the current total returns early and sets no locks, whatever mark
// says.
HRESULT VyrQelPHMSeedBalancer::AdjustSide(const VyrQelStListOfPartitions& side, int currentTotal, int fixedTotal,
                                          int lockedTotal, int target, bool mark, int& residual, bool forward,
                                          bool includeAll)
{
  residual = 0;
  if (target == currentTotal)
    return S_OK;
  // Fixed and locked elements stay, so only the rest is shared out: a target of 15 with 4 fixed
  // and 3 locked leaves 8. With includeAll even the fixed variables are rescaled, and the whole
  // target is shared.
  const int freeTarget = includeAll ? target : target - fixedTotal - lockedTotal;
  if (freeTarget < 1)
  {
    Debug(_Debug, "Warning: Seeds cannot be reduced for an overly constrained side\n");
    return VYR_FAIL("the side is too constrained to reduce its seeds");
  }
  if (_Debug)
    VyrQelTraceServices::_Print->TraPrint("Applying a change of %d to the total bounds of the current side\n",
                                          target - currentTotal);
  // PreSolve reads this counter to see whether a pass still changed something.
  ++_Adjustments;

  const int n = side.GetNumberOf();
  std::vector<VyrQelIntproVariable*> variables(n, nullptr);
  std::vector<bool> adjustable(n, false);
  std::vector<double> initial(n, 0.0);
  double sum = 0.0;
  for (int i = 0; i < n; ++i)
  {
    variables[i] = _Variables.GetVariableOfPartition(side[i]);
    if (!variables[i])
      return E_UNEXPECTED;
    adjustable[i] = includeAll || (IsFree(variables[i]) && !variables[i]->IsHeavilyConstrained());
    if (adjustable[i])
    {
      initial[i] = _Variables.GetInitialValue(_Variables.GetIndexOfPartition(side[i]));
      sum += initial[i];
    }
  }
  // Reached when nothing on the side may move, or when its weights are all zero; the shares below
  // would otherwise divide by zero.
  if (sum == 0.0)
    return VYR_FAIL("the adjustable partitions of the side have no initial seeds");

  const double size = IsHalved() ? 2.0 * _Size : _Size;
  std::vector<double> errors(n, kNotAdjustable);
  int newTotal = 0;
  for (int step = 0; step < n; ++step)
  {
    const int i = forward ? step : n - 1 - step;
    if (!adjustable[i])
      continue;
    // With initial values 2.5 and 7.5 and 8 elements to share, the shares are 2.0 and 6.0. Each is
    // turned back into a length so that CountOf rounds it like every other count.
    const double share = initial[i] * freeTarget / sum;
    const int value = CountOf(share * size, size);
    variables[i]->SetBoundValue(value);
    // Positive when the variable got more than its share. The shares add up to freeTarget, so
    // these errors add up to the residual: 0.4, -0.1 and 0.7 give 1, and the third variable is the
    // one to lose an element.
    errors[i] = value - share;
    newTotal += value;
  }
  residual = newTotal - freeTarget;
  if (residual != 0)
  {
    if (_Debug)
      VyrQelTraceServices::_Print->TraPrint(
          "Resolving a seed imbalance of %d for a compound side due to roundoffs.\n", residual);
    // One pass per partition at most: each takes the variable whose rounding went furthest the
    // way of the residual and moves it one element back.
    for (int pass = 0; pass < n && residual != 0; ++pass)
    {
      const int best = PickRoundoffPosition(errors, residual, forward);
      if (best < 0)
        break;
      const int value = variables[best]->GetBoundValue() + (residual > 0 ? -1 : 1);
      if (value < 1)
      {
        // A variable never drops below one element. It leaves the candidates, and the attempt
        // still uses up a pass.
        errors[best] = kNotAdjustable;
        continue;
      }
      variables[best]->SetBoundValue(value);
      // The variable is now treated as exact, so others with an error in the right direction come
      // first, but it can be picked again if none is left.
      errors[best] = 0.0;
      residual += residual > 0 ? -1 : 1;
    }
    if (residual != 0)
    {
      if (_Debug)
        VyrQelTraceServices::_Print->TraPrint("PreSolve Warning: Unresolved imbalance of %d for a compound side\n",
                                              residual);
      // The side stays unlocked even if mark was set, since locking a wrong total would hold the
      // mismatch in place. The caller can tell from residual.
      return S_OK;
    }
  }
  if (mark)
    return SetHeavilyConstrained(const_cast<VyrQelStListOfPartitions&>(side), true);
  return S_OK;
}

// Finds the variable that should give up or take one element. A positive residual looks for the
// largest error, a negative one for the smallest.
int VyrQelPHMSeedBalancer::PickRoundoffPosition(std::span<const double> errors, int residual, bool forward)
{
  const int n = static_cast<int>(errors.size());
  int best = -1;
  double bestError = residual > 0 ? -1000.0 : 1000.0;
  // Only a strictly better error wins, so of equal errors the first met in the walk stays: the
  // first position walking forward, the last walking backward.
  for (int step = 0; step < n; ++step)
  {
    const int i = forward ? step : n - 1 - step;
    // Comparing exactly is fine here, because the marker is assigned and never computed.
    if (errors[i] == kNotAdjustable)
      continue;
    if (residual > 0 ? errors[i] > bestError : errors[i] < bestError)
    {
      best = i;
      bestError = errors[i];
    }
  }
  // No correction is offered when even the best error points the other way: with one element too
  // many and all errors negative, no variable was rounded up.
  if (best < 0 || (residual > 0 && bestError < 0.0) || (residual < 0 && bestError > 0.0))
    return -1;
  return best;
}

bool VyrQelPHMSeedBalancer::HasTwoSimilarPartitions(VyrQelTopWire* side)
{
  VyrQelStListOfPartitions partitions;
  if (FAILED(WirePartitions(side, partitions)))
    return false;
  return HasTwoSimilarPartitions(partitions);
}

// Compares the initial values, so the answer does not change as PreSolve moves the bounds. Values
// of 10 and 12 differ by 2 / 22, about 0.09, and count as similar; 10 and 13 give 3 / 23, about
// 0.13, and do not.
bool VyrQelPHMSeedBalancer::HasTwoSimilarPartitions(const VyrQelStListOfPartitions& side)
{
  if (side.GetNumberOf() != 2)
    return false;
  const double x = _Variables.GetInitialValue(_Variables.GetIndexOfPartition(side[0]));
  const double y = _Variables.GetInitialValue(_Variables.GetIndexOfPartition(side[1]));
  return x + y > 0.0 && std::fabs(x - y) / (x + y) < 0.1;
}

// Sets or clears the lock on the free variables only; fixed ones are held by their kind already. A
// lock keeps a variable out of AdjustSide unless includeAll is given, and RelaxSide can lift it
// again.
HRESULT VyrQelPHMSeedBalancer::SetHeavilyConstrained(VyrQelStListOfPartitions& partitions, bool flag)
{
  for (VyrIQelStPartition* partition : partitions)
  {
    VyrQelIntproVariable* variable = _Variables.GetVariableOfPartition(partition);
    if (!variable)
      return E_UNEXPECTED;
    if (IsFree(variable))
      variable->SetHeavilyConstrained(flag);
  }
  return S_OK;
}

// Gives the collected midpoint wires one common even total, then locks them. Unlike PreSolve it
// does not tolerate a leftover: a wire that misses the target fails the whole step, with the wires
// before it already changed.
HRESULT VyrQelPHMSeedBalancer::BalanceMidpointHeuristics()
{
  Debug(_Debug, "Midpoint Seed Balancing via Heuristics (without Intpro)...\n");
  VyrQelArrayOfPtr wires;
  VyrQelArrayOfPtr owners;
  VYR_TRY(CollectMidpointWires(wires, owners));

  // The common total: that of the fixed wires when there are any, else of the locked ones, else
  // of the free ones, made even.
  int fixedTally = 0, fixedWires = 0, lockedTally = 0, lockedWires = 0, freeTally = 0, freeWires = 0;
  for (VyrQelTopWire* item : VyrTyped<VyrQelTopWire>(wires))
  {
    VyrQelStListOfPartitions partitions;
    VYR_TRY(WirePartitions(item, partitions));
    SideTotals totals;
    VYR_TRY(Totals(_Variables, partitions, totals));
    if (totals.constrained && totals.total == totals.fixed)
    {
      fixedTally += totals.total;
      ++fixedWires;
    }
    else if (totals.constrained && totals.locked > 0)
    {
      // Locked wires met before the first fixed one are still tallied, but the choice of the
      // average below ignores them once a fixed wire exists.
      if (fixedWires == 0)
      {
        lockedTally += totals.total;
        ++lockedWires;
      }
    }
    else if (!totals.constrained && fixedWires == 0 && lockedWires == 0)
    {
      freeTally += totals.total;
      ++freeWires;
    }
  }
  double average = 0.0;
  if (fixedWires > 0)
    average = static_cast<double>(fixedTally) / fixedWires;
  else if (lockedWires > 0)
    average = static_cast<double>(lockedTally) / lockedWires;
  else if (freeWires > 0)
    average = static_cast<double>(freeTally) / freeWires;
  else
    return E_UNEXPECTED;
  // Rounding the half and doubling it gives an even number: fixed wires of 6 and 8 average 7, half
  // of that is 3.5, which rounds to 4 and gives 8.
  const int target = 2 * static_cast<int>(std::lround(average / 2.0));

  // Both arrays are read from index 1 and run in parallel, so owners[w] is the volume that
  // contributed wires[w].
  for (int w = 1; w <= wires.Size(); ++w)
  {
    auto* wire = static_cast<VyrQelTopWire*>(wires[w]);
    VyrQelStListOfPartitions partitions;
    VYR_TRY(WirePartitions(wire, partitions));
    SideTotals totals;
    VYR_TRY(Totals(_Variables, partitions, totals));
    if (totals.total != target)
    {
      int residual = 0;
      // A wholly fixed wire has nothing free to move, so includeAll rescales its own bounds. A
      // wire held by locks has no such way out: if its total differs from the target, AdjustSide
      // fails.
      const HRESULT result = AdjustSide(partitions, totals.total, totals.fixed, totals.locked, target, false, residual,
                                        true, totals.total == totals.fixed);
      if (FAILED(result) || residual != 0)
        return VYR_FAIL("a midpoint side cannot reach its target seeds");
    }
    if (wire->GetNbEdge() > 1)
      VYR_TRY(SetMidpointDomainSideMin(static_cast<VyrQelMsbStructuredVol*>(owners[w]), wire, target));
    // Locking right away protects the edges this wire shares with later ones, which then adjust
    // only their remaining edges.
    VYR_TRY(SetHeavilyConstrained(partitions, true));
  }

  // Every logical edge of a prism-like volume gets at least two elements.
  for (const auto& volume : _MidpointVolumes)
  {
    if (!volume->IsPrismLike())
      continue;
    VyrQelMsbStructuredVol* technique = volume->GetTechnique();
    for (int e = 0; e < technique->GetNumberOfEdgeWires(); ++e)
    {
      VyrQelStListOfPartitions partitions;
      VYR_TRY(WirePartitions(technique->GetEdgeWire(e), partitions));
      SideTotals totals;
      VYR_TRY(Totals(_Variables, partitions, totals));
      if (totals.total < 1)
        return E_UNEXPECTED;
      // Wires left out by CollectMidpointWires can still have a single element here. They are
      // raised to 2 and locked.
      if (totals.total >= 2)
        continue;
      int residual = 0;
      const HRESULT result = AdjustSide(partitions, totals.total, totals.fixed, totals.locked, 2, true, residual, true,
                                        totals.total == totals.fixed);
      if (FAILED(result) || residual != 0)
        return VYR_FAIL("a midpoint side cannot reach two seeds");
    }
  }
  return S_OK;
}

// Gathers the wires that must share one total, each with the volume it was first met in, so both
// arrays grow together. Missing wires and repeats are skipped.
HRESULT VyrQelPHMSeedBalancer::CollectMidpointWires(VyrQelArrayOfPtr& wires, VyrQelArrayOfPtr& owners)
{
  auto add = [&](VyrQelTopWire* wire, VyrQelMsbStructuredVol* technique)
  {
    if (!wire || HasEquivalentWire(wires, wire))
      return;
    wires.Append(wire);
    owners.Append(technique);
  };
  for (const auto& volume : _MidpointVolumes)
  {
    VyrQelMsbStructuredVol* technique = volume->GetTechnique();
    std::vector<VyrQelMsbStructuredSide*> odd;
    for (int s = 0; s < technique->GetNumberOfSides(); ++s)
    {
      VyrQelMsbStructuredSide* side = technique->GetSide(s);
      if (!side)
        return E_UNEXPECTED;
      if (side->GetCorners().Size() != 4)
        odd.push_back(side);
    }
    // Exactly two sides without four corners are taken as the end caps of a prism-like shape, and
    // only their wires are collected. A triangular prism thus contributes the 6 edges of its ends
    // and leaves out the 3 along its length.
    if (odd.size() == 2)
    {
      for (VyrQelMsbStructuredSide* side : odd)
        for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(side->GetWires()))
          add(wire, technique);
    }
    else
      for (int e = 0; e < technique->GetNumberOfEdgeWires(); ++e)
        add(technique->GetEdgeWire(e), technique);
  }
  return S_OK;
}

// Wires count as the same when their end vertices match in either direction, so an edge reached
// from two neighbouring volumes enters only once. The path between the ends is not compared.
bool VyrQelPHMSeedBalancer::HasEquivalentWire(VyrQelArrayOfPtr& wires, VyrQelTopWire* wire)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetCurrentVertices(start, end);
  for (VyrQelTopWire* other : VyrTyped<VyrQelTopWire>(wires))
  {
    if (other == wire)
      return true;
    VyrQelTopVertex* otherStart = nullptr;
    VyrQelTopVertex* otherEnd = nullptr;
    other->GetCurrentVertices(otherStart, otherEnd);
    if ((start == otherStart && end == otherEnd) || (start == otherEnd && end == otherStart))
      return true;
  }
  return false;
}

// Makes sure that the edge under a midpoint domain carries more than half of the wire, by shifting
// elements from another edge of the same wire. The wire total stays at its target. If there is no
// such edge, or nothing can be shifted, the bounds stay as they are and the result is still S_OK.
HRESULT VyrQelPHMSeedBalancer::SetMidpointDomainSideMin(VyrQelMsbStructuredVol* technique, VyrQelTopWire* wire,
                                                        int target)
{
  if (!technique || !wire)
    return E_UNEXPECTED;
  VyrQelArrayOfPtr sides;
  technique->CheckSidesOfDomain(wire, sides);  // the sides found are what counts
  // The edge the generalised midpoint domain sits on: both its ends are corners of that domain.
  VyrQelTopEdge* found = nullptr;
  for (VyrQelMsbStructuredSide* side : VyrTyped<VyrQelMsbStructuredSide>(sides))
  {
    // With a single domain the side is not split, so the wire has no separate part belonging to a
    // midpoint domain.
    if (!side || side->GetNumberOfDomains() <= 1)
      continue;
    for (VyrQelMsbStructuredDomain* domain : VyrTyped<VyrQelMsbStructuredDomain>(side->GetDomains()))
    {
      if (!domain || domain->IsMapped())
        continue;
      const VyrQelListOfTopologicalObject& corners = domain->GetCorners();
      for (int e = 0; e < wire->GetNbEdge() && !found; ++e)
      {
        VyrQelTopEdge* edge = wire->GetEdge(e, nullptr);
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        if (edge)
          edge->GetCurrentVertices(start, end);
        if (start && end && corners.Contains(start) && corners.Contains(end))
          found = edge;
      }
      if (found)
        break;
    }
    if (found)
      break;
  }
  if (!found)
    return S_OK;
  VyrQelIntproVariable* variable = _Variables.GetVariableOfEdge(found);
  if (!variable)
    return E_UNEXPECTED;
  // For a target of 8 the edge needs 5. If it has 3 and another edge has 5, that edge gives 2 and
  // the wire becomes 5 and 3.
  const int minimum = target / 2 + 1;
  if (variable->GetBoundValue() >= minimum)
    return S_OK;
  if (IsFree(variable))
  {
    const int missing = minimum - variable->GetBoundValue();
    for (int e = 0; e < wire->GetNbEdge(); ++e)
    {
      VyrQelTopEdge* edge = wire->GetEdge(e, nullptr);
      if (edge == found)
        continue;
      VyrQelIntproVariable* other = _Variables.GetVariableOfEdge(edge);
      if (!other)
        return E_UNEXPECTED;
      // One edge has to cover the whole shortage and keep at least one element; it is not spread
      // over several. An edge sharing the same variable is useless as a donor, because taking from
      // it would lower the edge to be raised.
      if (other == variable || !IsFree(other) || other->GetBoundValue() <= missing)
        continue;
      other->SetBoundValue(other->GetBoundValue() - missing);
      variable->SetBoundValue(minimum);
      return S_OK;
    }
  }
  Debug(_Debug, "Seeding Warning: Unable to set min. number of elements for a side of midpt domain.\n");
  return S_OK;
}
