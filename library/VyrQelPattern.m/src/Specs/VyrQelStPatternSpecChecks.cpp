// What a pattern specification tells the mesher of its size (its share of the size map, the sizes
// of its boundary edges) and how it judges the quadrangles it made (angles and lengths of each
// element against the studio's sizes and criteria).
#include "VyrQelStPatternSpec.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrHandOut.h"
#include "VyrIQelStudio.h"
#include "VyrMallocPtr.h"
#include "VyrMathVector.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelMath.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStPatternValues.h"
#include "VyrQelStServices.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSurface.h"
#include "VyrQelTessTriangle.h"
#include "VyrResult.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace
{
// The order fixes index c in `CheckElementAngles`: connectivities[c], minLimits[c] and
// maxLimits[c] all speak of the name at position c here.
constexpr const char* kAngleConnectivities[4] = {"TR3", "TR6", "QD4", "QD8"};
constexpr int kTriangleEdges = 3;

// The tessellated faces of a face partition's geometry; empty when it has none.
std::vector<VyrQelTessFace*> TessFacesOf(VyrIQelStPartition* face)
{
  // A null face and a partition without geometry both reach the cast as a null pointer, which
  // dynamic_cast hands on as null, so one test below covers them together with geometry of another
  // type.
  auto* surface = dynamic_cast<VyrQelTessSurface*>(face ? face->GetGeometry() : nullptr);
  int count = 0;
  VyrQelTessFace** faces = nullptr;
  if (!surface || FAILED(surface->GetTessFaces(count, faces)) || !faces || count <= 0)
    return {};
  return {faces, faces + count};
}

// The face partitions of a specification.
VyrQelStListOfPartitions FacesOf(VyrQelExtIStSpec& spec, HRESULT& read)
{
  // Partitions of another dimension are filtered out after the read, so a specification that
  // supports edges alone comes back as an empty list. Both quality checks answer S_FALSE to that.
  VyrQelStListOfPartitions faces(10);
  read = spec.GetPartitions(faces);
  faces.FilterDimension(2);
  return faces;
}

// The studio faces of a face partition, in their chain order.
std::vector<VyrQelStFace*> ElementsOf(VyrIQelStPartition* face)
{
  // The chain is copied into a vector first, so the callers can walk it with a range loop. The
  // static_cast relies on `GetFirst(2)` starting a chain of two-dimensional objects.
  std::vector<VyrQelStFace*> elements;
  for (VyrQelStObject* object = face->GetFirst(2); object; object = object->GetNext())
    elements.push_back(static_cast<VyrQelStFace*>(object));
  return elements;
}

// An element loaded into its connectivity's engine.
struct LoadedElement
{
  VyrIQelConnectivity* connectivity = nullptr;
  // The engine is obtained from the connectivity, not from the element. The callers here read all
  // their measures before they load the next element, and that order should be kept.
  VyrQelGeometricalEngine* engine = nullptr;
};

// E_UNEXPECTED without connectivity or engine, S_FALSE when the nodes cannot be loaded.
HRESULT LoadElement(VyrQelStFace* element, LoadedElement& loaded)
{
  // The connectivity is stored even when the engine is missing, because `CheckElementAngles` later
  // compares it by address to pick the limits.
  loaded.connectivity = element->GetConnectivity();
  loaded.engine = loaded.connectivity ? loaded.connectivity->GetGeometricalEngine() : nullptr;
  if (!loaded.engine)
    return E_UNEXPECTED;
  VyrQelStListOfObjects nodes(4);
  // S_FALSE is a success code, so FAILED() would miss it. Callers have to compare with S_OK before
  // they measure anything through the engine.
  if (FAILED(element->LoadGE(loaded.engine, nodes)))
    return S_FALSE;
  return S_OK;
}

double Evaluate(VyrIQelCriterion* criterion, VyrQelGeometricalEngine& engine)
{
  double value = 0.0;
  criterion->Evaluate(engine, value);
  return value;
}

// The limit that a criteria set gives a criterion for each of the four angle connectivities.
HRESULT AngleLimits(VyrIQelCriteriaSet* set, VyrIQelCriterion* criterion,
                    const std::array<VyrIQelConnectivity*, 4>& connectivities, std::array<double, 4>& limits)
{
  // The first query settles whether the set knows the criterion at all, and an empty answer is an
  // error. The limits themselves are then looked up per connectivity, in the order of the array.
  int count = 0;
  const VyrQelCriterionRecord* records = nullptr;
  if (FAILED(set->GetRecords(criterion, count, records)) || count == 0)
    return VYR_FAIL("the criteria set lists no limit of an angle criterion");
  for (std::size_t c = 0; c < connectivities.size(); ++c)
  {
    const VyrQelCriterionRecord* record = nullptr;
    limits[c] = SUCCEEDED(set->GetRecord(criterion, connectivities[c], record)) && record ? record->FirstLimit : 0.0;
  }
  return S_OK;
}

constexpr double kFoldBoundMargin = 1e-9;  // of a dot product: a bound this close decides nothing

// Whether two of the unit vectors have a dot product below threshold. All pairs are compared only
// when two linear tests leave it open: when every vector lies within an angle a of their mean axis,
// no pair is further apart than 2a; and the vector furthest from the axis with the vector furthest
// from it is a real pair.
bool HasPairBelow(const std::vector<VyrMathVector>& units, const VyrMathVector& sum, double threshold)
{
  // A pair needs two vectors, so a face with one usable triangle, or none, has no fold.
  if (units.size() < 2)
    return false;
  // Normals that cancel out leave a sum without direction. Normalize then returns nonzero, both
  // linear tests are skipped and the pairs are compared one by one.
  VyrMathVector axis = sum;
  if (axis.Normalize() == 0)
  {
    std::size_t outermost = 0;
    // Dot products of unit vectors do not exceed 1, so starting at 2.0 lets the first vector be
    // taken and makes `outermost` a valid index.
    double closest = 2.0;
    for (std::size_t i = 0; i < units.size(); ++i)
      if (units[i] * axis < closest)
      {
        closest = units[i] * axis;
        outermost = i;
      }
    // `closest` is cos a for the widest angle a, and 2 cos² a - 1 is cos 2a, the lowest dot
    // product a pair can have. With closest 0.8 the bound is 0.28, so a threshold of 0 is settled
    // without comparing pairs. The bound needs a to be at most 90 degrees, hence the test that
    // closest is not negative.
    if (closest >= 0.0 && 2.0 * closest * closest - 1.0 >= threshold + kFoldBoundMargin)
      return false;
    // One pass against the outermost vector finds most wide folds early. A hit is a real pair and
    // proves the fold, while no hit proves nothing and leads to the full comparison.
    for (const VyrMathVector& unit : units)
      if (unit * units[outermost] < threshold)
        return true;
  }
  // This step is quadratic in the number of triangles, which is why the two linear tests come
  // before it.
  for (std::size_t a = 0; a < units.size(); ++a)
    for (std::size_t b = a + 1; b < units.size(); ++b)
      if (units[a] * units[b] < threshold)
        return true;
  return false;
}
}  // namespace

