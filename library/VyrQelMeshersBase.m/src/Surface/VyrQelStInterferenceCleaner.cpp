// The local repair of interfering triangles: each small group of interfering elements is worked on
// by edge swaps, splits and condensations, and an operation stays only when the interference
// checker, following the mesh as a listener, counts fewer interfering elements after it.
#include "VyrQelStInterferenceCleaner.h"

#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelInterferenceChecker.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshServices.h"
#include "VyrQelPath.h"
#include "VyrQelSort.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStSwap.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
// The two modes of TryEdgeOperator. They must stay 0 and 1, because the walk in CleanGroup gets
// the other operator as 1 - preferred.
constexpr int kSwap = 0;
constexpr int kSplit = 1;
constexpr int kWalkCycles = 3;

// Takes an index from zero while the array counts from one, so index 0 reads slot 1. An index
// outside the list gives null, which callers rely on when an operation has shortened the list.
VyrQelStEdge* EdgeAt(const VyrQelArrayOfPtr& edges, int index)
{
  return index >= 0 && index < edges.Size() ? static_cast<VyrQelStEdge*>(edges[index + 1]) : nullptr;
}

// A face to rebuild: its partition and its three nodes.
struct SavedFace
{
  VyrIQelStPartition* partition = nullptr;
  VyrQelStNode* nodes[3] = {nullptr, nullptr, nullptr};
};

// An edge to rebuild: its partition and its two nodes.
struct SavedEdge
{
  VyrIQelStPartition* partition = nullptr;
  VyrQelStNode* nodes[2] = {nullptr, nullptr};
};

// Records the pointers and not copies of the nodes, so a rebuild needs those nodes to be alive
// still. A face that is null, has no three nodes or has no partition gives false, and saved may
// then be partly filled.
bool SaveFace(VyrQelStObject* face, SavedFace& saved)
{
  VyrQelStListOfObjects nodes;
  if (!face || FAILED(face->GetComposition(nodes)) || nodes.GetNumberOf() != 3)
    return false;
  saved.partition = face->GetPartition();
  for (int i = 0; i < 3; ++i)
    saved.nodes[i] = static_cast<VyrQelStNode*>(nodes[i]);
  return saved.partition != nullptr;
}

// Makes the triangle again as a new object in its old partition. The nodes go in their saved
// order, which keeps the sense in which the face turns.
HRESULT RebuildFace(const SavedFace& face)
{
  if (!face.partition)
    return E_FAIL;
  VyrQelStNode* nodes[3] = {face.nodes[0], face.nodes[1], face.nodes[2]};
  VyrQelStObject* made = nullptr;
  return face.partition->CreateObject(VyrQelConnectivityServices::GetConnectivity("TR3"), 3, nodes, made, 1);
}

VyrQelStEdge* FindEdge(VyrQelStNode* a, VyrQelStNode* b)
{
  VyrQelStObject* nodes[2] = {a, b};
  return a && b ? VyrQelStEdge::Find(2, nodes, nullptr) : nullptr;
}

// Takes an edge that already joins the two nodes before making one, so a rebuild does not double
// it. The partition is needed only when an edge has to be made.
HRESULT RebuildEdge(const SavedEdge& edge, VyrQelStEdge*& made)
{
  made = FindEdge(edge.nodes[0], edge.nodes[1]);
  if (made)
    return S_OK;
  if (!edge.partition)
    return E_FAIL;
  VyrQelStNode* nodes[2] = {edge.nodes[0], edge.nodes[1]};
  return edge.partition->CreateEdge(2, nodes, made);
}

// A triangle whose corners lie on one line, within a millionth of its longest side. It covers
// nothing and lies over the edges of its neighbours, yet the checker counts it no more than one of
// the elements that the operation removed: a count that holds or falls proves no repair then.
constexpr double kFlatRatio = 1e-6;

