// The feature-recognition services of the topology component.

#include "VyrEQelFeatureRecognitionServices.h"

#include "VyrFillDictionary.h"
#include "VyrIQelTopology.h"
#include "VyrMathConstants.h"
#include "VyrMathPlane.h"
#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTop2DHoleProperties.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFilletRibRuleManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <limits>
#include <memory>

VYR_DEFINE_EXTENSION(VyrEQelFeatureRecognitionServices, VyrIQelFeatureRecognitionServices, "VyrQelTopology",
                     "VyrQelTopologyObj", "VyrQelTopology_Memory");
VYR_REGISTER_BOA(VyrIQelFeatureRecognitionServices, VyrEQelFeatureRecognitionServices);

namespace
{
constexpr const char* kClassName = "VyrEQelFeatureRecognitionServices";
using Properties = VyrQelTop2DHoleProperties;
using Dimension = VyrQelTopologicalDimension;

constexpr int kActive = 0x1;
constexpr int kActiveExternal = 0x3;     // vertices and edges of the current topology
constexpr double kCircularTolerance = 0.02;  // of a domain contour's shape factor
constexpr int kCurrentEdges = 3;
// The washer layers: samples along the contour, and the tests of each offset.
constexpr int kMinSamples = 6;
constexpr double kSupportTolerance = 0.05;
constexpr double kPlaneTolerance = 0.01;
// Both limits belong to the one-plane case: exactly 2 or 178 degrees ends the removal of layers.
constexpr double kMinPlaneAngle = 2.0;    // degrees: below, the two planes are one
constexpr double kMaxPlaneAngle = 178.0;  // degrees: above, one plane faces the other way

// The objects of one dimension that the tags name, in tag order: active ones (and current ones for
// vertices and edges) unless every state is wanted.
VyrQelListOfTopologicalObject ObjectsOf(VyrQelTopManager* manager, const VyrRawCollint& tags, Dimension dimension,
                                        bool activeOnly = true)
{
  VyrQelListOfTopologicalObject objects;
  if (!manager || tags.Size() == 0 || static_cast<int>(dimension) > static_cast<int>(Dimension::Domain))
    return objects;
  const int status = dimension == Dimension::Domain ? kActive : kActiveExternal;
  // Tags are counted from 1, while the lists of objects are read from 0. A tag that names nothing,
  // another dimension or an object without the wanted status is dropped silently, so the result
  // can be shorter than the tags.
  for (int i = 1; i <= tags.Size(); ++i)
  {
    VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(static_cast<unsigned>(tags[i]));
    if (object && object->GetDimension() == dimension && (!activeOnly || object->HasStatus(status)))
      objects.Append(object);
  }
  return objects;
}

// Accepts a null contour, so callers can pass the result of WasherContour straight in. The
// dimension test must come before the cast, and a contour of another dimension gives null.
Properties* HoleProperties(VyrQelTopContour* contour)
{
  if (!contour || contour->GetDimension() != Dimension::FaceContour)
    return nullptr;
  return static_cast<VyrQelTopFaceContour*>(contour)->Get2DHoleProperties();
}
}  // namespace

VyrEQelFeatureRecognitionServices::VyrEQelFeatureRecognitionServices()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelFeatureRecognitionServices::~VyrEQelFeatureRecognitionServices()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

// QueryInterface hands back a counted reference, which the local holder takes over through Attach.
// The manager is returned as a plain pointer, with no reference held for the caller.
VyrQelTopManager* VyrEQelFeatureRecognitionServices::Manager()
{
  void* found = nullptr;
  if (FAILED(QueryInterface(IID_VyrIQelTopology, &found)) || !found)
    return nullptr;
  VyrIQelTopology_var topology;
  topology.Attach(static_cast<VyrIQelTopology*>(found));
  return topology->GetTopologyManager();
}