// Size map ---------------------------------------------------------------------------------------

bool VyrQelStPatternSpec::HasFoldedTessellation(VyrIQelStPartition* facePartition, double threshold)
{
  // False also stands for "cannot tell": a null partition, one that is not a face, and a face
  // without tessellation all count as not folded.
  if (!facePartition || facePartition->GetDimension() != 2)
    return false;
  // The triangles give their normals unnormalised (twice their area long): the fold is a matter of
  // directions, so each is made a unit vector, and a triangle without area has none.
  std::vector<VyrMathVector> normals;
  // Unit vectors are summed here, so a large triangle pulls the axis no more than a small one.
  // `ComputeMeanNormal` does the opposite and lets area count.
  VyrMathVector sum(0.0, 0.0, 0.0);
  for (VyrQelTessFace* face : TessFacesOf(facePartition))
    for (int t = 0; t < face->GetNumberOfTriangles(); ++t)
    {
      double normal[3];
      face->GetTriangles()[t].GetNormal(normal);
      VyrMathVector unit(normal[0], normal[1], normal[2]);
      // Leaving out a triangle without direction keeps its meaningless vector out of both the sum
      // and the pairs.
      if (unit.Normalize() != 0)
        continue;
      normals.push_back(unit);
      sum += unit;
    }
  return HasPairBelow(normals, sum, threshold);
}

