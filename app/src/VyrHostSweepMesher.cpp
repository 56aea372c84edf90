#include "VyrHostSweepMesher.h"

#include "VyrBody.h"
#include "VyrFillDictionary.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelMeshPartFactory.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelMeshPartPrivate_var.h"
#include "VyrIQelMesher.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelRulesMesherAdapter.h"
#include "VyrIQelSweep3DServices.h"
#include "VyrMetaClass.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"

VYR_DEFINE_EXTENSION(VyrHostSweepMesher, VyrQelSweep3DMesherADP, "VyrQelSweep3DRulesMesher_Memory");
VYR_REGISTER_TIE(VyrIQelMesher, VyrHostSweepMesher);
VYR_REGISTER_TIE(VyrIQelAdvancedMesher, VyrHostSweepMesher);
VYR_REGISTER_TIE(VyrIQelMeshPartFactory, VyrHostSweepMesher);
VYR_REGISTER_TIE(VyrIQelSweep3DServices, VyrHostSweepMesher);

namespace
{
// The component under whose name the part links the user's faces.
constexpr std::string_view kFacesGroup = "Topology";
}  // namespace

// The parameter access of the sweep mesher feature and of its topology: the parameters of the part
// that the mesher meshes, or that the topology is made for; the topology also answers the user's
// "Source" and "Target" faces as paths.
//
// The sweep mesher is a rules mesher, so a parameter is asked of its rules-mesher adapter first, as
// for every rules mesher: the adapter answers in the names and values of the surface meshing of the
// source face (the element shape as a quadrangle shape mode: quadrangle-dominant for hexahedra with
// wedges, quadrangles only for hexahedra only), and what it does not answer is read from the part's
// rules.
class VyrHostSweepParameters : public VyrHostMesherParameters<VyrHostSweepMesher>
{
  VYR_DECLARE_CLASS(VyrHostSweepParameters)

  using Rules = VyrHostMesherParameters<VyrHostSweepMesher>;

public:
  HRESULT GetParameter(const char* name, unsigned char& value) override { return Read(name, value); }
  HRESULT GetParameter(const char* name, VyrUnicodeString& value) override { return Read(name, value); }
  HRESULT GetParameter(const char* name, double& value) override { return Read(name, value); }
  HRESULT GetParameter(const char* name, int& value) override { return Read(name, value); }
  HRESULT GetParameter(const char* name, VyrQelListOfPath& paths) override
  {
    paths.RemoveAll();
    VyrIQelMeshPart* part = MeshPart();
    if (!part || !name)
      return E_FAIL;
    return VyrHostSweepMesher::GetFaces(part, name, paths);
  }
  // The source and target faces that the topology reads are links of the part that no stamp
  // follows: a stored sweep topology is never taken for the next request's.
  unsigned char IsBagUpToDate() override { return 0; }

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
    VyrIQelMeshPart* part = MeshPart();
    VyrIQelRulesMesherAdapter_var adapter;
    if (part && name)
      adapter.CastTo(part->GetComponent("Mesh"), IID_VyrIQelRulesMesherAdapter);
    return adapter ? adapter->GetParameter(part, VyrUnicodeString(name), value) : E_NOINTERFACE;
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
