// The swap operator's evaluations: each combination loaded and rated, the geometrical status that
// follows from its regularity, orientation and quality, and the smoothing of a combination.
#include "VyrQelStSwap.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelStudio.h"
#include "VyrQelStLineCornerLocal.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSwapLocal.h"
#include "VyrResult.h"

#include <limits>
#include <vector>

using namespace VyrQelStSwapLocal;

// Rates the ways of dividing a swap's polygon into two faces against combination 0, the reference,
// and can record the chosen one in _Infos. Everything goes through LoadSimulate, which fills an
// evaluator with a combination's faces and, on request, the elements around them; the helpers then
// read orientation, worst rating or regularity from that load, and lower is better for all three.
// One record of the last load is shared by both evaluators, so repeating a request costs nothing,
// while changing evaluator, combination or neighbour flag reloads. The status methods run
// TopologicalStatus first when no status has been computed.
HRESULT VyrQelStSwap::LoadSimulate(VyrQelStQualityEvaluator* evaluator, int combination, int withNeighbours)
{
  if (!evaluator)
    return E_INVALIDARG;
  // S_FALSE still counts as success, so callers go straight on to read the evaluator. An
  // orientation test followed by a quality test on the same combination loads once, unless a
  // regularity test has loaded the neighbours in between.
  if (evaluator == _LastEvaluator && combination == _LastCombination && withNeighbours == _LastWithNeighbours)
    return S_FALSE;
  _LastEvaluator = evaluator;
  _LastCombination = combination;
  _LastWithNeighbours = withNeighbours;
  evaluator->Init();

  const int nbPolygon = _Infos._NbPolygonNodes;
  VyrQelStNode* faces[2][4] = {};
  int counts[2] = {0, 0};
  if (CombinationFaces(nbPolygon, _Infos._Polygon, combination, faces, counts) != 2)
    return VYR_FAIL("the swap's combination does not give two faces");
  // The quadrangle comes first in a five-node polygon, so that the new faces are the first two
  // elements of every load.
  const int order[2] = {nbPolygon == 5 ? 1 : 0, nbPolygon == 5 ? 0 : 1};
  for (int i : order)
  {
    VyrIQelConnectivity* connectivity = ConnectivityFor(counts[i]);
    if (!connectivity)
      return VYR_FAIL("no connectivity is registered for a face of the swap");
    VYR_TRY(evaluator->AddElement(connectivity, counts[i], faces[i], _Partition));
  }

  // The neighbours go in after the two faces, which keeps the faces at positions 0 and 1 for
  // NewFacesSelected. Members of _EdgeFaces are left out because the loaded faces stand in their
  // place, and an element touching several polygon nodes is added once.
  if (withNeighbours)
  {
    _Neighbours->Reset();
    VyrQelStListOfObjects around(10);
    for (int k = 0; k < nbPolygon; ++k)
    {
      around.Reset();
      _Infos._Polygon[k]->GetAllElements(around);
      for (VyrQelStObject* element : around)
        if (!_EdgeFaces->IsIn(element) && !_Neighbours->IsIn(element))
          _Neighbours->Add(element);
    }
    for (VyrQelStObject* element : *_Neighbours)
      VYR_TRY(evaluator->AddElement(element));
  }
  return S_OK;
}

