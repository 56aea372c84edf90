// Geometry records of topological objects and the body table of a replayed stream: which records
// name the same geometry, how they count and sort, and how a stream's card identifiers and tags
// find a CAD cell again.

#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrQelList.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelPath.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopGeometryData.h"
#include "VyrRawCollint.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
VyrHandle<VyrQelPath> PathTo(VyrBody* body)
{
  VyrHandle<VyrQelPath> path;
  path.Attach(new VyrQelPath);
  path->SetBody(body);
  return path;
}

// The table's input for two bodies: a path to each, in order, and the card of each.
struct TableInput
{
  TableInput(VyrBody* first, VyrBody* second, int firstCard, int secondCard)
      : firstPath(PathTo(first)),
        secondPath(PathTo(second))
  {
    paths.Append(firstPath.Get());
    paths.Append(secondPath.Get());
    cards.Append(firstCard);
    cards.Append(secondCard);
  }
  VyrHandle<VyrQelPath> firstPath;
  VyrHandle<VyrQelPath> secondPath;
  VyrQelListOfPath paths;
  VyrRawCollint cards;
};
}  // namespace

TEST(GeometryData, RecordsOfOneCellCompareByTheirAbscissa)
{
  const VyrBody_var box = VyrTestBodies::Box();
  const auto path = PathTo(box.Get());
  VyrCell* edge = box->GetCell(1, 1);
  VyrCell* otherEdge = box->GetCell(1, 2);
  ASSERT_TRUE(edge && otherEdge);

  const VyrQelTopGeometryData start(edge, path.Get(), 1, 0u, 0.25);
  const VyrQelTopGeometryData near(edge, path.Get(), 1, 0u, 0.25 + 1e-4);
  const VyrQelTopGeometryData off(edge, path.Get(), 1, 0u, -1.0);
  const VyrQelTopGeometryData otherOff(edge, path.Get(), 1, 0u, 2.0);
  const VyrQelTopGeometryData other(otherEdge, path.Get(), 1, 0u, 0.25);
  EXPECT_TRUE(start.IsValid());
  EXPECT_EQ(start.GetCellTag(), edge->GetTag());
  EXPECT_EQ(start.IsEqual(&near, 1e-3), 1);
  EXPECT_EQ(start.IsEqual(&near, 1e-5), 0);
  EXPECT_EQ(start.IsEqual(&off, 1e-3), 0);
  EXPECT_EQ(off.IsEqual(&otherOff, 1e-3), 1);  // both beside the edge
  EXPECT_EQ(start.IsEqual(&other, 1e-3), 0);
  EXPECT_EQ(start.IsEqual(nullptr, 1e-3), 0);

  // Other cells still match when both records know their points and the points agree.
  const double point[3] = {1.0, 2.0, 3.0};
  const double close[3] = {1.0, 2.0, 3.0005};
  const VyrQelTopGeometryData secured(edge, path.Get(), 1, point, 0u, 0.25);
  const VyrQelTopGeometryData securedOther(otherEdge, path.Get(), 1, close, 0u, 0.25);
  EXPECT_TRUE(secured.IsCoordinatesSecured());
  EXPECT_EQ(secured.IsEqual(&securedOther, 1e-3), 1);
  EXPECT_EQ(secured.IsEqual(&securedOther, 1e-4), 0);

  // External records also need the same projection.
  VyrQelTopGeometryData externalA(edge, path.Get(), 1, 0u, 0.5);
  VyrQelTopGeometryData externalB(edge, path.Get(), 1, 0u, 0.5);
  externalA.SetGeometryExternal(true);
  EXPECT_EQ(externalA.IsEqual(&externalB, 1e-6), 0);
  externalB.SetGeometryExternal(true);
  externalB.SetProjId(3);
  EXPECT_EQ(externalA.IsEqual(&externalB, 1e-6), 0);
  externalA.SetProjId(3);
  EXPECT_EQ(externalA.IsEqual(&externalB, 1e-6), 1);
}

