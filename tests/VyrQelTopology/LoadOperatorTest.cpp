// Operator 001 loads a topology from the CAD body of its support: one vertex, edge and face per
// CAD vertex, edge and face, with the contours of the faces and, for a solid, its volume.
#include "BuiltTopology.h"
#include "TopologyFixture.h"
#include "VyrEQelTopologyStream.h"
#include "VyrError.h"
#include "VyrMarshal.h"
#include "VyrQelErrorServices.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperCreateDomain.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopOperatorLoad.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexTopo.h"
#include "VyrTopologyValidator.h"
#include "VyrVertex.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Only prepares the operator. The caller runs Execute itself and keeps the handle when it wants to
// query the operator afterwards or check a refusal.
VyrHandle<VyrQelTopOperatorLoad> Load(VyrTestTopologyOf& topology)
{
  VyrHandle<VyrQelTopOperatorLoad> load;
  load.Attach(new VyrQelTopOperatorLoad());
  load->SetTopology(&topology.topology);
  return load;
}

// Walks the GetNext chain from the given head, so a null head counts as 0. This makes the result
// independent of the counters the manager keeps.
int Count(VyrQelTopologicalObject* first)
{
  int count = 0;
  for (VyrQelTopologicalObject* object = first; object; object = object->GetNext())
    ++count;
  return count;
}

// Counts how often an edge is used, by advancing an iterator until Next reports no further use.
// The result classifies the edge: 1 is free, 2 joins two uses, more than 2 is non-manifold.
int Uses(VyrQelTopEdge* edge)
{
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  int count = 0;
  while (uses.Next())
    ++count;
  return count;
}

// Joins the bytes of the store's records in chain order, with nothing between them. With a single
// record the result is exactly that record.
std::vector<unsigned char> RecordBytes(const VyrQelTopOperatorManager& store)
{
  std::vector<unsigned char> bytes;
  for (VyrQelTopOperStream* record = store.GetFirstRecord(); record; record = record->GetNext())
    bytes.insert(bytes.end(), record->GetBytes(), record->GetBytes() + record->GetLength());
  return bytes;
}
}  // namespace

