// Criteria sets rate elements against their limits, and are read from their files.

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaEvaluation.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrResources.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Corners = std::vector<std::array<double, 3>>;

struct Element
{
  explicit Element(const Corners& corners)
  {
    const VyrIQelConnectivity* connectivity =
      VyrQelConnectivityServices::GetConnectivity(corners.size() == 3 ? "TR3" : "QD4");
    engine.reset(connectivity->CreateGeometricalEngine());
    std::vector<const double*> nodes;
    for (const auto& corner : corners)
      nodes.push_back(corner.data());
    EXPECT_EQ(engine->Init(nodes.data()), S_OK);
  }
  std::unique_ptr<VyrQelGeometricalEngine> engine;
};

VyrIQelCriteriaSet_var Read(const std::string& text, HRESULT expected = S_OK)
{
  VyrIQelCriteriaSet* set = nullptr;
  EXPECT_EQ(VyrQelCriteriaSetServices::ReadSet(text, "test", set), expected) << VyrQelCriteriaSetServices::GetLastLoadError();
  VyrIQelCriteriaSet_var held;
  held.Attach(set);
  return held;
}

VyrQelCriteriaEvaluation Rate(const VyrIQelCriteriaSet& set, const Corners& corners)
{
  Element element(corners);
  VyrQelCriteriaEvaluation record;
  set.Evaluate(*element.engine, record);
  return record;
}

const Corners kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const Corners kRhombus60 = {{0, 0, 0}, {1, 0, 0}, {1.5, 0.8660254037844386, 0}, {0.5, 0.8660254037844386, 0}};
const Corners kConcave = {{0, 0, 0}, {3, 0, 0}, {1, 1, 0}, {0, 3, 0}};
const Corners kEquilateral = {{0, 0, 0}, {1, 0, 0}, {0.5, 0.8660254037844386, 0}};

const char* const kAngles = R"(<CriteriaSet name="Angles">
  <Criterion name="MinAngle">
    <Limits element="QD4" error="45" warning="70" ideal="90"/>
    <Limits element="TR3" error="30" warning="40" ideal="60"/>
  </Criterion>
  <Criterion name="MaxAngle">
    <Limits element="QD4" error="150" warning="110"/>
  </Criterion>
</CriteriaSet>)";

TEST(CriteriaSet, RatesGoodAndBadElements)
{
  const VyrIQelCriteriaSet_var set = Read(kAngles);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->GetName(), "Angles");

  const VyrQelCriteriaEvaluation square = Rate(*set, kSquare);
  EXPECT_EQ(square.NumberOfCriteria, 2);
  EXPECT_EQ(square.NumberInWarning + square.NumberInError, 0);
  EXPECT_EQ(square.NumberAtIdeal, 2);
  EXPECT_EQ(square.Quality, 0.0);

  // 60 and 120 degrees: both angles past their warning limits, neither past its error limit.
  const VyrQelCriteriaEvaluation rhombus = Rate(*set, kRhombus60);
  EXPECT_EQ(rhombus.NumberInWarning, 2);
  EXPECT_EQ(rhombus.NumberInError, 0);
  EXPECT_GT(rhombus.Quality, 1.0);
  EXPECT_LT(rhombus.Quality, 2.0);

  // The arrowhead's 26.6 and 216.9 degrees are past both error limits, and rate worse.
  const VyrQelCriteriaEvaluation concave = Rate(*set, kConcave);
  EXPECT_EQ(concave.NumberInError, 2);
  EXPECT_GT(concave.Quality, 2.0);
  EXPECT_GT(concave.Quality, rhombus.Quality);

  // Only the records of its element type rate a triangle.
  const VyrQelCriteriaEvaluation triangle = Rate(*set, kEquilateral);
  EXPECT_EQ(triangle.NumberOfCriteria, 1);
  EXPECT_EQ(triangle.Quality, 0.0);
}

