// The layers of a laminate, ply by ply: the first level, the sides, the virtual plies and their solids.
// The drop-off transitions lie in VyrQelCHMLayerGeneratorDropOff.cpp and VyrQelCHMLayerGeneratorZone.cpp.
//
// A layer face's corners rise together: the first face of a layer to reach a corner makes its new
// node and hands it to every layer node standing on the same node, so neighbouring solids share it.
#include "VyrQelCHMLayerGenerator.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelCHMElemStack.h"
#include "VyrQelCHMLayer.h"
#include "VyrQelCHMLayerFace.h"
#include "VyrQelCHMLayerNode.h"
#include "VyrQelCHMPlyData.h"
#include "VyrQelCHMStackingMgr.h"
#include "VyrQelCHMVirtualPlyData.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStNode.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
using State = VyrQelCHMLayerNode::LayerState;

constexpr int kFacePartition = 2;
constexpr int kSolidPartition = 3;
constexpr int kQuadrangle = 4;
constexpr int kTriangle = 3;
constexpr int kNewNode = 1;  // the node is located and added to the partition
constexpr unsigned char kReuse = 1;
constexpr double kQuadrangleMean = 0.25;
constexpr double kTriangleMean = 0.333333;  // the mean height of a wedge, as the stored results have it
constexpr double kHeightSquared = 1e-12;    // squared length of a height: its two nodes are one point

VyrMathPoint PositionOf(const VyrQelStNode* node) { return VyrMathPoint(node->GetCoordinates()); }

bool HasPositions(std::span<VyrQelStNode* const> nodes)
{
  for (const VyrQelStNode* node : nodes)
    if (!node || !node->GetCoordinates())
      return false;
  return true;
}

// Each side of a face from corner i to corner i + 1: (0, 1), (1, 2), then (2, 3), (3, 0) or (2, 0).
template <class Visit>
HRESULT ForEachSide(const VyrQelCHMLayerFace& face, Visit visit)
{
  const std::span<VyrQelCHMLayerNode* const> nodes = face.GetNodes();
  for (std::size_t i = 0; i < nodes.size(); ++i)
    VYR_TRY(visit(nodes[i], nodes[(i + 1) % nodes.size()]));
  return S_OK;
}
}  // namespace

VyrQelCHMLayerGenerator::VyrQelCHMLayerGenerator(VyrQelCHMStackingMgr* stacking, std::uint8_t keepDirections,
                                                 double ratio, std::uint8_t quadratic)
    : _stacking(stacking),
      _keepDirections(keepDirections),
      _quadratic(quadratic),
      _ratio(ratio)
{}

VyrQelCHMLayerGenerator::~VyrQelCHMLayerGenerator() = default;

HRESULT VyrQelCHMLayerGenerator::SetSolidPartition(VyrQelStudioOfMesh* studio)
{
  _solidPartition = nullptr;
  for (VyrIQelStPartition* partition = studio ? studio->GetFirstPartition() : nullptr; partition;
       partition = partition->GetNext())
    if (partition->GetDimension() == kSolidPartition)
    {
      _solidPartition = static_cast<VyrQelExtIStPartition*>(partition);
      return S_OK;
    }
  return E_UNEXPECTED;
}

