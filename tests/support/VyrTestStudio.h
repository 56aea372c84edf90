// Small studios built in code for the studio tests, and the validator every studio test runs.
//
// A test studio has no geometric support: its nodes stand on free points. `MakeQuadGrid` builds
// an nx by ny grid of unit quadrangles in one face partition (nodes, edges, faces), so that
// counts, Euler's formula and the links can be checked against what a grid must be.
#pragma once

#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStudioBase.h"

#include <string>
#include <vector>

class VyrIQelStSpec;
class VyrQelStEdge;
class VyrQelStFace;
class VyrQelStNode;
class VyrQelStSpecsManager;

struct VyrTestStudio
{
  VyrTestStudio();
  // A studio of another kind, already made, on `base`: the test studio initialises it on `base`
  // and takes over both references.
  VyrTestStudio(VyrQelStudioBase* made, VyrBaseUnknown* on);
  ~VyrTestStudio();
  VyrTestStudio(const VyrTestStudio&) = delete;
  VyrTestStudio& operator=(const VyrTestStudio&) = delete;

  // A face partition connected to the studio, without fathers, with the given tag.
  VyrQelExtIStPartition2D* AddFacePartition(unsigned int tag);
  // A line partition connected to the studio, without fathers, with the given tag.
  VyrQelExtIStPartition1D* AddLinePartition(unsigned int tag);
  // A face partition with the given tag whose one father is `boundary`, taken in its own direction.
  VyrQelExtIStPartition2D* AddFacePartition(unsigned int tag, VyrIQelStPartition* boundary);
  // A specification manager initialised on the studio, which keeps it; null where the
  // initialisation fails.
  VyrQelStSpecsManager* AddSpecsManager();
  VyrQelStNode* AddNode(VyrQelExtIStPartition* partition, double x, double y, double z = 0.0);
  VyrQelStEdge* EdgeBetween(VyrQelExtIStPartition* partition, VyrQelStNode* a, VyrQelStNode* b);
  // Nodes in order around the face; the edges are found or made.
  VyrQelStFace* AddFace(VyrQelExtIStPartition* partition, const std::vector<VyrQelStNode*>& nodes);
  // The grid's nodes, row by row from (0, 0).
  std::vector<VyrQelStNode*> MakeQuadGrid(VyrQelExtIStPartition* partition, int nx, int ny);

  VyrQelStudioBase* studio = nullptr;
  // The host object the studio stands for; undo steps are recorded on it.
  VyrBaseUnknown* base = nullptr;
};

// A spec of the late type, made through the object factory, bound to the studio and laid on the
// partition as its active spec: one reference for the caller, null when any step fails.
VyrIQelStSpec* VyrTestActiveSpecOn(VyrQelStudioBase* studio, VyrQelExtIStPartition* partition, const char* lateType);

// Every fault of a studio: objects whose fathers and sons disagree, faces that do not close,
// neighbouring faces of a partition that disagree on orientation, partition and studio counts
// that differ from the chains, mesh states that deny what a partition holds. Empty when the studio
// is sound.
std::vector<std::string> VyrValidateStudio(VyrQelStudioBase& studio);
