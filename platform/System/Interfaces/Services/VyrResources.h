// Where the files that the host ships are found: message catalogs, criteria sets, rule templates.
//
// The resources folder lies beside the platform library, at <libdir>/../share/vyrqel/resources,
// both in an installation and in the build tree (build/<preset>/lib and
// build/<preset>/share/vyrqel/resources). Nothing has to be set for it to be found.
//
// The reference-file path list "VyrReffilesPath" is the resources folder, then the folders of the
// environment variable of that name (separated by ";", in order); reference files (the criteria sets
// under "FEM") are looked for in these folders in that order.
#pragma once

#include "VyrListVal.h"
#include "VyrUnicodeString.h"

class VyrResources
{
public:
  // The resources folder (`/` separators, no trailing one); empty when it cannot be found.
  static const VyrUnicodeString& Folder();

  // The folders of the reference-file path list, in search order.
  static VyrListVal<VyrUnicodeString> ReffilesPath();

  // The full name of the first existing file `relative` (such as "FEM/Default_Optim.xml") in
  // the folders of the reference-file path list; empty when no folder has it, or when the name
  // is absolute or steps out of the folder ("..").
  static VyrUnicodeString FindReferenceFile(const VyrUnicodeString& relative);
};
