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
#include <vector>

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

// Candidates of type 12 listed but not rated yet, kept as their two nodes: a step near many front
// nodes lists one for every ordered pair of them, and the selection makes, rates and releases them
// one at a time in their place in the list.
struct PendingPairs
{
  std::vector<VyrQelF2DFrontNode*> nodes;  // the neighbour list, in its order when the pairs were listed
  std::vector<bool> listed;                // pair (i, j) at i * count + j
  VyrQelF2DCandidate* older = nullptr;     // the newest candidate listed before the pairs, or null
  bool active = false;

  void Start(VyrQelF2DFrontNode** found, int count, VyrQelF2DCandidate* head)
  {
    nodes.assign(found, found + count);
    listed.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(count), false);
    older = head;
    active = true;
  }

  void Reset()
  {
    nodes.clear();
    listed.clear();
    older = nullptr;
    active = false;
  }
};
}  // namespace

// The steps of MeshQuads, over the state they share: each turn of the loop selects a front edge,
// reads its neighbourhood, places the ideal vertices ahead of it, builds and rates the candidates,
// and accepts one.
class VyrQelF2DMesher::QuadLoop
{
public:
  QuadLoop(VyrQelF2DMesher& mesher, int firstPass, int optimizeHoles, int zoneStop)
      : mesher_(mesher), firstPass_(firstPass), optimizeHoles_(optimizeHoles), zoneStop_(zoneStop)
  {
  }

  void Run()
  {
    if (!Prepare())
      return;
    while (Advance() != Turn::Stop)
    {
    }
  }

private:
  // What a turn of the loop leads to.
  enum class Turn
  {
    On,     // on in this turn
    Again,  // the next turn
    Stop    // the loop ends
  };

  bool Prepare()
  {
    front_ = mesher_._front.get();
    grid_ = mesher_._grid.get();
    mesh_ = mesher_._mesh.get();
    if (!front_ || !grid_ || !mesh_)
      return false;
    const int mode = mesher_._mode;
    layered_ = mode == VyrQelF2DQuadDominant || mode == VyrQelF2DLayered;
    if (layered_)
    {
      front_->ComputePriorities(mode);
      if (optimizeHoles_)
        front_->OptimizeHoles(mesher_._partition, mesh_, grid_, mesher_._size);
      if (mesher_._partition && mesher_._partition->GetStudio())
        mesher_._partition->GetStudio()->ActivateSupport(mesher_._partition);
    }
    static const VyrSwitch noMaxAngleControl("VyrQelFrontalNoMaxAngleControl");
    noMaxAngleControl_ = &noMaxAngleControl;
    return front_->EdgeCount >= 1;
  }

  VyrQelF2DFrontEdge* Select() const
  {
    if (mesher_._mode == VyrQelF2DQuadDominant)
      return front_->SelectEdgeByPriority(grid_, firstPass_);
    if (mesher_._mode == VyrQelF2DLayered)
      return front_->SelectEdgeLayered(grid_, firstPass_);
    return front_->SelectEdge(grid_);
  }

  Turn Advance()
  {
    if (mesh_->TriangleCount + mesh_->QuadCount >= kMaxElements)
      return Turn::Stop;
    Debug("\n--------------------------------\nElement %d\n", mesh_->TriangleCount + mesh_->QuadCount + 1);
    edge_ = Select();
    if (!edge_)
      return Turn::Stop;
    ++failures_;
    if (layered_)
    {
      int selectAgain = 0;
      front_->ApplyHolesOptimizer(mesher_._partition, mesh_, grid_, mesher_._size, firstPass_, selectAgain);
      if (selectAgain && !(edge_ = Select()))
        return Turn::Stop;
    }
    holes_ = front_->HolesOptimizer.get();
    const bool imposedLeft = holes_ && !holes_->ImposedElements.empty();
    if (zoneStop_ && front_->CurrentLevel >= 0 && !imposedLeft)
      return Turn::Stop;
    if (!ReadNeighbourhood() || !ReadAngles())
      return Turn::Stop;

    IdealVertices ideal(b_, a_, mesher_._sizeMap);
    PlaceIdealVertices(ideal);
    candidates_.Clear();
    pairs_.Reset();
    accepted_ = nullptr;
    imposed_ = 0;
    closingTriangle_ = nullptr;
    closingQuad_ = nullptr;
    BuildCandidates();
    if (!accepted_)
      if (const Turn chosen = ChooseBest(); chosen != Turn::On)
        return chosen;
    return Accept();
  }

