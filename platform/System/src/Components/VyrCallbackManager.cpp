// The process-wide table of callbacks, kept in subscription order.
#include "VyrCallbackManager.h"

#include "VyrForgetOnDestruction.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace
{
struct Subscription
{
  int cookie;
  VyrBaseUnknown* publisher;
  // Shared with a dispatch that is calling it, so that it outlives its own removal while it runs.
  std::shared_ptr<VyrCallbackManager::Callback> callback;
};

std::vector<Subscription>& Subscriptions()
{
  // Never destroyed: publishers that go at exit, after the statics, still end their subscriptions.
  static std::vector<Subscription>& subscriptions = *new std::vector<Subscription>();
  return subscriptions;
}

// Where the subscription of `cookie` is, or the end. Cookies grow with each subscription and the
// table keeps the order of subscription, so it is sorted by cookie.
std::vector<Subscription>::iterator Find(int cookie)
{
  std::vector<Subscription>& all = Subscriptions();
  const auto it =
      std::lower_bound(all.begin(), all.end(), cookie, [](const Subscription& subscription, int value) {
        return subscription.cookie < value;
      });
  return it != all.end() && it->cookie == cookie ? it : all.end();
}

// A subscription is to an object, not to its address: a new publisher built where this one stood
// tells none of its subscribers.
void EndSubscriptions(const VyrBaseUnknown* publisher)
{
  std::vector<Subscription>& all = Subscriptions();
  // Destroyed once the table is whole again: a callback may hold objects that go with it.
  std::vector<Subscription> ended;
  auto kept = all.begin();
  for (Subscription& subscription : all)
    if (subscription.publisher == publisher)
      ended.push_back(std::move(subscription));
    else
    {
      if (&*kept != &subscription)
        *kept = std::move(subscription);
      ++kept;
    }
  all.erase(kept, all.end());
}
}  // namespace

int VyrCallbackManager::AddCallback(VyrBaseUnknown* publisher, Callback callback)
{
  static int lastCookie = 0;
  if (!publisher || !callback)
    return 0;
  VyrForgetOnDestruction(publisher, &EndSubscriptions);
  auto held = std::make_shared<Callback>(std::move(callback));
  Subscriptions().push_back({++lastCookie, publisher, std::move(held)});
  return lastCookie;
}

void VyrCallbackManager::RemoveCallback(int cookie)
{
  const auto it = Find(cookie);
  if (it == Subscriptions().end())
    return;
  // As when a publisher goes: the callback is destroyed once the table is whole again.
  const std::shared_ptr<Callback> removed = std::move(it->callback);
  Subscriptions().erase(it);
}

int VyrCallbackManager::DispatchCallbacks(VyrBaseUnknown* publisher, VyrBaseUnknown* notification)
{
  // The callbacks subscribed when the dispatch starts; one added meanwhile waits for the next
  // notification.
  std::vector<int> cookies;
  for (const Subscription& subscription : Subscriptions())
    if (subscription.publisher == publisher)
      cookies.push_back(subscription.cookie);
  int called = 0;
  for (const int cookie : cookies)
  {
    // A callback removed by an earlier one, or ended when an earlier one destroyed the publisher,
    // is not called: its subscriber may be gone.
    const auto it = Find(cookie);
    if (it == Subscriptions().end())
      continue;
    // The callback itself, not a copy, so that what it keeps between calls lasts; held here, since
    // it may remove itself while it runs.
    const std::shared_ptr<Callback> callback = it->callback;
    (*callback)(publisher, notification);
    ++called;
  }
  return called;
}
