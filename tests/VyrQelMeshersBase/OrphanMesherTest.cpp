// The orphan mesher on polyhedral surfaces cut by their connected domains: the support it accepts,
// the partitions of an open and of a closed surface, and a remesh of a flat square.
#include "VyrEQelOrphanMesherMemory.h"
#include "VyrError.h"
#include "VyrIPolySurface.h"
#include "VyrIPolyTriQuadMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrObject.h"
#include "VyrPolyMeshImpl.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTessCurve.h"
#include "VyrTestOrphanPart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Runs the orphan mesher on small generated surfaces and checks the result codes, the studio it
// builds and the mesh it leaves on the part. Check and Mesh are called through the interface,
// while this cast reaches the implementation so that a test can stop between stages. The staged
// order is Init with the part, Initialize, which imports the surface and builds the partitions,
// then GlobalMesh where a remesh is wanted, and Remove at the end. The studio is read after
// Initialize and before Remove.
VyrEQelOrphanMesherMemory* Impl(VyrIQelMesher* mesher)
{
  return mesher ? dynamic_cast<VyrEQelOrphanMesherMemory*>(mesher->GetImpl()) : nullptr;
}

// Keeps the order of the studio's own list, so indices in the result follow that order. The studio
// must not be null, which is why callers check Init and Initialize first.
std::vector<VyrIQelStPartition*> PartitionsOf(VyrIQelStudio* studio, int dimension)
{
  std::vector<VyrIQelStPartition*> found;
  for (VyrIQelStPartition* p = studio->GetFirstPartition(); p; p = p->GetNext())
    if (p->GetDimension() == dimension)
      found.push_back(p);
  return found;
}

// The comparison adds 1 for an element and 0 for a null entry, so gaps in the iteration are not
// counted.
int CountElements(VyrIQelMeshPart* part)
{
  int count = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    count += element != nullptr;
  return count;
}
}  // namespace

TEST(OrphanMesher, OnlyAPolyhedralSurfaceIsASupport)
{
  VyrTestOrphanPart orphan(VyrTestSquareMesh(2), 0.25);
  VyrIQelMesher* mesher = orphan.Mesher();
  ASSERT_NE(mesher, nullptr);
  ASSERT_NE(Impl(mesher), nullptr);
  EXPECT_EQ(mesher->Check(nullptr), E_INVALIDARG);
  // A null part gives a different code here than from Check, so the two calls cannot share one
  // expectation.
  EXPECT_EQ(mesher->Mesh(nullptr), E_FAIL);
  EXPECT_EQ(mesher->Check(orphan.part), S_OK);
  mesher->Remove();

  // A support that ends on anything else is refused, and so is an empty surface.
  auto* other = new VyrObject("VyrQelSomethingElse");
  auto* path = new VyrQelPath(std::vector<VyrBaseUnknown*>{other});
  orphan.part->SetSupport(path);
  EXPECT_EQ(mesher->Check(orphan.part), E_FAIL);
  EXPECT_EQ(mesher->Mesh(orphan.part), E_FAIL);
  // Released only after both calls that go through the support.
  path->Release();
  other->Release();

  // This part has a polyhedral support like the accepted one, so the refusal comes from the
  // surface having no triangles.
  VyrTestOrphanPart empty(VyrPolyMeshImpl::New(), 0.25);
  VyrIQelMesher* emptyMesher = empty.Mesher();
  EXPECT_EQ(emptyMesher->Check(empty.part), E_FAIL);
  emptyMesher->Release();
  mesher->Release();
}

