// The associativity of one mesh manager's mesh: geometries (path, cell) by identifier, and for each the
// entities associated with it; the full associativity records beside.
#pragma once

#include "VyrIQelAssociativity.h"
#include "VyrIQelAssociativityPrivate.h"
#include "VyrIQelFullAssociativity.h"
#include "VyrIQelLinkedShapes.h"
#include "VyrIQelMesh.h"

#include <utility>
#include <vector>

class VyrQelAssociativityStore final : public VyrIQelAssociativity
{
  VYR_DECLARE_CLASS(VyrQelAssociativityStore)

public:
  VyrQelAssociativityStore();
  ~VyrQelAssociativityStore() override;

  void SetMesh(VyrIQelMesh* mesh) { _mesh = mesh; }

  HRESULT GetGeometryIdentifier(VyrQelPath* path, VyrCell* cell, int& identifier) override;
  HRESULT AssociateDomain(int identifier, VyrQelMeshDomain* domain) override;
  HRESULT AssociateNodes(int identifier, int count, VyrQelNode* const* nodes) override;
  HRESULT AssociateElements(int identifier, int count, VyrQelElement* const* elements) override;
  HRESULT AssociateFaces(int identifier, int count, const VyrQelFace* faces) override;
  HRESULT AssociateEdges(int identifier, int count, const VyrQelEdge* edges) override;
  HRESULT GetAssociatedEntities(VyrQelPath* path, VyrCell* cell, VyrQelListOfFEEntities& entities) override;
  HRESULT RemoveAssociations(VyrIQelMeshPart* part) override;

  // VyrIQelAssociativityPrivate, through its tie adapter.
  HRESULT Update(VyrIQelMeshPart* part);
  int GetNumberOfUpdates() const { return _updates; }
  int GetAssociation(int index, VyrQelListOfFEEntities& entities);
  int GetAssociation(int index, VyrQelListOfFEEntities& entities, int& identifier);

  // VyrIQelFullAssociativity, through its tie adapter.
  HRESULT Write(VyrQelFEEntities* entities, int count, VyrQelPath* const* paths, VyrCell* const* cells);
  int GetNumberOfRecords() const { return static_cast<int>(_records.size()); }
  HRESULT GetRecord(int index, VyrQelFEEntities*& entities, int& count, VyrQelPath* const*& paths,
                    VyrCell* const*& cells) const;
  HRESULT RemoveAll();

  // VyrIQelLinkedShapes, through its tie adapter.
  HRESULT GetShapeIdentifier(VyrQelPath* path, int& identifier) const;

private:
  // Entities are kept by their tags (an element edge or face by its element's tag and its local
  // number): tags are never reused, so a deleted entity is simply not found again.
  struct Geometry
  {
    VyrQelPath* path;  // referenced
    VyrCell* cell;
    std::vector<int> nodes;
    std::vector<int> domains;
    std::vector<int> elements;
    std::vector<std::pair<int, int>> edges;
    std::vector<std::pair<int, int>> faces;
  };
  struct Record
  {
    VyrQelFEEntities* entities;      // referenced
    std::vector<VyrQelPath*> paths;  // referenced
    std::vector<VyrCell*> cells;
  };
  Geometry* Find(int identifier);
  HRESULT AppendEntities(const Geometry& geometry, VyrQelListOfFEEntities& entities);

  VyrIQelMesh* _mesh = nullptr;
  std::vector<Geometry> _geometries;  // identifier i is entry i - 1
  std::vector<Record> _records;
  int _updates = 0;
};
