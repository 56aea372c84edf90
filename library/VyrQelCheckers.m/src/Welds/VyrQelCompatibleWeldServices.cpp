/*
 * Finds the stretches that two node chains share, orders points along a curve, and reads seeds and
 * heights from weld specifications. Shared stretches are found by hashing nodes and come back as
 * pairs of chain positions. One ComputeCoordinates overload gathers the placed node coordinates of
 * each set and hands them to the other, which projects and orders them. The methods share no
 * state, and each resets its output before checking its arguments, so a rejected call leaves no
 * earlier result behind.
 */
#include "VyrQelCompatibleWeldServices.h"

#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMeshPart.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrMathTransformation.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelFEEntities.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMath.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelWeldSpecifications.h"

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// Serves both as the unset seed and as the starting minimum when ComputeCoordinates looks for the
// smallest distance.
constexpr double kNoSeed = std::numeric_limits<double>::max();
constexpr int kMaxHeights = 3;  // a specification names Height1 to Height3

// The values of "Type" that carry their own seed; with any other value GetSpecificationSeed takes
// the part's mesh size.
enum class WeldSpecType : int
{
  NumberOfElements = 2,
  Size = 3,
};

// The common-edge runs of one chain: from its start, wrapping once round.
void CollectRuns(VyrQelFEEntities* chain, int closed, const VyrQelHashPTab& common, VyrRawCollint& ranges)
{
  const int n = chain->GetNumberOfEntities();
  VyrQelNode* const* nodes = chain->GetNodes();
  int start = 0;
  // A closed chain is walked from a node that is not common, so that a run across position 0 stays
  // whole. With six nodes of which 5, 0 and 1 are common, start is 2 and the run comes out as the
  // pair 5, 1: the first position may be the larger one.
  if (closed && common.Size() < n)
    for (int p = 0; p < n; ++p)
      if (nodes[p] && !common.Locate(nodes[p]))
      {
        start = p;
        break;
      }
  int first = -1, last = -1;
  // A run of a single node holds no edge, so it is dropped when first equals last.
  auto close = [&] {
    if (first >= 0 && last >= 0 && first != last)
    {
      ranges.Append(first);
      ranges.Append(last);
    }
    first = last = -1;
  };
  for (int step = 0; step < n; ++step)
  {
    const int p = (start + step) % n;
    // A null node is passed over without ending the run around it.
    if (!nodes[p])
      continue;
    if (common.Locate(nodes[p]))
    {
      last = p;
      if (first < 0)
        first = p;
    }
    else
      close();
  }
  close();
}
}  // namespace

// Each run is two positions counted from 0. Null chains are an error, while chains without nodes
// succeed with empty ranges.
HRESULT VyrQelCompatibleWeldServices::AreSharingCommonEdges(VyrQelFEEntities* chains[2], int closed[2],
                                                            VyrRawCollint ranges[2])
{
  ranges[0].RemoveAll();
  ranges[1].RemoveAll();
  if (!chains[0] || !chains[1])
    return E_INVALIDARG;
  if (chains[0]->GetNumberOfEntities() == 0 || chains[1]->GetNumberOfEntities() == 0 || !chains[0]->GetNodes() ||
      !chains[1]->GetNodes())
    return S_OK;

  VyrQelHashPTab inB(100, 80);
  for (int p = 0; p < chains[1]->GetNumberOfEntities(); ++p)
    if (chains[1]->GetNodes()[p])
      inB.FindOrAdd(chains[1]->GetNodes()[p]);
  VyrQelHashPTab common(100, 80);
  for (int p = 0; p < chains[0]->GetNumberOfEntities(); ++p)
    if (VyrQelNode* node = chains[0]->GetNodes()[p]; node && inB.Locate(node))
      common.FindOrAdd(node);
  if (common.IsEmpty())
    return S_OK;
  // Both chains are tested against the same set but keep their own positions and closed flag, so
  // the two range lists need not match pair by pair.
  for (int k = 0; k < 2; ++k)
    CollectRuns(chains[k], closed[k], common, ranges[k]);
  return S_OK;
}

// The points are a flat x, y, z list indexed from 1. On success the caller owns the new list in
// `ordered`.
HRESULT VyrQelCompatibleWeldServices::ComputeCoordinates(VyrQelTessCurve* curve, VyrRawColldouble& points,
                                                         VyrRawColldouble*& ordered)
{
  ordered = nullptr;
  if (!curve || points.Size() == 0 || points.Size() % 3 != 0)
    return E_INVALIDARG;
  auto out = std::make_unique<VyrRawColldouble>();
  const int m = points.Size() / 3;
  const double length = static_cast<float>(curve->GetLength(curve->GetNumberOfPoints() - 1));
  const bool loop = curve->IsClose() != 0;
  double best = kNoSeed;
  int start = 0;
  std::vector<double> abscissas(static_cast<std::size_t>(m));
  for (int i = 0; i < m; ++i)
  {
    const double p[3] = {points[3 * i + 1], points[3 * i + 2], points[3 * i + 3]};
    double closest[3];
    double s = 0.0, d = 0.0;
    curve->ClosestPoint(p, closest, s, d);
    abscissas[static_cast<std::size_t>(i)] = s;
    if (!loop)
      continue;
    // On a loop the start is the point nearest the curve's origin, measured from either side. With
    // length 100 and abscissas 70, 95, 20, 45, the second point wins because it is only 5 short of
    // the end.
    if (s < best)
    {
      best = s;
      start = i;
    }
    else if (std::fabs(length - s) < best)
    {
      best = std::fabs(length - s);
      start = i;
    }
  }
  int forward = 0;
  for (int i = 0; i + 1 < m; ++i)
    if (abscissas[static_cast<std::size_t>(i + 1)] - abscissas[static_cast<std::size_t>(i)] > 0.0)
      ++forward;
  // The rising steps between neighbours choose the direction. For 70, 95, 20, 45 two steps rise, 2
  // >= 4 - 2 holds, and the output runs 95, 20, 45, 70.
  const int step = forward >= m - forward ? 1 : -1;
  if (!loop)
    start = step == 1 ? 0 : m - 1;
  auto put = [&](int i) {
    out->Append(points[3 * i + 1]);
    out->Append(points[3 * i + 2]);
    out->Append(points[3 * i + 3]);
  };
  // Adding m before the modulo keeps the index from going negative: from 0 with step -1 and m = 4
  // it moves to 3.
  for (int k = 0, i = start; k < m; ++k, i = (i + step + m) % m)
    put(i);
  // A loop repeats its start point, so the list holds m + 1 points.
  if (loop)
    put(start);
  ordered = out.release();
  return S_OK;
}

