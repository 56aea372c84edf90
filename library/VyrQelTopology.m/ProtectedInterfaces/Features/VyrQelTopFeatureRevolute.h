// A revolute: a group of faces of the topology that lie on one surface of revolution (a sphere, a
// cone, a cylinder, a flat ring or a torus-like fillet), with its kind, its axis (for a sphere its
// centre), its smallest and largest diameters and copies of its boundary wires.
//
// The static services classify a group of faces (the modeller's canonical form first, the
// tessellation otherwise), rebuild an axis, apex or centre from the tessellation, and measure
// revolutes for the 3D holes and the rules. Checks answer S_OK for yes and S_FALSE for no; a
// negative code is an error of an evaluation.
#pragma once

#include "VyrQelList.h"
#include "VyrQelTopFeature.h"

#include <cstdint>
#include <memory>

class VyrMathLine;
class VyrMathPoint;
class VyrMathTransformation;
class VyrMathVector;
class VyrQel2DPointOnSupport;
class VyrQelTessFace;
class VyrQelTessSupport;
class VyrSoftwareConfiguration;
class VyrSurface;
struct VyrQelTessNode;

class VyrQelTopFeatureRevolute : public VyrQelTopFeature
{
public:
  // Stored in features and printed by the 3D holes: the values are fixed.
  enum RevoluteType : std::int32_t
  {
    RevoluteNone = 0,
    RevoluteSphere = 1,
    RevoluteCone = 2,
    RevoluteCylinder = 3,
    RevoluteCylindrical = 4,  // normals vary, kind not decided yet; never kept by a revolute
    RevoluteAnnulus = 5,
    RevoluteFillet = 6,
  };

  VyrQelTopFeatureRevolute(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head, std::uint32_t key);
  ~VyrQelTopFeatureRevolute() override;

  VyrQelTopFeatureType GetFeatureType() const override { return VyrQelTopFeatureTypeRevolute; }
  void Dump() const override;

  unsigned char IsMeshable() const { return _Meshable; }
  RevoluteType GetType() const { return _Type; }
  void SetType(RevoluteType type) { _Type = type; }
  // E_FAIL for a null point (nothing stored) or a null direction (the point is kept).
  HRESULT SetAxis(const double point[3], const double direction[3]);
  HRESULT GetAxis(double point[3], double direction[3]) const;
  void GetDiameters(double& minimum, double& maximum) const
  {
    minimum = _MinDiameter;
    maximum = _MaxDiameter;
  }
  void SetDiameters(double minimum, double maximum)
  {
    _MinDiameter = minimum;
    _MaxDiameter = maximum;
  }
  // Replaces the owned copies by copies of the wires, up to count or the first null one.
  HRESULT SetBoundaryWires(VyrQelTopWire* const* wires, int count);
  const VyrQelList<VyrQelTopWire>& GetBoundaryWires() const { return _BoundaryWires; }
  // A new wire on the first edge of the source, extended with its other edges in order; null for a
  // wire without edge.
  static VyrQelTopWire* CopyWire(const VyrQelTopWire& source);

  // The kind of a whole group of faces, its axis and diameters; always leaves every output set.
  static HRESULT CheckRevoluteValidity(VyrQelTopManagerAlgorithms* algorithms, std::uint32_t context,
                                       int orientation, VyrQelTopSkin* skin, RevoluteType& type,
                                       unsigned char& valid, double axisPoint[3], double axisDirection[3],
                                       double& dimension1, double& dimension2, int checkOrientation);
  // Whether two faces may be grouped into one revolute (S_OK with same 1, or S_FALSE).
  static HRESULT IsSameGeometry(const VyrSurface* first, const VyrSurface* second, unsigned char& same);
  // The canonical form of a free-form surface, or null.
  static std::unique_ptr<VyrSurface> SearchCanonic(const VyrSurface* surface, VyrSoftwareConfiguration* configuration);
  // The revolute type of one face.
  static HRESULT CheckType(const VyrSurface* surface, VyrSoftwareConfiguration* configuration,
                           VyrQelTessSupport* support, VyrQelTessFace* tessFace, const VyrQelTessNode* nodes,
                           int count, RevoluteType& type);
  // The support normal at the coordinates, on the tess face.
  static HRESULT GetNormalOnSupport(const double xyz[3], VyrQelTessFace* tessFace, VyrQel2DPointOnSupport& point,
                                    double normal[3]);
  // The orientation test alone: S_OK when the normals point as the orientation asks, S_FALSE when
  // not, E_FAIL without a node away from the axis.
  static HRESULT CheckDirection(VyrQelTopFace* const* faces, int count, VyrQelTessSupport* support, int orientation,
                                const double axisPoint[3], const double axisDirection[3], RevoluteType type);

  // Rebuilding from the tessellation; with the shortcut set the modeller's canonical data win.
  static HRESULT ComputeCylinderAxis(const VyrMathTransformation* transformation, const VyrSurface* surface,
                                     VyrSoftwareConfiguration* configuration, VyrQelTessSupport* support,
                                     VyrQelTessFace* tessFace, const VyrQelTessNode* nodes, int count,
                                     unsigned char shortcut, double direction[3], double point[3]);
  static HRESULT ComputeSphereCenter(const VyrMathTransformation* transformation, const VyrSurface* surface,
                                     VyrSoftwareConfiguration* configuration, VyrQelTessSupport* support,
                                     VyrQelTessFace* tessFace, const VyrQelTessNode* nodes, int count,
                                     unsigned char shortcut, double centre[3]);
  static HRESULT ComputeConeApex(unsigned char firstFaceDone, const VyrMathTransformation* transformation,
                                 const VyrSurface* surface, VyrSoftwareConfiguration* configuration,
                                 VyrQelTessSupport* support, VyrQelTessFace* tessFace, const VyrQelTessNode* nodes,
                                 int count, int faceCount, unsigned char shortcut, VyrMathPoint& apex,
                                 unsigned char& apexFound, VyrMathPoint& point1, VyrMathPoint& point2,
                                 VyrMathVector& normal1, VyrMathVector& normal2);
  static HRESULT ComputeConeAxis(unsigned char firstFaceDone, VyrQelTopSkin* skin,
                                 const VyrMathTransformation* transformation, const VyrSurface* surface,
                                 VyrSoftwareConfiguration* configuration, VyrQelTessSupport* support,
                                 VyrQelTessFace* tessFace, const VyrQelTessNode* nodes, int count, int faceCount,
                                 unsigned char shortcut, double direction[3], double point[3],
                                 unsigned char& apexKnown, unsigned char& apexFar, unsigned char& axisComputed);
  static HRESULT ComputeFilletAxis(const VyrMathTransformation* transformation, const VyrSurface* surface,
                                   VyrSoftwareConfiguration* configuration, VyrQelTessSupport* support,
                                   VyrQelTessFace* tessFace, const VyrQelTessNode* nodes, int count,
                                   unsigned char shortcut, double direction[3], double point[3],
                                   double& minCurvature, double& maxCurvature);

  // Measures.
  static HRESULT CheckRevoluteGeometryValidity(RevoluteType type, const double axisPoint[3],
                                               const double axisDirection[3], double minDiameter,
                                               double maxDiameter, VyrQelTopWire* const* wires, int count,
                                               unsigned char& valid);
  static HRESULT ComputeRevoluteDimensions(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin* skin,
                                           double& minimum, double& maximum);
  static HRESULT ComputeAnnulusDiameters(VyrQelTopSkin* skin, double scale, double& minimum, double& maximum);
  static HRESULT ComputeRevoluteWidths(VyrQelTopWire* const* wires, int count, const VyrMathLine& axis,
                                       double& minimum, double& maximum);
  static HRESULT HasBoundaryDiscontinuity(VyrQelTopWire* wire, VyrQelTopSkin* skin, double step,
                                          double& minAngle, double& maxAngle, double& maxDeviation);
  // Whether the revolute's faces can be meshed as one piece of a hole; end tells that it is the
  // first or last revolute of its hole.
  HRESULT IsRevoluteMeshable(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin* skin, const double axisPoint[3],
                             const double axisDirection[3], unsigned char end, double& minHeight,
                             double& maxHeight, unsigned char& meshable) const;

  // The kind word of a revolute type for the traces ("Cylindre" ...); empty for none.
  static const char* TypeWord(int type);

private:
  // The checks of one face against the description of its group (axis, diameters) that the first
  // face sets and the later ones are compared with.
  static HRESULT CheckCylinder(unsigned char firstFaceDone, const VyrMathTransformation* transformation,
                               const VyrSurface* surface, VyrSoftwareConfiguration* configuration,
                               VyrQelTessSupport* support, VyrQelTessFace* tessFace, const VyrQelTessNode* nodes,
                               int count, double axisDirection[3], double axisPoint[3], double& dimension1,
                               double& dimension2);
  static HRESULT CheckCone(unsigned char firstFaceDone, int faceIndex, const VyrMathTransformation* transformation,
                           const VyrSurface* surface, VyrSoftwareConfiguration* configuration,
                           VyrQelTessSupport* support, VyrQelTessFace* tessFace, const VyrQelTessNode* nodes,
                           int count, VyrQelTopSkin* skin, int faceCount, double axisDirection[3],
                           double axisPoint[3], unsigned char& apexKnown, unsigned char& apexFar,
                           double& dimension1, double& dimension2);
  static HRESULT CheckSphere(unsigned char firstFaceDone, const VyrMathTransformation* transformation,
                             const VyrSurface* surface, VyrSoftwareConfiguration* configuration,
                             VyrQelTessSupport* support, VyrQelTessFace* tessFace, const VyrQelTessNode* nodes,
                             int count, double centre[3], double& dimension1, double& dimension2);
  static HRESULT CheckFillet(unsigned char firstFaceDone, const VyrMathTransformation* transformation,
                             const VyrSurface* surface, VyrSoftwareConfiguration* configuration,
                             VyrQelTessSupport* support, VyrQelTessFace* tessFace, const VyrQelTessNode* nodes,
                             int count, double axisDirection[3], double axisPoint[3], double& curvature1,
                             double& curvature2, double& dimension1, double& dimension2);
  static HRESULT CheckAnnulus(unsigned char firstFaceDone, const VyrMathTransformation* transformation,
                              const VyrSurface* surface, const VyrQelTessNode* nodes, int count, double normal[3],
                              double point[3]);
  static HRESULT CheckHalfSphere(VyrQelTopFace* const* faces, int count, VyrQelTessSupport* support,
                                 VyrQelTopSkin* skin, double centre[3], RevoluteType& type, double& dimension1,
                                 double& dimension2);

  void DeleteBoundaryWires();

  unsigned char _Meshable = 0;
  VyrQelList<VyrQelTopWire> _BoundaryWires;  // owned copies
  RevoluteType _Type = RevoluteNone;
  double _AxisDirection[3] = {0.0, 0.0, 0.0};
  double _AxisPoint[3] = {0.0, 0.0, 0.0};
  double _MinDiameter = 0.0;
  double _MaxDiameter = 0.0;
};
