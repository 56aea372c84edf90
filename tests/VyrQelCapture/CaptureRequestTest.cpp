// Whole mesh requests beside a meshed neighbour: the part that captures its neighbour's mesh takes
// over the neighbour's nodes along the common edge, a face captured from another part's elements
// keeps those elements, and a capture that cannot apply leaves the mesh as it would be without it.
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrEQelStCaptureSpec.h"
#include "VyrError.h"
#include "VyrHostOptions.h"
#include "VyrHostRules.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelAssociativity_var.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopologySpecification.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelCaptureMeshTools.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelFace.h"
#include "VyrQelGenericMesher.h"
#include "VyrQelGrid.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStCaptureSpecParms.h"
#include "VyrQelStCaptures.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStServices.h"
#include "VyrQelStSplit.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecState.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTopAccess.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTraceServices.h"
#include "VyrTestConnector.h"
#include "VyrTestReplay.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr double kCommonX = 100.0;  // the edge the two plates share
constexpr double kHeight = 50.0;

// The host's analysis model: one mesh manager, each part meshed by a surface rules mesher.
class Model
{
public:
  Model()
  {
    VyrQelMeshManagerServices::CreateManager(_manager);
    _analysis = new VyrObject("VyrHostAnalysis");
    _manager->SetFeature(_analysis);
    VyrMetaClass::LateType("VyrQelTopologyMesher", "VyrQelMesher_Memory");
    VyrMetaClass::LateType("VyrQelSurfaceRulesMesher", "VyrQelTopologyMesher");
    VyrMetaClass::LateType("VyrQelSurfaceRulesMesher_Memory", "VyrQelSurfaceRulesMesher");
  }
  ~Model()
  {
    for (VyrIQelLocalSpecification* spec : _specs)
      spec->Release();
    VyrQelErrorServices::ClearReportedErrors();
    for (VyrIQelMeshPart* part : _parts)
      part->Release();
    for (VyrBaseUnknown* feature : _features)
      feature->Release();
    _manager->Release();
    _analysis->Release();
  }
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  VyrIQelMeshManager* Manager() const { return _manager; }

  VyrIQelMeshPart* AddPart(const char* name, VyrBody* body, double size)
  {
    VyrHostOptions options;
    options.Size = size;
    VyrQelRulesSet_var rules;
    std::string message;
    EXPECT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;
    VyrUnicodeString text;
    VyrQelRulesSetServicesPrivate::WriteToBuffer(rules.Get(), text);
    auto* feature = new VyrObject(VyrHostRules::MesherLateType(options.Command));
    VyrIQelMeshPart* part = nullptr;
    _manager->CreateMeshPart(name, "2D", feature, part);
    auto* support = new VyrQelPath();
    support->SetBody(body);
    part->SetSupport(support);
    support->Release();
    part->SetParameter("Mesh", VyrHostRules::RulesParameter(options.Command), text);
    _features.push_back(feature);
    _parts.push_back(part);
    return part;
  }

  // A saved mesh specification of the late type on the part's mesher, as a host puts it there.
  VyrIQelLocalSpecification* AddSpecification(VyrIQelMeshPart* part, const char* lateType)
  {
    VyrTestDeclareSavedSpecificationType(lateType);
    const VyrIQelLocalSpecificationAccess_var access(part->GetComponent("Mesh"));
    VyrIQelLocalSpecification* spec = nullptr;
    EXPECT_TRUE(access && SUCCEEDED(access->CreateSpecification(part, lateType, nullptr, spec)));
    if (spec)
      _specs.push_back(spec);
    return spec;
  }

  // The mesher object of the part's feature, with a reference.
  VyrIQelMesher* MesherOf(VyrIQelMeshPart* part)
  {
    VyrBaseUnknown* feature = _features[std::find(_parts.begin(), _parts.end(), part) - _parts.begin()];
    VyrIQelMesher* mesher = nullptr;
    feature->QueryInterface(IID_VyrIQelMesher, reinterpret_cast<void**>(&mesher));
    return mesher;
  }

  HRESULT Mesh(VyrIQelMeshPart* part)
  {
    VyrBaseUnknown* feature = _features[std::find(_parts.begin(), _parts.end(), part) - _parts.begin()];
    VyrIQelMesher* mesher = nullptr;
    const HRESULT found = feature->QueryInterface(IID_VyrIQelMesher, reinterpret_cast<void**>(&mesher));
    if (FAILED(found) || !mesher)
      return E_NOINTERFACE;
    const HRESULT meshed = mesher->Mesh(part);
    mesher->Release();
    return meshed;
  }
  // The same request, telling also whether it replayed the topology the request before stored.
  HRESULT Mesh(VyrIQelMeshPart* part, bool& replayed)
  {
    return VyrTestRunRequest([&] { return Mesh(part); }, replayed);
  }

private:
  VyrIQelMeshManager* _manager = nullptr;
  VyrBaseUnknown* _analysis = nullptr;
  std::vector<VyrBaseUnknown*> _features;
  std::vector<VyrIQelMeshPart*> _parts;
  std::vector<VyrIQelLocalSpecification*> _specs;
};

std::vector<VyrQelElement*> ElementsOf(VyrIQelMeshPart* part)
{
  std::vector<VyrQelMeshDomain*> domains;
  part->GetDomains(domains);
  std::vector<VyrQelElement*> elements;
  for (VyrQelMeshDomain* domain : domains)
    elements.insert(elements.end(), domain->GetElements().begin(), domain->GetElements().end());
  return elements;
}

// The nodes that the part's elements use on the common edge.
std::set<VyrQelNode*> NodesOnCommonEdge(VyrIQelMeshPart* part)
{
  std::set<VyrQelNode*> nodes;
  for (VyrQelElement* element : ElementsOf(part))
    for (int i = 0; i < element->GetNumberOfNodes(); ++i)
      if (std::fabs(element->GetNode(i)->GetCoordinates()[0] - kCommonX) < 1e-6)
        nodes.insert(element->GetNode(i));
  return nodes;
}

std::vector<double> Heights(const std::set<VyrQelNode*>& nodes)
{
  std::vector<double> heights;
  for (VyrQelNode* node : nodes)
    heights.push_back(node->GetCoordinates()[1]);
  std::sort(heights.begin(), heights.end());
  return heights;
}

double Area(VyrIQelMeshPart* part)
{
  double area = 0.0;
  for (VyrQelElement* element : ElementsOf(part))
  {
    const int n = element->GetNumberOfNodes() >= 4 ? 4 : 3;
    for (int i = 1; i + 1 < n; ++i)
    {
      const double* a = element->GetNode(0)->GetCoordinates();
      const double* b = element->GetNode(i)->GetCoordinates();
      const double* c = element->GetNode(i + 1)->GetCoordinates();
      area += 0.5 * std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
    }
  }
  return area;
}

VyrBody_var Neighbour(double x0)
{
  return VyrBodyBuilder::PolygonSheet({{x0, 0.0, 0.0}, {x0 + 50.0, 0.0, 0.0}, {x0 + 50.0, kHeight, 0.0},
                                       {x0, kHeight, 0.0}});
}

std::string ReportedKeys();

void AskCapture(VyrIQelMeshPart* part, VyrIQelMeshPart* neighbour, double tolerance, int mode)
{
  part->SetParameter("Mesh", "AutomaticMeshCapture", 2);
  part->SetParameter("Mesh", "AutomaticMeshCaptureTolValue", tolerance);
  part->SetParameter("Mesh", "AutomaticMeshCaptureMode", mode);
  VyrQelListOfMeshPart captured;
  captured.Append(neighbour);
  part->SetCapturedMeshParts(captured);
}

// The studio that a part's mesher builds when a request starts, with all its partitions; Stop
// takes the mesher's work down again.
struct StartedStudio
{
  VyrIQelMesher* mesher = nullptr;
  VyrQelGenericMesher* frame = nullptr;
  VyrIQelStudio* studio = nullptr;
  VyrQelStListOfPartitions partitions;

  void Stop()
  {
    frame->Remove();
    mesher->Release();
  }
};

void StartStudio(Model& model, VyrIQelMeshPart* part, StartedStudio& started)
{
  started.mesher = model.MesherOf(part);
  ASSERT_NE(started.mesher, nullptr);
  started.frame = dynamic_cast<VyrQelGenericMesher*>(started.mesher->GetImpl());
  ASSERT_NE(started.frame, nullptr);
  ASSERT_EQ(started.frame->Init(part), S_OK);
  ASSERT_EQ(started.frame->BuildSupport(1, 1), S_OK);
  started.studio = started.frame->GetStudio();
  ASSERT_NE(started.studio, nullptr);
  started.studio->GetAllPartitions(started.partitions);
}

// A part of the body beside the meshed neighbour of Neighbour(kCommonX), its request started up to
// its support (Start) and, in Run, its studio's automatic capture of the neighbour run with a
// tolerance of 0.5; the request is taken down at the end.
struct AutoCapture
{
  AutoCapture() = default;
  AutoCapture(const AutoCapture&) = delete;
  AutoCapture& operator=(const AutoCapture&) = delete;
  ~AutoCapture()
  {
    if (frame)
      frame->Remove();
    if (mesher)
      mesher->Release();
  }

  void Start(Model& model, VyrBody* body, int mode)
  {
    VyrBody_var right = Neighbour(kCommonX);
    neighbour = model.AddPart("neighbour", right.Get(), 10.0);
    ASSERT_TRUE(SUCCEEDED(model.Mesh(neighbour)));
    VyrIQelMeshPart* part = model.AddPart("part", body, 7.0);
    AskCapture(part, neighbour, 0.5, mode);
    mesher = model.MesherOf(part);
    frame = mesher ? dynamic_cast<VyrQelGenericMesher*>(mesher->GetImpl()) : nullptr;
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->Init(part), S_OK);
    ASSERT_EQ(frame->BuildSupport(1, 1), S_OK);
    studio = frame->GetStudio();
    specs = studio ? studio->GetSpecManager() : nullptr;
    ASSERT_NE(specs, nullptr);
  }

  void Run(Model& model, VyrBody* body, int mode = 3)
  {
    ASSERT_NO_FATAL_FAILURE(Start(model, body, mode));
    VyrQelCaptureMeshTools tools(studio);
    ASSERT_EQ(tools.Initialize(), S_OK);
    ASSERT_EQ(tools.UpdateCaptureMeshAuto(0.5, 1, mode, 0), S_OK);
    specs->GetSpecs(captures, "VyrQelStudioCaptureSpecObj");
  }

  VyrIQelMeshPart* neighbour = nullptr;
  VyrIQelMesher* mesher = nullptr;
  VyrQelGenericMesher* frame = nullptr;
  VyrIQelStudio* studio = nullptr;
  VyrQelStSpecsManager* specs = nullptr;
  VyrQelList<VyrIQelStSpec> captures;
};
}  // namespace