HRESULT VyrQelCompatibleWeldServices::ComputeCoordinates(VyrQelTessCurve* curve, VyrQelListOfFEEntities* sets,
                                                         VyrQelArrayOfPtr*& lists)
{
  lists = nullptr;
  if (!curve || !sets)
    return E_INVALIDARG;
  auto out = std::make_unique<VyrQelArrayOfPtr>();
  VyrQelHashPTab seen;
  // Each set adds one entry, null or not, so the entries stay in step with the sets.
  for (int i = 1; i <= sets->Size(); ++i)
  {
    VyrQelFEEntities* set = (*sets)[i];
    VyrRawColldouble* ordered = nullptr;
    if (set && set->GetNodes() && set->GetPath())
    {
      const VyrMathTransformation& placement = set->GetPath()->GetTransformation();
      VyrRawColldouble points;
      for (int p = 0; p < set->GetNumberOfEntities(); ++p)
      {
        VyrQelNode* node = set->GetNodes()[p];
        // `seen` spans all sets: a shared node goes to the first set that has it, and a node
        // repeated inside one set is taken once.
        if (!node || seen.Locate(node))
          continue;
        double xyz[3], moved[3];
        node->GetCoordinates(xyz);
        VyrQelMath::Transform(xyz, placement, moved);
        points.Append(moved[0]);
        points.Append(moved[1]);
        points.Append(moved[2]);
        seen.FindOrAdd(node);
      }
      // A set whose nodes all came earlier gets a null entry, as a set without nodes does.
      if (points.Size() > 0)
        VYR_TRY(ComputeCoordinates(curve, points, ordered));
    }
    out->Append(ordered);
  }
  lists = out.release();
  return S_OK;
}

HRESULT VyrQelCompatibleWeldServices::GetSpecificationSeed(VyrIQelMeshPart* part,
                                                           VyrIQelLocalSpecification_var specification,
                                                           double& seed)
{
  seed = kNoSeed;
  if (!part || !specification)
    return E_INVALIDARG;
  int type = 0;
  VYR_TRY(specification->GetAttribute("Type", type));
  double value = kNoSeed;
  if (type == static_cast<int>(WeldSpecType::Size))
    VYR_TRY(specification->GetAttribute("SizeValue", value));
  else if (type == static_cast<int>(WeldSpecType::NumberOfElements))
  {
    int elements = 0;
    VYR_TRY(specification->GetAttribute("NbElementsValue", elements));
    // The sign tells the two kinds of seed apart: five elements give -5.0, while a size is passed
    // on as read.
    value = -static_cast<double>(elements);
  }
  else
    VYR_TRY(part->GetParameter("Mesh", "MeshSizeValue", value));
  seed = value;
  return S_OK;
}

HRESULT VyrQelCompatibleWeldServices::GetSpecificationsHeights(VyrIQelMeshPart* part, VyrRawColldouble*& heights)
{
  heights = nullptr;
  if (!part)
    return E_INVALIDARG;
  VyrListValVyrBaseUnknown_var specifications;
  if (FAILED(VyrQelGetWeldSpecifications(part, specifications)))
    return VYR_FAIL("the part's weld specifications cannot be listed");
  static const char* const kHeightNames[kMaxHeights] = {"Height1", "Height2", "Height3"};
  VyrRawColldouble found;
  HRESULT result = S_OK;
  for (int i = 1; i <= specifications.Size(); ++i)
  {
    const VyrIQelLocalSpecification_var specification(specifications[i].Get());
    if (!specification)
      continue;
    int rows = 0;
    result = specification->GetAttribute("NbRows", rows);
    if (FAILED(result))
      break;
    // More than four rows: the heights beyond the third are not named, so three are read.
    const int count = std::min(rows - 1, kMaxHeights);
    // The heights of one specification are gathered apart, so they join `found` only when all of
    // them could be read. Three rows ask for Height1 and Height2; one row asks for none.
    VyrRawColldouble own;
    for (int k = 0; k < count; ++k)
    {
      double height = 0.0;
      result = specification->GetAttribute(kHeightNames[k], height);
      if (SUCCEEDED(result) && height <= 0.0)
        result = E_FAIL;
      if (FAILED(result))
        break;
      own.Append(height);
    }
    if (SUCCEEDED(result))
      found.Append(own);
  }
  if (FAILED(result))
    return result;
  found.RemoveDuplicates();
  // No height at all leaves `heights` null without an error; otherwise the caller owns the array.
  if (found.Size() == 0)
    return result;
  heights = new VyrRawColldouble(found);
  return S_OK;
}
