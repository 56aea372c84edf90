// The domains that a capture of CAD faces lies on: each group of listed faces gives the domain its
// candidate points locate, or the one domain that all its boundary edges touch, and a group whose
// boundary ends at a dangling vertex stops the search.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrIQelMeshManager.h"
#include "VyrMathBox.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTopExternalFacesCapture.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Two 20 x 20 squares side by side, a domain each.
VyrBody_var TwoSquares()
{
  return VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}},
                                        {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}}});
}

VyrMathBox BoxOf(const VyrCell& cell)
{
  VyrMathBox box;
  cell.GetBoundingBox(box);
  return box;
}

bool Holds(const VyrMathBox& box, double x, double y)
{
  double low[3];
  double high[3];
  box.GetLimits(low[0], high[0], low[1], high[1], low[2], high[2]);
  return low[0] <= x && x <= high[0] && low[1] <= y && y <= high[1];
}

// The face of the body whose box holds the point.
VyrCell* FaceAt(VyrBody* body, double x, double y)
{
  for (int i = 1; i <= body->GetNumberOfCells(2); ++i)
  {
    VyrCell* face = body->GetCell(2, i);
    if (face && Holds(BoxOf(*face), x, y))
      return face;
  }
  return nullptr;
}

// The domain of the built topology that holds the face's centre.
VyrQelTopDomain* DomainAt(VyrQelTopManager& manager, double x, double y)
{
  for (VyrQelTopologicalObject* object = manager.GetFirstDomain(); object; object = object->GetNext())
  {
    auto* domain = static_cast<VyrQelTopDomain*>(object);
    VyrMathBox box;
    if (domain->IsActive() && SUCCEEDED(domain->Get3DBoundingBox(box, 0.0)) && Holds(box, x, y))
      return domain;
  }
  return nullptr;
}

struct Search
{
  HRESULT result = E_FAIL;
  int status = -1;
  std::vector<VyrQelTopologicalObject*> domains;
  std::string trace;
};

// RetrieveDomains on the faces of the body at the given points, all in one path, with the
// associativity of an empty mesh manager (no mesh candidates).
Search Retrieve(VyrTestBuiltTopology& built, const std::vector<std::vector<double>>& at, double tolerance)
{
  Search search;
  VyrIQelMeshManager* made = nullptr;
  VyrQelMeshManagerServices::CreateManager(made);
  VyrHandle<VyrIQelMeshManager> meshes;
  meshes.Attach(made);
  VyrQelPath* path = nullptr;
  if (FAILED(VyrQelPathFactory::BuildFromObject(built.base.body.operator->(), path)))
    return search;
  std::vector<VyrCell*> faces;
  for (const std::vector<double>& point : at)
    faces.push_back(FaceAt(built.base.body.operator->(), point[0], point[1]));
  path->SetCells(faces);
  VyrQelListOfPath paths;
  paths.Append(path);
  path->Release();

  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  VyrQelTopExternalFacesCapture capture;
  EXPECT_EQ(capture.Initialize(&paths), S_OK);
  VyrQelListOfTopologicalObject domains;
  search.result = capture.RetrieveDomains(&built.Manager(), meshes->GetAssociativity(), tolerance, domains, search.status);
  search.trace = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  for (int i = 0; i < domains.Size(); ++i)
    search.domains.push_back(domains.GetAt(i));
  return search;
}
}  // namespace

