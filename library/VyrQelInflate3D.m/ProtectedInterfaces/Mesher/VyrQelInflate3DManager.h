// One inflation request: imports the shell support parts into a studio, finds the shell's junctions,
// folds and free edges, unzips and shrinks the shell along them, offsets every node both ways,
// condenses and fills the gaps at junctions and corners, optionally splits the layer, and exports
// the solids into the mesh of the inflated part.
//
// Lives on the caller's stack for one request. Calling order: constructor, `Initialize`, optionally
// `Check`, one thickness setter, optionally `SetNumberLayers`, `InflateMesh`, then the getters.
#pragma once

#include "VyrHandle.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStMesherType.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class VyrIQelMesh;
class VyrIQelMeshPart;
class VyrQelElement;
class VyrQelHashITab;
class VyrQelHashPTab;
class VyrQelInflate3DFiller;
class VyrQelInflate3DShrinker;
class VyrQelInflate3DSplitter;
class VyrQelInflate3DThicknessMap;
class VyrQelInflate3DTopology;
class VyrQelListOfMeshPart;
class VyrQelMapPtrToInt;
class VyrQelStListOfObjects;
class VyrQelStudioOfMesh;
class VyrQelTessMPSupportManager;
class VyrQelTessSupport;
struct VyrQelTessTriangle;
class VyrTrace;

class VyrQelInflate3DManager
{
public:
  VyrQelInflate3DManager(VyrIQelMeshPart* part, VyrQelListOfMeshPart* supports);
  ~VyrQelInflate3DManager();
  VyrQelInflate3DManager(const VyrQelInflate3DManager&) = delete;
  VyrQelInflate3DManager& operator=(const VyrQelInflate3DManager&) = delete;

  // Reads the element order, builds the tessellated support of the shells (only the elements at the
  // positions of `filter`, all when it is null) and imports them into a new studio.
  HRESULT Initialize(VyrQelHashITab* filter);
  // The shell must be of one order ("InflateERR_0001"), of shells only ("InflateERR_0002") and
  // consistently oriented ("InflateERR_0003"); the first failure is returned.
  HRESULT Check(VyrIQelMeshPart* part) const;
  // One thickness for the whole shell; the offset is a length here (d+ = t/2 - offset).
  HRESULT SetUniformThickness(double thickness, double offset);
  // A thickness and an offset (a fraction of the thickness) for each of `count` elements, `shift`
  // added to every offset.
  HRESULT SetThicknessFromElements(int count, VyrQelElement** elements, const double* thicknesses,
                                   const double* offsets, double shift);
  void SetNumberLayers(int layers);
  // The whole inflation; appends the element map to `mapping` when it is given.
  HRESULT InflateMesh(VyrQelListOfFEEntities* mapping, VyrTrace* trace);

  VyrQelStudioOfMesh* GetStudio() const;
  const VyrQelListOfFEEntities& GetDomainElems() const { return _domainElements; }
  const VyrQelListOfFEEntities& GetJunctionElems() const { return _junctionElements; }

private:
  void ClearAll();
  HRESULT BuildTesslationSupport();
  HRESULT CheckMeshOrder() const;
  HRESULT CheckElemShape() const;
  HRESULT CheckElemOrientation() const;
  VyrQelStMesherType GetElemShape() const;
  void FreezeBndrEntities();
  void FreezeFeatureEdges();
  HRESULT GetMeshSizeAlongJunctions(VyrQelInflate3DTopology* topology, double& size);
  HRESULT UnzipMeshAlongJunctions(VyrQelInflate3DTopology* topology, VyrQelMapPtrToPtr* faceMap);
  HRESULT MoveNodesFromJunctions(VyrQelInflate3DShrinker* shrinker);
  HRESULT Smooth(VyrQelInflate3DTopology* topology, double size);
  HRESULT AddMidSideNodes2D();
  HRESULT UpdateMidSideNodes();
  HRESULT Create3DPartition();
  HRESULT SetExported2D(int kind, std::uint8_t exported);
  HRESULT Export2D();
  HRESULT Export();
  HRESULT DeleteIntialLayerElements(VyrQelInflate3DFiller* filler, VyrQelInflate3DSplitter* splitter);
  HRESULT BuildUniqueFatherList(VyrQelStListOfObjects* list, VyrQelStListOfObjects* fathers,
                                VyrQelHashPTab* seen);
  HRESULT RecordFacesEdges(VyrQelStListOfObjects* list, VyrQelHashPTab* faces, VyrQelHashPTab* edges);
  HRESULT RemoveObjects(VyrQelStListOfObjects* list);
  HRESULT BuildElemList(VyrQelInflate3DFiller* filler);
  HRESULT BuildElemList(VyrQelInflate3DSplitter* splitter);
  HRESULT GetQelElemFromStElem(VyrQelStListOfObjects* elements, VyrQelListOfFEEntities& entities);
  HRESULT BuildElem3dToElem2dList(VyrIQelMeshPart* part, VyrQelListOfFEEntities* mapping,
                                  VyrQelMapPtrToPtr* faceMap, VyrQelStListOfObjects* pairs);
  HRESULT ResetThicknessNonManifold();
  // The support triangles by their three vertex numbers, in increasing order; read and filled by
  // SetCutElementThickness.
  using CutTriangles = std::map<std::array<int, 3>, std::vector<std::pair<VyrQelTessTriangle*, int>>>;
  HRESULT SetCutElementThickness(const VyrQelTessSupport& support, VyrQelElement* element, double along,
                                 double against, CutTriangles& triangles);

  VyrHandle<VyrIQelMesh> _mesh;
  VyrIQelMeshPart* _part = nullptr;
  VyrQelListOfMeshPart* _supports = nullptr;
  VyrHandle<VyrQelStudioOfMesh> _studio;
  std::unique_ptr<VyrQelTessMPSupportManager> _supportManager;
  std::unique_ptr<VyrQelInflate3DThicknessMap> _thicknessMap;
  std::uint8_t _uniform = 0;
  VyrQelMapPtrToPtr _nodeMap;  // host node of a support part to its support vertex
  std::int32_t _elementOrder = 1;
  std::int32_t _layers = 1;
  std::uint8_t _quadratic = 0;  // order 2 and the shell's edges carry mid-side nodes
  bool _solidsInSupport = false;  // solid elements among those selected, which the import leaves out
  VyrQelListOfFEEntities _domainElements;
  VyrQelListOfFEEntities _junctionElements;
  VyrQelCensusEntry _census{this, "VyrQelInflate3DManager"};
};