// A set rates an element it has rated before as it rates it afresh, whatever changed in between:
// the set's criteria, activities or limits, or a node of the element.
TEST(CriteriaSet, RatesAnElementAgainAsItRatesItAfresh)
{
  const VyrIQelCriteriaSet_var set = Read(kAngles);
  Element element(kRhombus60);
  struct Rating
  {
    HRESULT Result;
    VyrQelCriteriaEvaluation Record;
  };
  auto rate = [&] {
    Rating rating{E_FAIL, {}};
    rating.Result = set->Evaluate(*element.engine, rating.Record);
    return rating;
  };
  // On a thread of its own, which has rated nothing before.
  auto fresh = [&] {
    Rating rating{E_FAIL, {}};
    std::thread([&] { rating = rate(); }).join();
    return rating;
  };
  auto expectSame = [](const Rating& a, const Rating& b) {
    EXPECT_EQ(a.Result, b.Result);
    EXPECT_EQ(a.Record.NumberOfCriteria, b.Record.NumberOfCriteria);
    EXPECT_EQ(a.Record.NumberInWarning, b.Record.NumberInWarning);
    EXPECT_EQ(a.Record.NumberInError, b.Record.NumberInError);
    EXPECT_EQ(a.Record.NumberUndefined, b.Record.NumberUndefined);
    EXPECT_EQ(a.Record.NumberAtIdeal, b.Record.NumberAtIdeal);
    EXPECT_EQ(a.Record.WorstValue, b.Record.WorstValue);
    EXPECT_EQ(a.Record.WorstLimit, b.Record.WorstLimit);
    EXPECT_EQ(a.Record.Quality, b.Record.Quality);
    EXPECT_EQ(a.Record.MeanQuality, b.Record.MeanQuality);
  };

  const VyrIQelCriterion* minAngle = VyrQelCriterionServices::GetCriterion("MinAngle");
  const VyrIQelCriterion* maxAngle = VyrQelCriterionServices::GetCriterion("MaxAngle");
  VyrQelCriterionRecord strict;
  strict.Connectivity = VyrQelConnectivityServices::GetConnectivity("QD4");
  strict.FirstLimit = 75.0;
  strict.SecondLimit = 85.0;
  const std::array<double, 3> moved = {0.25, 0.9, 0.0};
  const std::array<double, 3> back = kRhombus60[3];
  struct Change
  {
    const char* Name;
    std::function<void()> Apply;
  };
  const std::vector<Change> changes = {
      {"nothing", [] {}},
      {"a criterion made inactive", [&] { set->SetActivity(maxAngle, 0); }},
      {"a record added", [&] { set->AddRecord(minAngle, strict); }},
      {"a node moved", [&] { element.engine->SetCoordinates(3, moved.data()); }},
      {"the node moved back", [&] { element.engine->SetCoordinates(3, back.data()); }},
      {"the criterion active again", [&] { set->SetActivity(maxAngle, 1); }},
      {"a criterion removed", [&] { set->RemoveCriterion(minAngle); }},
      {"it added again without records", [&] { set->AddCriterion(minAngle, 1); }},
      {"its records set", [&] { set->SetRecords(minAngle, 1, &strict); }},
      {"the set emptied", [&] { set->Reset(); }},
  };
  int changed = 0;
  Rating last = rate();
  for (const Change& change : changes)
  {
    SCOPED_TRACE(change.Name);
    change.Apply();
    const Rating now = rate();
    expectSame(now, fresh());
    expectSame(rate(), now);
    const bool differs = now.Result != last.Result || now.Record.NumberOfCriteria != last.Record.NumberOfCriteria ||
                         now.Record.Quality != last.Record.Quality || now.Record.MeanQuality != last.Record.MeanQuality;
    changed += differs ? 1 : 0;
    last = now;
  }
  EXPECT_EQ(changed, 8);  // all but two of the changes rate the element otherwise
}

// A criterion of the host that reads a value of the host's, which the host changes without the
// set knowing: the set measures it at every rating.
class HostValueCriterion final : public VyrIQelCriterion
{
public:
  explicit HostValueCriterion(const double& value) : _value(value) {}
  const char* GetName() const override { return "HostValue"; }
  const char* GetMagnitude() const override { return "Dimensionless"; }
  bool IsLargerWorse() const override { return true; }
  bool NeedsGeometry() const override { return false; }
  bool IsAvailable(const VyrIQelConnectivity*) const override { return true; }
  HRESULT Evaluate(VyrQelGeometricalEngine&, double& value) const override
  {
    value = _value;
    return S_OK;
  }
  HRESULT GetDefaultLimits(const VyrIQelConnectivity*, double& first, double& second) const override
  {
    first = 2.0;
    second = 1.0;
    return S_OK;
  }
  double GetIdealValue(const VyrIQelConnectivity*) const override { return 0.0; }

private:
  const double& _value;
};

