// The mapped pattern on faces of bodies meshed by the host: the face's inside is emptied, its
// boundary mesh read into a pattern partition of a work studio and meshed again as a grid.
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelPatContourSegment.h"
#include "VyrQelPatMapped.h"
#include "VyrQelPatStPartition.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelTessSupport.h"
#include "VyrStepReader.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestCorpus.h"
#include "VyrTestOpenStudio.h"
#include "VyrTestStudio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The face meshed anew by the mapped pattern in a work studio on the same support; the counts of
// boundary nodes per side are read from the pattern.
struct Remeshed
{
  Remeshed(VyrIQelStudio* studio, VyrIQelStPartition* face)
  {
    work.studio->SetGeomSupport(studio->GetGeomSupport());
    pattern = new VyrQelPatStPartition(work.studio, face);
    // The face's vertices, each once, from its edges.
    VyrQelStListOfPartitions corners(10);
    unsigned int nbEdges = 0;
    VyrIQelStPartition** edges = face->GetFathers(nbEdges);
    for (unsigned int e = 0; e < nbEdges; ++e)
    {
      unsigned int nbEnds = 0;
      VyrIQelStPartition** ends = edges[e]->GetFathers(nbEnds);
      for (unsigned int k = 0; k < nbEnds; ++k)
        if (!corners.IsIn(ends[k]))
          corners.Add(ends[k]);
    }
    nbCorners = corners.GetNumberOf();
    face->Empty(0);
    VyrQelStListOfObjects onBoundary(10);
    for (unsigned int e = 0; e < nbEdges; ++e)
      edges[e]->GetComposition(VyrQelStTypeNode, onBoundary);
    const int room = onBoundary.GetNumberOf() + nbCorners;
    nodes.assign(static_cast<std::size_t>(room), nullptr);
    tags.assign(static_cast<std::size_t>(room), 0);
    ordered = pattern->OrderLoop(corners, nodes.data(), tags.data(), room);
    nodes.resize(static_cast<std::size_t>(room));
    boundary = static_cast<int>(std::count_if(nodes.begin(), nodes.end(), [](VyrQelStNode* n) { return n; }));
    mapped = std::make_unique<VyrQelPatMapped>(pattern);
    mapped->SetBoundary(boundary, nodes.data(), tags.data(), 1, &boundary);
    int nb = 0;
    if (VyrQelPatContourSegment** sides = mapped->GetMappedCorners(nb, N, M))
      delete[] sides;
  }

  int Faces() const { return pattern->GetNumberOf(VyrQelStTypeFace); }
  int Nodes() const { return pattern->GetNumberOf(VyrQelStTypeNode); }

  VyrTestStudio work;
  VyrQelPatStPartition* pattern = nullptr;
  int nbCorners = 0;
  HRESULT ordered = E_FAIL;
  std::vector<VyrQelStNode*> nodes;
  std::vector<int> tags;
  int boundary = 0;
  int N = 0;
  int M = 0;
  std::unique_ptr<VyrQelPatMapped> mapped;
};

VyrHostOptions Quads(double size)
{
  VyrHostOptions options;
  options.Size = size;
  options.Shape = VyrHostShape::QuadDominant;
  return options;
}

// The unit normal of the quadrangle's first three nodes.
std::array<double, 3> Normal(VyrQelStObject* face)
{
  VyrQelStListOfObjects corners(4);
  face->GetComposition(corners);
  const double* a = static_cast<VyrQelStNode*>(corners[0])->GetCoordinates();
  const double* b = static_cast<VyrQelStNode*>(corners[1])->GetCoordinates();
  const double* c = static_cast<VyrQelStNode*>(corners[2])->GetCoordinates();
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
  std::array<double, 3> n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (double& x : n)
    x /= length;
  return n;
}
// A part of the shared corpus, as read from its STEP file.
VyrBody_var CorpusBody(const char* file)
{
  const std::string path = VyrTestSharedFolder() + "/corpus/" + file;
  VyrBody_var body;
  std::string message;
  EXPECT_EQ(VyrStepReader::Read(path.c_str(), body, &message), S_OK) << message;
  return body;
}
}  // namespace

