// The partitioning of holes: the boxes around holes are cut out of their faces in the work studio
// of the subset manager, corners first (edge splits), then the sides that cross the face (face
// splits); the hole specs and the supports of the hole features follow the new pieces.
#include "VyrQelStHolePartitionning.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStBoxAroundHoleManager.h"
#include "VyrQelStHoleBox.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStPartitioningServices.h"
#include "VyrQelStSpecValues.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <vector>

namespace
{
constexpr int kFaceSide = 2;  // a side type: the side crosses a face partition
constexpr int kSides = 4;
constexpr double kMiddle = 0.5;
constexpr int kMaxCopiedLayers = 3;

// The format must hold exactly one %d, which the tag fills.
void Trace(const char* format, int tag)
{
  VyrQelTraceServices::_Print->TraPrint(format, tag);
}

// Gives -1 when there is no box or the box has no hole, so a trace can be written without checking
// first.
int Tag(const VyrQelStHoleBox* box)
{
  return box && box->Hole ? static_cast<int>(box->Hole->GetTag()) : -1;
}

// Point indices start at 0 here. An index past the end of the list gives null, and callers take
// null as a corner that lies on no partition.
VyrIQelStPartition* PointPartition(const VyrQelStHoleBox* box, int point)
{
  return point < box->PointPartitions.GetNumberOf() ? box->PointPartitions[point] : nullptr;
}

// The piece of the work studio that stands for `main` at a point.
VyrIQelStPartition* Piece(VyrQelStudioSubsetManager* subsets, VyrIQelStPartition* main, const double* point)
{
  // Callers read the result through its dimension: 0 is a vertex, 1 an edge, 2 a face. A null main
  // partition and a failed lookup both give null.
  VyrIQelStPartition* work = nullptr;
  if (!main || FAILED(subsets->FindPartition(main, work, point)))
    return nullptr;
  return work;
}

// The shortest path on the support between two points, or null.
VyrQelTessCurve* Path(VyrIQelStudio* studio, const double from[3], const double to[3])
{
  // Both ends are located on the support before the path is computed. The caller owns the returned
  // curve and must call Release on it.
  VyrQel2DPointOnSupport start(studio->GetGeomSupport(), from);
  VyrQel2DPointOnSupport end(studio->GetGeomSupport(), to);
  start.LocateOnSupport(nullptr, 1);
  end.LocateOnSupport(nullptr, 1);
  return start.ComputePath(&end, nullptr);
}

// The point of a path halfway along it.
void Middle(VyrQelTessCurve* path, double xyz[3])
{
  int segment = 0;
  // The position is a length along the curve, not a ratio: on a path of length 10 the point is
  // taken at 5.
  path->GetCoorOnTess(kMiddle * path->GetLength(-1), segment, xyz);
}
}  // namespace

VyrQelStHolePartitionning::VyrQelStHolePartitionning(VyrIQelStudio* studio) : _Studio(studio) {}

VyrQelStHolePartitionning::~VyrQelStHolePartitionning()
{
  // The box manager is created in Analyze and belongs to this object, as do the boxes' lookups
  // made through it.
  delete _BoxManager;
}

// Null when there is no studio or when its subset manager is of another type, so each caller tests
// the result before using it.
VyrQelStudioSubsetManager* VyrQelStHolePartitionning::GetSubsets() const
{
  return _Studio ? dynamic_cast<VyrQelStudioSubsetManager*>(_Studio->GetSubsetManager()) : nullptr;
}

