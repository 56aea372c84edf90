// Whole captures for the meshers: the meshes of the parts a mesh part rests on (or of the meshed
// parts that overlap its studio), and given faces of existing elements; and the mesh parts that the
// captured objects came from, handed to the specs manager.
#include "VyrQelStCaptures.h"

#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathBox.h"
#include "VyrQelElement.h"
#include "VyrQelError.h"
#include "VyrQelFace.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfMeshPartServices.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshPartServicesPrivate.h"
#include "VyrQelStFace.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <memory>

namespace
{
constexpr const char* kStudioCatalog = "VyrQelStudioError";
constexpr int kMeshPartSetSize = 10;
constexpr int kMeshPartSetGrowth = 32;

// The private interface of a mesh part that holds a mesh, with a reference; null otherwise.
VyrIQelMeshPartPrivate* MeshedPrivate(VyrIQelMeshPart* part)
{
  VyrIQelMeshPartPrivate* privatePart = nullptr;
  if (!part ||
      FAILED(part->QueryInterface(IID_VyrIQelMeshPartPrivate, reinterpret_cast<void**>(&privatePart))) ||
      !privatePart)
    return nullptr;
  // The query has already taken a reference, so a part without a mesh gives it back here; a caller
  // that gets a non-null pointer owns one reference to release.
  if (!privatePart->HasMesh())
  {
    privatePart->Release();
    return nullptr;
  }
  return privatePart;
}

// Names the part in an error and registers the error on it. The callers return the result of
// Register as their own, so that value decides how their work ends.
HRESULT RaiseOnPart(const char* key, VyrIQelMeshPart* part, int severity)
{
  auto* error = new VyrQelError(key, kStudioCatalog);
  error->SetInformationOnErrorType(severity);
  error->SetNLSDiagnosticParams(1, VyrQelError::BuildNLSName(part));
  const HRESULT result = error->Register(part);
  error->Release();
  return result;
}

bool IsTransformationMesh(VyrIQelMeshPart* part)
{
  VyrBaseUnknown* mesh = part ? part->GetComponent("Mesh") : nullptr;
  VyrBaseUnknown* impl = mesh ? mesh->GetImpl() : nullptr;
  return impl && impl->IsAKindOf("VyrQelTransformationMesher");
}

// A quadratic studio cannot take a linear captured mesh.
HRESULT CheckQuadratic(VyrIQelStudio* studio, VyrQelStudioOfMesh* captured)
{
  // The intermediate nodes of the whole captured studio are counted: order 2 with a count of 0 is
  // refused, and any other order passes. S_FALSE is a success code, so the callers compare with it
  // explicitly.
  if (studio->GetElementOrder() == 2 && captured->GetNumberOf(VyrQelStTypeIntNode) == 0)
  {
    VyrQelError::ReportError("StudioERR_0002", kStudioCatalog, studio->GetBase(), 3);
    return S_FALSE;
  }
  return S_OK;
}
}  // namespace

