// What a surface evaluation computes (VyrSurface::Eval into a VyrSurEvalLocal).
#pragma once

enum class VyrSurEvalCommand : int {
  EvalPoint = 1,
  EvalFirstDerivative = 2,   // point and the derivatives in u and v
  EvalSecondDerivative = 3,  // point, first and second derivatives
  EvalNormal = 4,            // point and unit normal
  EvalAll = 5,
};