// A rating given before is given again only to an element of the same connectivity, and only by a
// set whose criteria measure the nodes alone: the same twelve coordinates make a square and a
// tetrahedron, and a criterion of the host may read more than the nodes.
TEST(CriteriaSet, GivesARatingAgainOnlyToTheSameKindOfElementAndOnlyFromTheNodes)
{
  const VyrIQelCriteriaSet_var set = Read(kAngles);
  Element square(kSquare);
  std::unique_ptr<VyrQelGeometricalEngine> tetrahedron(
      VyrQelConnectivityServices::GetConnectivity("TE4")->CreateGeometricalEngine());
  std::vector<const double*> nodes;
  for (const auto& corner : kSquare)
    nodes.push_back(corner.data());
  ASSERT_EQ(tetrahedron->Init(nodes.data()), S_OK);

  // The set has records for triangles and quadrangles only.
  VyrQelCriteriaEvaluation record;
  EXPECT_EQ(set->Evaluate(*square.engine, record), S_OK);
  EXPECT_EQ(record.NumberOfCriteria, 2);
  EXPECT_EQ(set->Evaluate(*tetrahedron, record), S_FALSE);
  EXPECT_EQ(record.NumberOfCriteria, 0);
  EXPECT_EQ(set->Evaluate(*square.engine, record), S_OK);
  EXPECT_EQ(record.NumberOfCriteria, 2);

  double hostValue = 0.5;
  const HostValueCriterion host(hostValue);
  VyrQelCriterionRecord limits;
  limits.FirstLimit = 2.0;
  limits.SecondLimit = 1.0;
  ASSERT_EQ(set->AddRecord(&host, limits), S_OK);
  ASSERT_EQ(set->Evaluate(*square.engine, record), S_OK);
  EXPECT_EQ(record.NumberOfCriteria, 3);
  EXPECT_EQ(record.Quality, 0.5);
  hostValue = 1.5;
  ASSERT_EQ(set->Evaluate(*square.engine, record), S_OK);
  EXPECT_EQ(record.Quality, 1.5);
  EXPECT_EQ(record.NumberInWarning, 1);
}

// A criterion of the host that measures another element through one of the platform's: the
// element shape that the platform's criteria share then holds that other element.
class OtherElementCriterion final : public VyrIQelCriterion
{
public:
  const char* GetName() const override { return "OtherElementMinAngle"; }
  const char* GetMagnitude() const override { return "Angle"; }
  bool IsLargerWorse() const override { return false; }
  bool NeedsGeometry() const override { return false; }
  bool IsAvailable(const VyrIQelConnectivity*) const override { return true; }
  HRESULT Evaluate(VyrQelGeometricalEngine&, double& value) const override
  {
    return VyrQelCriterionServices::GetCriterion("MinAngle")->Evaluate(*_other.engine, value);
  }
  HRESULT GetDefaultLimits(const VyrIQelConnectivity*, double& first, double& second) const override
  {
    first = second = 0.0;
    return S_OK;
  }
  double GetIdealValue(const VyrIQelConnectivity*) const override { return 90.0; }

private:
  Element _other{kSquare};
};

TEST(CriteriaSet, ItsOwnCriteriaMeasureTheElementAfterAHostCriterionMeasuredAnother)
{
  // The rhombus's 60 and 120 degrees rate 1.4 and 1.25; the square that the host's criterion
  // measures, at its ideal, rates 0 (and would give MinAngle no rating if it measured it).
  const VyrIQelCriteriaSet_var set = Read(kAngles);
  const VyrIQelCriterion* minAngle = VyrQelCriterionServices::GetCriterion("MinAngle");
  const OtherElementCriterion host;
  VyrQelCriterionRecord any;
  ASSERT_EQ(set->RemoveCriterion(minAngle), S_OK);
  ASSERT_EQ(set->AddRecord(&host, any), S_OK);
  VyrQelCriterionRecord quadrangles;
  quadrangles.Connectivity = VyrQelConnectivityServices::GetConnectivity("QD4");
  quadrangles.FirstLimit = 45.0;
  quadrangles.SecondLimit = 70.0;
  ASSERT_EQ(set->AddRecord(minAngle, quadrangles), S_OK);

  const VyrQelCriteriaEvaluation rhombus = Rate(*set, kRhombus60);
  EXPECT_EQ(rhombus.NumberOfCriteria, 3);
  EXPECT_EQ(rhombus.NumberAtIdeal, 1);
  EXPECT_NEAR(rhombus.WorstValue, 60.0, 1e-9);
  EXPECT_NEAR(rhombus.Quality, 1.0 + (70.0 - 60.0) / (70.0 - 45.0), 1e-9);
  EXPECT_NEAR(rhombus.MeanQuality, (1.4 + 0.0 + 1.25) / 3.0, 1e-9);
}

TEST(CriteriaSet, RatesLinearlyBetweenItsLimits)
{
  // MinAngle on QD4: ideal 90 rates 0, the warning limit 70 rates 1, the error limit 45 rates 2.
  const VyrIQelCriteriaSet_var set = Read(kAngles);
  const VyrIQelCriterion* minAngle = VyrQelCriterionServices::GetCriterion("MinAngle");
  set->SetActivity(VyrQelCriterionServices::GetCriterion("MaxAngle"), 0);
  const VyrQelCriteriaEvaluation rhombus = Rate(*set, kRhombus60);
  EXPECT_EQ(rhombus.NumberOfCriteria, 1);
  EXPECT_NEAR(rhombus.Quality, 1.0 + (70.0 - 60.0) / (70.0 - 45.0), 1e-9);
  EXPECT_NEAR(rhombus.WorstValue, 60.0, 1e-9);
  int active = 1;
  EXPECT_EQ(set->GetActivity(minAngle, active), S_OK);
  EXPECT_EQ(active, 1);
}

