// How a local operator is used: in an interactive edit (frozen objects may change) or in the
// automatic optimisation (frozen objects are refused, and some operators add conditions).
#pragma once

#include <cstdint>

enum VyrQelStOperatorMode : std::int32_t
{
  VyrQelStOperatorModeEdition = 0,
  VyrQelStOperatorModeOptimization = 1,
};
