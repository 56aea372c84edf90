// The kinds of values that an attribute (`VyrQelAttribute`) holds.
#pragma once

enum VyrQelAttributeType : int
{
  VyrQelAttributeUnknown = 0,
  VyrQelAttributeBoolean = 1,   // one byte each
  VyrQelAttributeUnsigned = 2,  // 32-bit unsigned integers
  VyrQelAttributeInteger = 3,   // 32-bit integers
  VyrQelAttributeTag = 4,       // 32-bit unsigned tags (of partitions, of topological objects)
  VyrQelAttributeReal = 5,      // doubles
  VyrQelAttributeText = 6,      // one zero-terminated UTF-8 text
  VyrQelAttributeName = 7,      // one zero-terminated UTF-8 text naming something
};
