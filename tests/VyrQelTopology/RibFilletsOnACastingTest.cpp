// Rib fillets on a cast housing, whose ribs meet its walls through blends tangent to three faces
// and more, and whose rounded edges are blends tangent to two: the features made of them.
#include "MadePart.h"
#include "VyrFace.h"
#include "VyrIPvqFilletRibbonAroundRibFinder.h"
#include "VyrIQelRule.h"
#include "VyrMathPoint.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelRuleProcessPhase.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopFilletRibRuleManager.h"
#include "VyrQelTopFilletRulesDataManager.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTraceServices.h"
#include "VyrRawColl.h"
#include "VyrTestCorpus.h"
#include "VyrTestMeshPart.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr double kSize = 3.0;  // the housing's size in the corpus

VyrBody_var CastHousing()
{
  const std::string path = VyrTestSharedFolder() + "/corpus/real/cast-housing.step";
  VyrBody_var body;
  std::string message;
  if (FAILED(VyrStepReader::Read(path.c_str(), body, &message)))
    return VyrBody_var();
  return body;
}

constexpr auto kRibRequest = static_cast<VyrQelTopFeatureRequest>(
    static_cast<std::uint32_t>(VyrQelTopFeatureRequest::RibFilletTriTangent) |
    static_cast<std::uint32_t>(VyrQelTopFeatureRequest::RibFilletBiTangent));

std::vector<VyrQelTopFeature*> FeaturesOf(VyrQelTopFeatureManager& features, VyrQelTopFeatureType type)
{
  std::vector<VyrQelTopFeature*> found;
  for (VyrQelTopFeature* feature = features.GetFirstFeature(type); feature; feature = feature->GetNext())
    found.push_back(feature);
  return found;
}

// The count the fillet-rib rule printed after the label, or -1.
int PrintedCount(const std::string& printed, const std::string& label)
{
  const std::size_t at = printed.find(label);
  return at == std::string::npos ? -1 : std::atoi(printed.c_str() + at + label.size());
}

constexpr const char* kDomainsLabel = "NbDomains In fillet Ribs          : ";
constexpr const char* kFeaturesLabel = "NbGeomFeat created                : ";

// The fillet-rib rule run on the rib domains, with what it printed.
std::string RunTheRibRule(BuiltPart& part, HRESULT& result)
{
  result = E_FAIL;
  VyrIQelRule* rule = nullptr;
  if (VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognizeFilletRib", rule) != S_OK || !rule)
    return std::string();
  const std::string printed =
      VyrTestPrinted([&] { result = rule->Execute(part.topology, static_cast<VyrQelRuleProcessPhase>(3)); });
  rule->Release();
  return printed;
}

std::set<VyrQelTopologicalObject*> BoundaryOf(VyrQelTopFeature* feature)
{
  std::set<VyrQelTopologicalObject*> edges;
  VyrQelListOfTopologicalObject internal;
  VyrQelListOfTopologicalObject boundary;
  if (feature->GetBaseSkin() && SUCCEEDED(feature->GetBaseSkin()->GetAllEdges(internal, boundary, 1)))
    for (VyrQelTopologicalObject* edge : boundary)
      edges.insert(edge);
  return edges;
}
// The housing with its rib features, their domains made by the rib fillets' processing under a
// rule set of its own, and those domains.
struct HousingRibDomains
{
  explicit HousingRibDomains(VyrBody_var body)
      : housing([&] { return BuiltPart::FromBody(body, kSize, mesh.part); }, kSize, kRibRequest)
  {
    if (housing.recognised != S_OK)
      return;
    rules.Attach(new VyrQelRulesSet());
    part().topology->SetRulesSet(rules.Get());
    processed = VyrQelTopFeatureServices::ProcessFilletsForRibs(part().Algorithms());
    for (VyrQelTopFeatureType type : {VyrQelTopFeatureTypeFilletTriTgt, VyrQelTopFeatureTypeFilletBiTgt})
      for (VyrQelTopFeature* feature : FeaturesOf(*housing.features, type))
        for (int i = 0; feature->GetBaseSkin() && i < feature->GetBaseSkin()->GetNbFaces(); ++i)
          for (VyrQelTopologicalObject* object : feature->GetBaseSkin()->GetFace(i)->Domains())
            if (auto* domain = static_cast<VyrQelTopDomain*>(object);
                domain->IsActive() && std::find(domains.begin(), domains.end(), domain) == domains.end())
              domains.push_back(domain);
  }
  ~HousingRibDomains()
  {
    if (part().topology)
      part().topology->SetRulesSet(nullptr);
  }
  HousingRibDomains(const HousingRibDomains&) = delete;
  HousingRibDomains& operator=(const HousingRibDomains&) = delete;

  BuiltPart& part() { return housing.part; }

  VyrTestMeshPart mesh{"housing"};
  PartWithFeatures housing;
  VyrQelRulesSet_var rules;
  HRESULT processed = E_FAIL;
  std::vector<VyrQelTopDomain*> domains;
};
}  // namespace

