// The identifiers of the mesher frame's interfaces; the mesher's own and its errors manager, which the
// topology and the studio ask for, are declared in the topology base.
#include "VyrFillDictionary.h"
#include "VyrIQelRulesMesherAdapter.h"

VYR_DEFINE_INTERFACE(VyrIQelRulesMesherAdapter, "{F2914DBD-2BC9-4900-85E7-C2E169F446C2}");
