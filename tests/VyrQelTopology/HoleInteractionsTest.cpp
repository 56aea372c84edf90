// The hole interactions of the simplification on a 20 x 20 sheet of four faces, the round hole of
// the last one brought to one closed edge: the edges of the hole's domain within the washer's
// reach go to the interaction solver; an edge shared with another domain, off any fillet, or one
// out of reach, does not.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelStSpec.h"
#include "VyrMathBox.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUseWire.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTestMeshPart.h"
#include "VyrTestPartitionsByTag.h"
#include "VyrTestStudio.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"
#include "VyrUnicodeString.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr double kSide = 20.0;

enum class Inner {
  Active,        // every edge between the faces stays: each face is a domain of its own
  OneInTheHole,  // all but the edge beside the hole go: one domain, that edge inside it
};

struct Outcome
{
  HRESULT result = E_FAIL;
  std::string traced;
  bool sound = false;
};

// A spec laid on the hole's edge: its late type and the heights of its washer's layers.
struct HoleSpec
{
  const char* lateType = nullptr;
  std::vector<double> layers;
};

// The sheet with a hole of `radius` about (15, 15), its two half circles joined at one vertex; the
// traces of the interactions are caught. With `strayUse` the hole's edge first meets, along its
// radial chain, a use whose contour belongs to no domain; it goes again before the soundness check.
Outcome RunInteractions(double radius, Inner inner, bool withMeshPart, const HoleSpec& holeSpec = {},
                        bool strayUse = false)
{
  Outcome outcome;
  VyrTestMeshPart part("plate");
  VyrTestBuiltTopology built(VyrBodyBuilder::RectangleGridWithHole(kSide, kSide, 2, 2, radius), 0.0,
                             withMeshPart ? part.part : nullptr, true);
  if (FAILED(built.built))
    return outcome;
  VyrQelTopManager& manager = built.Manager();
  std::vector<VyrQelTopEdge*> halves, between;
  for (VyrQelTopologicalObject* object = manager.GetFirstObject(VyrQelTopologicalDimension::Edge); object;
       object = object->GetNext())
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    VyrMathBox box;
    edge->Get3DBoundingBox(box, 0.0);
    double x0, x1, y0, y1, z0, z1;
    box.GetLimits(x0, x1, y0, y1, z0, z1);
    if (x0 > 0.5 * kSide + 1e-6 && x1 < kSide - 1e-6)
      halves.push_back(edge);
    else if (edge->GetStatus() & 0x1000)
      between.push_back(edge);
  }
  if (halves.size() != 2 || between.size() != 4)
    return outcome;
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  halves[0]->GetCurrentVertices(a, b);
  VyrQelTopEdgeWire* wire = nullptr;
  if (FAILED(built.modifier->InactivateVertex(a, wire, 1, nullptr)))
    return outcome;
  if (inner == Inner::OneInTheHole)
    for (VyrQelTopEdge* edge : between)
    {
      VyrMathBox box;
      edge->Get3DBoundingBox(box, 0.0);
      double x0, x1, y0, y1, z0, z1;
      box.GetLimits(x0, x1, y0, y1, z0, z1);
      if (x1 - x0 < 1e-6 && y0 > 0.25 * kSide)
        continue;  // the edge x = 10 beside the hole's face
      VyrQelTopDomain* merged = nullptr;
      if (FAILED(built.modifier->InactivateEdge(edge, merged, 0, 1, nullptr)))
        return outcome;
    }

  // The studio partition of the hole's edge, which carries the spec.
  VyrTestStudio studio;
  VyrIQelStSpec* spec = nullptr;
  if (holeSpec.lateType)
  {
    VyrQelExtIStPartition1D* partition = studio.AddLinePartition(wire->GetTag());
    auto* partitions = new VyrTestPartitionsByTag();
    partitions->partitions[wire->GetTag()] = partition;
    manager.SetPartitionManager(partitions);
    partitions->Release();
    spec = VyrTestActiveSpecOn(studio.studio, partition, holeSpec.lateType);
    if (!spec || (!holeSpec.layers.empty() &&
                  FAILED(spec->SetLocalSpecification(VyrUnicodeString("SizeLayers"),
                                                     static_cast<int>(holeSpec.layers.size()),
                                                     holeSpec.layers.data()))))
      return outcome;
  }

  VyrQelTopEdgeUseWire* stray = nullptr;
  VyrQelTopDomainContour* strayContour = nullptr;
  if (strayUse)
  {
    stray = VyrQelTopEdgeUseWire::Create(wire, 1);
    if (!stray || wire->GetFirstUse() != stray)
      return outcome;
    strayContour = new VyrQelTopDomainContour(&manager, nullptr, 1);
    stray->SetContour(strayContour);
  }

  VyrQelTopAreaManagerSimplification simplification(&built.algorithms);
  if (FAILED(simplification.Initialize()))
    return outcome;
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  print->ClearCapture();
  outcome.result = simplification.ManageHoleFeaturesInteractions();
  outcome.traced = print->GetCapture();
  print->ClearCapture();
  print->WriteToStandardOutput();
  print->SetActive(wasActive);
  if (stray)
  {
    stray->SetContour(nullptr);
    stray->Release();
    strayContour->Release();
  }
  outcome.sound = static_cast<bool>(TopologyIsSound(manager));
  if (spec)
  {
    manager.SetPartitionManager(nullptr);
    spec->Release();
  }
  return outcome;
}

