// The meta-object of a class, an interface or a host late type.
//
// A meta-object names what it describes, knows its base (the meta-object of the class it derives
// from, or the parent late type of a late type) and, for an extension, the late types it extends.
// Meta-objects are created once, under the object model's lock, and live until the process ends;
// the object model finds them by name.
#pragma once

#include "VyrIID.h"

#include <cstddef>
#include <string>
#include <vector>

enum class VyrMetaKind : int {
  Implementation = 0,  // a plain component class
  Interface = 1,
  Extension = 2,  // a class that extends the host objects of one or more late types
  LateType = 4,   // the late type of host objects (VyrObject)
};

class VyrMetaClass
{
public:
  // Finds the meta-object of that name, or creates it with these properties. A second request of
  // one name returns the first meta-object unchanged. `base` may be null; `lateType` is the late
  // type that an extension extends (its meta-object is created as a late type when it is new);
  // `iid` is given for interfaces.
  static VyrMetaClass* Retrieve(const char* name, VyrMetaKind kind, VyrMetaClass* base,
                                const char* lateType = nullptr, const char* framework = nullptr,
                                const VyrIID* iid = nullptr);

  // The meta-object of that name, or null. To declare an extension of a late type that may not
  // have been met yet, take `LateType(name)`, which creates it.
  static VyrMetaClass* Find(const char* name);

  // The meta-object of a host late type, created as a late type when it does not exist yet. A
  // parent given here is kept when the late type had none.
  static VyrMetaClass* LateType(const char* name, const char* parent = nullptr);

  const char* GetName() const { return _name.c_str(); }
  VyrMetaKind GetKind() const { return _kind; }
  VyrMetaClass* GetBase() const { return _base; }
  const char* GetFramework() const { return _framework.c_str(); }
  const VyrIID* GetIID() const { return _hasIID ? &_iid : nullptr; }

  // The late types that this extension extends, the main one first.
  const std::vector<VyrMetaClass*>& GetExtendedTypes() const { return _extended; }
  // Declares this class an extension of one more late type (nothing happens for a null one or
  // one already declared).
  void SetExtensionOf(VyrMetaClass* lateType);

  // True when `name` is this meta-object's name, that of one of its bases, or, for an extension,
  // that of a late type it extends or one of their parents.
  bool IsAKindOf(const char* name) const;

  // Makes an object of this class with its default constructor; null when the class has none
  // (abstract classes, protected constructors). Set by VYR_DEFINE_CLASS and VYR_DEFINE_EXTENSION.
  using Factory = class VyrBaseUnknown* (*)();
  Factory GetFactory() const { return _factory; }
  void SetFactory(Factory factory) { _factory = factory; }

  // The extensions declared on this late type (not on its parents), in the order of declaration.
  std::vector<VyrMetaClass*> GetExtensions() const;

  VyrMetaClass(const VyrMetaClass&) = delete;
  VyrMetaClass& operator=(const VyrMetaClass&) = delete;

private:
  VyrMetaClass(const char* name, VyrMetaKind kind, VyrMetaClass* base, const char* framework,
               const VyrIID* iid);
  friend struct VyrMetaClassRegistry;

  std::string _name;
  VyrMetaKind _kind;
  VyrMetaClass* _base;
  std::string _framework;
  VyrIID _iid;
  bool _hasIID;
  std::vector<VyrMetaClass*> _extended;
  std::vector<VyrMetaClass*> _extensions;  // for a late type: the classes that extend it
  Factory _factory = nullptr;
};
