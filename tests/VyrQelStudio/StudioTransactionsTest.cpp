// Studio transactions: the edits of one undo step are undone and redone exactly.
#include "VyrCallbackManager.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelMementoServices.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStModifNotification.h"
#include "VyrQelStNode.h"
#include "VyrQelStPartitionTransaction.h"
#include "VyrQelStTransaction.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestPrinted.h"
#include "VyrTestStudio.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <string>

namespace
{
// What a test compares: the counts, and the coordinates of every node by serial number.
struct Snapshot
{
  // One slot per object type, indexed by the same number that is passed to GetNumberOf; the braces
  // start every slot at zero.
  std::array<int, kVyrQelStNumberOfTypes> counts{};
  // Keyed by serial number, so two snapshots compare equal whatever the order of the node list. A
  // node that comes back under another number makes them differ.
  std::map<unsigned int, std::array<double, 3>> nodes;

  // The coordinates are compared with no tolerance: a replay has to put back the very same
  // doubles, and a value that is merely close fails.
  bool operator==(const Snapshot& other) const { return counts == other.counts && nodes == other.nodes; }
};

// Copies everything it reads, so a snapshot stays valid while the partition is edited, undone or
// redone afterwards.
Snapshot Take(VyrIQelStPartition* partition)
{
  Snapshot snapshot;
  for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
    snapshot.counts[static_cast<std::size_t>(type)] = partition->GetNumberOf(type);
  for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
  {
    std::array<double, 3> xyz{};
    static_cast<VyrQelStNode*>(object)->GetCoordinates(xyz.data());
    snapshot.nodes[object->GetInternalTag()] = xyz;
  }
  return snapshot;
}
}  // namespace

// Each seed makes its own mix of moves, additions and removals in a single step. The draws take
// the raw output of std::mt19937 with a modulo, which the standard fixes, so a failing seed
// replays the same choices everywhere.
TEST(StudioTransactions, SeededEditsAreUndoneAndRedoneExactly)
{
  for (unsigned int seed : {1u, 7u, 42u})
  {
    SCOPED_TRACE(seed);
    // The history is reached through static calls and does not belong to the studio of the test.
    // Clearing it first keeps a step left by an earlier test or seed from being the one undone
    // here.
    VyrQelMementoServices::ClearHistory();
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 4, 4);
    ASSERT_EQ(test.studio->ActivateUndo(), S_OK);
    // Taken once the grid is built and before the step opens, so the grid belongs to the state
    // that undo must return to.
    const Snapshot start = Take(face);
    // The listeners of the studio hear of every replay.
    int heard = 0;
    // Only notifications of the modification type are counted; others add 0. The lambda holds a
    // reference to the local counter, so the callback has to be removed before this iteration
    // ends.
    const int cookie = VyrCallbackManager::AddCallback(test.studio, [&](VyrBaseUnknown*, VyrBaseUnknown* notification) {
      heard += dynamic_cast<VyrQelStModifNotification*>(notification) ? 1 : 0;
    });

    ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
    std::mt19937 random(seed);
    for (int edit = 0; edit < 12; ++edit)
    {
      switch (random() % 3)
      {
      case 0:  // move a node
      {
        VyrQelStNode* node = nodes[random() % nodes.size()];
        // The slot is null if an earlier edit removed this node. The draw is then spent without an
        // edit, so a run may make fewer than 12.
        if (!node)
          break;
        double xyz[3];
        node->GetCoordinates(xyz);
        // The same node may be drawn more than once: two draws raise it by 0.5 in all, and the
        // single undo must take back both.
        xyz[2] += 0.25;
        VyrQel3DPointOnSupport point(xyz);
        node->SetPosition(&point);
        break;
      }
      case 1:  // add a triangle on new nodes
      {
        // The offset follows the edit number: edit 3 puts the corners at (13,0), (14,0) and
        // (13,1). These nodes do not enter the vector, so no later edit moves or removes them
        // directly.
        const double x = 10.0 + edit;
        test.AddFace(face, {test.AddNode(face, x, 0), test.AddNode(face, x + 1, 0), test.AddNode(face, x, 1)});
        break;
      }
      default:  // remove a node with what stands on it
      {
        const std::size_t i = random() % nodes.size();
        if (nodes[i])
          VyrQelStObject::Remove(nodes[i]);
        // Emptying the slot instead of erasing it keeps later draws off a removed node and leaves
        // the vector's size, and with it the range of the draws, unchanged.
        nodes[i] = nullptr;
        break;
      }
      }
    }
    ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
    const Snapshot edited = Take(face);
    // If the edits had left no trace, the comparison after undo would pass without proving
    // anything.
    ASSERT_FALSE(edited == start);
    ExpectStudioSound(*test.studio);

    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    const Snapshot undone = Take(face);
    // The counts and the number of nodes are checked separately first because the full comparison
    // can only report false; these show which figure is off.
    EXPECT_EQ(undone.counts, start.counts);
    EXPECT_EQ(undone.nodes.size(), start.nodes.size());
    EXPECT_TRUE(undone == start);
    ExpectStudioSound(*test.studio);
    // The counter was 0 before the step opened, so exactly 1 means that the undo sent one
    // notification for all its edits and that the edits themselves sent none.
    EXPECT_EQ(heard, 1);

    ASSERT_EQ(VyrQelMementoServices::Redo(), S_OK);
    // Redo must also bring the added nodes back under the serial numbers they had, as these are
    // the keys of the snapshot.
    EXPECT_TRUE(Take(face) == edited);
    ExpectStudioSound(*test.studio);
    EXPECT_EQ(heard, 2);
    VyrCallbackManager::RemoveCallback(cookie);

    test.studio->UnActivateUndo();
    // Emptied while the studio still exists: it is destroyed at the end of this iteration, and no
    // step about it should be left for the next seed.
    VyrQelMementoServices::ClearHistory();
  }
}

