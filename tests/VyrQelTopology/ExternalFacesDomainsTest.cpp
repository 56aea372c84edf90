// The domains that a capture of CAD faces lies on: each group of listed faces gives the domain its
// candidate points locate, or the one domain that all its boundary edges touch, and a group whose
// boundary ends at a dangling vertex stops the search.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrFace.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathBox.h"
#include "VyrMathVector.h"
#include "VyrPvqTopologicalOperator.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelPathServices.h"
#include "VyrQelTopExternalFacesCapture.h"
#include "VyrQelTraceServices.h"
#include "VyrRawColldouble.h"
#include "VyrSurParam.h"
#include "VyrSurface.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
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

// RetrieveDomains on the given faces of the body, all in one path, with the associativity of an
// empty mesh manager (no mesh candidates).
Search RetrieveOn(VyrTestBuiltTopology& built, const std::vector<VyrCell*>& faces, double tolerance)
{
  Search search;
  VyrIQelMeshManager* made = nullptr;
  VyrQelMeshManagerServices::CreateManager(made);
  VyrHandle<VyrIQelMeshManager> meshes;
  meshes.Attach(made);
  VyrQelPath* path = nullptr;
  if (FAILED(VyrQelPathFactory::BuildFromObject(built.base.body.operator->(), path)))
    return search;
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

// The same on the faces of the body at the given points.
Search Retrieve(VyrTestBuiltTopology& built, const std::vector<std::vector<double>>& at, double tolerance)
{
  std::vector<VyrCell*> faces;
  for (const std::vector<double>& point : at)
    faces.push_back(FaceAt(built.base.body.operator->(), point[0], point[1]));
  return RetrieveOn(built, faces, tolerance);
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

// The candidates of a face are the 8 x 8 grid of its parameter box; on a triangle the walk gives,
// in their order, only those that lie inside the face, each at its place on the surface with the
// surface's unit normal, and ends having passed every candidate.
TEST(ExternalFacesDomains, TheCandidateWalkSkipsThePointsOutsideAFace)
{
  const VyrMathVector corners[3] = {{0, 0, 0}, {20, 0, 0}, {7.3, 16.1, 0}};
  VyrBody_var body = VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {20, 0, 0}, {7.3, 16.1, 0}});
  ASSERT_TRUE(body);
  auto* face = static_cast<VyrFace*>(body->GetCell(2, 1));
  ASSERT_NE(face, nullptr);
  const VyrSurface* surface = face->GetSurface();
  ASSERT_NE(surface, nullptr);
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body.operator->(), path), S_OK);
  VyrIQelMeshManager* made = nullptr;
  VyrQelMeshManagerServices::CreateManager(made);
  VyrHandle<VyrIQelMeshManager> meshes;
  meshes.Attach(made);
  int count = 0;
  VyrRawColldouble params;
  ASSERT_EQ(VyrQelTopExternalFacesCapture::ComputeCandidatePoints(path, face, meshes->GetAssociativity(), 0.1,
                                                                  count, params),
            S_OK);
  ASSERT_EQ(count, 64);  // no mesh: the grid alone

  // Inside the triangle, clear of its sides.
  const auto inside = [&corners](const VyrMathVector& p) {
    for (int k = 0; k < 3; ++k)
    {
      const VyrMathVector& a = corners[k];
      const VyrMathVector& b = corners[(k + 1) % 3];
      const VyrMathVector& c = corners[(k + 2) % 3];
      const double side = ((b - a) ^ (p - a))[2];
      if (side * ((b - a) ^ (c - a))[2] <= 1e-6 * (b - a).Norm())
        return false;
    }
    return true;
  };
  std::vector<int> expected;
  std::vector<VyrMathVector> places;
  for (int k = 0; k < count; ++k)
  {
    VyrSurParam uv;
    uv.SetParam(params[2 * k + 1], params[2 * k + 2], surface);
    double xyz[3];
    surface->EvalPoint(uv, xyz);
    places.emplace_back(xyz);
    if (inside(places.back()))
      expected.push_back(k);
  }
  ASSERT_GT(expected.size(), 0u);
  ASSERT_LT(expected.size(), 64u);

  const std::unique_ptr<VyrPvqTopologicalOperator> op(
      VyrPvqCreateTopologicalOperator(face->GetFactory(), nullptr, nullptr));
  std::vector<int> walked;
  int index = 0;
  for (int guard = 0; guard < count; ++guard)
  {
    unsigned char found = 0;
    double point[3];
    double normal[3];
    ASSERT_EQ(VyrQelTopExternalFacesCapture::ComputeNextPoint(path, face, op.get(), 0.0, count, params, index,
                                                              found, point, normal),
              S_OK);
    if (!found)
      break;
    walked.push_back(index - 1);
    EXPECT_LT((VyrMathVector(point) - places[static_cast<std::size_t>(index - 1)]).Norm(), 1e-9);
    EXPECT_NEAR(std::fabs(normal[2]), 1.0, 1e-9);
  }
  EXPECT_EQ(walked, expected);
  EXPECT_EQ(index, count);
  path->Release();
}

