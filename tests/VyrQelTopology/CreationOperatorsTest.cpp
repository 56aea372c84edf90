// The creation operators on the 100 x 50 plate built as far as its domain: a vertex placed on the
// domain and a geometric feature with points and curves, each checked, run and recorded; the
// feature's records of an old version replayed; data that do not fit refused.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrEQelTopologyStream.h"
#include "VyrEdge.h"
#include "VyrMarshal.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopExternalCurveExplicitation.h"
#include "VyrQelTopOperCreateExternalEdge.h"
#include "VyrQelTopOperCreateExternalVertex.h"
#include "VyrQelTopOperCreateGeometricFeature.h"
#include "VyrQelTopOperCreateVertexExplicit.h"
#include "VyrQelTopOperCreateVertexOnFace.h"
#include "VyrQelTopOperExplicitEdgeExternal.h"
#include "VyrQelTopOperExplicitVertexExternal.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"
#include "VyrVertex.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// The topology component of the built plate, with a rule set as a mesh part would give.
class TopologyWithRules : public VyrTestTopologyWithAlgorithms
{
public:
  VyrQelRulesSet* GetRulesSet() override { return rules.Get(); }
  VyrHandle<VyrQelRulesSet> rules;
};

template <class Operator>
VyrHandle<Operator> Bound(VyrIQelTopology* topology)
{
  VyrHandle<Operator> oper;
  oper.Attach(new Operator());
  oper->SetTopology(topology);
  return oper;
}

// A reader over the last record of the store, past its operator number and record version.
struct LastRecord
{
  explicit LastRecord(const VyrQelTopOperatorManager& store)
  {
    const VyrQelTopOperStream* record = store.GetLastRecord();
    if (!record)
      return;
    bytes.assign(record->GetBytes(), record->GetBytes() + record->GetLength());
    reader.OpenMemoryBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    reader.ReadInt32(number);
    reader.ReadInt32(version);
  }
  int Int()
  {
    std::int32_t value = -99;
    EXPECT_TRUE(reader.ReadInt32(value));
    return value;
  }
  double Double()
  {
    double value = -99.0;
    EXPECT_TRUE(reader.ReadDouble(value));
    return value;
  }

  std::vector<unsigned char> bytes;
  VyrMarshal reader{VyrMarshalMode::Read};
  std::int32_t number = -1;
  std::int32_t version = -1;
};

class BuiltPlate : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(plate.built, S_OK);
    ASSERT_EQ(plate.Manager().GetNumberOfDomain(), 1);
    withRules.SetManager(&plate.Manager());
    withRules.algorithms = &plate.algorithms;
    withRules.rules.Attach(new VyrQelRulesSet());
    ExpectTopologySound(plate.Manager());
  }

  VyrQelTopDomain* Domain() { return plate.Manager().GetFirstDomain(); }
  VyrQelTopOperatorManager& Store() { return *plate.Manager().GetOperatorManager(); }
  // The plate's vertex at (x, y), null when none stands there.
  VyrQelTopVertex* VertexAt(double x, double y)
  {
    VyrQelTopVertex* found = nullptr;
    for (VyrQelTopVertex* vertex = plate.Manager().GetFirstVertex(); vertex; vertex = vertex->GetNext())
    {
      double xyz[3];
      vertex->GetCurrentCoor(xyz);
      if (std::hypot(xyz[0] - x, xyz[1] - y) < 1e-3)
        found = vertex;
    }
    return found;
  }

  VyrTestBuiltTopology plate{VyrTestBodies::Plate()};
  TopologyWithRules withRules;
};
}  // namespace

TEST_F(BuiltPlate, AVertexOnTheDomainStandsAtItsCoordinatesAndIsRecorded)
{
  const double at[3] = {30.0, 20.0, 0.0};
  for (int newDomain : {0, 1})
  {
    SCOPED_TRACE(newDomain);
    VyrHandle<VyrQelTopOperCreateVertexOnFace> create = Bound<VyrQelTopOperCreateVertexOnFace>(&plate.topology);
    VyrQelTopDomain* domain = Domain();
    create->SetOperands(domain, at, newDomain);
    const std::uint32_t records = Store().GetRecordCount();
    ASSERT_EQ(create->Execute(), S_OK);
    VyrQelTopVertex* vertex = create->GetCreatedVertex();
    ASSERT_NE(vertex, nullptr);
    EXPECT_TRUE(vertex->IsExternal());
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    EXPECT_NEAR(std::hypot(xyz[0] - at[0], xyz[1] - at[1], xyz[2] - at[2]), 0.0, 1e-6);
    // With the option the vertex gets a domain of its own, made from the operand, which it
    // replaces; the modifier then adds the vertex to it. Without, the topology stays sound.
    ASSERT_NE(create->GetResultDomain(), nullptr);
    EXPECT_EQ(create->GetResultDomain() != domain, newDomain == 1);
    EXPECT_TRUE(create->GetResultDomain()->IsActive());
    EXPECT_EQ(domain->IsActive() != 0, newDomain == 0);
    if (newDomain == 0)
    {
      ExpectTopologySound(plate.Manager());
    }

    ASSERT_EQ(Store().GetRecordCount(), records + 1);
    LastRecord record(Store());
    EXPECT_EQ(record.number, 84);
    EXPECT_EQ(record.version, 0);
    std::uint32_t domainNumber = 0;
    ASSERT_TRUE(record.reader.ReadUInt32(domainNumber));
    EXPECT_EQ(domainNumber, domain->GetTag());
    EXPECT_EQ(record.Int(), newDomain);
    for (double coordinate : at)
      EXPECT_EQ(record.Double(), coordinate);
  }
}

TEST_F(BuiltPlate, AVertexNeedsADomainWithFaces)
{
  VyrHandle<VyrQelTopOperCreateVertexOnFace> create = Bound<VyrQelTopOperCreateVertexOnFace>(&plate.topology);
  const double at[3] = {30.0, 20.0, 0.0};
  const int vertices = plate.Manager().GetNumberOfVertex();
  create->SetOperands(nullptr, at, 0);
  EXPECT_EQ(create->Execute(), E_FAIL);
  EXPECT_EQ(plate.Manager().GetNumberOfVertex(), vertices);
}

