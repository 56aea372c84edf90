// Weighted-distance smoothing: inverse-distance weights measured once on the source face mesh, and
// the Gauss-Seidel loops that spread the boundary displacement of a layer into its interior.
#include "VyrQelBasicSweepStSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelHashPTab.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelSweep3DLayerQuality.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// The largest change of one component between two displacements.
float LargestChange(const float* a, const float* b)
{
  // The measure is taken component by component, not as a length, so a change that passes the
  // tolerance may be up to about 1.73 times as long.
  return std::max({std::fabs(a[0] - b[0]), std::fabs(a[1] - b[1]), std::fabs(a[2] - b[2])});
}
}  // namespace

// The weights are stored by rows: the neighbours of interior node i are the entries from
// _WeightRows[i] up to _WeightRows[i + 1], and the rows of boundary nodes are empty. Since the
// weights depend only on the source mesh, the same rows serve every layer.
HRESULT VyrQelBasicSweepStSpec::ComputeWeights()
{
  if (!_SourceNodes || !_Studio)
    return E_UNEXPECTED;
  const float tolerance = static_cast<float>(_Studio->GetGeometricTolerance());
  // The tolerance is the smallest distance used below, so it must be positive to keep the weights
  // finite.
  if (tolerance <= 0.0F)
    return E_UNEXPECTED;
  const int B = _NbBoundaryNodes;
  const int N = _NbNodes;
  try
  {
    _WeightRows.assign(static_cast<std::size_t>(N) + 1, 0);
    _WeightColumns.clear();
    _Weights.clear();
  }
  catch (const std::bad_alloc&)
  {
    _WeightRows = {};
    return E_OUTOFMEMORY;
  }

  std::size_t count = 0;
  VyrQelStListOfObjects faces(10);
  VyrQelStListOfObjects faceNodes(4);
  for (int i = B; i < N; ++i)
  {
    _WeightRows[i] = static_cast<int>(count);
    const std::size_t rowStart = count;
    auto* node = static_cast<VyrQelStNode*>(_SourceNodes->Get(i));
    if (node)
    {
      const double* xyz = node->GetCoordinates();
      faces.Reset();
      node->GetLinkedFaces(faces, nullptr);
      for (int f = 0; f < faces.GetNumberOf(); ++f)
      {
        VyrQelStObject* face = faces[f];
        // An interior node may also touch faces of other partitions, which must not pull on it.
        if (!face || GetSweepRole(face->GetPartition()) != VyrQelSweepRoleSource)
          continue;
        faceNodes.Reset();
        if (FAILED(face->GetComposition(faceNodes)))
          continue;
        // The row arrays grow by a layer's node count whenever a face might not fit.
        const std::size_t needed = count + static_cast<std::size_t>(faceNodes.GetNumberOf());
        // The count of face nodes is an upper bound, as the node itself and neighbours already in
        // the row add no entry. The arrays may therefore end up longer than what is filled; count,
        // not their size, marks the end.
        if (needed > _WeightColumns.size())
        {
          try
          {
            const std::size_t grown = std::max(needed, _WeightColumns.size() + static_cast<std::size_t>(N));
            _WeightColumns.resize(grown, 0);
            _Weights.resize(grown, 0.0F);
          }
          catch (const std::bad_alloc&)
          {
            return E_OUTOFMEMORY;
          }
        }
        for (int m = 0; m < faceNodes.GetNumberOf(); ++m)
        {
          auto* other = static_cast<VyrQelStNode*>(faceNodes[m]);
          if (!other || other == node)
            continue;
          const int j = _SourceNodes->Find(other);
          if (j < 0)
            return E_UNEXPECTED;
          const double* oxyz = other->GetCoordinates();
          double distance = 0.0;
          if (xyz && oxyz)
            distance = std::sqrt((xyz[0] - oxyz[0]) * (xyz[0] - oxyz[0]) + (xyz[1] - oxyz[1]) * (xyz[1] - oxyz[1]) +
                                 (xyz[2] - oxyz[2]) * (xyz[2] - oxyz[2]));
          // Coincident nodes get the weight 1 / tolerance instead of a division by zero.
          const float weight = 1.0F / std::max(static_cast<float>(distance), tolerance);
          std::size_t e = rowStart;
          while (e < count && _WeightColumns[e] != j)
            ++e;
          // A neighbour met again through a second face adds to its existing entry. On a grid of
          // unit squares an edge neighbour, shared by two faces, collects 2, while a diagonal one,
          // met once, collects about 0.71.
          if (e < count)
            _Weights[e] += weight;
          else
          {
            _WeightColumns[count] = j;
            _Weights[count] = weight;
            ++count;
          }
        }
      }
    }
    float sum = 0.0F;
    for (std::size_t e = rowStart; e < count; ++e)
      sum += _Weights[e];
    // After this a row adds up to 1, so a displacement common to all neighbours passes to the node
    // unchanged: raw weights of 3 and 1 become 0.75 and 0.25. An empty row has no sum to divide
    // by.
    if (sum != 0.0F)
      for (std::size_t e = rowStart; e < count; ++e)
        _Weights[e] /= sum;
  }
  // Closes the last row, which is read up to this entry.
  _WeightRows[N] = static_cast<int>(count);
  return S_OK;
}

