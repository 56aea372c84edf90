// The tessellation spec on the faces of parts meshed by the host's surface mesher: each face,
// emptied, is meshed again from its tessellation, completely, joined node for node to the 1D mesh
// of its edges, and with triangles near the size asked when the tessellation is made that fine.
#include "StudioSpecRequest.h"
#include "VyrEQelStTessSpec.h"
#include "VyrError.h"
#include "VyrHostOptions.h"
#include "VyrIQelBoundaryMesh.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMathSphere.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStTessMesher.h"
#include "VyrQelStudioBase.h"
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrQelTessGeometry.h"
#include "VyrQelTessSurface.h"
#include "VyrQelTraceServices.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestOpenStudio.h"
#include "VyrTestStudio.h"
#include "VyrTrace.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A part on the body meshed in triangles; the tessellation spec reuses the support's triangles, and
// a sag of a fiftieth of the size keeps their sides within the size.
class MeshedPart : public VyrTestOpenStudio
{
public:
  MeshedPart(VyrBody* body, double size) : VyrTestOpenStudio(body, Options(size)) {}

  // Checks the studio behind the host's handle, taking and giving back one reference to it.
  void ExpectSound()
  {
    VyrQelStudioBase* implementation = studio->GetImplementation();
    ExpectStudioSound(*implementation);
    implementation->Release();
  }

private:
  static VyrHostOptions Options(double size)
  {
    VyrHostOptions options;
    options.Size = size;
    options.Shape = VyrHostShape::Triangles;
    options.Settings.push_back({"MinSizeForSagsValue", std::to_string(0.02 * size)});
    options.Settings.push_back({"GeometrySizeValue", std::to_string(0.1 * size)});
    return options;
  }
};

// The edge partitions bounding the face, in its order.
std::vector<VyrIQelStPartition*> EdgesOf(VyrIQelStPartition* face)
{
  unsigned int count = 0;
  VyrIQelStPartition** fathers = face->GetFathers(count);
  return std::vector<VyrIQelStPartition*>(fathers, fathers + count);
}

double Length(VyrQelStObject* edge)
{
  double direction[3];
  return static_cast<VyrQelStEdge*>(edge)->Direction(direction);
}

struct FaceMesh
{
  int triangles = 0;
  int others = 0;
  double area = 0.0;
  double meanEdge = 0.0;
  std::set<VyrQelStObject*> contour;  // the nodes of the free contours
};

FaceMesh Measure(VyrIQelStPartition* face)
{
  FaceMesh mesh;
  VyrQelStListOfObjects faces(10);
  face->GetComposition(VyrQelStTypeFace, faces);
  std::set<VyrQelStObject*> edges;
  for (VyrQelStObject* each : faces)
  {
    VyrQelStListOfObjects corners(4);
    each->GetComposition(corners);
    if (corners.GetNumberOf() != 3)
    {
      ++mesh.others;
      continue;
    }
    ++mesh.triangles;
    const double* a = static_cast<VyrQelStNode*>(corners[0])->GetCoordinates();
    const double* b = static_cast<VyrQelStNode*>(corners[1])->GetCoordinates();
    const double* c = static_cast<VyrQelStNode*>(corners[2])->GetCoordinates();
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    mesh.area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    VyrQelStListOfObjects around(4);
    each->GetEdges(around);
    edges.insert(around.begin(), around.end());
  }
  for (VyrQelStObject* edge : edges)
    mesh.meanEdge += Length(edge) / static_cast<double>(edges.size());
  VyrQelStListOfObjects nodes(10);
  int loops = 0;
  int* starts = nullptr;
  VyrQelExtIStPartition2D::ComputeContours(face, faces, nodes, loops, starts);
  delete[] starts;
  mesh.contour.insert(nodes.begin(), nodes.end());
  return mesh;
}