TEST_F(BuiltPlate, AFeatureKeepsItsPointsAndCurvesAndRecordsAndReplaysThem)
{
  VyrQelTopVertex* first = plate.Manager().GetFirstVertex();
  VyrQelTopVertex* second = first->GetNext();
  double p[3];
  double q[3];
  first->GetCurrentCoor(p);
  second->GetCurrentCoor(q);
  const double pairs[4] = {8.0, 12.0, 1.0, 2.0};
  const VyrRawCollint topologyTags{static_cast<int>(Domain()->GetTag())};
  const VyrRawCollint geometryTags{7};
  const double support[3] = {1.0, 2.0, 3.0};
  const VyrRawColldouble points{p[0], p[1], p[2], q[0], q[1], q[2]};
  const VyrRawCollint pointTags{static_cast<int>(first->GetTag()), static_cast<int>(second->GetTag())};
  // Two curves of 3 and 2 points across the plate: 15 coordinates.
  const VyrRawCollint curveCounts{3, 2};
  const VyrRawColldouble curves{10.0, 10.0, 0.0, 20.0, 10.0, 0.0, 30.0, 10.0, 0.0,
                                40.0, 30.0, 0.0, 60.0, 30.0, 0.0};
  const VyrRawCollint curveTags{1, 2};

  VyrHandle<VyrQelTopOperCreateGeometricFeature> feature =
      Bound<VyrQelTopOperCreateGeometricFeature>(&withRules);
  ASSERT_EQ(feature->SetOperands(VyrQelShapeHole, 2, pairs, &topologyTags, &geometryTags, support, &points, &pointTags,
                                 &curveCounts, &curves, &curveTags, 42, 1),
            S_OK);
  ASSERT_EQ(feature->Execute(), S_OK);
  VyrQelGeometricFeature* made = feature->GetFeature();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetShape(), VyrQelShapeHole);
  EXPECT_EQ(made->GetVariant(), 42);
  double pair[2];
  ASSERT_EQ(made->GetGeometricParameter(1, pair), S_OK);
  EXPECT_EQ(pair[0], 1.0);
  EXPECT_EQ(pair[1], 2.0);

  VyrListPtr<VyrQelPointOnSupport> kept;
  VyrRawCollint keptTags;
  ASSERT_EQ(made->GetPoints(kept, keptTags, 0), S_OK);
  ASSERT_EQ(kept.Size(), 2);
  for (int k = 1; k <= 2; ++k)
  {
    const double* at = kept[k]->GetCoordinates();
    EXPECT_NEAR(std::hypot(at[0] - points[3 * k - 2], at[1] - points[3 * k - 1], at[2] - points[3 * k]), 0.0, 1e-9);
  }
  VyrListPtr<VyrBaseUnknown> keptCurves;
  VyrRawCollint keptCurveTags;
  ASSERT_EQ(made->GetCurves(keptCurves, keptCurveTags), S_OK);
  ASSERT_EQ(keptCurves.Size(), 2);
  VyrQelTessCurve* secondCurve = nullptr;
  ASSERT_EQ(static_cast<VyrQelTessGeometryCurve*>(keptCurves[2])->GetTessCurve(secondCurve), S_OK);
  ASSERT_NE(secondCurve, nullptr);
  // The second curve is made of coordinates 10 to 15: from (40, 30) to (60, 30).
  EXPECT_EQ(secondCurve->GetNumberOfPoints(), 2);
  EXPECT_NEAR(secondCurve->GetLength(-1), 20.0, 1e-5);
  double start[3];
  secondCurve->GetCoordinatesAt(0, start);
  EXPECT_NEAR(start[0], 40.0, 1e-5);

  // The manager finds the feature again by its supports.
  VyrQelList<VyrQelGeometricFeature> streamed;
  plate.Manager().GetStreamedGeometricFeatures(VyrQelShapeHole, streamed);
  EXPECT_EQ(streamed.Size(), 1);
  ExpectTopologySound(plate.Manager());

  // The record, at version 4.
  LastRecord record(Store());
  EXPECT_EQ(record.number, 90);
  EXPECT_EQ(record.version, 4);
  EXPECT_EQ(record.Int(), VyrQelShapeHole);
  EXPECT_EQ(record.Int(), 2);
  for (double value : pairs)
    EXPECT_EQ(record.Double(), value);
  EXPECT_EQ(record.Int(), 1);
  EXPECT_EQ(record.Int(), topologyTags[1]);
  EXPECT_EQ(record.Int(), 1);
  EXPECT_EQ(record.Int(), 7);
  EXPECT_EQ(record.Int(), 2);
  EXPECT_EQ(record.Int(), pointTags[1]);
  EXPECT_EQ(record.Int(), pointTags[2]);
  EXPECT_EQ(record.Int(), 2);
  EXPECT_EQ(record.Int(), 1);
  EXPECT_EQ(record.Int(), 2);
  EXPECT_EQ(record.Int(), 2);  // points
  EXPECT_EQ(record.Int(), 2);  // curves
  EXPECT_EQ(record.Int(), 42);
  EXPECT_EQ(record.Int(), 1);  // support values follow
  for (double value : support)
    EXPECT_EQ(record.Double(), value);
  for (int i = 1; i <= points.Size(); ++i)
    EXPECT_EQ(record.Double(), points[i]);
  int coordinate = 1;
  for (int c = 1; c <= 2; ++c)
  {
    EXPECT_EQ(record.Int(), curveCounts[c]);
    for (int k = 0; k < 3 * curveCounts[c]; ++k)
      EXPECT_EQ(record.Double(), curves[coordinate++]);
  }
  EXPECT_LT(record.reader.ReadNextLength(), 0);

  // The plate's records replayed on a fresh topology of the same body give the feature back with its
  // points and curves.
  std::vector<unsigned char> all;
  for (VyrQelTopOperStream* each = Store().GetFirstRecord(); each; each = each->GetNext())
    all.insert(all.end(), each->GetBytes(), each->GetBytes() + each->GetLength());
  VyrTestTopologyOf freshBase(plate.base.body);
  ASSERT_EQ(freshBase.initialized, S_OK);
  TopologyWithRules fresh;
  fresh.SetManager(freshBase.manager.get());
  fresh.rules.Attach(new VyrQelRulesSet());
  freshBase.manager->GetMeshSpecs()->LoadParameters();
  VyrQelTopManagerAlgorithms algorithms;
  ASSERT_EQ(algorithms.Initialize(&fresh), S_OK);
  fresh.algorithms = &algorithms;
  ASSERT_EQ(algorithms.GetModifier()->InitOperators(), S_OK);
  VyrMarshal archive(VyrMarshalMode::Read);
  ASSERT_EQ(archive.OpenMemoryBuffer(all.data(), static_cast<std::int64_t>(all.size())), S_OK);
  VyrHandle<VyrEQelTopologyStream> replay;
  replay.Attach(new VyrEQelTopologyStream());
  HRESULT replayedAll = E_FAIL;
  const std::string printedReplay = VyrTestPrinted([&] {
    replayedAll = replay->ReplayRecords(&fresh, archive,
                                        static_cast<std::int32_t>(VyrQelTopologyStreamVersion::Current),
                                        Store().GetMaxStreamNumber(), Store().GetRecordCount());
  });
  ASSERT_EQ(replayedAll, S_OK) << printedReplay;
  VyrQelList<VyrQelGeometricFeature> replayed;
  freshBase.manager->GetStreamedGeometricFeatures(VyrQelShapeHole, replayed);
  ASSERT_EQ(replayed.Size(), 1);
  VyrQelGeometricFeature* again = replayed[0];
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetVariant(), 42);
  VyrListPtr<VyrQelPointOnSupport> againPoints;
  VyrRawCollint againPointTags;
  ASSERT_EQ(again->GetPoints(againPoints, againPointTags, 0), S_OK);
  ASSERT_EQ(againPoints.Size(), 2);
  for (int k = 1; k <= 2; ++k)
  {
    const double* at = againPoints[k]->GetCoordinates();
    EXPECT_NEAR(std::hypot(at[0] - points[3 * k - 2], at[1] - points[3 * k - 1], at[2] - points[3 * k]), 0.0,
                1e-9);
  }
  VyrListPtr<VyrBaseUnknown> againCurves;
  VyrRawCollint againCurveTags;
  ASSERT_EQ(again->GetCurves(againCurves, againCurveTags), S_OK);
  ASSERT_EQ(againCurves.Size(), 2);
  VyrQelTessCurve* replayedCurve = nullptr;
  ASSERT_EQ(static_cast<VyrQelTessGeometryCurve*>(againCurves[2])->GetTessCurve(replayedCurve), S_OK);
  ASSERT_NE(replayedCurve, nullptr);
  EXPECT_EQ(replayedCurve->GetNumberOfPoints(), 2);
  EXPECT_NEAR(replayedCurve->GetLength(-1), 20.0, 1e-5);
}