// Every tri-tangent blend that the modeller finds is in one tri-tangent feature, but for those
// smaller than the size (a lone small blend, or the tip of a ribbon, goes); a bi-tangent feature
// stays only where it meets a tri-tangent one.
TEST(RibFilletsOnACasting, TriTangentBlendsMakeTheFeaturesAndBiTangentOnesJoinThem)
{
  VyrBody_var body = CastHousing();
  if (!body)
    GTEST_SKIP() << "no cast housing in the corpus";
  VyrTestMeshPart mesh("housing");
  PartWithFeatures housing([&] { return BuiltPart::FromBody(body, kSize, mesh.part); }, kSize, kRibRequest);
  ASSERT_EQ(housing.recognised, S_OK);
  BuiltPart& part = housing.part;
  ExpectTopologySound(*part.Manager());

  std::unique_ptr<VyrIPvqFilletRibbonAroundRibFinder> finder(
      VyrPvqCreateFilletRibbonAroundRibFinder(body->GetFactory(), nullptr, body.operator->()));
  ASSERT_TRUE(finder);
  finder->Run();
  VyrListPtrVyrCell tri;
  VyrListPtrVyrCell further;
  finder->GetTriTangentFaces(tri);
  finder->GetOtherFaces(further);
  tri.Append(further);
  VyrQelPath* support = part.Manager()->GetTessSupport()->GetSupportDefinition()->GetSupport();

  const std::vector<VyrQelTopFeature*> triFeatures = FeaturesOf(*housing.features, VyrQelTopFeatureTypeFilletTriTgt);
  const std::vector<VyrQelTopFeature*> biFeatures = FeaturesOf(*housing.features, VyrQelTopFeatureTypeFilletBiTgt);
  ASSERT_GT(triFeatures.size(), 1u);
  ASSERT_GT(biFeatures.size(), 1u);

  std::map<VyrQelTopFace*, int> featuresOfFace;
  for (VyrQelTopFeature* feature : triFeatures)
  {
    const VyrQelTopSkin* skin = feature->GetBaseSkin();
    ASSERT_NE(skin, nullptr);
    for (int i = 0; i < skin->GetNbFaces(); ++i)
      ++featuresOfFace[skin->GetFace(i)];
  }
  int kept = 0;
  for (VyrCell* cell : tri)
  {
    VyrQelTopFace* face = part.Manager()->GetTopFaceFromVyrFace(static_cast<VyrFace*>(cell), support);
    ASSERT_NE(face, nullptr);
    const int count = featuresOfFace.count(face) ? featuresOfFace[face] : 0;
    EXPECT_LE(count, 1) << "face " << face->GetTag() << " in two features";
    if (count == 0)
    {
      EXPECT_LT(face->GetArea(), kSize) << "face " << face->GetTag() << " left out";
    }
    kept += count;
  }
  EXPECT_GT(kept, static_cast<int>(triFeatures.size())) << "no tri-tangent feature of several faces";

  std::set<VyrQelTopologicalObject*> triBoundary;
  for (VyrQelTopFeature* feature : triFeatures)
    for (VyrQelTopologicalObject* edge : BoundaryOf(feature))
      triBoundary.insert(edge);
  for (VyrQelTopFeature* feature : biFeatures)
  {
    bool meets = false;
    for (VyrQelTopologicalObject* edge : BoundaryOf(feature))
      meets = meets || triBoundary.count(edge) > 0;
    EXPECT_TRUE(meets) << "a bi-tangent feature that meets no tri-tangent one";
  }
}

