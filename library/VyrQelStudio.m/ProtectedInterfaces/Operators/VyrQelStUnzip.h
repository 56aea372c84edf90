// The unzip operator: opens a mesh at a node. A copy of the node takes over a given set of the
// node's faces, with new edges where those faces leave the node, so that the mesh parts on either
// side no longer share the node; used when shells are inflated.
#pragma once

#include "VyrQelStOpStatus.h"
#include "VyrResult.h"

#include <memory>

class VyrQelMapPtrToPtr;
class VyrQelStListOfObjects;
class VyrQelStNode;

class VyrQelStUnzip
{
public:
  using OpStatus = VyrQelStOpStatus;

  VyrQelStUnzip();
  virtual ~VyrQelStUnzip();
  VyrQelStUnzip(const VyrQelStUnzip&) = delete;
  VyrQelStUnzip& operator=(const VyrQelStUnzip&) = delete;

  void SetData(VyrQelStNode* node, VyrQelStListOfObjects& elements);
  OpStatus TopologicalStatus();
  HRESULT Execute();
  HRESULT IdentifyNewRemoveEdges();
  HRESULT RemoveOrigEntities();
  void SetFacesMapping(VyrQelMapPtrToPtr* map) { FaceMap = map; }
  VyrQelStListOfObjects* GetNewFaces() { return _NewFaces.get(); }
  VyrQelStListOfObjects* GetMewRemovedEdges() { return _Pairs.get(); }
  VyrQelStNode* GetNewNode() const { return _NewNode; }

  // Set directly by callers.
  unsigned char RemoveOldEntities = 1;
  VyrQelMapPtrToPtr* FaceMap = nullptr;

private:
  HRESULT CreateNewNode();
  HRESULT UnzipAtNode();
  HRESULT SetTargetEdges();
  HRESULT CreateNewEdges();
  HRESULT CreateNewFaces();

  OpStatus _Status = VyrQelStOpNotComputed;
  VyrQelStNode* _Node = nullptr;
  VyrQelStNode* _NewNode = nullptr;
  std::unique_ptr<VyrQelStListOfObjects> _Elements;
  std::unique_ptr<VyrQelStListOfObjects> _NewFaces;
  std::unique_ptr<VyrQelStListOfObjects> _TargetEdges;
  std::unique_ptr<VyrQelStListOfObjects> _NewEdges;
  std::unique_ptr<VyrQelStListOfObjects> _Pairs;
};
