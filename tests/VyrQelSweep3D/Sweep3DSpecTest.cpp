// The sweep 3D spec on a three-sided prism topology without mesh: the roles of its partitions, its
// readiness from its attributes, the layer count and the layer abscissas.
#include "VyrEQelSweep3DStSpec.h"
#include "VyrIQelStSpec.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelMath.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioBase.h"
#include "VyrTestStudio.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
template <class Partition>
Partition* MakePartition(VyrTestStudio& test, unsigned int tag, std::vector<VyrIQelStPartition*> fathers)
{
  auto* partition = new Partition();
  partition->SetTag(tag);
  std::vector<int> orientations(fathers.size(), 1);
  partition->Initialize(test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(), orientations.data());
  partition->Release();  // the studio keeps it
  return partition;
}

// What the source triangle of the prism holds besides its three edges.
enum class SourceExtra {
  None,
  HardPoint,  // a vertex inside it
  LooseEdge,  // an edge inside it that bounds it alone
};

// A triangular prism: source triangle at the bottom, target triangle at the top, three lateral
// quadrangles and three guides; vertices and edges listed before faces.
struct Prism
{
  explicit Prism(SourceExtra extra = SourceExtra::None)
  {
    unsigned int tag = 1;
    for (int i = 0; i < 6; ++i)
      vertices.push_back(MakePartition<VyrQelExtIStPartition0D>(test, tag++, {}));
    for (int i = 0; i < 3; ++i)
      sourceEdges.push_back(MakePartition<VyrQelExtIStPartition1D>(test, tag++, {vertices[i], vertices[(i + 1) % 3]}));
    for (int i = 0; i < 3; ++i)
      targetEdges.push_back(
          MakePartition<VyrQelExtIStPartition1D>(test, tag++, {vertices[3 + i], vertices[3 + (i + 1) % 3]}));
    for (int i = 0; i < 3; ++i)
      guides.push_back(MakePartition<VyrQelExtIStPartition1D>(test, tag++, {vertices[i], vertices[3 + i]}));
    std::vector<VyrIQelStPartition*> sourceFathers = {sourceEdges[0], sourceEdges[1], sourceEdges[2]};
    if (extra == SourceExtra::HardPoint)
      sourceFathers.push_back(MakePartition<VyrQelExtIStPartition0D>(test, 100, {}));
    else if (extra == SourceExtra::LooseEdge)
    {
      VyrIQelStPartition* ends[2] = {MakePartition<VyrQelExtIStPartition0D>(test, 101, {}),
                                     MakePartition<VyrQelExtIStPartition0D>(test, 102, {})};
      sourceFathers.push_back(MakePartition<VyrQelExtIStPartition1D>(test, 100, {ends[0], ends[1]}));
    }
    source = MakePartition<VyrQelExtIStPartition2D>(test, tag++, sourceFathers);
    target = MakePartition<VyrQelExtIStPartition2D>(test, tag++, {targetEdges[0], targetEdges[1], targetEdges[2]});
    for (int i = 0; i < 3; ++i)
      laterals.push_back(MakePartition<VyrQelExtIStPartition2D>(
          test, tag++, {sourceEdges[i], guides[(i + 1) % 3], targetEdges[i], guides[i]}));
    volume = MakePartition<VyrQelExtIStPartition3D>(test, tag++, {source, target, laterals[0], laterals[1], laterals[2]});

    // The test studio has no specs manager: the spec is made and bound to the studio directly.
    spec = new VyrEQelSweep3DStSpec();
    spec->SetStudio(test.studio);
    VyrQelStListOfPartitions all;
    for (auto* list : {&vertices, &sourceEdges, &targetEdges, &guides})
      for (VyrIQelStPartition* p : *list)
        all.Add(p);
    all.Add(source);
    all.Add(target);
    for (VyrIQelStPartition* p : laterals)
      all.Add(p);
    all.Add(volume);
    if (spec)
    {
      EXPECT_EQ(spec->SetPartitions(all), S_OK);
      VyrQelStListOfPartitions sources;
      sources.Add(source);
      VyrQelStListOfPartitions targets;
      targets.Add(target);
      EXPECT_EQ(spec->SetLocalSpecification("Source", sources), S_OK);
      EXPECT_EQ(spec->SetLocalSpecification("Target", targets), S_OK);
    }
  }
  ~Prism()
  {
    if (spec)
      spec->Release();
  }

