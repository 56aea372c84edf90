// The mesher of parts on a polyhedral surface, asked by a host: it reads its sizes from the part's
// rules, hands the surface to the host's other surface mesher and writes back the mesh it makes;
// a support of another kind, a mesher that fails and elements on unknown nodes fail the request.
#include "VyrEQelPoly_RulesMesher.h"
#include "VyrHostOptions.h"
#include "VyrHostRules.h"
#include "VyrIPolySurface.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrMshSurfaceMesher.h"
#include "VyrObject.h"
#include "VyrPolyMeshImpl.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPath.h"
#include "VyrQelPolySurface.h"
#include "VyrQelRulesSetServicesPrivate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A host object holding a square of side 100 in z = 0 cut into two triangles, or one triangle with
// a repeated vertex; one reference for the caller.
VyrQelPolySurface* Square(bool degenerate = false)
{
  auto triangles = VyrPolyMeshImpl::New();
  const double points[4][3] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
  for (const auto& p : points)
    triangles->AddVertex(p);
  if (degenerate)
    triangles->AddTriangle(1, 2, 2);
  else
  {
    triangles->AddTriangle(1, 2, 3);
    triangles->AddTriangle(1, 3, 4);
  }
  auto* surface = new VyrIPolySurface(std::move(triangles), nullptr, nullptr, nullptr);
  auto* holder = new VyrQelPolySurface(surface);
  surface->Release();
  return holder;
}

// A mesh part of the polyhedral mesher on a support that ends on `support`, with the host's rules.
class PolyPart
{
public:
  PolyPart(VyrBaseUnknown* support, double size, VyrHostShape shape, int order = 1)
  {
    VyrQelMeshManagerServices::CreateManager(_manager);
    _analysis = new VyrObject("VyrHostAnalysis");
    _manager->SetFeature(_analysis);
    VyrHostOptions options;
    options.Size = size;
    options.Shape = shape;
    options.Order = order;
    VyrQelRulesSet_var rules;
    std::string message;
    EXPECT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;
    VyrUnicodeString text;
    VyrQelRulesSetServicesPrivate::WriteToBuffer(rules.Get(), text);
    _feature = new VyrObject("VyrQelPoly_RulesMesher_Memory");
    _manager->CreateMeshPart("part", "2D", _feature, part);
    auto* path = new VyrQelPath(std::vector<VyrBaseUnknown*>{support});
    part->SetSupport(path);
    path->Release();
    part->SetParameter("Mesh", VyrHostRules::RulesParameter(options.Command), text);
    _feature->QueryInterface(IID_VyrIQelMesher, reinterpret_cast<void**>(&mesher));
  }
  ~PolyPart()
  {
    if (mesher)
      mesher->Release();
    part->Release();
    _feature->Release();
    _manager->Release();
    _analysis->Release();
  }
  PolyPart(const PolyPart&) = delete;
  PolyPart& operator=(const PolyPart&) = delete;

  VyrEQelPoly_RulesMesher* Frame() const
  {
    return mesher ? dynamic_cast<VyrEQelPoly_RulesMesher*>(mesher->GetImpl()) : nullptr;
  }
  VyrIQelMeshPart* part = nullptr;
  VyrIQelMesher* mesher = nullptr;

private:
  VyrIQelMeshManager* _manager = nullptr;
  VyrBaseUnknown* _analysis = nullptr;
  VyrBaseUnknown* _feature = nullptr;
};
}  // namespace

TEST(PolyMesher, ASupportOfAnotherKindIsRefused)
{
  auto* other = new VyrObject("VyrHostBody");
  PolyPart request(other, 10.0, VyrHostShape::QuadDominant);
  other->Release();
  ASSERT_NE(request.mesher, nullptr);
  ASSERT_NE(request.Frame(), nullptr);
  EXPECT_EQ(request.mesher->Check(nullptr), E_INVALIDARG);
  EXPECT_EQ(request.mesher->Check(request.part), E_FAIL);
  EXPECT_EQ(request.mesher->Mesh(request.part), E_FAIL);
  EXPECT_EQ(request.mesher->Mesh(nullptr), E_FAIL);
  EXPECT_EQ(request.part->GetMesh()->GetNumberOfElements(), 0);
}

TEST(PolyMesher, TheRuleGivesSizeShapeAndOrder)
{
  auto* holder = Square();
  {
    PolyPart request(holder, 12.5, VyrHostShape::QuadDominant, 2);
    VyrEQelPoly_RulesMesher* frame = request.Frame();
    ASSERT_NE(frame, nullptr);
    // Before a request the defaults hold.
    EXPECT_DOUBLE_EQ(frame->GetMeshSize(), 10.0);
    EXPECT_STREQ(frame->GetElementType(), "Triangle");
    EXPECT_EQ(frame->GetElementOrder(), 1);
    EXPECT_EQ(request.mesher->Check(request.part), S_OK);
    ASSERT_EQ(frame->Init(request.part), S_OK);
    ASSERT_EQ(frame->Initialize(), S_OK);
    EXPECT_DOUBLE_EQ(frame->GetMeshSize(), 12.5);
    EXPECT_STREQ(frame->GetElementType(), "QuadDominant");
    EXPECT_EQ(frame->GetElementOrder(), 2);
    frame->Remove();
  }
  holder->Release();
}