// The free edges of the stacked region, and its edges against shell faces that carry no stack.
HRESULT VyrQelCHMLayerGenerator::ComputeBoundaryEdges(VyrQelStudioOfMesh* studio)
{
  if (!_stacking || !studio)
    return E_UNEXPECTED;
  const int stacks = _stacking->GetNumElemStacks();
  VYR_TRY(_boundaryEdges.Initialize(
      2 * static_cast<int>(std::ceil(std::sqrt(static_cast<double>(stacks)))) + 1, 0));
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
    if (partition->GetDimension() == kFacePartition)
      for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
        face->SetWorkAsInt(0);
  for (const std::unique_ptr<VyrQelCHMElemStack>& stack : _stacking->GetStacks())
  {
    if (!stack || !stack->GetFace())
      return VYR_FAIL("an element stack without shell face");
    stack->GetFace()->SetWorkAsInt(1);
  }
  for (const std::unique_ptr<VyrQelCHMElemStack>& stack : _stacking->GetStacks())
  {
    short count = 0;
    VyrQelStObject** edges = stack->GetFace()->GetFathers(count);
    for (int e = 0; edges && e < count; ++e)
    {
      short faceCount = 0;
      VyrQelStObject** faces = edges[e] ? edges[e]->GetSons(faceCount) : nullptr;
      const bool free = faces && faceCount == 1;
      const bool border = faces && faceCount == 2 && faces[0] && faces[1] &&
                          (faces[0]->GetWorkAsInt() == 0 || faces[1]->GetWorkAsInt() == 0);
      if ((free || border) && _boundaryEdges.FindOrAdd(edges[e]) < 0)
        return E_OUTOFMEMORY;
    }
  }
  return S_OK;
}

// A copy of every shell node of the stacked faces, from which the side's first plies grow.
HRESULT VyrQelCHMLayerGenerator::BuildFirstLevel(VyrQelCHMLayer& layer)
{
  if (!_solidPartition)
    return E_UNEXPECTED;
  for (const std::unique_ptr<VyrQelCHMLayerNode>& node : layer.GetLayerNodes())
    node->SetLayerState(State::Waiting);
  for (const std::unique_ptr<VyrQelCHMLayerFace>& face : layer.GetLayerFaces())
    if (!face->IsStacked())
      face->SetLayerState(State::Out);

  std::vector<VyrQelCHMLayerNode*> siblings;
  for (const std::unique_ptr<VyrQelCHMLayerNode>& node : layer.GetLayerNodes())
  {
    if (node->GetLayerState() != State::Waiting)
      continue;
    const VyrQelStNode* shell = node->GetShellNode();
    if (!shell || !shell->GetCoordinates())
      return VYR_FAIL("a layer node without a placed shell node");
    double xyz[3];
    shell->GetCoordinates(xyz);
    VyrQelStNode* copy = nullptr;
    VYR_TRY(_solidPartition->CreateNode(xyz, copy, kNewNode));
    if (!copy)
      return VYR_FAIL("the copy of a shell node was not made");
    siblings.clear();
    VYR_TRY(layer.GetSiblingNodes(node.get(), siblings));
    siblings.push_back(node.get());
    for (VyrQelCHMLayerNode* sibling : siblings)
      if (sibling->GetLayerState() == State::Waiting)
      {
        sibling->SetCurrentNode(copy);
        sibling->SetFirstLevelNode(copy);
        sibling->SetLayerState(State::Raised);
      }
  }
  if (!_quadratic)
    return S_OK;
  for (const std::unique_ptr<VyrQelCHMLayerFace>& face : layer.GetLayerFaces())
  {
    // A face outside the laminate has no copies to join: its edges keep their shell mid-side nodes.
    if (!face->IsStacked())
      continue;
    if (face->GetNodeCount() < kTriangle)
      return VYR_FAIL("a layer face without its corners");
    VYR_TRY(ForEachSide(*face,
                        [&](VyrQelCHMLayerNode* a, VyrQelCHMLayerNode* b) { return CopyMidSideNode(a, b); }));
  }
  return S_OK;
}