// A geometry of its own kind that answers as the geometry it wraps: a face given it is no
// tessellated surface any more, and meshes all the same.
class WrappedGeometry : public VyrQelTessGeometry
{
public:
  explicit WrappedGeometry(VyrQelTessGeometry* inner) : _inner(inner) { _inner->AddRef(); }
  ~WrappedGeometry() override { _inner->Release(); }
  int GetDimension() const override { return _inner->GetDimension(); }
  HRESULT CreatePoint(VyrQelPointOnSupport*& point) const override { return _inner->CreatePoint(point); }
  HRESULT EstimateCenter(double center[3]) override { return _inner->EstimateCenter(center); }
  HRESULT EstimateLength(double& length) override { return _inner->EstimateLength(length); }
  HRESULT EstimateSurface(double& area) override { return _inner->EstimateSurface(area); }
  HRESULT EstimateDirection(double direction[3]) override { return _inner->EstimateDirection(direction); }
  HRESULT EstimateBoundingBox(VyrMathBox& box) override { return _inner->EstimateBoundingBox(box); }
  HRESULT EstimateFlatness(int& flat, double* tolerance, VyrMathBox* box) override
  {
    return _inner->EstimateFlatness(flat, tolerance, box);
  }
  HRESULT GetGeometricTolerance(double& tolerance) override { return _inner->GetGeometricTolerance(tolerance); }
  HRESULT Activate() override { return _inner->Activate(); }
  HRESULT GetLinkedCells(VyrListPtrVyrCell& cells) const override { return _inner->GetLinkedCells(cells); }
  HRESULT GetGeometries(VyrQelPointOnSupport* point, VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override
  {
    return _inner->GetGeometries(point, paths, cells);
  }
  void Dump() override { _inner->Dump(); }
  bool IsSizeMapApplicable(VyrIQelSizeMap* sizeMap, double size, double factor) override
  {
    return _inner->IsSizeMapApplicable(sizeMap, size, factor);
  }
  void ResetSizeMapApplicable() override { _inner->ResetSizeMapApplicable(); }
  bool IsActive() const override { return _inner->IsActive(); }
  bool IsACylinder() const override { return _inner->IsACylinder(); }

private:
  VyrQelTessGeometry* _inner;
};
}  // namespace

TEST(TessSpec, MeshesAPlateWithAHoleAndACurvedPanelNodeForNodeWithTheirEdges)
{
  struct Case
  {
    const char* name;
    VyrBody_var (*body)();
    double area;
    bool flat;
  };
  const double size = 5.0;
  // A domain over whole faces is matched with its edges node for node; one that is not (told so
  // here) has the triangles along its border peeled off and the ring refilled by the front.
  for (const Case& c : {Case{"plate with a hole", &VyrTestBodies::PlateWithHole, 6000.0 - 100.0 * M_PI, true},
                        Case{"L-bracket", &VyrTestBodies::LBracket, 20.0 * 70.0 + 50.0 * M_PI, false}})
    for (const bool whole : {true, false})
  {
    SCOPED_TRACE(testing::Message() << c.name << (whole ? ", matched" : ", peeled"));
    VyrBody_var body = c.body();
    MeshedPart meshed(body.Get(), size);
    ASSERT_NE(meshed.studio, nullptr);
    ASSERT_FALSE(meshed.faces.empty());
    double area = 0.0;
    for (VyrIQelStPartition* face : meshed.faces)
    {
      SCOPED_TRACE(face->GetTag());
      face->Empty(0);
      ASSERT_EQ(face->GetNumberOf(VyrQelStTypeFace), 0);
      auto* surface = dynamic_cast<VyrQelTessSurface*>(face->GetGeometry());
      ASSERT_NE(surface, nullptr);
      if (!whole)
        surface->SetBoundaryEquivalent(false);
      VyrIQelStSpec* spec = meshed.MakeSpec(face, size, "VyrQelStudioTessSpecObj");
      ASSERT_NE(spec, nullptr);
      VyrQelStSpecState state = VyrQelStSpecUndetermined;
      ASSERT_EQ(spec->ComputeState(state), S_OK);
      EXPECT_EQ(state, VyrQelStSpecValid);
      EXPECT_EQ(spec->UpdateMesh(face), S_OK);
      EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
      ASSERT_EQ(spec->ComputeState(state), S_OK);
      EXPECT_EQ(state, VyrQelStSpecMeshed);
      // A face already meshed and valid is left as it is.
      EXPECT_EQ(spec->UpdateMesh(face), S_FALSE);
      spec->Release();

      const std::set<VyrQelStObject*> boundary = meshed.BoundaryNodes(face);
      ASSERT_FALSE(boundary.empty());
      const FaceMesh mesh = Measure(face);
      EXPECT_EQ(mesh.others, 0);
      EXPECT_GT(mesh.triangles, 0);
      EXPECT_EQ(mesh.contour, boundary);
      // The triangles are the tessellation's: about the size where the support is flat, finer where
      // its sag follows a bend.
      if (c.flat)
      {
        EXPECT_GT(mesh.meanEdge, 0.5 * size);
      }
      EXPECT_LT(mesh.meanEdge, 1.5 * size);
      area += mesh.area;
    }
    EXPECT_NEAR(area, c.area, 0.01 * c.area);
    meshed.ExpectSound();
  }
}

