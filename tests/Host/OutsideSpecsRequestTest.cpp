// The specs of the outside meshers on the faces of parts meshed by the host's surface mesher: each
// face, emptied, is meshed again by the surface-mesh kit, the quad remesher or the best of several
// generators, completely, joined node for node to the 1D mesh of its edges, near the size asked.
#include "StudioSpecRequest.h"
#include "VyrEQelStBestMeshSpec.h"
#include "VyrEQelStInstantMeshSpec.h"
#include "VyrHostOptions.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelDebugger.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTraceServices.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestOpenStudio.h"
#include "VyrTestStudio.h"
#include "VyrTrace.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// A part on the body, meshed by the host's surface mesher in the shape asked into a studio that
// stays open.
class MeshedPart : public VyrTestOpenStudio
{
public:
  MeshedPart(VyrBody* body, double size, VyrHostShape shape) : VyrTestOpenStudio(body, Options(size, shape)) {}

private:
  static VyrHostOptions Options(double size, VyrHostShape shape)
  {
    VyrHostOptions options;
    options.Size = size;
    options.Shape = shape;
    return options;
  }
};

struct FaceMesh
{
  int triangles = 0;
  int quadrangles = 0;
  double area = 0.0;
  double meanEdge = 0.0;
  std::set<VyrQelStObject*> contour;
};

double TriangleArea(const double* a, const double* b, const double* c)
{
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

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
    const double* p[4] = {};
    for (int k = 0; k < corners.GetNumberOf() && k < 4; ++k)
      p[k] = static_cast<VyrQelStNode*>(corners[k])->GetCoordinates();
    if (corners.GetNumberOf() == 3)
      ++mesh.triangles, mesh.area += TriangleArea(p[0], p[1], p[2]);
    else if (corners.GetNumberOf() == 4)
      ++mesh.quadrangles, mesh.area += TriangleArea(p[0], p[1], p[2]) + TriangleArea(p[0], p[2], p[3]);
    VyrQelStListOfObjects around(4);
    each->GetEdges(around);
    edges.insert(around.begin(), around.end());
  }
  for (VyrQelStObject* edge : edges)
  {
    double direction[3];
    mesh.meanEdge += static_cast<VyrQelStEdge*>(edge)->Direction(direction) / static_cast<double>(edges.size());
  }
  VyrQelStListOfObjects nodes(10);
  int loops = 0;
  int* starts = nullptr;
  VyrQelExtIStPartition2D::ComputeContours(face, faces, nodes, loops, starts);
  delete[] starts;
  mesh.contour.insert(nodes.begin(), nodes.end());
  return mesh;
}

// The studio's partitions and objects hang together.
struct Part
{
  const char* name;
  VyrBody_var (*body)();
  double area;
};
const Part kParts[] = {{"plate with a hole", &VyrTestBodies::PlateWithHole, 6000.0 - 100.0 * M_PI},
                       {"bent panel", &VyrTestBodies::LBracket, 20.0 * 70.0 + 50.0 * M_PI}};

// Every face of each part, emptied and meshed again by a spec of the late type.
void MeshEveryFace(const char* lateType, VyrHostShape shape, bool quadrangles)
{
  const double size = 5.0;
  for (const Part& part : kParts)
  {
    SCOPED_TRACE(part.name);
    VyrBody_var body = part.body();
    MeshedPart meshed(body.Get(), size, shape);
    ASSERT_NE(meshed.studio, nullptr);
    ASSERT_FALSE(meshed.faces.empty());
    double area = 0.0;
    int quads = 0;
    for (VyrIQelStPartition* face : meshed.faces)
    {
      SCOPED_TRACE(face->GetTag());
      face->Empty(0);
      ASSERT_EQ(face->GetNumberOf(VyrQelStTypeFace), 0);
      VyrIQelStSpec* spec = meshed.MakeSpec(face, size, lateType);
      ASSERT_NE(spec, nullptr);
      EXPECT_EQ(spec->UpdateMesh(face), S_OK);
      spec->Release();
      EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);

      const FaceMesh mesh = Measure(face);
      EXPECT_GT(mesh.triangles + mesh.quadrangles, 0);
      EXPECT_EQ(mesh.contour, meshed.BoundaryNodes(face));
      EXPECT_GT(mesh.meanEdge, 0.6 * size);
      EXPECT_LT(mesh.meanEdge, 1.4 * size);
      area += mesh.area;
      quads += mesh.quadrangles;
    }
    EXPECT_NEAR(area, part.area, 0.01 * part.area);
    EXPECT_EQ(quads > 0, quadrangles);
    ExpectStudioSound(*meshed.studio);
  }
}
}  // namespace

