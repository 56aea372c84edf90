/*
 * Holds what the duplicate checks have in common: the managers with an optional placement each,
 * the sorting of mesh parts into examined, shown or left out, the zone boxes, the counters and the
 * trace. The constructor fixes managers and placements; `_meshes` follows the same order, so one
 * index leads from a mesh to its path and its placement. `GetPath` and `GetTransformation`
 * remember the last mesh asked for, and code that replaces `_meshes` has to clear both memories.
 * The zone boxes stay owned here until `FreeZoneBoxes`, even after `HandOutZones` has passed their
 * addresses out.
 */
#include "VyrQelDuplicateChecker.h"

#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathBox.h"
#include "VyrMathTransformation.h"
#include "VyrMsgCatalog.h"
#include "VyrQelEventsServices.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrQelUnitsServices.h"
#include "VyrQelWorkAccess.h"
#include "VyrTrace.h"

#include <array>

VyrQelDuplicateChecker::VyrQelDuplicateChecker(int nbManagers, VyrIQelMeshManager* const* managers,
                                               const VyrQelListOfPath* paths)
    : _paths(paths),
      _nbManagers(nbManagers > 0 && managers ? nbManagers : 0)
{
  _managers.assign(managers, managers + _nbManagers);
  // One slot per manager, left null when there is no path, when its transformation cannot be read
  // or when it is the identity. Users test the pointer and leave the coordinates alone when it is
  // null.
  _transformations.assign(static_cast<std::size_t>(_nbManagers), nullptr);
  for (int i = 0; i < _nbManagers; ++i)
  {
    if (!_paths || _paths->Size() < i + 1)
      continue;
    // The path list counts from 1, so manager 0 goes with path 1. A list shorter than the managers
    // leaves the remaining ones without placement.
    const VyrQelPath* path = (*_paths)[i + 1];
    if (!path)
      continue;
    auto* placement = new VyrMathTransformation();
    if (SUCCEEDED(path->GetTransformation(*placement)) && !placement->IsIdentity())
      _transformations[static_cast<std::size_t>(i)] = placement;
    else
      delete placement;
  }
}

VyrQelDuplicateChecker::~VyrQelDuplicateChecker()
{
  FreeZoneBoxes();
  for (VyrMathTransformation* placement : _transformations)
    delete placement;
  _transformations.clear();
}

HRESULT VyrQelDuplicateChecker::GetPositions(int& count, float*& positions, void*)
{
  count = 0;
  positions = nullptr;
  return E_NOTIMPL;
}

VyrQelPath* VyrQelDuplicateChecker::GetPath(VyrIQelMesh* mesh)
{
  if (!mesh || !_paths)
    return nullptr;
  if (mesh == _pathMesh)
    return _pathAnswer;
  VyrQelPath* answer = nullptr;
  for (int i = 0; i < _nbMeshes; ++i)
    if (_meshes[static_cast<std::size_t>(i)] == mesh)
    {
      answer = _paths->Size() >= i + 1 ? (*_paths)[i + 1] : nullptr;
      break;
    }
  // A null answer is remembered as well, so a run of questions about one mesh without path costs a
  // single search.
  _pathMesh = mesh;
  _pathAnswer = answer;
  return answer;
}

VyrMathTransformation* VyrQelDuplicateChecker::GetTransformation(VyrIQelMesh* mesh)
{
  if (!mesh)
    return nullptr;
  if (mesh == _transformationMesh)
    return _transformationAnswer;
  VyrMathTransformation* answer = nullptr;
  for (int i = 0; i < _nbMeshes && i < _nbManagers; ++i)
    if (_meshes[static_cast<std::size_t>(i)] == mesh)
    {
      answer = _transformations[static_cast<std::size_t>(i)];
      break;
    }
  _transformationMesh = mesh;
  _transformationAnswer = answer;
  return answer;
}

// Managers that are null or have no mesh do not count against the answer, so a checker without any
// mesh gets 1.
int VyrQelDuplicateChecker::IsPossible()
{
  for (VyrIQelMeshManager* manager : _managers)
  {
    VyrIQelMesh* mesh = manager ? manager->GetMesh() : nullptr;
    if (!mesh)
      continue;
    for (VyrQelWorkType slot : {VyrQelMeshPartWork, VyrQelElementWork, VyrQelNodeWork})
      if (!VyrQelWorkAccess::IsAvailable(mesh, slot))
        return 0;
  }
  return 1;
}

