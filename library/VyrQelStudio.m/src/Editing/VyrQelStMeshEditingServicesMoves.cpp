// Interactive moves of nodes: by a transformation or along the mesh's offset direction, smoothing
// in place, and a triangle moved across the mesh by recombinations.
#include "VyrQelStMeshEditingServices.h"

#include "VyrHandle.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQelFEEntities.h"
#include "VyrQelFace.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshOffset.h"
#include "VyrQelNode.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStFreeSmooth.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMeshEditingTools.h"
#include "VyrQelStMoveNode.h"
#include "VyrQelStNode.h"
#include "VyrQelStRecombineTrias.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <memory>
#include <set>
#include <vector>

using namespace VyrQelStMeshEditing;

namespace
{
// These values are compared with the integer value of a set's GetType to decide which of its
// arrays is read. A set of another type, such as one of edges, gives no studio object.
constexpr int kNodes = 1;
constexpr int kElementFaces = 3;
constexpr int kElements = 4;
constexpr int kOffsetLayers = 5;
constexpr int kTriangleFathers = 3;

// The studio object that a one-entity set names: a node, an element face or an element.
VyrQelStObject* ObjectOf(VyrIQelStudio* studio, const VyrQelFEEntities* set)
{
  // Only the first entity of the set is read. The cast comes before the switch, so a studio whose
  // implementation is not a VyrQelStudioOfMesh gives null even for a node. Callers have to treat
  // null as not found.
  auto* ofMesh = dynamic_cast<VyrQelStudioOfMesh*>(studio->GetImpl());
  if (!ofMesh || !set || set->GetNumberOfEntities() < 1)
    return nullptr;
  switch (static_cast<int>(set->GetType()))
  {
  case kNodes:
    return set->GetNodes()[0] ? studio->FindStNode(static_cast<void*>(set->GetNodes()[0])) : nullptr;
  case kElementFaces:
    // An element face is found by its element and its local number there, whereas a whole element
    // is looked up with local number 0.
    return ofMesh->FindStFace(set->GetFaces()[0].GetElement(), set->GetFaces()[0].GetLocalNumber());
  case kElements:
    return ofMesh->FindStFace(set->GetElements()[0], 0);
  default:
    return nullptr;
  }
}

// The node moved to its new coordinates directly, as a copy of its position there.
bool PlaceNode(VyrQelStNode* node, const double xyz[3])
{
  VyrQelPointOnSupport* position = node->GetPosition();
  if (!position)
    return false;
  // The change is made on a clone, so the node's own position stays as it was until SetPosition.
  // The clone is still owned here and is deleted on return, so SetPosition has to take what it
  // needs during the call.
  const std::unique_ptr<VyrQelPointOnSupport> moved(position->Clone());
  if (!moved)
    return false;
  moved->SetCoordinates(xyz);
  node->SetPosition(moved.get());
  return true;
}

const VyrSwitch& RotateAroundHoles()
{
  // The switch is built once, at the first call, and shared by later ones. When it is on, the
  // rotation around a hole is tried even if the caller's flag is zero.
  static const VyrSwitch rotate("VyrQelStRotateMeshAroundHole");
  return rotate;
}
}  // namespace

HRESULT VyrQelStMeshEditingServices::MoveNode(VyrIQelStudio* studio, VyrQelFEEntities* nodes,
                                              const VyrMathTransformation* move, unsigned char smooth,
                                              unsigned char swap, unsigned char merge, unsigned char direct,
                                              double offsetFactor, unsigned char meshSupport,
                                              unsigned char rotateAroundHole)
{
  if (!studio || !nodes || !move)
    return E_INVALIDARG;
  // The work runs as a callback so that WithMeshSupport can wrap it. MoveNodeInternal is the same
  // move without that step and checks its own arguments.
  return WithMeshSupport(studio, meshSupport, [&] {
    return MoveNodeInternal(studio, nodes, move, smooth, swap, merge, direct, offsetFactor, rotateAroundHole);
  });
}