TEST(CriteriaSet, EveryFileThatTheMeshersAskForReadsAndRatesASquareWell)
{
  for (const char* name : {"VyrQelStMeshTriaFree", "VyrQelStMeshQuadFree", "VyrQelStOperSplitQuadFree",
                           "VyrQelStOperSplitQuadOnly", "VyrQelStMesh1D", "VyrQelStMeshVolumePattern"})
  {
    SCOPED_TRACE(name);
    const VyrUnicodeString path = VyrResources::FindReferenceFile(VyrUnicodeString("FEM/") + name + "_Optim.xml");
    ASSERT_FALSE(path.IsEmpty());
    VyrIQelCriteriaSet* set = nullptr;
    ASSERT_EQ(VyrQelCriteriaSetServices::LoadSet(path, set, 0), S_OK) << VyrQelCriteriaSetServices::GetLastLoadError();
    VyrIQelCriteriaSet_var held;
    held.Attach(set);
    EXPECT_EQ(set->GetName(), name);
    EXPECT_GT(set->GetNumberOfCriteria(), 0);
    const VyrQelCriteriaEvaluation square = Rate(*set, kSquare);
    EXPECT_EQ(square.NumberInError, 0);
    EXPECT_EQ(square.NumberInWarning, 0);
  }
  // The mesh sets hold the criterion that the condensation copies out of them.
  VyrIQelCriteriaSet* quad = nullptr;
  VyrQelCriteriaSetServices::LoadSet(VyrResources::FindReferenceFile("FEM/VyrQelStMeshQuadFree_Optim.xml"), quad, 0);
  VyrIQelCriteriaSet_var held;
  held.Attach(quad);
  EXPECT_TRUE(quad->HasCriterion("MinHeight"));
  EXPECT_GT(Rate(*quad, kConcave).NumberInError, 0);
}

TEST(CriteriaSet, ABrokenFileIsRefusedWithItsProblemNamed)
{
  struct Broken
  {
    const char* Text;
    const char* Problem;
  };
  const Broken cases[] = {
    {"", "empty"},
    {"  \n ", "empty"},
    {"<CriteriaSet name=\"x\"><Criterion name=\"MinAngle\">", "line 1: the XML is not well formed"},
    {"<CriteriaSet>\n<Criterion name=\"MinAngle\">\n<Limits error=\"1\" warning=\"2\">\n</Criterion>", "not well formed"},
    {"<RulesSet/>", "\"RulesSet\" where a \"CriteriaSet\" was expected"},
    {"<CriteriaSet>\n<Criterion name=\"Angle\"/></CriteriaSet>", "line 2: the criterion \"Angle\" is not known"},
    {"<CriteriaSet><Criterion name=\"MinAngle\"><Limits element=\"QD9\" error=\"1\" warning=\"2\"/></Criterion></CriteriaSet>",
     "the element type \"QD9\" is not known"},
    {"<CriteriaSet><Criterion name=\"MinAngle\"><Limits warning=\"2\"/></Criterion></CriteriaSet>", "\"error\" value"},
    {"<CriteriaSet><Criterion name=\"MinAngle\"><Limits error=\"ten\" warning=\"2\"/></Criterion></CriteriaSet>",
     "\"error\" value that is a number"},
    {"<CriteriaSet><Criterion name=\"MinAngle\"><Limits error=\"1\" warning=\"2\" ideal=\"1e999\"/></Criterion></CriteriaSet>",
     "\"ideal\" is not a number"},
    {"<CriteriaSet><Criterion name=\"MinAngle\"><Limits error=\"1\" warning=\"two\"/></Criterion></CriteriaSet>",
     "the limits need a \"warning\" value that is a number"},
    {"<CriteriaSet><Criterion name=\"MinAngle\"><Limits error=\"1\" warning=\"2\" flag=\"1.5\"/></Criterion></CriteriaSet>",
     "the value \"flag\" is not a whole number"},
    {"<CriteriaSet><Criterion name=\"MinAngle\"><Limits error=\"1\" warning=\"2\" values=\"1 2,5 3\"/></Criterion>"
     "</CriteriaSet>",
     "the list \"values\" holds \"2,5\", which is not a number"},
    {"<CriteriaSet><Criterion/></CriteriaSet>", "a criterion has no name"},
    {"<CriteriaSet><Criterion name=\"MinAngle\"/><Criterion name=\"MinAngle\"/></CriteriaSet>", "given twice"},
    {"<CriteriaSet><Criterion name=\"MinAngle\" active=\"yes\"/></CriteriaSet>", "\"active\" must be 0 or 1"},
    {"<CriteriaSet><Limits error=\"1\" warning=\"2\"/></CriteriaSet>", "\"Limits\" where a \"Criterion\" was expected"},
  };
  for (const Broken& broken : cases)
  {
    SCOPED_TRACE(broken.Text);
    VyrIQelCriteriaSet* set = reinterpret_cast<VyrIQelCriteriaSet*>(0x1);
    EXPECT_EQ(VyrQelCriteriaSetServices::ReadSet(broken.Text, "broken.xml", set), E_FAIL);
    EXPECT_EQ(set, nullptr);
    const std::string& problem = VyrQelCriteriaSetServices::GetLastLoadError();
    EXPECT_NE(problem.find("broken.xml: "), std::string::npos) << problem;
    EXPECT_NE(problem.find(broken.Problem), std::string::npos) << problem;
  }

  VyrIQelCriteriaSet* set = nullptr;
  EXPECT_EQ(VyrQelCriteriaSetServices::LoadSet("/no/such/folder/x_Optim.xml", set, 0), E_FAIL);
  EXPECT_NE(VyrQelCriteriaSetServices::GetLastLoadError().find("cannot be read"), std::string::npos);
  EXPECT_EQ(VyrQelCriteriaSetServices::LoadSet("", set, 0), E_INVALIDARG);
  EXPECT_EQ(set, nullptr);
}