TEST(CaptureRequest, APartBesideAMeshedNeighbourTakesOverItsNodesAlongTheCommonEdge)
{
  struct Case
  {
    const char* name;
    int mode;
    bool sameNodes;  // the part's elements use the neighbour's own nodes
  };
  const Case cases[] = {
      {"the neighbour's nodes themselves", 3, true},
      {"new nodes at the neighbour's places", 2, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Model model;
    VyrBody_var right = Neighbour(kCommonX);
    VyrIQelMeshPart* neighbour = model.AddPart("neighbour", right.Get(), 10.0);
    ASSERT_TRUE(SUCCEEDED(model.Mesh(neighbour)));
    const std::set<VyrQelNode*> theirs = NodesOnCommonEdge(neighbour);
    ASSERT_EQ(theirs.size(), 6u);  // 50 / 10 along the edge

    VyrBody_var left = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
    VyrIQelMeshPart* part = model.AddPart("part", left.Get(), 7.0);
    AskCapture(part, neighbour, 0.5, c.mode);
    // The second request on the unchanged part starts from the streams the first one stored.
    for (const char* request : {"first request", "streams replayed"})
    {
      SCOPED_TRACE(request);
      bool replayed = false;
      ASSERT_TRUE(SUCCEEDED(model.Mesh(part, replayed)));
      EXPECT_EQ(replayed, std::string(request) == "streams replayed");
      const std::set<VyrQelNode*> ours = NodesOnCommonEdge(part);
      EXPECT_EQ(Heights(ours), Heights(theirs));
      EXPECT_EQ(ours == theirs, c.sameNodes);
      EXPECT_NEAR(Area(part), kCommonX * kHeight, 1e-6 * kCommonX * kHeight);
      EXPECT_EQ(NodesOnCommonEdge(neighbour), theirs);  // the neighbour's mesh is not touched
    }
  }
}

TEST(CaptureRequest, ACaptureThatCannotApplyLeavesTheMeshAsWithoutIt)
{
  auto meshAlone = [](Model& model) {
    VyrBody_var left = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
    VyrIQelMeshPart* part = model.AddPart("alone", left.Get(), 7.0);
    EXPECT_TRUE(SUCCEEDED(model.Mesh(part)));
    return Heights(NodesOnCommonEdge(part));
  };
  Model reference;
  const std::vector<double> alone = meshAlone(reference);
  ASSERT_GE(alone.size(), 8u);

  struct Case
  {
    const char* name;
    double neighbourAt;
    double tolerance;
  };
  const Case cases[] = {
      {"a neighbour off the part", kCommonX + 30.0, 0.5},
      {"a negative tolerance", kCommonX, -1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Model model;
    VyrBody_var right = Neighbour(c.neighbourAt);
    VyrIQelMeshPart* neighbour = model.AddPart("neighbour", right.Get(), 10.0);
    ASSERT_TRUE(SUCCEEDED(model.Mesh(neighbour)));
    VyrBody_var left = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
    VyrIQelMeshPart* part = model.AddPart("part", left.Get(), 7.0);
    AskCapture(part, neighbour, c.tolerance, 3);
    EXPECT_TRUE(SUCCEEDED(model.Mesh(part)));
    EXPECT_EQ(Heights(NodesOnCommonEdge(part)), alone);
    EXPECT_NEAR(Area(part), kCommonX * kHeight, 1e-6 * kCommonX * kHeight);
  }
}

TEST(CaptureRequest, ACapturedFaceTakesTheElementsOfTheMeshOnIt)
{
  Model model;
  // The existing mesh lies on the part's face itself.
  VyrBody_var existing = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
  VyrIQelMeshPart* source = model.AddPart("existing", existing.Get(), 10.0);
  ASSERT_TRUE(SUCCEEDED(model.Mesh(source)));
  std::vector<VyrQelFace> faces;
  for (VyrQelElement* element : ElementsOf(source))
    faces.emplace_back(element, 0);
  ASSERT_EQ(faces.size(), 50u);  // 10 by 5 quadrangles

  VyrBody_var face = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
  VyrIQelMeshPart* part = model.AddPart("part", face.Get(), 7.0);
  StartedStudio started;
  ASSERT_NO_FATAL_FAILURE(StartStudio(model, part, started));
  VyrIQelStudio* studio = started.studio;
  VyrQelStListOfPartitions& partitions = started.partitions;

  // Refused before anything is made.
  EXPECT_EQ(VyrQelStCaptures::ComputeCaptures(studio, partitions, 0, faces.data(), 0.5, 3), E_INVALIDARG);
  EXPECT_EQ(VyrQelStCaptures::ComputeCaptures(studio, partitions, 50, faces.data(), -1.0, 3), E_INVALIDARG);

  ASSERT_EQ(VyrQelStCaptures::ComputeCaptures(studio, partitions, static_cast<int>(faces.size()), faces.data(), 0.5, 3),
            S_OK);
  int captured = 0;
  for (VyrIQelStPartition* partition : partitions)
    if (partition->GetDimension() == 2)
      captured += partition->GetNumberOf(VyrQelStTypeFace);
  EXPECT_EQ(captured, 50);
  started.Stop();
}

// A vertex partition meshed before the capture keeps its own node, which from then on stands for
// the captured mesh's node at that corner.
TEST(CaptureRequest, AVertexMeshedBeforeTheCaptureKeepsItsNodeBoundToTheCapturedOne)
{
  Model model;
  VyrBody_var existing = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
  VyrIQelMeshPart* source = model.AddPart("existing", existing.Get(), 10.0);
  ASSERT_TRUE(SUCCEEDED(model.Mesh(source)));
  std::vector<VyrQelFace> faces;
  std::set<void*> sourceNodes;
  for (VyrQelElement* element : ElementsOf(source))
  {
    faces.emplace_back(element, 0);
    for (int i = 0; i < element->GetNumberOfNodes(); ++i)
      sourceNodes.insert(element->GetNode(i));
  }

  VyrBody_var face = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
  VyrIQelMeshPart* part = model.AddPart("part", face.Get(), 7.0);
  StartedStudio started;
  ASSERT_NO_FATAL_FAILURE(StartStudio(model, part, started));
  std::vector<std::pair<VyrIQelStPartition*, VyrQelStObject*>> kept;
  for (VyrIQelStPartition* partition : started.partitions)
    if (partition->GetDimension() == 0)
    {
      ASSERT_EQ(VyrQelStServices::Mesh0D(partition), S_OK);
      ASSERT_EQ(partition->GetMeshState(), VyrQelStMeshMeshed);
      ASSERT_EQ(partition->GetNumberOf(VyrQelStTypeNode), 1);
      kept.emplace_back(partition, partition->GetFirst(VyrQelStTypeNode));
    }
  ASSERT_EQ(kept.size(), 4u);

  ASSERT_EQ(VyrQelStCaptures::ComputeCaptures(started.studio, started.partitions,
                                              static_cast<int>(faces.size()), faces.data(), 0.5, 3),
            S_OK);
  for (const auto& [vertex, node] : kept)
  {
    EXPECT_EQ(vertex->GetNumberOf(VyrQelStTypeNode), 1);
    EXPECT_EQ(vertex->GetFirst(VyrQelStTypeNode), node);
    EXPECT_TRUE(sourceNodes.count(node->GetExported()) == 1);
  }
  started.Stop();
}

TEST(CaptureRequest, TheAutomaticCaptureWritesOneSpecPerEdgeThatMeshesItsPartitions)
{
  Model model;
  VyrBody_var left = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
  AutoCapture capture;
  ASSERT_NO_FATAL_FAILURE(capture.Start(model, left.Get(), 3));
  VyrIQelMeshPart* neighbour = capture.neighbour;
  VyrIQelStudio* studio = capture.studio;
  VyrQelStSpecsManager* specs = capture.specs;

  VyrQelCaptureMeshTools tools(studio);
  ASSERT_EQ(tools.Initialize(), S_OK);
  EXPECT_EQ(tools.UpdateCaptureMeshAuto(-1.0, 1, 3, 0), S_FALSE);
  ASSERT_EQ(tools.UpdateCaptureMeshAuto(0.5, 1, 3, 0), S_OK);
  VyrQelList<VyrIQelStSpec> captures;
  specs->GetSpecs(captures, "VyrQelStudioCaptureSpecObj");
  ASSERT_EQ(captures.Size(), 1);  // only the common edge lies along the neighbour's mesh
  VyrIQelStSpec* spec = captures[0];
  VyrQelStCaptureSpecParms parms;
  ASSERT_EQ(VyrEQelStCaptureSpec::GetParameters(spec, parms), S_OK);
  EXPECT_EQ(parms.CaptureMode, 3);
  EXPECT_EQ(parms.NbMeshEdges, 5);  // the neighbour's 5 edges along x = 100
  VyrQelStListOfPartitions on;
  spec->GetPartitions(on);
  ASSERT_EQ(on.GetNumberOf(), 3);  // the edge and its two vertices
  EXPECT_EQ(on[0]->GetDimension(), 1);

  // Both end nodes of the capture are held by the spec of the edge's vertices: a later capture of a
  // vertex alone on either of them adds nothing. Another node, or none, is not held.
  int firstTag = 0;
  int lastTag = 0;
  ASSERT_EQ(spec->GetLocalSpecification(VyrUnicodeString("FirstNode"), 1, &firstTag), S_OK);
  ASSERT_EQ(spec->GetLocalSpecification(VyrUnicodeString("LastNode"), 1, &lastTag), S_OK);
  VyrIQelMesh* mesh = model.Manager()->GetMesh();
  VyrQelNode* firstNode = mesh->FindNode(firstTag);
  VyrQelNode* lastNode = mesh->FindNode(lastTag);
  ASSERT_NE(firstNode, nullptr);
  ASSERT_NE(lastNode, nullptr);
  ASSERT_NE(firstNode, lastNode);
  VyrQelNode* other = nullptr;
  for (VyrQelElement* element : ElementsOf(neighbour))
    for (int n = 0; n < element->GetNumberOfNodes() && !other; ++n)
      if (element->GetNode(n) != firstNode && element->GetNode(n) != lastNode)
        other = element->GetNode(n);
  ASSERT_NE(other, nullptr);
  for (int v = 1; v <= 2; ++v)
  {
    SCOPED_TRACE(v);
    ASSERT_EQ(on[v]->GetDimension(), 0);
    EXPECT_EQ(VyrQelCaptureMeshTools::IsNodeCaptureAlreadyDefined(firstNode, on[v]), 1);
    EXPECT_EQ(VyrQelCaptureMeshTools::IsNodeCaptureAlreadyDefined(lastNode, on[v]), 1);
    EXPECT_EQ(VyrQelCaptureMeshTools::IsNodeCaptureAlreadyDefined(other, on[v]), 0);
    EXPECT_EQ(VyrQelCaptureMeshTools::IsNodeCaptureAlreadyDefined(nullptr, on[v]), 0);
  }
  EXPECT_EQ(VyrQelCaptureMeshTools::IsNodeCaptureAlreadyDefined(firstNode, nullptr), 0);

  // Meshing the specification puts the captured edges on its edge: it is meshed, and says so every time.
  EXPECT_EQ(spec->UpdateMesh(on[0]), E_FAIL);
  ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
  EXPECT_EQ(on[0]->GetNumberOf(VyrQelStTypeEdge), 5);
  spec->ResetComputation();
  for (int time = 0; time < 2; ++time)
  {
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    ASSERT_EQ(spec->ComputeState(state), S_OK);
    EXPECT_EQ(state, VyrQelStSpecMeshed);
  }

  // The abscissas of the captured nodes, the same for every partition of the spec and for no other.
  int count = -1;
  double* abscissas = nullptr;
  EXPECT_EQ(spec->ComputeAbscissa(nullptr, count, abscissas), E_UNEXPECTED);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(spec->ComputeAbscissa(on[0], count, abscissas), S_OK);
  const std::vector<double> along(abscissas, abscissas + count);
  delete[] abscissas;
  // The neighbour's five equal edges: its four inner nodes at fifths of the edge.
  ASSERT_EQ(along.size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(along[i], 0.2 * (i + 1), 1e-9) << i;
  ASSERT_EQ(spec->ComputeAbscissa(on[1], count, abscissas), S_OK);
  EXPECT_EQ(std::vector<double>(abscissas, abscissas + count), along);
  delete[] abscissas;
  VyrIQelStPartition* outside = studio->GetFirstPartition();
  while (outside && (outside == on[0] || outside == on[1] || outside == on[2]))
    outside = outside->GetNext();
  ASSERT_NE(outside, nullptr);
  EXPECT_EQ(spec->ComputeAbscissa(outside, count, abscissas), E_FAIL);
  EXPECT_EQ(abscissas, nullptr);

  // The captured nodes inside the edge impose sizes on the studio's size map.
  EXPECT_EQ(spec->UpdateSizeMap(nullptr, nullptr), E_UNEXPECTED);
  if (VyrIQelSizeMap* map = studio->GetSizeMap())
  {
    EXPECT_EQ(spec->UpdateSizeMap(map, on[0]), E_UNEXPECTED);
    EXPECT_EQ(spec->UpdateSizeMap(map, nullptr), S_OK);
    int imposed = 0;
    map->IsSizeImposed(imposed);
    EXPECT_GE(imposed, 2);  // imposed sizes are added to what the map held
  }

  // A mesh edge taken out of the tools leaves the grid; its empty record has nothing left to take out.
  VyrQelGrid* grid = tools.GetGrid();
  ASSERT_NE(grid, nullptr);
  auto inGrid = [grid] {
    double box[6];
    grid->GetBox(box);
    int count = 0;
    void** objects = nullptr;
    grid->GetNeighborObjects(box, count, objects);
    std::free(objects);
    return count;
  };
  const int held = inGrid();
  ASSERT_GT(held, 5);
  EXPECT_EQ(tools.DeleteMeshEdge(-1), E_INVALIDARG);
  EXPECT_EQ(tools.DeleteMeshEdge(1 << 30), E_INVALIDARG);
  ASSERT_EQ(tools.DeleteMeshEdge(0), S_OK);
  EXPECT_EQ(inGrid(), held - 1);
  ASSERT_EQ(tools.DeleteMeshEdge(0), S_OK);
  EXPECT_EQ(inGrid(), held - 1);

  // Without the automatic capture, its specs go.
  ASSERT_EQ(tools.UpdateCaptureMeshAuto(0.5, 0, 3, 0), S_OK);
  VyrQelList<VyrIQelStSpec> left_;
  specs->GetSpecs(left_, "VyrQelStudioCaptureSpecObj");
  EXPECT_EQ(left_.Size(), 0);
}

// The vertices of the common edge meshed before the capture, in the modes that copy the neighbour's
// nodes instead of standing for them: each keeps its own node, at the captured end node's place, and
// the captured edges end on it.
TEST(CaptureRequest, AVertexMeshedBeforeAnEdgeCaptureKeepsItsNodeAtTheCapturedEnd)
{
  for (const int mode : {1, 2})
  {
    SCOPED_TRACE(mode);
    Model model;
    VyrBody_var left = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
    AutoCapture capture;
    ASSERT_NO_FATAL_FAILURE(capture.Run(model, left.Get(), mode));
    VyrQelList<VyrIQelStSpec>& captures = capture.captures;
    ASSERT_EQ(captures.Size(), 1);
    VyrIQelStSpec* spec = captures[0];
    VyrQelStListOfPartitions on;
    spec->GetPartitions(on);
    ASSERT_EQ(on.GetNumberOf(), 3);  // the edge and its two vertices
    std::set<VyrQelNode*> ends;
    for (const char* end : {"FirstNode", "LastNode"})
    {
      int tag = 0;
      ASSERT_EQ(spec->GetLocalSpecification(VyrUnicodeString(end), 1, &tag), S_OK);
      ends.insert(model.Manager()->GetMesh()->FindNode(tag));
    }
    ASSERT_EQ(ends.size(), 2u);

    std::map<VyrIQelStPartition*, VyrQelStObject*> kept;
    for (int v = 1; v <= 2; ++v)
    {
      ASSERT_EQ(on[v]->GetDimension(), 0);
      ASSERT_TRUE(SUCCEEDED(VyrQelStServices::Mesh0D(on[v])));
      kept[on[v]] = on[v]->GetFirst(VyrQelStTypeNode);
      ASSERT_NE(kept[on[v]], nullptr);
    }
    ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
    EXPECT_EQ(on[0]->GetNumberOf(VyrQelStTypeEdge), 5);
    // The captured edges end on the kept nodes, fixed in place and ordinary again.
    VyrQelStListOfObjects along;
    ASSERT_EQ(VyrQelExtIStPartition1D::GetAllNodes(on[0], along), S_OK);
    ASSERT_EQ(along.GetNumberOf(), 6);
    EXPECT_EQ((std::set<VyrQelStObject*>{along[0], along[5]}),
              (std::set<VyrQelStObject*>{kept[on[1]], kept[on[2]]}));
    for (const auto& [vertex, node] : kept)
    {
      EXPECT_EQ(vertex->GetNumberOf(VyrQelStTypeNode), 1);
      EXPECT_EQ(vertex->GetFirst(VyrQelStTypeNode), node);
      EXPECT_TRUE(node->IsFrozen());
      EXPECT_EQ(node->GetExported(), nullptr);
      bool atAnEnd = false;
      for (VyrQelNode* end : ends)
        atAnEnd = atAnEnd || VyrMathPoint(end->GetCoordinates()).DistanceTo(static_cast<VyrQelStNode*>(node)->GetCoordinates()) < 1e-9;
      EXPECT_TRUE(atAnEnd);
    }
  }
}

TEST(CaptureRequest, TheSupportPartitionsOfAPlateAreTheChainOfItsBoundaryEdges)
{
  int count = -1;
  VyrQelStListOfPartitions** lists = reinterpret_cast<VyrQelStListOfPartitions**>(&count);
  EXPECT_EQ(VyrQelTopAccess::ComputeSupportPartitions(nullptr, 0, count, lists), E_UNEXPECTED);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(lists, nullptr);

  Model model;
  VyrBody_var plate = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
  VyrIQelMeshPart* part = model.AddPart("plate", plate.Get(), 10.0);
  VyrIQelMesher* mesher = model.MesherOf(part);
  auto* frame = mesher ? dynamic_cast<VyrQelGenericMesher*>(mesher->GetImpl()) : nullptr;
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->Init(part), S_OK);
  ASSERT_EQ(frame->BuildSupport(1, 1), S_OK);
  VyrIQelStudio* studio = frame->GetStudio();
  ASSERT_NE(studio, nullptr);

  // The four free edges of the plate close one chain, each edge's partition once, each edge
  // touching the next one.
  ASSERT_EQ(VyrQelTopAccess::ComputeSupportPartitions(studio, 0, count, lists), S_OK);
  ASSERT_EQ(count, 1);
  ASSERT_NE(lists, nullptr);
  const VyrQelStListOfPartitions& chain = *lists[0];
  ASSERT_EQ(chain.GetNumberOf(), 4);
  std::set<VyrIQelStPartition*> distinct;
  for (int i = 0; i < 4; ++i)
  {
    ASSERT_NE(chain[i], nullptr);
    EXPECT_EQ(chain[i]->GetDimension(), 1);
    distinct.insert(chain[i]);
    VyrIQelStPartition* next = chain[(i + 1) % 4];
    unsigned int ends = 0;
    VyrIQelStPartition** vertices = chain[i]->GetFathers(ends);
    bool touching = false;
    for (unsigned int end = 0; vertices && end < ends; ++end)
      touching = touching || (next && next->IsAFather(vertices[end]));
    EXPECT_TRUE(touching) << "edge " << i;
  }
  EXPECT_EQ(distinct.size(), 4U);

  // Once the edges are no longer external, no candidate is kept: nothing to chain, and success.
  std::vector<VyrQelTopologicalObject*> edges;
  for (int i = 0; i < 4; ++i)
    if (auto* edge = dynamic_cast<VyrQelTopologicalObject*>(chain[i]->GetBase()))
      edges.push_back(edge);
  ASSERT_EQ(edges.size(), 4U);
  for (int i = 0; i < count; ++i)
    delete lists[i];
  delete[] lists;
  constexpr int kExternal = static_cast<int>(VyrQelTopStatus::External);
  for (VyrQelTopologicalObject* edge : edges)
    edge->SetNotFlag(kExternal);
  count = -1;
  EXPECT_EQ(VyrQelTopAccess::ComputeSupportPartitions(studio, 0, count, lists), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(lists, nullptr);
  for (VyrQelTopologicalObject* edge : edges)
    edge->SetFlag(kExternal);
  frame->Remove();
  mesher->Release();
}

TEST(CaptureRequest, ThePartsAPartRestsOnAreCapturedOntoItsStudio)
{
  struct Case
  {
    const char* name;
    double existingAt;   // where the existing mesh lies along x
    bool declared;       // the part names it as a father part
    HRESULT expected;
    int faces;           // captured onto the studio's face partitions
  };
  const Case cases[] = {
      {"a declared father part", 0.0, true, S_OK, 50},
      {"an overlapping meshed part", 0.0, false, S_OK, 50},
      {"nothing to capture", 300.0, false, S_FALSE, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Model model;
    VyrBody_var existing = VyrBodyBuilder::PolygonSheet({{c.existingAt, 0.0, 0.0},
                                                         {c.existingAt + kCommonX, 0.0, 0.0},
                                                         {c.existingAt + kCommonX, kHeight, 0.0},
                                                         {c.existingAt, kHeight, 0.0}});
    VyrIQelMeshPart* source = model.AddPart("existing", existing.Get(), 10.0);
    ASSERT_TRUE(SUCCEEDED(model.Mesh(source)));
    VyrBody_var face = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
    VyrIQelMeshPart* part = model.AddPart("part", face.Get(), 7.0);
    if (c.declared)
      part->AddFatherMeshPart(source);
    VyrIQelMesher* mesher = model.MesherOf(part);
    auto* frame = mesher ? dynamic_cast<VyrQelGenericMesher*>(mesher->GetImpl()) : nullptr;
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->Init(part), S_OK);
    ASSERT_EQ(frame->BuildSupport(1, 1), S_OK);
    VyrIQelStudio* studio = frame->GetStudio();
    VyrQelStListOfPartitions excluded;
    VyrQelStudioOfMesh* captured = nullptr;
    VyrQelStCaptures* captures = nullptr;
    EXPECT_EQ(VyrQelStCaptures::CapturesFathersParts(studio, excluded, 0.5, captured, captures,
                                                     part->GetMeshManager()->GetAssociativity()),
              c.expected);
    VyrQelStListOfPartitions partitions;
    studio->GetAllPartitions(partitions);
    int faces = 0;
    for (VyrIQelStPartition* partition : partitions)
      if (partition->GetDimension() == 2)
        faces += partition->GetNumberOf(VyrQelStTypeFace);
    EXPECT_EQ(faces, c.faces);
    // The part whose elements were captured is handed to the specs manager once.
    const VyrQelListOfMeshPart* handed = studio->GetSpecManager()->GetCapturedMeshParts();
    if (c.faces > 0)
    {
      ASSERT_NE(handed, nullptr);
      ASSERT_EQ(handed->Size(), 1);
      EXPECT_EQ((*handed)[1], source);
    }
    if (captures)
      captures->Release();
    if (captured)
    {
      captured->Remove();
      captured->Release();
    }
    frame->Remove();
    mesher->Release();
  }
}

// A father part meshed on the part's own geometry is captured through the host's associativity: every
// node associated with several cells goes to the partition of the lowest dimension among them, and
// each partition then holds exactly the source's objects on its cell.
TEST(CaptureRequest, AFatherPartOnTheSameGeometryIsCapturedByItsAssociativity)
{
  Model model;
  VyrBody_var body = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
  VyrIQelMeshPart* source = model.AddPart("existing", body.Get(), 10.0);
  ASSERT_TRUE(SUCCEEDED(model.Mesh(source)));
  VyrIQelMeshPart* part = model.AddPart("part", body.Get(), 7.0);
  part->AddFatherMeshPart(source);
  VyrIQelMesher* mesher = model.MesherOf(part);
  auto* frame = mesher ? dynamic_cast<VyrQelGenericMesher*>(mesher->GetImpl()) : nullptr;
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->Init(part), S_OK);
  ASSERT_EQ(frame->BuildSupport(1, 1), S_OK);
  VyrIQelStudio* studio = frame->GetStudio();
  ASSERT_NE(studio, nullptr);

  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  print->ClearCapture();
  VyrQelStListOfPartitions excluded;
  VyrQelStudioOfMesh* captured = nullptr;
  VyrQelStCaptures* captures = nullptr;
  const HRESULT result = VyrQelStCaptures::CapturesFathersParts(studio, excluded, 0.5, captured, captures,
                                                                part->GetMeshManager()->GetAssociativity());
  const std::string traced = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  EXPECT_EQ(result, S_OK);
  // 11 by 6 nodes, 10 by 6 plus 11 by 5 edges, 10 by 5 faces: all found by the associativity.
  EXPECT_NE(traced.find("CaptureByAssociativity  Nodes:66 Edges:115 Faces:50"), std::string::npos) << traced;

  VyrQelStListOfPartitions partitions;
  studio->GetAllPartitions(partitions);
  std::vector<int> onVertices;
  std::vector<int> onEdges;
  int onFace = 0;
  int faces = 0;
  for (VyrIQelStPartition* partition : partitions)
    switch (partition->GetDimension())
    {
      case 0:
        onVertices.push_back(partition->GetNumberOf(VyrQelStTypeNode));
        break;
      case 1:
        onEdges.push_back(partition->GetNumberOf(VyrQelStTypeNode));
        break;
      case 2:
        onFace += partition->GetNumberOf(VyrQelStTypeNode);
        faces += partition->GetNumberOf(VyrQelStTypeFace);
        break;
    }
  std::sort(onEdges.begin(), onEdges.end());
  EXPECT_EQ(onVertices, std::vector<int>(4, 1));
  EXPECT_EQ(onEdges, (std::vector<int>{4, 4, 9, 9}));
  EXPECT_EQ(onFace, 36);
  EXPECT_EQ(faces, 50);
  if (captures)
    captures->Release();
  if (captured)
  {
    captured->Remove();
    captured->Release();
  }
  frame->Remove();
  mesher->Release();
}

// An excluded partition captures nothing, whatever lies on its cell; the others keep what the
// associativity gives them, and the captures answer for each partition what it holds.
TEST(CaptureRequest, AnExcludedPartitionCapturesNothing)
{
  Model model;
  VyrBody_var body = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
  VyrIQelMeshPart* source = model.AddPart("existing", body.Get(), 10.0);
  ASSERT_TRUE(SUCCEEDED(model.Mesh(source)));
  VyrIQelMeshPart* part = model.AddPart("part", body.Get(), 7.0);
  part->AddFatherMeshPart(source);
  VyrIQelMesher* mesher = model.MesherOf(part);
  auto* frame = mesher ? dynamic_cast<VyrQelGenericMesher*>(mesher->GetImpl()) : nullptr;
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->Init(part), S_OK);
  ASSERT_EQ(frame->BuildSupport(1, 1), S_OK);
  VyrIQelStudio* studio = frame->GetStudio();
  ASSERT_NE(studio, nullptr);
  VyrQelStListOfPartitions partitions;
  studio->GetAllPartitions(partitions);
  VyrQelStListOfPartitions excluded;
  for (VyrIQelStPartition* partition : partitions)
    if (partition->GetDimension() == 2)
      excluded.Add(partition);
  ASSERT_EQ(excluded.GetNumberOf(), 1);

  VyrQelStudioOfMesh* captured = nullptr;
  VyrQelStCaptures* captures = nullptr;
  EXPECT_EQ(VyrQelStCaptures::CapturesFathersParts(studio, excluded, 0.5, captured, captures,
                                                   part->GetMeshManager()->GetAssociativity()),
            S_OK);
  ASSERT_NE(captures, nullptr);
  const auto capturedOf = [&](VyrIQelStPartition* partition, VyrQelStTypeOfObject kind, HRESULT expected) {
    VyrQelStListOfObjects objects;
    EXPECT_EQ(captures->GetCapturedMesh(partition, kind, objects), expected);
    return objects.GetNumberOf();
  };
  std::vector<int> vertexNodes;
  std::vector<int> edgeNodes;
  std::vector<int> edgeEdges;
  for (VyrIQelStPartition* partition : partitions)
    switch (partition->GetDimension())
    {
      case 0:
        vertexNodes.push_back(capturedOf(partition, VyrQelStTypeNode, S_OK));
        EXPECT_EQ(capturedOf(partition, VyrQelStTypeEdge, S_OK), 0);
        break;
      case 1:
        edgeNodes.push_back(capturedOf(partition, VyrQelStTypeNode, S_OK));
        edgeEdges.push_back(capturedOf(partition, VyrQelStTypeEdge, S_OK));
        break;
      case 2:
        // Neither the associativity nor the proximity gives it anything.
        for (VyrQelStTypeOfObject kind : {VyrQelStTypeNode, VyrQelStTypeEdge, VyrQelStTypeFace})
          EXPECT_EQ(capturedOf(partition, kind, S_FALSE), 0);
        EXPECT_EQ(partition->GetNumberOf(VyrQelStTypeFace), 0);
        break;
    }
  std::sort(edgeNodes.begin(), edgeNodes.end());
  std::sort(edgeEdges.begin(), edgeEdges.end());
  // The source's 11 by 6 nodes: one on each corner, the inner ones of each side on that side.
  EXPECT_EQ(vertexNodes, std::vector<int>(4, 1));
  EXPECT_EQ(edgeNodes, (std::vector<int>{4, 4, 9, 9}));
  EXPECT_EQ(edgeEdges, (std::vector<int>{5, 5, 10, 10}));

  // Only the nodes, edges and faces are asked for, of a partition of the studio.
  EXPECT_EQ(capturedOf(partitions[0], VyrQelStTypeIntNode, E_FAIL), 0);
  EXPECT_EQ(capturedOf(nullptr, VyrQelStTypeNode, E_UNEXPECTED), 0);
  EXPECT_EQ(captures->ExcludePartition(nullptr), E_UNEXPECTED);
  ASSERT_NE(captured, nullptr);
  VyrQelStListOfPartitions foreign;
  captured->GetAllPartitions(foreign);
  ASSERT_GT(foreign.GetNumberOf(), 0);
  EXPECT_EQ(captures->ExcludePartition(foreign[0]), E_UNEXPECTED);

  captures->Release();
  captured->Remove();
  captured->Release();
  frame->Remove();
  mesher->Release();
}

// A father part that cannot be captured is reported against it (or, for a linear mesh under a
// quadratic studio, against the studio's part), and the studio captures nothing.
TEST(CaptureRequest, AFatherPartThatCannotBeCapturedGivesItsError)
{
  struct Case
  {
    const char* name;
    bool meshed;         // the father part holds a mesh
    bool sameModel;      // it lies in the part's own mesh manager
    int order;           // the studio's element order
    const char* key;
  };
  const Case cases[] = {
      {"a father part without mesh", false, true, 1, "CaptureERR_0001"},
      {"a father part of another model", true, false, 1, "CaptureERR_0003"},
      {"a linear mesh under a quadratic studio", true, true, 2, "StudioERR_0002"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Model other;  // goes after the part that names its part
    Model model;
    VyrBody_var existing = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
    VyrIQelMeshPart* source = (c.sameModel ? model : other).AddPart("existing", existing.Get(), 10.0);
    if (c.meshed)
    {
      ASSERT_TRUE(SUCCEEDED((c.sameModel ? model : other).Mesh(source)));
    }
    VyrBody_var face = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
    VyrIQelMeshPart* part = model.AddPart("part", face.Get(), 7.0);
    part->AddFatherMeshPart(source);
    VyrIQelMesher* mesher = model.MesherOf(part);
    auto* frame = mesher ? dynamic_cast<VyrQelGenericMesher*>(mesher->GetImpl()) : nullptr;
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->Init(part), S_OK);
    ASSERT_EQ(frame->BuildSupport(1, 1), S_OK);
    VyrIQelStudio* studio = frame->GetStudio();
    ASSERT_NE(studio, nullptr);
    studio->SetElementOrder(c.order);
    VyrQelErrorServices::ClearReportedErrors();
    VyrQelStListOfPartitions excluded;
    VyrQelStudioOfMesh* captured = nullptr;
    VyrQelStCaptures* captures = nullptr;
    const HRESULT result = VyrQelStCaptures::CapturesFathersParts(studio, excluded, 0.5, captured, captures,
                                                                  part->GetMeshManager()->GetAssociativity());
    EXPECT_FALSE(FAILED(result));
    EXPECT_NE(ReportedKeys().find(c.key), std::string::npos) << ReportedKeys();
    VyrQelStListOfPartitions partitions;
    studio->GetAllPartitions(partitions);
    for (VyrIQelStPartition* partition : partitions)
      EXPECT_EQ(partition->GetNumberOf(VyrQelStTypeNode), 0);
    if (captures)
      captures->Release();
    if (captured)
    {
      captured->Remove();
      captured->Release();
    }
    frame->Remove();
    mesher->Release();
  }
}

// The parts of a capture go to the specs manager only when every one of them holds a mesh.
TEST(CaptureRequest, AnUnmeshedCapturedPartIsReportedAndNothingIsHandedOver)
{
  Model model;
  VyrBody_var existing = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
  VyrIQelMeshPart* meshed = model.AddPart("meshed", existing.Get(), 10.0);
  ASSERT_TRUE(SUCCEEDED(model.Mesh(meshed)));
  VyrIQelMeshPart* unmeshed = model.AddPart("unmeshed", existing.Get(), 10.0);
  VyrIQelMeshPart* part = model.AddPart("part", existing.Get(), 7.0);
  VyrIQelMesher* mesher = model.MesherOf(part);
  auto* frame = mesher ? dynamic_cast<VyrQelGenericMesher*>(mesher->GetImpl()) : nullptr;
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->Init(part), S_OK);
  ASSERT_EQ(frame->BuildSupport(1, 1), S_OK);
  VyrQelStSpecsManager* specs = frame->GetStudio() ? frame->GetStudio()->GetSpecManager() : nullptr;
  ASSERT_NE(specs, nullptr);

  VyrQelHashPTab parts(10, 32);
  parts.FindOrAdd(meshed);
  EXPECT_EQ(VyrQelStCaptures::SetMeshPartsToCapture(nullptr, &parts), E_UNEXPECTED);
  parts.FindOrAdd(unmeshed);
  VyrQelErrorServices::ClearReportedErrors();
  VyrQelStCaptures::SetMeshPartsToCapture(specs, &parts);
  EXPECT_NE(ReportedKeys().find("CaptureERR_0001"), std::string::npos) << ReportedKeys();
  EXPECT_EQ(specs->GetCapturedMeshParts(), nullptr);
  frame->Remove();
  mesher->Release();
}

