// Operator 051: merges two vertices of one domain, the mother and the father, into one merge
// vertex. On the same contour the merge pinches it in two and the domain is replaced by two new
// domains that share out its other contours, faces and isolated vertices; on two contours they are
// joined into one. Optional edge uses fix where each vertex is taken in the contours.
#pragma once

#include "VyrQelTopOperator.h"

#include <cstdint>

class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopVertex;

class VyrQelTopOperMergeVertex : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperMergeVertex)

public:
  // The merge modes; 0 lets the check choose.
  enum MergeMode : std::int16_t {
    Choose = 0,
    MotherDominates = 1,
    FatherDominates = 2,
    Equal = 4,
  };
  // The priorities of GetMergePriority: the higher survives.
  enum Priority : int {
    FreePriority = 0,
    LowPriority = 5,
    MediumPriority = 10,
    ConstraintPriority = 100,
  };

  VyrQelTopOperMergeVertex();

  void SetOperands(VyrQelTopVertex* mother, VyrQelTopVertex* father, VyrQelTopDomain* domain,
                   VyrQelTopEdgeUse* motherUse, VyrQelTopEdgeUse* fatherUse, std::int16_t mode, int undoFlag);
  VyrQelTopVertex* GetMergeVertex() const { return _MergeVertex; }
  VyrQelTopDomain* GetFirstNewDomain() const { return _FirstNewDomain; }
  VyrQelTopDomain* GetSecondNewDomain() const { return _SecondNewDomain; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

  static int GetMergePriority(VyrQelTopVertex* vertex);
  static bool IsMergeVertexPossibleWith(VyrQelTopVertex* mother, VyrQelTopVertex* father,
                                        VyrQelTopDomain* domain, std::int16_t& mode,
                                        VyrQelTopEdgeUse* motherUse, VyrQelTopEdgeUse* fatherUse);
  HRESULT MergeVertexWith();
  HRESULT DistributeDomainContents();

private:
  VyrQelTopVertex* _Mother = nullptr;
  VyrQelTopVertex* _Father = nullptr;
  VyrQelTopVertex* _MergeVertex = nullptr;
  VyrQelTopDomain* _Domain = nullptr;
  VyrQelTopDomain* _FirstNewDomain = nullptr;
  VyrQelTopDomain* _SecondNewDomain = nullptr;
  VyrQelTopEdgeUse* _MotherUse = nullptr;
  VyrQelTopEdgeUse* _FatherUse = nullptr;
  VyrQelTopEdge* _MotherUseEdge = nullptr;  // recorded with the use's orientation
  VyrQelTopEdge* _FatherUseEdge = nullptr;
  std::int16_t _MotherOrientation = 0;
  std::int16_t _FatherOrientation = 0;
  int _UndoFlag = 0;
  std::uint32_t _DomainNumber = 0;
  std::int16_t _Mode = Choose;
};