TEST(CriteriaSet, WritesWhatItReadsBack)
{
  const VyrIQelCriteriaSet_var set = Read(R"(<CriteriaSet name="All">
    <Criterion name="MinAngle" active="0"><Limits element="TR3" error="19" warning="20" ideal="57" target="58" flag="3" values="5 180"/></Criterion>
    <Criterion name="MaxLength"><Limits error="100000" warning="10000"/></Criterion>
  </CriteriaSet>)");
  std::string text;
  ASSERT_EQ(VyrQelCriteriaSetServices::WriteSet(set, text), S_OK);
  const VyrIQelCriteriaSet_var back = Read(text);
  ASSERT_TRUE(back);
  const VyrIQelCriterion* minAngle = VyrQelCriterionServices::GetCriterion("MinAngle");
  const VyrQelCriterionRecord* record = nullptr;
  ASSERT_EQ(back->GetRecord(minAngle, VyrQelConnectivityServices::GetConnectivity("TR3"), record), S_OK);
  EXPECT_EQ(record->FirstLimit, 19.0);
  EXPECT_EQ(record->SecondLimit, 20.0);
  EXPECT_TRUE(record->HasOptional[0] && record->HasOptional[2] && !record->HasOptional[1]);
  EXPECT_EQ(record->Optional[2], 58.0);
  EXPECT_EQ(record->Flag, 3);
  EXPECT_EQ(record->Values, (std::vector<double>{5.0, 180.0}));
  int active = 1;
  back->GetActivity(minAngle, active);
  EXPECT_EQ(active, 0);
  // The record for every element type answers for an element type with none of its own.
  const VyrIQelCriterion* maxLength = VyrQelCriterionServices::GetCriterion("MaxLength");
  ASSERT_EQ(back->GetRecord(maxLength, VyrQelConnectivityServices::GetConnectivity("QD8"), record), S_OK);
  EXPECT_EQ(record->Kind, VyrQelCriterionRecord::kAnyElement);
}

TEST(CriteriaSet, CopiesCriterionByCriterionAndTakesNewRecords)
{
  const VyrIQelCriteriaSet_var set = Read(kAngles);
  VyrIQelCriteriaSet* copy = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCopy(set, copy, "MinAngle", nullptr, 1), S_OK);
  VyrIQelCriteriaSet_var held;
  held.Attach(copy);
  EXPECT_EQ(copy->GetNumberOfCriteria(), 1);
  EXPECT_TRUE(copy->HasCriterion("MinAngle"));
  EXPECT_FALSE(copy->HasCriterion("MaxAngle"));
  EXPECT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCopy(set, copy, "NoSuchCriterion", nullptr, 1), E_FAIL);

  // A record for an element type replaces the one the set had.
  const double target = 85.0;
  const VyrIQelCriterion* minAngle = VyrQelCriterionServices::GetCriterion("MinAngle");
  const VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
  ASSERT_EQ(VyrQelCriteriaSetServicesPrivate::AddCriterion(set, minAngle, quadrangle, 10.0, 20.0, nullptr, nullptr,
                                                           &target, nullptr),
            S_OK);
  int count = 0;
  const VyrQelCriterionRecord* records = nullptr;
  set->GetRecords(minAngle, count, records);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Rate(*set, kRhombus60).NumberInWarning, 1);  // 60 degrees now passes MinAngle; only MaxAngle warns

  // Equalising with a reference takes its records for the criteria both hold.
  VyrIQelCriteriaSet* reference = nullptr;
  const char* names[] = {"MinAngle", "WarpAngle"};
  const double firsts[] = {80.0, 5.0};
  const double seconds[] = {85.0, 3.0};
  ASSERT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(2, names, firsts, seconds, nullptr, reference), S_OK);
  VyrIQelCriteriaSet_var heldReference;
  heldReference.Attach(reference);
  ASSERT_EQ(VyrQelCriteriaSetServicesPrivate::EqualizeSet(set, reference, 0), S_OK);
  EXPECT_FALSE(set->HasCriterion("WarpAngle"));
  const VyrQelCriterionRecord* record = nullptr;
  ASSERT_EQ(set->GetRecord(minAngle, quadrangle, record), S_OK);
  EXPECT_EQ(record->FirstLimit, 80.0);
  ASSERT_EQ(VyrQelCriteriaSetServicesPrivate::EqualizeSet(set, reference, 1), S_OK);
  EXPECT_TRUE(set->HasCriterion("WarpAngle"));
}

