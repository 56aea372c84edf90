// The pairs of mesh parts that share nodes (one node object used by both), with the shared nodes as
// positions in each part's node order, and per part the polyhedral bodies made of it, so that the
// penetration checker can tell its interference operators which vertices of two bodies are one node.
//
// Calling order: `ComputeSharedNodes` with every part, `AddPolyData` for each body of each part, then
// `GetPolyData` for each group. A new `ComputeSharedNodes` forgets everything registered before. The
// manager holds a reference to every body and surface registered until then.
#pragma once

#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <memory>
#include <set>
#include <vector>

class VyrIPolySurface;
class VyrIQelMeshPart;
class VyrMapOfIntToInt;
class VyrPolyBody;
class VyrQelHashBPTab;
class VyrQelListOfMeshPart;
class VyrQelMapPtrToPtr;
class VyrQelNode;

// One pair of parts and the nodes they share: position i of both lists is the same node, -1 where a
// part's own node order does not meet it.
struct VyrQelSharedNodesGroup
{
  // Node tags, so that the order of the shared nodes is the same from run to run.
  struct ByTag
  {
    bool operator()(const VyrQelNode* a, const VyrQelNode* b) const;
  };

  VyrIQelMeshPart* part1 = nullptr;
  VyrIQelMeshPart* part2 = nullptr;
  VyrRawCollint nodes1;
  VyrRawCollint nodes2;
  std::set<VyrQelNode*, ByTag> shared;
};

// What was registered for one part: per body, the caller's index, the body and its surface, and the
// map from node position to polyhedral vertex (the first one given).
struct VyrQelSharedPolyData
{
  std::vector<int> indices;
  std::vector<VyrPolyBody*> bodies;       // referenced
  std::vector<VyrIPolySurface*> surfaces;  // referenced
  std::unique_ptr<VyrMapOfIntToInt> nodeMap;
};

class VyrQelSharedNodesManager
{
public:
  VyrQelSharedNodesManager();
  virtual ~VyrQelSharedNodesManager();
  VyrQelSharedNodesManager(const VyrQelSharedNodesManager&) = delete;
  VyrQelSharedNodesManager& operator=(const VyrQelSharedNodesManager&) = delete;

  // The groups of the parts of the list. E_INVALIDARG for a null or empty list.
  HRESULT ComputeSharedNodes(const VyrQelListOfMeshPart* parts);
  // Registers one body of a part (with its index, its surface and the node-to-vertex map, or null).
  // S_OK and nothing kept for a part that no group walk has seen. E_INVALIDARG for a null part, body
  // or surface or a negative index; E_FAIL before `ComputeSharedNodes`.
  HRESULT AddPolyData(VyrIQelMeshPart* part, int bodyIndex, VyrPolyBody* body, VyrIPolySurface* surface,
                      const VyrMapOfIntToInt* nodeMap);

  int GetNumberOfGroups() const { return _nbGroups; }
  // Appends, for each part of group `group`, its body indices, bodies and surfaces (no reference
  // added) and its shared nodes as vertex indices (positions when the part has no node map; shared
  // nodes the map lacks are left out). E_INVALIDARG for a group out of range; E_FAIL when a part of
  // the group has no registered body.
  HRESULT GetPolyData(int group, std::vector<int>& indices1, std::vector<VyrPolyBody*>& bodies1,
                      std::vector<VyrIPolySurface*>& surfaces1, VyrRawCollint& vertices1,
                      std::vector<int>& indices2, std::vector<VyrPolyBody*>& bodies2,
                      std::vector<VyrIPolySurface*>& surfaces2, VyrRawCollint& vertices2) const;

private:
  HRESULT ComputeGroups(VyrIQelMeshPart* part);
  void UpdateGroups();
  void Reset();

  std::unique_ptr<VyrQelMapPtrToPtr> _polyData;  // part to its VyrQelSharedPolyData (owned) or null
  std::unique_ptr<VyrQelHashBPTab> _pairs;       // unordered pairs of parts to their group index
  std::vector<VyrQelSharedNodesGroup> _groups;
  int _nbGroups = 0;
};
