// The surface mesher of a support path driven by its caller: support, size, topology, the short
// request and its global mesh, and the parameter access that answers the size.
#include "VyrEQelSurfaceMesherObj.h"

#include "VyrFillDictionary.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelParameterWriteAccess.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrListPtrVyrCell.h"
#include "VyrObject.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelError.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelSupportErrorReport.h"
#include "VyrQelSupportServices.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"

// Meshes a support path for a caller who sets the support and the size first. Mesh starts on the
// part, initialises, builds the topology and then runs GlobalMesh, which has the studio's specs
// manager do the meshing, empties what stayed unmeshed and optimises the rest. The size is held in
// one member that feeds the topology, the studio and the parameter access. The studio and the
// topology are shared by nearly all steps, so each step checks for them before use.
VYR_DEFINE_EXTENSION(VyrEQelSurfaceMesherObj, VyrQelGenericMesher, "VyrQelSurfaceMesherObj");
VYR_REGISTER_TIE(VyrIQelMesher, VyrEQelSurfaceMesherObj);
VYR_REGISTER_TIE(VyrIQelParameterAccess, VyrEQelSurfaceMesherObj);

namespace
{
constexpr const char* kClassName = "VyrEQelSurfaceMesherObj";
// With a mesh size of 20 the studio gets a minimum size of 2.
constexpr double kMinSizeRatio = 0.1;  // of the mesh size

}  // namespace

VyrEQelSurfaceMesherObj::VyrEQelSurfaceMesherObj() { VyrQelTraceServices::RegisterObject(1, this, kClassName); }

VyrEQelSurfaceMesherObj::~VyrEQelSurfaceMesherObj()
{
  if (_support)
    _support->Release();
  _support = nullptr;
  if (_topologyObject)
    _topologyObject->Release();
  _topologyObject = nullptr;
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelSurfaceMesherObj::SetSupport(VyrQelPath* path)
{
  // The new path is referenced before the old one is released. Setting the same path again could
  // otherwise destroy it in between. A null path clears the support.
  if (path)
    path->AddRef();
  if (_support)
    _support->Release();
  _support = path;
  return S_OK;
}

HRESULT VyrEQelSurfaceMesherObj::GetSupport(VyrQelPath*& path)
{
  // Lent without a new reference: the caller must not release it. The overload without arguments
  // does add one, which its caller has to release.
  path = _support;
  return S_OK;
}

VyrQelPath* VyrEQelSurfaceMesherObj::GetSupport()
{
  if (_support)
    _support->AddRef();
  return _support;
}

HRESULT VyrEQelSurfaceMesherObj::SetMeshSize(double size)
{
  // Stored before the topology is looked up, so the size is kept even when the call then fails.
  _meshSize = size;
  VyrIQelTopology* topology = GetTopology();
  if (!topology)
    return VYR_FAIL("the mesher has no topology");
  VyrIQelParameterWriteAccess* access = nullptr;
  if (FAILED(topology->QueryInterface(IID_VyrIQelParameterWriteAccess, reinterpret_cast<void**>(&access))) ||
      !access)
    return VYR_FAIL("the topology has no parameter write access");
  const HRESULT written = access->SetParameter("GeometrySizeValue", size);
  access->Release();
  return written;
}

// Gives null without a support, and otherwise a new object on each call. No pointer to it is kept
// here, so freeing it is up to the caller.
VyrQelSupportDefinition* VyrEQelSurfaceMesherObj::GetSupportDefinition()
{
  if (!_support)
    return nullptr;
  VyrListPtrVyrCell cells;
  VyrQelPathServices::GetCellsOfSupport(_support, cells, nullptr, -1, 0, 0, 0);
  return new VyrQelSupportDefinition(_support, 2, &cells);
}

// Creates the topology on first use and hands out the cached pointer afterwards. The pointer is
// lent: no reference is added for the caller.
VyrIQelTopology* VyrEQelSurfaceMesherObj::GetTopology()
{
  if (_topology)
    return _topology;
  if (!_topologyObject)
  {
    VyrBaseUnknown* object = new VyrObject("VyrQelTopologyObj");
    VyrIQelTopology* topology = nullptr;
    // The reference gained by the query is the one _topologyObject keeps. When the query fails the
    // member stays null, and the next call tries again.
    if (SUCCEEDED(object->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology))))
      _topologyObject = topology;
    object->Release();
  }
  // Two members now point to the same topology, so the second one needs a reference of its own.
  if (_topologyObject)
    _topologyObject->AddRef();
  _topology = _topologyObject;
  return _topology;
}

