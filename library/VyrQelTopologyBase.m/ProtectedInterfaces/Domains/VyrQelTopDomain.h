// A meshing domain: faces grouped inside their domain contours, with isolated vertices and the uses
// of the domain by regions.
//
// The object's parents list holds the domain contours first, then the isolated vertices; indexed
// queries count both together. Each domain contour has this domain as its owning domain, and the
// domain holds the reference each was created with. The domain holds one reference on each face and
// each isolated vertex, and at most two domain uses (one per side, by region). A face is in the
// domain's face list exactly when the domain is in the face's; an active domain has an active
// contour. Domains are visualised (status bit Visualized) while active.
#pragma once

#include "VyrQelTopStatusBits.h"
#include "VyrMemoryPool.h"
#include "VyrQelTopologicalObject.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrMathPlane;
class VyrQel2DPointOnSupport;
class VyrQelArrayOfPtr;
class VyrQelMapPtrToPtr;
class VyrQelTessCurve;
class VyrQelTessFace;
class VyrQelTopBoundaryIterator;
class VyrQelTopBoundedIterator;
class VyrQelTopDomainContour;
class VyrQelTopDomainUse;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopFace;
class VyrQelTopRegion;
class VyrQelTopVertex;

// The bits of the status word that are the domain's own.
enum class VyrQelTopDomainStatus : std::uint32_t
{
  Visualized = 0x800,
};
VYR_QEL_TOP_STATUS_BITS(VyrQelTopDomainStatus);

class VyrQelTopDomain : public VyrQelTopologicalObject
{
  VYR_DECLARE_CLASS(VyrQelTopDomain)
  VYR_DECLARE_POOL(VyrQelTopDomain)

public:
  VyrQelTopDomain(VyrQelTopDomain* next, VyrQelTopManager* manager, int initialStatus);
  ~VyrQelTopDomain() override;

  // Virtual operations of the object base.
  VyrQelTopologicalDimension GetDimension() const override;
  short Check() const override;
  void SetActive() override;
  void SetNotActive() override;
  // Only the faces (dimension 5); E_NOTIMPL otherwise.
  HRESULT GetConnected(VyrQelTopologicalDimension dimension, VyrQelListOfTopologicalObject& objects, int filter,
                       int option) const override;
  HRESULT Get3DBoundingBox(VyrMathBox& box, double tolerance) const override;
  void Dump() const override;
  void DumpStatus() const override;
  void Remove(unsigned char fromMap) override;
  HRESULT Restore() override;
  HRESULT Suppress() override;
  void SizeOf(unsigned& allocated, unsigned& used) const override;

  VyrQelTopDomain* GetNext() const;
  VyrQelTopBoundaryIterator* CreateTopBoundaryIterator(int filter) const;
  VyrQelTopBoundedIterator* CreateTopBoundedIterator(VyrQelTopologicalDimension dimension,
                                                     VyrQelTopologicalObject* context) const;
  // A new domain contour of this domain; null when it cannot be allocated.
  VyrQelTopDomainContour* CreateContour(int status);
  // The selection interface answers the domain itself.
  VyrQelTopDomain* GetSelectedTopDomain() { return this; }

  // Faces.
  void AddFace(VyrQelTopFace* face);
  void AddFaces(const VyrQelListOfTopologicalObject& faces);
  void RemoveFace(VyrQelTopFace* face);
  // All faces when all, else only those with a CAD face.
  int GetNumberOfFaces(int all) const;
  VyrQelTopFace* GetIemeFace(int i) const;
  int IsIn(const VyrQelTopFace* face) const;
  int IsIn(const VyrQelTessFace* tessFace) const;
  unsigned char IsFacesEquivalent(int mode) const;
  void GetTessFaces(VyrQelArrayOfPtr& tessFaces) const;
  void ActivateTessFaces() const;
  const VyrQelListOfTopologicalObject& GetFaces() const { return *_Faces; }

  // Contours.
  int AddContour(VyrQelTopDomainContour* contour);
  void RemoveContour(VyrQelTopDomainContour* contour, unsigned char destroy, int from);
  int GetNumberOfContour() const;
  VyrQelTopDomainContour* GetDomainContour(int i) const;
  int GetNumberOfActiveContour() const;
  HRESULT GetActiveContours(VyrQelListOfTopologicalObject& contours) const;
  VyrQelTopDomainContour* HasMonoContourActive() const;
  // The active contour of largest diameter.
  VyrQelTopDomainContour* GetExternalActiveContour() const;
  // 0, or minus the code of the first contour that fails its check.
  short CheckContours() const;

  // Isolated vertices.
  void AddIsolatedVertex(VyrQelTopVertex* vertex);
  void RemoveIsolatedVertex(VyrQelTopVertex* vertex);
  // The one-based position among the parents, 0 when absent.
  int IsAnIsolatedVertex(const VyrQelTopVertex* vertex) const;
  VyrQelTopVertex* GetIsolatedVertex(int i) const;
  int ContainsIsolatedVertices(unsigned char count) const;
  void CopyAllIsolatedVertex(VyrQelTopDomain* from);

  // Domain uses and regions.
  int AddSon(VyrQelTopDomainUse* use);
  void RemoveSon(VyrQelTopDomainUse* use);
  int GetRegions(VyrQelTopRegion* regions[2]) const;
  short GetOrientation(VyrQelTopRegion* region) const;
  unsigned char IsShared() const;