TEST(OutsideSpecs, TheKitMeshesAPlateWithAHoleAndABentPanelNodeForNodeWithTheirEdges)
{
  MeshEveryFace("VyrQelStPlanyxSpecObj", VyrHostShape::QuadDominant, true);
  MeshEveryFace("VyrQelStPlanyxSpecObj", VyrHostShape::Triangles, false);
}

TEST(OutsideSpecs, TheQuadRemesherMeshesAPlateWithAHoleAndABentPanelNodeForNodeWithTheirEdges)
{
  MeshEveryFace("VyrQelStInstantMeshSpecObj", VyrHostShape::QuadDominant, true);
  MeshEveryFace("VyrQelStInstantMeshSpecObj", VyrHostShape::Triangles, false);
}

TEST(OutsideSpecs, TheBestMeshKeepsACandidateAndSurvivesAFailingGenerator)
{
  MeshEveryFace("VyrQelStBestMeshSpecObj", VyrHostShape::QuadDominant, true);
  MeshEveryFace("VyrQelStBestMeshSpecTriaObj", VyrHostShape::Triangles, false);
}

namespace
{
// The candidates of the best mesh's statistics trace, by generator index: the score of each well
// computed one, and -1 for one that was not.
std::map<int, double> CandidateScores(const std::string& traced)
{
  std::map<int, double> scores;
  const std::size_t start = traced.find("BestMeshSpec for partition:");
  if (start == std::string::npos)
    return scores;
  std::istringstream lines(traced.substr(start));
  std::string line;
  int index = -1;
  while (std::getline(lines, line))
  {
    if (line.rfind("Mesher : ", 0) == 0)
      index = std::atoi(line.c_str() + 9);
    else if (line.rfind("Mesh not well computed", 0) == 0)
      scores[index] = -1.0;
    else if (line.rfind("MeshFlowoutput:", 0) == 0)
      scores[index] = std::atof(line.c_str() + 15);
  }
  return scores;
}

// Meshes the face with the spec, the candidates' statistics traced; gives the trace.
std::string UpdateTraced(MeshedPart& meshed, VyrIQelStSpec* spec, VyrIQelStPartition* face, HRESULT& updated)
{
  VyrQelDebugger debugger;
  VyrQelDebugOptions options;
  options.Statistics = 1;
  debugger.SetState(options);
  meshed.studio->SetDebugger(&debugger);
  meshed.studio->SetVerboseMode(1);
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  print->ClearCapture();
  updated = spec->UpdateMesh(face);
  const std::string traced = print->GetCapture();
  print->ClearCapture();
  print->WriteToStandardOutput();
  print->SetActive(wasActive);
  meshed.studio->SetVerboseMode(0);
  meshed.studio->SetDebugger(nullptr);
  return traced;
}
// The studio of a meshed part asks for the instant mesh's old remesher, and its first face is
// emptied again for a generator to mesh it; false when the studio or its default spec is missing.
bool AskForTheOldInstantMeshOnTheFirstFaceEmptied(MeshedPart& meshed, VyrIQelStPartition*& face)
{
  if (!meshed.studio)
    return false;
  VyrIQelStSpec* defaultSpec = meshed.studio->GetSpecManager()->GetDefaultSpec();
  const int force = 1;
  if (!defaultSpec ||
      defaultSpec->SetLocalSpecification(VyrUnicodeString("VyrQelKWBForceOldInstantMesh"), 1, &force) != S_OK)
    return false;
  face = meshed.faces.at(0);
  face->Empty(0);
  return true;
}
}  // namespace

