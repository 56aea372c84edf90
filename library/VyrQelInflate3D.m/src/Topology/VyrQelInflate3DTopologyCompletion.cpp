// The completion of the shell topology's vertices: each vertex where edges meet is brought into one
// of the configurations that the unzipper and the fillers know.
#include "VyrQelInflate3DTopology.h"

HRESULT VyrQelInflate3DTopology::CompleteVertices(const VyrQelHashPTab&)
{
  return VYR_NOT_YET("inflate: vertex completion");
}
