// A CAD edge laid onto the topology as external edges: what an automatic capture keeps of its
// projection, and the operands and records that the projection refuses.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrMarshal.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"
#include "VyrQelTopOperCutEdge.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopWireData.h"
#include "VyrTestDevLog.h"
#include "VyrTyped.h"
#include "VyrTopologyValidator.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

// A segment drawn on a body of its own, with the path of that body; the body outlives the segment.
struct Segment
{
  explicit Segment(const std::vector<Point>& points) : body(VyrBodyBuilder::Polyline(points))
  {
    edge = static_cast<VyrEdge*>(body->GetCell(1, 1));
    if (FAILED(VyrQelPathFactory::BuildFromObject(body.operator->(), path)))
      path = nullptr;
  }
  ~Segment()
  {
    if (path)
      path->Release();
  }
  Segment(const Segment&) = delete;
  Segment& operator=(const Segment&) = delete;

  VyrBody_var body;
  VyrEdge* edge = nullptr;
  VyrQelPath* path = nullptr;
};

VyrHandle<VyrQelTopOperCreateExtEdgesFromVyrEdge> Projection(VyrTestBuiltTopology& plate)
{
  VyrHandle<VyrQelTopOperCreateExtEdgesFromVyrEdge> create;
  create.Attach(new VyrQelTopOperCreateExtEdgesFromVyrEdge());
  create->SetTopology(&plate.topology);
  return create;
}
}  // namespace

// An automatic capture drops the projection of a curve that only runs along the plate's free
// boundary: nothing is made and nothing recorded. Asked for by a specification, the same curve
// becomes an external edge; and a capture across the plate keeps its curve, marked as captured.
TEST(CadEdgeProjection, ACaptureAlongTheFreeBoundaryIsDroppedAndOneAcrossThePlateKept)
{
  const struct
  {
    const char* name;
    std::vector<Point> points;
    unsigned char captured;
    bool made;
  } cases[] = {
      {"a capture along the border", {{10.0, 0.0, 0.0}, {50.0, 0.0, 0.0}}, 1, false},
      {"a specification along the border", {{10.0, 0.0, 0.0}, {50.0, 0.0, 0.0}}, 0, true},
      {"a capture across the plate", {{10.0, 5.0, 0.0}, {80.0, 25.0, 0.0}}, 1, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
    ASSERT_EQ(plate.built, S_OK);
    VyrQelTopManager& manager = plate.Manager();
    Segment segment(c.points);
    ASSERT_TRUE(segment.edge && segment.path);
    const int edges = manager.GetNumberOfEdge();
    const std::uint32_t records = manager.GetOperatorManager()->GetRecordCount();

    VyrHandle<VyrQelTopOperCreateExtEdgesFromVyrEdge> create = Projection(plate);
    create->SetOperands(segment.edge, segment.path, nullptr, 1e20, 7, 0, c.captured, 1, VyrQelTopConstructData(),
                        VyrQelTopWireData());
    EXPECT_EQ(create->Check(), S_OK);
    EXPECT_EQ(SUCCEEDED(create->Execute()), c.made);
    EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), records + (c.made ? 1u : 0u));
    const VyrQelListOfTopologicalObject& made = create->GetCreatedEdges();
    EXPECT_EQ(manager.GetNumberOfEdge(), edges + made.Size());
    if (!c.made)
    {
      EXPECT_EQ(made.Size(), 0);
      continue;
    }
    ASSERT_EQ(made.Size(), 1);
    const auto* external = static_cast<VyrQelTopEdge*>(made[1]);
    EXPECT_EQ(external->HasStatus(VyrQelTopEdgeExternalStatus::CreationFlag), c.captured == 1);
    ExpectTopologySound(manager);
  }
}

