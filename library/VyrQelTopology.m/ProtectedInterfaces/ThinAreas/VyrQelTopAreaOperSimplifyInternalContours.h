// The operator of the simplification that treats internal contours: closed loops of edges inside a
// face, such as the outline of a logo or a text, with more small faces behind them. Before the
// steps run it finds these contours, makes their edges usable (activates them and removes lens
// edges doubling them), recognises logo-like patterns behind them pass after pass, removes the
// patterns that may go and locks the contours that must stay, so that the steps neither cut
// through a kept marking nor leave a removed one half there. It keeps one record per contour and
// writes statistics. The driver owns it and calls it directly; it is no area operator.
#pragma once

#include "VyrResult.h"

class VyrQelListOfTopologicalObject;
class VyrQelMapPtrToPtr;
class VyrQelTopAreaInternalContour;
class VyrQelTopAreaManagerSimplification;
class VyrQelTopEdge;
class VyrQelTopFace;
class VyrQelTopFaceContour;
class VyrQelTopFillet;

class VyrQelTopAreaOperSimplifyInternalContours
{
public:
  VyrQelTopAreaOperSimplifyInternalContours() = default;
  // Deletes every record.
  ~VyrQelTopAreaOperSimplifyInternalContours();
  VyrQelTopAreaOperSimplifyInternalContours(const VyrQelTopAreaOperSimplifyInternalContours&) = delete;
  VyrQelTopAreaOperSimplifyInternalContours&
  operator=(const VyrQelTopAreaOperSimplifyInternalContours&) = delete;

  // Stores the manager (also a null one); E_INVALIDARG for a null manager, E_FAIL without algorithm
  // layer, topology manager or global specifications; copies the simplification size.
  HRESULT Init(VyrQelTopAreaManagerSimplification* manager);
  // One record for each internal contour of the faces not left out (domains excluded, or meshed
  // already), smallest first in the search, so that the list holds the largest first.
  void InitListOfContours(const VyrQelListOfTopologicalObject* excluded);
  // Activates the inactive edges of the contours and inactivates the lens edges doubling them.
  HRESULT ActivateFacesInternalContours();
  // One pass of the recognition of logo-like patterns behind the contours: the number recognised,
  // -10 without manager, -1 without algorithm layer, topology manager or modifier.
  int RecognizeSmallPattern(int pass);
  // Locks, for good or for the run, the contours that must stay.
  HRESULT LockFacesInternalContours();
  void WriteStats();
  // Whether every record still in play has the boundary edges of its contour.
  unsigned char Check();
  // A new record for contour, placed first; null when it cannot be made.
  VyrQelTopAreaInternalContour* CreateInternalContour(VyrQelTopFaceContour* contour, VyrQelTopFace* face,
                                                      VyrQelTopFaceContour* largest);
  void Dump();

  VyrQelTopAreaManagerSimplification* GetAreaManagerSimplification() const { return _Manager; }
  double GetSimplificationSize() const { return _SimplificationSize; }
  int GetNbInternalContours() const { return _Count; }
  VyrQelTopAreaInternalContour* GetFirstInternalContour() const { return _First; }
  int GetTreatedInPass(int pass) const { return pass >= 0 && pass < 4 ? _TreatedPerPass[pass] : 0; }

  // How a contour locks, from its fillet: 0 not at all, 1 for good, 2 for the run, 3 edge by edge
  // from the thin areas outside it.
  struct ContourProperties
  {
    double meanAngle = -1.0;  // degrees, -1 without thin area outside
    bool seesExternalArea = false;
    VyrQelTopFillet* fillet = nullptr;
    int lockStatus = 0;
  };

private:
  unsigned char IsValidContour(VyrQelTopFaceContour* contour, VyrQelTopFace* face,
                               const VyrQelListOfTopologicalObject* excluded,
                               VyrQelListOfTopologicalObject& work);
  // The map of edges in thin areas outside the contour receives, for each such edge, a new pair
  // (opposite edge, area) that ResetMapOfEdgesInExtThinArea frees.
  HRESULT GetContourProperties(VyrQelTopFace* face, VyrQelListOfTopologicalObject& boundary, double length,
                               ContourProperties& properties, VyrQelMapPtrToPtr& externalEdges);
  static void ResetMapOfEdgesInExtThinArea(VyrQelMapPtrToPtr& map);
  void LockContour(VyrQelTopAreaInternalContour* record, const ContourProperties& properties,
                   VyrQelMapPtrToPtr& externalEdges);

  double _SimplificationSize = 0.0;
  VyrQelTopAreaInternalContour* _First = nullptr;
  VyrQelTopAreaManagerSimplification* _Manager = nullptr;
  int _Count = 0;
  int _Treated = 0;
  int _NoExternalArea = 0;
  int _Fillet = 0;
  int _FlatAngle = 0;
  int _SharpAngle = 0;
  int _Degree3Vertex = 0;
  int _TreatedPerPass[4] = {0, 0, 0, 0};
};
