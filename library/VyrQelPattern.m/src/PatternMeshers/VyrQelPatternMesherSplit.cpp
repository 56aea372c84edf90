// Quadrangles of a pattern-meshed face turned into pairs of triangles: each along its shorter
// diagonal, or all along one direction, optionally choosing the other diagonal where the first
// folds or opens a large angle, with swaps for quality around the new triangles.
#include "VyrQelPatternMesher.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStSplit.h"
#include "VyrQelStSwap.h"
#include "VyrSwitch.h"
#include "VyrTyped.h"

namespace
{
// Splits quadrangles into triangles by handing the faces to a short-lived LargeAngleSplit, which
// keeps one split operator and a list of edges to swap. Run picks a diagonal for each face, or
// counts votes and applies one direction to all; SplitFace may then take the other diagonal when
// checks are on. The edges it collects are swapped only after a whole round of splits.
constexpr double kDefaultMaxSplitAngle = 120.0;  // degrees
constexpr double kDiagonalShare = 0.1;           // of the mesh size: a diagonal clearly longer
// The measure is 0 for coplanar triangles, 0.5 when their normals are at 90 degrees and 1 when one
// is folded flat onto the other.
constexpr double kFoldLimit = 0.5;               // (1 - cos) / 2 between the two triangles' normals

// The largest angle a split may open, "VyrQelMaxAngleSplit" when it is set.
double MaxSplitAngle()
{
  // Both statics are set on the first call, so a later change of the setting has no effect in the
  // same process.
  static const VyrSwitch setting("VyrQelMaxAngleSplit");
  static const double angle = setting.IsOn() ? setting.DoubleValue(0.0) : kDefaultMaxSplitAngle;
  return angle;
}

// The steps of SplitLargeAnglesOfFaces over the operator and the swap candidates they share.
class LargeAngleSplit
{
public:
  LargeAngleSplit(VyrIQelStudio* studio, bool check)
      : _studio(studio),
        _split(studio, VyrQelStOperatorModeOptimization),
        _check(check),
        _maxAngle(MaxSplitAngle())
  {}

  HRESULT Run(VyrQelStListOfObjects& faces, bool uniform)
  {
    const double h = _studio->GetMeshSize();
    // Written as a negation so that a NaN size is refused along with zero and negative ones.
    if (!(h > 0.0))
      return VYR_FAIL("the studio has no mesh size");
    int votes = 0;
    for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(faces))
    {
      if (!face)
        continue;
      if (face->IsFrozen())
        face->UnFreeze();
      VyrQelStNode* nodes[4] = {};
      const int count = Nodes(face, nodes);
      if (count != 4)
        continue;
      if (!nodes[0] || !nodes[1] || !nodes[2] || !nodes[3])
        return VYR_FAIL("a quadrangle to split lacks a node");
      const double d02 = Distance(nodes[0], nodes[2]);
      const double d13 = Distance(nodes[1], nodes[3]);
      // Diagonal 0 joins nodes 0 and 2, diagonal 1 joins nodes 1 and 3. With h = 10, lengths 6 and
      // 5.5 keep diagonal 0, while 7 and 5.5 give 1. Near ties thus fall the same way instead of
      // alternating on rounding noise.
      const int diagonal = d02 - d13 > kDiagonalShare * h ? 1 : 0;
      votes += diagonal == 1 ? -1 : 1;
      if (!uniform)
        SplitFace(face, nodes, diagonal);
    }
    SwapCandidates();
    if (uniform)
    {
      // The common direction is known only after every face has voted, hence the second loop; a
      // tied vote gives diagonal 0.
      const int diagonal = votes < 0 ? 1 : 0;
      for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(faces))
      {
        VyrQelStNode* nodes[4] = {};
        if (face && Nodes(face, nodes) >= 3)
          SplitFace(face, nodes, diagonal);
      }
      SwapCandidates();
    }
    return S_OK;
  }

