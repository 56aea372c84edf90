// The association of a mesh with its geometry, and its upkeep when the mesh changes.
#include "VyrIQelAssociativity.h"
#include "VyrIQelAssociativityPrivate.h"
#include "VyrIQelFullAssociativity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPath.h"

#include <gtest/gtest.h>
#include <vector>

// A unit quad is built and its geometry association taken through a full life: each geometry,
// given as a path, is turned into an identifier, mesh entities are tied to that identifier, and
// they are then looked up by the path again. The quad is then deleted and the association brought
// up to date, which has to drop the quad and its edge but keep the nodes. The last part writes one
// record through the full associativity interface of the same object and reads it back. The steps
// share one manager and build on each other, so their order matters.
TEST(Associativity, EntitiesAreFoundByTheirGeometryUntilDeleted)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart("face", "2D", nullptr, part);
  VyrIQelMesh* mesh = part->GetMesh();
  VyrQelMeshDomain* domain = nullptr;
  mesh->CreateDomain(part, domain);
  VyrQelNode* nodes[4] = {};
  const double xyz[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (int i = 0; i < 4; ++i)
    mesh->CreateNode(part, xyz[i], nodes[i]);
  VyrQelElement* quad = nullptr;
  mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4, nodes, quad);

  VyrIQelAssociativity* associativity = manager->GetAssociativity();
  auto* body = new VyrQelPath();
  auto* other = new VyrQelPath();
  other->AddObject(part);  // another geometry than the empty path
  int face = 0, again = 0, edge = 0, none = 0;
  // The same path asked twice has to give one identifier, or entities tied under the first number
  // would be lost to a later lookup.
  ASSERT_EQ(associativity->GetGeometryIdentifier(body, nullptr, face), S_OK);
  ASSERT_EQ(associativity->GetGeometryIdentifier(body, nullptr, again), S_OK);
  EXPECT_EQ(again, face);
  ASSERT_EQ(associativity->GetGeometryIdentifier(other, nullptr, edge), S_OK);
  EXPECT_NE(edge, face);
  EXPECT_EQ(associativity->GetGeometryIdentifier(nullptr, nullptr, none), E_INVALIDARG);

  ASSERT_EQ(associativity->AssociateElements(face, 1, &quad), S_OK);
  ASSERT_EQ(associativity->AssociateNodes(face, 4, nodes), S_OK);
  // An edge is named by its element and its index in it, here edge 0 of the quad, so it cannot
  // outlive the quad.
  const VyrQelEdge bottom(quad, 0);
  ASSERT_EQ(associativity->AssociateEdges(edge, 1, &bottom), S_OK);

  VyrQelListOfFEEntities found;
  ASSERT_EQ(associativity->GetAssociatedEntities(body, nullptr, found), S_OK);
  // The list counts from 1: found[1] holds the four nodes and found[2] the quad.
  ASSERT_EQ(found.Size(), 2);  // nodes, then elements
  EXPECT_EQ(found[1]->GetType(), VyrQelFEEntityType::Nodes);
  EXPECT_EQ(found[1]->GetNumberOfEntities(), 4);
  EXPECT_EQ(found[2]->GetElements()[0], quad);
  // Emptied so that the next size counts the groups of the next query alone.
  found.RemoveAll();
  ASSERT_EQ(associativity->GetAssociatedEntities(other, nullptr, found), S_OK);
  ASSERT_EQ(found.Size(), 1);
  EXPECT_EQ(found[1]->GetEdges()[0], bottom);
  found.RemoveAll();

  // Once the element is gone, neither it nor its edge is associated any more.
  mesh->DeleteElement(quad);
  VyrIQelAssociativityPrivate* upkeep = nullptr;
  ASSERT_EQ(associativity->QueryInterface(IID_VyrIQelAssociativityPrivate, reinterpret_cast<void**>(&upkeep)),
            S_OK);
  ASSERT_EQ(upkeep->Update(part), S_OK);
  upkeep->Release();
  EXPECT_EQ(associativity->GetAssociatedEntities(other, nullptr, found), S_FALSE);
  ASSERT_EQ(associativity->GetAssociatedEntities(body, nullptr, found), S_OK);
  // The one group left is that of the nodes, which were not deleted. The list is not emptied after
  // the S_FALSE query, so a size of 1 also shows that it added nothing.
  EXPECT_EQ(found.Size(), 1);
  found.RemoveAll();

  // Full associativity records keep what they were given.
  VyrIQelFullAssociativity* full = nullptr;
  ASSERT_EQ(associativity->QueryInterface(IID_VyrIQelFullAssociativity, reinterpret_cast<void**>(&full)),
            S_OK);
  auto* set = new VyrQelFEEntities(body, VyrQelFEEntityType::Nodes);
  set->AddNodes(2, nodes);
  VyrQelPath* paths[2] = {body, other};
  VyrCell* cells[2] = {nullptr, nullptr};
  ASSERT_EQ(full->Write(set, 2, paths, cells), S_OK);
  // The test gives up its reference here but reads the set again through the record below, so the
  // record must hold its own.
  set->Release();
  EXPECT_EQ(full->GetNumberOfRecords(), 1);
  VyrQelFEEntities* written = nullptr;
  int count = 0;
  VyrQelPath* const* writtenPaths = nullptr;
  VyrCell* const* writtenCells = nullptr;
  ASSERT_EQ(full->GetRecord(0, written, count, writtenPaths, writtenCells), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(written->GetNumberOfEntities(), 2);
  // Paths and cells run in parallel, two of each, and come back in the order given: index 1 is the
  // second path.
  EXPECT_EQ(writtenPaths[1], other);
  full->Release();

  body->Release();
  other->Release();
  domain->Release();
  part->Release();
  manager->Release();
}
