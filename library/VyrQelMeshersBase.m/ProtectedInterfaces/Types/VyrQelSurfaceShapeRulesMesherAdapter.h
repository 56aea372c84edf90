// What the rules-mesher adapters of the quadrangle and the triangle surface meshers share: the check
// of their mesh, topology and quality rules, the flags they answer themselves, the translation of
// real parameter names, and the frame of the studio set-up. Each adapter gives its table and the
// steps where the two differ: the studio's modes, its sizes, its specs and its optimisation criteria.
//
// The set-up fails with E_INVALIDARG for a null argument, and with E_FAIL when the studio object is
// not a studio, when the studio has no specs manager, or when a spec or a criteria set is not made.
#pragma once

#include "VyrQelExtIRulesMesherAdapter.h"

class VyrIQelStudio;
class VyrQelStSpecsManager;

class VyrQelSurfaceShapeRulesMesherAdapter : public VyrQelExtIRulesMesherAdapter
{
public:
  // The rule types, name translations and settings of one adapter (defined with the shared steps).
  struct Table;

  HRESULT CheckRulesSet(VyrQelRulesSet* rules) override;
  HRESULT InitializeStudioParameters(VyrQelRulesSet* rules, VyrBaseUnknown* studio) override;
  using VyrQelExtIRulesMesherAdapter::GetParameter;
  HRESULT GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name, unsigned char& value) override;
  HRESULT GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name, double& value) override;

  // The studio's criteria sets from the quality rule.
  virtual HRESULT SetOptimizationCriteria(VyrQelRulesSet* rules, VyrBaseUnknown* studio) = 0;

protected:
  // The mesh size and its bounds, as the studio gets them.
  struct Sizes
  {
    double size = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
  };

private:
  virtual const Table& Kind() const = 0;
  // The studio's modes, from the shape mode (the integer "ElementShape") and the rules; set once the
  // element order is.
  virtual void SetStudioModes(VyrQelRulesSet* rules, VyrIQelStudio* studio, int mode) = 0;
  virtual Sizes ReadMeshSizes(VyrQelRulesSet* rules) = 0;
  // The default spec of the shape mode, the dedicated one if any, and the specs manager's settings;
  // the strip optimisation is already set.
  virtual HRESULT InstallSpecs(VyrQelRulesSet* rules, VyrIQelStudio* studio, VyrQelStSpecsManager* specs, int mode,
                               const Sizes& sizes) = 0;
};
