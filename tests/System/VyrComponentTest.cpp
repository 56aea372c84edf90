// The object model: reference counts, handles, the dictionary with both kinds of creator, host
// objects of late types, instantiation by name and callbacks.
#include "VyrBaseUnknown_var.h"
#include "VyrCallbackManager.h"
#include "VyrFillDictionary.h"
#include "VyrInstantiate.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

// Two interfaces, a component that is the first (BOA) and offers the second through a tie.
extern const IID IID_VyrITestShape;
class VyrITestShape : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrITestShape)
public:
  virtual double Area() const = 0;
};
using VyrITestShape_var = VyrHandle<VyrITestShape>;

extern const IID IID_VyrITestNamed;
class VyrITestNamed : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrITestNamed)
public:
  virtual const char* Name() const = 0;
};
using VyrITestNamed_var = VyrHandle<VyrITestNamed>;

template <class Class>
class VyrTieForward<VyrITestNamed, Class> : public VyrTieBase<VyrITestNamed, Class>
{
public:
  const char* Name() const override { return this->Target()->Name(); }
};

VYR_DEFINE_INTERFACE(VyrITestShape, "{6D1F0C3A-2B7E-4C11-9A55-0E1D2C3B4A51}");
VYR_DEFINE_INTERFACE(VyrITestNamed, "{6D1F0C3A-2B7E-4C11-9A55-0E1D2C3B4A52}");

namespace
{
int liveSquares = 0;
}

class VyrTestSquare : public VyrITestShape
{
  VYR_DECLARE_CLASS(VyrTestSquare)
public:
  VyrTestSquare() { ++liveSquares; }
  ~VyrTestSquare() override { --liveSquares; }
  double Area() const override { return _side * _side; }
  const char* Name() const { return "square"; }
  void SetSide(double side) { _side = side; }

private:
  double _side = 2.0;
};
VYR_DEFINE_CLASS(VyrTestSquare, VyrITestShape);
VYR_REGISTER_BOA(VyrITestShape, VyrTestSquare);
VYR_REGISTER_TIE(VyrITestNamed, VyrTestSquare);

// An extension that gives host objects of the late type "VyrTestPlate_Memory" the shape interface.
class VyrEQelTestPlate : public VyrITestShape
{
  VYR_DECLARE_CLASS(VyrEQelTestPlate)
public:
  VyrEQelTestPlate()
  {
    ++made;
    // An extension knows the object it extends from its constructor on.
    hostIsAPlate = GetExtendedObject() && GetExtendedObject()->IsAKindOf("VyrTestPlate_Memory");
  }
  double Area() const override { return 6.0; }
  const char* Name() const { return "plate"; }
  static inline int made = 0;
  static inline bool hostIsAPlate = false;
};
VYR_DEFINE_EXTENSION(VyrEQelTestPlate, VyrITestShape, "VyrTestPlate_Memory", "VyrTestPlateObj", "VyrTestShelf_Memory");
VYR_REGISTER_BOA(VyrITestShape, VyrEQelTestPlate);
VYR_REGISTER_TIE(VyrITestNamed, VyrEQelTestPlate);

TEST(Components, ReferencesCountAndTheLastReleaseDeletes)
{
  const int before = liveSquares;
  auto* square = new VyrTestSquare();
  EXPECT_EQ(square->AddRef(), 2u);
  {
    VyrITestShape_var shape(square);  // same interface: a reference, no query
    EXPECT_EQ(shape->Area(), 4.0);
    VyrITestNamed_var named(shape);  // another interface: queried, through the tie
    ASSERT_TRUE(named);
    EXPECT_STREQ(named->Name(), "square");
    EXPECT_EQ(named->GetImpl(), static_cast<VyrBaseUnknown*>(square));  // behind the tie
    EXPECT_STREQ(named->IsA(), "VyrITestNamed");
    VyrITestNamed_var again(square);
    EXPECT_EQ(static_cast<VyrITestNamed*>(again), static_cast<VyrITestNamed*>(named));  // one tie
    VyrBaseUnknown_var unknown;  // the identity of a component is its answer for VyrBaseUnknown
    unknown.CastTo(named, IID_VyrBaseUnknown);
    EXPECT_EQ(static_cast<VyrBaseUnknown*>(unknown), static_cast<VyrBaseUnknown*>(square));
  }
  EXPECT_EQ(square->Release(), 1u);
  EXPECT_EQ(liveSquares, before + 1);
  EXPECT_EQ(square->Release(), 0u);
  EXPECT_EQ(liveSquares, before);
}

