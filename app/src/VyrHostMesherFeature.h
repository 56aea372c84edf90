// What each host mesher feature on a topology mesher of the library owes its mesher, written once:
// the components of its mesh parts ("Mesh" is the mesher, "Topology" a topology component of the
// feature's late type, made on the first request) and the parameters, which mesher and topology read
// by the mesher's names through the library's parameter access of the mesher, from the rules of the
// part being meshed.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPart_var.h"
#include "VyrIQelMesher.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelRulesMesherAdapter.h"
#include "VyrIQelStreamParameterAccess.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrObject.h"
#include "VyrString.h"
#include "VyrUnicodeString.h"

#include <cstdint>
#include <string_view>
#include <type_traits>

// The feature's side, on the library's exported mesher `Adapter`.
template <class Adapter>
class VyrHostTopologyMesherFeature : public Adapter
{
public:
  explicit VyrHostTopologyMesherFeature(const char* topologyLateType) : _topologyLateType(topologyLateType) {}
  ~VyrHostTopologyMesherFeature() override
  {
    if (_topologyComponent)
      _topologyComponent->Release();
  }
  VyrHostTopologyMesherFeature(const VyrHostTopologyMesherFeature&) = delete;
  VyrHostTopologyMesherFeature& operator=(const VyrHostTopologyMesherFeature&) = delete;

  // Releases the topology component, then the mesher's release.
  HRESULT Remove() override
  {
    if (_topologyComponent)
      _topologyComponent->Release();
    _topologyComponent = nullptr;
    return Adapter::Remove();
  }

  // Mesh-part factory: nothing to do on a new part; "Mesh" is the mesher, "Topology" the topology
  // component.
  HRESULT InitializeMeshPart(VyrIQelMeshPart*) { return S_OK; }
  VyrBaseUnknown* CreateMeshPartComponent(const VyrString& name)
  {
    if (name == "Mesh")
      return this->GetImpl(0);
    if (name == "Topology")
    {
      // The part keeps the component with a reference of its own; the mesher keeps the creation one.
      if (!_topologyComponent)
        _topologyComponent = new VyrObject(_topologyLateType);
      return _topologyComponent;
    }
    return nullptr;
  }

  // The part being meshed, or null: the parameter access of the feature reads its rules.
  VyrIQelMeshPart* GetMeshPartBeingMeshed() const { return this->_meshPart; }

private:
  const char* _topologyLateType;
  VyrBaseUnknown* _topologyComponent = nullptr;
};

// The part of the topology that `extension` extends, or the part that the mesher it extends is
// meshing; null when neither.
// `Mesher` void stands for a mesher of the library that is its own studio: its part is the studio's
// base.
template <class Mesher>
VyrIQelMeshPart* VyrHostFeaturePart(VyrBaseUnknown* extension)
{
  VyrIQelMeshPart* part = nullptr;
  VyrIQelTopology* topology = nullptr;
  VyrIQelMesher* mesher = nullptr;
  if (SUCCEEDED(extension->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology))) &&
      topology)
  {
    part = topology->GetMeshPart();
    topology->Release();
  }
  else if constexpr (std::is_void_v<Mesher>)
  {
    const VyrIQelStudio_var studio(extension);
    const VyrIQelMeshPart_var base(studio ? studio->GetBase() : nullptr);
    part = base.Get();  // the studio keeps its base
  }
  else if (SUCCEEDED(extension->QueryInterface(IID_VyrIQelMesher, reinterpret_cast<void**>(&mesher))) &&
           mesher)
  {
    if (auto* feature = dynamic_cast<Mesher*>(mesher->GetImplementation()))
      part = feature->GetMeshPartBeingMeshed();
    mesher->Release();
  }
  return part;
}

// The parameter access of the feature `Mesher` and of its topology: the parameters of the part that
// the mesher meshes, or that the topology is made for. Each feature derives its own extension class
// from it, under its own late types.
template <class Mesher>
class VyrHostMesherParameters : public VyrIQelParameterAccess
{
public:
  HRESULT GetParameter(const char*, VyrQelListOfPath&) override { return E_FAIL; }
  HRESULT GetParameter(const char* name, unsigned char& value) override { return Read(name, value); }
  HRESULT GetParameter(const char* name, VyrUnicodeString& value) override { return Read(name, value); }
  HRESULT GetParameter(const char* name, double& value) override { return Read(name, value); }
  HRESULT GetParameter(const char* name, int& value) override { return Read(name, value); }
  HRESULT GetParameterStamp(const char*, unsigned int& stamp) override { return NoStamp(stamp); }
  HRESULT GetBagStamp(unsigned int& stamp) override { return NoStamp(stamp); }
  HRESULT RemoveParameters() override { return E_NOTIMPL; }
  HRESULT UpdateBag() override { return S_OK; }
  // The parameters are read from the part's rules when they are asked for, never kept: the bag always
  // agrees with the part, and whether a stream is still good is told by the stream parameters' stamp.
  unsigned char IsBagUpToDate() override { return 1; }
  HRESULT GetBagUpdateStamp(unsigned int& stamp) override { return NoStamp(stamp); }

protected:
  // The part of the topology, or the part that the mesher is meshing; null when neither.
  VyrIQelMeshPart* MeshPart() { return VyrHostFeaturePart<Mesher>(this); }

private:
  // A parameter of the part by the mesher's name: the mesher's parameter access translates it to the
  // rules of the part's rules text.
  template <class Value>
  HRESULT Read(const char* name, Value& value)
  {
    VyrIQelMeshPart* part = MeshPart();
    if (!part || !part->GetMesher())
      return E_FAIL;
    VyrIQelMesherParameterAccess_var access;
    access.CastTo(part->GetMesher(), IID_VyrIQelMesherParameterAccess);
    return access ? access->GetGlobalSpecification(part, name, value) : E_FAIL;
  }
  static HRESULT NoStamp(unsigned int& stamp)
  {
    stamp = 0;
    return E_NOTIMPL;
  }
};