TEST(CriteriaSet, IsBuiltOverElementTypesFromLimitsGivenCriterionByCriterion)
{
  VyrIQelCriterion* criteria[] = {VyrQelCriterionServices::GetCriterion("Distorsion"),
                                  VyrQelCriterionServices::GetCriterion("ElementValidity")};
  VyrIQelConnectivity* connectivities[] = {VyrQelConnectivityServices::GetConnectivity("HE8"),
                                           VyrQelConnectivityServices::GetConnectivity("TE4"),
                                           VyrQelConnectivityServices::GetConnectivity("PY5")};
  const double firsts[] = {80.0, 70.0, 60.0, 1.0, 1.0, 1e6};
  const double seconds[] = {50.0, 40.0, 30.0, 0.99, 0.98, 1e6};
  VyrIQelCriteriaSet* built = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(2, criteria, 3, connectivities, firsts, seconds, built),
            S_OK);
  VyrIQelCriteriaSet_var held;
  held.Attach(built);
  ASSERT_EQ(built->GetNumberOfCriteria(), 2);
  for (int c = 0; c < 2; ++c)
    for (int e = 0; e < 3; ++e)
    {
      SCOPED_TRACE(std::string(criteria[c]->GetName()) + " on " + std::to_string(e));
      const VyrQelCriterionRecord* record = nullptr;
      ASSERT_EQ(built->GetRecord(criteria[c], connectivities[e], record), S_OK);
      EXPECT_EQ(record->Connectivity, connectivities[e]);
      EXPECT_EQ(record->FirstLimit, firsts[3 * c + e]);
      EXPECT_EQ(record->SecondLimit, seconds[3 * c + e]);
    }

  // A criterion or an element type missing from the lists, or a count below zero, builds nothing.
  VyrIQelCriterion* withNone[] = {criteria[0], nullptr};
  VyrIQelConnectivity* withNoType[] = {connectivities[0], nullptr, connectivities[2]};
  const char* unknown[] = {"MinAngle", "NoSuchCriterion"};
  const struct
  {
    const char* Name;
    std::function<HRESULT(VyrIQelCriteriaSet*&)> Build;
    HRESULT Expected;
  } refused[] = {
    {"a criterion missing",
     [&](VyrIQelCriteriaSet*& set) {
       return VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(2, withNone, 3, connectivities, firsts, seconds, set);
     },
     E_FAIL},
    {"an element type missing",
     [&](VyrIQelCriteriaSet*& set) {
       return VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(2, criteria, 3, withNoType, firsts, seconds, set);
     },
     E_FAIL},
    {"a count below zero",
     [&](VyrIQelCriteriaSet*& set) {
       return VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(-1, criteria, 3, connectivities, firsts, seconds, set);
     },
     E_INVALIDARG},
    {"a criterion name not known",
     [&](VyrIQelCriteriaSet*& set) {
       return VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(2, unknown, firsts, seconds, nullptr, set);
     },
     E_FAIL},
  };
  for (const auto& c : refused)
  {
    SCOPED_TRACE(c.Name);
    VyrIQelCriteriaSet* set = built;
    EXPECT_EQ(c.Build(set), c.Expected);
    EXPECT_EQ(set, nullptr);
  }
}
}  // namespace

TEST(CriteriaSet, AFoldedQuadrangleRatesWorseThanAnyQuadrangleWithAShapeAndIsInError)
{
  // A dart whose corner at (2.6, 1.6) turns back, 207 degrees, rates past 3 by its angles; a
  // rhombus of 5 and 175 degrees still has a shape, rates higher by its angles, and must rate lower.
  const Corners dart = {{0, 0, 0}, {4, 0, 0}, {2.6, 1.6, 0}, {2, 4, 0}};
  const double c = std::cos(5.0 * 3.14159265358979323846 / 180.0);
  const double s = std::sin(5.0 * 3.14159265358979323846 / 180.0);
  const Corners thin = {{0, 0, 0}, {1, 0, 0}, {1 + c, s, 0}, {c, s, 0}};
  // A corner on the straight line between its neighbours: a flat quadrangle, a triangle with four nodes.
  const Corners flat = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}};
  const VyrIQelCriteriaSet_var angles = Read(kAngles);
  ASSERT_TRUE(angles);
  const VyrQelCriteriaEvaluation folded = Rate(*angles, dart);
  const VyrQelCriteriaEvaluation shaped = Rate(*angles, thin);
  EXPECT_GT(shaped.Quality, 3.0);
  EXPECT_GT(folded.Quality, shaped.Quality);
  EXPECT_GT(Rate(*angles, flat).Quality, shaped.Quality);

  // A set that measures only the aspect ratio finds the dart in error all the same, and a long
  // rectangle of ratio 50, far past its limits, still rates better.
  const char* const aspect = R"(<CriteriaSet name="Aspect">
  <Criterion name="AspectRatio">
    <Limits element="QD4" error="10" warning="5" ideal="1"/>
  </Criterion>