HRESULT VyrQelStHolePartitionning::Analyze(VyrBaseUnknown* selection, VyrIQelStPartition* partition)
{
  if (!_Studio)
    return E_FAIL;
  // The boxes are computed once per object. With a box manager already in place, the selection and
  // partition of a later call are not looked at.
  if (_BoxManager)
    return S_OK;
  _BoxManager = new VyrQelStBoxAroundHoleManager(_Studio);
  if (const HRESULT initialized = _BoxManager->Initialize(2); FAILED(initialized))
  {
    VyrQelTraceServices::_Print->TraPrint("     Failed VyrQelStHolePartitionning::Analyze::Initialize\n");
    return initialized;
  }
  // The selection narrows the search to a face, the partition to one contour.
  auto* face = dynamic_cast<VyrIQelStPartition*>(selection);
  // A selection that is null or is not a partition reaches this call as a null face.
  if (const HRESULT computed = _BoxManager->Compute(face, partition); FAILED(computed))
  {
    VyrQelTraceServices::_Print->TraPrint("     Failed VyrQelStHolePartitionning::Analyze::Compute\n");
    return computed;
  }
  _NbHoleBoxes = _BoxManager->GetNumberOfBoxes();
  return S_OK;
}

// Makes sure the work studio holds a copy of the face of each box, because the later lookups and
// splits act on the pieces of the work studio and not on the main partitions.
HRESULT VyrQelStHolePartitionning::LoadDomains()
{
  VyrQelStudioSubsetManager* subsets = GetSubsets();
  VyrIQelStudio* work = subsets ? subsets->GetWorkStudio() : nullptr;
  if (!_Studio || !_BoxManager || !work)
    return VYR_FAIL("there is no studio, box manager or work studio");
  for (int i = 0; i < _BoxManager->GetNumberOfBoxes(); ++i)
  {
    VyrQelStHoleBox* box = _BoxManager->GetBox(i);
    if (!box)
      return E_INVALIDARG;
    bool loaded = false;
    // A piece remembers the main partition it came from through GetExported. Two holes in one face
    // therefore cause a single import: the second box finds the piece brought in for the first.
    for (VyrIQelStPartition* piece = work->GetFirstPartition(); piece && !loaded; piece = piece->GetNext())
      loaded = piece->GetExported() == box->Face;
    if (loaded)
      continue;
    VyrIQelStPartition* imported = nullptr;
    work->Import(box->Face, imported, 0, 0, &subsets->GetPartitionCounterRef());
    // The outcome is judged by the returned piece, not by the return code of the import.
    if (!imported)
      return VYR_FAIL("a hole's face is not imported into the work studio");
  }
  return S_OK;
}

// Runs analysis, loading and cutting in that order. A failing step is traced and turns the result
// into S_FALSE, but the next step is still tried. Only a missing studio gives E_FAIL, so a caller
// testing with FAILED does not notice a partial result.
HRESULT VyrQelStHolePartitionning::Compute(VyrBaseUnknown* selection, VyrIQelStPartition* partition)
{
  if (!_Studio)
    return E_FAIL;
  HRESULT result = S_OK;
  if (!_BoxManager && FAILED(Analyze(selection, partition)))
  {
    VyrQelTraceServices::_Print->TraPrint("     Failed VyrQelStHolePartitionning::Compute::Analyze\n");
    result = S_FALSE;
  }
  if (FAILED(LoadDomains()))
  {
    VyrQelTraceServices::_Print->TraPrint("     Failed VyrQelStHolePartitionning::Compute::LoadDomains\n");
    result = S_FALSE;
  }
  if (FAILED(ComputeHolePartitionning()))
  {
    VyrQelTraceServices::_Print->TraPrint("     Failed VyrQelStHolePartitionning::Compute::ComputeHolePartitionning\n");
    result = S_FALSE;
  }
  return result;
}

