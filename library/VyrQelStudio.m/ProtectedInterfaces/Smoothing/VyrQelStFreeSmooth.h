// Smoothing of the free nodes of a studio inside a work studio: nodes may slide off constraint
// curves, off the surface and along free contours within given deviations, and the result is
// written back (optionally only where it is better). The static entry points are the optimisation
// rules' smoothing, distorting and offsetting, and the element optimisation's free smoothing.
#pragma once

#include "VyrResult.h"

#include <memory>
#include <vector>

class VyrIQelCriteriaSet;
class VyrIQelStudio;
class VyrQelStListOfObjects;
class VyrQelStListOfPartitions;
class VyrQelStSmooth;
class VyrQelStStack;
class VyrQelTessCurve;
struct VyrQelStQualityFilter;

class VyrQelStFreeSmooth
{
public:
  VyrQelStFreeSmooth();
  virtual ~VyrQelStFreeSmooth();
  VyrQelStFreeSmooth(const VyrQelStFreeSmooth&) = delete;
  VyrQelStFreeSmooth& operator=(const VyrQelStFreeSmooth&) = delete;

  // Deviations are lengths in millimetres.
  static HRESULT FreeSmoothing(VyrIQelStudio* studio, unsigned char contourPartitions, double constraintDeviation,
                               VyrIQelCriteriaSet* criteriaSet);
  static HRESULT FreeDistorting(VyrIQelStudio* studio, double surfaceDeviation, double boundaryDeviation,
                                VyrIQelCriteriaSet* criteriaSet);
  static HRESULT FreeOffsetting(VyrIQelStudio* studio, double offset, VyrIQelCriteriaSet* criteriaSet,
                                VyrQelStListOfObjects* nodes, unsigned char keepOnlyBetter);
  static HRESULT FreeSmooth(VyrIQelStudio* studio, VyrQelStListOfObjects* nodes, const unsigned char switches[3],
                            const double deviations[3], unsigned char progressive, unsigned char filtered,
                            VyrIQelCriteriaSet* criteriaSet);

  HRESULT Initialize(VyrIQelStudio* studio, unsigned char inSpace, unsigned char contourPartitions);
  void SetNodes(VyrQelStListOfObjects& nodes);
  HRESULT Execute(VyrIQelCriteriaSet* criteriaSet, const VyrQelStQualityFilter* filter);
  HRESULT Export(unsigned char keepOnlyBetter, unsigned char project, VyrIQelCriteriaSet* criteriaSet);

private:
  HRESULT BuildFreeContours(int& count, VyrQelTessCurve**& curves, int*& starts, VyrQelStListOfPartitions& edges);
  HRESULT SmoothSortedInit(VyrQelStStack* stack, VyrQelStListOfObjects& mustBeIn, VyrQelStListOfObjects& fixed,
                           unsigned char byValue, VyrIQelCriteriaSet* criteriaSet,
                           const VyrQelStQualityFilter* filter);
  HRESULT SmoothStepByStep(VyrQelStSmooth* smooth, VyrQelStStack* stack, VyrQelStListOfObjects& mustBeIn,
                           VyrQelStListOfObjects& fixed, const VyrQelStQualityFilter* filter);

  std::unique_ptr<VyrQelStListOfObjects> _ExternalNodes;
  std::unique_ptr<VyrQelStListOfObjects> _NonManifoldNodes;
  std::unique_ptr<VyrQelStListOfObjects> _ContourNodes;
  std::unique_ptr<VyrQelStListOfObjects> _SelectedNodes;
  double _ConstraintDeviation = 0.0;
  double _SurfaceDeviation = 0.0;
  double _BoundaryDeviation = 0.0;
  VyrIQelStudio* _Studio = nullptr;
  VyrIQelStudio* _WorkStudio = nullptr;  // owned
  std::vector<int> _ContourStarts;
  int _NbContours = 0;
  int _Mode = 4;
  unsigned char _Propagate = 0;
  std::vector<VyrQelTessCurve*> _Curves;  // owned, one a contour
};