// `part` must not be null. An activity state other than 1 is passed on unchanged before visibility
// is looked at. A failed visibility or show query keeps its default, so such a part ends up
// examined but not shown.
int VyrQelDuplicateChecker::ClassifyPart(VyrIQelMeshPart* part)
{
  const int state = part->IsActive();
  if (state != 1)
    return state;
  int visibility = 1;
  if (SUCCEEDED(VyrQelEventsServices::GetVisibilityMode(part, nullptr, visibility)) && visibility == 0)
    return kNotExamined;
  int mode = 0;
  if (SUCCEEDED(VyrQelEventsServices::GetShowMode(part, nullptr, mode)) && mode == 1)
    return kShown;
  return kExamined;
}

void VyrQelDuplicateChecker::ClassifyParts(VyrIQelMeshManager* manager, VyrQelWorkAccess& partAccess)
{
  VyrQelListOfMeshPart parts;
  if (manager)
    manager->GetMeshParts(parts);
  for (VyrIQelMeshPart* part : parts)
    if (part)
      partAccess.SetWork(part, ClassifyPart(part));
}

// Converts the value 1.0 and uses the result as the multiplier. If the conversion fails, the
// factor is 1.0 and lengths are printed unconverted.
double VyrQelDuplicateChecker::LengthFactor(VyrBaseUnknown* context)
{
  VyrUnicodeString unit;
  double factor = 1.0;
  if (FAILED(VyrQelUnitsServices::ConvertValueWithMagnitude("Length", 1.0, 1, 0, unit, factor, context)))
    factor = 1.0;
  return factor;
}

VyrUnicodeString VyrQelDuplicateChecker::CoordinatesMessage(const char* key, const double xyz[3],
                                                            double factor)
{
  std::array<VyrUnicodeString, 3> texts;
  // With a factor of 0.001, a coordinate of 2500 is printed as 2.500, padded on the left to eight
  // characters.
  for (int k = 0; k < 3; ++k)
    texts[static_cast<std::size_t>(k)].BuildFromNum(xyz[k] * factor, "%8.3f");
  return VyrMsgCatalog::BuildMessage("VyrQelCheckerMsg", key, texts, VyrUnicodeString());
}

void VyrQelDuplicateChecker::StartCheckTrace(const char* header)
{
  VyrQelTraceServices::_Print->TraPut(header);
  _checkStart = VyrQelTimer(0);
}

// `countFormat` must hold exactly one integer conversion, for `count`. The time is measured from
// `_checkStart`, so `StartCheckTrace` has to come first.
void VyrQelDuplicateChecker::EndCheckTrace(const char* countFormat, int count) const
{
  const double elapsed = VyrQelTimer(0) - _checkStart;
  const VyrTrace* print = VyrQelTraceServices::_Print;
  print->TraPrint(countFormat, count);
  print->TraPrint("  NbDuplicateObjectsGlobal  = %d\n", _nbObjectsGlobal);
  print->TraPrint("  NbDuplicateObjectsInShow  = %d\n", _nbObjectsInShow);
  print->TraPrint("  NbDuplicateSubsetsGlobal  = %d\n", _nbSubsetsGlobal);
  print->TraPrint("  NbDuplicateSubsetsInShow  = %d\n", _nbSubsetsInShow);
  VyrQelTraceServices::_Perfo->TraPrint("Cpu Check = %lf\n\n", elapsed);
}

void VyrQelDuplicateChecker::FreeZoneBoxes()
{
  for (VyrMathBox* box : _zoneBoxes)
    delete box;
  _zoneBoxes.clear();
  _nbZones = 0;
}

// The array is new and goes to the caller, while the boxes it points to remain the checker's.
// Without zones `boxes` is not written, so callers set it to null beforehand.
HRESULT VyrQelDuplicateChecker::HandOutZones(int& nbZones, VyrMathBox**& boxes) const
{
  nbZones = _nbZones;
  if (_nbZones == 0)
    return S_FALSE;
  boxes = new VyrMathBox*[static_cast<std::size_t>(_nbZones)];
  for (int k = 0; k < _nbZones; ++k)
    boxes[k] = _zoneBoxes[static_cast<std::size_t>(k)];
  return S_OK;
}

void VyrQelDuplicateChecker::ResetCounters()
{
  _nbObjectsGlobal = 0;
  _nbObjectsInShow = 0;
  _nbSubsetsGlobal = 0;
  _nbSubsetsInShow = 0;
}
