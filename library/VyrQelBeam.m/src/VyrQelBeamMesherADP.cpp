// The beam mesher: the support check of a body made of curves, the default distribution spec built
// from the beam parameters, the meshing of every edge partition with its report, and the removal of
// the mesh.
#include "VyrQelBeamMesherADP.h"

#include "VyrBody.h"
#include "VyrFillDictionary.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelError.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStTools.h"
#include "VyrQelSupportServices.h"
#include "VyrQelTimer.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"

// Meshing runs in stages that share the studio and the mesh part held by the base class. Check
// accepts or refuses the support, UpdateDefaultMesh turns the mesher's parameters into a default
// spec and studio settings, and GlobalMesh has the specs manager apply the specs, then exports the
// studio to the mesh and reports what failed. GlobalUnMesh empties the studio and exports it
// again. GlobalMesh builds no default spec itself, so UpdateDefaultMesh has to run before it for
// new parameters to count. Objects obtained along the way are reference counted and are released
// on the early returns too.
VYR_DEFINE_CLASS(VyrQelBeamMesherADP, VyrQelGenericMesher);

namespace
{
constexpr const char* kMeshersCatalog = "VyrQelMeshersError";
constexpr double kDefaultMinSizeRatio = 0.1;  // of the mesh size, when no minimum size for sags is given
constexpr int kContextDimension = 2;

// A user error on the mesh part; the result of its registration.
HRESULT RegisterError(const char* key, VyrIQelMeshPart* part, bool withRequest)
{
  VyrQelError* error = new VyrQelError(key, kMeshersCatalog);
  error->SetInformationOnErrorType(2);
  error->SetNLSDiagnosticParams(1, VyrQelError::BuildNLSName(part));
  // Only the error for cells of a wrong dimension asks for request parameters; the other keys get
  // the diagnostic alone.
  if (withRequest)
    error->SetNLSRequestParams(1, VyrQelError::BuildNLSName(nullptr));
  error->Register(part);
  error->Release();
  // The result is E_FAIL whatever Register returns, because GetBodyAndSupport relies on a failure
  // code to drop the path.
  return E_FAIL;
}

// The values that drive the default distribution; a name that cannot be read keeps its start value.
struct BeamParameters
{
  unsigned char Minimal = 0;
  double Size = 0.0;
  unsigned char AbsoluteSag = 0;
  unsigned char ProportionalSag = 0;
  double AbsoluteSagValue = 0.0;
  double ProportionalSagValue = 0.0;
  double MinSize = 0.0;
  int ElementOrder = -1;

  // Minimal and ElementOrder are left out: UpdateDefaultMesh reads them itself, Minimal early
  // because it decides which spec is created.
  void Read(VyrIQelParameterAccess* access)
  {
    access->GetParameter("MeshSizeValue", Size);
    access->GetParameter("AbsoluteSag", AbsoluteSag);
    access->GetParameter("ProportionalSag", ProportionalSag);
    access->GetParameter("AbsoluteSagValue", AbsoluteSagValue);
    access->GetParameter("ProportionalSagValue", ProportionalSagValue);
    access->GetParameter("MinSizeForSagsValue", MinSize);
  }

  // A switched-on sag must be positive, and the minimum size positive and not above the size.
  bool IsConsistent() const
  {
    // A switched-off sag is not judged, whatever its value. With size 10, minimum 1 and an
    // absolute sag of 0.5 switched on, the result is true; a minimum of 12, or a sag of 0, makes
    // it false. A minimum equal to the size passes.
    const double absolute = AbsoluteSag ? AbsoluteSagValue : 0.0;
    const double proportional = ProportionalSag ? ProportionalSagValue : 0.0;
    if (MinSize > Size || MinSize <= 0.0)
      return false;
    if (AbsoluteSag && absolute <= 0.0)
      return false;
    return !(ProportionalSag && proportional <= 0.0);
  }
};

void Print(VyrTrace* trace, const char* text)
{
  // The trace pointer may be null, and the text goes through %s so that a percent sign in it is
  // not read as a format.
  if (trace)
    trace->TraPrint("%s", text);
}
}  // namespace

VyrQelBeamMesherADP::VyrQelBeamMesherADP() = default;

VyrQelBeamMesherADP::~VyrQelBeamMesherADP() = default;

HRESULT VyrQelBeamMesherADP::BeforeUpdating(VyrIQelMeshPart*)
{
  return S_OK;
}

VyrBaseUnknown* VyrQelBeamMesherADP::GetImplementation()
{
  return this;
}

int VyrQelBeamMesherADP::IsATypeOf(VyrIQelMeshPart*, const VyrUnicodeString& type)
{
  // The comparison is exact and case-sensitive, so "1d" gives 0.
  return type.Str() == "1D" ? 1 : 0;
}

int VyrQelBeamMesherADP::GetContextDimension()
{
  return kContextDimension;
}

