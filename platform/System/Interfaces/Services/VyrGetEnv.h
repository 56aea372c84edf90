// Environment access.
#pragma once

// The value of the environment variable, or null when it is not defined.
const char* VyrGetEnv(const char* name);