TEST(StudioTransactions, ANodeMovedThenRemovedInOneStepComesBackWhereTheStepFoundIt)
{
  VyrQelMementoServices::ClearHistory();
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 1);
  ASSERT_EQ(test.studio->ActivateUndo(), S_OK);
  const Snapshot start = Take(face);

  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  // Two moves raise the node by 1.0 each. If it started at z = 0, it stands at 2 when removed, and
  // undo must return it to 0, neither to 2 nor to the 1 in between.
  for (int move = 0; move < 2; ++move)
  {
    double xyz[3];
    nodes[1]->GetCoordinates(xyz);
    xyz[2] += 1.0;
    VyrQel3DPointOnSupport point(xyz);
    nodes[1]->SetPosition(&point);
  }
  ASSERT_EQ(VyrQelStObject::Remove(nodes[1]), S_OK);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  EXPECT_FALSE(Take(face) == start);

  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  EXPECT_TRUE(Take(face) == start);
  ExpectStudioSound(*test.studio);

  test.studio->UnActivateUndo();
  VyrQelMementoServices::ClearHistory();
}

// A node that an undo brings back after the studio changed its geometric support is located on
// the new one, the inner node of an edge as well as a corner.
TEST(StudioTransactions, NodesBroughtBackAfterTheSupportChangedStandOnTheNewOne)
{
  VyrQelMementoServices::ClearHistory();
  // Two separate supports of the same shape: the geometry cannot tell them apart, so the checks
  // below rest on the pointers alone. They are declared before the studio and therefore destroyed
  // after it.
  std::unique_ptr<VyrQelTessSupport> first = VyrTestSupportOf(VyrTestBodies::Plate());
  std::unique_ptr<VyrQelTessSupport> second = VyrTestSupportOf(VyrTestBodies::Plate());
  ASSERT_TRUE(first && second);
  VyrTestStudio test;
  test.studio->SetGeomSupport(first.get());
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 1, 1);
  short nbEdges = 0;
  VyrQelStObject** edges = nodes[0]->GetSons(nbEdges);
  ASSERT_GT(nbEdges, 0);
  // The edge hangs on the corner removed below, so that removal takes out the edge and its inner
  // node too, and one undo has to bring back all three.
  VyrQelStObject* edge = edges[0];
  double xyz[3];
  nodes[0]->GetCoordinates(xyz);
  VyrQel3DPointOnSupport point(xyz);
  VyrQelStIntNode* inner = nullptr;
  ASSERT_EQ(face->CreateIntNode(edge, &point, inner), S_OK);
  // Establishes the starting support; without it, finding the second one at the end would not show
  // a change.
  ASSERT_EQ(inner->GetGeomSupport(), first.get());
  ASSERT_EQ(test.studio->ActivateUndo(), S_OK);

  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  ASSERT_EQ(VyrQelStObject::Remove(nodes[0]), S_OK);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  // The support changes while the corner and the inner node are out of the mesh and no step is
  // open, so they can only get the new one when they are brought back.
  test.studio->SetGeomSupport(second.get());
  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  // The pointers taken before the removal are used again here: undo is expected to return the same
  // objects, not fresh copies.
  EXPECT_EQ(nodes[0]->GetGeomSupport(), second.get());
  EXPECT_EQ(inner->GetGeomSupport(), second.get());
  EXPECT_EQ(edge->GetInter(), static_cast<VyrQelStObject*>(inner));

  test.studio->UnActivateUndo();
  VyrQelMementoServices::ClearHistory();
  // Detaches the studio from the second support while that support is still alive.
  test.studio->SetGeomSupport(nullptr);
}

