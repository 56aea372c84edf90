// One composite hex request: the import of the shell, its checks, the thickness of its nodes and the
// reads of the plies afterwards. The generation, the export and the removal of the single layer lie
// in VyrQelCHMManagerGenerate.cpp.
#include "VyrQelCHMManager.h"

#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrQelCHMPlyData.h"
#include "VyrQelCHMStackingMgr.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelHashITab.h"
#include "VyrQelInflate3DManagerSteps.h"
#include "VyrQelInflate3DThicknessMap.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStObject.h"
#include "VyrQelStudioOfMesh.h"

#include <vector>

namespace
{
constexpr int kShellDimension = 2;
constexpr int kSolidDimension = 3;
constexpr int kImportReuse = 1;  // nodes shared by imported elements are imported once
constexpr int kSetGrowth = 10;
constexpr int kMinimumNodes = 3;
constexpr double kNoThickness = 1e-16;  // below it an element gets no solid

using namespace VyrQelInflate3DManagerSteps;

// The layers are built element by element over one offset node pair a shell node: where three sheets
// or more meet on an edge, their solids would share those nodes and overlap. Such a shell is refused,
// not meshed into solids that fold onto each other.
HRESULT CheckJunctions(VyrQelStudioBase* studio, VyrIQelMeshPart* part)
{
  if (!studio)
    return E_UNEXPECTED;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* edge = partition->GetFirst(kEdges); edge; edge = edge->GetNext())
    {
      short count = 0;
      if (edge->GetSons(count) && count > 2)
        return RefuseShell("CompositeHexMeshERR_0004", part);
    }
  return S_OK;
}
}  // namespace

VyrQelCHMManager::VyrQelCHMManager(VyrIQelMeshPart* part, VyrQelListOfMeshPart* supports)
    : _part(part),
      _supports(supports)
{}

VyrQelCHMManager::~VyrQelCHMManager()
{
  ClearAll();
  _part = nullptr;
  _supports = nullptr;
}

HRESULT VyrQelCHMManager::Initialize(VyrQelHashITab* filter)
{
  if (!_part || !_supports || _supports->Size() == 0 || !_part->GetMesh())
    return E_UNEXPECTED;

  _studio.Attach(new VyrQelStudioOfMesh());
  VyrQelStObject::ResetNumberOfCreated();
  VYR_TRY(_studio->Initialize(_part, nullptr));

  if (FAILED(_part->GetParameter("Mesh", "ElementOrder", _elementOrder)))
    return VYR_FAIL("the part has no element order");
  _studio->SetElementOrder(_elementOrder);
  _initialised = 1;

  _mesh = _part->GetMesh();

  // The import takes shell elements only: solids among the support's elements are noted, so that the
  // check refuses them rather than inflating the rest.
  _solidsInSupport = HoldsSolids(*_supports, filter);

  _studio->SetDimension(kShellDimension);
  VYR_TRY(VyrQelStudioOfMesh::ImportMeshParts(_studio, *_supports, nullptr, kImportReuse, kShellDimension,
                                              filter));
  _studio->SetDimension(kSolidDimension);

  if (_elementOrder == 2)
    for (VyrQelExtIStPartition* partition : ShellPartitions(_studio))
      if (VyrQelStObject* edge = partition->GetFirst(kEdges))
      {
        _quadratic = edge->GetInter() ? 1 : 0;
        break;
      }
  return S_OK;
}

HRESULT VyrQelCHMManager::Check(VyrIQelMeshPart* part)
{
  VYR_TRY(CheckMeshOrder(part));
  VYR_TRY(CheckElemShape(part));
  VYR_TRY(CheckElemOrientation(part));
  return CheckJunctions(_studio, part);
}

HRESULT VyrQelCHMManager::CheckMeshOrder(VyrIQelMeshPart* part)
{
  return VyrQelInflate3DManagerSteps::CheckMeshOrder(_studio, part, "CompositeHexMeshERR_0001");
}

HRESULT VyrQelCHMManager::CheckElemShape(VyrIQelMeshPart* part)
{
  return VyrQelInflate3DManagerSteps::CheckElemShape(_studio, part, "CompositeHexMeshERR_0002",
                                                     _solidsInSupport);
}

HRESULT VyrQelCHMManager::CheckElemOrientation(VyrIQelMeshPart* part)
{
  return VyrQelInflate3DManagerSteps::CheckElemOrientation(_studio, part, "CompositeHexMeshERR_0003");
}

void VyrQelCHMManager::SetStackingMgr(std::unique_ptr<VyrQelCHMStackingMgr> stacking)
{
  if (stacking)
    _stacking = std::move(stacking);
}

