// The front spec: its registration on the host's late types, the choice of its method, its
// parameters and the specification operations that the specs manager asks of it.
#include "VyrEQelFrontStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelBoundaryMesh.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelError.h"
#include "VyrQelF2DMesher.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <cstring>
#include <string>

// Turns the values stored on a specification into mesher parameters, and reports from them which
// conditions it puts on its partitions and whether it is valid or meshed. The method is chosen
// once and cached; LoadAttributes may then replace it with the quadrangle-only one. Boundary edge
// counts are computed when a condition on an edge is first asked for and are kept until
// ResetComputation drops them, so a new size or support shows in the conditions only after that
// call. UpdateMesh reads parameters and switches once and hands each partition to MeshPartition,
// while OptimizeHoles runs the mesher on its own for a face that is not meshed yet.
VYR_DEFINE_EXTENSION(VyrEQelFrontStSpec, VyrIQelStSpec, "VyrQelStudioFrontQuadSpec", "VyrQelStudioFrontTriaSpec",
                     "VyrQelStudioFrontQuadOnlySpec", "VyrQelStudioFrontQuadSpecObj", "VyrQelStudioFrontQuadNewSpec",
                     "VyrQelStudioFrontQuadNewSpecObj", "VyrQelStudioFrontTriaSpecObj",
                     "VyrQelStudioFrontQuadOnlySpecObj", "VyrQelStudioFrontQuadSplitSpecObj",
                     "VyrQelStudioFrontTriaSpec_Memory", "VyrQelStudioFrontQuadSpec_Memory");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelFrontStSpec);

namespace
{
constexpr double kDefaultMinSizeRatio = 0.1;  // of the mesh size, for a minimum size of 0
constexpr int kQuadrangles = 2;               // the "ElementShape" of quadrangle meshes
constexpr int kHoleOptimizationMode = 4;

bool Contains(const std::string& text, const char* part)
{
  return text.find(part) != std::string::npos;
}

void Print(const char* format, unsigned int tag, int value)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, tag, value);
}
}  // namespace

VyrEQelFrontStSpec::VyrEQelFrontStSpec() : _boundaryEdges(10)
{
  SetMeshMethod(VyrString("Frontal"));
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelFrontStSpec");
}

VyrEQelFrontStSpec::~VyrEQelFrontStSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelFrontStSpec");
  _countsComputed = 0;
  _edgeCounts.reset();
}

// The late type of the host object decides; it is known once the specification is made on that object.
int VyrEQelFrontStSpec::GetMethod()
{
  // The first answer is kept, so a later change of the switches has no effect on this object.
  if (_methodChosen)
    return _method;
  const VyrBaseUnknown* host = GetExtendedObject();
  const std::string lateType = host ? host->IsA() : IsA();
  static const VyrSwitch newFrontal("VyrQelNewFrontal");
  static const VyrSwitch bestMesh("VyrQelBestMeshSpec");
  // The names are matched by substring and in this order. "VyrQelStudioFrontQuadSplitSpecObj"
  // fails the first two tests and stops at the third. "VyrQelStudioFrontQuadSpec" matches none and
  // becomes VyrQelFrontal, unless VyrQelNewFrontal is on and VyrQelBestMeshSpec is off. The
  // switches cannot change the triangle, quadrangle-only or split methods, which are decided
  // before them.
  if (Contains(lateType, "FrontTria"))
    _method = VyrQelFrontTria;
  else if (Contains(lateType, "QuadOnly"))
    _method = VyrQelFrontQuadOnly;
  else if (Contains(lateType, "QuadSplit"))
    _method = VyrQelFrontQuadSplit;
  else if (Contains(lateType, "QuadNew") || (newFrontal.IsOn() && !bestMesh.IsOn()))
    _method = VyrQelFrontNewFrontal;
  else
    _method = VyrQelFrontal;
  // The constructor has already set "Frontal", which stands for the other methods as well.
  if (_method == VyrQelFrontNewFrontal)
    SetMeshMethod(VyrString("NewFrontal"));
  _methodChosen = 1;
  return _method;
}

