// Turns the shell mesh in a studio into solids, one layer per virtual ply: the bottom side grows from
// copies of the shell nodes along the stack directions, then the top side from the same copies
// against them, and where a ply ends inside the laminate a drop-off transition follows each layer.
//
// One generator serves one `Generate`; its flags and boundary set are not reset.
#pragma once

#include "VyrQelHashPTab.h"
#include "VyrResult.h"

#include <cstdint>
#include <span>
#include <vector>

class VyrQelCHMLayer;
class VyrQelCHMLayerFace;
class VyrQelCHMLayerNode;
class VyrQelCHMPlyData;
class VyrQelCHMStackingMgr;
class VyrQelCHMVirtualPlyData;
class VyrQelExtIStPartition;
class VyrQelMapPtrToPtr;
class VyrQelStEdge;
class VyrQelStNode;
class VyrQelStudioOfMesh;

class VyrQelCHMLayerGenerator
{
public:
  // `ratio` is the length of a drop-off transition over the height of its layer.
  VyrQelCHMLayerGenerator(VyrQelCHMStackingMgr* stacking, std::uint8_t keepDirections, double ratio,
                          std::uint8_t quadratic);
  virtual ~VyrQelCHMLayerGenerator();
  VyrQelCHMLayerGenerator(const VyrQelCHMLayerGenerator&) = delete;
  VyrQelCHMLayerGenerator& operator=(const VyrQelCHMLayerGenerator&) = delete;

  // `exteriorFaces`: the shell faces that no stack covers.
  virtual HRESULT Generate(VyrQelStudioOfMesh* studio, const VyrQelHashPTab& exteriorFaces) = 0;
  // The transition length of the drop-off boundary nodes.
  virtual HRESULT ComputeTransitionLengths(VyrQelCHMLayer& layer,
                                           const std::vector<VyrQelCHMLayerNode*>& boundary,
                                           const std::vector<VyrQelCHMLayerNode*>& partners);

  bool IsTwoSided() const { return _twoSided != 0; }
  bool HasExteriorDropOff() const { return _exteriorDropOff != 0; }
  int GetLayerCount() const { return _layerCounter; }

protected:
  // Layers, ply by ply.
  HRESULT SetSolidPartition(VyrQelStudioOfMesh* studio);
  HRESULT ComputeBoundaryEdges(VyrQelStudioOfMesh* studio);
  HRESULT BuildFirstLevel(VyrQelCHMLayer& layer);
  HRESULT CopyMidSideNode(VyrQelCHMLayerNode* first, VyrQelCHMLayerNode* second);
  HRESULT ShareFirstLevel(VyrQelCHMLayer& bottom, VyrQelCHMLayer& top);
  HRESULT InflateSide(VyrQelCHMLayer* layer, bool top);
  // E_FAIL, traced by name, for an active ply of the side left uninflated.
  HRESULT CheckSideInflated(bool top) const;
  HRESULT InflateVirtualPly(VyrQelCHMVirtualPlyData& virtualPly, VyrQelCHMLayer& layer);
  HRESULT InflateLayer(VyrQelCHMLayer& layer, VyrQelCHMVirtualPlyData& virtualPly);
  HRESULT InflateFace(VyrQelCHMPlyData* ply, VyrQelCHMLayer& layer, VyrQelCHMLayerFace* face,
                      double thickness);
  HRESULT AddMidSideNode(VyrQelCHMLayerNode* first, VyrQelCHMLayerNode* second, double thickness);
  // Bottom corners then top corners, reordered so that the solid is not inside out.
  static void OrientHexahedron(std::span<VyrQelStNode*, 8> nodes);
  static void OrientWedge(std::span<VyrQelStNode*, 6> nodes);

