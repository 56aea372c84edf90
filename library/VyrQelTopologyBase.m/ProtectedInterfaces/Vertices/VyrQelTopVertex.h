// A vertex of the virtual topology: a point placed on the tessellated support, the edges that end
// at it, and its history.
//
// The incident edges are the object's children list (a list without duplicates; the vertex never
// owns them). When a merge or an explicitation replaces the vertex, the replacing vertex becomes its
// hierarchical child; the current vertex is the end of that chain of first children, and most
// queries of edges work on current vertices. External vertices explicited into this one are its
// external links. The kinds (Topo, Cut, Merge, OnFace, External, OnTess) say where the point comes
// from; they are created by the manager only.
//
// A filter argument is a mask of status bits that an object must hold entirely to be taken (0: all).
// Lists handed in are appended to; a unique list is not given an object twice.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTopStatusBits.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrCell;
class VyrQelArrayOfPtr;
class VyrQelListOfPath;
class VyrQelTessSupport;
class VyrQelTopBoundaryIterator;
class VyrQelTopBoundedIterator;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopEdgeWire;
class VyrQelTopFace;
class VyrQelTopGeometryData;
class VyrVertex;
template <class T>
class VyrQelList;
enum VyrQelTopGeometryLimitStatus : int;

// The bits of the status word that are the vertex's own.
enum class VyrQelTopVertexStatus : std::uint32_t
{
  InWire = 0x800,  // inside a wire edge, between two of its components
  FromSpecExternal = 0x1000,  // made to stand for an external vertex or an external spec
  NotProjected = 0x2000,
  NotCreatedFromEdge = 0x4000,  // an external vertex not created from an external edge
  Hidden = 0x8000,  // never visualised
  GeometricPosition = 0x200000,  // an external vertex placed at its CAD position
};
VYR_QEL_TOP_STATUS_BITS(VyrQelTopVertexStatus);

// The kind number that IsVertexType answers.
enum class VyrQelTopVertexKind : int
{
  Topo = 0,
  Cut = 1,
  Merge = 2,
  OnFace = 3,
  External = 4,
  OnTess = 5,
};

class VyrQelTopVertex : public VyrQelTopologicalObject
{
  VYR_DECLARE_CLASS(VyrQelTopVertex)

public:
  // Virtual operations of the object base.
  VyrQelTopologicalDimension GetDimension() const override;
  short Check() const override;
  // Dimensions 1 to 7; E_NOTIMPL for 0. The last argument is not read.
  HRESULT GetConnected(VyrQelTopologicalDimension dimension, VyrQelListOfTopologicalObject& objects, int filter,
                       int ignored) const override;
  // The cube of half side margin around the current coordinates.
  HRESULT Get3DBoundingBox(VyrMathBox& box, double margin) const override;
  void Dump() const override = 0;
  void DumpStatus() const override;
  unsigned char IsToVisualize() const override;
  void Remove(unsigned char fromMap) override;
  HRESULT Restore() override;
  HRESULT Suppress() override;
  void SizeOf(unsigned& allocated, unsigned& used) const override;

  // Virtual operations of the vertex, in the order the kinds keep.
  virtual VyrVertex* GetVyrVertex() const;
  virtual HRESULT GetLinkedCell(VyrCell*& cell, VyrQelPath*& path) const;
  // The object of the initial topology that carries the vertex: a vertex, or an edge and the
  // abscissa (a length along it) of the vertex on it.
  virtual VyrQelTopVertex* GetLinkedObject(unsigned char flag, VyrQelTopEdge*& edge, double& abscissa,
                                           VyrQelTopVertex*& vertex, VyrQelTopEdge*& externalEdge) const;
  virtual VyrQelTopVertex* GetExplicitationVertex() const;
  // Geometry records of the supports; the records belong to the caller.
  virtual HRESULT GetSupports(int mode, VyrQelArrayOfPtr& records, VyrQelTopGeometryLimitStatus& status,
                              short& flag, int option) const;
  virtual HRESULT GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const;
  virtual HRESULT GetSupportEdges(int mode, VyrQelArrayOfPtr& records, int option) const;
  virtual bool IsVertexType(int kind) const = 0;
  virtual VyrCell* GetGeometry() const;
  virtual int IsExplicit() const;
  virtual void ComputeTessCoor(double tolerance, int mode);
  virtual void ComputeCoor(double tolerance);

  // Structure and history. E_FAIL for a null argument.
  HRESULT AddEdge(VyrQelTopEdge* edge);
  HRESULT DeleteEdge(VyrQelTopEdge* edge);
  HRESULT AddExternalLink(VyrQelTopologicalObject* object);
  VyrQelListOfTopologicalObject* GetExternalLink() const { return _ExternalLinks.get(); }
  VyrQelTopEdge* GetChildrenAt(int i) const;
  VyrQelTopVertex* GetNext() const;
  void SetHChild(VyrQelTopVertex* child);
  VyrQelTopVertex* GetHChild() const;
  VyrQelTopVertex* GetCurrentVertex() const;
  // Hierarchical parent i (0-based) as the kinds fill them: the cut edge, the merged vertices; null
  // past them.
  VyrQelTopologicalObject* GetHParentAt(int i) const;
  void SetTopologicalState();
  void SetInWire();
  void SetNotInWire();
  int IsInWire() const;
  void SetExternal();
  void SetNotExternal();
  int IsExternal() const;
  int IsNotProjected() const;

