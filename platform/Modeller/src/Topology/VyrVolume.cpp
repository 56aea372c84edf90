/*
 * Defines the VyrVolume class under VyrCell, with no further code.
 */
#include "VyrVolume.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_CLASS(VyrVolume, VyrCell);
