// The mesh part: the extension that gives the host objects of late type "VyrQelMeshPart" their mesh
// part interfaces, and keeps the part's components, parameters, errors and streams.
#pragma once

#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrQelErrorHolder.h"
#include "VyrQelNamedObject.h"

#include <map>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

// Forward declarations are enough here because the part stores only pointers to these classes.
// Source that calls or releases a tie, a manager or a stream buffer needs the full header.
class VyrIQelTie;
class VyrQelMeshManager;
class VyrQelStreamBuffer;

// The part is the owner of what hangs on it: the members marked as referenced below each hold a
// reference that must be given back when the entry goes. Fathers are the exception, held as bare
// pointers. Many getters return the stored pointer or list itself, so what they return is only
// good while the part keeps it.
class VyrEQelMeshPart final : public VyrIQelMeshPart, public VyrQelErrorHolder, public VyrQelNamedObject
{
  VYR_DECLARE_CLASS(VyrEQelMeshPart)

public:
  static constexpr const char* kLateType = "VyrQelMeshPart";

  VyrEQelMeshPart();
  ~VyrEQelMeshPart() override;

  // Set once by the manager that creates the part.
  void Setup(VyrQelMeshManager* manager, std::string_view name, std::string_view kind,
             VyrBaseUnknown* mesher);
  // Called by the manager when it removes the part or goes: the part lets go of its mesher,
  // components and streams, so that no cycle keeps it alive.
  void Detach();
  // Null until the manager has set the part up, since `_manager` starts null.
  VyrQelMeshManager* GetManager() const { return _manager; }

  // VyrIQelMeshPart
  VyrIQelMeshManager* GetMeshManager() override;
  VyrIQelMesh* GetMesh() override;
  const VyrUnicodeString& GetName() const override { return _name; }
  // An empty display name stands for none: setting it to an empty string brings the plain name
  // back. The result is a copy, while GetName returns a reference into the part.
  VyrUnicodeString GetDisplayName() const override { return _displayName.IsEmpty() ? _name : _displayName; }
  void SetDisplayName(const VyrUnicodeString& name) override { _displayName = name; }
  // The whole kind has to match, upper and lower case included. An empty `kind` gives 0 even when
  // the part's own kind is empty.
  int IsATypeOf(std::string_view kind) const override { return !kind.empty() && kind == _kind.Str() ? 1 : 0; }
  // Identity, not content: two parts with the same name and kind are different, and null equals no
  // part.
  bool IsEqual(const VyrIQelMeshPart* other) const override { return other == this; }
  int IsActive() const override { return _active; }
  // Any non-zero value is stored as 1, so SetActive(5) followed by IsActive() gives 1.
  void SetActive(int active) override { _active = active ? 1 : 0; }
  int IsNotInThicknessModel() const override { return _notInThicknessModel ? 1 : 0; }
  void SetNotInThicknessModel(int notIn) override { _notInThicknessModel = notIn != 0; }
  // No reference is added. Detach lets go of the mesher, so a caller that keeps the pointer longer
  // needs a reference of its own.
  VyrBaseUnknown* GetMesher() const override { return _mesher; }
  VyrIQelMeshPart* GetMeshPartOfMesher(std::string_view mesherName) const override;
  VyrBaseUnknown* GetComponent(std::string_view name) override;
  HRESULT SetComponent(std::string_view name, VyrBaseUnknown* component) override;
  HRESULT RemoveComponent(std::string_view name) override;
  VyrBaseUnknown* GetComponentObject(std::string_view component, std::string_view object) override;
  HRESULT SetComponentObject(std::string_view component, std::string_view object,
                             VyrBaseUnknown* value) override;
  VyrQelPath* GetSupport(int flag) override;
  HRESULT SetSupport(VyrQelPath* support) override;
  HRESULT GetFatherMeshParts(VyrQelListOfPath*& fathers) override;
  HRESULT AddFatherMeshPart(VyrIQelMeshPart* father) override;
  // Counts `_parents`, which is a separate list from the `_fathers` that GetFathers returns.
  int GetNumberOfParents() const override { return static_cast<int>(_parents.size()); }
  HRESULT SetParent(VyrIQelMeshPart* parent) override;
  bool HasMesh() const override;
  HRESULT Clear(int flag) override;
  HRESULT Update() override;
  HRESULT GetDomains(std::vector<VyrQelMeshDomain*>& domains) const override;
  // A stored flag that starts false; reading it does not compare the part with its geometry or
  // mesh.
  bool IsUpToDate() const override { return _upToDate; }
  void SetUpToDate(bool upToDate) override { _upToDate = upToDate; }
  VyrBaseUnknown* GetAssociativity() override;
  HRESULT GetParameter(std::string_view group, std::string_view name, int& value) const override;
  HRESULT GetParameter(std::string_view group, std::string_view name, double& value) const override;
  HRESULT GetParameter(std::string_view group, std::string_view name, VyrUnicodeString& value) const override;
  HRESULT GetParameter(std::string_view group, std::string_view name, std::vector<int>& value) const override;
  // The argument's type picks the overload and with it the kind of value: 1 goes to the int form,
  // 1.0 to the double form.
  HRESULT SetParameter(std::string_view group, std::string_view name, int value) override;
  HRESULT SetParameter(std::string_view group, std::string_view name, double value) override;
  HRESULT SetParameter(std::string_view group, std::string_view name, const VyrUnicodeString& value) override;
  HRESULT SetParameter(std::string_view group, std::string_view name, const std::vector<int>& value) override;
  HRESULT RemoveParameter(std::string_view group, std::string_view name) override;
  HRESULT AddError(VyrError* error) override;
  int GetNumberOfErrors() const override { return static_cast<int>(_errors.size()); }
  VyrError* GetError(int index) const override;
  HRESULT RemoveErrors(std::string_view catalog = {}) override;
  HRESULT GetCapturedMeshParts(VyrQelListOfPath*& parts) override;
  HRESULT SetCapturedMeshParts(const VyrQelListOfMeshPart& parts) override;

