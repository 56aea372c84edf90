// A distribution carried to opposite edges by the propagation spec and its 1D mapping, along the
// same or the reverse direction and onto a chain of two edges; and the node-transformation spec,
// whose moves are undone when it leaves its done state.
#include "VyrBodyBuilder.h"
#include "VyrCurve.h"
#include "VyrEQelStMapping1DSpec.h"
#include "VyrEQelStMoveNodeSpec.h"
#include "VyrEdge.h"
#include "VyrError.h"
#include "VyrHostOptions.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelStSpec.h"
#include "VyrObject.h"
#include "VyrQel0DPointOnSupport.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMapping1D.h"
#include "VyrQelStEdge.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecValues.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelTessCurve.h"
#include "VyrResult.h"
#include "VyrTestBodies.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestOpenStudio.h"
#include "VyrTestSizeMap.h"
#include "VyrTestStudio.h"
#include "VyrUnicodeString.h"
#include "VyrVertex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

// A spec that holds its edges alone and cuts them in two, until its condition can no longer be computed.
class HoldingSpec : public VyrQelExtIStSpec
{
public:
  HRESULT UpdateMesh(VyrIQelStPartition*) override { return S_OK; }
  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override
  {
    if (failing)
      return E_FAIL;
    VYR_TRY(VyrQelExtIStSpec::ComputeMeshCondition(partition, condition));
    condition.Kind = VyrQelStConditionExclusive;
    return S_OK;
  }
  HRESULT ComputeAbscissa(VyrIQelStPartition*, int& count, double*& abscissas) override
  {
    count = static_cast<int>(fractions.size());
    abscissas = new double[fractions.size() + 1];
    std::copy(fractions.begin(), fractions.end(), abscissas);
    return S_OK;
  }

  bool failing = false;
  std::vector<double> fractions{0.5};
};

// Binds `spec` to `partition` alone and adds it to the manager, where it becomes the partition's
// active spec.
void AddActiveSpec(VyrQelStSpecsManager* manager, VyrIQelStudio* studio, VyrIQelStSpec* spec,
                   VyrIQelStPartition* partition)
{
  spec->SetStudio(studio);
  VyrQelStListOfPartitions on;
  on.Add(partition);
  ASSERT_EQ(spec->SetPartitions(on), S_OK);
  int conflicts = -1;
  ASSERT_EQ(manager->ComputeCompatibility(spec, conflicts), S_OK);
  ASSERT_EQ(manager->AddSpec(spec), S_OK);
  ASSERT_EQ(partition->GetActiveSpec(), spec);
}

class Propagation : public ::testing::Test
{
protected:
  Propagation()
  {
    manager = new VyrQelStSpecsManager();
    manager->Initialize(test.studio);
    manager->Release();
  }
  ~Propagation() override
  {
    for (VyrIQelStSpec* spec : specs)
      spec->Release();
    VyrQelErrorServices::ClearReportedErrors();
  }

  VyrIQelStPartition* Vertex(const Point& at)
  {
    auto* vertex = new VyrQelExtIStPartition0D();
    vertex->SetGeometry(at.data(), nullptr);
    vertex->SetTag(++tag);
    vertex->Initialize(test.studio, 0, nullptr, nullptr);
    vertex->Release();
    return vertex;
  }

  VyrIQelStPartition* Segment(VyrIQelStPartition* a, VyrIQelStPartition* b)
  {
    double xyz[6];
    a->EstimateCenter(xyz);
    b->EstimateCenter(xyz + 3);
    auto* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(++tag);
    VyrIQelStPartition* fathers[2] = {a, b};
    int orientations[2] = {-1, 1};
    edge->Initialize(test.studio, 2, fathers, orientations);
    edge->Release();
    edge->SetGeometry(curve);
    curve->Release();
    return edge;
  }

  VyrIQelStSpec* Spec(const char* type, const std::vector<VyrIQelStPartition*>& on)
  {
    VyrIQelStSpec* spec = nullptr;
    EXPECT_EQ(manager->CreateSpec(type, spec), S_OK);
    if (!spec)
      throw std::runtime_error(type);
    specs.push_back(spec);
    spec->SetStudio(test.studio);
    VyrQelStListOfPartitions partitions;
    for (VyrIQelStPartition* partition : on)
      partitions.Add(partition);
    EXPECT_EQ(spec->SetPartitions(partitions), S_OK);
    return spec;
  }

  // The transmitter: meshed by its own law with nodes at 1, 3 and 6 of its 10 mm.
  VyrIQelStPartition* Source()
  {
    VyrIQelStPartition* source = Segment(Vertex({0, 0, 0}), Vertex({10, 0, 0}));
    VyrIQelStSpec* law = Spec("VyrQelStudioDistributionSpecObj", {source});
    const VyrUnicodeString type("Law");
    law->SetLocalSpecification(VyrUnicodeString("DistributionType"), 1, &type);
    const double given[] = {0.0, 0.1, 0.3, 0.6, 1.0};
    law->SetLocalSpecification(VyrUnicodeString("Abscissas"), 5, given);
    int conflicts = -1;
    EXPECT_EQ(manager->ComputeCompatibility(law, conflicts), S_OK);
    EXPECT_EQ(conflicts, 0);
    EXPECT_EQ(manager->AddSpec(law), S_OK);
    EXPECT_EQ(source->GetActiveSpec(), law);
    return source;
  }

  // Sets `mapping` to carry the nodes of `source` onto the chain of `first` and `second`.
  static void MapOntoChain(VyrQelStMapping1D& mapping, VyrIQelStPartition* source, VyrIQelStPartition* first,
                           VyrIQelStPartition* second)
  {
    VyrQelStListOfPartitions transmitters;
    transmitters.Add(source);
    VyrQelStListOfPartitions receivers;
    receivers.Add(first);
    receivers.Add(second);
    mapping.SetTransmitters(transmitters);
    mapping.SetReceivers(receivers);
  }

  static std::vector<double> NodesX(VyrIQelStPartition* edge)
  {
    std::vector<double> x;
    for (VyrQelStObject* node = edge->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
      x.push_back(static_cast<VyrQelStNode*>(node)->GetPosition()->GetCoordinates()[0]);
    std::sort(x.begin(), x.end());
    return x;
  }

  VyrTestStudio test;
  VyrQelStSpecsManager* manager = nullptr;
  std::vector<VyrIQelStSpec*> specs;
  unsigned int tag = 0;
};

void ExpectNear(const std::vector<double>& found, const std::vector<double>& expected)
{
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < found.size(); ++i)
    EXPECT_NEAR(found[i], expected[i], 1e-6) << i;
}
}  // namespace