HRESULT VyrQelCHMManager::SetThicknessFromElements(int count, VyrQelElement* const* elements,
                                                   const double* thicknesses, const double* ratios,
                                                   double offset)
{
  if (count < 1 || !elements || !thicknesses || !ratios || !_studio)
    return E_UNEXPECTED;
  const int nodeCount = static_cast<int>(_studio->GetNumberOf(kNodes));
  if (_studio->GetNumberOf(kFaces) == 0 || nodeCount < kMinimumNodes)
    return VYR_FAIL("the shell has no face or fewer than three nodes");

  VyrQelMapPtrToPtr faceOf(static_cast<int>(_studio->GetNumberOf(kFaces)) + 1, kSetGrowth);
  VYR_TRY(MapQelElemToStElem(faceOf));
  _thicknessMap = std::make_unique<VyrQelInflate3DThicknessMap>(nodeCount);
  VyrQelMapPtrToInt seen(nodeCount + 1, kSetGrowth);  // studio node to the number of its elements so far
  _zeroThickness.Initialize(count + 1, kSetGrowth);

  // An element that cannot be given its thickness is skipped, so that the others still get theirs;
  // the call then fails at the end.
  HRESULT result = S_OK;
  for (int i = 0; i < count; ++i)
  {
    VyrQelElement* element = elements[i];
    if (!element)
      continue;
    const double thickness = thicknesses[i];
    if (thickness < kNoThickness)
    {
      if (_zeroThickness.Insert(element) < 0)
        return E_OUTOFMEMORY;
      continue;
    }
    const double upper = (0.5 - ratios[i]) * thickness - offset;
    const double lower = thickness - upper;
    void* face = nullptr;
    if (faceOf.Lookup(element, face) < 0 || !face)
    {
      result = VYR_FAIL("a shell element given a thickness is not in the studio");
      continue;
    }
    VyrQelStListOfObjects nodes;
    if (FAILED(static_cast<VyrQelStObject*>(face)->GetComposition(nodes)))
    {
      result = VYR_FAIL("a shell face has no nodes");
      continue;
    }
    for (VyrQelStObject* node : nodes)
    {
      int k = 0;
      const int at = seen.Lookup(node, k);
      HRESULT set = S_OK;
      if (at < 0)
      {
        set = _thicknessMap->SetThicknessOfNode(node, upper, lower);
        seen.Add(node, 1);
      }
      else
      {
        double oldUpper = 0.0;
        double oldLower = 0.0;
        set = _thicknessMap->GetThicknessOfNode(node, oldUpper, oldLower);
        if (SUCCEEDED(set))
          set = _thicknessMap->SetThicknessOfNode(node, (k * oldUpper + upper) / (k + 1),
                                                  (k * oldLower + lower) / (k + 1));
        seen.ModifyValue(node, k + 1);
      }
      if (FAILED(set))
        result = set;
    }
  }
  return result;
}

int VyrQelCHMManager::GetNumOfPlies() const { return _stacking ? _stacking->GetNumOfPlies() : 0; }

HRESULT VyrQelCHMManager::GetPlyModelData(int index, VyrQelListOfFEEntities& list, VyrUnicodeString& name)
{
  if (!_stacking)
    return E_UNEXPECTED;
  if (index < 0 || index >= _stacking->GetNumOfPlies())
    return E_INVALIDARG;
  const VyrQelCHMPlyData* ply = _stacking->GetPly(index);
  if (!ply)
    return VYR_FAIL("a ply of the laminate is missing");
  name = ply->GetName();
  return GetQelElemFromStElem(ply->GetElements(), list);
}

HRESULT VyrQelCHMManager::GetDropOffElemList(VyrQelListOfFEEntities& list)
{
  if (!_stacking)
    return E_UNEXPECTED;
  VyrQelStListOfObjects dropOffs;
  for (const void* element : _stacking->GetDropOffElements())
    dropOffs.Add(static_cast<VyrQelStObject*>(const_cast<void*>(element)));
  return GetQelElemFromStElem(dropOffs, list);
}

VyrQelStudioOfMesh* VyrQelCHMManager::GetStudio() const { return _studio; }

HRESULT VyrQelCHMManager::MapQelElemToStElem(VyrQelMapPtrToPtr& map)
{
  if (!_studio)
    return E_UNEXPECTED;
  for (VyrQelExtIStPartition* partition : ShellPartitions(_studio))
    for (VyrQelStObject* face = partition->GetFirst(kFaces); face; face = face->GetNext())
      if (map.Add(face->GetExported(), face) < 0)
        return E_OUTOFMEMORY;
  return S_OK;
}

void VyrQelCHMManager::ClearAll()
{
  if (_studio)
    _studio->Remove();
  _studio = nullptr;
  _mesh = nullptr;
  _thicknessMap.reset();
}
