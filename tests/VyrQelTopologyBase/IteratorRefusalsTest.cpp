// What the boundary and bounded iterators do with what they cannot walk: an object of another
// dimension, a context of the wrong kind, no object at all; and how a context narrows the faces and
// domains of an edge.
#include "LoadedBox.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopBoundedIterator.h"
#include "VyrQelTopDomainBoundaryIterator.h"
#include "VyrQelTopDomainBoundedIterator.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeBoundaryIterator.h"
#include "VyrQelTopEdgeDomainsBoundedIterator.h"
#include "VyrQelTopEdgeFacesBoundedIterator.h"
#include "VyrQelTopFaceBoundaryIterator.h"
#include "VyrQelTopFaceBoundedIterator.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFaceUse.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopRegionBoundaryIterator.h"
#include "VyrQelTopVertexBoundedIterator.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopVolumeBoundaryIterator.h"
#include "VyrTestDevLog.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
struct Objects
{
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* edge = nullptr;  // between the bottom and the side
  BoxDomain bottom;
  BoxDomain side;
  VyrQelTopVolume* volume = nullptr;
  VyrQelTopRegion* region = nullptr;
};

// The bottom and side domains of the box, the edge they share, a volume that uses the bottom face
// and a region that uses the bottom domain.
void Lay(LoadedBox& box, Objects& objects)
{
  ASSERT_NO_FATAL_FAILURE(BottomAndSideDomains(box, objects.bottom, objects.side));
  for (int i = 0; i < objects.bottom.contour->GetNumberOfComponents() && !objects.edge; ++i)
    for (int j = 0; j < objects.side.contour->GetNumberOfComponents(); ++j)
      if (objects.bottom.contour->GetEdgeAt(i) == objects.side.contour->GetEdgeAt(j))
        objects.edge = objects.bottom.contour->GetEdgeAt(i);
  ASSERT_NE(objects.edge, nullptr);
  VyrQelTopVertex* end = nullptr;
  objects.edge->GetCurrentVertices(objects.vertex, end);
  ASSERT_NE(objects.vertex, nullptr);
  objects.volume = box.manager->CreateVolume(nullptr, 1);
  ASSERT_NE(objects.volume, nullptr);
  ASSERT_EQ(objects.bottom.face->AddFaceUse(VyrQelTopFaceUse::CreateFaceUse(objects.bottom.face, objects.volume, 1)),
            0);
  objects.region = box.manager->CreateRegion(nullptr, 1);
  ASSERT_NE(objects.region, nullptr);
  ASSERT_EQ(objects.region->AddFather(objects.bottom.domain, 1), S_OK);
}
}  // namespace