namespace
{
// The orientation of the loaded set: its value w and whether it is well oriented.
bool Orientation(VyrQelStQualityEvaluator& evaluator, double& w, bool& oriented)
{
  int flag = 0;
  w = 1.0;
  if (FAILED(evaluator.ComputeOrientation(flag, w, 1)))
  {
    // On failure the set counts as not oriented, so callers that ignore the return value still get
    // a defined flag.
    oriented = false;
    return false;
  }
  oriented = flag != 0;
  return true;
}

// The worst rating of the loaded set.
bool Worst(VyrQelStQualityEvaluator& evaluator, double& q)
{
  if (FAILED(evaluator.Evaluate()))
    return false;
  const VyrQelStQEInfo* infos = evaluator.GetInfos();
  if (!infos)
    return false;
  q = infos->_Worst;
  return true;
}

// The regularity deviation of the polygon nodes in the loaded set, each node at its own angle.
bool Regularity(VyrQelStQualityEvaluator& evaluator, VyrQelStNode* const* polygon, int nbNodes, int weighted,
                double& r)
{
  int count = 0;
  VyrQelStQualityEvaluator::QENode* records = evaluator.GetQENodes(count);
  // Every polygon node needs its angle set before ComputeRegularity runs. One node absent from the
  // load fails the whole computation rather than giving a partial sum.
  for (int k = 0; k < nbNodes; ++k)
  {
    const int index = evaluator.Find(polygon[k]);
    if (index < 0 || !records)
      return false;
    if (FAILED(evaluator.SetAngle(&records[index], polygon[k]->GetAngle())))
      return false;
  }
  if (FAILED(evaluator.ComputeRegularity(weighted)))
    return false;
  const VyrQelStQEInfo* infos = evaluator.GetInfos();
  if (!infos)
    return false;
  r = infos->_RegularitySum;
  return true;
}

// The filter finds one of the first two loaded elements (the new faces) bad.
bool NewFacesSelected(const VyrQelStQualityEvaluator& evaluator, const VyrQelStQualityFilter* filter)
{
  const VyrQelStQEInfo* infos = evaluator.GetInfos();
  // Without ratings the faces count as bad, so the combination is refused.
  if (!infos || !infos->_Elements)
    return true;
  // A smoothed load also holds neighbours; stopping at two keeps a bad neighbour from condemning
  // the new faces.
  const int n = infos->_NbElements < 2 ? infos->_NbElements : 2;
  for (int i = 0; i < n; ++i)
    if (VyrQelStQualityEvaluator::IsSelected(&infos->_Elements[i], filter))
      return true;
  return false;
}
}  // namespace