bool VyrEQelFrontStSpec::IsVolatileLateType() const
{
  // Late types such as "VyrQelStudioFrontTriaSpecObj" count as volatile, while those ending in
  // "Spec" or "Spec_Memory" do not. ComputeState uses this to decide whether to register an error.
  const VyrBaseUnknown* host = GetExtendedObject();
  return Contains(host ? host->IsA() : IsA(), "SpecObj");
}

// Parameters ------------------------------------------------------------------------------------

HRESULT VyrEQelFrontStSpec::GetMeshParameters(VyrQelFrontMeshParameters& parameters)
{
  parameters.Method = GetMethod();
  // Only the mesh size is mandatory. A sag that cannot be read becomes 0.
  VYR_TRY(GetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &parameters.MeshSize));
  if (FAILED(GetLocalSpecification(VyrUnicodeString("AbsSag"), 1, &parameters.AbsoluteSag)))
    parameters.AbsoluteSag = 0.0;
  if (FAILED(GetLocalSpecification(VyrUnicodeString("ProSag"), 1, &parameters.ProportionalSag)))
    parameters.ProportionalSag = 0.0;
  // An unreadable minimum size and a stored 0 are treated differently: with a mesh size of 10, the
  // first gives a minimum of 10 and the second gives 0.1 * 10 = 1.
  if (FAILED(GetLocalSpecification(VyrUnicodeString("MinSize"), 1, &parameters.MinSize)))
    parameters.MinSize = parameters.MeshSize;
  else if (parameters.MinSize == 0.0)
    parameters.MinSize = kDefaultMinSizeRatio * parameters.MeshSize;
  return S_OK;
}

HRESULT VyrEQelFrontStSpec::LoadAttributes(VyrIQelLocalSpecification* specification)
{
  if (!specification)
    return E_INVALIDARG;
  double size = 0.0;
  VYR_TRY(specification->GetAttribute("SizeValue", size));
  VYR_TRY(SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size));
  SetImpactMode(0);
  // The zeros are stored on purpose instead of leaving the values out: GetMeshParameters then
  // finds a minimum size of 0 and takes a tenth of the mesh size.
  const double zero = 0.0;
  for (const char* name : {"AbsSag", "ProSag", "MinSize"})
    if (FAILED(SetLocalSpecification(VyrUnicodeString(name), 1, &zero)))
      return VYR_FAIL("a zero AbsSag, ProSag or MinSize could not be set");
  // The element shape is a parameter of the mesh part that holds the local specification.
  VyrIQelMeshPart* part = nullptr;
  if (SUCCEEDED(specification->GetMeshPart(part)) && part)
  {
    int shape = 0;
    if (SUCCEEDED(part->GetParameter("Mesh", "ElementShape", shape)) && shape == kQuadrangles)
    {
      // GetMethod must run before the assignment, because it sets _methodChosen. Without it the
      // next GetMethod would choose again from the late type and overwrite the quadrangle-only
      // method.
      GetMethod();
      _method = VyrQelFrontQuadOnly;
    }
    part->Release();
  }
  return S_OK;
}

// Conditions and state --------------------------------------------------------------------------

