// The host mesh of one mesh manager: nodes, elements and domains in named pools, nodes and domains
// found by tag through tables, linked elements chained through the elements.
#pragma once

#include "VyrIQelMesh.h"
#include "VyrQelMeshEvent.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

class VyrIQelMeshManager;
class VyrMemoryPool;

class VyrQelMeshStore final : public VyrIQelMesh
{
  VYR_DECLARE_CLASS(VyrQelMeshStore)

public:
  VyrQelMeshStore();
  ~VyrQelMeshStore() override;

  void SetManager(VyrIQelMeshManager* manager) { _manager = manager; }
  VyrIQelMeshManager* GetManager() const { return _manager; }

  VyrQelMeshDomain* FindDomain(int tag) override;
  HRESULT CreateDomain(VyrIQelMeshPart* part, VyrQelMeshDomain*& domain) override;
  VyrQelMeshDomain* GetFirstDomain() const override { return _firstDomain; }

  VyrQelNode* FindNode(int tag) const override;
  bool Contains(const VyrQelNode* node) const override;
  HRESULT CreateNode(VyrIQelMeshPart* part, const double xyz[3], VyrQelNode*& node) override;
  HRESULT SetCoordinates(VyrQelNode* node, const double xyz[3]) override;
  HRESULT DeleteNode(VyrQelNode* node) override;

  HRESULT CreateElement(VyrQelMeshDomain* domain, VyrIQelConnectivity* connectivity, int count,
                        VyrQelNode* const* nodes, VyrQelElement*& element) override;
  HRESULT DeleteElement(VyrQelElement* element) override;

  HRESULT NodesMoved(VyrQelElement* element) override;
  HRESULT ElementChanged(VyrQelElement* element) override;
  HRESULT NotifyChanges() override;
  HRESULT EndBatch() override;
  std::uint64_t GetChangeStamp() const override { return _changeStamp; }
  std::uint64_t GetBatchStamp() const override { return _batchStamp; }

  int GetNumberOfNodes() const override { return _nodeCount; }
  int GetNumberOfElements() const override { return _elementCount; }
  int GetLastNodeTag() const override { return static_cast<int>(_nodesByTag.size()) - 1; }

  HRESULT ClearMeshPart(VyrIQelMeshPart* part) override;
  HRESULT AddListener(VyrIQelMeshListener* listener) override;
  HRESULT RemoveListener(VyrIQelMeshListener* listener) override;

  // Whether the part has any node or element in the mesh.
  bool HasMesh(const VyrIQelMeshPart* part) const;
  // Deletes the part's nodes that no element uses; the number deleted.
  int DeleteFreeNodes(VyrIQelMeshPart* part);
  // Deletes the part's empty domains (out of the chain; referenced ones live on).
  int DeleteEmptyDomains(VyrIQelMeshPart* part);

  // The work slots (`VyrQelWorkAccess`): reserved by one access at a time.
  bool IsWorkFree(int type) const { return type >= 0 && type < kWorkSlots && !_workTaken[type]; }
  bool ReserveWork(int type)
  {
    if (!IsWorkFree(type))
      return false;
    _workTaken[type] = true;
    return true;
  }
  void FreeWork(int type) { _workTaken[type] = false; }

  // The flag words of the nodes that have one, and the companions of the elements that have one.
  std::uint16_t GetNodeFlags(const VyrQelNode* node) const;
  void SetNodeFlags(const VyrQelNode* node, std::uint16_t flags);
  VyrQelElement* GetCompanion(const VyrQelElement* element) const;
  void SetCompanion(const VyrQelElement* element, VyrQelElement* companion);
  // The image nodes of the nodes of edges. A node of edges whose image is deleted, in this mesh or
  // another, becomes an ordinary node.
  VyrQelNode* GetImageNode(const VyrQelNode* node) const;
  void SetImageNode(const VyrQelNode* node, VyrQelNode* image);

private:
  void Tell(VyrQelElement* element, VyrQelMeshEvent event);
  // Has `hear` called with each listener registered when it starts that is still registered when
  // its turn comes: a listener may remove itself or another while it hears.
  template <class Hear>
  void TellListeners(Hear hear);
  void Unlink(VyrQelElement* element);
  void FreeElement(VyrQelElement* element);
  void FreeNode(VyrQelNode* node);
  // Unties a node of edges from its image, in both tables.
  void ForgetImage(const VyrQelNode* node);
  void RemoveDomain(VyrQelMeshDomain* domain);

  VyrIQelMeshManager* _manager = nullptr;
  std::vector<VyrQelNode*> _nodesByTag{nullptr};          // [tag]; null for deleted nodes
  std::vector<VyrQelMeshDomain*> _domainsByTag{nullptr};  // [tag]; null for deleted domains
  VyrQelMeshDomain* _firstDomain = nullptr;
  VyrQelMeshDomain* _lastDomain = nullptr;
  int _nodeCount = 0;
  int _elementCount = 0;
  int _lastElementTag = 0;
  std::uint64_t _changeStamp = 0;
  std::uint64_t _batchStamp = 0;
  VyrMemoryPool* _nodePool;
  VyrMemoryPool* _elementPool;
  std::array<VyrMemoryPool*, 28> _blockPools{};  // by node count: the node array and its links
  std::vector<VyrIQelMeshListener*> _listeners;  // borrowed
  static constexpr int kWorkSlots = 5;
  std::array<bool, kWorkSlots> _workTaken{};
  std::unordered_map<const VyrQelNode*, std::uint16_t> _nodeFlags;          // only non-zero words
  std::unordered_map<const VyrQelElement*, VyrQelElement*> _companions;  // only non-null ones
  std::unordered_map<const VyrQelNode*, VyrQelNode*> _imageNodes;        // only non-null ones
};
