// Helpers shared by the sources of the node condensation by hand: the studio of mesh and its nodes,
// a node on a free boundary, the frozen context of the elements around a kept node, and the temporary
// studio of the elements to edit.
#pragma once

#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrSwitch.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <string_view>
#include <vector>

namespace VyrQelStMeshEditingCondenseLocal
{
constexpr int kVolumeElement = 3;
constexpr int kFaceKind = 2;
constexpr int kNodeKind = 0;
constexpr int kInterNodeKind = 4;
constexpr int kVolumeStudio = 3;

inline const VyrSwitch& NoHybridMesh()
{
  static const VyrSwitch noHybrid("VyrQelNoHybridMesh");
  return noHybrid;
}

inline VyrQelStudioOfMesh* OfMesh(VyrIQelStudio* studio)
{
  return studio ? dynamic_cast<VyrQelStudioOfMesh*>(studio->GetImpl()) : nullptr;
}

inline VyrQelStNode* StNode(VyrIQelStudio* studio, VyrQelNode* node)
{
  return node ? studio->FindStNode(static_cast<void*>(node)) : nullptr;
}

// A node on a free boundary: one of its edges has exactly one face.
inline bool OnFreeBoundary(const VyrQelStObject* node)
{
  short n = 0;
  VyrQelStObject** edges = node->GetSons(n);
  for (short i = 0; i < n; ++i)
    if (edges[i]->GetNbOfSons() == 1)
      return true;
  return false;
}

// Context objects are frozen, not exportable and not external.
inline void MakeContext(VyrQelStObject* object, int order)
{
  VyrQelStListOfObjects nodes;
  VyrQelStListOfObjects edges;
  object->GetNodesAndEdges(nodes, edges);
  const auto freeze = [](VyrQelStObject* part) {
    part->Freeze(0);
    part->Exportable(0);
  };
  freeze(object);
  for (VyrQelStObject* node : nodes)
    freeze(node);
  for (VyrQelStObject* edge : edges)
  {
    freeze(edge);
    if (order >= 2)
      if (VyrQelStObject* inner = edge->GetInter())
        freeze(inner);
  }
}

// The context of an earlier call leaves a studio of surfaces again. Only frozen objects without the
// external and exportable marks go: those are what a condensation brought in.
inline void RemoveContext(VyrIQelStudio* studio)
{
  if (studio->GetDimension() >= kVolumeStudio)
    return;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (int kind : {kFaceKind, kNodeKind, kInterNodeKind})
    {
      std::vector<VyrQelStObject*> context;
      for (VyrQelStObject* object = partition->GetFirst(kind); object; object = object->GetNext())
        if (object->IsFrozen() && !object->IsExternal() && !object->IsExported())
          context.push_back(object);
      for (VyrQelStObject* object : context)
        VyrQelStObject::Remove(object);
    }
}

// Whether the element fits the studio's element order; a volume element is judged by its face 0.
enum class Fit { Yes, Quadratic, Linear, Volume, Broken, NoFace };

inline Fit FitOf(const VyrQelElement* element, int order)
{
  const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
  if (!connectivity || !connectivity->GetDescription())
    return Fit::Broken;
  if (connectivity->GetDimension() == kVolumeElement)
  {
    if (NoHybridMesh().IsOn())
      return Fit::Volume;
    connectivity = connectivity->GetFaceConnectivity(0);
    if (!connectivity)
      return Fit::NoFace;
  }
  const std::string_view name = connectivity->GetName();
  if (order < 2 && (name == "TR6" || name == "QD8"))
    return Fit::Quadratic;
  if (order >= 2 && (name == "TR3" || name == "QD4"))
    return Fit::Linear;
  return Fit::Yes;
}

// The element brought into the partition as context.
inline void ImportContext(VyrQelStudioOfMesh* ofMesh, VyrIQelStPartition* partition, VyrQelElement* element,
                          int order)
{
  if (element->GetConnectivity()->GetDimension() == kVolumeElement)
  {
    VyrQelStListOfObjects faces;
    ofMesh->CreateElementFaces(partition, element, faces);
    for (VyrQelStObject* face : faces)
      MakeContext(face, order);
    return;
  }
  VyrQelStObject* object = nullptr;
  if (SUCCEEDED(ofMesh->CreateElement(partition, element, object, 0, 1, -1)) && object)
    MakeContext(object, order);
}

// The temporary studio of mesh set up like the mesher's studio, holding the given elements.
inline HRESULT TemporaryStudio(VyrIQelStudio* studio, const VyrQelStListOfObjects& elements,
                               VyrQelStudioOfMesh*& made)
{
  made = new (std::nothrow) VyrQelStudioOfMesh();
  if (!made)
    return E_OUTOFMEMORY;
  made->Initialize(studio->GetBase(), nullptr);
  made->SetElementOrder(studio->GetElementOrder());
  made->SetMeshSize(studio->GetMeshSize());
  made->SetMinMeshSize(studio->GetMinMeshSize(1));
  made->SetMaxMeshSize(studio->GetMaxMeshSize(1));
  made->SetCriteriaSet(studio->GetCriteriaSet());
  made->SetCriteriaSetForUser(studio->GetCriteriaSetForUser());
  made->SetGeomSupport(studio->GetGeomSupport());
  made->SetDimension(kVolumeStudio);
  auto* partition = new (std::nothrow) VyrQelExtIStPartition2D();
  if (!partition)
    return E_OUTOFMEMORY;
  partition->Initialize(made, 0, nullptr, nullptr);
  partition->Release();  // the studio keeps it
  for (VyrQelStObject* element : elements)
    if (auto* host = static_cast<VyrQelElement*>(element->GetExported()))
    {
      VyrQelStObject* created = nullptr;
      made->CreateElement(partition, host, created, 0, 1, -1);
    }
  return S_OK;
}

inline void RemoveTemporary(VyrQelStudioOfMesh* temporary)
{
  temporary->SetGeomSupport(nullptr);
  temporary->Remove();
  temporary->Release();
}

// The node made in the mesher's studio for a kept host node takes the place of a removed node.
inline void ReplaceInMesherStudio(VyrIQelStudio* studio, VyrQelStNode* old, VyrQelNode* kept, int locate,
                                  int link, unsigned char unique)
{
  VyrQelStListOfObjects created;
  VyrQelNode* hosts[1] = {kept};
  if (SUCCEEDED(studio->CreateNodes(old->GetPartition(), 1, hosts, created, nullptr, locate, link, nullptr, unique)) &&
      created.GetNumberOf() > 0)
    created[0]->Replace(old, 0);
}
}  // namespace VyrQelStMeshEditingCondenseLocal
