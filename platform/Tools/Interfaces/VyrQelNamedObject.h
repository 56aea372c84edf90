// What an object that users see by name gives to messages: its display name.
//
// Mesh parts, features and other host objects implement it so that VyrQelTraceServices::BuildNLSName
// and VyrQelError::BuildNLSName can name them in traces and user errors.
#pragma once

#include "VyrUnicodeString.h"

class VyrQelNamedObject
{
public:
  virtual ~VyrQelNamedObject() = default;
  virtual VyrUnicodeString GetDisplayName() const = 0;
};