TEST_F(Propagation, TheOppositeEdgesGetTheSourcesNodesWhateverTheirDirection)
{
  VyrIQelStPartition* source = Source();
  VyrIQelStPartition* along = Segment(Vertex({0, 10, 0}), Vertex({10, 10, 0}));
  VyrIQelStPartition* against = Segment(Vertex({10, 20, 0}), Vertex({0, 20, 0}));
  VyrIQelStSpec* spec = Spec("VyrQelStudioPropagationSpec", {source, along, against});
  VyrQelStListOfPartitions transmitters;
  transmitters.Add(source);
  ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString("Transmitters"), transmitters), S_OK);
  const int mode = VyrQelStMapping1D::OnRatio;
  spec->SetLocalSpecification(VyrUnicodeString("PropagationMode"), 1, &mode);

  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  ASSERT_EQ(state, VyrQelStSpecValid);
  VyrQelStSpecCondition condition;
  ASSERT_EQ(spec->ComputeMeshCondition(along, condition), S_OK);
  EXPECT_EQ(condition.NbElements, 4);
  ASSERT_EQ(spec->ComputeMeshCondition(source, condition), S_OK);
  EXPECT_EQ(condition.Kind, VyrQelStConditionStandBack);
  int count = 0;
  double* abscissas = nullptr;
  ASSERT_EQ(spec->ComputeAbscissa(against, count, abscissas), S_OK);
  ASSERT_EQ(count, 3);
  // Along its own direction, from x = 10.
  ExpectNear({abscissas[0], abscissas[1], abscissas[2]}, {0.4, 0.7, 0.9});
  delete[] abscissas;
  int upToDate = -1;
  ASSERT_EQ(spec->IsMeshUpToDate(upToDate), S_OK);
  EXPECT_EQ(upToDate, 0);  // the receivers wait for the mesh

  ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
  ExpectNear(NodesX(along), {1.0, 3.0, 6.0});
  ExpectNear(NodesX(against), {1.0, 3.0, 6.0});
  EXPECT_EQ(along->GetNumberOf(VyrQelStTypeEdge), 4);
  EXPECT_EQ(against->GetNumberOf(VyrQelStTypeEdge), 4);
  ASSERT_EQ(spec->IsMeshUpToDate(upToDate), S_OK);
  EXPECT_EQ(upToDate, 1);
}

// Along a given direction the source's nodes go straight across onto a longer receiver, not by
// ratio; without the direction, or with a mode it does not know, the propagation is invalid.
TEST_F(Propagation, AGivenDirectionCarriesTheNodesStraightAcross)
{
  VyrIQelStPartition* source = Source();
  VyrIQelStPartition* wide = Segment(Vertex({-5, 10, 0}), Vertex({15, 10, 0}));
  struct Case
  {
    const char* what;
    int mode;
    bool direction;
    VyrQelStSpecState state;
  };
  for (const Case& c : {Case{"no direction", VyrQelStMapping1D::OnDirectionGiven, false, VyrQelStSpecInvalid},
                        Case{"an unknown mode", 7, true, VyrQelStSpecInvalid},
                        Case{"across", VyrQelStMapping1D::OnDirectionGiven, true, VyrQelStSpecValid}})
  {
    SCOPED_TRACE(c.what);
    VyrIQelStSpec* spec = Spec("VyrQelStudioPropagationSpec", {source, wide});
    VyrQelStListOfPartitions transmitters;
    transmitters.Add(source);
    ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString("Transmitters"), transmitters), S_OK);
    spec->SetLocalSpecification(VyrUnicodeString("PropagationMode"), 1, &c.mode);
    if (c.direction)
    {
      const double up[3] = {0.0, 1.0, 0.0};
      spec->SetLocalSpecification(VyrUnicodeString("Direction"), 3, up);
    }
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    ASSERT_EQ(spec->ComputeState(state), S_OK);
    EXPECT_EQ(state, c.state);
    if (c.state != VyrQelStSpecValid)
      continue;
    ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
    ExpectNear(NodesX(wide), {1.0, 3.0, 6.0});  // by ratio they would be at -3, 1 and 7
  }
}

namespace
{
// A size map that keeps the sizes put on it.
class RecordingSizeMap : public VyrTestSizeMap
{
public:
  HRESULT SetSizeOnPoint(const VyrQel2DPointOnSupport*, double value, double) override
  {
    sizes.push_back(value);
    return S_OK;
  }

  std::vector<double> sizes;
};
}  // namespace

// The receiver's nodes at 1, 3 and 6 of its 10: each node takes the mean of the edges beside it,
// an end the size of its neighbour.
TEST_F(Propagation, TheSizeMapTakesTheMeanEdgeLengthsOfTheReceiver)
{
  VyrIQelStPartition* source = Source();
  VyrIQelStPartition* along = Segment(Vertex({0, 10, 0}), Vertex({10, 10, 0}));
  VyrIQelStSpec* spec = Spec("VyrQelStudioPropagationSpec", {source, along});
  VyrQelStListOfPartitions transmitters;
  transmitters.Add(source);
  ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString("Transmitters"), transmitters), S_OK);
  const int mode = VyrQelStMapping1D::OnRatio;
  spec->SetLocalSpecification(VyrUnicodeString("PropagationMode"), 1, &mode);
  auto* map = new RecordingSizeMap();
  EXPECT_EQ(spec->UpdateSizeMap(nullptr, nullptr), E_UNEXPECTED);
  ASSERT_EQ(spec->UpdateSizeMap(map, nullptr), S_OK);
  std::sort(map->sizes.begin(), map->sizes.end());
  ExpectNear(map->sizes, {1.5, 1.5, 2.5, 3.5, 3.5});
  map->Release();
}

// The receivers are checked against the counts of the last simulation: a source whose law changed
// since, without the propagation being told, makes the update fail rather than leave a receiver
// with another count than the one its faces were promised.
TEST_F(Propagation, AReceiverMeshedToAnotherCountThanTheSimulatedOneFailsTheUpdate)
{
  VyrIQelStPartition* source = Segment(Vertex({0, 0, 0}), Vertex({10, 0, 0}));
  auto* own = new HoldingSpec();
  specs.push_back(own);
  ASSERT_NO_FATAL_FAILURE(AddActiveSpec(manager, test.studio, own, source));
  VyrIQelStPartition* along = Segment(Vertex({0, 10, 0}), Vertex({10, 10, 0}));
  VyrIQelStSpec* spec = Spec("VyrQelStudioPropagationSpec", {source, along});
  VyrQelStListOfPartitions transmitters;
  transmitters.Add(source);
  ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString("Transmitters"), transmitters), S_OK);
  const int mode = VyrQelStMapping1D::OnRatio;
  spec->SetLocalSpecification(VyrUnicodeString("PropagationMode"), 1, &mode);
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  ASSERT_EQ(state, VyrQelStSpecValid);

  own->fractions = {0.25, 0.5, 0.75};
  EXPECT_EQ(spec->UpdateMesh(nullptr), E_FAIL);
  EXPECT_EQ(along->GetNumberOf(VyrQelStTypeEdge), 4);

  // Told of the change, the propagation simulates again and the update holds.
  spec->ResetComputation();
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
  ExpectNear(NodesX(along), {2.5, 5.0, 7.5});
}

