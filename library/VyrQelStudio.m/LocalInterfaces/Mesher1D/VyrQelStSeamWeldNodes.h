// The node state of a seam-weld wire as plain arrays, and the elementary edits on it that make a
// partition of the wire take a given number of edges: a vertex passing a node to its neighbour, a
// vertex node moved onto its vertex, a node inserted or removed inside a partition.
//
// n nodes with abscissas A along the wire's curve; locations[i] is the wire vertex (0 to m, vertex k
// starting partition k) that node i stands on, -1 for a free node; vertexAbscissas holds m + 1
// abscissas. Fixed nodes (proximity nodes) are never moved, and their indices follow insertions and
// removals. E_INVALIDARG for a vertex or partition out of range, E_FAIL when the edit is impossible,
// which leaves the state as it was.
#pragma once

#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <vector>

namespace VyrQelStSeamWeldNodes
{
// Edges per partition read from the locations; closure 0 open, 1 closed, 2 one closed partition.
HRESULT ComputeNumberOfEdges(const int* locations, int n, int closure, VyrRawCollint& edges);
// One edge passes from one side of vertex v to the other (direction +1: the node after it takes v).
HRESULT MoveNode(int v, int m, int direction, int n, const double* vertexAbscissas, double* abscissas,
                 int* locations);
// The node of interior vertex v goes onto the vertex, its free neighbours to the middles.
HRESULT MoveNodeLocation(int v, int m, int n, const double* vertexAbscissas, double* abscissas, int* locations);
// One more node, or one less, in partition p, in its longest run of free nodes.
HRESULT InsertNode(int p, int m, int& n, int& capacity, std::vector<double>& abscissas, std::vector<int>& locations,
                   VyrRawCollint& fixed);
HRESULT RemoveNode(int p, int m, int& n, double* abscissas, int* locations, VyrRawCollint& fixed);
// Evenly spaced abscissas strictly between a and b.
void SpreadEvenly(double* abscissas, int a, int b);
// The index of the node nearest to x within the interval of nodes holding it (the first interval
// starting at 0, the last ending at length); ties go to the lower node.
int NearestNode(const double* abscissas, int n, double x, double length);
// Candidates that crowd each other (closer than `limit`) merge, walking from the end of the list:
// the curve's end (the last entry) and its start keep their places and the candidate beside them
// goes, two inner candidates merge at their middle; a list of two loses its first.
void MergeCandidates(std::vector<double>& candidates, double limit);
// The wire's nodes with the proximity nodes taken in: the computed nodes crowding them removed (fixed
// nodes stay), the proximity nodes added and the gaps refilled at the mesh size. `candidates` runs
// from 0 to the length of the wire's curve, the proximity nodes strictly between. The node array
// grows with the nodes; `proximity` receives the indices of the proximity nodes among them.
void TakeProximityNodes(const std::vector<double>& candidates, const VyrRawCollint& fixed, double size, int& n,
                        std::vector<double>& abscissas, VyrRawCollint& proximity);
// The maximal runs of consecutive shared partitions of a wire, as positions in the wire. A closed
// wire is read from after its leading shared partitions round to them, so that a run across its
// start is one run; an open wire is read from its start to its end.
std::vector<std::vector<int>> SharedRuns(const std::vector<bool>& shared, bool closed);
}  // namespace VyrQelStSeamWeldNodes
