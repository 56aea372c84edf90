// For a service that keeps something about a component by its address: the component tells it when
// it is destroyed, so that a new component at that address starts without it.
#pragma once

class VyrBaseUnknown;

// Has `forget` called with the object when the object is destroyed, once however often it is asked.
// `object` must not be null.
void VyrForgetOnDestruction(VyrBaseUnknown* object, void (*forget)(const VyrBaseUnknown*));
