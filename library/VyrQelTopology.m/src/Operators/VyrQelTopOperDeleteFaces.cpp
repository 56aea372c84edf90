/*
 * Deletes a list of faces through VyrQelTopOperInactivateInclusions and can write and read that
 * list as a record of numbers. SetFaces is the single place where the operands are filled, whether
 * by a caller or by UnStream, and it keeps the face list, the count and the numbers consistent.
 */
#include "VyrQelTopOperDeleteFaces.h"

#include "VyrFillDictionary.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperInactivateInclusions.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

VYR_DEFINE_EXTENSION(VyrQelTopOperDeleteFaces, VyrQelTopOperator, "VyrQelTopOperator004");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperDeleteFaces);

VyrQelTopOperDeleteFaces::VyrQelTopOperDeleteFaces() : VyrQelTopOperator(4)
{
  _Faces = std::make_unique<VyrQelListOfTopologicalObject>();
  SetRecordVersions(0, 0);
  Reset();
}

VyrQelTopOperDeleteFaces::~VyrQelTopOperDeleteFaces() = default;

void VyrQelTopOperDeleteFaces::SetFaces(const VyrQelListOfTopologicalObject& faces)
{
  // The list logs its own refusals ("Cannot Append itself", the INT_MAX bound).
  VyrQelListOfTopologicalObject copy(faces);
  // The copy above is taken before this call, so passing the operator's own list does not empty it
  // before it is read.
  _Faces->RemoveAll();
  _Faces->Append(copy);
  _NumberOfFaces = _Faces->Size();
  _FaceNumbers.RemoveAll();
  // Tags are read now and not in Stream, so the record names the faces as they were when handed
  // in. A null entry is stored as 0, which keeps both lists the same length.
  for (VyrQelTopologicalObject* face : *_Faces)
    _FaceNumbers.Append(face ? static_cast<int>(face->GetTag()) : 0);
  Reset();
}

HRESULT VyrQelTopOperDeleteFaces::InternalCheck()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  if (FAILED(CheckStep(10, 10)))
    return VYR_FAIL("the operator's step is out of range");
  // Having nothing to delete gives S_FALSE, which is still a success code and differs from the
  // failure for a bad operand.
  if (manager->GetNumberOfFace() == 0 || _NumberOfFaces == 0)
    return S_FALSE;
  for (VyrQelTopologicalObject* face : *_Faces)
    if (!face || face->GetDimension() != VyrQelTopologicalDimension::Face || face->GetTag() == 0)
      return VYR_FAIL("an operand is not a live face");
  return S_OK;
}

HRESULT VyrQelTopOperDeleteFaces::Run() { return VyrQelTopOperInactivateInclusions::DeleteFaces(*_Faces, 0); }

void VyrQelTopOperDeleteFaces::Stream()
{
  StreamOperatorVersion();
  StreamInt(&_NumberOfFaces);
  // The number list is indexed from 1, and the second bound keeps the loop within it.
  for (int i = 1; i <= _NumberOfFaces && i <= _FaceNumbers.Size(); ++i)
    StreamInt(&_FaceNumbers[i]);
  VyrQelTraceServices::_MshRef->TraPrint("Stream  %-40s NbFaces%4d MaxOp%9u\n", IsA(), _NumberOfFaces,
                                         GetMaxStreamNumber());
}

HRESULT VyrQelTopOperDeleteFaces::UnStream()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  UnStreamOperatorVersion(4);
  const int count = UnStreamInt();
  // A negative count (or an unreadable one) cannot name faces either.
  if (count <= 0)
    return VYR_FAIL("the stream gives no face count");
  // Faces are gathered in a local list and passed on only when every number has resolved, so a bad
  // record leaves the previous operands in place.
  VyrQelListOfTopologicalObject faces;
  for (int i = 0; i < count; ++i)
  {
    const int number = UnStreamInt();
    VyrQelTopologicalObject* face =
        number > 0 ? manager->GetObjectFromStreamNumber(static_cast<unsigned>(number)) : nullptr;
    if (!face || face->GetTopManager() != manager || face->GetDimension() != VyrQelTopologicalDimension::Face)
      return VYR_FAIL("a streamed number names no face of this topology");
    faces.Append(face);
  }
  SetFaces(faces);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s NbFaces%4d MaxOp%9u\n", IsA(), _NumberOfFaces,
                                         GetMaxStreamNumber());
  return S_OK;
}
