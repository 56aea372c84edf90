// The representation-manager services find the mesh part of what they are given and ask that part's
// representation manager; a mesh manager is asked itself.
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelRepManagerServices.h"
#include "VyrObject.h"
#include "VyrQelMeshManagerServices.h"

#include <gtest/gtest.h>

namespace
{
template <class Interface>
Interface* Query(VyrBaseUnknown* object, const IID& iid)
{
  Interface* found = nullptr;
  if (!object || FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&found))))
    return nullptr;
  return found;
}
}  // namespace

TEST(RepManagerServices, TheManagerOfThePartOfAnObjectIsAskedForTheInterface)
{
  auto* host = new VyrObject("VyrQelRepManagerServicesMemoryImpl");
  auto* services = Query<VyrIQelRepManagerServices>(host, IID_VyrIQelRepManagerServices);
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(services->Refresh(), S_OK);
  EXPECT_TRUE(services->IsActive());

  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  ASSERT_EQ(manager->CreateMeshPart("plate", "2D", nullptr, part), S_OK);
  // A representation manager that answers the mesh-part interface stands for the host's.
  VyrIQelMeshManager* other = nullptr;
  VyrQelMeshManagerServices::CreateManager(other);
  VyrIQelMeshPart* shown = nullptr;
  ASSERT_EQ(other->CreateMeshPart("shown", "2D", nullptr, shown), S_OK);

  // A part without representation manager gives nothing; a mesh manager answers for itself.
  EXPECT_EQ(services->GetRepManager(part, IID_VyrIQelMeshPart), nullptr);
  VyrBaseUnknown* itself = services->GetRepManager(manager, IID_VyrIQelMeshManager);
  EXPECT_EQ(itself, static_cast<VyrBaseUnknown*>(manager));
  if (itself)
    itself->Release();
  EXPECT_EQ(services->GetRepManager(host, IID_VyrIQelMeshPart), nullptr);

  ASSERT_EQ(part->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, shown), S_OK);
  VyrBaseUnknown* found = services->GetRepManager(part, IID_VyrIQelMeshPart);
  EXPECT_EQ(found, static_cast<VyrBaseUnknown*>(shown));
  if (found)
    found->Release();
  EXPECT_EQ(services->GetRepManager(part, IID_VyrIQelMeshManager), nullptr);  // it does not answer that

  // A local specification of the part reaches the same manager.
  auto* mesherHost = new VyrObject("VyrQelMesher_Memory");
  auto* specs = Query<VyrIQelLocalSpecificationAccess>(mesherHost, IID_VyrIQelLocalSpecificationAccess);
  ASSERT_NE(specs, nullptr);
  VyrIQelLocalSpecification* spec = nullptr;
  ASSERT_EQ(specs->CreateSpecification(part, "VyrQelMeshSizeSpec", nullptr, spec), S_OK);
  found = services->GetRepManager(spec, IID_VyrIQelMeshPart);
  EXPECT_EQ(found, static_cast<VyrBaseUnknown*>(shown));
  if (found)
    found->Release();

  // The mesh data is the host mesh, and nothing for what is no mesh.
  VyrIQelMesh* mesh = part->GetMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(services->GetMeshData(mesh), static_cast<void*>(mesh));
  EXPECT_EQ(services->GetMeshData(part), nullptr);

  specs->RemoveSpecification(nullptr);
  spec->Release();
  specs->Release();
  mesherHost->Release();
  part->RemoveComponent(VyrIQelRepManagerServices::RepManagerComponent);
  shown->Release();
  other->Release();
  part->Release();
  manager->Release();
  services->Release();
  host->Release();
}