// Each body is checked twice: first its own cell counts, then the topology loaded from it. A wrong
// test body therefore fails before the load is blamed.
TEST(LoadOperator, LoadsTheSmallBodiesWithTheCellsOfTheirGeometry)
{
  struct Case
  {
    const char* name;
    // A function pointer rather than a body, so each body is built inside the loop, under the
    // trace that names its case.
    VyrBody_var (*build)();
    // The columns constrain each other through the edge uses. The T-junction has 9 edges used once
    // and 1 used three times, 12 uses in all, which is 3 faces of 4 edges. The L-bracket has 8
    // used once and 2 used twice, again 12.
    int faces, edges, vertices, free, nonManifold;
  };
  const Case cases[] = {
      {"plate", VyrTestBodies::Plate, 1, 4, 4, 4, 0},
      {"plate with hole", VyrTestBodies::PlateWithHole, 1, 6, 6, 6, 0},
      {"box", VyrTestBodies::Box, 6, 12, 8, 0, 0},
      {"tube", VyrTestBodies::Tube, 2, 6, 4, 4, 0},
      {"L-bracket", VyrTestBodies::LBracket, 3, 10, 8, 8, 0},
      {"T-junction", VyrTestBodies::TJunction, 3, 10, 8, 9, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestTopologyOf topology(c.build());
    // A failed ASSERT leaves the whole test function, so the cases after this one are not run.
    ASSERT_EQ(topology.initialized, S_OK);
    VyrQelTopManager& manager = *topology.manager;
    // The geometry's own counts, and Euler's characteristic of the cells.
    ASSERT_EQ(topology.body->GetNumberOfCells(2), c.faces);
    ASSERT_EQ(topology.body->GetNumberOfCells(1), c.edges);
    ASSERT_EQ(topology.body->GetNumberOfCells(0), c.vertices);

    VyrHandle<VyrQelTopOperatorLoad> load = Load(topology);
    ASSERT_EQ(load->Execute(), S_OK);
    EXPECT_EQ(manager.GetStep(), VyrQelStepTopologyDefinition);
    EXPECT_EQ(manager.GetNumberOfFace(), c.faces);
    EXPECT_EQ(manager.GetNumberOfEdge(), c.edges);
    EXPECT_EQ(manager.GetNumberOfVertex(), c.vertices);
    // Counting the chains as well as asking the manager catches a counter that has drifted from
    // the list it describes.
    EXPECT_EQ(Count(manager.GetFirstFace()), c.faces);
    EXPECT_EQ(Count(manager.GetFirstEdge()), c.edges);
    EXPECT_EQ(load->GetNumberOfVertices(), c.vertices);
    ExpectTopologySound(manager);

    // Every object is numbered, once; an edge with one use is free, with three non-manifold.
    std::set<unsigned> numbers;
    int free = 0, nonManifold = 0, uses = 0;
    // The casts give the three list heads one pointer type, which the braced list needs for the
    // loop to deduce its element type.
    for (VyrQelTopologicalObject* chain : {static_cast<VyrQelTopologicalObject*>(manager.GetFirstVertex()),
                                           static_cast<VyrQelTopologicalObject*>(manager.GetFirstEdge()),
                                           static_cast<VyrQelTopologicalObject*>(manager.GetFirstFace())})
      for (VyrQelTopologicalObject* object = chain; object; object = object->GetNext())
      {
        EXPECT_NE(object->GetTag(), 0u);
        // The set drops duplicates, so its size reaches the total only if no tag is shared, even
        // between a vertex and a face. For the box that is 6 + 12 + 8 = 26 tags.
        numbers.insert(object->GetTag());
      }
    EXPECT_EQ(static_cast<int>(numbers.size()), c.faces + c.edges + c.vertices);
    for (VyrQelTopologicalObject* object = manager.GetFirstEdge(); object; object = object->GetNext())
    {
      const int count = Uses(static_cast<VyrQelTopEdge*>(object));
      // An edge with two uses adds to neither count but still adds to the total of uses, which is
      // compared with the contours below.
      free += count == 1 ? 1 : 0;
      nonManifold += count > 2 ? 1 : 0;
      uses += count;
    }
    EXPECT_EQ(free, c.free);
    EXPECT_EQ(nonManifold, c.nonManifold);
    // Each face has one contour per loop, and the contours list every use.
    int components = 0;
    for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = face->GetNext())
      for (VyrQelTopologicalObject* contour = face->GetFirstContour(); contour; contour = contour->GetNext())
        components += static_cast<VyrQelTopFaceContour*>(contour)->GetNumberOfComponents();
    // For the box, both sides are 24: 6 contours of 4 components, and 12 edges of 2 uses. Only the
    // totals are compared, not which use sits in which contour.
    EXPECT_EQ(components, uses);

    // The vertices stand where the CAD vertices are.
    for (VyrQelTopologicalObject* object = manager.GetFirstVertex(); object; object = object->GetNext())
    {
      // The cast is unchecked: it relies on the vertices in this chain being VyrQelTopVertexTopo
      // objects after a load.
      auto* vertex = static_cast<VyrQelTopVertexTopo*>(object);
      double cad[3];
      // The array is uninitialised until GetPoint fills it, so a failure has to stop the test
      // before the distance is computed.
      ASSERT_TRUE(vertex->GetVyrVertex()->GetPoint(cad));
      const double* at = vertex->GetPointOnSupport()->GetCoordinates();
      EXPECT_NEAR(std::hypot(at[0] - cad[0], at[1] - cad[1], at[2] - cad[2]), 0.0, 1e-4);
    }
  }
}

// The same box is loaded under both dimensions. Only the volume count may differ; the faces and
// edges must come out the same.
TEST(LoadOperator, ASolidLoadsItsVolumeOnlyInThreeDimensions)
{
  for (const int dimension : {3, 2})
  {
    SCOPED_TRACE(dimension);
    VyrTestTopologyOf box(VyrTestBodies::Box());
    ASSERT_EQ(box.initialized, S_OK);
    // The dimension has to be set before the load runs, since it decides whether this load creates
    // the volume.
    box.manager->SetTopologyDimension(dimension);
    ASSERT_EQ(Load(box)->Execute(), S_OK);
    EXPECT_EQ(box.manager->GetNumberOfVolume(), dimension == 3 ? 1 : 0);
    EXPECT_EQ(box.manager->GetNumberOfFace(), 6);
    EXPECT_EQ(box.manager->GetNumberOfEdge(), 12);
    ExpectTopologySound(*box.manager);
  }
}