TEST(TessSpec, AFaceBesideAHoleSpecIsRefusedAndTheHoleSpecToldSo)
{
  // A boundary-layer spec on an edge of the face is refused the same way.
  for (const char* beside : {"VyrQelStudioHoleSpecObj", "VyrQelStudioBoundaryLayerSpec"})
  {
    SCOPED_TRACE(beside);
    const double size = 5.0;
    VyrBody_var body = VyrTestBodies::PlateWithHole();
    MeshedPart meshed(body.Get(), size);
    ASSERT_NE(meshed.studio, nullptr);
    ASSERT_EQ(meshed.faces.size(), 1u);
    VyrIQelStPartition* face = meshed.faces[0];
    unsigned int count = 0;
    VyrIQelStPartition** edges = face->GetFathers(count);
    ASSERT_GT(count, 0u);
    auto* edge = dynamic_cast<VyrQelExtIStPartition*>(edges[0]->GetImpl());
    ASSERT_NE(edge, nullptr);
    VyrIQelStSpec* hole = nullptr;
    ASSERT_EQ(meshed.studio->GetSpecManager()->CreateSpec(beside, hole), S_OK);
    ASSERT_NE(hole, nullptr);
    VyrQelStListOfPartitions around(10);
    around.Add(edges[0]);
    ASSERT_EQ(hole->SetPartitions(around), S_OK);
    ASSERT_EQ(edge->AddSpec(hole), S_OK);
    edge->ActiveSpec(hole);
    ASSERT_EQ(edge->GetActiveSpec(), hole);

    for (const auto& [lateType, reported] :
         {std::pair{"VyrQelStudioTessSpec", true}, std::pair{"VyrQelStudioTessSpecObj", false}})
    {
      SCOPED_TRACE(lateType);
      VyrQelErrorServices::ClearReportedErrors();
      VyrIQelStSpec* spec = meshed.MakeSpec(face, size, lateType);
      ASSERT_NE(spec, nullptr);
      VyrQelStSpecState state = VyrQelStSpecUndetermined;
      EXPECT_EQ(spec->ComputeState(state), S_OK);
      EXPECT_EQ(state, VyrQelStSpecInvalid);
      const std::vector<VyrError*> errors = VyrQelErrorServices::GetReportedErrors();
      ASSERT_EQ(errors.size(), reported ? 1u : 0u);
      if (reported)
      {
        EXPECT_EQ(errors[0]->GetKey(), "MeshAroundHoleERR_0003");
        EXPECT_EQ(errors[0]->GetCatalog(), "VyrQelStudioError");
        ASSERT_FALSE(errors[0]->GetNLSDiagnosticParams().empty());
        VyrUnicodeString name;
        hole->GetName(name);
        EXPECT_EQ(errors[0]->GetNLSDiagnosticParams()[0], name);
      }
      spec->Release();
    }
    VyrQelErrorServices::ClearReportedErrors();
    edge->RemoveSpec(hole, 0);
    hole->Release();
  }
}