TEST(GeometryData, TagCoordinateAndReferenceRecordsCompareByWhatTheyHold)
{
  const double a[3] = {0.0, 0.0, 0.0};
  const double b[3] = {10.0, 0.0, 0.0};
  VyrQelTopGeometryData tagged(a, 0, 7u);
  VyrQelTopGeometryData sameTag(b, 0, 7u);
  EXPECT_FALSE(tagged.IsTopology());  // a coordinates record keeps its tag without the flag
  EXPECT_EQ(tagged.IsEqual(&sameTag, 1e-6), 1);

  VyrQelTopGeometryData pointA(a, 0, 0u);
  VyrQelTopGeometryData pointA2(a, 0, 0u);
  VyrQelTopGeometryData pointB(b, 0, 0u);
  EXPECT_TRUE(pointA.IsCoordinates());
  EXPECT_EQ(pointA.IsEqual(&pointA2, 1e-6), 1);
  EXPECT_EQ(pointA.IsEqual(&pointB, 1e-6), 0);

  VyrQelTopGeometryData* straight[2] = {&pointA, &pointB};
  VyrQelTopGeometryData* crossed[2] = {&pointB, &pointA2};
  VyrQelTopGeometryData* single[2] = {&pointA, nullptr};
  const VyrQelTopGeometryData edgeA(straight, 1, 0.5);
  const VyrQelTopGeometryData edgeB(crossed, 1, 0.5);
  const VyrQelTopGeometryData lone(single, 1, 0.5);
  EXPECT_TRUE(pointA.IsReferenced());
  EXPECT_TRUE(edgeA.IsAReference());
  EXPECT_EQ(edgeA.IsEqual(&edgeB, 1e-6), 1);  // the same two ends in the other order
  EXPECT_EQ(edgeA.IsEqual(&lone, 1e-6), 0);
  EXPECT_EQ(edgeA.IsEqual(&pointA, 1e-6), 0);  // another dimension

  // Pairs in the same order, single references, and the abscissa that reference records compare last.
  VyrQelTopGeometryData* sameOrder[2] = {&pointA2, &pointB};
  VyrQelTopGeometryData* otherEnd[2] = {&pointA, &pointA2};
  VyrQelTopGeometryData* singleB[2] = {&pointB, nullptr};
  VyrQelTopGeometryData* singleA2[2] = {&pointA2, nullptr};
  const VyrQelTopGeometryData edgeC(sameOrder, 1, 0.5);
  const VyrQelTopGeometryData edgeD(otherEnd, 1, 0.5);
  const VyrQelTopGeometryData edgeFar(sameOrder, 1, 0.75);
  const VyrQelTopGeometryData loneB(singleB, 1, 0.5);
  const VyrQelTopGeometryData loneA2(singleA2, 1, 0.5);
  EXPECT_EQ(edgeA.IsEqual(&edgeC, 1e-6), 1);
  EXPECT_EQ(edgeA.IsEqual(&edgeD, 1e-6), 0);
  EXPECT_EQ(edgeA.IsEqual(&edgeFar, 1e-6), 0);
  EXPECT_EQ(lone.IsEqual(&loneA2, 1e-6), 1);
  EXPECT_EQ(lone.IsEqual(&loneB, 1e-6), 0);

  // A tag set afterwards marks the record as holding a topology tag, and the tag alone decides.
  VyrQelTopGeometryData retagged(b, 0, 0u);
  EXPECT_EQ(retagged.IsEqual(&pointA, 1e-6), 0);
  retagged.SetTopologyTag(7u);
  EXPECT_TRUE(retagged.IsTopology());
  EXPECT_EQ(retagged.GetTopologyTag(), 7u);
  EXPECT_EQ(retagged.IsEqual(&tagged, 1e-6), 1);
  EXPECT_EQ(retagged.IsEqual(&pointB, 1e-6), 0);
}

TEST(GeometryData, CountsAndSortsRecordsByCellDimensionExternalFirst)
{
  const VyrBody_var box = VyrTestBodies::Box();
  const auto path = PathTo(box.Get());
  std::vector<std::unique_ptr<VyrQelTopGeometryData>> records;
  const auto add = [&](int dimension, int index, bool external) {
    records.push_back(std::make_unique<VyrQelTopGeometryData>(box->GetCell(dimension, index), path.Get(),
                                                              dimension, 0u, -1.0));
    records.back()->SetGeometryExternal(external);
  };
  add(2, 1, false);
  add(1, 1, false);
  add(0, 1, false);
  add(1, 2, true);
  add(0, 2, true);
  const double point[3] = {0.0, 0.0, 0.0};
  records.push_back(std::make_unique<VyrQelTopGeometryData>(point, 0, 0u));  // no cell: not counted
  VyrQelList<VyrQelTopGeometryData> list;
  for (const auto& record : records)
    list.Append(record.get());

  int counts[6] = {-1, -1, -1, -1, -1, -1};
  EXPECT_EQ(VyrQelTopGeometryData::GeometriesInfos(list, counts[0], counts[1], counts[2], counts[3],
                                                   counts[4], counts[5]),
            0);
  const int expected[6] = {1, 1, 1, 1, 1, 0};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(counts[i], expected[i]) << i;

  EXPECT_EQ(VyrQelTopGeometryData::SortGeometries(list), 0);
  int previous = -1;
  for (int i = 0; i < 5; ++i)
  {
    const VyrQelTopGeometryData* record = list[i];
    ASSERT_TRUE(record->GetCell());
    EXPECT_GE(record->GetCell()->GetDimension(), previous);
    previous = record->GetCell()->GetDimension();
  }
  EXPECT_TRUE(list[0]->IsGeometryExternal());
  EXPECT_TRUE(list[2]->IsGeometryExternal());
}