HRESULT VyrQelStPatternSpec::ComputeMeanNormal(VyrIQelStPartition* facePartition, VyrMathVector& normal)
{
  // The result is cleared before the first test, so a rejected partition leaves a zero vector and
  // not the caller's old value.
  normal = VyrMathVector(0.0, 0.0, 0.0);
  if (!facePartition || facePartition->GetDimension() != 2)
    return E_INVALIDARG;
  const std::vector<VyrQelTessFace*> faces = TessFacesOf(facePartition);
  if (faces.empty())
    return VYR_FAIL("the face partition has no tessellation");
  for (VyrQelTessFace* face : faces)
    for (int t = 0; t < face->GetNumberOfTriangles(); ++t)
    {
      double triangle[3];
      face->GetTriangles()[t].GetNormal(triangle);
      // The normals are added with their own lengths, so the mean is weighted by area: triangles
      // of area 3 and 1 add vectors of length 6 and 2, and the larger one has three times the say.
      normal = normal + VyrMathVector(triangle[0], triangle[1], triangle[2]);
    }
  return VyrQelMath::Normalize(normal);
}

HRESULT VyrQelStPatternSpec::ComputeBoundaryPolygon(VyrIQelStPartition* facePartition, int& nbPoints,
                                                    double*& coordinates)
{
  // Both outputs are reset first and filled at the very end, so a failure leaves no points and a
  // null pointer that the caller may free.
  nbPoints = 0;
  coordinates = nullptr;
  if (!facePartition || facePartition->GetDimension() != 2)
    return E_INVALIDARG;
  VyrQelStListOfPartitions contour(10);
  int* starts = nullptr;
  // Just the number of contours and the edge list matter here, so the array of starts is deleted
  // at once, ahead of the test that may return.
  const int nbContours = facePartition->GetContours(contour, starts, 0);
  delete[] starts;
  // One polygon can describe one loop. A face with a hole stops here, and `UpdateSizeMap` then
  // gives the size to the whole face.
  if (nbContours != 1)
    return E_UNEXPECTED;

  // Fathers and their orientations share an index, so the orientation of a contour edge is found
  // by looking up its position among the fathers.
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = facePartition->GetFathers(nbFathers);
  std::vector<VyrQelTessCurve*> curves;
  std::vector<int> orientations;
  for (VyrIQelStPartition* edge : contour)
  {
    auto* line = edge ? dynamic_cast<VyrQelExtIStPartition1D*>(edge->GetImpl()) : nullptr;
    VyrQelTessCurve* curve = line ? line->GetCurve() : nullptr;
    if (!curve)
      continue;
    // An edge that is not found among the fathers keeps the forward orientation.
    int orientation = 1;
    for (unsigned int f = 0; fathers && f < nbFathers; ++f)
      if (fathers[f] == edge)
      {
        orientation = facePartition->GetFatherOrientation(f);
        break;
      }
    // The two vectors grow together, because the joined curve reads curve and orientation by the
    // same position. An edge without a curve is left out of both.
    curves.push_back(curve);
    orientations.push_back(orientation);
  }
  if (curves.empty())
    return VYR_FAIL("the contour of the face has no curve");
  auto* joined = new VyrQelTessCurve(static_cast<int>(curves.size()), curves.data(), orientations.data());
  double* xyz = nullptr;
  // The coordinates have to be taken before the joined curve is released. The array is then owned
  // here and goes with `owned` on every way out.
  const int count = joined->GetCompactedCoordinates(xyz, nullptr);
  joined->Release();
  const std::unique_ptr<double[]> owned(xyz);
  if (count <= 0 || !xyz)
    return VYR_FAIL("the contour of the face gives no polygon");
  // The points are copied into a block that the caller releases with std::free, as `UpdateSizeMap`
  // does. The count is set after the copy has succeeded, so it does not announce points that are
  // not there.
  VYR_TRY(VyrHandOut(std::span<const double>(xyz, 3 * static_cast<std::size_t>(count)), coordinates));
  nbPoints = count;
  return S_OK;
}