// A source counts only when its own spec is known to hold it: one whose condition on the source
// cannot be computed leaves the propagation invalid.
TEST_F(Propagation, ASourceWhoseSpecCannotTellItHoldsItIsNoSource)
{
  for (const bool failing : {false, true})
  {
    SCOPED_TRACE(failing ? "condition fails" : "source held");
    VyrIQelStPartition* source = Segment(Vertex({0, 0, 0}), Vertex({10, 0, 0}));
    auto* own = new HoldingSpec();
    specs.push_back(own);
    ASSERT_NO_FATAL_FAILURE(AddActiveSpec(manager, test.studio, own, source));
    own->failing = failing;

    VyrIQelStPartition* receiver = Segment(Vertex({0, 10, 0}), Vertex({10, 10, 0}));
    VyrIQelStSpec* spec = Spec("VyrQelStudioPropagationSpec", {source, receiver});
    VyrQelStListOfPartitions transmitters;
    transmitters.Add(source);
    ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString("Transmitters"), transmitters), S_OK);
    const int mode = VyrQelStMapping1D::OnRatio;
    spec->SetLocalSpecification(VyrUnicodeString("PropagationMode"), 1, &mode);
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    ASSERT_EQ(spec->ComputeState(state), S_OK);
    EXPECT_EQ(state, failing ? VyrQelStSpecInvalid : VyrQelStSpecValid);
  }
}

TEST_F(Propagation, AChainOfTwoEdgesTakesItsVertexAtTheClosestSourceNode)
{
  VyrIQelStPartition* source = Source();
  VyrIQelStPartition* middle = Vertex({4, 10, 0});
  VyrIQelStPartition* first = Segment(Vertex({0, 10, 0}), middle);
  VyrIQelStPartition* second = Segment(middle, Vertex({10, 10, 0}));
  VyrQelStMapping1D mapping;
  MapOntoChain(mapping, source, first, second);
  ASSERT_EQ(mapping.Compute(VyrQelStMapping1D::OnRatio, nullptr), S_OK);
  // The vertex at 4 stands for the source node at 3: one node before it, one after.
  EXPECT_EQ(mapping.GetNbEdges(first), 2);
  EXPECT_EQ(mapping.GetNbEdges(second), 2);
  ASSERT_EQ(mapping.Execute(0), S_OK);
  ExpectNear(NodesX(first), {1.0});
  ExpectNear(NodesX(second), {6.0});
  VyrQelStListOfPartitions transmitters;
  transmitters.Add(source);

  // Along a given direction the nodes fall where the lines across meet the receiver.
  VyrIQelStPartition* slanted = Segment(Vertex({0, 30, 0}), Vertex({10, 40, 0}));
  VyrQelStListOfPartitions one;
  one.Add(slanted);
  VyrQelStMapping1D across;
  across.SetTransmitters(transmitters);
  across.SetReceivers(one);
  const double up[3] = {0.0, 1.0, 0.0};
  ASSERT_EQ(across.Compute(VyrQelStMapping1D::OnDirectionGiven, up), S_OK);
  ASSERT_EQ(across.Execute(0), S_OK);
  ExpectNear(NodesX(slanted), {1.0, 3.0, 6.0});

  // By the closest points, a parallel receiver gets the same abscissas.
  VyrIQelStPartition* parallel = Segment(Vertex({0, 50, 0}), Vertex({10, 50, 0}));
  VyrQelStListOfPartitions near;
  near.Add(parallel);
  VyrQelStMapping1D closest;
  closest.SetTransmitters(transmitters);
  closest.SetReceivers(near);
  ASSERT_EQ(closest.Compute(VyrQelStMapping1D::OnDirectionClosest, nullptr), S_OK);
  EXPECT_EQ(closest.GetNbEdges(parallel), 4);
  double* fractions = nullptr;
  ASSERT_EQ(closest.GetAbscissas(parallel, fractions), 3);
  ExpectNear({fractions[0], fractions[1], fractions[2]}, {0.1, 0.3, 0.6});
  delete[] fractions;

  // A receiver that is also a source, or no source at all, makes no mapping.
  VyrQelStMapping1D shared;
  shared.SetTransmitters(transmitters);
  shared.SetReceivers(transmitters);
  EXPECT_EQ(shared.Compute(VyrQelStMapping1D::OnRatio, nullptr), E_FAIL);
  EXPECT_EQ(shared.Execute(0), E_FAIL);
  VyrQelStMapping1D none;
  none.SetReceivers(one);
  EXPECT_EQ(none.Compute(VyrQelStMapping1D::OnRatio, nullptr), E_FAIL);
}

// A source chain whose second edge runs against it gives that edge's nodes in chain order: the
// receiver gets every source node and the source's vertex, in place.
TEST_F(Propagation, ASourceEdgeRunningAgainstItsChainGivesItsNodesInChainOrder)
{
  const auto law = [this](VyrIQelStPartition* edge, std::vector<double> given) {
    VyrIQelStSpec* spec = Spec("VyrQelStudioDistributionSpecObj", {edge});
    const VyrUnicodeString type("Law");
    spec->SetLocalSpecification(VyrUnicodeString("DistributionType"), 1, &type);
    spec->SetLocalSpecification(VyrUnicodeString("Abscissas"), static_cast<int>(given.size()), given.data());
    int conflicts = -1;
    EXPECT_EQ(manager->ComputeCompatibility(spec, conflicts), S_OK);
    EXPECT_EQ(manager->AddSpec(spec), S_OK);
  };
  // From x = 0 to 4 with a node at 2, then from x = 10 back to 4 with nodes at 8.5 and 7.
  VyrIQelStPartition* vertex = Vertex({4, 0, 0});
  VyrIQelStPartition* forward = Segment(Vertex({0, 0, 0}), vertex);
  VyrIQelStPartition* backward = Segment(Vertex({10, 0, 0}), vertex);
  law(forward, {0.0, 0.5, 1.0});
  law(backward, {0.0, 0.25, 0.5, 1.0});
  VyrIQelStPartition* receiver = Segment(Vertex({0, 10, 0}), Vertex({10, 10, 0}));

  VyrQelStListOfPartitions transmitters;
  transmitters.Add(forward);
  transmitters.Add(backward);
  VyrQelStListOfPartitions receivers;
  receivers.Add(receiver);
  VyrQelStMapping1D mapping;
  mapping.SetTransmitters(transmitters);
  mapping.SetReceivers(receivers);
  ASSERT_EQ(mapping.Compute(VyrQelStMapping1D::OnRatio, nullptr), S_OK);
  EXPECT_EQ(mapping.GetNbEdges(receiver), 5);
  ASSERT_EQ(mapping.Execute(0), S_OK);
  ExpectNear(NodesX(receiver), {2.0, 4.0, 7.0, 8.5});
}

