// A pair of parameters: the surface parameters of a face, or a normalised edge parameter in u.
#pragma once

struct VyrQelUV
{
  double u;
  double v;
};
