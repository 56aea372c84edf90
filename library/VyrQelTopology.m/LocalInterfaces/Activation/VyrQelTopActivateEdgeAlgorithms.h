// The activation of an inactive edge lying inside a domain: the faces around the edge are cut into
// sub-faces bounded by the active edges, grouped into one or two domains, and their contours traced
// and written into the topology. The sub-face structure of every face met is cached from one
// activation to the next and refreshed at each use.
//
// Initialize needs the manager (E_INVALIDARG) and its global specifications (E_UNEXPECTED);
// InitEdgeToActivate refuses an edge the algorithm cannot handle; Execute changes the topology only
// once every step has succeeded. The operator that drives it switches it off after a failure.
#pragma once

#include "VyrMathBox.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrResult.h"

#include <cstdint>

class VyrQel2DPointOnSupport;
class VyrQelPointOnSupport;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopFace;
class VyrQelTopManager;
class VyrQelTopVertex;

class VyrQelTopActivateEdgeAlgorithms
{
public:
  struct SubFace;

  // A contour of a sub-face: its edge uses in order, and whether it is an active boundary.
  struct SubFaceContour
  {
    enum Flag : std::uint32_t
    {
      ActiveBoundary = 0x1,
    };

    VyrQelArrayOfPtr EdgeUses;  // of VyrQelTopEdgeUse, not owned
    std::uint32_t Flags = 0;
    SubFace* Owner = nullptr;
    std::uint32_t Number = 0;
    VyrMathBox Box;  // empty when stale

    // A copy of the box, rebuilt from the edges' boxes when stale.
    VyrMathBox GetBox() const;
  };

  // A region of faces bounded by active edges.
  struct SubFace
  {
    SubFace();
    ~SubFace();
    SubFace(const SubFace&) = delete;
    SubFace& operator=(const SubFace&) = delete;

    VyrQelArrayOfPtr Contours;  // of SubFaceContour, owned
    VyrQelListOfTopologicalObject Faces;  // the first is the face it was built from
    std::uint32_t Number = 0;
    std::uint32_t Stamp = 0;
    std::int64_t Group = 0;
  };

  explicit VyrQelTopActivateEdgeAlgorithms(unsigned sizeHint);
  VyrQelTopActivateEdgeAlgorithms(const VyrQelTopActivateEdgeAlgorithms&) = delete;
  VyrQelTopActivateEdgeAlgorithms& operator=(const VyrQelTopActivateEdgeAlgorithms&) = delete;
  ~VyrQelTopActivateEdgeAlgorithms();

  long Initialize(VyrQelTopManager* manager);
  long InitEdgeToActivate(VyrQelTopEdge* edge);
  long Execute();
  // The active domain holding the point (dist a working length).
  long FindDomain(const VyrQel2DPointOnSupport* point, double dist, VyrQelTopDomain*& domain);
  void Reset();

  int IsEnabled() const { return _Enabled; }
  void SetEnabled(int enabled) { _Enabled = enabled; }
  double GetTolerance() const { return _Tolerance; }

private:
  friend struct VyrTestActivateEdgeAlgorithmsAccess;  // the tests of the choice of the previous use

