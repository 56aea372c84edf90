// What the generic split-line steps share: the breakpoints and segment kinds of a recorded curve
// shape, new split-point records on a boundary edge, and the tolerance on curves.
#pragma once

#include "VyrQelStLoopCurves.h"
#include "VyrQelStSplitPoint.h"
#include "VyrQelTessCurveShape.h"
#include "VyrRawColldouble.h"

#include <vector>

class VyrQelStSplitLineParts
{
public:
  static constexpr double kPositionTolerance = 0.001;  // of the support's scale, on curves

  // A shape read once: segment k (from 1 to m - 1) runs from t[k] to t[k + 1] with kind kinds[k];
  // index 0 of both is unused, so that the numbering is the shape's own.
  struct Shape
  {
    std::vector<double> t;
    std::vector<int> kinds;
    int orientation = 0;
    int curvature = 0;  // 0: every segment straight

    int NbBreakpoints() const { return static_cast<int>(t.size()) - 1; }
    double First() const { return t[1]; }
    double Last() const { return t.back(); }
    // The first segment with t[k] < a < t[k + 1]; 0 when none, and always 0 for a shape of one
    // segment (two breakpoints), whose one kind says nothing the curvature flag does not.
    int SegmentAt(double a) const
    {
      if (NbBreakpoints() <= 2)
        return 0;
      for (int k = 1; k + 1 < static_cast<int>(t.size()); ++k)
        if (t[k] < a && a < t[k + 1])
          return k;
      return 0;
    }
  };

  static bool Read(const VyrQelTessCurveShape* shape, Shape& out)
  {
    if (!shape)
      return false;
    VyrRawColldouble abscissas;
    VyrRawCollint kinds;
    shape->GetAbscissas(abscissas);
    shape->GetShapeType(kinds);
    shape->GetOrientation(out.orientation);
    shape->GetType(out.curvature);
    out.t.assign(1, 0.0);
    for (int i = 1; i <= abscissas.Size(); ++i)
      out.t.push_back(abscissas[i]);
    out.kinds.assign(1, 0);
    for (int i = 1; i <= kinds.Size(); ++i)
      out.kinds.push_back(kinds[i]);
    // A segment without a recorded kind counts as straight.
    while (out.kinds.size() < out.t.size())
      out.kinds.push_back(0);
    return out.t.size() >= 2;
  }

  static double Tolerance(const VyrQelTessSupport* support)
  {
    return VyrQelStLoopCurves::Scale(support) * kPositionTolerance;
  }

  // A new zero-filled record on an edge with a curve, with the curve's point at the abscissa.
  static VyrQelStSplitPoint* NewRecord(VyrIQelStPartition* edge, double abscissa, VyrQelStNode* node,
                                       int type)
  {
    auto* record = new VyrQelStSplitPoint();
    record->Partition = edge;
    record->Abscissa = abscissa;
    record->Node = node;
    record->SplitType = type;
    if (const VyrQelTessCurve* curve = VyrQelStLoopCurves::Curve(edge))
      VyrQelStLoopCurves::PointAt(curve, abscissa).GetCoord(record->Point);
    return record;
  }
};
