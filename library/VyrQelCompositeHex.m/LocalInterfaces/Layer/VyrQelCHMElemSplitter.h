// Cuts single-layer solids (hexahedra and wedges spanning the whole thickness) into n solids stacked
// through the thickness, linear or quadratic. Neighbours share what lies on their common edges and
// faces: every new node, and every new mid-side node, is created once.
//
// In a single-layer solid the first face holds the first corners of its node list (0-3, or 0-2) and
// corner i + 4 (i + 3) lies across the thickness from corner i; levels run from 0 (the first face)
// to n (the opposite face).
#pragma once

#include "VyrQelMapPtrToInt.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class VyrIQelConnectivity;
class VyrIQelMeshPart;
class VyrQelExtIStPartition;
class VyrQelPointOnSupport;
class VyrQelStNode;
class VyrQelStObject;
class VyrQelStudioOfMesh;

class VyrQelCHMElemSplitter
{
public:
  // Finds the studio's first volume partition; nothing more when there is none.
  VyrQelCHMElemSplitter(VyrQelStudioOfMesh* studio, VyrIQelMeshPart* part, std::uint8_t quadraticAllowed);
  ~VyrQelCHMElemSplitter();
  VyrQelCHMElemSplitter(const VyrQelCHMElemSplitter&) = delete;
  VyrQelCHMElemSplitter& operator=(const VyrQelCHMElemSplitter&) = delete;

  // Cuts every element of `elements` into `layers`; the elements themselves stay.
  HRESULT Split(const VyrQelStListOfObjects& elements, int layers);
  // Every element created, in creation order.
  const VyrQelStListOfObjects& GetCreatedElements() const { return _created; }

  // The quadratic layers of one element from its level nodes and mid-side array.
  HRESULT CreateHexahedra20(const std::vector<VyrQelStNode*>& levels,
                            const std::vector<VyrQelStNode*>& midNodes, int layers);
  HRESULT CreateWedges15(const std::vector<VyrQelStNode*>& levels, const std::vector<VyrQelStNode*>& midNodes,
                         int layers);

private:
  // A run of nodes kept for each shared edge or face: the first entry of the owner in one array.
  struct NodeRuns
  {
    VyrQelMapPtrToInt first;  // owner to the index of its first entry
    std::vector<VyrQelStNode*> nodes;
    std::size_t used = 0;
  };

  HRESULT Initialize(int layers);
  HRESULT SplitHexahedron(VyrQelStObject* element, int layers, bool quadraticAllowed);
  HRESULT SplitWedge(VyrQelStObject* element, int layers, bool quadraticAllowed);
  HRESULT GetEdgeLayerNodes(VyrQelStObject* edge, VyrQelStNode* start, std::vector<VyrQelStNode*>& out,
                            int offset, int stride, int layers);
  HRESULT CreateEdgeLayerMidNodes(VyrQelStObject* edge, int layers);
  HRESULT GetEdgeLayerMidNodes(VyrQelStObject* edge, VyrQelStNode* start, std::vector<VyrQelStNode*>& out,
                               int offset, int stride, int layers);
  HRESULT CreateFaceLayerMidNodes(VyrQelStObject* face, VyrQelStNode* firstMid, VyrQelStNode* oppositeMid,
                                  int cornerA, int cornerB, const std::vector<VyrQelStNode*>& levels,
                                  int layers, bool hexahedron);
  HRESULT GetHexahedronFaceMidNodes(VyrQelStObject* element, const VyrQelStListOfObjects& edges,
                                    const std::vector<VyrQelStNode*>& levels,
                                    std::vector<VyrQelStNode*>& midNodes, int layers);
  HRESULT GetWedgeFaceMidNodes(VyrQelStObject* element, const VyrQelStListOfObjects& edges,
                               const std::vector<VyrQelStNode*>& levels, std::vector<VyrQelStNode*>& midNodes,
                               int layers);
  // The steps that hexahedra and wedges share.
  HRESULT SplitElement(VyrQelStObject* element, int layers, bool quadraticAllowed, bool hexahedron);
  HRESULT GetFaceMidNodes(bool hexahedron, VyrQelStObject* element, const VyrQelStListOfObjects& edges,
                          const std::vector<VyrQelStNode*>& levels, std::vector<VyrQelStNode*>& midNodes, int layers);
  HRESULT CreateQuadraticLayers(bool hexahedron, const std::vector<VyrQelStNode*>& levels,
                                const std::vector<VyrQelStNode*>& midNodes, int layers);
  HRESULT CreateLayerElement(VyrIQelConnectivity* connectivity, std::vector<VyrQelStNode*>& nodes);

  VyrQelStudioOfMesh* _studio = nullptr;  // borrowed
  VyrQelExtIStPartition* _volume = nullptr;
  VyrIQelMeshPart* _part = nullptr;
  std::uint8_t _quadraticAllowed = 0;
  std::unique_ptr<VyrQelPointOnSupport> _point;  // where new mid-side nodes are placed
  VyrQelStListOfObjects _created{10};
  NodeRuns _edgeNodes;     // n + 1 a through-thickness edge: its ends and the nodes between
  NodeRuns _edgeMidNodes;  // n a through-thickness edge: the mid-side nodes of its pieces
  NodeRuns _faceMidNodes;  // n - 1 a lateral face: the mid-side nodes of its inner edges
  VyrQelCensusEntry _census{this, "VyrQelCHMElemSplitter"};
};
