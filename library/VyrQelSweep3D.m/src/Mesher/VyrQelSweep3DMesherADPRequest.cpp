// The sweep 3D mesher's request: support and topology, the source faces meshed in 2D, one volume
// partition over every face partition, and the sweep spec run by the specs manager.
#include "VyrQelSweep3DMesherADP.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "VyrIQelMeshPart.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrIQelRule.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrQelError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshPartServicesPrivate.h"
#include "VyrQelPath.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStTools.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelSurfaceMesherADP.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

namespace
{
constexpr const char* kSweepCatalog = "VyrQelSweep3DError";
constexpr int kCompletelyMeshed = 4;

// An error object on the part, named after it; the result of its registration.
HRESULT RegisterPartError(const char* key, const char* catalog, VyrIQelMeshPart* part, bool& allocated)
{
  // The allocated flag lets the caller tell a lack of memory from a failed registration. The local
  // reference is released whether or not the registration succeeds.
  auto* error = new (std::nothrow) VyrQelError(key, catalog);
  allocated = error != nullptr;
  if (!error)
    return E_OUTOFMEMORY;
  error->SetInformationOnErrorType(2);
  error->SetNLSDiagnosticParams(1, VyrQelError::BuildNLSName(part));
  const HRESULT registered = error->Register(part);
  error->Release();
  return registered;
}

// The face partitions of the studio that hold elements, in studio order.
std::vector<VyrIQelStPartition*> FacesHoldingElements(VyrIQelStudio* studio)
{
  std::vector<VyrIQelStPartition*> faces;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    if (partition->GetDimension() == 2 && !partition->IsEmpty())
      faces.push_back(partition);
  return faces;
}

// Rules of the surface meshing (fillet and hole specs among them) may mesh faces besides the
// selected source. Such a mesh is no capture: left in place, the sweep would find a side that
// already holds elements, warn that a captured side does not fit its layers and mesh it again.
// Meshes that were there before the source meshing (the captures) are kept.
void DropMeshesBesideTheSource(VyrIQelStudio* studio, const VyrQelStListOfPartitions& sources,
                               const std::vector<VyrIQelStPartition*>& heldBefore)
{
  for (VyrIQelStPartition* face : FacesHoldingElements(studio))
    if (!sources.IsIn(face) && std::find(heldBefore.begin(), heldBefore.end(), face) == heldBefore.end())
      face->Empty(1);
}

bool SkipVolumeMesh()
{
  // The environment is read once for the process, so a later change has no effect. Only the
  // presence of the variable counts, not its value.
  static const bool skip = std::getenv("VyrQelSkip3DMesh") != nullptr;
  return skip;
}
}  // namespace

// Gives up what a request has built. It runs at the end of Mesh and again from the destructor, so
// released pointers are set to null and a second run finds nothing left to release. The captured
// layer count and the face counts are not reset here but in Initialize.
HRESULT VyrQelSweep3DMesherADP::Remove()
{
  if (_CapturedStudio)
  {
    _CapturedStudio->Remove();
    _CapturedStudio->Release();
    _CapturedStudio = nullptr;
  }
  if (_SupportPath)
  {
    _SupportPath->Release();
    _SupportPath = nullptr;
  }
  _MinThickness = _MaxThickness = _SourceArea = _TargetArea = 0.0;
  _SourcePartitions.Reset();
  _TargetPartitions.Reset();
  _SourceFaces.RemoveAll();
  _TargetFaces.RemoveAll();
  _FacesComputed = 0;
  _StatusOnly = 0;
  return VyrQelExtIRulesMesher::Remove();
}

VyrBaseUnknown* VyrQelSweep3DMesherADP::GetImplementation() { return this; }

int VyrQelSweep3DMesherADP::IsATypeOf(VyrIQelMeshPart* /*part*/, const VyrUnicodeString& type)
{
  return type.Str() == "3D" ? 1 : 0;
}

// Each step runs only if the one before succeeded, and the first failure is what the caller gets.
// Remove runs in either case, so nothing built for a failed request is carried into the next one.
HRESULT VyrQelSweep3DMesherADP::Mesh(VyrIQelMeshPart* part)
{
  if (!part)
    return E_FAIL;
  VyrQelErrorServices::RemoveErrors(part, 0, 0);
  HRESULT result = Init(part);
  if (SUCCEEDED(result))
    result = BuildSupport(0, 0);
  if (SUCCEEDED(result))
    result = GlobalMesh();
  if (SUCCEEDED(result))
    result = CloseEdition();
  Remove();
  return result;
}