HRESULT VyrQelStPatternSpec::UpdateSizeMap(VyrIQelSizeMap* sizeMap, VyrIQelStPartition* partition)
{
  if (!sizeMap)
    return E_UNEXPECTED;
  double size = 0.0;
  VYR_TRY(GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size));
  // Without a positive size there is nothing to impose, and S_FALSE tells the caller that the map
  // was left as it was.
  if (size <= 0.0)
    return S_FALSE;
  VyrQelStListOfPartitions partitions(10);
  // A given partition restricts the update to itself; a null one means all partitions of the
  // specification.
  if (partition)
    partitions.Add(partition);
  else
    VYR_TRY(GetPartitions(partitions));

  for (VyrIQelStPartition* face : partitions)
  {
    if (!face || face->GetDimension() != 2)
      continue;
    // A folded face has no single direction along which its triangles can be tested against a
    // polygon, so it is sized as a whole and neither polygon nor normal is computed.
    const bool folded = HasFoldedTessellation(face, kFoldedNormalThreshold);
    int nbPoints = 0;
    double* polygon = nullptr;
    VyrMathVector normal(0.0, 0.0, 0.0);
    if (!folded && (FAILED(ComputeBoundaryPolygon(face, nbPoints, polygon)) || FAILED(ComputeMeanNormal(face, normal))))
    {
      // The polygon may already exist when the mean normal is what failed. It is freed and set to
      // null here so that `owned` below does not free it again, and zero points select the
      // whole-face way.
      std::free(polygon);
      polygon = nullptr;
      nbPoints = 0;
    }
    // Taking ownership inside the loop frees the polygon of each face before the next one, also
    // when setting a size returns early.
    const VyrMallocPtr<double[]> owned(polygon);
    const double axis[3] = {normal[0], normal[1], normal[2]};
    for (VyrQelTessFace* tessFace : TessFacesOf(face))
    {
      if (folded || nbPoints == 0)
      {
        VYR_TRY(sizeMap->SetSizeOnFace(tessFace, size, 0.0, 0.0, -1.0));
        continue;
      }
      for (int t = 0; t < tessFace->GetNumberOfTriangles(); ++t)
      {
        const VyrQelTessTriangle& triangle = tessFace->GetTriangles()[t];
        // A triangle is judged by its centroid alone: nodes at x = 0, 3 and 6 give x = 3. A
        // triangle that straddles the contour is therefore sized or left out as a whole.
        double centroid[3] = {0.0, 0.0, 0.0};
        for (const VyrQelTessNode* node : triangle.nodes)
          for (int c = 0; c < 3; ++c)
            centroid[c] += node->xyz[c] / 3.0;
        // Starting from 0 leaves the triangle out if the test does not write a result; just the
        // value 1 counts as inside.
        int inside = 0;
        VyrQelMath::IsInsidePolygon(centroid, axis, 0.0, nbPoints, polygon, inside);
        if (inside == 1)
          sizeMap->SetSizeOnTria(&triangle, size, 0.0, 0.0, -1.0);
      }
    }
  }
  return S_OK;
}

HRESULT VyrQelStPatternSpec::CheckMeshSizes(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  // This comes before the loop because `_NbEdges` is read there with the index of `_Edges`.
  VYR_TRY(ComputeNumberOfEdges());
  for (int i = 0; i < _Edges.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* edge = _Edges[i];
    double length = 0.0;
    // An edge without a count or a measurable length is skipped and does not stop the check of the
    // others; the test on the count also protects the division below.
    if (!edge || !_NbEdges || _NbEdges[i] <= 0 || FAILED(VyrQelStServices::ComputeLength(edge, length)) ||
        length <= 0.0)
      continue;
    // The mean segment stands for all three sizes: an edge of length 12 cut into 4 is checked as
    // 3, 3, 3.
    const double size = length / _NbEdges[i];
    studio->CheckMeshSizes(size, size, size, edge);
  }
  return S_OK;
}

// Quality ----------------------------------------------------------------------------------------

