// A transient model held in memory: its root object is a new mesh manager, so parts made in it live
// apart from every document. Deleting the model removes its mesh parts and lets the manager and its
// mesh go with their last reference.
#pragma once

class VyrBaseUnknown;
class VyrIQelMeshManager;

class VyrQelServantModelBase
{
public:
  // `flag` is the host's kind of model; 0, a plain model, is the only kind made here.
  explicit VyrQelServantModelBase(int flag = 0);
  virtual ~VyrQelServantModelBase();
  VyrQelServantModelBase(const VyrQelServantModelBase&) = delete;
  VyrQelServantModelBase& operator=(const VyrQelServantModelBase&) = delete;

  // The root object (the mesh manager), without a reference; null when it could not be made.
  VyrBaseUnknown* GetRootObject() const;

private:
  VyrIQelMeshManager* _manager = nullptr;
};