TEST(ExternalFacesDomains, EachGroupOfFacesGivesTheDomainUnderIt)
{
  VyrTestBuiltTopology built(TwoSquares(), 5.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopDomain* left = DomainAt(built.Manager(), 10, 10);
  VyrQelTopDomain* right = DomainAt(built.Manager(), 30, 10);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  ASSERT_NE(left, right);

  // Located by the grid of candidate points on the face; with a negative tolerance no candidate is
  // near enough and the domain that every boundary edge touches answers.
  for (const double tolerance : {0.1, -1.0})
  {
    SCOPED_TRACE(tolerance);
    for (const auto& [x, domain] : std::vector<std::pair<double, VyrQelTopDomain*>>{{10, left}, {30, right}})
    {
      const Search search = Retrieve(built, {{x, 10}}, tolerance);
      EXPECT_EQ(search.result, S_OK);
      EXPECT_EQ(search.status, 0);
      EXPECT_EQ(search.domains, std::vector<VyrQelTopologicalObject*>{domain});
      EXPECT_NE(search.trace.find("RetrieveDomains: domain = "), std::string::npos) << search.trace;
    }
  }

  // Both faces form one group: a candidate locates the first face's domain; without candidates the
  // group's boundary touches the two domains and no single one answers.
  Search both = Retrieve(built, {{10, 10}, {30, 10}}, 0.1);
  EXPECT_EQ(both.result, S_OK);
  EXPECT_EQ(both.domains.size(), 1u);
  both = Retrieve(built, {{10, 10}, {30, 10}}, -1.0);
  EXPECT_EQ(both.result, S_OK);
  EXPECT_EQ(both.status, 0);
  EXPECT_TRUE(both.domains.empty());
  EXPECT_NE(both.trace.find("RetrieveDomains: Pas de domaine trouv\xe9 pour le groupe = 1 du support = 0"),
            std::string::npos)
      << both.trace;

  // Once the shared side is switched off the two faces lie on one domain.
  VyrQelTopEdge* shared = LastSharedEdge(built.Manager());
  ASSERT_NE(shared, nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(built.modifier->InactivateEdge(shared, merged, 0, 0, nullptr), S_OK);
  both = Retrieve(built, {{10, 10}, {30, 10}}, -1.0);
  EXPECT_EQ(both.result, S_OK);
  ASSERT_EQ(both.domains.size(), 1u);
  EXPECT_TRUE(static_cast<VyrQelTopDomain*>(both.domains[0])->IsActive());
}

TEST(ExternalFacesDomains, AGroupBoundaryEndingAtADanglingVertexStopsTheSearch)
{
  // The side between the squares is cut 2 above the bottom and its upper piece switched off: the
  // lower piece is a crack whose upper end has one edge.
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, 2, 0}, {20, 20, 0}, {0, 20, 0}},
                                                            {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}, {20, 2, 0}}}),
                             5.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopEdge* upper = ActiveEdgeOfLength(built.Manager(), 18.0);
  ASSERT_NE(upper, nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(built.modifier->InactivateEdge(upper, merged, 0, 0, nullptr), S_OK);

  const Search search = Retrieve(built, {{10, 10}}, 0.1);
  EXPECT_EQ(search.result, E_FAIL);
  EXPECT_EQ(search.status, 1);
  EXPECT_TRUE(search.domains.empty());
}

TEST(ExternalFacesDomains, MissingInputsAndAnEmptyListAreAnsweredAtOnce)
{
  VyrTestBuiltTopology built(TwoSquares(), 5.0);
  ASSERT_EQ(built.built, S_OK);
  VyrIQelMeshManager* made = nullptr;
  VyrQelMeshManagerServices::CreateManager(made);
  VyrHandle<VyrIQelMeshManager> meshes;
  meshes.Attach(made);
  VyrQelListOfTopologicalObject domains;
  int status = -1;
  VyrQelTopExternalFacesCapture capture;
  EXPECT_EQ(capture.RetrieveDomains(&built.Manager(), meshes->GetAssociativity(), 0.1, domains, status),
            E_UNEXPECTED);  // no paths yet
  EXPECT_EQ(status, 0);
  VyrQelListOfPath none;
  ASSERT_EQ(capture.Initialize(&none), S_OK);
  EXPECT_EQ(capture.RetrieveDomains(nullptr, meshes->GetAssociativity(), 0.1, domains, status), E_UNEXPECTED);
  EXPECT_EQ(capture.RetrieveDomains(&built.Manager(), nullptr, 0.1, domains, status), E_UNEXPECTED);
  EXPECT_EQ(capture.RetrieveDomains(&built.Manager(), meshes->GetAssociativity(), 0.1, domains, status), S_OK);
  EXPECT_EQ(domains.Size(), 0);
}
