// Whether a mesh request replayed the topology that the request before stored, record by record, or
// built the topology anew: without a stored topology, with one the request may not reuse, or after a
// replay that stopped on a record (which leaves the topology to be built again). The request's
// mesh-reference trace tells: a full replay ends it with "Unstream Topology ENDED".
#pragma once

#include "VyrResult.h"

#include <functional>
#include <string>

// Runs the request with the mesh-reference trace captured, and gives back the request's result. The
// channel is left as it was found, writing to standard output.
HRESULT VyrTestRunRequest(const std::function<HRESULT()>& request, bool& replayed);

// Runs the request with the mesh-reference trace captured, and gives back the request's result and
// the text the trace took down in `traced`. The channel is left as it was found.
HRESULT VyrTestRunRequest(const std::function<HRESULT()>& request, std::string& traced);
