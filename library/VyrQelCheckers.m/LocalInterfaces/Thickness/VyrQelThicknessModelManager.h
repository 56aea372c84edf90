// Solid thickness models of shell meshes: per registered shell mesh, a transient model of its own
// whose mesh manager holds one inflation part per shell part added, one layer of linear solids of
// the given thickness; and which solid element came from which shell elements.
//
// Calling order: `Initialize` once with the meshes; `AddMeshPart` for each shell part (the first part
// of a mesh makes its model, the next ones share it); then the queries. The models, with every solid
// mesh in them, are deleted with the manager.
#pragma once

#include "VyrResult.h"

#include <memory>
#include <unordered_map>
#include <vector>

class VyrIQelMesh;
class VyrIQelMeshPart;
class VyrMathTransformation;
class VyrQelElement;
class VyrQelListOfFEEntities;
class VyrQelMapPtrToPtr;
class VyrQelServantModelBase;

// Per solid mesh: the inflation part of each shell part, and the shells of each solid element.
struct VyrQelThicknessMeshRecord
{
  std::unique_ptr<VyrQelMapPtrToPtr> parts;
  std::unordered_map<const VyrQelElement*, std::vector<VyrQelElement*>> shells;
};

class VyrQelThicknessModelManager
{
public:
  VyrQelThicknessModelManager();
  virtual ~VyrQelThicknessModelManager();
  VyrQelThicknessModelManager(const VyrQelThicknessModelManager&) = delete;
  VyrQelThicknessModelManager& operator=(const VyrQelThicknessModelManager&) = delete;

  // The meshes to model, placement i (borrowed, may be null) placing mesh i. E_INVALIDARG for no mesh.
  HRESULT Initialize(int nbMeshes, VyrIQelMesh* const* meshes, VyrMathTransformation* const* placements);

  // Inflates a shell part ("2D", or a "Connection" part with shell elements) of a registered mesh.
  // With `buildMapping` the part is meshed and its solids are mapped to their shell elements (those of
  // `reference` translated to the part's own when a reference part is given). S_FALSE for a part
  // without element or of another type; S_OK and nothing made for a connection part without shells;
  // E_FAIL for a mesh that was not registered.
  HRESULT AddMeshPart(VyrIQelMeshPart* part, double thickness, double thicknessRatio, VyrIQelMeshPart* reference,
                      int buildMapping);

  // The solid mesh made from a shell mesh, or the inflation part made from a shell part, with a
  // reference for the caller; null when there is none.
  VyrIQelMesh* Get3DMesh(VyrIQelMesh* mesh) const;
  VyrIQelMeshPart* Get3DMeshPart(VyrIQelMeshPart* part) const;

  // Every solid mesh (referenced for the caller) with a copy of its shell mesh's placement (or null),
  // in new arrays of room for every registered mesh (delete[]; the caller releases and deletes what
  // they hold). E_FAIL when not initialised or without mesh.
  HRESULT GetMeshes(int& count, VyrIQelMesh**& meshes, VyrMathTransformation**& placements) const;

  // The shell elements behind a solid element: 0 for a null element or array, or an element of a
  // mesh without mapping; -1 when the element is not mapped; 1 with the shell written in shells[0];
  // c >= 2 with `shells` pointed at the manager's own array of the c shells (not to be freed).
  int GetShellElements(VyrQelElement* element, VyrQelElement**& shells) const;

private:
  friend struct VyrTestThicknessAccess;  // the tests of solids standing on several shells

  class ThicknessModel;
  HRESULT ModifyShellElements(VyrQelListOfFEEntities& sets, VyrIQelMeshPart* part, VyrIQelMeshPart* reference);
  HRESULT RecordPairs(VyrIQelMesh* solidMesh, int elementCount, VyrIQelMeshPart* part, VyrIQelMeshPart* solid,
                      const VyrQelListOfFEEntities& sets);
  ThicknessModel* ModelOf(VyrIQelMesh* mesh) const;
  const VyrQelThicknessMeshRecord* RecordOf(VyrIQelMesh* solidMesh) const;
  void Remove();

  std::unique_ptr<VyrQelMapPtrToPtr> _placements;  // shell mesh to its placement (borrowed) or null
  std::unique_ptr<VyrQelMapPtrToPtr> _models;      // shell mesh to its model (owned) or null
  std::unique_ptr<VyrQelMapPtrToPtr> _records;     // solid mesh to its record (owned)
};