TEST(OutsideSpecs, TheBestMeshInstallsTheCandidateOfTheLowestScoreAndPassesOverTheOneThatFailed)
{
  struct Case
  {
    const char* lateType;
    VyrHostShape shape;
    VyrBody_var (*body)();
    double size;
    std::vector<std::string> methods;  // by generator index
    double cap, sigmaWeight, lambdaWeight;
  };
  // The instant mesh comes after the front, whose complete mesh it then looks at: on the plate with
  // a hole at 35 that mesh has fewer than 15 faces, and the instant mesh fails.
  for (const Case& c : {Case{"VyrQelStBestMeshSpecObj", VyrHostShape::QuadDominant, &VyrTestBodies::PlateWithHole, 35.0,
                             {"Frontal", "InstantMesh", "Planyx", "NewFrontal"}, 2.0, 0.7, 0.3},
                        Case{"VyrQelStBestMeshSpecTriaObj", VyrHostShape::Triangles, &VyrTestBodies::PlateWithHole, 5.0,
                             {"Frontal", "Planyx"}, 10.0, 0.8, 0.2},
                        // Here the first candidate wins and is copied back over the last one.
                        Case{"VyrQelStBestMeshSpecTriaObj", VyrHostShape::Triangles, &VyrTestBodies::Plate, 7.0,
                             {"Frontal", "Planyx"}, 10.0, 0.8, 0.2}})
  {
    SCOPED_TRACE(c.lateType);
    const double size = c.size;
    VyrBody_var body = c.body();
    MeshedPart meshed(body.Get(), size, c.shape);
    ASSERT_NE(meshed.studio, nullptr);
    VyrIQelStPartition* face = meshed.faces.at(0);
    face->Empty(0);
    VyrIQelStSpec* spec = meshed.MakeSpec(face, size, c.lateType);
    ASSERT_NE(spec, nullptr);

    HRESULT updated = E_FAIL;
    const std::string traced = UpdateTraced(meshed, spec, face, updated);
    ASSERT_EQ(updated, S_OK);
    EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);

    const std::map<int, double> scores = CandidateScores(traced);
    ASSERT_EQ(scores.size(), c.methods.size()) << traced;
    if (c.methods.size() == 4)
    {
      EXPECT_EQ(scores.at(1), -1.0) << traced;
      EXPECT_NE(traced.find("bbbb BestMeshSpec : 1 spec failed"), std::string::npos) << traced;
    }
    int best = -1;
    for (const auto& [index, score] : scores)
      if (score >= 0.0 && score < c.cap && (best < 0 || score < scores.at(best)))
        best = index;
    ASSERT_GE(best, 0) << traced;
    VyrString method;
    spec->GetMeshMethod(method);
    EXPECT_EQ(std::string(method.ConvertToChar()), c.methods.at(static_cast<std::size_t>(best))) << traced;
    // The face holds that candidate's mesh: its statistics give the score that won.
    int trias = 0, quads = 0, bads = 0;
    double worst = 0.0, average = 0.0, sigma = 0.0, lambda = 0.0;
    VyrQelStAnalyzeMesh::AnalyzeMesh(face, trias, quads, bads, worst, average, sigma, lambda);
    EXPECT_GT(trias + quads, 0);
    EXPECT_NEAR(c.sigmaWeight * sigma + c.lambdaWeight * lambda, scores.at(best), 2e-5);
    EXPECT_EQ(Measure(face).contour, meshed.BoundaryNodes(face));
    spec->Release();
    ExpectStudioSound(*meshed.studio);
  }
}

TEST(OutsideSpecs, AGeneratorThatFailsOnTheClearedFaceKeepsTheCandidatesBeforeIt)
{
  // At this size the front's mesh of the plate has enough faces and two contours, so the instant
  // mesh clears the face before it asks for its remesher; the studio asks for the old remesher,
  // which this process does not allow, and the attempt fails with the face empty and its edges
  // meshed.
  const double size = 5.0;
  VyrBody_var body = VyrTestBodies::PlateWithHole();
  MeshedPart meshed(body.Get(), size, VyrHostShape::QuadDominant);
  VyrIQelStPartition* face = nullptr;
  ASSERT_TRUE(AskForTheOldInstantMeshOnTheFirstFaceEmptied(meshed, face));
  VyrIQelStSpec* spec = meshed.MakeSpec(face, size, "VyrQelStBestMeshSpecObj");
  ASSERT_NE(spec, nullptr);

  HRESULT updated = E_FAIL;
  const std::string traced = UpdateTraced(meshed, spec, face, updated);
  EXPECT_EQ(updated, S_OK);
  EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
  const std::map<int, double> scores = CandidateScores(traced);
  ASSERT_EQ(scores.size(), 4u) << traced;
  EXPECT_EQ(scores.at(1), -1.0) << traced;
  EXPECT_NE(traced.find("bbbb BestMeshSpec : 1 spec failed"), std::string::npos) << traced;
  EXPECT_GE(scores.at(0), 0.0) << traced;  // the front's candidate still counts
  EXPECT_EQ(Measure(face).contour, meshed.BoundaryNodes(face));
  spec->Release();
  ExpectStudioSound(*meshed.studio);
}

