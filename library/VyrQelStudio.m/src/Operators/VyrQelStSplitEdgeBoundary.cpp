// The splits of boundary edges before a face is meshed: for the sag of the support and for edges
// that come too close to another boundary edge or to an isolated boundary node.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelMath.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStSplitEdgeLocal.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <memory>

using VyrQelStSplitEdgeLocal::Length;

namespace
{
// Lengths at or below this count as zero, which keeps sag / length in SplitForSag from dividing by
// next to nothing.
constexpr double kSmallestLength = 2.220446049250313e-16;
// The pair test of n edges looks at n * (n - 1) / 2 pairs, so 1000 edges already mean 499500
// distance computations in one pass.
constexpr int kMaxBoundaryEdges = 1000;
// Closeness is relative to edge length: for edges of 20 and 12 the bound is 2, so a distance of
// 1.5 interferes and one of 2 does not.
constexpr double kInterferenceRatio = 0.1;
// An edge is split for interference only from this multiple of the minimum size on: with a minimum
// of 5, from about 7.07.
constexpr double kSizeRatio = 1.4142;
constexpr double kDistanceTolerance = 1e-6;

// Splits an edge with the operator; 1 when it was split.
int Split(VyrQelStSplitEdge& split, VyrQelStEdge* edge)
{
  // The operator is reused from edge to edge, so the edge has to be set before its status is
  // asked. A topologically refused edge gives 0 without Execute being run.
  split.SetObject(edge, nullptr);
  if (split.TopologicalStatus() < VyrQelStOpTopologicallyValid)
    return 0;
  return SUCCEEDED(split.Execute()) ? 1 : 0;
}

// Works from a curve partition as well as from a face partition: the sons of dimension 3 are
// looked at directly, those of dimension 2 through their own sons. A volume partition without
// regions does not count as meshed.
bool HasMeshedVolume(VyrIQelStPartition* partition)
{
  unsigned int n = 0;
  VyrIQelStPartition** sons = partition->GetSons(n);
  for (unsigned int i = 0; sons && i < n; ++i)
  {
    VyrIQelStPartition* son = sons[i];
    if (!son)
      continue;
    if (son->GetDimension() == 3 && son->GetNumberOf(VyrQelStTypeRegion) > 0)
      return true;
    if (son->GetDimension() == 2)
    {
      unsigned int m = 0;
      VyrIQelStPartition** volumes = son->GetSons(m);
      for (unsigned int j = 0; volumes && j < m; ++j)
        if (volumes[j] && volumes[j]->GetDimension() == 3 && volumes[j]->GetNumberOf(VyrQelStTypeRegion) > 0)
          return true;
    }
  }
  return false;
}

// Splitting an edge rebuilds the faces already on it from triangles: where the studio or the face's
// partition takes quadrangles only, such an edge is left whole.
bool BordersQuadOnlyFace(VyrIQelStudio* studio, VyrQelStEdge* edge)
{
  short n = 0;
  VyrQelStObject** sons = edge->GetSons(n);
  for (short i = 0; sons && i < n; ++i)
  {
    if (!sons[i] || sons[i]->GetDimension() != 2)
      continue;
    VyrIQelStPartition* face = sons[i]->GetPartition();
    // The studio's setting is read only once a face is found, so an edge that bears no face yet is
    // not held back, even in a studio that takes quadrangles only.
    if ((studio && studio->IsNoSimplex()) || (face && face->IsNoSimplex()))
      return true;
  }
  return false;
}
}  // namespace

