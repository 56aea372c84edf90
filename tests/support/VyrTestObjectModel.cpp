/*
 * Holds rows of expected registrations against the running object model, with gtest assertions
 * doing the reporting. A class row is followed from its meta-object's name and chain of bases,
 * through the dictionary entry, down to real objects, which come from the row's own function or
 * from the class's factory. An ASSERT stands where later lines would use a null pointer or run
 * past an end, and leaves the function; an EXPECT lets the remaining checks go on.
 */
#include "VyrTestObjectModel.h"

#include "VyrIID.h"

#include <gtest/gtest.h>

std::vector<std::string> VyrTestMetaChain(const VyrMetaClass* meta)
{
  std::vector<std::string> names;
  for (; meta; meta = meta->GetBase())
    names.emplace_back(meta->GetName());
  return names;
}

void VyrTestExpectRegistration(const VyrTestRegistration& row)
{
  ASSERT_NE(row.meta, nullptr);
  ASSERT_FALSE(row.chain.empty());
  SCOPED_TRACE(row.chain.front());
  EXPECT_STREQ(row.meta->GetName(), row.chain.front().c_str());
  // Compares pointers: looking the name up must lead to this very meta-object, not to another of
  // the same name.
  EXPECT_EQ(VyrMetaClass::Find(row.chain.front().c_str()), row.meta);
  const std::vector<std::string> chain = VyrTestMetaChain(row.meta);
  // The row may stop before the root, so its names are matched against the front of the real
  // chain: a row {A, B} agrees with {A, B, Root}. The size is asserted first because the range
  // below would otherwise run past the end.
  ASSERT_GE(chain.size(), row.chain.size());
  EXPECT_EQ(
      std::vector<std::string>(chain.begin(), chain.begin() + static_cast<std::ptrdiff_t>(row.chain.size())),
      row.chain);
  EXPECT_EQ(chain.back(), VyrBaseUnknown::ClassName());

  std::vector<std::string> extended;
  for (const VyrMetaClass* type : row.meta->GetExtendedTypes())
    extended.emplace_back(type->GetName());
  // Both sides are strings here, so the text is compared and not the addresses of the literals;
  // the order counts too.
  EXPECT_EQ(extended, std::vector<std::string>(row.lateTypes.begin(), row.lateTypes.end()));

  if (row.iid)
  {
    const VyrDictionaryEntry* entry = VyrFillDictionary::Find(row.meta, *row.iid);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->implementation, row.meta);
    EXPECT_EQ(entry->kind, row.creator);
  }

  const auto expectKinds = [&row](VyrBaseUnknown* implementation) {
    ASSERT_NE(implementation, nullptr);
    EXPECT_EQ(implementation->GetMetaObject(), row.meta);
    EXPECT_STREQ(implementation->IsA(), row.isA ? row.isA : row.chain.front().c_str());
    for (const std::string& kind : row.chain)
      EXPECT_TRUE(implementation->IsAKindOf(kind.c_str())) << kind;
  };
  for (const char* lateType : row.lateTypes)
  {
    SCOPED_TRACE(lateType);
    VyrBaseUnknown* answer = row.instantiate(lateType);
    ASSERT_NE(answer, nullptr);
    expectKinds(answer->GetImpl(0));
    EXPECT_TRUE(answer->GetImpl(0)->IsAKindOf(lateType));
    // Released last, as the checks above still go through the answer.
    answer->Release();
  }
  // Rows without late types have no host object to ask, so the factory stands in; a class with no
  // factory ends with the checks of its meta-object.
  if (row.lateTypes.empty() && row.meta->GetFactory())
  {
    VyrBaseUnknown* made = row.meta->GetFactory()();
    expectKinds(made);
    made->Release();
  }
}

void VyrTestExpectInterface(const VyrTestInterface& row)
{
  SCOPED_TRACE(row.name);
  // The name first: asking it creates the meta-object when nothing has yet.
  EXPECT_STREQ(row.className(), row.name);
  EXPECT_EQ(row.classId(), VyrMakeIID(row.identifier));
  VyrMetaClass* meta = row.metaObject();
  ASSERT_NE(meta, nullptr);
  // A second call must return the same object, not create another.
  EXPECT_EQ(row.metaObject(), meta);
  EXPECT_STREQ(meta->GetName(), row.name);
  EXPECT_EQ(meta->GetKind(), VyrMetaKind::Interface);
  EXPECT_EQ(meta->GetBase(), VyrBaseUnknown::MetaObject());
  ASSERT_NE(meta->GetIID(), nullptr);
  EXPECT_EQ(*meta->GetIID(), row.classId());
  EXPECT_EQ(VyrFillDictionary::FindInterface(row.classId()), meta);
}