HRESULT VyrEQelFrontStSpec::ComputeBoundaryEdgeCounts()
{
  // The flag is raised only after the last edge is counted, so a run that fails half way is
  // started afresh by the next call, with both the list and the array emptied first.
  if (_countsComputed)
    return S_OK;
  _boundaryEdges.Reset();
  _edgeCounts.reset();
  VyrQelStListOfPartitions partitions(10);
  if (FAILED(GetPartitions(partitions)))
    return VYR_FAIL("the partitions of the front mesher's specification could not be listed");
  VyrQelStListOfPartitions below(10);
  for (VyrIQelStPartition* partition : partitions)
    if (partition)
    {
      below.Add(partition);
      partition->GetAllFathers(below);
    }
  below.RemoveDuplicates();
  _boundaryEdges.Add(1, below);

  const int count = _boundaryEdges.GetNumberOf();
  const int impactMode = count ? GetImpactMode() : 0;
  if (count)
    _edgeCounts = std::make_unique<std::int32_t[]>(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
  {
    VyrIQelStPartition* edge = _boundaryEdges[i];
    int edges = 1;
    double meshSize = 0.0;
    if (FAILED(GetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &meshSize)))
      return VYR_FAIL("the mesh size of the front mesher's specification could not be read");
    double length = 0.0;
    int minimum = 0;
    VYR_TRY(VyrQelStMesher1D::GetNbEdges(edge, meshSize, length, edges, minimum, 0.0, 0));
    // The count from the mesh size is only the default. A meshed and frozen edge imposes the
    // number of edges it has. Otherwise another active spec may impose its own: with 8 from the
    // size and a shared condition of 12 from that spec, the result is 12 in impact mode 0 and 8 in
    // the other modes, where only an exclusive condition wins.
    if (edge->GetMeshState() == VyrQelStMeshMeshed && edge->IsFrozen() && edge->GetNumberOf(1) != 0)
      edges = edge->GetNumberOf(1);
    else if (VyrIQelStSpec* active = edge->GetActiveSpec(); active && !edge->IsActiveSpec(this))
    {
      VyrQelStSpecCondition condition;
      if (SUCCEEDED(active->ComputeMeshCondition(edge, condition)) &&
          (condition.Kind == VyrQelStConditionExclusive || impactMode == 0))
        edges = condition.NbElements;
    }
    _edgeCounts[static_cast<std::size_t>(i)] = edges;
  }
  _countsComputed = 1;
  return S_OK;
}

HRESULT VyrEQelFrontStSpec::ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition)
{
  if (!partition)
    return E_INVALIDARG;
  // The condition is cleared first, so a vertex, or an edge that is not on the boundary of this
  // specification, gets S_OK with an empty condition.
  condition.Remove();
  const int dimension = partition->GetDimension();
  if (dimension == 2)
  {
    condition.Kind = VyrQelStConditionExclusive;
    return S_OK;
  }
  if (dimension != 1)
    return S_OK;
  if (FAILED(ComputeBoundaryEdgeCounts()))
    return VYR_FAIL("the boundary edges of the specification could not be counted");
  const int index = _boundaryEdges.Find(partition);
  // The index is valid for both containers: _edgeCounts is filled in the order of _boundaryEdges,
  // and the two are rebuilt together.
  if (index >= 0)
  {
    condition.Kind = VyrQelStConditionShared;
    condition.NbElements = _edgeCounts[static_cast<std::size_t>(index)];
  }
  return S_OK;
}

HRESULT VyrEQelFrontStSpec::ComputeState(VyrQelStSpecState& state)
{
  // Invalid is the answer until proved otherwise. The early exits below return S_OK, so callers
  // must read the state and not the result code.
  state = VyrQelStSpecInvalid;
  VyrQelStListOfPartitions partitions(10);
  if (FAILED(GetPartitions(partitions)) || partitions.GetNumberOf() == 0)
    return S_OK;
  // Null partitions are ruled out here because the loops below call each partition without a test.
  for (VyrIQelStPartition* partition : partitions)
    if (!partition)
      return S_OK;
  VyrQelFrontMeshParameters parameters;
  if (FAILED(GetMeshParameters(parameters)) || parameters.MeshSize <= 0.0)
    return S_OK;

  // A triangle mesh is refused as soon as one boundary edge is held by a curve weld or boundary
  // layer spec; the other methods skip this search.
  if (parameters.Method == VyrQelFrontTria)
  {
    VyrQelStListOfPartitions below(10);
    for (VyrIQelStPartition* partition : partitions)
      partition->GetAllFathers(below);
    below.FilterDimension(1);
    for (VyrIQelStPartition* edge : below)
    {
      VyrIQelStSpec* active = edge ? edge->GetActiveSpec() : nullptr;
      if (!active)
        continue;
      const bool weld = active->GetImpl()->IsAKindOf("VyrQelExternalCurveWeldLocalSpec");
      const bool layer = active->GetImpl()->IsAKindOf("VyrQelStudioBoundaryLayerSpec");
      if (!weld && !layer)
        continue;
      // A volatile specification becomes invalid silently. Otherwise an error naming the
      // conflicting spec is registered on that spec, with a default name if it has none, and the
      // local reference is then released.
      if (!IsVolatileLateType())
      {
        VyrUnicodeString name;
        active->GetName(name);
        if (name.IsEmpty())
          name = weld ? "Mesh curve weld specification" : "Mesh boundary layer specification";
        auto* error = new VyrQelError("MeshAroundHoleERR_0003", "VyrQelStudioError");
        error->SetInformationOnErrorType(3);
        error->SetNLSDiagnosticParams(1, name);
        error->Register(active);
        error->Release();
      }
      return S_OK;
    }
  }

  state = VyrQelStSpecValid;
  bool meshed = true;
  // One partition below the meshed state is enough to keep the specification merely valid.
  for (VyrIQelStPartition* partition : partitions)
    meshed = meshed && partition->GetMeshState() >= VyrQelStMeshMeshed;
  if (meshed)
    state = VyrQelStSpecMeshed;
  return S_OK;
}

