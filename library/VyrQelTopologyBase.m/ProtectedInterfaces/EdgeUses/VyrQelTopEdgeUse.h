// One side of an edge: the use of an edge, with an orientation, by a contour.
//
// The uses of an edge form its radial chain (GetNextRadial, from the edge's first use); a contour
// lists the uses that bound its face or domain. When a cut, a merge or a wire replaces an edge, its
// uses are replaced too: the replacing use is the child (the first piece's use after a cut, whose
// second child is the second piece's), a wire use gathers the uses of its components, and the
// current use is the one that stands for this one now. Edge uses are not topological objects; they
// are reference counted: the radial chain holds one reference, each contour that lists the use one
// more. The kinds are created by their factories (Create) only.
//
// An abscissa is a length along the edge's curve on support from the edge's start, whatever the
// use's orientation; a ratio a fraction of it (0 at the start, 1 at the end). Every query tolerates
// a missing edge and fails as it says. Vectors are three doubles; results are result codes unless
// typed otherwise.
#pragma once

#include "VyrQelTopStatusBits.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrPCurve;
class VyrQelArrayOfPtr;
class VyrQelListOfTopologicalObject;
class VyrQelTopDomain;
class VyrQelTopDomainContour;
class VyrQelTopEdge;
class VyrQelTopEdgeUseWire;
class VyrQelTopFace;
class VyrQelTopVertex;
class VyrQelTopologicalObject;

// The flag word of a use.
enum class VyrQelTopEdgeUseFlag : std::uint32_t
{
  Positive = 0x1,  // runs in the edge's direction
  InWire = 0x2,  // gathered by a wire use
  CurvatureDataComputed = 0x4,  // the topological kind's radii
  PerRadiiConsistent = 0x8,
  ParRadiiConsistent = 0x10,
};
VYR_QEL_TOP_STATUS_BITS(VyrQelTopEdgeUseFlag);

class VyrQelTopEdgeUse
{
public:
  // Virtual operations, in the order the kinds keep.
  virtual void Dump() const;
  // The face on which the use lies at a vertex of it.
  virtual VyrQelTopFace* GetFace(const VyrQelTopVertex* vertex) const = 0;
  // The face of the first parent use.
  virtual VyrQelTopFace* GetFace() const;
  // The face at abscissa, with the elementary use that lies on it and the abscissa on that use.
  virtual VyrQelTopFace* GetFace(double abscissa, VyrQelTopEdgeUse*& localUse, double& localAbscissa) const = 0;
  virtual VyrPCurve* GetPCurve() const;
  // The normal of the CAD face at ratio, turned towards a volume or region object when given.
  virtual HRESULT GetNormalOnGeom(double ratio, double* normal, VyrQelTopologicalObject* object) const;
  virtual HRESULT GetConnectedFaces(VyrQelListOfTopologicalObject& faces, int withOthers, int activeOnly) const;
  // The direction into the material across the edge, on the CAD geometry at ratio.
  virtual HRESULT GetMatDirOnGeom(double ratio, double* direction, VyrQelTopologicalObject* object) const;
  // Curvature radii along the edge.
  virtual HRESULT GetParRadii(double& minimum, double& maximum, double& average, unsigned char& consistent);
  // Curvature radii across the edge, on the face, capped at cap.
  virtual HRESULT GetPerRadii(double& minimum, double& maximum, double& average, unsigned char& consistent,
                              unsigned char mode, double cap);
  virtual void SizeOf(unsigned& allocated, unsigned& used) const;
  virtual ~VyrQelTopEdgeUse();

  VyrQelTopEdgeUse(const VyrQelTopEdgeUse&) = delete;
  VyrQelTopEdgeUse& operator=(const VyrQelTopEdgeUse&) = delete;

