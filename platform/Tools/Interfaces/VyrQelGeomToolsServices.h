// Access to the B-rep objects of a body for the meshing code.
#pragma once

#include "VyrResult.h"

class VyrBaseUnknown;
class VyrBody;
class VyrCell;

class VyrQelGeomToolsServices
{
public:
  // The object through which a cell of a body is reached (the cell itself), with a reference for the
  // caller. E_INVALIDARG for a null cell, E_FAIL when the cell is not a cell of the body (a null body
  // accepts any cell).
  static HRESULT GetBRepAccess(VyrCell* cell, VyrBody* body, VyrBaseUnknown*& access);
};