class VyrQelInstantMeshWriteProbe
{
public:
  static int Write(VyrIQelStSpec* spec, VyrIQelStPartition* face, int nbVertices, int nbFaces, const float* vertices,
                   const int* faces)
  {
    auto* impl = dynamic_cast<VyrEQelStInstantMeshSpec*>(spec->GetImpl());
    return impl ? impl->WriteIMmeshInThePartition(face, nbVertices, nbFaces, vertices, faces) : -1;
  }
};

TEST(OutsideSpecs, EachSpecAnswersForWhatItDoesNotMesh)
{
  const double size = 5.0;
  VyrBody_var body = VyrTestBodies::PlateWithHole();
  MeshedPart meshed(body.Get(), size, VyrHostShape::QuadDominant);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 1u);
  VyrIQelStPartition* face = meshed.faces[0];
  ASSERT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
  const int elements = face->GetNumberOf(VyrQelStTypeFace);
  for (const char* lateType : {"VyrQelStPlanyxSpecObj", "VyrQelStInstantMeshSpecObj", "VyrQelStBestMeshSpecObj"})
  {
    SCOPED_TRACE(lateType);
    VyrIQelStSpec* spec = meshed.MakeSpec(face, size, lateType);
    ASSERT_NE(spec, nullptr);
    // Without a partition the best mesh hands the specification's own partitions (none here) to a front spec.
    if (std::string(lateType) == "VyrQelStBestMeshSpecObj")
      EXPECT_NE(spec->UpdateMesh(nullptr), S_OK);
    else
      EXPECT_EQ(spec->UpdateMesh(nullptr), E_INVALIDARG);
    if (std::string(lateType) != "VyrQelStBestMeshSpecObj")
    {
      // Filtered out: nothing is meshed.
      const int one = 1;
      spec->SetLocalSpecification(VyrUnicodeString("FilterComponentTest"), 1, &one);
      EXPECT_EQ(spec->UpdateMesh(face), S_FALSE);
      EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), elements);
    }
    else
      EXPECT_EQ(spec->UpdateMesh(face), S_FALSE);  // complete already
    // The vertices and edges of the face are complete: left alone.
    unsigned int count = 0;
    VyrIQelStPartition** edges = face->GetFathers(count);
    ASSERT_GT(count, 0u);
    if (std::string(lateType) != "VyrQelStPlanyxSpecObj")
    {
      VyrIQelStSpec* fresh = meshed.MakeSpec(face, size, lateType);
      EXPECT_EQ(fresh->UpdateMesh(edges[0]), S_FALSE);
      fresh->Release();
    }
    spec->Release();
  }
}

namespace
{
// A volume of the studio that reports the mesh state it is given.
class VolumeInState : public VyrQelExtIStPartition3D
{
public:
  VolumeInState(VyrIQelStudio* studio, VyrQelStMeshState state) : _studio(studio), _state(state) {}
  VyrIQelStudio* GetStudio() const override { return _studio; }
  VyrQelStMeshState GetMeshState() override { return _state; }

private:
  VyrIQelStudio* _studio;
  VyrQelStMeshState _state;
};
}  // namespace