  // Sub-faces and domain rebuilding.
  SubFace* CreateSubFace(VyrQelTopFace* face);
  SubFaceContour* CreateSubFaceContour(SubFace* owner, std::uint32_t flags);
  long UpdateListOfSubFaces(VyrQelTopFace* face, VyrQelArrayOfPtr& faceUses, VyrQelHashPTab& faceEdges,
                            int& remainingEdges, VyrQelArrayOfPtr& subFaces, VyrQelArrayOfPtr& scratch);
  long JoinContours(SubFaceContour* a, SubFaceContour* b, VyrQelTopEdgeUse* useA, VyrQelTopEdgeUse* useB);
  long BuildDomainsFromFaces(VyrQelTopFace* face, VyrQelHashPTab& faceEdges, int remainingEdges,
                             VyrQelArrayOfPtr& subFaces, VyrQelMapPtrToPtr& useFaces);
  long FilterUselessDomains(VyrQelArrayOfPtr& subFaces, VyrQelHashPTab& initialDomainUses);
  long ComputeDomains(VyrQelArrayOfPtr& subFaces, VyrQelHashPTab& processedEdges);
  long GetNextActiveEdgeUse(VyrQelTopEdgeUse* use, SubFaceContour* contour, int index, VyrQelTopEdgeUse*& next,
                            SubFaceContour*& nextContour, int& nextIndex);
  long ComputeContours();
  long ComputeFinalDomainsAndContours();
  bool IsKnownInternalEdgeUse(VyrQelTopEdgeUse* use);
  // The face on which the middle of a use lies, cached for the object's life.
  VyrQelTopFace* FaceOfUse(VyrQelTopEdgeUse* use, VyrQelTopEdge* edge);
  // Puts a use into a contour's maps (and its sub-face's), or takes it out of them.
  void MapUse(VyrQelTopEdgeUse* use, SubFaceContour* contour);
  void UnmapUse(VyrQelTopEdgeUse* use);
  SubFaceContour* ContourOf(const VyrQelTopEdgeUse* use) const;
  SubFace* SubFaceOf(const VyrQelTopEdgeUse* use) const;
  // Removes a contour from its sub-face and deletes it.
  static void DeleteContour(SubFaceContour* contour);

  // Contour cutting and inclusion.
  long ActivateEdge(VyrQelTopEdge* edge);
  long FindPrevEdgeUse(VyrQelTopVertex* vertex, VyrQelTopEdgeUse* leaving, VyrQelArrayOfPtr& contours,
                       SubFaceContour*& chosen);
  long CutContour(SubFaceContour* contour, VyrQelTopVertex* vertex, unsigned char split, VyrQelTopEdgeUse* use,
                  SubFaceContour*& created);
  long IncludeContour(SubFaceContour* contour, SubFaceContour* other, VyrQelTopVertex* vertex, VyrQelTopEdgeUse* use);
  long ChoosePrevEdgeUse(SubFaceContour* contour, VyrQelTopVertex* vertex, VyrQelTopEdgeUse* use,
                         VyrQelTopEdgeUse*& prev);
  long TransferInternalContours(SubFace* old, SubFace* first, SubFace* second);

  // Point location in sub-faces (dist a working length).
  long LocatePoint(const VyrQel2DPointOnSupport* point, VyrQelTopEdgeUse* boundaryUse, double abscissa, double dist,
                   int& side);
  long IsPointInside(SubFace* subFace, const VyrQelPointOnSupport* point, double dist, int& side);
  long LocateInDomain(VyrQelArrayOfPtr& contours, VyrQelArrayOfPtr& candidates, VyrQelMapPtrToPtr& edgeBoxes,
                      SubFaceContour*& located, SubFace*& subFace);
  long IsValidFaceForComputation(VyrQelTopFace* face, VyrQelHashPTab& vertices, unsigned char mergeTest,
                                 unsigned char& valid);

  // The object's own marking key.
  void ReserveOwnKey();
  void ReleaseOwnKey();

  double _Tolerance = 0.0;
  VyrQelTopManager* _Manager = nullptr;
  VyrQelTopEdge* _Edge = nullptr;
  VyrQelTopDomain* _InitialDomain = nullptr;
  std::uint32_t _RecordCounter = 0;
  std::uint32_t _OwnKeyCounter = 0;
  std::int16_t _OwnKeyReserved = 0;
  VyrQelHashPTab _KnownInternalEdgeUses;
  VyrQelHashPTab _SubFaces;
  VyrQelArrayOfPtr _DomainGroups[2];
  VyrQelArrayOfPtr _NewContours[2];
  VyrQelMapPtrToInt _ProcessedFaces;
  VyrQelMapPtrToPtr _SubFaceOfEdgeUse;
  VyrQelMapPtrToPtr _ContourOfEdgeUse;
  VyrQelMapPtrToPtr _FaceOfEdgeUse;
  std::int32_t _Enabled = 1;
};
