/*
 * Reads an environment variable, with null for a null or unset name.
 */
#include "VyrGetEnv.h"

#include <cstdlib>

const char* VyrGetEnv(const char* name) { return name ? std::getenv(name) : nullptr; }