TEST(MappedPatternOnBodies, ThePlateIsMeshedAgainAsAGridOfRightAngles)
{
  // The test plate, and the flat plate of the corpus, both meshed at 2.5.
  for (const bool fromCorpus : {false, true})
  {
    SCOPED_TRACE(fromCorpus ? "made/flat-plate.step" : "test plate");
    VyrBody_var body = fromCorpus ? CorpusBody("made/flat-plate.step") : VyrTestBodies::Plate();
    ASSERT_NE(body.Get(), nullptr);
    VyrTestOpenStudio meshed(body.Get(), Quads(2.5));
    ASSERT_NE(meshed.studio, nullptr);
    ASSERT_EQ(meshed.faces.size(), 1u);
    VyrIQelStPartition* face = meshed.faces[0];
    // The host's mesh turns one way about +z; the grid must turn the same way.
    ASSERT_NE(face->GetFirst(VyrQelStTypeFace), nullptr);
    const double up = Normal(face->GetFirst(VyrQelStTypeFace))[2];

    Remeshed remeshed(meshed.studio, face);
    ASSERT_EQ(remeshed.nbCorners, 4);
    ASSERT_EQ(remeshed.ordered, S_OK);
    ASSERT_GT(remeshed.N, 2);
    ASSERT_GT(remeshed.M, 2);
    const int N = remeshed.N;
    const int M = remeshed.M;
    const int before = remeshed.Nodes();
    ASSERT_EQ(remeshed.mapped->Mesh(0), 0);
    EXPECT_EQ(remeshed.Faces(), (N - 1) * (M - 1));
    EXPECT_EQ(remeshed.Nodes() - before, (N - 2) * (M - 2));
    EXPECT_TRUE(StudioIsSound(*remeshed.work.studio));

    // Evenly divided sides make the grid its own Coons patch.
    double largest = 0.0;
    for (VyrQelStObject* quad = remeshed.pattern->GetFirst(VyrQelStTypeFace); quad; quad = quad->GetNext())
    {
      EXPECT_GT(Normal(quad)[2] * up, 0.0);
      VyrQelStListOfObjects corners(4);
      quad->GetComposition(corners);
      for (int k = 0; k < 4; ++k)
      {
        const double* a = static_cast<VyrQelStNode*>(corners[(k + 3) % 4])->GetCoordinates();
        const double* b = static_cast<VyrQelStNode*>(corners[k])->GetCoordinates();
        const double* c = static_cast<VyrQelStNode*>(corners[(k + 1) % 4])->GetCoordinates();
        const double dot = (a[0] - b[0]) * (c[0] - b[0]) + (a[1] - b[1]) * (c[1] - b[1]);
        const double cross = (a[0] - b[0]) * (c[1] - b[1]) - (a[1] - b[1]) * (c[0] - b[0]);
        largest =
            std::max(largest, std::fabs(std::atan2(std::fabs(cross), dot) * 180.0 / std::numbers::pi - 90.0));
      }
    }
    EXPECT_LT(largest, 1e-6);
  }
}

TEST(MappedPatternOnBodies, EachHalfOfTheTubeStaysOnTheCylinderAndTurnsWithTheFace)
{
  // The test tube (radius 10) and the tube of the corpus (radius 30), both about the z axis.
  for (const auto& [file, radius] : {std::pair{"", 10.0}, std::pair{"made/tube.step", 30.0}})
  {
    SCOPED_TRACE(*file ? file : "test tube");
    VyrBody_var body = *file ? CorpusBody(file) : VyrTestBodies::Tube();
    ASSERT_NE(body.Get(), nullptr);
    VyrTestOpenStudio meshed(body.Get(), Quads(4.0));
    ASSERT_NE(meshed.studio, nullptr);
    ASSERT_EQ(meshed.faces.size(), 2u);
    const double sag = std::sqrt(meshed.studio->GetGeomSupport()->GetSag2());
    for (VyrIQelStPartition* face : meshed.faces)
    {
      SCOPED_TRACE(face->GetTag());
      // The side the host's elements face, outward or inward.
      VyrQelStObject* first = face->GetFirst(VyrQelStTypeFace);
      ASSERT_NE(first, nullptr);
      const auto radial = [](VyrQelStObject* quad) {
        VyrQelStListOfObjects corners(4);
        quad->GetComposition(corners);
        const double* a = static_cast<VyrQelStNode*>(corners[0])->GetCoordinates();
        const std::array<double, 3> n = Normal(quad);
        return (n[0] * a[0] + n[1] * a[1]) / std::hypot(a[0], a[1]);
      };
      const double side = radial(first);

      Remeshed remeshed(meshed.studio, face);
      ASSERT_EQ(remeshed.nbCorners, 4);
      ASSERT_EQ(remeshed.ordered, S_OK);
      ASSERT_EQ(remeshed.mapped->Mesh(0), 0);
      EXPECT_EQ(remeshed.Faces(), (remeshed.N - 1) * (remeshed.M - 1));
      EXPECT_TRUE(StudioIsSound(*remeshed.work.studio));
      for (VyrQelStObject* node = remeshed.pattern->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
      {
        const double* p = static_cast<VyrQelStNode*>(node)->GetCoordinates();
        EXPECT_NEAR(std::hypot(p[0], p[1]), radius, sag + 1e-9);
      }
      for (VyrQelStObject* quad = remeshed.pattern->GetFirst(VyrQelStTypeFace); quad; quad = quad->GetNext())
        EXPECT_GT(radial(quad) * side, 0.0);
    }
  }
}
