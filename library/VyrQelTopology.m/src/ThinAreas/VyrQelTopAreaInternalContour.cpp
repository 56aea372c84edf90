// The record of an internal contour: its classification against the simplification size, the
// search of a small closed pattern behind it, ring of faces after ring, and the lock or the removal
// of that pattern.
#include "VyrQelTopAreaInternalContour.h"

#include "VyrFace.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelHashPTab.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperSimplifyInternalContours.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTraceServices.h"
#include "VyrSurLimits.h"
#include "VyrSurface.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr double kSmallRatio = 4.0 / 3.0;     // of S: a contour no wider is too small to matter
constexpr double kNearRatio = 8.0 / 3.0;      // of S: so close to the face's largest contour
constexpr double kBigDiameterRatio = 2.0;     // of T: a contour wider may be too big for a logo
constexpr int kMaxRings = 10;                 // faces walked outwards from the contour at most
constexpr double kTrustedRatio = 0.7;         // share of thin areas that lets a doubtful ring pass
constexpr double kCloseShare = 0.7;           // share of a contour's points near the logo
constexpr double kCoveredShare = 0.7;         // share of a contour's length in thin areas
constexpr double kFlatAngle = 20.0;           // degrees: a pattern this flat goes, it is not kept
constexpr double kHeightLimitRatio = 1.1;     // of S: the height search stops past it
constexpr double kHeightStepRatio = 1.5;      // of T: the spacing of the height samples
constexpr int kMinHeightSamples = 3;
constexpr int kMaxHeightSamples = 50;
constexpr double kFailedDistance = -2.0;      // a sample whose distance could not be measured
constexpr int kTreatedEdgesSize = 100;
constexpr int kTreatedEdgesGrowth = 152;
constexpr int kLockBit = 0x40;                // the topological flag of an edge locked for good
constexpr double kRadianToDegree = 180.0 / 3.14159265358979323846;

// Without a trace object the call does nothing, so callers need not test for one.
void Print(const char* format, auto... values)
{
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint(format, values...);
}

// The dimension is tested before the cast, so null and objects that are not edges both come back
// as null and the loops over mixed lists can skip them.
VyrQelTopEdge* AsEdge(VyrQelTopologicalObject* object)
{
  return object && object->GetDimension() == VyrQelTopologicalDimension::Edge ? static_cast<VyrQelTopEdge*>(object)
                                                                                : nullptr;
}

// The tessellation points of a contour, three doubles each; empty when they cannot be read.
std::vector<double> ContourPoints(VyrQelTopFaceContour* contour)
{
  int count = 0;
  float* points = nullptr;
  float* abscissas = nullptr;
  std::vector<double> xyz;
  if (SUCCEEDED(contour->GetCoordinates(count, points, abscissas, 0)) && points && count > 0)
    xyz.assign(points, points + 3 * count);
  // Both arrays are freed on failure too, where they may still be null, which free accepts. The
  // coordinates have been copied to doubles by then.
  std::free(points);  // the contour hands them out from malloc
  std::free(abscissas);
  return xyz;
}

VyrMathPoint PointAt(const std::vector<double>& xyz, std::size_t i)
{
  return VyrMathPoint(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
}

// The largest distance between a point of one set and a point of the other.
double LargestDistance(const std::vector<double>& a, const std::vector<double>& b)
{
  // Stays 0 when either set is empty, so an unreadable contour does not look distant.
  double largest = 0.0;
  for (std::size_t i = 0; i < a.size() / 3; ++i)
    for (std::size_t j = 0; j < b.size() / 3; ++j)
      largest = std::max(largest, PointAt(a, i).DistanceTo(PointAt(b, j)));
  return largest;
}

// The distance from a point to the nearest point of a set.
double NearestDistance(const VyrMathPoint& point, const std::vector<double>& set)
{
  // An empty set gives DBL_MAX, so a test against a size limit fails.
  double nearest = DBL_MAX;
  for (std::size_t j = 0; j < set.size() / 3; ++j)
    nearest = std::min(nearest, point.DistanceTo(PointAt(set, j)));
  return nearest;
}

std::vector<VyrQelTopFaceContour*> ContoursOf(VyrQelTopFace* face)
{
  std::vector<VyrQelTopFaceContour*> contours;
  for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
       contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
    contours.push_back(contour);
  return contours;
}
}  // namespace

VyrQelTopAreaInternalContour::VyrQelTopAreaInternalContour(VyrQelTopAreaInternalContour* next, unsigned int tag)
    : _Next(next), _Tag(tag)
{
}

VyrQelTopAreaInternalContour::~VyrQelTopAreaInternalContour() = default;

