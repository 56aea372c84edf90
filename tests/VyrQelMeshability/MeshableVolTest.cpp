// The technique base of a region: its kinds and fresh state, its binding to the geometric volume,
// the work marks it leaves on the topology and the orientation of a sweep's lateral domains; and its
// guide measures: circles through points and fitted to edges, the break test at a vertex, the
// distances between guide ends, and guides traced up a box: accepted, refused, or replacing another.
#include "LaidBlocks.h"
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrIQelStSpec.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbMappedVol.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepVolAnalysis.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecCompatibility.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopWire.h"
#include "VyrTestPartitionsByTag.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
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
    // A technique that has no lateral domains, wires or edges of its own adds none.
    EXPECT_EQ(technique.GetNumberOfLateralDomains(), 0);
    VyrQelListOfTopologicalObject faces, first, second, third, fourth;
    technique.GetLateralDomainFaces(0, faces);
    EXPECT_EQ(technique.GetTopEntToControl(first, second, third, fourth), S_OK);
    EXPECT_TRUE(faces.IsEmpty() && first.IsEmpty() && second.IsEmpty() && third.IsEmpty() && fourth.IsEmpty());
    VyrQelHashPTab set;
    technique.RegisterWireEnds(set);
    technique.GetShortEdges(100.0, set);
    EXPECT_TRUE(set.IsEmpty());
  }
  // The structured base lays no block of its own and has no lateral domains.
  VyrTestBlock block(box);
  EXPECT_EQ(block.Compute(), E_FAIL);
  EXPECT_EQ(block.GetNumberOfLateralDomains(), 0);
  VyrQelListOfTopologicalObject faces;
  block.GetLateralDomainFaces(0, faces);
  EXPECT_TRUE(faces.IsEmpty());
}

// Marking structured domains writes the value on every face they hold, and on nothing else.
TEST(MeshableVol, MarkingStructuredDomainsMarksTheirFaces)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  TestTechnique technique(&box.Manager(), box.Region(), VyrQelMsbTechKind::Mapped);
  ASSERT_EQ(technique.ResetWorkMarks(), S_OK);
  OwnedDomains two;
  const std::vector<VyrQelTopDomain*> laterals = Laterals(box, 30.0);
  ASSERT_EQ(laterals.size(), 4u);
  for (VyrQelTopDomain* face : {laterals[0], laterals[1]})
    two.domains.Append(new VyrQelMsbMappedDomain(face, box.Region()));
  two.domains.Append(nullptr);
  technique.MarkDomainsOf(two.domains, VyrQelMsbWorkMark::Barrier);
  for (VyrQelTopDomain* domain : box.Domains())
    EXPECT_EQ(domain->GetWorkAsInt(),
              domain == laterals[0] || domain == laterals[1] ? static_cast<std::int64_t>(VyrQelMsbWorkMark::Barrier) : 0);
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

  // Another body's topology has no volume on the recorded one.
  VyrTestRegionTopology other(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(other.built, S_OK);
  VyrCell* otherCell = nullptr;
  VyrQelPath* otherPath = nullptr;
  ASSERT_EQ(static_cast<VyrQelTopologicalObject*>(other.Domains().front()->GetFaces().GetAt(0))
                ->GetGeometry(otherCell, otherPath),
            S_OK);
  EXPECT_EQ(technique.SetTopEntFromVyrEnt(&other.Manager(), otherPath), E_FAIL);
  EXPECT_EQ(technique.GetRegion(), box.Region());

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

// Across a side that does not reach the target, the step hands the current side on to the domain
// beyond each edge; a neighbour that already enters elsewhere, or a face outside the lateral domains,
// stops it, and the stack is left as it was.
TEST(MeshableVol, PropagationEntersTheNeighbourAcrossThePairedSideOrFails)
{
  const double height = 30.0;
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, height));
  ASSERT_EQ(box.built, S_OK);
  TestTechnique technique(&box.Manager(), box.Region(), VyrQelMsbTechKind::Sweep);
  OwnedDomains laterals;
  VyrQelMapPtrToPtr faces(4, 0);
  for (VyrQelTopDomain* face : Laterals(box, height))
  {
    auto* domain = new VyrQelMsbMappedDomain(face, box.Region());
    laterals.domains.Append(domain);
    ASSERT_EQ(domain->ComputeMappedSides(kNone, kNone), S_OK);
    faces.Add(face, domain);
  }
  ASSERT_EQ(laterals.domains.Size(), 4);
  ASSERT_EQ(technique.ResetWorkMarks(), S_OK);

  // The side index of a vertical (or, with false, horizontal) edge of the domain.
  const auto sideOf = [](const VyrQelMsbMappedDomain* domain, bool vertical) {
    for (int i = 0; i < domain->GetNumberOfSideWires(); ++i)
      if ((Height(domain->GetSideWire(i)->GetEdge(0, nullptr)) < 0.0) == vertical)
        return i;
    return -1;
  };
  auto* first = static_cast<VyrQelMsbMappedDomain*>(laterals.domains[1]);
  first->SetCurrentSide(sideOf(first, true));
  ASSERT_GE(first->GetPairedSide(), 0);
  VyrQelTopEdge* across = first->GetSideWire(first->GetPairedSide())->GetEdge(0, nullptr);
  VyrQelMsbMappedDomain* neighbour = nullptr;
  for (void* object : laterals.domains)
  {
    auto* domain = static_cast<VyrQelMsbMappedDomain*>(object);
    if (domain != first && domain->GetSideIndex(across) >= 0)
      neighbour = domain;
  }
  ASSERT_NE(neighbour, nullptr);
  const int entry = neighbour->GetSideIndex(across);

  // The neighbour takes the side holding the shared edge as its current one and is done.
  VyrQelHashPTab done(4, 0);
  VyrQelArrayOfPtr stack(4, 0);
  int count = 0;
  EXPECT_TRUE(technique.PropagateCurrentSide(first, faces, done, stack, count));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(neighbour->GetCurrentSide(), entry);
  EXPECT_TRUE(done.Locate(neighbour));
  // Done and entering by that side: nothing more to push.
  EXPECT_TRUE(technique.PropagateCurrentSide(first, faces, done, stack, count));
  EXPECT_EQ(count, 1);

  // A neighbour that enters by another side refuses, done or not.
  const int other = (entry + 1) % neighbour->GetNumberOfSideWires();
  neighbour->SetCurrentSide(other);
  EXPECT_FALSE(technique.PropagateCurrentSide(first, faces, done, stack, count));
  VyrQelHashPTab none(4, 0);
  EXPECT_FALSE(technique.PropagateCurrentSide(first, faces, none, stack, count));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(neighbour->GetCurrentSide(), other);

  // Leaving by the top edge, unmarked, meets the top face, which no lateral domain holds.
  first->SetCurrentSide(sideOf(first, false));
  ASSERT_GE(first->GetPairedSide(), 0);
  EXPECT_FALSE(technique.PropagateCurrentSide(first, faces, none, stack, count));
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(none.IsEmpty());
}

