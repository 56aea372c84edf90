// A parameter pair (u, v) on a surface, with the surface it belongs to (borrowed, may be null).
#pragma once

class VyrSurface;

class VyrSurParam
{
public:
  VyrSurParam() = default;
  VyrSurParam(double u, double v, const VyrSurface* surface = nullptr) : _u(u), _v(v), _surface(surface) {}

  void SetParam(double u, double v, const VyrSurface* surface = nullptr)
  {
    _u = u;
    _v = v;
    if (surface)
      _surface = surface;
  }
  void GetParam(double& u, double& v) const
  {
    u = _u;
    v = _v;
  }
  double GetU() const { return _u; }
  double GetV() const { return _v; }

  const VyrSurface* GetSurface() const { return _surface; }

private:
  double _u = 0.0;
  double _v = 0.0;
  const VyrSurface* _surface = nullptr;
};
