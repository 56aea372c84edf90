// The interactive edits around one picked edge, face or node: collapse of an edge or a face into
// one node, split of an edge or a face, swap and removal of edges. Each opens the edition, runs one
// local operator in edition mode, repairs the mesh around what it changed, exports the studio and,
// when refused, reports its error on the mesh part.
#include "VyrQelStMeshEditingServices.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelEdge.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelFace.h"
#include "VyrQelNode.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMerge.h"
#include "VyrQelStMeshEditingTools.h"
#include "VyrQelStMoveNode.h"
#include "VyrQelStNode.h"
#include "VyrQelStSplit.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStSwap.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrSwitch.h"

#include <array>
#include <vector>

using namespace VyrQelStMeshEditing;

namespace
{
// Kind codes handed to OpenEditionFor: the edits that read the edges of the set pass kEdges, those
// that read its faces pass kFaces. The two must agree, because the finders below take an entry
// from the matching list of the set.
constexpr int kEdges = 2;
constexpr int kFaces = 3;
// Stands in for the ratio when smoothing is asked but no usable ratio was given, so the kept node
// then goes to the middle.
constexpr double kMidRatio = 0.5;
constexpr int kEdgeSplitOption = 1;

// The cast yields null when the studio's implementation is of another type. The finders pass that
// null on as "not found", so the edit ends as a failure instead of stopping on a bad pointer.
VyrQelStudioOfMesh* OfMesh(VyrIQelStudio* studio)
{
  return dynamic_cast<VyrQelStudioOfMesh*>(studio->GetImpl());
}

// Reads entry 0 of the edge list without testing the set, so call it only after OpenEditionFor has
// accepted that set. The edge is looked up by its element and its local number there, not by its
// nodes.
VyrQelStEdge* FindEdge(VyrIQelStudio* studio, const VyrQelFEEntities* set)
{
  VyrQelStudioOfMesh* ofMesh = OfMesh(studio);
  const VyrQelEdge& edge = set->GetEdges()[0];
  return ofMesh ? ofMesh->FindStEdge(edge.GetElement(), edge.GetLocalNumber()) : nullptr;
}

// Same precondition as FindEdge, on the face list.
VyrQelStFace* FindFace(VyrIQelStudio* studio, const VyrQelFEEntities* set)
{
  VyrQelStudioOfMesh* ofMesh = OfMesh(studio);
  const VyrQelFace& face = set->GetFaces()[0];
  return ofMesh ? ofMesh->FindStFace(face.GetElement(), face.GetLocalNumber()) : nullptr;
}

// The node of the object nearest the point, with its place in the object's node list; null for none.
VyrQelStNode* NearestNode(const VyrQelStObject* object, const double point[3], VyrQelStListOfObjects& nodes,
                          int& place)
{
  // The list is refilled from the object on each call, and place is an index into that list only.
  // Callers rely on this pairing to reach the partner or opposite node from the same list.
  nodes.Reset();
  object->GetComposition(nodes);
  place = VyrQelStObject::GetNearest(nodes, point);
  return place >= 0 ? static_cast<VyrQelStNode*>(nodes[place]) : nullptr;
}

// The ratio of the kept node's place, from the environment when it is set; -1 means none.
double CollapseRatio(double ratio)
{
  // Being static, the switch object is built once, at the first call, and shared by later ones.
  // The caller's ratio is passed to DoubleValue as its argument.
  static const VyrSwitch fromEnvironment("VyrQelStRatioNodePositionCondensation");
  if (fromEnvironment.IsOn())
    ratio = fromEnvironment.DoubleValue(ratio);
  // The range test comes after the environment value is taken, so that value is filtered too: 0.0
  // and 1.0 pass, 1.2 becomes -1. Collapse then only has to test for ratio >= 0.
  return ratio < 0.0 || ratio > 1.0 ? -1.0 : ratio;
}

// The common end of an internal edit: the studio exported, the trace line, the error on failure.
HRESULT EndOfEdit(VyrIQelStudio* studio, bool done, const char* trace, const char* key, unsigned char smooth,
                  unsigned char swap, unsigned char merge, int failures = 1)
{
  // Export and trace run for a failed edit as well as for a successful one; only the returned code
  // differs. Edits refused with E_INVALIDARG return earlier and never come here. The failures
  // count is used only in the error report, and RemoveEdge is the one caller that sets it.
  studio->Export(1);
  TraceSwitches(trace, smooth, swap, merge);
  return done ? S_OK : ReportError(studio, key, kFailedEdit, failures);
}

// Collapse of an edge (partner: the other node) or a face (partner: the node two places on).
bool Collapse(VyrIQelStudio* studio, VyrQelStObject* object, bool face, const double point[3],
                 unsigned char smooth, unsigned char swap, unsigned char merge, double ratio)
{
  // A null object is the normal result of a finder that found nothing, so it is refused here and
  // not in the callers.
  if (!object || !object->GetPartition())
    return false;
  VyrQelStListOfObjects nodes;
  int place = -1;
  VyrQelStNode* nearest = NearestNode(object, point, nodes, place);
  if (!nearest)
    return false;
  // For an edge, place 0 gives 1 and place 1 gives 0. For a face of four nodes the partner is
  // diagonally opposite: place 3 gives (3 + 2) % 4 = 1.
  const int partnerPlace = face ? (place + 2) % 4 : (place + 1) % 2;
  auto* partner = static_cast<VyrQelStNode*>(nodes[partnerPlace]);
  if (!partner)
    return false;

  VyrQelStCondensation condensation(studio, VyrQelStOperatorModeEdition);
  VyrQelStNode* removed = partner;
  VyrQelStNode* kept = nearest;
  // The first choice keeps the node nearest the picked point, so the collapse goes towards the
  // pick.
  condensation.SetNodes(removed, kept);
  if (condensation.TopologicalStatus() < VyrQelStOpTopologicallyValid)
  {
    // When that direction is not topologically valid, the roles are exchanged and tested once
    // more. From here on, kept may be the node farther from the point, so the code below must use
    // removed and kept, never nearest and partner.
    removed = nearest;
    kept = partner;
    condensation.SetNodes(removed, kept);
    if (condensation.TopologicalStatus() < VyrQelStOpTopologicallyValid)
      return false;
  }

  // The kept node's target, on the common support of the three.
  VyrQelPointOnSupport* target = nullptr;
  VyrIQelStPartition* partition = object->GetPartition();
  // A target is made only when both nodes lie on the object's own partition. If either lies
  // elsewhere, the collapse still runs but the kept node is not moved, even with a ratio given.
  if ((smooth || ratio >= 0.0) && removed->GetPartition() == partition && kept->GetPartition() == partition)
  {
    studio->ActivateSupport(partition);
    // CreatePoint returns a point that this function must delete, on the refused path as well as
    // after its coordinates are read. It is placed before Execute because it needs the positions
    // of both nodes, and removed is not read again afterwards.
    target = partition->CreatePoint();
    if (target)
      target->PositionBetween(removed->GetPosition(), kept->GetPosition(), ratio >= 0.0 ? ratio : kMidRatio, 0);
  }

  int count = 0;
  // A success code with a count of 0 means nothing was condensed, and is treated as a refusal.
  if (FAILED(condensation.Execute(count, nullptr)) || count == 0)
  {
    if (target)
      delete target;
    return false;
  }
  if (target)
  {
    double to[3];
    target->GetCoordinates(to);
    delete target;
    double from[3];
    kept->GetCoordinates(from);
    // The move operator takes a displacement, not a position. With the target at (2, 0, 0) and the
    // kept node at (1.5, 0, 0), it is (0.5, 0, 0).
    const double displacement[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    VyrQelStMoveNode move(studio);
    move.SetObject(kept);
    move.SetDisplacement(displacement);
    // A move that is not geometrically valid is skipped and the node stays put. The collapse has
    // already been made, so it still counts as done.
    if (move.GeometricalStatus() == VyrQelStOpValid)
      move.Execute();
  }
  // The repair comes last so that it works around the final place of the kept node.
  VyrQelStMoveNode::UpdateMesh(studio, kept, UpdateMode(0, smooth, swap, merge));
  return true;
}
}  // namespace

// Collapses ------------------------------------------------------------------------------------

HRESULT VyrQelStMeshEditingServices::CollapseEdge(VyrIQelStudio* studio, VyrQelFEEntities* edge, const double point[3],
                                                  unsigned char smooth, unsigned char swap, unsigned char merge,
                                                  unsigned char meshSupport, double ratio, unsigned char unused)
{
  // The lambda captures the arguments by reference, so it has to run before this call returns. The
  // internal method has no support argument and can be used without this wrapper.
  return WithMeshSupport(studio, meshSupport, [&] {
    return CollapseEdgeInternal(studio, edge, point, smooth, swap, merge, ratio, unused);
  });
}

HRESULT VyrQelStMeshEditingServices::CollapseEdgeInternal(VyrIQelStudio* studio, VyrQelFEEntities* edge,
                                                          const double point[3], unsigned char smooth,
                                                          unsigned char swap, unsigned char merge, double ratio,
                                                          unsigned char)
{
  // The point is tested first, so a null point returns before the edition is opened.
  if (!point || !OpenEditionFor(studio, edge, kEdges, 1))
    return E_INVALIDARG;
  // The ratio goes through CollapseRatio here, since Collapse expects a value in 0 to 1, or -1.
  const bool done = Collapse(studio, FindEdge(studio, edge), false, point, smooth, swap, merge, CollapseRatio(ratio));
  return EndOfEdit(studio, done, "Mesh Editing: CollapseEdge:%d %d %d \n", "MeshEditing_0002", smooth, swap, merge);
}

HRESULT VyrQelStMeshEditingServices::CollapseFace(VyrIQelStudio* studio, VyrQelFEEntities* face, const double point[3],
                                                  unsigned char smooth, unsigned char swap, unsigned char merge,
                                                  unsigned char meshSupport, double ratio, unsigned char unused)
{
  return WithMeshSupport(studio, meshSupport, [&] {
    return CollapseFaceInternal(studio, face, point, smooth, swap, merge, ratio, unused);
  });
}

HRESULT VyrQelStMeshEditingServices::CollapseFaceInternal(VyrIQelStudio* studio, VyrQelFEEntities* face,
                                                          const double point[3], unsigned char smooth,
                                                          unsigned char swap, unsigned char merge, double ratio,
                                                          unsigned char)
{
  if (!point || !OpenEditionFor(studio, face, kFaces, 1))
    return E_INVALIDARG;
  // The true flag makes Collapse pair the nearest node with the one two places on, instead of the
  // other end of an edge.
  const bool done = Collapse(studio, FindFace(studio, face), true, point, smooth, swap, merge, CollapseRatio(ratio));
  return EndOfEdit(studio, done, "Mesh Editing: CollapseFace:%d %d %d \n", "MeshEditing_0007", smooth, swap, merge);
}

// Edge and face edits ----------------------------------------------------------------------------

HRESULT VyrQelStMeshEditingServices::SplitEdge(VyrIQelStudio* studio, VyrQelFEEntities* edge, const double point[3],
                                               unsigned char smooth, unsigned char swap, unsigned char merge,
                                               unsigned char meshSupport)
{
  return WithMeshSupport(studio, meshSupport,
                         [&] { return SplitEdgeInternal(studio, edge, point, smooth, swap, merge); });
}

HRESULT VyrQelStMeshEditingServices::SplitEdgeInternal(VyrIQelStudio* studio, VyrQelFEEntities* edge,
                                                       const double point[3], unsigned char smooth,
                                                       unsigned char swap, unsigned char merge)
{
  if (!point || !OpenEditionFor(studio, edge, kEdges, 1))
    return E_INVALIDARG;
  bool done = false;
  if (VyrQelStEdge* object = FindEdge(studio, edge))
  {
    VyrQelStListOfObjects nodes;
    int place = -1;
    if (VyrQelStNode* chosen = NearestNode(object, point, nodes, place))
    {
      VyrQelStNode* created = nullptr;
      // Without merge, the split is set up step by step; with it, one call splits and merges. Both
      // paths leave the new node in created, and its presence alone decides done.
      if (!merge)
      {
        VyrQelStSplitEdge split(studio, VyrQelStOperatorModeEdition);
        split.SetObject(object, nullptr);
        split.SplitMode = kEdgeSplitOption;
        split.PreferredNode = chosen;
        // A successful Execute that yields no new node leaves created null, so the edit is
        // reported as failed.
        if (SUCCEEDED(split.Execute()))
          created = split.GetInfos()._NewNode;
        done = created != nullptr;
      }
      else
      {
        created = VyrQelStSplitEdge::SplitAndMerge(studio, object, chosen, VyrQelStOperatorModeEdition);
        done = created != nullptr;
      }
      if (created)
        VyrQelStMoveNode::UpdateMesh(studio, created, UpdateMode(0, smooth, swap, merge));
    }
  }
  return EndOfEdit(studio, done, "Mesh Editing: SplitEdge:%d %d %d \n", "MeshEditing_0004", smooth, swap, merge);
}

HRESULT VyrQelStMeshEditingServices::SplitFace(VyrIQelStudio* studio, VyrQelFEEntities* face, const double point[3],
                                               unsigned char smooth, unsigned char swap, unsigned char merge,
                                               unsigned char meshSupport)
{
  return WithMeshSupport(studio, meshSupport,
                         [&] { return SplitFaceInternal(studio, face, point, smooth, swap, merge); });
}

HRESULT VyrQelStMeshEditingServices::SplitFaceInternal(VyrIQelStudio* studio, VyrQelFEEntities* face,
                                                       const double point[3], unsigned char smooth,
                                                       unsigned char swap, unsigned char merge)
{
  if (!point || !OpenEditionFor(studio, face, kFaces, 1))
    return E_INVALIDARG;
  bool done = false;
  if (VyrQelStFace* object = FindFace(studio, face))
  {
    VyrQelStListOfObjects nodes;
    int place = -1;
    if (VyrQelStNode* chosen = NearestNode(object, point, nodes, place))
    {
      // A refused or failed split is reported as such: only a split that cut the face is done.
      VyrQelStSplit split(studio, VyrQelStOperatorModeEdition);
      split.SetObject(object);
      split.SetSpliter(chosen);
      int count = 0;
      done = SUCCEEDED(split.Execute(count, nullptr)) && count > 0;
      // With four nodes and place 1, the opposite node is at (1 + 2) % 4 = 3.
      auto* opposite = static_cast<VyrQelStNode*>(nodes[(place + 2) % 4]);
      // Here the repair depends on smooth: when it is zero, swap and merge have no effect on this
      // edit.
      if (done && smooth && opposite)
      {
        VyrQelStObject* ends[2] = {chosen, opposite};
        // The cut is looked up by its two end nodes. If no such edge is found, the repair is
        // skipped and the split still counts as done.
        if (VyrQelStEdge* diagonal = VyrQelStEdge::Find(2, ends, nullptr))
          VyrQelStMoveNode::UpdateMesh(studio, diagonal, UpdateMode(1, 1, swap, merge));
      }
    }
  }
  return EndOfEdit(studio, done, "Mesh Editing: SplitFace:%d %d %d \n", "MeshEditing_0006", smooth, swap, merge);
}

HRESULT VyrQelStMeshEditingServices::SwapEdge(VyrIQelStudio* studio, VyrQelFEEntities* edge, const double point[3],
                                              unsigned char smooth, unsigned char swap, unsigned char merge,
                                              unsigned char meshSupport)
{
  return WithMeshSupport(studio, meshSupport,
                         [&] { return SwapEdgeInternal(studio, edge, point, smooth, swap, merge); });
}

HRESULT VyrQelStMeshEditingServices::SwapEdgeInternal(VyrIQelStudio* studio, VyrQelFEEntities* edge,
                                                      const double point[3], unsigned char smooth,
                                                      unsigned char swap, unsigned char merge)
{
  if (!point || !OpenEditionFor(studio, edge, kEdges, 1))
    return E_INVALIDARG;
  bool done = false;
  VyrQelStEdge* object = FindEdge(studio, edge);
  VyrQelStListOfObjects nodes;
  int place = -1;
  // The nearest node is only a condition here: the swap is guided by the point itself, through
  // SetSwaper.
  if (object && NearestNode(object, point, nodes, place))
  {
    VyrQelStSwap swapper(studio, VyrQelStOperatorModeEdition);
    swapper.SetObject(object);
    int count = 0;
    // The order matters: the swaper is set before the status is asked, and Execute runs only if
    // both pass.
    if (SUCCEEDED(swapper.SetSwaper(point[0], point[1], point[2])) &&
        swapper.TopologicalStatus() > VyrQelStOpTopologicallyInvalid &&
        SUCCEEDED(swapper.Execute(count, nullptr)) && count > 0)
    {
      // A swap that reports no new edge is still done; only the repair is left out.
      if (VyrQelStEdge* created = swapper.GetInfos()._NewEdge)
        VyrQelStMoveNode::UpdateMesh(studio, created, UpdateMode(1, smooth, swap, merge));
      done = true;
    }
  }
  return EndOfEdit(studio, done, "Mesh Editing: SwapEdge:%d %d %d \n", "MeshEditing_0005", smooth, swap, merge);
}

HRESULT VyrQelStMeshEditingServices::RemoveEdge(VyrIQelStudio* studio, VyrQelFEEntities* edge, unsigned char smooth,
                                                unsigned char swap, unsigned char merge, unsigned char meshSupport)
{
  return WithMeshSupport(studio, meshSupport,
                         [&] { return RemoveEdgeInternal(studio, edge, smooth, swap, merge); });
}

HRESULT VyrQelStMeshEditingServices::RemoveEdgeInternal(VyrIQelStudio* studio, VyrQelFEEntities* edges,
                                                        unsigned char smooth, unsigned char swap, unsigned char merge)
{
  // Passes -1 where the other edits pass 1, and then works through the whole set instead of entry
  // 0 alone.
  if (!OpenEditionFor(studio, edges, kEdges, -1))
    return E_INVALIDARG;
  VyrQelStudioOfMesh* ofMesh = OfMesh(studio);
  const int total = edges->GetNumberOfEntities();
  // A merge deletes the host elements of its two faces, and a later entity of the set may name one
  // of them: the end nodes of every picked edge are read before the first merge, and each edge is
  // found again from them when its turn comes.
  std::vector<std::array<VyrQelNode*, 2>> ends(static_cast<std::size_t>(total), {nullptr, nullptr});
  // With no mesh studio both loops are skipped, so removed stays 0 and every picked edge counts as
  // a failure.
  for (int i = 0; ofMesh && i < total; ++i)
  {
    const VyrQelEdge& edge = edges->GetEdges()[i];
    const VyrQelElement* element = edge.GetElement();
    int count = 0;
    const int* local = nullptr;
    // The first and last entries are taken as the ends, so nodes between them are ignored: a list
    // of 0, 4, 1 gives nodes 0 and 1. An edge that cannot be read keeps its null pair.
    if (element && element->GetConnectivity() &&
        SUCCEEDED(element->GetConnectivity()->GetEdgeNodes(edge.GetLocalNumber(), count, local)) && count >= 2)
      ends[static_cast<std::size_t>(i)] = {element->GetNode(local[0]), element->GetNode(local[count - 1])};
  }
  int removed = 0;
  for (int i = 0; ofMesh && i < total; ++i)
  {
    const auto& [first, second] = ends[static_cast<std::size_t>(i)];
    VyrQelStObject* nodes[2] = {first ? studio->FindStNode(static_cast<void*>(first)) : nullptr,
                                second ? studio->FindStNode(static_cast<void*>(second)) : nullptr};
    VyrQelStEdge* object = nodes[0] && nodes[1] ? VyrQelStEdge::Find(2, nodes, nullptr) : nullptr;
    // An edge that is not found is passed over without stopping the others, but it is missing from
    // removed and so counts as a failure.
    if (!object)
      continue;
    VyrQelStMerge merger(studio, VyrQelStOperatorModeEdition);
    merger.SetObject(object);
    int count = 0;
    if (SUCCEEDED(merger.Execute(count, nullptr)) && count != 0)
    {
      // The repair runs after each merge, so the next edge is searched in a mesh that has already
      // been repaired.
      if (VyrQelStObject* element = merger.GetInfos()._NewElement)
        VyrQelStMoveNode::UpdateMesh(studio, element, UpdateMode(1, smooth, swap, merge));
      ++removed;
    }
  }
  // Success needs every picked edge removed. With 3 picked and 2 removed, the error is reported
  // with 1 failure, and the two removals are not undone here.
  return EndOfEdit(studio, removed == total, "Mesh Editing: RemoveEdge:%d %d %d \n", "MeshEditing_0003", smooth, swap, merge, total - removed);
}