</CriteriaSet>)";
  const VyrIQelCriteriaSet_var ratio = Read(aspect);
  ASSERT_TRUE(ratio);
  const VyrQelCriteriaEvaluation dartByRatio = Rate(*ratio, dart);
  EXPECT_GE(dartByRatio.NumberInError, 1);
  const VyrQelCriteriaEvaluation longOne = Rate(*ratio, {{0, 0, 0}, {50, 0, 0}, {50, 1, 0}, {0, 1, 0}});
  EXPECT_GE(longOne.NumberInError, 1);
  EXPECT_GT(dartByRatio.Quality, longOne.Quality);
  EXPECT_EQ(Rate(*ratio, kSquare).NumberInError, 0);
}

TEST(CriteriaSet, AQuadrangleFoldedFurtherRatesWorse)
{
  // A dart whose reflex corner slides from (2.6, 1.6) towards the opposite corner folds further at
  // each step. A smoothing judges node moves by the rating, so the rating must grow with the fold
  // even where the criteria themselves find the deeper dart better, as the aspect ratio does here:
  // otherwise a move that folds it further reads as a gain and the fold is never undone.
  const VyrIQelCriteriaSet_var ratio = Read(R"(<CriteriaSet name="Aspect">
  <Criterion name="AspectRatio">
    <Limits element="QD4" error="10" warning="5" ideal="1"/>
  </Criterion>
</CriteriaSet>)");
  const VyrIQelCriteriaSet_var angles = Read(kAngles);
  ASSERT_TRUE(ratio && angles);
  for (const VyrIQelCriteriaSet* set : {ratio.Get(), angles.Get()})
  {
    SCOPED_TRACE(set == ratio.Get() ? "aspect ratio" : "angles");
    double previous = 0.0;
    for (const double t : {0.0, 0.25, 0.5, 0.75, 1.0})
    {
      const Corners dart = {{0, 0, 0}, {4, 0, 0}, {2.6 - 1.5 * t, 1.6 - 0.9 * t, 0}, {2, 4, 0}};
      const VyrQelCriteriaEvaluation rated = Rate(*set, dart);
      EXPECT_GE(rated.NumberInError, 1) << t;
      EXPECT_GT(rated.Quality, previous) << t;
      previous = rated.Quality;
    }
  }
}

TEST(CriteriaSet, AQuadrangleWithTwoCornersTogetherRatesAsFlat)
{
  // A corner slid along a curve onto its neighbour leaves a triangle with four nodes. The side of
  // almost no length between them takes its direction from rounding, so the corners at its ends
  // look as open as any: the angles and the determinants alone rated this one 2.67, better than
  // many sound elements in error, and a smoothing traded those for it.
  const VyrIQelCriteriaSet_var set = Read(R"(<CriteriaSet name="Shape">
  <Criterion name="MinAngle"><Limits element="QD4" error="45" warning="55" ideal="85"/></Criterion>
  <Criterion name="MaxAngle"><Limits element="QD4" error="135" warning="125" ideal="95"/></Criterion>
  <Criterion name="Taper"><Limits element="QD4" error="0.8" warning="0.5" ideal="0"/></Criterion>
  <Criterion name="AspectRatio"><Limits element="QD4" error="10" warning="5" ideal="1"/></Criterion>
  <Criterion name="Jacobian"><Limits element="QD4" error="0" warning="0.5" ideal="1"/></Criterion>
</CriteriaSet>)");
  ASSERT_TRUE(set);
  const std::array<double, 3> a = {-16.1714566, -22.1357784, 0}, b = {-16.2363101, -22.5552998, 0};
  const std::array<double, 3> c = {-17.575, -23.15, 0};
  // The same corners a thousandth of the longest side apart still make a quadrangle.
  const VyrQelCriteriaEvaluation apart = Rate(*set, {a, b, c, {-17.5758, -23.1496, 0}});
  EXPECT_LT(apart.Quality, VyrQelCriteriaEvaluation::kFoldedQuality);
  for (const double gap : {8e-7, 1e-9, 0.0})
  {
    SCOPED_TRACE(gap);
    const VyrQelCriteriaEvaluation together = Rate(*set, {a, b, c, {-17.575 - gap, -23.15 + gap / 2, 0}});
    EXPECT_GE(together.NumberInError, 1);
    EXPECT_GE(together.Quality, VyrQelCriteriaEvaluation::kFoldedQuality);
    // Scaled down, it rates the same: the test holds for small parts as for large ones.
    Corners small = {a, b, c, {-17.575 - gap, -23.15 + gap / 2, 0}};
    for (auto& corner : small)
      for (double& x : corner)
        x *= 1e-3;
    EXPECT_GE(Rate(*set, small).Quality, VyrQelCriteriaEvaluation::kFoldedQuality);
  }
}

