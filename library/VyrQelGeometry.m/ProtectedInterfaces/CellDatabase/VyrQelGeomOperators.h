// The compact cell database of a body: records of its vertices, edges, faces and volumes with their
// uses, loaded from the modeller, with the evaluations, topological queries, closest points and
// intersections that the geometry query entry points answer for an outside octree mesher.
//
// Records are numbered from 1 in creation order and never move. Queries write into the records' work
// parameters and the object's work members: one thread at a time. A copy shares everything: only one
// of the two may be destroyed. Broken invariants are fatal errors naming the failed condition.
#pragma once

#include <cstdint>

#include "VyrQelBDTopoAttrb.h"
#include "VyrQelBDTopoMedus.h"
#include "VyrQelBDTopoMfcus.h"
#include "VyrQelBDTopoMvtus.h"
#include "VyrQelUV.h"
#include "VyrQelUVW.h"
#include "VyrQelXYZ.h"
#include "VyrResult.h"

#include "VyrCrvEvalCommand.h"
#include "VyrCrvLimits.h"
#include "VyrCrvParam.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathPlane.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrRawCollint.h"
#include "VyrSurParam.h"

class VyrCell;
class VyrCurve;
class VyrEdge;
class VyrFace;
class VyrGeoFactory;
class VyrPCurve;
class VyrPvqTopologicalOperator;
class VyrQelSupportDefinition;
class VyrSoftwareConfiguration;
class VyrSurface;
class VyrTopData;
class VyrVertex;
class VyrWdnIntersection;


class VyrQelGeomOperators
{
public:
  VyrQelGeomOperators();
  VyrQelGeomOperators(const VyrQelGeomOperators& other);
  VyrQelGeomOperators& operator=(const VyrQelGeomOperators& other);
  virtual ~VyrQelGeomOperators();

  // -- Records ----------------------------------------------------------------------------------
  VyrQelBDTopoAttrb* GetAttributes() const { return _attributes; }
  VyrGeoFactory* GetFactory() const { return _factory; }
  VyrCell* GetCell(int n) const;
  Attrb* LocateCell(VyrCell* cell) const;
  std::uint32_t GetGeomType(const Attrb* record) const;
  // Walks the chain of a kind (11, 13, 17, others volumes) from its head when cur is null; 1 while
  // cur is a record.
  int Next(int type, Attrb*& cur) const;
  VyrCell* NextCell(int type, Attrb*& cur) const;
  int GetNumberOfCell(int type) const;
  int GetNumberOfCellUse(int type) const;
  int IsLinear(const Attrb* record) const;
  double GetTolerance() const;
  double GetSmallEdgesLength() const { return _smallLength; }
  void SetSmallEdgesTolerance(double factor) { _smallEdgeFactor = factor; }
  void GetBoxSizeAndOrigin(double size[3], double origin[3]) const;
  void SetBoxSizeAndOrigin(const double size[3], const double origin[3]);
  void GetName(const Attrb* record, char* buffer) const;

  // -- Loading ----------------------------------------------------------------------------------
  // 0 on success, E_FAIL when the definition or its body is missing or the faces are not oriented.
  HRESULT AddBody(VyrQelSupportDefinition* definition, VyrSoftwareConfiguration* configuration);
  HRESULT AddCells(VyrListPtrVyrCell* cells, VyrRawCollint* orientations,
                   VyrSoftwareConfiguration* configuration);
  // 0 new, 1 already present, E_UNEXPECTED when the containing cell has no record, E_FAIL when the
  // vertex belongs to another cell.
  HRESULT AddVertex(VyrVertex* vertex, VyrCell* container);

  // -- Evaluations --------------------------------------------------------------------------------
  void Eval(Attrb* record, const VyrQelUV& uv, VyrQelXYZ& point);
  void EvalDeriv(Attrb* record, const VyrQelUV& uv, VyrQelXYZ* derivatives);
  void EvalNormal(Attrb* face, const VyrQelUV& uv, VyrQelXYZ& normal);
  void EvalCurvat(Attrb* record, const VyrQelUV& uv, double* curvatures);
  void EvalAbcissa(const Attrb* edge, int n, const double* abscissas, double* parameters,
                   double (*points)[3]);
  double GetCurveLength(const Attrb* edge) const;
  double GetCurveLength(Attrb* edge, double& t1, double& t2);
  double GetCurveParamFromLength(Attrb* edge, double& t, double& length);
  void GetFaceParam(Attrb* record, Attrb* face, const VyrQelXYZ& point, const VyrQelUV& t,
                    VyrQelUV& result);
  void GetGeomBox(const Attrb* record, VyrQelXYZ& low, VyrQelXYZ& high) const;
  void GetParamBox(const Attrb* record, VyrQelUV& low, VyrQelUV& high) const;
  void GetPosition(Attrb* face, const VyrQelUV& uv, int& position);

  // -- Small-entity suppression -----------------------------------------------------------------
  void FilterSmallEdges();
  Attrb* GetNextSmallEdge();
  void SupressEdge(Attrb* removed, Attrb* kept, Attrb* edge);
  int ReBuildChain();
  void SupressAtt(Attrb* record);

