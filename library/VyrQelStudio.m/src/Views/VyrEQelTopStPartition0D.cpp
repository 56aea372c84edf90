// The studio partition of a topological vertex.

#include "VyrEQelTopStPartition0D.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStudio.h"
#include "VyrQelStNode.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelTop0DPointOnSupport.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

VYR_DEFINE_EXTENSION(VyrEQelTopStPartition0D, VyrQelExtIStPartition0D, "VyrQelTopVertex");
VYR_REGISTER_BOA(VyrIQelStPartition, VyrEQelTopStPartition0D);

namespace
{
constexpr int kNotProjected = 0x2000;

VyrQelTopVertex* FindVertex(VyrQelTopManager* manager, unsigned tag)
{
  VyrQelTopologicalObject* object = manager ? manager->GetObjectFromStreamNumber(tag) : nullptr;
  return object && object->GetDimension() == VyrQelTopologicalDimension::Vertex ? static_cast<VyrQelTopVertex*>(object)
                                                                               : nullptr;
}
}  // namespace

VyrEQelTopStPartition0D::VyrEQelTopStPartition0D() = default;

VyrEQelTopStPartition0D::~VyrEQelTopStPartition0D() { SetTopManager(nullptr); }

void VyrEQelTopStPartition0D::SetTopManager(VyrQelTopManager* manager)
{
  if (manager)
    manager->AddRef();
  if (_TopManager)
    _TopManager->Release();
  _TopManager = manager;
}

VyrQelPointOnSupport* VyrEQelTopStPartition0D::CreatePoint() const
{
  if (!_TopManager)
    return nullptr;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return nullptr;
  VyrQelTopVertex* vertex = FindVertex(_TopManager, GetTag());
  if (!vertex)
    return nullptr;
  return new VyrQelTop0DPointOnSupport(vertex, studio->GetGeomSupport());
}

HRESULT VyrEQelTopStPartition0D::GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  if (!_TopManager)
    return E_UNEXPECTED;
  VyrQelTopVertex* vertex = FindVertex(_TopManager, GetTag());
  if (!vertex)
    return VYR_FAIL("the partition's tag names no vertex of the topology");
  return vertex->GetGeometries(paths, cells);
}

int VyrEQelTopStPartition0D::IsNotOnSupport() const
{
  VyrQelTopVertex* vertex = FindVertex(_TopManager, GetTag());
  return vertex ? (vertex->GetStatus() & kNotProjected ? 1 : 0) : 0;
}

void VyrEQelTopStPartition0D::DumpMesh() const
{
  const_cast<VyrEQelTopStPartition0D*>(this)->Dump(0);
  const VyrTrace* print = VyrQelTraceServices::_Print;
  if (!print)
    return;
  VyrQelStObject* first = GetFirst(VyrQelStTypeNode);
  VyrQelStObject* last = first;
  for (VyrQelStObject* node = first; node; node = node->GetNext())
    last = node;
  const int active = GetNumberOf(VyrQelStTypeNode);
  if (first)
  {
    print->TraPrint("  %s Meshed\n", IsA());
    print->TraPrint(" %s : NumberOfActive : %d  First: %x  Last: %x \n", first->IsA(), active,
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(first)),
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(last)));
  }
  else
  {
    print->TraPrint("  %s Empty \n", IsA());
    print->TraPrint(" StNode : NumberOfActive : %d  First: %x  Last: %x \n", active, 0u, 0u);
  }
}