TEST_F(BuiltPlate, AFeatureRefusesDataThatDoNotFit)
{
  const double pairs[8] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0};
  const VyrRawCollint tags{static_cast<int>(Domain()->GetTag())};
  const VyrRawColldouble seven{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0};
  const VyrRawColldouble onePoint{1.0, 2.0, 3.0};
  const VyrRawCollint twoTags{1, 2};
  const VyrRawCollint counts{3};
  const VyrRawColldouble twoCurvePoints{0.0, 0.0, 0.0, 1.0, 0.0, 0.0};
  struct Case
  {
    const char* name;
    int count;
    const VyrRawColldouble* points;
    const VyrRawCollint* pointTags;
    const VyrRawCollint* curveCounts;
    const VyrRawColldouble* curves;
  };
  const Case cases[] = {
      {"four parameter pairs", 4, nullptr, nullptr, nullptr, nullptr},
      {"coordinates not in threes", 1, &seven, nullptr, nullptr, nullptr},
      {"a point for two tags", 1, &onePoint, &twoTags, nullptr, nullptr},
      {"a curve of three points with two", 1, nullptr, nullptr, &counts, &twoCurvePoints},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrHandle<VyrQelTopOperCreateGeometricFeature> feature =
        Bound<VyrQelTopOperCreateGeometricFeature>(&withRules);
    EXPECT_EQ(feature->SetOperands(VyrQelShapeHole, c.count, pairs, &tags, nullptr, nullptr, c.points, c.pointTags,
                                   c.curveCounts, c.curves, nullptr, -1, 1),
              E_INVALIDARG);
  }

  // A support that is no current object fails the check and records nothing.
  const VyrRawCollint inactive{static_cast<int>(plate.Manager().GetFirstVertex()->GetTag())};
  plate.Manager().GetFirstVertex()->SetNotFlag(VyrQelTopStatus::External);
  VyrHandle<VyrQelTopOperCreateGeometricFeature> feature = Bound<VyrQelTopOperCreateGeometricFeature>(&withRules);
  ASSERT_EQ(feature->SetOperands(VyrQelShapeHole, 1, pairs, &inactive, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, -1, 1),
            S_OK);
  const std::uint32_t records = Store().GetRecordCount();
  EXPECT_EQ(feature->Execute(), E_FAIL);
  EXPECT_EQ(Store().GetRecordCount(), records);
  plate.Manager().GetFirstVertex()->SetFlag(VyrQelTopStatus::External);
}

TEST_F(BuiltPlate, AnOldFeatureRecordReplaysWithItsTagsAlone)
{
  // A record of version 0: shape, one pair, one support, two point tags, no curve tags, two
  // points and no curve counted, and nothing after.
  VyrMarshal writer(VyrMarshalMode::Write);
  writer.WriteInt32(VyrQelShapeBead);
  writer.WriteInt32(1);
  writer.WriteDouble(4.0);
  writer.WriteDouble(6.0);
  writer.WriteInt32(1);
  writer.WriteInt32(static_cast<int>(Domain()->GetTag()));
  writer.WriteInt32(2);
  writer.WriteInt32(static_cast<int>(plate.Manager().GetFirstVertex()->GetTag()));
  writer.WriteInt32(static_cast<int>(plate.Manager().GetFirstVertex()->GetNext()->GetTag()));
  writer.WriteInt32(0);
  writer.WriteInt32(2);
  writer.WriteInt32(0);
  VyrMarshal reader(VyrMarshalMode::Read);
  ASSERT_EQ(reader.OpenMemoryBuffer(writer.GetData()), S_OK);

  VyrHandle<VyrQelTopOperCreateGeometricFeature> feature;
  feature.Attach(new VyrQelTopOperCreateGeometricFeature());
  ASSERT_EQ(feature->InitFromStream(&withRules, &reader), S_OK);
  EXPECT_EQ(feature->GetRecordVersion(), 0);
  ASSERT_EQ(feature->Execute(), S_OK);
  VyrQelGeometricFeature* made = feature->GetFeature();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetShape(), VyrQelShapeBead);
  EXPECT_EQ(made->GetVariant(), -1);
  VyrListPtr<VyrQelPointOnSupport> points;
  VyrRawCollint pointTags;
  made->GetPoints(points, pointTags, 0);
  EXPECT_EQ(points.Size(), 0);
  EXPECT_EQ(pointTags.Size(), 2);

  // A record whose parameter count does not fit the three pairs is refused.
  VyrMarshal bad(VyrMarshalMode::Write);
  bad.WriteInt32(VyrQelShapeBead);
  bad.WriteInt32(4);
  VyrMarshal badReader(VyrMarshalMode::Read);
  ASSERT_EQ(badReader.OpenMemoryBuffer(bad.GetData()), S_OK);
  VyrHandle<VyrQelTopOperCreateGeometricFeature> refused;
  refused.Attach(new VyrQelTopOperCreateGeometricFeature());
  EXPECT_EQ(refused->InitFromStream(&withRules, &badReader), E_FAIL);
}