// Tests an imposed combination, or searches for the best one, with the checks that are switched
// on. Regularity 1 demands a deviation strictly below the reference, 2 also accepts an equal one,
// and 0 skips the check.
VyrQelStSwap::OpStatus VyrQelStSwap::GeometricalStatus(int regularity, int orientation, int quality,
                                                       const VyrQelStQualityFilter* filter, int smoothing)
{
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Infos._Status < VyrQelStOpTopologicallyValid)
    return _Infos._Status;
  // Set before any test, so that each early return below reports the invalid status.
  _Infos._Status = VyrQelStOpGeometricallyInvalid;
  VyrQelStQualityEvaluator* evaluator = _Evaluator.get();
  if (!evaluator)
    return _Infos._Status;
  const int weighted = _Studio && _Studio->GetOptimizeRegularity() > 0 ? 1 : 0;
  const int nbPolygon = _Infos._NbPolygonNodes;
  VyrQelStNode* const* polygon = _Infos._Polygon;

  double r0 = std::numeric_limits<double>::max();
  double w0 = 1.0;
  double q0 = 1.0;
  bool f0 = false;
  if (orientation)
  {
    if (FAILED(LoadSimulate(evaluator, 0, 0)))
      return _Infos._Status;
    Orientation(*evaluator, w0, f0);
  }
  if (regularity)
  {
    if (FAILED(LoadSimulate(evaluator, 0, 1)) || !Regularity(*evaluator, polygon, nbPolygon, weighted, r0))
      return _Infos._Status;
    // Mode 1 must go below the reference, so a reference of zero ends the work before any
    // candidate is loaded.
    if (regularity == 1 && r0 == 0.0)
      return _Infos._Status;
  }
  if (quality)
  {
    if (FAILED(LoadSimulate(evaluator, 0, 0)) || !Worst(*evaluator, q0))
      return _Infos._Status;
  }

  // With r0 = 3, a deviation of 3 is refused in mode 1 and kept in mode 2; 4 is refused in both.
  const auto refusedByRegularity = [&](double rk) {
    return (regularity == 1 && rk >= r0) || (regularity == 2 && rk > r0);
  };

  if (_Imposed)
  {
    const int k = _Infos._Combination;
    if (k < 0)
      return _Infos._Status;
    if (orientation)
    {
      double w = 1.0;
      bool oriented = false;
      if (FAILED(LoadSimulate(evaluator, k, 0)) || !Orientation(*evaluator, w, oriented) || !oriented ||
          w > _OrientationThreshold)
        return _Infos._Status;
    }
    if (regularity)
    {
      double rk = 0.0;
      if (FAILED(LoadSimulate(evaluator, k, 1)) || !Regularity(*evaluator, polygon, nbPolygon, weighted, rk))
        return _Infos._Status;
      if (refusedByRegularity(rk))
        return _Infos._Status;
      // Positive in mode 1; in mode 2 it can also be zero.
      _RegularityGain = r0 - rk;
    }
    if (quality)
    {
      double qk = 0.0;
      if (FAILED(LoadSimulate(evaluator, k, 0)) || !Worst(*evaluator, qk))
        return _Infos._Status;
      if (!filter)
      {
        // The gain must exceed the ratio. If _Ratio were 1.1 and q0 were 2, a rating of 1.9 gives
        // 2.09 and is refused, while 1.8 gives 1.98 and passes.
        if (_Ratio * qk >= q0)
          return _Infos._Status;
      }
      else if (VyrQelStQualityEvaluator::IsSelected(evaluator->GetInfos(), filter))
      {
        if (!smoothing)
          return _Infos._Status;
        // A combination that fails the filter gets a second chance: it is smoothed in the other
        // evaluator and its two faces are rated again there.
        SmoothCombination(k, filter);
        _SmoothEvaluator->Evaluate();
        if (NewFacesSelected(*_SmoothEvaluator, filter))
          return _Infos._Status;
      }
    }
    _Infos._Status = VyrQelStOpValid;
    return _Infos._Status;
  }

  // Candidates ordered by regularity deviation (A), those that pass the filter (B, with a mark when
  // they need smoothing), the best by quality (kq) and by orientation (ko).
  std::vector<int> byRegularity;
  std::vector<double> deviations;
  // Indexed by combination number, so _NbCombinations must not exceed 5.
  int inB[5] = {0, 0, 0, 0, 0};  // 0 not in B, 1 in B, 2 in B and needs smoothing
  int kq = -1;
  double bestQuality = q0;
  int ko = -1;
  double bestOrientation = w0;
  // A combination already set in _Infos narrows the search to that one.
  const int only = _Infos._Combination;
  for (int k = 1; k < _NbCombinations; ++k)
  {
    if (_States[k] < 2 || (only >= 0 && k != only))
      continue;
    if (orientation)
    {
      double w = 1.0;
      bool oriented = false;
      if (FAILED(LoadSimulate(evaluator, k, 0)))
        return _Infos._Status;
      Orientation(*evaluator, w, oriented);
      // Below the threshold a candidate goes on. From the threshold up it must beat the reference,
      // and with regularity on only a value equal to the threshold can still do so. With threshold
      // 0.5 and w0 = 0.9, w = 0.7 goes on without regularity and is dropped with it.
      if (w >= _OrientationThreshold && (w >= w0 || (w > _OrientationThreshold && regularity != 0)))
        continue;
      // Kept only as a fallback for a four-node polygon whose reference is not well oriented; it
      // is used when neither quality nor regularity is asked for.
      if (!f0 && nbPolygon == 4 && bestOrientation > _Ratio * w)
      {
        bestOrientation = w;
        ko = k;
      }
    }
    if (regularity)
    {
      double rk = 0.0;
      if (FAILED(LoadSimulate(evaluator, k, 1)) || !Regularity(*evaluator, polygon, nbPolygon, weighted, rk))
        return _Infos._Status;
      if (refusedByRegularity(rk))
        continue;
      std::size_t at = 0;
      // Passing over equal values keeps ties in combination order: with deviations 1 and 3, a new
      // 3 goes last. Both vectors get the same position, so they stay parallel.
      while (at < deviations.size() && deviations[at] <= rk)
        ++at;
      deviations.insert(deviations.begin() + static_cast<std::ptrdiff_t>(at), rk);
      byRegularity.insert(byRegularity.begin() + static_cast<std::ptrdiff_t>(at), k);
    }
    if (quality)
    {
      double qk = 0.0;
      if (FAILED(LoadSimulate(evaluator, k, 0)) || !Worst(*evaluator, qk))
        return _Infos._Status;
      if (filter)
      {
        if (!VyrQelStQualityEvaluator::IsSelected(evaluator->GetInfos(), filter))
          inB[k] = 1;
        else if (smoothing)
          inB[k] = 2;
      }
      // Independent of the filter, so a best-rated candidate exists even when none passes it.
      if (bestQuality > _Ratio * qk)
      {
        bestQuality = qk;
        kq = k;
      }
    }
  }

  int chosen = -1;
  // The first acceptable candidate has the lowest deviation. Smoothing is tried only as candidates
  // are reached, which spares those behind the chosen one. Without regularity the list is empty
  // and the choice falls to kq.
  for (int k : byRegularity)
  {
    if (inB[k] == 1)
    {
      chosen = k;
      break;
    }
    if (inB[k] == 2 && smoothing)
    {
      SmoothCombination(k, filter);
      _SmoothEvaluator->Evaluate();
      if (!NewFacesSelected(*_SmoothEvaluator, filter))
      {
        chosen = k;
        break;
      }
    }
  }
  if (chosen < 0 && kq >= 0)
  {
    if (!regularity)
      chosen = kq;
    else
      for (int k : byRegularity)
        if (k == kq)
          chosen = kq;
  }
  if (chosen < 0)
  {
    if (ko >= 0 && !quality && !regularity)
      chosen = ko;
    else
      return _Infos._Status;
  }
  // The smoothing evaluator must end up holding the chosen combination, and a trial of a rejected
  // one may have been the last to fill it.
  if (smoothing && !(_Smoothed && _SmoothedCombination == chosen))
    SmoothCombination(chosen, filter);
  _Infos._Combination = chosen;
  _Infos._Status = VyrQelStOpValid;
  return _Infos._Status;
}

