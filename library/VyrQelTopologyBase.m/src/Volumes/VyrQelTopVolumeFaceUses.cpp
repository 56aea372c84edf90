// The face uses that bound a volume.
#include "VyrQelTopVolume.h"

#include "VyrQelTopFaceUse.h"

// Maintains the list of face uses bounding a volume, ignoring null and keeping each use at most
// once.
void VyrQelTopVolume::AddFaceUse(VyrQelTopFaceUse* use)
{
  if (use && !_FaceUses.Contains(use))
    _FaceUses.Append(use);
}

void VyrQelTopVolume::RemoveFaceUse(VyrQelTopFaceUse* use)
{
  if (use)
    _FaceUses.RemoveValue(use);
}

int VyrQelTopVolume::GetNumberOfFaces() const { return _FaceUses.Size(); }

VyrQelTopFace* VyrQelTopVolume::GetFace(int i, short& orientation) const
{
  // Index 0 is position 1 of the array; a null use gives orientation 0 and no face.
  const auto* use = static_cast<const VyrQelTopFaceUse*>(_FaceUses[i + 1]);
  orientation = use ? use->GetFaceOrientation() : 0;
  return use ? use->GetFace() : nullptr;
}
