// Events that tell the host's views that objects of the meshing code were created, modified or
// deleted, and
// the show and visibility modes the host gives to its objects.
//
// A host registers a listener to receive the events; modes are shown (1) and visible (1) unless the
// host sets otherwise for an object.
#pragma once

#include "VyrResult.h"

#include <functional>

class VyrBaseUnknown;

class VyrQelEventsServices
{
public:
  enum class Kind : int
  {
    Create = 1,
    Modify = 2,
    Delete = 3,
  };
  using Listener = std::function<void(Kind, VyrBaseUnknown* object, VyrBaseUnknown* owner, int target)>;

  // E_INVALIDARG for a null object; S_OK otherwise (also without listener). `extra` is kept for the
  // callers' sake.
  static HRESULT DispatchCreateEvent(VyrBaseUnknown* object, VyrBaseUnknown* owner, int target,
                                     VyrBaseUnknown* extra);
  static HRESULT DispatchModifyEvent(VyrBaseUnknown* object, int target, VyrBaseUnknown* owner, int extra);
  static HRESULT DispatchDeleteEvent(VyrBaseUnknown* object, int target, VyrBaseUnknown* owner);

  // The show mode (1 shown, 0 hidden) and visibility (1 visible, 0 not) of an object seen through a
  // path element (may be null). E_INVALIDARG for a null object.
  static HRESULT GetShowMode(VyrBaseUnknown* object, VyrBaseUnknown* pathElement, int& mode);
  static HRESULT GetVisibilityMode(VyrBaseUnknown* object, VyrBaseUnknown* pathElement, int& visibility);

  // What a host uses to set the modes and listen. An object's modes go with it; a null object is
  // ignored.
  static void SetShowMode(VyrBaseUnknown* object, int mode);
  static void SetVisibilityMode(VyrBaseUnknown* object, int visibility);
  static void SetListener(Listener listener);
};