// A face of the box carries a surface mesh of one triangle in the studio: it is the region's one
// meshed domain, and a mapped block, whose faces must carry a mapped mesh, is no longer meshable on
// it, unless it is preferred and computed for the engine. Without the studio's partitions nothing is
// meshed and the block is meshable.
TEST(MeshableVol, AFaceMeshedInTheStudioIsAMeshedDomainThatAMappedBlockMustMatch)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelTopDomain* meshed = box.Domains().front();
  VyrTestStudio studio;
  ASSERT_NE(studio.AddSpecsManager(), nullptr);
  // The region's partition holds no volume element: the box is not meshed yet.
  VyrQelExtIStPartition2D* regionPartition = studio.AddFacePartition(box.Region()->GetTag());
  VyrQelExtIStPartition2D* face = studio.AddFacePartition(meshed->GetTag());
  ASSERT_TRUE(regionPartition && face);
  studio.AddFace(face, {studio.AddNode(face, 0, 0), studio.AddNode(face, 1, 0), studio.AddNode(face, 0, 1)});
  face->SetMeshState(VyrQelStMeshMeshed);
  auto* partitions = new VyrTestPartitionsByTag();
  partitions->partitions[box.Region()->GetTag()] = regionPartition;
  partitions->partitions[meshed->GetTag()] = face;
  box.Manager().SetPartitionManager(partitions);
  partitions->Release();

  TestTechnique technique(&box.Manager(), box.Region(), VyrQelMsbTechKind::Mapped);
  VyrQelListOfTopologicalObject domains;
  ASSERT_EQ(technique.GetMeshedDomains(domains), S_OK);
  ASSERT_EQ(domains.Size(), 1);
  EXPECT_EQ(domains.GetAt(0), meshed);

  VyrQelMsbMappedVol onMesh(&box.Manager(), box.Region(), 0, 0, 0, 1.0);
  EXPECT_EQ(onMesh.Compute(), S_OK);
  EXPECT_EQ(onMesh.IsMeshable(), 0);
  // A preferred block computed for the engine's vertex set skips the check; computed alone it does not.
  VyrQelMsbMappedVol preferred(&box.Manager(), box.Region(), 0, 0, 0, 1.0);
  preferred.SetPreferred(1);
  VyrQelHashPTab vertices;
  EXPECT_EQ(preferred.Compute(&vertices), S_OK);
  EXPECT_EQ(preferred.IsMeshable(), 1);
  VyrQelMsbMappedVol alone(&box.Manager(), box.Region(), 0, 0, 0, 1.0);
  alone.SetPreferred(1);
  EXPECT_EQ(alone.Compute(), S_OK);
  EXPECT_EQ(alone.IsMeshable(), 0);

  box.Manager().SetPartitionManager(nullptr);
  domains.RemoveAll();
  ASSERT_EQ(technique.GetMeshedDomains(domains), S_OK);
  EXPECT_TRUE(domains.IsEmpty());
  VyrQelMsbMappedVol free(&box.Manager(), box.Region(), 0, 0, 0, 1.0);
  EXPECT_EQ(free.Compute(), S_OK);
  EXPECT_EQ(free.IsMeshable(), 1);
}

