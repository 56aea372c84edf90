/*
 * Passes create, modify and delete events to a single listener, and remembers show and visibility
 * modes set for objects. All of it lives in one process-wide state. Modes are keyed by object
 * address, so setting one also arranges for it to be forgotten when the object is destroyed.
 */
#include "VyrQelEventsServices.h"

#include "VyrForgetOnDestruction.h"

#include <unordered_map>
#include <utility>

namespace
{
struct Events
{
  VyrQelEventsServices::Listener listener;
  // Only those the host set, forgotten with their object: a new object at the address of a hidden
  // one is shown.
  std::unordered_map<const VyrBaseUnknown*, int> showModes;
  std::unordered_map<const VyrBaseUnknown*, int> visibilities;
};

Events& State()
{
  // Never destroyed: objects that go at exit, after the statics, still have their modes forgotten.
  static Events& events = *new Events();
  return events;
}

// The address serves only as a key and is not followed, since the object is going away. Erasing a
// mode that was not set does nothing.
void ForgetModes(const VyrBaseUnknown* object)
{
  State().showModes.erase(object);
  State().visibilities.erase(object);
}
}  // namespace

HRESULT VyrQelEventsServices::DispatchCreateEvent(VyrBaseUnknown* object, VyrBaseUnknown* owner, int target,
                                                  VyrBaseUnknown* /*extra*/)
{
  if (!object)
    return E_INVALIDARG;
  // Having no listener is not an error. The dispatchers take owner and target in differing orders,
  // but the listener receives object, owner, target from each.
  if (State().listener)
    State().listener(Kind::Create, object, owner, target);
  return S_OK;
}

HRESULT VyrQelEventsServices::DispatchModifyEvent(VyrBaseUnknown* object, int target, VyrBaseUnknown* owner,
                                                  int /*extra*/)
{
  if (!object)
    return E_INVALIDARG;
  if (State().listener)
    State().listener(Kind::Modify, object, owner, target);
  return S_OK;
}

HRESULT VyrQelEventsServices::DispatchDeleteEvent(VyrBaseUnknown* object, int target, VyrBaseUnknown* owner)
{
  if (!object)
    return E_INVALIDARG;
  if (State().listener)
    State().listener(Kind::Delete, object, owner, target);
  return S_OK;
}

HRESULT VyrQelEventsServices::GetShowMode(VyrBaseUnknown* object, VyrBaseUnknown* /*pathElement*/, int& mode)
{
  if (!object)
    return E_INVALIDARG;
  const auto& modes = State().showModes;
  // A lookup with find adds no entry, so asking about an object leaves nothing to forget later. An
  // object without a set mode answers 1.
  const auto found = modes.find(object);
  mode = found == modes.end() ? 1 : found->second;
  return S_OK;
}

HRESULT VyrQelEventsServices::GetVisibilityMode(VyrBaseUnknown* object, VyrBaseUnknown* /*pathElement*/,
                                                int& visibility)
{
  if (!object)
    return E_INVALIDARG;
  const auto& visibilities = State().visibilities;
  const auto found = visibilities.find(object);
  visibility = found == visibilities.end() ? 1 : found->second;
  return S_OK;
}

void VyrQelEventsServices::SetShowMode(VyrBaseUnknown* object, int mode)
{
  if (!object)
    return;
  // Arranged before the mode is stored, so that no entry stands without its removal being provided
  // for.
  VyrForgetOnDestruction(object, &ForgetModes);
  State().showModes[object] = mode;
}

void VyrQelEventsServices::SetVisibilityMode(VyrBaseUnknown* object, int visibility)
{
  if (!object)
    return;
  VyrForgetOnDestruction(object, &ForgetModes);
  State().visibilities[object] = visibility;
}

void VyrQelEventsServices::SetListener(Listener listener)
{
  // Replaces the former listener; an empty one turns dispatching off.
  State().listener = std::move(listener);
}