// Makes a record that points to `next`, as the new head of a chain. If Init fails the half-built
// record is destroyed and null comes back, while `next` is untouched, so a caller should not
// replace its head with the result before testing it. On success the caller owns the record.
VyrQelTopAreaInternalContour* VyrQelTopAreaInternalContour::CreateInternalContour(
    VyrQelTopAreaOperSimplifyInternalContours* op, VyrQelTopAreaInternalContour* next, VyrQelTopFaceContour* contour,
    VyrQelTopFace* face, VyrQelTopFaceContour* largestContour, unsigned int tag)
{
  std::unique_ptr<VyrQelTopAreaInternalContour> record(new VyrQelTopAreaInternalContour(next, tag));
  if (FAILED(record->Init(op, contour, face, largestContour)))
    return nullptr;
  return record.release();
}

// Binds the record to its contour, reads the two sizes from the global specifications, and
// classifies the contour by its diameter. The table of treated edges is made here, and the later
// steps refuse to work without it.
HRESULT VyrQelTopAreaInternalContour::Init(VyrQelTopAreaOperSimplifyInternalContours* op,
                                           VyrQelTopFaceContour* contour, VyrQelTopFace* face,
                                           VyrQelTopFaceContour* largestContour)
{
  _Operator = op;
  _FaceContour = contour;
  _Face = face;
  _LargestContour = largestContour;
  if (!op || !contour || !face || !largestContour)
    return E_INVALIDARG;
  VyrQelTopAreaManagerSimplification* manager = op->GetAreaManagerSimplification();
  VyrQelTopManagerAlgorithms* algorithms = manager ? manager->GetTopManagerAlgorithms() : nullptr;
  VyrQelTopManager* topology = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = topology ? topology->GetMeshSpecs() : nullptr;
  if (!manager)
    return VYR_FAIL("the internal-contour operator has no simplification manager");
  if (!specifications)
    return VYR_FAIL("the simplification manager reaches no global specifications");

  _BoundaryEdges.RemoveAll();
  _InternalEdges.RemoveAll();
  _SimplificationSize = specifications->GetSimplificationSize();
  _TopologySize = specifications->GetMaxSize();
  _Flags = 0;
  _TreatedEdges = std::make_unique<VyrQelHashPTab>(kTreatedEdgesSize, kTreatedEdgesGrowth);

  const double diameter = contour->GetDiameterOnTess();
  const double largest = largestContour->GetDiameterOnTess();
  // An exact -1 is how a diameter reports failure, so the equality test is meant. Without it, the
  // failure value would pass for a tiny contour.
  if (diameter == -1.0 || largest == -1.0)
    return VYR_FAIL("the diameter of an internal contour or of its face cannot be measured");

  const double s = _SimplificationSize;
  const double t = _TopologySize;
  // With S = 3 and T = 10, a diameter up to 4 is too small. A diameter of 24 in a face whose
  // largest contour measures 30 is near the boundary, as 6 <= 8, and also too big, as 24 > 20 and
  // 0.8 > 0.3. The classes can therefore combine.
  if (s * kSmallRatio >= diameter)
    SetFlag(VyrQelTopInternalContourTooSmall);
  if (s * kNearRatio >= std::fabs(largest - diameter))
    SetFlag(VyrQelTopInternalContourNearFromFaceBoundary);
  // The ratio of the diameters is compared with S / T: neither may divide by zero.
  if (diameter > kBigDiameterRatio * t && largest > 0.0 && t > 0.0 && diameter / largest > s / t)
    SetFlag(VyrQelTopInternalContourTooBig);
  // Standard means that none of the three classes applies, so it must be decided last.
  if (!IsFlagged(VyrQelTopInternalContourTooSmall | VyrQelTopInternalContourNearFromFaceBoundary |
                 VyrQelTopInternalContourTooBig))
    SetFlag(VyrQelTopInternalContourStandard);
  return S_OK;
}

void VyrQelTopAreaInternalContour::SetFlag(int bits)
{
  // Zero and negative values are ignored; a negative one, once converted, would set the high bits
  // as well.
  if (bits > 0)
    _Flags |= static_cast<std::uint32_t>(bits);
}

void VyrQelTopAreaInternalContour::SetNotFlag(int bits)
{
  if (bits > 0)
    _Flags &= ~static_cast<std::uint32_t>(bits);
}

// Fills the list with the edges that now stand for the contour's components, starting from an
// empty list even when there is no contour. Components can lead to the same current edge, so
// duplicates are removed; otherwise its length would count twice in the ratios.
void VyrQelTopAreaInternalContour::GetCurrentBoundaryEdges(VyrQelTopFaceContour* contour, int dimension,
                                                           VyrQelListOfTopologicalObject& list)
{
  list.RemoveAll();
  if (!contour)
    return;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    if (VyrQelTopEdgeUse* use = contour->GetComponentAt(i); use && use->GetEdge())
      use->GetEdge()->GetCurrentEdges(dimension, list, nullptr);
  list.RemoveDuplicate();
}