void VyrQelStSwap::SmoothCombination(int combination, const VyrQelStQualityFilter* filter)
{
  VyrQelStQualityEvaluator* evaluator = _SmoothEvaluator.get();
  if (!evaluator)
    return;
  // A fresh load, so that the points of an earlier trial leave no trace.
  _LastEvaluator = nullptr;
  if (FAILED(LoadSimulate(evaluator, combination, 1)))
    return;
  int count = 0;
  VyrQelStQualityEvaluator::QENode* records = evaluator->GetQENodes(count);
  // Only nodes given a point here are offered to the smoothing with a position.
  for (int k = 0; k < _Infos._NbPolygonNodes; ++k)
  {
    VyrQelStNode* node = _Infos._Polygon[k];
    // A node on a corner of its line gets no point: sliding it along the line would cut the corner
    // off.
    if (node->IsFrozen() || VyrQelStSitsOnACornerOfItsLine(node))
      continue;
    const int index = evaluator->Find(node);
    if (index >= 0 && records)
      evaluator->SetPoint(&records[index], node->GetPosition());
  }
  evaluator->Smooth(filter, 4);
  // Reached only after a successful load, so a failed one leaves the earlier record as it was.
  _Smoothed = 1;
  _SmoothedCombination = combination;
}

// Checks orientation alone. Without a set combination it marks each eligible one 4 when it passes
// or 3 when it fails, and leaves _Combination unset even when the status becomes valid.
VyrQelStSwap::OpStatus VyrQelStSwap::GeometricalStatus()
{
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Infos._Status < VyrQelStOpTopologicallyValid)
    return _Infos._Status;
  _Infos._Status = VyrQelStOpGeometricallyInvalid;
  VyrQelStQualityEvaluator* evaluator = _Evaluator.get();
  if (!evaluator)
    return _Infos._Status;
  const auto passes = [&](int k) {
    double w = 1.0;
    bool oriented = false;
    return SUCCEEDED(LoadSimulate(evaluator, k, 0)) && Orientation(*evaluator, w, oriented) && oriented &&
           w <= _OrientationThreshold;
  };
  const int k = _Infos._Combination;
  if (k >= 0)
  {
    if (k == 0 || !passes(k))
      return _Infos._Status;
    _Infos._Status = VyrQelStOpValid;
    return _Infos._Status;
  }
  bool any = false;
  for (int c = 1; c < _NbCombinations; ++c)
  {
    if (_States[c] < 2)
      continue;
    _States[c] = 4;
    if (!passes(c))
      _States[c] = 3;
    else
      any = true;
  }
  if (any)
    _Infos._Status = VyrQelStOpValid;
  return _Infos._Status;
}

