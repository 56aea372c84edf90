// What a curve evaluation computes (VyrCurve::Eval).
#pragma once

enum class VyrCrvEvalCommand : int {
  EvalPoint = 1,
  EvalFirstDerivative = 2,  // the first derivative only
  EvalPointAndFirstDerivative = 3,
  EvalUpToSecondDerivative = 4,  // point, first and second derivatives
};