TEST(OrphanMesher, AFlatSquareIsOneFaceInsideItsBoundary)
{
  VyrTestOrphanPart orphan(VyrTestSquareMesh(4), 0.2);
  VyrIQelMesher* mesher = orphan.Mesher();
  VyrEQelOrphanMesherMemory* impl = Impl(mesher);
  ASSERT_EQ(impl->Init(orphan.part), S_OK);
  ASSERT_EQ(impl->Initialize(), S_OK);
  // 4 x 4 cells of two triangles each, present before any remeshing.
  EXPECT_EQ(CountElements(orphan.part), 32);  // the imported triangles
  VyrIQelStudio* studio = impl->GetStudio();
  ASSERT_NE(studio, nullptr);
  const auto faces = PartitionsOf(studio, 2);
  const auto edges = PartitionsOf(studio, 1);
  ASSERT_EQ(faces.size(), 1u);
  ASSERT_EQ(edges.size(), 1u);
  unsigned n = 0;
  VyrIQelStPartition** fathers = faces[0]->GetFathers(n);
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(fathers[0], edges[0]);
  EXPECT_EQ(faces[0]->GetFatherOrientation(0), 1);
  // The boundary runs once round the square.
  const VyrQelTessCurve* boundary = dynamic_cast<VyrQelExtIStPartition1D*>(edges[0])->GetCurve();
  ASSERT_NE(boundary, nullptr);
  EXPECT_NEAR(boundary->GetLength(-1), 4.0, 1e-6);

  ASSERT_EQ(impl->GlobalMesh(), S_OK);
  impl->Remove();
  // The new mesh takes the place of the imported one: it covers the square once, except at its
  // corners, which the one closed boundary of the domain does not hold as vertices.
  EXPECT_LE(orphan.ElementArea(), 1.0 + 1e-9);
  // A corner cut by a straight edge of length 0.2 loses at most 0.2 * 0.2 / 4 = 0.01, so four
  // corners leave about 0.96. Had the imported triangles stayed under the new ones, the area would
  // be near 2 and break the upper bound.
  EXPECT_GT(orphan.ElementArea(), 0.95);
  EXPECT_TRUE(orphan.NodesOnSurface(1e-9));
  // An equilateral triangle of side 0.2 has an area of about 0.0173, so some 57 are needed where
  // 32 were imported.
  EXPECT_GT(CountElements(orphan.part), 32);  // remeshed at the finer size
  mesher->Release();
}

TEST(OrphanMesher, AClosedSurfaceIsCutOpenByASeamOneMeshSizeLong)
{
  // The sphere's first node lies on the first axis, where its normal leaves the seam direction
  // nothing but the second axis.
  const double size = 0.3;
  VyrTestOrphanPart orphan(VyrTestSphereMesh(1.0, 3), size);
  VyrIQelMesher* mesher = orphan.Mesher();
  VyrEQelOrphanMesherMemory* impl = Impl(mesher);
  ASSERT_EQ(impl->Init(orphan.part), S_OK);
  ASSERT_EQ(impl->Initialize(), S_OK);
  VyrIQelStudio* studio = impl->GetStudio();
  const auto faces = PartitionsOf(studio, 2);
  const auto edges = PartitionsOf(studio, 1);
  ASSERT_EQ(faces.size(), 1u);
  ASSERT_EQ(edges.size(), 1u);
  // The two ends of the seam.
  EXPECT_EQ(PartitionsOf(studio, 0).size(), 2u);
  unsigned n = 0;
  VyrIQelStPartition** fathers = faces[0]->GetFathers(n);
  // The face is bounded by both sides of one cut: the same edge is its father twice, with opposite
  // orientations, which closes the boundary without a second curve.
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(fathers[0], edges[0]);
  EXPECT_EQ(fathers[1], edges[0]);
  EXPECT_EQ(faces[0]->GetFatherOrientation(0), -1);
  EXPECT_EQ(faces[0]->GetFatherOrientation(1), 1);

  const VyrQelTessCurve* seam = dynamic_cast<VyrQelExtIStPartition1D*>(edges[0])->GetCurve();
  ASSERT_NE(seam, nullptr);
  // Between 0.15 and 0.45, since the seam follows the facets and need not measure exactly 0.3.
  EXPECT_GT(seam->GetLength(-1), 0.5 * size);
  EXPECT_LT(seam->GetLength(-1), 1.5 * size);
  double start[3];
  seam->GetCoordinatesAt(0, start);
  EXPECT_NEAR(std::hypot(start[0], start[1], start[2]), 1.0, 1e-3);  // on the sphere

  VyrIQelStSpec* spec = studio->GetSpecManager()->GetDefaultSpec();
  ASSERT_NE(spec, nullptr);
  // Starts at 0 so that the 1 expected below can only come from the specification.
  int filter = 0;
  EXPECT_EQ(spec->GetLocalSpecification("FilterComponentTest", 1, &filter), S_OK);
  EXPECT_EQ(filter, 1);
  impl->Remove();
  mesher->Release();
}

