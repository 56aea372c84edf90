// How the field-aligned quad remesher trades quality for speed. Every configuration but Fast asks
// the remesher for a field that does not depend on the order of the vertices.
#pragma once

enum VyrQelIMConfiguration : int
{
  VyrQelIMQuality = 0,
  VyrQelIMBalanced = 1,
  VyrQelIMFast = 2
};