TEST(OutsideSpecs, TheQuadRemesherLeavesACompleteVolumeAndRefusesAnyOther)
{
  const double size = 5.0;
  VyrBody_var body = VyrTestBodies::PlateWithHole();
  MeshedPart meshed(body.Get(), size, VyrHostShape::QuadDominant);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_FALSE(meshed.faces.empty());
  VyrIQelStSpec* spec = meshed.MakeSpec(meshed.faces[0], size, "VyrQelStInstantMeshSpecObj");
  ASSERT_NE(spec, nullptr);
  const std::pair<VyrQelStMeshState, HRESULT> cases[] = {{VyrQelStMeshMeshed, S_FALSE},
                                                          {VyrQelStMeshEmpty, E_FAIL}};
  for (const auto& [state, expected] : cases)
  {
    SCOPED_TRACE(static_cast<int>(state));
    auto* volume = new VolumeInState(meshed.studio, state);
    EXPECT_EQ(spec->UpdateMesh(volume), expected);
    volume->Release();
  }
  spec->Release();
}

TEST(OutsideSpecs, TheKitsSpecRefusesAVolumeWhateverItsState)
{
  const double size = 5.0;
  VyrBody_var body = VyrTestBodies::PlateWithHole();
  MeshedPart meshed(body.Get(), size, VyrHostShape::QuadDominant);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_FALSE(meshed.faces.empty());
  VyrIQelStSpec* spec = meshed.MakeSpec(meshed.faces[0], size, "VyrQelStPlanyxSpecObj");
  ASSERT_NE(spec, nullptr);
  for (const VyrQelStMeshState state : {VyrQelStMeshMeshed, VyrQelStMeshEmpty})
  {
    SCOPED_TRACE(static_cast<int>(state));
    auto* volume = new VolumeInState(meshed.studio, state);
    EXPECT_EQ(spec->UpdateMesh(volume), E_FAIL);
    volume->Release();
  }
  spec->Release();
}

TEST(OutsideSpecs, TheBestMeshNamesTheGeneratorItInstalled)
{
  const double size = 5.0;
  for (const auto& [lateType, shape, names] :
       {std::tuple{"VyrQelStBestMeshSpecObj", VyrHostShape::QuadDominant,
                   std::set<std::string>{"Frontal", "InstantMesh", "Planyx", "NewFrontal"}},
        std::tuple{"VyrQelStBestMeshSpecTriaObj", VyrHostShape::Triangles, std::set<std::string>{"Frontal", "Planyx"}}})
  {
    SCOPED_TRACE(lateType);
    VyrBody_var body = VyrTestBodies::PlateWithHole();
    MeshedPart meshed(body.Get(), size, shape);
    ASSERT_NE(meshed.studio, nullptr);
    VyrIQelStPartition* face = meshed.faces.at(0);
    face->Empty(0);
    VyrIQelStSpec* spec = meshed.MakeSpec(face, size, lateType);
    ASSERT_NE(spec, nullptr);
    // The number of selected faces counts only for a face that the instant mesh finds empty; after
    // the front's complete mesh it counts that mesh's faces instead, so the instant mesh still runs.
    const int few = 5;
    spec->SetLocalSpecification(VyrUnicodeString("NumberOfFaces"), 1, &few);
    ASSERT_EQ(spec->UpdateMesh(face), S_OK);
    EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
    VyrString method;
    spec->GetMeshMethod(method);
    EXPECT_TRUE(names.count(method.ConvertToChar())) << method.ConvertToChar();
    EXPECT_EQ(Measure(face).contour, meshed.BoundaryNodes(face));
    spec->Release();
    ExpectStudioSound(*meshed.studio);
  }
}

TEST(OutsideSpecs, TheRemeshersResultIsWrittenOnlyWhereItsVertexNumbersHold)
{
  const double size = 5.0;
  VyrBody_var body = VyrTestBodies::Plate();
  MeshedPart meshed(body.Get(), size, VyrHostShape::QuadDominant);
  ASSERT_NE(meshed.studio, nullptr);
  VyrIQelStPartition* face = meshed.faces.at(0);
  face->Empty(0);
  VyrIQelStSpec* spec = meshed.MakeSpec(face, size, "VyrQelStInstantMeshSpecObj");
  ASSERT_NE(spec, nullptr);
  // A quadrangle, a triangle, and two faces on vertex numbers that the result does not have: the
  // two are left out, which fails the run later at the face's mesh state, not the write.
  const float vertices[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0};
  const int faces[] = {0, 1, 2, 3, 1, 4, 2, -1, 0, 1, 99, -1, -3, 0, 1, 2};
  EXPECT_EQ(VyrQelInstantMeshWriteProbe::Write(spec, face, 5, 4, vertices, faces), 0);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 2);
  EXPECT_EQ(VyrQelInstantMeshWriteProbe::Write(spec, face, 0, 4, vertices, faces), 1);
  spec->Release();
}