// The parameter access of a rules mesher feature `Mesher` and of its topology: a parameter is asked of
// the rules-mesher adapter of the part's mesher first, as for every rules mesher, and what the
// adapter does not answer is read from the part's rules. The adapter answers in the callers' terms:
// the topology's "…Value" names of the angles and of the simplification size become the names of the
// mesher's rules, the element shape becomes the shape mode of the surface meshing.
template <class Mesher>
class VyrHostRulesMesherParameters : public VyrHostMesherParameters<Mesher>
{
  using Rules = VyrHostMesherParameters<Mesher>;

public:
  using Rules::GetParameter;
  HRESULT GetParameter(const char* name, unsigned char& value) override { return Read(name, value); }
  HRESULT GetParameter(const char* name, VyrUnicodeString& value) override { return Read(name, value); }
  HRESULT GetParameter(const char* name, double& value) override { return Read(name, value); }
  HRESULT GetParameter(const char* name, int& value) override { return Read(name, value); }

private:
  // The adapter's answer when it gives one, else the part's rules.
  template <class Value>
  HRESULT Read(const char* name, Value& value)
  {
    const HRESULT adapted = FromAdapter(name, value);
    return SUCCEEDED(adapted) ? adapted : Rules::GetParameter(name, value);
  }
  // The answer of the rules-mesher adapter of the part's mesher; E_NOINTERFACE when there is no
  // part, no mesher or no adapter.
  template <class Value>
  HRESULT FromAdapter(const char* name, Value& value)
  {
    value = Value();
    VyrIQelMeshPart* part = this->MeshPart();
    VyrIQelRulesMesherAdapter_var adapter;
    if (part && name)
      adapter.CastTo(part->GetComponent("Mesh"), IID_VyrIQelRulesMesherAdapter);
    return adapter ? adapter->GetParameter(part, VyrUnicodeString(name), value) : E_NOINTERFACE;
  }
};

// The parameter sets that the streams of the feature `Mesher` and of its topology record. The host
// keeps one set, index 0: the rules text of the part, stamped by a digest of that text. A stored
// topology or studio is thus reused while the part's rules are the same, and rebuilt once they
// change.
template <class Mesher>
class VyrHostMesherStreamParameters : public VyrIQelStreamParameterAccess
{
public:
  int GetIndex() override { return kRulesSet; }
  HRESULT GetValue(int index, unsigned int& stamp) override
  {
    stamp = 0;
    VyrUnicodeString text;
    if (const HRESULT read = GetName(index, text); FAILED(read))
      return read;
    stamp = Digest(text.Str());
    return S_OK;
  }
  HRESULT GetName(int index, VyrUnicodeString& rulesText) override
  {
    rulesText = VyrUnicodeString();
    if (index != kRulesSet)
      return E_INVALIDARG;
    return RulesText(rulesText);
  }
  HRESULT GetCurrentIndex(int& index) override
  {
    index = kRulesSet;
    return S_OK;
  }
  HRESULT GetCurrentValue(unsigned int& stamp) override { return GetValue(kRulesSet, stamp); }

private:
  static constexpr int kRulesSet = 0;

  // The rules text of the part, under the name that the feature's mesher gives it; empty when the
  // part has none.
  HRESULT RulesText(VyrUnicodeString& text)
  {
    VyrIQelMeshPart* part = VyrHostFeaturePart<Mesher>(this);
    if (!part || !part->GetMesher())
      return E_FAIL;
    VyrIQelMesherParameterAccess_var access;
    access.CastTo(part->GetMesher(), IID_VyrIQelMesherParameterAccess);
    VyrUnicodeString attribute;
    if (!access || FAILED(access->GetMeshRuleAttribute(attribute)))
      return E_FAIL;
    part->GetParameter("Mesh", attribute.Str(), text);
    return S_OK;
  }
  // FNV-1a over the text's bytes: the same text gives the same stamp in every process.
  static std::uint32_t Digest(std::string_view text)
  {
    std::uint32_t hash = 2166136261u;
    for (const char byte : text)
    {
      hash ^= static_cast<unsigned char>(byte);
      hash *= 16777619u;
    }
    return hash;
  }
};
