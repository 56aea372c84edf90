// A face of the virtual topology: a tessellated face of the support with its chain of contours, the
// domains that contain it and its uses by volumes.
//
// The contours (outer, inner and internal-edge face contours) form a chain from GetFirstContour to
// GetLastContour. Each domain that contains the face holds one reference on it; the face lists them
// in the order they were added. A face is reversed (status bit Reversed) when it is oriented against
// its CAD face, and every orientation it reports from the CAD face is then negated. Activating a
// face neither invalidates the studio partitions nor sets the modified bit.
#pragma once

#include "VyrQelTopStatusBits.h"
#include "VyrMemoryPool.h"
#include "VyrQelTopologicalObject.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrFace;
class VyrQel2DPointOnSupport;
class VyrQelArrayOfPtr;
class VyrQelTessFace;
class VyrQelTopBoundaryIterator;
class VyrQelTopBoundedIterator;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopFaceContour;
class VyrQelTopFaceUse;
class VyrQelTopVertex;
class VyrQelTopVolume;
class VyrSurParam;
class VyrSurface;

// The bits of the status word that are the face's own.
enum class VyrQelTopFaceStatus : std::uint32_t
{
  Reversed = 0x800,  // oriented against its CAD face
  Collapsed = 0x1000,
  CreatedFromHole = 0x2000,
  SewnOnTessSupport = 0x4000,  // "Face already sew on TessSupport"
  ToSewOnTessSupport = 0x8000,  // "Face identified to sew on TessSupport"
  CreatedInHole = 0x20000,  // the hole-contour operation's other kind of face
};
VYR_QEL_TOP_STATUS_BITS(VyrQelTopFaceStatus);

class VyrQelTopFace : public VyrQelTopologicalObject
{
  VYR_DECLARE_CLASS(VyrQelTopFace)
  VYR_DECLARE_POOL(VyrQelTopFace)

public:
  // A negative orientation makes the face reversed.
  VyrQelTopFace(VyrQelTopFace* next, VyrQelTopManager* manager, VyrQelTessFace* tessFace, int initialStatus,
                short orientation);
  ~VyrQelTopFace() override;

  // Virtual operations of the object base.
  VyrQelTopologicalDimension GetDimension() const override;
  short Check() const override;
  HRESULT GetConnected(VyrQelTopologicalDimension dimension, VyrQelListOfTopologicalObject& objects, int filter,
                       int option) const override;
  HRESULT Get3DBoundingBox(VyrMathBox& box, double margin) const override;
  void Dump() const override;
  void DumpStatus() const override;
  unsigned char IsToVisualize() const override;
  void Remove(unsigned char fromMap) override;
  void SizeOf(unsigned& allocated, unsigned& used) const override;

  // Virtual operations of the face.
  virtual VyrFace* GetVyrFace() const;
  virtual HRESULT GetCurrentEdges(int mode, VyrQelListOfTopologicalObject& edges) const;

  // Identity and chains.
  VyrQelTessFace* GetTessFace() const { return _TessFace; }
  void SetTessFace(VyrQelTessFace* tessFace);
  VyrQelTopFaceContour* GetFirstContour() const { return _FirstContour; }
  void SetFirstContour(VyrQelTopFaceContour* contour) { _FirstContour = contour; }
  VyrQelTopFaceContour* GetLastContour() const { return _LastContour; }
  void SetLastContour(VyrQelTopFaceContour* contour) { _LastContour = contour; }
  VyrQelTopFace* GetNext() const;
  unsigned short GetConnexComponent() const { return _ConnexComponent; }
  void SetConnexComponent(unsigned short component) { _ConnexComponent = component; }
  VyrQelTopBoundaryIterator* CreateTopBoundaryIterator(int filter) const;
  VyrQelTopBoundedIterator* CreateTopBoundedIterator(VyrQelTopologicalDimension dimension,
                                                     VyrQelTopologicalObject* context) const;

