// The tessellation spec: its registration, its conditions and state, and the meshing of its
// partitions with the tessellation mesher.
#include "VyrEQelStTessSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelBoundaryMesh.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStObject.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStTessMesher.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"

#include <string>

// The registration covers three class names, so one extension class serves the spec itself, its
// "Obj" form and its "_Memory" form. IsTransient tells the "Obj" form from the others by name.
VYR_DEFINE_EXTENSION(VyrEQelStTessSpec, VyrQelExtIStSpec, "VyrQelStudioTessSpec", "VyrQelStudioTessSpecObj",
                     "VyrQelStudioTessSpec_Memory");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStTessSpec);

namespace
{
constexpr double kProportionalSag = 0.22;  // of the edges, under sag mode 3
// The least number of edges asked for on an empty edge partition that has no end vertex, or the
// same vertex at both ends.
constexpr int kClosedEdgeMinimum = 4;

template <class... Args>
void Print(const char* format, Args... args)
{
  // Nothing is printed when no trace is set, so callers need no test of their own.
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

// The class is tested on the implementation object, under each of the three names a hole spec can
// carry. The spec must not be null, since it is used without a test.
bool IsHoleSpec(VyrIQelStSpec* spec)
{
  VyrBaseUnknown* implementation = spec->GetImpl();
  return implementation->IsAKindOf("VyrQelStudioHoleSpec") || implementation->IsAKindOf("VyrQelStudioHoleSpecObj") ||
         implementation->IsAKindOf("VyrQelStudioHoleSpec_Memory");
}

// The next object is read after the action has run, so an action may change an object's flags but
// must not remove it.
void ForEachMeshEdge(VyrIQelStPartition* partition, void (*action)(VyrQelStObject*))
{
  for (VyrQelStObject* object = partition->GetFirst(1); object; object = object->GetNext())
    action(object);
}

void ResetForMeshing(VyrIQelStPartition* partition)
{
  partition->ResetAttributes();
  partition->SetTopoOptimizable(1, 0);
  partition->SetSmoothable(1, 0);
}
}  // namespace

// Code 1 enters the object in the trace register and code 2 in the destructor takes it out, so
// both calls must keep the same class name.
VyrEQelStTessSpec::VyrEQelStTessSpec()
{
  SetMeshMethod(VyrString("Tess"));
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStTessSpec");
}

VyrEQelStTessSpec::~VyrEQelStTessSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStTessSpec");
}

// The class name of the extended object decides: "VyrQelStudioTessSpecObj" contains "SpecObj",
// while "VyrQelStudioTessSpec" and "VyrQelStudioTessSpec_Memory" do not. Without an extended
// object the extension's own class name is searched instead.
bool VyrEQelStTessSpec::IsTransient() const
{
  const VyrBaseUnknown* host = GetExtendedObject();
  return std::string(host ? host->IsA() : IsA()).find("SpecObj") != std::string::npos;
}

HRESULT VyrEQelStTessSpec::ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition)
{
  if (!partition)
    return E_INVALIDARG;
  // The condition is cleared before the dimension is tested, so a partition that is not a face
  // leaves it empty along with E_FAIL, whereas a null partition leaves it untouched.
  condition.Remove();
  if (partition->GetDimension() != 2)
    return E_FAIL;
  condition.Kind = VyrQelStConditionExclusive;
  return S_OK;
}

HRESULT VyrEQelStTessSpec::ResetComputation()
{
  return VyrQelExtIStSpec::ResetComputation();
}

