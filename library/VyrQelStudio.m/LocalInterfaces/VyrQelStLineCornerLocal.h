// Whether a node of a line stands on a corner of that line.
#pragma once

class VyrQelStNode;

// Whether the node lies on a point of its line where the line turns by 30 degrees or more. Where a
// loop of the outline has no vertex of its own, its corners are such points: the optimisation keeps
// the nodes there in place.
bool VyrQelStSitsOnACornerOfItsLine(const VyrQelStNode* node);