TEST(BodyTable, FindsCellsByCardAndBodyTagAndRemembersTheLastAnswer)
{
  const VyrBody_var plate = VyrTestBodies::Plate();
  const VyrBody_var box = VyrTestBodies::Box();
  const TableInput input(plate.Get(), box.Get(), 1, -4);
  const auto& platePath = input.firstPath;
  const auto& boxPath = input.secondPath;
  const VyrQelListOfPath& paths = input.paths;
  const VyrRawCollint& cards = input.cards;
  VyrQelMapUIntToPtr tags;
  tags.Add(box->GetTag(), box.Get());

  VyrQelTopBodyTable table;
  EXPECT_EQ(table.Build(nullptr, paths, {plate.Get(), nullptr}, cards, {0u, box->GetTag()}), E_FAIL);
  EXPECT_EQ(table.Build(&tags, paths, {plate.Get()}, cards, {0u, box->GetTag()}), E_FAIL);
  ASSERT_EQ(table.Build(&tags, paths, {plate.Get(), nullptr}, cards, {0u, box->GetTag()}), 0);
  EXPECT_EQ(table.GetCount(), 2);

  VyrCell* cell = nullptr;
  VyrQelPath* path = nullptr;
  VyrCell* plateFace = plate->GetCell(2, 1);
  ASSERT_EQ(table.FindCell(1, 0, plateFace->GetTag(), cell, path), 0);
  EXPECT_EQ(cell, plateFace);
  EXPECT_EQ(path, platePath.Get());
  cell->Release();
  path->Release();
  // Asked again: the same answer.
  ASSERT_EQ(table.FindCell(1, 0, plateFace->GetTag(), cell, path), 0);
  EXPECT_EQ(cell, plateFace);
  cell->Release();
  path->Release();

  VyrCell* boxEdge = box->GetCell(1, 3);
  ASSERT_EQ(table.FindCell(-4, box->GetTag(), boxEdge->GetTag(), cell, path), 0);
  EXPECT_EQ(cell, boxEdge);
  EXPECT_EQ(path, boxPath.Get());
  cell->Release();
  path->Release();

  EXPECT_EQ(table.FindCell(0, 0, plateFace->GetTag(), cell, path), E_FAIL);
  EXPECT_EQ(table.FindCell(7, 0, plateFace->GetTag(), cell, path), E_FAIL);
  EXPECT_EQ(cell, nullptr);
  EXPECT_EQ(path, nullptr);
}

// A search that finds nothing leaves no remembered entry behind: asking again with the same card
// must not answer from the entry of another card that answered before.
TEST(BodyTable, AFailedSearchForgetsTheLastAnswer)
{
  const VyrBody_var box = VyrTestBodies::Box();
  const VyrBody_var plate = VyrTestBodies::Plate();
  const TableInput input(box.Get(), plate.Get(), 1, 2);
  VyrQelMapUIntToPtr tags;
  VyrQelTopBodyTable table;
  ASSERT_EQ(table.Build(&tags, input.paths, {box.Get(), plate.Get()}, input.cards, {0u, 0u}), 0);

  // A cell of the box whose tag the plate has not.
  unsigned boxOnly = 0;
  for (int dimension = 0; dimension <= 3 && !boxOnly; ++dimension)
    for (int i = 1; i <= box->GetNumberOfCells(dimension) && !boxOnly; ++i)
      if (!plate->FindCellFromTag(box->GetCell(dimension, i)->GetTag()))
        boxOnly = box->GetCell(dimension, i)->GetTag();
  ASSERT_NE(boxOnly, 0u);

  VyrCell* cell = nullptr;
  VyrQelPath* path = nullptr;
  ASSERT_EQ(table.FindCell(1, 0, boxOnly, cell, path), 0);
  cell->Release();
  path->Release();
  for (int attempt = 0; attempt < 2; ++attempt)
  {
    SCOPED_TRACE(attempt);
    EXPECT_EQ(table.FindCell(2, 0, boxOnly, cell, path), E_FAIL);
    EXPECT_EQ(cell, nullptr);
    EXPECT_EQ(path, nullptr);
    if (cell)
      cell->Release();
    if (path)
      path->Release();
  }
}

