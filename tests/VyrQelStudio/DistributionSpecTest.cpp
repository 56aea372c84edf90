// The distribution spec on edge partitions of a small studio: the law each type gives, the
// conditions and abscissas it reports, reversal, the loop rule, its state and its meshing.
#include "VyrEQelLocalSpecificationADP.h"
#include "VyrEQelStDistributionSpec.h"
#include "VyrIQelSizeMap.h"
#include "VyrQel0DPointOnSupport.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTessCurve.h"
#include "VyrRawColl.h"
#include "VyrStudioValidator.h"
#include "VyrTestDistribution.h"
#include "VyrTestEdgeStudio.h"
#include "VyrTestSizeMap.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

// Common ground of the tests below. The base class supplies the studio and the geometry, and the
// specs manager creates the specs. A test makes edge partitions, gets a spec on them from Spec,
// fills in its attributes with Set, and reads the law back through Abscissas and EdgeCount, or
// meshes with it. One reference on each spec is held in specs until the test ends.
class DistributionSpec : public ::testing::Test, protected VyrTestEdgeStudio
{
protected:
  DistributionSpec()
  {
    manager = new VyrQelStSpecsManager();
    manager->Initialize(test.studio);
    manager->Release();  // the studio keeps it
  }

  // Runs before the members are destroyed, so the specs are released while the studio and its
  // partitions still exist. The reported errors are kept outside the fixture and are cleared so
  // that the refusals provoked by one test do not carry over to the next.
  void TearDown() override
  {
    for (VyrIQelStSpec* spec : specs)
      spec->Release();
    VyrQelErrorServices::ClearReportedErrors();
  }

  // Checks with EXPECT and an early return, because ASSERT compiles only in functions that return
  // void. A caller must therefore test the result for null before using it.
  VyrIQelStSpec* Spec(const char* type, const std::vector<VyrIQelStPartition*>& on)
  {
    VyrIQelStSpec* spec = nullptr;
    EXPECT_EQ(manager->CreateSpec(type, spec), S_OK);
    if (!spec)
      return nullptr;
    // The reference is recorded before the partitions are set, so TearDown releases the spec even
    // if that step fails.
    specs.push_back(spec);
    VyrQelStListOfPartitions partitions;
    for (VyrIQelStPartition* partition : on)
      partitions.Add(partition);
    EXPECT_EQ(spec->SetPartitions(partitions), S_OK);
    return spec;
  }

  // The three overloads follow the type of the attribute, so the form of a number matters: 3.0
  // sets a double and 3 an int. A failing ASSERT in here leaves only the helper, and the calling
  // test goes on.
  static void Set(VyrIQelStSpec* spec, const char* name, const std::string& value)
  {
    const VyrUnicodeString text(value.c_str());
    ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString(name), 1, &text), S_OK);
  }
  static void Set(VyrIQelStSpec* spec, const char* name, double value)
  {
    ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString(name), 1, &value), S_OK);
  }
  static void Set(VyrIQelStSpec* spec, const char* name, int value)
  {
    ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString(name), 1, &value), S_OK);
  }

  // Copies the array into a vector and frees it, so the tests have nothing to release. The values
  // are fractions of the partition's length at the inner nodes, without the ends: four edges give
  // three values. A null array with a count of 0 gives an empty vector.
  static std::vector<double> Abscissas(VyrIQelStSpec* spec, VyrIQelStPartition* partition)
  {
    int n = 0;
    double* values = nullptr;
    EXPECT_EQ(spec->ComputeAbscissa(partition, n, values), S_OK);
    std::vector<double> result(values, values + n);
    delete[] values;
    return result;
  }

  // The number of edges the spec imposes on the partition. It is expected to come as an exclusive
  // condition, the kind a spec gives for a partition of its own.
  static int EdgeCount(VyrIQelStSpec* spec, VyrIQelStPartition* partition)
  {
    VyrQelStSpecCondition condition;
    EXPECT_EQ(spec->ComputeMeshCondition(partition, condition), S_OK);
    EXPECT_EQ(condition.Kind, VyrQelStConditionExclusive);
    return condition.NbElements;
  }

  // Not released in TearDown, since the fixture gave up its reference in the constructor.
  VyrQelStSpecsManager* manager = nullptr;
  // Besides holding the references, its size gives the loops a fresh partition tag: each pass adds
  // one spec, so size + 1 runs 1, 2, 3 and so on.
  std::vector<VyrIQelStSpec*> specs;
};
}  // namespace

