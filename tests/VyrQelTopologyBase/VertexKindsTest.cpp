// The vertices made by cutting an edge or merging two vertices, and the pieces of a cut edge, answer from
// what they were made of.
#include "LoadedBox.h"
#include "VyrBodyBuilder.h"
#include "SupportRecords.h"
#include "VyrCell.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessFace.h"
#include "VyrQelList.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdgeCut.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopGeometryLimitStatus.h"
#include "VyrQelTopVertexCut.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopVertexMerge.h"
#include "VyrQelTopVertexOnFace.h"
#include "VyrQelTopVertexOnTess.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
double Distance(const double a[3], const double b[3])
{
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

void Coordinates(const VyrQelTopVertex* vertex, double xyz[3]) { vertex->GetCoor(xyz); }

int FaceCount(const VyrQelTopologicalObject* object)
{
  VyrQelListOfTopologicalObject faces(1);
  object->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0);
  return faces.Size();
}

// Edge 1 of the box cut at 0.4 into two pieces hung below it, their tessellations stored. The cut
// or a piece is null when it could not be made, and then nothing is hung.
struct CutEdge
{
  VyrQelTopEdgeTopo* edge = nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  VyrQelTopVertexCut* cut = nullptr;
  VyrQelTopEdgeCut* first = nullptr;
  VyrQelTopEdgeCut* second = nullptr;
};

CutEdge CutBoxEdge(LoadedBox& box)
{
  CutEdge made;
  made.edge = box.edges[box.CadEdge(1)];
  made.edge->GetVertices(made.start, made.end);
  made.cut = box.manager->CreateVertexCut(made.edge, 0.4, 1);
  if (!made.cut)
    return made;
  made.first = box.manager->CreateEdgeCut(made.edge, 0, made.start, made.cut);
  made.second = box.manager->CreateEdgeCut(made.edge, 0, made.cut, made.end);
  if (!made.first || !made.second)
    return made;
  made.edge->SetChild(made.first);
  VyrQelTopLists::Append(*made.edge->GetHChildren(), made.second);
  made.first->StoreTessellation(0);
  made.second->StoreTessellation(0);
  return made;
}
}  // namespace

TEST(VertexKinds, CutVertexLiesAtItsRatioOfTheParentEdge)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* edge = box.edges[box.CadEdge(1)];
  ASSERT_NE(edge, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  double a[3];
  double b[3];
  Coordinates(start, a);
  Coordinates(end, b);
  const int vertices = box.manager->GetNumberOfVertex();

  for (const double ratio : {0.0, 0.25, 0.5, 1.0})
  {
    SCOPED_TRACE(ratio);
    VyrQelTopVertexCut* cut = box.manager->CreateVertexCut(edge, ratio, 1);
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(cut->IsVertexType(static_cast<int>(VyrQelTopVertexKind::Cut)));
    EXPECT_FALSE(cut->IsVertexType(static_cast<int>(VyrQelTopVertexKind::Topo)));
    EXPECT_EQ(cut->GetHParentAt(0), edge);
    EXPECT_DOUBLE_EQ(cut->GetRatio(), ratio);
    double xyz[3];
    Coordinates(cut, xyz);
    const double expected[3] = {a[0] + ratio * (b[0] - a[0]), a[1] + ratio * (b[1] - a[1]),
                                a[2] + ratio * (b[2] - a[2])};
    EXPECT_LT(Distance(xyz, expected), 1e-9);
    EXPECT_EQ(cut->GetGeometry(), edge->GetVyrCell(edge->GetLengthOnTess() * ratio));
    EXPECT_EQ(FaceCount(cut), FaceCount(edge));
    EXPECT_TRUE(cut->GetPointOnSupport()->IsLocatedOnSupport());
    EXPECT_EQ(cut->Suppress(), S_OK);
    EXPECT_EQ(cut->Restore(), S_OK);
  }
  EXPECT_EQ(box.manager->GetNumberOfVertex(), vertices + 4);
  EXPECT_EQ(box.manager->CreateVertexCut(nullptr, 0.5, 0), nullptr);
  EXPECT_EQ(box.manager->GetNumberOfVertex(), vertices + 4);
  ExpectTopologySound(*box.manager);
}