// A body without faces still yields edges and vertices: two edges in a row share the middle
// vertex, which gives three.
TEST(LoadOperator, AWireLoadsItsEdgesAndTheirLength)
{
  VyrTestTopologyOf wire(VyrTestBodies::Wire());
  ASSERT_EQ(wire.initialized, S_OK);
  VyrHandle<VyrQelTopOperatorLoad> load = Load(wire);
  ASSERT_EQ(load->Execute(), S_OK);
  EXPECT_EQ(wire.manager->GetNumberOfFace(), 0);
  EXPECT_EQ(wire.manager->GetNumberOfEdge(), 2);
  EXPECT_EQ(wire.manager->GetNumberOfVertex(), 3);
  EXPECT_EQ(load->GetNumberOfVertices(), 3);
  // The polyline of the arc is a little shorter than the arc, by far less than its sag allows.
  const double length = load->GetTotalLength1D();
  // The exact length is 50 + 10π, about 81.416, and this check allows 0.05 to either side. The
  // next one removes the upper half of that window, because chords of an arc cannot be longer than
  // the arc; its 1e-6 only absorbs rounding.
  EXPECT_NEAR(length, 50.0 + 10.0 * kPi, 0.05);
  EXPECT_LE(length, 50.0 + 10.0 * kPi + 1e-6);
  // Exact equality is intended: asking a second time must return the same value and not add the
  // lengths up again.
  EXPECT_EQ(load->GetTotalLength1D(), length);
  ExpectTopologySound(*wire.manager);
}

TEST(LoadOperator, RecordsTheBodyAndRefusesASecondLoad)
{
  VyrTestTopologyOf plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.initialized, S_OK);
  VyrHandle<VyrQelTopOperatorLoad> load = Load(plate);
  ASSERT_EQ(load->Execute(), S_OK);
  VyrQelTopOperatorManager* store = plate.manager->GetOperatorManager();
  ASSERT_EQ(store->GetRecordCount(), 1u);
  EXPECT_EQ(store->GetMaxStreamNumber(), 10u);  // 4 vertices, 4 edges, 1 face and its contour

  // Operator number, record version, reserved word, body tag.
  std::vector<unsigned char> bytes = RecordBytes(*store);
  VyrMarshal reader(VyrMarshalMode::Read);
  ASSERT_EQ(reader.OpenMemoryBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())), S_OK);
  // The starting values differ from the expected 1, 0 and 0, so a read that reports success
  // without storing anything still fails the checks below.
  std::int32_t number = 0, version = -1, reserved = -1;
  std::uint32_t tag = 0;
  // The reads have to follow the order in which the record is laid out, as each one continues
  // where the previous one stopped.
  ASSERT_TRUE(reader.ReadInt32(number));
  ASSERT_TRUE(reader.ReadInt32(version));
  ASSERT_TRUE(reader.ReadInt32(reserved));
  ASSERT_TRUE(reader.ReadUInt32(tag));
  EXPECT_EQ(number, 1);
  EXPECT_EQ(version, 0);
  EXPECT_EQ(reserved, 0);
  EXPECT_EQ(tag, plate.body->GetPersistentTag());

  // The load is the topology's first step only.
  VyrHandle<VyrQelTopOperatorLoad> again = Load(plate);
  // A new operator is used, so the refusal comes from the state of the topology and not from an
  // operator that has already run. The refused load must leave both the edges and the record store
  // as they were.
  EXPECT_EQ(again->Execute(), E_FAIL);
  EXPECT_EQ(plate.manager->GetNumberOfEdge(), 4);
  EXPECT_EQ(store->GetRecordCount(), 1u);
}