  // The neighbourhood of the edge.
  bool ReadNeighbourhood()
  {
    before_ = edge_->Previous;
    after_ = edge_->Next;
    if (!before_ || !after_ || !before_->Previous || !after_->Next)
      return false;
    a_ = edge_->Start;
    b_ = edge_->End;
    aa_ = before_->Start;
    bb_ = after_->End;
    beforeBefore_ = before_->Previous;
    afterAfter_ = after_->Next;
    aaa_ = beforeBefore_->Start;
    bbb_ = afterAfter_->End;
    if (!a_ || !b_ || !aa_ || !bb_ || !aaa_ || !bbb_ || !a_->Point || !b_->Point || !aa_->Point || !bb_->Point)
      return false;
    const double* at = a_->Point->GetCoordinates();
    for (int i = 0; i < 3; ++i)
      mesher_._stop[i] = at[i];
    return true;
  }

  bool ReadAngles()
  {
    angleA_ = RefreshedAngle(a_, b_, aa_);
    angleB_ = RefreshedAngle(b_, bb_, a_);
    angleAA_ = RefreshedAngle(aa_, a_, aaa_);
    angleBB_ = RefreshedAngle(bb_, bbb_, b_);
    if (angleA_ <= 0.0 || angleB_ <= 0.0 || angleAA_ <= 0.0 || angleBB_ <= 0.0)
      return false;
    const double* at = a_->Point->GetCoordinates();
    Debug("CoorA :   %6.2f  %6.2f   %6.2f\n", at[0], at[1], at[2]);
    Debug("CoorB :   %6.2f  %6.2f   %6.2f\n", b_->Point->GetCoordinates()[0], b_->Point->GetCoordinates()[1],
          b_->Point->GetCoordinates()[2]);
    Debug("angA  = %6.2f  covA  = %6.2f\n", angleA_, a_->CoveredAngle);
    Debug("angB  = %6.2f  covB  = %6.2f\n", angleB_, b_->CoveredAngle);
    Debug("angAA = %6.2f  covAA = %6.2f\n", angleAA_, aa_->CoveredAngle);
    Debug("angBB = %6.2f  covBB = %6.2f\n\n", angleBB_, bb_->CoveredAngle);
    if (FrontalDebug().IsOn() && mesher_._partition && mesher_._partition->GetStudio())
      front_->DrawEdge(edge_, mesher_._partition->GetStudio()->GetVisu());
    return true;
  }