// Both arguments are ignored, and the base is called with the same fixed pair every time. The
// topology is simplified only after a successful build.
HRESULT VyrQelSweep3DMesherADP::BuildSupport(unsigned char /*replay*/, unsigned char /*withStudio*/)
{
  const HRESULT built = VyrQelGenericMesher::BuildSupport(0, 1);
  if (SUCCEEDED(built) && _topology)
    return _topology->Simplify();
  return built;
}

// Clears the same state as Remove and also what must not pass from one request to the next: the
// captured layer count, the reported mark, the target state and the face counts.
HRESULT VyrQelSweep3DMesherADP::Initialize()
{
  if (!_meshPart)
    return E_FAIL;
  if (_CapturedStudio)
  {
    _CapturedStudio->Remove();
    _CapturedStudio->Release();
    _CapturedStudio = nullptr;
  }
  if (_SupportPath)
  {
    _SupportPath->Release();
    _SupportPath = nullptr;
  }
  _MinThickness = _MaxThickness = _SourceArea = _TargetArea = 0.0;
  _TargetStateAtCapture = 0;
  _SourcePartitions.Reset();
  _TargetPartitions.Reset();
  _SourceFaces.RemoveAll();
  _TargetFaces.RemoveAll();
  _FacesComputed = 0;
  _KeptFaces = _ReplacedFaces = _OtherFaces = 0;
  _CapturedLayers = 0;
  _CaptureFailureReported = 0;
  _StatusOnly = 0;
  return VyrQelExtIRulesMesher::Initialize();
}

HRESULT VyrQelSweep3DMesherADP::InitializeStudio()
{
  if (!_studio)
    return E_UNEXPECTED;
  const HRESULT initialized = VyrQelExtIRulesMesher::InitializeStudio();
  // The studio starts in dimension 2 because the source faces are meshed first. Mesh3D and the
  // capture report raise it to 3 before they build the volume partition.
  _studio->SetDimension(2);
  return initialized;
}

HRESULT VyrQelSweep3DMesherADP::LoadInitTopology()
{
  if (!_meshPart)
    return E_UNEXPECTED;
  // Initialize comes first, since it resets the mesher's state. The tessellation parameters must
  // then be in place before the topology is loaded.
  VYR_TRY(Initialize());
  if (!_topology)
    return E_UNEXPECTED;
  if (FAILED(SetTesselationParameters(0)))
    return VYR_FAIL("the tessellation parameters could not be set");
  return _topology->LoadInitTopology();
}

// Does nothing by design of the call order: GlobalMesh takes the captures itself through
// UpdateMeshFaceCapture, after the volume and its lateral sides have been verified.
HRESULT VyrQelSweep3DMesherADP::UpdateMeshCapture(int /*mode*/) { return S_FALSE; }

int VyrQelSweep3DMesherADP::GetDimension() { return 3; }

int VyrQelSweep3DMesherADP::GetContextDimension() { return 8; }

HRESULT VyrQelSweep3DMesherADP::UnstreamTopology(VyrQelStreamStatus& /*status*/) { return E_NOTIMPL; }

HRESULT VyrQelSweep3DMesherADP::UnstreamStudio(VyrQelStreamStatus& /*status*/) { return E_NOTIMPL; }

HRESULT VyrQelSweep3DMesherADP::StreamTopology(VyrQelStreamStatus& /*status*/) { return E_NOTIMPL; }

HRESULT VyrQelSweep3DMesherADP::StreamStudio(VyrQelStreamStatus& /*status*/) { return E_NOTIMPL; }

// Must follow every change to the active edges. The stored source and target lists are dropped
// first, as they may name partitions that the synchronization replaces, and the next request for
// them starts from an empty list.
void VyrQelSweep3DMesherADP::UpdatePartitioning()
{
  _SourcePartitions.Reset();
  _TargetPartitions.Reset();
  if (!_studio)
    return;
  if (VyrIQelStPartitionManager* manager = _studio->GetPartitionManager())
    manager->SynchronizePartitions();
}