// The dumps of an open step print addresses as plain hexadecimal numbers, as every dump does.
TEST(StudioTransactions, TheDumpsOfAnOpenStepPrintAddressesInHexadecimal)
{
  VyrQelMementoServices::ClearHistory();
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  ASSERT_EQ(test.studio->ActivateUndo(), S_OK);
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  test.AddNode(face, 0.0, 0.0);
  // Fetched after an edit and before CloseStep, since the dump is expected to report the step as
  // open.
  VyrQelStPartitionTransaction* record = face->GetCurrentTransactionRecord();
  ASSERT_TRUE(record);
  const std::string printed = VyrTestPrinted([record] {
    record->Dump(1);
    record->GetStTransaction()->Dump();
  });
  // The digits must run from the colon to the end of the line in lower case: "Object:7f3a"
  // matches, while "Object:0x7f3a" does not, because x is outside the class.
  const std::regex object("\nNode Position:0  Object:[0-9a-f]+\n");
  const std::regex step("\nVyrQelStTransaction Studio:[0-9a-f]+ Open:1 Impacted Partition:1\n");
  EXPECT_TRUE(std::regex_search(printed, object)) << printed;
  EXPECT_TRUE(std::regex_search(printed, step)) << printed;
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  test.studio->UnActivateUndo();
  VyrQelMementoServices::ClearHistory();
}

// An undone step still holding one of its creations in the mesh has broken its own bookkeeping: the
// record says what it held before the step stops the program.
TEST(StudioTransactionsDeathTest, AnUndoneStepWithALiveCreationDumpsItsRecordBeforeStopping)
{
  // In this style the child process starts the test program afresh and runs this test again up to
  // the death statement, so the path and the removal below are evaluated there as well.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string tracePath = testing::TempDir() + "undone-step-record.txt";
  // A file left by an earlier run could hold the expected text and let the test pass without any
  // dump.
  std::remove(tracePath.c_str());
  // The block runs in a child process whose memory is lost to the test, hence the trace file. Undo
  // takes the created node out, the insertion puts it back without the record knowing, and the
  // final ClearHistory drops the step, which is where the program should stop.
  EXPECT_DEATH(
      {
        VyrTrace* print = VyrQelTraceServices::_Print;
        print->SetActive(true);
        print->WriteToFile(tracePath.c_str());
        VyrQelMementoServices::ClearHistory();
        VyrTestStudio test;
        VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
        test.studio->ActivateUndo();
        VyrQelMementoServices::OpenStep();
        VyrQelStNode* node = test.AddNode(face, 0.0, 0.0);
        VyrQelMementoServices::CloseStep();
        VyrQelMementoServices::Undo();
        face->InsertFromTransaction(node);  // back in the mesh behind the record's back
        VyrQelMementoServices::ClearHistory();
      },
      "");
  std::ifstream trace(tracePath);
  const std::string text{std::istreambuf_iterator<char>(trace), std::istreambuf_iterator<char>()};
  // The step created one node, hence the 1. This also ties the death to the intended check, as a
  // crash elsewhere would not write the line; if the file is absent, the text is empty and the
  // check fails.
  EXPECT_NE(text.find("Created List Number:1"), std::string::npos) << text;
  std::remove(tracePath.c_str());
}