TEST(VertexKinds, MergeVertexLiesWhereItsStatusSays)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* edge = box.edges[box.CadEdge(1)];
  VyrQelTopVertex* mother = nullptr;
  VyrQelTopVertex* father = nullptr;
  edge->GetVertices(mother, father);
  double a[3];
  double b[3];
  Coordinates(mother, a);
  Coordinates(father, b);
  const double middle[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};

  struct Case
  {
    short status;
    const VyrQelTopEdge* support;
    const double* at;
  };
  const Case cases[] = {{1, nullptr, a}, {5, nullptr, a}, {2, nullptr, b}, {4, nullptr, middle}, {4, edge, middle}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.status);
    VyrQelTopVertexMerge* merge = box.manager->CreateVertexMerge(mother, father, c.status,
                                                                 const_cast<VyrQelTopEdge*>(c.support));
    ASSERT_NE(merge, nullptr);
    EXPECT_TRUE(merge->IsVertexType(static_cast<int>(VyrQelTopVertexKind::Merge)));
    EXPECT_EQ(merge->GetMother(), mother);
    EXPECT_EQ(merge->GetFather(), father);
    EXPECT_EQ(mother->GetCurrentVertex(), merge);
    EXPECT_EQ(father->GetCurrentVertex(), merge);
    double xyz[3];
    Coordinates(merge, xyz);
    EXPECT_LT(Distance(xyz, c.at), 1e-9);
    // Placed on the tessellation again, from the mother's location: it stays where its status put
    // it, located on the support.
    {
      VyrQel2DPointOnSupport* point = merge->GetPointOnSupport();
      const double before[3] = {point->GetCoordinates()[0], point->GetCoordinates()[1], point->GetCoordinates()[2]};
      point->ResetLocation(nullptr);
      ASSERT_FALSE(point->IsLocatedOnSupport());
      merge->ComputeTessCoor(0.0, 0);
      EXPECT_TRUE(point->IsLocatedOnSupport());
      EXPECT_LT(Distance(point->GetCoordinates(), before), 1e-6);
      EXPECT_NE(point->GetTessFace(), nullptr);
    }
    // Only an exact status of the mother takes the mother's geometry.
    if (c.status == 1)
    {
      EXPECT_EQ(merge->GetGeometry(), mother->GetGeometry());
    }
    if (c.status == 5)
    {
      // The merge's own geometry: the CAD face under its located point.
      EXPECT_NE(merge->GetGeometry(), mother->GetGeometry());
      ASSERT_TRUE(merge->GetPointOnSupport()->IsLocatedOnSupport());
      VyrCell* face = merge->GetPointOnSupport()->GetTessFace()->GetFace();
      ASSERT_NE(face, nullptr);
      EXPECT_EQ(face->GetDimension(), 2);
      EXPECT_EQ(merge->GetGeometry(), face);
      VyrCell* cell = nullptr;
      VyrQelPath* path = nullptr;
      merge->VyrQelTopVertex::GetLinkedCell(cell, path);
      EXPECT_EQ(cell, face);
    }
    if (c.status == 2)
    {
      EXPECT_EQ(merge->GetGeometry(), father->GetGeometry());
    }

    // What it stands for: the parent it stands at; between them, with a flag itself and the middle of
    // its support edge, without one the mother.
    for (const unsigned char flag : {0, 1})
    {
      SCOPED_TRACE(static_cast<int>(flag));
      VyrQelTopEdge* linkedEdge = edge;
      double linkedAbscissa = 0.0;
      VyrQelTopVertex* explicitation = nullptr;
      VyrQelTopEdge* external = nullptr;
      const VyrQelTopVertex* answer =
          merge->GetLinkedObject(flag, linkedEdge, linkedAbscissa, explicitation, external);
      const bool between = c.status == 4;
      EXPECT_EQ(answer, between ? (flag ? static_cast<VyrQelTopVertex*>(merge) : mother)
                                : (c.status & 1) ? mother : father);
      const bool onSupport = between && flag && c.support;
      EXPECT_EQ(linkedEdge, onSupport ? c.support : nullptr);
      EXPECT_NEAR(linkedAbscissa, onSupport ? edge->GetLengthOnTess() / 2.0 : -1.0, 1e-9);
      EXPECT_EQ(explicitation, nullptr);
    }

    // Its records: those of the parent it stands at; standing between them, its tag below the modes
    // that record coordinates, else both parents' records and a reference to the last of each.
    for (const int mode : {0, 3})
    {
      SCOPED_TRACE(mode);
      const OwnedRecords own = RecordsOf(merge, mode);
      const OwnedRecords ofMother = RecordsOf(mother, mode);
      const OwnedRecords ofFather = RecordsOf(father, mode);
      ASSERT_FALSE(ofMother.empty());
      ASSERT_FALSE(ofFather.empty());
      if (c.status != 4)
      {
        const OwnedRecords& parent = (c.status & 1) ? ofMother : ofFather;
        ASSERT_EQ(own.size(), parent.size());
        for (size_t i = 0; i < own.size(); ++i)
          EXPECT_TRUE(own[i]->IsEqual(parent[i], 1e-9)) << i;
      }
      else if (mode == 0)
      {
        ASSERT_EQ(own.size(), 1u);
        EXPECT_EQ(own[0]->GetCell(), nullptr);
        EXPECT_TRUE(own[0]->IsTopology());
        EXPECT_EQ(own[0]->GetTopologyTag(), merge->GetTag());
      }
      else
      {
        ASSERT_EQ(own.size(), ofMother.size() + ofFather.size() + 1);
        EXPECT_TRUE(own[0]->IsEqual(ofMother[0], 1e-9));
        EXPECT_TRUE(own[ofMother.size()]->IsEqual(ofFather[0], 1e-9));
        ASSERT_TRUE(own.back()->IsAReference());
        VyrQelTopGeometryData* first = nullptr;
        VyrQelTopGeometryData* second = nullptr;
        own.back()->GetReferences(first, second);
        EXPECT_EQ(first, own[ofMother.size() - 1]);
        EXPECT_EQ(second, own[own.size() - 2]);
      }
      DeleteRecords({&own, &ofMother, &ofFather});
    }
    // Its CAD cells: those of the parent it stands at, none between them.
    const std::vector<VyrCell*> cells = CellsOf(merge);
    if (c.status == 4)
      EXPECT_TRUE(cells.empty());
    else
      EXPECT_EQ(cells, CellsOf((c.status & 1) ? mother : father));
    EXPECT_EQ(cells.size(), c.status == 4 ? 0u : 1u);

    // Suppressing the merge gives the parents back their own place; restoring it takes them again.
    EXPECT_EQ(merge->Suppress(), S_OK);
    EXPECT_EQ(mother->GetCurrentVertex(), mother);
    EXPECT_EQ(father->GetCurrentVertex(), father);
    EXPECT_EQ(merge->Restore(), S_OK);
    EXPECT_EQ(mother->GetCurrentVertex(), merge);
    EXPECT_EQ(merge->Suppress(), S_OK);
  }
  EXPECT_EQ(box.manager->CreateVertexMerge(mother, nullptr, 1, nullptr), nullptr);
  EXPECT_EQ(box.manager->CreateVertexMerge(nullptr, father, 1, nullptr), nullptr);
  ExpectTopologySound(*box.manager);
}

