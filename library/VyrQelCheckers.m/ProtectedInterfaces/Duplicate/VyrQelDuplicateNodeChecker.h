// The duplicate node checker: distinct nodes of the examined mesh parts within a distance of each
// other, in the assembly (each mesh moved by its placement), that are not tied already.
//
// Nodes are clustered through a search grid: a chain of nodes, each within the tolerance of the next,
// is one cluster. Inside a cluster, nodes of one element, and a node of edges with its image node,
// count as one unit; a cluster of two units or more is a group, unless all its nodes are images of
// one node. Members get node flag `CheckerDuplicate`, and every element that uses one the
// interference mark 1. Every `Check` starts from an empty search state.
#pragma once

#include "VyrQelDuplicateChecker.h"
#include "VyrQelDuplicateNode.h"
#include "VyrQelLinkedElems.h"
#include "VyrQelList.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapPtrToPtr.h"

#include <memory>
#include <utility>

class VyrQelGrid;
class VyrQelHashPTab;
class VyrQelNode;

class VyrQelDuplicateNodeChecker : public VyrQelDuplicateChecker
{
public:
  VyrQelDuplicateNodeChecker(int nbManagers, VyrIQelMeshManager* const* managers,
                             const VyrQelListOfPath* paths);
  ~VyrQelDuplicateNodeChecker() override;

  // The distance below which nodes coincide; 0 after construction.
  void SetDistance(double distance) { _distance = distance; }
  double GetAvgSize() const { return _avgSize; }
  // The checker's coordinates of a node: moved by its mesh's placement when it has one; null for a
  // null node.
  const double* GetCoordinates(const VyrQelNode* node) const;

  // S_FALSE without manager, node or mesh part; E_FAIL when a work slot is taken or the element
  // sizes give no grid.
  HRESULT Init() override;
  // S_FALSE without node; E_UNEXPECTED without grid.
  HRESULT Check() override;
  HRESULT BuildZones(int& nbZones, VyrMathBox**& boxes) override;
  HRESULT BuildInfos(int& nbInfos, VyrListValVyrUnicodeString*& infos) override;
  // The first shown group that holds the node; the point is not used.
  void* GetDuplicate(const void* object, const double* point) override;
  // Rows (position in the group, node coordinates, part) for every examined part that uses the node.
  HRESULT GetSummary(void* group, VyrListValVyrUnicodeString& summary) override;
  HRESULT HilightZone(int zone, int& count, VyrBaseUnknown**& selections, VyrQelPath**& paths) override;
  // Without a group: the mean position of every shown group; with one: its members' positions,
  // coincident ones once. Three floats each, the caller's (delete[]).
  HRESULT GetPositions(int& count, float*& positions, void* group) override;

  // A copy of the group list (the records stay the checker's).
  void GetDuplicateNodes(VyrQelList<VyrQelDuplicateNode>& groups) const;
  // The elements of each duplicate node (entry i for node i of the table), borrowed.
  HRESULT GetLinkedElementsOfNode(VyrQelLinkedElems**& linked, VyrQelHashPTab*& nodes);
  // The display names of the mesh parts (name i for part i of the table), borrowed.
  HRESULT GetMeshPartsName(VyrUnicodeString*& names, VyrQelHashPTab*& parts);
  // The nodes of either array that lie within the tolerance of a node of the other, in a new array
  // (delete[]). E_INVALIDARG for an empty or null array; S_FALSE when none.
  HRESULT GetClosestNodes(int countA, VyrQelNode* const* nodesA, int countB, VyrQelNode* const* nodesB,
                          int& count, VyrQelNode**& nodes) const;

  // The disjoint-set record of a clustered node.
  struct NodesOfGroup
  {
    NodesOfGroup* parent = nullptr;
    int subset = 0;
  };

private:
  HRESULT InitGrid();
  HRESULT ComputeNodesOfEdges();
  HRESULT FilterMeshParts();
  HRESULT HashNodes();
  HRESULT ComputeSubsetsOfNodes(int& nbSubsets, std::vector<int>& offsets, std::vector<VyrQelNode*>& nodes);
  HRESULT FilterNodesOfEdges();
  HRESULT FilterNodesOfElements();
  HRESULT CreateDuplicates(int nbSubsets, const std::vector<int>& offsets,
                           const std::vector<VyrQelNode*>& nodes);
  HRESULT BuildLinkedElements();
  HRESULT BuildMeshPartsName();
  VyrUnicodeString CreateName(VyrIQelMeshPart* part) const;
  // The squared distance below which two nodes are one place.
  double Threshold() const;
  NodesOfGroup* GroupOf(const VyrQelNode* node) const;
  // The search state of one check: moved coordinates, grid contents, groups and what hangs on them.
  void ResetSearch();
  int Empty();
  void FreeNodes();
  void FreeLinkedElements();

  VyrQelMapPtrToPtr _groupOfNode;
  VyrQelMapPtrToInt _workOfNode;
  std::vector<VyrUnicodeString> _partNames;  // one per part of `_partTable`
  double _distance = 0.0;
  double _avgSize = 0.0;
  std::vector<double> _moved;
  std::vector<VyrQelLinkedElems*> _linked;  // owned, one per node of `_linkedNodes`
  std::vector<std::pair<VyrQelNode*, VyrQelNode*>> _nodesOfEdges;
  std::unique_ptr<VyrQelGrid> _grid;
  std::unique_ptr<VyrQelHashPTab> _linkedNodes;
  std::unique_ptr<VyrQelHashPTab> _partTable;
  std::vector<VyrQelDuplicateNode*> _zoneGroups;
  VyrQelList<VyrQelDuplicateNode> _groups;
  std::vector<NodesOfGroup> _records;  // one per clustered node, while a check runs
  int _nbMoved = 0;
  int _nbNodes = 0;
  int _nbNodesOfEdges = 0;
  int _nbParts = 0;
};
