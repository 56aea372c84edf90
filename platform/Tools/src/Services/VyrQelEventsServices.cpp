#include "VyrQelEventsServices.h"

#include <unordered_map>
#include <utility>

namespace
{
struct Events
{
  VyrQelEventsServices::Listener listener;
  std::unordered_map<const VyrBaseUnknown*, int> showModes;    // only those the host set
  std::unordered_map<const VyrBaseUnknown*, int> visibilities;
};

Events& State()
{
  static Events events;
  return events;
}
}  // namespace

HRESULT VyrQelEventsServices::DispatchCreateEvent(VyrBaseUnknown* object, VyrBaseUnknown* owner, int target,
                                                  VyrBaseUnknown* /*extra*/)
{
  if (!object)
    return E_INVALIDARG;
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
  State().showModes[object] = mode;
}

void VyrQelEventsServices::SetVisibilityMode(VyrBaseUnknown* object, int visibility)
{
  State().visibilities[object] = visibility;
}

void VyrQelEventsServices::SetListener(Listener listener)
{
  State().listener = std::move(listener);
}