// The list is built on first demand and kept, so later changes of the topology show only after a
// call with `reset`. An empty list counts as not yet built. The reference gives the record's own
// list: a caller that consumes it must take a copy.
VyrQelListOfTopologicalObject& VyrQelTopAreaInternalContour::GetListOfBoundaryEdges(unsigned char reset)
{
  if (reset)
    _BoundaryEdges.RemoveAll();
  if (_BoundaryEdges.Size() == 0)
    GetCurrentBoundaryEdges(_FaceContour, 2, _BoundaryEdges);
  return _BoundaryEdges;
}

// Compares a freshly computed boundary with the stored list and traces the first disagreement
// found: the count, then the members, then an edge that is not external. The stored list is not
// built here, so before its first use it is compared as empty.
unsigned char VyrQelTopAreaInternalContour::CheckListOfEdges()
{
  if (!_FaceContour)
    return 0;
  VyrQelListOfTopologicalObject computed;
  GetCurrentBoundaryEdges(_FaceContour, 2, computed);
  if (computed.Size() != _BoundaryEdges.Size())
  {
    Print("Different number of edges : nbEdges computed=%d, nbEdges read=%d\n", computed.Size(),
          _BoundaryEdges.Size());
    return 0;
  }
  VyrQelListOfTopologicalObject difference;
  unsigned char common = 0;
  // The counts agree by now, but the members may still differ; the edges that are not common land
  // in `difference`.
  computed.Union(_BoundaryEdges, 1, common, difference);
  if (difference.Size() > 0)
  {
    Print("Difference between number of edges : nbdiff=%d\n", difference.Size());
    difference.Dump();
    return 0;
  }
  for (VyrQelTopologicalObject* object : _BoundaryEdges)
    if (VyrQelTopEdge* edge = AsEdge(object); edge && !edge->IsExternal())
    {
      Print("edge %u NOT external in FaceContour %u\n", edge->GetTag(), _FaceContour->GetTag());
      return 0;
    }
  return 1;
}

// Gives the index in the boundary list, or -1. Index 0 is a valid hit, so callers must compare
// with 0 and not use the result as a truth value.
int VyrQelTopAreaInternalContour::IsIn(VyrQelTopEdge* edge) const
{
  if (!edge)
    return -1;
  for (int i = 0; i < _BoundaryEdges.Size(); ++i)
    if (_BoundaryEdges.GetFastAt(i) == edge)
      return i;
  return -1;
}

void VyrQelTopAreaInternalContour::ResetListOfInternalEdges() { _InternalEdges.RemoveAll(); }

// Measures how much of the contour is lined by thin areas, on its own face and behind it, and
// starts the recognition only if some lie behind. The flags for an inactive contour and for a seen
// thin area are left on the record for later readers.
unsigned char VyrQelTopAreaInternalContour::SearchLogoLikePattern(int iteration)
{
  VyrQelTopAreaManagerSimplification* manager = _Operator ? _Operator->GetAreaManagerSimplification() : nullptr;
  if (!_FaceContour || !_Face || !_LargestContour || !manager || !_TreatedEdges || !_Face->GetTopManager())
    return 0;

  // The thin areas along the boundary, on this face and behind the contour.
  double faceSide = 0.0;
  double behind = 0.0;
  bool inactive = false;
  for (VyrQelTopologicalObject* object : GetListOfBoundaryEdges(0))
  {
    VyrQelTopEdge* edge = AsEdge(object);
    if (!edge)
      continue;
    // An edge already in the table was locked or simplified by an earlier pass of this record, so
    // the whole contour is declared inactive and the measure stops.
    if (_TreatedEdges->IsIn(edge))
    {
      inactive = true;
      break;
    }
    const double length = edge->GetLengthOnTess();
    VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      int count = 0;
      double ratio = 0.0;
      // The ratio is the share of the use that thin areas border; weighted by the length, it can
      // be summed over edges of different sizes.
      manager->GetEdgeUseBoundingRatio(use, count, ratio);
      if (!(ratio > 0.0))
        continue;
      VyrQelTopEdgeUse* local = nullptr;
      double localAbscissa = 0.0;
      // The face is asked at mid-length, away from the ends. A use on the contour's own face
      // counts for the face side, another one for the side behind.
      if (use->GetFace(0.5 * length, local, localAbscissa) == _Face)
        faceSide += ratio * length;
      else
        behind += ratio * length;
    }
  }
  if (inactive)
    SetFlag(VyrQelTopInternalContourInactive);

  // A half-covered edge of length 10 behind a contour of length 20 adds 5 and gives a ratio of
  // 0.25. A contour without length gives 0 and not a division by zero.
  const double contourLength = _FaceContour->GetLengthOnTess();
  const double ratioBehind = contourLength > 0.0 ? behind / contourLength : 0.0;
  const double ratioFace = contourLength > 0.0 ? faceSide / contourLength : 0.0;
  if (ratioBehind > 0.0)
    SetFlag(VyrQelTopInternalContourSeeThinArea);

  if (IsFlagged(VyrQelTopInternalContourInactive))
  {
    Print("Le FaceContour:%u est declar\351 inactif car voit edge deja inactiv\351\n", _FaceContour->GetTag());
    return 0;
  }
  if (ratioBehind > 0.0)
    return RecognizeLogoLikePattern(ratioBehind, iteration);
  if (ratioFace > 0.0)
    Print("Le FaceContour:%u ne voit que des zm internes dans la face : %u et externes au contour\n",
          _FaceContour->GetTag(), _Face->GetTag());
  return 0;
}