  // Lists derived from the contours.
  void GetEdges(VyrQelListOfTopologicalObject& edges, short activeOnly, int mask) const;
  void GetListOfEdgeUse(VyrQelArrayOfPtr& uses, short activeOnly) const;
  void GetVertices(VyrQelListOfTopologicalObject& vertices) const;
  void GetListOfEdgesToVisualize(VyrQelListOfTopologicalObject& edges) const;
  // The edges shared with another domain, or (other being this domain) shared with none.
  HRESULT GetCommonObjects(const VyrQelTopologicalObject* other, VyrQelTopologicalDimension dimension,
                           VyrQelListOfTopologicalObject& objects, int mask) const;
  HRESULT GetConnectedActiveDomains(VyrQelListOfTopologicalObject& domains) const;

  // Membership.
  int IsIn(const VyrQelTopVertex* vertex) const;
  VyrQelTopEdgeUse* IsIn(const VyrQelTopEdge* edge) const;

  // Qualities for the grouping algorithms; -1 when not computed.
  double GetDbleQuality() const { return _DbleQuality; }
  void SetDbleQuality(double quality) { _DbleQuality = quality; }
  int GetIntQuality() const { return _IntQuality; }
  void SetIntQuality(int quality) { _IntQuality = quality; }
  unsigned char IsToExclude() const { return _ToExclude; }
  void SetToExclude(unsigned char toExclude) { _ToExclude = toExclude; }

  // Checks. A broken domain never answers 0.
  int CheckValidity(unsigned char trace) const;

  // Geometry. Areas are negative when not available.
  double GetArea() const;
  double GetAreaFromGeom() const;
  double EstimateArea() const;
  unsigned char IsOnPlane() const;
  static unsigned char IsOnPlane(const VyrQelListOfTopologicalObject* faces);
  static unsigned char IsOnPlaneTesselaion(const VyrQelListOfTopologicalObject* faces, double tolerance);
  unsigned char IsADisc(int strict) const;
  unsigned char IsLens(double maxWidth, double angle, VyrQelTopVertex*& first, VyrQelTopVertex*& second) const;
  unsigned char IsPolyhedralClosed();

  // Paths and point location: -1 inside, 1 outside, 0 undecided.
  short CalculatePosition(const VyrQel2DPointOnSupport* point) const;
  double GetDistanceTo(const VyrQel2DPointOnSupport* point, VyrQelTopEdge*& nearest, double& abscissa) const;
  short IsOutside(const VyrQel2DPointOnSupport* point, double& distance, unsigned char useFaces) const;
  // A path across the domain from one vertex to another; the caller owns a reference, null when
  // none is found. The domain's faces are left as they were on every way out.
  VyrQelTessCurve* ComputePath(const VyrQelTopVertex* from, const VyrQelTopVertex* to, VyrQelTopFace* face,
                               unsigned char locate, int fallback) const;
  short IsValidCurveOnSupportOld(VyrQelTessCurve* curve, double tolerance, double startTolerance,
                                 double endTolerance, int& kind, double& curveAbscissa, VyrQelTopEdge*& crossedEdge,
                                 double& edgeAbscissa, short mode) const;

  // Merging, copying and splitting.
  HRESULT Include(VyrQelTopDomain* other, int keepRegions);
  VyrQelTopDomain* CreateDomainFrom(unsigned char& removed);
  VyrQelTopDomainContour* CreateContourFrom(VyrQelTopDomainContour* model);
  short FillByContourPropagation(VyrQelTopDomain* source, VyrQelTopDomain* other,
                                 const VyrQelTopDomainContour* start, VyrQelListOfTopologicalObject* stopVertices,
                                 VyrQelMapPtrToPtr& connectedContours, VyrQelMapPtrToPtr& connectedVertices);
  static HRESULT BuildForbiddenVerticesList(VyrQelTopDomain* domain, VyrQelListOfTopologicalObject& domains,
                                            VyrQelListOfTopologicalObject& contours,
                                            VyrQelListOfTopologicalObject* forbidden);

private:
  int IsInGeneralized(const VyrQelTopVertex* vertex) const;
  unsigned char IsPlaneContour(VyrQelTopDomainContour* contour, const VyrMathPlane& plane, double tolerance) const;
  unsigned char IsCircularContour(VyrQelTopDomainContour* contour, unsigned char facesEquivalent, unsigned char plane,
                                  double tolerance) const;
  double ComputeDiscShapeFactor(VyrQelTopDomainContour* contour, unsigned char plane, unsigned char facesEquivalent,
                                unsigned char singleFace) const;
  short IsOutside(const VyrQel2DPointOnSupport* point, const VyrQelTopEdgeUse* use, double abscissa,
                  unsigned char strict) const;
  void CopyAllFaces(VyrQelTopDomain* from);

  std::unique_ptr<VyrQelListOfTopologicalObject> _Faces;  // unique; one reference on each face
  VyrQelTopDomainUse* _FirstUse = nullptr;
  VyrQelTopDomainUse* _SecondUse = nullptr;
  double _DbleQuality = -1.0;
  std::int32_t _IntQuality = -1;
  std::uint8_t _ToExclude = 0;
};
