// Operator 050: removes a lens, a domain whose only contour is two edges joining the same two
// vertices. The mother and father edges are replaced by one merge edge in the neighbouring
// contours; the lens domain is set inactive and its faces, marked collapsed, go to the domain on
// one or both sides.
#pragma once

#include "VyrQelTopOperator.h"

#include <cstdint>

class VyrQelTopDomain;
class VyrQelTopEdge;

class VyrQelTopOperMergeEdge : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperMergeEdge)

public:
  // The merge modes; 0 lets the check choose.
  enum MergeMode : std::int16_t {
    Choose = 0,
    MotherDominates = 1,
    FatherDominates = 2,
    Equal = 4,
  };

  VyrQelTopOperMergeEdge();

  void SetOperands(VyrQelTopEdge* mother, VyrQelTopEdge* father, VyrQelTopDomain* domain, std::int16_t mode,
                   int undoFlag);
  VyrQelTopEdge* GetMergeEdge() const { return _MergeEdge; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

  // 1 when possible; mode and domain come back filled.
  static std::int16_t IsMergeEdgePossibleWith(VyrQelTopEdge* mother, VyrQelTopEdge* father,
                                              std::int16_t& mode, VyrQelTopDomain*& domain);
  HRESULT MergeEdgeWith();

private:
  VyrQelTopEdge* _Mother = nullptr;
  VyrQelTopEdge* _Father = nullptr;
  VyrQelTopEdge* _MergeEdge = nullptr;
  VyrQelTopDomain* _Domain = nullptr;
  int _UndoFlag = 0;
  std::uint32_t _DomainNumber = 0;
  std::int16_t _Mode = Choose;
};
