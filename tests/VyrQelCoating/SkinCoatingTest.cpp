#include "CoatingFixture.h"
#include "VyrQelCoating2DMeshMethods.h"

#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelFreeFaces.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

namespace
{

// Two unit hexahedra sharing the face x = 1, their free faces computed.
void TwoHexahedra(CoatingFixture& fixture)
{
  fixture.support.TwoHexahedra();
  VyrQelFreeFaces::ComputeGlobal(fixture.supports, 0);
}

// Whether every node of the element lies on the plane x = value.
bool OnPlaneX(const VyrQelElement* element, double value)
{
  for (int i = 0; i < element->GetNumberOfNodes(); ++i)
    if (element->GetNode(i)->GetCoordinates()[0] != value)
      return false;
  return true;
}

// Links faces of the element to a CAD face of the body: its free faces only, or all six.
void LinkFaces(CoatingFixture& fixture, VyrQelPath* body, VyrCell* cadFace, VyrQelElement* element, bool freeOnly)
{
  VyrIQelAssociativity* associativity = fixture.support.manager->GetAssociativity();
  int geometry = 0;
  associativity->GetGeometryIdentifier(body, cadFace, geometry);
  for (int f = 0; f < 6; ++f)
    if (!freeOnly || !((element->GetFaceMask() >> f) & 1))
    {
      const VyrQelFace face(element, f);
      associativity->AssociateFaces(geometry, 1, &face);
    }
}
}  // namespace

