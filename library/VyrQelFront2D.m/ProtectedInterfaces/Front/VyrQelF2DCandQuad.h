// A candidate of the quadrilateral mesher: a quadrilateral A, B, C, D on the base edge A-B (types
// 0 to 12) or a triangle A, B, C (types 13 to 17). Candidates come from the pool "VyrQelF2DCandQuad".
#pragma once

#include "VyrMemoryPool.h"
#include "VyrQelF2DCandidate.h"

#include <cstddef>

class VyrQelF2DGrid;

class VyrQelF2DCandQuad : public VyrQelF2DCandidate
{
public:
  VyrQelF2DCandQuad(std::int32_t type, VyrQelF2DFrontNode* a, VyrQelF2DFrontNode* b, VyrQelF2DFrontNode* c,
                    VyrQelF2DFrontNode* d, VyrQelF2DFrontEdge* base, VyrQelF2DFrontEdge* edgeBC,
                    VyrQelF2DFrontEdge* edgeCD, VyrQelF2DFrontEdge* edgeDA);
  ~VyrQelF2DCandQuad() override;

  VYR_DECLARE_POOL(VyrQelF2DCandQuad)

public:
  double AngleQuality(double angle) override;
  // Scores the candidate in mesher mode 0 to 4; the worst quality.
  double Evaluate(VyrQelF2DGrid* grid, std::int32_t mode);
  void ComputeSearchSphere(double centre[3], double& radius) const;
  void CheckClosingTriangle(VyrQelF2DFrontNode* a, VyrQelF2DFrontNode* b, VyrQelF2DFrontNode* p,
                            VyrQelF2DFrontNode* q, double angleA, double angleB, double angleP, double angleQ,
                            int& closing);
  // The largest corner angle in degrees; 0 when a node is missing.
  double GetMaxAngle() const;
  bool IsTriangle() const { return Type >= 13; }

  VyrQelF2DFrontNode* A = nullptr;
  VyrQelF2DFrontNode* B = nullptr;
  VyrQelF2DFrontNode* C = nullptr;
  VyrQelF2DFrontNode* D = nullptr;
  VyrQelF2DFrontEdge* BaseEdge = nullptr;
  VyrQelF2DFrontEdge* EdgeBC = nullptr;
  VyrQelF2DFrontEdge* EdgeCD = nullptr;
  VyrQelF2DFrontEdge* EdgeDA = nullptr;
  std::int32_t Type = 0;
  std::int32_t Diagonal = 1;  // 1: split along A-C; 2: along B-D
  std::int32_t CReplaced = 0;
  std::int32_t DReplaced = 0;
};