// Returns 1 when a combination improves on the reference, without touching _Status. A search
// stores its choice in _Combination, so the next call tests just that combination.
int VyrQelStSwap::QualityStatus(int relaxedOrientation)
{
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Infos._Status < VyrQelStOpTopologicallyValid)
    return 0;
  VyrQelStQualityEvaluator* evaluator = _Evaluator.get();
  if (!evaluator)
    return 0;
  double q0 = 0.0;
  if (FAILED(LoadSimulate(evaluator, 0, 0)) || !Worst(*evaluator, q0))
    return 0;
  double w0 = 1.0;
  bool f0 = false;
  Orientation(*evaluator, w0, f0);
  const int nbPolygon = _Infos._NbPolygonNodes;
  const auto orientationOf = [&](int k) {
    double w = 1.0;
    bool oriented = false;
    // A failed load leaves w at 1.0.
    if (SUCCEEDED(LoadSimulate(evaluator, k, 0)))
      Orientation(*evaluator, w, oriented);
    return w;
  };
  const auto worstOf = [&](int k, double& q) { return SUCCEEDED(LoadSimulate(evaluator, k, 0)) && Worst(*evaluator, q); };

  if (_Infos._Combination < 0)
  {
    double best = q0;
    int chosen = -1;
    for (int k = 1; k < _NbCombinations; ++k)
    {
      if (_States[k] < 2)
        continue;
      double qk = 0.0;
      if (!worstOf(k, qk))
        continue;
      bool accepted = false;
      bool checked = false;
      double wk = 1.0;
      if (best > _Ratio * qk)
      {
        wk = orientationOf(k);
        checked = true;
        // The relaxed rule lets a candidate stay above the threshold if the reference is above it
        // too and worse: with threshold 0.5 and w0 = 0.9, 0.7 is accepted only when relaxed.
        accepted = wk < _OrientationThreshold ||
                   (relaxedOrientation && w0 > _OrientationThreshold && w0 > wk);
      }
      // While nothing is chosen, a better orientation alone can win, even with a poorer rating.
      if (!accepted && !f0 && chosen < 0 && nbPolygon == 4)
      {
        if (!checked)
          wk = orientationOf(k);
        accepted = w0 > _Ratio * wk;
      }
      if (accepted)
      {
        // After a choice made on orientation, best can rise above q0. With _Ratio 1, q0 = 2 and an
        // accepted rating of 3, a later 2.5 may still replace it.
        best = qk;
        chosen = k;
      }
    }
    if (chosen < 0)
      return 0;
    _Infos._Combination = chosen;
    return 1;
  }

  const int k = _Infos._Combination;
  if (k < 1)
    return 0;
  double qk = 0.0;
  if (!worstOf(k, qk))
    return 0;
  bool checked = false;
  double wk = 1.0;
  if (q0 > _Ratio * qk)
  {
    wk = orientationOf(k);
    checked = true;
    if (wk < _OrientationThreshold || (relaxedOrientation && w0 > _OrientationThreshold && w0 > wk))
      return 1;
  }
  // The same orientation fallback as in the search, for the one combination given.
  if (f0 || nbPolygon != 4)
    return 0;
  if (!checked)
    wk = orientationOf(k);
  return w0 > _Ratio * wk ? 1 : 0;
}