// Turns edge tags into the contour they describe, or null when there are no tags, no manager or no
// valid contour. The result need not be a face contour, so callers test the dimension before they
// cast.
VyrQelTopContour* VyrEQelFeatureRecognitionServices::WasherContour(const VyrRawCollint& tags)
{
  if (tags.Size() == 0)
    return nullptr;
  VyrQelTopManager* manager = Manager();
  if (!manager)
    return nullptr;
  return VyrQelTopManagerAlgorithmsServices::IsAValidContourForWasher(ObjectsOf(manager, tags, Dimension::Edge));
}

// Lists the contours of an active domain other than its external one. All edge tags go into one
// flat list, and starts holds the position, counted from 1, where each contour begins: two holes
// of 4 and 3 edges give 7 tags and the starts 1 and 5.
HRESULT VyrEQelFeatureRecognitionServices::GetDomainHoleContours(unsigned int domain, VyrRawCollint& contours,
                                                                VyrRawCollint& starts)
{
  contours.RemoveAll();
  starts.RemoveAll();
  VyrQelTopManager* manager = Manager();
  VyrQelTopologicalObject* object = manager ? manager->GetObjectFromStreamNumber(domain) : nullptr;
  if (!object || object->GetDimension() != Dimension::Domain || !object->HasStatus(kActive))
    return E_FAIL;
  auto* owner = static_cast<VyrQelTopDomain*>(object);
  const VyrQelTopDomainContour* external = owner->GetExternalActiveContour();
  VyrQelListOfTopologicalObject active;
  VYR_TRY(owner->GetActiveContours(active));
  for (VyrQelTopContour* contour : VyrTyped<VyrQelTopContour>(active))
  {
    if (!contour || contour == external)
      continue;
    VyrQelListOfTopologicalObject edges;
    contour->GetCurrentEdges(kCurrentEdges, edges);
    edges.RemoveDuplicate();
    // Skipped before starts is written, so each entry in starts has at least one edge behind it.
    if (edges.Size() == 0)
      continue;
    starts.Append(contours.Size() + 1);
    for (const VyrQelTopologicalObject* edge : edges)
      contours.Append(static_cast<int>(edge->GetTag()));
  }
  return S_OK;
}

// Chains the edges in tag order into a temporary wire and compares its two end vertices. Tags that
// name no usable edge give false with S_OK, not an error.
HRESULT VyrEQelFeatureRecognitionServices::IsClosedContour(const VyrRawCollint& tags, bool& closed)
{
  closed = false;
  if (tags.Size() == 0)
    return S_OK;
  const VyrQelListOfTopologicalObject edges = ObjectsOf(Manager(), tags, Dimension::Edge);
  if (edges.Size() == 0)
    return S_OK;
  VyrQelTopWire wire(static_cast<VyrQelTopEdge*>(edges.GetFastAt(0)), 5, 1);
  for (int i = 1; i < edges.Size(); ++i)
    wire.AddEdge(static_cast<VyrQelTopEdge*>(edges.GetFastAt(i)), 0);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire.GetCurrentVertices(start, end);
  closed = start && start == end;
  return S_OK;
}

// Only a face contour counts as a hole; a valid contour of another dimension gives false.
HRESULT VyrEQelFeatureRecognitionServices::IsHoleContour(const VyrRawCollint& tags, bool& hole)
{
  const VyrQelTopContour* contour = WasherContour(tags);
  hole = contour && contour->GetDimension() == Dimension::FaceContour;
  return S_OK;
}

HRESULT VyrEQelFeatureRecognitionServices::IsPlanarContour(const VyrRawCollint& tags, double tolerance, bool& planar)
{
  planar = false;
  VyrQelTopContour* contour = WasherContour(tags);
  if (!contour)
    return S_OK;
  // A face contour is judged by its hole properties, and without them counts as not planar;
  // another contour tests itself.
  if (contour->GetDimension() == Dimension::FaceContour)
  {
    Properties* properties = HoleProperties(contour);
    planar = properties && properties->IsPlaneContour(tolerance);
  }
  else
    planar = contour->IsPlaneContour(tolerance) != 0;
  return S_OK;
}