namespace
{
constexpr double kLayerSide = 10.0;  // the source's hexahedra: cubes of this side
constexpr int kAlongX = 10;          // kCommonX / kLayerSide
constexpr int kAlongY = 5;           // kHeight / kLayerSide

// The source of a face capture: a layer of cubes under the plate z = 0, whose upper faces the host's
// associativity puts on the plate's face. A cube's upper face is the one whose nodes all lie at z = 0.
class CubeLayer
{
public:
  // `columns` of cubes from x = 0, all of them by default.
  CubeLayer(Model& model, VyrQelPath* plate, VyrCell* face, int columns = kAlongX)
  {
    model.Manager()->CreateMeshPart("cubes", "3D", nullptr, _part);
    VyrIQelMesh* mesh = _part->GetMesh();
    VyrQelMeshDomain* domain = nullptr;
    EXPECT_EQ(mesh->CreateDomain(_part, domain), S_OK);
    auto nodeAt = [&](int i, int j, int k) {
      const double xyz[3] = {i * kLayerSide, j * kLayerSide, -k * kLayerSide};
      VyrQelNode* node = nullptr;
      mesh->CreateNode(_part, xyz, node);
      return node;
    };
    std::vector<VyrQelNode*> grid;
    for (int k = 0; k <= 1; ++k)
      for (int j = 0; j <= kAlongY; ++j)
        for (int i = 0; i <= columns; ++i)
          grid.push_back(nodeAt(i, j, k));
    auto at = [&grid, columns](int i, int j, int k) {
      return grid[(k * (kAlongY + 1) + j) * (columns + 1) + i];
    };
    VyrIQelConnectivity* hexahedron = VyrQelConnectivityServices::GetConnectivity("HE8");
    for (int j = 0; j < kAlongY; ++j)
      for (int i = 0; i < columns; ++i)
      {
        VyrQelNode* corners[8] = {at(i, j, 1),     at(i + 1, j, 1),     at(i + 1, j + 1, 1), at(i, j + 1, 1),
                                  at(i, j, 0),     at(i + 1, j, 0),     at(i + 1, j + 1, 0), at(i, j + 1, 0)};
        VyrQelElement* element = nullptr;
        EXPECT_EQ(mesh->CreateElement(domain, hexahedron, 8, corners, element), S_OK);
        _upper.emplace_back(element, UpperFace(element));
      }
    domain->Release();  // the mesh keeps it
    const VyrIQelAssociativity_var associativity(_part->GetAssociativity());
    int identifier = 0;
    EXPECT_TRUE(associativity && SUCCEEDED(associativity->GetGeometryIdentifier(plate, face, identifier)));
    if (associativity)
      associativity->AssociateFaces(identifier, static_cast<int>(_upper.size()), _upper.data());
  }
  ~CubeLayer() { _part->Release(); }
  CubeLayer(const CubeLayer&) = delete;
  CubeLayer& operator=(const CubeLayer&) = delete;