  // VyrIQelMeshPartPrivate, through its tie adapter.
  VyrIQelMeshPart* GetMeshPart() { return this; }
  // VyrIQelMeshPartPrivate is not a base class, so these operations carry no `override`. A
  // signature changed here is checked against the interface only where the tie adapter forwards to
  // it.
  HRESULT OpenEdition(int mode);
  HRESULT ExportCompleted();
  HRESULT Close(int meshComplete, int flag, int withMesher, int keepUndo);
  // A separate overload from the Update() without arguments above. All four switches are ints, so
  // the compiler does not notice when two are swapped.
  HRESULT Update(int display, int associativity, int parents, int notify);
  VyrIQelMeshPartPrivate::Edition GetEdition() const { return _edition; }
  int GetNumberOfCompletedExports() const { return _completedExports; }
  HRESULT Reset(int flag);
  bool IsCapturing(VyrIQelMeshPart* other);
  HRESULT AddLink(std::string_view group, std::string_view name, VyrBaseUnknown* target);
  HRESULT GetLink(std::string_view group, std::string_view name, int index, VyrBaseUnknown*& target) const;
  bool IsCapturable() const { return _capturable; }
  void SetCapturable(bool capturable) { _capturable = capturable; }
  bool IsCompatibleSeeding() const { return _compatibleSeeding; }
  void SetCompatibleSeeding(bool compatible) { _compatibleSeeding = compatible; }

  // VyrQelErrorHolder
  HRESULT AttachError(VyrError* error, const VyrUnicodeString& name) override;
  // The error holder's form, chosen by two ints. A call with a catalog, or with no argument, takes
  // the mesh part's overload above.
  HRESULT RemoveErrors(int kind, int flag) override;

  // Streams of the components, by name.
  VyrQelStreamBuffer* GetStream(std::string_view component, bool create);
  // The name under which the part knows a component object, or empty.
  std::string FindComponentName(VyrBaseUnknown* component);

  // The geometry that the part's mesh was made on (paths referenced by the part).
  const std::vector<VyrQelPath*>& GetParentGeometry() const { return _parentGeometry; }
  void SetParentGeometry(const std::vector<VyrQelPath*>& paths);

  // This is the live list, not a copy: adding a father during a walk over it can invalidate the
  // iterators.
  const std::vector<VyrIQelMeshPart*>& GetFathers() const { return _fathers; }

  // The part's ties (`VyrQelTieServices`), each referenced.
  void AddTie(VyrIQelTie* tie);
  bool RemoveAllTies();
  // The live list in the part, so ties must not be added or removed while a caller walks it.
  const std::vector<VyrIQelTie*>& GetTies() const { return _ties; }

  // The part's mark in the mesh's work slot of mesh parts.
  int GetWork() const { return _work; }
  void SetWork(int value) { _work = value; }

private:
  using Value = std::variant<int, double, VyrUnicodeString, std::vector<int>>;
  using Key = std::pair<std::string, std::string>;
  // Read and Write are only declared here, so a source file that instantiates them must see their
  // definitions too.
  template <class T>
  HRESULT Read(std::string_view group, std::string_view name, T& value) const;
  template <class T>
  HRESULT Write(std::string_view group, std::string_view name, T value);

  VyrQelMeshManager* _manager = nullptr;
  VyrUnicodeString _name;
  VyrUnicodeString _displayName;
  VyrUnicodeString _kind;
  VyrBaseUnknown* _mesher = nullptr;                                                     // referenced
  // A plain vector: the container itself neither sorts the names nor keeps them unique.
  std::vector<std::pair<std::string, VyrBaseUnknown*>> _components;                      // referenced
  // Each entry carries two names, as GetComponentObject takes two. Both are strings, so swapping
  // them still compiles.
  std::vector<std::tuple<std::string, std::string, VyrBaseUnknown*>> _componentObjects;  // referenced
  // Keyed by component name. A caller that has only the component object gets the name from
  // FindComponentName first.
  std::vector<std::pair<std::string, VyrQelStreamBuffer*>> _streams;                     // referenced
  // One value per (group, name), of one type at a time: a key holding the int 3 cannot hold the
  // double 3.0 beside it. The same name in two groups makes two parameters.
  std::map<Key, Value> _parameters;
  // Kept apart from the parameters, so a key may appear in both maps. One key can hold several
  // targets, which is why GetLink takes an index.
  std::map<Key, std::vector<VyrBaseUnknown*>> _links;  // one reference on each target
  std::vector<VyrError*> _errors;            // referenced
  VyrQelPath* _support = nullptr;            // referenced
  // A new part is active. The setter keeps this at 0 or 1.
  int _active = 1;
  std::vector<VyrQelPath*> _parentGeometry;  // referenced
  std::vector<VyrIQelMeshPart*> _fathers;    // parts of the same manager, not referenced
  std::vector<VyrIQelMeshPart*> _parents;
  std::vector<VyrIQelMeshPart*> _captured;
  std::vector<VyrIQelTie*> _ties;  // referenced
  // A new part starts with its edition closed.
  VyrIQelMeshPartPrivate::Edition _edition = VyrIQelMeshPartPrivate::Edition::Closed;
  int _completedExports = 0;
  bool _upToDate = false;
  bool _capturable = true;
  bool _compatibleSeeding = false;
  bool _notInThicknessModel = false;
  int _work = 0;
};
