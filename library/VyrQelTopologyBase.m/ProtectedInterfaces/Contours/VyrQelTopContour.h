// The ordered, cyclic list of edge uses that bounds a face (a face contour) or a domain (a domain
// contour).
//
// Component i is followed by component i + 1 and the last by the first; each use is travelled in
// its own direction and the contour never reverses one. A contour is well chained when every use
// ends at the current vertex where the next one starts. The contour holds one reference on every
// use it lists, taken on insertion and given back on removal (a replacement takes the new one
// first). Entries may be null and are skipped unless said otherwise. The contour caches its length
// and diameter on the tessellation; every edit of the components clears them.
//
// Editing operations answer an index or a count, -1 when refused; queries answer a result code.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopologicalObject.h"
#include "VyrResult.h"

class VyrMathPlane;
class VyrQelMapOfTopologicalObject;
class VyrQelTessCurve;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopVertex;

class VyrQelTopContour : public VyrQelTopologicalObject
{
  VYR_DECLARE_CLASS(VyrQelTopContour)

public:
  // Virtual operations of the object base.
  short Check() const override;
  HRESULT GetConnected(VyrQelTopologicalDimension dimension, VyrQelListOfTopologicalObject& objects, int filter,
                       int option) const override;
  HRESULT Get3DBoundingBox(VyrMathBox& box, double margin) const override;
  unsigned char IsToVisualize() const override;
  void Remove(unsigned char fromMap) override;
  void SizeOf(unsigned& allocated, unsigned& used) const override;

  // Virtual operations of the contour, in the order the kinds keep.
  virtual void RemoveAllComponents();
  virtual int GetNumberOfComponents() const;
  virtual int AddComponents(VyrQelTopEdgeUse** uses, int count, unsigned char atFront);
  virtual int RemoveComponent(VyrQelTopEdgeUse* use);
  virtual int RemoveComponents(int* indices, int count);
  virtual int ReplaceComponent(VyrQelTopEdgeUse* old, VyrQelTopEdgeUse* replacement);
  virtual int ReplaceComponentAt(int i, VyrQelTopEdgeUse* replacement);
  virtual VyrQelTopEdge* GetEdgeAt(int i) const;
  virtual HRESULT GetCurrentVerticesAt(int i, VyrQelTopVertex*& start, VyrQelTopVertex*& end) const;
  virtual int IsComponentIn(const VyrQelTopEdgeUse* use) const;
  virtual int IsEdgeIn(const VyrQelTopEdge* edge, unsigned char current) const;
  virtual int IsVertexIn(const VyrQelTopVertex* vertex) const;
  virtual int InsertComponents(const VyrQelTopEdgeUse* after, VyrQelTopEdgeUse** uses, int count);
  virtual VyrQelTopEdgeUse* GetNextComponent(const VyrQelTopEdgeUse* use) const;
  virtual int GetNextAt(int i) const;
  virtual VyrQelTopEdgeUse* GetNextComponentAt(int i) const;
  virtual VyrQelTopEdgeUse* GetPrevComponent(const VyrQelTopEdgeUse* use) const;
  virtual int GetPrevAt(int i) const;
  virtual VyrQelTopEdgeUse* GetPrevComponentAt(int i) const;
  // The sum of the components' lengths on the tessellation (cached).
  virtual double GetLengthOnTess();
  virtual HRESULT GetCurrentEdges(int mode, VyrQelListOfTopologicalObject& edges) const;
  // The place at signed distance step along the contour from abscissa on use (positive steps go in
  // the contour's direction).
  virtual HRESULT ComputeStep(const VyrQelTopEdgeUse* use, double abscissa, double step, VyrQelTopEdgeUse*& newUse,
                              double& newAbscissa);
  // The contour's points as one curve; the caller owns a reference.
  virtual VyrQelTessCurve* GetTessSupport() const;
  // The point of the contour closest to point, the use it lies on and the ratio of its edge there.
  virtual void ClosestPointOnContour(const double* point, VyrQelListOfTopologicalObject* excludedEdges,
                                     VyrQelTopEdgeUse*& use, double* closest, double& ratio, double& distance,
                                     unsigned char current);
  // The use at length along the contour, and the abscissa on its edge there.
  virtual HRESULT GetComponentFromAbs(double length, VyrQelTopEdgeUse*& use, double& abscissa);

  // Components.
  const VyrQelArrayOfPtr& GetComponents() const { return _Components; }
  VyrQelTopEdgeUse** GetComponents(int& count) const;
  // No range check: callers keep 0 <= i < GetNumberOfComponents().
  VyrQelTopEdgeUse* GetComponentAt(int i) const;
  void InvalidateComputedData();
  // 0 when uses chain into a closed contour.
  static short Check(const VyrQelArrayOfPtr& uses);
  int CopyComponents(VyrQelTopContour* target, int* indices, int count);
  // Rotates the list so that entry k comes first; null entries are dropped.
  int ShiftComponents(int k);
  // Starts the list at the use whose start vertex is nearest to the origin.
  void OrderComponents();
  int GetNbEdgesOccurences(const VyrQelTopEdge* edge, unsigned char current) const;

  // Measures.
  double GetDiameterOnTess();
  // The points of components first to last, as float triples with their cumulated abscissas; the
  // caller frees both arrays.
  HRESULT GetCoordinates(int first, int last, int& count, float*& points, float*& abscissas,
                         unsigned char dropClosing) const;
  HRESULT GetCoordinates(int& count, float*& points, float*& abscissas, unsigned char dropClosing) const;
  double ComputePerimeter(unsigned char useGeometry) const;
  double ComputeFilledArea() const;
  double ComputeCircleShapeFactor() const;
  // The three extents of the points, largest first; E_FAIL for an empty contour.
  HRESULT ComputeDimensions(double& first, double& second, double& third) const;
  // The mean plane of the points and their largest distance to it (the largest double first);
  // E_FAIL without manager or entries.
  HRESULT GetMeanPlane(VyrMathPlane& plane, double& maxDistance) const;
  unsigned char IsPlaneContour(double tolerance) const;
  unsigned char IsCircular(double tolerance, double shapeFactor) const;
  HRESULT EstimateProperties(double& length, double& area) const;
  // The length of the contour moved inwards by offset.
  double GetOffsetLength(double offset, int pointsPerEdge) const;
  double FindMinAngle(VyrQelTopVertex*& vertex, VyrQelTopEdgeUse*& use, VyrQelTopEdgeUse*& next) const;
  HRESULT GetAngleAtVertices(VyrQelTopVertex* vertex, double step, unsigned char mode,
                             VyrQelMapOfTopologicalObject& angles);

protected:
  // No next object, status 0 (the modified bit alone after construction).
  explicit VyrQelTopContour(VyrQelTopManager* manager);
  ~VyrQelTopContour() override;

  VyrQelArrayOfPtr& Components() { return _Components; }
  // The diameter as last computed, -1.0 when it has not been computed since the last edit.
  double GetCachedDiameterOnTess() const { return _DiameterOnTess; }

private:
  void FastAddComponent(VyrQelTopEdgeUse* use);

  VyrQelArrayOfPtr _Components;  // admits duplicates; one reference on each use
  double _LengthOnTess = -1.0;
  double _DiameterOnTess = -1.0;
};
