// Moves meshes between mesh parts (nodes and elements of any connectivity) and polygon meshes of the
// polyhedral library: exports of element faces to triangle meshes, imports of triangle and tri/quad
// meshes as "TR3" and "QD4" elements, OBJ files, and the export of a mesh part to a checked polyhedral
// body.
//
// No state. Arrays handed out belong to the caller; a null result map is not filled.
#pragma once

#include "VyrResult.h"

class VyrIPolyMesh;
class VyrIPolyTriQuadMesh;
class VyrIQelMeshPart;
class VyrMapOfIntToInt;
class VyrPolyBody;
class VyrQelElement;
class VyrQelGeometricalEngine;
class VyrQelHashITab;
class VyrQelNode;
class VyrQelSharedFaces;
struct VyrQelPolySupport;

class VyrQelPolyMeshServices
{
public:
  static HRESULT ExportInOBJFile(VyrIPolyMesh* mesh, const char* path);
  static HRESULT ExportInOBJFileTriQuad(VyrIPolyTriQuadMesh* mesh, const char* path);
  // The triangle mesh of the faces of the elements (the outer faces only when skinOnly).
  static HRESULT ExportMesh(int count, VyrQelElement** elements, VyrIPolyMesh*& mesh, int skinOnly,
                            VyrMapOfIntToInt* triangleMap, VyrMapOfIntToInt* vertexMap);
  // The same for all the elements of a part, one vertex per node; vertexMap is keyed by the position
  // of a node in the walk over the part's nodes and those its elements take from other parts.
  static HRESULT ExportMesh(VyrIQelMeshPart* part, VyrIPolyMesh*& mesh, int skinOnly,
                            VyrMapOfIntToInt* triangleMap, VyrMapOfIntToInt* vertexMap);
  // A polyhedral body of the elements of a part (one face per element, shared element edges shared),
  // checked, with one reference for the caller.
  static HRESULT ExportMesh(VyrIQelMeshPart* part, VyrPolyBody*& body, VyrMapOfIntToInt* vertexToNode,
                            VyrMapOfIntToInt* nodeToVertex, VyrQelHashITab* elementFilter);
  static HRESULT ImportTriaMesh(VyrIPolyMesh* mesh, VyrIQelMeshPart* part);
  static HRESULT ImportQuadMesh(VyrIPolyTriQuadMesh* mesh, VyrIQelMeshPart* part);
  static HRESULT PolyMeshToPolyTriQuadMesh(VyrIPolyMesh* source, VyrIPolyTriQuadMesh* target);

private:
  static HRESULT GetNodesAndTrias(int elementCount, VyrQelElement** elements, int nodeCount,
                                  VyrQelNode** nodes, int& vertexCount, double*& coordinates,
                                  int& triangleCount, int*& triangles, int*& triangleElements,
                                  VyrQelSharedFaces* shared);
  static HRESULT MatchNodes(VyrQelElement* element, int pointCount, float* points, int* match);
  static HRESULT ExportMesh(VyrQelGeometricalEngine* engine, VyrQelPolySupport& support);
};