// A merge along a wire takes the vertices inside the wire with it: restored, it is their child too;
// suppressed, they stand for themselves again.
TEST(VertexKinds, AMergeAlongAWireTakesTheVerticesInsideIt)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  const auto [edge, start, end, cut, first, second] = CutBoxEdge(box);
  ASSERT_TRUE(cut && first && second);
  VyrQelTopEdgeWire* wire = box.manager->CreateEdgeWire(0, first, 1);
  ASSERT_NE(wire, nullptr);
  ASSERT_EQ(wire->AddEdge(second, nullptr), 0);
  VyrQelTopVertexMerge* merge = box.manager->CreateVertexMerge(start, end, 4, wire);
  ASSERT_NE(merge, nullptr);

  EXPECT_EQ(merge->Suppress(), S_OK);
  for (VyrQelTopVertex* vertex : {start, end, static_cast<VyrQelTopVertex*>(cut)})
    EXPECT_EQ(vertex->GetCurrentVertex(), vertex);
  EXPECT_EQ(merge->Restore(), S_OK);
  for (VyrQelTopVertex* vertex : {start, end, static_cast<VyrQelTopVertex*>(cut)})
    EXPECT_EQ(vertex->GetCurrentVertex(), merge);
  EXPECT_EQ(merge->Suppress(), S_OK);
  EXPECT_EQ(cut->GetCurrentVertex(), cut);
}

// Between a corner and a vertex that names nothing of the geometry, a merge is given by its point.
TEST(VertexKinds, AMergeWithAParentThatGivesNoRecordIsGivenByItsPoint)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopVertex* corner = box.vertices[box.CadVertex(1)];
  double a[3];
  corner->GetCoor(a);
  // A point of a face beside the corner.
  double at[3] = {a[0], a[1], a[2]};
  for (double& coordinate : at)
    coordinate += coordinate > 0.0 ? -1.0 : 1.0;
  at[2] = a[2];
  VyrQel2DPointOnSupport point(box.support.get(), at);
  ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
  VyrQelTopVertexOnTess* onTess = box.manager->CreateVertexOnTess(&point);
  ASSERT_NE(onTess, nullptr);
  ASSERT_TRUE(RecordsOf(onTess, 3).empty());
  VyrQelTopVertexMerge* merge = box.manager->CreateVertexMerge(corner, onTess, 4, nullptr);
  ASSERT_NE(merge, nullptr);

  const OwnedRecords own = RecordsOf(merge, 3);
  ASSERT_EQ(own.size(), 1u);
  ASSERT_TRUE(own[0]->IsCoordinates());
  EXPECT_EQ(own[0]->GetCell(), nullptr);
  double xyz[3];
  merge->GetCurrentCoor(xyz);
  EXPECT_LT(Distance(own[0]->GetCoordinates(), xyz), 1e-9);
  DeleteRecords({&own});
  EXPECT_EQ(merge->Suppress(), S_OK);
}

TEST(VertexKinds, MergeOfConstraintAndUnconstraintIsUnconstraint)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopVertex* mother = nullptr;
  VyrQelTopVertex* father = nullptr;
  box.edges[box.CadEdge(2)]->GetVertices(mother, father);
  mother->SetConstraint();
  VyrQelTopVertexMerge* constrained = box.manager->CreateVertexMerge(mother, father, 1, nullptr);
  ASSERT_NE(constrained, nullptr);
  EXPECT_TRUE(constrained->IsConstraint());
  EXPECT_FALSE(constrained->IsUnconstraint());
  constrained->Suppress();
  father->SetUnconstraint();
  VyrQelTopVertexMerge* merge = box.manager->CreateVertexMerge(mother, father, 1, nullptr);
  ASSERT_NE(merge, nullptr);
  EXPECT_TRUE(merge->IsUnconstraint());
  EXPECT_FALSE(merge->IsConstraint());
}

// An edge of the box cut at 0.4 into two pieces that map their positions back onto it.
TEST(VertexKinds, CutEdgePiecesMapOntoTheirParent)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  const auto [edge, start, end, cut, first, second] = CutBoxEdge(box);
  ASSERT_NE(cut, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(box.manager->CreateEdgeCut(nullptr, 0, start, cut), nullptr);
  const double length = edge->GetLengthOnTess();
  EXPECT_NEAR(first->GetLengthOnTess(), 0.4 * length, 1e-9);
  EXPECT_NEAR(second->GetLengthOnTess(), 0.6 * length, 1e-9);
  EXPECT_TRUE(first->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Cut)));
  EXPECT_EQ(first->GetBrother(), second);
  EXPECT_EQ(second->GetBrother(), first);
  VyrQelTopEdge* brother = nullptr;
  EXPECT_EQ(second->GetVertexCut(brother), cut);
  EXPECT_EQ(brother, first);
  EXPECT_EQ(first->GetEdgeTopo(), edge);

  // Down: the root's position at the cut is the second piece's start.
  double onPiece = -1.0;
  EXPECT_EQ(edge->GetComponent(first->GetLengthOnTess(), onPiece, nullptr), second);
  EXPECT_NEAR(onPiece, 0.0, 1e-12);
  // Up: a position on the second piece lands past the first piece on the root.
  VyrQelTopEdge* ancestor = nullptr;
  VyrQelTopEdge* spec = nullptr;
  double onRoot = -1.0;
  EXPECT_EQ(second->GetAncestorEdge(1.0, ancestor, onRoot, spec, 0, nullptr), S_OK);
  EXPECT_EQ(ancestor, edge);
  EXPECT_NEAR(onRoot, first->GetLengthOnTess() + 1.0, 1e-9);
  double linked = -1.0;
  EXPECT_EQ(second->GetLinkedObject(1.0, 0, linked, spec), edge->GetLinkedObject(onRoot, 0, linked, spec));
  EXPECT_EQ(second->GetLinkedObject(second->GetLengthOnTess() + 1.0, 0, linked, spec), nullptr);
  // The pieces and the cut vertex lie on the CAD edge of the parent.
  const std::vector<VyrCell*> ofParent = CellsOf(edge);
  ASSERT_EQ(ofParent.size(), 1u);
  EXPECT_EQ(CellsOf(first), ofParent);
  EXPECT_EQ(CellsOf(second), ofParent);
  EXPECT_EQ(CellsOf(static_cast<VyrQelTopVertex*>(cut)), ofParent);

  // Undo takes the second piece first, redo the first piece first.
  EXPECT_EQ(first->Suppress(), E_FAIL);
  EXPECT_EQ(second->Suppress(), S_OK);
  EXPECT_EQ(first->Suppress(), S_OK);
  EXPECT_EQ(second->Restore(), E_FAIL);
  EXPECT_EQ(first->Restore(), S_OK);
  EXPECT_EQ(second->Restore(), S_OK);
  EXPECT_EQ(first->GetBrother(), second);
  ExpectTopologySound(*box.manager);
}

