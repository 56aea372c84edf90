// The import mesher of simulation models as the host's mesher features of late type
// "VyrQelZKTImportMesher_Memory" reach it.
#pragma once

#include "VyrQelZKTImportMesherImpl.h"

class VyrEQelZKTImportMesherMemory : public VyrQelZKTImportMesherImpl
{
  VYR_DECLARE_CLASS(VyrEQelZKTImportMesherMemory)

public:
  VyrEQelZKTImportMesherMemory();
  ~VyrEQelZKTImportMesherMemory() override;
};
