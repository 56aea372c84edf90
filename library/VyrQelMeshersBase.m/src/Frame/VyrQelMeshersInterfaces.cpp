// The identifiers of the mesher frame's interfaces; the mesher's own, which the topology asks for, is
// declared in the topology.
#include "VyrFillDictionary.h"
#include "VyrIQelAdvancedMesherErrorsManager.h"
#include "VyrIQelRulesMesherAdapter.h"

VYR_DEFINE_INTERFACE(VyrIQelAdvancedMesherErrorsManager, "{5366571D-9E4D-4489-9AE1-7AC46E1B59D4}");
VYR_DEFINE_INTERFACE(VyrIQelRulesMesherAdapter, "{F2914DBD-2BC9-4900-85E7-C2E169F446C2}");