TEST_F(DistributionSpec, IsometricAndUniformGiveEqualEdgesFromACountOrASize)
{
  struct Case
  {
    const char* type;
    // A size or a count of 0 means not given, and the other one decides. On a length of 10, a size
    // of 2.0 gives 5 edges and 2.5 gives 4.
    double size;
    int elements;
    int expected;
  };
  for (const Case& c : {Case{"Isometric", 0.0, 4, 4}, Case{"Uniform", 0.0, 4, 4}, Case{"Isometric", 2.0, 0, 5},
                        Case{"Uniform", 2.5, 0, 4}})
  {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.size) + " " + std::to_string(c.elements));
    VyrQelExtIStPartition1D* edge = Segment(static_cast<unsigned int>(specs.size() + 1), {0, 0, 0}, {10, 0, 0});
    VyrIQelStSpec* spec = Spec("VyrQelStudioDistributionSpecObj", {edge});
    ASSERT_NE(spec, nullptr);
    Set(spec, "DistributionType", std::string(c.type));
    Set(spec, "SizeValue", c.size);
    Set(spec, "NbElements", c.elements);
    EXPECT_EQ(EdgeCount(spec, edge), c.expected);
    const std::vector<double> x = Abscissas(spec, edge);
    // The ends are not reported, so there is one abscissa fewer than edges.
    ASSERT_EQ(static_cast<int>(x.size()), c.expected - 1);
    // Equal edges put inner node i at (i + 1) / n, for example at 0.25, 0.5 and 0.75 for four
    // edges.
    for (std::size_t i = 0; i < x.size(); ++i)
      EXPECT_NEAR(x[i], (i + 1.0) / c.expected, 1e-9);
  }
}

TEST_F(DistributionSpec, UpdateMeshCreatesTheEdgesAndFreezesTheEdgePartitions)
{
  VyrQelExtIStPartition1D* first = Segment(1, {0, 0, 0}, {6, 0, 0});
  VyrQelExtIStPartition1D* second = Segment(2, {0, 0, 0}, {0, 9, 0});
  VyrIQelStSpec* spec = Spec("VyrQelStudioDistributionSpecObj", {first, second});
  ASSERT_NE(spec, nullptr);
  Set(spec, "DistributionType", std::string("Isometric"));
  Set(spec, "SizeValue", 3.0);

  // Starts from a value that neither check expects, so a state that was not written would show.
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  EXPECT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecValid);
  EXPECT_EQ(EdgeCount(spec, second), 3);

  // A null partition means all those of the spec. With a size of 3, the length of 6 gets two edges
  // and the length of 9 gets three.
  ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
  EXPECT_EQ(first->GetNumberOf(VyrQelStTypeEdge), 2);
  EXPECT_EQ(second->GetNumberOf(VyrQelStTypeEdge), 3);
  EXPECT_EQ(spec->ComputeState(state), S_OK);
  // The same spec goes from valid to meshed through the update alone; no attribute has changed in
  // between.
  EXPECT_EQ(state, VyrQelStSpecMeshed);
  ExpectStudioSound(*test.studio);
}

TEST_F(DistributionSpec, AnIdlePartitionIsLeftUnmeshed)
{
  VyrQelExtIStPartition1D* first = Segment(1, {0, 0, 0}, {6, 0, 0});
  VyrQelExtIStPartition1D* idle = Segment(2, {0, 0, 0}, {0, 9, 0});
  idle->SetIdle(1);
  VyrIQelStSpec* spec = Spec("VyrQelStudioDistributionSpecObj", {first, idle});
  ASSERT_NE(spec, nullptr);
  Set(spec, "DistributionType", std::string("Isometric"));
  Set(spec, "SizeValue", 3.0);
  // An idle partition is passed over without failing the update: the other one still gets its 6 /
  // 3 = 2 edges.
  ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
  EXPECT_EQ(first->GetNumberOf(VyrQelStTypeEdge), 2);
  EXPECT_EQ(idle->GetNumberOf(VyrQelStTypeEdge), 0);
  ExpectStudioSound(*test.studio);
}

TEST_F(DistributionSpec, LawAbscissasAreTakenAndReverseMirrorsThemOrTheLawsOwnResult)
{
  VyrQelExtIStPartition1D* edge = Segment(1, {0, 0, 0}, {10, 0, 0});
  VyrIQelStSpec* law = Spec("VyrQelStudioDistributionSpecObj", {edge});
  ASSERT_NE(law, nullptr);
  Set(law, "DistributionType", std::string("Law"));
  // The law is given with both ends, 0.0 and 1.0, yet only the two inner values are reported.
  const double given[] = {0.0, 0.1, 0.3, 1.0};
  ASSERT_EQ(law->SetLocalSpecification(VyrUnicodeString("Abscissas"), 4, given), S_OK);
  std::vector<double> x = Abscissas(law, edge);
  ASSERT_EQ(x.size(), 2u);
  EXPECT_NEAR(x[0], 0.1, 1e-9);
  EXPECT_NEAR(x[1], 0.3, 1e-9);

  // The law was computed just above. The reset makes the next call work from the new Reverse value
  // and not from the earlier result.
  law->ResetComputation();
  Set(law, "Reverse", 1);
  x = Abscissas(law, edge);
  ASSERT_EQ(x.size(), 2u);
  // Each abscissa x becomes 1 - x and the order is turned as well, so the values still rise: 0.3
  // gives 0.7 first, then 0.1 gives 0.9.
  EXPECT_NEAR(x[0], 0.7, 1e-9);
  EXPECT_NEAR(x[1], 0.9, 1e-9);

  // Without abscissas of its own, a progression from 1 to 2 becomes one from 2 to 1.
  VyrQelExtIStPartition1D* other = Segment(2, {0, 0, 0}, {15, 0, 0});
  VyrIQelStSpec* progress = Spec("VyrQelStudioDistributionSpecObj", {other});
  ASSERT_NE(progress, nullptr);
  Set(progress, "DistributionType", std::string("Progress"));
  Set(progress, "Size1", 1.0);
  Set(progress, "Size2", 2.0);
  Set(progress, "Reverse", 1);
  x = Abscissas(progress, other);
  ASSERT_GE(x.size(), 2u);
  // The first value is the length of the first edge and 1 minus the last value that of the last
  // edge, both as fractions. Reversed, the first edge must be the longer one.
  EXPECT_GT(x.front(), 1.0 - x.back());
  // Multiplying by the length of 15 turns the fraction back into a size. The tolerance is wide
  // because a whole number of edges has to fill the length, so the end sizes need not be met
  // exactly.
  EXPECT_NEAR(x.front() * 15.0, 2.0, 0.3);
}