  VyrIQelMeshPart* Part() const { return _part; }
  const std::vector<VyrQelFace>& UpperFaces() const { return _upper; }

private:
  static int UpperFace(VyrQelElement* element)
  {
    VyrIQelConnectivity* type = element->GetConnectivity();
    for (int f = 0; f < type->GetNumberOfFaces(); ++f)
    {
      int count = 0;
      const int* local = nullptr;
      type->GetFaceNodes(f, count, local);
      bool upper = count > 0;
      for (int n = 0; n < count; ++n)
        upper = upper && std::fabs(element->GetNode(local[n])->GetCoordinates()[2]) < 1e-9;
      if (upper)
        return f;
    }
    return -1;
  }

  VyrIQelMeshPart* _part = nullptr;
  std::vector<VyrQelFace> _upper;
};

// The corners of a face or element in the plane z = 0, each rounded to a thousandth, sorted.
using Corners = std::vector<std::vector<long>>;
Corners CornersOf(const std::vector<VyrQelNode*>& nodes)
{
  Corners corners;
  for (const VyrQelNode* node : nodes)
  {
    const double* p = node->GetCoordinates();
    corners.push_back({std::lround(p[0] * 1000), std::lround(p[1] * 1000), std::lround(p[2] * 1000)});
  }
  std::sort(corners.begin(), corners.end());
  return corners;
}

std::vector<Corners> ElementCorners(VyrIQelMeshPart* part)
{
  std::vector<Corners> all;
  for (VyrQelElement* element : ElementsOf(part))
  {
    std::vector<VyrQelNode*> nodes;
    for (int i = 0; i < element->GetNumberOfNodes(); ++i)
      nodes.push_back(element->GetNode(i));
    all.push_back(CornersOf(nodes));
  }
  std::sort(all.begin(), all.end());
  return all;
}

std::vector<Corners> FaceCorners(const std::vector<VyrQelFace>& faces)
{
  std::vector<Corners> all;
  for (const VyrQelFace& face : faces)
  {
    VyrIQelConnectivity* type = face.GetElement()->GetConnectivity();
    int count = 0;
    const int* local = nullptr;
    type->GetFaceNodes(face.GetLocalNumber(), count, local);
    std::vector<VyrQelNode*> nodes;
    for (int n = 0; n < count; ++n)
      nodes.push_back(face.GetElement()->GetNode(local[n]));
    all.push_back(CornersOf(nodes));
  }
  std::sort(all.begin(), all.end());
  return all;
}

std::string ReportedKeys()
{
  std::string keys;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    keys += error->GetKey() + " ";
  return keys;
}

// A face capture of the plate's face from the source, as a host saves it on the capturing part: it
// names the face with its boundary, whose partitions capture the source's boundary nodes and edges,
// and the boundary's vertices too when `withVertices`.
VyrIQelLocalSpecification* AskFaceCapture(Model& model, VyrIQelMeshPart* part, VyrQelPath* plate,
                                          VyrBody* body, VyrIQelMeshPart* source, double tolerance, int mode,
                                          bool withVertices = false)
{
  VyrIQelLocalSpecification* spec = model.AddSpecification(part, "VyrQelStudioFaceCaptureSpec");
  if (!spec)
    return nullptr;
  std::vector<VyrCell*> cells;
  for (int dimension = withVertices ? 0 : 1; dimension <= 2; ++dimension)
    for (int i = 1; i <= body->GetNumberOfCells(dimension); ++i)
      cells.push_back(body->GetCell(dimension, i));
  VyrQelPath* captured = plate->Clone();
  captured->SetCells(cells);
  VyrQelListOfPath connectors;
  connectors.Append(captured);
  captured->Release();
  EXPECT_EQ(spec->AddSupports("ConnectorList", connectors), S_OK);
  auto* sourcePath = new VyrQelPath();
  sourcePath->AddObject(source);
  VyrQelListOfPath sources;
  sources.Append(sourcePath);
  sourcePath->Release();
  EXPECT_EQ(spec->AddSupports("MeshSources", sources), S_OK);
  spec->SetAttribute("Tolerance", tolerance);
  spec->SetAttribute("ManualMeshCaptureMode", mode);
  return spec;
}
}  // namespace

