/*
 * Ties the interface to its GUID through the macro, and nothing more.
 */
#include "VyrIQelDistribution.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelDistribution, "{B3F17A2C-6D48-4E91-8C0B-2A7E5D93F164}");