  // Drop-off transitions.
  HRESULT BuildDropOffTransition(VyrQelCHMVirtualPlyData& virtualPly, VyrQelCHMLayer& layer, bool top);
  // The neighbouring layer nodes at the old top beside the virtual ply's boundary, each with the raised
  // node of the ply at its corner, and the neighbouring faces they stand on.
  HRESULT CollectDropOffBoundary(VyrQelCHMLayer& layer, const std::vector<VyrQelCHMLayerFace*>& plyFaces,
                                 const VyrQelHashPTab& plyShellFaces, const VyrQelHashPTab& boundaryEdges,
                                 const VyrQelHashPTab& otherFaces,
                                 std::vector<VyrQelCHMLayerFace*>& transitionFaces,
                                 std::vector<VyrQelCHMLayerNode*>& boundary,
                                 std::vector<VyrQelCHMLayerNode*>& partners);
  // The edges at the old level under the virtual ply's boundary edges; E_FAIL when there is none.
  HRESULT CollectTransitionEdges(const std::vector<VyrQelCHMLayerNode*>& boundary,
                                 const std::vector<VyrQelCHMLayerNode*>& partners,
                                 const VyrQelHashPTab& boundaryEdges, VyrQelHashPTab& transitionEdges);
  HRESULT ComputeTargetNodes(VyrQelCHMLayer& layer, const std::vector<VyrQelCHMLayerFace*>& transitionFaces,
                             const std::vector<VyrQelCHMLayerNode*>& boundary,
                             const std::vector<VyrQelCHMLayerNode*>& partners);
  // `raised` and `boundaryOf` are keyed by the boundary nodes' current nodes.
  HRESULT CreateTargetNode(VyrQelCHMLayer& layer, const VyrQelMapPtrToPtr& raised,
                           const VyrQelMapPtrToPtr& boundaryOf, VyrQelCHMLayerNode* node);
  HRESULT FindBoundaryReference(VyrQelCHMLayer& layer, const VyrQelCHMLayerNode* node,
                                const VyrQelMapPtrToPtr& raised, const VyrQelMapPtrToPtr& boundaryOf,
                                VyrQelCHMLayerNode*& boundaryNode, VyrQelStNode*& boundaryPoint,
                                VyrQelStNode*& raisedNode) const;
  HRESULT CreateDropOffElements(const std::vector<VyrQelCHMLayerFace*>& transitionFaces);

  // The zone of a drop-off transition.
  HRESULT PropagateTransition(VyrQelCHMLayer& layer, const VyrQelMapPtrToPtr& faceMap,
                              const VyrQelHashPTab& transitionEdges,
                              const std::vector<VyrQelCHMLayerNode*>& boundary,
                              std::vector<VyrQelCHMLayerFace*>& transitionFaces);
  HRESULT StartTransitionFront(VyrQelCHMLayer& layer, const std::vector<VyrQelCHMLayerFace*>& transitionFaces,
                               const VyrQelMapPtrToPtr& nodeMap, const VyrQelHashPTab& transitionEdges,
                               std::vector<VyrQelCHMLayerNode*>& front);
  HRESULT ClassifyTransitionNode(VyrQelCHMLayer& layer, VyrQelCHMLayerNode* node, VyrQelStNode* reference,
                                 bool shellReference, const VyrQelMapPtrToPtr& nodeMap,
                                 const VyrQelHashPTab& transitionEdges,
                                 std::vector<VyrQelCHMLayerNode*>& front);
  HRESULT AdvanceTransitionFront(VyrQelCHMLayer& layer, const std::vector<VyrQelCHMLayerNode*>& front,
                                 const VyrQelMapPtrToPtr& nodeMap, const VyrQelMapPtrToPtr& faceMap,
                                 VyrQelHashPTab& visited, const VyrQelHashPTab& transitionEdges,
                                 std::vector<VyrQelCHMLayerFace*>& transitionFaces,
                                 std::vector<VyrQelCHMLayerNode*>& next);
  // The boundary node nearest to `point` along the transition edges through `reference`, and the
  // distance of `point` to the boundary line; null when `reference` is on no transition edge.
  static VyrQelStNode* FindNearestBoundaryNode(VyrQelStNode* point, VyrQelStNode* reference,
                                               const VyrQelHashPTab& transitionEdges,
                                               const VyrQelMapPtrToPtr& nodeMap, double& distance);
  static VyrQelStNode* WalkBoundary(VyrQelStNode* point, VyrQelStNode* reference, VyrQelStEdge* edge,
                                    const VyrQelHashPTab& transitionEdges, const VyrQelMapPtrToPtr& nodeMap,
                                    double& distance);
  // The shortest edge of the current surface at the node and its length; negative when there is none.
  static double GetLocalEdgeLength(const VyrQelCHMLayer& layer, const VyrQelCHMLayerNode* node,
                                   VyrQelStEdge*& edge);
  bool StopsTransition(const VyrQelCHMLayer& layer, const VyrQelCHMLayerNode* node,
                       VyrQelStNode* boundaryNode, const VyrQelHashPTab& transitionEdges,
                       const VyrQelMapPtrToPtr& nodeMap) const;
  static bool IsOnTransitionEdge(const VyrQelStNode* node, const VyrQelHashPTab& transitionEdges);
  // The key of a boundary node in the zone's node map: its shell node while a one-sided laminate still
  // stands on the first level there, its current node otherwise.
  VyrQelStNode* NodeMapKey(const VyrQelCHMLayerNode& node) const;

  VyrQelCHMStackingMgr* _stacking = nullptr;  // borrowed
  std::uint8_t _keepDirections = 0;
  std::uint8_t _quadratic = 0;
  double _ratio = 0.0;
  std::uint8_t _twoSided = 0;
  std::uint8_t _exteriorDropOff = 0;  // a transition reached a face with no solid yet
  VyrQelExtIStPartition* _solidPartition = nullptr;
  VyrQelHashPTab _boundaryEdges;  // shell edges on the border of the stacked region
  std::int32_t _layerCounter = 0;
};
