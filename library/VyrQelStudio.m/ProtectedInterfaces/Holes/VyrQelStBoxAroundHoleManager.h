// Finds the holes of a studio, reads how many washer layers of which heights the mesh-around-hole
// rules ask for around each, and builds one box per hole, then resolves boxes that overlap, nearly
// touch or ignore the face's edges. Lengths are model units, angles degrees.
#pragma once

#include "VyrResult.h"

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
  HRESULT ComputeListOfHoles(VyrQelStListOfPartitions& holes, VyrIQelStPartition* face, VyrIQelStPartition* contour);
  HRESULT ComputePointsOfTessCurv(VyrIQelStPartition* hole, int& count, double*& points);
  HRESULT ComputeGlobalBoxSize(VyrQelStHoleBox& box);
  HRESULT ComputeConstraintProximity(VyrQelStHoleBox& box);
  HRESULT FindStraigthPortionOnPartition(VyrIQelStPartition* partition, double direction[3]);
  HRESULT ComputeDirectionNotCircularHole(VyrQelStHoleBox& box, double direction[3]);
  HRESULT ComputeGlobalBoxPoints(VyrQelStHoleBox& box, const double direction[3]);
  HRESULT ComputeBoxPoints(VyrQelStHoleBox& box);
  double ComputeAngle(const double a[3], const double b[3], const double normal[3]) const;
  double GetHoleLayerSize(const VyrQelStHoleBox& box) const;

  VyrIQelStudio* _Studio;
  VyrQelStHoleBox** _Boxes = nullptr;  // owned
  int _NbBoxes = 0;
  int _Mode = 0;
  VyrQelStHoleLayerTable* _LayerTable = nullptr;  // owned
};