TEST(SkinCoating, CoversTheFreeFacesOfTwoHexahedra)
{
  CoatingFixture fixture("3D");
  TwoHexahedra(fixture);
  VyrQelCoating2DMeshMethods skins(fixture.coat, &fixture.supports, 1);
  EXPECT_EQ(skins.RunMeshMethod(), S_OK);
  const std::vector<VyrQelElement*> created = fixture.Coating();
  ASSERT_EQ(created.size(), 10u);
  double area = 0.0;
  for (const VyrQelElement* skin : created)
  {
    EXPECT_EQ(skin->GetConnectivity()->GetName(), "QD4");
    EXPECT_FALSE(OnPlaneX(skin, 1.0));  // never the shared face
    area += 1.0;
  }
  EXPECT_EQ(area, 10.0);  // the box [0, 2] x [0, 1] x [0, 1]: 2 + 2 + 2 + 2 + 1 + 1
  for (const VyrQelElement* hexahedron : fixture.support.elements)
    EXPECT_EQ(hexahedron->GetWork(), 1);
  // The table started at 8 entries and grew at the ninth face; every face is still found at its rank.
  EXPECT_EQ(skins.GetNumberOfFaces(), 10);
  EXPECT_GT(skins.GetFaceCapacity(), 8);
  std::vector<int> ranks;
  for (VyrQelElement* hexahedron : fixture.support.elements)
    for (int f = 0; f < 6; ++f)
      if (const int rank = skins.FindFace(hexahedron, f); rank >= 0)
        ranks.push_back(rank);
  std::sort(ranks.begin(), ranks.end());
  EXPECT_EQ(ranks, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  for (const int rank : ranks)
    EXPECT_NE(skins.GetCreatedElement(rank), nullptr);
}

TEST(SkinCoating, SkinsTakeTheAssociationsOfTheirFacesAndEdges)
{
  CoatingFixture fixture("3D");
  TwoHexahedra(fixture);
  const VyrBody_var box = VyrTestBodies::Box();
  VyrQelPath* path = fixture.BodyPath(box.Get());
  VyrIQelAssociativity* associativity = fixture.support.manager->GetAssociativity();
  // Every free face of both hexahedra on one CAD face, and the first hexahedron's first edge on a CAD edge.
  int faceGeometry = 0, edgeGeometry = 0;
  associativity->GetGeometryIdentifier(path, box->GetCell(2, 1), faceGeometry);
  associativity->GetGeometryIdentifier(path, box->GetCell(1, 1), edgeGeometry);
  for (VyrQelElement* hexahedron : fixture.support.elements)
    for (int f = 0; f < 6; ++f)
      if (!((hexahedron->GetFaceMask() >> f) & 1))
      {
        const VyrQelFace face(hexahedron, f);
        associativity->AssociateFaces(faceGeometry, 1, &face);
      }
  const VyrQelEdge edge(fixture.support.elements[0], 0);
  associativity->AssociateEdges(edgeGeometry, 1, &edge);

  VyrQelCoating2DMeshMethods skins(fixture.coat, &fixture.supports, 1);
  EXPECT_EQ(skins.RunMeshMethod(), S_OK);

  VyrQelListOfFEEntities onFace, onEdge;
  associativity->GetAssociatedEntities(path, box->GetCell(2, 1), onFace);
  associativity->GetAssociatedEntities(path, box->GetCell(1, 1), onEdge);
  int skinsOnFace = 0, skinEdges = 0;
  for (const VyrQelFEEntities* set : onFace)
    if (set->GetType() == VyrQelFEEntityType::Elements)
      skinsOnFace += set->GetNumberOfEntities();
  for (const VyrQelFEEntities* set : onEdge)
    if (set->GetType() == VyrQelFEEntityType::Edges)
      for (int i = 0; i < set->GetNumberOfEntities(); ++i)
        if (set->GetEdges()[i].GetElement()->GetMeshPart() == fixture.coat)
          ++skinEdges;
  EXPECT_EQ(skinsOnFace, 10);
  EXPECT_EQ(skinEdges, 2);  // the solid edge bounds two free faces, so two skins
}

TEST(SkinCoating, AnEdgeOnTheSharedFaceGoesToTheOneSkinBesideIt)
{
  // An outer edge of the first hexahedron on the plane x = 1: one of its two faces is the shared one,
  // which has no skin.
  CoatingFixture fixture("3D");
  TwoHexahedra(fixture);
  VyrQelElement* first = fixture.support.elements[0];
  const VyrIQelConnectivity* connectivity = first->GetConnectivity();
  int onShared = -1;
  for (int e = 0; e < connectivity->GetNumberOfEdges() && onShared < 0; ++e)
  {
    int count = 0;
    const int* local = nullptr;
    ASSERT_EQ(connectivity->GetEdgeNodes(e, count, local), S_OK);
    if (first->GetNode(local[0])->GetCoordinates()[0] == 1.0 &&
        first->GetNode(local[count - 1])->GetCoordinates()[0] == 1.0)
      onShared = e;
  }
  ASSERT_GE(onShared, 0);
  const VyrBody_var box = VyrTestBodies::Box();
  VyrQelPath* path = fixture.BodyPath(box.Get());
  VyrIQelAssociativity* associativity = fixture.support.manager->GetAssociativity();
  int edgeGeometry = 0;
  associativity->GetGeometryIdentifier(path, box->GetCell(1, 1), edgeGeometry);
  const VyrQelEdge edge(first, onShared);
  associativity->AssociateEdges(edgeGeometry, 1, &edge);

  VyrQelCoating2DMeshMethods skins(fixture.coat, &fixture.supports, 1);
  EXPECT_EQ(skins.RunMeshMethod(), S_OK);
  VyrQelListOfFEEntities onEdge;
  associativity->GetAssociatedEntities(path, box->GetCell(1, 1), onEdge);
  std::vector<const VyrQelElement*> skinsAlong;
  for (const VyrQelFEEntities* set : onEdge)
    if (set->GetType() == VyrQelFEEntityType::Edges)
      for (int i = 0; i < set->GetNumberOfEntities(); ++i)
        if (set->GetEdges()[i].GetElement()->GetMeshPart() == fixture.coat)
          skinsAlong.push_back(set->GetEdges()[i].GetElement());
  ASSERT_EQ(skinsAlong.size(), 1u);
  EXPECT_FALSE(OnPlaneX(skinsAlong[0], 1.0));
}

TEST(SkinCoating, LocalSpecificationsChooseAndKeepFaces)
{
  {
    // Type 2 without specification: nothing, and no failure.
    CoatingFixture fixture("3D");
    TwoHexahedra(fixture);
    VyrQelCoating2DMeshMethods skins(fixture.coat, &fixture.supports, 2);
    EXPECT_EQ(skins.RunMeshMethod(), S_OK);
    EXPECT_TRUE(fixture.Coating().empty());
  }
  {
    // A group of two free faces: included under type 2 they alone get skins; excluded under type 1
    // they alone get none, the table having grown past the faces the local pass entered.
    for (const int extraction : {1, 2})
    {
      SCOPED_TRACE(extraction);
      CoatingFixture fixture("3D");
      TwoHexahedra(fixture);
      const auto firstFree = [&](int element) {
        int f = 0;
        while ((fixture.support.elements[static_cast<std::size_t>(element)]->GetFaceMask() >> f) & 1)
          ++f;
        return f;
      };
      const int free0 = firstFree(0), free1 = firstFree(1);
      fixture.Specification(extraction, {fixture.FaceGroup({{0, free0}, {1, free1}})});
      VyrQelCoating2DMeshMethods skins(fixture.coat, &fixture.supports, extraction == 1 ? 2 : 1);
      EXPECT_EQ(skins.RunMeshMethod(), S_OK);
      EXPECT_EQ(fixture.Coating().size(), extraction == 1 ? 2u : 8u);
      EXPECT_EQ(skins.GetNumberOfFaces(), extraction == 1 ? 2 : 10);
      for (const int rank : {skins.FindFace(fixture.support.elements[0], free0),
                             skins.FindFace(fixture.support.elements[1], free1)})
        EXPECT_EQ(skins.GetCreatedElement(rank) != nullptr, extraction == 1);
    }
  }
  {
    // An extraction type of neither kind: the run fails and says so, but the group's faces are
    // still kept from the global pass, which skins the other eight.
    CoatingFixture fixture("3D");
    TwoHexahedra(fixture);
    std::vector<std::pair<int, int>> group;
    for (int element = 0; element < 2; ++element)
    {
      int f = 0;
      while ((fixture.support.elements[static_cast<std::size_t>(element)]->GetFaceMask() >> f) & 1)
        ++f;
      group.emplace_back(element, f);
    }
    fixture.Specification(3, {fixture.FaceGroup(group)});
    VyrQelCoating2DMeshMethods skins(fixture.coat, &fixture.supports, 1);
    EXPECT_EQ(skins.RunMeshMethod(), E_FAIL);
    EXPECT_EQ(fixture.Coating().size(), 8u);
    EXPECT_EQ(fixture.ErrorKeys(), std::vector<std::string>{"CoatingERR_0003"});
    for (const auto& [element, face] : group)
    {
      const int rank = skins.FindFace(fixture.support.elements[static_cast<std::size_t>(element)], face);
      ASSERT_GE(rank, 0);
      EXPECT_EQ(skins.GetCreatedElement(rank), nullptr);
    }
  }
}

TEST(SkinCoating, RefusesAnUnknownTypeOrAnEmptySupportAndSkipsLoneSolids)
{
  {
    CoatingFixture fixture("3D");
    TwoHexahedra(fixture);
    VyrQelCoating2DMeshMethods skins(fixture.coat, &fixture.supports, 3);
    EXPECT_EQ(skins.RunMeshMethod(), E_FAIL);
    EXPECT_TRUE(fixture.Coating().empty());
    EXPECT_EQ(fixture.ErrorKeys(), std::vector<std::string>{"CoatingERR_0005"});
  }
  {
    // A support without elements: nothing to skin, and the run says so.
    CoatingFixture fixture("3D");
    VyrQelCoating2DMeshMethods skins(fixture.coat, &fixture.supports, 1);
    EXPECT_EQ(skins.RunMeshMethod(), E_FAIL);
    EXPECT_TRUE(fixture.Coating().empty());
    EXPECT_EQ(fixture.ErrorKeys(), std::vector<std::string>{"CoatingERR_0002"});
  }
  {
    // A hexahedron without neighbour hides no face: the global pass leaves it.
    CoatingFixture fixture("3D");
    fixture.support.Nodes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
    fixture.support.Element("HE8", {0, 1, 2, 3, 4, 5, 6, 7});
    VyrQelFreeFaces::ComputeGlobal(fixture.supports, 0);
    VyrQelCoating2DMeshMethods skins(fixture.coat, &fixture.supports, 1);
    EXPECT_EQ(skins.RunMeshMethod(), S_OK);
    EXPECT_TRUE(fixture.Coating().empty());
  }
  {
    // Without a coating part or without supports there is nothing to coat.
    CoatingFixture fixture("3D");
    TwoHexahedra(fixture);
    VyrQelCoating2DMeshMethods noPart(nullptr, &fixture.supports, 1);
    EXPECT_EQ(noPart.RunMeshMethod(), E_FAIL);
    VyrQelCoating2DMeshMethods noSupports(fixture.coat, nullptr, 1);
    EXPECT_EQ(noSupports.RunMeshMethod(), E_FAIL);
    EXPECT_EQ(fixture.ErrorKeys(), std::vector<std::string>{"CoatingERR_0002"});
    EXPECT_TRUE(fixture.Coating().empty());
  }
}

TEST(SkinCoating, QuadraticTetrahedraGiveSixNodeSkinsInTheirFaceOrder)
{
  // Two ten-node tetrahedra on either side of the triangle z = 0 that they share.
  CoatingFixture fixture("3D");
  fixture.support.Nodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1},                // corners
                         {0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0},                                // shared face
                         {0, 0, 0.5}, {0.5, 0, 0.5}, {0, 0.5, 0.5},                              // upper
                         {0, 0, -0.5}, {0.5, 0, -0.5}, {0, 0.5, -0.5}});                         // lower
  fixture.support.Element("TE10", {0, 1, 2, 3, 5, 6, 7, 8, 9, 10});
  fixture.support.Element("TE10", {0, 2, 1, 4, 7, 6, 5, 11, 13, 12});
  VyrQelFreeFaces::ComputeGlobal(fixture.supports, 0);
  VyrQelCoating2DMeshMethods skins(fixture.coat, &fixture.supports, 1);
  EXPECT_EQ(skins.RunMeshMethod(), S_OK);
  const std::vector<VyrQelElement*> created = fixture.Coating();
  ASSERT_EQ(created.size(), 6u);
  for (const VyrQelElement* skin : created)
  {
    ASSERT_EQ(skin->GetConnectivity()->GetName(), "TR6");
    bool onShared = true;
    for (int k = 0; k < 3; ++k)
      onShared = onShared && skin->GetNode(k)->GetCoordinates()[2] == 0.0;
    EXPECT_FALSE(onShared);
    // Corners first, then the middles of the sides 0-1, 1-2 and 2-0.
    for (int k = 0; k < 3; ++k)
    {
      const double* a = skin->GetNode(k)->GetCoordinates();
      const double* b = skin->GetNode((k + 1) % 3)->GetCoordinates();
      const double* m = skin->GetNode(3 + k)->GetCoordinates();
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(m[c], 0.5 * (a[c] + b[c])) << "side " << k;
    }
  }
}

