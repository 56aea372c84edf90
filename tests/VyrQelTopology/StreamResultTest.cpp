// The map from the tags of a saved topology to the objects of the replayed one: a table made from a
// loaded plate finds every vertex, edge and domain again under its own tag, and refuses what no longer
// matches.
#include "BuiltTopology.h"
#include "ClosedRim.h"
#include "SolidTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopObjectStreamtData.h"
#include "VyrQelTopOperCreateRegion.h"
#include "VyrQelTopOperatorLoad.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrTestPrinted.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
VyrQelTopObjectStreamtData* Record(std::int32_t kind, std::uint32_t tag, const std::vector<std::uint32_t>& bounds,
                                   const std::vector<double>& points, double measure = 0.0)
{
  auto* record = new VyrQelTopObjectStreamtData();
  record->kind = kind;
  record->oldTag = tag;
  record->numberOfBoundingTags = static_cast<std::int32_t>(bounds.size());
  if (!bounds.empty())
  {
    record->boundingTags = new std::uint32_t[bounds.size()];
    std::copy(bounds.begin(), bounds.end(), record->boundingTags);
  }
  record->numberOfPoints = static_cast<std::int32_t>(points.size() / 3);
  if (!points.empty())
  {
    record->points = new double[points.size()];
    std::copy(points.begin(), points.end(), record->points);
  }
  record->measure = measure;
  return record;
}

// The points at a quarter, half and three quarters of an edge's curve.
std::vector<double> Samples(const VyrQelTopEdge& edge)
{
  std::vector<double> points;
  for (const double f : {0.25, 0.5, 0.75})
  {
    double xyz[3];
    int segment = 0;
    edge.GetCurveOnSupport()->GetCoorOnTess(f * edge.GetLengthOnTess(), segment, xyz);
    points.insert(points.end(), xyz, xyz + 3);
  }
  return points;
}
}  // namespace

TEST(StreamResult, EveryObjectOfAnUnchangedTopologyComesBackUnderItsTag)
{
  VyrTestTopologyOf base(VyrTestBodies::Plate());
  VyrHandle<VyrQelTopOperatorLoad> load;
  load.Attach(new VyrQelTopOperatorLoad());
  load->SetTopology(&base.topology);
  ASSERT_EQ(load->Execute(), S_OK);
  VyrQelTopManager& manager = *base.manager;
  VyrQelTopologyStreamResult result(&manager);
  EXPECT_EQ(result.Add(nullptr), E_INVALIDARG);

  std::vector<std::uint32_t> tags;
  for (auto* vertex = static_cast<VyrQelTopVertex*>(manager.GetFirstVertex()); vertex;
       vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
  {
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    result.Add(Record(VyrQelTopObjectStreamtData::Vertex, vertex->GetTag(), {}, {xyz[0], xyz[1], xyz[2]}));
    tags.push_back(vertex->GetTag());
  }
  std::uint32_t longer = 0;
  for (auto* edge = static_cast<VyrQelTopEdge*>(manager.GetFirstEdge()); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetVertices(start, end);
    result.Add(Record(VyrQelTopObjectStreamtData::Edge, edge->GetTag(), {start->GetTag(), end->GetTag()},
                      Samples(*edge), edge->GetLengthOnTess()));
    tags.push_back(edge->GetTag());
    longer = edge->GetTag();
  }
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
  {
    result.Add(Record(VyrQelTopObjectStreamtData::Domain, domain->GetTag(), {}, {}));
    tags.push_back(domain->GetTag());
  }
  // A kind that the table does not know.
  result.Add(Record(4, 9999, {}, {}));
  result.SetNumberOfObjects(static_cast<std::uint32_t>(manager.GetNumberOfVertex()),
                            static_cast<std::uint32_t>(manager.GetNumberOfEdge()),
                            static_cast<std::uint32_t>(manager.GetNumberOfDomain()), 0);
  EXPECT_FALSE(result.IsUpdated());
  EXPECT_EQ(result.UpdateMap(), S_OK);
  EXPECT_TRUE(result.IsUpdated());
  for (const std::uint32_t tag : tags)
    EXPECT_EQ(result.GetNewTag(tag), tag) << "tag " << tag;
  EXPECT_EQ(result.GetNewTag(9999), 0u);
  EXPECT_EQ(result.GetNewTag(123456), 0u);
  EXPECT_EQ(result.GetNumberOfEdges(), static_cast<std::uint32_t>(manager.GetNumberOfEdge()));

  // An edge whose stored length differs by more than a thousandth is not taken for it.
  if (manager.GetTopologyVersion() >= 5)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(manager.GetObjectFromStreamNumber(longer));
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetVertices(start, end);
    result.Add(Record(VyrQelTopObjectStreamtData::Edge, 8888, {start->GetTag(), end->GetTag()}, Samples(*edge),
                      1.01 * edge->GetLengthOnTess()));
    EXPECT_EQ(result.UpdateMap(), S_OK);
    EXPECT_EQ(result.GetNewTag(8888), 0u);
    EXPECT_EQ(result.GetNewTag(longer), longer);
  }
  result.Reset();
  EXPECT_FALSE(result.IsUpdated());
  EXPECT_EQ(result.GetNewTag(tags.front()), 0u);
}

