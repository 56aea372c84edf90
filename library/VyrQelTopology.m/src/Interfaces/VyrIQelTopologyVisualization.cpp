/*
 * Defines the identifier of VyrIQelTopologyVisualization and ties no class to it.
 */
#include "VyrIQelTopologyVisualization.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelTopologyVisualization, "{C1D7BA23-8FA9-43D2-967F-F6D38EFC3578}");
