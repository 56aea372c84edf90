// Which nodes a node path may cross: five flags, each switching one test on. The end node of a
// path is never filtered.
#pragma once

struct VyrQelStFilterNodes
{
  unsigned char _SkipFrozen = 0;          // frozen nodes
  unsigned char _EndTrianglesOnly = 0;    // nodes beside triangles other than those of the two ends
  unsigned char _RegularOnly = 0;         // nodes whose face count is not the ideal one for their angle
  unsigned char _SkipLockedEdges = 0;     // nodes of edge partitions neither optimisable nor smoothable
  unsigned char _SkipFrozenSteps = 0;     // steps along an edge without faces or with frozen faces only
};
