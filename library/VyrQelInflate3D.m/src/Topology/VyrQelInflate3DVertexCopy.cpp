// A copy of a topology vertex: one sector of faces and the two sides that bound it.
#include "VyrQelInflate3DVertexCopy.h"

#include "VyrQelInflate3DVertex.h"
#include "VyrQelInflate3DVertexKind.h"
#include "VyrQelStFace.h"

namespace
{
constexpr int kFanRoom = 10;  // faces of a sector, to start with
}  // namespace

// A copy with an owner hands itself over to it, so it must be made with new and is deleted by the
// owner's vertex. The kind is asked of the owner here only, so the owner should be classified
// before its copies are made.
VyrQelInflate3DVertexCopy::VyrQelInflate3DVertexCopy(VyrQelStNode* node, VyrQelInflate3DVertex* owner)
    : VyrQelInflate3DVertexRecord(node, owner ? owner->GetKind() : VyrQelInflate3DVertexKind::kToClassify),
      _owner(owner),
      _fan(kFanRoom)
{
  if (_owner)
    _owner->AddCopy(this);
}

VyrQelInflate3DVertexCopy::~VyrQelInflate3DVertexCopy()
{
  _owner = nullptr;
  _node = nullptr;
}

// The order of the calls decides which side is the first and which the second.
HRESULT VyrQelInflate3DVertexCopy::AttachSide(VyrQelInflate3DJunctionSide* side)
{
  if (!side)
    return E_INVALIDARG;
  if (!_firstSide)
    _firstSide = side;
  else if (!_secondSide)
    _secondSide = side;
  else
    return VYR_FAIL("a vertex copy is bounded by two sides already");
  return S_OK;
}

bool VyrQelInflate3DVertexCopy::HasFace(VyrQelStFace* face) const { return _fan.IsIn(face) != 0; }

bool VyrQelInflate3DVertexCopy::ReplaceFace(VyrQelStFace* oldFace, VyrQelStFace* newFace)
{
  // A negative index means that the face is not in the fan, which then stays as it is.
  const int at = _fan.Find(oldFace);
  return at >= 0 && SUCCEEDED(_fan.Replace(at, newFace));
}

HRESULT VyrQelInflate3DVertexCopy::SetFaces(const VyrQelStListOfObjects& faces)
{
  // Without this test the reset would empty the very list that is to be copied.
  if (&faces == &_fan)
    return S_OK;
  _fan.Reset();
  // An empty list is valid and leaves an empty fan; only a non-empty list of which nothing was
  // added counts as a failure.
  return faces.GetNumberOf() > 0 && _fan.Add(faces) == 0 ? E_OUTOFMEMORY : S_OK;
}

void VyrQelInflate3DVertexCopy::SetUnzipped(VyrQelStNode* node)
{
  _node = node;
  _unzipped = 1;
}