// A receiving edge that runs against its chain gets the nodes in place, and its fractions run along
// the edge itself.
TEST_F(Propagation, AReceivingEdgeRunningAgainstItsChainTakesFractionsAlongItself)
{
  // The source has nodes at 1, 3, 6 and 8 of its 10 mm.
  VyrIQelStPartition* source = Segment(Vertex({0, 0, 0}), Vertex({10, 0, 0}));
  VyrIQelStSpec* law = Spec("VyrQelStudioDistributionSpecObj", {source});
  const VyrUnicodeString type("Law");
  law->SetLocalSpecification(VyrUnicodeString("DistributionType"), 1, &type);
  const double given[] = {0.0, 0.1, 0.3, 0.6, 0.8, 1.0};
  law->SetLocalSpecification(VyrUnicodeString("Abscissas"), 6, given);
  int conflicts = -1;
  ASSERT_EQ(manager->ComputeCompatibility(law, conflicts), S_OK);
  ASSERT_EQ(manager->AddSpec(law), S_OK);
  // The receiving chain from x = 0 to 4, then from x = 10 back to 4: the vertex stands for the node at 3.
  VyrIQelStPartition* middle = Vertex({4, 10, 0});
  VyrIQelStPartition* first = Segment(Vertex({0, 10, 0}), middle);
  VyrIQelStPartition* second = Segment(Vertex({10, 10, 0}), middle);
  VyrQelStMapping1D mapping;
  MapOntoChain(mapping, source, first, second);
  ASSERT_EQ(mapping.Compute(VyrQelStMapping1D::OnRatio, nullptr), S_OK);
  EXPECT_EQ(mapping.GetNbEdges(first), 2);
  EXPECT_EQ(mapping.GetNbEdges(second), 3);
  double* fractions = nullptr;
  ASSERT_EQ(mapping.GetAbscissas(second, fractions), 2);
  ExpectNear({fractions[0], fractions[1]}, {2.0 / 6.0, 4.0 / 6.0});
  delete[] fractions;
  ASSERT_EQ(mapping.Execute(0), S_OK);
  ExpectNear(NodesX(first), {1.0});
  ExpectNear(NodesX(second), {6.0, 8.0});
}

// Sources that are not one chain, or receivers that do not split into chains, make no mapping and
// say which side is at fault.
TEST_F(Propagation, SourcesOrReceiversThatAreNoChainAreReported)
{
  const auto keys = [] {
    std::vector<std::string> found;
    for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
      found.push_back(error->GetKey());
    VyrQelErrorServices::ClearReportedErrors();
    return found;
  };
  VyrIQelStPartition* source = Segment(Vertex({0, 0, 0}), Vertex({10, 0, 0}));
  VyrIQelStPartition* apart = Segment(Vertex({0, 5, 0}), Vertex({10, 5, 0}));
  VyrIQelStPartition* receiver = Segment(Vertex({0, 10, 0}), Vertex({10, 10, 0}));
  // Three receiving edges meeting at one vertex.
  VyrIQelStPartition* centre = Vertex({20, 20, 0});
  VyrIQelStPartition* y[3] = {Segment(Vertex({10, 20, 0}), centre), Segment(centre, Vertex({30, 20, 0})),
                              Segment(centre, Vertex({20, 30, 0}))};
  struct Case
  {
    const char* name;
    std::vector<VyrIQelStPartition*> transmitters, receivers;
    std::vector<std::string> reported;
  };
  const Case cases[] = {
      {"two sources apart", {source, apart}, {receiver}, {"Mapping1dERR_0010", "Mapping1dERR_0001"}},
      {"three receivers at a vertex",
       {source},
       {y[0], y[1], y[2]},
       {"Mapping1dERR_0011", "Mapping1dERR_0001"}},
      {"no receiver", {source}, {}, {"Mapping1dERR_0001"}},
  };
  keys();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelStListOfPartitions transmitters, receivers;
    for (VyrIQelStPartition* t : c.transmitters)
      transmitters.Add(t);
    for (VyrIQelStPartition* r : c.receivers)
      receivers.Add(r);
    VyrQelStMapping1D mapping;
    mapping.SetTransmitters(transmitters);
    mapping.SetReceivers(receivers);
    EXPECT_EQ(mapping.Compute(VyrQelStMapping1D::OnRatio, nullptr), E_FAIL);
    EXPECT_EQ(keys(), c.reported);
    EXPECT_EQ(mapping.Execute(0), E_FAIL);
    int count = -1;
    VyrQelPointOnSupport** points = nullptr;
    int* offsets = nullptr;
    EXPECT_EQ(mapping.GetComputedPoints(count, points, offsets), E_FAIL);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(points, nullptr);
    EXPECT_EQ(offsets, nullptr);
  }
}

TEST_F(Propagation, NodesFoundBackwardsAlongAChainKeepItsVertexOutOfTheEdges)
{
  // The closest points of the source nodes all lie on the second edge, which runs back towards the
  // source's start: the fractions found decrease and the interior points are stored reversed. The
  // vertex between the two edges must still end the first edge's points, not stand among them.
  VyrIQelStPartition* source = Source();
  VyrIQelStPartition* middle = Vertex({12, 10, 0});
  VyrIQelStPartition* first = Segment(Vertex({-5, 20, 0}), middle);
  VyrIQelStPartition* second = Segment(middle, Vertex({-2, 5, 0}));
  VyrQelStMapping1D mapping;
  MapOntoChain(mapping, source, first, second);
  ASSERT_EQ(mapping.Compute(VyrQelStMapping1D::OnDirectionClosest, nullptr), S_OK);
  EXPECT_EQ(mapping.GetNbEdges(first), 1);
  EXPECT_EQ(mapping.GetNbEdges(second), 3);
  int count = 0;
  VyrQelPointOnSupport** points = nullptr;
  int* offsets = nullptr;
  ASSERT_EQ(mapping.GetComputedPoints(count, points, offsets), S_OK);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(offsets[1], 5);
  int vertices = 0;
  for (int i = 1; i + 1 < offsets[1]; ++i)
    vertices += points[i]->GetSupportDimension() == 0 ? 1 : 0;
  EXPECT_EQ(vertices, 1);
  delete[] points;
  delete[] offsets;
}