// A face contour fills diameter and perimeter whatever its shape, so circular must be read as
// well. Another contour leaves both at -1 unless it is circular within the tolerance.
HRESULT VyrEQelFeatureRecognitionServices::IsCircularHole(const VyrRawCollint& tags, bool& circular,
                                                         double& perimeter, double& diameter)
{
  circular = false;
  perimeter = -1.0;
  diameter = -1.0;
  VyrQelTopContour* contour = WasherContour(tags);
  if (!contour)
    return S_OK;
  if (contour->GetDimension() == Dimension::FaceContour)
  {
    if (Properties* properties = HoleProperties(contour))
    {
      diameter = properties->GetDiameter();
      perimeter = properties->GetPerimeter();
      circular = properties->GetShape() == Properties::HoleShapeCircular;
    }
    return S_OK;
  }
  if (!contour->IsCircular(kCircularTolerance, -1.0))
    return S_OK;
  perimeter = contour->GetLengthOnTess();
  diameter = contour->GetDiameterOnTess();
  circular = true;
  return S_OK;
}

// The length and width that IsOblong takes are dropped; only the answer is passed on.
HRESULT VyrEQelFeatureRecognitionServices::IsOblongHole(const VyrRawCollint& tags, bool& oblong)
{
  Properties* properties = HoleProperties(WasherContour(tags));
  double length = 0.0;
  double width = 0.0;
  oblong = properties && properties->IsOblong(length, width);
  return S_OK;
}

HRESULT VyrEQelFeatureRecognitionServices::IsRectangularHole(const VyrRawCollint& tags, bool& rectangular)
{
  Properties* properties = HoleProperties(WasherContour(tags));
  rectangular = properties && properties->IsRectangular();
  return S_OK;
}

HRESULT VyrEQelFeatureRecognitionServices::IsConvexHole(const VyrRawCollint& tags, bool& convex)
{
  Properties* properties = HoleProperties(WasherContour(tags));
  convex = properties && properties->IsConvex();
  return S_OK;
}

HRESULT VyrEQelFeatureRecognitionServices::CheckFlangeHole(const VyrRawCollint& tags, bool& flange)
{
  VyrQelTopContour* contour = WasherContour(tags);
  flange = contour && contour->GetDimension() == Dimension::FaceContour &&
           VyrQelTopManagerAlgorithmsServices::CheckFlangeHole(static_cast<VyrQelTopFaceContour*>(contour));
  return S_OK;
}

// nbLayers is read as the wanted count and overwritten with the reduced one; a negative count
// comes back as -1, still with S_OK.
HRESULT VyrEQelFeatureRecognitionServices::UpdateNbWasherLayersOnNonPlanSupport(const VyrRawCollint& tags,
                                                                               int& nbLayers,
                                                                               std::span<const double> widths)
{
  nbLayers = UpdateNbWasherLayers(tags, nbLayers, widths);
  return S_OK;
}

