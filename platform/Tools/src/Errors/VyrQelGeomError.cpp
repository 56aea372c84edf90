/*
 * Makes an error about geometry whose message key is a prefix followed by a number of at least
 * four digits: "Key" and 7 give "Key0007".
 */
#include "VyrQelGeomError.h"

#include <cstdio>

VyrQelGeomError::VyrQelGeomError(int number, const char* keyPrefix, const char* catalog, int errorType, double size,
                                 const std::vector<VyrMathPoint>& positions)
    : VyrQelError(BuildKey(keyPrefix, number).c_str(), catalog), _number(number), _size(size), _positions(positions)
{
  SetInformationOnErrorType(errorType);
}

std::string VyrQelGeomError::BuildKey(const char* keyPrefix, int number)
{
  char digits[16];
  // Four is a minimum width: 12345 keeps its five digits.
  std::snprintf(digits, sizeof digits, "%04d", number);
  return std::string(keyPrefix ? keyPrefix : "") + digits;
}
