/*
 * Defines the identifier of VyrIQelTopologyEdit and ties no class to it.
 */
#include "VyrIQelTopologyEdit.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelTopologyEdit, "{386274F8-B137-4DDA-A4F6-D951B2080F7B}");