// An iterator handed an object it does not walk, or a context it does not accept, logs why and
// keeps what it stood on.
TEST(IteratorRefusals, AnObjectOrContextOfAnotherDimensionChangesNothing)
{
  LoadedBox box;
  Objects objects;
  ASSERT_NO_FATAL_FAILURE(Lay(box, objects));
  VyrQelTopFace* face = objects.bottom.face;
  VyrQelTopDomain* domain = objects.bottom.domain;

  struct Boundary
  {
    VyrQelTopologicalObject* object;
    VyrQelTopBoundaryIterator* created;
    VyrQelTopologicalObject* wrong;
    const char* text;
  };
  const Boundary boundaries[] = {
      {objects.vertex, objects.vertex->CreateTopBoundaryIterator(0), objects.edge, "Invalid Vertex for iterator"},
      {objects.edge, objects.edge->CreateTopBoundaryIterator(0), objects.vertex, "Invalid Edge for iterator"},
      {face, face->CreateTopBoundaryIterator(0), domain, "Invalid Face for iterator"},
      {domain, domain->CreateTopBoundaryIterator(0), face, "Invalid Domain for iterator"},
      {objects.volume, objects.volume->CreateTopBoundaryIterator(0), objects.region, "Invalid Volume for iterator"},
      {objects.region, objects.region->CreateTopBoundaryIterator(0), objects.volume, "Invalid Region for iterator"},
  };
  for (const Boundary& boundary : boundaries)
  {
    SCOPED_TRACE(boundary.text);
    const std::unique_ptr<VyrQelTopBoundaryIterator> iterator(boundary.created);
    ASSERT_NE(iterator, nullptr);
    const VyrTestDevLogCapture log;
    iterator->SetTopObject(boundary.wrong, 0);
    iterator->SetTopObject(nullptr, 0);
    EXPECT_EQ(log.Count(boundary.text), 2);
    EXPECT_EQ(iterator->GetTopObject(), boundary.object);
  }

  using Dimension = VyrQelTopologicalDimension;
  struct Bounded
  {
    VyrQelTopologicalObject* object;
    VyrQelTopBoundedIterator* created;
    VyrQelTopologicalObject* wrong;
    const char* text;
  };
  const Bounded bounded[] = {
      {objects.vertex, objects.vertex->CreateTopBoundedIterator(Dimension::Edge, nullptr), objects.edge,
       "Invalid Vertex for iterator"},
      {objects.edge, objects.edge->CreateTopBoundedIterator(Dimension::Domain, nullptr), objects.vertex,
       "Invalid Edge for iterator"},
      {objects.edge, objects.edge->CreateTopBoundedIterator(Dimension::Face, nullptr), objects.vertex,
       "Invalid Edge for iterator"},
      {face, face->CreateTopBoundedIterator(Dimension::Volume, nullptr), domain, "Invalid Face for iterator"},
      {domain, domain->CreateTopBoundedIterator(Dimension::Region, nullptr), face, "Invalid Domain for iterator"},
  };
  for (const Bounded& one : bounded)
  {
    SCOPED_TRACE(one.text);
    const std::unique_ptr<VyrQelTopBoundedIterator> iterator(one.created);
    ASSERT_NE(iterator, nullptr);
    const VyrTestDevLogCapture log;
    iterator->SetTopObject(one.wrong, nullptr);
    EXPECT_EQ(log.Count(one.text), 1);
    EXPECT_EQ(iterator->GetTopObject(), one.object);
  }

  // The domains of an edge and the regions of a domain lie in a region, the volumes of a face in a
  // volume: another context is refused and the iterator stays on nothing.
  struct Context
  {
    const char* name;
    VyrQelTopBoundedIterator* created;
  };
  const Context contexts[] = {
      {"edge domains in a volume", objects.edge->CreateTopBoundedIterator(Dimension::Domain, objects.volume)},
      {"face volumes in a region", face->CreateTopBoundedIterator(Dimension::Volume, objects.region)},
      {"domain regions in a volume", domain->CreateTopBoundedIterator(Dimension::Region, objects.volume)},
  };
  for (const Context& context : contexts)
  {
    SCOPED_TRACE(context.name);
    const std::unique_ptr<VyrQelTopBoundedIterator> iterator(context.created);
    ASSERT_NE(iterator, nullptr);
    EXPECT_EQ(iterator->GetTopObject(), nullptr);
    EXPECT_EQ(iterator->GetContext(), nullptr);
  }
}

// An iterator that stands on nothing answers nothing, clears what it hands out and says why.
TEST(IteratorRefusals, AnIteratorOnNothingClearsItsOutputsAndLogs)
{
  struct Boundary
  {
    std::unique_ptr<VyrQelTopBoundaryIterator> iterator;
    const char* text;
  };
  Boundary boundaries[] = {
      {std::make_unique<VyrQelTopEdgeBoundaryIterator>(), "\"invalid null pointer\""},
      {std::make_unique<VyrQelTopFaceBoundaryIterator>(), "\"invalid null pointer\""},
      {std::make_unique<VyrQelTopDomainBoundaryIterator>(), "\"invalid TopDomain null pointer\""},
      {std::make_unique<VyrQelTopVolumeBoundaryIterator>(), "\"invalid Volume null pointer\""},
      {std::make_unique<VyrQelTopRegionBoundaryIterator>(), "\"invalid Region null pointer\""},
  };
  for (Boundary& boundary : boundaries)
  {
    SCOPED_TRACE(boundary.text);
    const VyrTestDevLogCapture log;
    short orientation = 7;
    short newLoop = 7;
    EXPECT_EQ(boundary.iterator->Next(&orientation, &newLoop), nullptr);
    EXPECT_EQ(orientation, 0);
    EXPECT_EQ(newLoop, 0);
    EXPECT_EQ(log.Count(boundary.text), 1);
  }

  struct Bounded
  {
    std::unique_ptr<VyrQelTopBoundedIterator> iterator;
    const char* text;
  };
  Bounded bounded[] = {
      {std::make_unique<VyrQelTopVertexBoundedIterator>(), "\"invalid null pointer\""},
      {std::make_unique<VyrQelTopEdgeDomainsBoundedIterator>(), "\"invalid null pointer\""},
      {std::make_unique<VyrQelTopEdgeFacesBoundedIterator>(), "\"invalid null pointer\""},
      {std::make_unique<VyrQelTopFaceBoundedIterator>(), "\"invalid null pointer\""},
      {std::make_unique<VyrQelTopDomainBoundedIterator>(), "\"invalid TopDomain null pointer\""},
  };
  for (Bounded& one : bounded)
  {
    SCOPED_TRACE(one.text);
    const VyrTestDevLogCapture log;
    short orientation = 7;
    EXPECT_EQ(one.iterator->Next(&orientation), nullptr);
    EXPECT_EQ(orientation, 0);
    EXPECT_EQ(log.Count(one.text), 1);
  }
}

