// The selection interfaces of topological objects: each answers the very object it was asked on.
#include "LoadedTopology.h"
#include "VyrIQelTopSelectedDomain.h"
#include "VyrIQelTopSelectedEdge.h"
#include "VyrIQelTopSelectedVertex.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

// Loads one plate, takes the first edge, vertex and domain from its manager, and builds a
// selection handle on each. Comparisons are by pointer, so an equal copy of an object would fail.
TEST(SelectedObjects, TheAdapterOfAnEdgeAVertexAndADomainGivesBackThatObject)
{
  VyrLoadedTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.loaded, S_OK);
  plate.DomainsOnFaces();
  VyrQelTopManager* manager = plate.Manager();
  VyrQelTopEdge* edge = manager->GetFirstEdge();
  VyrQelTopVertex* vertex = manager->GetFirstVertex();
  VyrQelTopDomain* domain = manager->GetFirstDomain();
  // Fatal on null, so no handle below is built on a missing object.
  ASSERT_TRUE(edge && vertex && domain);

  VyrIQelTopSelectedEdge_var selectedEdge(edge);
  // Fatal too, because the next line dereferences the handle.
  ASSERT_TRUE(selectedEdge);
  EXPECT_EQ(selectedEdge->GetSelectedObject(), edge);
  // Asked again, the same adapter answers.
  VyrIQelTopSelectedEdge_var again(edge);
  // Compares the interface pointers: a second adapter on the same edge would fail here even if it
  // returned that edge.
  EXPECT_EQ(again.Get(), selectedEdge.Get());
  VyrIQelTopSelectedVertex_var selectedVertex(vertex);
  ASSERT_TRUE(selectedVertex);
  EXPECT_EQ(selectedVertex->GetSelectedObject(), vertex);
  VyrIQelTopSelectedDomain_var selectedDomain(domain);
  ASSERT_TRUE(selectedDomain);
  EXPECT_EQ(selectedDomain->GetSelectedObject(), domain);
  // An edge is no vertex.
  VyrIQelTopSelectedVertex_var wrong(edge);
  // The mismatch shows as a handle that tests false, so it is never dereferenced.
  EXPECT_FALSE(wrong);
  EXPECT_STREQ(VyrIQelTopSelectedEdge::ClassName(), "VyrIQelTopSelectedEdge");
  EXPECT_EQ(VyrIQelTopSelectedEdge::MetaObject(), VyrIQelTopSelectedEdge::MetaObject());
}