namespace
{
// The walk outwards from a contour, ring of faces after ring, over the marks of two reserved keys.
class PatternWalk
{
public:
  // The two keys are reserved for the life of the walk, and marks made with them tell what has
  // been visited. The treated table is only referenced and must outlive the walk.
  PatternWalk(VyrQelTopManager* topology, VyrQelHashPTab& treated)
      : _Faces(topology, VyrQelTopologicalDimension::Face), _Edges(topology, VyrQelTopologicalDimension::Edge),
        _Treated(treated)
  {
  }

  void MarkFace(VyrQelTopFace* face) { face->SetCurrentKey(_Faces.Key()); }
  bool IsFaceMarked(VyrQelTopFace* face) const { return face->HasCurrentKey(_Faces.Key()) != 0; }
  bool IsEdgeMarked(VyrQelTopEdge* edge) const { return edge->HasCurrentKey(_Edges.Key()) != 0; }

  // The faces around the front edges not yet marked nor treated; the edges get marked.
  std::vector<VyrQelTopFace*> CollectFaces(const VyrQelListOfTopologicalObject& front)
  {
    // Each edge is marked as it is opened, so it is crossed once in the whole walk, even if the
    // front lists it twice. The faces may include some that are already marked: the caller sorts
    // these out, because it must also notice a return to the contour's own face.
    std::vector<VyrQelTopFace*> faces;
    for (VyrQelTopologicalObject* object : front)
    {
      VyrQelTopEdge* edge = AsEdge(object);
      if (!edge || IsEdgeMarked(edge) || _Treated.IsIn(edge))
        continue;
      edge->SetCurrentKey(_Edges.Key());
      VyrQelListOfTopologicalObject around;
      edge->GetConnected(VyrQelTopologicalDimension::Face, around, 0, 0);
      for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(around))
        if (face && std::find(faces.begin(), faces.end(), face) == faces.end())
          faces.push_back(face);
    }
    return faces;
  }

private:
  VyrQelTopKeyReservation _Faces;
  VyrQelTopKeyReservation _Edges;
  VyrQelHashPTab& _Treated;
};
}  // namespace