// The rib domains made of those features: the corners that their characteristic points add lie
// inside curved edges of the domain, away from every vertex corner (nearer ones merge into it), and
// the corners stay sorted by angle.
TEST(RibFilletsOnACasting, CharacteristicPointsAddSortedCornersAwayFromTheVertexCorners)
{
  VyrBody_var body = CastHousing();
  if (!body)
    GTEST_SKIP() << "no cast housing in the corpus";
  HousingRibDomains ribs(body);
  ASSERT_EQ(ribs.housing.recognised, S_OK);
  ASSERT_EQ(ribs.processed, S_OK);
  BuiltPart& part = ribs.part();
  ExpectTopologySound(*part.Manager());
  ASSERT_FALSE(ribs.domains.empty());

  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  part.Manager()->GetMeshSpecs()->GetMeshSizes(meshSize, minSize, maxSize);
  const double mergeDistance = 0.1 * meshSize;
  int added = 0;
  for (VyrQelTopDomain* domain : ribs.domains)
  {
    VyrQelTopDomainContour* contour = domain->HasMonoContourActive();
    if (!contour)
      continue;
    SCOPED_TRACE(domain->GetTag());
    VyrQelMapOfObject corners;
    ASSERT_EQ(VyrQelTopFilletRibRuleManager::ComputeAngles(contour, meshSize, corners), S_OK);
    std::vector<std::array<double, 3>> vertexCorners;
    for (int i = 0; i < corners.GetCount(); ++i)
    {
      const void* key = nullptr;
      double angle = 0.0;
      ASSERT_TRUE(corners.GetElement(i, key, angle));
      std::array<double, 3> at{};
      static_cast<const VyrQelTopPositionOnEdge*>(key)->GetCoord(at.data());
      vertexCorners.push_back(at);
    }
    VyrQelArrayOfPtr positions;
    EXPECT_TRUE(VyrQelTopFilletRibRuleManager::ComputeAngleForCharacteristicPoints(
        part.Algorithms(), domain, meshSize, minSize, positions, corners, mergeDistance));
    EXPECT_EQ(corners.GetCount(), static_cast<int>(vertexCorners.size()) + positions.Size());
    double previous = 0.0;
    for (int i = 0; i < corners.GetCount(); ++i)
    {
      const void* key = nullptr;
      double angle = -1.0;
      ASSERT_TRUE(corners.GetElement(i, key, angle));
      EXPECT_GE(angle, previous);
      previous = angle;
    }
    for (const VyrQelTopPositionOnEdge* position : VyrTyped<const VyrQelTopPositionOnEdge>(positions))
    {
      EXPECT_EQ(position->GetVertex(), nullptr);
      bool onDomain = false;
      for (VyrQelTopEdgeUse* use = position->GetEdge()->GetFirstUse(); use; use = use->GetNextRadial())
        onDomain = onDomain || use->GetDomain() == domain;
      EXPECT_TRUE(onDomain) << "a corner on an edge of another domain";
      std::array<double, 3> at{};
      position->GetCoord(at.data());
      for (const std::array<double, 3>& corner : vertexCorners)
        EXPECT_GE((VyrMathPoint(at.data()) - VyrMathPoint(corner.data())).Norm(), mergeDistance);
    }
    added += positions.Size();
    VyrQelTopFilletRibRuleManager::ReleaseCorners(corners);
  }
  EXPECT_GT(added, 0) << "no characteristic point on the housing's rib domains";
}

