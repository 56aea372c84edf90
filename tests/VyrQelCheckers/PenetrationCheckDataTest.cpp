// The records of a penetration check phase: identifiers turned into elements through the part maps,
// counting, and the merges that carry the penetration phase back to the source elements.
#include "VyrMapOfIntToInt.h"
#include "VyrPolyMeshImpl.h"
#include "VyrPolyTaggedMesh.h"
#include "VyrQelPenetrationCheckData.h"
#include "VyrQelPenetrationData.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
VyrMapOfIntToInt MapOf(std::initializer_list<std::pair<int, int>> pairs)
{
  VyrMapOfIntToInt map;
  for (const auto& [from, to] : pairs)
    map.Insert(from, to);
  return map;
}

std::vector<int> Values(const VyrRawCollint& list) { return std::vector<int>(list.begin(), list.end()); }

struct Records
{
  VyrRawCollint elements, zones, types, others;
  VyrListPtrVyrQelPenetrationData data;
};

Records Read(const VyrQelPenetrationCheckData& data, int key)
{
  Records records;
  EXPECT_EQ(data.GetRecords(key, records.elements, records.zones, records.types, records.others, records.data), S_OK);
  return records;
}
}  // namespace

TEST(PenetrationCheckData, IdentifiersBecomeElementsThroughTheMaps)
{
  VyrQelPenetrationCheckData data;
  const VyrMapOfIntToInt triangles = MapOf({{1, 7}, {2, 7}, {3, 8}, {4, 9}});
  EXPECT_EQ(data.AddRecord(1, 1, 1, 3, 2, nullptr, nullptr), E_FAIL);  // no key yet
  EXPECT_EQ(data.SetPartMap(-1, &triangles), E_INVALIDARG);
  ASSERT_EQ(data.SetPartMap(1, &triangles), S_OK);
  EXPECT_EQ(data.AddRecord(2, 1, 1, 3, 2, nullptr, nullptr), E_FAIL);  // unknown key

  EXPECT_EQ(data.AddRecord(1, 5, 1, 3, 2, nullptr, nullptr), S_FALSE);
  EXPECT_TRUE(Read(data, 1).elements.IsEmpty());

  // Three triangles of element 7 and one of 8 in one zone: a record each; the same zone and other part
  // again adds nothing, another zone adds again.
  const std::vector<int> tags{1, 2, 3, 2};
  ASSERT_EQ(data.AddTriangleRecords(1, tags, 4, 3, 2, nullptr), S_OK);
  EXPECT_EQ(Values(Read(data, 1).elements), (std::vector<int>{7, 8}));
  ASSERT_EQ(data.AddTriangleRecords(1, tags, 4, 3, 2, nullptr), S_OK);
  EXPECT_EQ(Values(Read(data, 1).elements), (std::vector<int>{7, 8}));
  ASSERT_EQ(data.AddTriangleRecords(1, std::vector<int>{4}, 6, 1, 2, nullptr), S_OK);
  EXPECT_EQ(data.GetHighestZone(), 6);

  // The triangles of an interference mesh carry their numbers in the exported mesh as tags.
  auto source = std::make_unique<VyrPolyMeshImpl>();
  for (int v = 0; v < 6; ++v)
  {
    const double xyz[3] = {static_cast<double>(v), 0.0, 0.0};
    source->AddVertex(xyz);
  }
  for (int t = 0; t < 4; ++t)
    source->AddTriangle(1 + t, 2 + t, 3 + t);
  const auto taken = VyrPolyTaggedMesh::Extract(*source, {3, 4});
  ASSERT_EQ(data.AddMeshRecords(1, taken.get(), 7, 2, 3, nullptr), S_OK);
  EXPECT_EQ(Values(Read(data, 1).elements), (std::vector<int>{7, 8, 9, 8, 9}));

  VyrRawCollint all;
  ASSERT_EQ(data.GetElements(1, all, nullptr, nullptr), S_OK);
  EXPECT_EQ(Values(all), (std::vector<int>{7, 8, 9, 8, 9}));
  VyrRawCollint ofZone;
  const int zone = 7;
  const int type = 2;
  ASSERT_EQ(data.GetElements(1, ofZone, &zone, &type), S_OK);
  EXPECT_EQ(Values(ofZone), (std::vector<int>{8, 9}));

  int nbKeys = 0, withRecords = 0, nbRecords = 0;
  const VyrRawCollint types{1, 2, 3};
  VyrRawCollint perType;
  ASSERT_EQ(data.CountRecords(nbKeys, withRecords, nbRecords, &perType, &types), S_OK);
  EXPECT_EQ(nbKeys, 1);
  EXPECT_EQ(withRecords, 1);
  EXPECT_EQ(nbRecords, 5);
  EXPECT_EQ(Values(perType), (std::vector<int>{1, 2, 2}));
}