bool IsFlat(VyrQelStObject* face)
{
  VyrQelStListOfObjects nodes;
  if (!face || FAILED(face->GetComposition(nodes)) || nodes.GetNumberOf() != 3)
    return false;
  const VyrMathPoint a(static_cast<VyrQelStNode*>(nodes[0])->GetCoordinates());
  const VyrMathPoint b(static_cast<VyrQelStNode*>(nodes[1])->GetCoordinates());
  const VyrMathPoint c(static_cast<VyrQelStNode*>(nodes[2])->GetCoordinates());
  // This is a squared length, so the test sets height times side against ratio times side squared,
  // and the scale of the mesh drops out. With a longest side of 10 the limit is 1e-4: a height of
  // 1e-6 gives 1e-5 and is flat, a height of 1e-4 gives 1e-3 and is not. Three coinciding corners
  // give 0 on both sides and count as flat.
  const double longest = std::max({a.SquareDistanceTo(b), b.SquareDistanceTo(c), c.SquareDistanceTo(a)});
  // Twice the area is the height times the longest side.
  return ((b - a) ^ (c - a)).Norm() <= kFlatRatio * longest;
}

// Whether a face around the new node of a split, or on the new edge of a swap, is flat.
bool MadeFlatFace(VyrQelStObject* created)
{
  VyrQelStListOfObjects faces;
  if (!created)
    return false;
  // Dimension 0 means the node of a split, otherwise the object is the edge of a swap; the cast
  // depends on this test.
  if (created->GetDimension() == 0)
    static_cast<VyrQelStNode*>(created)->GetLinkedFaces(faces, nullptr);
  else
    static_cast<VyrQelStEdge*>(created)->GetAllElements(faces);
  for (VyrQelStObject* face : faces)
    if (IsFlat(face))
      return true;
  return false;
}

// Every triangle whose three corners are all among `nodes`, once each, in the order met.
std::vector<VyrQelStObject*> TrianglesAmong(const std::vector<VyrQelStNode*>& nodes)
{
  // The result is a separate list completed before it is returned, so a caller may remove the
  // faces while walking through it.
  std::vector<VyrQelStObject*> found;
  for (VyrQelStNode* node : nodes)
  {
    VyrQelStListOfObjects around;
    node->GetLinkedFaces(around, nullptr);
    for (VyrQelStObject* face : around)
    {
      VyrQelStListOfObjects corners;
      if (!face || FAILED(face->GetComposition(corners)) || corners.GetNumberOf() != 3)
        continue;
      bool among = true;
      for (VyrQelStObject* corner : corners)
        among = among && std::find(nodes.begin(), nodes.end(), corner) != nodes.end();
      // A triangle among the nodes is met from each of its corners, hence the search before it is
      // added.
      if (among && std::find(found.begin(), found.end(), face) == found.end())
        found.push_back(face);
    }
  }
  return found;
}

// Compares the corners in any order: nodes 1, 2, 3 match 3, 1, 2 and also 1, 3, 2. Partitions are
// not compared.
bool SameCorners(const SavedFace& face, const SavedFace& other)
{
  return std::is_permutation(std::begin(face.nodes), std::end(face.nodes), std::begin(other.nodes));
}

// The dimension of what the part meshes: of its cells when it names some, else of its body's cells.
int SupportDimension(VyrIQelMeshPart* part)
{
  // The path is released at the end of the function, so a return added in between would have to
  // release it as well.
  VyrQelPath* support = part ? part->GetSupport(1) : nullptr;
  if (!support)
    return 0;
  int dimension = 0;
  for (VyrCell* cell : support->GetCells())
    if (cell)
      dimension = std::max(dimension, cell->GetDimension());
  // Going down from 3, the first dimension that has cells wins: a body with one volume and six
  // faces gives 3.
  if (support->GetCells().empty() && support->GetBody())
    for (int d = 3; d > 0 && dimension == 0; --d)
      if (support->GetBody()->GetNumberOfCells(d) > 0)
        dimension = d;
  support->Release();
  return dimension;
}
}  // namespace

VyrQelStInterferenceCleaner::VyrQelStInterferenceCleaner(VyrIQelMeshPart* part, VyrIQelStudio* studio)
    : MeshPart(part), Studio(studio)
{
}

VyrQelStInterferenceCleaner::~VyrQelStInterferenceCleaner() = default;

