/*
 * Turns tagged faces and measured points into a geometric feature for a bead. DomainOfFaces
 * resolves the tags to one domain, StreamedOnFaces looks for a feature those faces already carry,
 * MeasuredRanges obtains the dimensions and HandOut creates the feature on the domain. The
 * functions share no state beyond their parameters, such as the skin that DomainOfFaces fills and
 * MeasuredRanges can measure. The six numbers that Ranges lays out, as width, height and length
 * pairs, have the layout HandOut passes on as three pairs.
 */
#include "VyrQelTopBeadRuleSteps.h"

#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopOperCreateGeometricFeature.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cfloat>

// Returns a domain only if it is active and has exactly one active contour; none or two give null.
// Faces are added to the skin as the tags are read, so after a null return the skin may still hold
// some of them.
VyrQelTopDomain* VyrQelTopBeadRuleSteps::DomainOfFaces(VyrQelTopManager* manager, const VyrRawCollint& faceTags,
                                                       VyrQelTopSkin& skin)
{
  for (const int tag : faceTags)
  {
    // A tag that names nothing any more is passed over; one that names anything but a face
    // does not describe a bead.
    VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(static_cast<unsigned>(tag));
    if (!object)
      continue;
    if (object->GetDimension() != VyrQelTopologicalDimension::Face)
      return nullptr;
    skin.AddFace(static_cast<VyrQelTopFace*>(object));
  }
  if (skin.GetNbFaces() == 0)
    return nullptr;
  VyrQelTopDomain* domain = VyrQelTopManagerServices::IdentifyDomain(manager, &skin.GetFaceList());
  if (!domain || !domain->IsActive())
    return nullptr;
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  return contours.Size() == 1 && contours.GetAt(0) ? domain : nullptr;
}

// True with a null streamed means that no face carries a feature, which is also the answer for an
// empty tag list. True with a feature means that every face carries that same one and its shape is
// the wanted one. If one face has a feature and the next has none, the result is false and
// streamed still holds the earlier find, so test the result first.
bool VyrQelTopBeadRuleSteps::StreamedOnFaces(VyrQelTopManager* manager, const VyrRawCollint& faceTags,
                                             VyrQelGeometricFeatureShape shape, VyrQelGeometricFeature*& streamed)
{
  streamed = nullptr;
  bool first = true;
  const VyrRawCollint none;
  for (const int tag : faceTags)
  {
    VyrQelGeometricFeature* found = manager->GetStreamedGeometryFeature(VyrRawCollint{tag}, none);
    // The first face has nothing to be compared with; without this flag a feature found on it
    // would already differ from the initial null.
    if (!first && found != streamed)
      return false;
    streamed = found;
    first = false;
  }
  return !streamed || streamed->GetShape() == shape;
}

// Only the lower bounds decide the result. Length {20, 22}, width {5, 6} and height {1, 2} become
// {5, 6, 1, 2, 20, 22} and give true; a lower height of 0 gives false, although ranges is filled
// all the same.
bool VyrQelTopBeadRuleSteps::Ranges(const double length[2], const double width[2], const double height[2],
                                    double ranges[6])
{
  const double values[6] = {width[0], width[1], height[0], height[1], length[0], length[1]};
  std::copy(values, values + 6, ranges);
  return length[0] > 0.0 && width[0] > 0.0 && height[0] > 0.0;
}

VyrQelGeometricFeature* VyrQelTopBeadRuleSteps::HandOut(VyrQelGeometricFeatureShape shape, const double ranges[6],
                                                        const VyrListPtr<VyrQelPointOnSupport>& points,
                                                        const VyrRawCollint& pointTags, const VyrQelTopDomain* domain,
                                                        const int* tag)
{
  // The domain is read without a null check, so a null from DomainOfFaces must be caught before
  // this call.
  const VyrRawCollint supports{static_cast<int>(domain->GetTag())};
  const VyrRawCollint none;
  return VyrQelTopOperCreateGeometricFeature::CreateFeature(shape, 3, ranges, &supports, &none, nullptr, &points,
                                                            &pointTags, nullptr, nullptr, tag);
}

bool VyrQelTopBeadRuleSteps::MeasuredRanges(const char* rule, const VyrQelTopFeature* feature,
                                            VyrQelTopManagerAlgorithms* algorithms,
                                            VyrQelGeometricFeatureShape measuredAs, VyrQelTopSkin& skin,
                                            const VyrQelList<VyrQelPointOnSupport>& measured,
                                            double ranges[6])
{
  // A dimension that the measurement leaves untouched keeps its lower bound of -DBL_MAX, which
  // makes Ranges return false.
  double length[2] = {-DBL_MAX, DBL_MAX};
  double width[2] = {-DBL_MAX, DBL_MAX};
  double height[2] = {-DBL_MAX, DBL_MAX};
  if (feature)
    feature->GetDimensions(length, width, height);
  else
    VyrQelTopFeatureServices::ComputeFeatureDimensions(algorithms, measuredAs, &skin, measured, length, width,
                                                       height);
  VyrQelTraceServices::_Print->TraPrint("%s::Execute  lengthmin = %e lengthmax = %e widthmin = "
                                        "%e widthmax = %e heightmin = %e heightmax = %e\n",
                                        rule, length[0], length[1], width[0], width[1], height[0], height[1]);
  return Ranges(length, width, height, ranges);
}
