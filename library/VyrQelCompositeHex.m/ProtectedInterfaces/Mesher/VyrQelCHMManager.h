// One composite hex request: copies the shell mesh of the support parts into a studio, holds the
// thickness of every shell node and the laminate, and inflates the shell into solids, as one layer,
// as equal layers, or one layer per ply; then exports the solids into the mesh of the part.
//
// Lives on the caller's stack for one request and is not reused. Calling order: constructor,
// `Initialize`, optionally `Check`, `SetStackingMgr` and `SetThicknessFromElements` (the host's
// thickness step), `GenerateMesh`, then the ply and drop-off getters.
#pragma once

#include "VyrHandle.h"
#include "VyrQelHashPTab.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrString.h"

#include <cstdint>
#include <memory>

class VyrIQelMesh;
class VyrIQelMeshPart;
class VyrQelCHMStackingMgr;
class VyrQelElement;
class VyrQelHashITab;
class VyrQelInflate3DOffset;
class VyrQelInflate3DThicknessMap;
class VyrQelListOfFEEntities;
class VyrQelListOfMeshPart;
class VyrQelMapPtrToPtr;
class VyrQelStListOfObjects;
class VyrQelStudioOfMesh;
class VyrTrace;

class VyrQelCHMManager
{
public:
  // Neither is owned; both must outlive the manager.
  VyrQelCHMManager(VyrIQelMeshPart* part, VyrQelListOfMeshPart* supports);
  ~VyrQelCHMManager();
  VyrQelCHMManager(const VyrQelCHMManager&) = delete;
  VyrQelCHMManager& operator=(const VyrQelCHMManager&) = delete;

  // Reads the element order and imports the support parts' shell elements (only those at the
  // positions of `filter`, all when it is null) into a new studio.
  HRESULT Initialize(VyrQelHashITab* filter);
  // Refuses mixed orders ("CompositeHexMeshERR_0001"), solids ("_0002") and neighbours of opposite
  // normals ("_0003"), in that order; only the first failing check reports.
  HRESULT Check(VyrIQelMeshPart* part);
  // Takes the laminate over, deleting the one held before; a null one changes nothing.
  void SetStackingMgr(std::unique_ptr<VyrQelCHMStackingMgr> stacking);
  // A thickness and an offset ratio for each of `count` shell elements, `offset` a length shifting
  // every solid down along the normal: upper reach (0.5 - ratio) * thickness - offset, lower the rest,
  // averaged over the elements of a node. Elements thinner than 1e-16 are left without solid.
  HRESULT SetThicknessFromElements(int count, VyrQelElement* const* elements, const double* thicknesses,
                                   const double* ratios, double offset);
  // Generates the solids of the part's "LayerMode"; traces on `trace` when it is given.
  HRESULT GenerateMesh(VyrTrace* trace);

  // 0 without a laminate.
  int GetNumOfPlies() const;
  // The solids of ply `index` as one entity set appended to `list`, and its name.
  HRESULT GetPlyModelData(int index, VyrQelListOfFEEntities& list, VyrUnicodeString& name);
  // The drop-off solids as one entity set appended to `list`; nothing when there are none.
  HRESULT GetDropOffElemList(VyrQelListOfFEEntities& list);

  VyrQelStudioOfMesh* GetStudio() const;
  VyrQelCHMStackingMgr* GetStackingMgr() const { return _stacking.get(); }
  const VyrQelInflate3DThicknessMap* GetThicknessMap() const { return _thicknessMap.get(); }
  int GetLayerMode() const { return _layerMode; }
  int GetElementOrder() const { return _elementOrder; }
  bool HasQuadraticSupport() const { return _quadratic != 0; }

private:
  HRESULT CheckMeshOrder(VyrIQelMeshPart* part);
  HRESULT CheckElemShape(VyrIQelMeshPart* part);
  HRESULT CheckElemOrientation(VyrIQelMeshPart* part);
  void ClearAll();
  HRESULT AddMidSideNodes2D();
  HRESULT Create3DPartition();
  HRESULT Export();
  HRESULT SetExported2D(int kind, std::uint8_t exportable);
  HRESULT ResetExported();
  HRESULT GenerateMeshUniform(int layers);
  HRESULT GenerateMeshOneLayerPerPly();
  HRESULT GetParameters(std::uint8_t& keepDirections, double& ratio);
  void SetActiveStEntities(VyrQelInflate3DOffset* offset);
  HRESULT SetExteriorElemFromStack();
  HRESULT SplitSingleLayerEelements(int layers);
  HRESULT RemoveSingleLayerElements(const VyrQelStListOfObjects& removed, const VyrQelStListOfObjects& kept);
  HRESULT GetQelElemFromStElem(const VyrQelStListOfObjects& elements, VyrQelListOfFEEntities& list);
  HRESULT MapQelElemToStElem(VyrQelMapPtrToPtr& map);
  HRESULT RecordFacesEdges(const VyrQelStListOfObjects& elements, VyrQelHashPTab& faces,
                           VyrQelHashPTab& edges);
  HRESULT BuildUniqueFatherList(const VyrQelStListOfObjects& objects, VyrQelStListOfObjects& list,
                                VyrQelHashPTab& seen);
  HRESULT RemoveObjects(const VyrQelStListOfObjects& objects);

  VyrHandle<VyrIQelMesh> _mesh;
  VyrIQelMeshPart* _part = nullptr;           // borrowed
  VyrQelListOfMeshPart* _supports = nullptr;  // borrowed
  VyrHandle<VyrQelStudioOfMesh> _studio;
  std::unique_ptr<VyrQelInflate3DThicknessMap> _thicknessMap;
  VyrQelHashPTab _zeroThickness;  // host shell elements given no thickness
  VyrQelHashPTab _exteriorFaces;  // studio faces whose element carries no stack
  std::int32_t _elementOrder = 1;
  std::int32_t _initialised = 0;
  std::uint8_t _quadratic = 0;  // order 2 and the shell already carries mid-side nodes
  std::int32_t _layerMode = 0;
  std::unique_ptr<VyrQelCHMStackingMgr> _stacking;
  bool _solidsInSupport = false;  // solid elements among the support's, which the import leaves out
  VyrQelCensusEntry _census{this, "VyrQelCHMManager"};
};