HRESULT VyrEQelSurfaceMesherObj::GetFeature(const VyrString& name, VyrBaseUnknown*& out)
{
  out = nullptr;
  if (name != "Topology")
    return E_FAIL;
  // Unlike GetTopology, this asks the mesher's own object for the topology and creates none.
  // Whichever of the two runs first fills the shared member. S_OK can come with a null out, so the
  // caller has to test the pointer too.
  if (!_topology)
  {
    VyrIQelTopology* topology = nullptr;
    if (SUCCEEDED(QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology))))
      _topology = topology;
  }
  out = _topology;
  return S_OK;
}

VyrBaseUnknown* VyrEQelSurfaceMesherObj::GetImplementation() { return this; }

int VyrEQelSurfaceMesherObj::GetDimension() { return 2; }

VyrString VyrEQelSurfaceMesherObj::GetWorkshopString() { return "VyrQelSurfaceWorkshop"; }

HRESULT VyrEQelSurfaceMesherObj::Mesh(VyrIQelMeshPart* part)
{
  if (!part || FAILED(Init(part)))
    return VYR_FAIL("no mesh part, or the mesher could not start on it");
  VYR_TRY(Initialize());
  // The order of the tests matters: the tessellation parameters are set once both topology and
  // studio are known to exist.
  if (!_topology || !_studio || FAILED(SetTesselationParameters(0)))
    return VYR_FAIL("no topology or studio, or the tessellation parameters could not be set");
  // The topology is built before GlobalMesh, which works on the result.
  VYR_TRY(_topology->Build());
  VYR_TRY(GlobalMesh());
  return S_OK;
}

HRESULT VyrEQelSurfaceMesherObj::BuildSupport(unsigned char)
{
  // Takes the same steps as Mesh up to the built topology, but does not start on a part and does
  // no meshing.
  VYR_TRY(Initialize());
  if (!_topology || !_studio || FAILED(SetTesselationParameters(0)))
    return E_FAIL;
  return _topology->Build();
}

// Releases nothing: it just tells whether a part and a topology are present.
HRESULT VyrEQelSurfaceMesherObj::Close(int) { return _meshPart && _topology ? S_OK : E_FAIL; }

HRESULT VyrEQelSurfaceMesherObj::GlobalMesh()
{
  if (!_studio || !_support || !_topology)
    return VYR_FAIL("no studio, support or topology");
  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specs manager");
  // The specs are registered first, as the next call meshes what the manager holds.
  VYR_TRY(specs->RegisterStandbySpec(nullptr, 0));
  const HRESULT meshed = specs->MeshSpecifications();
  VYR_TRY(meshed);
  specs->UpdateMesh(nullptr, 0);

  // Partitions that stayed unmeshed are left empty, their specs with them.
  VyrQelStListOfPartitions unmeshed;
  // Asked after meshing, when what is still unmeshed is known. Null entries in the list are passed
  // over.
  _studio->GetUnMeshed(unmeshed);
  for (int i = 0; i < unmeshed.GetNumberOf(); ++i)
    if (VyrIQelStPartition* partition = unmeshed[i])
      partition->EmptyWithSpec(1, 1, 0);

  // Comes last, so the emptied partitions are already cleared when the studio optimises.
  _studio->Optimize(0, nullptr, 1);
  return meshed;
}

HRESULT VyrEQelSurfaceMesherObj::GlobalUnMesh()
{
  if (!_studio)
    return E_UNEXPECTED;
  _studio->Empty(0);
  return S_OK;
}

HRESULT VyrEQelSurfaceMesherObj::GetAllElements(VyrQelStListOfObjects& elements)
{
  if (!_studio)
    return E_UNEXPECTED;
  // Walks the chain of partitions and hands each the same list. The list is not cleared here, so
  // the caller decides what it holds at the start.
  for (VyrIQelStPartition* partition = _studio->GetFirstPartition(); partition; partition = partition->GetNext())
    partition->GetComposition(VyrQelStTypeFace, elements);
  return S_OK;
}