// Faces under an active face capture specification count as meshed, those of an inactive one do not,
// and a face both meshed and captured is listed twice unless the list refuses duplicates.
TEST(MeshableVol, AFaceUnderAnActiveCaptureIsAMeshedDomain)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  const std::vector<VyrQelTopDomain*> domains = box.Domains();
  VyrQelTopDomain* captured = domains[0];
  VyrQelTopDomain* ignored = domains[1];
  VyrTestStudio studio;
  VyrQelStSpecsManager* specs = studio.AddSpecsManager();
  ASSERT_NE(specs, nullptr);
  VyrQelExtIStPartition2D* regionPartition = studio.AddFacePartition(box.Region()->GetTag());
  VyrQelExtIStPartition2D* capturedFace = studio.AddFacePartition(captured->GetTag());
  VyrQelExtIStPartition2D* ignoredFace = studio.AddFacePartition(ignored->GetTag());
  ASSERT_TRUE(regionPartition && capturedFace && ignoredFace);
  const auto addCapture = [&](std::vector<VyrIQelStPartition*> members, bool active) {
    VyrIQelStSpec* capture = nullptr;
    ASSERT_EQ(specs->CreateSpec("VyrQelStudioFaceCaptureSpec", capture), S_OK);
    ASSERT_NE(capture, nullptr);
    VyrQelStListOfPartitions partitions(2);
    for (VyrIQelStPartition* member : members)
      partitions.Add(member);
    ASSERT_EQ(capture->SetPartitions(partitions), S_OK);
    const std::vector<VyrQelStSpecCompatibility> codes(members.size(), VyrQelStSpecAlone);
    ASSERT_EQ(capture->SetCompatibility(codes.data()), S_OK);
    ASSERT_EQ(specs->RegisterSpec(capture), S_OK);
    if (!active)
      capture->Deactivate();
    capture->Release();  // the specs manager keeps it
  };
  addCapture({capturedFace}, true);
  addCapture({ignoredFace}, false);
  // The face is meshed once its specifications are set.
  studio.AddFace(capturedFace, {studio.AddNode(capturedFace, 0, 0), studio.AddNode(capturedFace, 1, 0),
                                studio.AddNode(capturedFace, 0, 1)});
  capturedFace->SetMeshState(VyrQelStMeshMeshed);
  auto* partitions = new VyrTestPartitionsByTag();
  partitions->partitions[box.Region()->GetTag()] = regionPartition;
  partitions->partitions[captured->GetTag()] = capturedFace;
  partitions->partitions[ignored->GetTag()] = ignoredFace;
  box.Manager().SetPartitionManager(partitions);
  partitions->Release();

  VyrQelListOfTopologicalObject capturedDomains;
  ASSERT_EQ(VyrQelMsbServices::GetDomainsWithFaceCaptureSpecs(box.Region(), capturedDomains), S_OK);
  ASSERT_EQ(capturedDomains.Size(), 1);
  EXPECT_EQ(capturedDomains.GetAt(0), captured);

  TestTechnique technique(&box.Manager(), box.Region(), VyrQelMsbTechKind::Mapped);
  VyrQelListOfTopologicalObject meshed;
  ASSERT_EQ(technique.GetMeshedDomains(meshed), S_OK);
  ASSERT_EQ(meshed.Size(), 2);
  EXPECT_EQ(meshed.GetAt(0), captured);
  EXPECT_EQ(meshed.GetAt(1), captured);
  VyrQelListOfTopologicalObject unique(1);
  ASSERT_EQ(technique.GetMeshedDomains(unique), S_OK);
  ASSERT_EQ(unique.Size(), 1);
  EXPECT_EQ(unique.GetAt(0), captured);
  box.Manager().SetPartitionManager(nullptr);
}

namespace
{
// A technique whose computations do nothing: the guide measures are those of the base.
class Technique : public VyrQelMsbMeshableVol
{
public:
  Technique(VyrQelTopManager* manager, VyrQelTopRegion* region, double meshSize,
            unsigned char respectTopology = 0)
    : VyrQelMsbMeshableVol(manager, region, respectTopology, 0, 0, meshSize)
  {
  }
  void SetMeshable() { _Meshable = 1; }
  HRESULT Compute(VyrQelHashPTab*) override { return S_OK; }
  HRESULT Compute() override { return S_OK; }
};

VyrMathPoint At(const VyrQelTopVertex* vertex)
{
  double xyz[3];
  vertex->GetCoor(xyz);
  return VyrMathPoint(xyz);
}

// The vertex of the box at the given corner.
VyrQelTopVertex* VertexAt(VyrTestRegionTopology& solid, const VyrMathPoint& point)
{
  for (VyrQelTopEdge* edge : solid.Edges())
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetVertices(a, b);
    for (VyrQelTopVertex* vertex : {a, b})
      if (vertex && At(vertex).DistanceTo(point) < 1e-6)
        return vertex;
  }
  return nullptr;
}

VyrQelTopEdge* EdgeBetween(VyrTestRegionTopology& solid, const VyrQelTopVertex* first, const VyrQelTopVertex* second)
{
  for (VyrQelTopEdge* edge : solid.Edges())
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetVertices(a, b);
    if ((a == first && b == second) || (a == second && b == first))
      return edge;
  }
  return nullptr;
}

