// The names of the capture spec's attributes, which the specification reads and the automatic capture tools
// write.
#pragma once

#include "VyrUnicodeString.h"

struct VyrQelStCaptureSpecAttributes
{
  static inline const VyrUnicodeString CaptureMode{"CaptureMode"};
  static inline const VyrUnicodeString CaptureTol{"CaptureTol"};
  static inline const VyrUnicodeString MeshSize{"MeshSize"};
  static inline const VyrUnicodeString MeshEdges{"MeshEdges"};
  static inline const VyrUnicodeString EdgesNumber{"EdgesNumber"};
  static inline const VyrUnicodeString EdgesOrient{"EdgesOrient"};
  static inline const VyrUnicodeString InternalNodes{"InternalNodes"};
  static inline const VyrUnicodeString FirstNode{"FirstNode"};
  static inline const VyrUnicodeString LastNode{"LastNode"};
  static inline const VyrUnicodeString Extremities{"Extremities"};
};