// A cut in the middle of a box edge, between its two pieces: the pieces name the same CAD edge as the
// parent, so no second CAD edge limits the cut and it is given by its fallback: its own tag below
// mode 3, and from mode 3 on the parent's CAD edge with the cut's relative place on it.
TEST(VertexKinds, CutVertexWithoutASecondCadEdgeFallsBackToItsTagOrItsPlaceOnTheEdge)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  const auto [edge, start, end, cut, first, second] = CutBoxEdge(box);
  ASSERT_NE(cut, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);

  for (const int mode : {0, 3})
  {
    SCOPED_TRACE(mode);
    VyrQelArrayOfPtr records;
    VyrQelTopGeometryLimitStatus status{};
    short flag = -1;
    ASSERT_EQ(cut->GetSupports(mode, records, status, flag, 0), S_OK);
    ASSERT_EQ(records.Size(), 1);
    EXPECT_EQ(status, VyrQelTopLimitSupportsIncomplete);
    const auto* record = static_cast<VyrQelTopGeometryData*>(records[1]);
    if (mode < 3)
    {
      EXPECT_TRUE(record->IsTopology());
      EXPECT_EQ(record->GetTopologyTag(), cut->GetTag());
      EXPECT_FALSE(record->IsValid());
    }
    else
    {
      EXPECT_EQ(record->GetCell(), box.CadEdge(1));
      EXPECT_NE(record->GetSupport(), nullptr);
      EXPECT_EQ(record->GetDimension(), 0);
      EXPECT_NEAR(record->GetAbscissa(), 0.4, 1e-9);
      EXPECT_FALSE(record->IsGeometryExternal());
    }
    for (int i = 1; i <= records.Size(); ++i)
      delete static_cast<VyrQelTopGeometryData*>(records[i]);
  }
}

// Where an external edge of another CAD edge starts at the cut, the cut is described by the two CAD
// edges that meet there, the second flagged external with its source's number.
TEST(VertexKinds, CutVertexWhereAnotherCadEdgeStartsIsGivenByBothEdges)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  const auto [edge, start, end, cut, first, second] = CutBoxEdge(box);
  ASSERT_NE(cut, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // A CAD edge of the box that touches neither end of the cut edge.
  VyrEdge* other = nullptr;
  for (int i = 2; i <= 12 && !other; ++i)
  {
    VyrEdge* candidate = box.CadEdge(i);
    bool touches = false;
    for (int e = 0; e < 2; ++e)
      touches = touches || candidate->GetVertex(e) == box.CadEdge(1)->GetVertex(0) ||
                candidate->GetVertex(e) == box.CadEdge(1)->GetVertex(1);
    if (!touches)
      other = candidate;
  }
  ASSERT_NE(other, nullptr);
  VyrQelTopVertex* far = box.vertices[other->GetVertex(1)];
  VyrQelTopProjectCurve* projection = box.manager->CreateCurveProjection(other, box.path, 0, 0.1);
  ASSERT_NE(projection, nullptr);
  VyrQelTopEdgeExternal* external = box.manager->CreateEdgeExternal(
      projection, cut, far, box.edges[other]->GetCurveOnSupport()->Clone(), 0, 7);
  ASSERT_NE(external, nullptr);

  VyrQelArrayOfPtr records;
  VyrQelTopGeometryLimitStatus status{};
  short flag = -1;
  ASSERT_EQ(cut->GetSupports(2, records, status, flag, 0), S_OK);
  const OwnedRecords owned = Owned(records);
  ASSERT_EQ(owned.size(), 2u);
  EXPECT_EQ(status, VyrQelTopBothEndsLimited);
  EXPECT_EQ(owned[0]->GetCell(), box.CadEdge(1));
  EXPECT_EQ(owned[1]->GetCell(), other);
  EXPECT_TRUE(owned[1]->IsGeometryExternal());
  EXPECT_EQ(owned[1]->GetProjId(), 7);

  DeleteRecords({&owned});
}

