// The interface dictionary: which class implements which interface, and how.
//
// An entry pairs an implementation class (its meta-object) with an interface identifier and the
// creator that gives the interface on an object of that class:
//   - BOA: the object is the interface (the class derives from it);
//   - TIE: a tie adapter (VyrTie.h) forwards the interface to the object; it is made once per
//     object and interface and lives as long as the object.
// A host object of a late type (VyrObject.h) answers an interface through the extension classes
// declared on its late type and its parents: the first extension with an entry for the
// interface is made on the object (once) and asked for it.
//
// In a class's source, one line each:
//   VYR_DEFINE_CLASS(VyrQelProximitySizeMap, VyrIQelSizeMap);           // meta-object
//   VYR_DEFINE_EXTENSION(VyrEQelTopology, VyrIQelTopology, "VyrQelTopology", "VyrQelTopologyObj");
//   VYR_REGISTER_BOA(VyrIQelSizeMap, VyrQelProximitySizeMap);           // CreateBOA<I><C>
//   VYR_REGISTER_TIE(VyrIQelTopologyEdit, VyrEQelTopology);             // CreateTIE<I><C>
// and in an interface's source: VYR_DEFINE_INTERFACE(VyrIQelSizeMap, "{CB29DD12-...}");
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrMetaClass.h"
#include "VyrModule.h"
#include "VyrTie.h"

#include <type_traits>

#ifndef VYR_FRAMEWORK_NAME
#define VYR_FRAMEWORK_NAME "VyrQelAlgorithmsServant"
#endif

enum class VyrCreatorKind : int {
  BOA = 1,
  TIE = 2,
};

// Gives the interface on an object of the implementation class, with a reference taken; null
// when the object is not of that class.
using VyrCreator = void* (*)(VyrBaseUnknown* object);

struct VyrDictionaryEntry
{
  VyrMetaClass* implementation = nullptr;
  IID iid;
  VyrCreatorKind kind = VyrCreatorKind::BOA;
  VyrCreator creator = nullptr;
  int value = 1;
};

class VyrFillDictionary
{
public:
  // Declares an interface: its identifier and meta-object.
  static void Register(const IID& iid, VyrMetaClass* interfaceMeta);

  // Enters an implementation. A second entry for the same class and interface replaces the first.
  static void Register(VyrMetaClass* implementation, const IID& iid, VyrCreatorKind kind, VyrCreator creator,
                       int value = 1);

  // The entry for the class or, failing that, for its nearest base that has one; null if none.
  static const VyrDictionaryEntry* Find(const VyrMetaClass* implementation, const IID& iid);

  // The meta-object of a declared interface, or null.
  static VyrMetaClass* FindInterface(const IID& iid);
};

// Creators, instantiated by the registration macros.
template <class Interface, class Class>
void* VyrCreateBOA(VyrBaseUnknown* object)
{
  auto* implementation = dynamic_cast<Class*>(object);
  if (!implementation)
    return nullptr;
  Interface* answer = implementation;
  answer->AddRef();
  return answer;
}

template <class Interface, class Class>
void* VyrCreateTIE(VyrBaseUnknown* object)
{
  auto* implementation = dynamic_cast<Class*>(object);
  if (!implementation)
    return nullptr;
  return VyrTieLink<Interface, Class>(implementation);
}

template <class Class>
VyrMetaClass::Factory VyrFactoryOf()
{
  if constexpr (std::is_default_constructible_v<Class> && !std::is_abstract_v<Class>)
    return []() -> VyrBaseUnknown* { return new Class(); };
  else
    return nullptr;
}

#define VYR_DEFINE_INTERFACE(Itf, text)                                                             \
  constinit const IID IID_##Itf = VyrMakeIID(text);                                                 \
  const IID& Itf::ClassId() { return IID_##Itf; }                                                   \
  VyrMetaClass* Itf::MetaObject()                                                                   \
  {                                                                                                 \
    static VyrMetaClass* const meta =                                                               \
        VyrMetaClass::Retrieve(#Itf, VyrMetaKind::Interface, VyrBaseUnknown::MetaObject(), nullptr, \
                               VYR_FRAMEWORK_NAME, &IID_##Itf);                                     \
    return meta;                                                                                    \
  }                                                                                                 \
  const char* Itf::ClassName() { return MetaObject()->GetName(); }                                  \
  static const VyrRegistrar vyrRegisterInterface##Itf(                                              \
      [] { VyrFillDictionary::Register(Itf::ClassId(), Itf::MetaObject()); })

#define VYR_DEFINE_META_OBJECT_(Class, Base, kind, ...)                                           \
  VyrMetaClass* Class::MetaObject()                                                               \
  {                                                                                               \
    static VyrMetaClass* const meta = [] {                                                        \
      const char* lateTypes[] = {nullptr __VA_OPT__(, ) __VA_ARGS__};                             \
      VyrMetaClass* created = VyrMetaClass::Retrieve(                                             \
          #Class, kind, Base::MetaObject(),                                                       \
          sizeof(lateTypes) > sizeof(lateTypes[0]) ? lateTypes[1] : nullptr, VYR_FRAMEWORK_NAME); \
      for (std::size_t i = 2; i < sizeof(lateTypes) / sizeof(lateTypes[0]); ++i)                  \
        created->SetExtensionOf(VyrMetaClass::LateType(lateTypes[i]));                            \
      created->SetFactory(VyrFactoryOf<Class>());                                                 \
      return created;                                                                             \
    }();                                                                                          \
    return meta;                                                                                  \
  }                                                                                               \
  const char* Class::ClassName() { return #Class; }                                               \
  VyrMetaClass* Class::GetMetaObject() const { return MetaObject(); }

// The meta-object of a plain component class deriving from Base.
#define VYR_DEFINE_CLASS(Class, Base) VYR_DEFINE_META_OBJECT_(Class, Base, VyrMetaKind::Implementation)

// The meta-object of an extension of the host objects of a late type (and of more late types).
#define VYR_DEFINE_EXTENSION(Class, Base, lateType, ...) \
  VYR_DEFINE_META_OBJECT_(Class, Base, VyrMetaKind::Extension, lateType __VA_OPT__(, ) __VA_ARGS__)

#define VYR_REGISTER_BOA(Itf, Class)                                                               \
  void* CreateBOA##Itf##Class(VyrBaseUnknown* object) { return VyrCreateBOA<Itf, Class>(object); } \
  static const VyrRegistrar vyrRegisterBOA##Itf##Class([] {                                        \
    VyrFillDictionary::Register(Class::MetaObject(), Itf::ClassId(), VyrCreatorKind::BOA,          \
                                &CreateBOA##Itf##Class);                                           \
  })

#define VYR_REGISTER_TIE(Itf, Class)                                                               \
  void* CreateTIE##Itf##Class(VyrBaseUnknown* object) { return VyrCreateTIE<Itf, Class>(object); } \
  static const VyrRegistrar vyrRegisterTIE##Itf##Class([] {                                        \
    VyrFillDictionary::Register(Class::MetaObject(), Itf::ClassId(), VyrCreatorKind::TIE,          \
                                &CreateTIE##Itf##Class);                                           \
  })