// Bottom edges and vertices of the box are the source, the top the target, the vertical edges
// laterals; answers the face y = 0.
VyrQelTopDomain* MarkBoxForGuides(VyrTestRegionTopology& box)
{
  for (VyrQelTopEdge* edge : box.Edges())
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetVertices(a, b);
    const double za = At(a).GetZ();
    const double zb = At(b).GetZ();
    const auto mark = [](double z) { return z < 1e-9 ? 1 : 2; };
    edge->SetWorkAsInt(std::fabs(za - zb) > 1e-9 ? 3 : mark(za));
    a->SetWorkAsInt(mark(za));
    b->SetWorkAsInt(mark(zb));
  }
  VyrQelTopDomain* front = nullptr;
  for (VyrQelTopDomain* domain : box.Domains())
  {
    VyrMathBox bounds;
    domain->Get3DBoundingBox(bounds, 0.0);
    if (std::fabs(bounds.GetHigh().GetY()) < 1e-6)
      front = domain;
  }
  return front;
}

// A technique of mesh size 5 on the solid, respecting its topology or not, its sweep analysis, and
// the lateral side of the solid's face y = 0 once the solid is marked for guides; `ready` is false
// when the solid has no such face or the side refuses it.
struct GuideTracing
{
  GuideTracing(VyrTestRegionTopology& solid, unsigned char respect)
      : technique(&solid.Manager(), solid.Region(), 5.0, respect),
        analysis(&solid.Manager(), solid.Region(), 0),
        front(MarkBoxForGuides(solid)),
        lateral(solid.Region())
  {
    EXPECT_NE(front, nullptr);
    ready = front && lateral.AddFace(front) == S_OK;
  }
  // A guide traced through the side from the start, by this technique or the one given.
  HRESULT Trace(VyrQelArrayOfPtr& guides, VyrQelHashPTab* edgeTable, VyrQelTopVertex* start,
                unsigned char exclude, VyrQelMapPtrToPtr& vertexMap, Technique* by = nullptr)
  {
    Technique& tracer = by ? *by : technique;
    return tracer.TraceGuide(&analysis, &lateral, guides, edgeTable, start, exclude, vertexMap);
  }

  Technique technique;
  VyrQelMsbSweepVolAnalysis analysis;
  VyrQelTopDomain* front;
  VyrQelMsbSideDomain lateral;
  bool ready = false;
};
}  // namespace

TEST(MeshableVolGuides, TheCircleThroughThreePointsHasTheirCentreAndAlignedPointsHaveNone)
{
  Technique technique(nullptr, nullptr, 1.0);
  // Points of a circle of radius 5 about (1, 2, 3) in a tilted plane.
  const VyrMathPoint centre(1.0, 2.0, 3.0);
  const VyrMathVector u = VyrMathVector(1.0, 1.0, 0.0).Normalized();
  const VyrMathVector w = VyrMathVector(-1.0, 1.0, 2.0).Normalized();
  const auto onCircle = [&](double angle) { return centre + u * (5.0 * std::cos(angle)) + w * (5.0 * std::sin(angle)); };
  VyrMathPoint found;
  double radius = 0.0;
  ASSERT_EQ(technique.GetCircleThroughPoints(onCircle(0.1), onCircle(1.7), onCircle(4.0), found, radius), S_OK);
  EXPECT_NEAR(radius, 5.0, 1e-9);
  EXPECT_NEAR(found.DistanceTo(centre), 0.0, 1e-9);
  // A right angle at the second point puts the centre halfway between the others.
  ASSERT_EQ(technique.GetCircleThroughPoints(VyrMathPoint(0, 0, 0), VyrMathPoint(4, 0, 0), VyrMathPoint(4, 3, 0),
                                             found, radius),
            S_OK);
  EXPECT_NEAR(radius, 2.5, 1e-12);

  struct Degenerate
  {
    const char* name;
    VyrMathPoint a, b, c;
  };
  for (const Degenerate& points : {Degenerate{"aligned", {0, 0, 0}, {1, 1, 1}, {3, 3, 3}},
                                   Degenerate{"coincident", {2, 0, 0}, {2, 0, 0}, {5, 1, 0}}})
  {
    SCOPED_TRACE(points.name);
    EXPECT_EQ(technique.GetCircleThroughPoints(points.a, points.b, points.c, found, radius), E_FAIL);
  }
}

