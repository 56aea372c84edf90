/*
 * Hands a list of faces to the fillet manager, which removes the fillets on them, and keeps the
 * number removed for the trace. SetFaces or UnStream fills _Faces and _NumberOfFaces,
 * InternalCheck tests them, and Run passes the list to RemoveFrom. Stream writes the version, the
 * count and then the faces, and UnStream reads them in that same order, so a change to one needs
 * the matching change to the other.
 */
#include "VyrQelTopOperDeleteFillets.h"
#include "VyrFillDictionary.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <cstdint>

VYR_DEFINE_EXTENSION(VyrQelTopOperDeleteFillets, VyrQelTopOperator, "VyrQelTopOperator006");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperDeleteFillets);

// Deletes the recognised fillets that touch the given faces, right after the load. The faces are the
// record's operands; a list holding a null entry is refused by the check, so that no record is ever
// written with fewer faces than its count says.

VyrQelTopOperDeleteFillets::VyrQelTopOperDeleteFillets() : VyrQelTopOperator(6)
{
  SetRecordVersions(0, 0);
  Reset();
}

VyrQelTopOperDeleteFillets::~VyrQelTopOperDeleteFillets()
{
  _Faces.reset();
  _NumberOfFaces = 0;
  _NumberOfDeleted = 0;
}

void VyrQelTopOperDeleteFillets::SetFaces(const VyrQelListOfTopologicalObject* faces)
{
  _NumberOfDeleted = 0;
  // The operator keeps its own list, so a caller may change or drop the one it passed. A null
  // argument gives no list and a count of 0, which InternalCheck answers with S_FALSE or a
  // failure, never with S_OK.
  _Faces.reset(faces ? faces->Clone() : nullptr);
  _NumberOfFaces = _Faces ? _Faces->Size() : 0;
  Reset();
}

void VyrQelTopOperDeleteFillets::Stream()
{
  // The count and the list can differ after an UnStream that stopped midway: with 5 faces
  // announced and the third refused, _NumberOfFaces is 5 but the list has at most 2. Nothing is
  // then written, not even the version.
  if (!_Faces || _NumberOfFaces < 1 || _NumberOfFaces != _Faces->Size())
    return;
  StreamOperatorVersion();
  StreamInt(&_NumberOfFaces);
  for (int i = 0; i < _NumberOfFaces; ++i)
    StreamTopObject(_Faces->GetFastAt(i));
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s nbDeletedFillets %8d  MaxOp%9u\n", IsA(),
                                         _NumberOfDeleted, GetMaxStreamNumber());
}

HRESULT VyrQelTopOperDeleteFillets::UnStream()
{
  UnStreamOperatorVersion(4);
  _NumberOfDeleted = 0;
  _Faces = std::make_unique<VyrQelListOfTopologicalObject>();
  if (!UnStreamCount(sizeof(std::uint32_t), _NumberOfFaces))
    return VYR_FAIL("the stream gives no valid face count");
  VyrQelTopManager* manager = GetTopologyManager();
  for (int i = 0; i < _NumberOfFaces; ++i)
  {
    VyrQelTopologicalObject* face = UnStreamTopObject();
    if (!face || face->GetTopManager() != manager || face->GetDimension() != VyrQelTopologicalDimension::Face)
      return VYR_FAIL("a streamed face is not a face of this topology");
    _Faces->Append(face);
  }
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s MaxOp%9u\n", IsA(), GetMaxStreamNumber());
  return S_OK;
}

HRESULT VyrQelTopOperDeleteFillets::InternalCheck()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager || FAILED(CheckStep(10, 10)))
    return VYR_FAIL("there is no topology, or the operator's step is out of range");
  if (manager->GetNumberOfFace() < 1)
    return S_FALSE;
  if (!_Faces || _NumberOfFaces < 1)
    return S_FALSE;
  for (int i = 0; i < _Faces->Size(); ++i)
  {
    VyrQelTopologicalObject* face = _Faces->GetFastAt(i);
    if (!face || face->GetDimension() != VyrQelTopologicalDimension::Face)
      return VYR_FAIL("an operand is not a face");
  }
  return S_OK;
}

HRESULT VyrQelTopOperDeleteFillets::Run()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopFilletManager* fillets = algorithms ? algorithms->GetFilletManager() : nullptr;
  if (!fillets || !_Faces)
    return E_FAIL;
  // The result is held until the count has been traced, so the trace line appears on failure too.
  const HRESULT removed = fillets->RemoveFrom(*_Faces, _NumberOfDeleted);
  VyrQelTraceServices::_Print->TraPrint("Number of deleted fillets: %d)\n", _NumberOfDeleted);
  return removed;
}
