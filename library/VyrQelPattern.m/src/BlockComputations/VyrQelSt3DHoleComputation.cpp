// The cuts of a hole's wall: each mark, lowest first, cuts the part of the wall still above the
// marks before it by a closed curve around the axis, made of three paths on the support between
// points a third of a turn apart. The part below a cut takes the mark's lower type; the part above
// waits for the next mark, or takes the upper type after the last one.
#include "VyrQelSt3DHoleComputation.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQel3DHoleCutMark.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMath.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStPartitioningServices.h"
#include "VyrQelStVisu.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kRimTolerance = 1e-6;   // of the support's scale, on the rims
constexpr double kEndTolerance = 0.001;  // of the scale: a reference this near an end of the cut
constexpr int kCheckLevel = 2;
constexpr int kCutColour = 248;

VyrQelTessCurve* CurveOf(VyrIQelStPartition* edge)
{
  auto* line = edge ? dynamic_cast<VyrQelExtIStPartition1D*>(edge->GetImpl()) : nullptr;
  return line ? line->GetCurve() : nullptr;
}

void DeleteMarks(VyrQelArrayOfPtr& marks)
{
  for (VyrQel3DHoleCutMark* mark : VyrTyped<VyrQel3DHoleCutMark>(marks))
    delete mark;
  marks.RemoveAll();
}

// A boundary loop of a face: its edges with their orientations, and the closed curve over them.
struct Rim
{
  VyrQelStListOfPartitions edges{10};
  std::vector<int> orientations;
};

// The rims of a face (its loops around the axis).
std::vector<Rim> RimsOf(VyrIQelStPartition* face, const double direction[3], const double origin[3],
                        double tolerance)
{
  std::vector<Rim> rims;
  VyrQelStListOfPartitions contours(10);
  int* starts = nullptr;
  const int nbLoops = face->GetContours(contours, starts, 0);
  const std::unique_ptr<int[]> release(starts);
  if (nbLoops <= 0 || !starts)
    return rims;
  std::vector<int> orientationOf;
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = face->GetFathers(nbFathers);
  for (unsigned int i = 0; fathers && i < nbFathers; ++i)
    if (fathers[i] && fathers[i]->GetDimension() != 0)
      orientationOf.push_back(face->GetFatherOrientation(i));
  for (int l = 0; l < nbLoops; ++l)
  {
    Rim loop;
    VyrRawCollint ways;
    for (int k = starts[l]; k < starts[l + 1] && k < static_cast<int>(orientationOf.size()); ++k)
    {
      loop.edges.Add(contours[k]);
      loop.orientations.push_back(orientationOf[static_cast<std::size_t>(k)]);
      ways.Append(orientationOf[static_cast<std::size_t>(k)]);
    }
    VyrQelTessCurve* curve = nullptr;
    if (FAILED(VyrQelSt3DHoleComputation::CreateLoopCurve(loop.edges, ways, curve)) || !curve)
      continue;
    double* xyz = nullptr;
    const int n = curve->GetCoordinates(xyz);
    const bool rim = n > 0 && VyrQelMath::IsAMainBoundary(n, xyz, origin, direction, tolerance);
    delete[] xyz;
    curve->Release();
    if (rim)
      rims.push_back(std::move(loop));
  }
  return rims;
}

// The start point of each edge of a rim in loop direction, with the normal of the plane through
// the axis and that point.
std::vector<std::pair<VyrMathPoint, VyrMathVector>> EdgeStarts(const Rim& rim, const double direction[3],
                                                               const double origin[3])
{
  std::vector<std::pair<VyrMathPoint, VyrMathVector>> starts;
  const double along[3] = {origin[0] + direction[0], origin[1] + direction[1], origin[2] + direction[2]};
  for (int k = 0; k < rim.edges.GetNumberOf(); ++k)
  {
    const VyrQelTessCurve* curve = CurveOf(rim.edges[k]);
    if (!curve || curve->GetNumberOfPoints() == 0)
      continue;
    double start[3] = {};
    curve->GetCoordinatesAt(
        rim.orientations[static_cast<std::size_t>(k)] > 0 ? 0 : curve->GetNumberOfPoints() - 1, start);
    double normal[3] = {};
    VyrQelMath::ComputeNormal(origin, along, start, normal);
    starts.emplace_back(VyrMathPoint(start), VyrMathVector(normal));
  }
  return starts;
}