// A partition made or removed inside a step leaves or rejoins the studio when the step is undone and
// redone; one made and removed in the same step stays out whatever is replayed.
TEST(StudioTransactions, PartitionsMadeOrRemovedInAStepFollowItsUndoAndRedo)
{
  enum class Edit { Make, Remove, MakeAndRemove };
  struct Case
  {
    const char* name;
    Edit edit;
    // Whether the partition is in the studio at each point. There is no value for redo, as it must
    // restore the state after the step: "made" reads in, out, in.
    bool afterStep, afterUndo;
  };
  const Case cases[] = {
      {"made", Edit::Make, true, false},
      {"removed", Edit::Remove, false, true},
      {"made and removed", Edit::MakeAndRemove, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelMementoServices::ClearHistory();
    VyrTestStudio test;
    VyrQelExtIStPartition2D* kept = test.AddFacePartition(1);
    test.MakeQuadGrid(kept, 3, 3);
    // Only the removal case needs the partition to exist beforehand. In the other two it stays
    // null here, which is what makes the step create it.
    VyrQelExtIStPartition2D* face = c.edit == Edit::Remove ? test.AddFacePartition(2) : nullptr;
    const std::vector<VyrQelStNode*> before =
        face ? test.MakeQuadGrid(face, 3, 3) : std::vector<VyrQelStNode*>{};
    ASSERT_EQ(test.studio->ActivateUndo(), S_OK);
    const Snapshot keptStart = Take(kept);

    ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
    if (!face)
    {
      face = test.AddFacePartition(2);
      test.AddFace(face, {test.AddNode(face, 0, 0), test.AddNode(face, 1, 0), test.AddNode(face, 0, 1)});
    }
    // Taken before the possible removal and given back by the Release that ends the case, so the
    // pointer can be used throughout.
    face->AddRef();  // the test looks at it after the studio let it go
    if (c.edit != Edit::Make)
    {
      ASSERT_EQ(face->Remove(), S_OK);
    }
    ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);

    // Checks the link from both ends, the partition's own view and the studio's, so that a replay
    // updating just one of them is caught. The untouched first partition must match its starting
    // snapshot every time.
    const auto expect = [&](bool connected, const char* when) {
      SCOPED_TRACE(when);
      EXPECT_EQ(face->IsConnected() != 0, connected);
      EXPECT_EQ(face->GetStudio(), connected ? static_cast<VyrIQelStudio*>(test.studio) : nullptr);
      EXPECT_EQ(test.studio->GetPartition(2), connected ? static_cast<VyrIQelStPartition*>(face) : nullptr);
      // The first partition is counted too, which is why the figure is 1 and not 0 when the other
      // one is out.
      EXPECT_EQ(test.studio->GetNumberOfPartitions(2), connected ? 2u : 1u);
      EXPECT_TRUE(Take(kept) == keptStart);
      ExpectStudioSound(*test.studio);
    };
    expect(c.afterStep, "after the step");
    // Kept as a reference for redo, whatever the case: redo must give the same number of faces as
    // the step itself did.
    const int facesAfterStep = face->GetNumberOf(VyrQelStTypeFace);
    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    expect(c.afterUndo, "after undo");
    if (c.edit == Edit::Remove)
    {
      // The partition must come back with its contents, not as an empty shell.
      EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), static_cast<int>(before.size()));
    }
    ASSERT_EQ(VyrQelMementoServices::Redo(), S_OK);
    expect(c.afterStep, "after redo");
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), facesAfterStep);

    test.studio->UnActivateUndo();
    VyrQelMementoServices::ClearHistory();
    // Released last, after the history has dropped its steps, so the partition outlives their
    // clean-up.
    face->Release();
  }
}

// With the export of undo on, a replay marks every object it moves or brings back as modified, so
// that the next export sends it; with it off, the replay leaves the marks alone.
TEST(StudioTransactions, TheExportOfUndoDecidesWhetherAReplayMarksWhatItTouched)
{
  for (const int exportUndo : {1, 0})
  {
    SCOPED_TRACE(exportUndo);
    VyrQelMementoServices::ClearHistory();
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 1);
    ASSERT_EQ(test.studio->ActivateUndo(), S_OK);
    test.studio->SetExportUndo(exportUndo);
    // Clears the marks of the objects now in the partition. It runs before each replay because the
    // edits, or the previous replay, may have left marks that would be mistaken for those of the
    // replay under test.
    const auto resetMarks = [face] {
      for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
        for (VyrQelStObject* object = face->GetFirst(type); object; object = object->GetNext())
          object->ResetModified();
    };

    ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
    double xyz[3];
    nodes[0]->GetCoordinates(xyz);
    xyz[2] += 1.0;
    VyrQel3DPointOnSupport point(xyz);
    nodes[0]->SetPosition(&point);
    VyrQelStFace* added = test.AddFace(face, {test.AddNode(face, 10, 0), test.AddNode(face, 11, 0), test.AddNode(face, 10, 1)});
    // The last node of the 2 by 1 grid, which has 3 x 2 = 6 nodes; it is not the node moved above,
    // so the moved and the restored object are checked independently.
    VyrQelStNode* removed = nodes[5];
    ASSERT_EQ(VyrQelStObject::Remove(removed), S_OK);
    ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);

    resetMarks();
    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    // Undo moves the first node back and restores the removed one, so these two are checked. The
    // added face is out of the mesh now and gets its turn after redo.
    EXPECT_EQ(nodes[0]->IsModified() != 0, exportUndo != 0);
    EXPECT_EQ(removed->IsModified() != 0, exportUndo != 0);
    resetMarks();
    ASSERT_EQ(VyrQelMementoServices::Redo(), S_OK);
    EXPECT_EQ(nodes[0]->IsModified() != 0, exportUndo != 0);
    // Redo brings the face back, while the removed node is out again and is not looked at.
    EXPECT_EQ(added->IsModified() != 0, exportUndo != 0);
    ExpectStudioSound(*test.studio);

    test.studio->UnActivateUndo();
    VyrQelMementoServices::ClearHistory();
  }
}

