// What a component holds beside its reference count, made on first need: the host object that an
// extension extends, the tie adapters made on the component, and the services to tell when it goes.
#pragma once

#include "VyrBaseUnknown.h"

#include <utility>
#include <vector>

struct VyrComponentLinks
{
  VyrBaseUnknown* host = nullptr;
  std::vector<std::pair<IID, VyrBaseUnknown*>> ties;  // owned, in order of creation
  std::vector<void (*)(const VyrBaseUnknown*)> forgets;  // each once, called on destruction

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
