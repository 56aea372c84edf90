/*
 * Ties the interface name VyrIQelTopologyVisuDebug to its identifier string through
 * VYR_DEFINE_INTERFACE.
 */
#include "VyrIQelTopologyVisuDebug.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelTopologyVisuDebug, "{F400086B-D69A-41E0-B404-B0318B467AFD}");