// Walks outwards from the contour, ring of faces after ring, until no edge is left to cross. A
// pattern that closes within the allowed rings, and whose contours stay close to the logo or are
// covered by thin areas, is flagged as logo-like and simplified. It returns 1 once the pattern is
// recognized, even if a big one is then left in place because of its height.
unsigned char VyrQelTopAreaInternalContour::RecognizeLogoLikePattern(double ratio, int iteration)
{
  VyrQelTopAreaManagerSimplification* manager = _Operator ? _Operator->GetAreaManagerSimplification() : nullptr;
  VyrQelTopManager* topology = _Face ? _Face->GetTopManager() : nullptr;
  if (!_TreatedEdges || !_Face || !_FaceContour || !manager || !topology || !topology->GetTessSupport() ||
      _FaceContour->GetNumberOfComponents() == 0)
    return 0;
  std::vector<double> logo = ContourPoints(_FaceContour);
  // Six doubles are two points, the least that the distance tests are run with.
  if (logo.size() < 6)
    return 0;
  const int nbPoints = static_cast<int>(logo.size() / 3);

  // Two degrees of doubt: `failed` ends the walk at once, while `valid` records that some contour
  // did not belong and is weighed after the walk.
  bool valid = true;
  bool failed = false;
  int rings = 0;
  {
    PatternWalk walk(topology, *_TreatedEdges);
    // The own face is marked before the first ring, as it lies on one side of each boundary edge
    // and is no discovery.
    walk.MarkFace(_Face);
    // A copy, because the front is emptied and refilled at each ring while the boundary list must
    // stay whole for IsIn.
    VyrQelListOfTopologicalObject front(GetListOfBoundaryEdges(0));
    for (int k = 0; front.Size() > 0 && k < kMaxRings && !failed; ++k, ++rings)
    {
      const std::vector<VyrQelTopFace*> faces = walk.CollectFaces(front);
      front.RemoveAll();
      bool newFace = false;
      VyrQelListOfTopologicalObject nextEdges;
      for (VyrQelTopFace* face : faces)
      {
        if (face == _Face)
        {
          // In ring 0 the own face is expected, being next to the boundary. Met later, it means
          // that the faces behind are connected round to it and do not form a closed pattern.
          if (k > 0)
            failed = true;  // the walk came round to the contour's own face
          continue;
        }
        if (walk.IsFaceMarked(face))
          continue;
        walk.MarkFace(face);
        newFace = true;
        for (VyrQelTopFaceContour* contour : ContoursOf(face))
        {
          unsigned char isSmall = 0;
          const unsigned char belongs =
              VerifContourValidity(manager, face, contour, nbPoints, logo.data(), isSmall, k, nextEdges);
          // One contour that does not belong is enough to leave this false for the rest of the
          // walk, unless the ring is trusted below.
          valid = valid && belongs;
          if (isSmall && (k > 1 || ratio < kTrustedRatio))
          {
            Print("Logo not valid for small contour %u in face %u, iter=%d, ratio=%f\n", contour->GetTag(),
                  face->GetTag(), k, ratio);
            // Keeps the ring where the walk failed; a recognized pattern stores the caller's
            // iteration here instead.
            _Iteration = k;
            failed = true;
            break;
          }
          if (!IsFlagged(VyrQelTopInternalContourTooSmall) && !belongs)
          {
            // With a ratio of 0.8 a doubtful contour is let through in rings 0 and 1 and stops the
            // walk from ring 2 on; with 0.6 it stops the walk in any ring.
            if (k > 1 || ratio < kTrustedRatio)
            {
              Print("Logo not valid for contour %u in face %u, iter=%d, ratioAreaSideInternal=%f\n",
                    contour->GetTag(), face->GetTag(), k, ratio);
              _Iteration = k;
              failed = true;
              break;
            }
            valid = true;  // an early ring well covered by thin areas is trusted
          }
        }
        if (failed)
          break;
      }
      if (!failed && k == 0 && !newFace)
        failed = true;  // nothing lies behind the contour
      for (VyrQelTopologicalObject* object : nextEdges)
      {
        // The contours of a ring also give back the edges just crossed. Their marks keep them out
        // of the next front, so the walk goes outwards only and ends when nothing new is left.
        VyrQelTopEdge* edge = AsEdge(object);
        if (!edge || walk.IsEdgeMarked(edge))
          continue;
        front.Append(edge);
        // An internal edge is an active one behind the boundary, taken once. These are the edges
        // that ComputeHeight samples and that Lock and Simplify treat along with the boundary.
        if (IsIn(edge) < 0 && edge->IsActive() && _InternalEdges.Locate(edge) == 0)
          _InternalEdges.Append(edge);
      }
    }
  }  // both keys are released here, on every way out

  _InternalEdges.RemoveDuplicate();
  Print("VyrQelTopAreaInternalContour::RecognizeLogoLikePattern: internalContour:%u nbIter=%d < %d\n", _Tag, rings,
        kMaxRings);
  // Using up all the rings means that the walk did not close, so the faces behind may well be the
  // rest of the part.
  if (failed || rings >= kMaxRings)
    return 0;
  // Doubt left over from the walk is forgiven only for a contour that is too small to matter or
  // for a pattern without internal edges.
  if (!valid && !IsFlagged(VyrQelTopInternalContourTooSmall) && _InternalEdges.Size() > 0)
    return 0;
  // Rings are numbered from 0: a walk whose last ring was ring 1 found one ring of faces behind the
  // contour and nothing new beyond it.
  const int lastRing = rings - 1;
  // A lone internal edge makes sense only as a closed loop, with the same vertex at both ends. An
  // open one is flagged as ignored, before the logo-like flag can be set.
  if (lastRing == 1 && _InternalEdges.Size() == 1)
  {
    VyrQelTopEdge* single = AsEdge(_InternalEdges.GetFastAt(0));
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (single)
      single->GetCurrentVertices(start, end);
    if (!single || start != end)
    {
      SetFlag(VyrQelTopInternalContourLogoIgnored);
      return 0;
    }
  }
  SetFlag(VyrQelTopInternalContourLogoLike);
  _Iteration = iteration;
  _Ratio = ratio;
  // A contour that is too big is removed only if the pattern is shallow. With S = 10 the height
  // search gives up past 11, and a height from 10 to 11 is refused by the test as well. A negative
  // height, meaning not measurable, also leaves the pattern in place.
  if (IsFlagged(VyrQelTopInternalContourTooBig))
  {
    double limit = kHeightLimitRatio * _SimplificationSize;
    const double height = ComputeHeight(topology->GetTessSupport(), &limit);
    if (height >= 0.0 && height <= _SimplificationSize)
      Simplify(manager);
  }
  else
    Simplify(manager);
  return 1;
}