HRESULT VyrQelBeamMesherADP::Check(VyrIQelMeshPart* part)
{
  VyrBody* body = nullptr;
  VyrQelPath* support = nullptr;
  // Only the verdict is wanted here, so the support handed over on success is released at once.
  const HRESULT checked = GetBodyAndSupport(part, body, support);
  if (support)
    support->Release();
  return checked;
}

HRESULT VyrQelBeamMesherADP::GetBodyAndSupport(VyrIQelMeshPart* part, VyrBody*& body, VyrQelPath*& support)
{
  // Both outputs are cleared first and filled only on success, so a caller can test support alone
  // to know whether it has something to release.
  body = nullptr;
  support = nullptr;
  if (!part)
    return E_INVALIDARG;
  // The path comes with a reference that this method owns; each failure below releases it, and
  // success passes it to the caller.
  VyrQelPath* path = part->GetSupport(1);
  if (!path)
    return VYR_FAIL("the mesh part has no support");
  const HRESULT checked = VyrQelSupportServices::Check(path, part, 1);
  if (FAILED(checked))
  {
    path->Release();
    return checked;
  }
  VyrQelPathServices::SetContext(path, 1, 2);
  VyrQelPathServices::GetBody(path, body);

  HRESULT result = S_OK;
  if (!body)
    result = RegisterError("ERR_0004", part, false);
  else if (VyrQelSupportServices::IsUnmeshableBody(body))
    result = RegisterError("ERR_0017", part, false);
  else
  {
    int lowest = 0;
    int highest = 0;
    int count = 0;
    // A body of curves has 1 as both lowest and highest dimension. Edges mixed with faces give 1
    // and 2 and are refused with ERR_0005. The count is tested first because an empty body has no
    // meaningful dimensions and is reported like a missing one.
    VyrQelWdnServices::GetDimensions(body, lowest, highest, count);
    if (count == 0)
      result = RegisterError("ERR_0004", part, false);
    else if (lowest != 1 || highest != 1)
      result = RegisterError("ERR_0005", part, true);
  }
  if (FAILED(result))
  {
    path->Release();
    body = nullptr;
    return result;
  }
  support = path;
  return S_OK;
}

HRESULT VyrQelBeamMesherADP::UpdateDefaultMesh()
{
  if (!_studio)
    return VYR_FAIL("no studio");
  VyrIQelParameterAccess* access = nullptr;
  // The mesher asks itself for the interface, so the parameters come through whichever access is
  // bound to its type.
  if (FAILED(QueryInterface(IID_VyrIQelParameterAccess, reinterpret_cast<void**>(&access))) || !access)
    return VYR_FAIL("the mesher has no parameter access");
  // From here on each return path gives the access back without a release of its own.
  const VyrScopeExit releaseAccess([access] { access->Release(); });
  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specs manager");

  BeamParameters parameters;
  // This must be read before the spec is created, since the spec's type depends on it and is not
  // changed afterwards.
  access->GetParameter("MinimalMesh", parameters.Minimal);
  const char* type =
      parameters.Minimal ? "VyrQelStudioDistributionSpecMinimalObj" : "VyrQelStudioDistributionSpecObj";
  VyrIQelStSpec* spec = nullptr;
  specs->CreateSpec(type, spec);
  if (!spec)
    return VYR_FAIL("the distribution specification could not be made");
  parameters.Read(access);

  const bool sag = parameters.AbsoluteSag || parameters.ProportionalSag;
  // Inconsistent values are reported as a warning and then used as they are. Without a sag the
  // test is skipped, as the distribution is then driven by size alone.
  if (sag && !parameters.IsConsistent())
  {
    Print(VyrQelTraceServices::_Print, "VyrQelBeamMesherADP::UpdateDefaultMesh: Warning: Inconsistent parameters!\n");
    VyrQelError::ReportError("Mesh1DERR_0005", "VyrQelBeamError", _studio->GetBase(), 3);
  }
  // One active sag is enough for the Sag distribution. The values below are set in both cases, so
  // the type alone tells the spec which ones matter.
  const VyrUnicodeString distribution(sag ? "Sag" : "Isometric");
  spec->SetLocalSpecification("DistributionType", 1, &distribution);
  spec->SetLocalSpecification("SizeValue", 1, &parameters.Size);
  spec->SetLocalSpecification("AbsSag", 1, &parameters.AbsoluteSagValue);
  spec->SetLocalSpecification("ProSag", 1, &parameters.ProportionalSagValue);
  spec->SetLocalSpecification("MinSize", 1, &parameters.MinSize);

  access->GetParameter("ElementOrder", parameters.ElementOrder);
  _studio->SetElementOrder(parameters.ElementOrder);
  _studio->SetMeshSize(parameters.Size);
  // The studio gets a minimum size even when none is given: size 10 with minimum 0 yields 1.0,
  // while a minimum of 2.5 is kept.
  _studio->SetMinMeshSize(parameters.MinSize > 0.0 ? parameters.MinSize : kDefaultMinSizeRatio * parameters.Size);

  VyrIQelCriteriaSet* criteria = nullptr;
  const HRESULT built = VyrQelStServices::BuildCriteriaSet("VyrQelStMesh1D", criteria, 0);
  if (FAILED(built))
  {
    // The spec is not yet the default at this point, so the reference made by CreateSpec has to be
    // dropped here.
    spec->Release();
    return built;
  }
  _studio->SetCriteriaSet(criteria);
  if (criteria)
    criteria->Release();
  // The default spec is replaced last, so a failed criteria build returns before this, although
  // the studio already has the new order and sizes.
  specs->SetDefaultSpec(spec);
  spec->Release();
  return S_OK;
}