// Checks the mesh afresh in each pass and cleans the groups found, until none is left or the
// passes are used up. The loop runs once more than passes: with 2, passes 0 and 1 repair and pass
// 2 only counts what remains. Groups of maxGroupSize elements or more are left alone, so a limit
// of 10 admits groups of up to 9.
HRESULT VyrQelStInterferenceCleaner::Run(int passes, int maxGroupSize)
{
  PassCount = passes;
  if (!MeshPart || !Studio)
    return E_UNEXPECTED;
  VyrIQelMeshManager* manager = VyrQelMeshManagerServices::GetManagerFrom(MeshPart);
  VyrIQelMesh* mesh = manager ? manager->GetMesh() : nullptr;
  if (!manager || !mesh)
    return VYR_FAIL("the mesh part has no mesh manager or mesh");
  Checker = std::make_unique<VyrQelInterferenceChecker>(1, &manager, nullptr);
  if (!Checker->IsPossible())
    return VYR_FAIL("the interference check cannot run on the mesh");
  Checker->SetActiveOnly(0);
  Checker->SetShownOnly(0);
  // A part that meshes a volume gets the linearized check.
  if (SupportDimension(MeshPart) == 3)
    Checker->SetLinearizedCheck(1);

  for (Pass = 0; Pass <= PassCount; ++Pass)
  {
    if (Checker->Initialize(1, &MeshPart) != 0)
      return VYR_FAIL("the interference check could not start");
    Checker->SetDistance(Tolerance);
    VYR_TRY(Checker->Check());
    int total = 0;
    int nbGroups = 0;
    int* sizes = nullptr;
    VyrQelElement*** groups = nullptr;
    unsigned int** ids = nullptr;
    const HRESULT listed = Checker->GetIntersectionElements(total, nbGroups, sizes, groups, ids);
    // The arrays handed out by the checker are freed here, so each way out after the listing must
    // call this. Null tables are allowed for, since a failed listing may have filled only some of
    // them.
    auto release = [&] {
      for (int g = 0; g < nbGroups; ++g)
      {
        delete[] (groups ? groups[g] : nullptr);
        delete[] (ids ? ids[g] : nullptr);
      }
      delete[] sizes;
      delete[] groups;
      delete[] ids;
    };
    if (FAILED(listed))
    {
      release();
      return listed;
    }
    TotalCount = total;
    if (TotalCount < 1)
    {
      release();
      break;
    }
    // Each repair is measured by the checker's incremental update, not by a new check.
    VyrQelMeshServices::AddListener(mesh, Checker.get());
    if (Pass != PassCount)
      for (int g = 0; g < nbGroups; ++g)
      {
        if (sizes[g] >= maxGroupSize)
          continue;
        // Elements removed by an earlier repair are gone from the mesh: look them up by number.
        std::map<int, VyrQelElement*> alive;
        // The map is built again for each group because cleaning the group before it may have
        // removed or added elements.
        for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
          alive.emplace(element->GetTag(), element);
        VyrQelArrayOfPtr group(sizes[g]);
        for (int e = 0; e < sizes[g]; ++e)
        {
          const auto found = alive.find(static_cast<int>(ids[g][e]));
          // Number and pointer must both match, so a new element that took over an old number is
          // not mistaken for the listed one. A lost element leaves a null entry, and the group
          // keeps its size.
          group.Append(found != alive.end() && found->second == groups[g][e] ? groups[g][e] : nullptr);
        }
        CleanGroup(group);
        // The next CleanGroup derives the count outside its group from this total, so it has to
        // include what the last repair changed.
        TotalCount = Checker->GetNbIntersectionElements() + Checker->GetNbInterferenceElements();
      }
    // The mesh was given a plain pointer to the checker, so the listener is taken off before the
    // next pass starts a new check. No return lies between adding and removing it.
    VyrQelMeshServices::RemoveListener(mesh, Checker.get());
    release();
  }
  return S_OK;
}