TEST(StreamResult, TheManagerHasItsStreamResultMapped)
{
  VyrTestTopologyOf base(VyrTestBodies::Plate());
  VyrHandle<VyrQelTopOperatorLoad> load;
  load.Attach(new VyrQelTopOperatorLoad());
  load->SetTopology(&base.topology);
  ASSERT_EQ(load->Execute(), S_OK);
  VyrQelTopManager& manager = *base.manager;
  manager.UpdateStreamResultMap();  // none yet: nothing to do
  auto* vertex = static_cast<VyrQelTopVertex*>(manager.GetFirstVertex());
  ASSERT_NE(vertex, nullptr);
  double xyz[3];
  vertex->GetCurrentCoor(xyz);
  auto* result = new VyrQelTopologyStreamResult(&manager);
  ASSERT_EQ(result->Add(Record(VyrQelTopObjectStreamtData::Vertex, vertex->GetTag(), {}, {xyz[0], xyz[1], xyz[2]})),
            S_OK);
  manager.SetTopologyStreamResult(result);
  manager.UpdateStreamResultMap();
  EXPECT_TRUE(result->IsUpdated());
  EXPECT_EQ(result->GetNewTag(vertex->GetTag()), vertex->GetTag());
}

// A domain recorded without bounds and without points can only be the one active domain of the
// manager: it comes back on a plate of one domain and not on a plate of two.
TEST(StreamResult, ADomainWithoutBoundsComesBackOnlyAsTheSingleActiveDomain)
{
  for (const int columns : {1, 2})
  {
    SCOPED_TRACE(columns);
    VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, columns, 1), 5.0);
    ASSERT_EQ(plate.built, S_OK);
    VyrQelTopManager& manager = plate.Manager();
    VyrQelTopDomain* domain = manager.GetFirstDomain();
    ASSERT_NE(domain, nullptr);
    int active = 0;
    for (VyrQelTopDomain* other = domain; other; other = static_cast<VyrQelTopDomain*>(other->GetNext()))
      active += other->IsActive() ? 1 : 0;
    ASSERT_EQ(active, columns);
    VyrQelTopologyStreamResult result(&manager);
    result.Add(Record(VyrQelTopObjectStreamtData::Domain, domain->GetTag(), {}, {}));
    EXPECT_EQ(result.UpdateMap(), S_OK);
    EXPECT_EQ(result.GetNewTag(domain->GetTag()), columns == 1 ? domain->GetTag() : 0u);
  }
}

// Once one of the two vertices of the hole's circle goes, the circle is one closed edge on the
// other; recorded with an end vertex that no longer exists, it is found again among the manager's
// closed edges by its sample points, while an open edge that lost an end is not restored.
TEST(StreamResult, AClosedEdgeWhoseVertexIsLostIsFoundAmongTheClosedEdges)
{
  VyrTestClosedRim hole;
  ASSERT_NE(hole.rim, nullptr);
  VyrTestBuiltTopology& plate = hole.plate;
  VyrQelTopManager& manager = plate.Manager();

  VyrQelTopologyStreamResult result(&manager);
  std::vector<std::uint32_t> closed;
  std::uint32_t open = 0;
  const std::uint32_t lost = 987654;
  for (auto* edge = static_cast<VyrQelTopEdge*>(manager.GetFirstEdge()); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!edge->IsActive() || !edge->HasStatus(VyrQelTopStatus::External) || !start || !end)
      continue;
    if (start == end)
    {
      result.Add(Record(VyrQelTopObjectStreamtData::Edge, edge->GetTag(), {lost, lost}, Samples(*edge),
                        edge->GetLengthOnTess()));
      closed.push_back(edge->GetTag());
    }
    else if (!open)
    {
      result.Add(Record(VyrQelTopObjectStreamtData::Edge, edge->GetTag(), {start->GetTag(), lost},
                        Samples(*edge), edge->GetLengthOnTess()));
      open = edge->GetTag();
    }
  }
  ASSERT_EQ(closed.size(), 1u);
  ASSERT_NE(open, 0u);
  EXPECT_EQ(result.UpdateMap(), S_OK);
  EXPECT_EQ(result.GetNewTag(closed.front()), closed.front());
  EXPECT_EQ(result.GetNewTag(open), 0u);
}

