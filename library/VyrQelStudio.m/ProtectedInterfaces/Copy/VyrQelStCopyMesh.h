// The manual mesh copy: the mesh of a source face partition is transferred onto a target face
// partition whose loops carry the same numbers of nodes. Both are copied into a work studio, the
// contour match of the copy analysis gives candidate shifts, each candidate is built and rated,
// and the best is written into the target.
#pragma once

#include "VyrQelStCopyAnalysis.h"
#include "VyrQelStListOfObjects.h"
#include "VyrResult.h"

#include <cstdint>
#include <vector>

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelPointOnSupport;
class VyrQelStNode;
class VyrQelStQualityEvaluator;
class VyrQelStVisu;

class VyrQelStCopyMesh
{
public:
  enum OpStatus : std::int32_t
  {
    NotComputed = 0,
    TopologicallyValid = 1,
    TopologicallyInvalid = 2,
    GeometricallyValid = 3,
    GeometricallyInvalid = 4,
  };

  explicit VyrQelStCopyMesh(VyrIQelStudio* studio);
  virtual ~VyrQelStCopyMesh();

  HRESULT InitializeCopyMesh(VyrIQelStPartition* source, VyrIQelStPartition* target);
  HRESULT SetDumpLevel(int level);
  OpStatus TopologicalStatus();
  OpStatus GeometricalStatus();
  HRESULT Execute();
  // status: 0 good, 1 topologically invalid, 2 geometrically invalid or not similar.
  HRESULT Check(int& status);
  HRESULT Dump();
  HRESULT VisuAnalyzeManualCopy();

  VyrQelStCopyMesh(const VyrQelStCopyMesh&) = delete;
  VyrQelStCopyMesh& operator=(const VyrQelStCopyMesh&) = delete;

private:
  HRESULT IsCompatible(int& compatible);
  HRESULT ReMeshContour(int contour, int count);
  static HRESULT LoadSimulate(VyrQelStQualityEvaluator* evaluator, VyrIQelStPartition* partition);
  HRESULT Reset();
  HRESULT ResetTarget();

  // The transfer for the current shift.
  HRESULT ComputeCopy();
  HRESULT LoadSourceMesh();
  HRESULT GetLinkedNodes();
  HRESULT GetTargetPattern();
  HRESULT AddTargetContourNodes();
  HRESULT ComputeTargetDisplacementCoordinates(const double* source, double* target);
  HRESULT LocatePointsOnGeometry();
  HRESULT GenerateTargetNodesAndElements(VyrIQelStPartition* target, VyrQelPointOnSupport** positions);
  float WeightedDisplacement(int node, int component) const;

  VyrIQelStPartition* _Source = nullptr;
  VyrIQelStPartition* _Target = nullptr;
  VyrIQelStPartition* _SourceWork = nullptr;
  VyrIQelStPartition* _TargetWork = nullptr;
  VyrIQelStudio* _Studio = nullptr;
  VyrIQelStudio* _WorkStudio = nullptr;             // referenced
  VyrQelStQualityEvaluator* _QESimulate = nullptr;  // owned
  OpStatus _Status = NotComputed;
  VyrQelStListOfObjects _TargetContourNodes{10};
  VyrQelStListOfObjects _SourceContourNodes{10};
  VyrQelStCopyAnalysis _Analysis;

  // Transfer: node i is entry i of `_SourceNodes`, the contour nodes first.
  int _NbSourceNodes = 0;
  VyrQelStListOfObjects _SourceNodes{10};
  std::vector<VyrQelStNode*> _Nodes;                // [0, n) source nodes, [n, 2n) their target nodes
  std::vector<VyrQelPointOnSupport*> _Positions;    // owned points of the target nodes
  std::vector<int> _NeighbourStart;
  std::vector<int> _Neighbours;
  std::vector<float> _Weights;
  int _NbFaces = 0;
  std::vector<int> _PatternStart;
  std::vector<int> _PatternNodes;
  std::vector<float> _Displacements;  // 3 a node
  std::vector<double> _Coordinates;   // 3 a node: [0, n) source, [n, 2n) target

  VyrQelStVisu* _Visu = nullptr;
  int _NbTrianglesBefore = 0;
  int _NbQuadsBefore = 0;
  int _DumpLevel = 0;
};
