// The free edges of the shell elements of a host mesh: edges that no other selected shell element
// shares and that lie on no skin face of a solid element, grouped into connected components with a
// box each in the assembly's coordinates.
//
// The checker is built on the path of the object that carries the mesh (the path also places it)
// and, optionally, on a caller's element work access whose marks select the elements (non-zero
// selected). Without one, the active parts take part and the free edges of the shown parts are
// listed. Each call recomputes from scratch; the edge bits of the examined shell elements are
// rewritten (`VyrQelElement::SetEdgeFlags`: set for an edge with a partner), and `GetComponents`
// leaves the component numbers in the nodes' work marks.
//
// Arrays handed out are the caller's: the edges and the boxes with delete[] (each box with delete),
// the coordinates with free().
#pragma once

#include "VyrQelFreeEdge.h"
#include "VyrResult.h"

class VyrIQelMesh;
class VyrMathBox;
class VyrQelPath;
class VyrQelWorkAccess;

class VyrQelFreeEdgeChecker
{
public:
  VyrQelFreeEdgeChecker(VyrQelPath* path, VyrQelWorkAccess* access);
  virtual ~VyrQelFreeEdgeChecker();
  VyrQelFreeEdgeChecker(const VyrQelFreeEdgeChecker&) = delete;
  VyrQelFreeEdgeChecker& operator=(const VyrQelFreeEdgeChecker&) = delete;

  // The free edges in element order, then edge order; with `withCoordinates` also six floats per
  // edge (node 1, then node 2). E_UNEXPECTED without mesh or path, or for a selected element
  // without connectivity; E_FAIL when a work slot the call needs is taken. A mesh without element
  // gives S_OK with no edge.
  HRESULT GetFreeEdges(int& nbEdges, VyrQelFreeEdge*& edges, float*& coordinates, int withCoordinates);
  // Numbers the components of the edges (in the order of their first edge) and gives a box for
  // each, spanning its end nodes. E_FAIL without mesh or path, or when the node slot is taken.
  HRESULT GetComponents(int nbEdges, VyrQelFreeEdge* edges, int& nbBoxes, VyrMathBox**& boxes,
                        int& nbComponents);

private:
  // Sets the edge bits of the selected shell elements: 1 when done, 0 without element, E_UNEXPECTED
  // for a broken element.
  int ComputeFreeEdges(VyrQelWorkAccess* access);

  VyrQelPath* _path = nullptr;
  VyrIQelMesh* _mesh = nullptr;
  VyrQelWorkAccess* _access = nullptr;
};