// The region of a box is found again from the domains that bound it, all of them and no other; a
// region recorded with a point, bounded by only some of its domains or by one of them twice, is not
// restored.
TEST(StreamResult, TheRegionOfABoxComesBackFromAllItsDomains)
{
  VyrTestSolidTopology box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  VyrQelTopManager& manager = box.Manager();
  // One domain on every face, with the tags of the edges that bound it.
  std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> domains;
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
  {
    VyrQelTopDomain* domain = manager.CreateDomain(face, 1);
    VyrQelTopDomainContour* contour = domain ? domain->CreateContour(1) : nullptr;
    ASSERT_NE(contour, nullptr);
    int count = 0;
    VyrQelTopEdgeUse** outer = face->GetFirstContour()->GetComponents(count);
    contour->AddComponents(outer, count);
    std::vector<std::uint32_t> edges;
    for (int i = 0; i < count; ++i)
      edges.push_back(outer[i]->GetEdge()->GetTag());
    domains.emplace_back(domain->GetTag(), edges);
  }
  VyrHandle<VyrQelTopOperCreateRegion> create;
  create.Attach(new VyrQelTopOperCreateRegion());
  create->SetTopology(&box.base.topology);
  create->SetOperands(box.Volume());
  ASSERT_EQ(create->Execute(), S_OK);
  const VyrQelTopRegion* region = create->GetRegion();
  ASSERT_NE(region, nullptr);
  ASSERT_EQ(region->GetNumberOfDomains(), 6);

  VyrQelTopologyStreamResult result(&manager);
  for (auto* vertex = static_cast<VyrQelTopVertex*>(manager.GetFirstVertex()); vertex;
       vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
  {
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    result.Add(Record(VyrQelTopObjectStreamtData::Vertex, vertex->GetTag(), {}, {xyz[0], xyz[1], xyz[2]}));
  }
  for (auto* edge = static_cast<VyrQelTopEdge*>(manager.GetFirstEdge()); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetVertices(start, end);
    result.Add(Record(VyrQelTopObjectStreamtData::Edge, edge->GetTag(), {start->GetTag(), end->GetTag()},
                      Samples(*edge), edge->GetLengthOnTess()));
  }
  std::vector<std::uint32_t> domainTags;
  for (const auto& [tag, edges] : domains)
  {
    result.Add(Record(VyrQelTopObjectStreamtData::Domain, tag, edges, {}));
    domainTags.push_back(tag);
  }
  ASSERT_EQ(domainTags.size(), 6u);
  const std::vector<std::uint32_t> someDomains(domainTags.begin(), domainTags.begin() + 5);
  std::vector<std::uint32_t> oneTwice = domainTags;
  oneTwice.push_back(domainTags.front());
  result.Add(Record(VyrQelTopObjectStreamtData::Region, region->GetTag(), domainTags, {}));
  result.Add(Record(VyrQelTopObjectStreamtData::Region, 7001, domainTags, {1, 2, 3}));
  result.Add(Record(VyrQelTopObjectStreamtData::Region, 7002, someDomains, {}));
  result.Add(Record(VyrQelTopObjectStreamtData::Region, 7003, {}, {}));
  result.Add(Record(VyrQelTopObjectStreamtData::Region, 7004, oneTwice, {}));
  EXPECT_EQ(result.UpdateMap(), S_OK);
  for (const std::uint32_t tag : domainTags)
    EXPECT_EQ(result.GetNewTag(tag), tag) << "domain " << tag;
  EXPECT_EQ(result.GetNewTag(region->GetTag()), region->GetTag());
  for (const std::uint32_t tag : {7001u, 7002u, 7003u, 7004u})
    EXPECT_EQ(result.GetNewTag(tag), 0u) << "region " << tag;
}

namespace
{
// A vertex recorded far from the plate is not restored: what the matching says of it is written only
// once the topology prints. Runs in a process of its own, where no print switch exists before.
int TellsWhatIsNotRestoredOnlyWhileTheTopologyPrints()
{
  int failed = 0;
  {
    VyrTestTopologyOf base(VyrTestBodies::Plate());
    VyrHandle<VyrQelTopOperatorLoad> load;
    load.Attach(new VyrQelTopOperatorLoad());
    load->SetTopology(&base.topology);
    if (VyrQelTopPrint::Get() || FAILED(load->Execute()))
      return 2;
    VyrQelTopologyStreamResult result(base.manager.get());
    result.Add(Record(VyrQelTopObjectStreamtData::Vertex, 777, {}, {5000.0, 5000.0, 5000.0}));
    const auto map = [&result] {
      return VyrTestPrinted([&result] { result.UpdateMap(); });
    };
    const std::string silent = map();
    if (!silent.empty() || result.GetNewTag(777) != 0)
      failed |= 4;
    static VyrQelTopPrint* print = new VyrQelTopPrint();
    const std::string told = map();
    for (const char* line : {"VyrQelTopologyStreamResult::GetVertex: Vertex Not restored oldTag=777, dist=",
                             "VyrQelTopologyStreamResult::UpdateMap: Not restored oldTag=777, dim=0\n",
                             "VyrQelTopologyStreamResult::UpdateMap:  nbNotRestored=1/nbTotal=1, dim=0 \n"})
      if (told.find(line) == std::string::npos)
        failed |= 8;
    if (VyrQelTopPrint::Get() != print)
      failed |= 16;
  }
  return failed;
}
}  // namespace

TEST(StreamResultDeathTest, TellsWhatIsNotRestoredOnlyWhileTheTopologyPrints)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(TellsWhatIsNotRestoredOnlyWhileTheTopologyPrints()), ::testing::ExitedWithCode(0), "");
}
