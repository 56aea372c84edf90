#include "VyrEQelMeshPart.h"

#include "VyrError.h"
#include "VyrFillDictionary.h"
#include "VyrIQelMeshPartFactory.h"
#include "VyrIQelTie.h"
#include "VyrQelAssociativityStore.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManager.h"
#include "VyrQelMeshStore.h"
#include "VyrQelPath.h"
#include "VyrQelStreamBuffer.h"

#include <algorithm>

VYR_DEFINE_EXTENSION(VyrEQelMeshPart, VyrIQelMeshPart, "VyrQelMeshPart");
VYR_REGISTER_BOA(VyrIQelMeshPart, VyrEQelMeshPart);
VYR_REGISTER_TIE(VyrIQelMeshPartPrivate, VyrEQelMeshPart);

namespace
{
// The names of the components that a mesher makes for its parts.
constexpr const char* kMesherComponents[] = {"Topology", "Mesh"};

// A new list of the paths of the parts, or null for no part. The path of a part leads through its host
// object to the part itself.
VyrQelListOfPath* PathsOf(const std::vector<VyrIQelMeshPart*>& parts)
{
  if (parts.empty())
    return nullptr;
  auto* list = new VyrQelListOfPath();
  for (VyrIQelMeshPart* part : parts)
  {
    std::vector<VyrBaseUnknown*> objects;
    if (VyrBaseUnknown* host = part->GetExtendedObject())
      objects.push_back(host);
    objects.push_back(part);
    auto* path = new VyrQelPath(objects);
    list->Append(path);
    path->Release();
  }
  return list;
}
}  // namespace

VyrEQelMeshPart::VyrEQelMeshPart() = default;

VyrEQelMeshPart::~VyrEQelMeshPart()
{
  Detach();
  for (auto& [key, targets] : _links)
    for (VyrBaseUnknown* target : targets)
      target->Release();
  for (VyrError* error : _errors)
    error->Release();
  if (_support)
    _support->Release();
  for (VyrQelPath* path : _parentGeometry)
    path->Release();
}

void VyrEQelMeshPart::Setup(VyrQelMeshManager* manager, std::string_view name, std::string_view kind,
                            VyrBaseUnknown* mesher)
{
  _manager = manager;
  _name = VyrUnicodeString(name);
  _kind = VyrUnicodeString(kind);
  if (mesher)
  {
    mesher->AddRef();
    _mesher = mesher;
    VyrIQelMeshPartFactory* factory = nullptr;
    if (SUCCEEDED(mesher->QueryInterface(IID_VyrIQelMeshPartFactory, reinterpret_cast<void**>(&factory))) &&
        factory)
    {
      factory->InitializeMeshPart(this);
      factory->Release();
    }
  }
}

void VyrEQelMeshPart::Detach()
{
  for (auto& [name, component] : _components)
    component->Release();
  _components.clear();
  for (auto& [component, name, object] : _componentObjects)
    if (object)
      object->Release();
  _componentObjects.clear();
  for (auto& [name, stream] : _streams)
    stream->Release();
  _streams.clear();
  RemoveAllTies();
  if (_mesher)
    std::exchange(_mesher, nullptr)->Release();
  _manager = nullptr;
  _fathers.clear();
  _parents.clear();
  _captured.clear();
}

VyrIQelMeshManager* VyrEQelMeshPart::GetMeshManager() { return _manager; }

VyrIQelMesh* VyrEQelMeshPart::GetMesh() { return _manager ? _manager->GetMesh() : nullptr; }

VyrIQelMeshPart* VyrEQelMeshPart::GetMeshPartOfMesher(std::string_view mesherName) const
{
  if (!_manager || mesherName.empty())
    return nullptr;
  const std::string name(mesherName);
  for (int i = 1; i <= _manager->GetNumberOfMeshParts(); ++i)
  {
    VyrIQelMeshPart* part = _manager->GetMeshPart(i);
    VyrBaseUnknown* mesher = part->GetMesher();
    if (mesher && mesher->IsAKindOf(name.c_str()))
      return part;
  }
  return nullptr;
}