// All the faces of a box make one group that has no boundary: no domain can be found inside it, and
// the search stops with status 4.
TEST(ExternalFacesDomains, AGroupWithoutBoundaryStopsTheSearch)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::Box(10.0, 10.0, 10.0), 5.0);
  ASSERT_EQ(built.built, S_OK);
  VyrBody* body = built.base.body.operator->();
  std::vector<VyrCell*> faces;
  for (int i = 1; i <= body->GetNumberOfCells(2); ++i)
    faces.push_back(body->GetCell(2, i));
  ASSERT_EQ(faces.size(), 6u);
  const Search all = RetrieveOn(built, faces, 0.1);
  EXPECT_EQ(all.result, E_FAIL);
  EXPECT_EQ(all.status, 4);
  EXPECT_TRUE(all.domains.empty());
  // One face of it has its four sides as boundary and is found.
  const Search one = RetrieveOn(built, {faces[0]}, 0.1);
  EXPECT_EQ(one.result, S_OK);
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.domains.size(), 1u);
}

// The source mesh adds the centroids of its element faces on the face to the grid, brought back onto
// the face: a quadrangle centred just beside the face projects onto its border and one centred far
// from it onto nothing, so neither adds a point, and no more than ten are taken.
TEST(ExternalFacesDomains, TheMeshAddsAtMostTenCentroidsThatLieOnTheFace)
{
  VyrBody_var body = VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}});
  ASSERT_TRUE(body);
  auto* face = static_cast<VyrFace*>(body->GetCell(2, 1));
  ASSERT_NE(face, nullptr);
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body.operator->(), path), S_OK);
  VyrQelPath* facePath = VyrQelPathServices::BuildSubPath(path, face);
  ASSERT_NE(facePath, nullptr);

  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart("source", "2D", nullptr, part);
  VyrIQelMesh* mesh = part->GetMesh();
  VyrQelMeshDomain* domain = nullptr;
  mesh->CreateDomain(part, domain);
  // Two quadrangles past the face's side x = 20, then twelve on it, each centred at (1.5 k + 1, 10).
  std::vector<double> centres = {30.0, 20.05};
  for (int k = 0; k < 12; ++k)
    centres.push_back(1.5 * k + 1.0);
  std::vector<VyrQelElement*> elements;
  for (double x : centres)
  {
    const double xyz[4][3] = {{x - 0.5, 9.5, 0}, {x + 0.5, 9.5, 0}, {x + 0.5, 10.5, 0}, {x - 0.5, 10.5, 0}};
    VyrQelNode* nodes[4] = {};
    for (int i = 0; i < 4; ++i)
      mesh->CreateNode(part, xyz[i], nodes[i]);
    VyrQelElement* quad = nullptr;
    mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4, nodes, quad);
    ASSERT_NE(quad, nullptr);
    elements.push_back(quad);
  }
  VyrIQelAssociativity* associativity = manager->GetAssociativity();
  int identifier = 0;
  ASSERT_EQ(associativity->GetGeometryIdentifier(facePath, face, identifier), S_OK);
  ASSERT_EQ(associativity->AssociateElements(identifier, static_cast<int>(elements.size()), elements.data()), S_OK);

  int count = 0;
  VyrRawColldouble params;
  ASSERT_EQ(VyrQelTopExternalFacesCapture::ComputeCandidatePoints(path, face, associativity, 0.1, count, params), S_OK);
  ASSERT_EQ(count, 64 + 10);
  const VyrSurface* surface = face->GetSurface();
  for (int k = 0; k < 10; ++k)
  {
    VyrSurParam uv;
    uv.SetParam(params[2 * (64 + k) + 1], params[2 * (64 + k) + 2], surface);
    double xyz[3];
    surface->EvalPoint(uv, xyz);
    EXPECT_LT((VyrMathVector(xyz) - VyrMathVector(centres[static_cast<std::size_t>(k) + 2], 10.0, 0.0)).Norm(), 1e-6)
        << "mesh candidate " << k;
  }

  domain->Release();
  part->Release();
  manager->Release();
  facePath->Release();
  path->Release();
}
