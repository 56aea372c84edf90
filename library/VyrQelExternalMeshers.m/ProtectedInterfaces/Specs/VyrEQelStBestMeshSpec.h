// The specification that lets several surface generators mesh the same face partition in turn and installs
// the best result. Each candidate (front, instant mesh, surface-mesh kit, layered front; front and
// kit only in the triangle variant, "VyrQelStBestMeshSpecTriaObj") is kept in a work studio of its
// own and rated by its quality statistics, score = wS Sigma + wL Lambda; the lowest score below the
// variant's cap wins. Vertex and edge partitions, the mesh condition and the optimisation of holes
// go to a front spec.
//
// `UpdateMesh` answers S_OK, S_FALSE (a complete partition, or no partition), and E_FAIL when no
// candidate was good enough; a failing generator is not an error, the next one is tried.
#pragma once

#include "VyrQelExtIStSpec.h"

#include <array>

class VyrIQelStPartition;
class VyrIQelStudio;

class VyrEQelStBestMeshSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrEQelStBestMeshSpec)

public:
  static constexpr int kTableSize = 5;

  VyrEQelStBestMeshSpec();
  ~VyrEQelStBestMeshSpec() override;

  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT OptimizeHoles(VyrIQelStPartition* partition) override;

  // The variant, known from the host object's late type.
  bool IsQuadrangleVariant();
  int GetNumberOfGenerators();

private:
  friend struct VyrTestBestMeshSpecAccess;  // the tests of one generator's attempt

  struct Candidate
  {
    int valid = 0;
    double sigma = -1.0;
    double threshold = -1.0;
    int bads = -1;
    double lambda = 0.0;
    double delta = 0.0;
  };
  using Candidates = std::array<Candidate, kTableSize>;

  void ChooseVariant();
  // 0 meshed, 1 not meshed, E_FAIL for a studio without specs manager or default spec.
  int MeshFace(VyrIQelStPartition* partition);
  int Attempt(int index, VyrIQelStPartition* partition, Candidates& candidates);
  int CopyBack(int index, bool copyMarks);
  int Select(VyrIQelStPartition* partition, const Candidates& candidates);
  // A front spec of the variant, with this spec's "MeshSize", for what is not a face meshing.
  HRESULT MakeDelegate(VyrIQelStPartition* partition, VyrIQelStSpec*& delegate);
  void DropWorkStudio(int index);

  std::array<int, kTableSize> _kinds = {0, 1, 2, 3, 6};
  int _count = 4;
  std::array<VyrIQelStudio*, kTableSize> _work = {};  // referenced
  int _quadrangles = 1;
  bool _variantChosen = false;
};