// A specification may name CAD faces instead of groups: the free faces of the first hexahedron are
// linked to one face of a box, and a specification names that face. Including it (type 1, no global
// pass) skins those five faces alone; excluding it (type 2, global pass) skins the five others.
TEST(SkinCoating, ASpecificationOnACadFaceTakesTheElementFacesLinkedToIt)
{
  for (const int extraction : {1, 2})
  {
    SCOPED_TRACE(extraction);
    CoatingFixture fixture("3D");
    TwoHexahedra(fixture);
    const VyrBody_var box = VyrTestBodies::Box();
    VyrCell* cadFace = box->GetCell(2, 1);
    VyrQelPath* body = fixture.BodyPath(box.Get());
    VyrQelElement* first = fixture.support.elements[0];
    LinkFaces(fixture, body, cadFace, first, /*freeOnly=*/true);
    fixture.Specification(extraction, {fixture.CellPath(body, cadFace)});

    VyrQelCoating2DMeshMethods skins(fixture.coat, &fixture.supports, extraction == 1 ? 2 : 1);
    EXPECT_EQ(skins.RunMeshMethod(), S_OK);
    EXPECT_EQ(fixture.Coating().size(), 5u);
    EXPECT_EQ(skins.GetNumberOfFaces(), extraction == 1 ? 5 : 10);
    for (int f = 0; f < 6; ++f)
      if (!((first->GetFaceMask() >> f) & 1))
      {
        const int rank = skins.FindFace(first, f);
        ASSERT_GE(rank, 0);
        EXPECT_EQ(skins.GetCreatedElement(rank) != nullptr, extraction == 1);
      }
    EXPECT_TRUE(fixture.ErrorKeys().empty());
  }
}

