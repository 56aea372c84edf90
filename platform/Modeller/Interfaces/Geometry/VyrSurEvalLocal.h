// The result of a surface evaluation at one parameter: what the command asked for is filled, the
// rest stays zero. Derivatives are with respect to the face's own (scaled) parameters.
#pragma once

struct VyrSurEvalLocal
{
  double point[3] = {0, 0, 0};
  double du[3] = {0, 0, 0};
  double dv[3] = {0, 0, 0};
  double duu[3] = {0, 0, 0};
  double duv[3] = {0, 0, 0};
  double dvv[3] = {0, 0, 0};
  double normal[3] = {0, 0, 0};  // unit; zero where the derivatives are parallel

  void GetPoint(double xyz[3]) const
  {
    for (int i = 0; i < 3; ++i)
      xyz[i] = point[i];
  }
  void GetFirstDerivatives(double u[3], double v[3]) const
  {
    for (int i = 0; i < 3; ++i)
    {
      u[i] = du[i];
      v[i] = dv[i];
    }
  }
  void GetSecondDerivatives(double uu[3], double uv[3], double vv[3]) const
  {
    for (int i = 0; i < 3; ++i)
    {
      uu[i] = duu[i];
      uv[i] = duv[i];
      vv[i] = dvv[i];
    }
  }
  void GetNormal(double n[3]) const
  {
    for (int i = 0; i < 3; ++i)
      n[i] = normal[i];
  }
};