TEST_F(BuiltPlate, TheModifierPlacesAVertexOnTheDomainAndHasNoExternalVertexToBind)
{
  const double at[3] = {70.0, 25.0, 0.0};
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopDomain* domain = nullptr;
  ASSERT_EQ(plate.modifier->CreateVertexOnFace(Domain(), at, vertex, domain), S_OK);
  ASSERT_NE(vertex, nullptr);
  EXPECT_EQ(domain, Domain());
  double xyz[3];
  vertex->GetCurrentCoor(xyz);
  EXPECT_NEAR(std::hypot(xyz[0] - at[0], xyz[1] - at[1], xyz[2] - at[2]), 0.0, 1e-6);
  EXPECT_EQ(plate.modifier->CreateVertexOnFace(nullptr, at, vertex, domain), E_INVALIDARG);
  EXPECT_EQ(vertex, nullptr);

  // The plate's own vertices are explicit: nothing to bind, nothing recorded.
  const std::uint32_t records = Store().GetRecordCount();
  EXPECT_EQ(plate.modifier->ExplicitVertices(), S_OK);
  EXPECT_EQ(Store().GetRecordCount(), records);
  ExpectTopologySound(plate.Manager());
}

TEST_F(BuiltPlate, AnOutsideCurveBecomesAnExternalEdgeThatIsRecordedAndExplicited)
{
  // The plate's diagonal, drawn on another body.
  VyrBody_var outside = VyrBodyBuilder::Polyline({{0.0, 0.0, 0.0}, {100.0, 50.0, 0.0}});
  VyrCell* cell = outside->GetCell(1, 1);
  ASSERT_NE(cell, nullptr);
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), path), S_OK);
  VyrQelTopVertex* start = VertexAt(0.0, 0.0);
  VyrQelTopVertex* end = VertexAt(100.0, 50.0);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);

  VyrHandle<VyrQelTopOperCreateExternalEdge> create = Bound<VyrQelTopOperCreateExternalEdge>(&plate.topology);
  create->SetOperands(start, end, static_cast<VyrEdge*>(cell), path, nullptr, 1, 0, 0, 1e20);
  path->Release();
  const std::uint32_t records = Store().GetRecordCount();
  ASSERT_EQ(create->Execute(), S_OK);
  VyrQelTopEdgeExternal* external = create->GetCreatedEdge();
  ASSERT_NE(external, nullptr);
  EXPECT_FALSE(external->IsExplicit());
  ASSERT_NE(external->GetGeomTessellation(), nullptr);
  EXPECT_NEAR(external->GetGeomTessellation()->GetLength(-1), std::hypot(100.0, 50.0), 0.01);
  ASSERT_EQ(Store().GetRecordCount(), records + 1);
  {
    LastRecord record(Store());
    EXPECT_EQ(record.number, 87);
    EXPECT_EQ(record.version, 1);
    EXPECT_EQ(record.Int(), 1);
    EXPECT_EQ(record.Int(), static_cast<int>(cell->GetTag()));
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    ASSERT_TRUE(record.reader.ReadUInt32(first));
    ASSERT_TRUE(record.reader.ReadUInt32(second));
    EXPECT_EQ(first, start->GetTag());
    EXPECT_EQ(second, end->GetTag());
  }

  // The explicitation runs along it and records what it made; where no edge can be laid yet the
  // external edge is still recorded as explicited, with its own flags set.
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopExternalCurveExplicitation explicitation(&plate.Manager(), 0);
  VyrQelListOfTopologicalObject made;
  ASSERT_EQ(explicitation.ExplicitExternalEdges(&made), S_OK);
  EXPECT_TRUE(external->IsExplicit());
  EXPECT_FALSE(external->IsExternal());
  LastRecord record(Store());
  EXPECT_EQ(record.number, 82);
  std::uint32_t number = 0;
  ASSERT_TRUE(record.reader.ReadUInt32(number));
  EXPECT_EQ(number, external->GetTag());
  EXPECT_EQ(record.Int(), made.Size());
  // Explicit now, it is no candidate any more.
  const std::uint32_t after = Store().GetRecordCount();
  ASSERT_EQ(explicitation.ExplicitExternalEdges(nullptr), S_OK);
  EXPECT_EQ(Store().GetRecordCount(), after);
  EXPECT_EQ(VyrQelTopExternalCurveExplicitation::CleanExternalCurveExplicitation(&plate.Manager(), 1.0), S_OK);
  ExpectTopologySound(plate.Manager());
}

