// Finds, in the meshes of other mesh parts, the element edges that may be captured along given
// geometry (through the host's associativity or by proximity), filters lists of element edges by
// their mesh part, and measures the smallest element edge of a set of mesh parts. The arrays
// returned belong to the caller.
#pragma once

#include "VyrResult.h"

class VyrCell;
class VyrIQelMeshPart;
class VyrQelEdge;
class VyrQelListOfMeshPart;
class VyrQelPath;
class VyrQelTessCurve;

class VyrQelMeshCaptureServices
{
public:
  static HRESULT ComputeMinEdgeSize(const VyrQelListOfMeshPart* parts, double& minimum, int halve);
  static HRESULT FilterMeshEdges(int& count, VyrQelEdge* edges, VyrIQelMeshPart* current, int nbSources,
                                 VyrIQelMeshPart* const* sources);
  static HRESULT GetMeshEdgesByAssociativity(VyrIQelMeshPart* meshPart, int nbCells, VyrCell* const* cells,
                                             VyrQelPath* const* paths, int nbSources, VyrIQelMeshPart* const* sources,
                                             int& count, VyrQelEdge*& edges);
  static HRESULT GetMeshEdgesByAssociativity(VyrIQelMeshPart* meshPart, double tolerance, int nbCurves,
                                             VyrQelTessCurve* const* curves, int nbSources,
                                             VyrIQelMeshPart* const* sources, int& count, VyrQelEdge*& edges,
                                             int includeCurrent);
  static HRESULT GetMeshEdgesByProximity(VyrIQelMeshPart* meshPart, double tolerance, int nbCurves,
                                         VyrQelTessCurve* const* curves, int nbSources,
                                         VyrIQelMeshPart* const* sources, int& count, VyrQelEdge*& edges,
                                         int removeDuplicates);
};
