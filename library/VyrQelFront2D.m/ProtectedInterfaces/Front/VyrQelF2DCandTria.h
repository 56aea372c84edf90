// A candidate of the triangle mesher: a triangle A, B, C on the base edge A-B, or an existing mesh
// triangle taken back into the front.
#pragma once

#include "VyrQelF2DCandidate.h"

class VyrQelF2DGrid;

// How the third node is found.
enum VyrQelF2DCandTriaType : std::int32_t {
  VyrQelF2DTriaClosing = 0,    // the loop is exactly the three sides
  VyrQelF2DTriaPrevious = 1,   // C starts the edge before the base edge
  VyrQelF2DTriaNext = 2,       // C ends the edge after the base edge
  VyrQelF2DTriaNewPoint = 3,   // C is new
  VyrQelF2DTriaFrontNode = 4,  // C is another front node
};

class VyrQelF2DCandTria : public VyrQelF2DCandidate
{
public:
  VyrQelF2DCandTria(std::int32_t type, VyrQelF2DFrontNode* a, VyrQelF2DFrontNode* b, VyrQelF2DFrontNode* c,
                    VyrQelF2DFrontEdge* base, VyrQelF2DFrontEdge* sideBC, VyrQelF2DFrontEdge* sideCA);
  // An existing mesh triangle, with the front nodes and edges found at its corners.
  VyrQelF2DCandTria(VyrQelF2DTriangle* element, VyrQelF2DGrid* grid);
  ~VyrQelF2DCandTria() override;

  // 0 for a non-positive angle, angle / 60 up to 60 degrees, 1 above.
  double AngleQuality(double angle) override;
  double Evaluate(VyrQelF2DGrid* grid);
  void ComputeSearchSphere(double centre[3], double& radius) const;

  VyrQelF2DFrontNode* A = nullptr;
  VyrQelF2DFrontNode* B = nullptr;
  VyrQelF2DFrontNode* C = nullptr;
  VyrQelF2DFrontEdge* BaseEdge = nullptr;
  VyrQelF2DFrontEdge* SideBC = nullptr;
  VyrQelF2DFrontEdge* SideCA = nullptr;
  VyrQelF2DTriangle* SourceElement = nullptr;
  std::int32_t Type = 0;
};
