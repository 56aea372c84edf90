// The technique base of a region: its kinds and fresh state, its binding to the geometric volume,
// the work marks it leaves on the topology and the orientation of a sweep's lateral domains.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopWire.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
const VyrQelListOfTopologicalObject kNone;

class TestTechnique : public VyrQelMsbMeshableVol
{
public:
  TestTechnique(VyrQelTopManager* manager, VyrQelTopRegion* region, VyrQelMsbTechKind kind)
    : VyrQelMsbMeshableVol(manager, region, 0, 0, 0, 1.0)
  {
    _Kind = kind;
  }
  HRESULT Compute(VyrQelHashPTab*) override { return S_OK; }
  HRESULT Compute() override { return S_OK; }
};

std::array<double, 3> Centre(VyrQelTopDomain* domain)
{
  VyrQelListOfTopologicalObject vertices;
  domain->GetVertices(vertices);
  std::array<double, 3> centre{0.0, 0.0, 0.0};
  for (VyrQelTopologicalObject* object : vertices)
  {
    double xyz[3];
    static_cast<VyrQelTopVertex*>(object)->GetCoor(xyz);
    for (int k = 0; k < 3; ++k)
      centre[k] += xyz[k] / vertices.Size();
  }
  return centre;
}

// The box faces whose centre lies at mid height: the four laterals of a sweep along z.
std::vector<VyrQelTopDomain*> Laterals(VyrTestRegionTopology& box, double height)
{
  std::vector<VyrQelTopDomain*> laterals;
  for (VyrQelTopDomain* domain : box.Domains())
    if (std::abs(Centre(domain)[2] - height / 2.0) < 1e-9)
      laterals.push_back(domain);
  return laterals;
}

double Height(const VyrQelTopEdge* edge)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  double a[3];
  double b[3];
  start->GetCoor(a);
  end->GetCoor(b);
  return std::abs(a[2] - b[2]) < 1e-9 ? a[2] : -1.0;
}

// Source edges at z = 0 get 1, target edges at the top 2, the others 0.
void MarkEnds(VyrTestRegionTopology& box, double height)
{
  for (VyrQelTopEdge* edge : box.Edges())
  {
    const double z = Height(edge);
    edge->SetWorkAsInt(z == 0.0 ? 1 : std::abs(z - height) < 1e-9 ? 2 : 0);
  }
}

struct OwnedDomains
{
  VyrQelArrayOfPtr domains;
  ~OwnedDomains()
  {
    for (void* domain : domains)
      delete static_cast<VyrQelMsbMappedDomain*>(domain);
  }
};
}  // namespace

TEST(MeshableVol, KindsAndAFreshTechnique)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  for (const VyrQelMsbTechKind kind : {VyrQelMsbTechKind::Sweep, VyrQelMsbTechKind::Mapped, VyrQelMsbTechKind::Midpoint})
  {
    TestTechnique technique(&box.Manager(), box.Region(), kind);
    EXPECT_EQ(technique.IsSweep() + technique.IsMapped() + technique.IsMidpoint(), 1);
    EXPECT_EQ(technique.IsStructured(), kind != VyrQelMsbTechKind::Sweep);
    EXPECT_EQ(technique.GetStatus(), 3);
    EXPECT_EQ(technique.IsMeshable(), 0);
    for (VyrQelTopDomain* domain : box.Domains())
      EXPECT_FALSE(technique.IsIncompatibleDomain(domain));
    VyrRawCollint tags;
    int cursor = 1;
    EXPECT_EQ(technique.InitFromTags(tags, cursor), E_NOTIMPL);
    EXPECT_EQ(technique.AppendTags(tags), E_NOTIMPL);
    VyrQelTopVertex* kept = box.base.manager->GetFirstVertex();
    EXPECT_FALSE(technique.CanCollapseEdge(box.Domains().front(), box.Edges().front(), kept));
    EXPECT_EQ(kept, nullptr);
    // Nothing of the box is meshed yet.
    VyrQelListOfTopologicalObject meshed;
    EXPECT_EQ(technique.GetMeshedDomains(meshed), S_OK);
    EXPECT_TRUE(meshed.IsEmpty());
  }
}

