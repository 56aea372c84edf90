// The quality criteria known to the meshing model, by name.
//
// Shell and solid criteria: "MinAngle", "MaxAngle", "WarpAngle", "Distorsion", "AspectRatio",
// "Stretch", "Skew", "Taper", "Jacobian", "GaussJacobian", "MinHeight", "MinLength", "MaxLength",
// "ShapeFactor", "ShapeFactorSigned", "ElementValidity"; against the support geometry:
// "VyrQelFaceDeviationCriterion", "VyrQelNodeDeviationCriterion", "VyrQelEdgeSagCriterion".
#pragma once

#include "VyrResult.h"

#include <span>
#include <string_view>

class VyrIQelCriterion;
class VyrQelElementShape;
class VyrQelGeometricalEngine;

class VyrQelCriterionServices
{
public:
  static int GetNumberOfCriteria();
  // Every criterion, in the order of the list above.
  static std::span<VyrIQelCriterion* const> GetAllCriteria();
  static HRESULT GetAllCriteria(int& count, VyrIQelCriterion* const*& criteria);
  // Null, or E_INVALIDARG, for an unknown name (names are compared exactly).
  static VyrIQelCriterion* GetCriterion(std::string_view name);
  static HRESULT GetCriterion(std::string_view name, VyrIQelCriterion*& criterion);

  // Measures, by one of the criteria above, the element that `shape` holds as loaded from
  // `engine`: what the criterion's Evaluate gives, without loading the shape again, so that the
  // criteria of a set rate an element from one load.
  static HRESULT EvaluateLoaded(const VyrIQelCriterion& criterion, const VyrQelElementShape& shape,
                                VyrQelGeometricalEngine& engine, double& value);
  // The same for a criterion known to apply to the loaded element (a criteria set's plan for the
  // element's connectivity holds only those): the measure alone.
  static HRESULT EvaluateApplicable(const VyrIQelCriterion& criterion, const VyrQelElementShape& shape,
                                    VyrQelGeometricalEngine& engine, double& value);
};
