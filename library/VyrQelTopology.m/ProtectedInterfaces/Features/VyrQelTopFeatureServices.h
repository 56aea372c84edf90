// The services that turn recognised features into meshing features or suppress them, as the rules
// of the mesh part ask, and the request mask of recognition. Static; results are result codes.
// Every topology edit goes through the modifier of the algorithm layer, so that it is recorded.
//
// The shared services: a feature made its own domain or absorbed into its surroundings
// (ManageFeatureConstraints), the domain that already holds it, its inside emptied, the features
// sharing faces with others, and the dimensions of beads, half-beads and darts. Each family adds
// its processing (at the topology build) and its removal (at the load).
#pragma once

#include "VyrQelList.h"
#include "VyrQelTopFeature.h"
#include "VyrResult.h"

#include <cstdint>

class VyrIQelRule;
class VyrQelHashPTab;
class VyrQelListOfTopologicalObject;
class VyrQelPointOnSupport;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopFeature3DHole;
class VyrQelTopFeatureManager;
class VyrQelTopManagerAlgorithms;
class VyrQelTopSkin;
class VyrQelTopVertex;
class VyrQelTopWire;
enum VyrQelGeometricFeatureShape : int;

class VyrQelTopFeatureServices
{
public:
  // The request mask (VyrQelTopFeatureRequest bits) from the active rules and, in mode 0, the
  // switches; mode 1 asks the rules alone. S_FALSE with 0 for a topology without face.
  static HRESULT GetFeatureTypeToRecognize(VyrQelTopManagerAlgorithms* algorithms, int mode, std::uint32_t& mask);

  // Mode 0 or less absorbs the feature into its surroundings; 1 and more makes it its own domain,
  // given back when found (with the newly constrained edges added to the table when there is one).
  static HRESULT ManageFeatureConstraints(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopFeature* feature,
                                          int mode, VyrQelTopDomain*& domain, VyrQelHashPTab* constrainedEdges);
  // The active domain whose contours hold every internal edge of the feature, or null.
  static HRESULT GetFeatureDomain(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopFeature* feature,
                                  VyrQelTopDomain*& domain);
  // Inactivates the feature's internal edges; the boundary stays.
  static HRESULT EmptyFeature(VyrQelTopFeature* feature, VyrQelTopManagerAlgorithms* algorithms);
  // Appends to found the features of the type sharing a face with the chain from first (or, when
  // faces is not empty, with those faces); faces receives the chain's faces when it was empty.
  static HRESULT FilterFeaturesToRemove(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopFeature* first,
                                        VyrQelTopFeatureType type, VyrQelList<VyrQelTopFeature>& found,
                                        VyrQelListOfTopologicalObject& faces);
  // Length, width and height ranges of a bead, half-bead or dart skin.
  static HRESULT ComputeFeatureDimensions(VyrQelTopManagerAlgorithms* algorithms, VyrQelGeometricFeatureShape shape,
                                          VyrQelTopSkin* skin, VyrQelList<VyrQelPointOnSupport> points,
                                          double a[2], double b[2], double c[2]);

  // The meshing decisions of the recognised features, once the topology is built.
  static HRESULT ProcessBeads(VyrQelTopManagerAlgorithms* algorithms);
  static HRESULT Process3DHoles(VyrQelTopManagerAlgorithms* algorithms);
  static HRESULT ProcessFlangeHoles(VyrQelTopManagerAlgorithms* algorithms);
  static HRESULT ProcessDarts(VyrQelTopManagerAlgorithms* algorithms);
  static HRESULT ProcessFilletsForRibs(VyrQelTopManagerAlgorithms* algorithms);
  static HRESULT ProcessFilletsToRemove(VyrQelTopManagerAlgorithms* algorithms);
  // The suppressions asked by the rules, while the topology loads.
  static HRESULT ProcessBeadsRemoval(VyrQelTopManagerAlgorithms* algorithms);
  static HRESULT Process3DHolesRemoval(VyrQelTopManagerAlgorithms* algorithms);
  static HRESULT ProcessLogosRemoval(VyrQelTopManagerAlgorithms* algorithms);
  static HRESULT ProcessFlangeHolesRemoval(VyrQelTopManagerAlgorithms* algorithms);
  // Appends the feature-rib domains of the domain.
  static HRESULT GetFeatureRibDomains(VyrQelTopDomain* domain, VyrQelListOfTopologicalObject& ribs);

