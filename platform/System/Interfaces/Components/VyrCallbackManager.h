// Callbacks of the object model: a subscriber asks to be told of the notifications that one
// publisher dispatches, and the publisher hands each notification to every subscriber, in the
// order of subscription. Subscribers remove their own callbacks before they go; nothing is
// referenced. A publisher's callbacks go with it: a new publisher at its address has none. While a
// notification is dispatched, a callback removed (or whose publisher went) is not called any more,
// and one added is first called for the next notification. The callback subscribed is the one
// called each time, never a copy: what it keeps from one call to the next lasts.
#pragma once

#include <functional>

class VyrBaseUnknown;

class VyrCallbackManager
{
public:
  using Callback = std::function<void(VyrBaseUnknown* publisher, VyrBaseUnknown* notification)>;

  // A cookie (above 0) that removes the callback again; 0 for a null publisher or callback.
  static int AddCallback(VyrBaseUnknown* publisher, Callback callback);
  static void RemoveCallback(int cookie);
  // How many callbacks were called.
  static int DispatchCallbacks(VyrBaseUnknown* publisher, VyrBaseUnknown* notification);
};

// The host's dispatch of a notification to the subscribers of `publisher`.
inline int DispatchCallbacks(VyrBaseUnknown* publisher, VyrBaseUnknown* notification)
{
  return VyrCallbackManager::DispatchCallbacks(publisher, notification);
}
