/*
 * Serves three late types of local specification with a single class that adds no behaviour of its
 * own here: construction and destruction are defaulted, and the public and the private
 * specification interfaces are both registered on it.
 */
#include "VyrEQelExternalGeometrySpecificationMemory.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_EXTENSION(VyrEQelExternalGeometrySpecificationMemory, VyrEQelLocalSpecificationADP,
                     "VyrQelExternalCurveLocalSpec_Memory", "VyrQelExternalPointLocalSpec_Memory",
                     "VyrQelPreserveGeometries_Memory");
VYR_REGISTER_BOA(VyrIQelLocalSpecification, VyrEQelExternalGeometrySpecificationMemory);
VYR_REGISTER_BOA(VyrIQelLocalSpecificationPrivate, VyrEQelExternalGeometrySpecificationMemory);

VyrEQelExternalGeometrySpecificationMemory::VyrEQelExternalGeometrySpecificationMemory() = default;

VyrEQelExternalGeometrySpecificationMemory::~VyrEQelExternalGeometrySpecificationMemory() = default;
