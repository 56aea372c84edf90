// The automatic capture of curves: free CAD curves of the part's parent geometry, or of other mesh
// parts, are projected on the tessellated support and, when they lie on neither a free boundary nor
// an existing boundary curve, kept as candidates for external edges.
//
// Initialize needs the topology manager (E_FAIL for null); Execute runs the capture.
#pragma once

#include "VyrResult.h"

class VyrIQelMeshPart;
class VyrQelListOfPath;
class VyrQelTessCurve;
class VyrQelTopCapturedEdge;
class VyrQelTopManager;

class VyrQelTopCaptureEdgeTools
{
public:
  VyrQelTopCaptureEdgeTools(int mode, double tolerance);
  VyrQelTopCaptureEdgeTools(const VyrQelTopCaptureEdgeTools&) = delete;
  VyrQelTopCaptureEdgeTools& operator=(const VyrQelTopCaptureEdgeTools&) = delete;
  virtual ~VyrQelTopCaptureEdgeTools();

  HRESULT Initialize(VyrQelTopManager* manager);
  HRESULT Execute();
  // A new list of the captured paths, owned by the caller; null when there are none.
  void GetCapturedPaths(VyrQelListOfPath*& paths);

private:
  HRESULT CollectCandidatePaths();
  HRESULT CollectCandidates(VyrQelListOfPath* paths);
  HRESULT RemoveCurvesOnFreeBoundaries();
  // tolerance and step are lengths.
  HRESULT RemoveCurvesOnBoundaryCurves(int count, VyrQelTessCurve** curves, double tolerance, double step);
  HRESULT GetCapturedEdges(int& count, VyrQelTopCapturedEdge**& records);
  void Clean();

  double _Tolerance = 0.0;
  VyrQelTopManager* _Manager = nullptr;
  VyrIQelMeshPart* _MeshPart = nullptr;  // referenced
  VyrQelTopCapturedEdge** _CapturedEdges = nullptr;
  int _Capacity = 0;
  VyrQelListOfPath* _CapturedPaths = nullptr;
  int _Mode = 0;
  int _NumberOfCapturedEdges = 0;
  int _Restricted = 0;
};
