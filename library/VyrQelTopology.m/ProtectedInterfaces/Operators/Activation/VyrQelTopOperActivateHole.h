// Operator 034: makes an inactive hole active again: a face contour that the hole inactivation had
// turned off is switched back on together with the activity of its face.
#pragma once

#include "VyrQelTopOperator.h"

class VyrQelTopFace;
class VyrQelTopFaceContour;

class VyrQelTopOperActivateHole : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperActivateHole)

public:
  VyrQelTopOperActivateHole();

  void SetHole(VyrQelTopFaceContour* hole, int undoFlag);

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

  // False for a null face, without manager, or without tess face and not sewn; true before step 20;
  // from step 20 true when the face has an equivalent domain.
  static bool IsFaceActivable(VyrQelTopFace* face);

private:
  VyrQelTopFaceContour* _Hole = nullptr;
  int _UndoFlag = 0;
};