// Treats the valid boxes one after the other: corners, choice of the sides to cut, face split,
// check, then corners again. A failure on one box is traced and the loop goes on, so the return
// value is S_OK even when some boxes were not cut; the totals traced at the end tell how many.
HRESULT VyrQelStHolePartitionning::ComputeHolePartitionning()
{
  VyrQelStudioSubsetManager* subsets = GetSubsets();
  if (!_BoxManager || !_Studio || !subsets || !subsets->GetWorkStudio())
    return E_FAIL;
  int boxesTreated = 0;
  int boxesFailed = 0;
  double segmentsTreated = 0.0;
  double segmentsFailed = 0.0;
  for (int i = 0; i < _BoxManager->GetNumberOfBoxes(); ++i)
  {
    VyrQelStHoleBox* box = _BoxManager->GetBox(i);
    if (!box || box->State != VyrQelStHoleBoxValid)
      continue;
    const int tag = Tag(box);
    ++boxesTreated;
    // The helpers that locate points and build paths work on the geometric support of the studio,
    // so the face of this box has to be activated before any of them runs.
    _Studio->ActivateSupport(box->Face);
    if (FAILED(PartitioningHole1D(box, subsets)))
    {
      Trace("     Failed VyrQelStHolePartitionning::ComputeHolePartitionning::PartitioningHole1D holebox : %d\n", tag);
      continue;
    }
    Runs runs;
    if (FAILED(ComputeCurveToSplit(box, runs)))
    {
      Trace("     Failed VyrQelStHolePartitionning::ComputeHolePartitionning::ComputeCurveToSplit holebox : %d\n", tag);
      continue;
    }
    // No side crosses the face, or the box does not have four typed sides: there is no face to
    // split, and the corner splits already made stay.
    if (runs.count == 0)
      continue;

    // Turns false once a cut is given up. The segment check is then skipped, but the corner pass
    // and the lookup of the hole center below still take place.
    bool cut = true;
    // With four sides, two runs that were not joined are always single opposite sides, 1 and 3 or
    // 2 and 4. The first side of each run is thus the whole run. Sides count from 1 and
    // SegmentPartitionning expects a count from 0, hence the minus one.
    if (runs.count == 2)
    {
      for (int r = 0; r < 2 && cut; ++r)
        if (FAILED(SegmentPartitionning(box, subsets, runs.sides[r][0] - 1)))
        {
          Trace("     Failed VyrQelStHolePartitionning::PartitioningHole2D::SegmentPartitionning : holebox -> %d\n", tag);
          cut = false;
        }
    }
    else
    {
      // Unused entries of a run are 0 and sides start at 1, so the first 0 ends the run. The bound
      // is tested first because a run of four sides has no 0 after it.
      int length = 0;
      while (length < kSides && runs.sides[0][length] != 0)
        ++length;
      // Four sides in the run mean a closed loop around the hole. A corner that has no piece, or
      // that already sits on a vertex, rejects the box. It is counted as failed here because the
      // check that normally counts it will not run.
      if (length == kSides)
        for (int p = 0; p < kSides && cut; ++p)
        {
          VyrIQelStPartition* piece = Piece(subsets, PointPartition(box, p), box->Points[p]);
          if (!piece || piece->GetDimension() == 0)
          {
            Trace("     Failed VyrQelStHolePartitionning::PartitioningHole2D unexpected Father found : holebox -> %d\n",
                  tag);
            ++boxesFailed;
            cut = false;
          }
        }
      if (cut && FAILED(CurvePartitionning(box, subsets, length, runs.ends[0])))
      {
        Trace("     Failed VyrQelStHolePartitionning::PartitioningHole2D::CurvePartitionning : holebox -> %d\n", tag);
        cut = false;
      }
    }
    // The split methods return S_OK for many cuts they skip, so success is established by looking
    // for the new edges rather than by their return codes.
    if (cut && FAILED(CheckSegmentCreation(box, subsets, boxesFailed, segmentsTreated, segmentsFailed)))
      Trace("     Failed VyrQelStHolePartitionning::PartitioningHole2D::CheckSegmentCreation : holebox -> %d\n", tag);

    // The corners of the new edges become vertices too.
    if (FAILED(PartitioningHole1D(box, subsets)))
    {
      Trace("     Failed VyrQelStHolePartitionning::PartitioningHole1D holebox : %d\n", tag);
      continue;
    }
    double center[3];
    if (FAILED(VyrQelStBoxAroundHoleManager::GetHoleCenter(box, center)))
      Trace("     Failed VyrQelStHolePartitionning::GetHoleCenter  Fail find center: holebox -> %d\n", tag);
    else if (!Piece(subsets, box->Face, center))
      Trace("     Failed VyrQelStHolePartitionning::FindPartition  Fail find domain: holebox -> %d\n", tag);
  }
  // The counts of segments are doubles to suit %f and the division: 1 failed out of 4 treated
  // prints 25. Without any treated segment the percentage is 0, which avoids dividing by zero.
  VyrQelTraceServices::_Print->TraPrint("\n     Segment treated : %f , Segment failed : %f , Partition 2D fail Percentage : %f\n",
                                        segmentsTreated, segmentsFailed,
                                        segmentsTreated > 0.0 ? segmentsFailed / segmentsTreated * 100.0 : 0.0);
  VyrQelTraceServices::_Print->TraPrint("\n     Box treated : %d , Box failed : %d ,( %f )\n", boxesTreated, boxesFailed,
                                        boxesFailed > 0 && boxesTreated > 0 ? 100.0 * boxesFailed / boxesTreated : 0.0);
  return S_OK;
}

