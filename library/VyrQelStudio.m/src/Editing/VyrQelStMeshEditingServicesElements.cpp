// Elements made and deleted by hand: a triangle or quadrangle on picked nodes, oriented after its
// neighbours; deleted entities with the edges they leave free given back to their boundary; dangling
// edges cleaned away; whether an entity bounds a volume element; and freezing of picked entities.
#include "VyrQelStMeshEditingServices.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelEdge.h"
#include "VyrQelFace.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelNode.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshEditingTools.h"
#include "VyrQelStNode.h"
#include "VyrQelStStack.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <memory>
#include <vector>

using namespace VyrQelStMeshEditing;

namespace
{
constexpr int kFacePartition = 2;
constexpr int kVolume = 3;

// Prints only if the trace object exists and is active, so callers can pass their count without
// testing the trace first.
void TraceCount(const char* format, int count)
{
  if (VyrQelTraceServices::_MshRef && VyrQelTraceServices::_MshRef->IsActive())
    VyrQelTraceServices::_MshRef->TraPrint(format, count);
}

// The objects and all their fathers, each once, highest dimension first.
void WithFathersHighestFirst(const VyrQelStListOfObjects& objects, VyrQelStListOfObjects& gathered)
{
  gathered.Reset();
  for (VyrQelStObject* object : objects)
  {
    gathered.FindOrAdd(object);
    VyrQelStListOfObjects fathers;
    object->GetAllFathers(fathers);
    for (VyrQelStObject* father : fathers)
      gathered.FindOrAdd(father);
  }
  gathered.SortByDimension();
  gathered.Invert();
}

// A face of the edge used by a volume element.
bool FaceOfVolume(const VyrQelStObject* edge)
{
  short n = 0;
  VyrQelStObject** faces = edge->GetSons(n);
  for (short i = 0; i < n; ++i)
    if (faces[i]->GetNbOfSons() > 0)
      return true;
  return false;
}

VyrQelStudioOfMesh* OfMesh(VyrIQelStudio* studio)
{
  return studio ? dynamic_cast<VyrQelStudioOfMesh*>(studio->GetImpl()) : nullptr;
}

// One neighbour of a new face across one of its edges.
struct Neighbour
{
  VyrQelStObject* edge = nullptr;
  VyrQelStFace* face = nullptr;
};

// Two faces that share an edge agree in orientation when they run through it in opposite ways.
// Triangles 1-2-3 and 2-1-4 agree across edge 1-2; 1-2-3 and 1-2-4 both run from 1 to 2, which
// gives true here, and one of them has to be flipped.
bool RunSameWay(const VyrQelStObject* first, const VyrQelStObject* second, const VyrQelStObject* edge)
{
  return first->GetOrientation(edge) == second->GetOrientation(edge);
}

// The first and the last of a line's own nodes follow each other only round a closed line (no end
// vertex, or both its ends the same vertex) whose vertex holds no node: a node of the vertex lies
// between them and is not in the line's list.
bool LineWrapsRound(VyrIQelStPartition* line)
{
  unsigned int n = 0;
  VyrIQelStPartition** vertices = line->GetFathers(n);
  // Index 0 is tested as well, for its nodes. Two different end vertices fail at i = 1; a single
  // vertex that holds a node fails at i = 0; a line with no vertex passes without entering the
  // loop.
  for (unsigned int i = 0; i < n; ++i)
    if (vertices[i] != vertices[0] || (vertices[i] && vertices[i]->GetNumberOf(VyrQelStTypeNode) > 0))
      return false;
  return true;
}
}  // namespace