TEST(FaceCaptureRequest, ACapturedFaceKeepsItsSourcesElementsAlsoInTheNextRequest)
{
  // The plate meshed at 7 alone has other elements than the 10 by 5 cubes' upper faces; capturing
  // them gives the plate those 50 quadrangles, and a second request on the unchanged part keeps them.
  // The host's mesher object drops its specifications at the end of each request, so the host puts its
  // saved one there again each time. Put there again, the capture gets a new number, while the records
  // of the stored topology name the captured face's edges by the number it had: that request builds its
  // topology anew. (With its number given back, the next test, it replays the stored one.)
  for (const int mode : {1, 3})
  {
    SCOPED_TRACE(mode);
    Model model;
    VyrBody_var body = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
    VyrIQelMeshPart* part = model.AddPart("part", body.Get(), 7.0);
    VyrQelPath* plate = part->GetSupport(1);
    ASSERT_NE(plate, nullptr);
    VyrCell* face = body->GetCell(2, 1);
    CubeLayer source(model, plate, face);
    const std::vector<Corners> expected = FaceCorners(source.UpperFaces());
    ASSERT_EQ(expected.size(), 50u);
    for (const char* request : {"first request", "next request"})
    {
      SCOPED_TRACE(request);
      VyrIQelLocalSpecification* spec =
          AskFaceCapture(model, part, plate, body.Get(), source.Part(), 0.5, mode);
      ASSERT_NE(spec, nullptr);
      bool replayed = true;
      ASSERT_TRUE(SUCCEEDED(model.Mesh(part, replayed))) << ReportedKeys();
      EXPECT_FALSE(replayed);
      const VyrIQelLocalSpecificationPrivate_var state(spec);
      EXPECT_TRUE(state && state->IsMeshed());
      EXPECT_EQ(ElementCorners(part), expected) << ReportedKeys();
      EXPECT_NEAR(Area(part), kCommonX * kHeight, 1e-6 * kCommonX * kHeight);
    }
    plate->Release();
  }
}