// An external edge is refused, with nothing created or recorded, while an operand is missing or the
// CAD edge finds no curve on the support within the projection distance.
TEST_F(BuiltPlate, AnExternalEdgeWithAnOperandMissingOrNoProjectedCurveIsRefused)
{
  VyrBody_var diagonal = VyrBodyBuilder::Polyline({{0.0, 0.0, 0.0}, {100.0, 50.0, 0.0}});
  VyrBody_var above = VyrBodyBuilder::Polyline({{0.0, 0.0, 500.0}, {100.0, 50.0, 500.0}});
  VyrQelPath* diagonalPath = nullptr;
  VyrQelPath* abovePath = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(diagonal.operator->(), diagonalPath), S_OK);
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(above.operator->(), abovePath), S_OK);
  auto* diagonalEdge = static_cast<VyrEdge*>(diagonal->GetCell(1, 1));
  auto* aboveEdge = static_cast<VyrEdge*>(above->GetCell(1, 1));
  ASSERT_TRUE(diagonalEdge && aboveEdge);
  VyrQelTopVertex* start = VertexAt(0.0, 0.0);
  VyrQelTopVertex* end = VertexAt(100.0, 50.0);
  ASSERT_TRUE(start && end);

  const struct
  {
    const char* name;
    VyrQelTopVertex* start;
    VyrQelTopVertex* end;
    VyrEdge* edge;
    VyrQelPath* path;
    int card;
  } cases[] = {
      {"no start vertex", nullptr, end, diagonalEdge, diagonalPath, 1},
      {"no end vertex", start, nullptr, diagonalEdge, diagonalPath, 1},
      {"no card identifier", start, end, diagonalEdge, diagonalPath, 0},
      {"no CAD edge", start, end, nullptr, diagonalPath, 1},
      {"no support path", start, end, diagonalEdge, nullptr, 1},
      {"nothing projected within the distance", start, end, aboveEdge, abovePath, 1},
  };
  const int edges = plate.Manager().GetNumberOfEdge();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrHandle<VyrQelTopOperCreateExternalEdge> create =
        Bound<VyrQelTopOperCreateExternalEdge>(&plate.topology);
    create->SetOperands(c.start, c.end, c.edge, c.path, nullptr, c.card, 0, 0, 10.0);
    const std::uint32_t records = Store().GetRecordCount();
    EXPECT_EQ(create->Execute(), E_FAIL);
    EXPECT_EQ(create->GetCreatedEdge(), nullptr);
    EXPECT_EQ(Store().GetRecordCount(), records);
    EXPECT_EQ(plate.Manager().GetNumberOfEdge(), edges);
  }
  diagonalPath->Release();
  abovePath->Release();
  ExpectTopologySound(plate.Manager());
}

// Bit 0x4000 of an external vertex marks one not created from an external edge, as its writers give
// it: a user point made from a CAD vertex (`CreateIsolatedVertex`, through the modifier's
// `CreateVertexExternal` with its "from edge" argument 1) is created with 0x4003, and the external
// vertices that stand at the ends of an external edge (`VyrQelTopOperCreateExtEdgesFromVyrEdge`)
// with 3. Every reader tests it by that name (`VyrQelTopVertexStatus::NotCreatedFromEdge`).
TEST_F(BuiltPlate, AUserPointFromACadVertexIsAnExternalVertexNotCreatedFromAnEdge)
{
  VyrBody_var outside = VyrBodyBuilder::Polyline({{30.0, 20.0, 0.0}, {40.0, 20.0, 0.0}});
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), path), S_OK);
  // The modifier's creation as CreateIsolatedVertex asks for it ("from edge" 1), and as any other
  // creation does (0).
  for (int k = 1; k <= 2; ++k)
  {
    SCOPED_TRACE(k);
    auto* cadVertex = static_cast<VyrVertex*>(outside->GetCell(0, k));
    ASSERT_NE(cadVertex, nullptr);
    const std::int16_t asUserPoint = k == 1 ? 1 : 0;
    VyrQelTopVertexExternal* external = nullptr;
    ASSERT_EQ(plate.modifier->CreateVertexExternal(1, cadVertex->GetTag(), 0, cadVertex, path, 0.01, asUserPoint,
                                                   external, 0),
              S_OK);
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(external->HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge) != 0, k == 1);
    EXPECT_TRUE(external->IsActive());
    EXPECT_TRUE(external->IsExternal());
  }
  path->Release();
  EXPECT_EQ(static_cast<int>(VyrQelTopVertexStatus::NotCreatedFromEdge), 0x4000);
}

// An outside user point bound to a vertex that stands alone in its domain stays an isolated vertex
// there; with the new-domain option, and only when the vertex is already isolated in its single
// domain, it stays so in a new domain made from that one.
TEST_F(BuiltPlate, AnIsolatedVertexBoundToAUserPointStaysIsolatedInItsDomainOrANewOne)
{
  VyrBody_var outside = VyrBodyBuilder::Polyline({{30.0, 20.0, 0.0}, {40.0, 20.0, 0.0}});
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), path), S_OK);
  const struct
  {
    const char* name;
    int option;
    bool isolatedBefore;
    bool newDomain;
  } cases[] = {
      {"isolated, option 1", 1, true, true},
      {"isolated, option 0", 0, true, false},
      {"not isolated, option 1", 1, false, false},
  };
  int k = 1;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto* cadVertex = static_cast<VyrVertex*>(outside->GetCell(0, k++ == 1 ? 1 : 2));
    ASSERT_NE(cadVertex, nullptr);
    VyrQelTopVertexExternal* external = nullptr;
    ASSERT_EQ(plate.modifier->CreateVertexExternal(1, cadVertex->GetTag(), 0, cadVertex, path, 0.01, 1, external, 0),
              S_OK);
    ASSERT_NE(external, nullptr);
    ASSERT_TRUE(external->HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge));

    const double at[3] = {30.0 + 5.0 * k, 20.0, 0.0};
    VyrHandle<VyrQelTopOperCreateVertexOnFace> create = Bound<VyrQelTopOperCreateVertexOnFace>(&plate.topology);
    VyrQelTopDomain* domain = Domain();
    create->SetOperands(domain, at, 0);
    ASSERT_EQ(create->Execute(), S_OK);
    VyrQelTopVertex* vertex = create->GetCreatedVertex();
    ASSERT_NE(vertex, nullptr);
    // The binding leaves an active vertex as it is: this one is taken as not yet active.
    vertex->SetNotFlag(Mask(VyrQelTopStatus::Active));
    if (c.isolatedBefore)
      domain->AddIsolatedVertex(vertex);

    VyrHandle<VyrQelTopOperExplicitVertexExternal> bind = Bound<VyrQelTopOperExplicitVertexExternal>(&plate.topology);
    bind->SetOperands(external, vertex, c.option);
    const std::uint32_t records = Store().GetRecordCount();
    ASSERT_EQ(bind->Execute(), S_OK);
    EXPECT_EQ(Store().GetRecordCount(), records + 1);
    EXPECT_EQ(external->GetHChild(), vertex);
    EXPECT_TRUE(vertex->HasStatus(VyrQelTopVertexStatus::FromSpecExternal));

    VyrQelListOfTopologicalObject domains(1);
    vertex->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
    ASSERT_EQ(domains.Size(), 1);
    auto* holder = static_cast<VyrQelTopDomain*>(domains.GetFastAt(0));
    EXPECT_EQ(holder != domain, c.newDomain);
    EXPECT_TRUE(holder->IsActive());
    EXPECT_NE(holder->IsAnIsolatedVertex(vertex), 0);
  }
  path->Release();
}

