// What a host puts under a local specification to name its geometry: a connector, a host object
// that designates CAD cells of a body and answers the geometry link for them. The link lists the
// cells with their paths, and finds the topological objects that stand for them in the topology of
// the specification's mesh part as it is when asked (so also after the part's topology was replayed):
// the current vertex of a CAD vertex, the current edges of a CAD edge (each once), the domain of a
// CAD face.
//
// A local specification of the memory kind answers the link itself with the cells of its
// "ConnectorList" whose connectors carry none (VyrTestSpecificationLink), and so does a face capture
// specification of either kind. A mesh specification of the
// studio is answered with the studio partitions of those objects.
#pragma once

#include "VyrBaseUnknown.h"

#include <vector>

class VyrCell;
class VyrIQelLocalSpecification;
class VyrQelPath;

// A new connector (one reference for the caller) on the cells of the body of bodyPath.
VyrBaseUnknown* VyrTestMakeConnector(VyrQelPath* bodyPath, const std::vector<VyrCell*>& cells);

// A new connector (one reference for the caller) whose link fails every answer after it has begun
// one: each answer is an array of one null entry, which the caller must free all the same.
VyrBaseUnknown* VyrTestMakeFailingConnector();

// A path whose leaf is the connector, as a host hands it in "ConnectorList" (one reference).
VyrQelPath* VyrTestConnectorPath(VyrBaseUnknown* connector);

// A path to cells of the body of bodyPath whose leaf carries no link, so that the specification's
// own link answers (one reference).
VyrQelPath* VyrTestCellsPath(VyrQelPath* bodyPath, const std::vector<VyrCell*>& cells);

// Declares the late type of a memory-kind specification ("X_Memory" below "X", below the local
// specification of memory), as a host declares its types before it creates one.
void VyrTestDeclareSpecificationType(const char* lateType);

// Declares the late type of a saved specification ("X_Memory" below "X", below the local
// specification itself): what a host saves with its part outlives a remeshing, and the mesher loads
// the mesh specifications of that kind at each request.
void VyrTestDeclareSavedSpecificationType(const char* lateType);