TEST(MeshableVol, BindsAgainToTheRegionOfItsGeometricVolume)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrCell* cell = nullptr;
  VyrQelPath* path = nullptr;
  // The support path of the body, read from one of its faces.
  ASSERT_EQ(static_cast<VyrQelTopologicalObject*>(box.Domains().front()->GetFaces().GetAt(0))->GetGeometry(cell, path),
            S_OK);

  TestTechnique technique(&box.Manager(), box.Region(), VyrQelMsbTechKind::Mapped);
  EXPECT_EQ(technique.SetTopEntFromVyrEnt(&box.Manager(), path), E_UNEXPECTED);
  EXPECT_EQ(technique.SetVyrEntFromTopEnt(), S_OK);
  EXPECT_EQ(technique.SetTopEntFromVyrEnt(nullptr, path), E_INVALIDARG);
  EXPECT_EQ(technique.SetTopEntFromVyrEnt(&box.Manager(), nullptr), E_INVALIDARG);
  EXPECT_EQ(technique.SetTopEntFromVyrEnt(&box.Manager(), path), S_OK);
  EXPECT_EQ(technique.GetRegion(), box.Region());

  // An inactive region is no home for the technique.
  box.Region()->SetNotActive();
  EXPECT_EQ(technique.SetTopEntFromVyrEnt(&box.Manager(), path), E_FAIL);
  box.Region()->SetActive();

  TestTechnique orphan(&box.Manager(), nullptr, VyrQelMsbTechKind::Sweep);
  EXPECT_EQ(orphan.SetVyrEntFromTopEnt(), E_UNEXPECTED);
  VyrQelListOfTopologicalObject meshed;
  EXPECT_EQ(orphan.GetMeshedDomains(meshed), E_UNEXPECTED);
}

TEST(MeshableVol, WorkMarksOfSidesWiresAndLateralDomains)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  TestTechnique technique(&box.Manager(), box.Region(), VyrQelMsbTechKind::Sweep);
  for (VyrQelTopEdge* edge : box.Edges())
    edge->SetWorkAsInt(9);
  ASSERT_EQ(technique.ResetWorkMarks(), S_OK);
  for (VyrQelTopEdge* edge : box.Edges())
    EXPECT_EQ(edge->GetWorkAsInt(), 0);

  // A side marks its domain, its boundary edges and their vertices.
  VyrQelTopDomain* face = box.Domains().front();
  VyrQelMapPtrToDouble cache;
  VyrQelMsbSideDomain side(box.Region());
  ASSERT_EQ(side.Init(face, nullptr, cache), S_OK);
  technique.MarkSide(&side, VyrQelMsbWorkMark::Source);
  EXPECT_EQ(face->GetWorkAsInt(), 1);
  int marked = 0;
  for (VyrQelTopEdge* edge : box.Edges())
    marked += edge->GetWorkAsInt() == 1 ? 1 : 0;
  EXPECT_EQ(marked, 4);

  // Without force a lateral domain keeps source and target marks and marks the rest 3.
  const double height = 30.0;
  std::vector<VyrQelTopDomain*> laterals = Laterals(box, height);
  ASSERT_EQ(laterals.size(), 4u);
  VyrQelMsbMappedDomain lateral(laterals.front(), box.Region());
  ASSERT_EQ(lateral.ComputeMappedSides(kNone, kNone), S_OK);
  MarkEnds(box, height);
  technique.MarkLateralDomain(&lateral, 0);
  for (const void* object : lateral.GetSideWires())
  {
    const auto* edge = static_cast<const VyrQelTopWire*>(object)->GetEdge(0, nullptr);
    const double z = Height(edge);
    EXPECT_EQ(edge->GetWorkAsInt(), z == 0.0 ? 1 : z == height ? 2 : 3);
  }
  technique.MarkLateralDomain(&lateral, 1);
  for (const void* object : lateral.GetSideWires())
    EXPECT_EQ(static_cast<const VyrQelTopWire*>(object)->GetEdge(0, nullptr)->GetWorkAsInt(), 3);

  // A domain of two faces marks the edge between them as inside it.
  VyrQelListOfTopologicalObject pair;
  pair.Append(laterals[0]);
  for (VyrQelTopDomain* other : laterals)
  {
    VyrQelListOfTopologicalObject a;
    VyrQelListOfTopologicalObject b;
    laterals[0]->GetEdges(a, 1, 2);
    other->GetEdges(b, 1, 2);
    bool touching = other != laterals[0];
    bool shared = false;
    for (VyrQelTopologicalObject* edge : a)
      shared = shared || b.Locate(edge) > 0;
    if (touching && shared)
    {
      pair.Append(other);
      break;
    }
  }
  ASSERT_EQ(pair.Size(), 2);
  VyrQelMsbMappedDomain folded(pair, box.Region());
  ASSERT_EQ(folded.ComputeMappedSides(kNone, kNone), S_OK);
  ASSERT_EQ(technique.ResetWorkMarks(), S_OK);
  technique.MarkLateralDomain(&folded, 1);
  int inside = 0;
  for (VyrQelTopEdge* edge : box.Edges())
    inside += edge->GetWorkAsInt() == 4 ? 1 : 0;
  EXPECT_EQ(inside, 1);
}

