// The shared topology validator: silent on a sound topology, and naming the object and the fault
// when one link is broken.
#include "VyrBody.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeTopo.h"
#include "VyrQelTopEdgeUseTopo.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertexTopo.h"
#include "VyrQelWdnServices.h"
#include "VyrTestBodies.h"
#include "VyrTopologyValidator.h"
#include "VyrVertex.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
// Two edges of the box with their vertices, a face on each side of the first edge with a use of it,
// and a domain of the first face whose contour runs along the first edge and back.
class SmallTopology
{
public:
  // A constructor has no result to return, so any step that fails just returns early and leaves
  // the later pointers null. Built() tells a finished topology from a partial one, and a test asks
  // it before touching the members.
  SmallTopology()
  {
    VyrQelPath* path = nullptr;
    if (FAILED(VyrQelPathFactory::BuildFromObject(_body.operator->(), path)))
      return;
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    path->Release();
    _support->SetSupport(definition);
    definition->Release();
    if (FAILED(_support->SetParameters(0.0, 0.1, 1.0, 0, 0.0, 3.14159265358979323846 / 4.0)))
      return;
    _support->UpdateEdges();
    _manager->SetSoftwareConfig(VyrQelWdnServices::GetSoftwareConfiguration());

    // The loop ends as soon as edges[1] is set, so at most two CAD edges are taken, and cells are
    // counted from 1.
    for (int e = 1; e <= _body->GetNumberOfCells(1) && !edges[1]; ++e)
    {
      auto* cadEdge = static_cast<VyrEdge*>(_body->GetCell(1, e));
      VyrListPtrVyrCell cells;
      cadEdge->GetIncidentCells(2, cells);
      // Both sides of the first edge need a face of their own, so an edge without exactly two
      // incident faces is passed over.
      if (cells.Size() != 2)
        continue;
      // The first accepted edge gets k = 0 and vertices 0 and 1; the next gets k = 1 and vertices
      // 2 and 3. Only the first brings faces and uses.
      const int k = edges[0] ? 1 : 0;
      edges[k] = AddEdge(cadEdge, vertices[2 * k], vertices[2 * k + 1]);
      if (k == 0)
      {
        auto* f1 = static_cast<VyrFace*>(cells[1]);
        auto* f2 = static_cast<VyrFace*>(cells[2]);
        faces[0] = _manager->CreateFace(_support->GetTessFace(f1), 1, 1);
        faces[1] = _manager->CreateFace(_support->GetTessFace(f2), 1, 1);
        // The two uses take opposite directions, 1 and 0, each with the edge's curve on its own
        // face. Run one after the other they go from start to end and back, which is what closes
        // the contour.
        uses[0] = VyrQelTopEdgeUseTopo::Create(faces[0], edges[0], 1, cadEdge->GetPCurve(f1));
        uses[1] = VyrQelTopEdgeUseTopo::Create(faces[1], edges[0], 0, cadEdge->GetPCurve(f2));
      }
    }
    if (!faces[0] || !uses[0] || !uses[1])
      return;
    domain = _manager->CreateDomain(faces[0], 1);
    contour = domain ? domain->CreateContour(1) : nullptr;
    if (contour)
    {
      // An array of pointers to the derived use does not convert to an array of pointers to the
      // base, so the uses are copied into one of the base type first.
      VyrQelTopEdgeUse* both[2] = {uses[0], uses[1]};
      contour->AddComponents(both, 2);
    }
  }

  // Also runs after a partial build, hence the null tests. The uses are released while the manager
  // still stands and the curves after it; the support and then the body go last, as members
  // destroyed in reverse order of declaration.
  ~SmallTopology()
  {
    for (VyrQelTopEdgeUseTopo* use : uses)
      if (use)
        use->Release();
    _manager->Remove();
    _manager->Release();
    for (VyrQelTessCurve* curve : _curves)
      if (curve)
        curve->Release();
  }

  // A contour exists only if the first face, both uses and the domain do, and edges[1] is filled
  // only after edges[0], so these few checks cover the rest.
  bool Built() const { return edges[1] && contour && contour->GetNumberOfComponents() == 2; }
  VyrQelTopManager& manager() const { return *_manager; }

  VyrQelTopVertexTopo* vertices[4] = {nullptr, nullptr, nullptr, nullptr};
  VyrQelTopEdgeTopo* edges[2] = {nullptr, nullptr};
  VyrQelTopFace* faces[2] = {nullptr, nullptr};
  VyrQelTopEdgeUseTopo* uses[2] = {nullptr, nullptr};
  VyrQelTopDomain* domain = nullptr;
  VyrQelTopDomainContour* contour = nullptr;
  // Stays null after construction; the test that breaks links fills it in from the chain.
  VyrQelTopEdgeUse* second = nullptr;  // the second use of the first edge's radial chain

private:
  // Makes a straight edge from the two end points of the CAD edge. The vertices come back through
  // the reference parameters, straight into the caller's slots.
  VyrQelTopEdgeTopo* AddEdge(VyrEdge* cadEdge, VyrQelTopVertexTopo*& start, VyrQelTopVertexTopo*& end)
  {
    double a[3];
    double b[3];
    cadEdge->GetVertex(0)->GetPoint(a);
    cadEdge->GetVertex(1)->GetPoint(b);
    start = _manager->CreateVertexTopo(cadEdge->GetVertex(0), a);
    end = _manager->CreateVertexTopo(cadEdge->GetVertex(1), b);
    const float xyz[6] = {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]),
                          static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2])};
    auto* curve = new VyrQelTessCurve(2, xyz, 1, cadEdge);
    // Slot 0 is filled first, then slot 1. A third call would overwrite slot 1, so the constructor
    // must stop at two edges.
    _curves[_curves[0] ? 1 : 0] = curve;
    return _manager->CreateEdgeTopo(curve, start, end);
  }

  VyrBody_var _body = VyrTestBodies::Box();
  std::unique_ptr<VyrQelTessSupport> _support = std::make_unique<VyrQelTessSupport>();
  VyrQelTopManager* _manager = new VyrQelTopManager();
  VyrQelTessCurve* _curves[2] = {nullptr, nullptr};
};
}  // namespace

