// The element layers along one spoke of a generalized midpoint subface; its index is stored nowhere
// else, and the indices of one subface are consecutive.
#pragma once

#include "VyrQelIntproVariable.h"

class VyrQelIntproFaceOffset2DVariable : public VyrQelIntproVariable
{
};