TEST(PenetrationCheckData, AddingManyKeysKeepsTheRecordsOfTheFirst)
{
  VyrQelPenetrationCheckData data;
  const VyrMapOfIntToInt identity = MapOf({{0, 0}, {1, 1}});
  ASSERT_EQ(data.SetPartMap(1, &identity), S_OK);
  ASSERT_EQ(data.AddRecord(1, 1, 1, 2, 5, nullptr, nullptr), S_OK);
  for (int key = 2; key < 300; ++key)
    ASSERT_EQ(data.SetPartMap(key, &identity), S_OK);
  EXPECT_EQ(data.GetNbParts(), 299);
  EXPECT_EQ(Values(Read(data, 1).elements), (std::vector<int>{1}));
  EXPECT_EQ(Values(Read(data, 1).others), (std::vector<int>{5}));
}

TEST(PenetrationCheckData, ASecondDataTakesTheElementFurther)
{
  // Vertex 4 of a solid's body is its node 2, which stands for node 11 of the source part.
  VyrQelPenetrationCheckData source;
  const VyrMapOfIntToInt nodes = MapOf({{2, 11}});
  ASSERT_EQ(source.SetPartMap(1, &nodes), S_OK);
  VyrQelPenetrationCheckData data;
  const VyrMapOfIntToInt vertices = MapOf({{4, 2}, {5, 3}});
  ASSERT_EQ(data.SetPartMap(1, &vertices), S_OK);
  ASSERT_EQ(data.AddRecord(1, 4, 1, 2, 2, nullptr, &source), S_OK);
  ASSERT_EQ(data.AddRecord(1, 5, 1, 2, 2, nullptr, &source), S_OK);
  EXPECT_EQ(Values(Read(data, 1).elements), (std::vector<int>{11, 3}));
}

TEST(PenetrationCheckData, MergedPenetrationsLandOnTheirSourceElements)
{
  VyrQelPenetrationData deep;
  deep.depth = 0.5;
  // The filtering found elements 3 and 4 of part 1 near part 2 (zone 1), element 5 intersecting part
  // 2 (zone 2) and element 6 near part 3 (zone 3); then solids 0, 1, 2 were made on elements 3, 4, 5.
  VyrQelPenetrationCheckData filter;
  const VyrMapOfIntToInt triangles = MapOf({{30, 3}, {40, 4}, {50, 5}, {60, 6}});
  ASSERT_EQ(filter.SetPartMap(1, &triangles), S_OK);
  ASSERT_EQ(filter.AddRecord(1, 30, 1, 1, 2, nullptr, nullptr), S_OK);
  ASSERT_EQ(filter.AddRecord(1, 40, 1, 1, 2, nullptr, nullptr), S_OK);
  ASSERT_EQ(filter.AddRecord(1, 50, 2, 3, 2, nullptr, nullptr), S_OK);
  ASSERT_EQ(filter.AddRecord(1, 60, 3, 1, 3, nullptr, nullptr), S_OK);
  const VyrMapOfIntToInt solids = MapOf({{0, 3}, {1, 4}, {2, 5}});
  ASSERT_EQ(filter.SetPartMap(1, &solids), S_OK);
  EXPECT_EQ(filter.GetHighestZone(), 3);

  // The penetration phase: solid 0 penetrates part 2, solid 1 part 4 (which the filtering did not
  // see near it), solid 2 part 2 where the filtering saw an intersection.
  VyrQelPenetrationCheckData penetration;
  const VyrMapOfIntToInt solidTriangles = MapOf({{1, 0}, {2, 1}, {3, 2}});
  ASSERT_EQ(penetration.SetPartMap(1, &solidTriangles), S_OK);
  ASSERT_EQ(penetration.AddRecord(1, 1, 1, 2, 2, &deep, nullptr), S_OK);
  ASSERT_EQ(penetration.AddRecord(1, 2, 2, 2, 4, nullptr, nullptr), S_OK);
  ASSERT_EQ(penetration.AddRecord(1, 3, 1, 2, 2, nullptr, nullptr), S_OK);

  ASSERT_EQ(filter.MergeMapped(&penetration), S_OK);
  const Records merged = Read(filter, 1);
  // Element 3 confirmed (its zone shifted past the filtering's), element 4 dropped, element 5
  // confirmed at the intersection's type, element 6's lone clearance dropped.
  EXPECT_EQ(Values(merged.elements), (std::vector<int>{3, 5}));
  EXPECT_EQ(Values(merged.types), (std::vector<int>{2, 3}));
  EXPECT_EQ(Values(merged.zones), (std::vector<int>{4, 4}));
  EXPECT_EQ(merged.data[1], &deep);
  EXPECT_EQ(Values(Read(penetration, 1).types), (std::vector<int>{2, 2, 3}));
  EXPECT_EQ(filter.GetHighestZone(), 4);
}

