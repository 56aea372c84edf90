// The clone mesher: a copy of another mesh part, meshed by nothing, typed by the copied part's mesher.
#include "VyrEQelCloneMesherMemory.h"

#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartFactory.h"
#include "VyrIQelMesher.h"
#include "VyrQelPath.h"
#include "VyrQelTraceServices.h"
#include "VyrString.h"

VYR_DEFINE_EXTENSION(VyrEQelCloneMesherMemory, VyrQelExtIMesher, "VyrQelCloneMesher_Memory");
VYR_REGISTER_TIE(VyrIQelMesher, VyrEQelCloneMesherMemory);
VYR_REGISTER_TIE(VyrIQelMeshPartFactory, VyrEQelCloneMesherMemory);

namespace
{
constexpr const char* kClassName = "VyrEQelCloneMesherMemory";
}  // namespace

VyrEQelCloneMesherMemory::VyrEQelCloneMesherMemory() { VyrQelTraceServices::RegisterObject(1, this, kClassName); }

VyrEQelCloneMesherMemory::~VyrEQelCloneMesherMemory() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

// Goes from the clone through its first support to the copied part and puts the question to that
// part's mesher. Any missing link answers 0. When the copied part is itself a clone, its mesher
// does the same, so the question travels down to the first part that is not one.
int VyrEQelCloneMesherMemory::CloneIsATypeOf(VyrIQelMeshPart* part, const VyrUnicodeString& type)
{
  if (!part)
    return 0;
  VyrIQelMeshPart* copied = nullptr;
  if (VyrQelPath* support = part->GetSupport(1))
  {
    VyrBaseUnknown* object = support->GetLastObject();
    if (!object || FAILED(object->QueryInterface(IID_VyrIQelMeshPart, reinterpret_cast<void**>(&copied))))
      copied = nullptr;
    // The copied part is held by the reference from the query, so the path can go now.
    support->Release();
  }
  if (!copied)
    return 0;
  int answer = 0;
  VyrBaseUnknown* component = copied->GetComponent("Mesh");
  VyrIQelMesher* mesher = nullptr;
  if (component && SUCCEEDED(component->QueryInterface(IID_VyrIQelMesher, reinterpret_cast<void**>(&mesher))) &&
      mesher)
  {
    // The copied part is passed on, not the clone, because the mesher has to judge the part it
    // belongs to.
    answer = mesher->IsATypeOf(copied, type);
    mesher->Release();
  }
  copied->Release();
  return answer;
}

int VyrEQelCloneMesherMemory::IsATypeOf(VyrIQelMeshPart* part, const VyrUnicodeString& type)
{
  return CloneIsATypeOf(part, type);
}

HRESULT VyrEQelCloneMesherMemory::Check(VyrIQelMeshPart*) { return S_OK; }

HRESULT VyrEQelCloneMesherMemory::Mesh(VyrIQelMeshPart*) { return S_OK; }

HRESULT VyrEQelCloneMesherMemory::CloseEdition() { return S_OK; }

// A null specification stands for all of them, as in VyrEQelLocalSpecificationAccessMemory. A
// mesher without that interface has nothing to clear and still succeeds.
HRESULT VyrEQelCloneMesherMemory::Remove()
{
  VyrIQelLocalSpecificationAccess* access = nullptr;
  if (SUCCEEDED(QueryInterface(IID_VyrIQelLocalSpecificationAccess, reinterpret_cast<void**>(&access))) && access)
  {
    access->RemoveSpecification(nullptr);
    access->Release();
  }
  return S_OK;
}

HRESULT VyrEQelCloneMesherMemory::IsMeshingBodies(VyrIQelMeshPart*, unsigned char& meshingBodies)
{
  meshingBodies = 0;
  return S_OK;
}

// S_FALSE passes a SUCCEEDED test, so a caller has to look at the list, which is null.
HRESULT VyrEQelCloneMesherMemory::GetMeshedBodies(VyrIQelMeshPart*, VyrQelListOfPath*& bodies)
{
  bodies = nullptr;
  return S_FALSE;
}

HRESULT VyrEQelCloneMesherMemory::InitializeMeshPart(VyrIQelMeshPart*) { return S_OK; }

// Answers to the one name that CloneIsATypeOf asks a part for. The object is handed out without a
// reference being added here.
VyrBaseUnknown* VyrEQelCloneMesherMemory::CreateMeshPartComponent(const VyrString& name)
{
  return name == "Mesh" ? GetExtendedObject() : nullptr;
}
