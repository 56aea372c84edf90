// The common base of the coatings: a coating mesh part puts new elements (bars along element edges,
// skins on free element faces) on the meshes of its support mesh parts without changing them.
//
// Which entities are coated is chosen by a global specification type given at construction and by the
// local specifications of late type "VyrQelCoatingLocalSpecification" of the coating part's "Mesh"
// component: "LocalExtractionType" 1 includes, 2 excludes the entities that lie on the geometries or
// belong to the groups of its "ConnectorList". The created elements lie in a mesh domain of the coating
// part and take over the associations of the support entities they were built on.
//
// Use: construct a derived coating with (coating part, support parts, global type), call its
// `RunMeshMethod` once, destroy it. Errors are reported on the coating part (catalog
// "VyrQelCoatingError", error type 2); any of them makes the run fail.
#pragma once

#include "VyrIQelAssociativityPrivate_var.h"
#include "VyrIQelAssociativity_var.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrListPtrVyrCell.h"
#include "VyrResult.h"

#include <memory>
#include <vector>

class VyrIQelGroup;
class VyrIQelLocalSpecification;
class VyrIQelMesh;
class VyrIQelMeshPart;
class VyrQelElement;
class VyrQelHashPTab;
class VyrQelListOfMeshPart;
class VyrQelListOfPath;
class VyrQelMeshDomain;

class VyrQelCoatingMeshMethods
{
public:
  virtual ~VyrQelCoatingMeshMethods();
  VyrQelCoatingMeshMethods(const VyrQelCoatingMeshMethods&) = delete;
  VyrQelCoatingMeshMethods& operator=(const VyrQelCoatingMeshMethods&) = delete;

  // The element created for entity index i (null where none was), and the number of slots.
  VyrQelElement* GetCreatedElement(int index) const;
  int GetCreatedCapacity() const { return _createdCapacity; }
  int GetNumberOfErrors() const { return _errors; }

protected:
  // Stores the part, the list and the type; with both part and list, takes the part's mesh and a new
  // mesh domain of the part in it, in which the coating's elements are created.
  VyrQelCoatingMeshMethods(VyrIQelMeshPart* coatingPart, VyrQelListOfMeshPart* supportParts, int globalType);

  // n null slots in place of the created-element array (nothing for n = 0).
  void CreateElementsTab(int count);
  // A new geometry set in place of the old one.
  void CreateHashTab(int size, int step);
  // Slot `index` receives the element; the array grows by half its capacity past the end. Nothing
  // without array or element.
  void SetCreatedElement(VyrQelElement* element, int index);

  // The coating part's local specifications of type "VyrQelCoatingLocalSpecification", in their
  // order; the count, negative (E_FAIL) when the part's "Mesh" component gives no access to them.
  int GetAllLocalSpecs(VyrListValVyrBaseUnknown_var& specifications);
  // 1 include, 2 exclude, -1 for a null specification or any other "LocalExtractionType".
  static int GetLocalSpecMode(VyrIQelLocalSpecification* specification);
  // The cells of a dimension of the geometries of "ConnectorList" (borrowed from their bodies), each
  // with its support path (held by the list), in the same order; the count.
  static int GetGeometryFromSpec(VyrIQelLocalSpecification* specification, VyrListPtrVyrCell& cells,
                                 VyrQelListOfPath& paths, int dimension);
  // The groups of "ConnectorList" (with a reference each for the caller).
  static void GetGroupsFromSpec(VyrIQelLocalSpecification* specification, int& count,
                                std::vector<VyrIQelGroup*>& groups);

  // The associativity that the coating part provides, as the walk over its geometries and as the
  // links it makes; E_FAIL when the part gives no such associativity.
  HRESULT GetAssociativity(VyrIQelAssociativityPrivate_var& walker, VyrIQelAssociativity_var& links) const;

  // Reports a user error of the coating catalog on the coating part and counts it.
  void ReportError(const char* key);

  std::vector<VyrQelElement*> _createdElements;  // slot i: the element made for entity i, or null
  std::vector<VyrQelElement*> _supportElements;  // every element of the support parts, part after part
  VyrQelMeshDomain* _meshDomain = nullptr;       // referenced
  VyrIQelMeshPart* _coatingPart = nullptr;
  VyrQelListOfMeshPart* _supportParts = nullptr;
  VyrIQelMesh* _mesh = nullptr;  // referenced
  std::unique_ptr<VyrQelHashPTab> _geometrySet;  // cells and groups already taken by a specification
  int _globalType = 0;
  int _createdCapacity = 0;
  int _supportCount = 0;
  int _errors = 0;
};
