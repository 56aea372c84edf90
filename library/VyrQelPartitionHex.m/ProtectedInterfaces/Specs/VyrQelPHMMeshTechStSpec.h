// The base of the user technique specifications of the partition hex mesher: a specification that
// imposes a meshing technique (free, structured or sweep) on the bodies that the user picked, through
// the meshability analysis, rather than meshing anything itself (`IsMeshingSpec` answers false).
//
// The picked bodies are the path list "ConnectorList" of the host local specification; they resolve
// to topological regions through their geometry links. The meshability manager is always that of the
// first region's topology manager. Errors are reported against the studio's base object, in catalog
// "VyrQelPartitionHexMesherError".
#pragma once

#include "VyrQelExtIStSpec.h"

class VyrIQelLocalSpecification;
class VyrQelListOfTopologicalObject;
class VyrQelMsbMeshabilityMgr;
class VyrQelTopologicalObject;
class VyrUnicodeString;

class VyrQelPHMMeshTechStSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrQelPHMMeshTechStSpec)

public:
  VyrQelPHMMeshTechStSpec();
  ~VyrQelPHMMeshTechStSpec() override;

  // Empties the condition and sets it to 1; E_INVALIDARG for a null partition.
  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  HRESULT Remove() override;
  HRESULT UpdateTopoVisualization() override;
  HRESULT PostRedo(VyrIQelStudio* studio) override;

  // Asked by the specs manager for each partition of compatibility 2 when it registers the spec: true
  // empties that partition's mesh. The base answers false.
  virtual bool MustEmptyPartition(VyrIQelStPartition* partition);
  // Imposes the technique on the regions; the base answers E_NOTIMPL.
  virtual HRESULT ApplyTechnique();

  // The regions of "ConnectorList", appended.
  HRESULT GetRegions(VyrQelListOfTopologicalObject& regions);
  // The objects of dimension code `dimension` of a path-list attribute, appended.
  HRESULT GetObjectsOfAttribute(VyrIQelLocalSpecification* localSpecification, const VyrUnicodeString& name,
                                VyrQelListOfTopologicalObject& objects, int dimension);
  // Rebuilds "ConnectorList" without these regions.
  HRESULT RemoveRegions(VyrQelListOfTopologicalObject& regions);
  // Marks modified every edge bounding an interface between incompatible techniques.
  HRESULT InvalidateIncompatibleEdges(VyrQelMsbMeshabilityMgr* manager);

protected:
  // The meshability manager of the object's topology manager, or null.
  static VyrQelMsbMeshabilityMgr* ManagerOf(VyrQelTopologicalObject* region);
  // Has the display of the object's topology take the new techniques; E_FAIL without display.
  static HRESULT RefreshTopology(VyrQelTopologicalObject* region);
  // Reports an error of the partition hex catalog against the studio's base object.
  void Report(const char* key, int severity);
};
