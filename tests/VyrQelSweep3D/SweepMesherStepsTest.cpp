// Steps of the sweep mesher on hand-made studios and parts: the rules by which it judges what a
// capture left (guides must carry one unbroken chain and one layer count, the most used count is
// taken, the target's partitions combine into one state), the spec set up from its parameters, and
// the statistics of its elements.
#include "VyrBodyBuilder.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStSpec.h"
#include "VyrHostOptions.h"
#include "VyrIQelTopology.h"
#include "VyrObject.h"
#include "VyrQelConnectivityServices.h"
#include "VyrError.h"
#include "VyrQelElement.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIMesherParameterAccess.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelStudioBase.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelSweep3DMesherADP.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTraceServices.h"
#include "VyrTestHostPart.h"
#include "VyrTestOpenStudio.h"
#include "VyrTestMeshPart.h"
#include "VyrTestRulesTopology.h"
#include "VyrTestStudio.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <numbers>
#include <string>
#include <memory>
#include <vector>

// Sets the mesher up on a hand-made studio as a request would: its part, its studio, and the source
// and target partitions it would have read.
struct VyrTestSweepCaptureAccess
{
  VyrTestSweepCaptureAccess(VyrIQelMeshPart* part, VyrIQelStudio* studio,
                            const std::vector<VyrIQelStPartition*>& sources,
                            const std::vector<VyrIQelStPartition*>& targets)
  {
    mesher->_meshPart = part;
    mesher->_studio = studio;
    mesher->_initialized = 1;
    for (VyrIQelStPartition* source : sources)
      mesher->_SourcePartitions.Add(source);
    for (VyrIQelStPartition* target : targets)
      mesher->_TargetPartitions.Add(target);
  }
  ~VyrTestSweepCaptureAccess()
  {
    mesher->_meshPart = nullptr;
    mesher->_studio = nullptr;
    mesher->_topology = nullptr;
    mesher->_initialized = 0;
    mesher->Release();
  }

  int CapturedLayers()
  {
    int layers = -1;
    EXPECT_EQ(mesher->ComputeCapturedLayers(layers), S_OK);
    return layers;
  }
  bool GuidesConsistent(int& code) { return mesher->CapturedMeshAtGuidesConsistent(code); }
  bool GuideConsistent(VyrIQelStPartition* guide, bool imposed, int& layers, int& code) const
  {
    return mesher->CapturedMeshAtGuideConsistent(guide, imposed ? 1 : 0, layers, code);
  }
  bool Valid(VyrIQelStPartition* guide, bool untouched) const
  {
    VyrQelStListOfPartitions sources;
    sources.Add(mesher->_SourcePartitions);
    unsigned char flag = untouched ? 1 : 0;
    return mesher->ValidGuide(guide, sources, flag);
  }
  int TargetState() { return mesher->GetTargetMeshState(); }
  std::vector<VyrIQelStPartition*> UnfinishedSourceEdges()
  {
    VyrQelStListOfPartitions sources;
    sources.Add(mesher->_SourcePartitions);
    VyrQelStListOfPartitions collected;
    VyrQelSweep3DMesherADP::CollectUnfinishedSourceEdges(sources, collected);
    return {collected.begin(), collected.end()};
  }
  HRESULT CaptureStep() { return mesher->UpdateMeshFaceCapture(); }
  // The capture step with the thinnest wall already known, and what it wrote to the print channel.
  HRESULT CaptureStep(double minThickness, std::string& printed)
  {
    mesher->_MinThickness = minThickness;
    mesher->_MaxThickness = minThickness;
    VyrTrace* print = VyrQelTraceServices::_Print;
    const bool wasActive = print->IsActive();
    print->SetActive(true);
    print->StartCapture();
    print->ClearCapture();
    const HRESULT result = mesher->UpdateMeshFaceCapture();
    printed = print->GetCapture();
    print->ClearCapture();
    print->SetActive(wasActive);
    return result;
  }
  HRESULT Restore(VyrRawCollint tags, bool statusOnly)
  {
    mesher->_StatusOnly = statusOnly ? 1 : 0;
    return mesher->AddConstraints(tags);
  }
  HRESULT Remove(VyrRawCollint tags, int* removedCount = nullptr)
  {
    VyrRawCollint removed;
    const HRESULT result = mesher->RemoveConstraints(tags, removed);
    if (removedCount)
      *removedCount = removed.Size();
    return result;
  }
  // The failure byte after posting a code.
  bool Post(int code)
  {
    mesher->_CaptureFailureReported = 0;
    mesher->PostMeshCaptureFailure(code);
    return mesher->_CaptureFailureReported != 0;
  }
  void SetTopology(VyrIQelTopology* topology) { mesher->_topology = topology; }
  HRESULT ReportIncompleteVolume(bool& allocated) { return mesher->ReportIncompleteVolume(allocated); }
  HRESULT SingleConnVolume() { return mesher->VerifySingleConnVolume(); }
  HRESULT SingleVolume() { return mesher->VerifySingleVolume(); }
  HRESULT LateralsMappable() { return mesher->VerifyLateralSidesMappability(); }
  // The spec set-up with the layer count a capture left and the thickness and areas already known.
  HRESULT SpecSetUp(int capturedLayers)
  {
    mesher->_CapturedLayers = capturedLayers;
    mesher->_MinThickness = 2.0;
    mesher->_MaxThickness = 3.0;
    mesher->_SourceArea = 200.0;
    mesher->_TargetArea = 150.0;
    return mesher->UpdateSweep3DSpec();
  }
  HRESULT CellPartition() { return mesher->BuildCellPartition(); }
  // The thickness and the areas from caches holding those values.
  HRESULT Thickness(double cachedMin, double cachedMax, double& min, double& max)
  {
    mesher->_MinThickness = cachedMin;
    mesher->_MaxThickness = cachedMax;
    return mesher->ComputeMinMaxThickness(min, max);
  }
  HRESULT Areas(double cachedSource, double cachedTarget, double& source, double& target)
  {
    mesher->_SourceArea = cachedSource;
    mesher->_TargetArea = cachedTarget;
    return mesher->ComputeSourceTargetArea(source, target);
  }
  HRESULT Statistics(VyrIQelTopology* topology)
  {
    mesher->_topology = topology;
    return mesher->DumpStatistics(0);
  }

