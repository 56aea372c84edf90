// The quadrangle loop of the front mesher: at each step a family of candidate quadrangles and
// triangles on one front edge, rated in a fixed order, the first good one or else the best one
// accepted, and the front advanced over it.
#include "VyrQelF2DMesher.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelF2DCandQuad.h"
#include "VyrQelF2DCandidateList.h"
#include "VyrQelF2DFront.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DHolesMeshFlowOptimizer.h"
#include "VyrQelF2DMesh.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <memory>

namespace
{
constexpr int kMaxElements = 1000000000;
constexpr double kAcceptAtOnce = 0.7;
constexpr double kOpen = 120.0;           // degrees
constexpr double kLargestCorner = 170.0;  // degrees

const VyrSwitch& FrontalDebug()
{
  static const VyrSwitch frontalDebug("VyrQelFrontalDebug");
  return frontalDebug;
}

template <class... Args>
void Debug(const char* format, Args... args)
{
  if (FrontalDebug().IsOn() && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

VyrQelStNode* StudioNode(const VyrQelF2DFrontNode* node) { return node->Point ? node->Point->Node : nullptr; }

// The first node may close an element on the second: not the same node, nor its studio node.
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

// The ideal vertices of one step: two new front nodes on points of their own.
struct IdealVertices
{
  std::unique_ptr<VyrQelF2DPoint> pointC;
  std::unique_ptr<VyrQelF2DPoint> pointD;
  std::unique_ptr<VyrQelF2DFrontNode> c;
  std::unique_ptr<VyrQelF2DFrontNode> d;

  IdealVertices(const VyrQelF2DFrontNode* b, const VyrQelF2DFrontNode* a, VyrIQelSizeMap* sizeMap)
      : pointC(std::make_unique<VyrQelF2DPoint>(*b->Point)),
        pointD(std::make_unique<VyrQelF2DPoint>(*a->Point))
  {
    Reset(b, a, sizeMap);
    c = std::make_unique<VyrQelF2DFrontNode>(pointC.get());
    d = std::make_unique<VyrQelF2DFrontNode>(pointD.get());
  }

  void Reset(const VyrQelF2DFrontNode* b, const VyrQelF2DFrontNode* a, VyrIQelSizeMap* sizeMap)
  {
    pointC->Reset(b->Point, nullptr, b->Point->Size, sizeMap);
    pointD->Reset(a->Point, nullptr, a->Point->Size, sizeMap);
  }

  ~IdealVertices()
  {
    // The accepted nodes hand their points to the container; these are the mesher's own.
    c->Point = nullptr;
    d->Point = nullptr;
  }
};
}  // namespace

void VyrQelF2DMesher::MeshQuads(int firstPass, int optimizeHoles, int zoneStop)
{
  VyrQelF2DFront* front = _front.get();
  VyrQelF2DGrid* grid = _grid.get();
  VyrQelF2DMesh* mesh = _mesh.get();
  if (!front || !grid || !mesh)
    return;
  const bool layered = _mode == VyrQelF2DQuadDominant || _mode == VyrQelF2DLayered;
  if (layered)
  {
    front->ComputePriorities(_mode);
    if (optimizeHoles)
      front->OptimizeHoles(_partition, mesh, grid, _size);
    if (_partition && _partition->GetStudio())
      _partition->GetStudio()->ActivateSupport(_partition);
  }
  static const VyrSwitch noMaxAngleControl("VyrQelFrontalNoMaxAngleControl");
  if (front->EdgeCount < 1)
    return;

  int failures = 0;
  bool maxAngleControl = true;
  VyrQelF2DCandidateList candidates;
  auto select = [&]() -> VyrQelF2DFrontEdge* {
    if (_mode == VyrQelF2DQuadDominant)
      return front->SelectEdgeByPriority(grid, firstPass);
    if (_mode == VyrQelF2DLayered)
      return front->SelectEdgeLayered(grid, firstPass);
    return front->SelectEdge(grid);
  };

  while (true)
  {
    if (mesh->TriangleCount + mesh->QuadCount >= kMaxElements)
      return;
    Debug("\n--------------------------------\nElement %d\n", mesh->TriangleCount + mesh->QuadCount + 1);
    VyrQelF2DFrontEdge* edge = select();
    if (!edge)
      return;
    ++failures;
    if (layered)
    {
      int selectAgain = 0;
      front->ApplyHolesOptimizer(_partition, mesh, grid, _size, firstPass, selectAgain);
      if (selectAgain && !(edge = select()))
        return;
    }
    VyrQelF2DHolesMeshFlowOptimizer* holes = front->HolesOptimizer.get();
    const bool imposedLeft = holes && !holes->ImposedElements.empty();
    if (zoneStop && front->CurrentLevel >= 0 && !imposedLeft)
      return;

    // The neighbourhood of the edge.
    VyrQelF2DFrontEdge* before = edge->Previous;
    VyrQelF2DFrontEdge* after = edge->Next;
    if (!before || !after || !before->Previous || !after->Next)
      return;
    VyrQelF2DFrontNode* a = edge->Start;
    VyrQelF2DFrontNode* b = edge->End;
    VyrQelF2DFrontNode* aa = before->Start;
    VyrQelF2DFrontNode* bb = after->End;
    VyrQelF2DFrontEdge* beforeBefore = before->Previous;
    VyrQelF2DFrontEdge* afterAfter = after->Next;
    VyrQelF2DFrontNode* aaa = beforeBefore->Start;
    VyrQelF2DFrontNode* bbb = afterAfter->End;
    if (!a || !b || !aa || !bb || !aaa || !bbb || !a->Point || !b->Point || !aa->Point || !bb->Point)
      return;
    const double* at = a->Point->GetCoordinates();
    for (int i = 0; i < 3; ++i)
      _stop[i] = at[i];

    const double angleA = RefreshedAngle(a, b, aa);
    const double angleB = RefreshedAngle(b, bb, a);
    const double angleAA = RefreshedAngle(aa, a, aaa);
    const double angleBB = RefreshedAngle(bb, bbb, b);
    if (angleA <= 0.0 || angleB <= 0.0 || angleAA <= 0.0 || angleBB <= 0.0)
      return;
    Debug("CoorA :   %6.2f  %6.2f   %6.2f\n", at[0], at[1], at[2]);
    Debug("CoorB :   %6.2f  %6.2f   %6.2f\n", b->Point->GetCoordinates()[0], b->Point->GetCoordinates()[1],
          b->Point->GetCoordinates()[2]);
    Debug("angA  = %6.2f  covA  = %6.2f\n", angleA, a->CoveredAngle);
    Debug("angB  = %6.2f  covB  = %6.2f\n", angleB, b->CoveredAngle);
    Debug("angAA = %6.2f  covAA = %6.2f\n", angleAA, aa->CoveredAngle);
    Debug("angBB = %6.2f  covBB = %6.2f\n\n", angleBB, bb->CoveredAngle);
    if (FrontalDebug().IsOn() && _partition && _partition->GetStudio())
      front->DrawEdge(edge, _partition->GetStudio()->GetVisu());

    // Ideal vertices ahead of B and A.
    Debug("IdealVertices\n");
    int shape = _mode == VyrQelF2DQuadsOnly ? 2 : (_mode == VyrQelF2DLayered ? 4 : 1);
    IdealVertices ideal(b, a, _sizeMap);
    VyrQelF2DPoint* pc = ideal.pointC.get();
    VyrQelF2DPoint* pd = ideal.pointD.get();
    if (a->Point->Level < 0 || b->Point->Level < 0)
    {
      shape = 1;
      if (a->LayerCount <= 0 && b->LayerCount <= 0)
        edge->ComputeLayerVertices(1, pc, pd, _size);
      else
        edge->ComputeNodeLayerVertices(pc, pd, _size);
    }
    else if (_mode == VyrQelF2DLayered)
    {
      edge->ComputeLayeredVertices(shape, pc, pd, _size);
    }
    else if (!_sizeMap)
    {
      edge->ComputeIdealVertices(shape, pc, pd, _size);
    }
    else if (edge->ComputeIdealVerticesSizeMap(shape, _sizeMap, pc, pd, _size) != 0)
    {
      ideal.Reset(b, a, _sizeMap);
      edge->ComputeIdealVertices(shape, pc, pd, _size);
    }
    Debug("CoorC :   %6.2f  %6.2f   %6.2f\n", pc->GetCoordinates()[0], pc->GetCoordinates()[1],
          pc->GetCoordinates()[2]);
    Debug("CoorD :   %6.2f  %6.2f   %6.2f\n\n", pd->GetCoordinates()[0], pd->GetCoordinates()[1],
          pd->GetCoordinates()[2]);
    VyrQelF2DFrontNode* vc = ideal.c.get();
    VyrQelF2DFrontNode* vd = ideal.d.get();
    if (layered && front->CurrentLevel <= firstPass)
    {
      vc->Tag = b->Tag;
      vd->Tag = a->Tag;
    }
    for (auto [vertex, origin] : {std::pair{vc, b}, std::pair{vd, a}})
      if (vertex->Point->Level < 0)
      {
        vertex->LayerCount = origin->LayerCount;
        for (int k = 0; k < 4; ++k)
          vertex->LayerSizes[k] = origin->LayerSizes[k];
      }

    // Candidates, each rated at once where its angles suit it.
    candidates.Clear();
    VyrQelF2DCandQuad* accepted = nullptr;
    int imposed = 0;
    VyrQelF2DCandQuad* closingTriangle = nullptr;
    VyrQelF2DCandQuad* closingQuad = nullptr;
    auto add = [&](int type, VyrQelF2DFrontNode* c, VyrQelF2DFrontNode* d, VyrQelF2DFrontEdge* bc,
                   VyrQelF2DFrontEdge* cd, VyrQelF2DFrontEdge* da, bool rateNow) {
      auto* candidate = new VyrQelF2DCandQuad(type, a, b, c, d, edge, bc, cd, da);
      if (_mode == VyrQelF2DQuadDominant && maxAngleControl && !noMaxAngleControl.IsOn() && type >= 1 &&
          type <= 3 && candidate->GetMaxAngle() > kLargestCorner)
      {
        delete candidate;
        return false;
      }
      candidates.Push(candidate);
      if (type == 13)
        closingTriangle = candidate;
      if (type == 0)
        closingQuad = candidate;
      if (rateNow && candidate->Evaluate(grid, shape) > kAcceptAtOnce)
      {
        accepted = candidate;
        return true;
      }
      return false;
    };
    const bool openA = angleA > kOpen;
    const bool openB = angleB > kOpen;
    const bool sharpA = angleA < kOpen;
    const bool sharpB = angleB < kOpen;
    const bool joinsBAA = MayJoin(b, aa);
    const bool joinsABB = MayJoin(a, bb);
    auto build = [&]() {
      if (holes)
        if (VyrQelF2DCandQuad* given = holes->GetImposedElement(edge, imposed))
        {
          candidates.Push(given);
          accepted = given;
          return;
        }
      if (joinsBAA && add(4, vc, aa, nullptr, nullptr, before, (sharpA && openB) || (_mode == 4 && shape >= 4)))
        return;
      if (aa == bb)
      {
        if (add(13, aa, nullptr, after, before, nullptr, true))
          return;
      }
      else if (beforeBefore == afterAfter)
      {
        if (add(0, bb, aa, after, afterAfter, before, true))
          return;
      }
      else
      {
        if (joinsABB)
        {
          if (joinsBAA && add(1, bb, aa, after, nullptr, before, (sharpA && sharpB) || (shape >= 3 && (sharpA || sharpB))))
            return;
          if (add(3, bb, bbb, after, afterAfter, nullptr, sharpB && angleBB < kOpen))
            return;
        }
        if (joinsBAA && add(2, aaa, aa, nullptr, beforeBefore, before, sharpA && angleAA < kOpen))
          return;
      }
      if (add(6, vc, vd, nullptr, nullptr, nullptr, openA && openB))
        return;
      if (joinsABB && add(5, bb, vd, after, nullptr, nullptr, (openA && sharpB) || (_mode == 4 && shape >= 4)))
        return;

      if (front->NodeCount > 2)
      {
        VyrQelF2DCandQuad probe(6, a, b, vc, vd, edge, nullptr, nullptr, nullptr);
        double centre[3];
        double radius = 0.0;
        probe.ComputeSearchSphere(centre, radius);
        int count = 0;
        VyrQelF2DFrontNode** found = nullptr;
        grid->FindNodes(centre, radius, count, found);
        const std::unique_ptr<VyrQelF2DFrontNode*[]> owned(found);
        front->FilterCandidateNodes(edge, count, found);
        if (count > 0)
        {
          VyrQelF2DFront::SortNodesByDistance(pc->GetCoordinates(), count, found);
          for (int i = 0; i < count; ++i)
          {
            VyrQelF2DFrontNode* x = found[i];
            if (x != aaa && x->Outgoing && x->Outgoing->End != bbb &&
                add(11, x, x->Outgoing->End, nullptr, x->Outgoing, nullptr, openA && openB))
              return;
          }
          for (int i = 0; i < count; ++i)
            if (found[i] != aaa && joinsBAA && add(7, found[i], aa, nullptr, nullptr, before, sharpA && openB))
              return;
          for (int i = 0; i < count; ++i)
            if (found[i] != aaa && add(10, found[i], vd, nullptr, nullptr, nullptr, openA && openB))
              return;
          VyrQelF2DFront::SortNodesByDistance(pd->GetCoordinates(), count, found);
          for (int i = 0; i < count; ++i)
            if (found[i] != bbb && joinsABB && add(8, bb, found[i], after, nullptr, nullptr, openA && sharpB))
              return;
          for (int i = 0; i < count; ++i)
            if (found[i] != bbb && add(9, vc, found[i], nullptr, nullptr, nullptr, openA && openB))
              return;
          if (_mode != VyrQelF2DQuadsOnly)
            for (int i = 0; i < count; ++i)
              if (add(17, found[i], nullptr, nullptr, nullptr, nullptr, openA && openB))
                return;
          if (count >= 2)
            for (int i = 0; i < count; ++i)
              for (int j = 0; j < count; ++j)
              {
                VyrQelF2DFrontNode* x = found[i];
                VyrQelF2DFrontNode* y = found[j];
                if (i == j || !x || !y)
                  continue;
                const bool apart = y->Incoming && y->Outgoing && x != y->Incoming->Start && x != y->Outgoing->End;
                if ((apart || !x->Outgoing || !y->Outgoing) && add(12, x, y, nullptr, nullptr, nullptr, openA && openB))
                  return;
              }
        }
      }
      if (_mode == VyrQelF2DQuadsOnly)
        return;
      if (aa != bb)
      {
        if (joinsABB && add(15, bb, nullptr, after, nullptr, nullptr, openA && sharpB))
          return;
        if (joinsBAA && add(14, aa, nullptr, nullptr, before, nullptr, sharpA && openB))
          return;
      }
      add(16, vc, nullptr, nullptr, nullptr, nullptr, openA && openB);
    };
    build();

    if (!accepted)
    {
      Debug("\nBest candidate\n\n");
      for (VyrQelF2DCandidate* candidate = candidates.Head; candidate; candidate = candidate->Next)
        if (candidate->WorstQuality < 0.0)
          static_cast<VyrQelF2DCandQuad*>(candidate)->Evaluate(grid, shape);
      if (auto* best = static_cast<VyrQelF2DCandQuad*>(candidates.SelectBest()))
      {
        failures = 0;
        accepted = best;
      }
      else
      {
        Debug("\nWARNING (QuadMesher): no solution found!\n\n");
        if (failures < front->EdgeCount)
        {
          front->RotateNodes();
          ++edge->PriorityGroup;
          continue;
        }
        if (closingTriangle)
          accepted = closingTriangle;
        else if (closingQuad)
          accepted = closingQuad;
        else if (!maxAngleControl)
          return;
        else
        {
          maxAngleControl = false;
          failures = 0;
          continue;
        }
      }
    }

    // Acceptance.
    if (mesh->AddElement(accepted, grid, imposed) != 0)
      return;
    Debug("  Type    = %d\n", accepted->Type);
    Debug("  Quality = %f\n", accepted->WorstQuality);
    Debug("Mesh: candQuad = %d\n", mesh->TriangleCount + mesh->QuadCount);
    const int updated = layered ? front->AddQuad(accepted, grid, 1) : front->AddQuadPlain(accepted, grid);
    Debug("Front: nbEdges = %d\n", front->EdgeCount);
    candidates.Clear();
    if (updated != 0 || front->EdgeCount < 1)
      return;
  }
}
