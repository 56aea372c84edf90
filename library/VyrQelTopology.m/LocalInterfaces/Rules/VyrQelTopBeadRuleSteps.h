// The steps that the bead and dart recognition rules share when they build the mesh-side feature
// of one bead or dart: its faces and the one domain they make, the streamed record they already
// have, and the feature handed to the rule set.
#pragma once

#include "VyrListPtr.h"
#include "VyrQelList.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <memory>

class VyrQelGeometricFeature;
class VyrQelPointOnSupport;
class VyrQelTopDomain;
class VyrQelTopFeature;
class VyrQelTopManager;
class VyrQelTopManagerAlgorithms;
class VyrQelTopSkin;
enum VyrQelGeometricFeatureShape : int;

class VyrQelTopBeadRuleSteps
{
public:
  // The faces named by the tags (missing ones passed over) in skin, and the one active domain with
  // a single active contour that they make; null when they make none or a tag names no face.
  static VyrQelTopDomain* DomainOfFaces(VyrQelTopManager* manager, const VyrRawCollint& faceTags, VyrQelTopSkin& skin);
  // The streamed record on the faces, each face looked up alone: false when the faces disagree or
  // the record found is of another shape.
  static bool StreamedOnFaces(VyrQelTopManager* manager, const VyrRawCollint& faceTags,
                              VyrQelGeometricFeatureShape shape, VyrQelGeometricFeature*& streamed);
  // The three pairs in the order of the geometric features (width, height, length); false when a
  // minimum is not above 0.
  static bool Ranges(const double length[2], const double width[2], const double height[2], double ranges[6]);
  // The ranges of the dimensions: those of the topology's feature when there is one, else measured
  // on the skin as a feature of shape measuredAs through the points given; the trace names the
  // rule. False as for Ranges.
  static bool MeasuredRanges(const char* rule, const VyrQelTopFeature* feature,
                             VyrQelTopManagerAlgorithms* algorithms, VyrQelGeometricFeatureShape measuredAs,
                             VyrQelTopSkin& skin, const VyrQelList<VyrQelPointOnSupport>& measured,
                             double ranges[6]);
  // The feature handed to the rule set: shape, ranges, points and their tags, the domain as first
  // support, the tag when given. Null when a setting fails.
  static VyrQelGeometricFeature* HandOut(VyrQelGeometricFeatureShape shape, const double ranges[6],
                                         const VyrListPtr<VyrQelPointOnSupport>& points, const VyrRawCollint& pointTags,
                                         const VyrQelTopDomain* domain, const int* tag);
};
