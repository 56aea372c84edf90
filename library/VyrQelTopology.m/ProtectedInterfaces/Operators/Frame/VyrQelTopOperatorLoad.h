// Operator 001: builds the first state of a topology from the CAD body of its mesh part (one vertex
// per CAD vertex, one edge per CAD edge, one face with its contours per CAD face, one volume per CAD
// volume). It is the first record of every topology stream; a replay refuses a body other than the
// one recorded. It runs only at step 0 and sets step 10.
#pragma once

#include "VyrQelTopOperator.h"

class VyrQelTopOperatorLoad : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperatorLoad)

public:
  VyrQelTopOperatorLoad();

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

  // Counted once from the manager's vertex chain; 0 without manager.
  int GetNumberOfVertices();
  // Summed once over the manager's edges (lengths on the tessellation); -1.0 without manager.
  double GetTotalLength1D();

private:
  double _TotalLength = -1.0;  // not computed yet
  int _NumberOfVertices = 0;   // not counted yet
  unsigned _BodyTag = 0;
  int _Reserved = 0;
};