  // Ideal vertices ahead of B and A.
  void PlaceIdealVertices(IdealVertices& ideal)
  {
    Debug("IdealVertices\n");
    const int mode = mesher_._mode;
    const double size = mesher_._size;
    VyrIQelSizeMap* sizeMap = mesher_._sizeMap;
    shape_ = mode == VyrQelF2DQuadsOnly ? 2 : (mode == VyrQelF2DLayered ? 4 : 1);
    pc_ = ideal.pointC.get();
    pd_ = ideal.pointD.get();
    if (a_->Point->Level < 0 || b_->Point->Level < 0)
    {
      shape_ = 1;
      if (a_->LayerCount <= 0 && b_->LayerCount <= 0)
        edge_->ComputeLayerVertices(1, pc_, pd_, size);
      else
        edge_->ComputeNodeLayerVertices(pc_, pd_, size);
    }
    else if (mode == VyrQelF2DLayered)
    {
      edge_->ComputeLayeredVertices(shape_, pc_, pd_, size);
    }
    else if (!sizeMap)
    {
      edge_->ComputeIdealVertices(shape_, pc_, pd_, size);
    }
    else if (edge_->ComputeIdealVerticesSizeMap(shape_, sizeMap, pc_, pd_, size) != 0)
    {
      ideal.Reset(b_, a_, sizeMap);
      edge_->ComputeIdealVertices(shape_, pc_, pd_, size);
    }
    Debug("CoorC :   %6.2f  %6.2f   %6.2f\n", pc_->GetCoordinates()[0], pc_->GetCoordinates()[1],
          pc_->GetCoordinates()[2]);
    Debug("CoorD :   %6.2f  %6.2f   %6.2f\n\n", pd_->GetCoordinates()[0], pd_->GetCoordinates()[1],
          pd_->GetCoordinates()[2]);
    vc_ = ideal.c.get();
    vd_ = ideal.d.get();
    if (layered_ && front_->CurrentLevel <= firstPass_)
    {
      vc_->Tag = b_->Tag;
      vd_->Tag = a_->Tag;
    }
    for (auto [vertex, origin] : {std::pair{vc_, b_}, std::pair{vd_, a_}})
      if (vertex->Point->Level < 0)
      {
        vertex->LayerCount = origin->LayerCount;
        for (int k = 0; k < 4; ++k)
          vertex->LayerSizes[k] = origin->LayerSizes[k];
      }
  }

  // A candidate of the type on the edge with corners c and d; rated at once where its angles suit
  // it, and accepted when it rates well enough. True when accepted.
  bool Add(int type, VyrQelF2DFrontNode* c, VyrQelF2DFrontNode* d, VyrQelF2DFrontEdge* bc, VyrQelF2DFrontEdge* cd,
           VyrQelF2DFrontEdge* da, bool rateNow)
  {
    auto* candidate = new VyrQelF2DCandQuad(type, a_, b_, c, d, edge_, bc, cd, da);
    if (mesher_._mode == VyrQelF2DQuadDominant && maxAngleControl_ && !noMaxAngleControl_->IsOn() && type >= 1 &&
        type <= 3 && candidate->GetMaxAngle() > kLargestCorner)
    {
      delete candidate;
      return false;
    }
    if (type == 13)
      closingTriangle_ = candidate;
    if (type == 0)
      closingQuad_ = candidate;
    if (rateNow && candidate->Evaluate(grid_, shape_) > kAcceptAtOnce)
    {
      candidates_.Push(candidate);
      accepted_ = candidate;
      return true;
    }
    // One rated 0 can never be chosen and goes at once; the closing ones stay as the last resort.
    if (rateNow && type != 13 && type != 0 && VyrQelF2DCandidateList::IsWorthless(*candidate))
      delete candidate;
    else
      candidates_.Push(candidate);
    return false;
  }

  // Candidates in a fixed order, up to the first one accepted.
  void BuildCandidates()
  {
    openA_ = angleA_ > kOpen;
    openB_ = angleB_ > kOpen;
    sharpA_ = angleA_ < kOpen;
    sharpB_ = angleB_ < kOpen;
    joinsBAA_ = MayJoin(b_, aa_);
    joinsABB_ = MayJoin(a_, bb_);
    if (holes_)
      if (VyrQelF2DCandQuad* given = holes_->GetImposedElement(edge_, imposed_))
      {
        candidates_.Push(given);
        accepted_ = given;
        return;
      }
    if (AddOnNeighbours())
      return;
    if (front_->NodeCount > 2 && AddOnNearbyNodes())
      return;
    if (mesher_._mode == VyrQelF2DQuadsOnly)
      return;
    if (aa_ != bb_)
    {
      if (joinsABB_ && Add(15, bb_, nullptr, after_, nullptr, nullptr, openA_ && sharpB_))
        return;
      if (joinsBAA_ && Add(14, aa_, nullptr, nullptr, before_, nullptr, sharpA_ && openB_))
        return;
    }
    Add(16, vc_, nullptr, nullptr, nullptr, nullptr, openA_ && openB_);
  }