VyrBaseUnknown* VyrEQelMeshPart::GetComponent(std::string_view name)
{
  for (auto& [key, component] : _components)
    if (key == name)
      return component;
  if (!_mesher)
    return nullptr;
  VyrIQelMeshPartFactory* factory = nullptr;
  if (FAILED(_mesher->QueryInterface(IID_VyrIQelMeshPartFactory, reinterpret_cast<void**>(&factory))) ||
      !factory)
    return nullptr;
  VyrBaseUnknown* component = factory->CreateMeshPartComponent(VyrString(name));
  factory->Release();
  return component;
}

HRESULT VyrEQelMeshPart::SetComponent(std::string_view name, VyrBaseUnknown* component)
{
  if (name.empty() || !component)
    return E_INVALIDARG;
  component->AddRef();
  for (auto& [key, kept] : _components)
    if (key == name)
    {
      std::exchange(kept, component)->Release();
      return S_OK;
    }
  _components.emplace_back(std::string(name), component);
  return S_OK;
}

HRESULT VyrEQelMeshPart::RemoveComponent(std::string_view name)
{
  for (auto it = _components.begin(); it != _components.end(); ++it)
    if (it->first == name)
    {
      it->second->Release();
      _components.erase(it);
      return S_OK;
    }
  return S_FALSE;
}

VyrBaseUnknown* VyrEQelMeshPart::GetComponentObject(std::string_view component, std::string_view object)
{
  for (auto& [key, name, value] : _componentObjects)
    if (key == component && name == object && value)
    {
      value->AddRef();
      return value;
    }
  return nullptr;
}

HRESULT VyrEQelMeshPart::SetComponentObject(std::string_view component, std::string_view object,
                                            VyrBaseUnknown* value)
{
  if (component.empty() || object.empty())
    return E_INVALIDARG;
  if (value)
    value->AddRef();
  for (auto it = _componentObjects.begin(); it != _componentObjects.end(); ++it)
    if (std::get<0>(*it) == component && std::get<1>(*it) == object)
    {
      if (std::get<2>(*it))
        std::get<2>(*it)->Release();
      if (value)
        std::get<2>(*it) = value;
      else
        _componentObjects.erase(it);
      return S_OK;
    }
  if (value)
    _componentObjects.emplace_back(std::string(component), std::string(object), value);
  return S_OK;
}

VyrQelPath* VyrEQelMeshPart::GetSupport(int)
{
  if (_support)
    _support->AddRef();
  return _support;
}

HRESULT VyrEQelMeshPart::SetSupport(VyrQelPath* support)
{
  if (support)
    support->AddRef();
  if (_support)
    _support->Release();
  _support = support;
  return S_OK;
}

HRESULT VyrEQelMeshPart::GetFatherMeshParts(VyrQelListOfPath*& fathers)
{
  fathers = PathsOf(_fathers);
  return fathers ? S_OK : S_FALSE;
}

HRESULT VyrEQelMeshPart::AddFatherMeshPart(VyrIQelMeshPart* father)
{
  if (!father || father == this)
    return E_INVALIDARG;
  if (std::find(_fathers.begin(), _fathers.end(), father) != _fathers.end())
    return S_FALSE;
  _fathers.push_back(father);
  return S_OK;
}

HRESULT VyrEQelMeshPart::SetParent(VyrIQelMeshPart* parent)
{
  if (parent == this)
    return E_INVALIDARG;
  _parents.clear();
  if (parent)
    _parents.push_back(parent);
  return S_OK;
}

bool VyrEQelMeshPart::HasMesh() const { return _manager && _manager->GetStore()->HasMesh(this); }

HRESULT VyrEQelMeshPart::Clear(int flag)
{
  if (!_manager)
    return E_UNEXPECTED;
  if (flag)
    _manager->GetAssociativityStore()->RemoveAssociations(this);
  const HRESULT hr = _manager->GetStore()->ClearMeshPart(this);
  _upToDate = false;
  return hr;
}

HRESULT VyrEQelMeshPart::Update()
{
  if (!_manager)
    return E_UNEXPECTED;
  return _manager->GetMesh()->NotifyChanges();
}