// The projection needs its CAD edge, the path to its body and the identifier of the specification
// that owns it; the edge builder needs a solution with a curve in it. Nothing is made otherwise.
TEST(CadEdgeProjection, MissingOperandsAndEmptySolutionsMakeNothing)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  Segment segment({{10.0, 5.0, 0.0}, {80.0, 25.0, 0.0}});
  ASSERT_TRUE(segment.edge && segment.path);
  const int edges = manager.GetNumberOfEdge();

  const struct
  {
    const char* name;
    VyrEdge* edge;
    VyrQelPath* path;
    int identifier;
  } checks[] = {
      {"no CAD edge", nullptr, segment.path, 7},
      {"no path", segment.edge, nullptr, 7},
      {"no identifier", segment.edge, segment.path, 0},
  };
  for (const auto& c : checks)
  {
    SCOPED_TRACE(c.name);
    VyrHandle<VyrQelTopOperCreateExtEdgesFromVyrEdge> create = Projection(plate);
    create->SetOperands(c.edge, c.path, nullptr, 1e20, c.identifier, 0, 0, 1, VyrQelTopConstructData(),
                        VyrQelTopWireData());
    EXPECT_EQ(create->Check(), E_FAIL);
    EXPECT_EQ(create->Execute(), E_FAIL);
    EXPECT_EQ(create->GetProjectCurve(), nullptr);
  }

  VyrQelArrayOfPtr empty;
  const struct
  {
    const char* name;
    VyrQelTopManager* manager;
    VyrEdge* edge;
    VyrQelPath* path;
    VyrQelArrayOfPtr* solution;
    int solutions;
    HRESULT result;
  } builds[] = {
      {"no manager", nullptr, segment.edge, segment.path, &empty, 1, E_INVALIDARG},
      {"no CAD edge", &manager, nullptr, segment.path, &empty, 1, E_INVALIDARG},
      {"no path", &manager, segment.edge, nullptr, &empty, 1, E_INVALIDARG},
      {"no solution", &manager, segment.edge, segment.path, nullptr, 1, E_INVALIDARG},
      {"no solutions counted", &manager, segment.edge, segment.path, &empty, 0, E_INVALIDARG},
      {"a solution without a curve", &manager, segment.edge, segment.path, &empty, 1, E_FAIL},
  };
  for (const auto& c : builds)
  {
    SCOPED_TRACE(c.name);
    VyrQelTopProjectCurve* projection = nullptr;
    int counter = 0;
    VyrQelListOfTopologicalObject created;
    EXPECT_EQ(VyrQelTopOperCreateExtEdgesFromVyrEdge::CreateExternalEdges(
                  c.manager, c.solution, c.solutions, 1e20, c.edge, c.path, 7, false, 11, projection, counter, created),
              c.result);
    EXPECT_EQ(projection, nullptr);
    EXPECT_EQ(created.Size(), 0);
  }
  EXPECT_EQ(manager.GetNumberOfEdge(), edges);
  EXPECT_EQ(manager.GetFirstCurveProjection(), nullptr);
}

// A record read back names the specification and the CAD edge, and finds the edge through the
// topology's table of bodies: without either, or without that table, it is refused.
TEST(CadEdgeProjection, ARecordWithoutSpecificationEdgeOrTableOfBodiesIsRefused)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  ASSERT_EQ(plate.Manager().GetOperatorManager()->GetBodyTable(), nullptr);
  const struct
  {
    const char* name;
    std::int32_t identifier;
    std::uint32_t edgeTag;
    const char* reason;
  } cases[] = {
      {"no specification", 0, 5u, "the stream gives no identifier"},
      {"no edge", 7, 0u, "the stream gives no valid edge tag"},
      {"no table of bodies", 7, 5u, "the operator manager has no body table"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Outside a replay the record carries no version, nor the shape tag: identifier, edge tag,
    // capture flag and tolerance.
    VyrMarshal writer(VyrMarshalMode::Write);
    writer.WriteInt32(c.identifier);
    writer.WriteUInt32(c.edgeTag);
    writer.WriteInt16(0);
    writer.WriteDouble(1e20);
    VyrMarshal reader(VyrMarshalMode::Read);
    ASSERT_EQ(reader.OpenMemoryBuffer(writer.GetData()), S_OK);
    VyrHandle<VyrQelTopOperCreateExtEdgesFromVyrEdge> create;
    create.Attach(new VyrQelTopOperCreateExtEdgesFromVyrEdge());
    const VyrTestDevLogCapture log;
    EXPECT_EQ(create->InitFromStream(&plate.topology, &reader), E_FAIL);
    EXPECT_TRUE(log.Holds(c.reason)) << log.Text();
  }
}

