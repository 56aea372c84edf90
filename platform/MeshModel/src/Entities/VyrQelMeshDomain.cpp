/*
 * Gives back one reference and deletes the domain at zero, returning a local copy of the count.
 */
#include "VyrQelMeshDomain.h"

std::uint32_t VyrQelMeshDomain::Release()
{
  const std::uint32_t left = --_references;
  if (left == 0)
    delete this;
  return left;
}