HRESULT VyrEQelMeshPart::GetDomains(std::vector<VyrQelMeshDomain*>& domains) const
{
  domains.clear();
  if (!_manager)
    return E_UNEXPECTED;
  for (VyrQelMeshDomain* domain = _manager->GetMesh()->GetFirstDomain(); domain; domain = domain->GetNext())
    if (domain->GetMeshPart() == this)
      domains.push_back(domain);
  return S_OK;
}

VyrBaseUnknown* VyrEQelMeshPart::GetAssociativity()
{
  return _manager ? _manager->GetAssociativity() : nullptr;
}

template <class T>
HRESULT VyrEQelMeshPart::Read(std::string_view group, std::string_view name, T& value) const
{
  const auto found = _parameters.find(Key(group, name));
  if (found == _parameters.end())
    return E_FAIL;
  const T* stored = std::get_if<T>(&found->second);
  if (!stored)
    return E_INVALIDARG;
  value = *stored;
  return S_OK;
}

template <class T>
HRESULT VyrEQelMeshPart::Write(std::string_view group, std::string_view name, T value)
{
  if (group.empty() || name.empty())
    return E_INVALIDARG;
  _parameters[Key(group, name)] = std::move(value);
  return S_OK;
}

HRESULT VyrEQelMeshPart::GetParameter(std::string_view group, std::string_view name, int& value) const
{
  return Read(group, name, value);
}
HRESULT VyrEQelMeshPart::GetParameter(std::string_view group, std::string_view name, double& value) const
{
  return Read(group, name, value);
}
HRESULT VyrEQelMeshPart::GetParameter(std::string_view group, std::string_view name,
                                      VyrUnicodeString& value) const
{
  return Read(group, name, value);
}
HRESULT VyrEQelMeshPart::GetParameter(std::string_view group, std::string_view name,
                                      std::vector<int>& value) const
{
  return Read(group, name, value);
}
HRESULT VyrEQelMeshPart::SetParameter(std::string_view group, std::string_view name, int value)
{
  return Write(group, name, value);
}
HRESULT VyrEQelMeshPart::SetParameter(std::string_view group, std::string_view name, double value)
{
  return Write(group, name, value);
}
HRESULT VyrEQelMeshPart::SetParameter(std::string_view group, std::string_view name,
                                      const VyrUnicodeString& value)
{
  return Write(group, name, value);
}
HRESULT VyrEQelMeshPart::SetParameter(std::string_view group, std::string_view name,
                                      const std::vector<int>& value)
{
  return Write(group, name, value);
}

HRESULT VyrEQelMeshPart::RemoveParameter(std::string_view group, std::string_view name)
{
  return _parameters.erase(Key(group, name)) ? S_OK : S_FALSE;
}

HRESULT VyrEQelMeshPart::AddError(VyrError* error)
{
  if (!error)
    return E_INVALIDARG;
  error->AddRef();
  _errors.push_back(error);
  return S_OK;
}

VyrError* VyrEQelMeshPart::GetError(int index) const
{
  if (index < 0 || index >= GetNumberOfErrors())
    return nullptr;
  return _errors[static_cast<std::size_t>(index)];
}

HRESULT VyrEQelMeshPart::RemoveErrors(std::string_view catalog)
{
  const std::size_t before = _errors.size();
  std::erase_if(_errors, [catalog](VyrError* error) {
    if (!catalog.empty() && error->GetCatalog() != catalog)
      return false;
    error->Release();
    return true;
  });
  return _errors.size() < before ? S_OK : S_FALSE;
}

HRESULT VyrEQelMeshPart::AttachError(VyrError* error, const VyrUnicodeString&) { return AddError(error); }

HRESULT VyrEQelMeshPart::RemoveErrors(int kind, int)
{
  const std::size_t before = _errors.size();
  std::erase_if(_errors, [kind](VyrError* error) {
    if (kind != 0 && error->GetInformationOnErrorType() != kind)
      return false;
    error->Release();
    return true;
  });
  return _errors.size() < before ? S_OK : S_FALSE;
}

HRESULT VyrEQelMeshPart::GetCapturedMeshParts(VyrQelListOfPath*& parts)
{
  parts = PathsOf(_captured);
  if (!parts)
    parts = new VyrQelListOfPath();
  return S_OK;
}