namespace
{
struct PartMesh
{
  int triangles = 0;
  int quadrangles = 0;
  int others = 0;
  double area = 0.0;
  double meanEdge = 0.0;
};

// The elements of the part and their area in z = 0 (each split into triangles from its first node).
PartMesh Measure(VyrIQelMeshPart* part)
{
  PartMesh mesh;
  int edges = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    const int count = element->GetNumberOfNodes();
    VyrQelNode** nodes = element->GetNodes();
    if (count == 3)
      ++mesh.triangles;
    else if (count == 4)
      ++mesh.quadrangles;
    else
    {
      ++mesh.others;
      continue;
    }
    for (int k = 0; k < count; ++k)
    {
      const double* a = nodes[k]->GetCoordinates();
      const double* b = nodes[(k + 1) % count]->GetCoordinates();
      mesh.meanEdge += std::hypot(b[0] - a[0], b[1] - a[1]);
      ++edges;
    }
    const double* o = nodes[0]->GetCoordinates();
    for (int k = 1; k + 1 < count; ++k)
    {
      const double* b = nodes[k]->GetCoordinates();
      const double* c = nodes[k + 1]->GetCoordinates();
      mesh.area += 0.5 * ((b[0] - o[0]) * (c[1] - o[1]) - (b[1] - o[1]) * (c[0] - o[0]));
    }
  }
  if (edges > 0)
    mesh.meanEdge /= edges;
  return mesh;
}
}  // namespace

TEST(PolyMesher, AHostsRequestMeshesTheSurfaceAtTheSize)
{
  auto* holder = Square();
  PolyPart request(holder, 10.0, VyrHostShape::QuadDominant);
  holder->Release();
  ASSERT_NE(request.mesher, nullptr);
  ASSERT_EQ(request.mesher->Check(request.part), S_OK);
  ASSERT_EQ(request.mesher->Mesh(request.part), S_OK);
  const PartMesh mesh = Measure(request.part);
  EXPECT_GT(mesh.quadrangles, 0);
  EXPECT_EQ(mesh.others, 0);
  // The square is covered once, with the orientation of its triangles, by elements of about the size.
  EXPECT_NEAR(mesh.area, 10000.0, 1e-6 * 10000.0);
  EXPECT_GT(mesh.meanEdge, 0.6 * 10.0);
  EXPECT_LT(mesh.meanEdge, 1.4 * 10.0);
}

TEST(PolyMesher, ASecondOrderRequestGivesSixAndEightNodeElements)
{
  auto* holder = Square();
  PolyPart request(holder, 10.0, VyrHostShape::QuadDominant, 2);
  holder->Release();
  ASSERT_NE(request.mesher, nullptr);
  ASSERT_EQ(request.mesher->Mesh(request.part), S_OK);
  // Quadrangles come with their mid-edge nodes (the nine-node result gives its first eight), the
  // triangles left by the pairing with theirs.
  int eight = 0;
  int other = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(request.part))
  {
    const int count = element->GetNumberOfNodes();
    eight += count == 8 ? 1 : 0;
    other += count != 6 && count != 8 ? 1 : 0;
  }
  EXPECT_GT(eight, 0);
  EXPECT_EQ(other, 0);
}

TEST(PolyMesher, AFailedMeshCallFailsTheRequestAndLeavesThePartEmpty)
{
  // A surface whose only triangle repeats a vertex cannot be meshed.
  auto* holder = Square(true);
  PolyPart request(holder, 10.0, VyrHostShape::QuadDominant);
  holder->Release();
  ASSERT_NE(request.mesher, nullptr);
  EXPECT_EQ(request.mesher->Check(request.part), S_OK);
  EXPECT_TRUE(FAILED(request.mesher->Mesh(request.part)));
  EXPECT_EQ(request.part->GetMesh()->GetNumberOfElements(), 0);
}

TEST(PolyMesher, ResultElementsOfEachTypeAreMadeAndUnknownNodesFail)
{
  auto* holder = Square();
  PolyPart request(holder, 10.0, VyrHostShape::Triangles);
  holder->Release();
  VyrEQelPoly_RulesMesher* frame = request.Frame();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->Init(request.part), S_OK);
  EXPECT_EQ(frame->ImportResultMesh(nullptr), E_INVALIDARG);

  // Nine vertices of a 2 x 2 grid; a triangle, a six-node triangle, a quadrangle, a nine-node
  // quadrangle (made with its first eight) and an element of type 7, which is not made.
  auto* mesh = new VyrMshResultMesh();
  for (std::uint32_t j = 0; j < 3; ++j)
    for (std::uint32_t i = 0; i < 3; ++i)
    {
      VyrMshVertex vertex;
      vertex.index = j * 3 + i + 1;
      vertex.x = i;
      vertex.y = j;
      mesh->vertices.push_back(vertex);
    }
  const auto add = [&](std::int64_t type, std::vector<std::uint32_t> numbers) {
    VyrMshElement element;
    element.type = type;
    std::copy(numbers.begin(), numbers.end(), element.vertices);
    mesh->elements.push_back(element);
  };
  add(3, {1, 2, 5});
  add(4, {1, 3, 9, 2, 6, 5});
  add(5, {1, 2, 5, 4});
  add(6, {1, 3, 9, 7, 2, 6, 8, 4, 5});
  add(7, {1, 2, 5, 4});
  ASSERT_EQ(frame->ImportResultMesh(mesh), S_OK);
  VyrIQelMesh* store = request.part->GetMesh();
  EXPECT_EQ(store->GetNumberOfNodes(), 9);
  EXPECT_EQ(store->GetNumberOfElements(), 4);

  // A vertex number beyond the mesh: that element fails the import, the others are made.
  mesh->elements.clear();
  add(3, {1, 2, 5});
  add(3, {1, 2, 10});
  EXPECT_EQ(frame->ImportResultMesh(mesh), E_FAIL);
  EXPECT_EQ(store->GetNumberOfElements(), 5);
  mesh->Release();
  frame->Remove();
}
