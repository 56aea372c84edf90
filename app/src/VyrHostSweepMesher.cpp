#include "VyrHostSweepMesher.h"

#include "VyrBody.h"
#include "VyrFillDictionary.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartFactory.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelMeshPartPrivate_var.h"
#include "VyrIQelMesher.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelSweep3DServices.h"
#include "VyrIQelTopology.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrUnicodeString.h"

VYR_DEFINE_EXTENSION(VyrHostSweepMesher, VyrQelSweep3DMesherADP, "VyrQelSweep3DRulesMesher_Memory");
VYR_REGISTER_TIE(VyrIQelMesher, VyrHostSweepMesher);
VYR_REGISTER_TIE(VyrIQelMeshPartFactory, VyrHostSweepMesher);
VYR_REGISTER_TIE(VyrIQelSweep3DServices, VyrHostSweepMesher);

namespace
{
// The component under whose name the part links the user's faces.
constexpr std::string_view kFacesGroup = "Topology";

// The parameters of a sweep part by the mesher's names: the sweep parameter access of its mesher
// feature translates them to the sweep rules of the part's rules text.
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

// The parameter access of the sweep mesher feature and of its topology: the parameters of the part
// that the mesher meshes, or that the topology is made for; the topology also answers the user's
// "Source" and "Target" faces as paths.
class VyrHostSweepParameters : public VyrIQelParameterAccess
{
  VYR_DECLARE_CLASS(VyrHostSweepParameters)

public:
  HRESULT GetParameter(const char* name, VyrQelListOfPath& paths) override
  {
    paths.RemoveAll();
    VyrIQelMeshPart* part = MeshPart();
    if (!part || !name)
      return E_FAIL;
    return VyrHostSweepMesher::GetFaces(part, name, paths);
  }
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
      if (auto* sweep = dynamic_cast<VyrHostSweepMesher*>(mesher->GetImplementation()))
        part = sweep->GetMeshPartBeingMeshed();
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

VYR_DEFINE_EXTENSION(VyrHostSweepParameters, VyrIQelParameterAccess, "VyrQelSweep3DRulesMesher_Memory",
                     "VyrQelSweep3DTopology");
VYR_REGISTER_BOA(VyrIQelParameterAccess, VyrHostSweepParameters);

void VyrHostSweepMesher::DeclareLateTypes()
{
  VyrMetaClass::LateType("VyrQelSweep3DMesher", "VyrQelTopologyMesher");
  VyrMetaClass::LateType("VyrQelSweep3DRulesMesher", "VyrQelSweep3DMesher");
  VyrMetaClass::LateType(kLateType, "VyrQelSweep3DRulesMesher");
  VyrMetaClass::LateType(kTopologyLateType, "VyrQelTopology_Memory");
}

HRESULT VyrHostSweepMesher::SetFaces(VyrIQelMeshPart* part, std::string_view name, const std::vector<int>& faces)
{
  if (!part)
    return E_INVALIDARG;
  const VyrIQelMeshPartPrivate_var privatePart(part);
  VyrQelPath* support = part->GetSupport(1);  // a reference of ours
  VyrBody* body = support ? support->GetBody() : nullptr;
  HRESULT hr = privatePart && body ? S_OK : E_FAIL;
  // Every number must be a face of the body before any is named.
  for (const int face : faces)
    if (SUCCEEDED(hr) && !(face >= 1 && face <= body->GetNumberOfCells(2)))
      hr = E_FAIL;
  for (const int face : faces)
  {
    if (FAILED(hr))
      break;
    VyrQelPath* path = support->Clone();
    path->SetCells({body->GetCell(2, face)});
    hr = privatePart->AddLink(kFacesGroup, name, path);
    path->Release();
  }
  if (support)
    support->Release();
  return hr;
}

HRESULT VyrHostSweepMesher::GetFaces(VyrIQelMeshPart* part, std::string_view name, VyrQelListOfPath& paths)
{
  paths.RemoveAll();
  if (!part)
    return E_INVALIDARG;
  const VyrIQelMeshPartPrivate_var privatePart(part);
  if (!privatePart)
    return E_FAIL;
  VyrBaseUnknown* target = nullptr;
  for (int i = 1; SUCCEEDED(privatePart->GetLink(kFacesGroup, name, i, target)); ++i)
    if (auto* path = dynamic_cast<VyrQelPath*>(target))
      paths.Append(path);
  return paths.IsEmpty() ? S_FALSE : S_OK;
}

VyrHostSweepMesher::~VyrHostSweepMesher()
{
  if (_topologyComponent)
    _topologyComponent->Release();
}

HRESULT VyrHostSweepMesher::Remove()
{
  if (_topologyComponent)
    _topologyComponent->Release();
  _topologyComponent = nullptr;
  return VyrQelSweep3DMesherADP::Remove();
}

HRESULT VyrHostSweepMesher::InitializeMeshPart(VyrIQelMeshPart*)
{
  return S_OK;
}

VyrBaseUnknown* VyrHostSweepMesher::CreateMeshPartComponent(const VyrString& name)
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