// Runs a request in a fixed order: verify the shape, take the captures, clear guides with the
// wrong layer count, mesh the source in 2D, export, then sweep the volume and export again. The
// capture has to come before the source meshing, which leaves out the faces already complete.
HRESULT VyrQelSweep3DMesherADP::GlobalMesh()
{
  if (!_meshPart || !_studio)
    return E_UNEXPECTED;
  VYR_TRY(VerifySingleConnVolume());
  VYR_TRY(VerifyLateralSidesMappability());
  // A status request may have left this set, and UpdateMeshFaceCapture would then stop before
  // emptying the partial faces.
  _StatusOnly = 0;
  VYR_TRY(UpdateMeshFaceCapture());

  VyrBaseUnknown* component = _meshPart->GetComponent("Mesh");
  VyrIQelMesherParameterAccess_var access(component);
  if (!component || !access)
    return VYR_FAIL("the mesh part has no mesh component with parameter access");

  // A layer count that the guides must carry: the user's, else the one read from captured guides.
  int useCount = 0;
  access->GetGlobalSpecification(_meshPart, "UseNbElements", useCount);
  int layers = _CapturedLayers;
  if (useCount == 2)
  {
    // Zeroed first, so that if no value is written no count is forced on the guides, not even the
    // captured one.
    layers = 0;
    access->GetGlobalSpecification(_meshPart, "NbElementsValue", layers);
  }
  if (layers >= 1)
  {
    VyrQelStListOfPartitions guides;
    VyrQelStListOfPartitions imposed;
    GetGuidePartitions(guides, imposed);
    // With 4 layers asked for, a guide captured with 5 edges is emptied and one with 4 is kept. An
    // unmeshed guide has 0 edges and is emptied too, which costs nothing.
    for (VyrIQelStPartition* guide : guides)
      if (guide && guide->GetNumberOf(1) != layers)
        guide->Empty(1);
  }

  // The result is held back, not returned at once, so that the source mesh is exported even after
  // a failure. The volume is attempted only if this step succeeded.
  HRESULT result = UpdateMeshSource();
  _studio->Export(1);
  if (SkipVolumeMesh())
    return result;

  // Prepares the second export at the end: the record of exported entities is reset and the
  // surface elements are marked as not exportable.
  _studio->ResetExportedEntities(1);
  for (VyrIQelStPartition* partition = _studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* object = partition->GetFirst(2); object; object = object->GetNext())
      object->Exportable(0);
  VyrQelStDumpPartition(_studio, VyrQelTraceServices::_MshRef);

  if (SUCCEEDED(result))
  {
    result = Mesh3D(_meshPart);
    // One sweep fills one volume: a body of several never comes out whole, even when the studio
    // holds only the volume of the chosen faces and reads as completely meshed.
    const bool several = FAILED(VerifySingleVolume());
    if (SUCCEEDED(result) && (several || _studio->GetMeshState() < kCompletelyMeshed))
    {
      bool allocated = true;
      result = ReportIncompleteVolume(allocated);
      if (!allocated)
        return E_OUTOFMEMORY;
    }
  }
  // After a failure the studio is emptied, yet the export below still runs. If that export fails,
  // its code replaces the earlier one.
  if (FAILED(result))
    _studio->Empty(0);
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint("VyrQelSweep3DMesherADP::GlobalMesh HR:%d \n", static_cast<int>(result));
  const HRESULT exported = _studio->Export(1);
  if (FAILED(exported))
    result = exported;
  VyrQelMeshPartServicesPrivate::CleanMesh(_meshPart, 2);

  int capture = 0;
  // Linked parts are recorded only after success and from mode 2 upwards. In mode 0 captures are
  // still taken but no parts are recorded here, and mode 1 takes none.
  if (SUCCEEDED(result) && SUCCEEDED(_meshPart->GetParameter("Mesh", "AutomaticMeshCapture", capture)) &&
      capture >= 2)
  {
    VyrQelListOfMeshPart* first = nullptr;
    VyrQelListOfMeshPart* second = nullptr;
    VyrQelMeshPartServicesPrivate::ComputeLinkedMeshParts(_meshPart, first, second);
    if (VyrQelStSpecsManager* specs = _studio->GetSpecManager())
      specs->SetCapturedMeshParts(second);
    delete first;
    delete second;
  }
  DumpStatistics(0);
  return result;
}