// A binding needs both the external vertex and the vertex that realises it: without either, the
// check refuses it as a bad argument and nothing is bound or recorded.
TEST_F(BuiltPlate, ABindingWithoutItsExternalOrItsExplicitVertexIsRefused)
{
  VyrBody_var outside = VyrBodyBuilder::Polyline({{30.0, 20.0, 0.0}, {40.0, 20.0, 0.0}});
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), path), S_OK);
  auto* cadVertex = static_cast<VyrVertex*>(outside->GetCell(0, 1));
  ASSERT_NE(cadVertex, nullptr);
  VyrQelTopVertexExternal* external = nullptr;
  ASSERT_EQ(plate.modifier->CreateVertexExternal(1, cadVertex->GetTag(), 0, cadVertex, path, 0.01, 1, external, 0),
            S_OK);
  path->Release();
  ASSERT_NE(external, nullptr);
  const double at[3] = {30.0, 20.0, 0.0};
  VyrHandle<VyrQelTopOperCreateVertexOnFace> create = Bound<VyrQelTopOperCreateVertexOnFace>(&plate.topology);
  create->SetOperands(Domain(), at, 0);
  ASSERT_EQ(create->Execute(), S_OK);
  VyrQelTopVertex* vertex = create->GetCreatedVertex();
  ASSERT_NE(vertex, nullptr);

  const struct
  {
    const char* name;
    VyrQelTopVertexExternal* external;
    VyrQelTopVertex* vertex;
  } cases[] = {{"no external vertex", nullptr, vertex}, {"no explicit vertex", external, nullptr}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrHandle<VyrQelTopOperExplicitVertexExternal> bind = Bound<VyrQelTopOperExplicitVertexExternal>(&plate.topology);
    bind->SetOperands(c.external, c.vertex, 0);
    const std::uint32_t records = Store().GetRecordCount();
    EXPECT_EQ(bind->InternalCheck(), E_INVALIDARG);
    EXPECT_LT(bind->Execute(), 0);
    EXPECT_EQ(Store().GetRecordCount(), records);
  }
  EXPECT_EQ(external->GetHChild(), nullptr);
  EXPECT_FALSE(vertex->HasStatus(VyrQelTopVertexStatus::FromSpecExternal));
}

// An outside point needs a card, a CAD vertex and its path: without one of them nothing is created
// or recorded; with all three the point is created and recorded.
TEST_F(BuiltPlate, AnOutsidePointWithoutCardVertexOrPathIsRefused)
{
  VyrBody_var outside = VyrBodyBuilder::Polyline({{30.0, 20.0, 0.0}, {40.0, 20.0, 0.0}});
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), path), S_OK);
  auto* cadVertex = static_cast<VyrVertex*>(outside->GetCell(0, 1));
  ASSERT_NE(cadVertex, nullptr);
  const struct
  {
    const char* name;
    int card;
    VyrVertex* vertex;
    VyrQelPath* path;
    HRESULT expected;
    const char* trace;
  } cases[] = {
      {"no card", 0, cadVertex, path, E_FAIL, "no _CardID"},
      {"no vertex", 1, nullptr, path, E_FAIL, "no _VyrVertex"},
      {"no path", 1, cadVertex, nullptr, E_FAIL, "no _Support"},
      {"all three", 1, cadVertex, path, S_OK, nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrHandle<VyrQelTopOperCreateExternalVertex> create = Bound<VyrQelTopOperCreateExternalVertex>(&plate.topology);
    create->SetOperands(c.vertex, c.path, c.card, 0, 0.01, 0, 0, 0);
    const std::uint32_t records = Store().GetRecordCount();
    const std::string printed = VyrTestPrinted([&] { EXPECT_EQ(create->Execute(), c.expected); });
    EXPECT_EQ(Store().GetRecordCount(), records + (c.expected == S_OK ? 1u : 0u));
    EXPECT_EQ(create->GetCreatedVertex() != nullptr, c.expected == S_OK);
    if (c.trace)
    {
      EXPECT_NE(printed.find(c.trace), std::string::npos) << printed;
    }
  }
  path->Release();
}

// An outside curve above the plate between two outside points: the external edge lies on the
// plate, and each point that only this edge reaches moves onto the edge's end there.
TEST_F(BuiltPlate, TheOutsidePointsAtTheEndsOfAnExternalEdgeMoveOntoItsEnds)
{
  VyrBody_var outside = VyrBodyBuilder::Polyline({{30.0, 20.0, 1.0}, {40.0, 20.0, 1.0}});
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), path), S_OK);
  VyrQelTopVertexExternal* ends[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k)
  {
    auto* cadVertex = static_cast<VyrVertex*>(outside->GetCell(0, k + 1));
    ASSERT_NE(cadVertex, nullptr);
    ASSERT_EQ(
        plate.modifier->CreateVertexExternal(1, cadVertex->GetTag(), 0, cadVertex, path, 0.01, 0, ends[k], 0),
        S_OK);
    ASSERT_NE(ends[k], nullptr);
  }
  VyrHandle<VyrQelTopOperCreateExternalEdge> create = Bound<VyrQelTopOperCreateExternalEdge>(&plate.topology);
  create->SetOperands(ends[0], ends[1], static_cast<VyrEdge*>(outside->GetCell(1, 1)), path, nullptr, 1, 0, 0,
                      1e20);
  path->Release();
  ASSERT_EQ(create->Execute(), S_OK);
  VyrQelTopEdgeExternal* external = create->GetCreatedEdge();
  ASSERT_NE(external, nullptr);
  VyrQelTessCurve* curve = external->GetCurveOnSupport();
  ASSERT_NE(curve, nullptr);
  double curveEnds[2][3];
  curve->GetCoordinatesAt(0, curveEnds[0]);
  curve->GetCoordinatesAt(curve->GetNumberOfPoints() - 1, curveEnds[1]);
  for (int k = 0; k < 2; ++k)
  {
    SCOPED_TRACE(k);
    double at[3];
    ends[k]->GetPointOnSupport()->GetGlobalCoordinates(at);
    EXPECT_NEAR(std::hypot(at[0] - curveEnds[k][0], at[1] - curveEnds[k][1], at[2] - curveEnds[k][2]), 0.0,
                1e-6)
        << at[0] << " " << at[1] << " " << at[2];
    EXPECT_NEAR(at[2], 0.0, 1e-6);
  }
}