TEST(TessSpec, WithoutAPartitionItMeshesOnlyTheFacesWhereItIsActiveAndAnswersForItsTimeStamp)
{
  const double size = 5.0;
  VyrBody_var body = VyrTestBodies::PlateWithHole();
  MeshedPart meshed(body.Get(), size);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 1u);
  VyrIQelStPartition* face = meshed.faces[0];
  auto* impl = dynamic_cast<VyrQelExtIStPartition*>(face->GetImpl());
  ASSERT_NE(impl, nullptr);
  face->Empty(0);
  VyrIQelStSpec* spec = meshed.MakeSpec(face, size, "VyrQelStudioTessSpec");
  ASSERT_NE(spec, nullptr);
  ASSERT_EQ(impl->AddSpec(spec), S_OK);
  // Attached but not in force on the face: nothing is meshed.
  EXPECT_EQ(spec->UpdateMesh(nullptr), S_OK);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 0);
  ASSERT_EQ(face->ActiveSpec(spec), S_OK);
  EXPECT_EQ(spec->UpdateMesh(nullptr), S_OK);
  EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
  const int elements = face->GetNumberOf(VyrQelStTypeFace);
  EXPECT_GT(elements, 0);
  // Again: the face is left as it is, and the answer is the time stamp's, not the face's S_FALSE.
  EXPECT_EQ(spec->UpdateMesh(nullptr), S_OK);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), elements);
  impl->RemoveSpec(spec, 0);
  spec->Release();
}

TEST(TessSpec, AFaceHoldingAMeshThatIsNotFrozenFailsAndIsEmptiedWithItsEdges)
{
  // The host's mesh of the plate, told incomplete: its faces are not frozen, so the tessellation
  // mesher refuses to mesh around them, and the failed face goes with the edges only it held.
  const double size = 5.0;
  VyrBody_var body = VyrTestBodies::PlateWithHole();
  MeshedPart meshed(body.Get(), size);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 1u);
  VyrIQelStPartition* face = meshed.faces[0];
  ASSERT_GT(face->GetNumberOf(VyrQelStTypeFace), 0);
  face->SetMeshState(VyrQelStMeshIncomplete);
  VyrIQelStSpec* spec = meshed.MakeSpec(face, size, "VyrQelStudioTessSpecObj");
  ASSERT_NE(spec, nullptr);
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  print->ClearCapture();
  EXPECT_EQ(spec->UpdateMesh(face), E_FAIL);
  const std::string traced = print->GetCapture();
  print->ClearCapture();
  print->WriteToStandardOutput();
  print->SetActive(wasActive);
  const std::string tag = std::to_string(face->GetTag());
  EXPECT_NE(traced.find("VyrQelStTessMesher::Mesh: ERROR GetAndCheckOffsetFaces: " + tag), std::string::npos)
      << traced;
  EXPECT_NE(traced.find("VyrQelTessMesher Fail Part:" + tag + " Error:1 MestState Init:2 Current"), std::string::npos)
      << traced;
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 0);
  EXPECT_EQ(face->GetMeshState(), VyrQelStMeshEmpty);
  unsigned int count = 0;
  VyrIQelStPartition** edges = face->GetFathers(count);
  ASSERT_GT(count, 0u);
  for (unsigned int i = 0; i < count; ++i)
    EXPECT_TRUE(edges[i]->IsEmpty()) << edges[i]->GetTag();
  spec->Release();
  meshed.ExpectSound();
}

