// A volume of the topology: the topological image of a CAD volume, bounded by the uses of its faces.
// The volume lists the face uses in the order they were added; the faces hold them.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrMemoryPool.h"
#include "VyrQelTopologicalObject.h"
#include "VyrResult.h"

class VyrQelTopBoundaryIterator;
class VyrQelTopFace;
class VyrQelTopFaceUse;
class VyrVolume;

class VyrQelTopVolume : public VyrQelTopologicalObject
{
  VYR_DECLARE_CLASS(VyrQelTopVolume)
  VYR_DECLARE_POOL(VyrQelTopVolume)

public:
  VyrQelTopVolume(VyrQelTopVolume* next, VyrQelTopManager* manager, VyrVolume* cadVolume, int initialStatus,
                  short orientation);
  ~VyrQelTopVolume() override;

  VyrQelTopologicalDimension GetDimension() const override;
  short Check() const override;
  HRESULT GetConnected(VyrQelTopologicalDimension dimension, VyrQelListOfTopologicalObject& objects, int filter,
                       int option) const override;
  void Dump() const override;
  void DumpStatus() const override;
  void Remove(unsigned char fromMap) override;

  void AddFaceUse(VyrQelTopFaceUse* use);
  void RemoveFaceUse(VyrQelTopFaceUse* use);
  int GetNumberOfFaces() const;
  VyrQelTopFace* GetFace(int i, short& orientation) const;
  VyrVolume* GetVyrVolume() const { return _CadVolume; }
  short GetOrientation() const { return _Orientation; }
  VyrQelTopVolume* GetNext() const;
  VyrQelTopBoundaryIterator* CreateTopBoundaryIterator(int filter) const;

private:
  VyrQelArrayOfPtr _FaceUses;  // unique; not referenced
  VyrVolume* _CadVolume = nullptr;  // not owned
  short _Orientation = 1;
};