// An external edge made explicit again gives up the edges of its first explicitation: it holds the
// new ones, once each, and its references on the old ones are returned.
TEST_F(BuiltPlate, AnExternalEdgeExplicitedAgainHoldsOnlyItsNewEdges)
{
  VyrBody_var outside = VyrBodyBuilder::Polyline({{0.0, 0.0, 0.0}, {100.0, 50.0, 0.0}});
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), path), S_OK);
  VyrQelTopVertex* start = VertexAt(0.0, 0.0);
  VyrQelTopVertex* end = VertexAt(100.0, 50.0);
  ASSERT_TRUE(start && end);
  VyrHandle<VyrQelTopOperCreateExternalEdge> create = Bound<VyrQelTopOperCreateExternalEdge>(&plate.topology);
  create->SetOperands(start, end, static_cast<VyrEdge*>(outside->GetCell(1, 1)), path, nullptr, 1, 0, 0,
                      1e20);
  path->Release();
  ASSERT_EQ(create->Execute(), S_OK);
  VyrQelTopEdgeExternal* external = create->GetCreatedEdge();
  ASSERT_NE(external, nullptr);

  // Two sides of the plate.
  std::vector<VyrQelTopEdge*> sides;
  for (VyrQelTopEdge* edge = plate.Manager().GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge != external)
      sides.push_back(edge);
  ASSERT_GE(sides.size(), 2u);
  VyrQelTopEdge* first = sides[0];
  VyrQelTopEdge* second = sides[1];
  const auto references = [](VyrQelTopologicalObject* object) {
    const std::uint32_t count = object->AddRef();
    object->Release();
    return count;
  };
  const std::uint32_t firstBefore = references(first);
  const std::uint32_t secondBefore = references(second);

  VyrHandle<VyrQelTopOperExplicitEdgeExternal> explicit_ =
      Bound<VyrQelTopOperExplicitEdgeExternal>(&plate.topology);
  VyrQelListOfTopologicalObject edges(1);
  edges.Append(first);
  explicit_->SetOperands(external, edges);
  ASSERT_EQ(explicit_->Execute(), S_OK);
  EXPECT_EQ(references(first), firstBefore + 1);

  VyrQelListOfTopologicalObject again(1);
  again.Append(second);
  explicit_->SetOperands(external, again);
  ASSERT_EQ(explicit_->Execute(), S_OK);
  VyrQelListOfTopologicalObject& held = external->ExplicitationEdges();
  ASSERT_EQ(held.Size(), 1);
  EXPECT_EQ(held.GetAt(0), second);
  EXPECT_EQ(references(first), firstBefore);
  EXPECT_EQ(references(second), secondBefore + 1);
  EXPECT_TRUE(external->IsExplicit());
  EXPECT_TRUE(second->IsConstraint());

  // A list with a null entry is refused, and so is a missing external edge.
  VyrQelListOfTopologicalObject withNull(0);
  withNull.VyrQelArrayOfPtr::Append(nullptr);
  explicit_->SetOperands(external, withNull);
  EXPECT_EQ(explicit_->Execute(), E_FAIL);
  explicit_->SetOperands(nullptr, again);
  EXPECT_EQ(explicit_->Execute(), E_FAIL);
  EXPECT_EQ(held.Size(), 1);
}

// An outside point gets a vertex of its own only where it lies on a face of the topology: one
// that no face holds, or no point at all, is refused with its reason.
TEST_F(BuiltPlate, AnOutsidePointOffEveryFaceGetsNoVertex)
{
  VyrBody_var outside = VyrBodyBuilder::Polyline({{30.0, 20.0, 0.0}, {40.0, 20.0, 1.0}});
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), path), S_OK);
  VyrQelTopVertexExternal* points[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k)
  {
    auto* cadVertex = static_cast<VyrVertex*>(outside->GetCell(0, k + 1));
    ASSERT_NE(cadVertex, nullptr);
    ASSERT_EQ(plate.modifier->CreateVertexExternal(1, cadVertex->GetTag(), 0, cadVertex, path, 0.01, 0,
                                                   points[k], 0),
              S_OK);
    // Placed on the tessellation as it is once the topology is built.
    points[k]->ComputeTessCoor(0.01, 0);
  }
  path->Release();
  const struct
  {
    const char* name;
    VyrQelTopVertexExternal* point;
    HRESULT expected;
    const char* trace;
  } cases[] = {
      {"on the plate", points[0], S_OK, nullptr},
      {"a millimetre above it", points[1], E_FAIL, "Pas de Face pour ExternalVertex"},
      {"no point", nullptr, E_FAIL, "Pas de _ExternalVertex"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrHandle<VyrQelTopOperCreateVertexExplicit> create =
        Bound<VyrQelTopOperCreateVertexExplicit>(&plate.topology);
    create->SetOperands(c.point, 0);
    const int vertices = plate.Manager().GetNumberOfVertex();
    const std::string printed = VyrTestPrinted([&] { EXPECT_EQ(create->Execute(), c.expected); });
    EXPECT_EQ(create->GetCreatedVertex() != nullptr, c.expected == S_OK);
    EXPECT_EQ(plate.Manager().GetNumberOfVertex(), vertices + (c.expected == S_OK ? 1 : 0));
    if (c.trace)
    {
      EXPECT_NE(printed.find(c.trace), std::string::npos) << printed;
    }
  }
}

