// A design feature that recognition found (a hole, a bead, a fillet zone ...), as the meshing rules
// see it: its shape, up to three pairs of geometric values (a diameter given as its smallest and
// largest value, a width range ...), the tags (stream numbers) of the topological objects it rests
// on, points and curves on the support, and two integers that recognition keeps on it: its variant
// and an identifier shown in traces.
//
// Reference counted. The feature owns its points (it keeps clones) and holds one reference on each
// curve and on nothing else; the rule set it belongs to is not referenced.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrRawColl.h"
#include "VyrRawColldouble.h"
#include "VyrRawCollint.h"

#include <vector>

class VyrQelFeatureSelection;
class VyrQelPointOnSupport;
class VyrQelRulesSet;
class VyrTrace;

class VyrQelGeometricFeature : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrQelGeometricFeature)

public:
  static constexpr int kMaxParameters = 3;

  // The named parameters of a shape, in the order of the value pairs.
  struct ParameterInfos
  {
    const char* Name;       // also the key of its display name in catalog "VyrQelServantModel"
    const char* Magnitude;  // "Length", "Angle" or "Dimensionless"
  };

  VyrQelGeometricFeature() = default;
  ~VyrQelGeometricFeature() override;

  // The parameters of a shape: their number, the description at an index (null past them), and the
  // index of a name (-1 when the shape has none of that name).
  static int GetNumberOfParameters(int shape);
  static const ParameterInfos* GetParameterInfos(int shape, int index);
  static int GetParameterNumber(int shape, const char* name);
  // "Hole", "Bead" ... for traces; "Unknown" for a shape of no name.
  static const char* GetShapeName(int shape);

  void SetShape(int shape) { _shape = shape; }
  int GetShape() const { return _shape; }

  // `count` pairs (2 × count values); E_INVALIDARG for more than three pairs or null values.
  HRESULT SetGeometricParameters(int count, const double* pairs);
  int GetNumberOfGeometricParameters() const { return _parameterCount; }
  // Pair `index` (0-based); E_INVALIDARG past the pairs given.
  HRESULT GetGeometricParameter(int index, double pair[2]) const;

  // Supports: the first tags (edges, domains or faces), the second tags, and three optional support
  // values (null: none). `inGlobalStudio` tells that the tags number the objects of the global studio
  // rather than those of a work studio; it is kept with the tags.
  HRESULT SetSupports(const VyrRawCollint& tags, const VyrRawCollint& secondTags, const double* values,
                      unsigned char inGlobalStudio);
  // E_FAIL when no support was ever set; `values`, when given, receives the three support values
  // (zeros when none were set).
  HRESULT GetSupports(VyrRawCollint& tags, VyrRawCollint& secondTags, double* values,
                      unsigned char inGlobalStudio) const;
  bool HasSupportValues() const { return _hasSupportValues; }

  // Points on the support with, for each, the tag of the vertex or edge that carries it. The
  // feature keeps clones of the points; the caller keeps its own. E_INVALIDARG when a point is
  // null or the counts differ (an empty point list with tags keeps the tags alone).
  HRESULT SetPoints(const VyrListPtr<VyrQelPointOnSupport>& points, const VyrRawCollint& tags,
                    unsigned char inGlobalStudio);
  // The feature's own points (borrowed) and their tags.
  HRESULT GetPoints(VyrListPtr<VyrQelPointOnSupport>& points, VyrRawCollint& tags,
                    unsigned char inGlobalStudio) const;

  // Curves on the support (one reference held on each) with their tags.
  HRESULT SetCurves(const VyrListPtr<VyrBaseUnknown>& curves, const VyrRawCollint& tags,
                    unsigned char inGlobalStudio);
  HRESULT GetCurves(VyrListPtr<VyrBaseUnknown>& curves, VyrRawCollint& tags) const;

  // The one integer that recognition keeps on a feature, whose meaning belongs to its shape: a
  // bead's kind as its recognition found it (1 a bead and 2 a half bead kept without their end
  // vertices, 0 one kept with them), 1 for an annulus and 0 for a rectangle, -1 for a fillet to mesh
  // with a frontal spec, 1 for a hole unfit for a washer of rows around it. The tag that the feature
  // operator records and replays is this integer.
  void SetVariant(int variant) { _variant = variant; }
  int GetVariant() const { return _variant; }
  void SetIdentifier(int identifier) { _identifier = identifier; }
  int GetIdentifier() const { return _identifier; }
  void SetRulesSet(VyrQelRulesSet* rules) { _rulesSet = rules; }
  VyrQelRulesSet* GetRulesSet() const { return _rulesSet; }

  // Whether the selection takes the feature: same shape, and for every parameter the largest value
  // of its pair inside the selection's range of that index. False for a null selection.
  unsigned char IsInScope(const VyrQelFeatureSelection* selection) const;

  // Whether the feature rests on exactly these tags (compared as sets, zeros left out).
  bool IsOnGeometry(const VyrRawCollint& tags, const VyrRawCollint& secondTags) const;
  // The geometry as IsOnGeometry compares it: the tags without zeros in increasing order, a 0, then
  // the second tags the same way. Empty without supports.
  std::vector<int> GeometryKey() const;
  static std::vector<int> GeometryKey(const VyrRawCollint& tags, const VyrRawCollint& secondTags);

  // The rule sets that hold the feature count themselves in, so that a change of its supports
  // while it is held advances the edition that tells them to look their features up again.
  void SetHeld(int change) { _heldBySets += change; }
  static unsigned long long SupportsEdition();

  // Writes the feature on `trace`, or on the print channel without one: its shape, variant and
  // identifier, each parameter pair under its name, the supports and the point tags. Nothing when
  // the channel is off.
  void Dump(VyrTrace* trace = nullptr) const;

private:
  void ClearPoints();
  void ClearCurves();

  int _shape = 0;
  int _parameterCount = 0;
  double _parameters[2 * kMaxParameters] = {};
  bool _hasSupports = false;
  VyrRawCollint _tags;
  VyrRawCollint _secondTags;
  bool _hasSupportValues = false;
  double _supportValues[3] = {};
  unsigned char _supportsInGlobalStudio = 0;
  std::vector<VyrQelPointOnSupport*> _points;  // owned clones
  VyrRawCollint _pointTags;
  std::vector<VyrBaseUnknown*> _curves;  // one reference each
  VyrRawCollint _curveTags;
  int _variant = 0;
  int _identifier = 0;
  VyrQelRulesSet* _rulesSet = nullptr;
  int _heldBySets = 0;
};

using VyrQelGeometricFeature_var = VyrHandle<VyrQelGeometricFeature>;
