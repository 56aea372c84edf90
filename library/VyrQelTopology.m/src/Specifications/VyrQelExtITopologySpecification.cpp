/*
 * Gives topology specifications their common base: default answers for the interface, access to
 * the topology, reading of the connector list, and error reporting. Access to the topology runs
 * through a services object that is created on first use, kept, and told which specification it
 * serves. Derived classes override the defaults, gather errors with AddError and publish them with
 * ReportFailure. References are handled in two ways: GetTopology, GetTopologyEdit and
 * GetGeometryLink hand one to the caller, while the manager, the algorithms and the local
 * specification come back as plain borrowed pointers.
 */
#include "VyrQelExtITopologySpecification.h"

#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyEdit.h"
#include "VyrIQelTopologySpecificationServices.h"
#include "VyrMathPoint.h"
#include "VyrObject.h"
#include "VyrQelEnvironment.h"
#include "VyrMsgCatalog.h"
#include "VyrQelError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelGeomError.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSpecificationTools.h"

#include <string>

VYR_DEFINE_CLASS(VyrQelExtITopologySpecification, VyrIQelTopologySpecification);

namespace
{
constexpr const char* kTopologyCatalog = "VyrQelTopologyErrors";
constexpr const char* kServicesLateType = "VyrQelTopologySpecificationServices";
}  // namespace

VyrQelExtITopologySpecification::VyrQelExtITopologySpecification() = default;

// The services and the gathered errors are each held by one reference, which is given back here.
VyrQelExtITopologySpecification::~VyrQelExtITopologySpecification()
{
  if (_Services)
    _Services->Release();
  _Services = nullptr;
  for (VyrQelGeomError* error : _Errors)
    error->Release();
  _Errors.clear();
}

HRESULT VyrQelExtITopologySpecification::Apply() { return S_OK; }

void VyrQelExtITopologySpecification::SetCreationNumber(unsigned number)
{
  if (VyrIQelTopologySpecificationServices* services = GetServices())
    services->SetCreationNumber(number);
}

// The number is 0 whenever the call fails, so a caller never sees a stale value.
HRESULT VyrQelExtITopologySpecification::GetCreationNumber(unsigned& number)
{
  number = 0;
  VyrIQelTopologySpecificationServices* services = GetServices();
  if (!services)
    return E_FAIL;
  services->GetCreationNumber(number);
  return S_OK;
}

bool VyrQelExtITopologySpecification::IsValidSelection(int, VyrBaseUnknown**) { return false; }

void VyrQelExtITopologySpecification::OnUnregister()
{
  if (VyrIQelTopologySpecificationServices* services = GetServices())
    services->OnUnregister();
}

void VyrQelExtITopologySpecification::OnRegister()
{
  if (VyrIQelTopologySpecificationServices* services = GetServices())
    services->OnRegister();
}

HRESULT VyrQelExtITopologySpecification::GetTopologicalObjects(VyrQelListOfTopologicalObject&)
{
  return S_OK;
}

HRESULT VyrQelExtITopologySpecification::PostApply() { return S_OK; }

HRESULT VyrQelExtITopologySpecification::RecognizeFeatures(VyrQelList<VyrQelGeometricFeature>&)
{
  return S_OK;
}

VyrIQelLocalSpecification* VyrQelExtITopologySpecification::GetLocalSpecification()
{
  const VyrIQelLocalSpecification_var local(static_cast<VyrBaseUnknown*>(this));
  return local.Get();  // the host object holds it; no reference is kept for the caller
}

// Call this before a new run: it releases the errors gathered by the last one and also has the
// error services remove those reported for this object. Without it ReportErrors would publish the
// old errors again.
void VyrQelExtITopologySpecification::ClearErrors()
{
  for (VyrQelGeomError* error : _Errors)
    error->Release();
  _Errors.clear();
  VyrQelErrorServices::RemoveErrors(this, 0, 0);
}

// The error is only stored here and is shown once ReportErrors runs. A null point gives an error
// without a position, and a size of 0 or less is replaced by the default size.
void VyrQelExtITopologySpecification::AddError(int number, const char* key, int severity, const double* point,
                                               double size)
{
  std::vector<VyrMathPoint> positions;
  if (point)
    positions.emplace_back(point[0], point[1], point[2]);
  auto* error = new VyrQelGeomError(number, key, kTopologyCatalog, severity,
                                    size > 0.0 ? size : kDefaultErrorSize, positions);
  _Errors.push_back(error);
}