  // The streamed geometric features that stand for suppressed features.
  static HRESULT CreateGeometricFeatureForBeadVisu(VyrQelTopManagerAlgorithms* algorithms,
                                                   VyrQelGeometricFeatureShape shape, VyrQelTopFeature* feature);
  static HRESULT CreateGeometricFeatureFor3DHoleVisu(VyrQelTopManagerAlgorithms* algorithms,
                                                     VyrQelTopFeature3DHole* hole, VyrIQelRule* rule);
  static HRESULT CreateGeometricFeatureForFlangeHoleVisu(VyrQelTopManagerAlgorithms* algorithms,
                                                         VyrQelTopFeature* feature);
  static HRESULT CreateGeometricFeatureForLogoVisu(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopFeature* feature);

  // Whether a hole rim can carry a washer: its single rim edge, the domain on the washer side and
  // the rim radius.
  static HRESULT IsValidForWasher(const VyrQelTopWire* wire, double tolerance, unsigned char& valid,
                                  VyrQelTopEdge*& edge, VyrQelTopDomain*& domain, double& radius);
  // Makes the revolute a hybrid revolute holding the other feature, or adds the other to it.
  static HRESULT CreateUpdateHybridRevolute(VyrQelTopFeatureManager* manager, VyrQelTopFeature*& revolute,
                                            VyrQelTopFeature* other, VyrQelList<VyrQelTopFeature>& features,
                                            const double point[3], const double direction[3], double minDiameter,
                                            double maxDiameter, int typeMode);

private:
  static HRESULT FilterBeads(VyrQelTopManagerAlgorithms* algorithms, VyrQelList<VyrIQelRule>& suppressionRules,
                             VyrQelList<VyrIQelRule>& beadRules, VyrQelTopFeature* first,
                             VyrQelGeometricFeatureShape shape);
  static HRESULT FilterBeadsToRemove(VyrQelTopManagerAlgorithms* algorithms, VyrQelList<VyrIQelRule>& rules,
                                     VyrQelTopFeature* first, VyrQelGeometricFeatureShape shape,
                                     VyrQelList<VyrQelTopFeature>& features, VyrQelList<VyrIQelRule>& featureRules,
                                     VyrQelListOfTopologicalObject& faces, VyrQelListOfTopologicalObject& edges);
  static HRESULT CreateBeadsVertices(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopFeature* feature,
                                     VyrQelTopDomain* domain);
  static HRESULT Filter3DHoles(VyrQelTopManagerAlgorithms* algorithms, VyrQelList<VyrIQelRule>& rules,
                               VyrQelTopFeature* firstHole, VyrQelGeometricFeatureShape shape);
  static HRESULT Create3DHolesVertices(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopFeature* revolute,
                                       VyrQelTopDomain* domain, double point[3], double direction[3],
                                       VyrQelTopVertex*& vertex1, VyrQelTopVertex*& vertex2);
  static HRESULT Filter3DHolesToRemove(VyrQelTopManagerAlgorithms* algorithms, VyrQelList<VyrIQelRule>& rules,
                                       VyrQelTopFeature* firstHole, VyrQelGeometricFeatureShape shape,
                                       VyrQelList<VyrQelTopFeature>& holes, VyrQelList<VyrIQelRule>& holeRules,
                                       VyrQelListOfTopologicalObject& faces);
  static HRESULT FilterDarts(VyrQelTopManagerAlgorithms* algorithms, VyrQelList<VyrIQelRule>& rules,
                             VyrQelTopFeature* firstDart, VyrQelGeometricFeatureShape shape);
  static HRESULT FilterFlangeHoles(VyrQelTopManagerAlgorithms* algorithms, VyrQelList<VyrIQelRule>& rules,
                                   VyrQelTopFeature* firstHole, VyrQelGeometricFeatureShape shape);
  static HRESULT CreateFlangeHolesVertices(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopFeature* feature,
                                           VyrQelTopDomain* domain);
  static HRESULT FilterFlangeHolesToRemove(VyrQelTopManagerAlgorithms* algorithms, VyrQelList<VyrIQelRule>& rules,
                                           VyrQelTopFeature* firstHole, VyrQelGeometricFeatureShape shape,
                                           VyrQelList<VyrQelTopFeature>& holes, VyrQelList<VyrIQelRule>& holeRules,
                                           VyrQelListOfTopologicalObject& faces);
  static HRESULT FilterFilletsForRibs(VyrQelTopManagerAlgorithms* algorithms, VyrQelList<VyrIQelRule>& rules,
                                      VyrQelTopFeature* first, VyrQelGeometricFeatureShape shape);
};