// Turns the corners that lie on an edge into vertices by splitting that edge. A corner that is
// already a vertex is left alone, so the method can run both before and after the face split. It
// stops at the first edge that does not split and returns S_FALSE, which a FAILED test lets
// through.
HRESULT VyrQelStHolePartitionning::PartitioningHole1D(VyrQelStHoleBox* box, VyrQelStudioSubsetManager* subsets)
{
  if (!box || !subsets)
    return E_INVALIDARG;
  if (!_Studio)
    return VYR_FAIL("the partitioning has no studio");
  for (int p = 0; p < box->NbPoints; ++p)
  {
    VyrIQelStPartition* on = PointPartition(box, p);
    if (!on)
      continue;
    VyrQel2DPointOnSupport located(_Studio->GetGeomSupport(), box->Points[p]);
    located.LocateOnSupport(nullptr, 1);
    // For a corner on a face the coordinates located on the support are used for the lookup; on an
    // edge or a vertex the corner's own coordinates are kept.
    const double* at = on->GetDimension() == 2 ? located.GetCoordinates() : box->Points[p];
    VyrIQelStPartition* piece = Piece(subsets, on, at);
    if (!piece)
      continue;
    if (piece->GetDimension() == 1)
    {
      auto* edge = dynamic_cast<VyrQelExtIStPartition1D*>(piece);
      VyrQelTessCurve* curve = edge ? edge->GetCurve() : nullptr;
      bool split = false;
      if (curve)
      {
        double closest[3];
        double abscissa = 0.0;
        double distance = 0.0;
        // The edge is split at an abscissa along its curve, so the corner is first brought to the
        // closest point of the curve to obtain that value.
        curve->ClosestPoint(box->Points[p], closest, abscissa, distance);
        VyrQelStListOfPartitions parts(3);
        VyrQelMapPtrToPtr sons(32, 2);
        VyrQelStPartitioningServices::Split1D(piece, abscissa, nullptr, subsets->GetPartitionCounterRef(), parts, sons,
                                              1);
        // The same lookup is repeated after the split: only a vertex at the corner proves that it
        // worked.
        VyrIQelStPartition* after = Piece(subsets, on, box->Points[p]);
        split = after && after->GetDimension() == 0;
      }
      if (!split)
      {
        Trace("     Failed VyrQelStHolePartitionning::PartitioningHole1D::Split1D : holebox -> %d\n", Tag(box));
        return S_FALSE;
      }
    }
    else if (piece->GetDimension() == 2)
      Trace("     VyrQelStHolePartitionning::PartitioningHole1D Not Able to create point : holebox -> %d part is 2d\n",
            Tag(box));
  }
  return S_OK;
}

