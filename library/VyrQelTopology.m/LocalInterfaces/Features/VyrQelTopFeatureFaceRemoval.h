// The last step of removing a feature's faces: each face inactivated through the modifier (and
// given the extra flag bits, when any), then the whole flag word of their boundary edges and
// vertices recorded once their topological state is brought up to date.
#pragma once

class VyrQelListOfTopologicalObject;
class VyrQelTopModifier;

void VyrQelTopInactivateFeatureFaces(VyrQelTopModifier* modifier, const VyrQelListOfTopologicalObject& faces,
                                     int extraFlag);
