/*
 * Ties the interface name VyrIQelTopology to its identifier string through VYR_DEFINE_INTERFACE.
 */
#include "VyrIQelTopology.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelTopology, "{3B41EA0D-EBFA-49AA-A385-CBAE96F4C286}");