// An external edge is not cut: the cut is refused as soon as it meets one, and leaves it whole.
TEST(CadEdgeProjection, AnExternalEdgeIsNotCut)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  Segment segment({{10.0, 5.0, 0.0}, {80.0, 25.0, 0.0}});
  ASSERT_TRUE(segment.edge && segment.path);
  VyrHandle<VyrQelTopOperCreateExtEdgesFromVyrEdge> create = Projection(plate);
  create->SetOperands(segment.edge, segment.path, nullptr, 1e20, 7, 0, 0, 1, VyrQelTopConstructData(),
                      VyrQelTopWireData());
  ASSERT_EQ(create->Execute(), S_OK);
  ASSERT_EQ(create->GetCreatedEdges().Size(), 1);
  auto* external = static_cast<VyrQelTopEdge*>(create->GetCreatedEdges()[1]);
  const int edges = manager.GetNumberOfEdge();
  const int vertices = manager.GetNumberOfVertex();
  const std::uint32_t records = manager.GetOperatorManager()->GetRecordCount();

  // The cut finds the modifier through the topology that the manager answers.
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrHandle<VyrQelTopOperCutEdge> cut;
  cut.Attach(new VyrQelTopOperCutEdge());
  cut->SetTopology(&plate.topology);
  cut->SetOperands(external, 0.5 * external->GetLengthOnTess(), 0);
  const VyrTestDevLogCapture log;
  EXPECT_EQ(cut->Execute(), E_FAIL);
  EXPECT_TRUE(log.Holds("VyrQelTopEdgeExternal CANNOT BE CUTTED")) << log.Text();
  EXPECT_EQ(cut->GetCutVertex(), nullptr);
  EXPECT_EQ(manager.GetNumberOfEdge(), edges);
  EXPECT_EQ(manager.GetNumberOfVertex(), vertices);
  EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), records);
  EXPECT_TRUE(external->IsExternal());
  EXPECT_EQ(external->GetChild(), nullptr);
  ExpectTopologySound(manager);
}

// The record names each CAD edge of the wire data by its persistent tag, with its shape tag and
// integer, in the order of the wire; the integer options follow as the record's versions added
// them: the second, then the third and fourth with the two reals, and the first last.
TEST(CadEdgeProjection, TheRecordNamesTheWireCellsAndKeepsTheOptionsInTheOrderOfTheirVersions)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  Segment projected({{10.0, 5.0, 0.0}, {80.0, 25.0, 0.0}});
  // A wire of two CAD edges on a body of its own.
  Segment wireBody({{10.0, 5.0, 0.0}, {40.0, 25.0, 0.0}, {80.0, 5.0, 0.0}});
  ASSERT_TRUE(projected.edge && projected.path && wireBody.path);
  VyrCell* first = wireBody.body->GetCell(1, 1);
  VyrCell* second = wireBody.body->GetCell(1, 2);
  ASSERT_TRUE(first && second);
  ASSERT_NE(first->GetPersistentTag(), second->GetPersistentTag());

  VyrQelTopConstructData construct;
  construct.secondReal = 2.5;
  construct.thirdReal = 3.5;
  for (int i = 0; i < 4; ++i)
    construct.options[i] = 11 + i;
  VyrQelTopWireData wire;
  wire.wireCount = 1;
  wire.wireOffsets.Append(0);
  wire.wireOffsets.Append(2);
  for (VyrCell* cell : {first, second})
  {
    wire.cells.Append(cell);
    wire.cellPaths.Append(wireBody.path);
  }
  wire.cellShapeTags.Append(0);
  wire.cellShapeTags.Append(9);
  wire.cellIntegers.Append(1);
  wire.cellIntegers.Append(2);
  wire.cellCount = 2;

  VyrHandle<VyrQelTopOperCreateExtEdgesFromVyrEdge> create = Projection(plate);
  create->SetOperands(projected.edge, projected.path, nullptr, 1e20, 7, 0, 0, 1, construct, wire);
  ASSERT_EQ(create->Execute(), S_OK);
  ExpectTopologySound(manager);

  const VyrQelTopOperStream* record = manager.GetOperatorManager()->GetLastRecord();
  ASSERT_NE(record, nullptr);
  VyrMarshal reader(VyrMarshalMode::Read);
  ASSERT_EQ(reader.OpenMemoryBuffer(record->GetBytes(), static_cast<std::int64_t>(record->GetLength())), S_OK);
  std::int32_t value = 0;
  std::uint32_t tag = 0;
  std::int16_t flag = 0;
  double real = 0.0;
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 65);
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 11);
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 7);
  ASSERT_TRUE(reader.ReadUInt32(tag));
  EXPECT_EQ(tag, 0u);
  ASSERT_TRUE(reader.ReadUInt32(tag));
  EXPECT_EQ(tag, projected.edge->GetPersistentTag());
  ASSERT_TRUE(reader.ReadInt16(flag));
  EXPECT_EQ(flag, 0);
  ASSERT_TRUE(reader.ReadDouble(real));
  EXPECT_EQ(real, 1e20);
  ASSERT_TRUE(reader.ReadInt16(flag));
  EXPECT_EQ(flag, 1);  // the projection option
  const auto expectInt = [&reader](std::int32_t expected)
  {
    std::int32_t read = 0;
    ASSERT_TRUE(reader.ReadInt32(read));
    EXPECT_EQ(read, expected);
  };
  expectInt(12);
  expectInt(13);
  expectInt(14);
  ASSERT_TRUE(reader.ReadDouble(real));
  EXPECT_EQ(real, 2.5);
  ASSERT_TRUE(reader.ReadDouble(real));
  EXPECT_EQ(real, 3.5);
  expectInt(2);
  expectInt(static_cast<std::int32_t>(first->GetPersistentTag()));
  expectInt(0);
  expectInt(1);
  expectInt(static_cast<std::int32_t>(second->GetPersistentTag()));
  expectInt(9);
  expectInt(2);
  expectInt(11);
  EXPECT_EQ(reader.ReadNextLength(), -1);  // nothing after the first option
}