TEST(MeshableVol, OrientsTheLateralDomainsOfASweepFromSourceToTarget)
{
  const double height = 30.0;
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, height));
  ASSERT_EQ(box.built, S_OK);
  TestTechnique technique(&box.Manager(), box.Region(), VyrQelMsbTechKind::Sweep);
  OwnedDomains laterals;
  for (VyrQelTopDomain* face : Laterals(box, height))
  {
    auto* domain = new VyrQelMsbMappedDomain(face, box.Region());
    laterals.domains.Append(domain);
    ASSERT_EQ(domain->ComputeMappedSides(kNone, kNone), S_OK);
  }
  ASSERT_EQ(laterals.domains.Size(), 4);

  // No source marks: no domain to start from.
  ASSERT_EQ(technique.ResetWorkMarks(), S_OK);
  EXPECT_FALSE(technique.OrientLateralDomains(laterals.domains));

  MarkEnds(box, height);
  ASSERT_TRUE(technique.OrientLateralDomains(laterals.domains));
  for (const void* object : laterals.domains)
  {
    const auto* domain = static_cast<const VyrQelMsbMappedDomain*>(object);
    ASSERT_GE(domain->GetCurrentSide(), 0);
    ASSERT_GE(domain->GetPairedSide(), 0);
    EXPECT_EQ(domain->GetSideWire(domain->GetCurrentSide())->GetEdge(0, nullptr)->GetWorkAsInt(), 1);
    EXPECT_EQ(domain->GetSideWire(domain->GetPairedSide())->GetEdge(0, nullptr)->GetWorkAsInt(), 2);
  }

  // One domain alone needs no marks.
  VyrQelArrayOfPtr one;
  one.Append(laterals.domains[1]);
  EXPECT_TRUE(technique.OrientLateralDomains(one));

  // A barrier on the side that leaves the domain stops the propagation there.
  auto* first = static_cast<VyrQelMsbMappedDomain*>(laterals.domains[1]);
  VyrQelMapPtrToPtr faces;
  VyrQelHashPTab done;
  VyrQelArrayOfPtr stack;
  int count = 0;
  EXPECT_TRUE(technique.PropagateCurrentSide(first, faces, done, stack, count));
  EXPECT_EQ(count, 0);
  first->GetSideWire(first->GetPairedSide())->GetEdge(0, nullptr)->SetWorkAsInt(5);
  EXPECT_FALSE(technique.PropagateCurrentSide(first, faces, done, stack, count));
  first->ResetPairedSide();
  EXPECT_FALSE(technique.PropagateCurrentSide(first, faces, done, stack, count));
}
