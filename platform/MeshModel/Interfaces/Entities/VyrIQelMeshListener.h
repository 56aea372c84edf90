// A listener of a host mesh: registered on a mesh (`VyrIQelMesh::AddListener`), it hears of every
// node and element that appears, changes or disappears, when the change is done, undone or redone.
//
// The mesh holds no reference on its listeners: a listener is removed before it is destroyed. An
// element that disappears is still whole when the event arrives. Undo events carry the kind of the
// event being undone.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrQelMeshEvent.h"

class VyrQelElement;
class VyrQelNode;

extern const IID IID_VyrIQelMeshListener;

class VyrIQelMeshListener : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelMeshListener)

public:
  virtual void ReceiveDoEvent(VyrQelElement* element, VyrQelMeshEvent event) = 0;
  virtual void ReceiveDoEvent(VyrQelNode* node, VyrQelMeshEvent event) = 0;
  virtual void ReceiveUndoEvent(VyrQelElement* element, VyrQelMeshEvent event) = 0;
  virtual void ReceiveUndoEvent(VyrQelNode* node, VyrQelMeshEvent event) = 0;
  virtual void ReceiveRedoEvent(VyrQelElement* element, VyrQelMeshEvent event) = 0;
  virtual void ReceiveRedoEvent(VyrQelNode* node, VyrQelMeshEvent event) = 0;
  // Brings what the listener derives from the mesh up to date with the events heard so far.
  virtual void Update() = 0;
};