HRESULT VyrQelCHMLayerGenerator::CopyMidSideNode(VyrQelCHMLayerNode* first, VyrQelCHMLayerNode* second)
{
  if (!first || !second)
    return E_INVALIDARG;
  if (!_solidPartition)
    return E_UNEXPECTED;
  VyrQelStNode* copies[2] = {first->GetFirstLevelNode(), second->GetFirstLevelNode()};
  VyrQelStObject* shells[2] = {first->GetShellNode(), second->GetShellNode()};
  if (!shells[0] || !shells[1] || !copies[0] || !copies[1])
    return VYR_FAIL("a side of the first level lacks its shell nodes or their copies");
  const VyrQelStEdge* shellEdge = VyrQelStEdge::Find(2, shells, nullptr);
  if (!shellEdge)
    return VYR_FAIL("the shell edge of a first-level side is missing");
  const auto* shellMid = static_cast<const VyrQelStNode*>(shellEdge->GetInter());
  if (!shellMid)
    return S_OK;
  VyrQelStObject* pair[2] = {copies[0], copies[1]};
  if (VyrQelStEdge::Find(2, pair, nullptr))
    return S_OK;  // made for a neighbouring face, with its mid-side node
  VyrQelStEdge* edge = nullptr;
  VYR_TRY(_solidPartition->CreateEdge(2, copies, edge));
  if (!edge)
    return VYR_FAIL("a first-level edge was not made");
  VyrQelPointOnSupport* point = _solidPartition->GetWorkPoint();
  if (!point || !shellMid->GetCoordinates())
    return VYR_FAIL("a first-level mid-side node has no place");
  point->SetCoordinates(shellMid->GetCoordinates());
  VyrQelStIntNode* mid = nullptr;
  VYR_TRY(_solidPartition->CreateIntNode(edge, point, mid));
  return mid ? S_OK : VYR_FAIL("a first-level mid-side node was not made");
}

// The top side starts on the bottom side's copies of the shell nodes, and on the bottom faces of the
// first bottom solids where there are some.
HRESULT VyrQelCHMLayerGenerator::ShareFirstLevel(VyrQelCHMLayer& bottom, VyrQelCHMLayer& top)
{
  if (bottom.GetLayerNodes().size() != top.GetLayerNodes().size())
    return VYR_FAIL("the two sides of a laminate differ in their layer nodes");
  for (std::size_t i = 0; i < top.GetLayerNodes().size(); ++i)
  {
    VyrQelCHMLayerNode* upper = top.GetLayerNodes()[i].get();
    const VyrQelCHMLayerNode* lower = bottom.GetLayerNodes()[i].get();
    if (!upper || !lower)
      return VYR_FAIL("an empty layer node");
    // A corner only of faces outside the laminate has no copy and keeps its shell node.
    if (lower->GetFirstLevelNode())
    {
      upper->SetCurrentNode(lower->GetFirstLevelNode());
      upper->SetFirstLevelNode(lower->GetFirstLevelNode());
    }
    upper->SetLayerState(State::Raised);
  }
  for (const std::unique_ptr<VyrQelCHMLayerFace>& face : top.GetLayerFaces())
  {
    const std::span<VyrQelCHMLayerNode* const> nodes = face->GetNodes();
    if (nodes.size() < kTriangle)
      return VYR_FAIL("a layer face without its corners");
    if (VyrQelStFace* below = VyrQelInflate3DServices::FindFace(
            nodes[0]->GetCurrentNode(), nodes[1]->GetCurrentNode(), nodes[2]->GetCurrentNode()))
      face->SetCurrentFace(below);
  }
  return S_OK;
}

HRESULT VyrQelCHMLayerGenerator::InflateSide(VyrQelCHMLayer* layer, bool top)
{
  if (!layer)
    return E_INVALIDARG;
  if (!_stacking)
    return E_UNEXPECTED;
  VYR_TRY(layer->SetFaceDirections(*_stacking, top));
  VyrQelCHMVirtualPlyData virtualPly(_stacking, layer);
  _stacking->GetVirtualPlyToInflate(virtualPly, layer, top);
  if (!virtualPly.IsEmpty())
  {
    VYR_TRY(layer->ComputeNodeDirections());
    while (!virtualPly.IsEmpty())
    {
      ++_layerCounter;
      // The counter runs over both sides: a top side after a bottom one follows its faces at once.
      if (!_keepDirections && _layerCounter > 1)
      {
        VYR_TRY(layer->UpdateFaceDirections(virtualPly.GetLayerFaces()));
        VYR_TRY(layer->UpdateNodeDirections(virtualPly.GetLayerFaces()));
      }
      VYR_TRY(InflateVirtualPly(virtualPly, *layer));
      VYR_TRY(BuildDropOffTransition(virtualPly, *layer, top));
      _stacking->GetVirtualPlyToInflate(virtualPly, layer, top);
    }
  }
  return CheckSideInflated(top);
}