TEST(TessMesherBoundary, APreparedBoundaryIsTheFrontAfterTheZoneAndTheFaceGetsAFirstMesh)
{
  const double size = 5.0;
  VyrBody_var body = VyrTestBodies::PlateWithHole();
  MeshedPart meshed(body.Get(), size);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 1u);
  VyrIQelStPartition* face = meshed.faces[0];
  const std::set<VyrQelStObject*> boundary = meshed.BoundaryNodes(face);
  face->Empty(0);
  // The edges keep their mesh: nothing is meshed again.
  EXPECT_EQ(VyrQelStTessMesher::MeshBoundaryEdges(face, size), 0);
  EXPECT_EQ(VyrQelStTessMesher::MeshBoundaryEdges(nullptr, size), 1);

  VyrHandle<VyrQelStudioBoundaryMesh> local;
  local.Attach(new VyrQelStudioBoundaryMesh());
  VyrQelStudioBoundaryMesh* prepared = local.Get();
  VyrQelStListOfObjects kept(10);
  ASSERT_EQ(VyrQelStTessMesher::PrepareBoundaryMesh(face, prepared, size, kept, 0, "Test", 1), 0);
  // Without boundary layers or washers the front left is the boundary itself, and the face had no
  // face of its own to keep; the first mesh covers it.
  int count = 0;
  VyrQelStNode** nodes = nullptr;
  VyrQel2DPointOnSupport* points = nullptr;
  prepared->GetNodes(count, nodes, points);
  EXPECT_EQ(std::set<VyrQelStObject*>(nodes, nodes + count), boundary);
  EXPECT_EQ(kept.GetNumberOf(), 0);
  EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
  EXPECT_EQ(Measure(face).contour, boundary);

  // A meshed face handed over as such keeps nothing but its frozen faces, which it has none of.
  ASSERT_EQ(VyrQelStTessMesher::PrepareBoundaryMesh(face, prepared, size, kept, 1, "Test", 0), 0);
  EXPECT_EQ(kept.GetNumberOf(), 0);
  // And keeping only those leaves the face bare.
  ASSERT_EQ(VyrQelStTessMesher::KeepOnlyFaces(face, kept), 0);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 0);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 0);
  VyrQelStudioBoundaryMesh* none = nullptr;
  EXPECT_EQ(VyrQelStTessMesher::PrepareBoundaryMesh(face, none, size, kept, 0, "Test", 0), 1);
}

TEST(TessMesherBoundary, AFaceMeshedOnAGeometryOfAnotherKindIsPrepared)
{
  // Only a face without geometry fails once its first mesh is made; the kind of the geometry only
  // matters to the retry with finer edges.
  const double size = 5.0;
  VyrBody_var body = VyrTestBodies::PlateWithHole();
  MeshedPart meshed(body.Get(), size);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 1u);
  VyrIQelStPartition* face = meshed.faces[0];
  face->Empty(0);
  VyrQelTessGeometry* surface = face->GetGeometry();
  ASSERT_NE(dynamic_cast<VyrQelTessSurface*>(surface), nullptr);
  surface->AddRef();
  auto* wrapped = new WrappedGeometry(surface);
  face->SetGeometry(wrapped);
  wrapped->Release();

  VyrHandle<VyrQelStudioBoundaryMesh> local;
  local.Attach(new VyrQelStudioBoundaryMesh());
  VyrQelStudioBoundaryMesh* prepared = local.Get();
  VyrQelStListOfObjects kept(10);
  EXPECT_EQ(VyrQelStTessMesher::PrepareBoundaryMesh(face, prepared, size, kept, 0, "Test", 1), 0);
  EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
  EXPECT_GT(face->GetNumberOf(VyrQelStTypeFace), 0);

  face->SetGeometry(surface);
  surface->Release();
  meshed.ExpectSound();
}

TEST(TessSpec, AnEdgeWithADistributionOfItsOwnIsMeshedByItAndTheFaceStaysReady)
{
  // One edge of the plate carries a distribution of its own: the face's spec is still ready, lets
  // that distribution mesh its edge and meshes the other edges itself, as they were, at its size.
  const double size = 5.0;
  VyrBody_var body = VyrTestBodies::PlateWithHole();
  MeshedPart meshed(body.Get(), size);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 1u);
  VyrIQelStPartition* face = meshed.faces[0];
  std::vector<VyrIQelStPartition*> edges = EdgesOf(face);
  ASSERT_GT(edges.size(), 1u);
  std::vector<int> before;
  for (VyrIQelStPartition* edge : edges)
    before.push_back(edge->GetNumberOf(VyrQelStTypeEdge));

  const int elements = before[0] + 4;
  ASSERT_NO_FATAL_FAILURE(AddIsometricDistribution(meshed, edges[0], elements));

  VyrIQelStSpec* spec = meshed.MakeSpec(face, size, "VyrQelStudioTessSpecObj");
  ASSERT_NE(spec, nullptr);
  face->Empty(1);
  for (VyrIQelStPartition* edge : edges)
    ASSERT_TRUE(edge->IsEmpty());
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecValid);
  EXPECT_EQ(spec->UpdateMesh(face), S_OK);
  EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
  EXPECT_EQ(edges[0]->GetNumberOf(VyrQelStTypeEdge), elements);
  for (std::size_t i = 1; i < edges.size(); ++i)
    EXPECT_EQ(edges[i]->GetNumberOf(VyrQelStTypeEdge), before[i]) << i;
  EXPECT_EQ(Measure(face).contour, meshed.BoundaryNodes(face));
  spec->Release();
  meshed.ExpectSound();
}