TEST(MoveNodeSpec, TranslatesTheNodesOnceAndPutsThemBackWhenUndone)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  const std::vector<VyrQelStNode*> nodes = flat.Grid(2, 2, 10.0, 20.0, 10.0);
  std::vector<Point> before;
  for (VyrQelStNode* node : nodes)
  {
    const double* p = node->GetPosition()->GetCoordinates();
    before.push_back({p[0], p[1], p[2]});
  }
  VyrQelStSpecsManager* manager = new VyrQelStSpecsManager();
  manager->Initialize(flat.test.studio);
  manager->Release();
  VyrIQelStSpec* spec = nullptr;
  ASSERT_EQ(manager->CreateSpec("VyrQelStudioNodeTransformationSpecObj", spec), S_OK);
  spec->SetStudio(flat.test.studio);
  VyrQelStListOfPartitions on;
  on.Add(flat.face);
  spec->SetPartitions(on);

  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  const int translation = 1;
  spec->SetLocalSpecification(VyrUnicodeString("TransformationMode"), 1, &translation);
  const double distance = 5.0;
  spec->SetLocalSpecification(VyrUnicodeString("Distance"), 1, &distance);
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecInvalid);  // no direction yet
  const double direction[3] = {0.6, 0.8, 0.0};
  spec->SetLocalSpecification(VyrUnicodeString("Direction"), 3, direction);
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecValid);
  // A mode that is neither a translation nor an offset, or a move of no distance, is no move.
  const int unknown = 3;
  spec->SetLocalSpecification(VyrUnicodeString("TransformationMode"), 1, &unknown);
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecInvalid);
  spec->SetLocalSpecification(VyrUnicodeString("TransformationMode"), 1, &translation);
  const double none = 0.0;
  spec->SetLocalSpecification(VyrUnicodeString("Distance"), 1, &none);
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecInvalid);
  spec->SetLocalSpecification(VyrUnicodeString("Distance"), 1, &distance);
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecValid);

  // Applied twice, moved once: by (3, 4, 0).
  EXPECT_EQ(spec->UpdateMesh(flat.face), E_FAIL);
  ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
  ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
  for (std::size_t i = 0; i < nodes.size(); ++i)
  {
    const double* p = nodes[i]->GetPosition()->GetCoordinates();
    EXPECT_NEAR(p[0], before[i][0] + 3.0, 1e-9);
    EXPECT_NEAR(p[1], before[i][1] + 4.0, 1e-9);
    EXPECT_TRUE(nodes[i]->IsOutsideGeometry());
  }
  const auto restored = [&] {
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
      const double* p = nodes[i]->GetPosition()->GetCoordinates();
      EXPECT_NEAR(p[0], before[i][0], 1e-9);
      EXPECT_NEAR(p[1], before[i][1], 1e-9);
      EXPECT_FALSE(nodes[i]->IsOutsideGeometry());
    }
  };
  spec->SetState(VyrQelStSpecMeshed);
  spec->SetState(VyrQelStSpecValid);
  restored();
  // Moved again, then the spec is taken away: the nodes go back too.
  ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
  EXPECT_NEAR(nodes[0]->GetPosition()->GetCoordinates()[0], before[0][0] + 3.0, 1e-9);
  ASSERT_EQ(spec->BeforeRemove(), S_OK);
  restored();

  // The faces under the spec wait for the others: it moves their nodes once they are meshed.
  VyrQelStSpecCondition condition;
  ASSERT_EQ(spec->ComputeMeshCondition(flat.face, condition), S_OK);
  EXPECT_EQ(condition.Kind, VyrQelStConditionWait);
  EXPECT_EQ(spec->ComputeMeshCondition(nullptr, condition), E_INVALIDARG);
  spec->Release();
}

TEST(MoveNodeSpec, AnOffsetMovesTheCornerOfThreeSquaresAlongEachOfTheirNormals)
{
  // Three unit squares meeting at the origin, in the planes x = 0, y = 0 and z = 0.
  VyrTestStudio test;
  VyrQelExtIStPartition2D* faces = test.AddFacePartition(1);
  VyrQelStNode* corner = test.AddNode(faces, 0, 0, 0);
  VyrQelStNode* x = test.AddNode(faces, 1, 0, 0);
  VyrQelStNode* y = test.AddNode(faces, 0, 1, 0);
  VyrQelStNode* z = test.AddNode(faces, 0, 0, 1);
  VyrQelStNode* xy = test.AddNode(faces, 1, 1, 0);
  VyrQelStNode* yz = test.AddNode(faces, 0, 1, 1);
  VyrQelStNode* zx = test.AddNode(faces, 1, 0, 1);
  test.AddFace(faces, {corner, y, xy, x});
  test.AddFace(faces, {corner, z, yz, y});
  test.AddFace(faces, {corner, x, zx, z});
  VyrQelStSpecsManager* manager = new VyrQelStSpecsManager();
  manager->Initialize(test.studio);
  manager->Release();
  VyrIQelStSpec* spec = nullptr;
  ASSERT_EQ(manager->CreateSpec("VyrQelStudioNodeTransformationSpecObj", spec), S_OK);
  spec->SetStudio(test.studio);
  VyrQelStListOfPartitions on;
  on.Add(faces);
  spec->SetPartitions(on);
  const int offset = 2;
  spec->SetLocalSpecification(VyrUnicodeString("TransformationMode"), 1, &offset);
  const double distance = 0.5;
  spec->SetLocalSpecification(VyrUnicodeString("Distance"), 1, &distance);
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecValid);
  ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
  // Each face plane moves by the distance: the corner by 0.5 along each normal.
  const double* p = corner->GetPosition()->GetCoordinates();
  EXPECT_NEAR(std::fabs(p[0]), 0.5, 1e-9);
  EXPECT_NEAR(std::fabs(p[1]), 0.5, 1e-9);
  EXPECT_NEAR(std::fabs(p[2]), 0.5, 1e-9);
  EXPECT_TRUE(corner->IsOutsideGeometry());
  spec->Release();
}

TEST(PropagationDomain, FourCornersNearARightAngleAndFlatVerticesElsewhereMakeAFourSidedBoundary)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  struct Case
  {
    const char* name;
    std::vector<double> angles;
    HRESULT expected;
    std::array<int, 4> corners;  // the four smallest, in increasing order, on success
  };
  const std::vector<Case> cases = {
      {"a rectangle and a flat vertex", {90, 90, 90, 90, 180}, S_OK, {0, 1, 2, 3}},
      {"corners found by their angles", {180, 100, 70, 200, 110, 60}, S_OK, {5, 2, 1, 4}},
      {"the bounds themselves", {60, 120, 120, 60, 150, 210}, S_OK, {0, 3, 1, 2}},
      {"a vertex neither corner nor flat", {90, 90, 90, 90, 140}, E_FAIL, {}},
      {"a sharp corner", {59, 90, 90, 90}, E_FAIL, {}},
      {"a blunt fourth corner", {90, 90, 90, 121}, E_FAIL, {}},
      {"a flat vertex bent too far", {90, 90, 90, 90, 211}, E_FAIL, {}},
      {"three corners", {90, 90, 180}, E_FAIL, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    int* order = nullptr;
    const HRESULT result = VyrEQelStMapping1DSpec::CheckAngles(face, static_cast<int>(c.angles.size()), c.angles.data(),
                                                               order);
    const std::unique_ptr<int[]> owned(order);
    EXPECT_EQ(result, c.expected);
    if (c.expected == S_OK)
    {
      ASSERT_NE(order, nullptr);
      EXPECT_EQ((std::array<int, 4>{order[0], order[1], order[2], order[3]}), c.corners);
    }
  }
  int* order = nullptr;
  const double square[4] = {90, 90, 90, 90};
  EXPECT_EQ(VyrEQelStMapping1DSpec::CheckAngles(nullptr, 4, square, order), E_UNEXPECTED);
  EXPECT_EQ(order, nullptr);
}

TEST(MoveNodeSpec, ABoxSelectionStandsOnEveryFacePartitionAndAnotherModeOnWhatTheHostGives)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrQelExtIStPartition2D* second = flat.test.AddFacePartition(2);
  auto* edge = new VyrQelExtIStPartition1D();
  edge->SetTag(3);
  edge->Initialize(flat.test.studio, 0, nullptr, nullptr);
  edge->Release();
  VyrQelStSpecsManager* manager = new VyrQelStSpecsManager();
  manager->Initialize(flat.test.studio);
  manager->Release();
  struct Case
  {
    int mode;
    std::vector<VyrIQelStPartition*> expected;
  };
  for (const Case& c : {Case{2, {flat.face, second}}, Case{3, {flat.face, second}}, Case{1, {}}})
  {
    SCOPED_TRACE(c.mode);
    VyrIQelStSpec* spec = nullptr;
    ASSERT_EQ(manager->CreateSpec("VyrQelStudioNodeTransformationSpecObj", spec), S_OK);
    spec->SetStudio(flat.test.studio);
    spec->SetLocalSpecification(VyrUnicodeString("Mode"), 1, &c.mode);
    VyrQelStListOfPartitions partitions(4);
    EXPECT_EQ(spec->GetPartitions(partitions), S_OK);
    std::vector<VyrIQelStPartition*> found;
    for (int i = 0; i < partitions.GetNumberOf(); ++i)
      found.push_back(partitions[i]);
    std::sort(found.begin(), found.end());
    std::vector<VyrIQelStPartition*> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    spec->Release();
  }
}