// Groups the sides that cross the face into runs of neighbours. Sides are numbered from 1, and
// side s goes from point s - 1 to point s modulo 4, with points numbered from 0. Sides 2 and 3
// crossing give one run {2, 3} with ends 2 and 3, which goes from point 1 to point 3.
HRESULT VyrQelStHolePartitionning::ComputeCurveToSplit(VyrQelStHoleBox* box, Runs& runs)
{
  // Cleared before any test, so an early return leaves zero runs and the caller skips the box.
  runs = Runs();
  if (!box)
    return E_FAIL;
  if (box->SideTypes.Size() != box->NbPoints || box->NbPoints != kSides)
    return S_FALSE;
  int lengths[2] = {0, 0};
  bool open = false;
  for (int side = 1; side <= kSides; ++side)
  {
    // A side of another type closes the current run; the next crossing side opens a new one.
    if (box->SideTypes[side] != kFaceSide)
    {
      open = false;
      continue;
    }
    if (!open)
    {
      if (runs.count == 2)
        break;
      ++runs.count;
      open = true;
    }
    const int r = runs.count - 1;
    runs.sides[r][lengths[r]++] = side;
  }
  // A run that goes on through side 4 into side 1 is one run.
  if (runs.count == 2 && box->SideTypes[kSides] == kFaceSide && box->SideTypes[1] == kFaceSide)
  {
    // The second run goes first to keep the sides in order around the box. With sides 1, 3 and 4
    // crossing, the runs {1} and {3, 4} become {3, 4, 1}, with ends 3 and 1. The zeros left over
    // mark the end of the run.
    int joined[4] = {};
    int n = 0;
    for (int i = 0; i < lengths[1]; ++i)
      joined[n++] = runs.sides[1][i];
    for (int i = 0; i < lengths[0] && n < kSides; ++i)
      joined[n++] = runs.sides[0][i];
    for (int i = 0; i < kSides; ++i)
    {
      runs.sides[0][i] = joined[i];
      runs.sides[1][i] = 0;
    }
    lengths[0] = n;
    lengths[1] = 0;
    runs.count = 1;
  }
  for (int r = 0; r < runs.count; ++r)
  {
    runs.ends[r][0] = runs.sides[r][0];
    runs.ends[r][1] = runs.sides[r][lengths[r] - 1];
  }
  return S_OK;
}

// Cuts the face along one side, numbered from 0, that joins two existing vertices. Cases it cannot
// treat are traced or passed over with S_OK, and CheckSegmentCreation finds the missing edge
// afterwards.
HRESULT VyrQelStHolePartitionning::SegmentPartitionning(VyrQelStHoleBox* box, VyrQelStudioSubsetManager* subsets,
                                                        int side)
{
  if (!box || !subsets || side < 0)
    return E_INVALIDARG;
  if (!_Studio)
    return VYR_FAIL("the partitioning has no studio");
  const int tag = Tag(box);
  const int startPoint = side;
  const int endPoint = (side + 1) % kSides;
  VyrIQelStPartition* startOn = PointPartition(box, startPoint);
  VyrIQelStPartition* endOn = PointPartition(box, endPoint);
  // Both corners must lie on an edge or a vertex of the main studio, since the split needs a
  // vertex at each end of the path.
  if (!box->Hole || box->Hole->GetDimension() != 1 || !startOn || !endOn || startOn->GetDimension() == 2 ||
      endOn->GetDimension() == 2)
    return S_OK;
  // The vertices are looked up now because the corner pass may have just created them, and an
  // earlier face split may have changed the pieces.
  VyrIQelStPartition* ends[2] = {Piece(subsets, startOn, box->Points[startPoint]),
                                 Piece(subsets, endOn, box->Points[endPoint])};
  const int points[2] = {startPoint, endPoint};
  for (int e = 0; e < 2; ++e)
    if (!ends[e] || ends[e]->GetDimension() != 0)
    {
      VyrQelTraceServices::_Print->TraPrint(
          "     Failed VyrQelStHolePartitionning::SegmentPartitionning Fathers not found : holebox -> %d point %d\n", tag,
          points[e]);
      return S_OK;
    }
  VyrQelTessCurve* path = Path(_Studio, box->Points[startPoint], box->Points[endPoint]);
  if (!path)
  {
    Trace("     Failed VyrQelStHolePartitionning::SegmentPartitionning Path not compute (segment partitionning) : holebox -> %d\n",
          tag);
    return S_OK;
  }
  double middle[3];
  Middle(path, middle);
  // The middle of the path tells which piece the side crosses. The end points could not, as they
  // lie on its border. An edge found there means the side has already been cut.
  VyrIQelStPartition* domain = Piece(subsets, box->Face, middle);
  if (domain && domain->GetDimension() == 2)
  {
    VyrQelStListOfPartitions parts(3);
    if (FAILED(VyrQelStPartitioningServices::Split2D(domain, path, ends[0], ends[1], subsets->GetPartitionCounterRef(),
                                                     parts)))
      Trace("     Failed VyrQelStHolePartitionning::SegmentPartitionning::VyrQelStPartitioningServices::Split2D : holebox -> %d\n",
            tag);
  }
  else if (domain && domain->GetDimension() == 1)
    Trace("     VyrQelStHolePartitionning::SegmentPartitionning Segment already existed (2d split): holebox -> %d\n", tag);
  else
    Trace("     Failed VyrQelStHolePartitionning::SegmentPartitionning Failed find hole's domain: holebox -> %d\n", tag);
  path->Release();
  return S_OK;
}

