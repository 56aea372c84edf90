// A curve on the support through a chain of coordinates.
#include "VyrQelTessCurveServices.h"

#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"

#include <cfloat>
#include <vector>

namespace
{
// Squared, because it is compared with squared distances, which need no root.
constexpr double kCoincident2 = DBL_EPSILON * DBL_EPSILON;

// The piece from `from` to `to` on the support, or against it when only the other way is found.
void AppendPiece(const VyrQel2DPointOnSupport& from, const VyrQel2DPointOnSupport& to,
                 std::vector<VyrQelTessCurve*>& pieces, std::vector<int>& orientations)
{
  if (VyrQelTessCurve* forward = from.ComputePath(&to, nullptr))
  {
    pieces.push_back(forward);
    orientations.push_back(1);
  }
  else if (VyrQelTessCurve* backward = to.ComputePath(&from, nullptr))
  {
    pieces.push_back(backward);
    // The path runs from `to` to `from`, so -1 marks it as reversed; both vectors grow together
    // and stay index-aligned.
    orientations.push_back(-1);
  }
}
}  // namespace

// Links each located point to the last one kept, starting at p1 and closing at p2 if that lies
// apart. Returns null for a missing end, a count that is not a positive multiple of three, or no
// pieces.
VyrQelTessCurve* VyrQelTessCurveServices::CreateCurveFromCoordinates(VyrQel2DPointOnSupport* p1,
                                                                     VyrQel2DPointOnSupport* p2,
                                                                     VyrRawColldouble& coordinates)
{
  const int count = coordinates.Size();
  if (!p1 || !p2 || count < 3 || count % 3 != 0)
    return nullptr;
  VyrQel2DPointOnSupport a(*p1);
  VyrQel2DPointOnSupport b(*p1);
  std::vector<VyrQelTessCurve*> pieces;
  std::vector<int> orientations;
  // Indices start at 1: six values give i = 1 and 4, and 7 ends the loop.
  for (int i = 1; i + 2 <= count; i += 3)
  {
    const double xyz[3] = {coordinates[i], coordinates[i + 1], coordinates[i + 2]};
    a.SetCoordinates(xyz);
    // Skipping leaves b in place, so the next triple is measured from the last kept point.
    if (VyrMathPoint(a.GetCoordinates()).SquareDistanceTo(b.GetCoordinates()) < kCoincident2)
      continue;
    a.LocateOnSupport(nullptr, 0, 0, nullptr);
    AppendPiece(b, a, pieces, orientations);
    b = a;
  }
  if (VyrMathPoint(p2->GetCoordinates()).SquareDistanceTo(b.GetCoordinates()) > kCoincident2)
    AppendPiece(b, *p2, pieces, orientations);
  if (pieces.empty())
    return nullptr;
  auto* curve = new VyrQelTessCurve(static_cast<int>(pieces.size()), pieces.data(), orientations.data());
  // Drops the local references only after the constructor has read the pieces.
  for (VyrQelTessCurve* piece : pieces)
    piece->Release();
  return curve;
}