// Finds the partition, puts the nodes in order, tests the manifold, creates the face and then
// settles orientations: first the new face follows one neighbour, then disagreeing faces beyond it
// are flipped. With force a failed manifold test no longer stops the creation, and edges with
// several other faces no longer switch the orientation repair off.
HRESULT VyrQelStMeshEditingServices::CreateStElement(VyrIQelStudio* studio, VyrQelStListOfObjects& given,
                                                     unsigned char force, unsigned char exportIt)
{
  if (!studio || given.GetNumberOf() == 0)
    return E_INVALIDARG;
  VyrQelStListOfObjects nodes = given;
  // Duplicates go before the count: four picks with one node taken twice leave three nodes and
  // give a triangle.
  nodes.RemoveDuplicates();
  const int count = nodes.GetNumberOf();
  if (count != 3 && count != 4)
    return VYR_FAIL("an element needs three or four distinct nodes");
  VyrIQelConnectivity* connectivity = VyrQelConnectivityServices::GetConnectivity(count == 3 ? "TR3" : "QD4");
  if (!connectivity)
    return VYR_FAIL("the element's connectivity is not registered");

  VyrIQelStPartition* partition = nullptr;
  // The result code can be left aside because GetSupport clears the partition on entry, so a
  // failure shows as null below.
  GetSupport(studio, nodes, partition);
  if (!partition)
    return VYR_FAIL("the nodes share no partition");
  // The order has to be settled first: the manifold test and the creation both take the nodes in
  // the order of this list.
  VYR_TRY(OrderNodes(nodes));
  const HRESULT manifold = TestManifold(connectivity, nodes);
  // Success codes other than S_OK refuse the element too; they are turned into E_FAIL so that the
  // caller sees a failure.
  if (!force && manifold != S_OK)
    return FAILED(manifold) ? manifold : E_FAIL;

  std::vector<VyrQelStNode*> corners;
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
    corners.push_back(node);
  VyrQelStObject* created = nullptr;
  if (FAILED(partition->CreateObject(connectivity, count, corners.data(), created, 1)) || !created)
    return VYR_FAIL("the partition does not create the element");
  auto* face = static_cast<VyrQelStFace*>(created);

  // The neighbours across single edges; the one of smallest external tag decides.
  std::vector<Neighbour> neighbours;
  // Points into the vector of neighbours, so it is set only after the last push_back; a later
  // insertion could move the entries and leave it dangling.
  const Neighbour* reference = nullptr;
  bool repair = true;
  VyrQelStListOfObjects edges;
  face->GetEdges(edges);
  for (VyrQelStObject* edge : edges)
  {
    std::vector<VyrQelStFace*> others;
    short n = 0;
    VyrQelStObject** sons = edge->GetSons(n);
    for (short i = 0; i < n; ++i)
      if (sons[i] != face)
        others.push_back(static_cast<VyrQelStFace*>(sons[i]));
    // One other face gives a clear neighbour to compare with. Two or more mean that the edge now
    // carries at least three faces, where no single orientation fits them all: without force the
    // whole repair is dropped, with force just this edge is passed over.
    if (others.size() == 1)
      neighbours.push_back({edge, others[0]});
    else if (others.size() >= 2 && !force)
    {
      repair = false;
      break;
    }
  }
  for (const Neighbour& neighbour : neighbours)
    if (!reference || neighbour.face->GetExternalTag() < reference->face->GetExternalTag())
      reference = &neighbour;

  if (repair && reference)
  {
    const VyrQelStFace* referenceFace = reference->face;
    // The new face gives way to the reference, not the other way round, so existing faces stay as
    // they are whenever a single flip is enough.
    if (RunSameWay(face, reference->face, reference->edge) && SUCCEEDED(FlipElement(face)))
    {
      // The new face's edges are the same objects: the neighbours stay valid.
    }
    for (const Neighbour& neighbour : neighbours)
    {
      // Orientations are read afresh here, after the possible flip. A neighbour that still runs
      // the same way as the new face disagrees with the reference side and has to be turned,
      // together with the faces behind it.
      if (neighbour.face == referenceFace || !RunSameWay(face, neighbour.face, neighbour.edge))
        continue;
      VyrQelStStack* made = nullptr;
      if (SUCCEEDED(studio->CreateStack(made)) && made)
      {
        const std::unique_ptr<VyrQelStStack> stack(made);
        stack->PushTop(face);
        bool failed = false;
        // Nothing is popped: the stack is both the work list and the record of visited faces. The
        // bound is read again on each pass, so faces pushed below are visited in turn until no new
        // one is reached.
        for (int i = 0; i < stack->GetNumberOfObjects() && !failed; ++i)
        {
          VyrQelStObject* taken = (*stack)[i];
          VyrQelStListOfObjects around;
          taken->GetEdges(around);
          for (VyrQelStObject* edge : around)
          {
            short n = 0;
            VyrQelStObject** sons = edge->GetSons(n);
            // The spread stops at edges with three or more faces, for the same reason as above.
            if (n >= 3)
              continue;
            // The faces are copied out so that the walk does not depend on the edge's own array
            // while FlipElement changes one of them.
            const std::vector<VyrQelStObject*> faces(sons, sons + n);
            for (VyrQelStFace* otherFace : VyrTyped<VyrQelStFace>(faces))
            {
              // A visited face is not turned again. This also ends the spread on a closed or
              // one-sided surface, where it comes back to its start.
              if (otherFace == taken || stack->IsIn(otherFace))
                continue;
              if (RunSameWay(taken, otherFace, edge) && FAILED(FlipElement(otherFace)))
              {
                failed = true;
                break;
              }
              // A face that already agreed is pushed too, since faces further on may still
              // disagree. After a flip, the face's own neighbours are compared with its new
              // orientation.
              stack->PushTop(otherFace);
            }
            if (failed)
              break;
          }
        }
      }
      break;  // only the first inconsistent neighbour starts a repair
    }
  }

  if (exportIt)
  {
    // When GetSupport found no common face partition the element lies in the volume partition,
    // which is exported by itself before the studio.
    if (partition->GetDimension() == kVolume)
      partition->Export();
    studio->Export(1);
    TraceCount("Mesh Editing: CreateStElement:%d\n", count);
  }
  return S_OK;
}