HRESULT VyrQelBeamMesherADP::GlobalMesh()
{
  VyrQelStSpecsManager* specs = _studio ? _studio->GetSpecManager() : nullptr;
  VyrIQelMesh* mesh = _meshPart ? _meshPart->GetMesh() : nullptr;
  if (!specs || !mesh)
    return E_FAIL;
  // The mesh may already hold nodes and elements, so the report shows differences: 120 nodes
  // before and 170 after give 50.
  const int nodesBefore = mesh->GetNumberOfNodes();
  const int elementsBefore = mesh->GetNumberOfElements();

  specs->RegisterStandbySpec(nullptr, 0);
  specs->MeshSpecifications();
  // The clock starts after MeshSpecifications, whose time is therefore in none of the printed
  // figures.
  const double meshStart = VyrQelTimer();
  specs->UpdateMesh(_meshPart, 0);
  const double meshEnd = VyrQelTimer();

  // What stayed unmeshed is emptied and exported empty; only edges count as failures.
  VyrQelStListOfPartitions unmeshed;
  _studio->GetUnMeshed(unmeshed);
  int failures = 0;
  for (VyrIQelStPartition* partition : unmeshed)
  {
    if (!partition)
      continue;
    // Emptying has to precede the export below, otherwise a partly meshed partition would be
    // exported as it stands.
    partition->EmptyWithSpec(1, 1, 0);
    if (partition->GetDimension() == 1)
      ++failures;
  }
  const double exportStart = VyrQelTimer();
  _studio->Export(1);
  const double exportEnd = VyrQelTimer();

  const int edges = static_cast<int>(_studio->GetNumberOfPartitions(1));
  const int nodes = mesh->GetNumberOfNodes() - nodesBefore;
  const int elements = mesh->GetNumberOfElements() - elementsBefore;
  VyrTrace* print = VyrQelTraceServices::_Print;
  // One edge partition is expected for each topological edge; 3 partitions against 4 edges, for
  // example, is traced and logged.
  const int topologicalEdges =
      VyrQelTopologyServices::GetNumberOfTopologicalObjects(_topology, VyrQelTopologicalDimension::Edge);
  if (edges != topologicalEdges)
  {
    if (print)
      print->TraPrint("\nInconsistency between the number of Partitions 1D (%d) and number of Topological edges(%d)\n",
                      edges, topologicalEdges);
    VYR_QEL_LOG_ERROR("\"Topology and Mesher inconsistency!!!\"", E_FAIL);
  }
  VyrQelStDumpPartition(_studio, VyrQelTraceServices::_MshRef);

  if (print)
  {
    print->TraPrint("\n");
    print->TraPrint("+-------------------+\n");
    print->TraPrint("| Mesh informations |\n");
    print->TraPrint("+-------------------+\n");
    print->TraPrint("\n");
    print->TraPrint("Mesh failed : %d/%d\n", failures, edges);
    print->TraPrint("Number of nodes     : %8d\n", nodes);
    print->TraPrint("Number of elements  : %8d\n", elements);
    print->TraPrint("\n");
    // The empty precision in the format counts as 0, so times print as whole milliseconds, 12.4 as
    // 12.
    print->TraPrint("Cpu Mesh            : %8.lf ms.\n", meshEnd - meshStart);
    print->TraPrint("Cpu Studio Export   : %8.lf ms.\n", exportEnd - exportStart);
    print->TraPrint("\n");
    // This span also covers the emptying between meshing and export, so it can exceed the sum of
    // the two lines above.
    print->TraPrint("Total mesh cpu      : %8.lf ms.\n", exportEnd - meshStart);
    print->TraPrint("\n");
  }
  if (failures > 0)
    VyrQelTraceServices::Exit("\"Beam Mesh failed\"", 2, __FILE__, __LINE__);
  // The list decides here and not failures, so an unmeshed partition that is no edge still leads
  // to the error below.
  if (unmeshed.GetNumberOf() == 0)
    return S_OK;

  VyrQelError* error = new VyrQelError("BeamMeshERR_0003", kMeshersCatalog);
  error->SetInformationOnErrorType(2);
  error->SetNLSRequestParams(1, VyrQelError::BuildNLSName(_meshPart));
  const HRESULT registered = error->Register(_meshPart);
  error->Release();
  return registered;
}

HRESULT VyrQelBeamMesherADP::GlobalUnMesh()
{
  if (!_studio || !_meshPart)
    return E_UNEXPECTED;
  // The order matters: the export passes on the studio's present state, so exporting first would
  // send the old mesh again.
  _studio->Empty(0);
  _studio->Export(1);
  return S_OK;
}
