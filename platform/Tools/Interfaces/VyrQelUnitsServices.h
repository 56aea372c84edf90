// Values shown to users in their units. Lengths are millimetres inside; the host sets the user's
// length unit (millimetres unless set). Magnitudes: "Length" and "Dimensionless" (shown as it is).
#pragma once

#include "VyrResult.h"
#include "VyrUnicodeString.h"

class VyrBaseUnknown;

class VyrQelUnitsServices
{
public:
  // Converts a value of the magnitude into the user's unit and gives the unit's name. `unitSystem`
  // 1 is the user's units (any other value keeps millimetres); `flag` and `context` are kept for the
  // callers' sake. E_INVALIDARG for an unknown magnitude.
  static HRESULT ConvertValueWithMagnitude(const char* magnitude, double value, int unitSystem, int flag,
                                           VyrUnicodeString& unit, double& converted, VyrBaseUnknown* context);
  // The value as a text in the user's unit, with its unit name ("12.5 mm"); `flag` non-zero adds the
  // unit name. E_INVALIDARG for an unknown magnitude.
  static HRESULT ShowValueWithMagnitude(const char* magnitude, double value, int flag, VyrUnicodeString& text,
                                        VyrBaseUnknown* context, int precision);

  // The user's length unit: its name and how many millimetres it holds. E_INVALIDARG for an empty
  // name or a factor that is not positive.
  static HRESULT SetLengthUnit(const char* name, double millimetres);
};
