// The triangle loop of the front mesher: candidate triangles on the edge chosen at a node, the first
// good one or else the best one accepted, and, when the front is blocked, triangles already made
// taken back into the front.
#include "VyrQelF2DMesher.h"

#include "VyrIQelStPartition.h"
#include "VyrMathVector.h"
#include "VyrQelF2DCandTria.h"
#include "VyrQelF2DCandidateList.h"
#include "VyrQelF2DFront.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DMesh.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelF2DTriangle.h"
#include "VyrQelStNode.h"
#include "VyrQelTopVertex.h"
#include "VyrSwitch.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr int kMaxElements = 1000000000;
constexpr double kAcceptAtOnce = 0.7;
constexpr double kRightAngle = 90.0;
constexpr double kCoverageRepair = 400.0;  // degrees: a coverage above it is recomputed
constexpr int kMaxDeletions = 100;
constexpr double kLastChance = 0.001;
constexpr double kIsolatedReach = 1.5;    // of the edge's length or its ends' sizes: an isolated node near it
constexpr double kIsolatedQuality = 0.3;  // the least rating of a triangle that joins an isolated node

VyrQelStNode* StudioNode(const VyrQelF2DFrontNode* node) { return node->Point ? node->Point->Node : nullptr; }

bool MayJoin(const VyrQelF2DFrontNode* node, const VyrQelF2DFrontNode* other)
{
  return node != other && (!StudioNode(node) || StudioNode(node) != StudioNode(other));
}

double RefreshedAngle(VyrQelF2DFrontNode* node, VyrQelF2DFrontNode* first, VyrQelF2DFrontNode* second)
{
  if (node->FrontAngle == 0.0 || node->Valence > 2)
    node->FrontAngle = VyrQelF2DFrontNode::ComputeAngle(node, first, second);
  return node->FrontAngle;
}

// True when the isolated node meshes a vertex that is a sharp tip of the part, kept inside the face
// once the curves that met there went inside it (the tip of a drill point). A user point, or a node
// with no topological vertex behind it, is not one.
bool IsKeptTip(const VyrQelF2DFrontNode* node)
{
  const VyrQelStNode* studioNode = StudioNode(node);
  const VyrIQelStPartition* partition = studioNode ? studioNode->GetPartition() : nullptr;
  if (!partition || partition->GetDimension() != 0)
    return false;
  const auto* vertex = dynamic_cast<const VyrQelTopVertex*>(partition->GetBase());
  return vertex && vertex->IsSharpTip();
}

// An isolated node of the face (a vertex inside it, with no edge) is a node the mesh must reach, but
// the front closes over one that stands out of the surface, as the tip of a cone does, since the
// tests that keep elements off it measure heights above the element's plane. So the front joins a
// kept tip as soon as an edge comes near it and the triangle to it rates well enough: the best such
// candidate, or null. Other isolated nodes lie on the surface, where the usual candidates reach them
// with better triangles. `add` makes a candidate on the node and lists it.
template <typename Add>
VyrQelF2DCandTria* JoinIsolatedNode(VyrQelF2DFrontNode* a, VyrQelF2DFrontNode* b, VyrQelF2DGrid* grid, Add&& add)
{
  const VyrMathVector pa(a->Point->GetCoordinates());
  const VyrMathVector pb(b->Point->GetCoordinates());
  const VyrMathVector middle = 0.5 * (pa + pb);
  const double reach = kIsolatedReach * std::max({(pb - pa).Norm(), static_cast<double>(a->Point->Size),
                                                  static_cast<double>(b->Point->Size)});
  const double centre[3] = {middle[0], middle[1], middle[2]};
  int count = 0;
  VyrQelF2DFrontNode** found = nullptr;
  grid->FindNodes(centre, reach, count, found);
  const std::unique_ptr<VyrQelF2DFrontNode*[]> owned(found);
  VyrQelF2DCandTria* best = nullptr;
  for (int i = 0; i < count; ++i)
  {
    VyrQelF2DFrontNode* node = found[i];
    if (!node || !node->Point || node->Valence != 0 || !MayJoin(node, a) || !MayJoin(node, b) ||
        !IsKeptTip(node))
      continue;
    VyrQelF2DCandTria* candidate = add(VyrQelF2DTriaFrontNode, node, nullptr, nullptr, false);
    if (candidate->Evaluate(grid) > kIsolatedQuality && (!best || candidate->WorstQuality > best->WorstQuality))
      best = candidate;
  }
  return best;
}