// Cuts the face along a run of neighbouring sides with a single split, using one curve joined from
// the paths of the sides. Either the whole run is cut or nothing is.
HRESULT VyrQelStHolePartitionning::CurvePartitionning(VyrQelStHoleBox* box, VyrQelStudioSubsetManager* subsets,
                                                      int length, const int* firstAndLast)
{
  if (!box || !firstAndLast || !subsets || length < 1)
    return E_INVALIDARG;
  if (!_BoxManager || !_Studio)
    return VYR_FAIL("the partitioning has no box manager or studio");
  if (!box->Hole || box->Hole->GetDimension() != 1)
    return S_OK;
  const int tag = Tag(box);
  // Turns the side numbers into points. For the run {3, 4, 1} the ends 3 and 1 give a = 2 and b =
  // 1. For a full loop the ends 1 and 4 give 0 twice.
  const int a = firstAndLast[0] - 1;
  const int b = firstAndLast[1] % kSides;
  double center[3];
  VYR_TRY(VyrQelStBoxAroundHoleManager::GetHoleCenter(box, center));
  VyrIQelStPartition* domain = Piece(subsets, box->Face, center);
  if (!domain || domain->GetDimension() != 2)
  {
    Trace("     Failed VyrQelStHolePartitionning::CurvePartitionning Failed find hole domain (2d split): holebox -> %d\n",
          tag);
    return S_FALSE;
  }
  VyrIQelStPartition* aOn = PointPartition(box, a);
  if (!aOn || aOn->GetDimension() == 2)
    return S_OK;
  // A full loop leaves both ends null, since its curve comes back to its starting point. An open
  // run needs a vertex at each end.
  VyrIQelStPartition* ends[2] = {nullptr, nullptr};
  if (length != kSides)
  {
    VyrIQelStPartition* bOn = PointPartition(box, b);
    if (!bOn || bOn->GetDimension() == 2)
      return S_OK;
    ends[0] = Piece(subsets, aOn, box->Points[a]);
    ends[1] = Piece(subsets, bOn, box->Points[b]);
    const int points[2] = {a, b};
    for (int e = 0; e < 2; ++e)
      if (!ends[e] || ends[e]->GetDimension() != 0)
      {
        VyrQelTraceServices::_Print->TraPrint(
            "     Failed VyrQelStHolePartitionning::SegmentPartitionning Fathers not found : holebox -> %d point %d\n",
            tag, points[e]);
        return S_OK;
      }
  }

  // The paths are held here until they are joined. Each way out of the method from now on has to
  // release them.
  std::vector<VyrQelTessCurve*> paths;
  const auto release = [&paths]() {
    for (VyrQelTessCurve* path : paths)
      if (path)
        path->Release();
    paths.clear();
  };
  // One side without a path, or one that is already an edge, is enough to give up the joined cut.
  // The loop still goes on so that the other sides are traced too.
  bool complete = true;
  for (int s = 0; s < length; ++s)
  {
    const int from = (a + s) % kSides;
    const int to = (from + 1) % kSides;
    VyrQelTessCurve* path = Path(_Studio, box->Points[from], box->Points[to]);
    if (!path)
    {
      VyrQelTraceServices::_Print->TraPrint(
          "     Failed VyrQelStHolePartitionning::CurvePartitionning Path not compute (curve partitionning) : holebox -> %d  segment : %d\n",
          tag, s);
      complete = false;
      continue;
    }
    double middle[3];
    Middle(path, middle);
    VyrIQelStPartition* piece = Piece(subsets, box->Face, middle);
    if (!piece)
    {
      path->Release();
      release();
      return S_OK;
    }
    if (piece->GetDimension() == 1)
    {
      Trace("     VyrQelStHolePartitionning::CurvePartitionning Curve already existing: holebox -> %d\n", tag);
      path->Release();
      complete = false;
      continue;
    }
    paths.push_back(path);
  }
  if (!complete || static_cast<int>(paths.size()) != length)
  {
    release();
    return S_OK;
  }
  // Each path starts at the point where the previous one ends, so all of them are joined in their
  // own direction.
  const std::vector<int> orientations(paths.size(), 1);
  auto* joined = new VyrQelTessCurve(static_cast<int>(paths.size()), paths.data(), orientations.data());
  release();
  VyrQelStListOfPartitions parts(3);
  if (FAILED(VyrQelStPartitioningServices::Split2D(domain, joined, ends[0], ends[1], subsets->GetPartitionCounterRef(),
                                                   parts)))
    Trace("     Failed VyrQelStHolePartitionning::CurvePartitionning::Split2D Failed to Split 2d : holebox -> %d\n", tag);
  joined->Release();
  return S_OK;
}