TEST(Components, AnInterfaceNotRegisteredIsRefused)
{
  VyrBaseUnknown_var plain(new VyrObject("VyrTestNothing_Memory"));
  plain->Release();  // the handle holds the only reference now
  void* found = reinterpret_cast<void*>(1);
  EXPECT_EQ(plain->QueryInterface(IID_VyrITestShape, &found), E_NOINTERFACE);
  EXPECT_EQ(found, nullptr);
  VyrITestShape_var shape(plain);
  EXPECT_FALSE(shape);
}

TEST(Components, HostObjectsAnswerThroughTheirExtensionsMadeOnce)
{
  const int before = VyrEQelTestPlate::made;
  for (const char* lateType : {"VyrTestPlate_Memory", "VyrTestPlateObj"})
  {
    SCOPED_TRACE(lateType);
    VyrBaseUnknown_var host;
    host.Attach(new VyrObject(lateType));
    VyrEQelTestPlate::hostIsAPlate = false;
    VyrITestShape_var shape(host);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->Area(), 6.0);
    EXPECT_EQ(VyrEQelTestPlate::hostIsAPlate, std::string(lateType) == "VyrTestPlate_Memory");
    VyrITestNamed_var named(host);
    ASSERT_TRUE(named);
    EXPECT_STREQ(named->Name(), "plate");
    EXPECT_STREQ(shape->IsA(), "VyrEQelTestPlate");
    // The extension is of its own classes and of its host's kind: that late type in any of its forms.
    EXPECT_TRUE(shape->IsAKindOf("VyrEQelTestPlate"));
    EXPECT_TRUE(shape->IsAKindOf("VyrITestShape"));
    for (const char* form : {"VyrTestPlate", "VyrTestPlateObj", "VyrTestPlate_Memory"})
      EXPECT_TRUE(shape->IsAKindOf(form)) << form;
    EXPECT_FALSE(shape->IsAKindOf("VyrTestShelf_Memory"));
    // The extension goes back to its host object.
    VyrBaseUnknown_var back;
    back.CastTo(shape, IID_VyrBaseUnknown);
    EXPECT_EQ(static_cast<VyrBaseUnknown*>(back), static_cast<VyrBaseUnknown*>(host));
  }
  EXPECT_EQ(VyrEQelTestPlate::made, before + 2);
}

TEST(Components, HostObjectsOfADerivedLateTypeUseTheParentsExtensions)
{
  VyrBaseUnknown_var host;
  host.Attach(new VyrObject("VyrTestThickPlate_Memory", "VyrTestPlate_Memory"));
  EXPECT_TRUE(host->IsAKindOf("VyrTestPlate_Memory"));
  VyrITestShape_var shape(host);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->Area(), 6.0);
  EXPECT_TRUE(shape->IsAKindOf("VyrTestThickPlate_Memory"));
  EXPECT_TRUE(shape->IsAKindOf("VyrTestPlate_Memory"));
  EXPECT_FALSE(shape->IsAKindOf("VyrTestShelf_Memory"));
}