  // Contours and edges.
  // Puts an edge inside the face into an internal-edge contour of its own: the contour's Check, or
  // -1 when refused.
  int AddInternalEdge(VyrQelTopEdge* edge);
  // Takes the internal-edge contour of edge out of the chain (rechain 0) or puts it back (1).
  VyrQelTopFaceContour* UpdateContourChainFromEdge(VyrQelTopEdge* edge, unsigned char rechain);
  // 1 while an internal-edge contour still holds an edge.
  int EmptyFace();
  int GetNumberOfEdgeOnFace(int activeOnly) const;
  void GetBorderEdges(VyrQelListOfTopologicalObject& edges, int current) const;
  void UpdateBorderEdges() const;
  int IsBorder(const VyrQelTopVertex* vertex) const;
  // The uses of the face around a vertex, or around the point at abscissa on edge when vertex is
  // null, ordered by angle into sectors; point, when given, is located in one of them (sector).
  // abscissas is a new array that the caller frees.
  HRESULT GetOrderedListOfEdgeUse(VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex* vertex,
                                  VyrQelArrayOfPtr& uses, VyrQelArrayOfPtr& currentUses, double*& abscissas,
                                  unsigned char& inside, const VyrQel2DPointOnSupport* point,
                                  const VyrQelTopEdgeUse* referenceUse, double referenceAbscissa,
                                  int* sector) const;

  // Domains. The domain holds one reference on the face.
  int AddDomain(const VyrQelTopDomain* domain);
  void RemoveDomain(VyrQelTopDomain* domain);
  int IsIn(const VyrQelTopDomain* domain) const;
  int GetNumberOfDomain() const;
  VyrQelTopDomain* GetIemeDomain(int i) const;
  // The number of domains whose status holds mask.
  int GetNbDomain(int mask) const;
  // The domain that covers exactly this face.
  VyrQelTopDomain* GetEquivalentDomain() const;
  // The domain of the face that contains point.
  VyrQelTopDomain* GetDomainNew(const VyrQel2DPointOnSupport* point) const;
  VyrQelListOfTopologicalObject& Domains() { return *_Domains; }

  // Volumes.
  int AddFaceUse(VyrQelTopFaceUse* use);
  int GetVolumes(VyrQelTopVolume* volumes[2]);
  short GetOrientation(VyrQelTopVolume* volume);
  unsigned char IsShared();
  HRESULT GetTopFaceOrientation(short& orientation) const;

  // Geometry and support.
  double GetArea() const;
  double GetAreaFromGeom() const;
  unsigned char IsPlane(double tolerance) const;
  void ActivateTessFace(unsigned char activate) const;

  // Curvature radii (1e10 or more stands for a flat direction).
  HRESULT ComputeRadii(double& minRadius, double& maxRadius, double* meanRadius) const;
  // The principal radii at every vertex of the tessellation; the caller frees both arrays.
  HRESULT GetPrincipalRadii(VyrSurface* surface, unsigned char exact, int& count, double*& minRadii,
                            double*& maxRadii) const;
  // The oriented normal (frame: nine doubles in rows) and the normal radii along direction and across it.
  HRESULT EvaluateCurvatures(const VyrSurface* surface, const short& orientation, const VyrSurParam& parameter,
                             double* const frame, double* const direction, float* const normal, float& radius1,
                             float& radius2);

private:
  VyrQelTopFaceUse* _FirstUse = nullptr;  // referenced
  VyrQelTopFaceUse* _SecondUse = nullptr;
  std::unique_ptr<VyrQelListOfTopologicalObject> _Domains;  // unique
  std::unique_ptr<VyrQelListOfTopologicalObject> _UnchainedContours;  // unique
  VyrQelTessFace* _TessFace = nullptr;  // not owned; points back to the face
  VyrQelTopFaceContour* _FirstContour = nullptr;
  VyrQelTopFaceContour* _LastContour = nullptr;
  std::uint16_t _ConnexComponent = 0;
};