// A characteristic point that lies at an end of its edge takes the contour's angle at that end: the
// vertex where the edge starts when the point is nearer its start, whichever way the domain's use
// runs along the edge. A tolerance longer than every edge puts each point at an end, and an empty
// corner map keeps every point as a corner of its own.
TEST(RibFilletsOnACasting, ACharacteristicPointAtAnEdgeEndTakesTheAngleAtThatEnd)
{
  VyrBody_var body = CastHousing();
  if (!body)
    GTEST_SKIP() << "no cast housing in the corpus";
  HousingRibDomains ribs(body);
  ASSERT_EQ(ribs.housing.recognised, S_OK);
  ASSERT_EQ(ribs.processed, S_OK);
  BuiltPart& part = ribs.part();
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  part.Manager()->GetMeshSpecs()->GetMeshSizes(meshSize, minSize, maxSize);
  const double everywhere = 1e9;
  int checked[2] = {0, 0};  // against and along the edge
  for (VyrQelTopDomain* domain : ribs.domains)
  {
    VyrQelTopDomainContour* contour = domain->HasMonoContourActive();
    if (!contour || contour->GetNumberOfComponents() < 3)
      continue;
    SCOPED_TRACE(domain->GetTag());
    // The contour's angle at each vertex, measured over the tangent distance the points use.
    VyrQelMapOfObject atVertices;
    ASSERT_EQ(VyrQelTopFilletRibRuleManager::ComputeAngles(contour, meshSize * 1.1, atVertices), S_OK);
    std::map<const VyrQelTopVertex*, double> angleAt;
    for (int i = 0; i < atVertices.GetCount(); ++i)
    {
      const void* key = nullptr;
      double angle = -1.0;
      ASSERT_TRUE(atVertices.GetElement(i, key, angle));
      angleAt[static_cast<const VyrQelTopPositionOnEdge*>(key)->GetVertex()] = angle;
    }
    VyrQelTopFilletRibRuleManager::ReleaseCorners(atVertices);

    VyrQelMapOfObject corners;
    VyrQelArrayOfPtr positions;
    EXPECT_TRUE(VyrQelTopFilletRibRuleManager::ComputeAngleForCharacteristicPoints(
        part.Algorithms(), domain, meshSize, minSize, positions, corners, everywhere));
    for (int i = 0; i < corners.GetCount(); ++i)
    {
      const void* key = nullptr;
      double angle = -1.0;
      ASSERT_TRUE(corners.GetElement(i, key, angle));
      const auto* position = static_cast<const VyrQelTopPositionOnEdge*>(key);
      VyrQelTopEdge* edge = position->GetEdge();
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      const VyrQelTopVertex* nearest = position->GetAbscissa() < edge->GetLengthOnTess() * 0.5 ? start : end;
      const auto measured = angleAt.find(nearest);
      if (start == end || measured == angleAt.end())
        continue;
      EXPECT_NEAR(angle, measured->second, 1e-9) << "edge " << edge->GetTag();
      for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
        if (use->GetDomain() == domain)
        {
          ++checked[use->IsPositive() ? 1 : 0];
          break;
        }
    }
    VyrQelTopFilletRibRuleManager::ReleaseCorners(corners);
  }
  EXPECT_GT(checked[0], 0) << "no point on an edge that the domain runs against";
  EXPECT_GT(checked[1], 0) << "no point on an edge that the domain runs along";
}

