// What the tests of the studio's operators measure of a face partition after an operation.
#pragma once

#include "VyrIQelCriteriaSet.h"

#include <array>
#include <map>

class VyrQelExtIStPartition;
class VyrQelStEdge;
class VyrQelStNode;

// The faces of the partition with nbEdges edges.
int VyrTestCountFaces(VyrQelExtIStPartition* partition, int nbEdges);
// The edge that joins the two nodes, or null.
VyrQelStEdge* VyrTestJoining(VyrQelStNode* first, VyrQelStNode* second);
// Nodes minus edges plus faces of the partition.
int VyrTestEuler(VyrQelExtIStPartition* partition);
// The area the partition's faces cover, measured in the xy plane.
double VyrTestArea(VyrQelExtIStPartition* partition);
// The coordinates of the partition's nodes by internal tag.
std::map<unsigned int, std::array<double, 3>> VyrTestNodePositions(VyrQelExtIStPartition* partition);
// A criteria set of the maximum angle alone: warning above 120 degrees, error above 150. Its
// building is expected to succeed.
VyrIQelCriteriaSet_var VyrTestMaxAngleCriteria();