  VyrQelSweep3DMesherADP* mesher = new VyrQelSweep3DMesherADP();
};

namespace
{
// An unrolled ring of three lateral faces between a source and a target: guide g[i] runs between
// lateral[i] and lateral[i + 1]; the source edge bounds the first lateral and the source, so it is no
// guide. The first lateral lists its guides g[0] then g[2], so the guides come in the order g[0],
// g[2], g[1].
struct Ring
{
  Ring()
  {
    for (int i = 0; i < 3; ++i)
    {
      ends[i][0] = Vertex(10 + 2 * i);
      ends[i][1] = Vertex(11 + 2 * i);
      guides[i] = Edge(20 + i, {ends[i][0], ends[i][1]});
    }
    sourceEdge = Edge(30, {});
    source = Face(40, {sourceEdge});
    target = Face(41, {});
    laterals[0] = Face(50, {guides[0], guides[2], sourceEdge});
    laterals[1] = Face(51, {guides[0], guides[1]});
    laterals[2] = Face(52, {guides[1], guides[2]});
  }

  VyrQelExtIStPartition0D* Vertex(unsigned int tag)
  {
    auto* vertex = new VyrQelExtIStPartition0D();
    vertex->SetTag(tag);
    vertex->Initialize(test.studio, 0, nullptr, nullptr);
    vertex->Release();
    return vertex;
  }
  VyrQelExtIStPartition1D* Edge(unsigned int tag, std::vector<VyrIQelStPartition*> fathers)
  {
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(tag);
    edge->Initialize(test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(), nullptr);
    edge->Release();
    return edge;
  }
  VyrQelExtIStPartition2D* Face(unsigned int tag, std::vector<VyrIQelStPartition*> fathers)
  {
    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(tag);
    face->Initialize(test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(), nullptr);
    face->Release();
    return face;
  }

  // A chain of `count` mesh edges along guide i, its end nodes on its vertices unless `loose`.
  void MeshGuide(int i, int count, bool loose = false)
  {
    std::vector<VyrQelStNode*> nodes;
    for (int k = 0; k <= count; ++k)
    {
      VyrQelExtIStPartition* holder = guides[i];
      if (!loose && k == 0)
        holder = ends[i][0];
      else if (!loose && k == count)
        holder = ends[i][1];
      nodes.push_back(test.AddNode(holder, i, 0.0, k));
    }
    for (int k = 0; k < count; ++k)
      test.EdgeBetween(guides[i], nodes[k], nodes[k + 1]);
  }

  VyrTestPartStudio host{"sweep"};
  VyrTestStudio& test = *host.test;
  VyrQelExtIStPartition0D* ends[3][2] = {};
  VyrQelExtIStPartition1D* guides[3] = {};
  VyrQelExtIStPartition1D* sourceEdge = nullptr;
  VyrQelExtIStPartition2D* source = nullptr;
  VyrQelExtIStPartition2D* target = nullptr;
  VyrQelExtIStPartition2D* laterals[3] = {};
};
}  // namespace