// The fillet rules manager takes every characteristic point of a rib domain as a position on its
// edge, without a vertex, keyed by the domain's oriented angle there over the given distance, the
// map kept sorted by angle. Without the algorithms or the domain, or with a negative distance, the
// map is left as it is.
TEST(RibFilletsOnACasting, TheCharacteristicPointsOfARibDomainAreSortedByTheirAngles)
{
  VyrBody_var body = CastHousing();
  if (!body)
    GTEST_SKIP() << "no cast housing in the corpus";
  HousingRibDomains ribs(body);
  ASSERT_EQ(ribs.housing.recognised, S_OK);
  ASSERT_EQ(ribs.processed, S_OK);
  ASSERT_FALSE(ribs.domains.empty());
  BuiltPart& part = ribs.part();
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  part.Manager()->GetMeshSpecs()->GetMeshSizes(meshSize, minSize, maxSize);
  using Manager = VyrQelTopFilletRulesDataManager;
  {
    VyrQelMapOfObject untouched;
    EXPECT_FALSE(Manager::ComputeAngleForCharacteristicPoints(nullptr, ribs.domains[0], meshSize, untouched));
    EXPECT_FALSE(Manager::ComputeAngleForCharacteristicPoints(part.Algorithms(), nullptr, meshSize, untouched));
    EXPECT_FALSE(Manager::ComputeAngleForCharacteristicPoints(part.Algorithms(), ribs.domains[0], -1.0, untouched));
    EXPECT_EQ(untouched.GetCount(), 0);
  }
  int found = 0;
  for (VyrQelTopDomain* domain : ribs.domains)
  {
    SCOPED_TRACE(domain->GetTag());
    VyrQelMapOfObject angles;
    EXPECT_FALSE(Manager::ComputeAngleForCharacteristicPoints(part.Algorithms(), domain, meshSize, angles));
    double previous = -1e300;
    for (int i = 0; i < angles.GetCount(); ++i)
    {
      const void* key = nullptr;
      double angle = 0.0;
      ASSERT_TRUE(angles.GetElement(i, key, angle));
      EXPECT_GE(angle, previous);
      previous = angle;
      const auto* position = static_cast<const VyrQelTopPositionOnEdge*>(key);
      EXPECT_EQ(position->GetVertex(), nullptr);
      bool measured = false;
      for (VyrQelTopEdgeUse* use = position->GetEdge()->GetFirstUse(); use; use = use->GetNextRadial())
        measured = measured || (use->GetDomain() == domain &&
                                use->GetOriented3DAngle(position->GetAbscissa(), meshSize, 1) == angle);
      EXPECT_TRUE(measured) << "an angle not measured on the domain's use of its edge";
    }
    found += angles.GetCount();
    VyrQelTopFilletRibRuleManager::ReleaseCorners(angles);
  }
  EXPECT_GT(found, 0) << "no characteristic point on the housing's rib domains";
}

// The fillet-rib rule sorts those domains by shape: every one is counted once under a shape, and
// each gets one geometric feature of the rule set, supported by it. The housing has rectangles,
// triangles split near their tip and suitcase corners.
TEST(RibFilletsOnACasting, TheRuleGivesEachRibDomainOneFeatureOfItsShape)
{
  VyrBody_var body = CastHousing();
  if (!body)
    GTEST_SKIP() << "no cast housing in the corpus";
  HousingRibDomains ribs(body);
  ASSERT_EQ(ribs.housing.recognised, S_OK);
  ASSERT_EQ(ribs.processed, S_OK);
  HRESULT result = E_FAIL;
  const std::string printed = RunTheRibRule(ribs.part(), result);
  EXPECT_EQ(result, S_OK);
  ExpectTopologySound(*ribs.part().Manager());

  const auto count = [&printed](const std::string& label) { return PrintedCount(printed, label); };
  const int domains = count(kDomainsLabel);
  int byShape = 0;
  for (const char* label : {"NbRectangularDomains              : ", "NbTriangularDomains               : ",
                            "NbLensDomains                     : ", "NbAnnulusDomains                  : ",
                            "NbSuitcaseCorners                 : ", "NbUndefinedDomains                : "})
  {
    const int shapes = count(label);
    ASSERT_GE(shapes, 0) << label << printed;
    byShape += shapes;
  }
  EXPECT_EQ(byShape, domains);
  EXPECT_GT(count("NbTriangularDomains               : "), 0);
  EXPECT_GT(count("NbSuitcaseCorners                 : "), 0);

  VyrQelList<VyrQelGeometricFeature> found;
  ribs.rules->GetGeometricFeatures(found, VyrQelShapeFilletRib);
  EXPECT_EQ(found.Size(), count(kFeaturesLabel));
  EXPECT_EQ(found.Size(), domains);
  std::set<int> supported;
  for (int i = 0; i < found.Size(); ++i)
  {
    VyrRawColl<int> first;
    VyrRawColl<int> second;
    ASSERT_EQ(found[i]->GetSupports(first, second, nullptr, 0), S_OK);
    EXPECT_TRUE(supported.insert(first[1]).second) << "two features on domain " << first[1];
    EXPECT_TRUE(std::any_of(ribs.domains.begin(), ribs.domains.end(),
                            [&](const VyrQelTopDomain* domain) { return static_cast<int>(domain->GetTag()) == first[1]; }))
        << "a feature on domain " << first[1] << ", not a rib domain";
  }
}

