// A contour of a domain: the cyclic list of edge uses that bounds a meshing domain, chained around
// vertices across faces.
//
// The owning domain is the single entry of the object's children list; the domain lists its
// contours among its parents. Every use the contour lists has the contour as its contour link, and
// a use taken out has none. Domain contours come from the domain (CreateContour, CreateContourFrom)
// and are not chained by the manager: the domain holds the reference they are created with.
#pragma once

#include "VyrQelTopContour.h"
#include "VyrMemoryPool.h"

class VyrQelMapPtrToInt;
class VyrQelTopDomain;

class VyrQelTopDomainContour : public VyrQelTopContour
{
  VYR_DECLARE_CLASS(VyrQelTopDomainContour)
  VYR_DECLARE_POOL(VyrQelTopDomainContour)

public:
  // Attaches itself to domain.
  VyrQelTopDomainContour(VyrQelTopManager* manager, VyrQelTopDomain* domain, int initialStatus);
  ~VyrQelTopDomainContour() override;

  VyrQelTopDomain* GetDomain() const;
  void SetDomain(VyrQelTopDomain* domain);
  VyrQelTopDomainContour* GetNext() const;
  void SetNext(VyrQelTopDomainContour* next);

  // Two real and two integer qualities for the grouping algorithms; -1 when not computed or out of
  // slot 0 and 1.
  double GetDbleQuality(int i) const;
  void SetDbleQuality(int i, double quality);
  int GetIntQuality(int i) const;
  void SetIntQuality(int i, int quality);
  void ResetQuality();

  // Appends at the end and links the uses to this contour.
  int AddComponents(VyrQelTopEdgeUse** uses, int count);
  using VyrQelTopContour::AddComponents;
  void RemoveDomain(unsigned char fromMap, int flag);

  // The use that precedes use at vertex: by turning angle, or by the faces around the vertex.
  short ChoosePrev(const VyrQelTopVertex* vertex, const VyrQelTopEdgeUse* use, VyrQelTopEdgeUse*& prev) const;
  HRESULT ChoosePrevFromFace(const VyrQelTopVertex* vertex, const VyrQelTopEdgeUse* use,
                             VyrQelTopEdgeUse*& prev) const;
  HRESULT FindPrev(const VyrQelTopVertex* vertex, const VyrQelTopEdgeUse* use, VyrQelTopEdgeUse*& prev,
                   double& angle) const;

  // Splicing: other contour's uses are taken into this one.
  short Include(VyrQelTopDomainContour* other, VyrQelTopEdgeUse* after, VyrQelTopEdgeUse* from);
  short Include(VyrQelTopDomainContour* other, VyrQelTopVertex* vertex, VyrQelTopEdgeUse* after);
  HRESULT Include(const VyrQelTopEdgeUse* from, const VyrQelTopEdgeUse* fromOther,
                  VyrQelTopDomainContour*& newContour);
  short TransformInMonoContour();

  // Lens: two tips joined by two sides that meet at less than angle.
  unsigned char IsLensCandidate(double angle, VyrQelTopVertex*& tipA, VyrQelTopVertex*& tipB) const;
  unsigned char IsLens(double maxWidth, double angle, VyrQelTopVertex*& tipA, VyrQelTopVertex*& tipB) const;
  // The two sides between from and to; the caller owns a reference on each.
  HRESULT BuildTessCurvesBetweenTwoVertices(VyrQelTopVertex* from, VyrQelTopVertex* to, VyrQelTessCurve*& side1,
                                            VyrQelTessCurve*& side2) const;

  // Paths along the contour.
  void GetListEdgeUseBetweenEdgeUses(VyrQelTopEdgeUse* first, VyrQelTopEdgeUse* last, VyrQelArrayOfPtr& uses);
  double GetLengthOnTessBetweenVertex(VyrQelTopEdgeUse* first, VyrQelTopEdgeUse* last);
  // The length along the contour, in its direction, from abscissa on first's edge to abscissa on
  // second's edge.
  double GetDistanceBetween(VyrQelTopEdgeUse* first, double firstAbscissa, VyrQelTopEdgeUse* second,
                            double secondAbscissa);
  void GetListOfTopObjectBetweenPoints(VyrQelTopEdgeUse* first, VyrQelTopEdgeUse* last,
                                       VyrQelListOfTopologicalObject& objects);
  HRESULT InitializePathFromVertex(const VyrQelTopVertex* vertex, VyrQelTopEdgeUse*& use, int& direction,
                                   VyrQelTopEdgeUse*& prevUse, int& prevDirection) const;

  // Vertices and edges.
  short GetAllVertices(VyrQelListOfTopologicalObject& vertices, unsigned char withInternal) const;
  short IsInGeneralized(const VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& scratch) const;
  short GetMultiplicity(const VyrQelTopVertex* vertex) const;
  HRESULT GetConnectedContours(VyrQelListOfTopologicalObject& contours, VyrQelListOfTopologicalObject& vertices) const;
  // The edges with their orientations; the caller frees both arrays.
  HRESULT GetListOfEdges(int& count, VyrQelTopEdge**& edges, int*& orientations) const;
  VyrQelTopEdge* IsMonoEdge() const;

  // Moving and copying.
  int TransfertComponents(VyrQelTopDomainContour* target, int* indices, int count);
  int CopyAllParents(VyrQelTopDomainContour* target);

  VyrQelTopologicalDimension GetDimension() const override;
  short Check() const override;
  void SetNotActive() override;
  HRESULT GetConnected(VyrQelTopologicalDimension dimension, VyrQelListOfTopologicalObject& objects, int filter,
                       int option) const override;
  void Dump() const override;
  void DumpStatus() const override;
  void Remove(unsigned char fromMap) override;
  HRESULT Restore() override;
  HRESULT Suppress() override;
  void SizeOf(unsigned& allocated, unsigned& used) const override;
  int RemoveComponent(VyrQelTopEdgeUse* use) override;
  int ReplaceComponent(VyrQelTopEdgeUse* old, VyrQelTopEdgeUse* replacement) override;
  int InsertComponents(const VyrQelTopEdgeUse* after, VyrQelTopEdgeUse** uses, int count) override;
  VyrQelTessCurve* GetTessSupport() const override;

private:
  static HRESULT GroupBoundingFaces(VyrQelTopManager* manager, VyrQelTopVertex* vertex, const VyrQelTopEdgeUse* use,
                                    VyrQelListOfTopologicalObject* faces, VyrQelMapPtrToInt* groups,
                                    unsigned char& usable);

  double _DbleQualities[2] = {-1.0, -1.0};
  int _IntQualities[2] = {-1, -1};
};