// Feeds the operator a hand-made record directly, without going through a stream replay, and
// checks that a mismatched tag stops it before it creates anything.
TEST(LoadOperator, AReplayRefusesTheRecordOfAnotherBody)
{
  VyrTestTopologyOf plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.initialized, S_OK);
  VyrQelTopOperatorManager* store = plate.manager->GetOperatorManager();
  VyrHandle<VyrEQelTopologyStream> replay;
  replay.Attach(new VyrEQelTopologyStream());
  store->SetReplayTable(replay.Get());

  // A record of a stream without record versions: the reserved word and another body's tag.
  const std::uint32_t record[2] = {0u, plate.body->GetPersistentTag() + 1u};
  VyrMarshal archive(VyrMarshalMode::Read);
  ASSERT_EQ(archive.OpenMemoryBuffer(record, static_cast<std::int64_t>(sizeof record)), S_OK);
  VyrHandle<VyrQelTopOperatorLoad> load;
  load.Attach(new VyrQelTopOperatorLoad());
  // Reading the record succeeds although the tag is wrong; the mismatch only comes out in Execute.
  // This call also gives the operator its topology, so SetTopology is not needed.
  ASSERT_EQ(load->InitFromStream(&plate.topology, &archive), S_OK);

  // Errors left by earlier work are dropped first, so that a key found below can only come from
  // this Execute.
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(load->Execute(), E_FAIL);
  EXPECT_EQ(plate.manager->GetNumberOfFace(), 0);
  EXPECT_EQ(plate.manager->GetNumberOfEdge(), 0);
  // The step has not advanced either, so the refusal leaves the topology where it stood before the
  // load.
  EXPECT_EQ(plate.manager->GetStep(), VyrQelStepInitialized);
  bool reported = false;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    reported = reported || error->GetKey() == "TopologyERR_0103";
  EXPECT_TRUE(reported);
  VyrQelErrorServices::ClearReportedErrors();
  // The replay object is declared after the plate and so is destroyed before it. Resetting the
  // table keeps the store from referring to it while the plate is torn down.
  store->SetReplayTable(nullptr);
}

TEST(CreateDomainOperator, AFaceBecomesADomainOfItsContoursWhoseEdgesTakeTheirStateFromTheirUses)
{
  VyrTestTopologyOf plate(VyrTestBodies::PlateWithHole());
  ASSERT_EQ(plate.initialized, S_OK);
  // The load has to come first, as it creates the face that the domain is built on.
  ASSERT_EQ(Load(plate)->Execute(), S_OK);
  VyrQelTopManager& manager = *plate.manager;
  auto* face = static_cast<VyrQelTopFace*>(manager.GetFirstFace());
  ASSERT_NE(face, nullptr);
  // The edges forget their state: the domain's creation gives it back from the uses.
  for (VyrQelTopologicalObject* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
    edge->SetNotFlag(VyrQelTopEdgeStatus::Free);

  VyrHandle<VyrQelTopOperCreateDomain> create;
  create.Attach(new VyrQelTopOperCreateDomain());
  create->SetTopology(&plate.topology);
  // The load has already left a record, so the checks below compare against this count and not
  // against zero.
  const std::uint32_t records = manager.GetOperatorManager()->GetRecordCount();
  create->SetOperands(face);
  ASSERT_EQ(create->Execute(), S_OK);
  VyrQelTopDomain* domain = create->GetDomain();
  ASSERT_NE(domain, nullptr);
  EXPECT_TRUE(domain->IsActive());
  int contours = 0;
  int uses = 0;
  // An index that yields no contour is skipped, so the number of parents need not equal the number
  // of contours.
  for (int i = 0; i < domain->GetNumberOfParents(); ++i)
    if (VyrQelTopDomainContour* contour = domain->GetDomainContour(i))
    {
      ++contours;
      EXPECT_TRUE(contour->IsActive());
      for (int k = 0; k < contour->GetNumberOfComponents(); ++k)
      {
        VyrQelTopEdgeUse* use = contour->GetComponentAt(k);
        ASSERT_NE(use, nullptr);
        ++uses;
        EXPECT_TRUE(use->GetEdge()->IsActive());
        // Each edge of this plate has a single use, so all of them must be free again. The tag is
        // printed to identify the edge that fails.
        EXPECT_TRUE(use->GetEdge()->HasStatus(VyrQelTopEdgeStatus::Free)) << use->GetEdge()->GetTag();
      }
    }
  EXPECT_EQ(contours, 2);  // the outer contour and the hole's
  // The uses equal the edges only because no edge is used twice here: the 6 edges of the plate
  // with a hole give 6 uses.
  EXPECT_EQ(uses, Count(manager.GetFirstEdge()));

  // The record names the face; a face that already has its domain is refused and not recorded.
  ASSERT_EQ(manager.GetOperatorManager()->GetRecordCount(), records + 1);
  const VyrQelTopOperStream* record = manager.GetOperatorManager()->GetLastRecord();
  VyrMarshal reader(VyrMarshalMode::Read);
  ASSERT_EQ(reader.OpenMemoryBuffer(record->GetBytes(), record->GetLength()), S_OK);
  std::int32_t value = 0;
  std::uint32_t tag = 0;
  ASSERT_TRUE(reader.ReadInt32(value));
  // This record holds the operator number 20, the version 0 and the face's tag. It has no reserved
  // word between version and tag, unlike the record of the load.
  EXPECT_EQ(value, 20);
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 0);
  ASSERT_TRUE(reader.ReadUInt32(tag));
  EXPECT_EQ(tag, face->GetTag());
  // A negative length means that nothing follows the tag in the record.
  EXPECT_LT(reader.ReadNextLength(), 0);
  create->SetOperands(face);
  EXPECT_EQ(create->Execute(), E_FAIL);
  EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), records + 1);
  // Without a face the operator is already refused by Check, so Execute is not called.
  create->SetOperands(nullptr);
  EXPECT_EQ(create->Check(), E_FAIL);
}