  // The candidates on the neighbouring front nodes and on the ideal vertices.
  bool AddOnNeighbours()
  {
    const bool layeredShape = mesher_._mode == VyrQelF2DLayered && shape_ >= 4;
    if (joinsBAA_ && Add(4, vc_, aa_, nullptr, nullptr, before_, (sharpA_ && openB_) || layeredShape))
      return true;
    if (aa_ == bb_)
    {
      if (Add(13, aa_, nullptr, after_, before_, nullptr, true))
        return true;
    }
    else if (beforeBefore_ == afterAfter_)
    {
      if (Add(0, bb_, aa_, after_, afterAfter_, before_, true))
        return true;
    }
    else
    {
      if (joinsABB_)
      {
        if (joinsBAA_ &&
            Add(1, bb_, aa_, after_, nullptr, before_, (sharpA_ && sharpB_) || (shape_ >= 3 && (sharpA_ || sharpB_))))
          return true;
        if (Add(3, bb_, bbb_, after_, afterAfter_, nullptr, sharpB_ && angleBB_ < kOpen))
          return true;
      }
      if (joinsBAA_ && Add(2, aaa_, aa_, nullptr, beforeBefore_, before_, sharpA_ && angleAA_ < kOpen))
        return true;
    }
    if (Add(6, vc_, vd_, nullptr, nullptr, nullptr, openA_ && openB_))
      return true;
    return joinsABB_ && Add(5, bb_, vd_, after_, nullptr, nullptr, (openA_ && sharpB_) || layeredShape);
  }

  // The candidates on the front nodes found in the search sphere of the ideal quadrangle.
  bool AddOnNearbyNodes()
  {
    VyrQelF2DCandQuad probe(6, a_, b_, vc_, vd_, edge_, nullptr, nullptr, nullptr);
    double centre[3];
    double radius = 0.0;
    probe.ComputeSearchSphere(centre, radius);
    int count = 0;
    VyrQelF2DFrontNode** found = nullptr;
    grid_->FindNodes(centre, radius, count, found);
    const std::unique_ptr<VyrQelF2DFrontNode*[]> owned(found);
    front_->FilterCandidateNodes(edge_, count, found);
    if (count <= 0)
      return false;
    VyrQelF2DFront::SortNodesByDistance(pc_->GetCoordinates(), count, found);
    if (AddNearC(found, count))
      return true;
    VyrQelF2DFront::SortNodesByDistance(pd_->GetCoordinates(), count, found);
    if (AddNearD(found, count))
      return true;
    if (mesher_._mode != VyrQelF2DQuadsOnly)
      for (int i = 0; i < count; ++i)
        if (Add(17, found[i], nullptr, nullptr, nullptr, nullptr, openA_ && openB_))
          return true;
    return count >= 2 && AddOnNodePairs(found, count);
  }

  // Nodes sorted by their distance to C.
  bool AddNearC(VyrQelF2DFrontNode** found, int count)
  {
    for (int i = 0; i < count; ++i)
    {
      VyrQelF2DFrontNode* x = found[i];
      if (x != aaa_ && x->Outgoing && x->Outgoing->End != bbb_ &&
          Add(11, x, x->Outgoing->End, nullptr, x->Outgoing, nullptr, openA_ && openB_))
        return true;
    }
    for (int i = 0; i < count; ++i)
      if (found[i] != aaa_ && joinsBAA_ && Add(7, found[i], aa_, nullptr, nullptr, before_, sharpA_ && openB_))
        return true;
    for (int i = 0; i < count; ++i)
      if (found[i] != aaa_ && Add(10, found[i], vd_, nullptr, nullptr, nullptr, openA_ && openB_))
        return true;
    return false;
  }