// Asked with option 1 from mode 3 on, the cut is given by its parent's CAD edge followed by a reference to
// that record carrying the cut's relative place on the edge of the initial topology.
TEST(VertexKinds, CutVertexAskedWithOptionOneRefersToItsPlaceOnTheCadEdge)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  const auto [edge, start, end, cut, first, second] = CutBoxEdge(box);
  ASSERT_NE(cut, nullptr);

  VyrQelArrayOfPtr records;
  VyrQelTopGeometryLimitStatus status{};
  short flag = -1;
  ASSERT_EQ(cut->GetSupports(3, records, status, flag, 1), S_OK);
  ASSERT_EQ(records.Size(), 2);
  EXPECT_EQ(status, VyrQelTopBothEndsLimited);
  auto* onEdge = static_cast<VyrQelTopGeometryData*>(records[1]);
  const auto* reference = static_cast<VyrQelTopGeometryData*>(records[2]);
  EXPECT_EQ(onEdge->GetCell(), box.CadEdge(1));
  EXPECT_NE(onEdge->GetSupport(), nullptr);
  ASSERT_TRUE(reference->IsAReference());
  VyrQelTopGeometryData* referred = nullptr;
  VyrQelTopGeometryData* none = nullptr;
  reference->GetReferences(referred, none);
  EXPECT_EQ(referred, onEdge);
  EXPECT_EQ(none, nullptr);
  EXPECT_NEAR(reference->GetAbscissa(), 0.4, 1e-9);
  delete reference;
  delete onEdge;

  // Below mode 3 the option changes nothing: the tag stands for the cut.
  ASSERT_EQ(cut->GetSupports(0, records, status, flag, 1), S_OK);
  ASSERT_EQ(records.Size(), 1);
  EXPECT_EQ(static_cast<VyrQelTopGeometryData*>(records[1])->GetTopologyTag(), cut->GetTag());
  delete static_cast<VyrQelTopGeometryData*>(records[1]);
}

// A vertex of every kind names, after its own CAD cells, those of the external vertices explicited
// into it.
TEST(VertexKinds, EveryKindNamesTheCellsOfItsExternalLinksAfterItsOwn)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrBody_var outside = VyrBodyBuilder::Polyline({{2.0, 3.0, 0.0}, {8.0, 3.0, 0.0}});
  auto* outsideVertex = static_cast<VyrVertex*>(outside->GetCell(0, 1));
  VyrQelPath* outsidePath = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), outsidePath), S_OK);
  VyrQelTopVertexExternal* external = manager.CreateVertexExternal(0, outsideVertex, outsidePath, 0.1, 0, 0, 3);
  ASSERT_NE(external, nullptr);

  const auto [edge, start, end, cut, first, second] = CutBoxEdge(box);
  ASSERT_NE(cut, nullptr);
  VyrQelTopVertex* corner = box.vertices[box.CadVertex(8)];
  VyrQelTopVertex* other = box.vertices[box.CadVertex(7)];
  VyrQelTopVertexMerge* merge = manager.CreateVertexMerge(corner, other, 1, nullptr);
  ASSERT_NE(merge, nullptr);
  const double at[3] = {5.0, 10.0, 0.0};
  VyrQel2DPointOnSupport point(box.support.get(), at);
  ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
  VyrQelTopVertexOnFace* onFace = manager.CreateVertexOnFace(&point);
  ASSERT_NE(onFace, nullptr);

  struct Case
  {
    const char* name;
    VyrQelTopVertex* vertex;
    std::vector<VyrCell*> own;
  };
  const Case cases[] = {{"corner", start, {box.CadEdge(1)->GetVertex(0)}},
                        {"cut", cut, {box.CadEdge(1)}},
                        {"merge at its mother", merge, {box.CadVertex(8)}},
                        {"on a face", onFace, {}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<VyrCell*> expected = c.own;
    ASSERT_EQ(c.vertex->AddExternalLink(external), S_OK);
    expected.push_back(outsideVertex);
    EXPECT_EQ(CellsOf(c.vertex), expected);
  }
  outsidePath->Release();
}

// A suppressed vertex waits outside its chain in its topology, which frees it when it goes with what it still
// holds: a merge the list of the external vertices explicited into it, a corner its CAD vertex.
TEST(VertexKinds, ASuppressedVertexIsFreedByItsTopologyWithWhatItHolds)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrBody_var outside = VyrBodyBuilder::Polyline({{2.0, 3.0, 0.0}, {8.0, 3.0, 0.0}});
  auto* outsideVertex = static_cast<VyrVertex*>(outside->GetCell(0, 1));
  VyrQelPath* outsidePath = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), outsidePath), S_OK);
  VyrQelTopVertexExternal* external = manager.CreateVertexExternal(0, outsideVertex, outsidePath, 0.1, 0, 0, 3);
  outsidePath->Release();
  ASSERT_NE(external, nullptr);

  VyrQelTopVertex* mother = box.vertices[box.CadVertex(8)];
  VyrQelTopVertex* father = box.vertices[box.CadVertex(7)];
  VyrQelTopVertexMerge* merge = manager.CreateVertexMerge(mother, father, 1, nullptr);
  ASSERT_NE(merge, nullptr);
  ASSERT_EQ(merge->AddExternalLink(external), S_OK);
  VyrQelTopVertex* corner = box.vertices[box.CadVertex(1)];
  const int vertices = manager.GetNumberOfVertex();

  ASSERT_EQ(merge->Suppress(), S_OK);
  EXPECT_EQ(mother->GetCurrentVertex(), mother);
  EXPECT_EQ(father->GetCurrentVertex(), father);
  ASSERT_EQ(corner->Suppress(), S_OK);
  EXPECT_EQ(manager.GetNumberOfVertex(), vertices - 2);
  VyrQelListOfTopologicalObject unchained;
  ASSERT_EQ(manager.GetListOfUnChained(VyrQelTopologicalDimension::Vertex, unchained), S_OK);
  ASSERT_EQ(unchained.Size(), 2);
  EXPECT_EQ(unchained[1], merge);
  EXPECT_EQ(unchained[2], corner);
  EXPECT_GE(VyrQelTopLists::Find(merge->GetExternalLink(), external), 0);
  EXPECT_EQ(corner->GetVyrVertex(), box.CadVertex(1));
}

