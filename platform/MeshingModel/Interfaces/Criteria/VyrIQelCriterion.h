// A quality criterion: a measure of one element, rated against limits.
//
// Criteria are shared, immutable objects of the platform, found by name through
// `VyrQelCriterionServices` and compared by address. A criterion measures the element that a
// geometrical engine holds; the criteria that need the support geometry ("NeedsGeometry") measure
// it against the geometry of a `VyrQelGeometricalEnginePub` loaded on points on the support.
// Angles are in degrees.
#pragma once

#include "VyrResult.h"

class VyrIQelConnectivity;
class VyrQelGeometricalEngine;

class VyrIQelCriterion
{
public:
  virtual ~VyrIQelCriterion() = default;

  virtual const char* GetName() const = 0;
  // "Angle", "Length" or "Dimensionless".
  virtual const char* GetMagnitude() const = 0;
  // Larger values are worse (a maximal angle), or smaller ones (a minimal angle).
  virtual bool IsLargerWorse() const = 0;
  virtual bool NeedsGeometry() const = 0;
  // Whether it measures elements of that type.
  virtual bool IsAvailable(const VyrIQelConnectivity* connectivity) const = 0;

  // The measure of the loaded element. E_INVALIDARG for an empty engine, E_NOTIMPL for an element
  // type the criterion does not measure, E_FAIL when the element is degenerate for it (zero area)
  // or the geometry it needs is missing.
  virtual HRESULT Evaluate(VyrQelGeometricalEngine& engine, double& value) const = 0;

  // The usual limits for an element type (null: for any), error first; E_FAIL when there are none.
  virtual HRESULT GetDefaultLimits(const VyrIQelConnectivity* connectivity, double& first,
                                   double& second) const = 0;
  // The value of a perfect element of that type.
  virtual double GetIdealValue(const VyrIQelConnectivity* connectivity) const = 0;
};