TEST_F(DistributionSpec, ALoopOfTwoEdgesAnUnknownTypeAndAForeignPartitionAreRefused)
{
  // The last point repeats the first, which closes the curve, and no vertices are passed for it.
  VyrQelExtIStPartition1D* loop = Edge(1, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}}, {});
  VyrIQelStSpec* spec = Spec("VyrQelStudioDistributionSpecObj", {loop});
  ASSERT_NE(spec, nullptr);
  Set(spec, "DistributionType", std::string("Isometric"));
  Set(spec, "NbElements", 2);
  // Even an explicit minimum of one edge does not lift the loop rule: two edges on a closed curve
  // stay invalid.
  Set(spec, "NbMinEdges", 1);
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  EXPECT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecInvalid);
  VyrQelStSpecCondition condition;
  // The two calls report the refusal differently: ComputeState succeeds and puts it in the state,
  // while ComputeMeshCondition fails itself.
  EXPECT_EQ(spec->ComputeMeshCondition(loop, condition), E_UNEXPECTED);

  VyrQelExtIStPartition1D* edge = Segment(2, {0, 0, 0}, {10, 0, 0});
  VyrIQelStSpec* unknown = Spec("VyrQelStudioDistributionSpecObj", {edge});
  ASSERT_NE(unknown, nullptr);
  Set(unknown, "DistributionType", std::string("Spiral"));
  EXPECT_EQ(unknown->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecInvalid);

  VyrIQelStSpec* iso = Spec("VyrQelStudioDistributionSpecObj", {edge});
  ASSERT_NE(iso, nullptr);
  Set(iso, "DistributionType", std::string("Isometric"));
  Set(iso, "NbElements", 3);
  // This partition belongs to the same studio but was not given to the spec, which is enough for
  // it to be refused.
  VyrQelExtIStPartition1D* foreign = Segment(3, {0, 0, 0}, {0, 5, 0});
  int n = 0;
  double* values = nullptr;
  EXPECT_EQ(iso->ComputeAbscissa(foreign, n, values), E_FAIL);
  EXPECT_EQ(values, nullptr);
}

TEST_F(DistributionSpec, AMinimalSpecGivesThePartitionsSmallestCount)
{
  VyrQelExtIStPartition1D* edge = Segment(1, {0, 0, 0}, {10, 0, 0});
  VyrQelExtIStPartition1D* loop = Edge(2, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}}, {});
  VyrIQelStSpec* open = Spec("VyrQelStudioDistributionSpecMinimalObj", {edge});
  VyrIQelStSpec* closed = Spec("VyrQelStudioDistributionSpecMinimalObj", {loop});
  ASSERT_NE(open, nullptr);
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(EdgeCount(open, edge), 1);
  // No attribute is set on either spec; the count comes from the shape alone. An open curve can do
  // with one edge, while a closed one needs three to enclose anything.
  EXPECT_EQ(EdgeCount(closed, loop), 3);
}

namespace
{
using HostDistribution = VyrTestDistribution;
}  // namespace

