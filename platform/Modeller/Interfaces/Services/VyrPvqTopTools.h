// Questions on the kind of topology a cell or body belongs to.
#pragma once

class VyrBody;
class VyrCell;
class VyrEdge;
class VyrFace;
class VyrTopData;

class VyrPvqTopTools
{
public:
  // Whether the cell (or body) belongs to an exact boundary representation, whose geometry is
  // curves and surfaces, rather than to a polyhedral one. Every body of this modeller is exact;
  // false for null.
  static bool IsAWdnExactTopology(const VyrCell* cell);
  static bool IsAWdnExactTopology(const VyrBody* body);
  // How smoothly two faces meet across an edge that bounds both: 2 when their normals agree along
  // the edge within angularTolerance (radians), 1 when they only touch there, 0 when an argument is
  // null, the edge bounds neither face or the kernel cannot tell. The data is not read.
  static int GetContinuity(const VyrTopData* data, const VyrEdge* edge, const VyrFace* face1,
                           const VyrFace* face2, double angularTolerance);
};