namespace
{
// One Gauss-Seidel sweep over the interior rows; answers the largest change of a component.
float SweepRows(const std::vector<int>& rows, const std::vector<int>& columns, const std::vector<float>& weights,
                int first, int last, float* displacements)
{
  // The new values are written in place, so later rows of the same sweep already use them.
  // Boundary displacements are read but never changed, as no row below first is visited. A node
  // with an empty row gets a zero displacement.
  float change = 0.0F;
  for (int i = first; i < last; ++i)
  {
    float mean[3] = {0.0F, 0.0F, 0.0F};
    for (int e = rows[i]; e < rows[i + 1]; ++e)
    {
      const float* d = displacements + 3 * static_cast<std::size_t>(columns[e]);
      mean[0] += weights[e] * d[0];
      mean[1] += weights[e] * d[1];
      mean[2] += weights[e] * d[2];
    }
    float* own = displacements + 3 * static_cast<std::size_t>(i);
    change = std::max(change, LargestChange(mean, own));
    std::copy(mean, mean + 3, own);
  }
  return change;
}

// How a run of sweeps ended.
struct SweepRun
{
  int sweeps = 0;
  float change = 0.0F;
  bool limited = false;  // the sweep count reached its limit
};

// Sweeps the interior rows until the largest change falls to the tolerance or the count reaches
// its limit, then writes each interior node of `to` as its node of `from` moved by its displacement.
SweepRun SweepAndMove(const std::vector<int>& rows, const std::vector<int>& columns,
                      const std::vector<float>& weights, int first, int last, float* displacements,
                      float tolerance, int limit, const double* from, double* to)
{
  SweepRun run;
  // Starts above a positive tolerance so that at least one sweep is tried.
  run.change = 2.0F * tolerance;
  while (run.change > tolerance)
  {
    if (run.sweeps >= limit)
    {
      run.limited = true;
      break;
    }
    run.change = SweepRows(rows, columns, weights, first, last, displacements);
    ++run.sweeps;
  }
  // A run that converges exactly in the last allowed sweep also counts as limited; with a limit of
  // 30, so does one that ends on sweep 30.
  if (run.sweeps >= limit)
    run.limited = true;
  // The nodes are moved even if the run was cut short, and the boundary part of the layer is left
  // as the caller set it.
  for (int i = first; i < last; ++i)
    for (int c = 0; c < 3; ++c)
      to[3 * i + c] = from[3 * i + c] + static_cast<double>(displacements[3 * i + c]);
  return run;
}
}  // namespace

