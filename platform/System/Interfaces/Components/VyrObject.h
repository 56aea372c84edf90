// A host object of a named late type, such as a mesher feature of late type
// "VyrQelSurfaceRulesMesher_Memory".
//
// It answers QueryInterface through the extensions declared on its late type and on the parents of
// that late type (VyrFillDictionary.h): the first extension class with an entry for the interface is
// made on the object once, kept, and asked for it. The extensions live as long as the object.
#pragma once

#include "VyrBaseUnknown.h"

#include <utility>
#include <vector>

class VyrObject : public VyrBaseUnknown
{
public:
  // An object of the late type `lateType`; `parentLateType`, when given, becomes the parent of the
  // late type if it had none.
  explicit VyrObject(const char* lateType, const char* parentLateType = nullptr);
  ~VyrObject() override;

  HRESULT QueryInterface(const IID& iid, void** out) override;
  VyrMetaClass* GetMetaObject() const override;
  // A new host object of the same late type.
  VyrBaseUnknown* CreateItself() const override;

  // The extension of that class made on this object so far, or null.
  VyrBaseUnknown* GetExtension(const VyrMetaClass* extensionClass) const;

private:
  VyrBaseUnknown* MakeExtension(VyrMetaClass* extensionClass);

  VyrMetaClass* _lateType;
  std::vector<std::pair<VyrMetaClass*, VyrBaseUnknown*>> _extensions;  // in order of creation
};
