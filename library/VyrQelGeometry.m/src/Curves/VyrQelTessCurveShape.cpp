// The parts of a curve with their shape codes.
#include "VyrQelTessCurveShape.h"

#include "VyrQelTessCurve.h"

// Keeps one counted reference to a tess curve beside a list of parameters and a list of integer
// codes. The two lists are edited separately, and nothing here keeps their sizes equal. Positions
// count from 1 in both. Destruction goes through Remove, which clears the pointer, so an earlier
// explicit Remove does not lead to a second Release.
VyrQelTessCurveShape::~VyrQelTessCurveShape()
{
  Remove();
}

HRESULT VyrQelTessCurveShape::Initialize(VyrQelTessCurve* curve)
{
  if (!curve)
    return E_INVALIDARG;
  if (_curve)
    _curve->Release();
  _curve = curve;
  _curve->AddRef();
  return S_OK;
}

HRESULT VyrQelTessCurveShape::Remove()
{
  if (_curve)
    _curve->Release();
  _curve = nullptr;
  return S_OK;
}

HRESULT VyrQelTessCurveShape::InitializeAbscissas(double s)
{
  _abscissas.Append(s);
  return S_OK;
}

HRESULT VyrQelTessCurveShape::AddAbscissas(int i, double s)
{
  // The range test comes first because it guards the read of _abscissas[i]. With 0, 2, 5 and i =
  // 3, s = 5 gives S_FALSE and s = 6 is appended. S_FALSE passes SUCCEEDED, so a caller must
  // compare with S_OK to notice a refusal.
  if (i < 1 || i > _abscissas.Size() || s <= _abscissas[i])
    return S_FALSE;
  _abscissas.Append(s);
  return S_OK;
}

HRESULT VyrQelTessCurveShape::ModifyAbscissas(int i, double s)
{
  if (i < 1 || i > _abscissas.Size() || s <= _abscissas[i])
    return S_FALSE;
  _abscissas.RemovePosition(i);
  _abscissas.InsertAt(i, s);
  return S_OK;
}

HRESULT VyrQelTessCurveShape::RemoveAbscissas(int i)
{
  if (i < 1 || i > _abscissas.Size())
    return E_INVALIDARG;
  _abscissas.RemovePosition(i);
  return S_OK;
}

HRESULT VyrQelTessCurveShape::AddShapeType(int code)
{
  _shapeTypes.Append(code);
  return S_OK;
}

HRESULT VyrQelTessCurveShape::RemoveType(int i)
{
  if (i < 1 || i > _shapeTypes.Size())
    return E_INVALIDARG;
  _shapeTypes.RemovePosition(i);
  return S_OK;
}

HRESULT VyrQelTessCurveShape::GetAbscissas(VyrRawColldouble& abscissas) const
{
  abscissas = _abscissas;
  return S_OK;
}

HRESULT VyrQelTessCurveShape::GetShapeType(VyrRawCollint& types) const
{
  types = _shapeTypes;
  return S_OK;
}

HRESULT VyrQelTessCurveShape::GetCurve(VyrQelTessCurve*& curve) const
{
  // No reference is added, so the caller must not release this pointer.
  curve = _curve;
  return S_OK;
}

HRESULT VyrQelTessCurveShape::GetOrientation(int& orientation) const
{
  orientation = _orientation;
  return S_OK;
}

HRESULT VyrQelTessCurveShape::SetOrientation(int& orientation)
{
  _orientation = orientation;
  return S_OK;
}

HRESULT VyrQelTessCurveShape::GetType(int& type) const
{
  type = _type;
  return S_OK;
}

HRESULT VyrQelTessCurveShape::SetType(int type)
{
  _type = type;
  return S_OK;
}