// Walks the edges of one partition and splits those that bear no faces and whose sag exceeds a
// limit. A limit of zero or less is switched off, and with both off the result is S_FALSE. With
// limits of 0.2 absolute and 0.1 relative, a sag of 0.3 on a length of 4 passes the first, and a
// sag of 0.15 on a length of 1 passes the second.
HRESULT VyrQelStSplitEdge::SplitForSag(VyrIQelStPartition* partition, double absoluteSag, double relativeSag,
                                       double minSize, int& count)
{
  count = 0;
  if (!partition)
    return E_INVALIDARG;
  const bool absolute = absoluteSag > 0.0;
  const bool relative = relativeSag > 0.0;
  if (!absolute && !relative)
    return S_FALSE;
  std::unique_ptr<VyrQelStSplitEdge> split;
  VyrQelStObject* object = partition->GetFirst(VyrQelStTypeEdge);
  while (object)
  {
    // The successor is fetched first, because the split may take the current edge out of the list
    // being walked.
    VyrQelStObject* next = object->GetNext();
    auto* edge = static_cast<VyrQelStEdge*>(object);
    VyrIQelStPartition* own = edge->GetPartition();
    object = next;
    // An edge that already has sons bears faces, and splitting it would change a finished mesh.
    if (!own || !own->IsTopoOpimizable() || edge->GetNbOfSons() > 0)
      continue;
    const double length = Length(edge);
    if (!(length > kSmallestLength))
      continue;
    double sag = 0.0;
    double supportLength = 0.0;
    VYR_TRY(edge->ComputeSag(sag, &supportLength));
    // The support must be longer than two minimum sizes: with a minimum of 5, a support length of
    // 10 is left whole and one of 10.5 may be split.
    if (!(2.0 * minSize < supportLength))
      continue;
    if (!((absolute && sag > absoluteSag) || (relative && sag / length > relativeSag)))
      continue;
    // The operator is made at the first edge that needs it and then kept for the rest of the walk.
    if (!split)
      split = std::make_unique<VyrQelStSplitEdge>(own->GetStudio(), VyrQelStOperatorModeOptimization);
    count += Split(*split, edge);
  }
  return S_OK;
}