HRESULT VyrQelStPatternSpec::CheckMeshQuality(VyrQelStQualityFilter* filter, bool& good, int option)
{
  const int splitMode = VyrQelStPatternValues::IntOr(this, "SplitMode", 0);
  VyrBaseUnknown* self = GetImpl();
  // The size check applies to these three kinds, and then just with a nonzero SplitMode; other
  // specifications go to the inherited check.
  const bool sizeCheck = splitMode != 0 && (self->IsAKindOf("VyrQelStudioMappedFreeSpecObj") ||
                                            self->IsAKindOf("VyrQelStudioMappedSpecObj") ||
                                            self->IsAKindOf("VyrQelStAutoMapSpecObj"));
  // This test comes first, so a specification with the value 2 is judged by its angles even when
  // the size check would apply to it.
  if (IsVolatile() == 2)
    return CheckElementAngles(filter, good);
  if (!sizeCheck)
    return VyrQelExtIStSpec::CheckMeshQuality(filter, good, option);

  good = true;
  if (GetSupportDimension() != 2)
    return S_OK;
  int upToDate = 0;
  IsMeshUpToDate(upToDate);
  // `good` is already true when S_FALSE is returned, so the return code has to be read to tell
  // "not judged" from "judged good".
  if (!upToDate)
    return S_FALSE;
  HRESULT read = S_OK;
  const VyrQelStListOfPartitions faces = FacesOf(*this, read);
  if (faces.GetNumberOf() == 0)
    return S_FALSE;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the pattern has no studio");
  const double size = studio->GetMeshSize();
  const double minSize = studio->GetMinMeshSize(1);
  if (size <= 0.0 || minSize <= 0.0)
    return VYR_FAIL("the studio of a pattern has no mesh size or minimum size");
  for (VyrIQelStPartition* face : faces)
    for (VyrQelStFace* element : ElementsOf(face))
    {
      // One bad element condemns the mesh, so the rest need not be loaded. The angle check
      // differs: it tolerates a share of bad elements.
      if (!good)
        return S_OK;
      LoadedElement loaded;
      const HRESULT load = LoadElement(element, loaded);
      if (load != S_OK)
        return load;
      VyrIQelCriterion* maxAngle = VyrQelCriterionServices::GetCriterion("MaxAngle");
      VyrIQelCriterion* minAngle = VyrQelCriterionServices::GetCriterion("MinAngle");
      if (!maxAngle || !minAngle)
        return E_UNEXPECTED;
      // An element fails on any one of three grounds: a side too long for the mesh size, a side
      // shorter than the minimum, or too wide an angle. The costlier angle is evaluated last, when
      // both lengths have passed.
      if (loaded.engine->GetLargestSize() > kMaxLengthFactor * size || minSize > loaded.engine->GetSmallestSize() ||
          Evaluate(maxAngle, *loaded.engine) > kMaxElementAngle)
        good = false;
    }
  return S_OK;
}

