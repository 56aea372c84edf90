// The layer of a shell: for every shell node a top node (along its inflation direction by d+), a
// bottom node (against it by d-) and, for quadratic layers, the middle node of the edge between
// them; then a solid between the layer nodes of every shell face: HE8 or WE6, HE20 or WE15.
//
// Calling order: constructor; the caller sets the active-only flag and marks, or the element-pair
// list; `CreateLayerNodes`; the condenser's replacements; `CreateLayerElements`; the fillers' reads
// and replacements.
#pragma once

#include "VyrQelMapPtrToInt.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>
#include <span>

class VyrIQelMeshPart;
class VyrMathPoint;
class VyrMathVector;
class VyrQelExtIStPartition;
class VyrQelPointOnSupport;
class VyrQelInflate3DThicknessMap;
class VyrQelStEdge;
class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStNode;
class VyrQelStObject;
class VyrQelStudioOfMesh;

class VyrQelInflate3DOffset
{
public:
  VyrQelInflate3DOffset(VyrQelStudioOfMesh* studio, VyrIQelMeshPart* part,
                        VyrQelInflate3DThicknessMap* thickness, std::uint8_t quadratic);
  // Everything empty: enough to call `CombineNormals`.
  VyrQelInflate3DOffset();
  ~VyrQelInflate3DOffset();
  VyrQelInflate3DOffset(const VyrQelInflate3DOffset&) = delete;
  VyrQelInflate3DOffset& operator=(const VyrQelInflate3DOffset&) = delete;

  HRESULT CreateLayerNodes();
  HRESULT CreateLayerElements();
  // The offset direction of a node from the normals of its faces: an offset of t along it is about t
  // along each distinct normal.
  HRESULT CombineNormals(VyrQelStNode* node, std::span<const VyrMathVector> normals,
                         VyrMathVector& combined) const;

  // Null for a null node, a missing list or a node without layer nodes.
  VyrQelStNode* GetTopNode(VyrQelStNode* node) const;
  VyrQelStNode* GetBottomNode(VyrQelStNode* node) const;
  VyrQelStNode* GetMiddleNode(VyrQelStNode* node) const;
  HRESULT GetLayerNodes(VyrQelStNode* node, VyrQelStNode*& top, VyrQelStNode*& bottom) const;
  HRESULT GetLayerNodes(VyrQelStNode* node, VyrQelStNode*& top, VyrQelStNode*& bottom,
                        VyrQelStNode*& middle) const;
  HRESULT ReplaceTopNode(VyrQelStNode* node, VyrQelStNode* layerNode);
  HRESULT ReplaceBottomNode(VyrQelStNode* node, VyrQelStNode* layerNode);
  HRESULT ReplaceMiddleNode(VyrQelStNode* node, VyrQelStNode* layerNode);
  // Replaces `oldNode` in the first of top, bottom, middle that holds it; S_OK when none does.
  HRESULT ReplaceLayerNode(VyrQelStNode* node, VyrQelStNode* oldNode, VyrQelStNode* newNode);
  // Told of every solid the fillers make; does nothing.
  HRESULT RecordElement(VyrQelStObject* element);

  VyrQelStudioOfMesh* GetStudio() const { return _studio; }
  bool IsQuadratic() const { return _quadratic != 0; }
  // Only the shell objects whose work mark is 1 are inflated.
  void SetActiveOnly(bool activeOnly) { _activeOnly = activeOnly ? 1 : 0; }
  // Receives (solid, its shell face) for every solid `CreateLayerElements` makes; not owned.
  void SetElementPairs(VyrQelStListOfObjects* pairs) { _elementPairs = pairs; }

private:
  VyrQelExtIStPartition* GetVolumePartition() const;
  bool IsExcluded(const VyrQelStObject* object) const;
  HRESULT ComputeNodeNormal(VyrQelStNode* node, VyrMathVector& normal) const;
  HRESULT CreateLayerNodesOfNode(VyrQelStNode* node);
  HRESULT CreateLayerNodesOfEdge(VyrQelStEdge* edge);
  HRESULT CreateInnerNode(VyrQelStEdge* edge, const VyrMathPoint& at, VyrQelStNode*& inner);
  HRESULT RecordNode(VyrQelStNode* node, VyrQelStNode* top, VyrQelStNode* bottom, VyrQelStNode* middle);
  HRESULT GetIndex(VyrQelStNode* node, int& index) const;
  HRESULT CreateHexahedron(VyrQelStFace* face, VyrQelStObject*& element);
  HRESULT CreateQuadraticHexahedron(VyrQelStFace* face, VyrQelStObject*& element);
  HRESULT CreateWedge(VyrQelStFace* face, VyrQelStObject*& element);
  HRESULT CreateQuadraticWedge(VyrQelStFace* face, VyrQelStObject*& element);
  HRESULT CreateSolid(VyrQelStFace* face, int corners, bool quadratic, VyrQelStObject*& element);
  HRESULT ReportDegenerateElement(VyrQelStNode* const* nodes, int count);

  VyrQelStudioOfMesh* _studio = nullptr;  // borrowed
  VyrIQelMeshPart* _part = nullptr;       // receives the errors
  std::uint8_t _quadratic = 0;
  std::uint8_t _activeOnly = 0;
  VyrQelMapPtrToInt _nodeMap;  // shell node to its index in the three lists
  std::unique_ptr<VyrQelStListOfObjects> _top;
  std::unique_ptr<VyrQelStListOfObjects> _bottom;
  std::unique_ptr<VyrQelStListOfObjects> _middle;  // quadratic only
  VyrQelStListOfObjects* _elementPairs = nullptr;
  VyrQelInflate3DThicknessMap* _thickness = nullptr;  // borrowed
  std::unique_ptr<VyrQelPointOnSupport> _point;       // where new nodes are placed
};