// Judges one contour of a ring against the logo's points and appends its current edges to
// nextEdges. `isSmall` is written in one case only, so the caller must set it to 0 first.
unsigned char VyrQelTopAreaInternalContour::VerifContourValidity(VyrQelTopAreaManagerSimplification* manager,
                                                                 VyrQelTopFace* face, VyrQelTopFaceContour* contour,
                                                                 int nbPoints, double* points, unsigned char& isSmall,
                                                                 int iteration,
                                                                 VyrQelListOfTopologicalObject& nextEdges)
{
  if (!manager || !contour || nbPoints <= 0 || !points)
    return 0;
  const bool tooSmall = IsFlagged(VyrQelTopInternalContourTooSmall) != 0;
  // In ring 0 a contour counts as near without a measure, unless the logo is too small. For a too
  // small logo this stays false in each ring, so the coverage or the diameter has to decide.
  bool near = !tooSmall;
  const std::vector<double> logo(points, points + 3 * nbPoints);
  const std::vector<double> own = ContourPoints(contour);
  const double s = _SimplificationSize;

  double largest = 0.0;
  if (iteration == 0)
    largest = LargestDistance(own, logo);
  else if (!own.empty())
  {
    // A point is close when it lies within S of the logo's points: a length against a length.
    std::size_t close = 0;
    // The share must be above 0.7: 8 close points out of 10 pass, 7 do not.
    for (std::size_t i = 0; i < own.size() / 3; ++i)
      if (NearestDistance(PointAt(own, i), logo) <= s)
        ++close;
    if (!tooSmall)
      near = static_cast<double>(close) / static_cast<double>(own.size() / 3) > kCloseShare;
  }

  // Starts as the whole length and loses the inactive edges, so the coverage is a share of what is
  // still active.
  double free = contour->GetLengthOnTess();
  double covered = 0.0;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdgeUse* component = contour->GetComponentAt(i);
    VyrQelTopEdge* edge = component ? component->GetEdge() : nullptr;
    if (!edge)
      continue;
    const double length = edge->GetLengthOnTess();
    if (!edge->IsActive())
    {
      free -= length;
      continue;
    }
    VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      VyrQelTopFace* useFace = use->GetFace();
      // The logo's own face does not count: only thin areas behind the contour speak for a
      // pattern.
      if (useFace == _Face)
        continue;
      // In ring 0 only the uses on the examined face count; in later rings only those on the faces
      // across from it.
      if ((iteration == 0) != (useFace == face))
        continue;
      int count = 0;
      double ratio = 0.0;
      manager->GetEdgeUseBoundingRatio(use, count, ratio);
      if (ratio > 0.0)
        covered += length * ratio;
    }
  }
  // With 20 of active length and 15 covered, the share is 0.75 and enough. A contour whose edges
  // are all inactive has no length left and is not covered.
  const bool isCovered = free > 0.0 && covered / free >= kCoveredShare;
  // `largest` is measured in ring 0 only and stays 0 afterwards, so with a positive S a later ring
  // does not raise isSmall.
  if (tooSmall && !isCovered)
    isSmall = largest > s * kSmallRatio ? 1 : 0;

  // The edges are handed on before the verdict, because the caller may trust a refused contour and
  // walk on across it.
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    if (VyrQelTopEdgeUse* component = contour->GetComponentAt(i); component && component->GetEdge())
      component->GetEdge()->GetCurrentEdges(2, nextEdges, nullptr);

  if (near || isCovered)
    return 1;
  // A last chance in ring 0: a contour that is itself no wider than the small limit belongs in
  // spite of the rest.
  return iteration == 0 && contour->GetDiameterOnTess() <= s * kSmallRatio ? 1 : 0;
}