HRESULT VyrQelStPatternSpec::CheckElementAngles(VyrQelStQualityFilter*, bool& good)
{
  good = true;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the pattern has no studio");
  if (GetSupportDimension() != 2)
    return S_OK;
  int upToDate = 0;
  IsMeshUpToDate(upToDate);
  if (!upToDate)
    return S_FALSE;
  HRESULT read = S_OK;
  const VyrQelStListOfPartitions faces = FacesOf(*this, read);
  if (faces.GetNumberOf() == 0)
    return S_FALSE;
  std::array<VyrIQelConnectivity*, 4> connectivities{};
  for (std::size_t c = 0; c < connectivities.size(); ++c)
  {
    // The connectivities are resolved once, so that elements can be matched by comparing pointers
    // and not names.
    connectivities[c] = VyrQelConnectivityServices::GetConnectivity(kAngleConnectivities[c]);
    if (!connectivities[c])
      return S_FALSE;
  }

  VyrIQelCriteriaSet* set = studio->GetCriteriaSet();
  if (!set)
    return VYR_FAIL("the studio has no criteria set");
  VyrIQelCriterion* minAngle = VyrQelCriterionServices::GetCriterion("MinAngle");
  VyrIQelCriterion* maxAngle = VyrQelCriterionServices::GetCriterion("MaxAngle");
  if (!minAngle || !maxAngle)
    return VYR_FAIL("the angle criteria are missing");
  std::array<double, 4> minLimits{};
  std::array<double, 4> maxLimits{};
  // The limits depend on criterion and connectivity, not on the element, so they are read once
  // ahead of the loops.
  VYR_TRY(AngleLimits(set, minAngle, connectivities, minLimits));
  VYR_TRY(AngleLimits(set, maxAngle, connectivities, maxLimits));

  for (VyrIQelStPartition* face : faces)
  {
    if (!good)
      break;
    int nbElements = 0;
    int nbBad = 0;
    for (VyrQelStFace* element : ElementsOf(face))
    {
      ++nbElements;
      LoadedElement loaded;
      const HRESULT load = LoadElement(element, loaded);
      if (load != S_OK)
        return load;
      // An element of a connectivity outside the four matches nothing: it counts in the total but
      // cannot be bad.
      for (std::size_t c = 0; c < connectivities.size(); ++c)
        if (loaded.connectivity == connectivities[c])
        {
          if (Evaluate(minAngle, *loaded.engine) < minLimits[c] || Evaluate(maxAngle, *loaded.engine) > maxLimits[c])
            ++nbBad;
          break;
        }
    }
    // The share is taken face by face, so many good elements on one face cannot hide a bad
    // neighbour. The first face that fails ends the check.
    if (nbBad >= kBadElementShare * nbElements)
      good = false;
  }
  return S_OK;
}

HRESULT VyrQelStPatternSpec::GetElementLimits(double& maxAngle, double& maxLength, double& minLength)
{
  // These are the limits `CheckMeshQuality` applies, given out so that single elements can be
  // judged by the same measure. The lengths start at zero, a value that `CheckElementSizes`
  // rejects.
  maxAngle = kMaxElementAngle;
  maxLength = 0.0;
  minLength = 0.0;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the pattern has no studio");
  minLength = studio->GetMinMeshSize(1);
  const double size = studio->GetMeshSize();
  if (size <= 0.0 || minLength <= 0.0)
    return VYR_FAIL("the studio of a pattern has no mesh size or minimum size");
  maxLength = kMaxLengthFactor * size;
  return S_OK;
}

HRESULT VyrQelStPatternSpec::CheckElement(VyrQelStFace* face, double maxLength, double minLength, double maxAngle,
                                          bool& good)
{
  // `good` is set before the element is loaded, so it stays true when the load fails, and S_OK is
  // what makes it a verdict.
  good = true;
  if (!face)
    return E_INVALIDARG;
  LoadedElement loaded;
  const HRESULT load = LoadElement(face, loaded);
  if (load != S_OK)
    return load;
  VyrIQelCriterion* criterion = VyrQelCriterionServices::GetCriterion("MaxAngle");
  if (!criterion)
    return E_UNEXPECTED;
  if (loaded.engine->GetLargestSize() > maxLength || minLength > loaded.engine->GetSmallestSize() ||
      Evaluate(criterion, *loaded.engine) > maxAngle)
    good = false;
  return S_OK;
}

HRESULT VyrQelStPatternSpec::CheckElementSizes(VyrQelStFace* face, double maxLength, double minLength,
                                               double maxAngle, bool& good)
{
  good = true;
  // A zero limit means that it was not filled in, so it is refused instead of being compared.
  if (!face || maxLength == 0.0 || minLength == 0.0 || maxAngle == 0.0)
    return E_INVALIDARG;
  LoadedElement loaded;
  const HRESULT load = LoadElement(face, loaded);
  if (load != S_OK)
    return load;
  if (!VyrQelCriterionServices::GetCriterion("MaxAngle"))
    return E_UNEXPECTED;
  // A triangle keeps the primed height; another element's is the engine's smallest height.
  const double height = face->GetNbOfFathers() == kTriangleEdges ? maxLength : loaded.engine->GetHeight();
  // The height catches flat elements whose sides are all long enough. For a triangle the height is
  // maxLength, so that last test passes as long as the minimum does not exceed the maximum.
  if (loaded.engine->GetLargestSize() > maxLength || minLength > loaded.engine->GetSmallestSize() ||
      minLength > height)
    good = false;
  return S_OK;
}
