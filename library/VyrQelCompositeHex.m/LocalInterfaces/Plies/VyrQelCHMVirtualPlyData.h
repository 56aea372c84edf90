// Plies of one side that became ready together and touch on the shell, inflated as one layer: the
// plies, the layer faces they cover with the shell faces of those stacks, and which ply lies on which
// layer face.
#pragma once

#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStListOfObjects.h"
#include "VyrResult.h"

#include <vector>

class VyrQelCHMLayer;
class VyrQelCHMLayerFace;
class VyrQelCHMPlyData;
class VyrQelCHMStackingMgr;
class VyrQelHashPTab;

class VyrQelCHMVirtualPlyData
{
public:
  // Neither is owned; the containers are sized from the stacking manager when it is given.
  VyrQelCHMVirtualPlyData(VyrQelCHMStackingMgr* stacking, VyrQelCHMLayer* layer);
  ~VyrQelCHMVirtualPlyData();
  VyrQelCHMVirtualPlyData(const VyrQelCHMVirtualPlyData&) = delete;
  VyrQelCHMVirtualPlyData& operator=(const VyrQelCHMVirtualPlyData&) = delete;

  // A null ply is ignored; with `skipIfPresent` a ply already held is not added again.
  HRESULT AddPly(VyrQelCHMPlyData* ply, bool skipIfPresent);
  // With one ply that ply, whatever the face; with several the one on `face`; null when none.
  VyrQelCHMPlyData* GetPly(const VyrQelCHMLayerFace* face) const;
  // Raises the capacity of every ply's element list to at least `count`.
  void ReserveElements(int count);
  void Reset();
  // Finds the layer faces that the plies cover, from the stacks.
  HRESULT UpdateLayerFaces();
  void SetInflated(bool inflated);

  VyrQelCHMStackingMgr* GetStackingMgr() const { return _stacking; }
  VyrQelCHMLayer* GetLayer() const { return _layer; }
  const std::vector<VyrQelCHMPlyData*>& GetPlies() const { return _plies; }
  bool IsEmpty() const { return _plies.empty(); }
  const std::vector<VyrQelCHMLayerFace*>& GetLayerFaces() const { return _layerFaces; }
  // The shell faces of the covered stacks, in the order of the layer faces.
  const VyrQelStListOfObjects& GetStudioFaces() const { return _studioFaces; }

private:
  VyrQelCHMStackingMgr* _stacking = nullptr;
  VyrQelCHMLayer* _layer = nullptr;
  std::vector<VyrQelCHMPlyData*> _plies;
  std::vector<VyrQelCHMLayerFace*> _layerFaces;
  VyrQelStListOfObjects _studioFaces{10};
  VyrQelMapPtrToPtr _faceToPly;  // layer face to the ply on it
};

// The edges of the current faces of `faces` that belong to exactly one of them, into `edges`.
HRESULT VyrQelCHMGetBoundaryEdges(const std::vector<VyrQelCHMLayerFace*>& faces, VyrQelHashPTab& edges);
