// The object model's records of the library's classes and interfaces, set against the C++ classes
// and the registration tables. A host reaches an extension only through these records: the late type
// it extends, the interface and creator entered in the dictionary, and the chain of meta-objects that
// `IsAKindOf` walks, which must follow the classes the extension derives from.
#pragma once

#include "VyrFillDictionary.h"
#include "VyrInstantiate.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// One row of a registration table: the host objects of each late type answer `iid` with an object of
// the class, made by a creator of kind `creator`. `chain` names the class and the classes it derives
// from, nearest first, as each C++ class names itself.
struct VyrTestRegistration
{
  std::vector<const char*> lateTypes;  // the one the meta-object was made with first; none for a plain class
  const IID* iid = nullptr;
  VyrCreatorKind creator = VyrCreatorKind::BOA;
  VyrMetaClass* meta = nullptr;
  std::vector<std::string> chain;
  VyrBaseUnknown* (*instantiate)(const char* lateType) = nullptr;  // asks a host object for `iid`
  const char* isA = nullptr;  // what the objects answer to `IsA` where a base names them all alike
};

template <class Interface>
VyrBaseUnknown* VyrTestInstantiateAs(const char* lateType)
{
  Interface* answer = nullptr;
  if (FAILED(VyrInstantiate(lateType, answer)))
    return nullptr;
  return answer;
}

template <class Class, class Interface, class... Bases>
VyrTestRegistration VyrTestRegistrationOf(std::vector<const char*> lateTypes, VyrCreatorKind creator)
{
  static_assert((std::is_base_of_v<Bases, Class> && ...), "the chain names the C++ bases of the class");
  return {std::move(lateTypes),
          &Interface::ClassId(),
          creator,
          Class::MetaObject(),
          {Class::ClassName(), Bases::ClassName()...},
          &VyrTestInstantiateAs<Interface>,
          nullptr};
}

// A plain class that no dictionary entry names: only its meta-object and, when it has a factory, the
// objects that the factory makes.
template <class Class, class... Bases>
VyrTestRegistration VyrTestClassOf()
{
  static_assert((std::is_base_of_v<Bases, Class> && ...), "the chain names the C++ bases of the class");
  return {
      {},      nullptr, VyrCreatorKind::BOA, Class::MetaObject(), {Class::ClassName(), Bases::ClassName()...},
      nullptr, nullptr};
}

// The names along a meta-object's chain of bases, itself first.
std::vector<std::string> VyrTestMetaChain(const VyrMetaClass* meta);

// Checks one row with the test's expectations: the meta-object's name and chain of bases, the late
// types it extends, the dictionary's entry, and, for each late type, the object a host object of that
// type hands out for the interface (its class, its kinds), which is released again. A plain class
// with a factory has an object made by the factory checked the same way.
void VyrTestExpectRegistration(const VyrTestRegistration& row);

// An interface as a registration table gives it: its name and the text of its identifier.
struct VyrTestInterface
{
  const char* name;
  std::string_view identifier;
  const IID& (*classId)();
  const char* (*className)();
  VyrMetaClass* (*metaObject)();
};

template <class Interface>
VyrTestInterface VyrTestInterfaceOf(const char* name, std::string_view identifier)
{
  return {name, identifier, &Interface::ClassId, &Interface::ClassName, &Interface::MetaObject};
}

// Checks that the interface has the table's identifier and name, that the dictionary resolves the
// identifier to the interface's own meta-object, and that this derives from the component base.
void VyrTestExpectInterface(const VyrTestInterface& row);