// The body of the test below; it runs in a process of its own.
void MeshWithTheQuadRemesherOnArrays()
{
  // Read once a process: set before the first face asks for the old road.
  setenv("VyrQelStAddOldInstantMesher", "1", 1);
  const double size = 5.0;
  VyrBody_var body = VyrTestBodies::PlateWithHole();
  MeshedPart meshed(body.Get(), size, VyrHostShape::QuadDominant);
  VyrIQelStPartition* face = nullptr;
  ASSERT_TRUE(AskForTheOldInstantMeshOnTheFirstFaceEmptied(meshed, face));
  VyrIQelStSpec* spec = meshed.MakeSpec(face, size, "VyrQelStInstantMeshSpecObj");
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(spec->UpdateMesh(face), S_OK);
  spec->Release();
  EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
  const FaceMesh mesh = Measure(face);
  EXPECT_GT(mesh.quadrangles, mesh.triangles);
  EXPECT_EQ(mesh.contour, meshed.BoundaryNodes(face));
  EXPECT_NEAR(mesh.area, 6000.0 - 100.0 * M_PI, 60.0);
  const int off = 0;
  meshed.studio->GetSpecManager()->GetDefaultSpec()->SetLocalSpecification(
      VyrUnicodeString("VyrQelKWBForceOldInstantMesh"), 1, &off);
  ExpectStudioSound(*meshed.studio);

  // A face that keeps the host's quadrangles is no input for this road either: it stops before the
  // remesher, and says so.
  MeshedPart quadrangles(body.Get(), size, VyrHostShape::QuadDominant);
  ASSERT_NE(quadrangles.studio, nullptr);
  const int force = 1;
  ASSERT_EQ(quadrangles.studio->GetSpecManager()->GetDefaultSpec()->SetLocalSpecification(
                VyrUnicodeString("VyrQelKWBForceOldInstantMesh"), 1, &force),
            S_OK);
  VyrIQelStPartition* kept = quadrangles.faces.at(0);
  ASSERT_EQ(kept->GetMeshState(), VyrQelStMeshMeshed);
  ASSERT_GT(Measure(kept).quadrangles, 0);
  VyrIQelStSpec* old = quadrangles.MakeSpec(kept, size, "VyrQelStInstantMeshSpecObj");
  ASSERT_NE(old, nullptr);
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->SetActive(true);
  print->StartCapture();
  print->ClearCapture();
  EXPECT_EQ(old->UpdateMesh(kept), E_FAIL);
  const std::string traced = print->GetCapture();
  print->ClearCapture();
  EXPECT_NE(traced.find("InstantMesh Spec - CreateAndSetSupport Tag: " + std::to_string(kept->GetTag())),
            std::string::npos)
      << traced;
  old->Release();
}

TEST(OutsideSpecs, TheQuadRemesherOnArraysMeshesTheFaceWhenAskedAndAllowed)
{
  // The switch that allows the old road is read once a process, and an earlier test of this
  // program may have read it unset: the body runs in a fresh process, whatever ran before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        MeshWithTheQuadRemesherOnArrays();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(OutsideSpecs, AFaceMeshedInQuadranglesIsNoInputForTheKitOrTheRemesher)
{
  const double size = 5.0;
  for (const char* lateType : {"VyrQelStPlanyxSpecObj", "VyrQelStInstantMeshSpecObj"})
  {
    SCOPED_TRACE(lateType);
    VyrBody_var body = VyrTestBodies::PlateWithHole();
    MeshedPart meshed(body.Get(), size, VyrHostShape::QuadDominant);
    ASSERT_NE(meshed.studio, nullptr);
    VyrIQelStPartition* face = meshed.faces.at(0);
    ASSERT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
    ASSERT_GT(Measure(face).quadrangles, 0);
    // The face keeps its mesh as the input, which is not made of triangles only.
    VyrIQelStSpec* spec = meshed.MakeSpec(face, size, lateType);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->UpdateMesh(face), E_FAIL);
    spec->Release();
  }
}