HRESULT VyrQelStMeshEditingServices::MoveNodeInternal(VyrIQelStudio* studio, VyrQelFEEntities* nodes,
                                                      const VyrMathTransformation* move, unsigned char smooth,
                                                      unsigned char swap, unsigned char merge, unsigned char direct,
                                                      double offsetFactor, unsigned char rotateAroundHole)
{
  if (!studio || !nodes || !move)
    return E_INVALIDARG;
  studio->OpenEdition();
  // The count asked for is 1 unless the move is direct, where -1 goes with the loop over a whole
  // list of nodes.
  if (!IsSetOf(nodes, kNodes, direct ? -1 : 1))
    return E_INVALIDARG;
  const VyrMathVector translation = move->GetVector();
  const double vector[3] = {translation.GetX(), translation.GetY(), translation.GetZ()};

  VyrQelMeshOffset offsets;
  const int count = nodes->GetNumberOfEntities();
  // The offsets of all nodes are computed before the loop, while none has moved, so that placing
  // one node cannot influence the direction used for the next.
  if (offsetFactor != 0.0)
  {
    VyrHandle<VyrIQelMeshPart> part(studio->GetBase());
    if (!part)
      return VYR_FAIL("the studio has no base mesh part");
    offsets.SetListOfNodes(count, const_cast<VyrQelNode**>(nodes->GetNodes()));
    offsets.Compute(part, 1);
  }

  const VyrQelStMoveNode::Mode mode = UpdateMode(1, smooth, swap, merge);
  // A non-zero offset factor places the nodes by coordinates even when direct is zero;
  // VyrQelStMoveNode then only does the update after the loop.
  const bool placed = direct || offsetFactor != 0.0;
  VyrQelStListOfObjects moved;
  VyrQelStListOfObjects edges;
  std::set<VyrQelStObject*> placedNodes;
  for (int i = 0; i < count; ++i)
  {
    VyrQelNode* host = nodes->GetNodes()[i];
    VyrQelStNode* node = host ? studio->FindStNode(static_cast<void*>(host)) : nullptr;
    if (!node)
      continue;
    moved.Add(node);
    // The edges at the node are collected here because they tell, after the loop, which placed
    // nodes are the intermediate node of an edge.
    VyrQelStListOfObjects sons;
    node->GetAllSons(sons);
    for (VyrQelStObject* son : sons)
      if (son->GetDimension() == 1)
        edges.Add(son);

    if (!placed)
    {
      VyrQelStMoveNode mover(studio);
      mover.SetMode(mode);
      // The rotation around a hole is for a single node only. It returns the objects it rotated,
      // and these replace the list so that the update covers them all. If the rotation fails, the
      // ordinary displacement is not tried instead.
      if ((rotateAroundHole || RotateAroundHoles().IsOn()) && count == 1 &&
          VyrQelStMoveNode::IsRotateMeshAroundHole(node))
      {
        VyrQelStListOfObjects rotated;
        if (SUCCEEDED(mover.RotateMeshAroundHole(node, vector, rotated)))
        {
          moved = rotated;
          if (smooth || swap || merge)
            VyrQelStMoveNode::UpdateMesh(studio, moved, mode);
        }
      }
      else
      {
        mover.SetObject(node);
        mover.SetDisplacement(vector);
        // The displacement is executed only when the mover finds it geometrically valid. Otherwise
        // the node stays where it is and the call goes on without an error.
        if (mover.GeometricalStatus() == VyrQelStOpValid)
          mover.Execute();
      }
      continue;
    }

    // A direct move by a rotation turns the node; by any other transformation it adds the
    // translation vector. An offset moves the node along the mesh's offset direction.
    double xyz[3];
    host->GetCoordinates(xyz);
    double target[3];
    if (offsetFactor == 0.0 && move->IsRotation())
      move->ApplyToPoint(xyz, target);
    else if (offsetFactor == 0.0)
      for (int k = 0; k < 3; ++k)
        target[k] = xyz[k] + vector[k];
    else
    {
      // The transformation takes no part in this case. With an offset of (0, 0, 1) and a factor of
      // -0.5, a node at z = 3 goes to z = 2.5.
      double offset[3];
      offsets.GetOffset(host, offset);
      for (int k = 0; k < 3; ++k)
        target[k] = xyz[k] + offset[k] * offsetFactor;
    }
    // Only nodes that were really placed enter the set, so a node without a position is not
    // exported below as an intermediate node.
    if (PlaceNode(node, target))
      placedNodes.insert(node);
  }
  moved.RemoveDuplicates();

  if (placed)
  {
    // The update waits until all nodes are placed, so that it works on the final shape and not on
    // one where only some of them have moved.
    if (smooth || swap || merge)
      VyrQelStMoveNode::UpdateMesh(studio, moved, mode);
    double deviation[3] = {0.0, 0.0, 0.0};
    studio->GetDeviationSizes(deviation[0], deviation[1], deviation[2]);
    // Only the third size counts here, and zero or less skips the step. The nodes within five
    // layers of the moved ones are handed over, leaving out the moved ones, whose place the offset
    // has already set.
    if (offsetFactor != 0.0 && smooth && deviation[2] > 0.0)
    {
      VyrQelStListOfObjects around;
      for (VyrQelStObject* node : moved)
      {
        VyrQelStListOfObjects layers;
        node->GetLayerNodes(kOffsetLayers, layers, nullptr, 1, nullptr);
        for (VyrQelStObject* layerNode : layers)
          if (!moved.IsIn(layerNode))
            around.Add(layerNode);
      }
      around.RemoveDuplicates();
      VyrQelStFreeSmooth::FreeOffsetting(studio, deviation[2], nullptr, &around, 1);
    }
    // Two moved nodes of the same edge have both added it, hence the removal of duplicates before
    // the export.
    edges.RemoveDuplicates();
    for (VyrQelStObject* edge : edges)
      if (VyrQelStObject* inner = edge->GetInter(); inner && placedNodes.count(inner))
        studio->Export(inner);
  }
  studio->Export(1);
  return S_OK;
}

