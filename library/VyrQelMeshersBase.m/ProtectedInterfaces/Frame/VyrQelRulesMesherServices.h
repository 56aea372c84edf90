// The default rule set of a kind of mesh part, read from its rule-set template file
// ("<template>.<rule type>") in the "FEM" folder of the reference-file folders ("VyrReffilesPath").
// A kind without template, or no file found, gives E_FAIL.
#pragma once

#include "VyrQelMeshPartTemplate.h"
#include "VyrResult.h"

class VyrQelRulesSet;
class VyrUnicodeString;

class VyrQelRulesMesherServices
{
public:
  // A new rule set with one reference for the caller.
  static HRESULT BuildMeshRules(VyrQelMeshPartTemplate kind, VyrQelRulesSet*& rules);
  static HRESULT GetMeshRulesType(VyrQelMeshPartTemplate kind, VyrUnicodeString& type);

private:
  static HRESULT BuildFromTemplate(const char* name, VyrQelRulesSet*& rules);
};