// A user point made explicit on the built plate is bound to the topology where it lies: at a corner
// to the corner's vertex, on a side to a vertex cut into that side, inside the face to a new vertex.
// The bound vertex is active, and a constraint since the point was not made from an edge.
TEST_F(BuiltPlate, AUserPointIsMadeExplicitOnTheVertexTheEdgeOrTheFaceWhereItLies)
{
  struct Case
  {
    const char* name;
    std::array<double, 3> at;
    int newVertices;
    int newEdges;
  };
  for (const Case& c : {Case{"corner", {100.0, 0.0, 0.0}, 0, 0}, Case{"side", {40.0, 0.0, 0.0}, 1, 1},
                        Case{"face", {30.0, 20.0, 0.0}, 1, 0}})
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology sheet(VyrTestBodies::Plate());
    ASSERT_EQ(sheet.built, S_OK);
    sheet.base.topology.SetAlgorithms(&sheet.algorithms);
    VyrQelTopManager& manager = sheet.Manager();
    // An outer vertex made at the load step gets no place on the tessellation: user points come
    // once the topology is built.
    manager.SetStep(VyrQelStepTopologyComputed);
    const int vertices = sheet.Active(VyrQelTopologicalDimension::Vertex);
    const int edges = sheet.Active(VyrQelTopologicalDimension::Edge);
    VyrBody_var point = VyrBodyBuilder::Polyline({c.at, {c.at[0] + 5.0, 20.0, 10.0}});
    VyrQelPath* path = nullptr;
    ASSERT_EQ(VyrQelPathFactory::BuildFromObject(point.operator->(), path), S_OK);
    auto* cadVertex = static_cast<VyrVertex*>(point->GetCell(0, 1));
    ASSERT_NE(cadVertex, nullptr);
    VyrQelTopVertexExternal* external = nullptr;
    ASSERT_EQ(sheet.modifier->CreateVertexExternal(1, cadVertex->GetTag(), 0, cadVertex, path, 0.01, 1,
                                                   external, 0),
              S_OK);
    path->Release();
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(sheet.modifier->ExplicitVertexExternal(external, 0.01), S_OK);
    VyrQelTopVertex* bound = external->GetHChild();
    ASSERT_NE(bound, nullptr);
    const double* xyz = bound->GetPointOnSupport()->GetCoordinates();
    EXPECT_NEAR(std::hypot(xyz[0] - c.at[0], xyz[1] - c.at[1], xyz[2] - c.at[2]), 0.0, 1e-6);
    EXPECT_TRUE(bound->IsActive() && bound->HasStatus(VyrQelTopStatus::External));
    EXPECT_TRUE(bound->IsConstraint());
    EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Vertex), vertices + c.newVertices);
    EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Edge), edges + c.newEdges);
    ExpectTopologySound(manager);
  }
}

// The explicitation of all user points treats the outer vertices that are constraints, not made from
// an edge and not bound yet: of four points, the one above the plate fails, which does not stop the
// one on the face after it; the point made from an edge and the one that is no constraint are left.
TEST(UserPoints, AllUserPointsAreMadeExplicitPastAFailure)
{
  VyrTestBuiltTopology sheet(VyrTestBodies::Plate());
  ASSERT_EQ(sheet.built, S_OK);
  sheet.base.topology.SetAlgorithms(&sheet.algorithms);
  VyrQelTopManager& manager = sheet.Manager();
  manager.SetStep(VyrQelStepTopologyComputed);
  struct Point
  {
    const char* name;
    std::array<double, 3> at;
    std::int16_t userPoint;
    bool constraint;
    bool bound;
    VyrQelTopVertexExternal* external = nullptr;
  };
  Point points[] = {{"above the plate", {70.0, 20.0, 1.0}, 1, true, false},
                    {"on the face", {30.0, 20.0, 0.0}, 1, true, true},
                    {"made from an edge", {50.0, 20.0, 0.0}, 0, true, false},
                    {"no constraint", {60.0, 20.0, 0.0}, 1, false, false}};
  for (Point& p : points)
  {
    SCOPED_TRACE(p.name);
    VyrBody_var body = VyrBodyBuilder::Polyline({p.at, {p.at[0] + 5.0, 20.0, 10.0}});
    VyrQelPath* path = nullptr;
    ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body.operator->(), path), S_OK);
    auto* cadVertex = static_cast<VyrVertex*>(body->GetCell(0, 1));
    ASSERT_NE(cadVertex, nullptr);
    ASSERT_EQ(sheet.modifier->CreateVertexExternal(1, cadVertex->GetTag(), 0, cadVertex, path, 0.01,
                                                   p.userPoint, p.external, 0),
              S_OK);
    path->Release();
    ASSERT_NE(p.external, nullptr);
    if (p.constraint)
    {
      ASSERT_EQ(sheet.modifier->StreamConstraintState(p.external, 1), S_OK);
    }
    ASSERT_EQ(p.external->IsConstraint() != 0, p.constraint);
  }
  const int vertices = manager.GetNumberOfVertex();

  EXPECT_TRUE(FAILED(sheet.modifier->ExplicitVertices()));
  for (const Point& p : points)
  {
    SCOPED_TRACE(p.name);
    VyrQelTopVertex* bound = p.external->GetHChild();
    ASSERT_EQ(bound != nullptr, p.bound);
    if (!bound)
      continue;
    const double* xyz = bound->GetPointOnSupport()->GetCoordinates();
    EXPECT_NEAR(std::hypot(xyz[0] - p.at[0], xyz[1] - p.at[1], xyz[2] - p.at[2]), 0.0, 1e-6);
    EXPECT_TRUE(bound->IsActive() && bound->IsConstraint());
  }
  EXPECT_EQ(manager.GetNumberOfVertex(), vertices + 1) << "one vertex made, for the point on the face";
  ExpectTopologySound(manager);
}

// A user point bound to a vertex given for it becomes a constraint, and so does the vertex when the
// point was made from a CAD vertex; the point of an outer edge's end leaves the vertex as it was.
TEST_F(BuiltPlate, AUserPointBoundToAGivenVertexMakesThatVertexAConstraint)
{
  const struct
  {
    const char* name;
    std::int16_t userPoint;
    double x;
    bool constraint;
  } cases[] = {{"from a CAD vertex", 1, 100.0, true}, {"from an edge's end", 0, 0.0, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelTopVertex* corner = VertexAt(c.x, 0.0);
    ASSERT_NE(corner, nullptr);
    ASSERT_FALSE(corner->IsConstraint());
    VyrBody_var outside = VyrBodyBuilder::Polyline({{c.x, 0.0, 0.0}, {c.x, 0.0, 10.0}});
    VyrQelPath* path = nullptr;
    ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), path), S_OK);
    auto* cadVertex = static_cast<VyrVertex*>(outside->GetCell(0, 1));
    ASSERT_NE(cadVertex, nullptr);
    VyrQelTopVertexExternal* external = nullptr;
    ASSERT_EQ(plate.modifier->CreateVertexExternal(1, cadVertex->GetTag(), 0, cadVertex, path, 0.01,
                                                   c.userPoint, external, 0),
              S_OK);
    path->Release();
    ASSERT_NE(external, nullptr);
    ASSERT_FALSE(external->IsConstraint());

    EXPECT_TRUE(SUCCEEDED(plate.modifier->ExplicitVertexExternal(external, corner)));
    EXPECT_EQ(external->GetHChild(), corner);
    EXPECT_TRUE(external->IsConstraint());
    EXPECT_EQ(corner->IsConstraint() != 0, c.constraint);
    EXPECT_TRUE(corner->IsActive());
  }
  ExpectTopologySound(plate.Manager());
}