TEST(MeshableVolGuides, AStraightEdgeFitsTheLargeRadiusAndAnArcItsOwnCircle)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  Technique technique(&box.Manager(), box.Region(), 5.0);
  for (VyrQelTopEdge* edge : box.Edges())
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetVertices(a, b);
    for (VyrQelTopVertex* vertex : {a, b})
    {
      VyrMathPoint centre;
      double radius = 0.0;
      VyrMathVector tangent;
      ASSERT_EQ(technique.FitEdgeCircleAtVertex(edge, vertex, centre, radius, tangent), S_OK);
      EXPECT_EQ(radius, 1e6);
      // The tangent points from the vertex into the edge.
      const VyrQelTopVertex* other = vertex == a ? b : a;
      EXPECT_NEAR(tangent.Normalized() * (At(other) - At(vertex)).Normalized(), 1.0, 1e-9);
    }
  }

  VyrTestRegionTopology cylinder{VyrBodyBuilder::Cylinder(20.0, 10.0)};
  ASSERT_EQ(cylinder.built, S_OK);
  Technique round(&cylinder.Manager(), cylinder.Region(), 5.0);
  int arcs = 0;
  for (VyrQelTopEdge* edge : cylinder.Edges())
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetVertices(a, b);
    if (!a || std::fabs(At(a).DistanceTo(At(b)) - edge->GetLength(0)) < 1e-6)
      continue;  // a straight seam
    ++arcs;
    VyrMathPoint centre;
    double radius = 0.0;
    VyrMathVector tangent;
    ASSERT_EQ(round.FitEdgeCircleAtVertex(edge, a, centre, radius, tangent), S_OK);
    EXPECT_NEAR(radius, 20.0, 1e-6);
    EXPECT_NEAR(std::hypot(centre.GetX(), centre.GetY()), 0.0, 1e-6);
    EXPECT_NEAR(centre.GetZ(), At(a).GetZ(), 1e-6);
  }
  EXPECT_GE(arcs, 2);
}

TEST(MeshableVolGuides, ACornerBreaksAGuideAndACollinearVertexDoesNot)
{
  // A box with an extra vertex in the middle of one bottom side.
  VyrTestRegionTopology block{VyrBodyBuilder::Prism({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 4.0)};
  ASSERT_EQ(block.built, S_OK);
  Technique technique(&block.Manager(), block.Region(), 2.0);

  VyrQelTopVertex* middle = VertexAt(block, VyrMathPoint(5, 0, 0));
  VyrQelTopVertex* left = VertexAt(block, VyrMathPoint(0, 0, 0));
  VyrQelTopVertex* right = VertexAt(block, VyrMathPoint(10, 0, 0));
  VyrQelTopVertex* back = VertexAt(block, VyrMathPoint(0, 10, 0));
  ASSERT_TRUE(middle && left && right && back);

  VyrQelListOfTopologicalObject straight;
  straight.Append(EdgeBetween(block, left, middle));
  straight.Append(EdgeBetween(block, middle, right));
  EXPECT_FALSE(technique.IsGuideBreakVertex(middle, straight));

  VyrQelListOfTopologicalObject corner;
  corner.Append(EdgeBetween(block, left, middle));
  corner.Append(EdgeBetween(block, left, back));
  EXPECT_TRUE(technique.IsGuideBreakVertex(left, corner));

  VyrQelListOfTopologicalObject single;
  single.Append(EdgeBetween(block, left, middle));
  EXPECT_FALSE(technique.IsGuideBreakVertex(left, single));
}

// On a cylinder, where the two halves of a circle meet the straight seam: the two arcs continue one
// circle, and an arc meeting the seam breaks.
TEST(MeshableVolGuides, TheHalvesOfACircleContinueEachOtherAndTheSeamBreaksThem)
{
  VyrTestRegionTopology cylinder{VyrBodyBuilder::Cylinder(20.0, 10.0)};
  ASSERT_EQ(cylinder.built, S_OK);
  Technique technique(&cylinder.Manager(), cylinder.Region(), 5.0);
  const auto isStraight = [](VyrQelTopEdge* edge) {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetVertices(a, b);
    return std::fabs(At(a).DistanceTo(At(b)) - edge->GetLength(0)) < 1e-6;
  };
  int checked = 0;
  for (VyrQelTopVertex* vertex : cylinder.Active(cylinder.Manager().GetFirstVertex()))
  {
    std::vector<VyrQelTopEdge*> arcs;
    VyrQelTopEdge* seam = nullptr;
    for (VyrQelTopEdge* edge : cylinder.Edges())
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      edge->GetVertices(a, b);
      if (a != vertex && b != vertex)
        continue;
      if (isStraight(edge))
        seam = edge;
      else
        arcs.push_back(edge);
    }
    if (arcs.size() != 2 || !seam)
      continue;
    ++checked;
    VyrQelListOfTopologicalObject circle;
    circle.Append(arcs[0]);
    circle.Append(arcs[1]);
    EXPECT_FALSE(technique.IsGuideBreakVertex(vertex, circle));
    for (VyrQelTopEdge* arc : arcs)
    {
      VyrQelListOfTopologicalObject bend;
      bend.Append(arc);
      bend.Append(seam);
      EXPECT_TRUE(technique.IsGuideBreakVertex(vertex, bend));
    }
  }
  EXPECT_GE(checked, 2);
}

