// Contact records between two curves: per record the start, end and closest abscissas of the contact
// on each curve, their distance and two kinds. Point intersections are cleaned by Compute, contact
// zones by ComputeConfusions.
//
// Initialise with the two curves (one reference held on each until Remove), fill with Append, clean,
// read; records are numbered from 1. Results: S_OK, E_INVALIDARG, E_UNEXPECTED, E_FAIL, E_OUTOFMEMORY.
#pragma once

#include "VyrResult.h"

class VyrQelTessCurve;

enum TessCurveIntersectionType : int
{
  TessCurvePointIntersection = 0,
  TessCurveConfusion = 1,
};

class VyrQelTessCurveInt
{
public:
  VyrQelTessCurveInt() = default;
  virtual ~VyrQelTessCurveInt();

  VyrQelTessCurveInt(const VyrQelTessCurveInt&) = delete;
  VyrQelTessCurveInt& operator=(const VyrQelTessCurveInt&) = delete;

  HRESULT Initialize(VyrQelTessCurve* curve1, VyrQelTessCurve* curve2, void* support,
                     TessCurveIntersectionType type);
  void GetData(VyrQelTessCurve*& curve1, VyrQelTessCurve*& curve2, void*& support,
               TessCurveIntersectionType& type) const;
  // Abscissas are clamped to the curves' lengths; none may be negative.
  HRESULT Append(double start1, double end1, double min1, double start2, double end2, double min2,
                 double distance, int kind1, int kind2);
  int GetNbInt() const { return _count; }
  HRESULT GetInt(int i, double* abscissas1, double* abscissas2, double& distance, int& kind1,
                 int& kind2) const;
  // Replaces the six abscissas of record i and reads out its distance and kinds.
  HRESULT SetInt(int i, double* abscissas1, double* abscissas2, double& distance, int& kind1,
                 int& kind2);
  double GetMinDist(int i) const;
  // Whether the contact zone of record i is nearly straight on both curves.
  bool IsStraight(int i) const;
  // Frees the records; the curves, support and type stay.
  void Reset();
  // Releases the curves and frees the records; the type stays.
  HRESULT Remove();
  HRESULT Compute(double tolerance);
  HRESULT ComputeConfusions(double tolerance);

private:
  HRESULT Extend();

  double* _abscissas1 = nullptr;  // start, end, closest point: three per record
  double* _abscissas2 = nullptr;
  double* _distances = nullptr;
  int* _kinds1 = nullptr;
  int* _kinds2 = nullptr;
  void* _support = nullptr;
  VyrQelTessCurve* _curve1 = nullptr;
  VyrQelTessCurve* _curve2 = nullptr;
  TessCurveIntersectionType _type = TessCurvePointIntersection;
  int _count = 0;
  int _capacity = 0;
};