bool Treated(const Outcome& outcome)
{
  return outcome.traced.find("ManageHoleFeaturesInteractions: traitement hole=") != std::string::npos;
}
}  // namespace

// Without "VyrQelManageHoleFilletInteractions" nothing is done.
TEST(HoleInteractions, NothingIsDoneUnlessAsked)
{
  if (std::getenv("VyrQelManageHoleFilletInteractions"))
    GTEST_SKIP() << "the variable is set for this process";
  EXPECT_EQ(RunInteractions(4.9, Inner::OneInTheHole, true).result, S_FALSE);
}

// The variable is read once per process, so the cases run in a process of their own. The edge
// beside the hole, 0.1 off its rim, is within the reach when it lies inside the hole's domain and
// goes to the solver ("height" is the sum of the washer's layers, none here); shared with another
// domain it stays out; 1 off the rim it is out of reach. A topology without mesh part is refused.
TEST(HoleInteractionsDeathTest, TheEdgesOfTheHolesDomainWithinReachGoToTheSolver)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("VyrQelManageHoleFilletInteractions", "1", 1);
        int failed = 0;
        {  // the topologies go before the exit, which runs no destructor of a local
          const Outcome inside = RunInteractions(4.9, Inner::OneInTheHole, true);
          if (inside.result != S_OK || !Treated(inside) || !inside.sound ||
              inside.traced.find(", height=0.000000, meshPart plate\n") == std::string::npos ||
              inside.traced.find("ComputeWiresToModify: 1 wires found") == std::string::npos)
            failed |= 1;
          const Outcome shared = RunInteractions(4.9, Inner::Active, true);
          if (shared.result != S_OK || Treated(shared) || !shared.sound)
            failed |= 2;
          const Outcome far = RunInteractions(4.0, Inner::OneInTheHole, true);
          if (far.result != S_OK || Treated(far) || !far.sound)
            failed |= 4;
          if (RunInteractions(4.9, Inner::OneInTheHole, false).result != E_UNEXPECTED)
            failed |= 8;
          // A hole spec's layers that pile up higher than the default height reach the edge 1 off
          // the rim; a spec of another kind makes the hole no washer at all.
          const Outcome layered =
              RunInteractions(4.0, Inner::OneInTheHole, true, {"VyrQelStudioHoleSpec", {0.6, 0.6}});
          if (layered.result != S_OK || !Treated(layered) || !layered.sound ||
              layered.traced.find(", height=1.200000, meshPart plate\n") == std::string::npos)
            failed |= 16;
          const Outcome captured = RunInteractions(4.9, Inner::OneInTheHole, true, {"VyrQelStudioCaptureSpec", {}});
          if (captured.result != S_OK || Treated(captured) || !captured.sound)
            failed |= 32;
          // The domain around the hole is that of the first use that lies in one, past a use whose
          // contour has none.
          const Outcome strayFirst = RunInteractions(4.9, Inner::OneInTheHole, true, {}, true);
          if (strayFirst.result != S_OK || !Treated(strayFirst) || !strayFirst.sound)
            failed |= 64;
        }
        std::exit(failed);
      },
      ::testing::ExitedWithCode(0), "");
}