// A merged vertex suppressed while the merge stands still holds the merge vertex that replaced it, and
// gives it back when its topology frees it.
TEST(VertexKinds, ASuppressedVertexGivesBackTheVertexThatReplacedIt)
{
  VyrQelTopVertexMerge* merge = nullptr;
  {
    LoadedBox box;
    ASSERT_TRUE(box.Built());
    VyrQelTopVertex* mother = box.vertices[box.CadVertex(8)];
    merge = box.manager->CreateVertexMerge(mother, box.vertices[box.CadVertex(7)], 1, nullptr);
    ASSERT_NE(merge, nullptr);
    ASSERT_EQ(mother->Suppress(), S_OK);
    EXPECT_EQ(mother->GetHChild(), merge);
    merge->AddRef();
  }
  // The topology has removed the merge vertex and let it go; the test's reference is the last one.
  EXPECT_EQ(merge->Release(), 0u);
}

// A merged vertex and the merge vertex that replaced it, suppressed in either order or twice, and a corner
// suppressed and held past its topology, each go once, with their CAD vertex given back.
TEST(VertexKinds, SuppressedVerticesGoOnceWhateverTheOrderTheyWaitIn)
{
  // 'm' suppresses the merged vertex, 'v' the merge vertex, 'c' a corner that the test still holds.
  for (const std::string steps : {"mv", "vm", "mmv", "c", "cm"})
  {
    SCOPED_TRACE(steps);
    VyrQelTopVertex* mother = nullptr;
    VyrQelTopVertexMerge* merge = nullptr;
    VyrQelTopVertex* corner = nullptr;
    VyrVertex* cadMother = nullptr;
    VyrVertex* cadCorner = nullptr;
    int key = 0;
    {
      LoadedBox box;
      ASSERT_TRUE(box.Built());
      cadMother = box.CadVertex(8);
      cadCorner = box.CadVertex(1);
      key = box.manager->GetKeyForGeomAttribute();
      mother = box.vertices[cadMother];
      corner = box.vertices[cadCorner];
      merge = box.manager->CreateVertexMerge(mother, box.vertices[box.CadVertex(7)], 1, nullptr);
      ASSERT_NE(merge, nullptr);
      for (VyrQelTopologicalObject* held : std::initializer_list<VyrQelTopologicalObject*>{mother, merge, corner})
        held->AddRef();
      for (VyrVertex* cad : {cadMother, cadCorner})
        cad->AddRef();
      for (const char step : steps)
        ASSERT_EQ((step == 'm' ? mother : step == 'v' ? static_cast<VyrQelTopVertex*>(merge) : corner)->Suppress(),
                  S_OK);
    }
    // The CAD vertices no longer name the vertices, and the test's references are the last ones: the
    // topology neither kept nor dropped one too many.
    for (VyrVertex* cad : {cadMother, cadCorner})
    {
      VyrQelTopVertex* holder = nullptr;
      EXPECT_FALSE(cad->GetAttributeValue(key, holder));
    }
    EXPECT_EQ(mother->Release(), 0u);
    EXPECT_EQ(merge->Release(), 0u);
    EXPECT_EQ(corner->Release(), 0u);
    EXPECT_EQ(cadMother->Release(), 0u);
    EXPECT_EQ(cadCorner->Release(), 0u);
  }
}

// An external vertex held past its topology, in its chain or suppressed, keeps its attribute on the outside
// CAD vertex until it goes, and takes it off then without its topology.
TEST(VertexKinds, AnExternalVertexHeldPastItsTopologyTakesItsAttributeOffWhenItGoes)
{
  for (const bool suppressed : {false, true})
  {
    SCOPED_TRACE(suppressed ? "suppressed" : "in its chain");
    VyrBody_var outside = VyrBodyBuilder::Polyline({{2.0, 3.0, 0.0}, {8.0, 3.0, 0.0}});
    auto* outsideVertex = static_cast<VyrVertex*>(outside->GetCell(0, 1));
    VyrQelTopVertexExternal* external = nullptr;
    int key = 0;
    {
      LoadedBox box;
      ASSERT_TRUE(box.Built());
      VyrQelPath* outsidePath = nullptr;
      ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), outsidePath), S_OK);
      external = box.manager->CreateVertexExternal(0, outsideVertex, outsidePath, 0.1, 0, 0, 3);
      outsidePath->Release();
      ASSERT_NE(external, nullptr);
      key = box.manager->GetKeyForGeomAttribute();
      external->AddRef();
      if (suppressed)
      {
        ASSERT_EQ(external->Suppress(), S_OK);
      }
    }
    VyrQelTopVertex* holder = nullptr;
    ASSERT_TRUE(outsideVertex->GetAttributeValue(key, holder));
    EXPECT_EQ(holder, external);
    EXPECT_EQ(external->Release(), 0u);
    EXPECT_FALSE(outsideVertex->GetAttributeValue(key, holder));
  }
}