HRESULT VyrQelStMeshEditingServices::CreateElement(VyrIQelStudio* studio, VyrQelListOfFEEntities& nodes,
                                                   unsigned char force)
{
  if (!studio || nodes.Size() == 0 || nodes.GetNbOfEntities() == 0)
    return E_INVALIDARG;
  studio->OpenEdition();
  VyrQelStListOfObjects objects;
  VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(studio, nodes, objects, 1, 0);
  // The inner failure code is not passed on; the caller gets what ReportError returns for the
  // catalogue message.
  if (FAILED(CreateStElement(studio, objects, force, 1)))
    return ReportError(studio, "MeshEditing_0012");
  return S_OK;
}

// Removes the picked objects one at a time, then the fathers left without sons, and collects the
// edges that still carry a face so that they can go back to their boundary line. Deleting a
// triangle that shares one edge with another removes its two other edges and the corner between
// them; the shared edge stays and becomes a candidate.
HRESULT VyrQelStMeshEditingServices::DeleteFEEntities(VyrIQelStudio* studio, VyrQelListOfFEEntities& entities)
{
  if (!studio || entities.Size() == 0 || entities.GetNbOfEntities() == 0)
    return E_INVALIDARG;
  studio->OpenEdition();
  VyrQelStListOfObjects objects;
  VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(studio, entities, objects, 1, 0);
  int removed = 0;
  VyrQelStListOfObjects freeEdges;
  // What is removed so far, compared by address only: an object that an earlier one took along (an
  // element with its edge, or a node with what uses it) may be freed already, and removing it twice
  // would break its fathers.
  VyrQelStListOfObjects gone;
  // The inner object that GetInter gives is noted as well, so that it is also recognised if it
  // comes up later in the picked list.
  const auto goes = [&gone](VyrQelStObject* object) {
    gone.FindOrAdd(object);
    if (VyrQelStObject* inner = object->GetInter())
      gone.FindOrAdd(inner);
  };
  for (VyrQelStObject* object : objects)
  {
    if (gone.IsInFast(object))
      continue;
    // Fathers and sons are read before the removal, since the object cannot be asked for them
    // afterwards.
    VyrQelStListOfObjects fathers;
    object->GetAllFathers(fathers);
    VyrQelStListOfObjects sons;
    object->GetAllSons(sons);
    goes(object);
    for (VyrQelStObject* son : sons)
      goes(son);
    VyrQelStObject::Remove(object);
    ++removed;
    // Edges have to come before nodes: a node loses its last son only when its bare edges are
    // gone. In nodes-first order the corner of a lone triangle would still have sons when tested
    // and would stay behind.
    fathers.SortByDimension();
    fathers.Invert();
    for (VyrQelStObject* father : fathers)
    {
      // An edge can enter the list with one deleted face and lose its last face with a later one,
      // so it is taken out again when no son is left.
      if (father->GetDimension() == 1)
      {
        if (father->GetNbOfSons() > 0)
          freeEdges.Add(father);
        else
          freeEdges.Remove(father);
      }
      if (father->GetNbOfSons() == 0)
      {
        freeEdges.Remove(father);
        goes(father);
        VyrQelStObject::Remove(father);
      }
    }
  }
  VyrQelStListOfObjects candidates;
  // The address test comes before any use of the edge, and FindOrAdd drops the repeats left by
  // several deleted faces around the same edge.
  for (VyrQelStObject* edge : freeEdges)
    if (!gone.IsInFast(edge))
      candidates.FindOrAdd(edge);
  UpdateFreeEdgesSupport(candidates);
  studio->Export(1);
  TraceCount("Mesh Editing: DeleteFEEntities:%d\n", removed);
  return S_OK;
}

