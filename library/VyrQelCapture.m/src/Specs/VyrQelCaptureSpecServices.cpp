/*
 * Supports the capture specs with lookups on the host mesh and with sizing along a chain of studio
 * nodes. The mesh is reached through the studio's implementation, so a studio that is not a studio
 * of mesh yields null, and CountOnHostMesh turns that null into an error before a spec reads its
 * values. Elements and nodes handed out are borrowed pointers. Sizing is separate: it moves the
 * edge's shared work point from node to node and writes to the size map.
 */
#include "VyrQelCaptureSpecServices.h"

#include "VyrIQelMesh.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelEdge.h"
#include "VyrQelElement.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTessSupport.h"
#include "VyrUnicodeString.h"

#include <memory>
#include <vector>

VyrIQelMesh* VyrQelCaptureSpecServices::HostMeshOf(VyrIQelStudio* studio)
{
  auto* ofMesh = studio ? dynamic_cast<VyrQelStudioOfMesh*>(studio->GetImpl()) : nullptr;
  return ofMesh ? ofMesh->GetMesh() : nullptr;
}

// Emplace keeps the first element met when two domains repeat a tag, in domain order. A null mesh
// gives an empty map.
std::unordered_map<int, VyrQelElement*> VyrQelCaptureSpecServices::ElementsByTag(VyrIQelMesh* mesh)
{
  std::unordered_map<int, VyrQelElement*> elements;
  for (VyrQelMeshDomain* domain = mesh ? mesh->GetFirstDomain() : nullptr; domain; domain = domain->GetNext())
    for (VyrQelElement* element : domain->GetElements())
      if (element)
        elements.emplace(element->GetTag(), element);
  return elements;
}

// Takes the first and last entries of the node list, so nodes between them are ignored. Both
// outputs are null whenever false is returned.
bool VyrQelCaptureSpecServices::EdgeEnds(const VyrQelEdge& edge, VyrQelNode*& first, VyrQelNode*& last)
{
  std::vector<VyrQelNode*> nodes;
  first = last = nullptr;
  if (FAILED(VyrQelMeshModelServices::GetNodes(edge, nodes)) || nodes.size() < 2)
    return false;
  first = nodes.front();
  last = nodes.back();
  return true;
}

HRESULT VyrQelCaptureSpecServices::CountOnHostMesh(VyrIQelStSpec* spec, const VyrUnicodeString& name,
                                                   VyrIQelMesh*& mesh, int& count)
{
  mesh = nullptr;
  count = 0;
  if (!spec)
    return E_INVALIDARG;
  mesh = HostMeshOf(spec->GetStudio());
  if (!mesh)
    return E_UNEXPECTED;
  // An unreadable or negative count becomes zero and the call still succeeds: the caller gets the
  // mesh and nothing to loop over.
  if (FAILED(spec->GetNumberOfValues(name, count)) || count < 0)
    count = 0;
  return S_OK;
}

HRESULT VyrQelCaptureSpecServices::SizeInnerNodes(VyrIQelStudio* studio, VyrIQelStPartition* edge,
                                                  VyrIQelStPartition* endsOn,
                                                  const VyrQelStListOfObjects& nodes, VyrIQelSizeMap* sizeMap,
                                                  double minSize)
{
  studio->ActivateSupport(edge);
  VyrQelPointOnSupport* point = edge->GetWorkPoint();
  if (!point)
    return E_UNEXPECTED;
  const int k = nodes.GetNumberOf();
  // The two chain ends get no size: five nodes size indices 1, 2 and 3, and fewer than three nodes
  // size none.
  for (int i = 1; i <= k - 2; ++i)
  {
    auto* previous = static_cast<VyrQelStNode*>(nodes[i - 1]);
    auto* next = static_cast<VyrQelStNode*>(nodes[i + 1]);
    auto* node = static_cast<VyrQelStNode*>(nodes[i]);
    if (!previous || !next || !node || !previous->GetPosition() || !next->GetPosition() ||
        !node->GetPosition())
      return VYR_FAIL("a node of the chain or one of its neighbours has no position");
    point->SetCoordinates(node->GetCoordinates());
    VYR_TRY(point->LocateOnSupport(nullptr, 0));
    std::unique_ptr<VyrQelPointOnSupport> before(previous->GetPosition()->Clone());
    std::unique_ptr<VyrQelPointOnSupport> after(next->GetPosition()->Clone());
    VyrQelPointOnSupport* ends = endsOn->GetWorkPoint();
    // A neighbour lying on a vertex is first placed against the work point of endsOn, with -1
    // before the node and 1 after it, ahead of the distance computation.
    if (before && before->Is0DPointOnSupport())
      before->SetBoundaryPosition(ends, -1);
    if (after && after->Is0DPointOnSupport())
      after->SetBoundaryPosition(ends, 1);
    double distance = 0.0;
    if (before && after && SUCCEEDED(before->ComputeDistance(after.get(), distance, nullptr)))
    {
      // The size map is read on the tessellated support: the size goes on its point there.
      VyrQelTessSupport* support = studio->GetGeomSupport();
      VyrQel2DPointOnSupport onSupport(support, point->GetCoordinates());
      if (support)
        onSupport.LocateOnSupport(nullptr, 1);
      // Half the distance between the neighbours is the mean step around the node: neighbours 6
      // apart give a size of 3.
      sizeMap->SetSizeOnPoint(&onSupport, distance * 0.5, minSize);
    }
  }
  return S_OK;
}
