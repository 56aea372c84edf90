// The display names of studio specifications, from the host's catalog of spec names.
#include "VyrEQelStudioSpecAlias.h"

#include "VyrFillDictionary.h"
#include "VyrMsgCatalog.h"

VYR_DEFINE_EXTENSION(VyrEQelStudioSpecAlias, VyrIAlias, "VyrQelStudioSpecObj");
VYR_REGISTER_BOA(VyrIAlias, VyrEQelStudioSpecAlias);

namespace
{
constexpr const char* kSpecNames = "VyrQelStSpec";
}  // namespace

VyrUnicodeString VyrEQelStudioSpecAlias::GetAlias()
{
  VyrBaseUnknown* host = GetExtendedObject();
  // The host's type is the catalog key; without a host, the extension's own type stands in.
  const char* type = host ? host->IsA() : IsA();
  const VyrUnicodeString typeName(type ? type : "");
  // The order matters: the null test guards both catalog calls, and the catalog is loaded before
  // it is searched. An unknown type falls back to its raw type name, and so does an empty message.
  if (!type || !VyrMsgCatalog::Load(kSpecNames) || !VyrMsgCatalog::HasMessage(kSpecNames, type))
    return typeName;
  const VyrUnicodeString message = VyrMsgCatalog::BuildMessage(kSpecNames, type);
  return message.IsEmpty() ? typeName : message;
}