// Finds the source parts, imports their meshes into a new studio, captures by associativity and
// then by proximity, exports the result and records the source parts. Both output pointers are
// nulled first and filled as the objects are created; a later failure or S_FALSE does not clear
// them, so the caller can receive objects together with a result other than S_OK.
HRESULT VyrQelStCaptures::CapturesFathersParts(VyrIQelStudio* studio, VyrQelStListOfPartitions& excluded,
                                               double tolerance, VyrQelStudioOfMesh*& capturedStudio,
                                               VyrQelStCaptures*& captures, VyrIQelAssociativity* associativity)
{
  capturedStudio = nullptr;
  captures = nullptr;
  if (!studio)
    return E_UNEXPECTED;
  studio->Empty(0);
  studio->Export(0);

  VyrBaseUnknown* base = studio->GetBase();
  VyrIQelMeshPart* part = nullptr;
  HRESULT result = base ? base->QueryInterface(IID_VyrIQelMeshPart, reinterpret_cast<void**>(&part)) : E_FAIL;
  if (FAILED(result) || !part)
    return FAILED(result) ? result : E_FAIL;
  VyrIQelMeshManager* manager = part->GetMeshManager();
  if (!manager)
  {
    part->Release();
    return VYR_FAIL("the mesh part has no mesh manager");
  }
  manager->AddRef();

  bool fresh = false;
  VyrQelListOfMeshPart fathers;
  // An early return in here leaves just the lambda, so the trace and the two releases after it run
  // whichever step ended the capture.
  auto capture = [&]() -> HRESULT {
    capturedStudio = new (std::nothrow) VyrQelStudioOfMesh(manager);
    if (!capturedStudio)
      return E_OUTOFMEMORY;
    capturedStudio->SetDimension(2);
    capturedStudio->SetElementOrder(studio->GetElementOrder());
    captures = new (std::nothrow) VyrQelStCaptures();
    if (!captures)
      return E_OUTOFMEMORY;

    VyrQelListOfPath* paths = nullptr;
    VYR_TRY(part->GetFatherMeshParts(paths));
    const std::unique_ptr<VyrQelListOfPath> ownedPaths(paths);
    if (paths)
      VyrQelListOfMeshPartServices::Append(*paths, fathers);

    // Without fathers, the sources are the manager's parts that hold a mesh whose box meets the
    // studio's box within the tolerance. If there are none, S_FALSE ends the capture before the
    // captures object is initialized.
    if (fathers.IsEmpty())
    {
      fresh = true;
      VyrQelListOfMeshPart all;
      VYR_TRY(manager->GetMeshParts(all));
      VyrMathBox studioBox;
      VYR_TRY(studio->ComputeBox(studioBox));
      for (VyrIQelMeshPart* other : all)
      {
        VyrIQelMeshPartPrivate* meshed = MeshedPrivate(other);
        if (!meshed)
          continue;
        meshed->Release();
        VyrMathBox meshBox;
        VYR_TRY(VyrQelMeshPartServicesPrivate::ComputeMeshBox(other, meshBox));
        if (meshBox.IsIntersecting(studioBox, tolerance))
          fathers.Append(other);
      }
      if (fathers.IsEmpty())
        return S_FALSE;
    }
    else
    {
      VyrIQelMesh* mesh = capturedStudio->GetMesh();
      // Declared fathers are held to stricter rules than parts found by their box: each must
      // belong to the mesh of the captured studio and hold a mesh itself. The first that does not
      // raises an error and ends the capture, whereas the box search passes over an unmeshed part.
      for (VyrIQelMeshPart* father : fathers)
      {
        if (mesh && father && father->GetMesh() != mesh)
          return RaiseOnPart("CaptureERR_0003", father, 3);
        VyrIQelMeshPartPrivate* meshed = MeshedPrivate(father);
        if (!meshed)
          return RaiseOnPart("CaptureERR_0001", father, 3);
        meshed->Release();
      }
    }

    // Positions start at 1, and the walk goes down because a removal shifts what follows. If 2 and
    // 3 must go, walking up would remove 2, move the old 3 into its place and step past it. The
    // checks above come first, so a 1D father without a mesh still raises the error.
    for (int i = fathers.Size(); i >= 1; --i)
      if (fathers[i] && (fathers[i]->IsATypeOf("1D") || fathers[i]->IsATypeOf("Connection")))
        fathers.RemovePosition(i);

    VYR_TRY(captures->Initialize(tolerance, studio, capturedStudio, associativity));
    for (VyrIQelStPartition* partition : excluded)
      VYR_TRY(captures->ExcludePartition(partition));

    // Transformation meshes are set apart because they are imported after the capture by
    // associativity, which therefore works on the other meshes alone; the capture by proximity
    // sees both groups.
    VyrQelListOfMeshPart transformed;
    for (int i = 1; i <= fathers.Size(); ++i)
      if (IsTransformationMesh(fathers[i]))
        transformed.Append(fathers[i]);
    for (int i = fathers.Size(); i >= 1; --i)
      if (IsTransformationMesh(fathers[i]))
        fathers.RemovePosition(i);
    if (!fathers.IsEmpty())
    {
      VYR_TRY(VyrQelStudioOfMesh::ImportMeshParts(capturedStudio, fathers, nullptr, 1, -1, nullptr));
      if (CheckQuadratic(studio, capturedStudio) == S_FALSE)
        return S_FALSE;
      VYR_TRY(captures->CaptureByAssociativity());
    }
    if (!transformed.IsEmpty())
    {
      VYR_TRY(VyrQelStudioOfMesh::ImportMeshParts(capturedStudio, transformed, capturedStudio->GetFirstPartition(),
                                                  1, -1, nullptr));
      // Checked again because, when all the sources are transformation meshes, the first import
      // and its check did not run.
      if (CheckQuadratic(studio, capturedStudio) == S_FALSE)
        return S_FALSE;
    }
    for (VyrIQelMeshPart* moved : transformed)
      fathers.Append(moved);
    VYR_TRY(captures->CaptureByProximity());
    VYR_TRY(captures->ExportCaptured(3));
    // Comes last, since it reads the chains of captured edges and faces that the earlier steps
    // filled.
    VYR_TRY(captures->SetCapturedMeshParts());
    return S_OK;
  };
  result = capture();
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("VyrQelStCaptures::CaptureMesh New:%d NbFathersParts:%d hr:%d \n",
                                          fresh ? 1 : 0, fathers.Size(), static_cast<int>(result));
  manager->Release();
  part->Release();
  return result;
}

