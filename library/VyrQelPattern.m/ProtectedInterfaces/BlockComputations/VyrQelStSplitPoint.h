// One end of a split line on a boundary loop of the face being cut. A split line is the pair of
// entries of equal index in two arrays of these records; a null entry is a discarded line, and a null
// entry in the second array a point that only becomes a vertex. Records start zero-filled;
// whoever discards or finishes with one deletes it.
#pragma once

class VyrIQelStPartition;
class VyrQelStNode;

struct VyrQelStSplitPoint
{
  // The split types of the generic split-line computation; each block computation has more of its own.
  enum Type : int {
    None = 0,        // also the opposite end of any other type
    CornerBend = 1,  // sharpest bend of a curved part: a vertex, no line
    Concave = 2,     // most concave point of a concave curved part
    CornerLine = 3,  // a start that leaves a corner
    SkeletonStart = 4,
    TransitionStart = 5,
    Type6 = 6,  // a start whose opposite end is of type 11
    WidthStart = 7,         // flange width lines
    OppositeOfConcave = 9,  // opposite ends of types 2, 3 and 6
    OppositeOfCornerLine = 10,
    OppositeOfType6 = 11,
    SkeletonEnd = 12,
    TransitionEnd = 13,
    WidthEnd = 14,
    BeadBorder = 15,  // where the boundary leaves a bead or half-bead face
    OppositeOfBeadBorder = 16,  // found through the medial skeleton
  };

  double Abscissa = 0.0;  // on Partition, from 0 to its curve's length
  double Point[3] = {};
  int LoopPosition = 0;                     // of Partition in its boundary loop
  int LoopIndex = 0;                        // of that loop among the face's contours
  VyrIQelStPartition* Partition = nullptr;  // the edge of the point, or its vertex when it is one already
  VyrQelStNode* Node = nullptr;             // the node at the point, or null
  int SplitType = None;
};