// Looks at the middle of each crossing side again and expects an edge there. With four such sides
// and one missing, it adds 4 treated and 1 failed segment, and a single failed box however many
// sides are missing.
HRESULT VyrQelStHolePartitionning::CheckSegmentCreation(VyrQelStHoleBox* box, VyrQelStudioSubsetManager* subsets,
                                                        int& boxesFailed, double& segmentsTreated,
                                                        double& segmentsFailed)
{
  if (!_Studio)
    return VYR_FAIL("the partitioning has no studio");
  if (!box || !subsets)
    return E_INVALIDARG;
  bool failed = false;
  for (int side = 1; side <= box->SideTypes.Size() && side <= kSides; ++side)
  {
    if (box->SideTypes[side] != kFaceSide)
      continue;
    // Counted before the corners are tested, so a side with a corner on no partition is treated
    // but not failed.
    segmentsTreated += 1.0;
    const int from = side - 1;
    const int to = side % kSides;
    if (!PointPartition(box, from) || !PointPartition(box, to))
      continue;
    VyrQelTessCurve* path = Path(_Studio, box->Points[from], box->Points[to]);
    if (!path)
    {
      segmentsFailed += 1.0;
      failed = true;
      continue;
    }
    double middle[3];
    Middle(path, middle);
    path->Release();
    VyrIQelStPartition* piece = Piece(subsets, box->Face, middle);
    if (piece && piece->GetDimension() == 1)
      continue;
    segmentsFailed += 1.0;
    failed = true;
    // Both messages take the same two values in the same order, the tag and the side counted from
    // 1.
    VyrQelTraceServices::_Print->TraPrint(
        piece ? "     Fail Segment not created : holebox -> %d  segment : %d\n"
              : "     Failed Segment not created (fail find part) : holebox -> %d  segment : %d\n",
        Tag(box), side);
  }
  if (failed)
    ++boxesFailed;
  return S_OK;
}