// A second external vertex on the same outside CAD vertex takes the attribute over; the first, going
// before it, leaves the second's attribute on, and the second takes it off when it goes.
TEST(VertexKinds, AnExternalVertexLeavesTheAttributeThatAnotherTookOver)
{
  VyrBody_var outside = VyrBodyBuilder::Polyline({{2.0, 3.0, 0.0}, {8.0, 3.0, 0.0}});
  auto* outsideVertex = static_cast<VyrVertex*>(outside->GetCell(0, 1));
  VyrQelTopVertexExternal* first = nullptr;
  VyrQelTopVertexExternal* second = nullptr;
  int key = 0;
  {
    LoadedBox box;
    ASSERT_TRUE(box.Built());
    VyrQelPath* outsidePath = nullptr;
    ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), outsidePath), S_OK);
    first = box.manager->CreateVertexExternal(0, outsideVertex, outsidePath, 0.1, 0, 0, 3);
    second = box.manager->CreateVertexExternal(0, outsideVertex, outsidePath, 0.1, 0, 0, 4);
    outsidePath->Release();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    key = box.manager->GetKeyForGeomAttribute();
    first->AddRef();
    second->AddRef();
  }
  VyrQelTopVertex* holder = nullptr;
  EXPECT_EQ(first->Release(), 0u);
  ASSERT_TRUE(outsideVertex->GetAttributeValue(key, holder));
  EXPECT_EQ(holder, second);
  EXPECT_EQ(second->Release(), 0u);
  EXPECT_FALSE(outsideVertex->GetAttributeValue(key, holder));
}

// An outside vertex made on a corner's CAD vertex takes the attribute over; the corner, deleted from
// the topology, leaves it on, so the CAD vertex still leads to the outside vertex.
TEST(VertexKinds, ADeletedCornerLeavesTheAttributeThatAnOutsideVertexTookOver)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrVertex* cadVertex = box.CadVertex(1);
  VyrQelTopVertexTopo* corner = box.vertices[cadVertex];
  ASSERT_NE(corner, nullptr);
  VyrQelTopVertexExternal* outside = box.manager->CreateVertexExternal(0, cadVertex, box.path, 0.1, 0, 0, 3);
  ASSERT_NE(outside, nullptr);
  ASSERT_EQ(box.manager->GetTopVertex(cadVertex, box.path, 0, 0), outside);
  ASSERT_EQ(box.manager->DeleteObject(corner, 1, 1), S_OK);
  VyrQelTopVertex* holder = nullptr;
  ASSERT_TRUE(cadVertex->GetAttributeValue(box.manager->GetKeyForGeomAttribute(), holder));
  EXPECT_EQ(holder, outside);
  EXPECT_EQ(box.manager->GetTopVertex(cadVertex, box.path, 0, 0), outside);
}

// A corner explicited from an outside vertex stands on its own CAD vertex and then on the outside one,
// flagged external with the external vertex's number; without the explicitation mark the link is not
// an explicitation and only the box's cells come.
TEST(VertexKinds, AnExplicitedCornerStandsOnTheOutsideVertexToo)
{
  for (const bool explicited : {false, true})
  {
    SCOPED_TRACE(explicited);
    LoadedBox box;
    ASSERT_TRUE(box.Built());
    VyrBody_var outside = VyrBodyBuilder::Polyline({{0.5, 0.5, 0.0}, {8.0, 3.0, 0.0}});
    auto* outsideVertex = static_cast<VyrVertex*>(outside->GetCell(0, 1));
    VyrQelPath* outsidePath = nullptr;
    ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), outsidePath), S_OK);
    VyrQelTopVertexExternal* external =
        box.manager->CreateVertexExternal(0, outsideVertex, outsidePath, 0.1, 0, 0, 3);
    ASSERT_NE(external, nullptr);
    VyrQelTopVertex* corner = box.vertices[box.CadVertex(1)];
    ASSERT_EQ(corner->AddExternalLink(external), S_OK);
    if (explicited)
      corner->SetFlag(VyrQelTopVertexStatus::FromSpecExternal);

    VyrQelList<VyrQelTopGeometryData> records;
    ASSERT_EQ(corner->GetGeometries(records), S_OK);
    ASSERT_GE(records.Size(), 2);
    EXPECT_EQ(records[0]->GetCell(), box.CadVertex(1));
    EXPECT_FALSE(records[0]->IsGeometryExternal());
    int outsideRecords = 0;
    for (int i = 0; i < records.Size(); ++i)
      if (records[i]->GetCell() == outsideVertex)
      {
        ++outsideRecords;
        EXPECT_EQ(i, 1);
        EXPECT_EQ(records[i]->GetSupport(), outsidePath);
        EXPECT_TRUE(records[i]->IsGeometryExternal());
        EXPECT_EQ(records[i]->GetProjId(), 3);
      }
    EXPECT_EQ(outsideRecords, explicited ? 1 : 0);
    for (int i = 0; i < records.Size(); ++i)
      delete records[i];
    outsidePath->Release();
  }
}

// A corner of the box names its CAD vertex once however often it is asked into the same lists, and
// placed with all of its point it takes the point's coordinates and face.
TEST(VertexKinds, ACornerNamesItsCadVertexOnceAndTakesAWholePoint)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrVertex* cadVertex = box.CadVertex(1);
  VyrQelTopVertexTopo* corner = box.vertices[cadVertex];
  ASSERT_NE(corner, nullptr);
  VyrQelListOfPath paths;
  VyrListPtrVyrCell cells;
  for (int ask = 0; ask < 2; ++ask)
    ASSERT_EQ(corner->GetSupports(paths, cells), S_OK);
  ASSERT_EQ(cells.Size(), 1);
  ASSERT_EQ(paths.Size(), 1);
  EXPECT_EQ(cells[1], cadVertex);
  EXPECT_EQ(paths[1], corner->GetSupport());

  const double at[3] = {5.0, 10.0, 0.0};
  VyrQel2DPointOnSupport point(box.support.get(), at);
  ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
  corner->SetPosition(point, 1);
  const VyrQel2DPointOnSupport* taken = corner->GetPointOnSupport();
  EXPECT_LT(Distance(taken->GetCoordinates(), at), 1e-9);
  EXPECT_EQ(taken->GetTessFace(), point.GetTessFace());
}