// An inner node made in a step leaves its edge when the step is undone and comes back on redo.
TEST(StudioTransactions, AnInnerNodeMadeInAStepLeavesItsEdgeOnUndo)
{
  VyrQelMementoServices::ClearHistory();
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 1, 1);
  short nbEdges = 0;
  VyrQelStObject* edge = nodes[0]->GetSons(nbEdges)[0];
  ASSERT_GT(nbEdges, 0);
  // The edge must start without an inner node, or the null expected after undo would be wrong.
  ASSERT_EQ(edge->GetInter(), nullptr);
  ASSERT_EQ(test.studio->ActivateUndo(), S_OK);
  const Snapshot start = Take(face);

  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  double xyz[3];
  nodes[0]->GetCoordinates(xyz);
  // The inner node simply takes the position of the corner; the test is about its link to the
  // edge, not its place.
  VyrQel3DPointOnSupport point(xyz);
  VyrQelStIntNode* inner = nullptr;
  ASSERT_EQ(face->CreateIntNode(edge, &point, inner), S_OK);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  ASSERT_EQ(edge->GetInter(), static_cast<VyrQelStObject*>(inner));

  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  EXPECT_EQ(edge->GetInter(), nullptr);
  EXPECT_TRUE(Take(face) == start);
  ExpectStudioSound(*test.studio);
  ASSERT_EQ(VyrQelMementoServices::Redo(), S_OK);
  // Redo must reconnect the same object that the step created, not an equivalent one.
  EXPECT_EQ(edge->GetInter(), static_cast<VyrQelStObject*>(inner));
  ExpectStudioSound(*test.studio);

  // Removed with its edge in a later step, the inner node is destroyed with it once the step is
  // dropped.
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  // Removing the corner takes its edges along, and with them the inner node that redo has just put
  // back.
  ASSERT_EQ(VyrQelStObject::Remove(nodes[0]), S_OK);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  ExpectStudioSound(*test.studio);
  test.studio->UnActivateUndo();
  VyrQelMementoServices::ClearHistory();
  // Only the removed corner may be missing from the count: with the four corners of a single quad,
  // three remain.
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), static_cast<int>(nodes.size()) - 1);
}

// A step whose studio was removed meanwhile is neither undone nor redone: nothing is replayed and
// the listeners hear nothing.
TEST(StudioTransactions, AStepOfARemovedStudioIsNotReplayed)
{
  VyrQelMementoServices::ClearHistory();
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 1, 1);
  ASSERT_EQ(test.studio->ActivateUndo(), S_OK);
  int heard = 0;
  const int cookie = VyrCallbackManager::AddCallback(test.studio, [&](VyrBaseUnknown*, VyrBaseUnknown* notification) {
    heard += dynamic_cast<VyrQelStModifNotification*>(notification) ? 1 : 0;
  });
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  double xyz[3];
  nodes[0]->GetCoordinates(xyz);
  xyz[2] += 1.0;
  VyrQel3DPointOnSupport point(xyz);
  nodes[0]->SetPosition(&point);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);

  // Removed between closing the step and undoing it, so the history still holds a step about a
  // studio that is no longer initialized.
  ASSERT_EQ(test.studio->Remove(), S_OK);
  ASSERT_FALSE(test.studio->IsInitialized());
  // Skipping the step counts as success, not as an error. The callback is still registered at this
  // point, so the zero below means that no notification was sent.
  EXPECT_EQ(VyrQelMementoServices::Undo(), S_OK);
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(VyrQelMementoServices::Redo(), S_OK);
  EXPECT_EQ(heard, 0);
  VyrCallbackManager::RemoveCallback(cookie);
  VyrQelMementoServices::ClearHistory();
}
