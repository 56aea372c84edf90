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
  friend struct VyrTestFacesClusteringAccess;  // the tests of the cleaning steps on hand-made cuts

  HRESULT ComputeEdgeAngles();
  HRESULT SortEdgesByCurvature();
  HRESULT ComputeClusters();
  HRESULT ActivateMicroEdges();
  // Marks with the curvature cut a chain of edges that continue edge at vertex (modes 1 and 3) or
  // that start with edge (mode 2), or marks nothing.
  void ProlongEdge(VyrQelTopVertex* vertex, VyrQelTopEdge* edge, double cosLimit, int mode);
  HRESULT ProlongEdgesFromBorders();
  HRESULT ProlongDegreeOneVertices(double cosLimit);
  HRESULT RemoveDegreeOneVertices();
  HRESULT ManageEdgeProlonged();
  HRESULT RemoveSmallEdges(double topologySize);
  HRESULT ManageConstraints();
  // The edge at vertex that continues edge the most straightly within cosLimit; previous stands in
  // for an edge of zero length.
  VyrQelTopEdge* GetStraighterEdge(VyrQelTopEdge* previous, VyrQelTopEdge* edge, VyrQelTopVertex* vertex,
                                   double cosLimit);
  void GetVertexEdges(VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& edges);
  int CountCutEdges(VyrQelTopVertex* vertex);
  bool IsCurvatureCut(VyrQelTopEdge* edge);
  bool HasBorderEdge(VyrQelTopVertex* vertex);
  bool HasAlignedCutEdges(VyrQelTopEdge* edge, VyrQelTopVertex* vertex);
  bool IsOnNonManifoldEdge(VyrQelTopVertex* vertex);

  // Edge classes and values.
  bool IsBorder(const VyrQelTopEdge* edge) const;
  bool IsTableEdge(const VyrQelTopEdge* edge) const;
  bool IsVisible(const VyrQelTopEdge* edge) const { return _BorderMode != 0 || IsTableEdge(edge); }
  double CurvatureOf(const VyrQelTopEdge* edge) const;
  double TangencyOf(const VyrQelTopEdge* edge) const;
  VyrQelTopEdge* TableEdge(int index) const;
  // The marked edges among the external edges at vertex; false when they cannot be listed.
  bool MarkedExternalEdges(VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& edges);

  double _MeshSize = 0.0;
  double _MaxFaceCurvatureAngle = 0.0;
  double _MaxEdgeTangencyAngle = 0.0;
  double* _CurvatureValues = nullptr;
  double* _TangencyValues = nullptr;
  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
  VyrQelHashPTab* _EdgeTable = nullptr;
  unsigned char _BorderMode = 0;
};