TEST(SweepCaptures, TheLayerCountOfMostLateralFacesWinsAndOthersAreInconsistent)
{
  Ring ring;
  // Guides of 4, 4 and 5 edges; lateral faces of 12, 0 and 8 quadrangles give the guides the weights
  // 12, 8 and 20: both counts weigh 20, and 4, met first, wins.
  ring.MeshGuide(0, 4);
  ring.MeshGuide(1, 4);
  ring.MeshGuide(2, 5);
  ring.test.MakeQuadGrid(ring.laterals[0], 3, 4);
  ring.test.MakeQuadGrid(ring.laterals[2], 2, 4);
  VyrTestSweepCaptureAccess access(ring.host.part, ring.test.studio, {ring.source}, {ring.target});
  EXPECT_EQ(access.CapturedLayers(), 4);

  int code = 0;
  EXPECT_FALSE(access.GuidesConsistent(code));
  EXPECT_EQ(code, VyrQelSweepCaptureGuideLayers);

  // Imposed to 4 layers, the guides of 4 pass and the one of 5 does not.
  struct Case
  {
    int guide;
    bool consistent;
    int code;
  };
  for (const Case& c : {Case{0, true, VyrQelSweepCaptureNoFailure}, Case{1, true, VyrQelSweepCaptureNoFailure},
                        Case{2, false, VyrQelSweepCaptureGuideLayers}})
  {
    SCOPED_TRACE(c.guide);
    int layers = 4;
    code = 0;
    EXPECT_EQ(access.GuideConsistent(ring.guides[c.guide], true, layers, code), c.consistent);
    EXPECT_EQ(code, c.code);
  }
  // Not imposed, the first meshed guide sets the count.
  int layers = -1;
  EXPECT_TRUE(access.GuideConsistent(ring.guides[2], false, layers, code));
  EXPECT_EQ(layers, 5);
}

TEST(SweepCaptures, AnUnmeshedGuideBesideAMeshedLateralIsInconsistent)
{
  Ring ring;
  VyrTestSweepCaptureAccess access(ring.host.part, ring.test.studio, {ring.source}, {ring.target});
  int code = 0;
  int layers = -1;
  EXPECT_TRUE(access.GuideConsistent(ring.guides[1], false, layers, code));  // nothing meshed around it
  EXPECT_TRUE(access.GuidesConsistent(code));
  EXPECT_EQ(access.CapturedLayers(), 0);

  ring.laterals[2]->SetMeshState(VyrQelStMeshMeshed);
  EXPECT_FALSE(access.GuideConsistent(ring.guides[1], false, layers, code));
  EXPECT_EQ(code, VyrQelSweepCaptureLateralNextToUnmeshedGuide);
}

TEST(SweepCaptures, AGuideCanBeSweptWhenItIsOneChainOrUntouched)
{
  Ring ring;
  ring.MeshGuide(0, 3);              // one chain: 3 edges, 2 inner nodes
  ring.MeshGuide(1, 3, /*loose=*/true);  // its 4 nodes all inside: not one chain between its ends
  VyrTestSweepCaptureAccess access(ring.host.part, ring.test.studio, {ring.source}, {ring.target});
  EXPECT_TRUE(access.Valid(ring.guides[0], true));
  EXPECT_FALSE(access.Valid(ring.guides[1], true));
  EXPECT_TRUE(access.Valid(ring.guides[2], true));  // unmeshed between unmeshed faces
  EXPECT_TRUE(access.Valid(nullptr, true));
  ring.laterals[2]->SetMeshState(VyrQelStMeshIncomplete);
  EXPECT_FALSE(access.Valid(ring.guides[2], true));  // unmeshed beside a meshed face

  // A source meshed in part: an unfinished end vertex must not lead to the source.
  VyrTestSweepCaptureAccess onSource(ring.host.part, ring.test.studio, {ring.laterals[0]}, {ring.target});
  ring.ends[0][0]->SetMeshState(VyrQelStMeshEmpty);
  EXPECT_TRUE(onSource.Valid(ring.guides[0], true));
  EXPECT_FALSE(onSource.Valid(ring.guides[0], false));
  ring.ends[0][0]->SetMeshState(VyrQelStMeshMeshed);
  ring.ends[0][1]->SetMeshState(VyrQelStMeshMeshed);
  EXPECT_TRUE(onSource.Valid(ring.guides[0], false));
}

