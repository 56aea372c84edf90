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

  // Each check records its quality (the worst and the penalty) and returns it; `factor` scales the
  // distances. A null first argument gives 0 and nothing recorded; nothing near gives 1.
  double CheckSideToEdge(VyrQelF2DFrontEdge* side, int count, VyrQelF2DFrontEdge** edges, double factor);
  double CheckSideLength(VyrQelF2DFrontEdge* side, int mode);
  double CheckSideToNode(VyrQelF2DFrontEdge* side, int count, VyrQelF2DFrontNode** nodes, double factor);
  double CheckNodeToEdge(VyrQelF2DFrontNode* node, int count, VyrQelF2DFrontEdge** edges, double factor);
  double CheckNodeToNode(VyrQelF2DFrontNode* node, int count, VyrQelF2DFrontNode** nodes, double factor);
  double CheckNodeToElement(VyrQelF2DFrontNode* node, int count, VyrQelF2DTriangle** elements, double factor);
  double CheckElementToNode(VyrQelF2DTriangle* triangle, int count, VyrQelF2DFrontNode** nodes, double factor,
                            VyrQelF2DFrontNode* excluded);
  // -1 for missing data, else 0; a fold (both ends outside the front at the node) or a node of
  // another loop of the same identifier makes the candidate worthless.
  std::int32_t CheckFolding(VyrQelF2DFrontNode* a, VyrQelF2DFrontNode* b, VyrQelF2DFrontNode* node);
  std::int32_t CheckComponent(VyrQelF2DFrontComp* component, VyrQelF2DFrontNode* node);
  // The quality of the angle at `o` from `p` to `q`.
  double CheckAngle(VyrQelF2DFrontNode* o, VyrQelF2DFrontNode* p, VyrQelF2DFrontNode* q, std::int16_t isSigned,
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