// The verdict travels in the state, and the return value is S_OK on every path. The state starts
// as invalid and changes only at the end, once there is a studio, exactly one face, a mesh size
// above zero, at least one edge slot and no conflicting spec on the edges.
HRESULT VyrEQelStTessSpec::ComputeState(VyrQelStSpecState& state)
{
  state = VyrQelStSpecInvalid;
  if (!GetStudio())
    return S_OK;
  VyrQelStListOfPartitions partitions(10);
  VyrQelSpecSizes sizes;
  // The order of these tests matters: the count is checked before the first partition is read, and
  // that partition is checked for null before its dimension is asked.
  if (FAILED(GetPartitions(partitions)) || partitions.GetNumberOf() != 1 || !partitions[0] ||
      partitions[0]->GetDimension() != 2 || FAILED(ReadSpecSizes(this, _sagMode, sizes)) || sizes.MeshSize <= 0.0)
    return S_OK;
  VyrIQelStPartition* face = partitions[0];
  unsigned int count = 0;
  VyrIQelStPartition** edges = face->GetFathers(count);
  for (unsigned int i = 0; i < count; ++i)
  {
    // Edge slots may be null and edges may have no active spec; neither kind can conflict with
    // this spec.
    VyrIQelStSpec* own = edges[i] ? edges[i]->GetActiveSpec() : nullptr;
    if (!own)
      continue;
    const bool hole = IsHoleSpec(own);
    const bool weld = own->GetImpl()->IsAKindOf("VyrQelExternalCurveWeldLocalSpec");
    const bool layer = own->GetImpl()->IsAKindOf("VyrQelStudioBoundaryLayerSpec");
    // A hole, curve weld or boundary layer spec on any edge makes the face's spec invalid. The
    // first one found ends the search, so at most one error is registered per call.
    if (!hole && !weld && !layer)
      continue;
    // A transient spec is still reported as invalid, but registers no error.
    if (!IsTransient())
    {
      VyrUnicodeString name;
      own->GetName(name);
      // The spec's own name is preferred; the generic text stands in for an empty one, with hole
      // tested before weld and boundary layer as the remaining case.
      if (name.IsEmpty())
        name = hole ? "Mesh around hole specification"
                    : (weld ? "Mesh curve weld specification" : "Mesh boundary layer specification");
      auto* error = new VyrQelError("MeshAroundHoleERR_0003", "VyrQelStudioError");
      error->SetInformationOnErrorType(3);
      error->SetNLSDiagnosticParams(1, name);
      // The error is registered on the edge's conflicting spec, not on this one. The release that
      // follows gives up the reference held since creation, so the pointer must not be used after
      // it.
      error->Register(own);
      error->Release();
    }
    return S_OK;
  }
  // A face without edges stays invalid, because the state is raised only when the edge count is
  // above zero.
  if (count > 0)
    state = face->GetMeshState() > VyrQelStMeshInvalid ? VyrQelStSpecMeshed : VyrQelStSpecValid;
  return S_OK;
}

// Given a partition, only that one is meshed, with no lock on the size map and no new time stamp.
// Given null, each partition on which this spec is the active one is meshed in turn, and the time
// stamp is updated only if none failed.
HRESULT VyrEQelStTessSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  VyrQelSpecSizes sizes;
  if (FAILED(ReadSpecSizes(this, _sagMode, sizes)))
    return VYR_FAIL("the specification's sizes could not be read");
  if (partition)
    return MeshPartition(sizes, partition);
  VyrQelStListOfPartitions partitions(10);
  VyrIQelStudio* studio = GetStudio();
  if (FAILED(GetPartitions(partitions)) || !studio)
    return VYR_FAIL("the specification gives no partitions, or has no studio");
  VyrIQelSizeMap* sizeMap = studio->GetSizeMap();
  // The lock spans the whole loop. A failure therefore leaves the loop with a break, not a return,
  // so that the unlock below is reached on that path as well.
  if (sizeMap)
    sizeMap->LockSize(sizes.MeshSize);
  HRESULT result = S_OK;
  for (VyrIQelStPartition* each : partitions)
  {
    if (!each || !each->IsActiveSpec(this))
      continue;
    result = MeshPartition(sizes, each);
    // S_FALSE, the answer for a partition that is already meshed, does not count as a failure, so
    // the loop goes on to the next one.
    if (FAILED(result))
      break;
  }
  if (sizeMap)
    sizeMap->UnlockSize();
  if (FAILED(result))
    return result;
  return UpdateTimeStamp();
}

