// A candidate element of the advancing front, scored by its quality criteria: the worst quality met
// (0 unacceptable to 1 perfect) and the sum of the squared shortfalls below 1.
#pragma once

#include <cstdint>

class VyrQelF2DFrontComp;
class VyrQelF2DFrontEdge;
class VyrQelF2DFrontNode;
class VyrQelF2DTriangle;

class VyrQelF2DCandidate
{
public:
  VyrQelF2DCandidate() = default;
  virtual ~VyrQelF2DCandidate();
  // The quality of a corner angle in degrees.
  virtual double AngleQuality(double angle) = 0;

  // Each check lowers the worst quality and adds to the penalty; `factor` scales the distances.
  void CheckSideToEdge(VyrQelF2DFrontEdge* side, int count, VyrQelF2DFrontEdge** edges, double factor);
  void CheckSideLength(VyrQelF2DFrontEdge* side, int mode);
  void CheckSideToNode(VyrQelF2DFrontEdge* side, int count, VyrQelF2DFrontNode** nodes, double factor);
  void CheckNodeToEdge(VyrQelF2DFrontNode* node, int count, VyrQelF2DFrontEdge** edges, double factor);
  void CheckNodeToNode(VyrQelF2DFrontNode* node, int count, VyrQelF2DFrontNode** nodes, double factor);
  void CheckNodeToElement(VyrQelF2DFrontNode* node, int count, VyrQelF2DTriangle** elements, double factor);
  void CheckElementToNode(VyrQelF2DTriangle* triangle, int count, VyrQelF2DFrontNode** nodes, double factor,
                          VyrQelF2DFrontNode* excluded);
  // -1 for missing data, else 0.
  std::int32_t CheckFolding(VyrQelF2DFrontNode* a, VyrQelF2DFrontNode* b, VyrQelF2DFrontNode* node);
  std::int32_t CheckComponent(VyrQelF2DFrontComp* component, VyrQelF2DFrontNode* node);
  void CheckAngle(VyrQelF2DFrontNode* o, VyrQelF2DFrontNode* p, VyrQelF2DFrontNode* q, std::int16_t isSigned,
                  std::int32_t mode);
  // Keeps `quality` as the worst and adds its shortfall; below 0.00001 counts as 0.
  void AddQuality(double quality);
  // The node's front angle, computed when not stored or when the node is met more than once.
  static double RefreshFrontAngle(VyrQelF2DFrontNode* node, VyrQelF2DFrontNode* next,
                                  VyrQelF2DFrontNode* previous);

  double WorstQuality = -1.0;
  double Penalty = 0.0;
  VyrQelF2DCandidate* Next = nullptr;
  std::int32_t NodeIsNew[4] = {2, 2, 2, 2};  // A, B, C, D: 1 new, 0 on the front, 2 not set
  std::int32_t SideIsNew[4] = {2, 2, 2, 2};  // A-B, B-C, C-D (or C-A), D-A
};
