// A volume of the checker database.
#pragma once

#include "VyrQelGeomObject.h"

class VyrQelGeomVolume : public VyrQelGeomObject
{
public:
  explicit VyrQelGeomVolume(VyrQelGeomDBManager* manager) : VyrQelGeomObject(manager) {}

  void Dump() override;
};
