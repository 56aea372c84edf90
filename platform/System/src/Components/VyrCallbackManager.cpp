// The process-wide table of callbacks, kept in subscription order.
#include "VyrCallbackManager.h"

#include <vector>

namespace
{
struct Subscription
{
  int cookie;
  VyrBaseUnknown* publisher;
  VyrCallbackManager::Callback callback;
};

std::vector<Subscription>& Subscriptions()
{
  static std::vector<Subscription> subscriptions;
  return subscriptions;
}
}  // namespace

int VyrCallbackManager::AddCallback(VyrBaseUnknown* publisher, Callback callback)
{
  static int lastCookie = 0;
  if (!publisher || !callback)
    return 0;
  Subscriptions().push_back({++lastCookie, publisher, std::move(callback)});
  return lastCookie;
}

void VyrCallbackManager::RemoveCallback(int cookie)
{
  std::vector<Subscription>& all = Subscriptions();
  for (auto it = all.begin(); it != all.end(); ++it)
    if (it->cookie == cookie)
    {
      all.erase(it);
      return;
    }
}

int VyrCallbackManager::DispatchCallbacks(VyrBaseUnknown* publisher, VyrBaseUnknown* notification)
{
  // A callback may subscribe or unsubscribe: walk a copy.
  const std::vector<Subscription> all = Subscriptions();
  int called = 0;
  for (const Subscription& subscription : all)
    if (subscription.publisher == publisher)
    {
      subscription.callback(publisher, notification);
      ++called;
    }
  return called;
}
