// What a component holds beside its reference count, made on first need: the host object that an
// extension extends, and the tie adapters made on the component.
#pragma once

#include "VyrBaseUnknown.h"

#include <utility>
#include <vector>

struct VyrComponentLinks
{
  VyrBaseUnknown* host = nullptr;
  std::vector<std::pair<IID, VyrBaseUnknown*>> ties;  // owned, in order of creation

  static VyrComponentLinks& Of(VyrBaseUnknown* object)
  {
    if (!object->_links)
      object->_links = new VyrComponentLinks();
    return *object->_links;
  }
  static VyrComponentLinks* Find(const VyrBaseUnknown* object) { return object->_links; }
};

// Makes an extension of `host` with the factory of its class; the extension knows its host from the
// start of its construction.
VyrBaseUnknown* VyrMakeExtension(VyrBaseUnknown* host, VyrBaseUnknown* (*factory)());