// Captures the given element faces by proximity alone, through a temporary studio removed before
// returning. Here the list names the partitions that may capture, the reverse of the exclusion
// list in CapturesFathersParts. A tolerance of 0 is accepted, a negative one is refused.
HRESULT VyrQelStCaptures::ComputeCaptures(VyrIQelStudio* studio, VyrQelStListOfPartitions& partitions, int nbFaces,
                                          const VyrQelFace* faces, double tolerance, int mode)
{
  if (!studio || nbFaces < 1 || !faces || tolerance < 0.0)
    return E_INVALIDARG;
  VyrBaseUnknown* base = studio->GetBase();
  VyrIQelMeshPart* part = nullptr;
  if (!base || FAILED(base->QueryInterface(IID_VyrIQelMeshPart, reinterpret_cast<void**>(&part))) || !part)
    return VYR_FAIL("the studio's base is not a mesh part");
  VyrIQelMeshManager* manager = part->GetMeshManager();
  if (!manager)
  {
    part->Release();
    return VYR_FAIL("the mesh part has no mesh manager");
  }
  auto* captured = new (std::nothrow) VyrQelStudioOfMesh(manager);
  if (!captured)
  {
    part->Release();
    return E_OUTOFMEMORY;
  }
  captured->SetDimension(2);
  captured->SetElementOrder(studio->GetElementOrder());

  auto capture = [&]() -> HRESULT {
    VyrIQelStPartition* work = nullptr;
    captured->CreateWorkPartition(2, work);
    if (!work)
      return E_OUTOFMEMORY;
    for (int i = 0; i < nbFaces; ++i)
    {
      VyrQelStFace* face = nullptr;
      captured->CreateStFace(work, faces[i].GetElement(), faces[i].GetLocalNumber(), face);
    }
    auto* captures = new (std::nothrow) VyrQelStCaptures();
    if (!captures)
      return E_OUTOFMEMORY;
    // The captures are released on leaving the lambda, early returns included, and so before the
    // captured studio they were initialized with is removed.
    const std::unique_ptr<VyrQelStCaptures, void (*)(VyrQelStCaptures*)> release(
        captures, [](VyrQelStCaptures* c) { c->Release(); });
    VYR_TRY(captures->Initialize(tolerance, studio, captured, nullptr));
    VyrQelStListOfPartitions all;
    VYR_TRY(studio->GetAllPartitions(all));
    // With partitions 1, 2 and 3 in the studio and 2 in the caller's list, 1 and 3 are excluded. A
    // partition that belongs to another studio is left alone.
    for (VyrIQelStPartition* partition : all)
      if (partition && !partitions.IsIn(partition) && partition->GetStudio() == studio)
        VYR_TRY(captures->ExcludePartition(partition));
    VYR_TRY(captures->CaptureByProximity());
    return captures->ExportCaptured(mode);
  };
  const HRESULT result = capture();
  captured->Remove();
  captured->Release();
  part->Release();
  return result;
}