// The largest distance from sampled points of the internal edges to the surface of the contour's
// face, or -1 when nothing can be measured. With a limit, it returns the first distance found past
// it, which tells the caller enough without sampling the rest.
double VyrQelTopAreaInternalContour::ComputeHeight(VyrQelTessSupport* support, double* limit)
{
  VyrFace* cadFace = _Face ? _Face->GetVyrFace() : nullptr;
  VyrSurface* surface = cadFace ? cadFace->GetSurface() : nullptr;
  if (!support || !surface || (limit && *limit < 0.0) || _InternalEdges.Size() == 0)
    return -1.0;
  const double bound = limit ? *limit : DBL_MAX;

  double origin[3] = {0.0, 0.0, 0.0};
  double normal[3] = {0.0, 0.0, 0.0};
  // On a plane the distance is a projection on the unit normal; other surfaces need a
  // closest-point search, held within the limits of the face.
  const bool plane = surface->IsPlane() && surface->GetPlane(origin, normal);
  const VyrMathVector axis = VyrMathVector(normal).Normalized();
  VyrSurLimits limits;
  cadFace->GetLimits(limits);
  const auto distanceOf = [&](const VyrMathPoint& point) {
    if (plane)
      return std::fabs((point - VyrMathPoint(origin)) * axis);
    double closest[3] = {0.0, 0.0, 0.0};
    double distance = 0.0;
    return SUCCEEDED(support->DistancePointSurface(point, surface, closest, distance, nullptr, nullptr, &limits))
               ? distance
               : kFailedDistance;
  };

  // A failed sample gives -2, below this start value, so the maximum passes over it; if all
  // samples fail the result stays -1.
  double height = -1.0;
  for (VyrQelTopologicalObject* object : _InternalEdges)
  {
    VyrQelTopEdge* edge = AsEdge(object);
    VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    if (!curve)
      continue;
    const double length = edge->GetLengthOnTess();
    // The samples follow the topology size; without one, the fewest are taken.
    const double step = kHeightStepRatio * _TopologySize;
    // With T = 2 the step is 3, and an edge of length 30 gets 10 intervals. The cap of 1e6 keeps
    // the rounded number within an int before the clamp to 3 and 50.
    const int wanted = step > 0.0 ? static_cast<int>(std::lround(std::min(length / step, 1e6))) : 0;
    const int n = std::clamp(wanted, kMinHeightSamples, kMaxHeightSamples);
    for (int i = 0; i <= n; ++i)
    {
      double xyz[3] = {0.0, 0.0, 0.0};
      int segment = 0;
      // Both ends of the edge are sampled, so n intervals take n + 1 points; n is at least 3 and
      // the division is sound.
      curve->GetCoorOnTess(i * length / n, segment, xyz);
      const double distance = distanceOf(VyrMathPoint(xyz));
      if (distance > bound)
        return distance;
      height = std::max(height, distance);
    }
  }
  return height;
}

// Decides between keeping and removing a pattern. If the faces meet at a mean angle above 20
// degrees, its edges are recorded as treated and get the lock bit; a flatter one is flagged and
// passed to Simplify.
HRESULT VyrQelTopAreaInternalContour::Lock(VyrQelTopAreaManagerSimplification* manager)
{
  if (!_TreatedEdges || !_Face || !_FaceContour)
    return VYR_FAIL("an internal contour to lock has lost its face, contour or table");
  double weighted = 0.0;
  double total = 0.0;
  std::vector<VyrQelTopEdge*> active;
  for (VyrQelTopologicalObject* object : GetListOfBoundaryEdges(0))
    if (VyrQelTopEdge* edge = AsEdge(object); edge && edge->IsActive())
    {
      const double length = edge->GetLengthOnTess();
      // Weighted by length, so that short edges do not dominate: 10 of length at 30 degrees and 30
      // at 10 degrees give 600 / 40 = 15, which is flat.
      weighted += edge->GetAngleBetweenFaces() * kRadianToDegree * length;
      total += length;
      active.push_back(edge);
    }
  const double mean = total > 0.0 ? weighted / total : 0.0;
  Print("Angle moyen : %f, Nombre d'edges : %u, Iter : %u\n", mean, static_cast<unsigned>(_BoundaryEdges.Size()),
        static_cast<unsigned>(_Iteration));
  // A boundary without active length has a mean of 0 and also takes the flat way; the negated test
  // sends a NaN there too.
  if (!(mean > kFlatAngle))
  {
    SetFlag(VyrQelTopInternalContourIsFlat);
    return Simplify(manager);
  }

  for (VyrQelTopEdge* edge : active)
  {
    _TreatedEdges->FindOrAdd(edge);
    edge->SetFlag(kLockBit);
  }
  for (VyrQelTopologicalObject* object : _InternalEdges)
  {
    VyrQelTopEdge* edge = AsEdge(object);
    if (!edge)
      continue;
    // The boundary edges have just entered the table, so an edge in both lists, or one treated by
    // an earlier pass, is only traced here and not locked again.
    if (_TreatedEdges->IsIn(edge))
    {
      Print(edge->IsActive() ? "Big logo inside a big logo edge : %u, faceContour : %u, face : %u\n"
                             : "Small logo inside a big logo edge : %u, faceContour : %u, face : %u\n",
            edge->GetTag(), _FaceContour->GetTag(), _Face->GetTag());
      continue;
    }
    _TreatedEdges->FindOrAdd(edge);
    edge->SetFlag(kLockBit);
  }
  return S_OK;
}

