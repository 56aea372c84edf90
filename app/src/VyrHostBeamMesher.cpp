#include "VyrHostBeamMesher.h"

#include "VyrFillDictionary.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartFactory.h"
#include "VyrIQelMesher.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelTopology.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrUnicodeString.h"

VYR_DEFINE_EXTENSION(VyrHostBeamMesher, VyrQelBeamMesherADP, "VyrQelBeamRulesMesher_Memory");
VYR_REGISTER_TIE(VyrIQelMesher, VyrHostBeamMesher);
VYR_REGISTER_TIE(VyrIQelMeshPartFactory, VyrHostBeamMesher);

namespace
{
// The parameters of a beam part by the mesher's names: its mesher feature's rules parameter access
// translates them to the beam rules of the part's rules text.
template <class Value>
HRESULT ReadParameter(VyrIQelMeshPart* part, const char* name, Value& value)
{
  if (!part || !part->GetMesher())
    return E_FAIL;
  VyrIQelMesherParameterAccess_var access;
  access.CastTo(part->GetMesher(), IID_VyrIQelMesherParameterAccess);
  return access ? access->GetGlobalSpecification(part, name, value) : E_FAIL;
}
}  // namespace

// The parameter access of the beam mesher feature and of its topology: the parameters of the part
// that the mesher meshes, or that the topology is made for.
class VyrHostBeamParameters : public VyrIQelParameterAccess
{
  VYR_DECLARE_CLASS(VyrHostBeamParameters)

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
  unsigned char IsBagUpToDate() override { return 0; }
  HRESULT GetBagUpdateStamp(unsigned int& stamp) override { return NoStamp(stamp); }

private:
  VyrIQelMeshPart* MeshPart()
  {
    VyrIQelMeshPart* part = nullptr;
    VyrIQelTopology* topology = nullptr;
    VyrIQelMesher* mesher = nullptr;
    if (SUCCEEDED(QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology))) && topology)
    {
      part = topology->GetMeshPart();
      topology->Release();
    }
    else if (SUCCEEDED(QueryInterface(IID_VyrIQelMesher, reinterpret_cast<void**>(&mesher))) && mesher)
    {
      if (auto* beam = dynamic_cast<VyrHostBeamMesher*>(mesher->GetImplementation()))
        part = beam->GetMeshPartBeingMeshed();
      mesher->Release();
    }
    return part;
  }
  template <class Value>
  HRESULT Read(const char* name, Value& value)
  {
    return ReadParameter(MeshPart(), name, value);
  }
  static HRESULT NoStamp(unsigned int& stamp)
  {
    stamp = 0;
    return E_NOTIMPL;
  }
};

VYR_DEFINE_EXTENSION(VyrHostBeamParameters, VyrIQelParameterAccess, "VyrQelBeamRulesMesher_Memory",
                     "VyrQelBeamRulesTopology");
VYR_REGISTER_BOA(VyrIQelParameterAccess, VyrHostBeamParameters);
void VyrHostBeamMesher::DeclareLateTypes()
{
  VyrMetaClass::LateType("VyrQelBeamRulesMesher", "VyrQelTopologyMesher");
  VyrMetaClass::LateType(kLateType, "VyrQelBeamRulesMesher");
  VyrMetaClass::LateType(kTopologyLateType, "VyrQelTopology_Memory");
}

VyrHostBeamMesher::~VyrHostBeamMesher()
{
  if (_topologyComponent)
    _topologyComponent->Release();
}

HRESULT VyrHostBeamMesher::Remove()
{
  if (_topologyComponent)
    _topologyComponent->Release();
  _topologyComponent = nullptr;
  return VyrQelBeamMesherADP::Remove();
}

HRESULT VyrHostBeamMesher::InitializeMeshPart(VyrIQelMeshPart*)
{
  return S_OK;
}

VyrBaseUnknown* VyrHostBeamMesher::CreateMeshPartComponent(const VyrString& name)
{
  if (name == "Mesh")
    return GetImpl(0);
  if (name == "Topology")
  {
    // The part keeps the component with a reference of its own; the mesher keeps the creation one.
    if (!_topologyComponent)
      _topologyComponent = new VyrObject(kTopologyLateType);
    return _topologyComponent;
  }
  return nullptr;
}