  // Position.
  void GetCoor(double xyz[3]) const;
  void GetCurrentCoor(double xyz[3]) const;
  void GetCoorFromGeom(double xyz[3]) const;
  void GetGeometricCoor(double xyz[3]) const;
  const VyrQel2DPointOnSupport* GetPointOnSupport() const { return &_Point; }
  VyrQel2DPointOnSupport* GetPointOnSupport() { return &_Point; }
  // A copy of the vertex's point, located again on face.
  HRESULT GetPointOnSupport(const VyrQelTopFace* face, VyrQel2DPointOnSupport& point, int mode) const;
  const VyrQel2DPointOnSupport* GetTessSupport() const { return &_Point; }
  double GetSolidAngle() const;

  // Neighbourhood.
  HRESULT GetCommonObjects(const VyrQelTopologicalObject* other, VyrQelTopologicalDimension dimension,
                           VyrQelListOfTopologicalObject& objects, int filter, VyrQelTopFace* face) const;
  short GetDegree(short mode) const;
  // The angle at the vertex between two of its edges, sampled at length along each.
  double GetAngle(VyrQelTopEdge* first, VyrQelTopEdge* second, double length, unsigned char onGeometry,
                  unsigned char closedEdges, unsigned char strict) const;
  VyrQelTopEdgeWire* GetCurrentEdgeWire() const;
  // True at a sharp tip of the part where only two CAD curves meet, such as the tip of a drill point
  // whose cone the CAD splits in two halves: the surface has no tangent plane there, so the mesh needs
  // a node at the tip even once both curves lie inside one domain.
  bool IsSharpTip() const;
  // True when an active domain around the vertex holds it as an isolated vertex.
  bool IsIsolatedInADomain() const;
  int IsOnFreeEdge() const;
  int IsOnConstrainedEdge() const;
  void InvalidateLengthOfConnectedContours();
  void UpdateTessOfConnectedEdges(unsigned char option);

  // Supports and geometry.
  HRESULT GetGeometry(VyrCell*& cell, VyrQelPath*& path) const;
  HRESULT GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const;
  HRESULT GetGeometries(VyrQelList<VyrQelTopGeometryData>& records) const;
  HRESULT GetSupportVertex(int mode, VyrQelTopGeometryData*& record) const;
  short IsValidVextexExplicitation() const;

  // Visualisation.
  int GetNumberOfVisualizedEdges() const;
  unsigned char IsFiltered() const;

  // Iterators, deleted by the caller; null when they cannot be allocated.
  VyrQelTopBoundaryIterator* CreateTopBoundaryIterator(int filter) const;
  VyrQelTopBoundedIterator* CreateTopBoundedIterator(VyrQelTopologicalDimension dimension,
                                                     VyrQelTopologicalObject* context) const;

  // The selection interface answers the vertex itself.
  VyrQelTopVertex* GetSelectedTopVertex() { return this; }
  // A vertex is never made by class name: null.
  VyrBaseUnknown* CreateItself() const override;

protected:
  VyrQelTopVertex(VyrQelTopVertex* next, VyrQelTopManager* manager, int initialStatus);
  ~VyrQelTopVertex() override;

  HRESULT GetConnectedEdges(int filter, VyrQelListOfTopologicalObject& edges) const;
  HRESULT GetConnectedFaces(VyrQelListOfTopologicalObject& faces, int filter) const;
  HRESULT GetConnectedDomains(VyrQelListOfTopologicalObject& domains, int filter) const;
  HRESULT GetConnectedContours(VyrQelListOfTopologicalObject& contours) const;
  HRESULT GetConnectedRegions(VyrQelListOfTopologicalObject& regions, int filter) const;
  HRESULT GetConnectedVolumes(VyrQelListOfTopologicalObject& volumes, int filter) const;
  HRESULT GetCommonEdge(const VyrQelTopVertex* other, int filter, VyrQelListOfTopologicalObject& edges) const;
  // The domains seen by both vertices: -1 or -2 when one of them sees none, else 0 for exactly one.
  short GetCommonDomain(const VyrQelTopVertex* other, VyrQelListOfTopologicalObject& domains) const;
  // The common domain that is also a domain of face; halfway between the vertices when several.
  short GetCommonDomain(const VyrQelTopVertex* other, VyrQelTopFace* face, VyrQelTopDomain*& domain) const;

  // The kinds fill the hierarchical parents (the cut edge, the merged vertices).
  std::unique_ptr<VyrQelListOfTopologicalObject>& HParents() { return _HParents; }
  VyrQelListOfTopologicalObject* HParents() const { return _HParents.get(); }

private:
  VyrQelTopFace* GetSupportFace() const;
  void DumpGeometricInfo() const;

  VyrQel2DPointOnSupport _Point;
  std::unique_ptr<VyrQelListOfTopologicalObject> _ExternalLinks;  // deleted by Remove, else by the destructor
  std::unique_ptr<VyrQelListOfTopologicalObject> _HChildren;  // one reference on each child
  std::unique_ptr<VyrQelListOfTopologicalObject> _HParents;
};