TEST(PenetrationCheckData, AnIntersectionOfTheFilteringStaysUnconfirmed)
{
  VyrQelPenetrationCheckData filter;
  const VyrMapOfIntToInt solids = MapOf({{0, 3}});
  ASSERT_EQ(filter.SetPartMap(1, &solids), S_OK);
  ASSERT_EQ(filter.SetRecords(1, VyrRawCollint{3, 7}, VyrRawCollint{1, 1}, VyrRawCollint{1, 3}, VyrRawCollint{2, 2},
                              VyrListPtrVyrQelPenetrationData(std::vector<VyrQelPenetrationData*>(2, nullptr))),
            S_OK);
  VyrQelPenetrationCheckData penetration;
  ASSERT_EQ(penetration.MergeMapped(nullptr), E_INVALIDARG);
  ASSERT_EQ(filter.MergeMapped(&penetration), S_OK);
  EXPECT_EQ(Values(Read(filter, 1).elements), (std::vector<int>{7}));
  EXPECT_EQ(Values(Read(filter, 1).types), (std::vector<int>{3}));
}

TEST(PenetrationCheckData, AnUnconfirmedElementKeepsOneRecordPerOtherPart)
{
  // Element 7 intersects part 2 in two findings (zones 1 and 2) and penetrates part 3 (zone 3);
  // element 3 penetrates part 2 in zone 1 and is confirmed. Nothing confirms element 7: its first
  // record against each other part stays, and the second finding against part 2 does not, as a
  // record kept for the element already names that part.
  VyrQelPenetrationCheckData filter;
  const VyrMapOfIntToInt solids = MapOf({{0, 3}});
  ASSERT_EQ(filter.SetPartMap(1, &solids), S_OK);
  ASSERT_EQ(filter.SetRecords(1, VyrRawCollint{3, 7, 7, 7}, VyrRawCollint{1, 1, 2, 3}, VyrRawCollint{2, 3, 3, 2},
                              VyrRawCollint{2, 2, 2, 3},
                              VyrListPtrVyrQelPenetrationData(std::vector<VyrQelPenetrationData*>(4, nullptr))),
            S_OK);
  VyrQelPenetrationCheckData penetration;
  const VyrMapOfIntToInt solidTriangles = MapOf({{5, 0}});
  ASSERT_EQ(penetration.SetPartMap(1, &solidTriangles), S_OK);
  ASSERT_EQ(penetration.AddRecord(1, 5, 1, 2, 2, nullptr, nullptr), S_OK);

  ASSERT_EQ(filter.MergeMapped(&penetration), S_OK);
  const Records merged = Read(filter, 1);
  EXPECT_EQ(Values(merged.elements), (std::vector<int>{3, 7, 7}));
  EXPECT_EQ(Values(merged.zones), (std::vector<int>{1, 1, 3}));
  EXPECT_EQ(Values(merged.types), (std::vector<int>{2, 3, 2}));
  EXPECT_EQ(Values(merged.others), (std::vector<int>{2, 2, 3}));
}

