/*
 * Looks up an element type's node count; types outside 1 to 14 give 0.
 */
#include "VyrQelGetNumberOfElementNodes.h"

int VyrQelGetNumberOfElementNodes(std::int64_t type)
{
  static const int counts[] = {0, 2, 3, 3, 6, 4, 9, 4, 10, 8, 27, 6, 18, 5, 14};
  return type >= 1 && type <= 14 ? counts[type] : 0;
}