HRESULT VyrEQelStTessSpec::MeshPartition(VyrQelSpecSizes sizes, VyrIQelStPartition* partition)
{
  if (!partition || !partition->GetStudio())
    return VYR_FAIL("no partition, or it has no studio");
  // The state is read before the reset because MeshFace prints it as the initial state when the
  // mesher fails.
  const VyrQelStMeshState entry = partition->GetMeshState();
  if (entry == VyrQelStMeshMeshed)
    return S_FALSE;
  switch (partition->GetDimension())
  {
  case 0:
    ResetForMeshing(partition);
    return VyrQelStServices::Mesh0D(partition);
  case 1:
    ResetForMeshing(partition);
    return MeshEdge(sizes, partition);
  case 2:
    ResetForMeshing(partition);
    return MeshFace(sizes, partition, entry);
  default:
    return VYR_FAIL("the partition is not a vertex, an edge or a face");
  }
}

// The edge is meshed in two steps: first a distribution by size, either uniform or led by the size
// map, then a split for sag that runs after both kinds.
HRESULT VyrEQelStTessSpec::MeshEdge(const VyrQelSpecSizes& sizes, VyrIQelStPartition* edge)
{
  VyrIQelStudio* studio = edge->GetStudio();
  const double studioSize = studio->GetMeshSize();
  VyrIQelSizeMap* sizeMap = studio->GetSizeMap();
  int minimum = 0;
  unsigned int nbVertices = 0;
  VyrIQelStPartition** vertices = edge->GetFathers(nbVertices);
  // Three cases set the minimum: an edge that already has a mesh has its mesh edges frozen and
  // keeps 0, an empty closed edge gets 4, and another empty edge gets a computed number. The
  // computed case can return early, before the guard below exists, but then nothing has been
  // frozen.
  if (!edge->IsEmpty())
    ForEachMeshEdge(edge, [](VyrQelStObject* object) { object->Freeze(0); });
  else if (nbVertices == 0 || (nbVertices == 2 && vertices[0] == vertices[1]))
    minimum = kClosedEdgeMinimum;
  else
    VYR_TRY(VyrQelStMesher1D::ComputeMinMeshEdge(edge, minimum));
  // The edges it had are kept through the meshing and released on every way out.
  const VyrScopeExit unfreeze([edge] { ForEachMeshEdge(edge, [](VyrQelStObject* object) { object->UnFreeze(); }); });

  bool applies = false;
  // Outside simplex-only studios the edge's implementation decides whether the size map applies,
  // and an implementation of another class leaves it off. In a simplex-only studio the map applies
  // only if it reports an imposed size.
  if (!studio->IsSimplexOnly())
  {
    if (auto* line = dynamic_cast<VyrQelExtIStPartition1D*>(edge->GetImpl()))
      line->IsSizeMapApplicable(sizeMap, studioSize, applies);
  }
  else
  {
    int imposed = 0;
    applies = sizeMap && SUCCEEDED(sizeMap->IsSizeImposed(imposed)) && imposed > 0;
  }
  const double sag = sizes.SagMode == kSagMode ? kProportionalSag : 0.0;
  if (!sizeMap || !applies)
    VYR_TRY(VyrQelStMesher1D::Mesh(edge, VyrQelStIsoDistribution{.Size = sizes.MeshSize, .NbEdges = 0, .MinNbEdges = minimum},
                                   0));
  else
  {
    VyrQelStMesher1D::SagSpec spec;
    spec.Size = sizes.MeshSize;
    spec.MinSize = sizes.MinSize;
    spec.AbsoluteSag = 0.0;
    // The absolute sag is not passed on as a value here; it only decides whether the proportional
    // one is used. With sag mode 3 and a non-zero absolute sag the mesher gets 0.22, and with an
    // absolute sag of 0.0 it gets 0.0.
    spec.ProportionalSag = sizes.AbsoluteSag == 0.0 ? 0.0 : sag;
    spec.SizeMap = sizeMap;
    spec.MinNbEdges = minimum;
    VYR_TRY(VyrQelStMesher1D::Mesh(edge, spec));
  }
  int splits = 0;
  return VyrQelStSplitEdge::SplitForSag(edge, 0.0, sag, sizes.MinSize, splits);
}