TEST(MeshableVolGuides, GuideEndsAreComparedAtBothEnds)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  Technique technique(&box.Manager(), box.Region(), 5.0);
  VyrQelTopVertex* a0 = VertexAt(box, VyrMathPoint(0, 0, 0));
  VyrQelTopVertex* a1 = VertexAt(box, VyrMathPoint(0, 0, 30));
  VyrQelTopVertex* b0 = VertexAt(box, VyrMathPoint(10, 0, 0));
  VyrQelTopVertex* b1 = VertexAt(box, VyrMathPoint(10, 0, 30));
  VyrQelTopVertex* c0 = VertexAt(box, VyrMathPoint(0, 20, 30));
  ASSERT_TRUE(a0 && a1 && b0 && b1 && c0);
  VyrQelTopWire first(EdgeBetween(box, a0, a1), 2, 1);
  VyrQelTopWire second(EdgeBetween(box, b0, b1), 2, 1);
  // Two parallel guides 10 apart: both measures are the square of their gap.
  EXPECT_NEAR(technique.GetGuideEndDistanceMin(&first, &second, a0, b0), 100.0, 1e-9);
  EXPECT_NEAR(technique.GetGuideEndDistanceMax(&first, &second, a0, b0), 100.0, 1e-9);
  // Crossed ends: each end faces the other guide's far end, across the diagonal.
  EXPECT_NEAR(technique.GetGuideEndDistanceMin(&first, &second, a0, b1), 1000.0, 1e-9);
  EXPECT_NEAR(technique.GetGuideEndDistanceMax(&first, &second, a0, b1), 1000.0, 1e-9);
  // Two guides meeting at a1: their given ends lie across the box, their other ends coincide.
  VyrQelTopWire top(EdgeBetween(box, a1, c0), 2, 1);
  EXPECT_NEAR(technique.GetGuideEndDistanceMax(&first, &top, a0, c0), 1300.0, 1e-9);
  EXPECT_NEAR(technique.GetGuideEndDistanceMin(&first, &top, a0, c0), 0.0, 1e-9);
  EXPECT_EQ(technique.GetGuideEndDistanceMax(nullptr, &second, a0, b0), 0.0);
  EXPECT_EQ(technique.GetGuideEndDistanceMin(&first, &second, a0, nullptr), 0.0);

  // Every box edge has two uses and the regions around the ends agree: the guides are manifold.
  EXPECT_TRUE(technique.IsManifoldGuide(&first));
  EXPECT_TRUE(technique.IsManifoldGuide(nullptr));
}

TEST(MeshableVolGuides, AGuideRunsUpAVerticalEdgeOfABoxFromTheBottomToTheTop)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  GuideTracing tracing(box, 0);
  ASSERT_TRUE(tracing.ready);
  VyrQelArrayOfPtr guides;
  VyrQelMapPtrToPtr vertexMap;
  VyrQelTopVertex* start = VertexAt(box, VyrMathPoint(0, 0, 0));
  ASSERT_EQ(tracing.Trace(guides, nullptr, start, 0, vertexMap), S_OK);
  ASSERT_EQ(guides.Size(), 1);
  auto* guide = static_cast<VyrQelTopWire*>(guides[1]);
  EXPECT_EQ(guide->GetNbEdge(), 1);
  EXPECT_NEAR(guide->GetLength(), 30.0, 1e-6);
  void* mapped = nullptr;
  EXPECT_GE(vertexMap.Lookup(start, mapped), 0);
  EXPECT_EQ(mapped, guide);
  double angle = 0.0;
  unsigned char marked = 1;
  tracing.technique.GetWireMaxMaterialAngle(&tracing.analysis, guide, angle, marked);
  EXPECT_NEAR(angle, std::numbers::pi / 2.0, 1e-9);
  EXPECT_EQ(marked, 0);
  delete guide;
}

