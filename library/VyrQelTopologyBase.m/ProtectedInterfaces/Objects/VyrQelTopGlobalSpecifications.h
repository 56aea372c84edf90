// The global parameters of one topology: its reference sizes, the angles that decide which edges
// and vertices stay, capture, hole and logo suppression, nodal deviation limits, the mesh sizes of
// the studio, and the lengths derived from them.
//
// The topology manager makes one, bound to its topology, and calls LoadParameters once: it reads
// the parameters of the topology and of the mesh part, completes them from the body's size and
// prints them. Lengths are in millimetres; angles are held in radians and printed in degrees.
// LoadParameters gives E_UNEXPECTED when the topology, its manager, support definition, body,
// geometric container or geometry factory is missing; the fields then keep their values.
#pragma once

#include "VyrResult.h"

class VyrIQelTopology;
class VyrQelTopManager;

class VyrQelTopGlobalSpecifications
{
public:
  // The capture modes.
  enum CaptureMode : int {
    NoCapture = 0,
    CurveCapture = 1,
    MeshCapture = 2,  // from the meshes that the mesh part lists
  };

  explicit VyrQelTopGlobalSpecifications(VyrIQelTopology* topology);
  VyrQelTopGlobalSpecifications(const VyrQelTopGlobalSpecifications& other);
  VyrQelTopGlobalSpecifications& operator=(const VyrQelTopGlobalSpecifications& other);
  virtual ~VyrQelTopGlobalSpecifications();

  HRESULT LoadParameters();
  // Whether the new domain grouping applies to the topology of this manager: not on 1D and connection
  // parts, nor for the meshers that keep the first grouping; two switches force either.
  static bool IsNewGroupingActive(VyrQelTopManager* manager);
  // The studio's smallest element angle (degrees); 20 when nothing says otherwise.
  HRESULT LoadMinAngleParameter(double& minAngle);
  // The studio's sizes, falling back on the topology size, the simplification size and 1.5 x the
  // topology size.
  void GetMeshSizes(double& meshSize, double& minSize, double& maxSize) const;
  void SetMeshSizes(double meshSize, double minSize, double maxSize);
  // The mesh length suited to a curvature radius (a length), never below the minimum arc length.
  double ComputeMeshSize(double radius) const;
  unsigned char CreateLogoRule();
  void RemoveLogoRule();

  double GetScaleFactor() const { return _ScaleFactor; }
  double GetGeomTolerance() const { return _GeomTolerance; }
  double GetMaxSize() const { return _TopologySize; }
  double GetMaxMeshSize() const { return 1.5 * _TopologySize; }
  double GetSimplificationSize() const { return _SimplificationSize; }
  void SetSimplificationSize(double size) { _SimplificationSize = size; }
  double GetMaxNodeDeviationFromConstraint() const { return _MaxNodeDeviationFromConstraint; }
  double GetMaxNodeDeviationFromSurface() const { return _MaxNodeDeviationFromSurface; }
  double GetMaxNodeDeviationFromBoundary() const { return _MaxNodeDeviationFromBoundary; }
  double GetGroupingSize() const { return _GroupingSize; }
  double GetMaxFaceCurvatureAngle() const { return _MaxFaceCurvatureAngle; }
  double GetMaxEdgeTangencyAngle() const { return _MaxEdgeTangencyAngle; }
  double GetMaxVertexTangencyAngle() const { return _MaxVertexTangencyAngle; }
  double GetCurvatureRatio() const { return _CurvatureRatio; }
  void SetCurvatureRatio(double ratio) { _CurvatureRatio = ratio; }
  double GetOffset() const { return _Offset; }
  double GetMaxAngleDeviation() const { return _MaxAngleDeviation; }
  double GetAutomaticCaptureTol() const { return _AutomaticCaptureTol; }
  int GetAutomaticCaptureMode() const { return _AutomaticCaptureMode; }
  double GetDiscretizationStep() const { return _DiscretizationStep; }
  // Smallest then largest suppressed hole diameter.
  void GetSuppressHolesValues(double values[2]) const
  {
    values[0] = _SuppressHolesMinDiameter;
    values[1] = _SuppressHolesMaxDiameter;
  }
  void GetLogosSuppressionParameters(double& height, double& size) const
  {
    height = _LogosMaxHeight;
    size = _LogosMaxSize;
  }
  bool GetMapTopGeom1To1() const { return _MapTopGeom1To1; }
  int GetMeshShape() const { return _MeshShape; }
  bool IsSimplificationRequested() const { return _SimplificationRequested; }
  short ComputeBandes() const { return _ComputeBandes ? 1 : 0; }
  bool IsSewAllButtonHoles() const { return _SewAllButtonHoles; }
  bool IsSuppressHoles() const { return _SuppressHoles; }
  void SetSuppressHoles(unsigned char suppress) { _SuppressHoles = suppress != 0; }
  bool IsLogoSuppression() const { return _LogosSuppression; }
  double GetMaxLength() const { return _MaxLength; }
  double GetMinLength() const { return _MinLength; }
  double GetMaxRadius() const { return _MaxRadius; }
  double GetSag() const { return _Sag; }

  // Debug setters: an angle between faces in degrees; a simplification size and a topology size
  // (each ignored unless > 0).
  void SetDebugAngleBetweenFaces(double degrees);
  void SetDebugSimplificationSize(double size);
  void SetDebugTopologySize(double size);

private:
  HRESULT LoadParametersFromAccess();
  void ComputeRadius();
  void ComputeDiscretizationStep();

  double _ScaleFactor = 1.0;
  double _GeomTolerance = -1.0;
  double _TopologySize = 0.0;
  double _SimplificationSize = 1e-6;
  double _MaxNodeDeviationFromConstraint = -1.0;
  double _MaxNodeDeviationFromSurface = -1.0;
  double _MaxNodeDeviationFromBoundary = -1.0;
  double _GroupingSize = 0.0;
  double _MaxFaceCurvatureAngle = 0.0;
  double _MaxEdgeTangencyAngle = 0.0;
  double _MaxVertexTangencyAngle = 0.0;
  double _CurvatureRatio = 0.1;
  double _Offset = 0.0;
  double _MaxAngleDeviation;  // pi / 6
  double _AutomaticCaptureTol = -1.0;
  double _MaxLength = -1.0;
  double _MinLength = -1.0;
  double _Sag = -1.0;
  double _MaxRadius = 0.0;
  double _DiscretizationStep = 0.0;
  double _SuppressHolesMinDiameter = 0.0;
  double _SuppressHolesMaxDiameter = 0.0;
  double _LogosMaxHeight = 0.0;
  double _LogosMaxSize = 0.0;
  double _MeshSize = -1.0;
  double _MinMeshSize = -1.0;
  double _MaxMeshSize = -1.0;
  bool _MapTopGeom1To1 = false;
  VyrIQelTopology* _Topology = nullptr;  // referenced
  int _AutomaticCaptureMode = NoCapture;
  int _MeshShape = 0;
  bool _SimplificationRequested = false;
  bool _ComputeBandes = false;
  bool _SewAllButtonHoles = false;
  bool _SuppressHoles = false;
  bool _LogosSuppression = false;
};
