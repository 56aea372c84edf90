// The manual mesh copy: the mesh of a source face partition is transferred onto a target face
// partition whose loops carry the same numbers of nodes. Both are copied into a work studio, the
// contour match of the copy analysis gives candidate shifts, each candidate is built and rated,
// and the best is written into the target.
#pragma once

#include "VyrQelStCopyAnalysis.h"
#include "VyrQelStListOfObjects.h"
#include "VyrResult.h"

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelPointOnSupport;
class VyrQelStNode;
class VyrQelStQualityEvaluator;
class VyrQelStVisu;

class VyrQelStCopyMesh
{
public:
  enum OpStatus : int
  {
    Good = 0,
    TopologicallyInvalid = 1,
    GeometricallyInvalid = 2,
  };

  explicit VyrQelStCopyMesh(VyrIQelStudio* studio);
  virtual ~VyrQelStCopyMesh();

  HRESULT InitializeCopyMesh(VyrIQelStPartition* source, VyrIQelStPartition* target);
  HRESULT SetDumpLevel(int level);
  OpStatus TopologicalStatus();
  OpStatus GeometricalStatus();
  HRESULT Execute();
  HRESULT Check(int& status);
  HRESULT Dump();
  HRESULT VisuAnalyzeManualCopy();

  // The transfer for the current shift.
  HRESULT ComputeCopy();
  HRESULT LoadSourceMesh();
  HRESULT GetLinkedNodes();
  HRESULT GetTargetPattern();
  HRESULT AddTargetContourNodes();
  HRESULT ComputeTargetDisplacementCoordinates(const double* source, double* target);
  HRESULT LocatePointsOnGeometry();
  HRESULT GenerateTargetNodesAndElements(VyrIQelStPartition* target, VyrQelPointOnSupport** positions);

  VyrQelStCopyMesh(const VyrQelStCopyMesh&) = delete;
  VyrQelStCopyMesh& operator=(const VyrQelStCopyMesh&) = delete;

private:
  VyrIQelStPartition* _Source = nullptr;
  VyrIQelStPartition* _Target = nullptr;
  VyrIQelStPartition* _SourceWork = nullptr;
  VyrIQelStPartition* _TargetWork = nullptr;
  VyrIQelStudio* _Studio;
  VyrIQelStudio* _WorkStudio = nullptr;  // referenced
  VyrQelStQualityEvaluator* _QESimulate = nullptr;  // owned
  OpStatus _Status = Good;
  VyrQelStListOfObjects _TargetContourNodes{10};
  VyrQelStListOfObjects _SourceContourNodes{10};
  VyrQelStCopyAnalysis _Analysis;
  VyrQelStVisu* _Visu = nullptr;
  int _NbTrianglesBefore = 0;
  int _NbQuadsBefore = 0;
  int _DumpLevel = 0;

  // Transfer.
  int _NbSourceNodes = 0;
  VyrQelStListOfObjects _SourceNodes{10};
  VyrQelStNode** _Nodes = nullptr;
  VyrQelPointOnSupport** _Positions = nullptr;
  int* _NeighbourStart = nullptr;
  int* _Neighbours = nullptr;
  int _NbNeighbours = 0;
  float* _Weights = nullptr;
  int _NbFaces = 0;
  int* _PatternStart = nullptr;
  int* _PatternNodes = nullptr;
  float* _Displacements = nullptr;
  double* _Coordinates = nullptr;
};