TEST(SweepCaptures, OnlyTheEdgesInsideAnUnfinishedSourceAreTakenOut)
{
  // A second source face beside the first: the edge they share also bounds a lateral, its inner
  // edge and its hard point bound it alone. The hard point is a father of the face, not an edge.
  Ring ring;
  VyrQelExtIStPartition1D* inner = ring.Edge(60, {});
  VyrQelExtIStPartition0D* hardPoint = ring.Vertex(61);
  VyrQelExtIStPartition2D* second = ring.Face(62, {ring.sourceEdge, inner, hardPoint});
  VyrTestSweepCaptureAccess access(ring.host.part, ring.test.studio, {ring.source, second}, {ring.target});
  EXPECT_EQ(access.UnfinishedSourceEdges(), std::vector<VyrIQelStPartition*>{inner});
  second->SetMeshState(VyrQelStMeshMeshed);  // a finished face gives up none of its edges
  EXPECT_TRUE(access.UnfinishedSourceEdges().empty());
}

TEST(SweepCaptures, TargetPartitionsCombineIntoOneState)
{
  struct Case
  {
    std::vector<VyrQelStMeshState> states;
    int combined;
  };
  const Case cases[] = {
      {{VyrQelStMeshMeshed}, 4},
      {{VyrQelStMeshMeshed, VyrQelStMeshEmpty}, 2},  // meshed then empty: in part
      {{VyrQelStMeshEmpty, VyrQelStMeshMeshed}, 1},  // empty then meshed: the smaller
      {{VyrQelStMeshMeshed, VyrQelStMeshInvalid}, 3},
  };
  for (const Case& c : cases)
  {
    Ring ring;
    std::vector<VyrIQelStPartition*> targets;
    for (std::size_t i = 0; i < c.states.size(); ++i)
    {
      VyrQelExtIStPartition2D* target = ring.Face(60 + static_cast<unsigned int>(i), {});
      target->SetMeshState(c.states[i]);
      targets.push_back(target);
    }
    VyrTestSweepCaptureAccess access(ring.host.part, ring.test.studio, {ring.source}, targets);
    EXPECT_EQ(access.TargetState(), c.combined);
  }
}

TEST(SweepCaptures, TheCaptureStepsRefuseWhatTheyCannotDo)
{
  VyrTestPartStudio host("sweep");
  VyrTestRulesTopology topology(nullptr);
  VyrTestSweepCaptureAccess access(host.part, host.test->studio, {}, {});
  access.SetTopology(&topology);

  // Captures switched off by the part: nothing is captured.
  ASSERT_EQ(host.part->SetParameter("Mesh", "AutomaticMeshCapture", 1), S_OK);
  EXPECT_EQ(access.CaptureStep(), S_FALSE);

  // Edges come back only outside a capture report, and only through the topology's edit interface,
  // which this topology does not offer.
  EXPECT_EQ(access.Restore({}, false), E_INVALIDARG);
  EXPECT_EQ(access.Restore({3}, true), S_FALSE);
  EXPECT_EQ(access.Restore({3}, false), E_FAIL);
  EXPECT_EQ(access.Remove({}), E_INVALIDARG);
  EXPECT_EQ(access.Remove({3}), E_FAIL);

  // A known failure is reported with its key; any code marks the request.
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_TRUE(access.Post(VyrQelSweepCaptureGuideLayers));
  EXPECT_TRUE(access.Post(21));
  const std::vector<VyrError*> errors = VyrQelErrorServices::GetReportedErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]->GetKey(), "Sweep3DERR_0018");
  VyrQelErrorServices::ClearReportedErrors();
}

TEST(SweepMesherVolume, AVolumeLeftPartlyMeshedFailsWithOneErrorNamingItsCause)
{
  // A box is one volume: the volume is only unfinished. Without a topology the body cannot be shown
  // to hold a single volume, and the error says there are several.
  VyrTestHostPart host(VyrBodyBuilder::Box(10.0, 20.0, 30.0), "box");
  VyrQelTessSupport support;
  auto* definition = new VyrQelSupportDefinition(host.Support(), 0, nullptr);
  support.SetSupport(definition);
  definition->Release();
  auto* object = new VyrObject("VyrTestSweepVolumeTopologyObj", "VyrQelSweep3DTopology");
  VyrIQelTopology* topology = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology)), S_OK);
  ASSERT_EQ(topology->Initialize(host.Part(), &support), S_OK);

  for (const bool withTopology : {true, false})
  {
    SCOPED_TRACE(withTopology);
    VyrTestPartStudio studio("sweep");
    VyrTestSweepCaptureAccess access(host.Part(), studio.test->studio, {}, {});
    access.SetTopology(withTopology ? topology : nullptr);
    EXPECT_EQ(access.SingleConnVolume(), withTopology ? S_OK : E_UNEXPECTED);
    EXPECT_EQ(access.SingleVolume(), withTopology ? S_OK : E_UNEXPECTED);
    VyrQelErrorServices::ClearReportedErrors();
    bool allocated = false;
    EXPECT_EQ(access.ReportIncompleteVolume(allocated), E_FAIL);
    EXPECT_TRUE(allocated);
    const std::vector<VyrError*> errors = VyrQelErrorServices::GetReportedErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GetKey(), withTopology ? "ERR_0003" : "Sweep3DERR_0037");
  }
  VyrQelErrorServices::ClearReportedErrors();
  topology->Remove();
  topology->Release();
  object->Release();
}

