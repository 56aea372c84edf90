// A chain of edges that stands as one edge: the wire edge.
//
// The components are the wire's parent edges, in chain order from its first vertex to its second;
// the wire is the child of each. The junction vertices between components are inactive and in wire,
// and the wire is attached to its two end vertices only. The orientation of a component in the wire
// is not stored but read from the vertices (GetComponentAt). A wire holds at most 32767 components.
// Its uses are wire uses (VyrQelTopEdgeUseWire) that gather one use of each component.
//
// Abscissas on the wire run from its first vertex to its second, component after component.
#pragma once

#include "VyrQelTopEdge.h"
#include "VyrMemoryPool.h"

class VyrQelTopEdgeWire : public VyrQelTopEdge
{
  VYR_DECLARE_CLASS(VyrQelTopEdgeWire)
  VYR_DECLARE_POOL(VyrQelTopEdgeWire)

public:
  VyrQelTopEdgeWire(VyrQelTopEdge* next, VyrQelTopManager* manager, int initialStatus, VyrQelTopVertex* start,
                    VyrQelTopVertex* end);
  ~VyrQelTopEdgeWire() override;

  // Makes the new wire the wire of its one component first. kind is not read. E_FAIL for null.
  HRESULT Init(int kind, VyrQelTopEdge* first, short orientation);
  // Appends or prepends a component that meets the wire at common: 0, or -2 or -3 when refused.
  int AddEdge(VyrQelTopEdge* edge, VyrQelTopVertex* common);
  // Gives a wire of one component its uses; answers the number of failures.
  int CreateEdgeUses();
  // Replaces component old by first (and second when given): 0 or an error code.
  int ReplaceComponent(VyrQelTopEdge* old, short orientation, VyrQelTopEdge* first, VyrQelTopEdge* second,
                       short updateUses);
  // Flattens a component that is itself a wire.
  unsigned short Expand(VyrQelTopEdgeWire* component);
  // Cuts the wire at vertex into the part before and the part after it: 0; 1 or 2 when vertex is the
  // first or second end, -3 when no component ends there. The old wire stays to its caller.
  int Split(VyrQelTopVertex* vertex, int registerModification, VyrQelTopEdge*& firstPiece, int& firstOrientation,
            VyrQelTopEdge*& secondPiece, int& secondOrientation);
  // The index of the component that ends at vertex, with that component and its orientation.
  int GetCompBefore(VyrQelTopVertex* vertex, VyrQelTopEdge*& component, int& orientation);
  // 0 when the chain holds together (only wires with the external bit are looked at).
  unsigned short CheckComponents();

  short Check() const override;
  void Dump() const override;
  HRESULT Restore() override;
  HRESULT Suppress() override;
  void SizeOf(unsigned& allocated, unsigned& used) const override;
  int GetNumberOfComponents() const override;
  HRESULT GetComponentAt(int i, VyrQelTopEdge*& component, VyrQelTopVertex*& first, VyrQelTopVertex*& second,
                         int& orientation) const override;
  void StoreTessellation(unsigned char option) override;
  HRESULT GetInternalVertices(VyrQelListOfTopologicalObject& vertices, int mode) const override;
  VyrQelTopEdge* IsInternalVertex(VyrQelTopVertex* vertex, short mode, double* ratio) const override;
  double GetLength(unsigned char onGeometry) const override;
  HRESULT GetTangent(const VyrQelTopVertex* vertex, double* tangent, unsigned char onGeometry) const override;
  HRESULT GetGeomTangent(const VyrQelTopVertex* vertex, double* tangent) const override;
  HRESULT GetTangentOnGeom(double ratio, double* tangent) const override;
  HRESULT GetDistanceUseGeometry(const double* point, double& distance) const override;
  // The largest of the components' values.
  double GetAngleBetweenFaces() override;
  using VyrQelTopEdge::GetAngleBetweenFaces;
  HRESULT GetMaterialAngle(int samples, double& minimum, double& maximum, double& mean, unsigned char onGeometry,
                           VyrQelTopologicalObject* object) const override;
  HRESULT GetParentEdges(VyrQelListOfTopologicalObject& edges) const override;
  VyrQelTopEdge* GetLinkedObject(double abscissa, unsigned char flag, double& linkedAbscissa,
                                 VyrQelTopEdge*& specEdge) const override;
  HRESULT GetAncestorEdge(double abscissa, VyrQelTopEdge*& ancestor, double& ancestorAbscissa,
                          VyrQelTopEdge*& specEdge, int wantSpecEdge,
                          VyrQelListOfTopologicalObject* specEdges) const override;
  HRESULT GetSupports(int mode, VyrQelArrayOfPtr& records, VyrQelTopGeometryLimitStatus& status,
                      unsigned char flag) const override;
  HRESULT GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  HRESULT LocatePointUseGeometry(double ratio, double* xyz) const override;
  HRESULT GetCurrentEdges(int mask, VyrQelListOfTopologicalObject& edges,
                          VyrQelListOfTopologicalObject* others) const override;
  // The component under abscissa, the abscissa on it, and its orientation in the wire.
  VyrQelTopEdge* GetComponent(double abscissa, double& componentAbscissa, int* orientation) const override;
  HRESULT ComputeRadii(int& count, double*& radii, double*& ratios, double*& points,
                       unsigned char projectOnTess) const override;
  HRESULT ComputeRadiiFromAbs(int& count, double*& ratios, double*& radii, double*& points,
                              unsigned char projectOnTess) const override;
  short VerifyCutEdge(double ratio, double tolerance, VyrQelTopVertex*& vertex) override;
  unsigned char IsEdgeType(int kind) const override;
  // The components' curves joined in chain order.
  VyrQelTessCurve* ComputeTessellation(unsigned char option) override;
};
