#include "VyrHostPartitionHexMesher.h"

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

VYR_DEFINE_EXTENSION(VyrHostPartitionHexMesher, VyrQelPartitionHexMesherADP, "VyrQelPartitionHexMesher_Memory");
VYR_REGISTER_TIE(VyrIQelMesher, VyrHostPartitionHexMesher);
VYR_REGISTER_TIE(VyrIQelMeshPartFactory, VyrHostPartitionHexMesher);

namespace
{
// The parameters of a hex part by the mesher's names: the parameter access of its mesher feature
// reads them from the partition hex rules of the part's rules text.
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

// The parameter access of the partition hex mesher feature and of its topology: the parameters of
// the part that the mesher meshes, or that the topology is made for.
class VyrHostPartitionHexParameters : public VyrIQelParameterAccess
{
  VYR_DECLARE_CLASS(VyrHostPartitionHexParameters)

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
      if (auto* hex = dynamic_cast<VyrHostPartitionHexMesher*>(mesher->GetImplementation()))
        part = hex->GetMeshPartBeingMeshed();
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

VYR_DEFINE_EXTENSION(VyrHostPartitionHexParameters, VyrIQelParameterAccess, "VyrQelPartitionHexMesher_Memory",
                     "VyrQelPartitionHexTopology");
VYR_REGISTER_BOA(VyrIQelParameterAccess, VyrHostPartitionHexParameters);

void VyrHostPartitionHexMesher::DeclareLateTypes()
{
  VyrMetaClass::LateType("VyrQelPartitionHexMesher", "VyrQelTopologyMesher");
  VyrMetaClass::LateType(kLateType, "VyrQelPartitionHexMesher");
  VyrMetaClass::LateType(kTopologyLateType, "VyrQelTopology_Memory");
}

VyrHostPartitionHexMesher::~VyrHostPartitionHexMesher()
{
  if (_topologyComponent)
    _topologyComponent->Release();
}

HRESULT VyrHostPartitionHexMesher::Remove()
{
  if (_topologyComponent)
    _topologyComponent->Release();
  _topologyComponent = nullptr;
  return VyrQelPartitionHexMesherADP::Remove();
}

HRESULT VyrHostPartitionHexMesher::InitializeMeshPart(VyrIQelMeshPart*)
{
  return S_OK;
}

VyrBaseUnknown* VyrHostPartitionHexMesher::CreateMeshPartComponent(const VyrString& name)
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