HRESULT VyrQelSweep3DMesherADP::ReportIncompleteVolume(bool& allocated)
{
  const bool several = FAILED(VerifySingleVolume());
  const HRESULT registered = several
                                 ? RegisterPartError("Sweep3DERR_0037", kSweepCatalog, _meshPart, allocated)
                                 : RegisterPartError("ERR_0003", "VyrQelMesherUpdateError", _meshPart, allocated);
  // A half-meshed volume stays a failure; a failed registration reports its own code.
  return FAILED(registered) ? registered : E_FAIL;
}

// Sets up the single volume and its sweep spec, then lets the specs manager run it. Captures that
// the sweep could not keep are posted as errors on the part, but they do not change the result.
HRESULT VyrQelSweep3DMesherADP::Mesh3D(VyrIQelMeshPart* part)
{
  if (!part)
    return E_INVALIDARG;
  if (!_studio)
    return E_UNEXPECTED;
  _studio->SetDimension(3);
  VYR_TRY(BuildCellPartition());
  VYR_TRY(UpdateSweep3DSpec());
  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return E_UNEXPECTED;
  const HRESULT result = specs->UpdateMesh(nullptr, 1);
  VyrIQelStSpec* spec = specs->GetDefaultSpec();
  if (FAILED(result) || !spec)
    return result;

  struct CaptureReport
  {
    const char* attribute;
    const char* key;
  };
  static const CaptureReport kReports[] = {{"TargetCaptureFailed", "Sweep3DERR_0020"},
                                           {"LateralCaptureFailed", "Sweep3DERR_0018"}};
  for (const CaptureReport& report : kReports)
  {
    // Starts at -1, so an attribute that the spec does not fill in is not taken for a failure.
    int failed = -1;
    spec->GetLocalSpecification(report.attribute, 1, &failed);
    if (failed != 1)
      continue;
    VyrQelError::ReportError(report.key, kSweepCatalog, part, 3);
    _CaptureFailureReported = 1;
    if (VyrTrace* trace = VyrQelTraceServices::_MshRef)
      trace->TraPrint("Mesh capture failed\n");
  }
  return result;
}

// Meshes the source faces that the captures did not complete, using the surface mesher on a
// selection of tags. A failure is posted on the part and returned as E_FAIL, but only after the
// selection has been withdrawn, stray meshes dropped and the partitions updated.
HRESULT VyrQelSweep3DMesherADP::UpdateMeshSource()
{
  if (!_studio)
    return E_UNEXPECTED;
  _studio->SetElementOrder(1);
  if (!_studio->GetSpecManager())
    return VYR_FAIL("the studio has no specs manager");

  VyrQelStListOfPartitions sources;
  GetSourcePartitions(sources);
  VyrQelStListOfPartitions fathers;
  bool allCaptured = true;
  for (VyrIQelStPartition* source : sources)
  {
    if (!source || source->GetMeshState() != kCompletelyMeshed)
    {
      allCaptured = false;
      break;
    }
    VyrQelStListOfPartitions own;
    source->GetAllFathers(own);
    for (VyrIQelStPartition* father : own)
      fathers.Add(father);
  }
  if (allCaptured)
  {
    // The whole source comes from a capture: the volume may need sizes down to its edges'.
    fathers.RemoveDuplicates();
    double size = 0.0;
    VyrQelStudioOfMeshServices::ComputeSizes(fathers, size);
    // The minimum size is only ever lowered. If the captured edges give a size of 3.0, a minimum
    // of 2.0 becomes 1.5, while a minimum of 1.0 stays.
    if (size / 2.0 > 0.0 && _studio->GetMinMeshSize(1) > size / 2.0)
      _studio->SetMinMeshSize(size / 2.0);
  }

  // Complete faces are left out of the selection, so a captured source mesh is not offered for
  // meshing again.
  _SelectedTags.RemoveAll();
  for (VyrIQelStPartition* source : sources)
    if (source && source->GetMeshState() != kCompletelyMeshed)
      _SelectedTags.Append(static_cast<int>(source->GetTag()));
  // Must be noted before the surface meshing, because afterwards captured side meshes could not be
  // told from those that the rules added.
  const std::vector<VyrIQelStPartition*> heldBefore = FacesHoldingElements(_studio);
  _studio->SetListOfSelectedPartitions(&_SelectedTags);
  const HRESULT meshed = VyrQelSurfaceMesherADP::GlobalMesh();
  // The studio was given the address of a member list that other methods refill, so the selection
  // is withdrawn on failure as well.
  _studio->SetListOfSelectedPartitions(nullptr);
  DropMeshesBesideTheSource(_studio, sources, heldBefore);
  HRESULT result = S_OK;
  if (FAILED(meshed))
  {
    VyrQelError::ReportError("Sweep3DERR_0008", kSweepCatalog, _meshPart, 2);
    result = E_FAIL;
  }
  UpdatePartitioning();
  return result;
}