// Of the two faces beside an edge only the one in the volume is walked in the volume, and of its
// two domains only the one in the region in the region. The faces of an edge take no region: that
// shows only when the walk begins.
TEST(BoundedContexts, AVolumeKeepsItsFacesAndARegionItsDomains)
{
  LoadedBox box;
  Objects objects;
  ASSERT_NO_FATAL_FAILURE(Lay(box, objects));
  using Dimension = VyrQelTopologicalDimension;

  for (const bool withContext : {false, true})
  {
    SCOPED_TRACE(withContext);
    const std::unique_ptr<VyrQelTopBoundedIterator> faces(
        objects.edge->CreateTopBoundedIterator(Dimension::Face, withContext ? objects.volume : nullptr));
    const std::unique_ptr<VyrQelTopBoundedIterator> domains(
        objects.edge->CreateTopBoundedIterator(Dimension::Domain, withContext ? objects.region : nullptr));
    int faceCount = 0;
    int domainCount = 0;
    short orientation = 0;
    while (VyrQelTopologicalObject* face = faces->Next(&orientation))
    {
      ++faceCount;
      EXPECT_TRUE(face == objects.bottom.face || (!withContext && face == objects.side.face));
    }
    while (VyrQelTopologicalObject* domain = domains->Next(&orientation))
    {
      ++domainCount;
      EXPECT_TRUE(domain == objects.bottom.domain || (!withContext && domain == objects.side.domain));
    }
    EXPECT_EQ(faceCount, withContext ? 1 : 2);
    // Each domain contour holds a use of the edge beside the face contour's two.
    EXPECT_EQ(domainCount, withContext ? 1 : 2);
  }

  const std::unique_ptr<VyrQelTopBoundedIterator> faces(
      objects.edge->CreateTopBoundedIterator(Dimension::Face, objects.region));
  ASSERT_NE(faces, nullptr);
  EXPECT_EQ(faces->GetTopObject(), objects.edge);
  const VyrTestDevLogCapture log;
  short orientation = 7;
  EXPECT_EQ(faces->Next(&orientation), nullptr);
  EXPECT_EQ(orientation, 0);
  EXPECT_EQ(log.Count("invalid _TopObject dimension"), 1);
}

// The contours of a face are filtered on the filter without its external bit, the edges on the
// whole filter: with the external bit alone every contour is walked and only external edges come
// out; with the active bit an inactive contour is passed over.
TEST(BoundaryFilters, AFaceFiltersItsContoursWithoutTheExternalBit)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopFace* face = box.faces[box.CadFace(1)];
  VyrQelTopFaceContour* contour = face->GetFirstContour();
  ASSERT_NE(contour, nullptr);
  constexpr int kExternal = 0x2;
  const auto count = [&](int filter) {
    const std::unique_ptr<VyrQelTopBoundaryIterator> iterator(face->CreateTopBoundaryIterator(filter));
    int edges = 0;
    short orientation = 0;
    short newLoop = 0;
    while (VyrQelTopologicalObject* edge = iterator->Next(&orientation, &newLoop))
    {
      EXPECT_TRUE(edge->HasStatus(filter));
      ++edges;
    }
    return edges;
  };
  contour->SetActive();
  contour->SetStatus(contour->GetStatus() & ~kExternal);
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdge* edge = contour->GetComponentAt(i)->GetEdge();
    edge->SetActive();
    edge->SetStatus(edge->GetStatus() & ~kExternal);
  }
  EXPECT_EQ(count(0x1), 4);
  EXPECT_EQ(count(kExternal), 0);
  VyrQelTopEdge* external = contour->GetComponentAt(0)->GetEdge();
  external->SetStatus(external->GetStatus() | kExternal);
  EXPECT_EQ(count(kExternal), 1);
  contour->SetNotActive();
  EXPECT_EQ(count(0x1), 0);
  EXPECT_EQ(count(kExternal), 1);
  EXPECT_EQ(count(0), 4);
}