HRESULT VyrQelStMeshEditingServices::SmoothNode(VyrIQelStudio* studio, VyrQelFEEntities* nodes, unsigned char smooth,
                                                unsigned char swap, unsigned char merge, unsigned char meshSupport)
{
  return WithMeshSupport(studio, meshSupport,
                         [&] { return SmoothNodeInternal(studio, nodes, smooth, swap, merge); });
}

HRESULT VyrQelStMeshEditingServices::SmoothNodeInternal(VyrIQelStudio* studio, VyrQelFEEntities* nodes,
                                                        unsigned char smooth, unsigned char swap, unsigned char merge)
{
  if (!OpenEditionFor(studio, nodes, kNodes, -1))
    return E_INVALIDARG;
  // Every node is smoothed once at least.
  const VyrQelStMoveNode::Mode mode = UpdateMode(0, smooth, swap, merge, /*smoothingOff=*/1);
  for (int i = 0; i < nodes->GetNumberOfEntities(); ++i)
  {
    VyrQelNode* host = nodes->GetNodes()[i];
    VyrQelStNode* node = host ? studio->FindStNode(static_cast<void*>(host)) : nullptr;
    // A node that is not in the studio or has no partition is passed over without an error. The
    // nodes are updated one after another, so a later one starts from the mesh the earlier ones
    // have left.
    if (node && node->GetPartition())
      VyrQelStMoveNode::UpdateMesh(studio, node, mode);
  }
  studio->Export(1);
  TraceSwitches("Mesh Editing: SmoothNode:%d %d %d \n", smooth, swap, merge);
  return S_OK;
}

HRESULT VyrQelStMeshEditingServices::MoveTriangles(VyrIQelStudio* studio, VyrQelFEEntities* start,
                                                   VyrQelFEEntities* target, VyrQelListOfFEEntities** path,
                                                   unsigned char first, unsigned char second, unsigned char third)
{
  if (!studio || !start || !target || start->GetNumberOfEntities() != 1 || target->GetNumberOfEntities() != 1)
    return E_INVALIDARG;
  studio->OpenEdition();
  VyrQelStObject* from = ObjectOf(studio, start);
  VyrQelStObject* to = ObjectOf(studio, target);
  if (!from || !to)
    return VYR_FAIL("the start or target is not in the studio");
  if (from == to)
    return E_INVALIDARG;

  VyrQelStListOfObjects objects;
  // The path is both input and output: its entities become studio objects for the recombination,
  // and the list is written again from them afterwards, even when the recombination fails. A null
  // or empty path starts with no objects.
  VyrQelListOfFEEntities* hostPath = path ? *path : nullptr;
  if (hostPath && hostPath->GetNbOfEntities() > 0)
    VYR_TRY(VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(studio, *hostPath, objects, 1, 0));

  // A start node stands for the first triangle around it that is not the target. The fathers of a
  // face are its edges, so a quadrangle, which has four, is passed over.
  if (from->GetDimension() == 0)
  {
    VyrQelStListOfObjects faces;
    static_cast<VyrQelStNode*>(from)->GetLinkedFaces(faces, nullptr);
    VyrQelStObject* triangle = nullptr;
    for (VyrQelStObject* face : faces)
      if (face != to && face->GetNbOfFathers() == kTriangleFathers)
      {
        triangle = face;
        break;
      }
    if (!triangle)
      return VYR_FAIL("no triangle beside the target is found");
    from = triangle;
  }

  VyrQelStRecombineTrias recombine(studio, VyrQelStOperatorModeEdition);
  recombine.Initialize();
  int status = 0;
  const HRESULT result = recombine.RecombineTriasFromObjects(from, to, objects, !first, false, second != 0,
                                                             third != 0, &status);
  if (hostPath)
    VyrQelStudioOfMeshServices::StObjectsList2FEEntitiesList(studio, objects, *hostPath, 1);
  if (SUCCEEDED(result))
    return S_OK;
  static const char* const kKeys[] = {nullptr, "MeshEditing_0032", "MeshEditing_0033", "MeshEditing_0034"};
  // The status chooses the message: 2 gives MeshEditing_0033, for example, and the null entry 0
  // only keeps index and status equal. Reporting does not change the returned result, except when
  // memory runs out.
  if (status >= 1 && status <= 3)
    if (ReportError(studio, kKeys[status], kWarning) == E_OUTOFMEMORY)
      return E_OUTOFMEMORY;
  return result;
}

HRESULT VyrQelStMeshEditingServices::UpdateMesh(VyrIQelStudio* studio, VyrQelStObject* object, int freeze,
                                                unsigned char smooth, unsigned char swap, unsigned char merge)
{
  if (!studio || !object)
    return E_INVALIDARG;
  // Unlike SmoothNode, this neither opens an edition nor exports the studio, so a caller that
  // needs either has to do it around the call.
  VyrQelStMoveNode::UpdateMesh(studio, object, UpdateMode(freeze, smooth, swap, merge));
  return S_OK;
}