// Inactivates the boundary edges and then the internal ones. An edge that refuses is traced and
// the others go on, so S_OK does not mean that every edge is gone.
HRESULT VyrQelTopAreaInternalContour::Simplify(VyrQelTopAreaManagerSimplification* manager)
{
  if (!_TreatedEdges || !_Face || !_FaceContour)
    return VYR_FAIL("an internal contour to simplify has lost its face, contour or table");
  const auto inactivate = [&](VyrQelTopEdge* edge, const char* unlocked, const char* refused) {
    // The lock is taken off before the removal, so a pattern being removed overrules an earlier
    // lock on the same edge.
    if (edge->IsFlagged(kLockBit) > 0)
    {
      edge->SetNotFlag(kLockBit);
      Print(unlocked, edge->GetTag(), _FaceContour->GetTag(), _Face->GetTag());
    }
    // Recorded before the attempt: an edge that could not be inactivated still counts as treated,
    // and a later search that meets it declares the contour inactive.
    _TreatedEdges->FindOrAdd(edge);
    VyrQelTopDomain* domain = nullptr;
    if (FAILED(VyrQelTopAreaOperTools::InactivateEdge(manager, edge, domain, nullptr, nullptr, 0.0, 0)))
      Print(refused, edge->GetTag());
  };
  // The lists are copied: an inactivation may edit the edges they hold.
  std::vector<VyrQelTopEdge*> boundary;
  for (VyrQelTopologicalObject* object : GetListOfBoundaryEdges(0))
    if (VyrQelTopEdge* edge = AsEdge(object); edge && edge->IsActive())
      boundary.push_back(edge);
  // Activity is asked again here, since inactivating one edge may already have taken others of the
  // copied list with it.
  for (VyrQelTopEdge* edge : boundary)
    if (edge->IsActive())
      inactivate(edge, "Small logo inside a big logo edge : %u, faceContour : %u, face : %u\n",
                 "Failed to inactivate edge %u boundary of logo like contour\n");
  // Gathered only now, after the boundary has been treated, so internal edges that lost their
  // activity with it are left out.
  std::vector<VyrQelTopEdge*> internal;
  for (VyrQelTopologicalObject* object : _InternalEdges)
    if (VyrQelTopEdge* edge = AsEdge(object); edge && edge->IsActive())
      internal.push_back(edge);
  for (VyrQelTopEdge* edge : internal)
    if (edge->IsActive())
      inactivate(edge, "Big logo inside a small logo edge : %u, faceContour : %u, face : %u\n",
                 "Failed to inactivate edge %u intern of logo like contour\n");
  return S_OK;
}

// Traces the contour, its flags and its sizes. A record that Init left without a contour, a face
// or a largest contour prints nothing.
void VyrQelTopAreaInternalContour::Dump(unsigned char withBanner) const
{
  if (!_FaceContour || !_Face || !_LargestContour)
    return;
  if (withBanner)
    Print(" \n******* Begin InternalContour dump ***********\n");
  Print("Contour %9u:\n", _FaceContour->GetTag());
  struct Name
  {
    std::uint32_t bit;
    const char* text;
  };
  // The names print in the order of this table, and several can appear, since the flags combine.
  static constexpr Name kNames[] = {
      {VyrQelTopInternalContourStandard, "Standard, "},
      {VyrQelTopInternalContourTooSmall, "TooSmall, "},
      {VyrQelTopInternalContourTooBig, "TooBig, "},
      {VyrQelTopInternalContourIsFlat, "IsFlat,"},
      {VyrQelTopInternalContourNearFromFaceBoundary, "NearFromFaceBoundary, "},
      {VyrQelTopInternalContourInactive, "Inactive, "},
      {VyrQelTopInternalContourSeeThinArea, "SeeThinArea, "},
      {VyrQelTopInternalContourLogoLike, "LogoLike, "},
      {VyrQelTopInternalContourLogoIgnored, "LogoIgnored"},
  };
  for (const Name& name : kNames)
    if (_Flags & name.bit)
      Print("%s", name.text);
  Print("\n");
  Print("Length  =%f\n", _FaceContour->GetLengthOnTess());
  Print("Diameter=%f\n", _FaceContour->GetDiameterOnTess());
  // The figure printed for the largest contour is its length, to be compared with the length above
  // and not with the diameter.
  Print("  Face %9u, largestFaceContour=%10.5f\n", _Face->GetTag(), _LargestContour->GetLengthOnTess());
  Print("\n");
  if (withBanner)
    Print(" ******* End   InternalContour dump ***********\n");
}
