/*
 * Ties two meshed volumes across the domain between them, where the two sides need not share all
 * their nodes. The interface faces are sorted by the volume that owns the element behind them, and
 * one side is chosen as slave by its node count. Slave faces clear of shared nodes go into a face
 * tie; slave nodes that are neither shared nor on those faces go into a node tie. The steps hand
 * their results on through member lists, so they must run in order: collect, choose the slave,
 * select its faces, then build the mesh entities.
 */
#include "VyrQelPHMTieConstraints.h"

#include <memory>
#include <new>
#include <vector>

#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelTie_var.h"
#include "VyrQelFEEntities.h"
#include "VyrQelFace.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelStFace.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStRegion.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTieServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopRegion.h"

namespace {

// The nodes of the faces of every set of the list, each once.
HRESULT NodesOfFaceSets(const VyrQelListOfFEEntities& sets, std::vector<VyrQelNode*>& nodes)
{
  nodes.clear();
  for (const VyrQelFEEntities* set : sets)
  {
    const int n = set->GetNumberOfEntities();
    // The span takes an unsigned length, so a negative count must not reach it.
    if (n <= 0)
      continue;
    std::vector<VyrQelNode*> some;
    VYR_TRY(VyrQelMeshModelServices::GetNodesOfFaces(std::span<const VyrQelFace>(set->GetFaces(), n), some));
    // Sets are joined without comparing their nodes. The lists passed in here come from
    // BuildFaceEntities, which appends at most one set per call.
    nodes.insert(nodes.end(), some.begin(), some.end());
  }
  return S_OK;
}

int FaceCount(const VyrQelListOfFEEntities& sets)
{
  return sets.GetNbOfEntities();
}

}  // namespace

VyrQelPHMTieConstraints::VyrQelPHMTieConstraints(VyrIQelMeshPart* part) : _Part(part) {}

VyrQelPHMTieConstraints::~VyrQelPHMTieConstraints() = default;

