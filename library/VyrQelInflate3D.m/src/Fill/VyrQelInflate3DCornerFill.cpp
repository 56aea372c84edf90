// The fill of the corners, where junctions meet.
#include "VyrQelInflate3DFiller.h"

HRESULT VyrQelInflate3DFiller::FillCorners() { return VYR_NOT_YET("inflate: corner fill"); }
