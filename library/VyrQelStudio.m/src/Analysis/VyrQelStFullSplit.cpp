// The full split of a face partition or of a studio into quadrangles: a node at the middle of
// every edge and at the centre of every face, and one quadrangle at each corner of each face. The
// entries of the split of surface layers stand here too.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStSplitFaces.h"
#include "VyrQelStStack.h"
#include "VyrQelStTools.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <memory>
#include <vector>

namespace
{
// A quadrangle is inverted only when a criterion is strictly above this value; exactly 0.95 still
// passes.
constexpr double kInvertedFollowUp = 0.95;
constexpr int kDefaultSurfaceLayers = 2;

// Gives the node registered for an edge or face, or null when it has none. This is how the rest of
// the split tells divided objects from untouched ones. The cast only satisfies the key type of the
// map; the object is not changed here.
VyrQelStNode* Split(VyrQelMapPtrToPtr& split, const VyrQelStObject* object)
{
  void* node = nullptr;
  return split.Lookup(const_cast<VyrQelStObject*>(object), node) >= 0 ? static_cast<VyrQelStNode*>(node) : nullptr;
}

// A new node at the position that `place` writes into the partition's work point.
template <typename Place>
VyrQelStNode* NodeAt(VyrIQelStPartition* partition, Place place)
{
  // The work point belongs to the partition and is overwritten by each placement, so the node is
  // created from it at once. When `place` fails, no node is made and the caller gets null.
  VyrQelPointOnSupport* work = partition->GetWorkPoint();
  if (!work || !place(work))
    return nullptr;
  VyrQelStNode* node = nullptr;
  partition->CreateNode(work, node);
  return node;
}

void AddMiddle(VyrQelMapPtrToPtr& split, VyrQelStObject* edge, VyrIQelStPartition* partition)
{
  // An entry already in the map wins, so a node supplied by the caller for this edge is used
  // instead of a new one.
  if (Split(split, edge))
    return;
  if (VyrQelStNode* middle = NodeAt(partition, [&](VyrQelPointOnSupport* work) { return edge->ComputePosition(work, 0); }))
    split.Add(edge, middle);
}

// The middles of the face's sides must already be in the map, since the centre is placed from
// them. An existing entry for the face is kept, as for edges.
void AddCentre(VyrQelMapPtrToPtr& split, VyrQelStFace* face, VyrIQelStPartition* partition, VyrIQelStudio* studio)
{
  if (Split(split, face))
    return;
  std::vector<VyrQelPointOnSupport*> middles;
  short n = 0;
  VyrQelStObject** sides = face->GetFathers(n);
  for (int i = 0; sides && i < n; ++i)
    if (VyrQelStNode* middle = Split(split, sides[i]))
      middles.push_back(middle->GetPosition());
  // Every side must have contributed a middle. A triangle with one unsplit side collects 2 middles
  // for n = 3, so its own centre is used.
  const bool allSplit = static_cast<int>(middles.size()) == n;
  VyrQelStNode* centre = NodeAt(partition, [&](VyrQelPointOnSupport* work) {
    // When the middles cannot be placed together, the face's own centre stands in.
    if (allSplit && VyrQelStComputePosition(studio, n, middles.data(), work, nullptr, false, false))
      return true;
    return face->ComputePosition(work, 0) != 0;
  });
  if (centre)
    split.Add(face, centre);
}

// Looking up before creating keeps a single edge between two nodes when neighbouring corners or
// faces ask for the same one. With a null partition the edge must already exist, because creation
// goes through the partition.
VyrQelStEdge* EdgeOf(VyrIQelStPartition* partition, VyrQelStNode* a, VyrQelStNode* b)
{
  VyrQelStObject* pair[2] = {a, b};
  if (VyrQelStEdge* edge = VyrQelStEdge::Find(2, pair, partition))
    return edge;
  VyrQelStNode* nodes[2] = {a, b};
  VyrQelStEdge* edge = nullptr;
  partition->CreateEdge(2, nodes, edge);
  return edge;
}

// The quadrangles of one split face; inverted ones are counted when asked.
HRESULT SplitFace(VyrQelMapPtrToPtr& split, VyrQelStFace* face, VyrIQelStPartition* partition, int* inverted)
{
  VyrQelStNode* centre = Split(split, face);
  // A face without a centre, such as a kept one, is left whole. S_FALSE is a success code, so it
  // does not count as a failure of the split.
  if (!centre)
    return S_FALSE;
  short n = 0;
  VyrQelStObject** sides = face->GetFathers(n);
  for (int i = 0; sides && i < n; ++i)
    if (VyrQelStNode* middle = Split(split, sides[i]))
    {
      // The two halves go to the partition that owns the side, not to the face's. A face on the
      // other side of a shared boundary then finds the same halves. They must be made before the
      // corner loop, which asks for them with a null partition.
      VyrIQelStPartition* own = sides[i]->GetPartition();
      EdgeOf(own, static_cast<VyrQelStNode*>(sides[i]->GetFathers()[0]), middle);
      EdgeOf(own, middle, static_cast<VyrQelStNode*>(sides[i]->GetFathers()[1]));
    }
  VyrQelStListOfObjects nodes(8);
  VYR_TRY(face->GetComposition(nodes));
  const int count = nodes.GetNumberOf();
  for (int k = 0; k < count; ++k)
  {
    auto* node = static_cast<VyrQelStNode*>(nodes[k]);
    // The nodes are treated as a ring. With 4 nodes and k = 0, the previous index is (0 + 4 - 1) %
    // 4 = 3, and for k = 3 the next one is 0.
    auto* previous = static_cast<VyrQelStNode*>(nodes[(k + count - 1) % count]);
    auto* next = static_cast<VyrQelStNode*>(nodes[(k + 1) % count]);
    VyrQelStObject* before[2] = {previous, node};
    VyrQelStObject* after[2] = {node, next};
    VyrQelStNode* middleBefore = Split(split, VyrQelStEdge::Find(2, before, nullptr));
    VyrQelStNode* middleAfter = Split(split, VyrQelStEdge::Find(2, after, nullptr));
    // A corner needs a middle on both of its sides; otherwise it gets no quadrangle.
    if (!middleBefore || !middleAfter)
      continue;
    // The edges run in a closed loop: corner, middle after, centre, middle before, corner. The
    // spokes to the centre are shared by consecutive corners, so a triangle ends with 3 spokes and
    // not 6.
    VyrQelStEdge* edges[4] = {EdgeOf(nullptr, node, middleAfter), EdgeOf(partition, middleAfter, centre),
                              EdgeOf(partition, centre, middleBefore), EdgeOf(nullptr, middleBefore, node)};
    VyrQelStFace* quadrangle = nullptr;
    VYR_TRY(partition->CreateFace(4, edges, quadrangle));
    // A quadrangle of the studio's own dimension is part of its mesh, as every element the
    // partition makes for it: the export writes it.
    VyrIQelStudio* studio = partition->GetStudio();
    if (quadrangle && studio && quadrangle->GetDimension() >= studio->GetDimension())
      quadrangle->Exportable(1);
    if (!inverted || !quadrangle)
      continue;
    double value = 0.0;
    VyrQelStFollowUpComputeCriterion(quadrangle, VyrQelStFollowUpCentreNormal, value);
    // The fold criterion is a second chance to detect inversion, computed only when the normal at
    // the centre has not already shown it. The single value keeps whichever result was computed
    // last.
    if (!(value > kInvertedFollowUp))
      VyrQelStFollowUpComputeCriterion(quadrangle, VyrQelStFollowUpQuadFold, value);
    if (value > kInvertedFollowUp)
      ++*inverted;
  }
  return S_OK;
}

// Removing a split edge, the partition's own or one of its boundary, removes the faces it
// bounded. A split face left (none of its edges split) is removed by itself, so that no face
// stays under its own quadrangles.
void RemoveSplitEdges(VyrQelMapPtrToPtr& split, VyrIQelStPartition* partition, bool withBoundary)
{
  // Edges are gathered first and removed afterwards, because a removal would disturb the partition
  // list being walked.
  std::vector<VyrQelStObject*> edges;
  for (VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    if (Split(split, edge))
      edges.push_back(edge);
  VyrQelStStack* created = nullptr;
  VyrIQelStudio* studio = partition->GetStudio();
  if (withBoundary && studio && SUCCEEDED(studio->CreateStack(created)) && created)
  {
    const std::unique_ptr<VyrQelStStack> all(created);
    // The whole composition also holds edges owned by other partitions, which the walk over the
    // partition's own list cannot reach.
    if (SUCCEEDED(partition->GetAllComposition(VyrQelStTypeEdge, *all)))
      for (int i = 0; i < all->GetNumberOfObjects(); ++i)
      {
        VyrQelStObject* edge = (*all)[i];
        // Edges owned by this partition are already in the list; taking them again would remove
        // them twice.
        if (edge && edge->GetPartition() != partition && Split(split, edge))
          edges.push_back(edge);
      }
  }
  for (VyrQelStObject* edge : edges)
    VyrQelStObject::Remove(edge);
  // This list is built only after the edges are gone, so it holds no pointer to a face that
  // disappeared with its edges. The new quadrangles are not keys of the map and therefore stay.
  std::vector<VyrQelStObject*> faces;
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    if (Split(split, face))
      faces.push_back(face);
  for (VyrQelStObject* face : faces)
    VyrQelStObject::Remove(face);
}

// One kept face among the edge's sons is enough to leave the edge unsplit, since a new middle
// would break the side of that face.
bool HasKeptFace(const VyrQelStObject* edge, const VyrQelStListOfObjects* kept)
{
  if (!kept)
    return false;
  short n = 0;
  VyrQelStObject** faces = edge->GetSons(n);
  for (int i = 0; faces && i < n; ++i)
    if (kept->IsIn(faces[i]))
      return true;
  return false;
}

int SurfaceLayers()
{
  // The switch object is built once, on the first call. When it is off, the default of 2 layers
  // applies.
  static const VyrSwitch layers("VyrQelDbgNbLayersSplit");
  return layers.IsOn() ? layers.IntValue(kDefaultSurfaceLayers) : kDefaultSurfaceLayers;
}

// Shared by the partition and studio entries. A nonzero execute runs the split, and zero asks for
// the analysis; the two flags passed below are always opposites, and the printed report follows
// the same choice.
template <typename Target>
HRESULT SplitLayers(Target* target, int execute, int trace)
{
  const double start = VyrQelTimer(false);
  int domains = 0;
  int edges = 0;
  int computed = 0;
  int executed = 0;
  VYR_TRY(VyrQelStSplitFaces::SplitSurfaceLayers(target, domains, edges, computed, executed, execute != 0,
                                                 execute == 0, SurfaceLayers()));
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (!trace || !print)
    return S_OK;
  if (execute)
    print->TraPrint("*** Split Surface Layers process ****\n - Number of computed: %8d\n - Number of executed: %8d\n"
                    " - CPU:                %8.4f ms.\n",
                    computed, executed, VyrQelTimer(false) - start);
  else
    print->TraPrint("*** Split Surface Layers analysis ****\nNb domains = %d\nNb edges = %d\n", domains, edges);
  return S_OK;
}
}  // namespace

// Given nodes and split objects are paired by index and let the caller impose nodes, typically on
// edges owned by other partitions, for which no middle is created here. Objects around kept faces
// stay whole. A pairing error, an inverted quadrangle or a wrong final mesh state empties the
// partition before failing.
HRESULT VyrQelStFullSplit(VyrIQelStPartition* partition, VyrQelStListOfObjects* givenNodes,
                          VyrQelStListOfObjects* splitObjects, VyrQelStListOfObjects* keptFaces)
{
  if (!partition || partition->GetDimension() != 2)
    return E_INVALIDARG;
  const int nbGiven = givenNodes ? givenNodes->GetNumberOf() : 0;
  const int nbSplit = splitObjects ? splitObjects->GetNumberOf() : 0;
  if (nbGiven != nbSplit)
  {
    partition->Empty(0);
    return VYR_FAIL("the given nodes and split objects do not pair up");
  }
  VyrIQelStudio* studio = partition->GetStudio();
  // The extra one keeps the requested size above zero for a partition without faces or edges.
  VyrQelMapPtrToPtr split(partition->GetNumberOf(VyrQelStTypeFace) + partition->GetNumberOf(VyrQelStTypeEdge) + 1);
  // Registered before any node is created, so that AddMiddle and AddCentre find these entries and
  // leave them alone. A pair with a null on either side is ignored.
  for (int i = 0; i < nbGiven; ++i)
    if ((*splitObjects)[i] && (*givenNodes)[i])
      split.Add((*splitObjects)[i], (*givenNodes)[i]);
  if (studio)
    studio->ActivateSupport(partition);

  // All middles come before the first centre, because AddCentre reads them.
  for (VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    if (!HasKeptFace(edge, keptFaces))
      AddMiddle(split, edge, partition);
  // The faces are copied out because SplitFace adds quadrangles to this same partition; a walk
  // over the live list could run into them.
  std::vector<VyrQelStFace*> faces;
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    faces.push_back(static_cast<VyrQelStFace*>(face));
  for (VyrQelStFace* face : faces)
    if (!keptFaces || !keptFaces->IsIn(face))
      AddCentre(split, face, partition, studio);

  int inverted = 0;
  for (VyrQelStFace* face : faces)
    VYR_TRY(SplitFace(split, face, partition, &inverted));
  VyrTrace* print = VyrQelTraceServices::_Print;
  // Checked while the old edges still stand, after all faces are divided, so the message gives the
  // total for the domain.
  if (inverted > 0)
  {
    if (print)
      print->TraPrint("Full split failure for domain (%d):  %d inverted faces !!! \n", partition->GetTag(), inverted);
    partition->Empty(0);
    return VYR_FAIL("the split leaves inverted faces");
  }
  RemoveSplitEdges(split, partition, true);
  // The state is reset and then read back, and only a meshed result is accepted.
  partition->SetMeshState(VyrQelStMeshToCompute);
  const VyrQelStMeshState state = partition->GetMeshState();
  if (state != VyrQelStMeshMeshed)
  {
    if (print)
      print->TraPrint("Full split failure for domain (%d):  invalid mesh (%d) !!! \n", partition->GetTag(),
                      static_cast<int>(state));
    partition->Empty(0);
    return VYR_FAIL("the split domain is not meshed");
  }
  return S_OK;
}

// Works in three passes over the partitions: nodes, quadrangles, removal. A side may belong to
// another partition, so its middle must exist before the face is divided. The old edges must last
// until every face is done, because SplitFace reads their end nodes and finds them by node pairs.
HRESULT VyrQelStFullSplit(VyrIQelStudio* studio, int smooth)
{
  if (!studio)
    return E_INVALIDARG;
  VyrQelMapPtrToPtr split(static_cast<int>(studio->GetNumberOf(VyrQelStTypeFace) +
                                           studio->GetNumberOf(VyrQelStTypeEdge) + 1));
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    for (VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
      AddMiddle(split, edge, partition);
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      studio->ActivateSupport(partition);
      AddCentre(split, static_cast<VyrQelStFace*>(face), partition, studio);
    }
  }
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    // Only surface partitions receive quadrangles; the edges of other partitions are halved
    // through the faces that use them.
    if (partition->GetDimension() != 2)
      continue;
    std::vector<VyrQelStFace*> faces;
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
      faces.push_back(static_cast<VyrQelStFace*>(face));
    // No counter is passed, so inverted quadrangles are neither measured nor a reason to fail
    // here, unlike in the split of a single partition.
    for (VyrQelStFace* face : faces)
      VYR_TRY(SplitFace(split, face, partition, nullptr));
  }
  // The boundary is not requested, since each partition removes its own split edges and the loop
  // covers them all.
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    RemoveSplitEdges(split, partition, false);
  if (smooth)
  {
    // Smoothing is bracketed by these two state calls. The gradient pass runs first and the smart
    // Laplacian pass second, and neither result affects the returned code.
    studio->UnOptimized();
    VyrQelStSmooth::Smooth(studio, 1, VyrQelStQualityEvaluator::Gradient, 1, nullptr, 0.0, false, false);
    VyrQelStSmooth::Smooth(studio, 1, VyrQelStQualityEvaluator::SmartLaplacian, 1, nullptr, 0.0, false, false);
    studio->Optimized();
  }
  return S_OK;
}

HRESULT VyrQelStSplitSurfaceLayers(VyrQelStEdge* edge)
{
  if (!edge)
    return E_INVALIDARG;
  VYR_TRY(VyrQelStSplitFaces::SplitSurfaceLayers(edge));
  return S_OK;
}

HRESULT VyrQelStSplitSurfaceLayers(VyrIQelStPartition* partition, int execute, int trace)
{
  // Curve and surface partitions are accepted; a vertex or volume partition is refused before
  // anything is computed.
  if (!partition || (partition->GetDimension() != 1 && partition->GetDimension() != 2))
    return E_INVALIDARG;
  return SplitLayers(partition, execute, trace);
}

HRESULT VyrQelStSplitSurfaceLayers(VyrIQelStudio* studio, int execute, int trace)
{
  if (!studio)
    return E_INVALIDARG;
  return SplitLayers(studio, execute, trace);
}