TEST_F(DistributionSpec, TheHostsDistributionBecomesAttributes)
{
  struct Case
  {
    const char* name;
    // As the cases show, 1 loads as Isometric, 2 and 3 as Progress with the attribute Type at 0
    // and 1, and 7 succeeds but leaves the type empty.
    int type;
    // Tells which of the values below count. For a progression the cases use 1 for count and
    // ratio, 2 for count and first size, 4 for ratio and first size, and 6 for two sizes.
    int mode;
    int elements;
    double size1;
    double size2;
    double ratio;
    // When this and reverse are both set, the end values are exchanged on loading: sizes 1 and 2
    // become 2 and 1, and a ratio of 4 becomes 0.25. With reverse alone, the ratio of 2 stays as
    // it is.
    unsigned char symmetric;
    unsigned char reverse;
    HRESULT expected;
    const char* distributionType;
    std::vector<std::pair<const char*, double>> values;  // read back as doubles, integers as ints
  };
  // The failing cases show that loading is not undone: the type is already written when a value is
  // refused, and in the case without a second size the first size is there too.
  const std::vector<Case> cases = {
      {"isometric count", 1, 1, 5, 0.0, 0.0, 0.0, 0, 0, S_OK, "Isometric", {{"NbElements", 5}}},
      {"isometric size", 1, 2, 0, 3.0, 0.0, 0.0, 0, 0, S_OK, "Isometric", {{"Size1", 3.0}, {"SizeValue", 3.0}}},
      {"progress count and ratio", 3, 1, 4, 0.0, 0.0, 2.0, 0, 1, S_OK, "Progress",
       {{"Type", 1}, {"NbElements", 4}, {"Ratio21", 2.0}, {"Reverse", 1}}},
      {"symmetric and reversed sizes", 2, 6, 0, 1.0, 2.0, 0.0, 1, 1, S_OK, "Progress",
       {{"Type", 0}, {"Size1", 2.0}, {"Size2", 1.0}, {"Symmetric", 1}, {"Reverse", 1}}},
      // A size that is not given stays 0.0 when the ends exchange, for the law to complete.
      {"symmetric and reversed ratio and first size", 2, 4, 0, 1.0, 0.0, 2.0, 1, 1, S_OK, "Progress",
       {{"Size1", 0.0}, {"Size2", 1.0}, {"Ratio21", 0.5}, {"SizeValue", 1.0}}},
      {"symmetric and reversed count and ratio", 3, 1, 5, 0.0, 0.0, 4.0, 1, 1, S_OK, "Progress",
       {{"NbElements", 5}, {"Size1", 0.0}, {"Size2", 0.0}, {"Ratio21", 0.25}}},
      {"symmetric and reversed count and first size", 2, 2, 5, 1.0, 0.0, 0.0, 1, 1, S_OK, "Progress",
       {{"NbElements", 5}, {"Size1", 0.0}, {"Size2", 1.0}}},
      {"no element", 2, 2, 0, 1.0, 0.0, 0.0, 0, 0, E_FAIL, "Progress", {}},
      {"negative ratio", 3, 5, 0, 1.0, 0.0, -1.0, 0, 0, E_FAIL, "Progress", {}},
      {"no isometric size", 1, 2, 0, 0.0, 0.0, 0.0, 0, 0, E_FAIL, "Isometric", {}},
      {"no second size", 2, 6, 0, 1.0, 0.0, 0.0, 0, 0, E_FAIL, "Progress", {{"Size1", 1.0}}},
      {"unknown type", 7, 1, 0, 0.0, 0.0, 0.0, 0, 0, S_OK, "", {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelExtIStPartition1D* edge = Segment(static_cast<unsigned int>(specs.size() + 1), {0, 0, 0}, {10, 0, 0});
    VyrIQelStSpec* spec = Spec("VyrQelStudioDistributionSpecObj", {edge});
    ASSERT_NE(spec, nullptr);
    auto* host = new HostDistribution();
    host->type = c.type;
    host->mode = c.mode;
    host->elements = c.elements;
    host->size1 = c.size1;
    host->size2 = c.size2;
    host->ratio = c.ratio;
    host->symmetric = c.symmetric;
    host->reverse = c.reverse;
    auto* local = new VyrEQelLocalSpecificationADP();
    VyrListPtr<VyrBaseUnknown> references;
    references.Append(host);
    ASSERT_EQ(local->SetExternalReferences("VyrQelStudioDistribution", references), S_OK);
    // The test gives up its own reference once the local specification has the host, so the load
    // below reaches it through that specification alone.
    host->Release();
    EXPECT_EQ(VyrEQelStDistributionSpec::LoadDistribution(spec, local), c.expected);
    VyrUnicodeString type;
    ASSERT_EQ(spec->GetLocalSpecification(VyrUnicodeString("DistributionType"), 1, &type), S_OK);
    // Checked after failures as well, since the type is expected to be set even when the values
    // are refused.
    EXPECT_TRUE(type == VyrUnicodeString(c.distributionType));
    for (const auto& [name, expected] : c.values)
    {
      SCOPED_TRACE(name);
      const std::string attribute(name);
      // These attributes are integers and must be read through the int overload; the others are
      // doubles.
      const bool integer = attribute == "NbElements" || attribute == "Type" || attribute == "Symmetric" ||
                           attribute == "Reverse";
      if (integer)
      {
        // No case expects -1, so a value that was not written cannot pass for a right one.
        int value = -1;
        ASSERT_EQ(spec->GetLocalSpecification(VyrUnicodeString(name), 1, &value), S_OK);
        EXPECT_EQ(value, static_cast<int>(expected));
      }
      else
      {
        double value = -1.0;
        ASSERT_EQ(spec->GetLocalSpecification(VyrUnicodeString(name), 1, &value), S_OK);
        EXPECT_EQ(value, expected);
      }
    }
    local->Release();
  }

  // A law hands its abscissas over; a local specification without a distribution is refused.
  VyrQelExtIStPartition1D* edge = Segment(99, {0, 0, 0}, {10, 0, 0});
  VyrIQelStSpec* spec = Spec("VyrQelStudioDistributionSpecObj", {edge});
  ASSERT_NE(spec, nullptr);
  auto* law = new HostDistribution();
  law->type = 4;
  law->elements = 3;
  // Two inner abscissas fit the three elements set above. They are handed over as they stand,
  // without the ends, hence the count of 2 below.
  law->abscissas = {0.25, 0.5};
  auto* local = new VyrEQelLocalSpecificationADP();
  VyrListPtr<VyrBaseUnknown> references;
  references.Append(law);
  ASSERT_EQ(local->SetExternalReferences("VyrQelStudioDistribution", references), S_OK);
  law->Release();
  EXPECT_EQ(VyrEQelStDistributionSpec::LoadDistribution(spec, local), S_OK);
  int count = 0;
  ASSERT_EQ(spec->GetNumberOfValues(VyrUnicodeString("Abscissas"), count), S_OK);
  EXPECT_EQ(count, 2);
  local->Release();
  auto* empty = new VyrEQelLocalSpecificationADP();
  // This specification has no external reference at all, so there is no distribution to find.
  EXPECT_EQ(VyrEQelStDistributionSpec::LoadDistribution(spec, empty), E_FAIL);
  // An object under the distribution's name that is no distribution is refused too.
  auto* other = new VyrEQelLocalSpecificationADP();
  VyrListPtr<VyrBaseUnknown> strangers;
  // The empty specification serves as the stranger: a valid object, stored under the expected
  // name, but of another class. It must therefore not be released before the load below.
  strangers.Append(empty);
  ASSERT_EQ(other->SetExternalReferences("VyrQelStudioDistribution", strangers), S_OK);
  EXPECT_EQ(VyrEQelStDistributionSpec::LoadDistribution(spec, other), E_FAIL);
  other->Release();
  // A missing specification is a wrong argument, a different answer from the E_FAIL for one that
  // holds no distribution.
  EXPECT_EQ(VyrEQelStDistributionSpec::LoadDistribution(spec, nullptr), E_INVALIDARG);
  empty->Release();
}

TEST_F(DistributionSpec, ASymmetricProgressionReadBackwardsMovesItsEndSizeToTheMiddle)
{
  // Five edges of an arithmetic progression, symmetric, on a segment of length 10: the size or
  // ratio the host gives for the end edges is the middle edge's once reversed.
  struct Case
  {
    const char* name;
    int mode;
    double size1;
    double ratio;
    double end;     // f with 2f + 2(f + d) + (f + 2d) = 10
    double middle;  // f + 2d
  };
  // The lengths add up to 5f + 4d = 10. In the first case the middle f + 2d is 1, which gives f =
  // 8/3. In the second the end is twice the middle m, so 3f + 2m = 8m = 10, m = 1.25 and f = 2.5.
  for (const Case& c : {Case{"count and first size", 2, 1.0, 0.0, 8.0 / 3.0, 1.0},
                        Case{"count and ratio", 1, 0.0, 2.0, 2.5, 1.25}})
  {
    SCOPED_TRACE(c.name);
    VyrQelExtIStPartition1D* edge = Segment(static_cast<unsigned int>(specs.size() + 1), {0, 0, 0}, {10, 0, 0});
    VyrIQelStSpec* spec = Spec("VyrQelStudioDistributionSpecObj", {edge});
    ASSERT_NE(spec, nullptr);
    auto* host = new HostDistribution();
    host->type = 2;
    host->mode = c.mode;
    host->elements = 5;
    host->size1 = c.size1;
    host->ratio = c.ratio;
    host->symmetric = 1;
    host->reverse = 1;
    auto* local = new VyrEQelLocalSpecificationADP();
    VyrListPtr<VyrBaseUnknown> references;
    references.Append(host);
    ASSERT_EQ(local->SetExternalReferences("VyrQelStudioDistribution", references), S_OK);
    host->Release();
    EXPECT_EQ(VyrEQelStDistributionSpec::LoadDistribution(spec, local), S_OK);
    local->Release();

    const std::vector<double> x = Abscissas(spec, edge);
    ASSERT_EQ(x.size(), 4u);
    std::vector<double> lengths;
    double previous = 0.0;
    // Turns the abscissas into edge lengths by taking the step from the previous node, times the
    // partition's length of 10.
    for (double value : x)
    {
      lengths.push_back(10.0 * (value - previous));
      previous = value;
    }
    // The last edge runs to the end of the curve, which the abscissas do not contain, so it is
    // added by hand.
    lengths.push_back(10.0 * (1.0 - previous));
    // Symmetric about the middle edge; in an arithmetic progression the second and fourth edges
    // are the mean of their neighbours. The second case gives 2.5, 1.875, 1.25, 1.875 and 2.5.
    const std::vector<double> expected = {c.end, (c.end + c.middle) / 2.0, c.middle, (c.end + c.middle) / 2.0,
                                          c.end};
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_NEAR(lengths[i], expected[i], 1e-9) << "edge " << i;
  }
}

TEST_F(DistributionSpec, TheEdgesOfTheDistributionWidenTheStudiosSizeRangeToTheirOwn)
{
  struct Case
  {
    const char* name;
    double size;
    int elements;
    // Edges of 1 lower the minimum to 0.95 x 1 = 0.95, and edges of 5 raise the maximum to 1.05 x
    // 5 = 5.25. Edges of 10/3 touch neither bound.
    double minimum;
    double maximum;
  };
  // The studio asks for sizes from 2 to 5; the edges of the 10 long partition come out at 1, 5,
  // 10/3 or 10. Within 5 % of a bound counts as reaching it; a single edge has no inner node and
  // reports no size.
  for (const Case& c : {Case{"shorter than the minimum", 1.0, 0, 0.95, 5.0}, Case{"at the maximum", 0.0, 2, 2.0, 5.25},
                        Case{"within the range", 0.0, 3, 2.0, 5.0}, Case{"one edge", 0.0, 1, 2.0, 5.0}})
  {
    SCOPED_TRACE(c.name);
    // All passes share one studio, whose range the previous case may have widened. Asking again
    // restores it: the second case expects a minimum of 2.0 after the first has reached 0.95.
    test.studio->SetMinMeshSize(2.0);
    test.studio->SetMaxMeshSize(5.0);
    VyrQelExtIStPartition1D* edge = Segment(static_cast<unsigned int>(specs.size() + 1), {0, 0, 0}, {10, 0, 0});
    VyrIQelStSpec* spec = Spec("VyrQelStudioDistributionSpecObj", {edge});
    ASSERT_NE(spec, nullptr);
    Set(spec, "DistributionType", std::string("Isometric"));
    Set(spec, "SizeValue", c.size);
    Set(spec, "NbElements", c.elements);
    EXPECT_EQ(spec->CheckMeshSizes(nullptr), E_INVALIDARG);
    ASSERT_EQ(spec->CheckMeshSizes(test.studio), S_OK);
    // The argument 1 reads the range as widened by the specs, and 0 the one that was asked for.
    EXPECT_NEAR(test.studio->GetMinMeshSize(1), c.minimum, 1e-9);
    EXPECT_NEAR(test.studio->GetMaxMeshSize(1), c.maximum, 1e-9);
    // What the user asked stays as asked.
    EXPECT_EQ(test.studio->GetMinMeshSize(0), 2.0);
    EXPECT_EQ(test.studio->GetMaxMeshSize(0), 5.0);
  }
}

namespace
{
// A size map that only keeps the sizes put on it and whether they were imposed.
class RecordingSizeMap : public VyrTestSizeMap
{
public:
  // Ignores the point and the last argument, and reports success so that the spec goes on to its
  // next node.
  HRESULT SetSizeOnPoint(const VyrQel2DPointOnSupport*, double value, double) override
  {
    sizes.push_back(value);
    return S_OK;
  }

  // Kept in the order of the calls, one entry per sized node, so the length of the list tells how
  // many nodes were reached.
  std::vector<double> sizes;
};
}  // namespace

TEST_F(DistributionSpec, TheSizeMapTakesTheEdgeLengthsOfADistributionThatIsComputed)
{
  // Four edges of 2.5 on a 10 long partition: every node, the ends included, gets 2.5.
  VyrQelExtIStPartition1D* edge = Segment(1, {0, 0, 0}, {10, 0, 0});
  VyrIQelStSpec* iso = Spec("VyrQelStudioDistributionSpecObj", {edge});
  ASSERT_NE(iso, nullptr);
  Set(iso, "DistributionType", std::string("Isometric"));
  Set(iso, "NbElements", 4);
  auto* map = new RecordingSizeMap();
  ASSERT_EQ(iso->UpdateSizeMap(map, nullptr), S_OK);
  // Four edges have five nodes. The ends count here, unlike in the abscissas, which would be
  // three.
  ASSERT_EQ(map->sizes.size(), 5u);
  for (double size : map->sizes)
    EXPECT_NEAR(size, 2.5, 1e-9);
  EXPECT_EQ(map->imposed, 2);
  map->Release();

  // A single edge: both ends get its length.
  Set(iso, "NbElements", 1);
  // The spec has already computed four edges; without the reset the new count might not reach the
  // second map.
  iso->ResetComputation();
  map = new RecordingSizeMap();
  ASSERT_EQ(iso->UpdateSizeMap(map, nullptr), S_OK);
  ASSERT_EQ(map->sizes.size(), 2u);
  for (double size : map->sizes)
    EXPECT_NEAR(size, 10.0, 1e-9);
  EXPECT_EQ(map->imposed, 2);
  map->Release();

  // A distribution that cannot be computed puts no size on the map, not even the partition's
  // length, and its failure is the update's: an unknown type, and an isometric law with neither
  // a size nor a number of elements, which the 1D mesher refuses once it has found the ends, and
  // a law without abscissas.
  struct Failing
  {
    const char* type;
    HRESULT expected;
  };
  // Tag 1 is taken by the partition above.
  unsigned int tag = 2;
  for (const Failing& failing :
       {Failing{"Spiral", E_FAIL}, Failing{"Isometric", E_UNEXPECTED}, Failing{"Law", E_FAIL}})
  {
    SCOPED_TRACE(failing.type);
    VyrQelExtIStPartition1D* other = Segment(tag++, {0, 0, 0}, {10, 0, 0});
    VyrIQelStSpec* spec = Spec("VyrQelStudioDistributionSpecObj", {other});
    ASSERT_NE(spec, nullptr);
    // Only the type is set: no size, count or abscissas. That is what makes the isometric case and
    // the law fail, while the unknown type fails by its name.
    Set(spec, "DistributionType", std::string(failing.type));
    map = new RecordingSizeMap();
    EXPECT_EQ(spec->UpdateSizeMap(map, nullptr), failing.expected);
    // The list must be empty and not merely short: sizes put on the map before the failure was
    // noticed would show here.
    EXPECT_TRUE(map->sizes.empty());
    EXPECT_EQ(map->imposed, 0);
    map->Release();
  }
}

TEST_F(DistributionSpec, TheComputedPointsOfAPartitionAreTheCallers)
{
  // Four edges on a 10 long partition: its two ends and three inner points, in order, which the
  // caller deletes.
  VyrQelExtIStPartition1D* edge = Segment(1, {0, 0, 0}, {10, 0, 0});
  VyrIQelStSpec* iso = Spec("VyrQelStudioDistributionSpecObj", {edge});
  ASSERT_NE(iso, nullptr);
  Set(iso, "DistributionType", std::string("Isometric"));
  Set(iso, "NbElements", 4);
  int count = -1;
  VyrQelPointOnSupport** points = nullptr;
  // The result includes the two ends, so four edges give five points.
  ASSERT_EQ(iso->ComputeDistribution(edge, count, points), S_OK);
  ASSERT_EQ(count, 5);
  ASSERT_NE(points, nullptr);
  for (int i = 0; i < count; ++i)
  {
    ASSERT_NE(points[i], nullptr);
    EXPECT_NEAR(points[i]->GetCoordinates()[0], 2.5 * i, 1e-9) << i;
    // The caller owns both levels: each point is deleted here and the array that held them after
    // the loop.
    delete points[i];
  }
  delete[] points;
  // The spec's own mesh is untouched.
  EXPECT_EQ(edge->GetNumberOf(VyrQelStTypeEdge), 0);

  count = -1;
  // Any non-null address will do, and it is not dereferenced by the test. It makes sure that the
  // null pointer checked below was written by the call and was not there from the start.
  points = reinterpret_cast<VyrQelPointOnSupport**>(&count);
  EXPECT_EQ(iso->ComputeDistribution(nullptr, count, points), E_INVALIDARG);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(points, nullptr);
}

TEST_F(DistributionSpec, AVertexIsMeshedAsAVertexAndASingleGivenPartitionIsTheOnlyOneSized)
{
  VyrQelExtIStPartition1D* first = Segment(1, {0, 0, 0}, {10, 0, 0});
  VyrQelExtIStPartition1D* second = Segment(2, {0, 0, 0}, {0, 6, 0});
  unsigned int nbFathers = 0;
  // The fathers of an edge partition are its end vertices. The count comes back through the
  // argument and is checked next, because a segment must have two.
  VyrIQelStPartition* vertex = first->GetFathers(nbFathers)[0];
  ASSERT_EQ(nbFathers, 2u);

  // A vertex given to the update goes to the vertex mesher: its node is already there.
  VyrIQelStSpec* spec = Spec("VyrQelStudioDistributionSpecObj", {first, second});
  ASSERT_NE(spec, nullptr);
  Set(spec, "DistributionType", std::string("Isometric"));
  Set(spec, "NbElements", 2);
  // S_FALSE says that nothing was left to do. The vertex is not among the spec's own partitions,
  // yet the update accepts it.
  EXPECT_EQ(spec->UpdateMesh(vertex), S_FALSE);
  EXPECT_EQ(vertex->GetNumberOf(VyrQelStTypeNode), 1);

  // The size map of one given partition: the other partition puts nothing on it.
  auto* map = new RecordingSizeMap();
  ASSERT_EQ(spec->UpdateSizeMap(map, second), S_OK);
  // Two edges on the length of 6 give three nodes of size 3. Had the first partition been sized
  // too, there would be three more entries, of size 5.
  ASSERT_EQ(map->sizes.size(), 3u);
  for (double size : map->sizes)
    EXPECT_NEAR(size, 3.0, 1e-9);
  map->Release();

  // A vertex among the partitions leaves the spec invalid; a spec without partitions has no
  // abscissas for any.
  VyrIQelStSpec* mixed = Spec("VyrQelStudioDistributionSpecObj", {first, vertex});
  ASSERT_NE(mixed, nullptr);
  Set(mixed, "DistributionType", std::string("Isometric"));
  Set(mixed, "NbElements", 2);
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  EXPECT_EQ(mixed->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecInvalid);

  VyrIQelStSpec* empty = nullptr;
  // Created without the Spec helper, which would set a list of partitions. The reference must
  // therefore be recorded by hand for TearDown.
  ASSERT_EQ(manager->CreateSpec("VyrQelStudioDistributionSpecObj", empty), S_OK);
  ASSERT_NE(empty, nullptr);
  specs.push_back(empty);
  Set(empty, "DistributionType", std::string("Isometric"));
  Set(empty, "NbElements", 2);
  // Starts at -1 so that the 0 checked below proves that the refused call resets its outputs.
  int n = -1;
  double* values = nullptr;
  EXPECT_EQ(empty->ComputeAbscissa(first, n, values), E_FAIL);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(values, nullptr);
}

// A boundary layer distributes its curves as an isometric distribution does, and answers for its
// own curves only: a single edge has no inner abscissa, another partition none at all.
TEST_F(DistributionSpec, ABoundaryLayerGivesTheAbscissasOfItsOwnCurvesOnly)
{
  VyrQelExtIStPartition1D* edge = Segment(1, {0, 0, 0}, {10, 0, 0});
  VyrQelExtIStPartition1D* other = Segment(2, {0, 5, 0}, {10, 5, 0});
  VyrIQelStSpec* layer = Spec("VyrQelStudioBoundaryLayerSpecObj", {edge});
  ASSERT_NE(layer, nullptr);
  Set(layer, "NbElements", 4);
  // Compared exactly, without a tolerance, which works because quarters have an exact binary form.
  EXPECT_EQ(Abscissas(layer, edge), (std::vector<double>{0.25, 0.5, 0.75}));
  EXPECT_EQ(EdgeCount(layer, edge), 4);
  Set(layer, "NbElements", 1);
  // Needed after the change of count, because the layer was already computed with four edges.
  layer->ResetComputation();
  EXPECT_TRUE(Abscissas(layer, edge).empty());

  VyrQelStSpecCondition condition;
  // Asking for the condition of a partition outside the layer is no error; it just comes back
  // without the exclusive kind. Asking for its abscissas, below, is one.
  ASSERT_EQ(layer->ComputeMeshCondition(other, condition), S_OK);
  EXPECT_NE(condition.Kind, VyrQelStConditionExclusive);
  // Runs the refusal for a partition outside the layer and for none at all. The casts give both
  // entries one type, which the braced list needs.
  for (VyrIQelStPartition* refused : {static_cast<VyrIQelStPartition*>(other), static_cast<VyrIQelStPartition*>(nullptr)})
  {
    int n = -1;
    // A non-null start value again, so that the null expected afterwards must come from the call.
    double* values = reinterpret_cast<double*>(&n);
    EXPECT_EQ(layer->ComputeAbscissa(refused, n, values), refused ? E_FAIL : E_INVALIDARG);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(values, nullptr);
  }
}

// On a bent curve the nodes of an even distribution lie at equal lengths along it, so its abscissas
// are k / n of the curve's length, whatever the chords between the nodes measure: for a boundary
// layer as for an isometric distribution.
TEST_F(DistributionSpec, OnABentCurveTheAbscissasAreEqualFractionsOfItsLength)
{
  // An L of legs 6 and 4: the node at length 7.5 lies past the bend, 1.8 from the one at 5.
  const std::vector<Point> bend = {{0, 0, 0}, {6, 0, 0}, {6, 4, 0}};
  for (const char* type : {"VyrQelStudioBoundaryLayerSpecObj", "VyrQelStudioDistributionSpecObj"})
  {
    SCOPED_TRACE(type);
    // The tags are 1 and 2 for the curves and 11, 12, 21 and 22 for their vertices, so neither
    // pass meets a tag of the other.
    const auto tag = static_cast<unsigned int>(specs.size() + 1);
    VyrQelExtIStPartition1D* edge =
        Edge(tag, bend, {Vertex(tag * 10 + 1, bend.front()), Vertex(tag * 10 + 2, bend.back())});
    VyrIQelStSpec* spec = Spec(type, {edge});
    ASSERT_NE(spec, nullptr);
    Set(spec, "DistributionType", std::string("Isometric"));
    Set(spec, "NbElements", 4);
    const std::vector<double> x = Abscissas(spec, edge);
    ASSERT_EQ(x.size(), 3u);
    // The legs add up to 10, so the nodes lie at lengths 2.5, 5 and 7.5. Abscissas built from
    // chords would differ, because the edge around the bend measures 1.8 straight across but 2.5
    // along the curve.
    for (std::size_t i = 0; i < x.size(); ++i)
      EXPECT_NEAR(x[i], 0.25 * static_cast<double>(i + 1), 1e-9) << i;
  }
}