// Once the automatic simplification is done, the rule also reports on the mesh reference channel,
// each domain with its shape and then its counts in columns of six, and adds the same counts to its
// statistics table.
TEST(RibFilletsOnACasting, AfterTheSimplificationTheRuleReportsEachDomainAndItsCounts)
{
  VyrBody_var body = CastHousing();
  if (!body)
    GTEST_SKIP() << "no cast housing in the corpus";
  HousingRibDomains ribs(body);
  ASSERT_EQ(ribs.housing.recognised, S_OK);
  ASSERT_EQ(ribs.processed, S_OK);
  ribs.part().Manager()->SetStep(VyrQelStepAutoSimplifDone);
  VyrQelTraceServices::SetStatisticsActive(true);
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  ASSERT_TRUE(stats);
  stats->Reset();
  VyrTrace& trace = *VyrQelTraceServices::_MshRef;
  const bool wasActive = trace.IsActive();
  trace.SetActive(true);
  trace.StartCapture();
  trace.ClearCapture();
  HRESULT result = E_FAIL;
  const std::string printed = RunTheRibRule(ribs.part(), result);
  const std::string reported = trace.GetCapture();
  trace.ClearCapture();
  trace.SetActive(wasActive);
  EXPECT_EQ(result, S_OK);

  const std::size_t report = reported.find("\nFillet ribs report:\n");
  ASSERT_NE(report, std::string::npos) << reported;
  EXPECT_EQ(reported.rfind("\nRecognize Fillet Ribs:\n", 0), 0u) << reported;
  const std::string head = "VyrEQelTopRuleRecognizeFilletRib: domain ";
  int lines = 0;
  int suitcases = 0;
  for (std::size_t at = reported.find(head); at != std::string::npos && at < report;
       at = reported.find(head, at + 1))
  {
    ++lines;
    // The stream number in nine columns, then the shape name in twenty.
    const std::string line = reported.substr(at, reported.find('\n', at) - at);
    EXPECT_EQ(line.size(), head.size() + 9 + 7 + 20) << line;
    if (line.find("Shape SuitcaseCorner") != std::string::npos)
      ++suitcases;
  }
  const struct
  {
    const char* label;
    const char* column;
  } counts[] = {{"NbDomains In fillet Ribs          : ", "NbDomainsInRule"},
                {"NbRectangularDomains              : ", "NbFilletRectangles"},
                {"NbTriangularDomains               : ", "NbFilletTriangles"},
                {"NbLensDomains                     : ", "NbFilletLens"},
                {"NbAnnulusDomains                  : ", "NbFilletAnnulus"},
                {"NbSuitcaseCorners                 : ", "NbSuitcaseCorners"},
                {"NbUndefinedDomains                : ", "NbUndefinedDomains"},
                {"NbGeomFeat created                : ", "NbGeomFeatures"}};
  const std::string tail = reported.substr(report);
  for (int column = 1; column <= 8; ++column)
  {
    const auto& c = counts[column - 1];
    SCOPED_TRACE(c.column);
    const int count = PrintedCount(printed, c.label);
    ASSERT_GE(count, 0) << printed;
    char wide[64];
    std::snprintf(wide, sizeof wide, "%s%6d\n", c.label, count);
    EXPECT_NE(tail.find(wide), std::string::npos) << tail;
    double value = -1.0;
    EXPECT_EQ(stats->GetColumnValue("RECOGNIZE_FILLET_RIB", column, value), S_OK);
    EXPECT_EQ(value, count);
    EXPECT_EQ(stats->GetColumnValue("RECOGNIZE_FILLET_RIB", c.column, value), S_OK);
    EXPECT_EQ(value, count);
  }
  EXPECT_EQ(lines, PrintedCount(printed, counts[0].label));
  EXPECT_EQ(suitcases, PrintedCount(printed, counts[5].label));
  stats->Reset();
  VyrQelTraceServices::SetStatisticsActive(false);
}