// Gathers the edges and nodes of the partition's fathers, marks the edges that come too close to
// something they do not touch, and splits them. A partition next to a meshed volume gives S_FALSE,
// since its boundary is already in use there.
HRESULT VyrQelStSplitEdge::SplitForInterference(VyrIQelStPartition* partition, double minSize, int& count)
{
  count = 0;
  if (!partition)
    return E_UNEXPECTED;
  if (HasMeshedVolume(partition))
    return S_FALSE;

  int interferences = 0;
  int attempted = 0;
  int nbEdges = 0;
  // The second pass gathers the boundary again, so that the halves made by the first one are
  // tested too. There is no third, which bounds the refinement.
  for (int pass = 0; pass < 2; ++pass)
  {
    VyrQelStListOfObjects edges(10);
    VyrQelStListOfObjects nodes(10);
    // The edges of boundary partitions that may not change: they are never split, but an edge that may
    // change and comes too close to one of them is, or the face would be meshed across a fold.
    VyrQelStListOfObjects fixed(10);
    unsigned int n = 0;
    VyrIQelStPartition** fathers = partition->GetFathers(n);
    for (unsigned int i = 0; fathers && i < n; ++i)
    {
      VyrIQelStPartition* father = fathers[i];
      if (!father)
        continue;
      const bool used = father->IsTopoOpimizable() ||
                        (!father->GetActiveSpec() && father->GetNumberOf(VyrQelStTypeEdge) == 1);
      // The boundary of a meshed volume is left out altogether: its edges do not enter the fixed
      // list either.
      if (HasMeshedVolume(father))
        continue;
      if (!used)
      {
        if (father->GetDimension() == 1)
          VYR_TRY(father->GetComposition(VyrQelStTypeEdge, fixed));
        continue;
      }
      if (father->GetDimension() == 0)
      {
        VYR_TRY(father->GetComposition(VyrQelStTypeNode, nodes));
        continue;
      }
      VYR_TRY(father->GetComposition(VyrQelStTypeEdge, edges));
    }
    nbEdges = edges.GetNumberOf();
    // Beyond the bound the call ends with S_OK, and count keeps what an earlier pass has split.
    if (nbEdges > kMaxBoundaryEdges)
      return S_OK;
    // The pair test is quadratic: fixed edges join it only while the whole boundary stays in bounds.
    const int nbFixed = nbEdges + fixed.GetNumberOf() > kMaxBoundaryEdges ? 0 : fixed.GetNumberOf();
    // One index runs over both lists, the edges that may change first: with 3 of them, index 4 is
    // fixed[1].
    const auto edgeAt = [&](int k) {
      return static_cast<VyrQelStEdge*>(k < nbEdges ? edges[k] : fixed[k - nbEdges]);
    };

    VyrQelStListOfObjects toSplit(10);
    for (int i = 0; i < nbEdges; ++i)
    {
      auto* first = edgeAt(i);
      VyrQelStNode* a1 = first->GetStartNode();
      VyrQelStNode* b1 = first->GetEndNode();
      if (!a1 || !b1)
        continue;
      // Starting at i + 1 meets each pair once, and as i stays below nbEdges, two fixed edges are
      // never compared.
      for (int j = i + 1; j < nbEdges + nbFixed; ++j)
      {
        auto* second = edgeAt(j);
        VyrQelStNode* a2 = second->GetStartNode();
        VyrQelStNode* b2 = second->GetEndNode();
        // Edges that share an end node are at distance zero and would always seem to interfere.
        if (!a2 || !b2 || a1 == a2 || a1 == b2 || b1 == a2 || b1 == b2)
          continue;
        const double distance = std::sqrt(VyrQelMath::EdgeEdgeDistance2(
            a1->GetCoordinates(), b1->GetCoordinates(), a2->GetCoordinates(), b2->GetCoordinates(),
            kDistanceTolerance));
        const double l1 = Length(first);
        const double l2 = Length(second);
        const double longest = l1 > l2 ? l1 : l2;
        if (!(distance < kInterferenceRatio * longest))
          continue;
        ++interferences;
        // Only the first edge of a pair with a fixed edge may be split.
        if (longest >= kSizeRatio * minSize && (j < nbEdges || l1 > l2))
          toSplit.FindOrAdd(l1 > l2 ? first : second);
      }
    }
    for (VyrQelStNode* nodeObject : VyrTyped<VyrQelStNode>(nodes))
    {
      const double* point = nodeObject->GetCoordinates();
      for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(edges))
      {
        if (toSplit.IsIn(edge))
          continue;
        VyrQelStNode* a = edge->GetStartNode();
        VyrQelStNode* b = edge->GetEndNode();
        if (!a || !b || a == nodeObject || b == nodeObject)
          continue;
        double t = 0.0;
        double u = 0.0;
        double foot[3] = {0.0, 0.0, 0.0};
        double squared = 0.0;
        VyrQelMath::ProjectPointOnSegment(a->GetCoordinates(), b->GetCoordinates(), point, 0.0, t, u, foot,
                                          squared);
        const double length = Length(edge);
        // Here the edge's own length sets the bound: an edge of 20 is marked when a node it does
        // not end at lies nearer than 2.
        if (u > 0.0 && std::sqrt(squared) < kInterferenceRatio * length && length >= kSizeRatio * minSize)
          toSplit.FindOrAdd(edge);
      }
    }

    int splitHere = 0;
    if (toSplit.GetNumberOf() > 0)
    {
      VyrIQelStPartition* own = toSplit[0]->GetPartition();
      VyrQelStSplitEdge split(own ? own->GetStudio() : nullptr, VyrQelStOperatorModeOptimization);
      for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(toSplit))
      {
        // Edges left whole for this reason do not count as attempted, so the trace sets the splits
        // against real tries only.
        if (BordersQuadOnlyFace(own ? own->GetStudio() : nullptr, edge))
          continue;
        ++attempted;
        splitHere += Split(split, edge);
      }
    }
    count += splitHere;
    // Without a split the boundary is unchanged, and another pass would only find the same pairs.
    if (splitHere == 0)
      break;
  }
  // The edge count printed is that of the last pass, whereas splits and attempts are summed over
  // the passes.
  if (VyrTrace* print = VyrQelTraceServices::_Print; print && interferences > 0)
    print->TraPrint(
        "SplitForInterference: partition %u, %d edges, minimum size %g: %d splits of %d\n", partition->GetTag(),
        nbEdges, minSize, count, attempted);
  return S_OK;
}