// A box selection moves the nodes whose place on the support lies in the box, once however often
// it is applied; a box away from the plate moves nothing.
TEST(MoveNodeSpec, ABoxMovesTheNodesInsideItOnce)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  const std::vector<VyrQelStNode*> nodes = flat.Grid(2, 2, 10.0);
  VyrQelStSpecsManager* manager = new VyrQelStSpecsManager();
  manager->Initialize(flat.test.studio);
  manager->Release();
  struct Case
  {
    const char* name;
    double origin[3];
    int moved;  // nodes below this x move
  };
  for (const Case& c :
       {Case{"the two first columns", {-1.0, -1.0, -1.0}, 11}, Case{"away", {100.0, -1.0, -1.0}, -1}})
  {
    SCOPED_TRACE(c.name);
    VyrIQelStSpec* spec = nullptr;
    ASSERT_EQ(manager->CreateSpec("VyrQelStudioNodeTransformationSpecObj", spec), S_OK);
    spec->SetStudio(flat.test.studio);
    const int box = 2;
    spec->SetLocalSpecification(VyrUnicodeString("Mode"), 1, &box);
    const int translation = 1;
    spec->SetLocalSpecification(VyrUnicodeString("TransformationMode"), 1, &translation);
    const double distance = 2.0;
    spec->SetLocalSpecification(VyrUnicodeString("Distance"), 1, &distance);
    const double up[3] = {0.0, 0.0, 1.0};
    spec->SetLocalSpecification(VyrUnicodeString("Direction"), 3, up);
    const double v0[3] = {12.0, 0.0, 0.0};
    const double v1[3] = {0.0, 25.0, 0.0};
    const double v2[3] = {0.0, 0.0, 2.0};
    spec->SetLocalSpecification(VyrUnicodeString("Origin"), 3, c.origin);
    spec->SetLocalSpecification(VyrUnicodeString("V0"), 3, v0);
    spec->SetLocalSpecification(VyrUnicodeString("V1"), 3, v1);
    spec->SetLocalSpecification(VyrUnicodeString("V2"), 3, v2);
    VyrQelStListOfPartitions partitions(4);
    ASSERT_EQ(spec->GetPartitions(partitions), S_OK);  // every face partition
    ASSERT_EQ(partitions.GetNumberOf(), 1);
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    ASSERT_EQ(spec->ComputeState(state), S_OK);
    EXPECT_EQ(state, VyrQelStSpecValid);
    ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
    ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
    for (VyrQelStNode* node : nodes)
    {
      const double* p = node->GetPosition()->GetCoordinates();
      const bool inside = p[0] < c.moved;
      EXPECT_NEAR(p[2], inside ? 2.0 : 0.0, 1e-9) << p[0] << ", " << p[1];
      EXPECT_EQ(node->IsOutsideGeometry(), inside);
    }
    ASSERT_EQ(spec->BeforeRemove(), S_OK);
    for (VyrQelStNode* node : nodes)
      EXPECT_NEAR(node->GetPosition()->GetCoordinates()[2], 0.0, 1e-9);
    spec->Release();
  }
}

namespace
{
// The reals of a spec value, none when it is not written.
std::vector<double> Reals(VyrIQelStSpec* spec, const char* name)
{
  std::vector<double> values;
  EXPECT_EQ(VyrQelStSpecValues::ReadDoubles(spec, name, values), S_OK);
  return values;
}
}  // namespace

TEST(MoveNodeSpec, TheHostsTransformationGivesTheDistanceAndTheDirectionItsModesRead)
{
  // A translation by components is the vector (3, 0, 4): distance 5 along (0.6, 0, 0.8), whatever
  // the distance given; without components or geometry it keeps its distance and has no direction.
  // An offset reads its own distance; other modes have none.
  struct Case
  {
    const char* name;
    int transformation;
    int selection;
    std::vector<double> distance;
    std::vector<double> direction;
  };
  for (const Case& c : {Case{"components", 1, 2, {5.0}, {0.6, 0.0, 0.8}},
                        Case{"components too", 1, 3, {5.0}, {0.6, 0.0, 0.8}},
                        Case{"a geometry not given", 1, 1, {4.0}, {}},
                        Case{"no selection", 1, 0, {4.0}, {}},
                        Case{"an unknown selection", 1, 7, {4.0}, {}},
                        Case{"offset", 2, 2, {1.5}, {}},
                        Case{"no transformation", 0, 2, {0.0}, {}}})
  {
    SCOPED_TRACE(c.name);
    VyrBaseUnknown_var host;
    host.Attach(new VyrObject("VyrQelStudioNodeTransformationSpec", "VyrQelLocalSpecification_Memory"));
    VyrIQelLocalSpecification_var local(host.Get());
    ASSERT_TRUE(local);
    local->SetAttribute("TransformationMode", c.transformation);
    local->SetAttribute("SelectionMode", c.selection);
    local->SetAttribute("Distance", 4.0);
    local->SetAttribute("Offset", 1.5);
    local->SetAttribute("x", 3.0);
    local->SetAttribute("y", 0.0);
    local->SetAttribute("z", 4.0);
    VyrIQelStSpec_var spec(host.Get());
    ASSERT_TRUE(spec);
    ASSERT_EQ(spec->LoadAttributes(local.Get()), S_OK);
    EXPECT_EQ(Reals(spec.Get(), "Distance"), c.distance);
    const std::vector<double> direction = Reals(spec.Get(), "Direction");
    ASSERT_EQ(direction.size(), c.direction.size());
    for (std::size_t k = 0; k < direction.size(); ++k)
      EXPECT_NEAR(direction[k], c.direction[k], 1e-12);
    EXPECT_TRUE(Reals(spec.Get(), "Origin").empty());  // no box asked
  }

  // A box selection takes its origin and its three vectors from the host.
  VyrBaseUnknown_var host;
  host.Attach(new VyrObject("VyrQelStudioNodeTransformationSpec", "VyrQelLocalSpecification_Memory"));
  VyrIQelLocalSpecification_var local(host.Get());
  ASSERT_TRUE(local);
  local->SetAttribute("Mode", 2);
  const char* names[4][3] = {{"OriginX", "OriginY", "OriginZ"},
                             {"Vector0X", "Vector0Y", "Vector0Z"},
                             {"Vector1X", "Vector1Y", "Vector1Z"},
                             {"Vector2X", "Vector2Y", "Vector2Z"}};
  for (int p = 0; p < 4; ++p)
    for (int k = 0; k < 3; ++k)
      local->SetAttribute(names[p][k], 10.0 * p + k);
  VyrIQelStSpec_var spec(host.Get());
  ASSERT_TRUE(spec);
  ASSERT_EQ(spec->LoadAttributes(local.Get()), S_OK);
  const char* points[4] = {"Origin", "V0", "V1", "V2"};
  for (int p = 0; p < 4; ++p)
    EXPECT_EQ(Reals(spec.Get(), points[p]), (std::vector<double>{10.0 * p, 10.0 * p + 1, 10.0 * p + 2})) << points[p];
  EXPECT_EQ(spec->LoadAttributes(nullptr), E_INVALIDARG);
}

