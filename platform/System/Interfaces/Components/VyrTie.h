// Tie adapters: one template serves all.
//
// A tie adapter `VyrTie<Interface, Class>` is the interface `Interface` of an object of class
// `Class` that does not derive from it. It is made once per object and interface (VyrTieLink) and
// lives as long as the object; its AddRef, Release and QueryInterface are the object's.
//
// What each operation of the interface does on the object is written once, beside the interface,
// as a specialisation of VyrTieForward; it reaches the object with `this->Target()`:
//
//   template <class Class>
//   class VyrTieForward<VyrIQelTopSelectedVertex, Class> : public VyrTieBase<VyrIQelTopSelectedVertex, Class>
//   {
//   public:
//     VyrQelTopVertex* GetSelectedObject() override { return this->Target(); }
//   };
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrMetaClass.h"

// The part of every tie adapter that does not depend on the interface's operations.
template <class Interface, class Class>
class VyrTieBase : public Interface
{
public:
  Class* Target() const { return _target; }

  HRESULT QueryInterface(const IID& iid, void** out) override { return _target->QueryInterface(iid, out); }
  std::uint32_t AddRef() override { return _target->AddRef(); }
  std::uint32_t Release() override { return _target->Release(); }
  VyrBaseUnknown* GetImpl(int = 0) override { return _target; }
  VyrBaseUnknown* CreateItself() const override { return nullptr; }

  // A tie adapter is known by its interface: its IsA is the interface's name.
  VyrMetaClass* GetMetaObject() const override { return Interface::MetaObject(); }

  // Binds the adapter to its object (done once, by VyrTieLink).
  void Bind(Class* target) { _target = target; }

private:
  Class* _target = nullptr;
};

// Specialised beside each interface that is implemented through a tie.
template <class Interface, class Class>
class VyrTieForward;

template <class Interface, class Class>
class VyrTie final : public VyrTieForward<Interface, Class>
{};

// The tie adapter already linked to `object` for the interface's identifier, else null.
VyrBaseUnknown* VyrTieFind(VyrBaseUnknown* object, const IID& iid);
// Links a new adapter to `object`; the object owns it from then on.
void VyrTieAdd(VyrBaseUnknown* object, const IID& iid, VyrBaseUnknown* tie);

// The tie adapter of `object` for Interface, made on first request; a reference is taken.
template <class Interface, class Class>
Interface* VyrTieLink(Class* object)
{
  VyrBaseUnknown* const base = object;
  VyrBaseUnknown* found = VyrTieFind(base, Interface::ClassId());
  Interface* tie = static_cast<VyrTie<Interface, Class>*>(found);
  if (!found)
  {
    auto* made = new VyrTie<Interface, Class>();
    made->Bind(object);
    VyrTieAdd(base, Interface::ClassId(), made);
    tie = made;
  }
  tie->AddRef();
  return tie;
}
