// The sweep services as the sweep topology reaches them: each operation is the sweep services' own.
#include "VyrFillDictionary.h"
#include "VyrIQelTopSweepServices.h"
#include "VyrQelHashPTab.h"
#include "VyrQelSweep3DServices.h"
#include "VyrUnicodeString.h"

// Forwards calls made through the VyrIQelTopSweepServices interface to the static functions of
// VyrQelSweep3DServices and returns their results unchanged. It holds no state, so the rules on
// arguments and ownership are those of the functions called. The hash table argument selects the
// ReadFaces overload that resets the table before filling it.
class VyrEQelTopSweepServices : public VyrIQelTopSweepServices
{
  VYR_DECLARE_CLASS(VyrEQelTopSweepServices)

public:
  HRESULT ReadFaces(VyrIQelMeshPart* part, const VyrUnicodeString& name, VyrQelHashPTab& faces) override
  {
    return VyrQelSweep3DServices::ReadFaces(part, name, faces);
  }
  HRESULT ReadGuides(VyrIQelMeshPart* part, int& guideCount, int*& offsets, VyrEdge**& imposed,
                     int& excludedCount, VyrEdge**& excluded) override
  {
    return VyrQelSweep3DServices::ReadGuides(part, guideCount, offsets, imposed, excludedCount, excluded);
  }
  HRESULT CheckFaces(VyrIQelMeshPart* part) override { return VyrQelSweep3DServices::CheckFaces(part); }
};

VYR_DEFINE_EXTENSION(VyrEQelTopSweepServices, VyrIQelTopSweepServices, "VyrQelTopSweepServices");
VYR_REGISTER_BOA(VyrIQelTopSweepServices, VyrEQelTopSweepServices);
