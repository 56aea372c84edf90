// The mesh part's interface for its mesher and for mesh editing: the edition of its mesh (open,
// complete, close), its reset, its captures, and the parameters a mesher writes.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrIQelMeshManager.h"
#include "VyrTie.h"

#include <string_view>
#include <vector>

class VyrIQelMeshPart;
class VyrQelListOfPath;

extern const IID IID_VyrIQelMeshPartPrivate;

class VyrIQelMeshPartPrivate : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelMeshPartPrivate)

public:
  // The edition states of a part's mesh.
  enum class Edition : int {
    Closed = 0,   // nobody edits the mesh
    Open = 1,     // a mesher or an editing session changes it
    Exported = 2  // an export was completed and the edition is not closed yet
  };

  virtual VyrIQelMeshPart* GetMeshPart() = 0;
  // The part's manager with a reference for the caller, who releases it.
  virtual VyrIQelMeshManager* GetMeshManager() = 0;
  virtual int IsATypeOf(std::string_view kind) const = 0;

  // Opens the edition of the mesh (`mode` 1; 0 only tests whether it could be opened). S_FALSE when
  // it was open already.
  virtual HRESULT OpenEdition(int mode) = 0;
  // An export of the mesh into the part succeeded.
  virtual HRESULT ExportCompleted() = 0;
  // Closes the edition: whether the mesh is complete, the host's close flag, whether the part holds a
  // mesher's working structures, and whether to keep the undo of the edition.
  virtual HRESULT Close(int meshComplete, int flag, int withMesher, int keepUndo) = 0;
  // Ends an editing sequence: update the display, the associativity, the parents, and notify.
  virtual HRESULT Update(int display, int associativity, int parents, int notify) = 0;
  virtual Edition GetEdition() const = 0;
  // How many exports completed and how many editions closed since the part was made.
  virtual int GetNumberOfCompletedExports() const = 0;

  // Resets the part before a rebuild: `flag` 1 also drops the mesh and the stored mesh streams.
  virtual HRESULT Reset(int flag) = 0;

  virtual bool HasMesh() const = 0;
  // Paths of the parts whose mesh this part captures, in a new list that the caller deletes.
  virtual HRESULT GetCapturedMeshParts(VyrQelListOfPath*& parts) = 0;
  // Whether the part captures the mesh of `other`.
  virtual bool IsCapturing(VyrIQelMeshPart* other) = 0;
  // Whether other parts may capture this part's mesh (true unless the host said otherwise).
  virtual bool IsCapturable() const = 0;
  virtual void SetCapturable(bool capturable) = 0;
  // Whether the host lets the seeding of the part's welds be made compatible with its neighbours'
  // (false unless the host said so).
  virtual bool IsCompatibleSeeding() const = 0;
  virtual void SetCompatibleSeeding(bool compatible) = 0;

  // Parameter writes of the mesher (the same store as the part's own parameters).
  virtual HRESULT SetParameter(std::string_view group, std::string_view name, int value) = 0;
  virtual HRESULT GetParameter(std::string_view group, std::string_view name, int& value) const = 0;
  // The integer lists ("Mesh" / "MeshabilityTags"): E_FAIL when the part holds nothing under that
  // name, E_INVALIDARG when it holds another kind of value; `value` is then untouched.
  virtual HRESULT SetParameter(std::string_view group, std::string_view name, const std::vector<int>& value) = 0;
  virtual HRESULT GetParameter(std::string_view group, std::string_view name, std::vector<int>& value) const = 0;

  // Links of a parameter to host objects (a "Rules" link of group "Mesh" to a rule-set file): added
  // in order; `GetLink` gives the target of the link at a one-based index, resolved and without a
  // reference, or null and E_FAIL when there is none.
  virtual HRESULT AddLink(std::string_view group, std::string_view name, VyrBaseUnknown* target) = 0;
  virtual HRESULT GetLink(std::string_view group, std::string_view name, int index,
                          VyrBaseUnknown*& target) const = 0;
};

template <class Class>
class VyrTieForward<VyrIQelMeshPartPrivate, Class> : public VyrTieBase<VyrIQelMeshPartPrivate, Class>
{
public:
  VyrIQelMeshPart* GetMeshPart() override { return this->Target()->GetMeshPart(); }
  VyrIQelMeshManager* GetMeshManager() override
  {
    VyrIQelMeshManager* manager = this->Target()->GetMeshManager();
    if (manager)
      manager->AddRef();
    return manager;
  }
  int IsATypeOf(std::string_view kind) const override { return this->Target()->IsATypeOf(kind); }
  HRESULT OpenEdition(int mode) override { return this->Target()->OpenEdition(mode); }
  HRESULT ExportCompleted() override { return this->Target()->ExportCompleted(); }
  HRESULT Close(int meshComplete, int flag, int withMesher, int keepUndo) override
  {
    return this->Target()->Close(meshComplete, flag, withMesher, keepUndo);
  }
  HRESULT Update(int display, int associativity, int parents, int notify) override
  {
    return this->Target()->Update(display, associativity, parents, notify);
  }
  VyrIQelMeshPartPrivate::Edition GetEdition() const override { return this->Target()->GetEdition(); }
  int GetNumberOfCompletedExports() const override { return this->Target()->GetNumberOfCompletedExports(); }
  HRESULT Reset(int flag) override { return this->Target()->Reset(flag); }
  bool HasMesh() const override { return this->Target()->HasMesh(); }
  HRESULT GetCapturedMeshParts(VyrQelListOfPath*& parts) override
  {
    return this->Target()->GetCapturedMeshParts(parts);
  }
  bool IsCapturing(VyrIQelMeshPart* other) override { return this->Target()->IsCapturing(other); }
  bool IsCapturable() const override { return this->Target()->IsCapturable(); }
  bool IsCompatibleSeeding() const override { return this->Target()->IsCompatibleSeeding(); }
  void SetCompatibleSeeding(bool compatible) override { this->Target()->SetCompatibleSeeding(compatible); }
  void SetCapturable(bool capturable) override { this->Target()->SetCapturable(capturable); }
  HRESULT SetParameter(std::string_view group, std::string_view name, int value) override
  {
    return this->Target()->SetParameter(group, name, value);
  }
  HRESULT GetParameter(std::string_view group, std::string_view name, int& value) const override
  {
    return this->Target()->GetParameter(group, name, value);
  }
  HRESULT SetParameter(std::string_view group, std::string_view name, const std::vector<int>& value) override
  {
    return this->Target()->SetParameter(group, name, value);
  }
  HRESULT GetParameter(std::string_view group, std::string_view name, std::vector<int>& value) const override
  {
    return this->Target()->GetParameter(group, name, value);
  }
  HRESULT AddLink(std::string_view group, std::string_view name, VyrBaseUnknown* target) override
  {
    return this->Target()->AddLink(group, name, target);
  }
  HRESULT GetLink(std::string_view group, std::string_view name, int index, VyrBaseUnknown*& target) const override
  {
    return this->Target()->GetLink(group, name, index, target);
  }
};