  void SetInt(const char* name, int value) { ASSERT_EQ(spec->SetLocalSpecification(name, 1, &value), S_OK); }
  void SetDouble(const char* name, double value) { ASSERT_EQ(spec->SetLocalSpecification(name, 1, &value), S_OK); }
  VyrQelStSpecState State()
  {
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    EXPECT_EQ(spec->ComputeState(state), S_OK);
    return state;
  }

  VyrTestStudio test;
  std::vector<VyrIQelStPartition*> vertices, sourceEdges, targetEdges, guides, laterals;
  VyrIQelStPartition* source = nullptr;
  VyrIQelStPartition* target = nullptr;
  VyrIQelStPartition* volume = nullptr;
  VyrEQelSweep3DStSpec* spec = nullptr;
};

TEST(Sweep3DSpec, RolesFollowSourceTargetAndVolume)
{
  Prism prism;
  ASSERT_NE(prism.spec, nullptr);
  EXPECT_EQ(prism.spec->GetSupportDimension(), 3);
  // Before the state is computed the spec knows no target: every role is none.
  EXPECT_EQ(prism.spec->GetSweepRole(prism.source), 0);
  prism.SetInt("UseNbElements", 1);
  prism.SetInt("NbLayers", 4);
  ASSERT_EQ(prism.State(), VyrQelStSpecValid);
  struct Case
  {
    VyrIQelStPartition* partition;
    int role;
  };
  const Case cases[] = {
      {prism.source, 1},         {prism.sourceEdges[1], 1}, {prism.vertices[2], 1}, {prism.target, 2},
      {prism.targetEdges[0], 2}, {prism.vertices[4], 2},    {prism.laterals[2], 3}, {prism.guides[0], 3},
      {prism.volume, 4},         {nullptr, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(prism.spec->GetSweepRole(c.partition), c.role);

  VyrQelStSpecCondition condition;
  condition.Count = 7;
  EXPECT_EQ(prism.spec->ComputeMeshCondition(nullptr, condition), E_INVALIDARG);
  EXPECT_EQ(condition.Count, 0);
  EXPECT_EQ(prism.spec->ComputeMeshCondition(prism.guides[1], condition), S_OK);
  EXPECT_EQ(condition.Kind, VyrQelStConditionShared);
  EXPECT_EQ(condition.NbElements, 4);
  EXPECT_EQ(prism.spec->ComputeMeshCondition(prism.laterals[0], condition), S_OK);
  EXPECT_EQ(condition.Kind, VyrQelStConditionExclusive);
}

TEST(Sweep3DSpec, ASourceFaceIsSweptAloneWhenEveryEdgeOfItsBoundaryMeetsALateralFace)
{
  // A hard point inside the source is no edge of its boundary; an edge inside it that bounds no
  // lateral face makes the source one of several faces.
  const struct
  {
    SourceExtra extra;
    bool alone;
  } cases[] = {{SourceExtra::None, true}, {SourceExtra::HardPoint, true}, {SourceExtra::LooseEdge, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(static_cast<int>(c.extra));
    Prism prism(c.extra);
    ASSERT_NE(prism.spec, nullptr);
    prism.SetInt("UseNbElements", 1);
    prism.SetInt("NbLayers", 4);
    ASSERT_EQ(prism.State(), VyrQelStSpecValid);
    EXPECT_EQ(prism.spec->TouchesLateralsAtEveryEdge(prism.source), c.alone);
  }
}

TEST(Sweep3DSpec, TheSourceLayerNeedsAFaceAndAMeshedSource)
{
  // Unmeshed, the source gives no layer whether it is swept alone or as one of several faces; a
  // single source that is no face is refused.
  for (const SourceExtra extra : {SourceExtra::None, SourceExtra::LooseEdge})
  {
    SCOPED_TRACE(static_cast<int>(extra));
    Prism prism(extra);
    ASSERT_NE(prism.spec, nullptr);
    prism.SetInt("UseNbElements", 1);
    prism.SetInt("NbLayers", 4);
    ASSERT_EQ(prism.State(), VyrQelStSpecValid);
    EXPECT_EQ(prism.spec->ComputeSourceLayerNodes(), S_FALSE);
  }
  Prism prism;
  ASSERT_NE(prism.spec, nullptr);
  VyrQelStListOfPartitions sources;
  sources.Add(prism.sourceEdges[0]);
  ASSERT_EQ(prism.spec->SetLocalSpecification("Source", sources), S_OK);
  prism.SetInt("UseNbElements", 1);
  prism.SetInt("NbLayers", 4);
  ASSERT_EQ(prism.State(), VyrQelStSpecValid);
  EXPECT_EQ(prism.spec->ComputeSourceLayerNodes(), E_FAIL);
}

TEST(Sweep3DSpec, StateNeedsSourceTargetAndLayers)
{
  {
    Prism prism;
    ASSERT_NE(prism.spec, nullptr);
    prism.SetInt("UseNbElements", 1);
    prism.SetInt("NbLayers", 0);
    EXPECT_EQ(prism.State(), VyrQelStSpecInvalid);
  }
  {
    // Two targets: refused.
    Prism prism;
    ASSERT_NE(prism.spec, nullptr);
    VyrQelStListOfPartitions targets;
    targets.Add(prism.target);
    targets.Add(prism.laterals[0]);
    ASSERT_EQ(prism.spec->SetLocalSpecification("Target", targets), S_OK);
    prism.SetInt("UseNbElements", 1);
    prism.SetInt("NbLayers", 3);
    EXPECT_EQ(prism.State(), VyrQelStSpecInvalid);
  }
  {
    // A layer count from the first size needs a positive size.
    Prism prism;
    ASSERT_NE(prism.spec, nullptr);
    prism.SetInt("Type", -1);
    prism.SetDouble("MinHeight", 10.0);
    EXPECT_EQ(prism.State(), VyrQelStSpecInvalid);
  }
}

TEST(Sweep3DSpec, LayerCountFromHeightAndAbscissas)
{
  // Without guide lengths or lateral area the height falls back to "MinHeight".
  Prism prism;
  ASSERT_NE(prism.spec, nullptr);
  prism.SetInt("Type", -1);
  prism.SetDouble("Size1", 2.5);
  prism.SetDouble("MinHeight", 10.0);
  ASSERT_EQ(prism.State(), VyrQelStSpecValid);
  EXPECT_DOUBLE_EQ(prism.spec->ComputeSweepHeight(), 10.0);
  VyrQelStSpecCondition condition;
  ASSERT_EQ(prism.spec->ComputeMeshCondition(prism.guides[0], condition), S_OK);
  const int layers = VyrQelMath::ComputeNumberOfNode(10.0, 2.5) + 1;
  EXPECT_EQ(condition.NbElements, layers);
  double* raw = nullptr;
  ASSERT_EQ(prism.spec->ComputeLayerAbscissas(raw), S_OK);
  const std::unique_ptr<double[]> abscissas(raw);
  for (int i = 0; i < layers; ++i)
    EXPECT_DOUBLE_EQ(abscissas[i], static_cast<double>(i) / layers);
  EXPECT_EQ(abscissas[layers], 1.0);
}

TEST(Sweep3DSpec, UnmeasuredThicknessGivesNoHeight)
{
  // A volume without a band between source and target leaves its thickness at DBL_MAX: as
  // "MinHeight" that is no height, and no layer count follows from the first size.
  for (const int type : {-1, 0})
  {
    Prism prism;
    ASSERT_NE(prism.spec, nullptr);
    prism.SetInt("Type", type);
    prism.SetDouble("Size1", 2.5);
    prism.SetDouble("MinHeight", DBL_MAX);
    EXPECT_EQ(prism.State(), VyrQelStSpecInvalid) << "type " << type;
    EXPECT_DOUBLE_EQ(prism.spec->ComputeSweepHeight(), 0.0) << "type " << type;
  }
}

TEST(Sweep3DSpec, GeometricAbscissasGrowByTheRatio)
{
  Prism prism;
  ASSERT_NE(prism.spec, nullptr);
  prism.SetInt("UseNbElements", 1);
  prism.SetInt("NbLayers", 5);
  prism.SetInt("Type", 1);
  prism.SetDouble("Ratio21", 1.2);
  ASSERT_EQ(prism.State(), VyrQelStSpecValid);
  double* raw = nullptr;
  ASSERT_EQ(prism.spec->ComputeLayerAbscissas(raw), S_OK);
  const std::unique_ptr<double[]> abscissas(raw);
  EXPECT_NEAR(abscissas[0], 0.0, 1e-12);
  EXPECT_NEAR(abscissas[5], 1.0, 1e-12);
  // "Ratio21" is the last layer over the first; the layers between grow by one constant step.
  EXPECT_NEAR((abscissas[5] - abscissas[4]) / (abscissas[1] - abscissas[0]), 1.2, 1e-9);
  for (int i = 1; i < 4; ++i)
    EXPECT_NEAR((abscissas[i + 1] - abscissas[i]) / (abscissas[i] - abscissas[i - 1]), std::pow(1.2, 0.25), 1e-9);
}

TEST(Sweep3DSpec, UpdateMeshRunsOnlyOnAVolumeThatIsReadyAndNotMeshed)
{
  {
    // No layer count: not ready, refused.
    Prism prism;
    ASSERT_NE(prism.spec, nullptr);
    prism.SetInt("UseNbElements", 1);
    prism.SetInt("NbLayers", 0);
    EXPECT_EQ(prism.spec->UpdateMesh(nullptr), E_FAIL);
  }
  {
    // Everything meshed already: nothing to do, and a face is never the spec's to mesh.
    Prism prism;
    ASSERT_NE(prism.spec, nullptr);
    prism.SetInt("UseNbElements", 1);
    prism.SetInt("NbLayers", 2);
    for (auto* list : {&prism.vertices, &prism.sourceEdges, &prism.targetEdges, &prism.guides, &prism.laterals})
      for (VyrIQelStPartition* p : *list)
        p->SetMeshState(VyrQelStMeshMeshed);
    for (VyrIQelStPartition* p : {prism.source, prism.target, prism.volume})
      p->SetMeshState(VyrQelStMeshMeshed);
    ASSERT_EQ(prism.State(), VyrQelStSpecMeshed);
    EXPECT_EQ(prism.spec->UpdateMesh(prism.source), S_FALSE);
    EXPECT_EQ(prism.spec->UpdateMesh(prism.volume), S_OK);
    EXPECT_EQ(prism.volume->GetNumberOf(VyrQelStTypeRegion), 0);
  }
}

TEST(Sweep3DSpec, CaptureReportNeedsASource)
{
  Prism prism;
  ASSERT_NE(prism.spec, nullptr);
  VyrQelHashPTab* table = nullptr;
  VyrQelStListOfPartitions list;
  unsigned int* codes = nullptr;
  int kept = -1, replaced = -1, other = -1;
  EXPECT_EQ(prism.spec->GetMeshCaptureStatus(table, list, codes, kept, replaced, other), E_FAIL);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(kept, 0);
}
}  // namespace
