// A support built from the 2D elements of an existing mesh (a mesh part or a surface studio) rather
// than from CAD: one tess face per element group, nodes numbered by mesh node so that every copy of
// one mesh node carries the same number. It answers lookups from mesh nodes and elements.
//
// Built once: a build refuses a support that already has a definition.
#pragma once

#include "VyrQelElementTessellation.h"
#include "VyrQelTessSupport.h"

#include <vector>

class VyrIQelMesh;
class VyrIQelStudio;
class VyrQelElement;
class VyrQelFace;
class VyrQelMeshDomain;
class VyrQelMapPtrToInt;
class VyrQelMapPtrToPtr;
class VyrQelNode;
class VyrQelWorkAccess;

class VyrQelTessMPSupport : public VyrQelTessSupport
{
public:
  VyrQelTessMPSupport();
  ~VyrQelTessMPSupport() override;

  // Puts the point on a triangle corner of a mesh node the support knows, else locates it from its
  // coordinates. S_FALSE when it is already located or no triangle holds the node.
  HRESULT LocateOnSupport(void* object, VyrQel2DPointOnSupport*& point) override;
  // The tess node made for an inner point of an element, or null.
  VyrQelTessNode* GetTessNode(void* object) override;
  // The triangle of an element cut into one triangle, and its index in the whole support.
  VyrQelTessTriangle* GetTessTri(void* object, int& index) override;
  // Always 1: the support does not lie on CAD geometry.
  int IsOutsideGeometry() override;

  // A node work access leaves in each mesh node's pointer mark its latest tess node (null for the
  // nodes of no group).
  HRESULT BuildFromMeshPart(VyrIQelMeshPart* meshPart, VyrQelWorkAccess& workAccess,
                            int* savedFields = nullptr);
  // Fills nodeMap, when given, with every mesh node and its tess node (null for nodes not used).
  HRESULT BuildFromMeshPartWithNodeMap(VyrIQelMeshPart* meshPart, VyrQelMapPtrToPtr* nodeMap);
  // One tess face for the faces of a surface studio: each is a face of its mesh element, which the
  // studio's registered services name (VyrQelGeomStudioServices).
  HRESULT BuildFromStudio(VyrIQelStudio* studio);
  // One tess face for element faces (element, local face number), each cut into triangles by the
  // connectivity of that face; a mesh node is one tess node however many faces share it.
  // `nodeCapacity` sizes the node maps. E_FAIL for no face, a face without connectivity or
  // tessellation, or a support already built.
  HRESULT BuildFromElementFaces(const std::vector<VyrQelFace>& faces, int nodeCapacity);
  // match[3j] receives the index of the last element node whose coordinates equal point j within
  // 1e-6; -1 elsewhere.
  HRESULT MatchElementNodes(VyrQelNode* const* nodes, int nodeCount, const float* coordinates,
                            int floatCount, int* match);

private:
  struct Groups;

  HRESULT CreateIndexMaps(int nodes, int elements);
  void ReleaseMaps();
  // One tess face per group of elements, nodes numbered by mesh node, then the support stitched.
  HRESULT BuildFaces(Groups& groups);
  HRESULT Finish(double twiceArea);

  // The tessellation of one element, reused from element to element; it grows to the largest.
  VyrQelElementTessellation _scratch;
  VyrQelMapPtrToInt* _nodeFaceIndex = nullptr;
  VyrQelMapPtrToInt* _nodeNodeIndex = nullptr;
  VyrQelMapPtrToInt* _elementNodeIndex = nullptr;
  VyrQelMapPtrToInt* _elementTriangleIndex = nullptr;
  VyrQelMapPtrToInt* _elementFaceIndex = nullptr;
  VyrQelMapPtrToPtr* _nodeTessNode = nullptr;
};