TEST(Components, OneExtensionClassTellsItsHostsOfTwoTypesApart)
{
  VyrBaseUnknown_var host;
  host.Attach(new VyrObject("VyrTestShelf_Memory"));
  VyrITestShape_var shape(host);
  ASSERT_TRUE(shape);
  EXPECT_TRUE(shape->IsAKindOf("VyrTestShelf"));
  EXPECT_TRUE(shape->IsAKindOf("VyrTestShelfObj"));
  EXPECT_FALSE(shape->IsAKindOf("VyrTestPlate_Memory"));
  EXPECT_FALSE(shape->IsAKindOf("VyrTestPlateObj"));
}

TEST(Components, InstantiationByClassOrLateTypeName)
{
  VyrITestShape* square = nullptr;
  ASSERT_EQ(VyrInstantiate("VyrTestSquare", square), S_OK);
  EXPECT_EQ(square->Area(), 4.0);
  VyrBaseUnknown* copy = square->CreateItself();
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->IsA(), "VyrTestSquare");
  copy->Release();
  EXPECT_EQ(square->Release(), 0u);

  VyrITestNamed* plate = nullptr;
  ASSERT_EQ(VyrInstantiate("VyrTestPlate_Memory", plate), S_OK);
  EXPECT_STREQ(plate->Name(), "plate");
  plate->Release();

  VyrITestShape* none = nullptr;
  EXPECT_EQ(VyrInstantiate("VyrTestUnknownType", none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(VyrInstantiate(nullptr, none), E_INVALIDARG);
}

TEST(Components, MetaObjectsAreSharedAndKnowTheirInterfaces)
{
  EXPECT_EQ(VyrITestShape::MetaObject(), VyrITestShape::MetaObject());
  EXPECT_STREQ(VyrITestShape::ClassName(), "VyrITestShape");
  EXPECT_EQ(VyrITestShape::MetaObject()->GetBase(), VyrBaseUnknown::MetaObject());
  EXPECT_EQ(VyrFillDictionary::FindInterface(IID_VyrITestShape), VyrITestShape::MetaObject());
  EXPECT_EQ(VyrMetaClass::Find("VyrEQelTestPlate"), VyrEQelTestPlate::MetaObject());
  const VyrDictionaryEntry* tie = VyrFillDictionary::Find(VyrTestSquare::MetaObject(), IID_VyrITestNamed);
  ASSERT_NE(tie, nullptr);
  EXPECT_EQ(tie->kind, VyrCreatorKind::TIE);
  EXPECT_EQ(tie->creator, &CreateTIEVyrITestNamedVyrTestSquare);
  constexpr IID parsed = VyrMakeIID("{6D1F0C3A-2B7E-4C11-9A55-0E1D2C3B4A51}");
  EXPECT_EQ(parsed, IID_VyrITestShape);
  EXPECT_EQ(parsed.data1, 0x6D1F0C3Au);
  EXPECT_EQ(parsed.data4[7], 0x51);
}

// A subscription is to a publisher, not to where it stood: once the publisher is destroyed, a new
// object built at its address tells nobody, and the subscriber's own removal still does no harm.
TEST(Components, CallbacksGoWithTheirPublisher)
{
  struct Plain : VyrBaseUnknown
  {
  };
  alignas(Plain) unsigned char storage[sizeof(Plain)];
  Plain* publisher = new (storage) Plain();
  Plain other;
  int told = 0;
  const auto tell = [&told](VyrBaseUnknown*, VyrBaseUnknown*) { ++told; };
  const int first = VyrCallbackManager::AddCallback(publisher, tell);
  const int second = VyrCallbackManager::AddCallback(publisher, tell);
  const int elsewhere = VyrCallbackManager::AddCallback(&other, tell);
  ASSERT_GT(first, 0);
  EXPECT_EQ(VyrCallbackManager::DispatchCallbacks(publisher, nullptr), 2);
  EXPECT_EQ(told, 2);
  publisher->~Plain();

  Plain* next = new (storage) Plain();
  ASSERT_EQ(static_cast<void*>(next), static_cast<void*>(storage));
  EXPECT_EQ(VyrCallbackManager::DispatchCallbacks(next, nullptr), 0);
  EXPECT_EQ(told, 2);
  EXPECT_EQ(VyrCallbackManager::DispatchCallbacks(&other, nullptr), 1);  // other publishers keep theirs
  VyrCallbackManager::RemoveCallback(first);
  VyrCallbackManager::RemoveCallback(second);
  VyrCallbackManager::RemoveCallback(elsewhere);
  EXPECT_EQ(VyrCallbackManager::DispatchCallbacks(&other, nullptr), 0);
  next->~Plain();
}

// During a dispatch, what the callbacks do to the subscriptions takes effect at once: a callback
// removed by an earlier one, or whose publisher an earlier one destroyed, is not called; one that
// removes itself runs to its end; one added waits for the next notification.
TEST(Components, ADispatchCallsOnlyTheCallbacksStillSubscribed)
{
  struct Plain : VyrBaseUnknown
  {
  };
  std::vector<int> told;  // which callbacks ran, in order
  const auto record = [&told](int which) {
    return [&told, which](VyrBaseUnknown*, VyrBaseUnknown*) { told.push_back(which); };
  };
  int cookies[3] = {};
  auto publisher = std::make_unique<Plain>();
  int added = 0;
  cookies[0] = VyrCallbackManager::AddCallback(publisher.get(), [&](VyrBaseUnknown*, VyrBaseUnknown*) {
    told.push_back(0);
    VyrCallbackManager::RemoveCallback(cookies[0]);  // removes itself
    VyrCallbackManager::RemoveCallback(cookies[1]);  // and the next one, whose subscriber may then go
    if (!added)
      added = VyrCallbackManager::AddCallback(publisher.get(), record(9));
    told.push_back(0);
  });
  cookies[1] = VyrCallbackManager::AddCallback(publisher.get(), record(1));
  cookies[2] = VyrCallbackManager::AddCallback(publisher.get(), record(2));
  EXPECT_EQ(VyrCallbackManager::DispatchCallbacks(publisher.get(), nullptr), 2);
  EXPECT_EQ(told, (std::vector<int>{0, 0, 2}));
  told.clear();
  EXPECT_EQ(VyrCallbackManager::DispatchCallbacks(publisher.get(), nullptr), 2);
  EXPECT_EQ(told, (std::vector<int>{2, 9}));

  // A callback that destroys its publisher: the publisher's later callbacks are not called.
  told.clear();
  VyrCallbackManager::RemoveCallback(cookies[2]);
  VyrCallbackManager::RemoveCallback(added);
  VyrCallbackManager::AddCallback(publisher.get(), [&](VyrBaseUnknown*, VyrBaseUnknown*) {
    told.push_back(3);
    publisher.reset();
  });
  VyrCallbackManager::AddCallback(publisher.get(), record(4));
  Plain* const gone = publisher.get();
  EXPECT_EQ(VyrCallbackManager::DispatchCallbacks(gone, nullptr), 1);
  EXPECT_EQ(told, (std::vector<int>{3}));
  EXPECT_EQ(publisher, nullptr);
}

// The subscribed callback itself is called, not a copy of it: what it keeps from one notification
// to the next lasts, also when it removes itself on its last one.
TEST(Components, ACallbackKeepsItsStateBetweenNotifications)
{
  struct Plain : VyrBaseUnknown
  {
  };
  Plain publisher;
  std::vector<int> counts;
  int cookie = 0;
  const auto counting = [&counts, &cookie, count = 0](VyrBaseUnknown*, VyrBaseUnknown*) mutable {
    counts.push_back(++count);
    if (count == 3)
      VyrCallbackManager::RemoveCallback(cookie);
    counts.push_back(count);  // still its own state after its removal
  };
  cookie = VyrCallbackManager::AddCallback(&publisher, counting);
  for (int i = 0; i < 4; ++i)
    VyrCallbackManager::DispatchCallbacks(&publisher, nullptr);
  EXPECT_EQ(counts, (std::vector<int>{1, 1, 2, 2, 3, 3}));
}
