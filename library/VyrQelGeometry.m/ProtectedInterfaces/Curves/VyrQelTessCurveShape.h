// The parts of a curve with their shape codes (0 straight, 1 turning positively, -1 otherwise) and
// the abscissas of the part boundaries, from 0 to the end of the curve. Holds one reference on the
// curve.
#pragma once

#include "VyrRawColldouble.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

class VyrQelTessCurve;

class VyrQelTessCurveShape
{
public:
  VyrQelTessCurveShape() = default;
  virtual ~VyrQelTessCurveShape();

  VyrQelTessCurveShape(const VyrQelTessCurveShape&) = delete;
  VyrQelTessCurveShape& operator=(const VyrQelTessCurveShape&) = delete;

  HRESULT Initialize(VyrQelTessCurve* curve);
  HRESULT Remove();
  HRESULT InitializeAbscissas(double s);
  // Appends s when it is beyond abscissa i (one-based), else S_FALSE.
  HRESULT AddAbscissas(int i, double s);
  HRESULT ModifyAbscissas(int i, double s);
  HRESULT RemoveAbscissas(int i);
  HRESULT AddShapeType(int code);
  HRESULT RemoveType(int i);
  HRESULT GetAbscissas(VyrRawColldouble& abscissas) const;
  HRESULT GetShapeType(VyrRawCollint& types) const;
  HRESULT GetCurve(VyrQelTessCurve*& curve) const;
  HRESULT GetOrientation(int& orientation) const;
  HRESULT SetOrientation(int& orientation);
  HRESULT GetType(int& type) const;
  HRESULT SetType(int type);

private:
  VyrQelTessCurve* _curve = nullptr;
  int _orientation = 0;
  VyrRawColldouble _abscissas;
  VyrRawCollint _shapeTypes;
  int _type = 0;
};