// Plies that stacks order both ways (one below the other here, above it there) never become ready;
// the side must not end as if they had been built.
HRESULT VyrQelCHMLayerGenerator::CheckSideInflated(bool top) const
{
  for (const VyrQelCHMPlyData* ply : top ? _stacking->GetTopPlies() : _stacking->GetBottomPlies())
    if (ply && ply->IsActive() && !ply->IsInflated())
    {
      VyrQelTraceServices::_Ref->TraPrint(
          "CHM ply %s was not inflated: the plies below it are never all inflated first\n",
          ply->GetName().ConvertToChar());
      return VYR_FAIL("a ply of the side was never ready to inflate");
    }
  return S_OK;
}

HRESULT VyrQelCHMLayerGenerator::InflateVirtualPly(VyrQelCHMVirtualPlyData& virtualPly, VyrQelCHMLayer& layer)
{
  if (virtualPly.GetLayerFaces().empty())
    return E_UNEXPECTED;
  VYR_TRY(InflateLayer(layer, virtualPly));
  virtualPly.SetInflated(true);
  return S_OK;
}

HRESULT VyrQelCHMLayerGenerator::InflateLayer(VyrQelCHMLayer& layer, VyrQelCHMVirtualPlyData& virtualPly)
{
  for (const std::unique_ptr<VyrQelCHMLayerNode>& node : layer.GetLayerNodes())
  {
    if (!node)
      return VYR_FAIL("an empty layer node");
    node->Reset();
    node->SetLayerState(State::Out);
  }
  for (VyrQelCHMLayerFace* face : virtualPly.GetLayerFaces())
  {
    if (!face)
      return VYR_FAIL("a virtual ply holds an empty layer face");
    face->SetLayerState(State::Waiting);
    if (_quadratic)
      face->SaveCurrentNodes();
  }
  virtualPly.ReserveElements(static_cast<int>(virtualPly.GetLayerFaces().size()));
  for (VyrQelCHMLayerFace* face : virtualPly.GetLayerFaces())
  {
    VyrQelCHMPlyData* ply = virtualPly.GetPly(face);
    if (!ply)
      return VYR_FAIL("a layer face of a virtual ply has no ply");
    VYR_TRY(InflateFace(ply, layer, face, ply->GetThickness()));
  }
  return S_OK;
}