TEST(TessMesherBoundary, AnEdgeWhoseOwnSpecFailsIsPassedOverByTheBoundaryMeshing)
{
  // A tessellation spec meshes faces only: as an edge's own spec it cannot run, and the boundary
  // meshing of the surface generators leaves that edge alone and meshes the others.
  const double size = 5.0;
  VyrBody_var body = VyrTestBodies::PlateWithHole();
  MeshedPart meshed(body.Get(), size);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 1u);
  VyrIQelStPartition* face = meshed.faces[0];
  std::vector<VyrIQelStPartition*> edges = EdgesOf(face);
  ASSERT_GT(edges.size(), 1u);
  auto* first = dynamic_cast<VyrQelExtIStPartition*>(edges[0]->GetImpl());
  ASSERT_NE(first, nullptr);
  VyrIQelStSpec* own = meshed.MakeSpec(edges[0], size, "VyrQelStudioTessSpecObj");
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(first->AddSpec(own), S_OK);
  first->ActiveSpec(own);
  ASSERT_EQ(first->GetActiveSpec(), own);
  ASSERT_TRUE(own->IsActive());

  face->Empty(1);
  EXPECT_EQ(VyrQelStTessMesher::MeshBoundaryEdges(face, size), 0);
  EXPECT_TRUE(edges[0]->IsEmpty());
  for (std::size_t i = 1; i < edges.size(); ++i)
    EXPECT_EQ(edges[i]->GetMeshState(), VyrQelStMeshMeshed) << i;
  first->RemoveSpec(own, 0);
  own->Release();
}

// A ball of size 1 about the corner (0, 0): in a studio of triangles the spec meshes the emptied
// sides through the ball by the size map, finer; in a studio of quadrangles the map does not apply
// to them and they are meshed evenly at the spec's size. The circle of the hole gets 13 edges
// either way, the two other sides the host's counts.
TEST(TessSpec, ItsEdgesFollowTheSizeMapOnlyInAStudioOfTriangles)
{
  for (const FineBallSides& c : kFineBallSides)
  {
    SCOPED_TRACE(static_cast<int>(c.shape));
    const VyrHostOptions options = FineBallOptions(c.shape);
    VyrBody_var body = VyrTestBodies::PlateWithHole();
    VyrTestOpenStudio meshed(body.Get(), options);
    VyrIQelSizeMap* map = nullptr;
    ASSERT_NO_FATAL_FAILURE(SetFineBallAboutTheOrigin(meshed, map));

    VyrIQelStPartition* face = meshed.faces[0];
    face->Empty(0);
    unsigned int count = 0;
    VyrIQelStPartition** fathers = face->GetFathers(count);
    for (unsigned int i = 0; i < count; ++i)
    {
      VyrIQelStPartition* edge = fathers[i];
      const int before = edge->GetNumberOf(VyrQelStTypeEdge);
      edge->Empty(0);
      VyrIQelStSpec* spec = meshed.MakeSpec(edge, options.Size, "VyrQelStudioTessSpecObj");
      ASSERT_NE(spec, nullptr);
      EXPECT_EQ(spec->UpdateMesh(edge), S_OK);
      spec->Release();
      double centre[3] = {0.0, 0.0, 0.0};
      edge->EstimateCenter(centre);
      const int expected = edge->GetNumberOfFathers() == 0 ? 13
                           : centre[1] < 1e-6              ? c.bottom
                           : centre[0] < 1e-6              ? c.left
                                                           : before;
      EXPECT_EQ(edge->GetNumberOf(VyrQelStTypeEdge), expected) << centre[0] << " " << centre[1];
      for (VyrQelStObject* element = edge->GetFirst(VyrQelStTypeEdge); element; element = element->GetNext())
        EXPECT_EQ(element->IsFrozen(), 0);
    }
  }
}