// The direction of a geometry is that of a straight edge, from its start to its end; a curved edge
// gives none: the translation is left without a direction, and the propagation fails to load.
TEST(MoveNodeSpec, TheDirectionOfAGeometryIsThatOfAStraightEdgeOnly)
{
  VyrBody_var box = VyrTestBodies::Box();
  VyrBody_var tube = VyrTestBodies::Tube();
  auto* straight = static_cast<VyrEdge*>(box->GetCell(1, 1));
  VyrEdge* curved = nullptr;
  for (int e = 1; e <= tube->GetNumberOfCells(1) && !curved; ++e)
    if (auto* edge = static_cast<VyrEdge*>(tube->GetCell(1, e)); !edge->GetCurve()->IsATypeOf("VyrLine"))
      curved = edge;
  ASSERT_NE(curved, nullptr);
  double start[3];
  double end[3];
  ASSERT_TRUE(straight->GetVertex(0)->GetPoint(start));
  ASSERT_TRUE(straight->GetVertex(1)->GetPoint(end));
  const double length = std::hypot(end[0] - start[0], end[1] - start[1], end[2] - start[2]);
  ASSERT_GT(length, 0.0);
  const std::vector<double> along{(end[0] - start[0]) / length, (end[1] - start[1]) / length,
                                  (end[2] - start[2]) / length};

  for (const auto& [kind, spec] : {std::pair{"translation", "VyrQelStudioNodeTransformationSpec"},
                                   std::pair{"propagation", "VyrQelStudioPropagationSpec"}})
    for (VyrEdge* edge : {straight, curved})
    {
      SCOPED_TRACE(std::string(kind) +
                   (edge == straight ? " along a straight edge" : " along a curved edge"));
      // The host's settings stand on an object of their own: a spec's late type keeps the parent it
      // was first declared with, and other tests make the same specs through the specs manager.
      VyrBaseUnknown_var host;
      host.Attach(new VyrObject(spec, "VyrQelLocalSpecification_Memory"));
      VyrBaseUnknown_var settings;
      settings.Attach(new VyrObject("VyrQelTestLocalSpec_Memory", "VyrQelLocalSpecification_Memory"));
      VyrIQelLocalSpecification_var local(settings.Get());
      ASSERT_TRUE(local);
      local->SetAttribute("TransformationMode", 1);
      local->SetAttribute("SelectionMode", 1);
      local->SetAttribute("Distance", 4.0);
      local->SetAttribute("PropagationMode", 3);
      VyrQelPath* path = new VyrQelPath();
      path->SetBody(edge == straight ? box.Get() : tube.Get());
      path->SetCells({edge});
      VyrQelListOfPath paths;
      paths.Append(path);
      path->Release();
      ASSERT_EQ(local->AddSupports("Geometry", paths), S_OK);
      VyrIQelStSpec_var loaded(host.Get());
      ASSERT_TRUE(loaded);
      const HRESULT result = loaded->LoadAttributes(local.Get());
      const std::vector<double> direction = Reals(loaded.Get(), "Direction");
      if (edge == curved)
      {
        EXPECT_EQ(SUCCEEDED(result), kind == std::string("translation"));
        EXPECT_TRUE(direction.empty());
        continue;
      }
      EXPECT_EQ(result, S_OK);
      ASSERT_EQ(direction.size(), 3u);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(direction[k], along[k], 1e-9);
    }
}

// Of a four-sided face, the edge whose own spec holds it is the source and the opposite edge the
// receiver; a spec whose condition on its edge cannot be computed makes no source.
TEST(PropagationDomain, TheSourceSideOfAFaceIsTheOneWhoseEdgeItsSpecIsKnownToHold)
{
  for (const bool failing : {false, true})
  {
    SCOPED_TRACE(failing ? "condition fails" : "source held");
    VyrHostOptions options;
    options.Size = 5.0;
    const VyrBody_var body = VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}});
    VyrTestOpenStudio meshed(body.Get(), options);
    ASSERT_NE(meshed.studio, nullptr);
    ASSERT_EQ(meshed.faces.size(), 1u);
    VyrIQelStPartition* face = meshed.faces[0];
    VyrQelStSpecsManager* manager = meshed.studio->GetSpecManager();
    ASSERT_NE(manager, nullptr);
    unsigned int n = 0;
    VyrIQelStPartition** fathers = face->GetFathers(n);
    ASSERT_EQ(n, 4u);
    VyrIQelStPartition* source = fathers[0];
    auto* own = new HoldingSpec();
    ASSERT_NO_FATAL_FAILURE(AddActiveSpec(manager, meshed.studio, own, source));
    own->failing = failing;

    VyrQelStListOfPartitions sources;
    VyrQelStListOfPartitions receivers;
    EXPECT_EQ(VyrEQelStMapping1DSpec::DecodeDomain(face, sources, receivers), failing ? E_FAIL : S_OK);
    if (failing)
    {
      EXPECT_EQ(sources.GetNumberOf(), 0);
    }
    else
    {
      ASSERT_EQ(sources.GetNumberOf(), 1);
      EXPECT_EQ(sources[0], source);
      ASSERT_EQ(receivers.GetNumberOf(), 1);
      EXPECT_EQ(receivers[0], fathers[2]);
    }
    own->Release();
  }
}

// After the update, a registered move spec in its valid state moves the nodes of its meshed faces
// once and is then meshed; a spec already meshed is left alone.
TEST(MoveNodeSpec, TheManagerMovesTheNodesOfAValidSpecOnMeshedFacesOnceAfterTheUpdate)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  const std::vector<VyrQelStNode*> nodes = flat.Grid(2, 2, 10.0, 20.0, 10.0);
  const double* first = nodes[0]->GetPosition()->GetCoordinates();
  const Point before = {first[0], first[1], first[2]};
  VyrQelStSpecsManager* manager = new VyrQelStSpecsManager();
  manager->Initialize(flat.test.studio);
  manager->Release();
  VyrIQelStSpec* spec = nullptr;
  ASSERT_EQ(manager->CreateSpec("VyrQelStudioNodeTransformationSpecObj", spec), S_OK);
  spec->SetStudio(flat.test.studio);
  VyrQelStListOfPartitions on;
  on.Add(flat.face);
  spec->SetPartitions(on);
  const int translation = 1;
  spec->SetLocalSpecification(VyrUnicodeString("TransformationMode"), 1, &translation);
  const double distance = 5.0;
  spec->SetLocalSpecification(VyrUnicodeString("Distance"), 1, &distance);
  const double direction[3] = {0.6, 0.8, 0.0};
  spec->SetLocalSpecification(VyrUnicodeString("Direction"), 3, direction);
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  ASSERT_EQ(state, VyrQelStSpecValid);
  spec->SetState(state);
  int conflicts = -1;
  ASSERT_EQ(manager->ComputeCompatibility(spec, conflicts), S_OK);
  ASSERT_EQ(conflicts, 0);
  ASSERT_EQ(manager->RegisterSpec(spec), S_OK);
  flat.face->SetMeshState(VyrQelStMeshMeshed);

  for (int pass = 0; pass < 2; ++pass)
  {
    SCOPED_TRACE(pass);
    EXPECT_EQ(manager->AfterUpdate(), S_OK);
    EXPECT_EQ(spec->GetState(), VyrQelStSpecMeshed);
    const double* p = nodes[0]->GetPosition()->GetCoordinates();
    EXPECT_NEAR(p[0], before[0] + 3.0, 1e-9);
    EXPECT_NEAR(p[1], before[1] + 4.0, 1e-9);
  }
  spec->Release();
}