private:
  static int Nodes(VyrQelStFace* face, VyrQelStNode* nodes[4])
  {
    VyrQelStListOfObjects list(4);
    face->GetComposition(list);
    const int count = list.GetNumberOf();
    for (int k = 0; k < count && k < 4; ++k)
      nodes[k] = static_cast<VyrQelStNode*>(list[k]);
    // Returns the true count even above four, so a caller can tell a larger face from a
    // quadrangle.
    return count;
  }

  static double Distance(const VyrQelStNode* a, const VyrQelStNode* b)
  {
    return VyrMathPoint(a->GetCoordinates()).DistanceTo(VyrMathPoint(b->GetCoordinates()));
  }

  void SplitFace(VyrQelStFace* face, VyrQelStNode* const nodes[4], int diagonal)
  {
    _split.SetObject(face);
    _split.SetSpliter(nodes[diagonal]);
    if (_split.TopologicalStatus() < VyrQelStOpTopologicallyValid)
      return;
    if (_check)
    {
      double fold1 = 0.0;
      double angle1 = 0.0;
      VyrQelStSplit::CheckSplitValidty(&_split, fold1, angle1);
      // The operator holds one split at a time: the first diagonal's measures must be taken before
      // it is set to the other.
      _split.SetObject(face);
      _split.SetSpliter(nodes[1 - diagonal]);
      bool other = false;
      if (_split.TopologicalStatus() >= VyrQelStOpTopologicallyValid)
      {
        double fold2 = 0.0;
        double angle2 = 0.0;
        VyrQelStSplit::CheckSplitValidty(&_split, fold2, angle2);
        // A fold outweighs an angle. Folds of 0.7 and 0.1 switch to the other diagonal; 0.1 and
        // 0.6 keep the first.
        const bool folded = (fold1 >= kFoldLimit || fold2 >= kFoldLimit) && fold2 <= fold1;
        // With a limit of 120, angles of 130 and 110 switch, but 115 and 90 do not, because the
        // first is already within the limit.
        const bool opened = fold1 < kFoldLimit && fold2 < kFoldLimit && angle1 >= _maxAngle && angle2 <= angle1;
        other = folded || opened;
      }
      if (!other)
      {
        // The operator still holds the rejected diagonal, so the first one is set and its status
        // computed again before executing.
        _split.SetObject(face);
        _split.SetSpliter(nodes[diagonal]);
        _split.TopologicalStatus();
      }
    }
    int count = 0;
    _split.Execute(count, nullptr);
    if (_check && count > 0)
      CollectSwapCandidates();
  }

  // The edge of each new triangle opposite the corner that the common edge does not touch.
  void CollectSwapCandidates()
  {
    // Filled by the split just executed, so it has to be read before the operator takes another
    // face.
    VyrQelStFace* const* triangles = _split.GetInfos()._NewTriangles;
    if (!triangles[0] || !triangles[1])
      return;
    int places[2] = {0, 0};
    if (!triangles[0]->GetCommonEdge(triangles[1], places))
      return;
    for (int t = 0; t < 2; ++t)
    {
      short n = 0;
      VyrQelStObject** edges = triangles[t]->GetFathers(n);
      if (n != 3 || !edges)
        continue;
      // Places 0, 1 and 2 of the common edge select edges 2, 0 and 1.
      if (VyrQelStObject* edge = edges[(places[t] + 2) % 3])
        _candidates.Add(edge);
    }
  }

  void SwapCandidates()
  {
    if (!_check)
      return;
    // Splits of neighbouring faces can collect the same edge twice.
    _candidates.RemoveDuplicates();
    int tried = 0;
    int swapped = 0;
    VyrQelStSwap::SwapForQuality(_studio, _candidates, _maxAngle, tried, swapped);
  }

  VyrIQelStudio* _studio;
  VyrQelStSplit _split;
  bool _check;
  double _maxAngle;
  VyrQelStListOfObjects _candidates{10};
};
}  // namespace

HRESULT VyrQelPatternMesher::SplitLargeAngles(VyrIQelStPartition* face, bool uniform, bool check)
{
  if (!face)
    return E_INVALIDARG;
  VyrIQelStudio* studio = face->GetStudio();
  if (!studio)
    return VYR_FAIL("the face has no studio");
  VyrQelStListOfObjects faces(10);
  face->GetComposition(VyrQelStTypeFace, faces);
  return SplitLargeAnglesOfFaces(studio, faces, uniform, check);
}

// Takes any list of faces, not just a whole partition; entries that are null or not quadrangles
// cast no vote.
HRESULT VyrQelPatternMesher::SplitLargeAnglesOfFaces(VyrIQelStudio* studio, VyrQelStListOfObjects& faces,
                                                     bool uniform, bool check)
{
  if (!studio)
    return E_INVALIDARG;
  LargeAngleSplit split(studio, check);
  return split.Run(faces, uniform);
}
