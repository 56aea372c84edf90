// The process-wide table of callbacks, kept in subscription order.
#include "VyrCallbackManager.h"

#include "VyrForgetOnDestruction.h"

#include <utility>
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
  // Never destroyed: publishers that go at exit, after the statics, still end their subscriptions.
  static std::vector<Subscription>& subscriptions = *new std::vector<Subscription>();
  return subscriptions;
}

// A subscription is to an object, not to its address: a new publisher built where this one stood
// tells none of its subscribers.
void EndSubscriptions(const VyrBaseUnknown* publisher)
{
  std::vector<Subscription>& all = Subscriptions();
  // Destroyed once the table is whole again: a callback may hold objects that go with it.
  std::vector<Subscription> ended;
  for (auto it = all.begin(); it != all.end();)
    if (it->publisher == publisher)
    {
      ended.push_back(std::move(*it));
      it = all.erase(it);
    }
    else
      ++it;
}
}  // namespace

int VyrCallbackManager::AddCallback(VyrBaseUnknown* publisher, Callback callback)
{
  static int lastCookie = 0;
  if (!publisher || !callback)
    return 0;
  VyrForgetOnDestruction(publisher, &EndSubscriptions);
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