  // -- Topology -------------------------------------------------------------------------------------
  int IsBoundaryOf(const Attrb* x, const Attrb* y) const;
  Attrb* GetCommonCell(const Attrb* a, const Attrb* b) const;
  Attrb* GetCommonEdge(const Attrb* a, const Attrb* b) const;
  Attrb* GetCommonFace(const Attrb* a, const Attrb* b) const;
  int GetDownwardLinks(const Attrb* record, int loop, int* flags) const;
  int GetFaceOrientation(const Attrb* face) const;
  Attrb* GetNextUse(const Attrb* record, int mode, void*& iterator) const;
  int GetRadialPosition(const Attrb* record, const Attrb* other) const;
  int GetUpwardLinks(int* offsets, int* links) const;
  int GetAssociativitySize(int* association, int* offsets, int& n, int* list) const;
  void GetAssociativityLinks(const int* association, int* offsets, int* links) const;

  // -- Closest points and intersections --------------------------------------------------------------
  // 0; 1 beyond the maximum distance; E_FAIL without cell; E_UNEXPECTED for an inexact topology.
  HRESULT ClosestPoint(Attrb* record, const VyrQelXYZ& point, int& mode, int& position, VyrQelXYZ& result,
                       VyrQelUV& uv, double& distance, double* maxDistance);
  HRESULT ClosestPoint(VyrEdge* edge, const double point[3], double result[3], double& distance,
                       VyrCrvParam& parameter, double* maxDistance);
  HRESULT ClosestPoint(VyrFace* face, const double point[3], double result[3], double& distance,
                       VyrSurParam& parameter, double* maxDistance);
  void IntersectCurve(Attrb* edge, const VyrQelUV& t1, const VyrQelUV& t2, const VyrQelXYZ& p1,
                      const VyrQelXYZ& p2, const VyrQelXYZ& origin, const VyrQelXYZ* directions,
                      double& tolerance, VyrQelXYZ& point, double& t, int& found);
  void IntersectFace(Attrb* face, const VyrQelXYZ& a, const VyrQelXYZ& b, int& maximum, int& count,
                     int* sides, double& tolerance, VyrQelXYZ* points, VyrQelUVW* parameters);
  void IntersectLinePlane(const VyrQelXYZ& a, const VyrQelXYZ& b, const VyrQelXYZ& origin,
                          const VyrQelXYZ* directions, double& tolerance, VyrQelUV& t, VyrQelXYZ& point,
                          int& kind);

private:
  HRESULT AddFace(VyrFace* face, Attrb* volume, std::int16_t orientation);
  HRESULT AddEdge(VyrEdge* edge, Attrb* face, int loop, VyrPCurve* pcurve, int orientation);
  int AddCell(VyrCell* cell) const;
  HRESULT CheckFacesOrient();
  // The host objects of the first load: factories, work line and plane, operators.
  void CreateHostObjects(VyrGeoFactory* factory, VyrSoftwareConfiguration* configuration);
  // The record's cell when it is one of the exact topology that the evaluations can answer.
  static bool IsEvaluable(const Attrb* record);
  // Normalises a direction into a work vector: (1, 0, 0) for a null one.
  static VyrMathVector UnitDirection(const VyrQelXYZ& direction);

  VyrQelBDTopoAttrb* _attributes = nullptr;
  VyrQelBDTopoMfcus* _faceUses = nullptr;
  VyrQelBDTopoMedus* _edgeUses = nullptr;
  VyrQelBDTopoMvtus* _vertexUses = nullptr;
  Attrb* _firstVertex = nullptr;
  Attrb* _firstEdge = nullptr;
  Attrb* _firstFace = nullptr;
  Attrb* _firstVolume = nullptr;
  Attrb* _lastVertex = nullptr;
  Attrb* _lastEdge = nullptr;
  Attrb* _lastFace = nullptr;
  Attrb* _lastVolume = nullptr;
  std::int32_t _numberOfVertices = 0;
  std::int32_t _numberOfEdges = 0;
  std::int32_t _numberOfFaces = 0;
  std::int32_t _numberOfVolumes = 0;
  double _boxOrigin[3] = {0, 0, 0};
  double _boxSize[3] = {0, 0, 0};
  VyrGeoFactory* _factory = nullptr;          // the first body's, not owned
  VyrGeoFactory* _implicitFactory = nullptr;  // where the work geometry lives: the same factory here
  VyrCurve* _workLine = nullptr;              // owned
  VyrSurface* _workPlaneSurface = nullptr;    // owned
  VyrSoftwareConfiguration* _configuration = nullptr;  // one reference
  VyrTopData* _topData = nullptr;                      // owned
  VyrPvqTopologicalOperator* _topologicalOperator = nullptr;  // owned
  VyrWdnIntersection* _curveIntersection = nullptr;           // owned
  VyrWdnIntersection* _faceIntersection = nullptr;            // owned
  VyrCell* _curveIntersectionCell = nullptr;
  VyrCell* _faceIntersectionCell = nullptr;
  const VyrListPtrVyrCell* _selection = nullptr;
  int _selectionMode = 0;
  VyrMathVector _firstVector{1.0, 0.0, 0.0};
  VyrMathVector _secondVector{0.0, 1.0, 0.0};
  VyrMathPlane _workPlane;
  VyrMathPoint _firstPoint{0.0, 0.0, 0.0};
  VyrMathPoint _secondPoint{0.0, 0.0, 1.0};
  VyrCrvParam _curveParameter;
  VyrCrvLimits _curveLimits;
  VyrSurParam _surfaceParameter;
  VyrCrvEvalCommand _evalCommand = VyrCrvEvalCommand::EvalUpToSecondDerivative;
  int _pass = 0;
  Attrb** _candidates = nullptr;
  int _numberOfCandidates = 0;
  int _scanPosition = 0;
  double _smallLength = 0.0;
  double _smallEdgeFactor = 100.0;
  double _passThreshold = 0.0;
  double* _lengths = nullptr;
};
