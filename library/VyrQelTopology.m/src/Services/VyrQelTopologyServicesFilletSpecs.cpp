// The topology services on the fillet specifications of the mesh part: the domains they lie on,
// and whether an edge bounds one of them.

#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelTopology.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTopologyServices.h"

namespace
{
constexpr const char* kFilletSpecType = "VyrQelStudioFilletSpec";
constexpr const char* kMeshComponent = "Mesh";
constexpr int kConstraintBit = static_cast<int>(VyrQelTopStatus::Constraint);

// The fillet specifications of the mesh part, in order; false when they cannot be read.
bool ReadFilletSpecs(VyrIQelMeshPart* part, VyrListValVyrBaseUnknown_var& specs)
{
  const VyrIQelLocalSpecificationAccess_var access(part->GetComponent(kMeshComponent));
  return access && SUCCEEDED(access->GetSpecifications(kFilletSpecType, specs));
}

// The domains that a specification designates, appended to domains.
void AppendLinkedDomains(VyrBaseUnknown* spec, VyrQelListOfTopologicalObject& domains)
{
  const VyrIQelLocalSpecification_var local(spec);
  const VyrIQelGeometryLink_var link(spec);
  if (!local || !link)
    return;
  int count = 0;
  VyrQelTopologicalObject** objects = nullptr;
  if (FAILED(link->GetTopologicalObjects(local, count, objects)))
  {
    delete[] objects;
    return;
  }
  for (int i = 0; i < count && objects; ++i)
  {
    VyrQelTopologicalObject* object = objects[i];
    if (object && object->GetDimension() == VyrQelTopologicalDimension::Domain)
      domains.Append(object);  // a unique list keeps each domain once
  }
  delete[] objects;
}
}  // namespace

void VyrQelTopologyServices::GetDomainsInFilletSpecs(VyrIQelTopology* topology, VyrQelListOfTopologicalObject& domains)
{
  domains.RemoveAll();
  const VyrQelTopManager* manager = topology ? topology->GetTopologyManager() : nullptr;
  VyrIQelMeshPart* part = manager ? manager->GetMeshPart() : nullptr;
  if (!part)
    return;
  VyrListValVyrBaseUnknown_var specs;
  if (!ReadFilletSpecs(part, specs))
    return;
  for (int i = 1; i <= specs.Size(); ++i)
    AppendLinkedDomains(specs[i].operator->(), domains);
  domains.RemoveDuplicate();
}

bool VyrQelTopologyServices::IsBoundaryOfFilletSpec(VyrQelTopEdge* edge)
{
  if (!edge || !edge->HasStatus(kConstraintBit))
    return false;
  const VyrQelTopManager* manager = edge->GetTopManager();
  VyrIQelMeshPart* part = manager ? manager->GetMeshPart() : nullptr;
  if (!part)
    return false;

  // The active domains on either side of the edge.
  VyrQelListOfTopologicalObject sides(1);
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  while (const VyrQelTopEdgeUse* use = uses.Next())
  {
    const VyrQelTopDomainContour* contour = use->GetContour();
    VyrQelTopologicalObject* domain = contour ? contour->GetChildrenAt(0) : nullptr;
    if (domain && domain->IsActive())
      sides.Append(domain);
  }

  VyrListValVyrBaseUnknown_var specs;
  if (!ReadFilletSpecs(part, specs) || specs.Size() == 0)
    return false;
  for (int i = 1; i <= specs.Size(); ++i)
  {
    VyrQelListOfTopologicalObject linked(1);
    AppendLinkedDomains(specs[i].operator->(), linked);
    if (linked.Size() == 0)
      continue;
    int inside = 0;
    for (const VyrQelTopologicalObject* domain : sides)
      inside += linked.Contains(domain) ? 1 : 0;
    if (inside == sides.Size())
      return false;  // the whole edge lies within one specification
    if (inside > 0)
      return true;
  }
  return false;
}