void RepairCoverage(VyrQelF2DFrontNode* node, VyrQelF2DFrontNode* first, VyrQelF2DFrontNode* second)
{
  if (node->CoveredAngle <= kCoverageRepair)
    return;
  node->CoveredAngle = 0.0;
  node->FrontAngle = VyrQelF2DFrontNode::ComputeAngle(node, first, second);
  node->CoveredAngle = 360.0 - node->FrontAngle;
}
}  // namespace

void VyrQelF2DMesher::MeshTriangles(int layerStop)
{
  VyrQelF2DFront* front = _front.get();
  VyrQelF2DGrid* grid = _grid.get();
  VyrQelF2DMesh* mesh = _mesh.get();
  if (!front || !grid || !mesh)
    return;
  static const VyrSwitch deletion("VyrQelF2DDeletion");
  int deleted = 0;
  int failures = 0;
  if (front->EdgeCount < 1)
    return;
  VyrQelF2DCandidateList candidates;

  while (true)
  {
    if (mesh->TriangleCount + mesh->QuadCount >= kMaxElements)
      return;
    VyrQelF2DFrontEdge* edge = front->SelectEdgeAtNode(grid, _sizeMap, _size);
    if (!edge)
      return;
    ++failures;
    if (layerStop && front->CurrentLevel >= 0)
      return;
    VyrQelF2DFrontEdge* before = edge->Previous;
    VyrQelF2DFrontEdge* after = edge->Next;
    if (!before || !after)
      return;
    VyrQelF2DFrontNode* a = edge->Start;
    VyrQelF2DFrontNode* b = edge->End;
    VyrQelF2DFrontNode* aa = before->Start;
    VyrQelF2DFrontNode* bb = after->End;
    if (!a || !b || !aa || !bb || !a->Point || !b->Point || !aa->Point || !bb->Point)
      return;

    // The ideal apex, on a point of its own.
    const bool inLayers = a->Point->Level < 0 || b->Point->Level < 0;
    auto apexPoint = std::make_unique<VyrQelF2DPoint>();
    apexPoint->Reset(inLayers ? b->Point : a->Point, nullptr, 0.0, nullptr);
    apexPoint->Size = 0.0f;
    auto apex = std::make_unique<VyrQelF2DFrontNode>(apexPoint.get());
    const double* at = a->Point->GetCoordinates();
    for (int i = 0; i < 3; ++i)
      _stop[i] = at[i];

    RepairCoverage(a, b, aa);
    RepairCoverage(b, bb, a);
    const double angleA = RefreshedAngle(a, b, aa);
    const double angleB = RefreshedAngle(b, bb, a);
    if (angleA <= 0.0 || angleB <= 0.0)
    {
      apex->Point = nullptr;
      return;
    }

    candidates.Clear();
    VyrQelF2DCandTria* accepted = nullptr;
    VyrQelF2DCandTria* closing = nullptr;
    VyrQelF2DCandTria* withPrevious = nullptr;
    VyrQelF2DCandTria* withNext = nullptr;
    VyrQelF2DCandTria* withApex = nullptr;
    auto add = [&](int type, VyrQelF2DFrontNode* c, VyrQelF2DFrontEdge* bc, VyrQelF2DFrontEdge* ca, bool rateNow) {
      auto* candidate = new VyrQelF2DCandTria(type, a, b, c, edge, bc, ca);
      candidates.Push(candidate);
      if (rateNow && candidate->Evaluate(grid) > kAcceptAtOnce)
        accepted = candidate;
      return candidate;
    };
    auto build = [&]() {
      accepted = JoinIsolatedNode(a, b, grid, add);
      if (accepted)
        return;
      if (aa == bb)
      {
        closing = add(VyrQelF2DTriaClosing, aa, after, before, true);
        if (accepted)
          return;
      }
      else
      {
        if (MayJoin(b, aa))
        {
          withPrevious = add(VyrQelF2DTriaPrevious, aa, nullptr, before, angleA <= kRightAngle);
          if (accepted)
            return;
        }
        if (MayJoin(a, bb))
        {
          withNext = add(VyrQelF2DTriaNext, bb, after, nullptr, angleB <= kRightAngle);
          if (accepted)
            return;
        }
      }
      bool failed = false;
      if (inLayers)
      {
        VyrQelF2DPoint scratch(*a->Point);
        failed = edge->ComputeLayerVertices(a->Point->Level < 0 && b->Point->Level < 0 ? 1 : 0, apexPoint.get(),
                                            &scratch, _size) != 0;
      }
      else
      {
        failed = edge->ComputeTriangleVertex(_sizeMap, static_cast<float>(_size), apexPoint.get());
      }
      withApex = add(VyrQelF2DTriaNewPoint, apex.get(), nullptr, nullptr, false);
      if (failed)
        withApex->WorstQuality = 0.0;
      else if (angleA > kRightAngle && angleB > kRightAngle && withApex->Evaluate(grid) > kAcceptAtOnce)
      {
        accepted = withApex;
        return;
      }
      if (front->NodeCount > 2)
      {
        double centre[3];
        double radius = 0.0;
        withApex->ComputeSearchSphere(centre, radius);
        int count = 0;
        VyrQelF2DFrontNode** found = nullptr;
        grid->FindNodes(centre, radius, count, found);
        const std::unique_ptr<VyrQelF2DFrontNode*[]> owned(found);
        front->FilterCandidateNodes(edge, count, found);
        VyrQelF2DFront::SortNodesByDistance(centre, count, found);
        for (int i = 0; i < count; ++i)
        {
          add(VyrQelF2DTriaFrontNode, found[i], nullptr, nullptr, angleA > kRightAngle && angleB > kRightAngle);
          if (accepted)
            return;
        }
      }
    };
    build();

    bool stop = false;
    if (!accepted)
    {
      for (VyrQelF2DCandidate* candidate = candidates.Head; candidate; candidate = candidate->Next)
        if (candidate->WorstQuality < 0.0)
          static_cast<VyrQelF2DCandTria*>(candidate)->Evaluate(grid);
      if (auto* best = static_cast<VyrQelF2DCandTria*>(candidates.SelectBest()))
      {
        failures = 0;
        accepted = best;
      }
      else if (failures < front->EdgeCount)
      {
        front->DeferEdge(edge);
      }
      else if (closing)
      {
        accepted = closing;
      }
      else if (withApex && [&] {
                 apexPoint->Reset(a->Point, nullptr, 0.0, nullptr);
                 return !edge->ComputeTriangleVertex(nullptr, 0.0f, apexPoint.get()) &&
                        withApex->Evaluate(grid) > kLastChance;
               }())
      {
        accepted = withApex;
      }
      else if (front->EdgeCount == 4 && front->NodeCount == 4 && (withPrevious || withNext))
      {
        if (withPrevious && withNext)
          accepted = withPrevious->Penalty < withNext->Penalty ? withPrevious : withNext;
        else
          accepted = withPrevious ? withPrevious : withNext;
      }
      else if (deletion.IsOn() && deleted < kMaxDeletions && failures == front->EdgeCount)
      {
        // The triangles that block the front are taken back into it.
        VyrQelF2DTriangle blocking(a->Point, b->Point, apexPoint.get());
        int count = 0;
        VyrQelF2DTriangle** found = nullptr;
        grid->FindTriangles(blocking.Box, count, found);
        const std::unique_ptr<VyrQelF2DTriangle*[]> owned(found);
        for (int i = 0; i < count && !stop; ++i)
        {
          VyrQelF2DCandTria reopening(found[i], grid);
          stop = front->AddMeshTriangle(&reopening, grid) != 0 || mesh->RemoveTriangle(&reopening, grid) != 0;
          ++deleted;
        }
      }
      else
      {
        stop = true;
      }
    }

    if (accepted)
    {
      stop = mesh->AddTriangle(accepted, grid) != 0 || front->AddTriangle(accepted, grid, 0, 0) != 0;
    }
    candidates.Clear();
    apex->Point = nullptr;
    if (stop || front->EdgeCount < 1)
      return;
  }
}
