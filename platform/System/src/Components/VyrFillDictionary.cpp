/*
 * Maps each interface identifier to its meta-object, and each pair of class and interface to the
 * creator that yields that interface. Registrations fill both maps under one lock, and the lookups
 * run pending registrations before they search.
 */
#include "VyrFillDictionary.h"

#include <map>
#include <mutex>

namespace
{
struct Dictionary
{
  std::recursive_mutex guard;
  std::map<IID, VyrMetaClass*> interfaces;
  std::map<std::pair<const VyrMetaClass*, IID>, VyrDictionaryEntry> entries;
};

Dictionary& TheDictionary()
{
  static auto* const dictionary = new Dictionary();  // lives until the process ends
  return *dictionary;
}
}  // namespace

void VyrFillDictionary::Register(const IID& iid, VyrMetaClass* interfaceMeta)
{
  Dictionary& dictionary = TheDictionary();
  const std::lock_guard lock(dictionary.guard);
  dictionary.interfaces[iid] = interfaceMeta;
}

void VyrFillDictionary::Register(VyrMetaClass* implementation, const IID& iid, VyrCreatorKind kind,
                                 VyrCreator creator, int value)
{
  if (!implementation || !creator)
    return;
  Dictionary& dictionary = TheDictionary();
  const std::lock_guard lock(dictionary.guard);
  // A second registration of the same pair overwrites the entry in place, so a pointer handed out
  // earlier by Find stays valid and shows the new values.
  dictionary.entries[{implementation, iid}] = VyrDictionaryEntry{implementation, iid, kind, creator, value};
}

const VyrDictionaryEntry* VyrFillDictionary::Find(const VyrMetaClass* implementation, const IID& iid)
{
  // Done before the guard is taken: registrations run under the module table's lock and take this
  // guard inside it, so the opposite order could deadlock two threads.
  VyrModule::Load();
  Dictionary& dictionary = TheDictionary();
  const std::lock_guard lock(dictionary.guard);
  // The nearest class wins: an entry of the class itself hides one of its base for the same
  // interface.
  for (const VyrMetaClass* meta = implementation; meta; meta = meta->GetBase())
    if (const auto found = dictionary.entries.find({meta, iid}); found != dictionary.entries.end())
      return &found->second;
  return nullptr;
}

VyrMetaClass* VyrFillDictionary::FindInterface(const IID& iid)
{
  VyrModule::Load();
  Dictionary& dictionary = TheDictionary();
  const std::lock_guard lock(dictionary.guard);
  const auto found = dictionary.interfaces.find(iid);
  return found == dictionary.interfaces.end() ? nullptr : found->second;
}