HRESULT VyrEQelFrontStSpec::ResetComputation()
{
  // Dropping the flag makes the next condition on an edge list the partitions and count their
  // edges again.
  _countsComputed = 0;
  _edgeCounts.reset();
  return VyrQelExtIStSpec::ResetComputation();
}

// Meshing ---------------------------------------------------------------------------------------

HRESULT VyrEQelFrontStSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  VyrQelFrontMeshParameters parameters;
  if (FAILED(GetMeshParameters(parameters)))
    return VYR_FAIL("the parameters of the front mesher could not be read");
  // A switch that has no stored value reads as off, so by default holes are optimized and neither
  // filtering nor keeping boundaries is requested.
  const auto readSwitch = [this](const char* name) {
    int count = 0;
    int value = 0;
    if (SUCCEEDED(GetNumberOfValues(VyrUnicodeString(name), count)) && count >= 1)
      GetLocalSpecification(VyrUnicodeString(name), 1, &value);
    return value != 0;
  };
  const int filter = readSwitch("FilterComponentTest") ? 1 : 0;
  const int optimizeHoles = readSwitch("NoHolesOptimization") ? 0 : 1;
  const int keepBoundaries = readSwitch("VyrQelKeepBoundaries") ? 1 : 0;
  // This path meshes the one partition given, without locking the size map, checking the active
  // spec or updating the time stamp.
  if (partition)
    return MeshPartition(parameters, partition, filter, optimizeHoles, keepBoundaries);

  VyrQelStListOfPartitions partitions(10);
  if (FAILED(GetPartitions(partitions)))
    return VYR_FAIL("the partitions of the front mesher's specification could not be listed");
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the front mesher's specification has no studio");
  VyrIQelSizeMap* sizeMap = studio->GetSizeMap();
  if (sizeMap)
    sizeMap->LockSize(parameters.MeshSize);
  HRESULT result = S_OK;
  for (VyrIQelStPartition* each : partitions)
  {
    // Partitions whose active spec is another one are left to that spec.
    if (!each || !each->IsActiveSpec(this))
      continue;
    result = MeshPartition(parameters, each, filter, optimizeHoles, keepBoundaries);
    // The loop is left with a break, not a return, so that the size map locked above is unlocked
    // after a failure too. S_FALSE, the answer for a partition already meshed, does not stop the
    // loop.
    if (FAILED(result))
      break;
  }
  if (sizeMap)
    sizeMap->UnlockSize();
  return FAILED(result) ? result : UpdateTimeStamp();
}

