/*
 * Converts lengths from millimetres to a unit chosen for the whole process, and formats values as
 * text. Dimensionless values pass through with an empty unit; other magnitudes are refused.
 */
#include "VyrQelUnitsServices.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
struct LengthUnit
{
  std::string name = "mm";
  // How many millimetres make one of this unit.
  double millimetres = 1.0;
};

LengthUnit& UserLengthUnit()
{
  static LengthUnit unit;
  return unit;
}

bool IsLength(const char* magnitude)
{
  return magnitude && std::strcmp(magnitude, "Length") == 0;
}

bool IsDimensionless(const char* magnitude)
{
  return magnitude && std::strcmp(magnitude, "Dimensionless") == 0;
}
}  // namespace

HRESULT VyrQelUnitsServices::ConvertValueWithMagnitude(const char* magnitude, double value, int unitSystem,
                                                       int /*flag*/, VyrUnicodeString& unit, double& converted,
                                                       VyrBaseUnknown* /*context*/)
{
  if (IsDimensionless(magnitude))
  {
    unit = VyrUnicodeString();
    converted = value;
    return S_OK;
  }
  if (!IsLength(magnitude))
    return E_INVALIDARG;
  // Only system 1 uses the chosen unit; the others stay in millimetres.
  if (unitSystem != 1)
  {
    unit = VyrUnicodeString("mm");
    converted = value;
    return S_OK;
  }
  const LengthUnit& user = UserLengthUnit();
  unit = VyrUnicodeString(user.name);
  // With a unit "cm" of 10 millimetres, 25 becomes 2.5.
  converted = value / user.millimetres;
  return S_OK;
}

HRESULT VyrQelUnitsServices::ShowValueWithMagnitude(const char* magnitude, double value, int flag,
                                                    VyrUnicodeString& text, VyrBaseUnknown* context, int precision)
{
  VyrUnicodeString unit;
  double converted = 0.0;
  VYR_TRY(ConvertValueWithMagnitude(magnitude, value, 1, 1, unit, converted, context));
  char buffer[64];
  // A positive precision fixes the number of decimals: 2.5 with 2 gives "2.50". Otherwise %g keeps
  // six significant digits and drops trailing zeros.
  if (precision > 0)
    std::snprintf(buffer, sizeof buffer, "%.*f", precision, converted);
  else
    std::snprintf(buffer, sizeof buffer, "%g", converted);
  std::string shown = buffer;
  // The test on the unit avoids a trailing space after a dimensionless value.
  if (flag && !unit.IsEmpty())
    shown += " " + unit.Str();
  text = VyrUnicodeString(shown);
  return S_OK;
}

HRESULT VyrQelUnitsServices::SetLengthUnit(const char* name, double millimetres)
{
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes,
  // which would spoil the division.
  if (!name || !*name || !(millimetres > 0.0))
    return E_INVALIDARG;
  UserLengthUnit() = LengthUnit{name, millimetres};
  return S_OK;
}