// The boundary of the layer at to must hold its final positions on entry, while its interior is
// overwritten whatever it held. S_FALSE means the sweep limit was reached; the positions are
// written all the same.
HRESULT VyrQelBasicSweepStSpec::SweepLayer(const double* from, double* to)
{
  if (!_Studio)
    return E_UNEXPECTED;
  const int B = _NbBoundaryNodes;
  const int N = _NbNodes;
  if (_WeightRows.size() < static_cast<std::size_t>(N) + 1)
    return E_UNEXPECTED;
  // This is where the displacement array gets its size. Both smoothing methods below refuse to run
  // without it, so a layer has to be swept before one is smoothed.
  if (_Displacements.size() < 3 * static_cast<std::size_t>(N))
  {
    try
    {
      _Displacements.assign(3 * static_cast<std::size_t>(N), 0.0F);
    }
    catch (const std::bad_alloc&)
    {
      return E_OUTOFMEMORY;
    }
  }
  float* D = _Displacements.data();
  float mean[3] = {0.0F, 0.0F, 0.0F};
  for (int i = 0; i < B; ++i)
    for (int c = 0; c < 3; ++c)
    {
      D[3 * i + c] = static_cast<float>(to[3 * i + c] - from[3 * i + c]);
      mean[c] += D[3 * i + c];
    }
  if (B > 0)
    for (float& m : mean)
      m /= static_cast<float>(B);
  // Interior nodes start from the mean boundary displacement: with two boundary nodes moving by 1
  // and 3 along z, they start at 2. If the layer is simply translated this is already the
  // solution, and one sweep normally confirms it.
  for (int i = B; i < N; ++i)
    std::copy(mean, mean + 3, D + 3 * i);

  const float tolerance = static_cast<float>(_Studio->GetGeometricTolerance());
  // The limit grows with the number of rings: _NbRings = 2 allows 30 sweeps.
  const SweepRun run = SweepAndMove(_WeightRows, _WeightColumns, _Weights, B, N, D, tolerance,
                                    (_NbRings + 1) * 10, from, to);
  if (run.limited)
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelBasicSweep3DStSpec::SweepLayer Iterations:%d NbLayers:%d NonConvergence:%f Sag:%f\n", run.sweeps,
        _NbRings, static_cast<double>(run.change), static_cast<double>(tolerance));
    return S_FALSE;
  }
  return S_OK;
}

// Solves for the same weighted means as SweepLayer but starts from the present interior of the
// layer instead of the mean displacement, so all N positions at to must be valid on entry.
HRESULT VyrQelBasicSweepStSpec::SmoothLayerWeightedDistance(const double* from, double* to)
{
  const int B = _NbBoundaryNodes;
  const int N = _NbNodes;
  if (!_Studio || _Displacements.size() < 3 * static_cast<std::size_t>(N) ||
      _WeightRows.size() < static_cast<std::size_t>(N) + 1)
    return E_UNEXPECTED;
  float* D = _Displacements.data();
  for (int i = 0; i < N; ++i)
    for (int c = 0; c < 3; ++c)
      D[3 * i + c] = static_cast<float>(to[3 * i + c] - from[3 * i + c]);

  const float tolerance = static_cast<float>(_Studio->GetGeometricTolerance());
  const SweepRun run = SweepAndMove(_WeightRows, _WeightColumns, _Weights, B, N, D, tolerance,
                                    (_NbRings + 1) * 10, from, to);
  if (run.limited)
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelBasicSweepStSpec::SmoothLayerWeightedDistance Iterations:%d NbLayers:%d NonConvergence:%f Sag:%f\n",
        run.sweeps, _NbRings, static_cast<double>(run.change), static_cast<double>(tolerance));
    return S_FALSE;
  }
  return S_OK;
}