// The start of a rim's edge that lies nearest the plane through the axis and a start of the other
// rim's, on the same side: where the cut curve should begin, so that it meets both rims' vertices
// along one generator. False with more or fewer than two rims.
bool FindReferencePoint(VyrIQelStPartition* face, const double direction[3], const double origin[3],
                        double tolerance, double reference[3])
{
  const std::vector<Rim> rims = RimsOf(face, direction, origin, tolerance);
  if (rims.size() != 2)
    return false;
  const VyrMathPoint axisOrigin(origin);
  double best = std::numeric_limits<double>::max();
  for (const auto& [P, nP] : EdgeStarts(rims[0], direction, origin))
    for (const auto& [Q, nQ] : EdgeStarts(rims[1], direction, origin))
    {
      if (nP * nQ < 0.0)
        continue;
      if (const double distance = std::fabs(nP * (Q - axisOrigin)); distance < best)
      {
        best = distance;
        Q.GetCoord(reference);
      }
      if (const double distance = std::fabs(nQ * (P - axisOrigin)); distance < best)
      {
        best = distance;
        P.GetCoord(reference);
      }
    }
  return best < 0.5 * std::numeric_limits<double>::max();
}

// The mean height of a face's boundary without the cut: tells on which side of the cut it lies.
double MeanHeight(VyrIQelStPartition* face, VyrIQelStPartition* cut, const double direction[3],
                  const double origin[3])
{
  double sum = 0.0;
  int count = 0;
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = face ? face->GetFathers(nbFathers) : nullptr;
  for (unsigned int i = 0; fathers && i < nbFathers; ++i)
  {
    const VyrQelTessCurve* curve = fathers[i] == cut ? nullptr : CurveOf(fathers[i]);
    for (int k = 0; curve && k < curve->GetNumberOfPoints(); ++k)
    {
      double xyz[3] = {};
      double foot[3] = {};
      double height = 0.0;
      curve->GetCoordinatesAt(k, xyz);
      VyrQelMath::ProjectPointOnLine(xyz, origin, direction, foot, &height);
      sum += height;
      ++count;
    }
  }
  return count > 0 ? sum / count : 0.0;
}
}  // namespace

VyrQelSt3DHoleComputation::~VyrQelSt3DHoleComputation() = default;

namespace
{
// The cut of one face partition by the first mark, over the computation's state.
class WallCut
{
public:
  WallCut(VyrQelSt3DHoleComputation& computation, VyrQelArrayOfPtr& marks)
      : _computation(computation),
        _marks(marks)
  {}

  HRESULT Cut(VyrIQelStPartition* face)
  {
    if (_marks.Size() == 0)
      return E_UNEXPECTED;
    _mark = static_cast<VyrQel3DHoleCutMark*>(_marks[1]);
    VyrIQelStudio* studio = face->GetStudio();
    VyrQelTessSupport* support = studio ? studio->GetGeomSupport() : nullptr;
    if (!support)
      return Fail(VYR_FAIL("the face to cut has no support"));
    _scale = VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());
    const double tolerance = _scale * kRimTolerance;
    double direction[3] = {};
    double origin[3] = {};
    VyrQelSt3DHoleComputation::ComputeAxis(face, direction, origin);
    if (VyrMathVector(direction).SquareNorm() < kEpsilon)
      return Fail(VYR_FAIL("the face to cut has no axis"));