// On a box's sweep topology, a constraint edge is taken out by its tag, and restoring it is accepted;
// a tag that names no edge is passed over by both.
TEST(SweepCaptures, AConstraintEdgeIsTakenOutByItsTagAndHandedBack)
{
  VyrTestHostPart host(VyrBodyBuilder::Box(10.0, 20.0, 30.0), "box");
  VyrQelTessSupport support;
  auto* definition = new VyrQelSupportDefinition(host.Support(), 0, nullptr);
  support.SetSupport(definition);
  definition->Release();
  ASSERT_EQ(support.SetParameters(0.0, 0.05, 0.5, 0, 5.0, std::numbers::pi / 4.0), S_OK);
  auto* object = new VyrObject("VyrTestSweepVolumeTopologyObj", "VyrQelSweep3DTopology");
  VyrIQelTopology* topology = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology)), S_OK);
  ASSERT_EQ(topology->Initialize(host.Part(), &support), S_OK);
  // The build stops at the regrouping, as nothing tells the source, with the box's faces and edges made.
  topology->Build();
  {
    VyrQelTopManager* manager = topology->GetTopologyManager();
    ASSERT_NE(manager, nullptr);
    VyrQelTopologicalObject* edge = nullptr;
    VyrQelTopologicalObject* vertex = nullptr;
    for (unsigned tag = 1; tag < 1000 && (!edge || !vertex); ++tag)
      if (VyrQelTopologicalObject* found = manager->GetObjectFromStreamNumber(tag))
      {
        if (!edge && found->GetDimension() == VyrQelTopologicalDimension::Edge && found->IsActive())
          edge = found;
        else if (!vertex && found->GetDimension() == VyrQelTopologicalDimension::Vertex)
          vertex = found;
      }
    ASSERT_NE(edge, nullptr);
    ASSERT_NE(vertex, nullptr);
    const int tag = static_cast<int>(*edge->GetStreamNumber());
    const int notAnEdge = static_cast<int>(*vertex->GetStreamNumber());

    VyrTestPartStudio studio("sweep");
    VyrTestSweepCaptureAccess access(host.Part(), studio.test->studio, {}, {});
    access.SetTopology(topology);
    int removed = -1;
    EXPECT_EQ(access.Remove({notAnEdge, tag}, &removed), S_OK);
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(edge->IsActive());
    // The restore hands the edge back to the topology (no completely meshed face lies around it);
    // whether it comes back is the topology's answer.
    EXPECT_EQ(access.Restore({notAnEdge, tag, tag}, false), S_OK);
  }
  topology->Remove();
  topology->Release();
  object->Release();
}

TEST(SweepMesherVolume, EverySideMustBeOneChainOfEdgesBetweenTheCaps)
{
  struct Case
  {
    const char* name;
    bool twoTargets;
    bool holedSide;
    bool thirdFaceOnTargetEdge;
    HRESULT result;
    const char* key;
  };
  const Case cases[] = {
      {"prism", false, false, false, S_OK, ""},
      {"two targets", true, false, false, E_FAIL, "Sweep3DERR_0036"},
      {"a side with a hole", false, true, false, E_FAIL, "Sweep3DERR_0034"},
      {"a target edge between three faces", false, false, true, E_UNEXPECTED, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A triangular prism on the ring's studio: bottom vertices v, top vertices w, sides of the
    // bottom edge s[i], guide g[i + 1], top edge t[i] and guide g[i].
    Ring ring;
    VyrIQelStPartition* v[3];
    VyrIQelStPartition* w[3];
    VyrIQelStPartition* s[3];
    VyrIQelStPartition* t[3];
    VyrIQelStPartition* g[3];
    for (unsigned int i = 0; i < 3; ++i)
    {
      v[i] = ring.Vertex(100 + i);
      w[i] = ring.Vertex(110 + i);
    }
    for (unsigned int i = 0; i < 3; ++i)
    {
      s[i] = ring.Edge(120 + i, {v[i], v[(i + 1) % 3]});
      t[i] = ring.Edge(130 + i, {w[i], w[(i + 1) % 3]});
      g[i] = ring.Edge(140 + i, {v[i], w[i]});
    }
    VyrIQelStPartition* source = ring.Face(150, {s[0], s[1], s[2]});
    VyrIQelStPartition* target = ring.Face(151, {t[0], t[1], t[2]});
    VyrIQelStPartition* hole = ring.Edge(161, {ring.Vertex(160)});
    for (unsigned int i = 0; i < 3; ++i)
    {
      std::vector<VyrIQelStPartition*> fathers = {s[i], g[(i + 1) % 3], t[i], g[i]};
      if (c.holedSide && i == 0)
        fathers.push_back(hole);
      ring.Face(170 + i, fathers);
    }
    if (c.thirdFaceOnTargetEdge)
      ring.Face(180, {t[0]});
    std::vector<VyrIQelStPartition*> targets = {target};
    if (c.twoTargets)
      targets.push_back(ring.Face(181, {}));

    VyrQelErrorServices::ClearReportedErrors();
    VyrTestSweepCaptureAccess access(ring.host.part, ring.test.studio, {source}, targets);
    EXPECT_EQ(access.LateralsMappable(), c.result);
    const std::vector<VyrError*> errors = VyrQelErrorServices::GetReportedErrors();
    if (*c.key == '\0')
      EXPECT_TRUE(errors.empty());
    else
    {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0]->GetKey(), c.key);
    }
  }
  VyrQelErrorServices::ClearReportedErrors();
}