// Removes edges that carry no face, and their end nodes unless an element is linked to them.
HRESULT VyrQelStMeshEditingServices::CleanFreeContours(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  // The edges are gathered first and removed later, because removing one during the walk would
  // break the GetNext chain being followed.
  VyrQelStListOfObjects dangling;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* edge = partition->GetFirst(1); edge; edge = edge->GetNext())
      if (edge->GetNbOfSons() == 0)
        dangling.Add(edge);

  VyrQelStListOfObjects kept;
  VyrQelStListOfObjects loose;
  for (VyrQelStObject* edge : dangling)
  {
    short n = 0;
    VyrQelStObject** ends = edge->GetFathers(n);
    // The linked element decides for each end: a node on which an element still rests is kept,
    // even if one of its edges dangles.
    for (short i = 0; i < n; ++i)
      (ends[i]->HasLinkedElement() ? kept : loose).FindOrAdd(ends[i]);
  }
  VyrQelStListOfObjects cleaned = dangling;
  cleaned.Add(loose);
  VyrQelStListOfObjects gathered;
  // Highest dimension first puts the edges before their end nodes, so that the nodes are no longer
  // used by them when their turn comes.
  WithFathersHighestFirst(cleaned, gathered);
  for (VyrQelStObject* object : gathered)
  {
    if (kept.IsIn(object))
      continue;
    if (object->GetNbOfSons() == 0 || dangling.IsIn(object) || loose.IsIn(object))
      VyrQelStObject::Remove(object);
  }
  studio->Export(1);
  return S_OK;
}

unsigned char VyrQelStMeshEditingServices::BoundElement3D(VyrQelStEdge* edge)
{
  return edge && FaceOfVolume(edge) ? 1 : 0;
}

unsigned char VyrQelStMeshEditingServices::BoundElement3D(VyrIQelStudio* studio, VyrQelEdge* edge)
{
  VyrQelStudioOfMesh* ofMesh = OfMesh(studio);
  if (!ofMesh || !edge)
    return 0;
  // If no studio edge matches the element and local number, the null result gives 0 in the
  // overload for studio edges.
  return BoundElement3D(ofMesh->FindStEdge(edge->GetElement(), edge->GetLocalNumber()));
}

unsigned char VyrQelStMeshEditingServices::BoundElement3D(VyrIQelStudio* studio, VyrQelFace* face)
{
  VyrQelStudioOfMesh* ofMesh = OfMesh(studio);
  if (!ofMesh || !face)
    return 0;
  const VyrQelStFace* object = ofMesh->FindStFace(face->GetElement(), face->GetLocalNumber());
  // A face needs no search through edges: its sons are the volume elements themselves.
  return object && object->GetNbOfSons() > 0 ? 1 : 0;
}

unsigned char VyrQelStMeshEditingServices::BoundElement3D(VyrIQelStudio* studio, VyrQelNode* node)
{
  if (!studio || !node)
    return 0;
  const VyrQelStNode* object = studio->FindStNode(static_cast<void*>(node));
  if (!object)
    return 0;
  short n = 0;
  // Goes from the node to its edges and from there to their faces; the first face with a volume
  // element settles the answer.
  VyrQelStObject** edges = object->GetSons(n);
  for (short i = 0; i < n; ++i)
    if (FaceOfVolume(edges[i]))
      return 1;
  return 0;
}

// Freezing and free edges -------------------------------------------------------------------------