TEST(SkinCoating, AnInvalidLocalTypeFailsAndKeepsItsFacesBare)
{
  // The faces of a specification with an unknown extraction type are entered but get no skin, so the
  // global pass leaves them bare too; the run reports the invalid specification.
  CoatingFixture fixture("3D");
  TwoHexahedra(fixture);
  int free0 = 0;
  while ((fixture.support.elements[0]->GetFaceMask() >> free0) & 1)
    ++free0;
  fixture.Specification(7, {fixture.FaceGroup({{0, free0}})});
  VyrQelCoating2DMeshMethods skins(fixture.coat, &fixture.supports, 1);
  EXPECT_EQ(skins.RunMeshMethod(), E_FAIL);
  EXPECT_EQ(fixture.ErrorKeys(), std::vector<std::string>{"CoatingERR_0003"});
  EXPECT_EQ(fixture.Coating().size(), 9u);
  EXPECT_EQ(skins.GetNumberOfFaces(), 10);
  EXPECT_EQ(skins.GetCreatedElement(skins.FindFace(fixture.support.elements[0], free0)), nullptr);
}

TEST(SkinCoating, ASpecificationSkinsOnlyTheFreeFacesItNames)
{
  // Every face of the first hexahedron in an included group, every face of the second linked to an
  // included CAD face: the shared face x = 1 is named by both, yet only the ten free faces get skins
  // and the shared one is not even entered.
  CoatingFixture fixture("3D");
  TwoHexahedra(fixture);
  fixture.Specification(1, {fixture.FaceGroup({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}})});
  const VyrBody_var box = VyrTestBodies::Box();
  VyrCell* cadFace = box->GetCell(2, 1);
  VyrQelPath* body = fixture.BodyPath(box.Get());
  LinkFaces(fixture, body, cadFace, fixture.support.elements[1], /*freeOnly=*/false);
  fixture.Specification(1, {fixture.CellPath(body, cadFace)});

  VyrQelCoating2DMeshMethods skins(fixture.coat, &fixture.supports, 2);
  EXPECT_EQ(skins.RunMeshMethod(), S_OK);
  const std::vector<VyrQelElement*> created = fixture.Coating();
  EXPECT_EQ(created.size(), 10u);
  for (const VyrQelElement* skin : created)
    EXPECT_FALSE(OnPlaneX(skin, 1.0));
  EXPECT_EQ(skins.GetNumberOfFaces(), 10);
  for (VyrQelElement* hexahedron : fixture.support.elements)
    for (int f = 0; f < 6; ++f)
      if ((hexahedron->GetFaceMask() >> f) & 1)
      {
        EXPECT_EQ(skins.FindFace(hexahedron, f), -1);
      }
  EXPECT_TRUE(fixture.ErrorKeys().empty());
}
