/*
 * Finds a component's stream on a mesh part and returns it either for data access or as a stream
 * manager. The overloads taking an object first turn it into a component name, then share the path
 * of the named ones. Results are null on failure and otherwise carry a reference that the caller
 * must release.
 */
#include "VyrQelStreamServices.h"

#include "VyrEQelMeshPart.h"
#include "VyrQelStreamBuffer.h"

#include <string>

namespace
{
// Null for a null part and for any part that is not a VyrEQelMeshPart.
VyrEQelMeshPart* PartOf(VyrIQelMeshPart* part) { return dynamic_cast<VyrEQelMeshPart*>(part); }

// A component is known to the part when it holds it or the mesher makes it.
bool Holds(VyrEQelMeshPart* part, std::string_view component)
{
  return part->GetComponent(component) != nullptr || part->GetStream(component, false) != nullptr;
}

VyrIQelStreamAccess* Access(VyrEQelMeshPart* part, std::string_view component, int mode)
{
  if (!part || component.empty() || !Holds(part, component))
    return nullptr;
  // Mode 1 passes true to GetStream and accepts a stream without data; other modes return null
  // unless HasStream holds.
  VyrQelStreamBuffer* stream = part->GetStream(component, mode == 1);
  if (!stream || (mode != 1 && !stream->HasStream()))
    return nullptr;
  stream->AddRef();
  return stream;
}

VyrIQelStreamManager* Manager(VyrEQelMeshPart* part, std::string_view component)
{
  if (!part || component.empty() || !Holds(part, component))
    return nullptr;
  VyrQelStreamBuffer* stream = part->GetStream(component, true);
  VyrIQelStreamManager* manager = nullptr;
  // The manager interface is registered as a tie, so it is obtained by QueryInterface, which
  // supplies the caller's reference; Access adds its own by AddRef.
  if (FAILED(stream->QueryInterface(IID_VyrIQelStreamManager, reinterpret_cast<void**>(&manager))))
    return nullptr;
  return manager;
}
}  // namespace

VyrIQelStreamAccess* VyrQelStreamServices::GetStreamForFeature(VyrIQelMeshPart* part,
                                                               VyrBaseUnknown* component, int mode)
{
  VyrEQelMeshPart* kept = PartOf(part);
  // Needed here because the name lookup below dereferences the part; the overload by name leaves
  // that check to Access.
  if (!kept)
    return nullptr;
  return Access(kept, kept->FindComponentName(component), mode);
}

VyrIQelStreamAccess* VyrQelStreamServices::GetStreamForFeature(VyrIQelMeshPart* part,
                                                               std::string_view component, int mode)
{
  return Access(PartOf(part), component, mode);
}

VyrIQelStreamManager* VyrQelStreamServices::GetStreamManager(VyrIQelMeshPart* part, VyrBaseUnknown* component)
{
  VyrEQelMeshPart* kept = PartOf(part);
  if (!kept)
    return nullptr;
  return Manager(kept, kept->FindComponentName(component));
}

VyrIQelStreamManager* VyrQelStreamServices::GetStreamManager(VyrIQelMeshPart* part,
                                                             std::string_view component)
{
  return Manager(PartOf(part), component);
}