TEST(CriteriaSet, AQuadrangleCollapsingToATriangleRatesWorseThanASoundElementInError)
{
  // One side of a quadrangle shrinks while the others stay: a corner slid along its side onto the
  // next one, a trapezoid whose top closes, a corner slid off the side towards its neighbour. Each
  // tends to a triangle with four nodes. Its angles stay those of a triangle, its taper and corner
  // Jacobian stop at their bounds, and its heights still span the element, so the shrinking side
  // must show in the aspect ratio: a smoothing that slides nodes together would otherwise take
  // the collapse for a gain over an element with one sharp corner.
  VyrIQelCriteriaSet* loaded = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServices::LoadSet(VyrResources::FindReferenceFile("FEM/VyrQelStMeshQuadFree_Optim.xml"),
                                               loaded, 0),
            S_OK);
  VyrIQelCriteriaSet_var quad;
  quad.Attach(loaded);
  const VyrIQelCriterion* ratio = VyrQelCriterionServices::GetCriterion("AspectRatio");
  // A sound element in error: a rhombus of 30 degrees.
  const double sharp = Rate(*quad, {{0, 0, 0}, {1, 0, 0}, {1.8660254, 0.5, 0}, {0.8660254, 0.5, 0}}).Quality;
  struct Collapse
  {
    const char* Name;
    std::function<Corners(double)> Shape;
  };
  const Collapse collapses[] = {
    {"a corner slid along its side", [](double e) { return Corners{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1 - e, 1, 0}}; }},
    {"a trapezoid closing", [](double e) { return Corners{{0, 0, 0}, {1, 0, 0}, {0.5 + e / 2, 1, 0}, {0.5 - e / 2, 1, 0}}; }},
    {"a corner slid off its side", [](double e) { return Corners{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1 - 0.8 * e, 1 + 0.6 * e, 0}}; }},
    {"a leaning trapezoid closing", [](double e) { return Corners{{0, 0, 0}, {1, 0, 0}, {0.3 + e, 0.9, 0}, {0.3, 0.9, 0}}; }},
  };
  for (const Collapse& collapse : collapses)
  {
    SCOPED_TRACE(collapse.Name);
    double previous = 0.0;
    for (const double e : {1e-1, 1e-2, 1e-3})
    {
      SCOPED_TRACE(e);
      const Corners corners = collapse.Shape(e);
      Element element(corners);
      double value = 0.0;
      ASSERT_EQ(ratio->Evaluate(*element.engine, value), S_OK);
      EXPECT_GT(value, 1.0 / e);
      const VyrQelCriteriaEvaluation rated = Rate(*quad, corners);
      EXPECT_GE(rated.NumberInError, 2);
      EXPECT_GT(rated.Quality, previous);
      if (e < 0.05)
      {
        EXPECT_GT(rated.Quality, sharp);
      }
      EXPECT_LT(rated.Quality, VyrQelCriteriaEvaluation::kFoldedQuality);
      previous = rated.Quality;
    }
  }
  // Elements whose sides are no shorter than their heights keep the longest side over the smallest
  // height; a triangle's smallest height is never longer than its shortest side.
  const struct
  {
    Corners Shape;
    double Ratio;
  } sound[] = {
    {kSquare, 1.0},
    {{{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {0, 1, 0}}, 4.0},
    {kRhombus60, 2.0 / std::sqrt(3.0)},
    {{{0, 0, 0}, {2, 0, 0}, {2.5, 1, 0}, {0.5, 1, 0}}, 2.0},
    {{{0, 0, 0}, {1, 0, 0}, {0.75, 1, 0}, {0.25, 1, 0}}, std::hypot(0.25, 1.0) / 0.5},
    {kEquilateral, 1.0},
    {{{0, 0, 0}, {1, 0, 0}, {0.5, 0.01, 0}}, std::sqrt(3.0) / 2.0 / 0.01},
  };
  for (const auto& [shape, expected] : sound)
  {
    Element element(shape);
    double value = 0.0;
    ASSERT_EQ(ratio->Evaluate(*element.engine, value), S_OK);
    EXPECT_NEAR(value, expected, 1e-9 * expected);
  }
}