// The order is fixed: the edges are meshed first, then split where they interfere, then the
// boundary mesh is computed from them, and only then is the tessellation mesher run on that
// boundary.
HRESULT VyrEQelStTessSpec::MeshFace(const VyrQelSpecSizes& sizes, VyrIQelStPartition* face, VyrQelStMeshState entry)
{
  VyrIQelStudio* studio = face->GetStudio();
  face->SetSimplexOnly(1);
  VyrIQelStSpec* faceSpec = face->GetActiveSpec();
  unsigned int count = 0;
  VyrIQelStPartition** edges = face->GetFathers(count);
  for (unsigned int i = 0; i < count; ++i)
  {
    VyrIQelStPartition* edge = edges[i];
    if (!edge)
      continue;
    VyrIQelStSpec* own = edge->GetActiveSpec();
    // An edge with its own active spec is meshed by that spec through the manager. If the edge is
    // still empty afterwards, it falls through and is meshed with this face's sizes.
    if (own && own != faceSpec && own->IsActive())
    {
      VyrQelStSpecsManager* manager = studio->GetSpecManager();
      if (!manager)
        return VYR_FAIL("the studio has no specs manager");
      VYR_TRY(manager->ExecuteSpec(own));
      if (edge->GetMeshState() != VyrQelStMeshEmpty)
        continue;
    }
    VYR_TRY(MeshPartition(sizes, edge));
  }
  if (face->GetDimension() != 2)
    return E_INVALIDARG;
  if (face->GetMeshState() < VyrQelStMeshMeshed)
  {
    int splits = 0;
    VYR_TRY(VyrQelStSplitEdge::SplitForInterference(face, sizes.MinSize, splits));
  }
  studio->ActivateSupport(face);
  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  VyrIQelBoundaryMesh* boundary = manager ? manager->GetBoundaryMesh() : nullptr;
  if (!boundary)
    return VYR_FAIL("the specs manager has no boundary mesh");
  const unsigned int tag = face->GetTag();
  int error = 0;
  if (FAILED(boundary->Compute(tag, error)))
  {
    Print("BoundaryMesh Fail Part:%d Error:%d \n", tag, error);
    return VYR_FAIL("the boundary mesh of the face could not be computed");
  }
  if (boundary->GetNumberOfNodes() < 1)
  {
    Print("BoundaryMesh Fail Part:%d Empty \n", tag);
    return VYR_FAIL("the boundary mesh of the face has no nodes");
  }

  VyrQelStTessMesher mesher;
  const int meshed = mesher.Mesh(boundary, sizes.MeshSize);
  // Success needs both signs: the mesher's return of 0 and a face state of at least meshed. A
  // return of 0 with a lower state goes to the failure path below.
  if (meshed == 0 && face->GetMeshState() >= VyrQelStMeshMeshed)
  {
    studio->Check(2);
    for (unsigned int i = 0; i < count; ++i)
    {
      VyrIQelStSpec* own = edges[i] ? edges[i]->GetActiveSpec() : nullptr;
      if (own && IsHoleSpec(own))
      {
        // Hole specs on the edges have their state set again and their display updated now that
        // the face has its mesh. The manager cannot be null here, since without it there would
        // have been no boundary mesh.
        own->SetState(own->GetState());
        manager->UpdateVisuSpec(own);
      }
    }
    return S_OK;
  }
  Print("VyrQelTessMesher Fail Part:%d Error:%d MestState Init:%d Current%d \n", tag, meshed, static_cast<int>(entry),
        static_cast<int>(face->GetMeshState()));
  // The failed face is emptied so that no partial mesh stays on it, and a studio that ran out of
  // memory is reported apart from other failures.
  face->Empty(1);
  return studio->IsOutOfMemory() ? E_OUTOFMEMORY : E_FAIL;
}