  // Nodes sorted by their distance to D.
  bool AddNearD(VyrQelF2DFrontNode** found, int count)
  {
    for (int i = 0; i < count; ++i)
      if (found[i] != bbb_ && joinsABB_ && Add(8, bb_, found[i], after_, nullptr, nullptr, openA_ && sharpB_))
        return true;
    for (int i = 0; i < count; ++i)
      if (found[i] != bbb_ && Add(9, vc_, found[i], nullptr, nullptr, nullptr, openA_ && openB_))
        return true;
    return false;
  }

  bool AddOnNodePairs(VyrQelF2DFrontNode** found, int count)
  {
    const bool rateNow = openA_ && openB_;
    if (!rateNow)
      pairs_.Start(found, count, candidates_.Head);
    for (int i = 0; i < count; ++i)
      for (int j = 0; j < count; ++j)
      {
        VyrQelF2DFrontNode* x = found[i];
        VyrQelF2DFrontNode* y = found[j];
        if (i == j || !x || !y)
          continue;
        const bool apart = y->Incoming && y->Outgoing && x != y->Incoming->Start && x != y->Outgoing->End;
        if (!(apart || !x->Outgoing || !y->Outgoing))
          continue;
        if (!rateNow)
          pairs_.listed[static_cast<std::size_t>(i) * static_cast<std::size_t>(count) + static_cast<std::size_t>(j)] =
              true;
        else if (Add(12, x, y, nullptr, nullptr, nullptr, true))
          return true;
      }
    return false;
  }

  // Every candidate not rated yet is rated, in the order of the list from its head, and the best
  // one is chosen as SelectBest chooses it; the pairs not made yet are made, rated and released in
  // their place in the list, and the one left the best joins the list. Null when none is acceptable.
  VyrQelF2DCandQuad* SelectRated()
  {
    VyrQelF2DCandidate* best = nullptr;
    std::unique_ptr<VyrQelF2DCandQuad> madeBest;  // a pair made here and the best when it was met
    auto meet = [&](VyrQelF2DCandidate* candidate) {
      if (candidate->WorstQuality < 0.0)
        static_cast<VyrQelF2DCandQuad*>(candidate)->Evaluate(grid_, shape_);
      if (best && !VyrQelF2DCandidateList::Replaces(*candidate, *best))
        return false;
      best = candidate;
      return true;
    };
    auto meetPairs = [&] {
      const auto count = pairs_.nodes.size();
      for (std::size_t i = count; i-- > 0;)
        for (std::size_t j = count; j-- > 0;)
          if (pairs_.listed[i * count + j])
          {
            auto pair = std::make_unique<VyrQelF2DCandQuad>(12, a_, b_, pairs_.nodes[i], pairs_.nodes[j], edge_, nullptr,
                                                            nullptr, nullptr);
            if (meet(pair.get()))
              madeBest = std::move(pair);
          }
      pairs_.Reset();
    };
    for (VyrQelF2DCandidate* candidate = candidates_.Head;; candidate = candidate->Next)
    {
      if (pairs_.active && candidate == pairs_.older)
        meetPairs();
      if (!candidate)
        break;
      meet(candidate);
    }
    if (madeBest)
      candidates_.Push(madeBest.release());
    return best && VyrQelF2DCandidateList::IsAcceptable(*best) ? static_cast<VyrQelF2DCandQuad*>(best) : nullptr;
  }