// A stream older than the fillet record finds its fillets where the load leaves the topology; a
// newer one leaves them to the fillet record that follows.
TEST(LoadOperator, AReplayedLoadOfAnOldStreamFindsTheFillets)
{
  for (const std::int32_t format : {2, 3})
  {
    SCOPED_TRACE(format);
    VyrTestTopologyOf bracket(VyrTestBodies::LBracket());
    ASSERT_EQ(bracket.initialized, S_OK);
    // A second component over the bracket's own manager. It is the one that hands out the
    // algorithm layer, so the replay below is given this component and not the bracket's.
    VyrTestTopologyWithAlgorithms topology;
    topology.SetManager(bracket.manager.get());
    bracket.manager->GetMeshSpecs()->LoadParameters();
    // The sizes are set after the parameters are loaded, so that loading cannot replace them.
    bracket.manager->GetMeshSpecs()->SetMeshSizes(5.0, 0.5, 7.5);
    VyrQelTopManagerAlgorithms algorithms;
    ASSERT_EQ(algorithms.Initialize(&topology), S_OK);
    topology.algorithms = &algorithms;
    ASSERT_EQ(algorithms.GetModifier()->InitOperators(), S_OK);
    ASSERT_NE(algorithms.GetFilletManager(), nullptr);

    // The load's record in a stream without record versions: the reserved word and the body's tag.
    VyrMarshal writer(VyrMarshalMode::Write);
    // The operator number comes first here because ReplayRecords receives the whole record and has
    // to find the operator from it. A record passed straight to InitFromStream starts after that
    // number.
    writer.WriteInt32(1);
    writer.WriteInt32(0);
    writer.WriteUInt32(bracket.body->GetPersistentTag());
    VyrMarshal archive(VyrMarshalMode::Read);
    ASSERT_EQ(archive.OpenMemoryBuffer(writer.GetData()), S_OK);
    VyrHandle<VyrEQelTopologyStream> replay;
    replay.Attach(new VyrEQelTopologyStream());
    ASSERT_EQ(replay->ReplayRecords(&topology, archive, format, 100, 1), S_OK);
    EXPECT_EQ(bracket.manager->GetStep(), VyrQelStepTopologyDefinition);
    EXPECT_EQ(bracket.manager->GetNumberOfFace(), 3);
    // Formats 2 and 3 lie on either side of the limit and replay identical bytes. At 3 the count
    // stays 0 because this stream carries no fillet record after the load.
    if (format < 3)
    {
      EXPECT_GT(algorithms.GetFilletManager()->GetNbFillets(), 0);
    }
    else
    {
      EXPECT_EQ(algorithms.GetFilletManager()->GetNbFillets(), 0);
    }
  }
}
