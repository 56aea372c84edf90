// Operator 035: suppresses a hole: its hole contour is marked cleaned, and the hole face that
// stands in it is switched on with its contour, so that the region is meshed across. With the undo
// flag the face's domain is recreated rather than switched back on. The face services here are
// shared with the hole activation.
#pragma once

#include "VyrQelTopOperator.h"

class VyrQelTopFace;
class VyrQelTopFaceContour;

class VyrQelTopOperInactivateHole : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperInactivateHole)

public:
  VyrQelTopOperInactivateHole();

  void SetOperands(VyrQelTopFaceContour* hole, int undoFlag);

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

  // True for an inactive contour; false without edge, or with an edge that carries a mesh
  // specification other than a capture object.
  static bool IsInactivable(VyrQelTopFaceContour* hole);
  HRESULT ActivateFace(VyrQelTopFace* face);
  // Switches a hole face off; 0 on success.
  static short InactivateFace(VyrQelTopFace* face, int checkOption, int undoFlag);
  // Whether InactivateFace with the check option would act.
  static bool IsInActivable(VyrQelTopFace* face);

private:
  VyrQelTopFaceContour* _Hole = nullptr;
  int _UndoFlag = 0;
};