  // No candidate was accepted at once: the best rated one, else another edge, else a closing one,
  // else one more round without the angle control.
  Turn ChooseBest()
  {
    Debug("\nBest candidate\n\n");
    if (VyrQelF2DCandQuad* best = SelectRated())
    {
      failures_ = 0;
      accepted_ = best;
      return Turn::On;
    }
    Debug("\nWARNING (QuadMesher): no solution found!\n\n");
    if (failures_ < front_->EdgeCount)
    {
      front_->DeferEdge(edge_);
      return Turn::Again;
    }
    if (closingTriangle_)
      accepted_ = closingTriangle_;
    else if (closingQuad_)
      accepted_ = closingQuad_;
    else if (!maxAngleControl_)
      return Turn::Stop;
    else
    {
      maxAngleControl_ = false;
      failures_ = 0;
      return Turn::Again;
    }
    return Turn::On;
  }

  Turn Accept()
  {
    if (mesh_->AddElement(accepted_, grid_, imposed_) != 0)
      return Turn::Stop;
    Debug("  Type    = %d\n", accepted_->Type);
    Debug("  Quality = %f\n", accepted_->WorstQuality);
    Debug("Mesh: candQuad = %d\n", mesh_->TriangleCount + mesh_->QuadCount);
    const int updated = layered_ ? front_->AddQuad(accepted_, grid_, 1) : front_->AddQuadPlain(accepted_, grid_);
    Debug("Front: nbEdges = %d\n", front_->EdgeCount);
    candidates_.Clear();
    pairs_.Reset();
    if (updated != 0 || front_->EdgeCount < 1)
      return Turn::Stop;
    return Turn::Again;
  }

  VyrQelF2DMesher& mesher_;
  const int firstPass_;
  const int optimizeHoles_;
  const int zoneStop_;

  VyrQelF2DFront* front_ = nullptr;
  VyrQelF2DGrid* grid_ = nullptr;
  VyrQelF2DMesh* mesh_ = nullptr;
  bool layered_ = false;
  const VyrSwitch* noMaxAngleControl_ = nullptr;
  int failures_ = 0;  // turns since an element was last accepted by its rating
  bool maxAngleControl_ = true;
  VyrQelF2DCandidateList candidates_;
  PendingPairs pairs_;

  // The edge of the turn and its neighbourhood: A and B its ends, AA and BB the nodes before and
  // after, AAA and BBB the nodes before those.
  VyrQelF2DFrontEdge* edge_ = nullptr;
  VyrQelF2DFrontEdge* before_ = nullptr;
  VyrQelF2DFrontEdge* after_ = nullptr;
  VyrQelF2DFrontEdge* beforeBefore_ = nullptr;
  VyrQelF2DFrontEdge* afterAfter_ = nullptr;
  VyrQelF2DFrontNode* a_ = nullptr;
  VyrQelF2DFrontNode* b_ = nullptr;
  VyrQelF2DFrontNode* aa_ = nullptr;
  VyrQelF2DFrontNode* bb_ = nullptr;
  VyrQelF2DFrontNode* aaa_ = nullptr;
  VyrQelF2DFrontNode* bbb_ = nullptr;
  VyrQelF2DHolesMeshFlowOptimizer* holes_ = nullptr;
  double angleA_ = 0.0, angleB_ = 0.0, angleAA_ = 0.0, angleBB_ = 0.0;
  bool openA_ = false, openB_ = false, sharpA_ = false, sharpB_ = false;
  bool joinsBAA_ = false, joinsABB_ = false;

  // The ideal vertices C and D of the turn, and the candidates made of them.
  int shape_ = 1;
  VyrQelF2DPoint* pc_ = nullptr;
  VyrQelF2DPoint* pd_ = nullptr;
  VyrQelF2DFrontNode* vc_ = nullptr;
  VyrQelF2DFrontNode* vd_ = nullptr;
  VyrQelF2DCandQuad* accepted_ = nullptr;
  int imposed_ = 0;
  VyrQelF2DCandQuad* closingTriangle_ = nullptr;
  VyrQelF2DCandQuad* closingQuad_ = nullptr;
};

void VyrQelF2DMesher::MeshQuads(int firstPass, int optimizeHoles, int zoneStop)
{
  QuadLoop loop(*this, firstPass, optimizeHoles, zoneStop);
  loop.Run();
}
