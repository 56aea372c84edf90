// The side choice of the propagation operator as rules over the facts of an area: which side of a
// strip may go, and what becomes of the side whose edge is not kept.

#include "VyrQelTopAreaOperSimplifyPropagation.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace
{
constexpr double kFlatFaceAngle = 110.0;  // degrees: a side whose faces open wider stays
constexpr double kSharpTurn = 20.0;       // degrees: below this turning an edge is nearly straight
constexpr double kLockRatio = 0.095;
constexpr double kStraightLockRatio = 0.075;
constexpr double kDegenerateLength = 1e-6;   // of the scale: an edge of no length
constexpr double kDefaultCloseAngle = 35.0;  // degrees

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

VyrTrace* AlwaysPrint() { return VyrQelTraceServices::_Print; }
VyrTrace* TopologyPrint() { return VyrQelTopPrint::Get() ? VyrQelTraceServices::_Print : nullptr; }

using Inputs = VyrQelTopAreaOperSimplifyPropagation::SideChoiceInputs;
using Facts = VyrQelTopAreaOperSimplifyPropagation::SideChoiceFacts;

// One side choice made or not: the cascade goes on while a rule answers nothing.
constexpr int kNone = -100;

int OnlyOne(const Inputs::Criterion& c, int side1, int side2)
{
  if (c.side[0] && !c.side[1])
    return side1;
  if (c.side[1] && !c.side[0])
    return side2;
  return kNone;
}

// The steps of the cascade over the shared facts; each answers a choice or kNone.
class SideChoiceCascade
{
public:
  SideChoiceCascade(const Facts& facts, Inputs& inputs) : _F(facts), _In(inputs) {}

  HRESULT Run(int& choice)
  {
    choice = 0;
    int decided = kNone;
    const HRESULT hr = ReasonsToStay(decided);
    if (FAILED(hr))
      return hr;
    if (decided != kNone)
      return choice = decided, S_OK;
    if ((decided = SmallArea()) != kNone)
      return choice = decided, S_OK;
    if ((decided = FaceAngles()) != kNone)
      return choice = decided, S_OK;
    for (int (SideChoiceCascade::*rule)() :
         {&SideChoiceCascade::Corners, &SideChoiceCascade::Criterion18, &SideChoiceCascade::Criterion17,
          &SideChoiceCascade::Criterion16})
      if ((decided = (this->*rule)()) != kNone)
        return choice = decided, S_OK;
    if (KeptByFillet())
      return choice = 0, S_FALSE;
    for (int (SideChoiceCascade::*rule)() :
         {&SideChoiceCascade::Criterion5, &SideChoiceCascade::Criterion7, &SideChoiceCascade::Criteria8And9,
          &SideChoiceCascade::Criterion19})
      if ((decided = (this->*rule)()) != kNone)
        return choice = decided, S_OK;
    choice = CoveredLengths();
    return S_OK;
  }

private:
  // Criteria 1 and 2, and the tangency of free edges: a side with a reason to stay keeps its edge.
  HRESULT ReasonsToStay(int& decided)
  {
    Inputs::Criterion a, b;
    HRESULT hr = _In.Evaluate(1, a);
    if (FAILED(hr))
      return hr;
    hr = _In.Evaluate(2, b);
    if (FAILED(hr))
      return hr;
    _Reason[0] = a.side[0] || b.side[0];
    _Reason[1] = a.side[1] || b.side[1];
    const bool stays1 = _Reason[0] || _In.HasFreeEdgeTangency(1);
    const bool stays2 = _Reason[1] || _In.HasFreeEdgeTangency(2);
    // With one side to keep, the judgement of the other decides unless it makes no choice: then
    // the rules after this one do.
    if (stays1 != stays2)
    {
      const int judged = _In.CheckSideInactivation(stays1 ? 1 : 2);
      if (judged != 0)
        decided = judged;
      return S_OK;
    }
    if (!stays1)
      return S_OK;
    if (_F.closed)
      return decided = -1, S_OK;
    // A specification or a constraint is what makes criterion 2 worth keeping a side for.
    bool b1 = b.side[0], b2 = b.side[1];
    const bool dropped1 = b1 && _In.IsWithoutSpec(1);
    const bool dropped2 = b2 && _In.IsWithoutSpec(2);
    if (dropped1)
      b1 = false;
    if (dropped2)
      b2 = false;
    if (a.side[0] || b1)
      decided = (a.side[1] || b2) ? -1 : (dropped2 ? 0 : 3);
    else
      decided = (a.side[1] || b2) ? (dropped1 ? 0 : 2) : 0;
    return S_OK;
  }

  int SmallArea()
  {
    const double* r = _F.boundingRatio;
    const double* l = _F.edgeLength;
    if (_F.sameEdge || !(r[0] < 0.1 && r[1] < 0.1) || !(r[0] * l[0] < 0.5 * _F.minSize) ||
        !(r[1] * l[1] < 0.5 * _F.minSize) || _F.degreeOneVertex)
      return kNone;
    if (VyrTrace* print = AlwaysPrint())
      print->TraPrint("Too small thin area:%u, edgeSide1=%u, edgeSide2=%u, will be deleted\n", _F.areaTag,
                      _F.edgeTags[0], _F.edgeTags[1]);
    return 1;
  }

  // Criterion 4 and, after its both-sides branch, the check of a pointed area's dropped side.
  int FaceAngles()
  {
    Inputs::Criterion f;
    if (FAILED(_In.Evaluate(4, f)))
      return kNone;
    if (!f.side[0] && !f.side[1])
      return _F.open && !_F.pointed ? ByNormals() : kNone;
    if (f.side[1] && !f.side[0])
      return _In.HasFaceAngleBelow60(1) ? 1 : 2;
    if (f.side[0] && !f.side[1])
      return _In.HasFaceAngleBelow60(2) ? 1 : 3;
    // Both sides' faces meet above the tangency angle: the side whose faces turn the less goes; when
    // both turn a lot, the configuration of the faces decides. A pointed area's choice is checked
    // whichever way it was made.
    const double a1 = f.value[0], a2 = f.value[1], limit = _F.referenceAngle;
    if (a1 <= limit && a2 <= limit)
      return kNone;
    int choice = 0;
    if (a1 > limit && a2 <= limit)
      choice = 3;
    else if (a2 > limit && a1 <= limit)
      choice = 2;
    else
    {
      if (_F.closed && a1 > Radians(80.0) && a2 > Radians(80.0))
        choice = _In.AngleConfiguration();
      if ((choice == 0 || choice == 1) && _F.open && !_F.pointed)
        choice = TangentOrFlat(choice);
    }
    choice = PointedCheck(choice);
    return choice != 0 ? choice : kNone;
  }

  int ByNormals()
  {
    double v[2];
    for (int k = 0; k < 2; ++k)
      v[k] = _Reason[k] ? -1.0 : _In.NormalAngleRatio(k + 1);
    if (v[0] < 0.0 && v[1] < 0.0)
      return 1;
    if (v[0] > 0.9 && v[1] > 0.9)
      return v[0] > v[1] ? 3 : 2;
    if (v[0] > 0.9 && v[1] >= 0.0)
      return 3;
    if (v[1] > 0.9 && v[0] >= 0.0)
      return 2;
    return kNone;
  }

  int TangentOrFlat(int choice)
  {
    double maxWidth = 0.0, minWidth = 0.0;
    if (FAILED(_In.GetWidths(maxWidth, minWidth)))
      return choice;
    if (minWidth < 0.1 * maxWidth && minWidth < 0.002 * _F.scaleFactor && maxWidth >= 0.5 * _F.minSize &&
        minWidth <= _F.minSize / 5.0)
    {
      if (VyrTrace* print = AlwaysPrint())
        print->TraPrint("Tangency edges detected for opened area: %u\n", _F.areaTag);
      return 6;
    }
    if (_F.closed && maxWidth < 0.1001 * _F.minSize)
    {
      double side1 = 0.0, side2 = 0.0;
      if (SUCCEEDED(_In.GetPropagationSideLengths(side1, side2)))
        return side2 > side1 ? 2 : 3;
    }
    return choice;
  }

  int PointedCheck(int choice)
  {
    if (!_F.pointed || (choice != 2 && choice != 3))
      return choice;
    const int dropped = choice == 2 ? 0 : 1;
    const double length = _F.edgeLength[dropped];
    if (2.0 * _F.meshSize > length && _F.sideLength[dropped] > 0.8 * length &&
        _In.VerifyAngleAtVertices(dropped + 1) > 0)
    {
      if (VyrTrace* print = AlwaysPrint())
        print->TraPrint("ComputeAreaSimplificationChoice:VerifyAngleAtVertices Area = %u, edgeToVerif=%u\n",
                        _F.areaTag, _F.edgeTags[dropped]);
      return 1;
    }
    return choice;
  }

  int Corners()
  {
    Inputs::Criterion c;
    if (FAILED(_In.Evaluate(6, c)))
      return kNone;
    const bool* k = c.corner;
    if ((k[0] || k[1]) && !k[2] && !k[3])
      return 2;
    if ((k[2] || k[3]) && !k[0] && !k[1])
      return k[2] && k[3] ? 5 : 3;
    return kNone;
  }

  int Criterion18()
  {
    Inputs::Criterion c;
    if (FAILED(_In.Evaluate(18, c)))
      return kNone;
    const int choice = OnlyOne(c, 3, 2);
    if (choice == 3)
      if (VyrTrace* print = TopologyPrint())
        print->TraPrint(" *****>>>   Area : %u edgeSide1 : %u,  side1Angle = %f side2Angle = %f \n ",
                        _F.areaTag, _F.edgeTags[0], c.value[0], c.value[1]);
    return choice;
  }

  int Criterion17()
  {
    Inputs::Criterion c;
    return FAILED(_In.Evaluate(17, c)) ? kNone : OnlyOne(c, 4, 5);
  }

  int Criterion16()
  {
    Inputs::Criterion c;
    if (FAILED(_In.Evaluate(16, c)))
      return kNone;
    if (!c.side[0] || !c.side[1])
      return OnlyOne(c, 3, 2);
    double maxWidth = 0.0, minWidth = 0.0;
    if (FAILED(_In.GetWidths(maxWidth, minWidth)) || !(maxWidth < 0.1 * _F.minSize) ||
        !_In.HaveDifferentCurves())
      return kNone;
    const double lens = _In.LensMaxDistance();
    return lens >= 0.0 && lens < 0.1 * _F.minSize ? 4 : kNone;
  }

  // Both sides on the same fillet side, far enough from other areas and wide enough once the nodes
  // move off their constraints: the area is kept unless both edges are sharp.
  bool KeptByFillet()
  {
    if (!_F.open || _F.pointed || !_In.OnSameFilletSide())
      return false;
    double distance = 0.0;
    if (!_In.GetDistanceToOtherAreas(distance) || distance < 2.0 * _F.meshSize || !(_F.maxDisplacement > 0.0))
      return false;
    double maxWidth = 0.0, minWidth = 0.0;
    if (FAILED(_In.GetWidths(maxWidth, minWidth)) || !(minWidth > 0.8 * _F.minSize) ||
        !(minWidth + _F.maxDisplacement > _F.minSize))
      return false;
    const double a1 = _In.FaceAngle(1), a2 = _In.FaceAngle(2);
    return !(a1 > 45.0 && a2 > 45.0);
  }

  int Criterion5()
  {
    Inputs::Criterion c;
    return FAILED(_In.Evaluate(5, c)) ? kNone : OnlyOne(c, 2, 3);
  }

  int Criterion7()
  {
    Inputs::Criterion c;
    if (FAILED(_In.Evaluate(7, c)))
      return kNone;
    if (!c.side[0] || !c.side[1])
      return OnlyOne(c, 2, 3);
    const double x1 = c.value[0], x2 = c.value[1];
    if (x1 > 0.99 && x2 < 0.5)
      return 2;
    if (x2 > 0.99 && x1 < 0.5)
      return 3;
    if (x1 > 0.7 && x2 < 0.3)
      return 2;
    if (x2 > 0.7 && x1 < 0.3)
      return 3;
    return kNone;
  }

  int Criteria8And9()
  {
    Inputs::Criterion c8, c9;
    if (FAILED(_In.Evaluate(8, c8)) || FAILED(_In.Evaluate(9, c9)))
      return kNone;
    if (c9.side[0] && c9.side[1])
    {
      const double x1 = c9.value[0], x2 = c9.value[1], top = std::max(x1, x2);
      if (top > 2.220446049250313e-16 && std::fabs(x1 - x2) > 0.25 * top)
        return x2 > x1 ? 2 : 3;
      return kNone;
    }
    if (c8.side[0])
      return 3;
    if (c8.side[1])
      return 2;
    return kNone;
  }

  int Criterion19()
  {
    Inputs::Criterion c;
    return FAILED(_In.Evaluate(19, c)) ? kNone : OnlyOne(c, 2, 3);
  }

  int CoveredLengths() const
  {
    const double c1 = _F.boundingRatio[0] * _F.edgeLength[0];
    const double c2 = _F.boundingRatio[1] * _F.edgeLength[1];
    if (_F.sameEdge)
      return c1 > _F.maxSize && c2 > _F.maxSize ? (c1 > c2 ? 2 : 3) : 0;
    return c2 > c1 ? 2 : 3;
  }

  const Facts& _F;
  Inputs& _In;
  bool _Reason[2] = {false, false};  // criterion 1 or 2 holds for the side
};
}  // namespace