HRESULT VyrQelStMeshEditingServices::SetFreezed(VyrIQelStudio* studio, VyrQelListOfFEEntities* entities, int freeze)
{
  if (!studio || !entities || entities->Size() == 0)
    return E_INVALIDARG;
  VyrQelStListOfObjects objects;
  VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(studio, *entities, objects, 1, 0);
  // The count is fixed before the list grows. The fathers added at the end need no visit of their
  // own, as GetAllFathers already gives those of all levels.
  const int given = objects.GetNumberOf();
  for (int i = 0; i < given; ++i)
  {
    VyrQelStListOfObjects fathers;
    objects[i]->GetAllFathers(fathers);
    for (VyrQelStObject* father : fathers)
      if (!objects.IsIn(father))
        objects.Add(father);
  }
  int counts[3] = {0, 0, 0};
  for (VyrQelStObject* object : objects)
  {
    if (freeze)
      object->Freeze(0);
    else
      object->UnFreeze();
    const int dimension = object->GetDimension();
    // Objects of dimension 3 are frozen like the others but have no place in the three counts.
    if (dimension >= 0 && dimension < 3)
      ++counts[dimension];
  }
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("%d Nodes %d Edges %d Faces %d Freezed \n", counts[0], counts[1], counts[2],
                                          freeze);
  return S_OK;
}

// An edge with a single face in a face partition belongs on the boundary line when both its ends
// do and they follow each other there. It is then made again on that line and replaces the old
// edge. Edges that do not meet these conditions are left where they are.
HRESULT VyrQelStMeshEditingServices::UpdateFreeEdgesSupport(VyrQelStListOfObjects& objects)
{
  for (VyrQelStObject* object : objects)
  {
    if (!object || object->GetDimension() != 1 || object->GetNbOfSons() != 1)
      continue;
    short nbSons = 0;
    // Exactly one son was required above, so index 0 exists.
    VyrIQelStPartition* facePartition = object->GetSons(nbSons)[0]->GetPartition();
    if (!facePartition || facePartition->GetDimension() != kFacePartition)
      continue;
    short nbEnds = 0;
    VyrQelStObject** ends = object->GetFathers(nbEnds);
    if (nbEnds != 2)
      continue;
    VyrIQelStPartition* ownPartitions[2] = {ends[0]->GetPartition(), ends[1]->GetPartition()};

    VyrQelStListOfPartitions fathers;
    facePartition->GetFathers(fathers);
    VyrIQelStPartition* support = nullptr;
    for (VyrIQelStPartition* candidate : fathers)
    {
      bool holdsBoth = true;
      // An end belongs to the line if it lies on the line itself or on one of its vertices. Both
      // ends must pass for the same line; the first such line is taken.
      for (VyrIQelStPartition* own : ownPartitions)
        holdsBoth = holdsBoth && own && (own == candidate || candidate->IsAFather(own));
      if (holdsBoth)
      {
        support = candidate;
        break;
      }
    }
    if (!support)
      continue;

    VyrQelStListOfObjects nodes;
    support->GetComposition(VyrQelStTypeNode, nodes);
    const int first = nodes.Find(ends[0]);
    int last = -1;
    for (int i = nodes.GetNumberOf() - 1; i >= 0 && last < 0; --i)
      if (nodes[i] == ends[1])
        last = i;
    if (first < 0 || last < 0)
      return S_FALSE;
    const int gap = first > last ? first - last : last - first;
    // A gap of 1 means neighbours on the line. In a list of eight nodes a gap of 7 joins the first
    // and the last, which holds only if the line closes on itself; a gap of 3 would be a chord
    // across the boundary and is refused.
    if (gap != 1 && (gap != nodes.GetNumberOf() - 1 || !LineWrapsRound(support)))
      continue;
    VyrQelStNode* pair[2] = {static_cast<VyrQelStNode*>(ends[0]), static_cast<VyrQelStNode*>(ends[1])};
    VyrQelStEdge* created = nullptr;
    if (FAILED(support->CreateEdge(2, pair, created)) || !created)
      return E_FAIL;
    // The frozen state is carried over before the new edge takes the old one's place, otherwise
    // the exchange would lose it.
    if (object->IsFrozen())
      created->Freeze(0);
    created->Replace(object, 0);
  }
  return S_OK;
}
