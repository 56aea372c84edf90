// The parameter access of the rules meshers and their topologies: a parameter is asked of the
// mesher's rules-mesher adapter, then of the mesh part's stored parameters, then of the rule set.
#include "VyrEQelRulesParameterAccessMemory.h"

#include "VyrFillDictionary.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelRule.h"
#include "VyrIQelRulesMesherAdapter.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrQelGenericMesher.h"
#include "VyrQelListOfPath.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTopManager.h"
#include "VyrQelTraceServices.h"
#include "VyrUnicodeString.h"

// Answers typed parameter reads for two families of hosts, meshers and topologies. The constructor
// settles which family applies and keeps it in _component, which later selects both the way to the
// mesh part and rule set and the group name for stored parameters. The typed GetParameter
// overloads for numbers, texts and booleans all go through ReadParameter, which finds its sources
// anew on each call and returns the first successful answer. No parameter values are kept here, so
// the stamp and bag methods give constant answers.
VYR_DEFINE_EXTENSION(VyrEQelRulesParameterAccessMemory, VyrIQelParameterAccess, "VyrQelSurfaceRulesMesher_Memory",
                     "VyrQelSurfaceRulesTopology_Memory", "VyrQelSurfTriaMesher_Memory", "VyrQelSurfQuadMesher_Memory",
                     "VyrQel3DRulesMesher_Memory", "VyrQel3DRulesTopology_Memory", "VyrQelTetRulesMesher_Memory",
                     "VyrQelTetRulesTopology_Memory");
VYR_REGISTER_BOA(VyrIQelParameterAccess, VyrEQelRulesParameterAccessMemory);

namespace
{
constexpr const char* kClassName = "VyrEQelRulesParameterAccessMemory";
constexpr int kSwitchOn = 2;
// These are the mesher types among the extended types above. A mesher type added there but not
// here, and not derived from one listed here, would be treated as a topology and read from the
// wrong group.
constexpr const char* kMesherKinds[] = {"VyrQelSurfaceRulesMesher_Memory", "VyrQelSurfTriaMesher_Memory",
                                        "VyrQelSurfQuadMesher_Memory", "VyrQel3DRulesMesher_Memory",
                                        "VyrQelTetRulesMesher_Memory"};

template <class Interface>
Interface* Query(VyrBaseUnknown* object, const IID& iid)
{
  Interface* found = nullptr;
  if (!object || FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&found))))
    return nullptr;
  return found;
}

// The stored parameter of the part: numbers and texts as they are, a boolean as an integer 2.
HRESULT ReadStored(VyrIQelMeshPart* part, const VyrString& group, const char* name, int& value)
{
  return part->GetParameter(group.c_str(), name, value);
}
HRESULT ReadStored(VyrIQelMeshPart* part, const VyrString& group, const char* name, double& value)
{
  return part->GetParameter(group.c_str(), name, value);
}
HRESULT ReadStored(VyrIQelMeshPart* part, const VyrString& group, const char* name, VyrUnicodeString& value)
{
  return part->GetParameter(group.c_str(), name, value);
}
HRESULT ReadStored(VyrIQelMeshPart* part, const VyrString& group, const char* name, unsigned char& value)
{
  int integer = 0;
  const HRESULT read = part->GetParameter(group.c_str(), name, integer);
  // Only a stored 2 gives 1; a stored 0 or 1 gives 0. The read code is passed on unchanged, so a
  // missing parameter still lets ReadParameter go on to the rule set instead of passing for a
  // switch that is off.
  value = SUCCEEDED(read) && integer == kSwitchOn ? 1 : 0;
  return read;
}
}  // namespace

// Topology is the answer unless the host proves to be one of the mesher kinds, so it also holds
// when there is no extended object.
VyrEQelRulesParameterAccessMemory::VyrEQelRulesParameterAccessMemory() : _component("Topology")
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  if (const VyrBaseUnknown* host = GetExtendedObject())
    for (const char* kind : kMesherKinds)
      if (host->IsAKindOf(kind))
      {
        _component = "Mesh";
        break;
      }
}

VyrEQelRulesParameterAccessMemory::~VyrEQelRulesParameterAccessMemory()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