// The errors stay in the list after this call, so a second call passes them on again until
// ClearErrors runs. An empty list is passed as a null pointer with a count of 0.
void VyrQelExtITopologySpecification::ReportErrors(const char* message)
{
  std::vector<VyrError*> errors(_Errors.begin(), _Errors.end());
  VyrQelErrorServices::CreateErrors(message ? message : "", this, static_cast<int>(errors.size()),
                                    errors.empty() ? nullptr : errors.data(), 0);
}

void VyrQelExtITopologySpecification::ReportFailure(const char* key, int severity, const char* warningCatalog,
                                                    const char* warningKey)
{
  VyrQelError::ReportError(key, kTopologyCatalog, this, severity);
  const VyrUnicodeString warning = VyrMsgCatalog::BuildMessage(warningCatalog, warningKey);
  ReportErrors(warning.ConvertToChar());
}

// The late type depends on the environment: with a value other than 0 it becomes
// "VyrQelTopologySpecificationServices_Memory". A failed attempt is not remembered, so the next
// call tries again.
VyrIQelTopologySpecificationServices* VyrQelExtITopologySpecification::GetServices()
{
  if (_Services)
    return _Services;
  std::string lateType = kServicesLateType;
  if (VyrQelEnvironment::GetEnvironment() != 0)
    lateType += "_Memory";
  // This host is let go at the end of the call; the reference from QueryInterface is the one that
  // _Services keeps until the destructor.
  VyrBaseUnknown_var host;
  host.Attach(new VyrObject(lateType.c_str()));
  void* found = nullptr;
  if (FAILED(host->QueryInterface(IID_VyrIQelTopologySpecificationServices, &found)) || !found)
    return nullptr;
  _Services = static_cast<VyrIQelTopologySpecificationServices*>(found);
  // The services start from this pointer when they look for the topology, so it must be set before
  // they are handed out.
  _Services->SetSpecification(this);
  return _Services;
}

VyrIQelTopology* VyrQelExtITopologySpecification::GetTopology()
{
  VyrIQelTopologySpecificationServices* services = GetServices();
  return services ? services->GetTopology() : nullptr;
}

// The reference on the topology is dropped before returning, so the manager is borrowed and must
// not be released by the caller.
VyrQelTopManager* VyrQelExtITopologySpecification::GetTopologyManager()
{
  VyrIQelTopology* topology = GetTopology();
  if (!topology)
    return nullptr;
  VyrQelTopManager* manager = topology->GetTopologyManager();
  topology->Release();
  return manager;
}

VyrQelTopManagerAlgorithms* VyrQelExtITopologySpecification::GetTopologyManagerAlgorithms()
{
  VyrIQelTopology* topology = GetTopology();
  if (!topology)
    return nullptr;
  VyrQelTopManagerAlgorithms* algorithms = topology->GetTopologyManagerAlgorithms();
  topology->Release();
  return algorithms;
}

// Tries the last object of the first connector, then the local specification; onSpecification
// tells which of them answered, 0 for the connector and 1 for the specification. The connector
// list must hold an object even when the link is found on the specification. On success the caller
// owns one reference to the link.
HRESULT VyrQelExtITopologySpecification::GetGeometryLink(VyrIQelGeometryLink*& link,
                                                         unsigned char& onSpecification)
{
  link = nullptr;
  onSpecification = 1;
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return VYR_FAIL("the specification has no local specification");
  VyrQelListOfPath connectors;
  const HRESULT read = local->GetSupports("ConnectorList", connectors);
  if (FAILED(read))
    return read;
  // The list counts from 1, so a size above 0 is what makes index 1 valid.
  VyrQelPath* first = connectors.Size() > 0 ? connectors[1] : nullptr;
  VyrBaseUnknown* leaf = first ? first->GetLastObject() : nullptr;
  if (!leaf)
    return VYR_FAIL("the connector list has no object");
  void* found = nullptr;
  if (SUCCEEDED(leaf->QueryInterface(IID_VyrIQelGeometryLink, &found)) && found)
    onSpecification = 0;
  else if (FAILED(local->QueryInterface(IID_VyrIQelGeometryLink, &found)))
    found = nullptr;
  if (!found)
    return VYR_FAIL("neither the connector nor the specification is a geometry link");
  link = static_cast<VyrIQelGeometryLink*>(found);
  return S_OK;
}

