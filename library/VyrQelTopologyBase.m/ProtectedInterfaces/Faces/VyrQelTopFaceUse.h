// The use of a face by a volume, with the orientation of the face in the volume (1 or -1). Not a
// topological object: reference counted, on the runtime heap; the face holds one reference.
#pragma once

class VyrQelTopFace;
class VyrQelTopVolume;

class VyrQelTopFaceUse
{
public:
  static VyrQelTopFaceUse* CreateFaceUse(VyrQelTopFace* face, VyrQelTopVolume* volume, short orientation);

  VyrQelTopFace* GetFace() const { return _Face; }
  VyrQelTopVolume* GetVolume() const { return _Volume; }
  short GetFaceOrientation() const { return _Orientation; }
  unsigned AddRef();
  // Destroys the use at the last reference and answers 0.
  unsigned Release();
  // Forgets the volume.
  void Remove();
  void Dump() const;

  virtual ~VyrQelTopFaceUse();
  VyrQelTopFaceUse(const VyrQelTopFaceUse&) = delete;
  VyrQelTopFaceUse& operator=(const VyrQelTopFaceUse&) = delete;

private:
  VyrQelTopFaceUse(VyrQelTopFace* face, VyrQelTopVolume* volume, short orientation);

  VyrQelTopVolume* _Volume = nullptr;
  VyrQelTopFace* _Face = nullptr;
  unsigned _ReferenceCount = 1;
  short _Orientation = 1;
};