TEST(SweepStatistics, CountTheHexahedraAndWedgesAndTheBadOnes)
{
  // Three unit cubes, one of them inside out, and one wedge, in a "3D" part.
  VyrTestPartStudio host("sweep");
  VyrIQelMeshManager* manager = host.manager;
  VyrIQelMeshPart* part = nullptr;
  ASSERT_EQ(manager->CreateMeshPart("solid", "3D", nullptr, part), S_OK);
  VyrIQelMesh* mesh = manager->GetMesh();
  VyrQelMeshDomain* domain = nullptr;
  ASSERT_EQ(mesh->CreateDomain(part, domain), S_OK);
  using Corners = std::vector<std::array<double, 3>>;
  const auto cube = [](double x, bool inverted) {
    Corners bottom = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}};
    Corners top = {{x, 0, 1}, {x + 1, 0, 1}, {x + 1, 1, 1}, {x, 1, 1}};
    if (inverted)
      std::swap(bottom, top);
    bottom.insert(bottom.end(), top.begin(), top.end());
    return bottom;
  };
  const std::pair<const char*, Corners> shapes[] = {
      {"HE8", cube(0, false)},
      {"HE8", cube(2, false)},
      {"HE8", cube(4, true)},
      {"WE6", {{6, 0, 0}, {7, 0, 0}, {6, 1, 0}, {6, 0, 1}, {7, 0, 1}, {6, 1, 1}}},
  };
  for (const auto& [name, corners] : shapes)
  {
    std::vector<VyrQelNode*> nodes;
    for (const auto& corner : corners)
    {
      VyrQelNode* node = nullptr;
      ASSERT_EQ(mesh->CreateNode(part, corner.data(), node), S_OK);
      nodes.push_back(node);
    }
    VyrQelElement* element = nullptr;
    ASSERT_EQ(mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity(name),
                                  static_cast<int>(nodes.size()), nodes.data(), element),
              S_OK);
  }
  domain->Release();

  VyrTestRulesTopology topology(nullptr);
  {
    VyrTestSweepCaptureAccess access(part, host.test->studio, {}, {});
    EXPECT_EQ(access.Statistics(&topology), S_FALSE);  // statistics off: nothing to write
  }
  VyrQelTraceServices::SetStatisticsActive(true);
  {
    VyrTestSweepCaptureAccess access(part, host.test->studio, {}, {});
    EXPECT_EQ(access.Statistics(nullptr), E_UNEXPECTED);
    EXPECT_EQ(access.Statistics(&topology), S_OK);
  }
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  ASSERT_NE(stats, nullptr);
  const auto column = [stats](int index) {
    double value = -1.0;
    EXPECT_EQ(stats->GetColumnValue("Sweep_Quality", index, value), S_OK) << index;
    return value;
  };
  EXPECT_EQ(column(1), 4.0);   // NbElements
  EXPECT_EQ(column(2), 3.0);   // NbHexa
  EXPECT_EQ(column(3), 1.0);   // NbWedge
  EXPECT_EQ(column(4), 75.0);  // % Hexa
  EXPECT_EQ(column(5), 1.0);   // NbBad: the cube inside out
  EXPECT_EQ(column(6), 25.0);  // % Bad
  EXPECT_EQ(column(8), 1.0);   // NbBadGJ: its Jacobian is negative
  VyrQelTraceServices::SetStatisticsActive(false);
  part->Release();
}