TEST(OrphanMesher, EachClosedDomainGetsItsSeamOnItself)
{
  // Two unit spheres five apart: each seam starts on its own sphere.
  auto both = VyrPolyMeshImpl::New();
  for (const double shift : {0.0, 5.0})
  {
    const auto sphere = VyrTestSphereMesh(1.0, 2);
    // Taken before this sphere's vertices are added. Vertices are numbered from 1, so with N
    // already there, corner 1 of the second sphere becomes N + 1; for the first sphere the offset
    // is 0.
    const int offset = both->GetNbVertices();
    for (int v = 1; v <= sphere->GetNbVertices(); ++v)
    {
      double xyz[3];
      sphere->GetPosition(v, xyz);
      xyz[0] += shift;
      both->AddVertex(xyz);
    }
    for (int t = 1; t <= sphere->GetNbTriangles(); ++t)
    {
      int corners[3];
      sphere->GetTriangle(t, corners);
      both->AddTriangle(corners[0] + offset, corners[1] + offset, corners[2] + offset);
    }
  }
  VyrTestOrphanPart orphan(std::move(both), 0.3);
  VyrIQelMesher* mesher = orphan.Mesher();
  VyrEQelOrphanMesherMemory* impl = Impl(mesher);
  ASSERT_EQ(impl->Init(orphan.part), S_OK);
  ASSERT_EQ(impl->Initialize(), S_OK);
  VyrIQelStudio* studio = impl->GetStudio();
  EXPECT_EQ(PartitionsOf(studio, 2).size(), 2u);
  const auto seams = PartitionsOf(studio, 1);
  ASSERT_EQ(seams.size(), 2u);
  std::vector<double> centres;
  for (VyrIQelStPartition* seam : seams)
  {
    double start[3];
    dynamic_cast<VyrQelExtIStPartition1D*>(seam)->GetCurve()->GetCoordinatesAt(0, start);
    // The spheres span -1 to 1 and 4 to 6 on the first axis, so 2.5 separates them.
    const double centre = start[0] > 2.5 ? 5.0 : 0.0;
    EXPECT_NEAR(std::hypot(start[0] - centre, start[1], start[2]), 1.0, 1e-3);
    centres.push_back(centre);
  }
  // Without this, two seams on the same sphere would pass the distance check.
  EXPECT_NE(centres[0], centres[1]);
  impl->Remove();
  mesher->Release();
}

TEST(OrphanMesher, ASurfaceOfQuadranglesIsImportedAndRemeshedAlike)
{
  // A surface that offers its triangle-and-quadrangle view only: 4 x 4 unit-square quadrangles.
  VyrTestOrphanPart orphan(nullptr, 0.2);
  auto quads = std::make_unique<VyrPolyTriQuadMeshImpl>();
  for (int j = 0; j <= 4; ++j)
    for (int i = 0; i <= 4; ++i)
    {
      const double xyz[3] = {i / 4.0, j / 4.0, 0.0};
      quads->AddVertex(xyz);
    }
  // Five vertices to a row, numbered from 1: for i = 1 and j = 2 the corners are 12, 13, 18 and
  // 17, once round the cell.
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      quads->AddQuadrangle(5 * j + i + 1, 5 * j + i + 2, 5 * (j + 1) + i + 2, 5 * (j + 1) + i + 1);
  orphan.surface->SetTriQuadMesh(std::move(quads));

  VyrIQelMesher* mesher = orphan.Mesher();
  EXPECT_EQ(mesher->Check(orphan.part), S_OK);
  VyrEQelOrphanMesherMemory* impl = Impl(mesher);
  ASSERT_EQ(impl->Init(orphan.part), S_OK);
  ASSERT_EQ(impl->Initialize(), S_OK);
  // One element for each quadrangle; splitting them would give 32.
  EXPECT_EQ(CountElements(orphan.part), 16);
  EXPECT_EQ(PartitionsOf(impl->GetStudio(), 2).size(), 1u);
  EXPECT_EQ(PartitionsOf(impl->GetStudio(), 1).size(), 1u);
  ASSERT_EQ(impl->GlobalMesh(), S_OK);
  impl->Remove();
  EXPECT_LE(orphan.ElementArea(), 1.0 + 1e-9);
  EXPECT_GT(orphan.ElementArea(), 0.95);
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(orphan.part))
  {
    const double* p = node->GetCoordinates();
    EXPECT_NEAR(p[2], 0.0, 1e-12);
    EXPECT_TRUE(p[0] > -1e-9 && p[0] < 1 + 1e-9 && p[1] > -1e-9 && p[1] < 1 + 1e-9);
  }
  mesher->Release();
}

TEST(OrphanMesher, APartWithoutRulesFailsWithTheRulesError)
{
  VyrTestOrphanPart orphan(VyrTestSquareMesh(2), 0.25);
  ASSERT_EQ(orphan.part->SetParameter("Mesh", "SurfaceMeshRule", VyrUnicodeString("")), S_OK);
  VyrIQelMesher* mesher = orphan.Mesher();
  ASSERT_NE(mesher, nullptr);
  // The reported errors outlive a single mesher, so earlier ones must go before the keys are
  // compared.
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(mesher->Mesh(orphan.part), E_FAIL);
  std::string keys;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    keys += error->GetKey() + " ";
  // Each key is followed by a space, so equality demands exactly one error, not merely that this
  // one is among them.
  EXPECT_EQ(keys, "RuleERR_0005 ");
  EXPECT_EQ(CountElements(orphan.part), 0);  // nothing imported
  VyrQelErrorServices::ClearReportedErrors();
  mesher->Release();
}