    double reference[3] = {};
    const bool referenced = FindReferencePoint(face, direction, origin, tolerance, reference);
    VyrQelTessCurve* curve = nullptr;
    if (const HRESULT made = MakeCutCurve(support, direction, origin, curve); FAILED(made))
      return Fail(made);
    if (referenced)
      StartAtReference(curve, reference);
    curve->SetClose();

    VyrQelStListOfPartitions parts(10);
    const HRESULT split = VyrQelStPartitioningServices::Split2D(face, curve, nullptr, nullptr,
                                                                _computation.ObjectNumber, parts);
    curve->Release();
    if (FAILED(split))
      return Fail(VYR_FAIL("the studio could not cut the face at the mark"));
    Record(face, parts, direction, origin);
    return parts.GetNumberOf() >= 3 ? S_OK : Fail(VYR_FAIL("the cut left one side only"));
  }

private:
  // A failed cut drops the marks left; the cuts already made stay in the studio.
  HRESULT Fail(HRESULT failure)
  {
    DeleteMarks(_marks);
    return failure;
  }

  // Three points a third of a turn apart at the mark's height, joined by paths on the support.
  HRESULT MakeCutCurve(VyrQelTessSupport* support, const double direction[3], const double origin[3],
                       VyrQelTessCurve*& curve)
  {
    double points[3][3] = {};
    std::copy_n(_mark->Point, 3, points[0]);
    VyrQelMath::ComputeRotation(points[0], origin, direction, 2.0 * std::numbers::pi / 3.0, points[1]);
    VyrQelMath::ComputeRotation(points[1], origin, direction, 2.0 * std::numbers::pi / 3.0, points[2]);
    auto* print = VyrQelTraceServices::_Print;
    print->TraPrint("********************COMPUTE CIRCULAR CURVE********************");
    print->TraPrint("\n Point initial ( %f , %f , %f ) \n ", points[0][0], points[0][1], points[0][2]);
    print->TraPrint("\n Point interm\xe9"
                    "diaire ( %f , %f , %f ) \n ",
                    points[1][0], points[1][1], points[1][2]);
    print->TraPrint("\n Point final ( %f , %f , %f ) \n ", points[2][0], points[2][1], points[2][2]);
    std::vector<std::unique_ptr<VyrQel2DPointOnSupport>> located;
    for (const auto& point : points)
    {
      located.push_back(std::make_unique<VyrQel2DPointOnSupport>(support, point));
      located.back()->LocateOnSupport(nullptr, 0);
    }
    VyrQelTessCurve* paths[3] = {};
    for (int k = 0; k < 3; ++k)
      paths[k] = located[static_cast<std::size_t>(k)]->ComputePath(
          located[static_cast<std::size_t>((k + 1) % 3)].get(), nullptr);
    const bool complete = paths[0] && paths[1] && paths[2];
    if (complete)
    {
      const int forwards[3] = {1, 1, 1};
      curve = new VyrQelTessCurve(3, paths, forwards);
    }
    for (VyrQelTessCurve* path : paths)
      if (path)
        path->Release();
    if (!complete)
      return VYR_FAIL("a path between the points of the cut is missing");
    if (curve->GetNumberOfPoints() < 2)
    {
      curve->Release();
      curve = nullptr;
      return VYR_FAIL("the paths of the cut make no curve");
    }
    curve->SetClose();
    return S_OK;
  }