// Starts from n layers and drops the last one while the mean plane at the offset of the layers is
// tilted against the plane at the contour itself. For n above 0 the result lies between 1 and n. A
// contour that is no face contour, or a minimum size that is not above 0, returns n unchanged.
int VyrEQelFeatureRecognitionServices::UpdateNbWasherLayers(const VyrRawCollint& tags, int n,
                                                            std::span<const double> widths)
{
  if (n < 0)
    return -1;
  if (n == 1)
    return 1;
  VyrQelTopContour* contour = WasherContour(tags);
  if (!contour || contour->GetDimension() != Dimension::FaceContour)
    return n;
  VyrQelTopManager* manager = contour->GetTopManager();
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return n;
  double meshSize = 1.0;
  double minSize = -1.0;
  double maxSize = -1.0;
  specifications->GetMeshSizes(meshSize, minSize, maxSize);
  if (minSize <= 0.0)
    return n;

  auto* hole = static_cast<VyrQelTopFaceContour*>(contour);
  // The quotient is cut to a whole number: a perimeter of 50 and a minimum size of 4 give 12
  // samples, while a perimeter of 10 gives 2, raised to 6.
  const int samples = std::max(static_cast<int>(contour->ComputePerimeter(0) / minSize), kMinSamples);
  int c = n;
  // With n = 3 and widths 2, 2 and 3 the first offset is 7. A tilt of 10 degrees there drops a
  // layer, the next offset is 4, and a tilt of 1 degree ends the loop with 2 layers.
  for (int pass = 0; pass < n - 1; ++pass)
  {
    double offset = 0.0;
    // Layers beyond the given widths add nothing to the offset.
    for (int i = 0; i < c && i < static_cast<int>(widths.size()); ++i)
      offset += widths[static_cast<std::size_t>(i)];
    double distance = std::numeric_limits<double>::max();
    if (hole->IsHoleOnPlaneSupportAfterOffset(samples, offset, kSupportTolerance, distance) == 0)
      break;
    VyrMathPlane own;
    VyrMathPlane offsetPlane;
    double ownDeviation = std::numeric_limits<double>::max();
    double offsetDeviation = std::numeric_limits<double>::max();
    if (FAILED(hole->GetMeanPlane(samples, 0.0, kPlaneTolerance, own, ownDeviation)) ||
        FAILED(hole->GetMeanPlane(samples, offset, kPlaneTolerance, offsetPlane, offsetDeviation)))
      continue;
    // The normals of one plane may point opposite ways, so an angle near 180 is as flat as one
    // near 0, and in both cases the count stands.
    const double angle = own.GetNormal().GetAngleTo(offsetPlane.GetNormal()) * VyrRadianToDegree;
    if (angle <= kMinPlaneAngle || angle >= kMaxPlaneAngle)
      break;
    if (const VyrTrace* print = VyrQelTraceServices::_Print)
      print->TraPrint("UpdateNbWasherLayersOnNonPlanSupport NEW: angle between planes=%f\n", angle);
    if (--c == 1)
      break;
  }
  return c;
}

HRESULT VyrEQelFeatureRecognitionServices::CreateFilletRibFeatures(const VyrRawCollint& tags,
                                                                  VyrQelList<VyrQelGeometricFeature>& features,
                                                                  int shape, int splitAllowed)
{
  VyrQelTopManager* manager = Manager();
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  if (!topology)
    return VYR_FAIL("there is no topology");
  // Inactive domains stay in this list, which Init receives whole; the loop below passes over
  // them. The list is declared before ribs, which is given its address, and so is destroyed after
  // it.
  const VyrQelListOfTopologicalObject domains = ObjectsOf(manager, tags, Dimension::Domain, /*activeOnly=*/false);
  if (domains.Size() == 0)
    return VYR_FAIL("the tags name no domain");
  VyrQelTopFilletRibRuleManager ribs(topology);
  VYR_TRY(ribs.Init(static_cast<VyrQelGeometricFeatureShape>(shape), &domains,
                    static_cast<unsigned char>(splitAllowed)));
  for (int i = 0; i < domains.Size(); ++i)
  {
    auto* domain = static_cast<VyrQelTopDomain*>(domains.GetFastAt(i));
    // Features are made only for an active domain without isolated vertices and with one or two
    // active contours; others are skipped without an error.
    if (!domain->IsActive() || domain->ContainsIsolatedVertices(0))
      continue;
    const int contours = domain->GetNumberOfActiveContour();
    if (contours != 1 && contours != 2)
      continue;
    // One rule manager serves all the domains, so it is reset to the current one before features
    // are made; these gather in the same list.
    ribs.Reset(domain);
    ribs.CreateGeometricalFeatures(features, static_cast<VyrQelGeometricFeatureShape>(shape));
  }
  return S_OK;
}