TEST(OutsideSpecs, WithTheDebuggersStatisticsTheSpecsStillMeshAndTheBestMeshSkipsItsOptimisation)
{
  const double size = 5.0;
  for (const char* lateType : {"VyrQelStPlanyxSpecObj", "VyrQelStInstantMeshSpecObj", "VyrQelStBestMeshSpecObj"})
  {
    SCOPED_TRACE(lateType);
    VyrBody_var body = VyrTestBodies::PlateWithHole();
    MeshedPart meshed(body.Get(), size, VyrHostShape::QuadDominant);
    ASSERT_NE(meshed.studio, nullptr);
    VyrQelDebugger debugger;
    VyrQelDebugOptions options;
    options.Statistics = 1;
    options.Switch7 = 1;  // the best mesh keeps its candidates as their generators made them
    debugger.SetState(options);
    meshed.studio->SetDebugger(&debugger);
    meshed.studio->SetVerboseMode(1);
    VyrIQelStPartition* face = meshed.faces.at(0);
    face->Empty(0);
    VyrIQelStSpec* spec = meshed.MakeSpec(face, size, lateType);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->UpdateMesh(face), S_OK);
    spec->Release();
    EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
    EXPECT_EQ(Measure(face).contour, meshed.BoundaryNodes(face));
    meshed.studio->SetVerboseMode(0);
    meshed.studio->SetDebugger(nullptr);
    ExpectStudioSound(*meshed.studio);
  }
}

struct VyrTestBestMeshSpecAccess
{
  // One attempt of the generator of that index on the face; `valid` tells whether it left a
  // candidate.
  static int Attempt(VyrIQelStSpec* spec, int index, VyrIQelStPartition* face, bool& valid)
  {
    auto* best = dynamic_cast<VyrEQelStBestMeshSpec*>(spec->GetImpl());
    if (!best)
      return -1;
    VyrEQelStBestMeshSpec::Candidates candidates{};
    const int result = best->Attempt(index, face, candidates);
    valid = candidates[static_cast<std::size_t>(index)].valid != 0;
    return result;
  }
};

TEST(OutsideSpecs, TheBestMeshTriesTheQuadRemesherOnlyOnAFaceOfFifteenSquareSizesAndFaces)
{
  // The quad remesher is the best mesh's second generator. On an empty face it needs an area of
  // 15 h^2, and of the elements selected for remeshing, when they are told, at least 15 and that
  // area; a refused attempt leaves the face as it was.
  struct Case
  {
    VyrBody_var (*body)();
    int faces;    // "NumberOfFaces", 0: not told
    double area;  // "SurfaceArea", 0: not told
    bool refused;
  };
  const double size = 5.0;  // 15 h^2 = 375
  const auto smallPlate = [] { return VyrTestBodies::Strip(20.0, 18.0); };
  for (const Case& c : {Case{smallPlate, 0, 0.0, true}, Case{&VyrTestBodies::PlateWithHole, 1, 0.0, true},
                        Case{&VyrTestBodies::PlateWithHole, 14, 0.0, true},
                        Case{&VyrTestBodies::PlateWithHole, 15, 374.0, true},
                        Case{&VyrTestBodies::PlateWithHole, 15, 375.0, false}})
  {
    SCOPED_TRACE(testing::Message() << c.faces << " faces, " << c.area);
    VyrBody_var body = c.body();
    MeshedPart meshed(body.Get(), size, VyrHostShape::QuadDominant);
    ASSERT_NE(meshed.studio, nullptr);
    ASSERT_EQ(meshed.faces.size(), 1u);
    ASSERT_DOUBLE_EQ(meshed.studio->GetMeshSize(), size);
    VyrIQelStPartition* face = meshed.faces[0];
    face->Empty(0);
    ASSERT_EQ(face->GetMeshState(), VyrQelStMeshEmpty);
    VyrIQelStSpec* spec = meshed.MakeSpec(face, size, "VyrQelStBestMeshSpecObj");
    ASSERT_NE(spec, nullptr);
    if (c.faces > 0)
      spec->SetLocalSpecification(VyrUnicodeString("NumberOfFaces"), 1, &c.faces);
    if (c.area > 0.0)
      spec->SetLocalSpecification(VyrUnicodeString("SurfaceArea"), 1, &c.area);
    bool valid = true;
    const int result = VyrTestBestMeshSpecAccess::Attempt(spec, 1, face, valid);
    if (c.refused)
    {
      EXPECT_EQ(result, 1);
      EXPECT_FALSE(valid);
      EXPECT_EQ(face->GetMeshState(), VyrQelStMeshEmpty);
    }
    else
    {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(valid);
      EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
    }
    spec->Release();
  }
}

