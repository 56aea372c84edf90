// The clustering of faces into domains: edges whose faces meet at a tangency or curvature break
// are marked as cuts, and the marks are prolonged, cleaned and reconciled with the constraints so
// that the cut edges form closed boundaries. Border edges are the free edges (border mode 1) or
// the temporarily locked ones (border mode 0). Angles are in radians.
#pragma once

#include "VyrResult.h"

class VyrQelHashPTab;
class VyrQelListOfTopologicalObject;
class VyrQelTopEdge;
class VyrQelTopManagerAlgorithms;
class VyrQelTopVertex;

class VyrQelTopFacesClustering
{
public:
  explicit VyrQelTopFacesClustering(VyrQelTopManagerAlgorithms* algorithms);
  VyrQelTopFacesClustering(const VyrQelTopFacesClustering&) = delete;
  VyrQelTopFacesClustering& operator=(const VyrQelTopFacesClustering&) = delete;
  virtual ~VyrQelTopFacesClustering();

  // E_INVALIDARG when no edge table could be made.
  HRESULT Initialize(VyrQelListOfTopologicalObject* edges, double meshSize, double maxFaceCurvatureAngle,
                     double maxEdgeTangencyAngle, unsigned char borderMode);
  HRESULT Build();

private:
  HRESULT ComputeEdgeAngles();
  HRESULT SortEdgesByCurvature();
  HRESULT ComputeClusters();
  HRESULT ActivateMicroEdges();
  HRESULT ProlongEdge(VyrQelTopEdge* edge, VyrQelTopVertex* vertex);
  HRESULT ProlongEdgesFromBorders();
  HRESULT ProlongDegreeOneVertices();
  HRESULT RemoveDegreeOneVertices();
  HRESULT ManageEdgeProlonged();
  HRESULT RemoveSmallEdges();
  HRESULT ManageConstraints();
  VyrQelTopEdge* GetStraighterEdge(VyrQelTopEdge* edge, VyrQelTopVertex* vertex);
  void GetVertexEdges(VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& edges);
  int CountCutEdges(VyrQelTopVertex* vertex);
  bool IsCurvatureCut(VyrQelTopEdge* edge);
  bool HasBorderEdge(VyrQelTopVertex* vertex);
  bool HasAlignedCutEdges(VyrQelTopVertex* vertex);
  bool IsOnNonManifoldEdge(VyrQelTopVertex* vertex);

  double _MeshSize = 0.0;
  double _MaxFaceCurvatureAngle = 0.0;
  double _MaxEdgeTangencyAngle = 0.0;
  double* _CurvatureValues = nullptr;
  double* _TangencyValues = nullptr;
  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
  VyrQelHashPTab* _EdgeTable = nullptr;
  unsigned char _BorderMode = 0;
};
