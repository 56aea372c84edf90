// A seam weld with a layer thinner than most of a mesh size keeps the nodes that already lie on its
// edge partitions: they become proximity nodes of its distribution, the computed nodes crowding them
// go, and the gaps are refilled at the mesh size.
#include "VyrQelStSeamWeld.h"

#include "VyrIQelLocalSpecification.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelList.h"
#include "VyrQelMath.h"
#include "VyrUnicodeString.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStSeamWeldLocal.h"
#include "VyrQelStSeamWeldNodes.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
constexpr double kThinLayerRatio = 0.7;  // of the mesh size
constexpr const char* kWeldType = "VyrQelExternalCurveWeldLocalSpec";
}  // namespace

using VyrQelStSeamWeldLocal::Length;

// Gathers the existing nodes as abscissas on the curve, thins them and lets TakeProximityNodes
// rebuild the distribution around them. With no thin layer, no existing nodes or no candidate left
// it returns S_OK with proximityNodes empty and the distribution untouched.
HRESULT VyrQelStSeamWeld::UpdateWithImposedProximityNodes(const VyrQelStListOfPartitions& partitions,
                                                          const VyrRawCollint& orientations, VyrQelTessCurve* curve,
                                                          int, int& n, double size, const double* vertexAbscissas,
                                                          std::vector<double>& abscissas, VyrRawCollint& fixedNodes,
                                                          VyrRawCollint& proximityNodes)
{
  proximityNodes.RemoveAll();
  if (!_studio)
    return E_UNEXPECTED;
  if (n == 0 || !curve || !vertexAbscissas || abscissas.empty() || orientations.Size() < partitions.GetNumberOf())
    return E_INVALIDARG;
  // The limit serves twice: for the layer thickness, and for the gap that makes a partition's
  // nodes count. A size of 10 gives 7.
  const double tau = kThinLayerRatio * size;
  const double h = size;
  const double L = Length(curve);

  VyrQelStSpecsManager* manager = _studio->GetSpecManager();
  if (!manager)
    return VYR_FAIL("the studio has no spec manager");
  VyrQelList<VyrIQelStSpec> specs;
  manager->GetSpecs(specs, kWeldType);
  bool thin = false;
  const VyrUnicodeString layersName("SizeLayers");
  for (int i = 0; i < specs.Size(); ++i)
  {
    VyrIQelStSpec* spec = specs[i];
    int count = 0;
    if (!spec || FAILED(spec->GetNumberOfValues(layersName, count)) || count <= 0)
      continue;
    std::vector<double> layers(static_cast<std::size_t>(count));
    if (FAILED(spec->GetLocalSpecification(layersName, count, layers.data())))
      continue;
    // One thin layer in any weld specification the manager returns is enough; the list is not
    // narrowed to this weld.
    for (double layer : layers)
      thin |= layer < tau;
  }
  if (!thin)
    return S_OK;

  // The existing nodes of the wire's partitions.
  const int m = partitions.GetNumberOf();
  std::vector<VyrQelStListOfObjects> existing(static_cast<std::size_t>(m));
  int total = 0;
  for (int k = 0; k < m; ++k)
  {
    VyrIQelStPartition* partition = partitions[k];
    // A skipped partition keeps an empty list, which the later loop passes over, so existing stays
    // in step with partitions.
    if (!partition || partition->GetMeshState() == VyrQelStMeshMeshed || HasOwnImposedDistribution(partition))
      continue;
    partition->GetComposition(VyrQelStTypeNode, existing[static_cast<std::size_t>(k)]);
    total += existing[static_cast<std::size_t>(k)].GetNumberOf();
  }
  if (total == 0)
    return S_OK;

  // P runs from the curve's start to its end, with the candidates between; both ends must be there
  // for the merging and the insertion.
  std::vector<double> P{0.0};
  double shortSum = 0.0;
  int shortCount = 0;
  for (int k = 0; k < m; ++k)
  {
    const VyrQelStListOfObjects& nodes = existing[static_cast<std::size_t>(k)];
    const int c = nodes.GetNumberOf();
    if (c == 0)
      continue;
    // The partition's two vertices enclose its nodes so that the gaps next to them are measured
    // too. This needs one more vertex abscissa than there are partitions.
    std::vector<double> Q{vertexAbscissas[k]};
    for (int j = 0; j < c; ++j)
    {
      // A reversed partition is read from its last node back, so that the abscissas follow the
      // curve: three nodes are taken as 2, 1, 0.
      const int index = orientations[k + 1] > 0 ? j : c - 1 - j;
      auto* node = static_cast<VyrQelStNode*>(nodes[index]);
      if (!node)
        continue;
      double xyz[3], closest[3], s = 0.0, d = 0.0;
      node->GetCoordinates(xyz);
      curve->ClosestPoint(xyz, closest, s, d);
      // Nodes on the curve's ends are dropped because P already holds 0 and L.
      if (s >= DBL_EPSILON && s <= L - DBL_EPSILON)
        Q.push_back(s);
    }
    Q.push_back(vertexAbscissas[k + 1]);
    if (Q.size() <= 2)
      continue;
    // Starting above tau means that only a measured gap can bring the value down to the limit.
    double smallest = 2.0 * tau;
    auto count = [&](double gap) {
      smallest = std::min(smallest, gap);
      // A gap is short when no node fits in it at the mesh size; gaps of zero length would only
      // pull the mean down. Short gaps count even if the partition's nodes are not taken in the
      // end.
      if (VyrQelMath::ComputeNumberOfNode(gap, h) == 0 && gap > DBL_EPSILON)
      {
        shortSum += gap;
        ++shortCount;
      }
    };
    for (std::size_t j = 0; j + 1 < Q.size(); ++j)
      count(std::fabs(Q[j + 1] - Q[j]));
    if (L - Q.back() > DBL_EPSILON)
      count(L - Q.back());
    // One gap within tau brings in all the partition's nodes, without its vertices; otherwise none
    // of them.
    if (smallest <= tau)
      P.insert(P.end(), Q.begin() + 1, Q.end() - 1);
  }
  const double meanShort = shortCount ? shortSum / shortCount : 0.0;
  P.push_back(L);
  if (P.size() < 3)
    return S_OK;

  // Candidates closer than half the mean short gap are merged: short gaps of 2 and 4 have a mean
  // of 3, so the limit is 1.5. With no short gap the limit is 0.
  VyrQelStSeamWeldNodes::MergeCandidates(P, 0.5 * meanShort);
  if (P.size() < 3)
    return S_OK;
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint("VyrQelStSeamWeld::UpdateWithImposedProximityNodes : Proximity nodes detected nb Proximity nodes ==%d \n",
                    static_cast<int>(P.size()) - 2);

  // Imposed point abscissas keep their nearest node.
  for (int k = 0; k < m; ++k)
  {
    void* found = nullptr;
    void* kindsFound = nullptr;
    if (_imposedAbscissas.Lookup(partitions[k], found) < 0 || !found ||
        _imposedKinds.Lookup(partitions[k], kindsFound) < 0 || !kindsFound)
      continue;
    auto& values = *static_cast<VyrRawColldouble*>(found);
    auto& kinds = *static_cast<VyrRawCollint*>(kindsFound);
    // The two collections run in parallel and count from 1. Entries of another kind, such as the
    // ends of a range, do not hold a node here.
    for (int j = 1; j <= values.Size(); ++j)
      if (kinds[j] == 0)
      {
        // The index refers to the nodes as they stand now, so this must come before
        // TakeProximityNodes renumbers them. An abscissa beyond the curve is brought back to L.
        const int nearest = VyrQelStSeamWeldNodes::NearestNode(abscissas.data(), n, std::min(values[j], L), L);
        if (nearest >= 0 && !fixedNodes.Contains(nearest))
          fixedNodes.Append(nearest);
      }
  }

  VyrQelStSeamWeldNodes::TakeProximityNodes(P, fixedNodes, h, n, abscissas, proximityNodes);
  return S_OK;
}
