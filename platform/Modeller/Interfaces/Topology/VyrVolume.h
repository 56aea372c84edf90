// A volume of a body: the solid bounded by its faces. Its boundary iterator gives the bounding
// faces with their orientation in the volume (+1 when the face's normal points out).
#pragma once

#include "VyrCell.h"

class VyrVolume : public VyrCell
{
  VYR_DECLARE_CLASS(VyrVolume)

private:
  friend class VyrBody;
  using VyrCell::VyrCell;
};