HRESULT VyrEQelMeshPart::SetCapturedMeshParts(const VyrQelListOfMeshPart& parts)
{
  _captured.clear();
  for (VyrIQelMeshPart* part : parts)
    if (part && part != this && std::find(_captured.begin(), _captured.end(), part) == _captured.end())
      _captured.push_back(part);
  return S_OK;
}

bool VyrEQelMeshPart::IsCapturing(VyrIQelMeshPart* other)
{
  return other && std::find(_captured.begin(), _captured.end(), other) != _captured.end();
}

HRESULT VyrEQelMeshPart::OpenEdition(int mode)
{
  if (!_manager)
    return E_UNEXPECTED;
  if (mode == 0)
    return S_OK;
  if (_edition == VyrIQelMeshPartPrivate::Edition::Open)
    return S_FALSE;
  _edition = VyrIQelMeshPartPrivate::Edition::Open;
  return S_OK;
}

HRESULT VyrEQelMeshPart::ExportCompleted()
{
  ++_completedExports;
  _edition = VyrIQelMeshPartPrivate::Edition::Exported;
  return S_OK;
}

HRESULT VyrEQelMeshPart::Close(int meshComplete, int, int, int)
{
  _edition = VyrIQelMeshPartPrivate::Edition::Closed;
  _upToDate = meshComplete != 0;
  return S_OK;
}

HRESULT VyrEQelMeshPart::Update(int, int associativity, int, int notify)
{
  if (!_manager)
    return E_UNEXPECTED;
  HRESULT hr = S_OK;
  if (associativity)
    hr = _manager->GetAssociativityStore()->Update(this);
  if (notify)
    _manager->GetMesh()->NotifyChanges();
  _edition = VyrIQelMeshPartPrivate::Edition::Closed;
  return hr;
}

HRESULT VyrEQelMeshPart::Reset(int flag)
{
  _edition = VyrIQelMeshPartPrivate::Edition::Closed;
  _upToDate = false;
  // The stored studio no longer matches a mesh that is rebuilt.
  if (flag)
    if (VyrQelStreamBuffer* stream = GetStream("Mesh", false))
      stream->DropStream();
  return S_OK;
}

VyrQelStreamBuffer* VyrEQelMeshPart::GetStream(std::string_view component, bool create)
{
  for (auto& [name, stream] : _streams)
    if (name == component)
      return stream;
  if (!create || component.empty())
    return nullptr;
  auto* stream = new VyrQelStreamBuffer();
  _streams.emplace_back(std::string(component), stream);
  return stream;
}

std::string VyrEQelMeshPart::FindComponentName(VyrBaseUnknown* component)
{
  if (!component)
    return {};
  for (auto& [name, kept] : _components)
    if (kept == component)
      return name;
  for (const char* name : kMesherComponents)
    if (GetComponent(name) == component)
      return name;
  return {};
}

void VyrEQelMeshPart::SetParentGeometry(const std::vector<VyrQelPath*>& paths)
{
  std::vector<VyrQelPath*> kept;  // a copy, as `paths` may be the part's own list
  for (VyrQelPath* path : paths)
    if (path)
    {
      path->AddRef();
      kept.push_back(path);
    }
  for (VyrQelPath* path : _parentGeometry)
    path->Release();
  _parentGeometry = std::move(kept);
}

void VyrEQelMeshPart::AddTie(VyrIQelTie* tie)
{
  tie->AddRef();
  _ties.push_back(tie);
}

bool VyrEQelMeshPart::RemoveAllTies()
{
  const bool any = !_ties.empty();
  for (VyrIQelTie* tie : std::exchange(_ties, {}))
    tie->Release();
  return any;
}

HRESULT VyrEQelMeshPart::AddLink(std::string_view group, std::string_view name, VyrBaseUnknown* target)
{
  if (!target)
    return E_INVALIDARG;
  target->AddRef();
  _links[Key(group, name)].push_back(target);
  return S_OK;
}

HRESULT VyrEQelMeshPart::GetLink(std::string_view group, std::string_view name, int index,
                                 VyrBaseUnknown*& target) const
{
  target = nullptr;
  const auto found = _links.find(Key(group, name));
  if (found == _links.end() || index < 1 || index > static_cast<int>(found->second.size()))
    return E_FAIL;
  target = found->second[static_cast<std::size_t>(index - 1)];
  return S_OK;
}