HRESULT VyrEQelFrontStSpec::UpdateSizeMap(VyrIQelSizeMap* sizeMap, VyrIQelStPartition* partition)
{
  if (!sizeMap)
    return E_UNEXPECTED;
  VyrQelFrontMeshParameters parameters;
  VYR_TRY(GetMeshParameters(parameters));
  if (parameters.MeshSize <= 0.0)
    return S_FALSE;
  VyrQelStListOfPartitions partitions(10);
  // Without a partition, all those of the specification are treated; those that are not faces are
  // skipped in the loop.
  if (partition)
    partitions.Add(partition);
  else
    VYR_TRY(GetPartitions(partitions));
  for (VyrIQelStPartition* face : partitions)
  {
    VyrIQelStudio* studio = face ? face->GetStudio() : nullptr;
    if (!studio || face->GetDimension() != 2)
      continue;
    studio->ActivateSupport(face);
    unsigned int count = 0;
    VyrIQelStPartition** edges = face->GetFathers(count);
    for (unsigned int i = 0; i < count; ++i)
    {
      // An edge that is null or has no tessellated curve sets no size; the other edges of the face
      // are still handled.
      const auto* geometry = edges[i] ? dynamic_cast<VyrQelTessGeometryCurve*>(edges[i]->GetGeometry()) : nullptr;
      VyrQelTessCurve* curve = nullptr;
      if (geometry && SUCCEEDED(geometry->GetTessCurve(curve)) && curve)
        sizeMap->SetSizeOnCurve(curve, parameters.MeshSize, parameters.AbsoluteSag, 0.0, -1.0);
    }
  }
  sizeMap->SetSizeImposed(2);
  return S_OK;
}

HRESULT VyrEQelFrontStSpec::OptimizeHoles(VyrIQelStPartition* partition)
{
  if (!partition || partition->GetDimension() != 2)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition lies in no studio");
  const int method = GetMethod();
  // S_FALSE here and below means that there was nothing to do, as opposed to a failure. The
  // triangle and quadrangle-only methods do not take part.
  if (method != VyrQelFrontal && method != VyrQelFrontQuadSplit && method != VyrQelFrontNewFrontal)
    return S_FALSE;
  if (partition->GetMeshState() >= VyrQelStMeshMeshed)
    return S_FALSE;
  if (VyrIQelStSpec* active = partition->GetActiveSpec(); active && !partition->IsActiveSpec(this))
    return S_FALSE;
  unsigned int count = 0;
  VyrIQelStPartition** edges = partition->GetFathers(count);
  bool hole = false;
  bool allMeshed = true;
  for (unsigned int i = 0; i < count; ++i)
  {
    // The face needs at least one hole edge, and every edge must already be meshed; a single edge
    // still to be meshed makes the call do nothing.
    hole = hole || edges[i]->IsTopologyHole();
    allMeshed = allMeshed && edges[i]->GetMeshState() >= VyrQelStMeshMeshed;
  }
  if (count == 0 || !hole || !allMeshed)
    return S_FALSE;

  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  VyrIQelBoundaryMesh* boundary = manager ? manager->GetBoundaryMesh() : nullptr;
  if (!boundary)
    return VYR_FAIL("the studio has no boundary mesh for the face");
  studio->ActivateSupport(partition);
  int error = 0;
  const unsigned int tag = partition->GetTag();
  const HRESULT built = boundary->Compute(tag, error);
  if (FAILED(built))
  {
    Print("BoundaryMesh Fail Part:%d Error:%d \n", tag, error);
    return built;
  }
  if (boundary->GetNumberOfNodes() < 1)
  {
    if (VyrQelTraceServices::_Print)
      VyrQelTraceServices::_Print->TraPrint("BoundaryMesh Fail Part:%d Empty \n", tag);
    return VYR_FAIL("the boundary mesh of the face with holes is empty");
  }
  double meshSize = 0.0;
  GetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &meshSize);
  VyrQelF2DMesher mesher;
  // The mesher answers with an error number, so 0 is success and any other value becomes E_FAIL.
  return mesher.OptimizeHolesOnly(boundary, meshSize, kHoleOptimizationMode) != 0 ? E_FAIL : S_OK;
}