// Returns S_FALSE with _Created at 0 when a volume has no region elements, or when a side's faces
// have no counterpart in the mesh. Both volumes need a partition, and the domain exactly two
// regions.
HRESULT VyrQelPHMTieConstraints::BuildInterfaceTie(VyrQelTopDomain* domain)
{
  _Domain = domain;
  _Created = 0;
  if (!domain)
    return E_INVALIDARG;
  VyrQelTopRegion* regions[2] = {nullptr, nullptr};
  if (domain->GetRegions(regions) != 2 || !regions[0] || !regions[1])
    return E_UNEXPECTED;
  VyrIQelStPartition* volumeA = regions[0]->GetStudioPartition();
  VyrIQelStPartition* volumeB = regions[1]->GetStudioPartition();
  if (!volumeA || !volumeB)
    return E_UNEXPECTED;
  if (volumeA->GetNumberOf(VyrQelStTypeRegion) <= 0 || volumeB->GetNumberOf(VyrQelStTypeRegion) <= 0)
    return S_FALSE;

  // B is the slave unless ClassifyInterface clears the flag, and the collecting steps only append,
  // so the flag and all six lists must be reset before each run.
  _SlaveIsB = 1;
  _FacesA.Reset();
  _ElementsA.Reset();
  _FacesB.Reset();
  _ElementsB.Reset();
  _SlaveFaces.Reset();
  _SlaveElements.Reset();
  VYR_TRY(ClassifyInterface());

  _Created = 1;
  VyrQelListOfFEEntities setA;
  VyrQelListOfFEEntities setB;
  VYR_TRY(BuildFaceEntities(_FacesA, _ElementsA, setA));
  VYR_TRY(BuildFaceEntities(_FacesB, _ElementsB, setB));
  // An empty list differs from an empty set: BuildFaceEntities appends nothing when it is given no
  // faces, which is an error here, but appends a set of count 0 when no face was found in the
  // mesh, which the next test treats as nothing to tie.
  if (setA.Size() == 0 || setB.Size() == 0)
    return VYR_FAIL("a side of the interface tie has no face entities");
  if (FaceCount(setA) == 0 || FaceCount(setB) == 0)
  {
    _Created = 0;
    return S_FALSE;
  }

  std::vector<VyrQelNode*> nodesA;
  std::vector<VyrQelNode*> nodesB;
  // The vectors may throw while they grow; the exception is turned into a result code here.
  try
  {
    VYR_TRY(NodesOfFaceSets(setA, nodesA));
    VYR_TRY(NodesOfFaceSets(setB, nodesB));
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  VyrQelHashPTab inB(static_cast<int>(nodesB.size()) + 1, 64);
  for (VyrQelNode* node : nodesB)
    if (inB.Insert(node) < 0)
      return E_OUTOFMEMORY;
  // Holds first the nodes present on both sides, then also those of the tied slave faces, so that
  // a single lookup below excludes both kinds from the node tie.
  VyrQelHashPTab common(32, 64);
  for (VyrQelNode* node : nodesA)
    if (inB.IsIn(node) && common.Insert(node) < 0)
      return E_OUTOFMEMORY;

  VyrQelListOfFEEntities slaveFaces;
  VYR_TRY(BuildFaceEntities(_SlaveFaces, _SlaveElements, slaveFaces));
  std::vector<VyrQelNode*> slaveFaceNodes;
  try
  {
    VYR_TRY(NodesOfFaceSets(slaveFaces, slaveFaceNodes));
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  for (VyrQelNode* node : slaveFaceNodes)
    if (common.Insert(node) < 0)
      return E_OUTOFMEMORY;

  // The slave side's nodes that neither side shares nor a tied slave face carries.
  std::vector<VyrQelNode*> freeNodes;
  VyrQelHashPTab seen(32, 64);
  // Example: a slave side of one row of 4 linear quadrangles has 10 nodes. If the 5 along one long
  // edge are shared, all 4 faces touch a shared node, no slave face is kept, and the other 5 nodes
  // end up here.
  for (VyrQelNode* node : _SlaveIsB ? nodesB : nodesA)
    if (!common.IsIn(node) && !seen.IsIn(node))
    {
      if (seen.Insert(node) < 0)
        return E_OUTOFMEMORY;
      freeNodes.push_back(node);
    }
  VyrQelListOfFEEntities slaveNodes;
  VYR_TRY(BuildNodeEntities(std::span<VyrQelNode* const>(freeNodes.data(), freeNodes.size()), slaveNodes));

  const VyrQelListOfFEEntities& master = _SlaveIsB ? setA : setB;
  // The face tie and the node tie are independent: one, both or neither may be created, against
  // the same master faces.
  if (FaceCount(slaveFaces) > 0)
  {
    VyrIQelTie_var tie;
    VYR_TRY(VyrQelTieServices::CreateTie(_Part, master, slaveFaces, tie));
  }
  if (slaveNodes.GetNbOfEntities() > 0)
  {
    VyrIQelTie_var tie;
    VYR_TRY(VyrQelTieServices::CreateTie(_Part, master, slaveNodes, tie));
  }
  return S_OK;
}

// Files each interface face under the volume whose partition owns its son element. Face and
// element are added together, so index i in one list matches index i in the other. A face with a
// son in each volume enters both sides.
HRESULT VyrQelPHMTieConstraints::CollectSideFaces()
{
  VyrIQelStPartition* partition = _Domain ? _Domain->GetStudioPartition() : nullptr;
  VyrQelTopRegion* regions[2] = {nullptr, nullptr};
  if (!partition || _Domain->GetRegions(regions) != 2 || !regions[0] || !regions[1])
    return E_UNEXPECTED;
  const VyrIQelStPartition* volumeA = regions[0]->GetStudioPartition();
  const VyrIQelStPartition* volumeB = regions[1]->GetStudioPartition();
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    short n = 0;
    VyrQelStObject** sons = face->GetSons(n);
    for (int i = 0; i < n; ++i)
    {
      // A missing son array or son gives no owner and ends in the failure below.
      VyrQelStObject* element = sons ? sons[i] : nullptr;
      const VyrIQelStPartition* owner = element ? element->GetPartition() : nullptr;
      if (owner && owner == volumeA)
      {
        VYR_TRY(_FacesA.Add(face));
        VYR_TRY(_ElementsA.Add(element));
      }
      else if (owner && owner == volumeB)
      {
        VYR_TRY(_FacesB.Add(face));
        VYR_TRY(_ElementsB.Add(element));
      }
      else
        return VYR_FAIL("a side face belongs to neither volume of the tie");
    }
  }
  return S_OK;
}

HRESULT VyrQelPHMTieConstraints::CollectFaceNodes(VyrQelStListOfObjects& faces, VyrQelHashPTab& nodes)
{
  VyrQelStListOfObjects composition;
  for (int i = 0; i < faces.GetNumberOf(); ++i)
  {
    // The list is reused for each face, so it is emptied first; a null face or one without a
    // composition adds no nodes.
    composition.Reset();
    if (!faces[i] || FAILED(faces[i]->GetComposition(composition)))
      continue;
    for (int k = 0; k < composition.GetNumberOf(); ++k)
      if (nodes.Insert(composition[k]) < 0)
        return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT VyrQelPHMTieConstraints::ClassifyInterface()
{
  VYR_TRY(CollectSideFaces());
  if (_FacesA.GetNumberOf() == 0 || _FacesB.GetNumberOf() == 0)
    return S_FALSE;
  VyrQelHashPTab nodesA(64, 64);
  VyrQelHashPTab nodesB(64, 64);
  VYR_TRY(CollectFaceNodes(_FacesA, nodesA));
  VYR_TRY(CollectFaceNodes(_FacesB, nodesB));
  // The side with more nodes becomes the slave; on equal counts, the side with more faces, and B
  // if those are equal too. With 25 nodes on A and 81 on B, B stays slave; with 25 on each and 32
  // faces against 16, A takes over.
  if (nodesB.Size() < nodesA.Size() ||
      (nodesB.Size() == nodesA.Size() && _FacesA.GetNumberOf() > _FacesB.GetNumberOf()))
    _SlaveIsB = 0;
  return SelectSlavePairs();
}

// Keeps the slave faces that touch no node common to both sides. On a 4 by 4 patch of quadrangles
// with one edge shared, the 4 faces along that edge are left out and 12 are kept.
HRESULT VyrQelPHMTieConstraints::SelectSlavePairs()
{
  // The faces that touch a node of both sides are left to the node ties.
  VyrQelHashPTab nodesA(64, 64);
  VyrQelHashPTab nodesB(64, 64);
  VYR_TRY(CollectFaceNodes(_FacesA, nodesA));
  VYR_TRY(CollectFaceNodes(_FacesB, nodesB));
  VyrQelHashPTab linked(64, 64);
  VyrQelStListOfObjects faces;
  for (int i = 0; i < nodesA.Size(); ++i)
  {
    auto* node = static_cast<VyrQelStObject*>(nodesA.Get(i));
    if (!node || !nodesB.IsIn(node) || node->GetType() != VyrQelStTypeNode)
      continue;
    faces.Reset();
    static_cast<VyrQelStNode*>(node)->GetLinkedFaces(faces, nullptr);
    // Faces outside the slave side may enter this table too; they have no effect, since it is only
    // queried for slave faces below.
    for (int k = 0; k < faces.GetNumberOf(); ++k)
      if (linked.Insert(faces[k]) < 0)
        return E_OUTOFMEMORY;
  }
  VyrQelStListOfObjects& sideFaces = _SlaveIsB ? _FacesB : _FacesA;
  VyrQelStListOfObjects& sideElements = _SlaveIsB ? _ElementsB : _ElementsA;
  for (int i = 0; i < sideFaces.GetNumberOf(); ++i)
  {
    if (linked.IsIn(sideFaces[i]))
      continue;
    VYR_TRY(_SlaveFaces.Add(sideFaces[i]));
    VYR_TRY(_SlaveElements.Add(sideElements[i]));
  }
  return S_OK;
}

HRESULT VyrQelPHMTieConstraints::BuildFaceEntities(VyrQelStListOfObjects& faces, VyrQelStListOfObjects& elements,
                                                   VyrQelListOfFEEntities& entities)
{
  // Elements are read by the index of their face, so unequal lists would pair a face with the
  // wrong element or run past the end.
  if (faces.GetNumberOf() != elements.GetNumberOf())
    return VYR_FAIL("the faces and their elements do not pair up");
  if (faces.GetNumberOf() == 0)
    return S_OK;
  VyrIQelMesh* mesh = _Part ? _Part->GetMesh() : nullptr;
  VyrQelPath* path = nullptr;
  if (!mesh || FAILED(VyrQelPathFactory::BuildFromObject(mesh, path)) || !path)
    return E_UNEXPECTED;
  // From here on the path is released at every return, including the error exits.
  const std::unique_ptr<VyrQelPath, void (*)(VyrQelPath*)> releasePath(path, [](VyrQelPath* p) { p->Release(); });
  auto* set = new (std::nothrow) VyrQelFEEntities(path, VyrQelFEEntityType::Faces);
  if (!set)
    return E_OUTOFMEMORY;
  for (int i = 0; i < faces.GetNumberOf(); ++i)
  {
    VyrQelFace found;
    const HRESULT hr = VyrQelStudioOfMeshServices::FindFace(static_cast<VyrQelStFace*>(faces[i]),
                                                            static_cast<VyrQelStRegion*>(elements[i]), found);
    if (FAILED(hr))
    {
      set->Release();
      return hr;
    }
    // A successful search may still find no mesh face; such a face is skipped, so the set can hold
    // fewer faces than the list, or none.
    if (!found.GetElement())
      continue;
    if (HRESULT added = set->AddFaces(1, &found); FAILED(added))
    {
      set->Release();
      return added;
    }
  }
  // The set is appended only once it is complete, then this function gives up its own reference;
  // the error exits above release it without appending.
  entities.Append(set);
  set->Release();
  return S_OK;
}

HRESULT VyrQelPHMTieConstraints::BuildNodeEntities(std::span<VyrQelNode* const> nodes,
                                                   VyrQelListOfFEEntities& entities)
{
  // With no free nodes the list stays empty, and the caller then creates no node tie.
  if (nodes.empty())
    return S_OK;
  VyrIQelMesh* mesh = _Part ? _Part->GetMesh() : nullptr;
  VyrQelPath* path = nullptr;
  if (!mesh || FAILED(VyrQelPathFactory::BuildFromObject(mesh, path)) || !path)
    return E_UNEXPECTED;
  const std::unique_ptr<VyrQelPath, void (*)(VyrQelPath*)> releasePath(path, [](VyrQelPath* p) { p->Release(); });
  auto* set = new (std::nothrow) VyrQelFEEntities(path, VyrQelFEEntityType::Nodes);
  if (!set)
    return E_OUTOFMEMORY;
  const HRESULT hr = set->AddNodes(static_cast<int>(nodes.size()), nodes.data());
  if (SUCCEEDED(hr))
    entities.Append(set);
  set->Release();
  // Any success code is reduced to S_OK.
  return FAILED(hr) ? hr : S_OK;
}