// Projections handed to the operator are taken as they are, without projecting again: a solution
// without curves is left out, and a curve given twice in one solution makes one edge.
TEST(CadEdgeProjection, GivenProjectionsLeaveOutEmptySolutionsAndRepeatedCurves)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  Segment segment({{10.0, 5.0, 0.0}, {80.0, 25.0, 0.0}});
  ASSERT_TRUE(segment.edge && segment.path);
  VyrQelArrayOfPtr projected;
  ASSERT_EQ(VyrQelTopProjectCurve::Project(manager.GetTessSupport(), segment.edge, segment.path, nullptr, 1e20, 0,
                                           projected, 1, 2),
            S_OK);
  ASSERT_EQ(projected.Size(), 1);
  auto* solution = static_cast<VyrQelArrayOfPtr*>(projected[1]);
  ASSERT_EQ(solution->Size(), 1);
  auto* curve = static_cast<VyrQelTessCurve*>((*solution)[1]);
  const double length = curve->GetLength(curve->GetNumberOfPoints() - 1);

  // The curve twice, then a solution without curves last.
  VyrQelArrayOfPtr twice;
  twice.Append(curve);
  twice.Append(curve);
  VyrQelArrayOfPtr empty;
  VyrQelArrayOfPtr given;
  given.Append(&twice);
  given.Append(&empty);

  VyrHandle<VyrQelTopOperCreateExtEdgesFromVyrEdge> create = Projection(plate);
  create->SetOperands(segment.edge, segment.path, &given, 1e20, 7, 0, 0, 1, VyrQelTopConstructData(),
                      VyrQelTopWireData());
  const int edges = manager.GetNumberOfEdge();
  ASSERT_EQ(create->Execute(), S_OK);
  ExpectTopologySound(manager);
  const VyrQelListOfTopologicalObject& made = create->GetCreatedEdges();
  ASSERT_EQ(made.Size(), 1);
  EXPECT_EQ(manager.GetNumberOfEdge(), edges + 1);
  EXPECT_NEAR(static_cast<VyrQelTopEdge*>(made[1])->GetLengthOnTess(), length, 1e-6 * length);

  for (VyrQelArrayOfPtr* held : VyrTyped<VyrQelArrayOfPtr>(projected))
  {
    for (VyrQelTessCurve* piece : VyrTyped<VyrQelTessCurve>(*held))
      piece->Release();
    delete held;
  }
}
