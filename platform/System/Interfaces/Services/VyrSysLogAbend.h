// The abend log of the host: a short text about a call refused for a null or invalid argument
// ("Invalid TopEdge"), written to the developer log. The caller goes on and answers its error code.
#pragma once

void VyrSysLogAbend(const char* text);
