// The base of every component: reference counting and the query for interfaces.
//
// A component starts with one reference, the creator's; `Release` deletes it when the last one
// goes. `QueryInterface` answers the interface asked for by its identifier, with a reference
// taken, or E_NOINTERFACE. The interfaces that a class offers are the entries of the interface
// dictionary (VyrFillDictionary.h) for its class and its bases: the object itself when the class
// implements the interface by derivation (BOA), or a tie adapter made once per object (TIE).
//
// An extension, made by the dictionary on a host object (VyrObject.h), shares the host object's
// life: its AddRef, Release and QueryInterface go to the host object.
#pragma once

#include "VyrIID.h"
#include "VyrResult.h"

#include <atomic>
#include <cstdint>

class VyrMetaClass;
struct VyrComponentLinks;

extern const IID IID_VyrBaseUnknown;

class VyrBaseUnknown
{
public:
  virtual ~VyrBaseUnknown();

  virtual HRESULT QueryInterface(const IID& iid, void** out);
  virtual std::uint32_t AddRef();
  virtual std::uint32_t Release();

  // The meta-object of the object's class, and what it tells.
  virtual VyrMetaClass* GetMetaObject() const;
  virtual const char* IsA() const;
  virtual bool IsAKindOf(const char* name) const;

  static const IID& ClassId();
  static const char* ClassName();
  static VyrMetaClass* MetaObject();

  // The object that implements what this pointer answers: the object behind a tie adapter, the
  // object itself otherwise.
  virtual VyrBaseUnknown* GetImpl(int = 0);
  // A new object of the same class, made by its default constructor, or null when the class has
  // none (it cannot be instantiated by name).
  virtual VyrBaseUnknown* CreateItself() const;

  // The host object that this extension extends, or null for a component of its own.
  VyrBaseUnknown* GetExtendedObject() const;

  VyrBaseUnknown(const VyrBaseUnknown&) = delete;
  VyrBaseUnknown& operator=(const VyrBaseUnknown&) = delete;

protected:
  VyrBaseUnknown();

  // The interface answered for `iid` by this object itself, found in the dictionary from its own
  // class; used by host objects and extensions to answer for what they do not forward.
  HRESULT QueryOwnInterface(const IID& iid, void** out);

private:
  friend struct VyrComponentLinks;
  friend class VyrObject;
  friend class VyrFillDictionary;

  std::atomic<std::uint32_t> _references{1};
  VyrComponentLinks* _links = nullptr;  // host object and tie adapters, made on first need
};

// Declares the static queries of an interface, inside its class:
//   class VyrIQelSizeMap : public VyrBaseUnknown { VYR_DECLARE_INTERFACE(VyrIQelSizeMap) public: ... };
// and beside it `extern const IID IID_VyrIQelSizeMap;`. VYR_DEFINE_INTERFACE (VyrFillDictionary.h)
// goes into one source.
#define VYR_DECLARE_INTERFACE(Interface) \
public:                                  \
  static const IID& ClassId();           \
  static const char* ClassName();        \
  static VyrMetaClass* MetaObject();     \
                                         \
private:

// Declares the meta-object of a component class, inside its class; VYR_DEFINE_CLASS or
// VYR_DEFINE_EXTENSION (VyrFillDictionary.h) goes into its source.
#define VYR_DECLARE_CLASS(Class)                \
public:                                         \
  static const char* ClassName();               \
  static VyrMetaClass* MetaObject();            \
  VyrMetaClass* GetMetaObject() const override; \
                                                \
private:
