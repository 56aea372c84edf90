// Finds the holes of a studio, reads how many washer layers of which heights the mesh-around-hole
// rules ask for around each, and builds one box per hole, then resolves boxes that overlap, nearly
// touch or ignore the face's edges. Lengths are model units, angles degrees.
#pragma once

#include "VyrResult.h"

#include <vector>

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelStListOfPartitions;
struct VyrQelStHoleBox;
struct VyrQelStHoleLayerTable;

class VyrQelStBoxAroundHoleManager
{
public:
  explicit VyrQelStBoxAroundHoleManager(VyrIQelStudio* studio);
  virtual ~VyrQelStBoxAroundHoleManager();

  // Mode 1 reads the layers from the specs, mode 2 from the rules.
  HRESULT Initialize(int mode);
  // (null, null) every hole; (face, null) the holes of the face; (face, contour) that contour.
  HRESULT Compute(VyrIQelStPartition* face, VyrIQelStPartition* contour);
  static HRESULT GetHoleCenter(const VyrQelStHoleBox* box, double center[3]);
  int GetNumberOfBoxes() const { return _NbBoxes; }
  VyrQelStHoleBox* GetBox(int i) const;
  const VyrQelStHoleLayerTable* GetLayerTable() const { return _LayerTable; }

  HRESULT ComputeIntersection();
  HRESULT ProcessIntersection();
  HRESULT ComputeBoxProximities();
  HRESULT ComputeBoxAdjustement();
  HRESULT Dump(int& invalid, int& notAdjusted, int& intersected, int& valid, int& washers, int& washerValid);
  HRESULT Visualize();

  VyrQelStBoxAroundHoleManager(const VyrQelStBoxAroundHoleManager&) = delete;
  VyrQelStBoxAroundHoleManager& operator=(const VyrQelStBoxAroundHoleManager&) = delete;

private:
  // The holes (with their circular flags) among the candidates of the call form.
  HRESULT ComputeListOfHoles(VyrQelStListOfPartitions& holes, std::vector<unsigned char>& circular,
                             VyrIQelStPartition* face, VyrIQelStPartition* contour);
  // The polyline of an edge partition: 3 doubles a point, new[] for the caller.
  HRESULT ComputePointsOfTessCurv(VyrIQelStPartition* partition, int& count, double*& coordinates);
  HRESULT ComputeGlobalBoxSize(VyrIQelStPartition* hole, double diameter, double& globalSize, double& washerSize);
  // The bounding partitions of the hole's face near the hole: within 20 mesh sizes (squared box
  // distance) for a distance 0, within 2 mesh sizes + distance otherwise.
  HRESULT ComputeConstraintProximity(double distance, VyrIQelStPartition* hole, VyrQelStListOfPartitions& constraints);
  HRESULT FindStraigthPortionOnPartition(VyrIQelStPartition* partition, const double center[3], double direction[3],
                                         double& portionLength, bool& found, double& partitionLength,
                                         double threshold);
  HRESULT ComputeDirectionNotCircularHole(VyrIQelStPartition* hole, double direction[3], double& size);
  HRESULT ComputeGlobalBoxPoints(double size, int count, const double* coordinates, const double center[3],
                                 const double direction[3], double normal[3], int& pointCount, double (*&points)[3],
                                 int& noDirection);
  HRESULT ComputeBoxPoints(double size, const double center[3], const double d1[3], const double d2[3],
                           const double normal[3], int& pointCount, double (*&points)[3]);
  static double ComputeAngle(const double u[3], const double v[3]);

  // Resolution of the boxes.
  bool IsEligible(const VyrQelStHoleBox& box) const;
  HRESULT BoxBoxIntersection(VyrQelStHoleBox* a, VyrQelStHoleBox* b, int keep, int& count, double*& points,
                             int*& sides);
  double DistanceSegmentToSegment(const double a1[3], const double b1[3], const double a2[3], const double b2[3],
                                  double c1[3], double c2[3], int& flag) const;
  HRESULT DistanceBoxToBox(VyrQelStHoleBox* a, VyrQelStHoleBox* b, double& distance) const;
  HRESULT ComputeProximityBoxBox(VyrQelStHoleBox* a, VyrQelStHoleBox* b);
  HRESULT ReshapeBox(double size, VyrQelStHoleBox* box, const double* d1 = nullptr, const double* d2 = nullptr);
  HRESULT ReshapeSegment(double size, int side, VyrQelStHoleBox* box);
  HRESULT GetHoleDirections(VyrQelStHoleBox* box, double d1[3], double d2[3]) const;
  HRESULT GetHoleLayerSize(const VyrQelStHoleBox* box, double& size) const;
  HRESULT FindBestConstraint(const double point[3], const VyrQelStListOfPartitions& constraints,
                             VyrIQelStPartition*& best);
  HRESULT ComputeSegmentType(const VyrQelStListOfPartitions& constraints, VyrIQelStPartition* face,
                             const double p[3], const double q[3], int& type);
  HRESULT CheckValidityBox(VyrQelStHoleBox* box);
  // Shows a point through the work point of the first son of `hole` (the debug modes).
  HRESULT ShowPoint(VyrIQelStPartition* hole, const double point[3], int colour);
  void ReleaseBoxes();

  VyrIQelStudio* _Studio;
  VyrQelStHoleBox** _Boxes = nullptr;  // owned
  int _NbBoxes = 0;
  int _Mode = 0;
  VyrQelStHoleLayerTable* _LayerTable = nullptr;  // owned
};