// Creates one volume partition bounded by all the faces of the studio. If a volume is already
// there it returns S_FALSE, so a repeated call does not add a second.
HRESULT VyrQelSweep3DMesherADP::BuildCellPartition()
{
  if (!_studio)
    return E_UNEXPECTED;
  if (_studio->GetNumberOfPartitions(3) != 0)
    return S_FALSE;
  const unsigned int count = _studio->GetNumberOfPartitions(-1);
  if (count < 1)
    return VYR_FAIL("the studio has no partitions");
  std::vector<VyrIQelStPartition*> faces;
  try
  {
    // The count covers partitions of all dimensions and so is an upper bound for the faces.
    // Reserving it here keeps the later push_back calls from allocating outside the try block.
    faces.reserve(count);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  unsigned int largestTag = 0;
  for (VyrIQelStPartition* partition = _studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    if (partition->GetDimension() == 2)
      faces.push_back(partition);
    if (partition->GetTag() > largestTag)
      largestTag = partition->GetTag();
  }
  auto* volume = new (std::nothrow) VyrQelExtIStPartition3D();
  if (!volume)
    return E_OUTOFMEMORY;
  // One more than the largest tag in use, so it cannot clash: with tags up to 41 the volume gets
  // 42.
  volume->SetTag(largestTag + 1);
  volume->Initialize(_studio, static_cast<unsigned int>(faces.size()), faces.data(), nullptr);
  volume->Release();
  return S_OK;
}

// When the base has released some meshes, the partitions are synchronized and everything that
// depended on them is rebuilt: the selection, the caller's list and the count. Unlike
// UpdateMeshSource, it selects every source face, complete or not.
HRESULT VyrQelSweep3DMesherADP::UnconstrainInvalidMeshes(VyrQelStListOfPartitions& partitions, int& count)
{
  if (!_studio)
    return E_FAIL;
  VyrQelSurfaceMesherADP::UnconstrainInvalidMeshes(partitions, count);
  if (count == 0)
    return S_OK;
  UpdatePartitioning();
  VyrQelStListOfPartitions sources;
  GetSourcePartitions(sources);
  _SelectedTags.RemoveAll();
  for (VyrIQelStPartition* source : sources)
    if (source)
      _SelectedTags.Append(static_cast<int>(source->GetTag()));
  _studio->SetListOfSelectedPartitions(&_SelectedTags);
  partitions.Reset();
  _studio->GetUnMeshed(partitions);
  count = partitions.GetNumberOf();
  return S_OK;
}

HRESULT VyrQelSweep3DMesherADP::CheckMesh()
{
  // A selection may still be set from UnconstrainInvalidMeshes, so it is withdrawn before the base
  // checks the mesh.
  if (_studio)
    _studio->SetListOfSelectedPartitions(nullptr);
  return VyrQelSurfaceMesherADP::CheckMesh();
}

HRESULT VyrQelSweep3DMesherADP::AddDefaultRulesForMappedMeshing()
{
  // The base adds its default rules first, since the hole rules must be in the set before they can
  // be found and switched off. They stay in the set, only inactive.
  VyrQelExtIRulesMesher::AddDefaultRulesForMappedMeshing();
  VyrQelRulesSet* rules = GetRulesSet();
  if (!rules)
    return E_UNEXPECTED;
  VyrQelRuleFilter filter;
  filter.Type = "VyrQelStMesh3DHoleRule_Volatile";
  VyrQelList<VyrIQelRule> found;
  rules->GetRules(found, filter);
  for (int i = 0; i < found.Size(); ++i)
    if (found[i])
      found[i]->SetActivity(0);
  return S_OK;
}
