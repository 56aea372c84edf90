// The handle on any component.
#pragma once

#include "VyrHandle.h"