// A loop without vertex takes the source's ratios from its start and closes on its first node. A
// closed chain is walked against its edges' own direction, so the ratios run round the loop that way.
TEST_F(Propagation, ALoopReceiverTakesTheRatiosFromItsStartAndClosesOnItsFirstNode)
{
  VyrIQelStPartition* source = Source();  // nodes at 0.1, 0.3 and 0.6 of its length
  // A square of side 10 and perimeter 40, from (0, 30) round by (10, 30).
  const double square[] = {0, 30, 0, 10, 30, 0, 10, 40, 0, 0, 40, 0, 0, 30, 0};
  auto* curve = new VyrQelTessCurve(5, square, 1, nullptr);
  auto* loop = new VyrQelExtIStPartition1D();
  loop->SetTag(++tag);
  loop->Initialize(test.studio, 0, nullptr, nullptr);
  loop->Release();
  loop->SetGeometry(curve);
  curve->Release();

  VyrQelStListOfPartitions transmitters, receivers;
  transmitters.Add(source);
  receivers.Add(loop);
  VyrQelStMapping1D mapping;
  mapping.SetTransmitters(transmitters);
  mapping.SetReceivers(receivers);
  ASSERT_EQ(mapping.Compute(VyrQelStMapping1D::OnRatio, nullptr), S_OK);
  EXPECT_EQ(mapping.GetNbEdges(loop), 4);
  ASSERT_EQ(mapping.Execute(0), S_OK);
  std::vector<Point> nodes;
  for (VyrQelStObject* node = loop->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
  {
    const double* xyz = static_cast<VyrQelStNode*>(node)->GetPosition()->GetCoordinates();
    nodes.push_back({xyz[0], xyz[1], xyz[2]});
  }
  std::sort(nodes.begin(), nodes.end());
  // Its start, and 4, 12 and 24 back from it: 36, 28 and 16 along the square.
  const std::vector<Point> expected{{0, 30, 0}, {0, 34, 0}, {2, 40, 0}, {10, 36, 0}};
  ASSERT_EQ(nodes.size(), expected.size());
  for (std::size_t i = 0; i < nodes.size(); ++i)
    for (std::size_t c = 0; c < 3; ++c)
      EXPECT_NEAR(nodes[i][c], expected[i][c], 1e-6) << i;
  // Four edges, the last back to the first node: every node ends two of them.
  EXPECT_EQ(loop->GetNumberOf(VyrQelStTypeEdge), 4);
  std::map<VyrQelStNode*, int> ends;
  for (VyrQelStObject* object = loop->GetFirst(VyrQelStTypeEdge); object; object = object->GetNext())
  {
    auto* edge = static_cast<VyrQelStEdge*>(object);
    ++ends[edge->GetStartNode()];
    ++ends[edge->GetEndNode()];
  }
  ASSERT_EQ(ends.size(), 4u);
  for (const auto& [node, count] : ends)
  {
    EXPECT_NE(node, nullptr);
    EXPECT_EQ(count, 2);
  }
}

// Along the closest direction a loop source carries its nodes onto a loop receiver, which is cut at
// the image of the source's start; an open receiver does not match a loop source.
TEST_F(Propagation, ALoopSourceCutsALoopReceiverAtTheImageOfItsStart)
{
  // The square [0, 10] x [0, 10] at height z, from the corner (10, 0) when `shifted`, else (0, 0).
  const auto loop = [this](double z, bool shifted) {
    const double corners[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    double square[15];
    for (int i = 0; i < 5; ++i)
    {
      const int k = shifted ? (i + 1) % 4 : i;
      square[3 * i] = corners[k][0];
      square[3 * i + 1] = corners[k][1];
      square[3 * i + 2] = z;
    }
    auto* curve = new VyrQelTessCurve(5, square, 1, nullptr);
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(++tag);
    edge->Initialize(test.studio, 0, nullptr, nullptr);
    edge->Release();
    edge->SetGeometry(curve);
    curve->Release();
    return static_cast<VyrIQelStPartition*>(edge);
  };
  VyrIQelStPartition* source = loop(0.0, false);
  auto* own = new HoldingSpec();  // one node halfway round the loop
  specs.push_back(own);
  ASSERT_NO_FATAL_FAILURE(AddActiveSpec(manager, test.studio, own, source));
  VyrIQelStPartition* above = loop(5.0, true);
  VyrIQelStPartition* open = Segment(Vertex({0, 20, 0}), Vertex({10, 20, 0}));
  for (const bool closed : {true, false})
  {
    SCOPED_TRACE(closed ? "loop receiver" : "open receiver");
    VyrIQelStPartition* receiver = closed ? above : open;
    VyrQelStListOfPartitions transmitters, receivers;
    transmitters.Add(source);
    receivers.Add(receiver);
    VyrQelStMapping1D mapping;
    mapping.SetTransmitters(transmitters);
    mapping.SetReceivers(receivers);
    const HRESULT computed = mapping.Compute(VyrQelStMapping1D::OnDirectionClosest, nullptr);
    VyrQelErrorServices::ClearReportedErrors();
    if (!closed)
    {
      EXPECT_EQ(computed, E_FAIL);
      EXPECT_EQ(mapping.GetNbEdges(receiver), 0);
      continue;
    }
    ASSERT_EQ(computed, S_OK);
    EXPECT_EQ(mapping.GetNbEdges(receiver), 2);
    ASSERT_EQ(mapping.Execute(0), S_OK);
    std::vector<Point> nodes;
    for (VyrQelStObject* node = receiver->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    {
      const double* xyz = static_cast<VyrQelStNode*>(node)->GetPosition()->GetCoordinates();
      nodes.push_back({xyz[0], xyz[1], xyz[2]});
    }
    std::sort(nodes.begin(), nodes.end());
    // Above the source's start and above its node at the far corner.
    const std::vector<Point> expected{{0, 0, 5}, {10, 10, 5}};
    ASSERT_EQ(nodes.size(), expected.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
      for (std::size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(nodes[i][c], expected[i][c], 1e-6) << i;
    EXPECT_EQ(receiver->GetNumberOf(VyrQelStTypeEdge), 2);
  }
}