HRESULT VyrQelTopAreaOperSimplifyPropagation::SideChoiceRules(const SideChoiceFacts& facts,
                                                              SideChoiceInputs& inputs, int& choice)
{
  return SideChoiceCascade(facts, inputs).Run(choice);
}

int VyrQelTopAreaOperSimplifyPropagation::SideInactivationRules(const SideInactivationFacts& facts,
                                                                SideInactivationInputs& inputs)
{
  int vertexAnswer = facts.droppedIsEdge1 ? 2 : 3;
  const int wholeEdgeAnswer = facts.droppedIsEdge1 ? 4 : 5;
  const double a1 = facts.faceAngle[0], a2 = facts.faceAngle[1];
  const double dropped = facts.droppedIsEdge1 ? a1 : a2;
  if (facts.closedSurface && a1 > 0.0 && a2 > 0.0)
  {
    if (a1 > 80.0 && a2 > 80.0)
    {
      vertexAnswer = inputs.AngleConfiguration();
      if (vertexAnswer == 1)
        return 1;
    }
    if (dropped > kFlatFaceAngle)
      return 1;
  }
  // The share of the dropped side along its edge; an edge of no length is all side.
  const double length = facts.otherEdgeLength;
  const double share = length <= facts.scaleFactor * kDegenerateLength ? 1.0 : facts.otherSideLength / length;
  if (share > 0.9 || facts.meshSize > (1.0 - share) * length)
    return dropped > kFlatFaceAngle ? 1 : wholeEdgeAnswer;
  const double turning = inputs.TurningAngle();
  const double ratio = turning > 0.0 && turning < kSharpTurn ? kStraightLockRatio : kLockRatio;
  const int lock = inputs.IsNeededToLock(ratio);
  if (lock < 0)
    return vertexAnswer;
  if (lock == 0 || lock == 4)
    return inputs.OnFilletSide() ? vertexAnswer : wholeEdgeAnswer;
  if (lock == 2 && dropped > kFlatFaceAngle)
    return 1;
  return vertexAnswer;
}

double VyrQelTopAreaOperSimplifyPropagation::ParseCloseAngle(const char* text)
{
  if (!text || !*text)
    return kDefaultCloseAngle;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  while (end && (*end == ' ' || *end == '\t'))
    ++end;
  if (end == text || *end || !std::isfinite(value) || !(value > 0.0))
    return kDefaultCloseAngle;
  return value;
}
