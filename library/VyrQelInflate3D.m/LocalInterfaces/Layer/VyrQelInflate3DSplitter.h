// Divides the one-layer solids of an inflation into n conforming layers: every hexahedron into n
// hexahedra, every wedge into n wedges, sharing the nodes made on the edges and faces they share.
#pragma once

#include "VyrQelMapPtrToInt.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class VyrIQelMeshPart;
class VyrQelExtIStPartition;
class VyrQelInflate3DFiller;
class VyrQelPointOnSupport;
class VyrQelStEdge;
class VyrQelStNode;
class VyrQelStObject;
class VyrQelStudioOfMesh;

class VyrQelInflate3DSplitter
{
public:
  VyrQelInflate3DSplitter(VyrQelStudioOfMesh* studio, VyrIQelMeshPart* part, std::uint8_t quadratic);
  ~VyrQelInflate3DSplitter();
  VyrQelInflate3DSplitter(const VyrQelInflate3DSplitter&) = delete;
  VyrQelInflate3DSplitter& operator=(const VyrQelInflate3DSplitter&) = delete;

  // Divides the filler's elements into `layers` layers.
  HRESULT Split(VyrQelInflate3DFiller* filler, int layers);

  const VyrQelStListOfObjects& GetDomainElements() const { return _domain; }
  const VyrQelStListOfObjects& GetFirstJunctionElements() const { return _firstJunction; }
  const VyrQelStListOfObjects& GetSecondJunctionElements() const { return _secondJunction; }

private:
  // A store of nodes per divided studio object: the map gives the index of the object's first node.
  // Appends past the room that `Initialize` gave fail.
  struct NodeStore
  {
    VyrQelMapPtrToInt index;
    std::vector<VyrQelStNode*> nodes;
    int count = 0;

    HRESULT Reserve(int entries, int room);
    // Appends the nodes and maps `object` to the first of them.
    HRESULT Append(void* object, const std::vector<VyrQelStNode*>& added);
    // The `size` nodes stored for `object`, empty when it has none.
    std::vector<VyrQelStNode*> Read(void* object, int size) const;
    bool Holds(void* object) const { return index.IsIn(object); }
  };
  // The nodes of one element being divided and its counts (see the source).
  struct Grid;

  HRESULT Initialize(int layers);
  HRESULT ComputeDivisions(VyrQelStObject* element, int layers, int counts[3]) const;
  HRESULT SplitElements(const VyrQelStListOfObjects& elements, int layers, VyrQelStListOfObjects& output);
  HRESULT SplitCornerElements(const VyrQelStListOfObjects& elements, int layers);
  HRESULT SplitCornerElement(VyrQelStObject* element, int layers);
  HRESULT SplitHexahedron(VyrQelStObject* element, bool quadratic, int nU, int nV, int nW,
                          VyrQelStListOfObjects& output);
  HRESULT SplitWedge(VyrQelStObject* element, bool quadratic, int nT, int nW, VyrQelStListOfObjects& output);
  HRESULT SplitCornerWedge(VyrQelStObject* element, int layers);
  // The quadratic column of a hexahedron or wedge split along its height only.
  HRESULT SplitQuadraticColumn(Grid& grid, int sides, int levelAxis, const char* connectivity,
                               VyrQelStListOfObjects& output);
  // Edges and faces of an element's grid, divided once and shared.
  HRESULT FillEdge(Grid& grid, int from, int to, int count);
  HRESULT FillQuadFace(Grid& grid, int a, int b, int c, int d, int countAB, int countAD);
  HRESULT FillTriangleFace(Grid& grid, int a, int b, int c, int count);
  HRESULT SplitEdge(VyrQelStEdge* edge, int layers);
  HRESULT SplitEdgeMidNodes(VyrQelStEdge* edge, int layers);
  HRESULT CreateFaceMidNodes(VyrQelStObject* face, VyrQelStNode* bottom, VyrQelStNode* top,
                             const std::vector<VyrQelStNode*>& lower, const std::vector<VyrQelStNode*>& upper,
                             int layers);
  HRESULT CreateElement(const char* connectivity, std::vector<VyrQelStNode*> nodes, VyrQelStListOfObjects& output);
  VyrQelStNode* CreateNodeAtLinesCenter(const std::array<VyrQelStNode*, 6>& ends);
  VyrQelStNode* CreateNodeAtLinesMidpoint(const std::array<VyrQelStNode*, 4>& ends);

  VyrQelStudioOfMesh* _studio = nullptr;
  VyrQelExtIStPartition* _volume = nullptr;  // every node and element is made in it
  VyrIQelMeshPart* _part = nullptr;
  std::uint8_t _quadratic = 0;
  std::unique_ptr<VyrQelPointOnSupport> _point;
  VyrQelStListOfObjects _domain;
  VyrQelStListOfObjects _firstJunction;
  VyrQelStListOfObjects _secondJunction;
  NodeStore _edgeNodes;     // n + 1 nodes an edge, from start to end
  NodeStore _faceNodes;     // the node grid of a face in its own frame
  NodeStore _edgeMidNodes;  // quadratic: the n mid nodes of an edge's pieces
  NodeStore _faceMidNodes;  // quadratic: the n - 1 mid nodes across a lateral face, bottom to top
  VyrQelCensusEntry _census{this, "VyrQelInflate3DSplitter"};
};