// Copies hole specs from the edges of the work studio back to the main partitions they stand for.
// A main partition that already has an active spec is left as it is.
HRESULT VyrQelStHolePartitionning::AddHoleSpecs()
{
  VyrQelStudioSubsetManager* subsets = GetSubsets();
  VyrQelStSpecsManager* manager = _Studio ? _Studio->GetSpecManager() : nullptr;
  VyrIQelStudio* work = subsets ? subsets->GetWorkStudio() : nullptr;
  if (!_Studio || !manager || !work)
    return E_FAIL;
  VyrQelStListOfPartitions pieces(10);
  work->GetAllPartitions(pieces);
  pieces.FilterDimension(1);
  for (VyrIQelStPartition* piece : pieces)
  {
    auto* main = piece ? static_cast<VyrIQelStPartition*>(piece->GetExported()) : nullptr;
    VyrIQelStSpec* old = piece ? piece->GetActiveSpec() : nullptr;
    if (!main || main->GetActiveSpec() || !old || !old->GetImpl() ||
        !old->GetImpl()->IsAKindOf("VyrQelStudioHoleSpecObj"))
      continue;
    VyrIQelStSpec* spec = nullptr;
    if (FAILED(manager->CreateSpec("VyrQelStudioHoleSpecObj", spec)) || !spec)
      continue;
    spec->SetStudio(_Studio);
    VyrQelStListOfPartitions on(1);
    on.Add(main);
    spec->SetPartitions(on);
    using Values = VyrQelStSpecValues;
    // Only values present in the old spec are written; for the others the new spec keeps what it
    // was created with.
    if (Values::Count(old, "SizeValue") > 0)
      Values::WriteDouble(spec, "SizeValue", Values::ReadDouble(old, "SizeValue"));
    if (Values::Count(old, "NbElements") > 0)
      Values::WriteInt(spec, "NbElements", Values::ReadInt(old, "NbElements"));
    if (Values::Count(old, "NbMinEdges") > 0)
      Values::WriteInt(spec, "NbMinEdges", Values::ReadInt(old, "NbMinEdges"));
    std::vector<double> heights;
    Values::ReadDoubles(old, "SizeLayers", heights);
    // The copy keeps at most three layers, as a washer has.
    if (heights.size() > static_cast<std::size_t>(kMaxCopiedLayers))
      heights.resize(kMaxCopiedLayers);
    if (!heights.empty())
      Values::WriteDoubles(spec, "SizeLayers", heights);
    int conflicts = 0;
    // The spec joins the manager only when the compatibility check succeeds and counts no
    // conflict. The local reference is released in either case.
    if (SUCCEEDED(manager->ComputeCompatibility(spec, conflicts)) && conflicts == 0)
      manager->AddSpec(spec);
    spec->Release();
  }
  return S_OK;
}

// Moves the support of each geometric feature from the main partition to the piece that holds its
// center. The first feature that fails ends the method, and the features before it keep their new
// supports.
HRESULT VyrQelStHolePartitionning::UpdateFeatureSupports()
{
  VyrQelStudioSubsetManager* subsets = GetSubsets();
  VyrQelRulesSet* rules = _Studio ? _Studio->GetRulesSet() : nullptr;
  if (!_Studio || !subsets || !rules)
    return VYR_FAIL("the partitioning has no studio, subsets or rules");
  VyrQelList<VyrQelGeometricFeature> features;
  rules->GetGeometricFeatures(features, 1);
  for (int i = 0; i < features.Size(); ++i)
  {
    VyrQelGeometricFeature* feature = features[i];
    if (!feature)
      return VYR_FAIL("the rules hold a null feature");
    VyrRawCollint tags;
    VyrRawCollint second;
    if (FAILED(feature->GetSupports(tags, second, nullptr, 0)) || tags.Size() != 1)
      return VYR_FAIL("a feature does not have exactly one support");
    // This collection counts from 1, unlike the list of features, which counts from 0.
    VyrIQelStPartition* main = _Studio->GetPartition(static_cast<unsigned int>(tags[1]));
    double center[3];
    if (!main || FAILED(main->EstimateCenter(center)))
      return VYR_FAIL("a feature's support has no partition or no center");
    VyrIQelStPartition* piece = Piece(subsets, main, center);
    if (!piece)
      return VYR_FAIL("no piece of the subsets holds a feature's center");
    VyrRawCollint moved;
    moved.Append(static_cast<int>(piece->GetTag()));
    // The second collection goes back just as GetSupports filled it; only the support tag changes.
    VYR_TRY(feature->SetSupports(moved, second, nullptr, 1));
  }
  return S_OK;
}