TEST(TopologyValidator, PassesOnASoundTopologyAndOnAnEmptyManager)
{
  SmallTopology topology;
  ASSERT_TRUE(topology.Built());
  EXPECT_TRUE(TopologyIsSound(topology.manager()));

  auto* empty = new VyrQelTopManager();
  EXPECT_TRUE(TopologyIsSound(*empty));
  empty->Remove();
  empty->Release();
}

TEST(TopologyValidator, NamesTheObjectAndTheFaultOfABrokenLink)
{
  struct Case
  {
    const char* what;
    // Both functions get the topology when they are called, not when the table is built. That lets
    // the table stand before the topology, and lets its entries read t.second, which is set later.
    std::function<void(SmallTopology&)> breakIt;
    // Must undo breakIt exactly, because all cases share one topology.
    std::function<void(SmallTopology&)> mend;
    const char* expected;  // a part of the message
  };
  const Case cases[] = {
      {"an active edge on an inactive vertex",
       [](SmallTopology& t) { t.vertices[0]->SetNotFlag(VyrQelTopStatus::Active); },
       [](SmallTopology& t) { t.vertices[0]->SetFlag(VyrQelTopStatus::Active); },
       "is active but ends at vertex"},
      {"a chain whose backward link skips an object",
       [](SmallTopology& t) { t.vertices[0]->SetPrev(nullptr); },
       [](SmallTopology& t) { t.vertices[0]->SetPrev(t.vertices[1]); }, "as its previous object"},
      {"a use on the radial chain of another edge", [](SmallTopology& t) { t.uses[1]->SetEdge(t.edges[1]); },
       [](SmallTopology& t) { t.uses[1]->SetEdge(t.edges[0]); }, "has in its radial chain a use of edge"},
      {"a listed use that names no contour", [](SmallTopology& t) { t.uses[0]->SetContour(nullptr); },
       [](SmallTopology& t) { t.uses[0]->SetContour(t.contour); }, "as its contour"},
      {"a listed use dropped from its edge's radial chain",
       [](SmallTopology& t) { t.edges[0]->GetFirstUse()->SetNextRadial(nullptr); },
       [](SmallTopology& t) { t.edges[0]->GetFirstUse()->SetNextRadial(t.second); },
       "which is not on the radial chain of edge"},
      {"a radial chain that runs in a cycle",
       [](SmallTopology& t) { t.second->SetNextRadial(t.edges[0]->GetFirstUse()); },
       [](SmallTopology& t) { t.second->SetNextRadial(nullptr); }, "runs in a cycle"},
      {"an active domain whose contour is not",
       [](SmallTopology& t) { t.contour->SetNotFlag(VyrQelTopStatus::Active); },
       [](SmallTopology& t) { t.contour->SetFlag(VyrQelTopStatus::Active); }, "has no active contour"},
  };
  SmallTopology topology;
  ASSERT_TRUE(topology.Built());
  // The radial chain of the first edge holds its two uses and ends at the second.
  ASSERT_NE(topology.edges[0]->GetFirstUse(), nullptr);
  // Read from the chain rather than taken as uses[1], so the cases do not depend on the order in
  // which the chain holds the uses.
  topology.second = topology.edges[0]->GetFirstUse()->GetNextRadial();
  ASSERT_NE(topology.second, nullptr);
  // The cycle case mends by setting this link to null, which restores the chain only if it was
  // null at the start.
  ASSERT_EQ(topology.second->GetNextRadial(), nullptr);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    c.breakIt(topology);
    const ::testing::AssertionResult result = TopologyIsSound(topology.manager());
    // Mended before the result is checked, so the topology is whole again whatever the
    // expectations say.
    c.mend(topology);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find(c.expected), std::string::npos) << result.message();
    // Shows that the mend worked; otherwise a leftover fault would surface under the next case's
    // name.
    EXPECT_TRUE(TopologyIsSound(topology.manager()));
  }
}

TEST(TopologyValidator, FindsAContourThatDoesNotClose)
{
  SmallTopology topology;
  ASSERT_TRUE(topology.Built());
  // Along the first edge, then along the second, which starts elsewhere: open at both joints.
  VyrQelTopEdgeUseTopo* stray =
      VyrQelTopEdgeUseTopo::Create(topology.faces[0], topology.edges[1], 1, nullptr);
  ASSERT_NE(stray, nullptr);
  // With edges A-B and C-D the contour now runs A to B, then C to D: B does not meet C, nor D meet
  // A. That gives one message for each use. The replaced uses[1] is still released by the
  // destructor.
  ASSERT_EQ(topology.contour->ReplaceComponentAt(1, stray), 1);
  const ::testing::AssertionResult result = TopologyIsSound(topology.manager());
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("is open: use 0"), std::string::npos) << result.message();
  EXPECT_NE(std::string(result.message()).find("is open: use 1"), std::string::npos) << result.message();
  // This use is not in the topology's uses array, so its destructor would not release it.
  stray->Release();
}