HRESULT VyrEQelSurfaceMesherObj::UpdateDefaultMesh()
{
  if (!_studio)
    return VYR_FAIL("no studio");
  VyrIQelParameterAccess* access = nullptr;
  // The interface is a precondition and nothing is read through it, hence the release right after
  // the test.
  if (FAILED(QueryInterface(IID_VyrIQelParameterAccess, reinterpret_cast<void**>(&access))) || !access)
    return VYR_FAIL("the mesher has no parameter access");
  access->Release();

  // Agrees with the ElementOrder of 1 that GetParameter answers; change both together.
  _studio->SetElementOrder(1);

  VyrIQelCriteriaSet* criteria = nullptr;
  VYR_TRY(VyrQelStServices::BuildCriteriaSet("VyrQelStMeshQuadFree", criteria, 0));
  if (criteria)
  {
    _studio->SetCriteriaSet(criteria);
    // The condense set is a copy narrowed to MinHeight, so it is made only when the source set has
    // that criterion.
    if (criteria->HasCriterion("MinHeight"))
    {
      VyrIQelCriteriaSet* condense = nullptr;
      VyrQelCriteriaSetServicesPrivate::BuildWithCopy(criteria, condense, "MinHeight", nullptr, 1);
      if (condense)
      {
        _studio->SetCriteriaSetForCondense(condense);
        condense->Release();
      }
    }
    criteria->Release();
  }

  VyrIQelCriteriaSet* shape = nullptr;
  // The status is kept because it is also the method's result when the later steps have run.
  const HRESULT shaped = VyrQelStServices::BuildCriteriaSet("VyrQelStOperSplitQuadFree", shape, 0);
  VYR_TRY(shaped);
  if (shape)
  {
    _studio->SetCriteriaSetForShape(shape);
    shape->Release();
  }

  if (VyrQelStSpecsManager* specs = _studio->GetSpecManager())
  {
    VyrIQelStSpec* spec = nullptr;
    specs->CreateSpec("VyrQelStudioFrontQuadSpecObj", spec);
    if (spec)
    {
      // Passes one value by address. The studio's own sizes are set in this same branch, so
      // without a spec they stay as they were.
      spec->SetLocalSpecification("MeshSize", 1, &_meshSize);
      specs->SetDefaultSpec(spec);
      _studio->SetMeshSize(_meshSize);
      _studio->SetMinMeshSize(kMinSizeRatio * _meshSize);
      spec->Release();
    }
  }
  return shaped;
}

HRESULT VyrEQelSurfaceMesherObj::InternalCheck(VyrIQelMeshPart* part, unsigned char)
{
  if (!part)
    return E_INVALIDARG;
  // This overload adds a reference. The checks below therefore store their result instead of
  // returning, so that the release at the end is reached.
  VyrQelPath* path = GetSupport();
  if (!path)
    return VYR_FAIL("the mesher has no support");

  VyrQelPathServices::SetContext(path, 1, 12);
  VyrBody* body = nullptr;
  VyrQelPathServices::GetBody(path, body);

  HRESULT result = S_OK;
  // A missing body is ruled out first because the later checks use it.
  if (!body)
    result = VyrQelReportSupportError("ERR_0004", part, nullptr);
  else if (VyrQelSupportServices::IsUnmeshableBody(body))
    result = VyrQelReportSupportError("ERR_0017", part, nullptr);
  else
  {
    int first = 0;
    int second = 0;
    int third = 0;
    VyrQelWdnServices::GetDimensions(body, first, second, third);
    // Tested before the first count: counts of 1, 0, 0 give ERR_0004, while 1, 4, 2 give ERR_0005
    // with the name of the support.
    if (third == 0)
      result = VyrQelReportSupportError("ERR_0004", part, nullptr);
    else if (first <= 1)
    {
      const VyrUnicodeString supportName = VyrQelError::BuildNLSName(path->GetLastObject());
      result = VyrQelReportSupportError("ERR_0005", part, &supportName);
    }
  }
  path->Release();
  return result;
}

// The parameter access.
HRESULT VyrEQelSurfaceMesherObj::GetParameter(const char* name, int& value)
{
  value = 0;
  // The null test guards the string construction. Names other than ElementOrder fail with a value
  // of 0.
  if (name && VyrString(name) == "ElementOrder")
  {
    value = 1;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT VyrEQelSurfaceMesherObj::GetParameter(const char* name, double& value)
{
  value = 0.0;
  if (name && VyrString(name) == "MeshSize")
  {
    // Answers the size last given to SetMeshSize, even if the topology refused it.
    value = _meshSize;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT VyrEQelSurfaceMesherObj::GetParameter(const char*, VyrQelListOfPath&) { return E_FAIL; }

HRESULT VyrEQelSurfaceMesherObj::GetParameter(const char*, unsigned char& value)
{
  value = 0;
  return E_NOTIMPL;
}

HRESULT VyrEQelSurfaceMesherObj::GetParameter(const char*, VyrUnicodeString& value)
{
  value = VyrUnicodeString();
  return E_FAIL;
}

HRESULT VyrEQelSurfaceMesherObj::GetParameterStamp(const char*, unsigned int& stamp)
{
  stamp = 0;
  return E_NOTIMPL;
}

HRESULT VyrEQelSurfaceMesherObj::GetBagStamp(unsigned int& stamp)
{
  stamp = 0;
  return E_NOTIMPL;
}

// Succeeds without touching the mesh size, which lives in a member and stays readable.
HRESULT VyrEQelSurfaceMesherObj::RemoveParameters() { return S_OK; }

HRESULT VyrEQelSurfaceMesherObj::UpdateBag() { return S_OK; }

// Stays 0 even right after UpdateBag, which does no work here.
unsigned char VyrEQelSurfaceMesherObj::IsBagUpToDate() { return 0; }

HRESULT VyrEQelSurfaceMesherObj::GetBagUpdateStamp(unsigned int& stamp)
{
  stamp = 0;
  return E_NOTIMPL;
}
