// The topological objects and the interfaces of the topology as the host's object model records
// them: every kind is a kind of its C++ classes, reports its dimension, and every interface has the
// identifier the host asks it by.
#include "LoadedBox.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrIQelOptimizeConstraints.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyVisuDebug.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeCut.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopEdgeMerge.h"
#include "VyrQelTopEdgeOnFace.h"
#include "VyrQelTopEdgeOnTess.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertexCut.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTopVertexMerge.h"
#include "VyrQelTopVertexOnFace.h"
#include "VyrQelTopVertexOnTess.h"
#include "VyrQelTopVolume.h"
#include "VyrTestObjectModel.h"

#include <gtest/gtest.h>
#include <utility>

// Three tests hold the run-time class records and interface identifiers against the C++ types. The
// first compares class registrations written out as rows and creates no object. The second builds
// a plate, has its manager make vertices, edges, a domain, a volume and a region in dependency
// order, then puts them through one table of class and dimension. The third ties interface types
// to literal names and identifiers. The tests share no state, and only the second needs a loaded
// body.
TEST(TopologyObjectModel, EveryKindIsAKindOfItsClasses)
{
  // In each row the class comes first and its bases follow, nearest first and ending at the root:
  // VyrQelTopFaceContour names VyrQelTopContour before VyrQelTopologicalObject. The loop sees only
  // what is listed here, so a new kind is covered once it has a row of its own.
  const VyrTestRegistration rows[] = {
      VyrTestClassOf<VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopVertex, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopVertexTopo, VyrQelTopVertex, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopVertexCut, VyrQelTopVertex, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopVertexMerge, VyrQelTopVertex, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopVertexOnFace, VyrQelTopVertex, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopVertexOnTess, VyrQelTopVertex, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopVertexExternal, VyrQelTopVertex, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopEdge, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopEdgeTopo, VyrQelTopEdge, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopEdgeCut, VyrQelTopEdge, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopEdgeMerge, VyrQelTopEdge, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopEdgeOnFace, VyrQelTopEdge, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopEdgeOnTess, VyrQelTopEdge, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopEdgeExternal, VyrQelTopEdge, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopEdgeWire, VyrQelTopEdge, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopContour, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopFaceContour, VyrQelTopContour, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopDomainContour, VyrQelTopContour, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopFace, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopDomain, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopVolume, VyrQelTopologicalObject>(),
      VyrTestClassOf<VyrQelTopRegion, VyrQelTopologicalObject>(),
  };
  for (const VyrTestRegistration& row : rows)
    VyrTestExpectRegistration(row);
}

