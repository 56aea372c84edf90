// The tessellation spec: meshes its face partitions from the triangles of their tessellation. Its
// update meshes the vertices and edges around a face first (by their own specs, or at the specification's
// size), then computes the face's boundary mesh and hands the face to the tessellation mesher.
//
// It refuses a face next to a hole, curve-weld or boundary-layer spec and says so with a user error
// on that spec (not for a spec made for one request, whose late type holds "SpecObj").
#pragma once

#include "VyrQelExtIStSpec.h"
#include "VyrQelSpecSizes.h"

class VyrIQelStPartition;

class VyrEQelStTessSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrEQelStTessSpec)

public:
  // The sag mode of the specification's sizes: 3 gives edges a proportional sag of 0.22.
  static constexpr int kSagMode = 3;

  VyrEQelStTessSpec();
  ~VyrEQelStTessSpec() override;

  // Faces are meshed exclusively; any other dimension fails.
  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  // A null partition meshes every partition on which this spec is the active one.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  HRESULT ResetComputation() override;

  // Meshes one vertex, edge or face partition; S_FALSE for one already meshed and valid.
  HRESULT MeshPartition(VyrQelSpecSizes sizes, VyrIQelStPartition* partition);
  int GetSagMode() const { return _sagMode; }

private:
  HRESULT MeshEdge(const VyrQelSpecSizes& sizes, VyrIQelStPartition* edge);
  HRESULT MeshFace(const VyrQelSpecSizes& sizes, VyrIQelStPartition* face, VyrQelStMeshState entry);
  // A spec made for one request: its late type holds "SpecObj".
  bool IsTransient() const;

  int _sagMode = kSagMode;
};