TEST(OutsideSpecs, AnEdgeWithADistributionOfItsOwnIsMeshedByItBeforeTheFace)
{
  // One edge of the plate carries a distribution of its own: the kit's and the quad remesher's
  // specs let it mesh that edge, mesh the others at their size, and join the face to both.
  const double size = 5.0;
  for (const char* lateType : {"VyrQelStPlanyxSpecObj", "VyrQelStInstantMeshSpecObj"})
  {
    SCOPED_TRACE(lateType);
    VyrBody_var body = VyrTestBodies::PlateWithHole();
    MeshedPart meshed(body.Get(), size, VyrHostShape::QuadDominant);
    ASSERT_NE(meshed.studio, nullptr);
    ASSERT_EQ(meshed.faces.size(), 1u);
    VyrIQelStPartition* face = meshed.faces[0];
    unsigned int count = 0;
    VyrIQelStPartition** fathers = face->GetFathers(count);
    ASSERT_GT(count, 1u);
    std::vector<VyrIQelStPartition*> edges(fathers, fathers + count);
    std::vector<int> before;
    for (VyrIQelStPartition* edge : edges)
      before.push_back(edge->GetNumberOf(VyrQelStTypeEdge));

    const int elements = before[0] + 4;
    ASSERT_NO_FATAL_FAILURE(AddIsometricDistribution(meshed, edges[0], elements));

    face->Empty(1);
    for (VyrIQelStPartition* edge : edges)
      ASSERT_TRUE(edge->IsEmpty());
    VyrIQelStSpec* spec = meshed.MakeSpec(face, size, lateType);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->UpdateMesh(face), S_OK);
    EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
    EXPECT_EQ(edges[0]->GetNumberOf(VyrQelStTypeEdge), elements);
    for (std::size_t i = 1; i < edges.size(); ++i)
      EXPECT_EQ(edges[i]->GetNumberOf(VyrQelStTypeEdge), before[i]) << i;
    EXPECT_EQ(Measure(face).contour, meshed.BoundaryNodes(face));
    spec->Release();
    ExpectStudioSound(*meshed.studio);
  }
}

namespace
{
// The body of the test below; it runs in a process of its own.
void MeshWithThreeBufferLayers()
{
  // Read once a process: set before the first face is meshed.
  setenv("VyrQelBufferLayers", "3", 1);
  const double size = 5.0;
  VyrBody_var body = VyrTestBodies::PlateWithHole();
  MeshedPart meshed(body.Get(), size, VyrHostShape::QuadDominant);
  ASSERT_NE(meshed.studio, nullptr);
  VyrIQelStPartition* face = meshed.faces.at(0);
  face->Empty(0);
  VyrIQelStSpec* spec = meshed.MakeSpec(face, size, "VyrQelStInstantMeshSpecObj");
  ASSERT_NE(spec, nullptr);
  auto* impl = dynamic_cast<VyrEQelStInstantMeshSpec*>(spec->GetImpl());
  ASSERT_NE(impl, nullptr);
  EXPECT_EQ(impl->GetNbBufferLayers(), 1);
  EXPECT_EQ(spec->UpdateMesh(face), S_OK);
  EXPECT_EQ(impl->GetNbBufferLayers(), 3);
  EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
  const FaceMesh mesh = Measure(face);
  EXPECT_EQ(mesh.contour, meshed.BoundaryNodes(face));
  EXPECT_NEAR(mesh.area, 6000.0 - 100.0 * M_PI, 60.0);
  spec->Release();
  ExpectStudioSound(*meshed.studio);
}
}  // namespace

TEST(OutsideSpecs, TheBufferLayersAskedForByTheEnvironmentAreTakenWhenTheFaceIsMeshed)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        MeshWithThreeBufferLayers();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}