// Compares the count after an operation with the one taken before it. With 12 before, 9 now and 8
// outside the group, gain is 3 and GroupCount becomes 1. GroupCount can fall below zero if an
// operation also clears interference outside the group, which is why the loops test for more than
// 0.
HRESULT VyrQelStInterferenceCleaner::MeasureImprovement(int countBefore, int& gain)
{
  gain = 0;
  if (!Studio || !Checker)
    return E_UNEXPECTED;
  if (countBefore < 1)
    return E_INVALIDARG;
  // The export comes before the count, because the checker follows the mesh while the operators
  // work through the studio.
  Studio->Export(1);
  const int now = Checker->GetNbIntersectionElements() + Checker->GetNbInterferenceElements();
  gain = countBefore - now;
  GroupCount = now - OtherCount;
  return S_OK;
}

// Sorts positions along with the lengths and then builds a new list from them. Each entry is
// dereferenced for its length, so the list must hold no null edge.
void VyrQelStInterferenceCleaner::SortEdgesByLength(VyrQelArrayOfPtr& edges)
{
  const int n = edges.Size();
  if (n < 2)
    return;
  std::vector<double> lengths(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
  {
    double direction[3];
    lengths[static_cast<std::size_t>(i)] = static_cast<VyrQelStEdge*>(edges[i + 1])->Direction(direction);
  }
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    order[static_cast<std::size_t>(i)] = i;
  VyrQelSort::SortTab(n, lengths.data(), order.data(), 0);
  VyrQelArrayOfPtr sorted(n);
  for (int i = 0; i < n; ++i)
    sorted.Append(edges[order[static_cast<std::size_t>(i)] + 1]);
  edges = sorted;
}

// Tries swaps and splits on the edges of one group, then condensations if interference remains.
// S_OK says that the work ran to its end, not that the group is clean; GroupCount tells what is
// left.
HRESULT VyrQelStInterferenceCleaner::CleanGroup(VyrQelArrayOfPtr& elements)
{
  GroupCount = elements.Size();
  // This number stays fixed while the group is worked on. With 12 in total and 4 in the group, 8
  // lie outside, and later counts are reduced by that 8 to follow the group.
  OtherCount = TotalCount - GroupCount;
  if (elements.Size() < 1 || TotalCount < 1)
    return E_INVALIDARG;
  auto* studio = dynamic_cast<VyrQelStudioOfMesh*>(Studio);
  if (!studio || !Checker)
    return E_UNEXPECTED;

  // Edges met twice lie between two elements of the group, once on its border.
  std::vector<VyrQelStEdge*> met;
  std::vector<int> uses;
  for (int e = 1; e <= elements.Size(); ++e)
  {
    auto* element = static_cast<VyrQelElement*>(elements[e]);
    // An element removed by an earlier repair was entered as null.
    if (!element)
      continue;
    for (int side = 0; side < 3; ++side)
    {
      VyrQelStEdge* edge = studio->FindStEdge(element, side);
      if (!edge)
        continue;
      const auto at = std::find(met.begin(), met.end(), edge);
      if (at == met.end())
      {
        met.push_back(edge);
        uses.push_back(1);
      }
      else if (++uses[static_cast<std::size_t>(at - met.begin())] > 2)
        return VYR_FAIL("an edge is shared by more than two elements of the group");
    }
  }
  VyrQelArrayOfPtr inner;
  VyrQelArrayOfPtr outer;
  for (std::size_t i = 0; i < met.size(); ++i)
    (uses[i] == 2 ? inner : outer).Append(met[i]);
  SortEdgesByLength(inner);
  SortEdgesByLength(outer);

  auto* first = static_cast<VyrQelElement*>(elements[1]);
  if (elements.Size() == 3 && first && first->GetConnectivity() == VyrQelConnectivityServices::GetConnectivity("TR3") &&
      !inner.IsEmpty())
  {
    const HRESULT fan = CleanTriangleFan(outer, inner);
    // A result of 0 ends the work here; 1 means the shape did not fit or no operator held, and the
    // general walk below takes over.
    if (fan == 0)
      return S_OK;
    if (fan < 0)
      return VYR_FAIL("the triangle fan could not be cleaned");
  }

  // The walk down both lists, inner first; the operator that last worked is tried first.
  int preferred = kSwap;
  VyrQelArrayOfPtr* lists[2] = {&inner, &outer};
  for (int cycle = 0; cycle < kWalkCycles && GroupCount > 0; ++cycle)
  {
    // Positions count from one and move down from the end of each list, so removing the edge just
    // handled does not shift those still to come.
    int positions[2] = {inner.Size(), outer.Size()};
    int current = 0;
    while (GroupCount > 0 && (positions[0] >= 1 || positions[1] >= 1))
    {
      VyrQelArrayOfPtr& list = *lists[current];
      // An operation that held has shortened its list, and a condensation or swap may not leave
      // the old end valid, so the position is held within the present size.
      positions[current] = std::min(positions[current], list.Size());
      if (positions[current] < 1)
      {
        current = 1 - current;
        continue;
      }
      const int index = positions[current] - 1;
      HRESULT tried = TryEdgeOperator(preferred, index, list);
      if (tried < 0)
        return tried;
      if (tried == 0)
      {
        --positions[current];
        continue;
      }
      // A refused edge was put back and the list sorted again, so unless lengths tie, the same
      // index names the same edge for the second operator.
      tried = TryEdgeOperator(1 - preferred, index, list);
      if (tried < 0)
        return tried;
      --positions[current];
      // When the second operator works it becomes the preferred one and the walk stays on this
      // list. When both are refused, the walk changes to the other list.
      if (tried == 0)
        preferred = 1 - preferred;
      else
        current = 1 - current;
    }
  }

  // Condensation is the last resort, inner edges before outer ones. The loops stop at the first
  // success because it empties both lists; a refusal fills them again, so the next index can be
  // tried.
  if (GroupCount > 0)
  {
    bool condensed = false;
    for (int i = 0; i < inner.Size() && !condensed; ++i)
    {
      const HRESULT result = CondenseEdge(i, inner, outer);
      if (result < 0)
        return result;
      condensed = result == 0;
    }
    for (int i = 0; i < outer.Size() && !condensed; ++i)
    {
      const HRESULT result = CondenseEdge(i, outer, inner);
      if (result < 0)
        return result;
      condensed = result == 0;
    }
  }
  return S_OK;
}

// Handles three triangles around one node. Say the centre is C and the corners are A, B and D:
// inner edge CA has the faces CAB and CAD, their opposite nodes are B and D, and BD is the outer
// edge to work on. Returns 0 when the last operator tried held, 1 when the shape does not fit or
// it was refused, and a negative result on failure.
HRESULT VyrQelStInterferenceCleaner::CleanTriangleFan(VyrQelArrayOfPtr& outer, VyrQelArrayOfPtr& inner)
{
  if (!Studio || !Checker)
    return E_UNEXPECTED;
  VyrQelStEdge* first = EdgeAt(inner, 0);
  if (!first)
    return 1;
  // The nodes opposite the inner edge in its two faces.
  VyrQelStListOfObjects faces;
  first->GetAllElements(faces);
  VyrQelStNode* opposite[2] = {nullptr, nullptr};
  for (int f = 0; f < faces.GetNumberOf() && f < 2; ++f)
  {
    VyrQelStListOfObjects nodes;
    if (faces[f])
      faces[f]->GetComposition(nodes);
    for (int n = 0; n < nodes.GetNumberOf(); ++n)
      if (nodes[n] != first->GetStartNode() && nodes[n] != first->GetEndNode())
        opposite[f] = static_cast<VyrQelStNode*>(nodes[n]);
  }
  // An inner edge with a single face leaves one opposite node null; the search then gives null and
  // the fan is declined.
  VyrQelStEdge* joining = FindEdge(opposite[0], opposite[1]);
  const int position = joining ? outer.Locate(joining) : 0;
  if (position < 1)
    return 1;
  const int index = position - 1;
  HRESULT result = TryEdgeOperator(kSwap, index, outer);
  // A refusal is 1, which still counts as success for SUCCEEDED, so the next operator gets its
  // turn while interference remains.
  if (SUCCEEDED(result) && GroupCount > 0)
    result = TryEdgeOperator(kSplit, index, outer);
  if (SUCCEEDED(result) && GroupCount > 0)
    result = CondenseEdge(0, inner, outer);
  return result;
}

// Runs one swap or split and keeps it or takes it back. Returns 0 when the change stays, 1 when
// the operator could not run or was undone, and a negative result on failure. After a 0 the edge
// is gone from the list and its successors are not added; after an undo the list holds a rebuilt
// edge, possibly a new object.
HRESULT VyrQelStInterferenceCleaner::TryEdgeOperator(int mode, int index, VyrQelArrayOfPtr& edges)
{
  if (index < 0 || mode > kSplit)
    return E_INVALIDARG;
  if (!Checker || !Studio)
    return E_UNEXPECTED;
  const int countBefore = Checker->GetNbIntersectionElements() + Checker->GetNbInterferenceElements();
  VyrQelStEdge* edge = EdgeAt(edges, index);
  if (countBefore < 1 || !edge)
    return 1;
  VyrQelStListOfObjects faces;
  edge->GetAllElements(faces);
  if (faces.GetNumberOf() > 2)
    return VYR_FAIL("the edge bounds more than two faces");
  // Faces and end nodes are recorded before the operator runs, since it replaces them and nothing
  // could be read from them afterwards.
  std::vector<SavedFace> savedFaces;
  for (int f = 0; f < faces.GetNumberOf(); ++f)
  {
    SavedFace saved;
    if (SaveFace(faces[f], saved))
      savedFaces.push_back(saved);
  }
  SavedEdge savedEdge;
  savedEdge.partition = edge->GetPartition();
  savedEdge.nodes[0] = edge->GetStartNode();
  savedEdge.nodes[1] = edge->GetEndNode();
  // The edge leaves the list first, so that no pointer to it stays there if the operator destroys
  // it.
  edges.RemovePosition(index + 1);

  bool ran = false;
  VyrQelStObject* created = nullptr;
  if (mode == kSwap)
  {
    VyrQelStSwap swap(Studio, VyrQelStOperatorModeOptimization);
    swap.SetObject(edge);
    int done = 0;
    if (swap.TopologicalStatus() > VyrQelStOpTopologicallyInvalid && swap.Execute(done, nullptr) == S_OK && done)
    {
      ran = true;
      created = swap.GetInfos()._NewEdge;
    }
  }
  else
  {
    VyrQelStSplitEdge split(Studio, VyrQelStOperatorModeOptimization);
    split.SetObject(edge, nullptr);
    if (split.TopologicalStatus() > VyrQelStOpTopologicallyInvalid && split.Execute() == S_OK)
    {
      ran = true;
      created = split.GetInfos()._NewNode;
    }
  }
  if (!ran)
  {
    // Nothing was changed, so the same edge object can go back.
    edges.Append(edge);
    SortEdgesByLength(edges);
    return 1;
  }

  int gain = 0;
  if (FAILED(MeasureImprovement(countBefore, gain)))
    return VYR_FAIL("the improvement could not be measured");
  // An equal count is accepted only in the last repairing pass, where moving the mesh without gain
  // may still open a way. With 2 passes, pass 0 demands a gain and pass 1 takes a tie. A flat face
  // overrules either.
  if ((gain > 0 || (gain == 0 && Pass == PassCount - 1)) && !MadeFlatFace(created))
    return 0;

  // Undo: the operator's new object goes, the edge and its faces come back.
  if (created && FAILED(VyrQelStObject::Remove(created)) && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("Remove object failed ");
  VyrQelStEdge* rebuilt = nullptr;
  // The edge is restored before its faces, so that it returns to its own partition and the faces
  // can join on to it.
  if (FAILED(RebuildEdge(savedEdge, rebuilt)) || !rebuilt)
    return VYR_FAIL("the edge could not be rebuilt");
  edges.Append(rebuilt);
  SortEdgesByLength(edges);
  for (const SavedFace& face : savedFaces)
    if (FAILED(RebuildFace(face)))
      return VYR_FAIL("a face of the edge could not be rebuilt");
  // Measured again for its side effects: the undo is exported and GroupCount returns to the state
  // after it. The gain itself is not used.
  return SUCCEEDED(MeasureImprovement(countBefore, gain)) ? 1 : E_FAIL;
}

// Merges one end of the edge into the other and undoes this if the count rises. Returns 1 when no
// direction is valid or after an undo. A condensation that is kept leaves both lists empty, so the
// caller must not go on walking them.
HRESULT VyrQelStInterferenceCleaner::CondenseEdge(int index, VyrQelArrayOfPtr& edges, VyrQelArrayOfPtr& otherEdges)
{
  if (index < 0)
    return E_INVALIDARG;
  if (!Studio || !Checker)
    return E_UNEXPECTED;
  VyrQelStEdge* edge = EdgeAt(edges, index);
  if (!edge || !edge->GetStartNode() || !edge->GetEndNode())
    return VYR_FAIL("the edge to condense has lost a node");

  VyrQelStNode* removed = edge->GetStartNode();
  VyrQelStNode* kept = edge->GetEndNode();
  auto condensation = std::make_unique<VyrQelStCondensation>(Studio, VyrQelStOperatorModeOptimization);
  condensation->SetNodes(removed, kept);
  // The start node is merged into the end node if the topology permits, otherwise the other way
  // round. The operator is made anew for the second direction, so nothing of the first attempt
  // carries over.
  if (condensation->TopologicalStatus() < VyrQelStOpTopologicallyValid)
  {
    std::swap(removed, kept);
    condensation = std::make_unique<VyrQelStCondensation>(Studio, VyrQelStOperatorModeOptimization);
    condensation->SetNodes(removed, kept);
    if (condensation->TopologicalStatus() < VyrQelStOpTopologicallyValid)
      return 1;
  }

  // What an undo needs, with a copy standing for the merged node.
  VyrQelExtIStPartition* partition = removed->GetExtPartition();
  // The condensation takes the removed node away, so an undo needs another node at the same
  // position. It is made before anything changes, while that position can still be read.
  VyrQelStNode* copy = nullptr;
  if (!partition || !removed->GetPosition() || FAILED(partition->CreateNode(removed->GetPosition(), copy)) || !copy)
    return VYR_FAIL("no copy of the removed node could be made for undo");
  // Records made from here on name the copy wherever the removed node stood, so they stay usable
  // after that node is gone.
  auto standIn = [&](VyrQelStNode* node) { return node == removed ? copy : node; };
  std::vector<SavedEdge> listedEdges[2];
  VyrQelArrayOfPtr* lists[2] = {&edges, &otherEdges};
  for (int l = 0; l < 2; ++l)
    for (int i = 0; i < lists[l]->Size(); ++i)
    {
      auto* listed = static_cast<VyrQelStEdge*>((*lists[l])[i + 1]);
      // The lists are kept as node pairs, because the edge objects may not survive the
      // condensation and its undo.
      listedEdges[l].push_back(
          {listed->GetPartition(), {standIn(listed->GetStartNode()), standIn(listed->GetEndNode())}});
    }
  std::vector<SavedFace> aroundFaces;
  VyrQelStListOfObjects faces;
  removed->GetLinkedFaces(faces, nullptr);
  for (int f = 0; f < faces.GetNumberOf(); ++f)
  {
    SavedFace saved;
    if (!SaveFace(faces[f], saved))
      continue;
    for (VyrQelStNode*& node : saved.nodes)
      node = standIn(node);
    aroundFaces.push_back(saved);
  }
  // Every edge of the merged node comes back on the copy in its own partition, the condensed edge too:
  // left to the faces, a condensed edge of a boundary curve would be rebuilt once in each face beside it.
  std::vector<SavedEdge> aroundEdges;
  std::vector<VyrQelStNode*> neighbours;
  std::vector<VyrQelStNode*> newNeighbours;  // joined to the kept node by the condensation
  VyrQelStListOfObjects linked;
  removed->GetLinkedNodes(linked);
  for (int n = 0; n < linked.GetNumberOf(); ++n)
  {
    auto* neighbour = static_cast<VyrQelStNode*>(linked[n]);
    if (!neighbour)
      continue;
    VyrQelStEdge* around = FindEdge(removed, neighbour);
    // Without an edge to this neighbour, the partition of the removed node serves for the rebuilt
    // one.
    aroundEdges.push_back({around ? around->GetPartition() : removed->GetPartition(), {copy, neighbour}});
    if (neighbour == kept)
      continue;
    neighbours.push_back(neighbour);
    // Take a removed node linked to the kept node K and to A, B and C, with K already joined to A
    // and B. Only C is noted, so an undo removes the edge KC and leaves KA and KB in place.
    if (!FindEdge(kept, neighbour))
      newNeighbours.push_back(neighbour);
  }
  // The copy goes on every way out once no face uses it, so that no stray node is left in the mesh.
  const VyrScopeExit dropCopy([copy] {
    VyrQelStListOfObjects using_;
    copy->GetLinkedFaces(using_, nullptr);
    if (using_.GetNumberOf() == 0)
      VyrQelStObject::Remove(copy);
  });

  // Triangles that join three neighbours before the condensation are none of its work: an undo keeps them.
  std::vector<SavedFace> joinedBefore;
  for (VyrQelStObject* face : TrianglesAmong(neighbours))
  {
    SavedFace saved;
    if (SaveFace(face, saved))
      joinedBefore.push_back(saved);
  }

  const int countBefore = Checker->GetNbIntersectionElements() + Checker->GetNbInterferenceElements();
  if (countBefore < 1)
    return VYR_FAIL("no interference left to condense away");
  int count = 0;
  const HRESULT executed = condensation->Execute(count, nullptr);
  if (count == 0)
    return executed;
  // The listed edges may be gone now, so both lists are emptied before anything can read them.
  edges.RemoveAll();
  otherEdges.RemoveAll();
  int gain = 0;
  HRESULT result = MeasureImprovement(countBefore, gain);
  // Unlike swaps and splits, an equal count is accepted in each pass. A failed measurement goes on
  // to the undo.
  if (SUCCEEDED(result) && gain >= 0)
    return 0;

  // Undo: the edges the condensation made to the kept node go with their faces, and so do the faces
  // it made joining three former neighbours; then the node's edges and faces come back on the copy.
  for (VyrQelStNode* neighbour : newNeighbours)
    if (VyrQelStEdge* made = FindEdge(kept, neighbour))
      if (FAILED(VyrQelStObject::Remove(made)))
        return VYR_FAIL("an edge made by the condensation cannot be removed");
  for (VyrQelStObject* face : TrianglesAmong(neighbours))
  {
    SavedFace saved;
    // Faces are matched by their corners and not by pointer, so a triangle that was there before
    // is kept even as a different object.
    const bool before = SaveFace(face, saved) && std::any_of(joinedBefore.begin(), joinedBefore.end(),
                                                             [&](const SavedFace& old) { return SameCorners(old, saved); });
    if (!before && FAILED(VyrQelStObject::Remove(face)))
      return VYR_FAIL("a face made by the condensation cannot be removed");
  }
  // Edges come before faces here, so that each one returns to its own partition before a face
  // needs it.
  for (const SavedEdge& saved : aroundEdges)
  {
    VyrQelStEdge* made = nullptr;
    if (FAILED(RebuildEdge(saved, made)))
      return VYR_FAIL("an edge around the removed node cannot be rebuilt");
  }
  for (const SavedFace& saved : aroundFaces)
    if (FAILED(RebuildFace(saved)))
      return VYR_FAIL("a face around the removed node cannot be rebuilt");
  for (int l = 0; l < 2; ++l)
  {
    for (const SavedEdge& saved : listedEdges[l])
      if (VyrQelStEdge* again = FindEdge(saved.nodes[0], saved.nodes[1]))
        lists[l]->Append(again);
    SortEdgesByLength(*lists[l]);
  }
  // The undo has to reach the mesh before the checker is asked, and GroupCount is then set from
  // the restored state for the caller's next decision.
  Studio->Export(1);
  GroupCount = Checker->GetNbIntersectionElements() + Checker->GetNbInterferenceElements() - OtherCount;
  return 1;
}