// The second request on the unchanged part reads the topology the first one stored back, with the
// capture's external edges found again on the captured face's edges, instead of building it anew, and
// meshes as the first. The stored records name the capture by its number, so the host here keeps the
// number of its saved specification and gives it back when it puts the specification on the mesher
// again.
TEST(FaceCaptureRequest, TheNextRequestReplaysTheStoredTopologyAndMeshesAlike)
{
  Model model;
  VyrBody_var body = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
  VyrIQelMeshPart* part = model.AddPart("part", body.Get(), 7.0);
  VyrQelPath* plate = part->GetSupport(1);
  ASSERT_NE(plate, nullptr);
  CubeLayer source(model, plate, body->GetCell(2, 1));
  VyrTrace* reference = VyrQelTraceServices::_MshRef;
  const bool wasActive = reference->IsActive();
  reference->SetActive(true);
  reference->StartCapture();
  unsigned saved = 0;
  std::vector<Corners> first;
  for (const char* request : {"first request", "streams replayed"})
  {
    SCOPED_TRACE(request);
    VyrIQelLocalSpecification* spec = AskFaceCapture(model, part, plate, body.Get(), source.Part(), 0.5, 1);
    ASSERT_NE(spec, nullptr);
    const VyrIQelTopologySpecification_var numbered(spec);
    ASSERT_TRUE(numbered);
    if (saved == 0)
      ASSERT_EQ(numbered->GetCreationNumber(saved), S_OK);
    else
      numbered->SetCreationNumber(saved);
    reference->ClearCapture();
    ASSERT_TRUE(SUCCEEDED(model.Mesh(part))) << ReportedKeys();
    const std::string traced = reference->GetCapture();
    if (first.empty())
    {
      first = ElementCorners(part);
      EXPECT_EQ(first, FaceCorners(source.UpperFaces()));
      continue;
    }
    EXPECT_NE(traced.find("UnStream   VyrQelTopOperCreateExtEdgesFromVyrEdge"), std::string::npos) << traced;
    EXPECT_NE(traced.find("Unstream Topology ENDED"), std::string::npos) << traced;
    EXPECT_EQ(traced.find("Partially Restore"), std::string::npos) << traced;
    EXPECT_EQ(ElementCorners(part), first) << ReportedKeys();
  }
  reference->ClearCapture();
  reference->SetActive(wasActive);
  plate->Release();
}

TEST(FaceCaptureRequest, ACaptureThatCannotApplyGivesItsErrorAndLeavesThePlateMeshed)
{
  Model reference;
  VyrBody_var alone = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
  VyrIQelMeshPart* plain = reference.AddPart("alone", alone.Get(), 7.0);
  ASSERT_TRUE(SUCCEEDED(reference.Mesh(plain)));
  const std::vector<Corners> unchanged = ElementCorners(plain);

  struct Case
  {
    const char* name;
    double tolerance;
    bool withSource;
    const char* key;  // reported, or null
  };
  for (const Case& c : {Case{"a negative tolerance", -0.1, true, "FaceCaptureERR_0001"},
                        Case{"a source with no face on the plate", 0.5, false, nullptr}})
  {
    SCOPED_TRACE(c.name);
    Model model;
    VyrBody_var body = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
    VyrIQelMeshPart* part = model.AddPart("part", body.Get(), 7.0);
    VyrQelPath* plate = part->GetSupport(1);
    VyrCell* face = body->GetCell(2, 1);
    CubeLayer source(model, plate, face);
    VyrIQelLocalSpecification* spec =
        AskFaceCapture(model, part, plate, body.Get(), c.withSource ? source.Part() : part, c.tolerance, 1);
    ASSERT_NE(spec, nullptr);
    EXPECT_TRUE(SUCCEEDED(model.Mesh(part))) << ReportedKeys();
    if (c.key)
    {
      EXPECT_NE(ReportedKeys().find(c.key), std::string::npos) << ReportedKeys();
    }
    EXPECT_EQ(ElementCorners(part), unchanged);
    plate->Release();
  }
}

// A source whose cubes cover only the plate's left half cannot give the face all its elements: the
// capture reports the face it left incomplete, the spec is not meshed, and the request still meshes
// the plate.
TEST(FaceCaptureRequest, ASourceOnHalfTheFaceReportsTheIncompleteCapture)
{
  Model model;
  VyrBody_var body = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
  VyrIQelMeshPart* part = model.AddPart("part", body.Get(), 7.0);
  VyrQelPath* plate = part->GetSupport(1);
  ASSERT_NE(plate, nullptr);
  CubeLayer source(model, plate, body->GetCell(2, 1), kAlongX / 2);
  ASSERT_EQ(source.UpperFaces().size(), 25u);
  VyrIQelLocalSpecification* spec = AskFaceCapture(model, part, plate, body.Get(), source.Part(), 0.5, 1);
  ASSERT_NE(spec, nullptr);
  EXPECT_TRUE(SUCCEEDED(model.Mesh(part))) << ReportedKeys();
  EXPECT_NE(ReportedKeys().find("FaceCaptureERR_0003"), std::string::npos) << ReportedKeys();
  const VyrIQelLocalSpecificationPrivate_var state(spec);
  EXPECT_TRUE(state && !state->IsMeshed());
  EXPECT_FALSE(ElementsOf(part).empty());
  plate->Release();
}

// The cubes' nodes are put on the plate's face alone, none on its corners: the topology's capture keeps
// no vertex there, and the plate's boundary becomes one closed edge. A capture that names the face's
// vertices as well as its face and edges still captures the 50 upper faces: the vertices left without a
// partition are passed over, the face and its boundary edge take the cubes' faces.
TEST(FaceCaptureRequest, ACaptureNamingVerticesThatTheSourceDoesNotHaveStillTakesTheFace)
{
  for (const int mode : {1, 3})
  {
    SCOPED_TRACE(mode);
    Model model;
    VyrBody_var body = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
    VyrIQelMeshPart* part = model.AddPart("part", body.Get(), 7.0);
    VyrQelPath* plate = part->GetSupport(1);
    ASSERT_NE(plate, nullptr);
    CubeLayer source(model, plate, body->GetCell(2, 1));
    VyrIQelLocalSpecification* spec =
        AskFaceCapture(model, part, plate, body.Get(), source.Part(), 0.5, mode, /*withVertices=*/true);
    ASSERT_NE(spec, nullptr);
    ASSERT_TRUE(SUCCEEDED(model.Mesh(part))) << ReportedKeys();
    const VyrIQelLocalSpecificationPrivate_var state(spec);
    EXPECT_TRUE(state && state->IsMeshed());
    EXPECT_EQ(ReportedKeys(), "");
    EXPECT_EQ(ElementCorners(part), FaceCorners(source.UpperFaces()));
    EXPECT_NEAR(Area(part), kCommonX * kHeight, 1e-6 * kCommonX * kHeight);
    plate->Release();
  }
}

// A shell mesh of the plate's face is a source too: its export puts its quadrangles themselves on the
// face, each its own element face 0, and the spec takes them all as the faces to capture.
TEST(FaceCaptureSpec, TakesTheElementsOfAShellMeshOnTheFace)
{
  Model model;
  VyrBody_var body = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
  VyrIQelMeshPart* source = model.AddPart("shell", body.Get(), 10.0);
  ASSERT_TRUE(SUCCEEDED(model.Mesh(source)));
  std::set<int> expected;
  for (VyrQelElement* element : ElementsOf(source))
    expected.insert(element->GetTag());
  ASSERT_EQ(expected.size(), 50u);  // 10 by 5 quadrangles
  VyrIQelMeshPart* part = model.AddPart("part", body.Get(), 7.0);
  VyrQelPath* plate = part->GetSupport(1);
  ASSERT_NE(plate, nullptr);
  VyrIQelLocalSpecification* local = AskFaceCapture(model, part, plate, body.Get(), source, 0.5, 1);
  ASSERT_NE(local, nullptr);

  VyrIQelMesher* mesher = model.MesherOf(part);
  auto* frame = mesher ? dynamic_cast<VyrQelGenericMesher*>(mesher->GetImpl()) : nullptr;
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->Init(part), S_OK);
  ASSERT_EQ(frame->BuildSupport(1, 1), S_OK);
  VyrQelStSpecsManager* specs = frame->GetStudio() ? frame->GetStudio()->GetSpecManager() : nullptr;
  ASSERT_NE(specs, nullptr);
  VyrIQelStSpec* spec = nullptr;
  ASSERT_EQ(specs->CreateSpec("VyrQelStudioFaceCaptureSpec", spec), S_OK);
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(spec->LoadAttributes(local), S_OK);
  int count = 0;
  spec->GetNumberOfValues(VyrUnicodeString("FacesTag"), count);
  std::vector<int> tags(static_cast<std::size_t>(std::max(count, 0)));
  std::vector<int> numbers(tags.size());
  if (count > 0)
  {
    spec->GetLocalSpecification(VyrUnicodeString("FacesTag"), count, tags.data());
    spec->GetLocalSpecification(VyrUnicodeString("FacesNumber"), count, numbers.data());
  }
  EXPECT_EQ(std::set<int>(tags.begin(), tags.end()), expected);
  EXPECT_EQ(tags.size(), expected.size());
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 0), static_cast<long>(numbers.size()));

  spec->Release();
  frame->Remove();
  mesher->Release();
  plate->Release();
}

