// The depenetration operator: for two bodies, each placed and given an operand number, the vectors
// that move the vertices of each body out of the other (VyrPolyInterfDepenetration). A body's vertices
// are its vertex cells, placed at the points of its faces' surfaces that its edges end at; a body is
// closed by the faces that bound exactly one of its volumes, or by all its faces when it has no volume.
#pragma once

#include "VyrMathTransformation.h"
#include "VyrResult.h"
#include "VyrTolerance.h"

class VyrPolyBody;
class VyrPolyInterfDepenetrationList;

class VyrPolyInterfDepenetrationOper
{
public:
  explicit VyrPolyInterfDepenetrationOper(const VyrTolerance& tolerance);
  ~VyrPolyInterfDepenetrationOper();
  VyrPolyInterfDepenetrationOper(const VyrPolyInterfDepenetrationOper&) = delete;
  VyrPolyInterfDepenetrationOper& operator=(const VyrPolyInterfDepenetrationOper&) = delete;

  // The two bodies (borrowed) with their placements (copied; null for none) and operand numbers.
  // E_INVALIDARG for a missing body.
  HRESULT SetOperands(VyrPolyBody* body1, const VyrMathTransformation* placement1, int operand1, VyrPolyBody* body2,
                      const VyrMathTransformation* placement2, int operand2);
  // Computes the depenetrations; the list of a previous run is dropped. E_FAIL without operands.
  HRESULT Run();
  // The list of the last run with one reference for the caller; S_FALSE and null before a run.
  HRESULT GetResult(VyrPolyInterfDepenetrationList*& list) const;

private:
  VyrTolerance _tolerance;
  VyrPolyBody* _bodies[2] = {nullptr, nullptr};
  VyrMathTransformation _placements[2];
  int _operands[2] = {1, 2};
  VyrPolyInterfDepenetrationList* _result = nullptr;
};