// The guide up the front edge of the box, traced where a trace may refuse it: an excluded start edge
// gives no guide; a top vertex no guide may use fails. A second trace meets the first guide at the
// top: it replaces that guide when both end alike there, but fails once the side knows its boundary,
// as a guide on the boundary is never replaced. A failure marks a technique that respects the
// topology not meshable and leaves any other as it was.
TEST(MeshableVolGuides, ARefusedGuideIsNotAddedAndOnlyATechniqueRespectingTheTopologyBecomesUnmeshable)
{
  enum class Setup { ExcludedStart, BarredTop, TracedTwice, TracedTwiceOnTheBoundary };
  struct Case
  {
    const char* name;
    Setup setup;
    unsigned char respect;
    HRESULT result;
    int guides;
    unsigned char meshable;
  };
  const Case cases[] = {
      {"excluded start edge", Setup::ExcludedStart, 1, S_OK, 0, 1},
      {"barred top", Setup::BarredTop, 0, E_FAIL, 0, 1},
      {"barred top, respecting the topology", Setup::BarredTop, 1, E_FAIL, 0, 0},
      {"replaces the guide it meets", Setup::TracedTwice, 0, S_OK, 1, 1},
      {"meets a guide, respecting the topology", Setup::TracedTwice, 1, E_FAIL, 1, 0},
      {"meets a boundary guide", Setup::TracedTwiceOnTheBoundary, 0, E_FAIL, 1, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
    ASSERT_EQ(box.built, S_OK);
    GuideTracing tracing(box, c.respect);
    ASSERT_TRUE(tracing.ready);
    tracing.technique.SetMeshable();
    VyrQelTopVertex* start = VertexAt(box, VyrMathPoint(0, 0, 0));
    VyrQelTopVertex* top = VertexAt(box, VyrMathPoint(0, 0, 30));
    ASSERT_TRUE(start && top);
    VyrQelArrayOfPtr guides;
    VyrQelMapPtrToPtr vertexMap;
    VyrQelHashPTab table;
    unsigned char exclude = 0;
    switch (c.setup)
    {
      case Setup::ExcludedStart:
        table.Insert(EdgeBetween(box, start, top));
        exclude = 1;
        break;
      case Setup::BarredTop:
        top->SetWorkAsInt(static_cast<int>(VyrQelMsbWorkMark::NoGuide));
        break;
      case Setup::TracedTwiceOnTheBoundary:
        ASSERT_EQ(tracing.lateral.BuildLoops(), S_OK);
        [[fallthrough]];
      case Setup::TracedTwice:
      {
        Technique first(&box.Manager(), box.Region(), 5.0);
        ASSERT_EQ(tracing.Trace(guides, nullptr, start, 0, vertexMap, &first), S_OK);
        ASSERT_EQ(guides.Size(), 1);
        break;
      }
    }
    void* firstGuide = guides.IsEmpty() ? nullptr : guides[1];
    EXPECT_EQ(tracing.Trace(guides, &table, start, exclude, vertexMap), c.result);
    EXPECT_EQ(guides.Size(), c.guides);
    EXPECT_EQ(tracing.technique.IsMeshable(), c.meshable);
    if (firstGuide && c.result == S_OK)
    {
      EXPECT_NE(guides[1], firstGuide);  // the first guide was deleted, the new one took its place
    }
    for (void* guide : guides)
    {
      void* mapped = nullptr;
      EXPECT_GE(vertexMap.Lookup(top, mapped), 0);
      EXPECT_EQ(mapped, guide);
      delete static_cast<VyrQelTopWire*>(guide);
    }
  }
}

// Starts that leave no guide to trace. Two start edges forced at one vertex (both in the edge table)
// make any technique unmeshable. A start edge within ten degrees of the source, at the sharp corner
// of a thin wedge, gives no guide, and fails a technique that respects the topology. Such a technique
// also refuses a start vertex of two lateral edges. Marks: the box's front bottom edge is lateral and
// its far end unmarked, so that the start keeps one source edge; on the wedge the edge along x is
// the lateral one and the vertical edge at the start is unmarked.
TEST(MeshableVolGuides, AStartThatIsForcedTwiceOrRunsAlongTheSourceGivesNoGuide)
{
  enum class Setup { TwoForcedStarts, TwoLateralEdges, AlongTheSource };
  struct Case
  {
    const char* name;
    Setup setup;
    unsigned char respect;
    HRESULT result;
    unsigned char meshable;
  };
  const Case cases[] = {
      {"two forced starts", Setup::TwoForcedStarts, 0, E_FAIL, 0},
      {"two lateral edges, respecting the topology", Setup::TwoLateralEdges, 1, E_FAIL, 0},
      {"along the source", Setup::AlongTheSource, 0, S_OK, 1},
      {"along the source, respecting the topology", Setup::AlongTheSource, 1, E_FAIL, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const bool wedge = c.setup == Setup::AlongTheSource;
    // The wedge's corner at the origin is 5 degrees.
    const double far = 100.0;
    const double side = far * std::tan(5.0 * std::numbers::pi / 180.0);
    VyrTestRegionTopology solid{wedge ? VyrBodyBuilder::Prism({{0, 0, 0}, {far, 0, 0}, {far, side, 0}}, 30.0)
                                      : VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
    ASSERT_EQ(solid.built, S_OK);
    GuideTracing tracing(solid, c.respect);
    ASSERT_TRUE(tracing.ready);
    tracing.technique.SetMeshable();
    VyrQelTopVertex* start = VertexAt(solid, VyrMathPoint(0, 0, 0));
    VyrQelTopVertex* top = VertexAt(solid, VyrMathPoint(0, 0, 30));
    VyrQelTopVertex* along = VertexAt(solid, VyrMathPoint(wedge ? far : 10.0, 0, 0));
    ASSERT_TRUE(start && top && along);
    VyrQelTopEdge* vertical = EdgeBetween(solid, start, top);
    VyrQelTopEdge* bottom = EdgeBetween(solid, start, along);
    ASSERT_TRUE(vertical && bottom);
    bottom->SetWorkAsInt(static_cast<int>(VyrQelMsbWorkMark::LateralBoundary));
    along->SetWorkAsInt(0);
    if (wedge)
      vertical->SetWorkAsInt(0);
    VyrQelHashPTab table;
    if (c.setup == Setup::TwoForcedStarts)
    {
      table.Insert(vertical);
      table.Insert(bottom);
    }
    VyrQelArrayOfPtr guides;
    VyrQelMapPtrToPtr vertexMap;
    EXPECT_EQ(tracing.Trace(guides, &table, start, 0, vertexMap), c.result);
    EXPECT_TRUE(guides.IsEmpty());
    EXPECT_EQ(tracing.technique.IsMeshable(), c.meshable);
    for (void* guide : guides)
      delete static_cast<VyrQelTopWire*>(guide);
  }
}

// A block whose face x = 10 is cut into four squares by the four blocks beside it: the face is one
// lateral side with a cross of inner edges through its middle. A new guide may replace the guides
// it touches when it is not much longer than them and turns no more than they do: the straight cut
// from bottom to top replaces the one across, or one that turns at the middle, but a guide that
// turns there does not replace the straight cut, nor does a guide of one edge or one twice as long.
// Guides on the side's boundary are never replaced, and a guide of boundary edges always may.
TEST(MeshableVolGuides, ANewGuideReplacesTheGuidesItTouchesWhenItIsNoLongerAndTurnsNoMore)
{
  using Box = std::array<std::array<double, 3>, 2>;
  const std::vector<Box> boxes{{{{0, 0, 0}, {10, 10, 10}}}, {{{10, 0, 0}, {20, 5, 5}}}, {{{10, 5, 0}, {20, 10, 5}}},
                               {{{10, 0, 5}, {20, 5, 10}}}, {{{10, 5, 5}, {20, 10, 10}}}};
  VyrTestRegionTopology body{VyrBodyBuilder::Boxes(boxes)};
  ASSERT_EQ(body.built, S_OK);
  VyrQelTopRegion* block = body.Region();
  while (block && block->GetNumberOfDomains() != 9)
    block = block->GetNext();
  ASSERT_NE(block, nullptr);
  Technique technique(&body.Manager(), block, 5.0);
  VyrQelMsbSweepVolAnalysis analysis(&body.Manager(), block, 0);
  VyrQelMsbSideDomain lateral(block);
  for (VyrQelTopDomain* domain : body.Domains())
  {
    VyrMathBox bounds;
    domain->Get3DBoundingBox(bounds, 0.0);
    if (std::fabs(bounds.GetLow().GetX() - 10.0) < 1e-6 && std::fabs(bounds.GetHigh().GetX() - 10.0) < 1e-6 &&
        bounds.GetHigh().GetY() < 10.0 + 1e-6 && bounds.GetHigh().GetZ() < 10.0 + 1e-6)
    {
      ASSERT_EQ(lateral.AddFace(domain), S_OK);
    }
  }
  ASSERT_EQ(lateral.GetNumberOfDomains(), 4);
  ASSERT_EQ(lateral.BuildLoops(), S_OK);
  ASSERT_TRUE(lateral.GetExteriorEdges());
  EXPECT_EQ(lateral.GetExteriorEdges()->Size(), 8);  // each side of the face cut in two

  const auto edge = [&](const VyrMathPoint& a, const VyrMathPoint& b) {
    return EdgeBetween(body, VertexAt(body, a), VertexAt(body, b));
  };
  const VyrMathPoint middle(10, 5, 5);
  VyrQelTopEdge* down = edge({10, 5, 0}, middle);
  VyrQelTopEdge* up = edge(middle, {10, 5, 10});
  VyrQelTopEdge* left = edge({10, 0, 5}, middle);
  VyrQelTopEdge* right = edge(middle, {10, 10, 5});
  VyrQelTopEdge* cornerLow = edge({10, 0, 0}, {10, 0, 5});
  VyrQelTopEdge* cornerHigh = edge({10, 0, 5}, {10, 0, 10});
  ASSERT_TRUE(down && up && left && right && cornerLow && cornerHigh);
  std::vector<std::unique_ptr<VyrQelTopWire>> wires;
  const auto wire = [&](std::initializer_list<VyrQelTopEdge*> edges) {
    auto made = std::make_unique<VyrQelTopWire>(*edges.begin(), 2, 1);
    for (auto it = edges.begin() + 1; it != edges.end(); ++it)
      EXPECT_EQ(made->AddEdge(*it, 0), VyrQelTopWire::Added);
    wires.push_back(std::move(made));
    return wires.back().get();
  };
  VyrQelTopWire* vertical = wire({down, up});
  VyrQelTopWire* across = wire({left, right});
  VyrQelTopWire* turning = wire({down, right});
  VyrQelTopWire* lowerHalf = wire({down});
  VyrQelTopWire* leftHalf = wire({left});
  VyrQelTopWire* boundary = wire({cornerLow, cornerHigh});

  struct Case
  {
    const char* name;
    VyrQelTopWire* guide;
    std::vector<VyrQelTopWire*> touched;
    bool replaces;
  };
  const Case cases[] = {
      {"nothing touched", turning, {}, true},
      {"boundary edges", boundary, {vertical}, true},
      {"a boundary guide touched", vertical, {boundary}, false},
      {"straight for across", vertical, {across}, true},
      {"straight for turning", vertical, {turning}, true},
      {"turning for straight", turning, {vertical}, false},
      {"twice as long", vertical, {leftHalf}, false},
      {"one edge", lowerHalf, {leftHalf}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelArrayOfPtr touched;
    for (VyrQelTopWire* guide : c.touched)
      touched.Append(guide);
    EXPECT_EQ(technique.CheckGuideJoints(&analysis, &lateral, c.guide, touched), c.replaces);
  }
  VyrQelArrayOfPtr none;
  EXPECT_FALSE(technique.CheckGuideJoints(&analysis, nullptr, vertical, none));
}