// A vertex made at a located point of the bottom face names its tag below the modes that record
// coordinates and its point from them on, as a record of its own (status 4); it lies on no CAD cell.
TEST(VertexKinds, AVertexOnAFaceGivesItsTagOrItsPoint)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  const double at[3] = {5.0, 10.0, 0.0};
  VyrQel2DPointOnSupport point(box.support.get(), at);
  ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
  VyrQelTopVertexOnFace* vertex = box.manager->CreateVertexOnFace(&point);
  ASSERT_NE(vertex, nullptr);
  for (const int mode : {0, 3})
  {
    SCOPED_TRACE(mode);
    VyrQelArrayOfPtr array;
    VyrQelTopGeometryLimitStatus status = VyrQelTopBothEndsLimited;
    short flag = -1;
    ASSERT_EQ(vertex->GetSupports(mode, array, status, flag, 0), S_OK);
    EXPECT_EQ(static_cast<int>(status), 4);
    const OwnedRecords own = Owned(array);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]->GetCell(), nullptr);
    if (mode == 0)
    {
      EXPECT_EQ(own[0]->GetTopologyTag(), vertex->GetTag());
    }
    else
    {
      ASSERT_TRUE(own[0]->IsCoordinates());
      EXPECT_LT(Distance(own[0]->GetCoordinates(), at), 1e-9);
    }
    DeleteRecords({&own});
  }
  EXPECT_TRUE(CellsOf(static_cast<VyrQelTopVertex*>(vertex)).empty());
}

// A wire's ends are limited where its end components are, in the wire's direction: a piece of a cut
// edge limits the end at its cut, an edge of one CAD edge neither end; the cut between the two pieces
// lies inside their wire; a wire of one component keeps its end limited.
TEST(VertexKinds, AWireIsLimitedAtTheEndsThatItsPiecesLimit)
{
  struct Case
  {
    const char* name;
    int pieces;  // 0: the next edge alone, 1: the second piece then the next edge, -1: the other way, 2: both pieces
    int limits;
  };
  const Case cases[] = {
    {"second piece, then the next edge", 1, 1},
    {"the next edge, then the second piece", -1, 2},
    {"both pieces", 2, 0},
    {"the next edge alone", 0, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    LoadedBox box;
    ASSERT_TRUE(box.Built());
    const auto [edge, start, end, cut, first, second] = CutBoxEdge(box);
    ASSERT_TRUE(cut && first && second);
    VyrQelTopEdge* next = nullptr;
    for (const auto& [cadEdge, other] : box.edges)
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      other->GetVertices(a, b);
      if (other != edge && !next && (a == end || b == end))
        next = other;
    }
    ASSERT_NE(next, nullptr);
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    next->GetVertices(a, b);
    const short nextFromEnd = a == end ? 1 : -1;
    VyrQelTopEdgeWire* wire = nullptr;
    if (c.pieces == 1)
    {
      wire = box.manager->CreateEdgeWire(0, second, 1);
      ASSERT_NE(wire, nullptr);
      ASSERT_EQ(wire->AddEdge(next, nullptr), 0);
    }
    else if (c.pieces == -1)
    {
      wire = box.manager->CreateEdgeWire(0, next, static_cast<short>(-nextFromEnd));
      ASSERT_NE(wire, nullptr);
      ASSERT_EQ(wire->AddEdge(second, nullptr), 0);
    }
    else if (c.pieces == 2)
    {
      wire = box.manager->CreateEdgeWire(0, first, 1);
      ASSERT_NE(wire, nullptr);
      ASSERT_EQ(wire->AddEdge(second, nullptr), 0);
    }
    else
      wire = box.manager->CreateEdgeWire(0, next, nextFromEnd);
    ASSERT_NE(wire, nullptr);
    VyrQelArrayOfPtr array;
    VyrQelTopGeometryLimitStatus limits = VyrQelTopNoEndLimited;
    ASSERT_EQ(wire->GetSupports(0, array, limits, 0), S_OK);
    EXPECT_EQ(static_cast<int>(limits), c.limits);
    const OwnedRecords records = Owned(array);
    EXPECT_FALSE(records.empty());
    DeleteRecords({&records});
  }
}

// The degree of a corner of the box by what each mode counts among its three edges.
TEST(VertexKinds, ACornersDegreeCountsTheEdgesItsModeAsksFor)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopVertex* corner = box.vertices[box.CadVertex(1)];
  ASSERT_EQ(corner->GetNumberOfChildren(), 3);
  VyrQelTopEdge* edges[3] = {corner->GetChildrenAt(0), corner->GetChildrenAt(1), corner->GetChildrenAt(2)};
  EXPECT_EQ(corner->GetDegree(0), 3);
  EXPECT_EQ(corner->GetDegree(1), 0);  // each edge bounds two faces and none is a cut
  EXPECT_EQ(corner->GetDegree(2), 0);  // each edge has its uses
  EXPECT_EQ(corner->GetDegree(3), 0);

  // Tangency and curvature cuts count in mode 1 while they are external.
  edges[0]->SetFlag(VyrQelTopEdgeStatus::TangencyCut);
  edges[1]->SetFlag(VyrQelTopEdgeStatus::CurvatureCut);
  EXPECT_EQ(corner->GetDegree(1), 2);
  edges[1]->SetNotFlag(Mask(VyrQelTopStatus::External));
  EXPECT_EQ(corner->GetDegree(1), 1);
  EXPECT_EQ(corner->GetDegree(0), 2);  // no longer external
  // An inactive edge still counts in mode 1, not in mode 0.
  edges[0]->SetNotFlag(Mask(VyrQelTopStatus::Active));
  EXPECT_EQ(corner->GetDegree(1), 1);
  EXPECT_EQ(corner->GetDegree(0), 1);
}