  // Turns the closed curve so that it starts where it passes nearest the reference point.
  void StartAtReference(VyrQelTessCurve*& curve, const double reference[3]) const
  {
    VyrQelTraceServices::_Print->TraPrint("\n Point de r\xe9"
                                          "f\xe9"
                                          "rence ( %f , %f , %f ) \n ",
                                          reference[0], reference[1], reference[2]);
    double closest[3] = {};
    double at = 0.0;
    double distance = 0.0;
    curve->ClosestPoint(reference, closest, at, distance);
    const int n = curve->GetNumberOfPoints();
    const double length = curve->GetAbscissa()[n - 1];
    const double margin = kEndTolerance * _scale;
    if (at <= margin || at >= length - margin)
      return;
    VyrQelTessCurve* first = nullptr;
    VyrQelTessCurve* second = nullptr;
    curve->Split(at, first, second);
    if (first && second)
    {
      VyrQelTessCurve* pieces[2] = {second, first};
      const int forwards[2] = {1, 1};
      auto* turned = new VyrQelTessCurve(2, pieces, forwards);
      if (turned->GetNumberOfPoints() >= 2)
      {
        curve->Release();
        curve = turned;
      }
      else
        turned->Release();
    }
    if (first)
      first->Release();
    if (second)
      second->Release();
  }

  // The types of the two sides; the side that lies lower along the axis takes the lower type.
  void Record(VyrIQelStPartition* face, VyrQelStListOfPartitions& parts, const double direction[3],
              const double origin[3])
  {
    VyrQelMapPtrToInt& types = _computation.PartitionTypes;
    types.Remove(face);
    VyrIQelStPartition* below = parts.GetNumberOf() > 1 ? parts[1] : nullptr;
    VyrIQelStPartition* above = parts.GetNumberOf() > 2 ? parts[2] : nullptr;
    if (below && above &&
        MeanHeight(below, parts[0], direction, origin) > MeanHeight(above, parts[0], direction, origin))
      std::swap(below, above);
    const bool last = _marks.Size() == 1;
    if (below)
      types.Add(below, _mark->LowerType);
    if (above)
      types.Add(above, last ? _mark->UpperType : static_cast<int>(VyrQelSt3DHoleComputation::ToCut));
    delete _mark;
    _marks.RemovePosition(1);
    VyrIQelStudio* studio = parts.GetNumberOf() > 0 ? parts[0]->GetStudio() : nullptr;
    if (VyrQelStVisu* visu = studio ? studio->GetVisu() : nullptr)
      visu->ShowEntityFlagged(parts[0], kCutColour, 1);
  }

  VyrQelSt3DHoleComputation& _computation;
  VyrQelArrayOfPtr& _marks;
  VyrQel3DHoleCutMark* _mark = nullptr;
  double _scale = 1.0;
};
}  // namespace

HRESULT VyrQelSt3DHoleComputation::Compute()
{
  if (!Studio || !Partition)
    return E_UNEXPECTED;
  VyrIQelStudio* owner = Partition->GetStudio();
  VyrQelTessSupport* support = Studio->GetGeomSupport();
  if (!owner || !support)
    return E_UNEXPECTED;
  const double tolerance = VyrTolerance::ConvertScaleCategoryToScale(support->GetScale()) * kRimTolerance;

  double direction[3] = {};
  double origin[3] = {};
  // The search answers S_OK when no face is a cylinder or a cone, the direction left at zero.
  if (FAILED(ComputeAxis(Partition, direction, origin)) || VyrMathVector(direction).SquareNorm() < kEpsilon)
    return VYR_FAIL("the wall has no axis");

  VyrQelArrayOfPtr marks;
  int status = ComputeMarks;
  const HRESULT result =
      ComputeCircularCurves(Partition, direction, origin, MeshSize, tolerance, status, marks);
  if (marks.Size() == 0)
    PartitionTypes.ModifyValue(Partition, FreeBlock);

  // The walk reads the count again at each step: every cut adds the parts it makes.
  WallCut cutter(*this, marks);
  for (int index = 0; index < PartitionTypes.Size(); ++index)
  {
    void* key = nullptr;
    int type = 0;
    if (!PartitionTypes.GetElement(index, key, type) || type != ToCut)
      continue;
    if (const HRESULT cut = cutter.Cut(static_cast<VyrIQelStPartition*>(key)); FAILED(cut))
    {
      DeleteMarks(marks);
      return cut;
    }
  }
  DeleteMarks(marks);
  Studio->Check(kCheckLevel);
  return result;
}