namespace
{
// The mesh part and the rule set behind an access of that component.
struct Sources
{
  // Neither pointer carries a reference for the reader of this struct: use them within the call
  // and do not release them.
  VyrIQelMeshPart* part = nullptr;  // borrowed
  VyrQelRulesSet* rules = nullptr;  // borrowed
};

// A component other than the two handled here leaves both pointers null, and ReadParameter then
// ends in E_FAIL.
Sources SourcesOf(VyrBaseUnknown* access, const VyrString& component)
{
  Sources sources;
  if (component == "Topology")
  {
    if (VyrIQelTopology* topology = Query<VyrIQelTopology>(access, IID_VyrIQelTopology))
    {
      if (VyrQelTopManager* manager = topology->GetTopologyManager())
        sources.part = manager->GetMeshPart();
      sources.rules = topology->GetRulesSet();
      topology->Release();
    }
  }
  else if (component == "Mesh")
  {
    if (VyrIQelStudio* studio = Query<VyrIQelStudio>(access, IID_VyrIQelStudio))
    {
      sources.part = Query<VyrIQelMeshPart>(studio->GetBase(), IID_VyrIQelMeshPart);
      if (sources.part)
        sources.part->Release();  // the studio keeps its base
      sources.rules = studio->GetRulesSet();
      studio->Release();
    }
    // The mesher builds its rule set, and adds its default rules by these parameters, before its
    // studio is given the part: until then the part is the one the mesher is meshing.
    if (!sources.part)
      if (VyrIQelMesher* mesher = Query<VyrIQelMesher>(access, IID_VyrIQelMesher))
      {
        // Only a mesher implemented on VyrQelGenericMesher can name the part it is working on. For
        // others the part stays null and the rule set alone can answer.
        if (auto* frame = dynamic_cast<VyrQelGenericMesher*>(mesher->GetImpl()))
          sources.part = frame->GetMeshPartBeingMeshed();
        mesher->Release();
      }
  }
  return sources;
}

template <class T>
HRESULT ReadParameter(VyrBaseUnknown* access, const VyrString& component, const char* name, T& value)
{
  // Clears the output first, so that a return before any source is asked leaves an empty value,
  // such as 0 for an int.
  value = T();
  const Sources sources = SourcesOf(access, component);
  if (sources.part)
  {
    VyrBaseUnknown* mesher = sources.part->GetComponent("Mesh");
    // A part without a mesh component ends the read here; neither the stored parameters nor the
    // rule set is tried.
    if (!mesher)
      return VYR_FAIL("the mesh part has no mesh component");
    if (VyrIQelRulesMesherAdapter* adapter = Query<VyrIQelRulesMesherAdapter>(mesher, IID_VyrIQelRulesMesherAdapter))
    {
      const HRESULT read = adapter->GetParameter(sources.part, name, value);
      adapter->Release();
      // A failure of the adapter is not final, it only passes the question on. If the adapter
      // fails and the part holds 5.0, then 5.0 is returned and the rule set is never consulted.
      if (SUCCEEDED(read))
        return read;
    }
    // The type of value picks the ReadStored overload, and the component name serves as the group,
    // so a topology and a mesher can hold different values under one name.
    const HRESULT stored = ReadStored(sources.part, component, name, value);
    if (SUCCEEDED(stored))
      return stored;
  }
  VyrIQelRule* rule = sources.rules ? sources.rules->LocateParameter(name) : nullptr;
  if (!rule)
    return E_FAIL;
  // The rule is asked for the caller's type directly, so the conversion from integer 2 applies to
  // stored booleans only. Just the first value is read, even if the rule holds several.
  return rule->GetParameter(name, 1, &value);
}
}  // namespace

// Lists of paths are not served by this access; the list is left as the caller passed it.
HRESULT VyrEQelRulesParameterAccessMemory::GetParameter(const char*, VyrQelListOfPath&) { return E_FAIL; }

HRESULT VyrEQelRulesParameterAccessMemory::GetParameter(const char* name, unsigned char& value)
{
  return ReadParameter(this, _component, name, value);
}

HRESULT VyrEQelRulesParameterAccessMemory::GetParameter(const char* name, VyrUnicodeString& value)
{
  return ReadParameter(this, _component, name, value);
}

HRESULT VyrEQelRulesParameterAccessMemory::GetParameter(const char* name, double& value)
{
  return ReadParameter(this, _component, name, value);
}

HRESULT VyrEQelRulesParameterAccessMemory::GetParameter(const char* name, int& value)
{
  return ReadParameter(this, _component, name, value);
}

// The stamp is 0 for every name and at all times, so comparing stamps cannot reveal that a
// parameter has changed.
HRESULT VyrEQelRulesParameterAccessMemory::GetParameterStamp(const char*, unsigned int& stamp)
{
  stamp = 0;
  return S_OK;
}

HRESULT VyrEQelRulesParameterAccessMemory::GetBagStamp(unsigned int& stamp)
{
  stamp = 0;
  return S_OK;
}

// Reports success but removes nothing: the values belong to the mesh part and the rules, which
// stay as they are.
HRESULT VyrEQelRulesParameterAccessMemory::RemoveParameters() { return S_OK; }

HRESULT VyrEQelRulesParameterAccessMemory::UpdateBag() { return S_OK; }

unsigned char VyrEQelRulesParameterAccessMemory::IsBagUpToDate() { return 1; }

HRESULT VyrEQelRulesParameterAccessMemory::GetBagUpdateStamp(unsigned int& stamp)
{
  stamp = 0;
  return S_OK;
}