// The studio splits every captured quadrangle of the plate in two: the face then holds twice as many
// triangles as the capture names elements, and the capture still counts as meshed, in mode 3 too,
// where every element must stand in the face as its two triangles.
TEST(FaceCaptureSpec, QuadranglesThatTheStudioSplitInTwoStillMakeTheCaptureMeshed)
{
  for (const int mode : {1, 3})
  {
    SCOPED_TRACE(mode);
    Model model;
    VyrBody_var body = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
    VyrIQelMeshPart* source = model.AddPart("shell", body.Get(), 10.0);
    ASSERT_TRUE(SUCCEEDED(model.Mesh(source)));
    VyrIQelMeshPart* part = model.AddPart("part", body.Get(), 7.0);
    VyrQelPath* plate = part->GetSupport(1);
    ASSERT_NE(plate, nullptr);
    VyrIQelLocalSpecification* local =
        AskFaceCapture(model, part, plate, body.Get(), source, 0.5, mode, /*withVertices=*/true);
    ASSERT_NE(local, nullptr);
    VyrIQelMesher* mesher = model.MesherOf(part);
    auto* frame = mesher ? dynamic_cast<VyrQelGenericMesher*>(mesher->GetImpl()) : nullptr;
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->Init(part), S_OK);
    ASSERT_EQ(frame->BuildSupport(1, 1), S_OK);
    VyrIQelStudio* studio = frame->GetStudio();
    VyrQelStSpecsManager* specs = studio ? studio->GetSpecManager() : nullptr;
    ASSERT_NE(specs, nullptr);
    VyrIQelStSpec* spec = nullptr;
    ASSERT_EQ(specs->CreateSpec("VyrQelStudioFaceCaptureSpec", spec), S_OK);
    ASSERT_NE(spec, nullptr);
    ASSERT_EQ(spec->LoadAttributes(local), S_OK);
    VyrQelStListOfPartitions partitions;
    studio->GetAllPartitions(partitions);
    ASSERT_EQ(spec->SetPartitions(partitions), S_OK);
    VyrIQelStPartition* face = nullptr;
    for (VyrIQelStPartition* partition : partitions)
      if (partition->GetDimension() == 2)
        face = partition;
    ASSERT_NE(face, nullptr);

    ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK) << ReportedKeys();
    ASSERT_EQ(face->GetNumberOf(VyrQelStTypeFace), 50);
    VyrQelStSpecState state = VyrQelStSpecInvalid;
    EXPECT_EQ(spec->ComputeState(state), S_OK);
    EXPECT_EQ(state, VyrQelStSpecMeshed);

    const VyrQelStQualityFilter any{VyrQelStQualityFilter::Bad, 1.0};
    int attempted = 0;
    int executed = 0;
    ASSERT_EQ(VyrQelStSplit::SplitQuads(face, attempted, executed, &any, 0, 1), S_OK);
    ASSERT_EQ(face->GetNumberOf(VyrQelStTypeFace), 100);
    spec->ResetComputation();
    state = VyrQelStSpecInvalid;
    EXPECT_EQ(spec->ComputeState(state), S_OK);
    EXPECT_EQ(state, VyrQelStSpecMeshed) << ReportedKeys();

    spec->Release();
    frame->Remove();
    mesher->Release();
    plate->Release();
  }
}

// A whole request captures a shell mesh of the plate's face when the capture names the face with its
// edges and vertices: the plate meshed at 7 takes the source's 10 by 5 quadrangles. The shell's nodes
// at the corners keep the plate's four vertices in the topology, between its four edges; named without
// them, the edges have no ends to hold their corner nodes, and the capture reports each partition it
// left incomplete while the plate is meshed on its own.
TEST(FaceCaptureRequest, APlateCapturesAShellMeshOfItsFaceNamedWithItsVertices)
{
  for (const bool withVertices : {true, false})
  {
    SCOPED_TRACE(withVertices ? "face, edges and vertices" : "face and edges");
    Model model;
    VyrBody_var body = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
    VyrIQelMeshPart* source = model.AddPart("shell", body.Get(), 10.0);
    ASSERT_TRUE(SUCCEEDED(model.Mesh(source)));
    const std::vector<Corners> expected = ElementCorners(source);
    ASSERT_EQ(expected.size(), 50u);
    VyrIQelMeshPart* part = model.AddPart("part", body.Get(), 7.0);
    VyrQelPath* plate = part->GetSupport(1);
    ASSERT_NE(plate, nullptr);
    VyrIQelLocalSpecification* spec =
        AskFaceCapture(model, part, plate, body.Get(), source, 0.5, 1, withVertices);
    ASSERT_NE(spec, nullptr);
    ASSERT_TRUE(SUCCEEDED(model.Mesh(part))) << ReportedKeys();
    const VyrIQelLocalSpecificationPrivate_var state(spec);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->IsMeshed(), withVertices);
    if (withVertices)
    {
      EXPECT_EQ(ReportedKeys(), "");
      EXPECT_EQ(ElementCorners(part), expected);
    }
    else
    {
      EXPECT_NE(ReportedKeys().find("FaceCaptureERR_0003"), std::string::npos) << ReportedKeys();
      EXPECT_NE(ElementCorners(part), expected);
    }
    EXPECT_NEAR(Area(part), kCommonX * kHeight, 1e-6 * kCommonX * kHeight);
    plate->Release();
  }
}

TEST(FaceCaptureSpec, RefusesFaceListsThatDoNotMatchAndCapturesOnlyAsAWhole)
{
  Model model;
  VyrBody_var body = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
  VyrIQelMeshPart* part = model.AddPart("part", body.Get(), 7.0);
  VyrIQelMesher* mesher = model.MesherOf(part);
  auto* frame = mesher ? dynamic_cast<VyrQelGenericMesher*>(mesher->GetImpl()) : nullptr;
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->Init(part), S_OK);
  ASSERT_EQ(frame->BuildSupport(1, 1), S_OK);
  VyrIQelStudio* studio = frame->GetStudio();
  VyrQelStSpecsManager* specs = studio ? studio->GetSpecManager() : nullptr;
  ASSERT_NE(specs, nullptr);
  // The late type is the host's saved specification, as the host declares it before any spec of it
  // is made; a spec made first would fix it as the studio's own.
  VyrTestDeclareSavedSpecificationType("VyrQelStudioFaceCaptureSpec");
  VyrIQelStSpec* spec = nullptr;
  ASSERT_EQ(specs->CreateSpec("VyrQelStudioFaceCaptureSpec", spec), S_OK);
  ASSERT_NE(spec, nullptr);
  VyrQelStListOfPartitions partitions;
  studio->GetAllPartitions(partitions);
  ASSERT_EQ(spec->SetPartitions(partitions), S_OK);

  EXPECT_EQ(spec->UpdateMesh(partitions[0]), E_FAIL);  // never one partition alone
  const double tolerance = 0.5;
  const int mode = 1;
  spec->SetLocalSpecification(VyrUnicodeString("Tolerance"), 1, &tolerance);
  spec->SetLocalSpecification(VyrUnicodeString("ManualMeshCaptureMode"), 1, &mode);
  const int tags[4] = {1, 2, 3, 4};
  const int numbers[3] = {0, 0, 0};
  spec->SetLocalSpecification(VyrUnicodeString("FacesTag"), 4, tags);
  spec->SetLocalSpecification(VyrUnicodeString("FacesNumber"), 3, numbers);
  VyrQelStSpecState state = VyrQelStSpecMeshed;
  EXPECT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecInvalid);
  VyrQelStSpecCondition condition;
  EXPECT_EQ(spec->ComputeMeshCondition(partitions[0], condition), E_FAIL);  // no capture to tell it
  EXPECT_EQ(spec->ComputeMeshCondition(partitions[0], condition), E_FAIL);  // nor on asking again

  spec->Release();
  frame->Remove();
  mesher->Release();
}

namespace
{
// A mesh capture on one edge, as a host saves it on the capturing part: a connector to the edge of
// `body` (under `plate`) that lies at x = `at` as its support (none without a plate), the capture
// mode and the tolerance (none when null); the neighbour is the part it captures.
VyrIQelLocalSpecification* AskEdgeCapture(Model& model, VyrIQelMeshPart* part, VyrQelPath* plate, VyrBody* body,
                                          double at, VyrIQelMeshPart* neighbour, const double* tolerance, int mode)
{
  VyrQelListOfMeshPart parts;
  parts.Append(neighbour);
  part->SetCapturedMeshParts(parts);
  VyrIQelLocalSpecification* spec = model.AddSpecification(part, "VyrQelStudioCaptureSpec");
  if (!spec)
    return nullptr;
  VyrCell* common = nullptr;
  for (int i = 1; i <= body->GetNumberOfCells(1); ++i)
  {
    VyrMathBox box;
    body->GetCell(1, i)->GetBoundingBox(box);
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0, z0 = 0.0, z1 = 0.0;
    box.GetLimits(x0, x1, y0, y1, z0, z1);
    if (std::fabs(x0 - at) < 1.0 && std::fabs(x1 - at) < 1.0)  // boxes widen once the body is tessellated
      common = body->GetCell(1, i);
  }
  if (plate)
  {
    EXPECT_NE(common, nullptr);
    VyrBaseUnknown* connector = VyrTestMakeConnector(plate, {common});
    VyrQelPath* edge = VyrTestConnectorPath(connector);
    connector->Release();
    VyrQelListOfPath connectors;
    connectors.Append(edge);
    edge->Release();
    EXPECT_EQ(spec->AddSupports("ConnectorList", connectors), S_OK);
  }
  spec->SetAttribute("ManualMeshCaptureMode", mode);
  if (tolerance)
    spec->SetAttribute("ManualMeshCaptureTolValue", *tolerance);
  return spec;
}
}  // namespace

// The capture is asked by a specification on the common edge alone, as a host's user lays it; the
// second request on the unchanged part starts from the streams the first one stored, and the host
// puts its saved specification on the mesher again.
TEST(EdgeCaptureRequest, TheCommonEdgeTakesTheNeighboursNodesAlsoInTheNextRequest)
{
  struct Case
  {
    const char* name;
    int mode;
    bool sameNodes;  // the part's elements use the neighbour's own nodes
  };
  for (const Case& c : {Case{"the neighbour's nodes themselves", 3, true},
                        Case{"new nodes at the neighbour's places", 2, false}})
  {
    SCOPED_TRACE(c.name);
    Model model;
    VyrBody_var right = Neighbour(kCommonX);
    VyrIQelMeshPart* neighbour = model.AddPart("neighbour", right.Get(), 10.0);
    ASSERT_TRUE(SUCCEEDED(model.Mesh(neighbour)));
    const std::set<VyrQelNode*> theirs = NodesOnCommonEdge(neighbour);
    ASSERT_EQ(theirs.size(), 6u);

    VyrBody_var left = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
    VyrIQelMeshPart* part = model.AddPart("part", left.Get(), 7.0);
    VyrQelPath* plate = part->GetSupport(1);
    ASSERT_NE(plate, nullptr);
    const double tolerance = 0.5;
    for (const char* request : {"first request", "streams replayed"})
    {
      SCOPED_TRACE(request);
      VyrIQelLocalSpecification* spec =
          AskEdgeCapture(model, part, plate, left.Get(), kCommonX, neighbour, &tolerance, c.mode);
      ASSERT_NE(spec, nullptr);
      bool replayed = false;
      ASSERT_TRUE(SUCCEEDED(model.Mesh(part, replayed))) << ReportedKeys();
      EXPECT_EQ(replayed, std::string(request) == "streams replayed");
      const VyrIQelLocalSpecificationPrivate_var state(spec);
      EXPECT_TRUE(state && state->IsMeshed());
      const std::set<VyrQelNode*> ours = NodesOnCommonEdge(part);
      EXPECT_EQ(Heights(ours), Heights(theirs));
      EXPECT_EQ(ours == theirs, c.sameNodes);
      EXPECT_NEAR(Area(part), kCommonX * kHeight, 1e-6 * kCommonX * kHeight);
      EXPECT_EQ(NodesOnCommonEdge(neighbour), theirs);
    }
    plate->Release();
  }
}

