#include "VyrQelMeshManager.h"

#include "VyrEQelMeshPart.h"
#include "VyrFillDictionary.h"
#include "VyrObject.h"
#include "VyrQelAssociativityStore.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshStore.h"

VYR_DEFINE_CLASS(VyrQelMeshManager, VyrIQelMeshManager);
VYR_REGISTER_BOA(VyrIQelMeshManager, VyrQelMeshManager);

VyrQelMeshManager::VyrQelMeshManager()
    : _mesh(new VyrQelMeshStore()),
      _associativity(new VyrQelAssociativityStore())
{
  _mesh->SetManager(this);
  _associativity->SetMesh(_mesh);
}

VyrQelMeshManager::~VyrQelMeshManager()
{
  // Parts first: they clear nothing on the way out, the mesh goes with everything in it.
  for (VyrEQelMeshPart* part : _parts)
  {
    part->Detach();
    part->Release();
  }
  _parts.clear();
  _associativity->Release();
  _mesh->SetManager(nullptr);
  _mesh->Release();
}

VyrIQelMesh* VyrQelMeshManager::GetMesh() { return _mesh; }

HRESULT VyrQelMeshManager::CreateMeshPart(std::string_view name, std::string_view kind,
                                          VyrBaseUnknown* mesher, VyrIQelMeshPart*& part)
{
  part = nullptr;
  auto* object = new VyrObject(VyrEQelMeshPart::kLateType);
  VyrIQelMeshPart* made = nullptr;
  const HRESULT hr = object->QueryInterface(IID_VyrIQelMeshPart, reinterpret_cast<void**>(&made));
  object->Release();  // the part's interface holds the object from here on
  if (FAILED(hr) || !made)
    return FAILED(hr) ? hr : E_UNEXPECTED;
  auto* extension = static_cast<VyrEQelMeshPart*>(made);
  extension->Setup(this, name, kind, mesher);
  _parts.push_back(extension);  // the query's reference
  made->AddRef();
  part = made;
  return S_OK;
}

HRESULT VyrQelMeshManager::RemoveMeshPart(VyrIQelMeshPart* part)
{
  for (auto it = _parts.begin(); it != _parts.end(); ++it)
    if (*it == part)
    {
      VyrEQelMeshPart* removed = *it;
      _parts.erase(it);
      _associativity->RemoveAssociations(removed);
      _mesh->ClearMeshPart(removed);
      removed->Detach();
      removed->Release();
      return S_OK;
    }
  return E_INVALIDARG;
}

VyrIQelMeshPart* VyrQelMeshManager::GetMeshPart(int index) const
{
  if (index < 1 || index > GetNumberOfMeshParts())
    return nullptr;
  return _parts[static_cast<std::size_t>(index - 1)];
}

HRESULT VyrQelMeshManager::GetMeshParts(VyrQelListOfMeshPart& parts) const
{
  parts.RemoveAll();
  for (VyrEQelMeshPart* part : _parts)
    parts.Append(part);
  return S_OK;
}

VyrIQelMeshPart* VyrQelMeshManager::FindMeshPart(std::string_view name) const
{
  for (VyrEQelMeshPart* part : _parts)
    if (part->GetName().Str() == name)
      return part;
  return nullptr;
}

VyrIQelAssociativity* VyrQelMeshManager::GetAssociativity() { return _associativity; }

HRESULT VyrQelMeshManagerServices::CreateManager(VyrIQelMeshManager*& manager)
{
  manager = new VyrQelMeshManager();
  return S_OK;
}

VyrIQelMeshManager* VyrQelMeshManagerServices::GetManagerFrom(VyrBaseUnknown* object)
{
  if (!object)
    return nullptr;
  VyrBaseUnknown* base = object->GetExtendedObject() ? object->GetExtendedObject() : object;
  for (VyrBaseUnknown* candidate : {object, base})
  {
    if (auto* manager = dynamic_cast<VyrQelMeshManager*>(candidate))
      return manager;
    if (auto* mesh = dynamic_cast<VyrQelMeshStore*>(candidate))
      return mesh->GetManager();
    if (auto* part = dynamic_cast<VyrIQelMeshPart*>(candidate))
      return part->GetMeshManager();
  }
  VyrIQelMeshPart* part = nullptr;
  if (SUCCEEDED(object->QueryInterface(IID_VyrIQelMeshPart, reinterpret_cast<void**>(&part))) && part)
  {
    VyrIQelMeshManager* manager = part->GetMeshManager();
    part->Release();
    return manager;
  }
  return nullptr;
}