// Follows the chains of captured edges and faces of each capturing partition, gathers the distinct
// mesh parts behind them and hands them to the specs manager. S_FALSE means that there was nothing
// captured or no manager to tell.
HRESULT VyrQelStCaptures::SetCapturedMeshParts()
{
  if (!_Studio)
    return E_UNEXPECTED;
  if (!_PartitionTable || _PartitionTable->Size() == 0 || !_Studio->GetSpecManager())
    return S_FALSE;
  VyrQelStListOfPartitions capturing;
  for (const void* partition : *_PartitionTable)
    VYR_TRY(capturing.Add(static_cast<VyrIQelStPartition*>(const_cast<void*>(partition))));
  VYR_TRY(capturing.SortByDimension());
  VyrQelHashPTab meshParts(kMeshPartSetSize, kMeshPartSetGrowth);
  auto collect = [&](int first, const std::vector<VyrQelStCapturedElement>& records, const VyrQelHashPTab& table) {
    for (int index = first; index >= 0; index = records[index].Next)
    {
      VyrQelStObject* imported = records[index].Imported;
      short sons = 0;
      if (!imported)
        continue;
      imported->GetSons(sons);
      // An imported object that has sons is passed over: an imported edge that carries a face, for
      // example, adds nothing from its own record.
      if (sons > 0)
        continue;
      VyrBaseUnknown* meshPart = nullptr;
      // An object whose mesh part cannot be found is skipped without failing the rest, and a part
      // reached through many elements is entered once.
      if (SUCCEEDED(GetMeshPart(static_cast<VyrQelStObject*>(table.Get(index)), meshPart)) && meshPart)
        meshParts.FindOrAdd(meshPart);
    }
  };
  for (VyrIQelStPartition* partition : capturing)
    if (const VyrQelStCapturedPartition* record = FindPartitionRecord(partition))
    {
      if (_EdgeTable)
        collect(record->FirstEdge, _EdgeRecords, *_EdgeTable);
      if (_FaceTable)
        collect(record->FirstFace, _FaceRecords, *_FaceTable);
    }
  return SetMeshPartsToCapture(_Studio->GetSpecManager(), &meshParts);
}

HRESULT VyrQelStCaptures::GetMeshPart(VyrQelStObject* object, VyrBaseUnknown*& meshPart)
{
  meshPart = nullptr;
  if (!object || !_EdgeTable || !_FaceTable)
    return E_UNEXPECTED;
  auto* element = static_cast<VyrQelElement*>(object->GetExported());
  if (!element)
  {
    // The object itself is not exported, so its elements are searched, and the first one captured
    // with an imported object decides. The work list is a member reused between calls, hence the
    // reset before it is filled.
    _WorkObjects.Reset();
    object->GetAllElements(_WorkObjects);
    for (VyrQelStObject* candidate : _WorkObjects)
    {
      const int edge = _EdgeTable->Find(candidate);
      const int face = _FaceTable->Find(candidate);
      if ((edge >= 0 && _EdgeRecords[edge].Imported) || (face >= 0 && _FaceRecords[face].Imported))
      {
        element = static_cast<VyrQelElement*>(candidate->GetExported());
        break;
      }
    }
  }
  if (!element)
    return VYR_FAIL("neither the object nor an imported element of it is exported");
  meshPart = element->GetMeshPart();
  return meshPart ? S_OK : E_FAIL;
}

// Turns the set into a list of meshed parts. A null set gives an empty list, and a member that is
// not a mesh part is skipped. A mesh part without a mesh raises an error and returns before the
// manager is called, so the manager does not receive a partial list.
HRESULT VyrQelStCaptures::SetMeshPartsToCapture(VyrQelStSpecsManager* manager, VyrQelHashPTab* meshParts)
{
  if (!manager)
    return E_UNEXPECTED;
  auto owned = std::make_unique<VyrQelListOfMeshPart>();
  VyrQelListOfMeshPart* parts = owned.get();
  if (meshParts)
    for (const void* member : *meshParts)
    {
      auto* unknown = static_cast<VyrBaseUnknown*>(const_cast<void*>(member));
      VyrIQelMeshPart* part = nullptr;
      if (!unknown || FAILED(unknown->QueryInterface(IID_VyrIQelMeshPart, reinterpret_cast<void**>(&part))) || !part)
        continue;
      VyrIQelMeshPartPrivate* meshed = MeshedPrivate(part);
      if (!meshed)
      {
        const HRESULT result = RaiseOnPart("CaptureERR_0001", part, 2);
        part->Release();
        return result;
      }
      meshed->Release();
      parts->Append(part);
      part->Release();
    }
  return manager->SetCapturedMeshParts(parts);
}
