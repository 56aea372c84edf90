// Message catalogs: the texts shown to users, found by catalog name and key.
//
// A catalog is a UTF-8 text file <resources>/msg/<CatalogName>.catalog (VyrResources.h), one
// message a line, `Key = text`; lines starting with `#` and blank lines are comments. In a text,
// `/p1`, `/p2` ... stand for the parameters of the message; `\n` stands for a line break. A
// catalog is read once, on its first use.
#pragma once

#include "VyrUnicodeString.h"

#include <span>

class VyrMsgCatalog
{
public:
  // The message `key` of `catalog` with its parameters put in. When the catalog or the key is
  // missing, `defaultText` with the parameters put in. A parameter that is not given stays as
  // written (`/p3`).
  static VyrUnicodeString BuildMessage(const char* catalog, const char* key,
                                       std::span<const VyrUnicodeString> parameters = {},
                                       const VyrUnicodeString& defaultText = VyrUnicodeString());

  // True when the catalog file is found and read.
  static bool Load(const char* catalog);
  // True when the catalog holds the key.
  static bool HasMessage(const char* catalog, const char* key);
};