// Differs from the other loops in that each node is put back on the target support as soon as it
// is averaged, so its neighbours work with places that lie on the support. Needs a point for every
// interior node and a displacement array already sized. The result is S_OK even if the limit is
// reached.
HRESULT VyrQelBasicSweepStSpec::SmoothTargetWeightedDistance(VyrQelSweep3DLayerQuality& quality)
{
  const int B = _NbBoundaryNodes;
  const int N = _NbNodes;
  const int L = _NbLayers;
  if (!_Studio || _Displacements.size() < 3 * static_cast<std::size_t>(N) || _Positions.empty() ||
      _WeightRows.size() < static_cast<std::size_t>(N) + 1)
    return E_UNEXPECTED;
  const float tolerance = static_cast<float>(_Studio->GetGeometricTolerance());
  float threshold = 2.0F * tolerance;
  // Starts above the threshold so that the loop is entered.
  float change = 4.0F * tolerance;
  const int limit = (_NbRings + 2) * 5;
  bool tightened = false;

  float* D = _Displacements.data();
  const double* S = PositionOf(0, 0);
  double* T = PositionOf(L, 0);
  for (int i = 0; i < N; ++i)
    for (int c = 0; c < 3; ++c)
      D[3 * i + c] = static_cast<float>(T[3 * i + c] - S[3 * i + c]);

  auto pointOf = [this](int i) -> VyrQelPointOnSupport* {
    return i >= 0 && static_cast<std::size_t>(i) < _TargetPoints.size() ? _TargetPoints[i] : nullptr;
  };

  int sweeps = 0;
  while (change > threshold)
  {
    if (sweeps >= limit)
      break;
    change = 0.0F;
    for (int i = B; i < N; ++i)
    {
      // The mean displacement is applied to the source position, not to the node's present place
      // on the target.
      double q[3] = {S[3 * i], S[3 * i + 1], S[3 * i + 2]};
      for (int e = _WeightRows[i]; e < _WeightRows[i + 1]; ++e)
      {
        const float* d = D + 3 * static_cast<std::size_t>(_WeightColumns[e]);
        for (int c = 0; c < 3; ++c)
          q[c] += static_cast<double>(_Weights[e] * d[c]);
      }
      VyrQelPointOnSupport* point = pointOf(i);
      if (!point)
        return E_UNEXPECTED;
      point->SetCoordinates(q);
      int located = point->IsLocatedOnSupport();
      // In the first sweep each point is tried from its own state; only from the second on does it
      // borrow a location, when neighbours may have been located in the meantime.
      if (!located && sweeps > 0)
      {
        // A point that cannot be placed alone starts from a located neighbour of its row.
        for (int e = _WeightRows[i]; e < _WeightRows[i + 1]; ++e)
        {
          VyrQelPointOnSupport* other = pointOf(_WeightColumns[e]);
          if (other && other->GetSupportDimension() == 2 && other->IsLocatedOnSupport())
          {
            point->CopyLocation(other, 1);
            located = 1;
            break;
          }
        }
      }
      point->LocateOnSupport(nullptr, located);
      double projected[3];
      point->GetCoordinates(projected);
      float updated[3];
      // The displacement is taken from the projected place, not from the average, so the
      // convergence test measures how far the node really moved on the support.
      for (int c = 0; c < 3; ++c)
        updated[c] = static_cast<float>(projected[c] - S[3 * i + c]);
      float* own = D + 3 * static_cast<std::size_t>(i);
      change = std::max(change, LargestChange(updated, own));
      std::copy(updated, updated + 3, own);
    }
    ++sweeps;
    if (change <= threshold && !tightened)
    {
      // The positions are written out first because the quality is computed from them. No point
      // can be null here, as the sweep just done has used each one.
      for (int i = B; i < N; ++i)
        pointOf(i)->GetCoordinates(T + 3 * i);
      (void)quality.ComputeLayerQuality(T);
      // If the largest angle is more than a tenth above its reference, the threshold is cut to a
      // tenth and the sweeps go on: a tolerance of 0.01 gives 0.02 at first, then 0.002. The flag
      // allows this only once, and the loop still ends if the last change was already below the
      // new threshold.
      if (quality.GetLargestAngle() > 1.1 * quality.GetReferenceLargestAngle())
      {
        threshold *= 0.1F;
        tightened = true;
      }
    }
  }
  // Converging in the last allowed sweep still counts as reaching the limit.
  if (sweeps >= limit)
    VyrQelTraceServices::_Print->TraPrint(
        "VyrEQelSweep3DStSpec::SmoothTargetWeightedDistance Iterations:%d NbLayers:%d NonConvergence:%f Sag:%f\n",
        sweeps, _NbRings, static_cast<double>(change), static_cast<double>(threshold));
  // The layer is written again because a tightened or limited run has moved the points since the
  // last time, or has never written them at all.
  for (int i = B; i < N; ++i)
  {
    VyrQelPointOnSupport* point = pointOf(i);
    if (!point)
      return E_UNEXPECTED;
    point->GetCoordinates(T + 3 * i);
  }
  return S_OK;
}