// Only a stored value of 1 gives true: it maps to 0. A stored 2 maps to 1, a missing value becomes
// 0 and maps to 2, and a negative value is kept, so all of these give false.
bool VyrQelExtITopologySpecification::IsBeforeSimplification()
{
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  int value = 0;
  if (!local || FAILED(local->GetAttribute("BeforeSimplification", value)))
    value = 0;
  // Enumerations count from 1; 0 means never set, which applies after the simplification.
  const int mapped = value == 0 ? 2 : (value > 0 ? value - 1 : value);
  return mapped == 0;
}

VyrIQelTopologyEdit* VyrQelExtITopologySpecification::GetTopologyEdit()
{
  VyrIQelTopology* topology = GetTopology();
  // GetEdit accepts a null topology and returns null for it, so one test before the release is
  // enough.
  VyrIQelTopologyEdit* edit = VyrQelTopSpecificationTools::GetEdit(topology);
  if (topology)
    topology->Release();
  return edit;
}

HRESULT VyrQelExtITopologySpecification::GetConnectorObjects(VyrQelListOfTopologicalObject& objects)
{
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return VYR_FAIL("the specification has no local specification");
  VyrIQelGeometryLink* link = nullptr;
  unsigned char onSpecification = 1;
  if (FAILED(GetGeometryLink(link, onSpecification)) || !link)
    return VYR_FAIL("the specification has no geometry link");
  VyrIQelGeometryLink_var held;
  held.Attach(link);
  // A link found on the specification itself names cells, which EditOwnCells deals with, so it is
  // refused here.
  if (onSpecification)
    return VYR_FAIL("the geometry link is the specification's own, not a connector's");
  return VyrQelTopSpecificationTools::GetLinkedObjects(link, local, objects);
}

// One linked object must itself be an edge and is returned. Several are taken as pieces of one cut
// edge, which EdgeOfPieces traces back to the whole. No object at all gives E_FAIL with a null
// edge.
HRESULT VyrQelExtITopologySpecification::GetEdge(VyrQelTopEdge*& edge)
{
  edge = nullptr;
  VyrQelListOfTopologicalObject objects;
  const HRESULT listed = GetConnectorObjects(objects);
  if (SUCCEEDED(listed) && objects.Size() > 1)
  {
    // GetConnectorObjects has already let go of its link, so the link is fetched a second time to
    // read the cell behind the pieces.
    VyrIQelGeometryLink* link = nullptr;
    unsigned char onSpecification = 1;
    GetGeometryLink(link, onSpecification);
    VyrIQelGeometryLink_var held;
    held.Attach(link);
    VyrIQelTopology_var topology;
    topology.Attach(GetTopology());
    edge = VyrQelTopSpecificationTools::EdgeOfPieces(link, topology, objects);
    return edge ? S_OK : E_FAIL;
  }
  if (FAILED(listed) || objects.Size() != 1 || !objects.GetAt(0) ||
      objects.GetAt(0)->GetDimension() != VyrQelTopologicalDimension::Edge)
    return E_FAIL;
  edge = static_cast<VyrQelTopEdge*>(objects.GetAt(0));
  return S_OK;
}

HRESULT VyrQelExtITopologySpecification::EditOwnCells(const OwnCellsEdit& edit)
{
  VyrIQelGeometryLink* link = nullptr;
  unsigned char onSpecification = 1;
  const HRESULT found = GetGeometryLink(link, onSpecification);
  if (FAILED(found))
    return found;
  VyrIQelGeometryLink_var held;
  held.Attach(link);
  // With a connector's link this returns success without calling edit, so success alone does not
  // tell that an edit was made.
  if (!onSpecification)
    return found;
  VyrQelTopManager* manager = GetTopologyManager();
  VyrIQelTopology_var topology;
  topology.Attach(GetTopology());
  if (!manager || !topology)
    return VYR_FAIL("there is no topology manager or no topology");
  VyrQelTopSpecificationTools::LinkedCells cells;
  VYR_TRY(cells.Read(link));
  // The link is no longer needed once its cells are read, so it is released before the edit
  // changes the topology.
  held = nullptr;
  VyrQelTopManagerAlgorithms* algorithms = topology->GetTopologyManagerAlgorithms();
  if (!algorithms)
    return VYR_FAIL("the topology has no algorithms");

  VyrQelTopSpecificationTools::ForcedContext context(manager, IsBeforeSimplification());
  // The cell and path arrays belong to the local LinkedCells and are freed when this method
  // returns, so edit may use them only during the call.
  return edit(*algorithms, OwnCells{cells.count, cells.cells, cells.paths, cells.LowestDimension(),
                                    cells.HighestDimension()});
}
