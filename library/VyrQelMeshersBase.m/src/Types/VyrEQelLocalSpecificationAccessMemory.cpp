// The local-specification access of topologies and meshers: the specifications it creates, in
// creation order, listed by type and removed.
#include "VyrEQelLocalSpecificationAccessMemory.h"

#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelTopologySpecification.h"
#include "VyrObject.h"
#include "VyrQelEventsServices.h"

#include <string>

VYR_DEFINE_EXTENSION(VyrEQelLocalSpecificationAccessMemory, VyrIQelLocalSpecificationAccess, "VyrQelTopology_Memory",
                     "VyrQelMesher_Memory");
VYR_REGISTER_BOA(VyrIQelLocalSpecificationAccess, VyrEQelLocalSpecificationAccessMemory);

namespace
{
constexpr const char* kMemorySuffix = "_Memory";  // of the late type of a specification made here
}  // namespace

VyrEQelLocalSpecificationAccessMemory::VyrEQelLocalSpecificationAccessMemory() = default;

VyrEQelLocalSpecificationAccessMemory::~VyrEQelLocalSpecificationAccessMemory() = default;

// Makes the object, sets its father and number where it has the interfaces for them, stores it and
// announces it. The caller receives the reference taken by the query, and the list holds the
// specification as well. A null owner is refused before anything is made.
HRESULT VyrEQelLocalSpecificationAccessMemory::CreateSpecification(VyrBaseUnknown* owner, const char* type,
                                                                  VyrBaseUnknown*, VyrIQelLocalSpecification*& spec)
{
  spec = nullptr;
  if (!owner)
    return VYR_FAIL("no owner");
  // The type VyrQelExternalCurveLocalSpec becomes VyrQelExternalCurveLocalSpec_Memory, which is a
  // late type that VyrEQelExternalGeometrySpecificationMemory extends. A null type leaves the
  // suffix alone.
  const std::string lateType = std::string(type ? type : "") + kMemorySuffix;
  auto* object = new VyrObject(lateType.c_str(), "VyrQelLocalSpecification_Memory");
  VyrIQelLocalSpecification* created = nullptr;
  if (FAILED(object->QueryInterface(IID_VyrIQelLocalSpecification, reinterpret_cast<void**>(&created))))
    created = nullptr;
  object->Release();
  if (!created)
    return VYR_FAIL("no local specification of this type could be made");
  spec = created;

  // Both interfaces are optional. A specification that lacks one is still created and just goes
  // without the father or the number.
  VyrIQelLocalSpecificationPrivate* privateSpec = nullptr;
  if (SUCCEEDED(spec->QueryInterface(IID_VyrIQelLocalSpecificationPrivate, reinterpret_cast<void**>(&privateSpec))) &&
      privateSpec)
  {
    privateSpec->SetFather(owner);
    privateSpec->Release();
  }
  VyrIQelTopologySpecification* topologySpec = nullptr;
  if (SUCCEEDED(spec->QueryInterface(IID_VyrIQelTopologySpecification, reinterpret_cast<void**>(&topologySpec))) &&
      topologySpec)
  {
    // The counter goes up before it is used and does not go down on removal, so the numbers follow
    // the order of creation.
    topologySpec->SetCreationNumber(static_cast<unsigned>(++_topologySpecifications));
    topologySpec->Release();
  }
  _specifications.Append(VyrBaseUnknown_var(spec));
  // Sent last, so that whoever receives the event finds the specification with its father and
  // number set and already in the list.
  VyrQelEventsServices::DispatchCreateEvent(spec, owner, 1, nullptr);
  return S_OK;
}

// Empties the caller's list, then fills it in creation order. A null or empty type selects every
// specification held.
HRESULT VyrEQelLocalSpecificationAccessMemory::GetSpecifications(const char* type, VyrListValVyrBaseUnknown_var& specs)
{
  specs.RemoveAll();
  const std::string wanted = type ? type : "";
  // What this access creates for a type has the type's memory late type (see CreateSpecification):
  // a query by the type itself finds those too.
  const std::string wantedMemory = wanted + kMemorySuffix;
  for (const VyrBaseUnknown_var& held : _specifications)
  {
    VyrIQelLocalSpecification* spec = nullptr;
    if (!held || FAILED(held->QueryInterface(IID_VyrIQelLocalSpecification, reinterpret_cast<void**>(&spec))) ||
        !spec)
      continue;
    const VyrBaseUnknown* implementation = spec->GetImpl(0);
    const VyrBaseUnknown* host = implementation ? implementation->GetExtendedObject() : nullptr;
    // The type of the extended object is the one wanted. The implementation's own type stands in
    // when there is no such object, and an empty text when there is no implementation either.
    const char* lateType = host ? host->IsA() : (implementation ? implementation->IsA() : "");
    if (wanted.empty() || wanted == lateType || wantedMemory == lateType)
      specs.Append(held);
    spec->Release();
  }
  return S_OK;
}

// A null argument empties the list and succeeds, which the clone mesher's Remove uses. Otherwise
// one entry goes at most, and a specification that is not held gives E_FAIL.
HRESULT VyrEQelLocalSpecificationAccessMemory::RemoveSpecification(VyrIQelLocalSpecification* spec)
{
  if (!spec)
  {
    _specifications.RemoveAll();
    return S_OK;
  }
  for (int i = 1; i <= _specifications.Size(); ++i)
  {
    VyrBaseUnknown_var& held = _specifications[i];
    VyrIQelLocalSpecification* candidate = nullptr;
    if (!held || FAILED(held->QueryInterface(IID_VyrIQelLocalSpecification, reinterpret_cast<void**>(&candidate))))
      continue;
    // One object can be reached through different interface pointers, so two pointers that differ
    // are still the same specification when their implementations agree.
    const bool same = candidate == spec || candidate->GetImpl(0) == spec->GetImpl(0);
    // The comparison is finished, so the query's reference is returned before either way out of
    // the loop.
    candidate->Release();
    if (same)
    {
      _specifications.RemovePosition(i);
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT VyrEQelLocalSpecificationAccessMemory::Update() { return S_OK; }
