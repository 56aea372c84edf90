// Every header of the topology data model compiles with all the others.

#include "VyrQelTopAngleConstants.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopBoundedIterator.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopDomainUse.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeCut.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopEdgeMerge.h"
#include "VyrQelTopEdgeOnFace.h"
#include "VyrQelTopEdgeOnTess.h"
#include "VyrQelTopEdgeTopo.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseCut.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopEdgeUseMerge.h"
#include "VyrQelTopEdgeUseOnFace.h"
#include "VyrQelTopEdgeUseOnTess.h"
#include "VyrQelTopEdgeUseTopo.h"
#include "VyrQelTopEdgeUseWire.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFaceUse.h"
#include "VyrQelTopGeometryLimitStatus.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopStatusBits.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexCut.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTopVertexMerge.h"
#include "VyrQelTopVertexOnFace.h"
#include "VyrQelTopVertexOnTess.h"
#include "VyrQelTopVertexTopo.h"
#include "VyrQelTopVisualizationWithFilter.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopologicalObject.h"

#include "VyrQelTopDomainBoundaryIterator.h"
#include "VyrQelTopDomainBoundedIterator.h"
#include "VyrQelTopEdgeBoundaryIterator.h"
#include "VyrQelTopEdgeDomainsBoundedIterator.h"
#include "VyrQelTopEdgeFacesBoundedIterator.h"
#include "VyrQelTopFaceBoundaryIterator.h"
#include "VyrQelTopFaceBoundedIterator.h"
#include "VyrQelTopRegionBoundaryIterator.h"
#include "VyrQelTopVertexBoundaryIterator.h"
#include "VyrQelTopVertexBoundedIterator.h"
#include "VyrQelTopVolumeBoundaryIterator.h"

#include <gtest/gtest.h>

#include <type_traits>

// Compiling this translation unit is itself a test: the includes must coexist, and the inheritance
// checks run in the compiler, so a violation stops the build instead of failing at run time. The
// second test runs under GoogleTest and checks that status flags specific to one kind of object
// share no bit with the flags common to all of them.
TEST(TopologyHeaders, KindsDeriveFromTheirBases)
{
  // is_base_of_v also accepts indirect inheritance, so a class inserted between the two keeps this
  // true. The derived type must be complete here, so a forward declaration would not do.
  static_assert(std::is_base_of_v<VyrQelTopologicalObject, VyrQelTopEdgeWire>);
  static_assert(std::is_base_of_v<VyrQelTopVertex, VyrQelTopVertexExternal>);
  static_assert(std::is_base_of_v<VyrQelTopContour, VyrQelTopDomainContour>);
  static_assert(std::is_base_of_v<VyrQelTopEdgeUse, VyrQelTopEdgeUseWire>);
  // Both keep at least one pure virtual function, so only derived kinds can be instantiated.
  // Implementing the last one in the base would break the build here.
  static_assert(std::is_abstract_v<VyrQelTopEdge> && std::is_abstract_v<VyrQelTopContour>);
  SUCCEED();
}

// The kinds' own bits start above the bits that every object shares.
TEST(TopologyHeaders, KindBitsLieAboveTheCommonBits)
{
  // Ten flags are combined, matching the ten low bits of 0x3ff (binary 11 1111 1111).
  const int common = Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External | VyrQelTopStatus::Modified |
                          VyrQelTopStatus::Removed | VyrQelTopStatus::Constraint | VyrQelTopStatus::Unconstraint |
                          VyrQelTopStatus::PermanentlyLocked | VyrQelTopStatus::TemporarilyLocked |
                          VyrQelTopStatus::Frozen | VyrQelTopStatus::Guiding);
  // Equality works both ways: a flag moved to 0x400 adds a bit, and one dropped from the low ten
  // leaves a hole.
  EXPECT_EQ(common, 0x3ff);
  // One flag stands for each status type. The lowest single bit that passes is 0x400, since 0x400
  // & 0x3ff is 0, whereas 0x200 would collide. EXPECT_EQ lets the loop go on after a failure, and
  // the streamed value, in decimal, tells which mask overlapped.
  for (const int kindBit :
       {Mask(VyrQelTopVertexStatus::InWire), Mask(VyrQelTopEdgeStatus::Free), Mask(VyrQelTopFaceStatus::Reversed),
        Mask(VyrQelTopDomainStatus::Visualized), Mask(VyrQelTopFaceContourStatus::InternalContour),
        Mask(VyrQelTopEdgeTopoStatus::AgainstCadEdge), Mask(VyrQelTopEdgeExternalStatus::Explicit)})
    EXPECT_EQ(kindBit & common, 0) << kindBit;
}
