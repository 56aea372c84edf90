// The subset manager of a studio (the main studio): it keeps a work studio of studios over the
// main studio, with a specs manager of its own, in which the faces that carry fillet features are
// cut into the domains that fillet meshing needs, meshed first, checked against the boundary meshes
// the main studio already holds and exported back into it. Made with the default constructor and
// attached to its studio by `Initialize`, after which the creator releases its own reference.
//
// Work partitions stand for the main partitions of their exported links, work objects for the main
// objects of theirs. A feature whose support cannot be loaded or partitioned is switched off (shape
// 0) and the rest go on; `Mesh` on a subset whose supports left the main studio resets it and fails.
// The environment variables "VyrQelStPartitionningVerbose" (a level), "VyrQelStHolePartitionning",
// "VyrQelStNoPointPartitionning", "VyrQelInvertedTessFix" and "VyrQelFreezeForPartitioning" tune it.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrQelList.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrRawCollint.h"

#include <memory>

class VyrIQelStPartition;
class VyrIQelStSpec;
class VyrIQelStudio;
class VyrQelGeometricFeature;
class VyrQelStHolePartitionning;
class VyrQelStListOfObjects;

class VyrQelStudioSubsetManager : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrQelStudioSubsetManager)

public:
  VyrQelStudioSubsetManager();
  ~VyrQelStudioSubsetManager() override;

  // Meshes the work faces (those standing for the given main partitions only, when given), makes
  // their boundaries match the main studio and exports them. E_FAIL for an invalid subset.
  virtual HRESULT Mesh(VyrQelStListOfPartitions* partitions);

  // Attaches the manager to the studio and creates its work studio. E_INVALIDARG for null.
  HRESULT Initialize(VyrIQelStudio* studio);
  // Adds a fillet feature to partition the work studio for (one reference kept). E_INVALIDARG for
  // null, S_FALSE when it is there already.
  HRESULT AddGeometricFeature(VyrQelGeometricFeature* feature);
  // Partitions the work studio for the features added: S_FALSE when some were switched off.
  HRESULT Update();
  // Empties the work studio and the subset, keeping both studios.
  HRESULT Reset();
  // The work partition that stands for a main partition at a point (the point may be null when
  // only one can). S_OK with null when there is none; E_FAIL when several could and no point says.
  HRESULT FindPartition(VyrIQelStPartition* main, VyrIQelStPartition*& work, const double* point);
  HRESULT FindPartition(VyrIQelStPartition* main, VyrIQelStPartition*& work, double x, double y, double z)
  {
    const double point[3] = {x, y, z};
    return FindPartition(main, work, point);
  }
  // The features of the given shape (0: every shape) whose first support tag is listed, appended
  // without repeats.
  HRESULT GetGeometricFeatures(const VyrRawCollint& supportTags, VyrQelList<VyrQelGeometricFeature>& features,
                               int shape);
  // The specs of the work specs manager, and the active specs of the incompatible work faces.
  HRESULT GetSpecs(VyrQelList<VyrIQelStSpec>& specs, VyrQelList<VyrIQelStSpec>& activeSpecs);
  // Whether every support tag still names a partition of the main studio.
  bool IsValidSupport();
  HRESULT Visualize();
  // The work studio, without a reference, or null before `Initialize`.
  VyrIQelStudio* GetWorkStudio() const { return _WorkStudio; }
  VyrIQelStudio* GetMainStudio() const { return _MainStudio; }
  unsigned int GetPartitionCounter() const { return _PartitionCounter; }
  // The counter itself, for the splits that number their new work partitions from it.
  unsigned int& GetPartitionCounterRef() { return _PartitionCounter; }
  const VyrQelStListOfPartitions& GetIncompatiblePartitions() const { return _Incompatibles; }

private:
  friend class VyrQelStudioBase;

  HRESULT Remove();
  HRESULT GetGeometricFeatures(VyrQelList<VyrQelGeometricFeature>& features);
  HRESULT AfterMesh();
  void ReleaseFeatures();

  // Partitioning of the work studio.
  HRESULT AddSupport(VyrQelGeometricFeature* feature);
  HRESULT CreatePointPartitioning();
  HRESULT CreateFilletPartitioning(VyrQelGeometricFeature* feature);
  HRESULT UpdateFilletTags(VyrQelGeometricFeature* feature);
  HRESULT SplitEdgeAt(VyrIQelStPartition* edge, double parameter);

  // Meshing and boundary compatibility.
  bool IsCompatible(VyrIQelStPartition* work, VyrIQelStPartition* main);
  HRESULT CheckBoundaryMesh(VyrQelStListOfPartitions& partitions);
  HRESULT ImportBoundaryMesh(VyrQelStListOfPartitions& partitions);
  HRESULT GetIncompatibleMesh(VyrIQelStPartition* edge, VyrQelStListOfObjects& edges, VyrQelStListOfObjects& nodes);

  unsigned int _PartitionCounter = 0;
  VyrIQelStudio* _MainStudio = nullptr;  // referenced
  VyrIQelStudio* _WorkStudio = nullptr;  // referenced
  std::unique_ptr<VyrQelList<VyrQelGeometricFeature>> _Features;  // one reference per feature
  VyrQelStListOfPartitions _Incompatibles{10};
  VyrRawCollint _SupportTags;
  double _Tolerance = 0.0;
  int _Verbosity = 0;
  std::unique_ptr<VyrQelStHolePartitionning> _HolePartitionning;
};