// One solid on a layer face, `thickness` high along the directions of its corners.
HRESULT VyrQelCHMLayerGenerator::InflateFace(VyrQelCHMPlyData* ply, VyrQelCHMLayer& layer,
                                             VyrQelCHMLayerFace* face, double thickness)
{
  if (!face || !ply)
    return E_INVALIDARG;
  if (!_solidPartition)
    return E_UNEXPECTED;
  const std::span<VyrQelCHMLayerNode* const> corners = face->GetNodes();
  const std::size_t count = corners.size();
  if (count != kQuadrangle && count != kTriangle)
    return VYR_FAIL("only triangles and quadrangles are inflated");
  std::array<VyrQelStNode*, 2 * kQuadrangle> nodes{};
  VyrQelStNode** bottom = nodes.data();
  VyrQelStNode** top = nodes.data() + count;
  std::vector<VyrQelCHMLayerNode*> siblings;
  for (std::size_t i = 0; i < count; ++i)
  {
    VyrQelCHMLayerNode* corner = corners[i];
    if (corner->GetLayerState() == State::Raised)  // a face of this layer raised the corner already
    {
      bottom[i] = corner->GetLinkNode();
      top[i] = corner->GetCurrentNode();
      continue;
    }
    VyrQelStNode* current = corner->GetCurrentNode();
    if (!current || !current->GetCoordinates())
      return VYR_FAIL("a corner of a layer face has no placed node");
    const VyrMathPoint raised = PositionOf(current) + thickness * corner->GetDirection();
    double xyz[3];
    raised.GetCoord(xyz);
    VyrQelStNode* made = nullptr;
    VYR_TRY(_solidPartition->CreateNode(xyz, made, kNewNode));
    if (!made)
      return VYR_FAIL("a node of a layer was not made");
    bottom[i] = current;
    top[i] = made;
    siblings.clear();
    VYR_TRY(layer.GetSiblingNodes(corner, siblings));
    for (VyrQelCHMLayerNode* sibling : siblings)
    {
      if (!sibling)
        return VYR_FAIL("an empty sibling of a layer node");
      if (sibling->GetLayerState() != State::Waiting)
        continue;
      sibling->SetLinkNode(sibling->GetCurrentNode());
      sibling->SetCurrentNode(made);
      sibling->SetLayerState(State::Raised);
    }
    corner->SetCurrentNode(made);
    corner->SetLayerState(State::Raised);
  }

  if (std::find(nodes.begin(), nodes.begin() + 2 * count, nullptr) != nodes.begin() + 2 * count)
    return VYR_FAIL("a corner raised by a neighbour has lost the node below it");
  static VyrIQelConnectivity* const kHexahedron = VyrQelConnectivityServices::GetConnectivity("HE8");
  static VyrIQelConnectivity* const kWedge = VyrQelConnectivityServices::GetConnectivity("WE6");
  if (count == kQuadrangle)
    OrientHexahedron(std::span<VyrQelStNode*, 8>(nodes.data(), 8));
  else
    OrientWedge(std::span<VyrQelStNode*, 6>(nodes.data(), 6));
  VyrQelStObject* element = nullptr;
  VYR_TRY(_solidPartition->CreateObject(count == kQuadrangle ? kHexahedron : kWedge,
                                        static_cast<int>(2 * count), nodes.data(), element, kReuse));
  if (!element)
    return VYR_FAIL("the solid of a layer face was not made");
  if (_quadratic)
    VYR_TRY(ForEachSide(*face, [&](VyrQelCHMLayerNode* a, VyrQelCHMLayerNode* b) {
      return AddMidSideNode(a, b, thickness);
    }));
  element->SetWorkAsPtr(ply);
  VYR_TRY(ply->GetElements().Add(element));

  // The corners' current nodes are the top nodes now, in the face's own order.
  VyrQelStFace* upper = VyrQelInflate3DServices::FindFace(
      corners[0]->GetCurrentNode(), corners[1]->GetCurrentNode(), corners[2]->GetCurrentNode());
  if (!upper)
    return VYR_FAIL("the top face of a layer solid is missing");
  face->SetCurrentFace(upper);
  double height = 0.0;
  for (std::size_t i = 0; i < count; ++i)
    height += PositionOf(bottom[i]).DistanceTo(PositionOf(top[i]));
  face->AddThickness(height * (count == kQuadrangle ? kQuadrangleMean : kTriangleMean));
  for (VyrQelCHMLayerNode* corner : corners)
    corner->Reset();
  return S_OK;
}