TEST(EdgeCaptureRequest, ACaptureThatCannotApplyLeavesThePartMeshedAsWithoutIt)
{
  Model reference;
  VyrBody_var alone = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
  VyrIQelMeshPart* plain = reference.AddPart("alone", alone.Get(), 7.0);
  ASSERT_TRUE(SUCCEEDED(reference.Mesh(plain)));
  const std::vector<double> unchanged = Heights(NodesOnCommonEdge(plain));
  ASSERT_GE(unchanged.size(), 8u);

  const double tolerance = 0.5;
  enum class Support
  {
    None,
    CommonEdge,
    NeighboursFarEdge,  // an edge of another part
  };
  struct Case
  {
    const char* name;
    const double* tolerance;
    Support support;
  };
  for (const Case& c : {Case{"no edge to capture on", &tolerance, Support::None},
                        Case{"no tolerance", nullptr, Support::CommonEdge},
                        Case{"an edge off the part", &tolerance, Support::NeighboursFarEdge}})
  {
    SCOPED_TRACE(c.name);
    Model model;
    VyrBody_var right = Neighbour(kCommonX);
    VyrIQelMeshPart* neighbour = model.AddPart("neighbour", right.Get(), 10.0);
    ASSERT_TRUE(SUCCEEDED(model.Mesh(neighbour)));
    const std::set<VyrQelNode*> theirs = NodesOnCommonEdge(neighbour);
    VyrBody_var left = VyrBodyBuilder::Rectangle(kCommonX, kHeight);
    VyrIQelMeshPart* part = model.AddPart("part", left.Get(), 7.0);
    VyrQelPath* plate = part->GetSupport(1);
    VyrQelPath* other = neighbour->GetSupport(1);
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(other, nullptr);
    VyrIQelLocalSpecification* spec =
        c.support == Support::None
            ? AskEdgeCapture(model, part, nullptr, left.Get(), kCommonX, neighbour, c.tolerance, 3)
        : c.support == Support::CommonEdge
            ? AskEdgeCapture(model, part, plate, left.Get(), kCommonX, neighbour, c.tolerance, 3)
            : AskEdgeCapture(model, part, other, right.Get(), kCommonX + 50.0, neighbour, c.tolerance, 3);
    ASSERT_NE(spec, nullptr);
    EXPECT_TRUE(SUCCEEDED(model.Mesh(part))) << ReportedKeys();
    EXPECT_EQ(Heights(NodesOnCommonEdge(part)), unchanged) << ReportedKeys();
    EXPECT_NEAR(Area(part), kCommonX * kHeight, 1e-6 * kCommonX * kHeight);
    EXPECT_EQ(NodesOnCommonEdge(neighbour), theirs);
    const VyrIQelLocalSpecificationPrivate_var state(spec);
    EXPECT_TRUE(state && !state->IsMeshed());
    other->Release();
    plate->Release();
  }
}

// Two faces of the part lie 0.3 apart along the neighbour's common edge, both within the capture
// tolerance of its mesh edges: each mesh edge goes to the curve that passes closer to its middle,
// whichever face's chain claims it first, and no other curve keeps it.
TEST(CaptureRequest, AMeshEdgeThatTwoChainsClaimGoesToTheCloserCurve)
{
  for (double shift : {0.0, -0.3})
  {
    SCOPED_TRACE(shift);
    // The plate's side and the strip's side: one of them lies on the common edge.
    const double side = kCommonX + shift;
    const double strip = side + 0.3;
    VyrBody_var faces = VyrBodyBuilder::PolygonSheets(
        {{{0.0, 0.0, 0.0}, {side, 0.0, 0.0}, {side, kHeight, 0.0}, {0.0, kHeight, 0.0}},
         {{strip, -5.0, 0.0},
          {strip + 5.0, -5.0, 0.0},
          {strip + 5.0, kHeight + 5.0, 0.0},
          {strip, kHeight + 5.0, 0.0}}});
    Model model;
    AutoCapture capture;
    ASSERT_NO_FATAL_FAILURE(capture.Run(model, faces.Get()));
    VyrQelList<VyrIQelStSpec>& captures = capture.captures;
    ASSERT_EQ(captures.Size(), 1);
    VyrQelStCaptureSpecParms parms;
    ASSERT_EQ(VyrEQelStCaptureSpec::GetParameters(captures[0], parms), S_OK);
    EXPECT_EQ(parms.NbMeshEdges, 5);  // the neighbour's 5 edges along x = 100
    VyrQelStListOfPartitions on;
    captures[0]->GetPartitions(on);
    ASSERT_GT(on.GetNumberOf(), 0);
    ASSERT_EQ(on[0]->GetDimension(), 1);
    double centre[3] = {0.0, 0.0, 0.0};
    on[0]->EstimateCenter(centre);
    EXPECT_NEAR(centre[0], kCommonX, 1e-9);
  }
}

// A part whose side runs diagonally across the neighbour's grid of quadrangles meets its nodes but
// none of its edges: the capture spec of that side holds the four nodes it passes through, from
// (110, 10) to (140, 40), and no mesh edge; the two sides along the neighbour's boundary take its
// edges.
TEST(CaptureRequest, ASideAcrossTheNeighboursGridCapturesTheNodesItPassesThrough)
{
  VyrBody_var triangle = VyrBodyBuilder::PolygonSheet(
      {{kCommonX, 0.0, 0.0}, {kCommonX + kHeight, kHeight, 0.0}, {kCommonX, kHeight, 0.0}});
  Model model;
  AutoCapture capture;
  ASSERT_NO_FATAL_FAILURE(capture.Run(model, triangle.Get()));
  VyrQelList<VyrIQelStSpec>& captures = capture.captures;
  ASSERT_EQ(captures.Size(), 3);
  int alongBoundary = 0;
  int across = 0;
  VyrIQelMesh* mesh = model.Manager()->GetMesh();
  for (int i = 0; i < captures.Size(); ++i)
  {
    SCOPED_TRACE(i);
    VyrQelStCaptureSpecParms parms;
    ASSERT_EQ(VyrEQelStCaptureSpec::GetParameters(captures[i], parms), S_OK);
    VyrQelStListOfPartitions on;
    captures[i]->GetPartitions(on);
    ASSERT_GT(on.GetNumberOf(), 0);
    ASSERT_EQ(on[0]->GetDimension(), 1);
    double centre[3] = {0.0, 0.0, 0.0};
    on[0]->EstimateCenter(centre);
    if (std::fabs(centre[1] - 0.5 * kHeight) > 1e-6 || std::fabs(centre[0] - kCommonX) < 1e-6)
    {
      ++alongBoundary;  // the side on x = 100 or on y = 50
      EXPECT_EQ(parms.NbMeshEdges, 5);
      EXPECT_EQ(parms.NbInternalNodes, 0);
      continue;
    }
    ++across;
    EXPECT_EQ(parms.NbMeshEdges, 0);
    ASSERT_EQ(parms.NbInternalNodes, 4);
    EXPECT_EQ(on.GetNumberOf(), 1);  // its ends are held by the vertices of the other two sides
    int tags[4] = {0, 0, 0, 0};
    ASSERT_EQ(captures[i]->GetLocalSpecification(VyrUnicodeString("InternalNodes"), 4, tags), S_OK);
    for (int n = 0; n < 4; ++n)
    {
      const VyrQelNode* node = mesh->FindNode(tags[n]);
      ASSERT_NE(node, nullptr) << n;
      EXPECT_NEAR(node->GetCoordinates()[0], kCommonX + 10.0 * (n + 1), 1e-9) << n;
      EXPECT_NEAR(node->GetCoordinates()[1], 10.0 * (n + 1), 1e-9) << n;
    }
    // Meshing the spec puts nodes at those four places on the side, and between them.
    ASSERT_EQ(captures[i]->UpdateMesh(nullptr), S_OK);
    std::set<std::pair<double, double>> placed;
    for (VyrQelStObject* object = on[0]->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    {
      const double* at = static_cast<VyrQelStNode*>(object)->GetCoordinates();
      placed.emplace(std::round(at[0] * 1e6) / 1e6, std::round(at[1] * 1e6) / 1e6);
    }
    // The four captured nodes, and one node in each 14.1 long piece the part's size 7 halves.
    std::set<std::pair<double, double>> expected;
    for (int m = 1; m <= 9; ++m)
      expected.emplace(kCommonX + 5.0 * m, 5.0 * m);
    EXPECT_EQ(placed, expected);
  }
  EXPECT_EQ(alongBoundary, 2);
  EXPECT_EQ(across, 1);
}

TEST(CaptureRequest, AHoleThatTouchesTheCapturedMeshAtOneNodeTakesNoEdgeOffItsCircle)
{
  // A diamond inside the hole has one corner on the hole's circle, a quarter turn from where the
  // circle starts: that node alone lies on the circle, and no mesh edge runs along the circle.
  Model model;
  const double cx = 50.0;
  const double cy = 25.0;
  const double radius = 10.0;
  const double tolerance = 0.5;
  VyrBody_var diamond = VyrBodyBuilder::PolygonSheet(
      {{cx, cy + radius, 0.0}, {cx - 5.0, cy + 5.0, 0.0}, {cx, cy, 0.0}, {cx + 5.0, cy + 5.0, 0.0}});
  VyrIQelMeshPart* source = model.AddPart("diamond", diamond.Get(), 2.0);
  ASSERT_TRUE(SUCCEEDED(model.Mesh(source)));
  std::vector<VyrQelFace> faces;
  for (VyrQelElement* element : ElementsOf(source))
    faces.emplace_back(element, 0);
  ASSERT_FALSE(faces.empty());

  VyrBody_var plate = VyrBodyBuilder::RectangleWithHole(2.0 * cx, 2.0 * cy, radius);
  VyrIQelMeshPart* part = model.AddPart("part", plate.Get(), 5.0);
  StartedStudio started;
  ASSERT_NO_FATAL_FAILURE(StartStudio(model, part, started));
  VyrIQelStudio* studio = started.studio;
  VyrQelStListOfPartitions& partitions = started.partitions;
  // With no mesh edge to take, the capture may refuse; it must not hand the circle an edge that
  // leaves it for the inside of the hole.
  VyrQelStCaptures::ComputeCaptures(studio, partitions, static_cast<int>(faces.size()), faces.data(),
                                    tolerance, 3);
  for (VyrIQelStPartition* partition : partitions)
    if (partition->GetDimension() == 1)
      for (VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
      {
        short n = 0;
        VyrQelStObject** ends = edge->GetFathers(n);
        for (short i = 0; i < n; ++i)
        {
          const double* at = static_cast<VyrQelStNode*>(ends[i])->GetCoordinates();
          EXPECT_GE(std::hypot(at[0] - cx, at[1] - cy), radius - tolerance) << at[0] << " " << at[1];
        }
      }
  started.Stop();
}
