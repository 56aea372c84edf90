// What a path tells of itself beyond its chain of objects: whether it goes through a publication of
// the product (a named reference to geometry), of which kind, and under which name. The platform's
// paths are plain chains and do not answer it.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrUnicodeString.h"

extern const IID IID_VyrIQelPathPrivate;

class VyrIQelPathPrivate : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelPathPrivate)

public:
  virtual bool IsPublication() const = 0;
  // 2 for a publication of a whole body.
  virtual int GetPublicationKind() const = 0;
  virtual VyrUnicodeString GetPublicationName() const = 0;
};

using VyrIQelPathPrivate_var = VyrHandle<VyrIQelPathPrivate>;