// The objects the manager makes on the plate, each of the class it was made as and of the dimension
// that its kind reports: vertex 0, edge 1, domain 2, face contour 3, domain contour 4, face 5,
// volume 6, region 7.
TEST(TopologyObjectModel, TheObjectsTheManagerMakesAreOfTheirKindAndDimension)
{
  LoadedBox plate(VyrTestBodies::Plate());
  ASSERT_TRUE(plate.Built());
  VyrQelTopManager& manager = *plate.manager;
  // The edge on the tessellation and the domain are made on this same face, and its first contour
  // supplies the face contour row below.
  VyrQelTopFace* face = plate.faces.begin()->second;
  // This must be read before the manager makes further edges. New ones go to the head of the
  // chain, so a later call would return the edge on the tessellation or the cut piece, and the
  // VyrQelTopEdgeTopo row would fail.
  VyrQelTopEdge* edge = manager.GetFirstEdge();  // the newest first: nothing is cut yet
  ASSERT_NE(edge, nullptr);

  const double at[3] = {30.0, 20.0, 0.0};
  const double to[3] = {70.0, 30.0, 0.0};
  VyrQel2DPointOnSupport point(plate.support.get(), at);
  // Each point is located on the support before a vertex is made from it, and a failure ends the
  // test here. The one point then serves two vertices, so onFace and onTess differ in kind but
  // share the position (30, 20, 0).
  ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
  VyrQelTopVertex* onFace = manager.CreateVertexOnFace(&point);
  VyrQelTopVertex* onTess = manager.CreateVertexOnTess(&point);
  VyrQel2DPointOnSupport end(plate.support.get(), to);
  ASSERT_EQ(end.LocateOnSupport(nullptr, 0), S_OK);
  VyrQelTopVertex* farEnd = manager.CreateVertexOnTess(&end);
  // Two points laid flat as x, y, z make 6 values, matching the count of 2 given to the curve. The
  // order follows the edge's ends: first the position of onTess, then that of farEnd.
  const double curve[6] = {at[0], at[1], at[2], to[0], to[1], to[2]};
  VyrQelTopEdge* edgeOnTess =
      manager.CreateEdgeOnTess(face, 0, onTess, farEnd, new VyrQelTessCurve(2, curve, 1, nullptr));
  // The cut vertex comes before the piece because it is the piece's second end.
  VyrQelTopVertex* cut = manager.CreateVertexCut(edge, 0.5, 0);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* stop = nullptr;
  // Both ends are filled in by reference. Only start is used afterwards: the piece runs from there
  // to the cut.
  edge->GetVertices(start, stop);
  VyrQelTopEdge* piece = manager.CreateEdgeCut(edge, 0, start, cut);
  VyrQelTopDomain* domain = manager.CreateDomain(face, 1);
  // The region is created in this volume, so the volume has to exist first.
  VyrQelTopVolume* volume = manager.CreateVolume(nullptr, 1);
  VyrQelTopRegion* region = manager.CreateRegion(volume, 1);

  using Dimension = VyrQelTopologicalDimension;
  struct Case
  {
    VyrQelTopologicalObject* object;
    VyrMetaClass* meta;
    Dimension dimension;
  };
  // The pointers are held as the common base, so every answer below comes through the base
  // interface, while meta names the exact class expected.
  const Case cases[] = {
      {plate.vertices.begin()->second, VyrQelTopVertexTopo::MetaObject(), Dimension::Vertex},
      {onFace, VyrQelTopVertexOnFace::MetaObject(), Dimension::Vertex},
      {onTess, VyrQelTopVertexOnTess::MetaObject(), Dimension::Vertex},
      {cut, VyrQelTopVertexCut::MetaObject(), Dimension::Vertex},
      {edge, VyrQelTopEdgeTopo::MetaObject(), Dimension::Edge},
      {edgeOnTess, VyrQelTopEdgeOnTess::MetaObject(), Dimension::Edge},
      {piece, VyrQelTopEdgeCut::MetaObject(), Dimension::Edge},
      {domain, VyrQelTopDomain::MetaObject(), Dimension::Domain},
      {face->GetFirstContour(), VyrQelTopFaceContour::MetaObject(), Dimension::FaceContour},
      {face, VyrQelTopFace::MetaObject(), Dimension::Face},
      {volume, VyrQelTopVolume::MetaObject(), Dimension::Volume},
      {region, VyrQelTopRegion::MetaObject(), Dimension::Region},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.meta->GetName());
    // A creation that returned null ends the whole test here, before the calls below go through
    // the pointer; the trace tells which kind it was.
    ASSERT_NE(c.object, nullptr);
    // Comparing the meta object's address demands the exact class: a cut vertex that reported the
    // record of VyrQelTopVertex would fail, although it is a kind of it. The name is compared as
    // text, not by address.
    EXPECT_EQ(c.object->GetMetaObject(), c.meta);
    EXPECT_STREQ(c.object->IsA(), c.meta->GetName());
    EXPECT_TRUE(c.object->IsAKindOf(VyrQelTopologicalObject::ClassName()));
    EXPECT_EQ(c.object->GetDimension(), c.dimension);
  }
  // Only vertices and edges are drawn: the other kinds never ask to be.
  for (VyrQelTopologicalObject* object :
       {static_cast<VyrQelTopologicalObject*>(face),
        static_cast<VyrQelTopologicalObject*>(face->GetFirstContour()),
        static_cast<VyrQelTopologicalObject*>(volume), static_cast<VyrQelTopologicalObject*>(region)})
    EXPECT_FALSE(object->IsToVisualize()) << object->IsA();
  // The vertices answer the kind they were made as, and no other.
  using Kind = VyrQelTopVertexKind;
  const std::pair<VyrQelTopVertex*, Kind> vertices[] = {{plate.vertices.begin()->second, Kind::Topo},
                                                        {onFace, Kind::OnFace},
                                                        {onTess, Kind::OnTess},
                                                        {cut, Kind::Cut}};
  // Four vertices against six kinds give 24 checks: each vertex must say yes once and no five
  // times. The cut vertex, for example, answers nonzero for Kind::Cut alone. No vertex here is of
  // kind Merge or External, so those two are tested only as refusals. The comparison with 0 turns
  // the answer into a bool that can be set against other == kind.
  for (const auto& [vertex, kind] : vertices)
    for (const Kind other : {Kind::Topo, Kind::Cut, Kind::Merge, Kind::OnFace, Kind::External, Kind::OnTess})
      EXPECT_EQ(vertex->IsVertexType(static_cast<int>(other)) != 0, other == kind)
          << vertex->IsA() << " " << static_cast<int>(other);
}

TEST(TopologyObjectModel, TheTopologysInterfacesHaveTheirIdentifiers)
{
  // The braced list lives until the loop ends, so binding each row by reference is valid.
  for (const VyrTestInterface& row : {
           // Name and identifier are spelled out as literals rather than taken from the
           // interface's header, so a change made there shows up as a mismatch with this row.
           VyrTestInterfaceOf<VyrIQelTopology>("VyrIQelTopology", "{3B41EA0D-EBFA-49AA-A385-CBAE96F4C286}"),
           VyrTestInterfaceOf<VyrIQelTopologyVisuDebug>("VyrIQelTopologyVisuDebug",
                                                        "{F400086B-D69A-41E0-B404-B0318B467AFD}"),
           VyrTestInterfaceOf<VyrIQelAdvancedMesher>("VyrIQelAdvancedMesher",
                                                     "{7DBF721F-3289-41F5-9D18-D0BB90B89C08}"),
           VyrTestInterfaceOf<VyrIQelStudio>("VyrIQelStudio", "{C5E7573E-4E38-4597-BCB0-3DB848994425}"),
           VyrTestInterfaceOf<VyrIQelStPartition>("VyrIQelStPartition",
                                                  "{1189A2EC-1BA6-4C3D-9F75-E3DB3248A9FF}"),
           VyrTestInterfaceOf<VyrIQelStSpec>("VyrIQelStSpec", "{047F1302-66A4-4C59-B361-FBEED57FAE91}"),
           VyrTestInterfaceOf<VyrIQelStPartitionManager>("VyrIQelStPartitionManager",
                                                         "{C98107EB-E2CE-43F9-91EF-14A7C0DF5719}"),
           VyrTestInterfaceOf<VyrIQelFeatureRecognitionServices>("VyrIQelFeatureRecognitionServices",
                                                                 "{75FD2BAB-F975-481C-AD7E-9C73F1DE44BB}"),
           VyrTestInterfaceOf<VyrIQelOptimizeConstraints>("VyrIQelOptimizeConstraints",
                                                          "{1E0EB865-47B3-422B-BFF8-8EF816FAB451}"),
       })
    VyrTestExpectInterface(row);
}