TEST(PenetrationCheckData, MissingRecordsComeWithTheirZonesShifted)
{
  VyrQelPenetrationCheckData own;
  const VyrMapOfIntToInt ownMap = MapOf({{10, 4}});
  ASSERT_EQ(own.SetPartMap(1, &ownMap), S_OK);
  ASSERT_EQ(own.AddRecord(1, 10, 2, 2, 2, nullptr, nullptr), S_OK);
  VyrQelPenetrationCheckData other;
  const VyrMapOfIntToInt otherMap = MapOf({{10, 4}, {11, 9}});
  ASSERT_EQ(other.SetPartMap(1, &otherMap), S_OK);
  ASSERT_EQ(other.AddRecord(1, 10, 1, 1, 2, nullptr, nullptr), S_OK);
  ASSERT_EQ(other.AddRecord(1, 11, 2, 1, 2, nullptr, nullptr), S_OK);

  ASSERT_EQ(own.ResetMapsToRecords(), S_OK);
  ASSERT_EQ(own.MergeMissing(nullptr), E_INVALIDARG);
  ASSERT_EQ(own.MergeMissing(&other), S_OK);
  const Records merged = Read(own, 1);
  // Element 9 is new here: it comes first, its zone past ours; element 4 keeps its own record.
  EXPECT_EQ(Values(merged.elements), (std::vector<int>{9, 4}));
  EXPECT_EQ(Values(merged.zones), (std::vector<int>{4, 2}));
  EXPECT_EQ(own.GetHighestZone(), 4);
}

TEST(PenetrationCheckData, UnconfirmedPenetrationsOfAConfirmedFindingJoinItsZone)
{
  VyrQelPenetrationData deep;
  // Zone 1 of the filtering: elements 3 and 7 penetrating part 2; zone 4: element 9 penetrating it.
  // Only element 3 has a solid (0), which the penetration phase confirms in its zone 2.
  VyrQelPenetrationCheckData filter;
  const VyrMapOfIntToInt triangles = MapOf({{90, 9}});
  ASSERT_EQ(filter.SetPartMap(1, &triangles), S_OK);
  ASSERT_EQ(filter.AddRecord(1, 90, 4, 2, 2, nullptr, nullptr), S_OK);
  const VyrMapOfIntToInt solids = MapOf({{0, 3}});
  ASSERT_EQ(filter.SetPartMap(1, &solids), S_OK);
  ASSERT_EQ(filter.SetRecords(1, VyrRawCollint{3, 7, 9}, VyrRawCollint{1, 1, 4}, VyrRawCollint{2, 2, 2},
                              VyrRawCollint{2, 2, 2},
                              VyrListPtrVyrQelPenetrationData(std::vector<VyrQelPenetrationData*>(3, nullptr))),
            S_OK);

  VyrQelPenetrationCheckData penetration;
  const VyrMapOfIntToInt solidTriangles = MapOf({{5, 0}});
  ASSERT_EQ(penetration.SetPartMap(1, &solidTriangles), S_OK);
  ASSERT_EQ(penetration.AddRecord(1, 5, 2, 2, 2, &deep, nullptr), S_OK);

  ASSERT_EQ(filter.MergeMapped(&penetration), S_OK);
  const Records merged = Read(filter, 1);
  // Element 3 confirmed in zone 2 + 4; element 7, of its finding, follows it there with its data;
  // element 9, of another finding, keeps its own zone.
  EXPECT_EQ(Values(merged.elements), (std::vector<int>{3, 7, 9}));
  EXPECT_EQ(Values(merged.zones), (std::vector<int>{6, 6, 4}));
  EXPECT_EQ(Values(merged.types), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(merged.data[2], &deep);
  EXPECT_EQ(merged.data[3], nullptr);
  EXPECT_EQ(filter.GetHighestZone(), 6);
}
