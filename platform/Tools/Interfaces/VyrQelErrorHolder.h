// What an object that carries user errors (a mesh part, a specification) gives to the error services.
//
// VyrQelError::Register and VyrQelErrorServices attach errors to an object through it; an object
// without it has its errors kept in the process list of reported errors.
#pragma once

#include "VyrResult.h"
#include "VyrUnicodeString.h"

class VyrError;

class VyrQelErrorHolder
{
public:
  virtual ~VyrQelErrorHolder() = default;
  // Keeps the error (taking a reference) under a name (may be empty).
  virtual HRESULT AttachError(VyrError* error, const VyrUnicodeString& name) = 0;
  // Removes the errors of a kind (0: all) and releases them; `flag` non-zero also removes those of
  // the object's components.
  virtual HRESULT RemoveErrors(int kind, int flag) = 0;
};
