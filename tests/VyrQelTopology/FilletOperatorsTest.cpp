#include "../VyrQelTopologyBase/LoadedBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperCreateFilletPropagation.h"
#include "VyrQelTopOperCreateFillets.h"
#include "VyrQelTopOperDeleteFillets.h"
#include "VyrQelTopVertex.h"
#include <gtest/gtest.h>

namespace
{
template <class Operator>
VyrHandle<Operator> Bound(VyrIQelTopology* topology)
{
  VyrHandle<Operator> oper;
  oper.Attach(new Operator());
  oper->SetTopology(topology);
  return oper;
}
}

// The fillet operators run only right after the load, and need the algorithm layer to run at all.
TEST(FilletOperators, RunOnlyAtTheStepAfterTheLoadAndNeedTheAlgorithmLayer)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrHandle<VyrQelTopOperCreateFillets> create = Bound<VyrQelTopOperCreateFillets>(&box.topology);
  VyrHandle<VyrQelTopOperCreateFilletPropagation> propagate =
      Bound<VyrQelTopOperCreateFilletPropagation>(&box.topology);

  box.manager->SetStep(VyrQelStepTopologyComputed);
  EXPECT_EQ(create->InternalCheck(), E_FAIL);

  box.manager->SetStep(VyrQelStepTopologyDefinition);
  EXPECT_EQ(create->InternalCheck(), S_OK);
  // The fixture's topology has no algorithm layer, so nothing can be recognised.
  EXPECT_EQ(create->Run(), E_FAIL);
  EXPECT_EQ(propagate->InternalCheck(), E_UNEXPECTED);
  EXPECT_EQ(propagate->Run(), E_UNEXPECTED);
}

// The deletion takes a copy of the faces it is given, and refuses anything but faces.
TEST(FilletOperators, DeletionChecksItsFaces)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  box.manager->SetStep(VyrQelStepTopologyDefinition);
  VyrHandle<VyrQelTopOperDeleteFillets> deletion = Bound<VyrQelTopOperDeleteFillets>(&box.topology);

  EXPECT_EQ(deletion->InternalCheck(), S_FALSE) << "no list";
  VyrQelListOfTopologicalObject empty;
  deletion->SetFaces(&empty);
  EXPECT_EQ(deletion->InternalCheck(), S_FALSE) << "no face";

  VyrQelListOfTopologicalObject faces;
  for (auto& [cadFace, face] : box.faces)
    faces.Append(face);
  deletion->SetFaces(&faces);
  faces.RemoveAll();
  EXPECT_EQ(deletion->InternalCheck(), S_OK) << "the operator keeps its own copy";

  faces.Append(box.faces.begin()->second);
  faces.Append(box.vertices.begin()->second);
  deletion->SetFaces(&faces);
  EXPECT_EQ(deletion->InternalCheck(), E_FAIL) << "a vertex among the faces";
  EXPECT_EQ(deletion->Run(), E_FAIL) << "no algorithm layer";

  // A null entry would be counted in the record and then skipped: such a list is refused.
  faces.RemoveAll();
  faces.Append(box.faces.begin()->second);
  faces.Append(nullptr);
  deletion->SetFaces(&faces);
  EXPECT_EQ(deletion->InternalCheck(), E_FAIL) << "a null entry among the faces";

  deletion->SetFaces(nullptr);
  EXPECT_EQ(deletion->InternalCheck(), S_FALSE);
}