  // Accessors.
  VyrQelTopEdge* GetEdge() const { return _Edge; }
  void SetEdge(VyrQelTopEdge* edge) { _Edge = edge; }
  VyrQelTopDomainContour* GetContour() const { return _Contour; }
  void SetContour(VyrQelTopDomainContour* contour) { _Contour = contour; }
  VyrQelTopEdgeUse* GetNextRadial() const { return _NextRadial; }
  void SetNextRadial(VyrQelTopEdgeUse* next) { _NextRadial = next; }
  VyrQelTopEdgeUse* GetChild() const { return _FirstChild; }
  void SetChild(VyrQelTopEdgeUse* child) { _FirstChild = child; }
  VyrQelTopEdgeUse* GetSecondChild() const { return _SecondChild; }
  void SetSecondChild(VyrQelTopEdgeUse* child) { _SecondChild = child; }
  // Null unless the in-wire flag is set.
  VyrQelTopEdgeUseWire* GetEdgeUseWire() const;
  // Sets the in-wire flag for a wire use, clears it for null.
  void SetEdgeUseWire(VyrQelTopEdgeUseWire* wireUse);
  int IsInWire() const;
  void SetInWire();
  void SetNotInWire();
  int IsPositive() const;
  std::uint32_t GetStatus() const { return _Flags; }
  // Masks of 0 or below are ignored, and IsFlagged answers -1 for them.
  int IsFlagged(int mask) const;
  void SetFlag(int mask);
  void SetNotFlag(int mask);
  int IsFlagged(VyrQelTopEdgeUseFlag flag) const { return IsFlagged(Mask(flag)); }
  void SetFlag(VyrQelTopEdgeUseFlag flag) { SetFlag(Mask(flag)); }
  void SetNotFlag(VyrQelTopEdgeUseFlag flag) { SetNotFlag(Mask(flag)); }
  void SetNotCurvatureDataComputed();
  std::int64_t GetWorkAsInt() const { return _Work.asInt; }
  void SetWorkAsInt(std::int64_t value) { _Work.asInt = value; }
  void* GetWorkAsPtr() const { return _Work.asPtr; }
  void SetWorkAsPtr(void* pointer) { _Work.asPtr = pointer; }
  unsigned AddRef();
  // Destroys the use at the last reference and answers 0.
  unsigned Release();
  // Parent i (0-based); null without parents, and logged out of range.
  VyrQelTopEdgeUse* GetParentAt(int i) const;

  // Topological queries.
  void GetVertices(VyrQelTopVertex*& start, VyrQelTopVertex*& end) const;
  void GetCurrentVertices(VyrQelTopVertex*& start, VyrQelTopVertex*& end) const;
  VyrQelTopEdgeUse* GetNextInContour() const;
  VyrQelTopEdgeUse* GetPrevInContour() const;
  VyrQelTopDomain* GetDomain() const;
  VyrQelTopEdgeUse* GetBrother() const;
  VyrQelTopEdgeUse* GetCurrentEdgeUse() const;
  // The current use at abscissa, and the abscissa on it.
  HRESULT GetCurrentEdgeUse(double abscissa, VyrQelTopEdgeUse*& use, double& usedAbscissa) const;
  // All the current uses that replace this one; work is scratch.
  HRESULT GetCurrentEdgeUses(VyrQelArrayOfPtr& current, VyrQelArrayOfPtr& work) const;

  // Geometric queries on the tessellation. object, a volume or a region, turns the answers towards
  // it; other objects have no effect.
  HRESULT GetNormalOnTess(double abscissa, double* normal, VyrQelTopologicalObject* object) const;
  HRESULT GetNormalOnTess(const VyrQelTopVertex* vertex, double* normal, VyrQelTopologicalObject* object) const;
  HRESULT GetTangentOnTess(const VyrQelTopVertex* vertex, double* tangent, double step, unsigned char mode,
                           VyrQelTopologicalObject* object) const;
  HRESULT GetMatDirOnTess(double abscissa, double step, double* direction, VyrQelTopologicalObject* object) const;
  // The angle in radians, in [0, 2 pi), turned at vertex from next to this use.
  double GetOrientedAngle(VyrQelTopVertex* vertex, VyrQelTopEdgeUse* next, double step) const;
  // In degrees; -1 on failure.
  double GetOriented3DAngle(double abscissa, double step, unsigned char mode) const;
  double GetOriented3DAngle(VyrQelTopEdgeUse* next, unsigned char sameContour, double step,
                            unsigned char mode) const;
  HRESULT GetPerRadiiOnTess(int samples, double fromAbscissa, double toAbscissa, double& minimum, double& maximum,
                            double& average, unsigned char& consistent);
  int IsCurvatureInverted(VyrQelTopEdgeUse* other, double limit);
  double IsGeometricallyIn(const double* point, double ratio, double step) const;

protected:
  // orientation 1 or more gives a positive use.
  VyrQelTopEdgeUse(VyrQelTopEdgeUse* parent, VyrQelTopEdge* edge, short orientation);

  void AddParent(VyrQelTopEdgeUse* parent);
  VyrQelArrayOfPtr* GetParents() const { return _Parents.get(); }

private:
  union WorkValue
  {
    std::int64_t asInt;
    void* asPtr;
  };

  WorkValue _Work{0};
  VyrQelTopEdge* _Edge = nullptr;
  VyrQelTopDomainContour* _Contour = nullptr;
  VyrQelTopEdgeUse* _NextRadial = nullptr;
  VyrQelTopEdgeUseWire* _WireUse = nullptr;
  VyrQelTopEdgeUse* _FirstChild = nullptr;
  std::unique_ptr<VyrQelArrayOfPtr> _Parents;  // admits duplicates
  VyrQelTopEdgeUse* _SecondChild = nullptr;
  std::uint32_t _Flags = 0;
  std::uint32_t _ReferenceCount = 1;
};