namespace
{
// The mesher's parameters as a part's "Mesh" component answers them; a name not given is absent.
class SweepParameters : public VyrQelExtIMesherParameterAccess
{
public:
  using VyrQelExtIMesherParameterAccess::GetGlobalSpecification;
  HRESULT GetGlobalSpecification(VyrBaseUnknown*, const char* name, int& value) override
  {
    const auto found = ints.find(name);
    if (found == ints.end())
      return E_FAIL;
    value = found->second;
    return S_OK;
  }
  HRESULT GetGlobalSpecification(VyrBaseUnknown*, const char* name, double& value) override
  {
    const auto found = reals.find(name);
    if (found == reals.end())
      return E_FAIL;
    value = found->second;
    return S_OK;
  }

  std::map<std::string, int> ints;
  std::map<std::string, double> reals;
};
}  // namespace

TEST(SweepSpecSetUp, TheMesherParametersBecomeTheSpecAttributes)
{
  VyrHostOptions options;
  options.Size = 5.0;
  options.Shape = VyrHostShape::Quadrangles;
  VyrTestOpenStudio open(VyrBodyBuilder::Box(10.0, 20.0, 30.0), options);
  ASSERT_NE(open.studio, nullptr);
  ASSERT_GE(open.faces.size(), 2u);
  VyrQelStSpecsManager* specs = open.studio->GetSpecManager();
  ASSERT_NE(specs, nullptr);

  // What the spec is to hold: "Type", "Symmetric", "UseNbElements", "NbLayers" (-1: "Size1" is written
  // in its place) and "Ratio21".
  struct Expected
  {
    int type, symmetric, useCount, layers;
    double ratio21;
  };
  struct Case
  {
    const char* name;
    std::map<std::string, int> ints;
    double ratio;
    int captured;
    Expected expected;
  };
  const Case cases[] = {
      {"layers given, ratio reversed",
       {{"UseNbElements", 2}, {"NbElementsValue", 8}, {"Type", 1}, {"Symmetry", 1}, {"Reverse", 2}}, 1.25, 0,
       {-1, 0, 1, 8, 0.8}},
      {"height given, no ratio to reverse", {{"UseNbElements", 1}, {"Type", 3}, {"Symmetry", 2}, {"Reverse", 2}}, 0.0,
       0, {1, 1, 0, -1, 0.0}},
      {"captured layers win", {{"UseNbElements", 2}, {"NbElementsValue", 8}, {"Type", 2}, {"Reverse", 1}}, 1.25, 5,
       {0, -1, 1, 5, 1.25}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SweepParameters parameters;  // outlives the part, which holds a reference to it
    parameters.ints = c.ints;
    parameters.ints["ElementOrder"] = 1;
    parameters.reals = {{"RatioValue", c.ratio}, {"Size1Value", 2.5}, {"MeshSize", 5.0}};
    VyrTestPartStudio host("sweep");
    ASSERT_EQ(host.part->SetComponent("Mesh", &parameters), S_OK);
    VyrTestSweepCaptureAccess access(host.part, open.studio, {open.faces[0]}, {open.faces[1]});
    ASSERT_EQ(access.SpecSetUp(c.captured), S_OK);

    VyrIQelStSpec* spec = specs->GetDefaultSpec();
    ASSERT_NE(spec, nullptr);
    const auto integer = [spec](const char* name) {
      int value = -100;
      EXPECT_EQ(spec->GetLocalSpecification(name, 1, &value), S_OK) << name;
      return value;
    };
    const auto real = [spec](const char* name) {
      double value = -100.0;
      EXPECT_EQ(spec->GetLocalSpecification(name, 1, &value), S_OK) << name;
      return value;
    };
    EXPECT_EQ(integer("Type"), c.expected.type);
    EXPECT_EQ(integer("Symmetric"), c.expected.symmetric);
    EXPECT_EQ(integer("UseNbElements"), c.expected.useCount);
    if (c.expected.layers > 0)
      EXPECT_EQ(integer("NbLayers"), c.expected.layers);
    else
      EXPECT_EQ(real("Size1"), 2.5);
    EXPECT_DOUBLE_EQ(real("Ratio21"), c.expected.ratio21);
    EXPECT_EQ(real("MeshSize"), 5.0);
    EXPECT_EQ(real("MinHeight"), 2.0);
    EXPECT_EQ(real("MaxHeight"), 3.0);
    EXPECT_EQ(real("SourceArea"), 200.0);
    EXPECT_EQ(real("TargetArea"), 150.0);
    VyrQelStListOfPartitions sources;
    VyrQelStListOfPartitions targets;
    EXPECT_EQ(spec->GetLocalSpecification("Source", sources), S_OK);
    EXPECT_EQ(spec->GetLocalSpecification("Target", targets), S_OK);
    ASSERT_EQ(sources.GetNumberOf(), 1);
    ASSERT_EQ(targets.GetNumberOf(), 1);
    EXPECT_EQ(sources[0], open.faces[0]);
    EXPECT_EQ(targets[0], open.faces[1]);
  }

  // Without a "Mesh" component that reads parameters, or without a studio, there is no spec.
  VyrTestPartStudio bare("sweep");
  {
    VyrTestSweepCaptureAccess access(bare.part, open.studio, {open.faces[0]}, {open.faces[1]});
    EXPECT_EQ(access.SpecSetUp(0), E_FAIL);
  }
  {
    VyrTestSweepCaptureAccess access(bare.part, nullptr, {}, {});
    EXPECT_EQ(access.SpecSetUp(0), E_UNEXPECTED);
  }
}

// The volume partition is made once, over every face partition of the studio, with the next free tag.
TEST(SweepMesherVolume, TheVolumePartitionIsMadeOnceOverAllFaces)
{
  Ring ring;
  VyrTestSweepCaptureAccess access(ring.host.part, ring.test.studio, {ring.source}, {ring.target});
  const unsigned int before = ring.test.studio->GetNumberOfPartitions(-1);
  ASSERT_EQ(access.CellPartition(), S_OK);
  EXPECT_EQ(access.CellPartition(), S_FALSE);
  ASSERT_EQ(ring.test.studio->GetNumberOfPartitions(3), 1u);
  EXPECT_EQ(ring.test.studio->GetNumberOfPartitions(-1), before + 1);
  VyrIQelStPartition* volume = nullptr;
  for (VyrIQelStPartition* partition = ring.test.studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
    if (partition->GetDimension() == 3)
      volume = partition;
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->GetTag(), 53u);  // the ring's largest tag is its last lateral's, 52
  unsigned int count = 0;
  VyrIQelStPartition** fathers = volume->GetFathers(count);
  const std::vector<VyrIQelStPartition*> faces(fathers, fathers + count);
  EXPECT_EQ(faces, (std::vector<VyrIQelStPartition*>{ring.host.face, ring.source, ring.target,
                                                     ring.laterals[0], ring.laterals[1], ring.laterals[2]}));
}

// One positive thickness is a known thickness; the areas are known only when both are positive, and
// are otherwise asked of the topology again (here none, so they cannot be had).
TEST(SweepMesherVolume, TheThicknessIsKnownFromOneValueAndTheAreasFromBoth)
{
  Ring ring;
  VyrTestSweepCaptureAccess access(ring.host.part, ring.test.studio, {ring.source}, {ring.target});
  double min = -1.0;
  double max = -1.0;
  EXPECT_EQ(access.Thickness(0.0, 5.0, min, max), S_OK);
  EXPECT_EQ(min, 0.0);
  EXPECT_EQ(max, 5.0);
  EXPECT_EQ(access.Thickness(0.0, 0.0, min, max), E_FAIL);
  double source = -1.0;
  double target = -1.0;
  EXPECT_EQ(access.Areas(0.0, 5.0, source, target), E_FAIL);
  EXPECT_EQ(access.Areas(200.0, 150.0, source, target), S_OK);
  EXPECT_EQ(source, 200.0);
  EXPECT_EQ(target, 150.0);
}

// A capture tolerance beyond half the thinnest wall would take nodes of both walls together: it is
// lowered to that half, and the print channel tells the three values. The capture then needs a
// topology, which this request has not.
TEST(SweepCaptures, TheCaptureToleranceIsKeptWithinHalfTheThinnestWall)
{
  struct Case
  {
    double tolerance;
    double thickness;
    const char* printed;
  };
  const Case cases[] = {
      {3.0, 4.0, "MinThickness:4.000 CaptureTol:3.000 NewCaptureTol:2.000"},
      {2.0, 4.0, nullptr},
      {1.0, 0.0, "MinThickness:0.000 CaptureTol:1.000 NewCaptureTol:0.000"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.tolerance);
    VyrTestPartStudio host("sweep");
    VyrTestSweepCaptureAccess access(host.part, host.test->studio, {}, {});
    ASSERT_EQ(host.part->SetParameter("Mesh", "AutomaticMeshCaptureTolValue", c.tolerance), S_OK);
    std::string printed;
    EXPECT_EQ(access.CaptureStep(c.thickness, printed), E_UNEXPECTED);
    if (c.printed)
      EXPECT_NE(printed.find(std::string("VyrQelSweep3DMesherADP::UpdateMeshCapture ") + c.printed),
                std::string::npos)
          << printed;
    else
      EXPECT_EQ(printed.find("UpdateMeshCapture"), std::string::npos) << printed;
  }
}
