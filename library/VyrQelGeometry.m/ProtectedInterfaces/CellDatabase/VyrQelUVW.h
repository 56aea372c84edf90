// A triple of parameters of the cell database's intersection results.
#pragma once

struct VyrQelUVW
{
  double u;
  double v;
  double w;
};