// A body is a cell of its own container, found by its own tag, but only through a path that leads to
// it: an entry whose container is the body while its path leads to another body does not answer.
TEST(BodyTable, FindsABodyByItsOwnTagOnlyThroughItsOwnPath)
{
  const VyrBody_var plate = VyrTestBodies::Plate();
  const VyrBody_var box = VyrTestBodies::Box();
  const auto platePath = PathTo(plate.Get());
  const auto boxPath = PathTo(box.Get());
  VyrQelListOfPath paths;
  paths.Append(platePath.Get());
  paths.Append(boxPath.Get());
  paths.Append(platePath.Get());
  VyrRawCollint cards;
  for (const int card : {1, -4, -5})
    cards.Append(card);
  VyrQelMapUIntToPtr tags;
  tags.Add(box->GetTag(), box.Get());
  VyrQelTopBodyTable table;
  ASSERT_EQ(
      table.Build(&tags, paths, {plate.Get(), nullptr, nullptr}, cards, {0u, box->GetTag(), box->GetTag()}),
      0);

  const struct
  {
    const char* name;
    int card;
    unsigned bodyTag;
    unsigned cellTag;
    VyrCell* expected;
    VyrQelPath* expectedPath;
  } cases[] = {
      {"the part's body", 1, 0u, plate->GetTag(), plate.Get(), platePath.Get()},
      {"a connector's body", -4, box->GetTag(), box->GetTag(), box.Get(), boxPath.Get()},
      {"a body reached through another body's path", -5, box->GetTag(), box->GetTag(), nullptr, nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrCell* cell = nullptr;
    VyrQelPath* path = nullptr;
    EXPECT_EQ(table.FindCell(c.card, c.bodyTag, c.cellTag, cell, path), c.expected ? S_OK : E_FAIL);
    EXPECT_EQ(cell, c.expected);
    EXPECT_EQ(path, c.expectedPath);
    if (cell)
      cell->Release();
    if (path)
      path->Release();
  }
}

// Connector geometry (a negative card) may name several bodies: the entry whose path leads to the
// body that holds the cell answers, though an earlier entry of the card has a cell of that tag; when
// no entry's path leads to it, the first entry that has the cell answers.
TEST(BodyTable, AConnectorCellComesFromThePathToItsBodyElseFromTheFirstEntryHoldingIt)
{
  const VyrBody_var plate = VyrTestBodies::Plate();
  const VyrBody_var box = VyrTestBodies::Box();
  const auto platePath = PathTo(plate.Get());
  const auto boxPath = PathTo(box.Get());
  VyrQelListOfPath paths;
  paths.Append(platePath.Get());
  paths.Append(boxPath.Get());
  paths.Append(platePath.Get());
  VyrRawCollint cards;
  for (const int card : {-4, -4, -6})
    cards.Append(card);
  VyrQelMapUIntToPtr tags;
  tags.Add(box->GetTag(), box.Get());
  VyrQelTopBodyTable table;
  ASSERT_EQ(table.Build(&tags, paths, {nullptr, nullptr, nullptr}, cards,
                        {box->GetTag(), box->GetTag(), box->GetTag()}),
            0);

  VyrCell* boxEdge = box->GetCell(1, 3);
  const struct
  {
    const char* name;
    int card;
    VyrQelPath* expectedPath;
  } cases[] = {
      {"the second entry's path leads to the box", -4, boxPath.Get()},
      {"no path leads to the box", -6, platePath.Get()},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrCell* cell = nullptr;
    VyrQelPath* path = nullptr;
    ASSERT_EQ(table.FindCell(c.card, 0u, boxEdge->GetTag(), cell, path), S_OK);
    EXPECT_EQ(cell, boxEdge);
    EXPECT_EQ(path, c.expectedPath);
    if (cell)
      cell->Release();
    if (path)
      path->Release();
  }
}
