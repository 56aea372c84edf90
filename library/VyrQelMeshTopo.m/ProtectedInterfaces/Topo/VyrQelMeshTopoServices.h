// Reads a mesh part into the plain arrays that a mesh topology is built from.
#pragma once

#include "VyrResult.h"

class VyrIQelMeshPart;

class VyrQelMeshTopoServices
{
public:
  // The part's nodes (numbered from 1 in iteration order, 3 coordinates each), its triangles ("TR3",
  // "TR6": 3 corner numbers each) and quadrangles ("QD4", "QD8": 4 each); other elements are left
  // out. Arrays are new[] arrays for the caller; a missing node is numbered 0. S_FALSE for a part
  // without nodes.
  static HRESULT ImportMesh(VyrIQelMeshPart* part, int& nbNodes, double*& coordinates, int& nbTrias, int*& trias,
                            int& nbQuads, int*& quads);
};