// The mid-side node of a solid's top edge: above the mid-side node of the edge below it, by half the
// thickness along each corner's direction.
HRESULT VyrQelCHMLayerGenerator::AddMidSideNode(VyrQelCHMLayerNode* first, VyrQelCHMLayerNode* second,
                                                double thickness)
{
  if (!first || !second)
    return E_INVALIDARG;
  if (!_solidPartition)
    return E_UNEXPECTED;
  // On the first level the shell edge carries the mid-side node below.
  const auto below = [](const VyrQelCHMLayerNode* node) {
    return node->GetSavedNode() == node->GetFirstLevelNode() ? node->GetShellNode() : node->GetSavedNode();
  };
  VyrQelStObject* lower[2] = {below(first), below(second)};
  VyrQelStObject* upper[2] = {first->GetCurrentNode(), second->GetCurrentNode()};
  if (!lower[0] || !lower[1] || !upper[0] || !upper[1] || lower[0] == lower[1] || upper[0] == lower[0] ||
      upper[1] == lower[1])
    return VYR_FAIL("a layer side without distinct nodes below and above");
  const VyrQelStEdge* lowerEdge = VyrQelStEdge::Find(2, lower, nullptr);
  // A side with one corner still on the first level and the other on a drop-off built there has no
  // shell edge below it, but the drop-off's top edge between the saved nodes themselves.
  VyrQelStObject* saved[2] = {first->GetSavedNode(), second->GetSavedNode()};
  if (!lowerEdge && (saved[0] != lower[0] || saved[1] != lower[1]) && saved[0] && saved[1] &&
      saved[0] != saved[1])
    lowerEdge = VyrQelStEdge::Find(2, saved, nullptr);
  if (!lowerEdge)
    return VYR_FAIL("the edge below a layer side is missing");
  const auto* lowerMid = static_cast<const VyrQelStNode*>(lowerEdge->GetInter());
  if (!lowerMid)
    return S_OK;  // a linear mesh
  VyrQelStEdge* upperEdge = VyrQelStEdge::Find(2, upper, nullptr);
  if (!upperEdge)
    return VYR_FAIL("the top edge of a layer side is missing");
  if (upperEdge->GetInter())
    return S_OK;
  VyrQelPointOnSupport* point = _solidPartition->GetWorkPoint();
  if (!point || !lowerMid->GetCoordinates())
    return VYR_FAIL("a layer mid-side node has no place");
  const VyrMathPoint at =
      PositionOf(lowerMid) + 0.5 * (first->GetDirection() + second->GetDirection()) * thickness;
  point->SetCoordinates(at.Data());
  VyrQelStIntNode* mid = nullptr;
  VYR_TRY(_solidPartition->CreateIntNode(upperEdge, point, mid));
  return mid ? S_OK : VYR_FAIL("a layer mid-side node was not made");
}

void VyrQelCHMLayerGenerator::OrientHexahedron(std::span<VyrQelStNode*, 8> nodes)
{
  if (!HasPositions(nodes))
    return;
  const VyrMathPoint b0 = PositionOf(nodes[0]);
  const VyrMathVector a = PositionOf(nodes[1]) - b0;
  const VyrMathVector c = PositionOf(nodes[2]) - b0;
  for (int i = 0; i < 4; ++i)
  {
    if (nodes[i + 4] == nodes[i])
      continue;
    const VyrMathVector height = PositionOf(nodes[i + 4]) - PositionOf(nodes[i]);
    if (height.SquareNorm() <= kHeightSquared)
      continue;
    if ((a ^ c) * height <= 0.0)
    {
      std::swap(nodes[1], nodes[3]);
      std::swap(nodes[5], nodes[7]);
    }
    return;
  }
}

void VyrQelCHMLayerGenerator::OrientWedge(std::span<VyrQelStNode*, 6> nodes)
{
  if (!HasPositions(nodes))
    return;
  // The apex: the first top corner that is not its bottom corner (a collapsed wedge shares some).
  const VyrQelStNode* apex = nodes[3];
  if (nodes[3] == nodes[0])
    apex = nodes[4] == nodes[1] ? nodes[5] : nodes[4];
  const VyrMathPoint b0 = PositionOf(nodes[0]);
  const VyrMathVector a = PositionOf(nodes[1]) - b0;
  const VyrMathVector c = PositionOf(nodes[2]) - b0;
  if ((a ^ c) * (PositionOf(apex) - b0) <= 0.0)
  {
    std::swap(nodes[1], nodes[2]);
    std::swap(nodes[4], nodes[5]);
  }
}