// With "VyrQelFilletRibMeshing" the rule also gives the tri-tangent domains that no shape fits a
// feature of their own, beside the one of their shape; the count printed holds only the features of
// the domains' shapes, so it stays below the number of features in the rule set. The switch is read once a
// process: the run goes in a process of its own, whose exit code says what was wrong, its objects
// gone before the exit.
namespace
{
int CountTheHousingFeaturesUnderRibMeshing()
{
  setenv("VyrQelFilletRibMeshing", "1", 1);
  VyrBody_var body = CastHousing();
  if (!body)
    return 0;  // nothing to count: the caller skips
  int code = 0;
  {
    HousingRibDomains ribs(body);
    if (ribs.housing.recognised != S_OK || ribs.processed != S_OK)
      return 2;
    HRESULT result = E_FAIL;
    const std::string printed = RunTheRibRule(ribs.part(), result);
    VyrQelList<VyrQelGeometricFeature> found;
    ribs.rules->GetGeometricFeatures(found, VyrQelShapeFilletRib);
    const int domains = PrintedCount(printed, kDomainsLabel);
    if (result != S_OK || domains <= 0)
      code = 3;
    else if (printed.find("detected as Tri Tangent Undefined") == std::string::npos)
      code = 4;
    else if (found.Size() <= PrintedCount(printed, kFeaturesLabel))
      code = 5;
    else if (found.Size() <= domains)
      code = 6;
  }
  return code;
}
}  // namespace

TEST(RibFilletsOnACasting, UnderRibMeshingATriTangentDomainOfNoShapeGetsAFeatureOfItsOwnThatIsNotCounted)
{
  if (!CastHousing())
    GTEST_SKIP() << "no cast housing in the corpus";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(CountTheHousingFeaturesUnderRibMeshing()), testing::ExitedWithCode(0), "");
}

// With "VyrQelFilletRuleNoSplitAuto" no domain is tested as a suitcase corner and only rectangles
// and annuli keep their shape: the triangles and lenses count as undefined. Run in a process of its
// own, as the switch is read once a process; the exit code says what was wrong.
namespace
{
int CountTheHousingShapesWithoutSplits()
{
  setenv("VyrQelFilletRuleNoSplitAuto", "1", 1);
  VyrBody_var body = CastHousing();
  if (!body)
    return 0;
  int code = 0;
  {
    HousingRibDomains ribs(body);
    if (ribs.housing.recognised != S_OK || ribs.processed != S_OK)
      return 2;
    HRESULT result = E_FAIL;
    const std::string printed = RunTheRibRule(ribs.part(), result);
    const auto count = [&printed](const char* label) { return PrintedCount(printed, label); };
    const int domains = count(kDomainsLabel);
    const int rectangles = count("NbRectangularDomains              : ");
    const int annuli = count("NbAnnulusDomains                  : ");
    const int undefined = count("NbUndefinedDomains                : ");
    if (result != S_OK || domains <= 0)
      code = 3;
    else if (count("NbSuitcaseCorners                 : ") != 0)
      code = 4;
    else if (count("NbTriangularDomains               : ") != 0 || count("NbLensDomains                     : ") != 0)
      code = 5;
    else if (rectangles + annuli + undefined != domains || undefined <= 0)
      code = 6;
  }
  return code;
}
}  // namespace

TEST(RibFilletsOnACasting, WithoutSplitsOnlyRectanglesAndAnnuliKeepTheirShape)
{
  if (!CastHousing())
    GTEST_SKIP() << "no cast housing in the corpus";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(CountTheHousingShapesWithoutSplits()), testing::ExitedWithCode(0), "");
}
