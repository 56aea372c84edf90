// The sweep topology services: the source and target sides of a volume, found automatically by a
// sweep region or read from the mesh part's "Source" and "Target" faces; the imposed and other
// guide edges; the guide wires from source to target over the lateral faces; the areas and the
// thickness between source and target. No state is kept between calls.
#pragma once

#include "VyrQelList.h"
#include "VyrResult.h"

class VyrQelListOfPath;
class VyrQelListOfTopologicalObject;
class VyrQelTopEdge;
class VyrQelTopFace;
class VyrQelTopManager;
class VyrQelTopManagerAlgorithms;
class VyrQelTopSkin;
class VyrQelTopVertex;
class VyrQelTopWire;

class VyrQelTopSweep3D
{
public:
  // The paths of the automatically chosen source and target faces.
  static HRESULT BuildSourceTargetSides(VyrQelTopManagerAlgorithms* algorithms, VyrQelListOfPath& source,
                                        VyrQelListOfPath& target);
  // Appends the automatically chosen source and target faces.
  static HRESULT BuildSourceTargetSides(VyrQelTopManagerAlgorithms* algorithms,
                                        VyrQelListOfTopologicalObject& source,
                                        VyrQelListOfTopologicalObject& target);
  // The faces named "Source" and "Target" as skins.
  static HRESULT ReadSourceAndTargetFaces(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin& source,
                                          VyrQelTopSkin& target);
  static HRESULT ReadGuideSpecifications(VyrQelTopManagerAlgorithms* algorithms,
                                         VyrQelListOfTopologicalObject& imposed,
                                         VyrQelListOfTopologicalObject& other);
  // Appends new guide wires to `guides` (the caller owns them); on a failure every guide of the list
  // is deleted and the list emptied. E_INVALIDARG for a null algorithm layer.
  static HRESULT ComputeGuides(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin& source,
                               VyrQelTopSkin& target, VyrQelListOfTopologicalObject& imposed,
                               VyrQelListOfTopologicalObject& other, VyrQelList<VyrQelTopWire>& guides);
  static HRESULT ComputeArea(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin& skin, double& area);
  // The thickness of the lateral faces, those of neither skin. E_FAIL when no thickness was found.
  static HRESULT ComputeThickness(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin& source,
                                  VyrQelTopSkin& target, double& min, double& max);
  // Over the connected sets of the faces that are bands between two boundary wires: the area over
  // each wire's length and the distances between the two wires. E_FAIL when no set is a band.
  static HRESULT ComputeThickness(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopFace* const* faces, int count,
                                  double& min, double& max);
  static HRESULT ComputeValidityExtremityCriteria(VyrQelTopEdge* guide, VyrQelTopVertex* vertex,
                                                  VyrQelTopEdge* e1, VyrQelTopEdge* e2, double& c1,
                                                  double& c2);

private:
  static HRESULT GetMeshedFaces(VyrQelTopManager* manager, VyrQelListOfTopologicalObject& faces);
  static HRESULT SetSide(VyrQelTopManagerAlgorithms* algorithms, VyrQelListOfTopologicalObject& faces,
                         VyrQelListOfPath& paths);
  static HRESULT ComputeGeometricCriteria(VyrQelTopEdge* edge, double& tangency, double& radius);
  // The guide computation that ComputeGuides runs and cleans up after.
  static HRESULT ComputeGuideWires(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin& source,
                                   VyrQelTopSkin& target, VyrQelListOfTopologicalObject& imposed,
                                   VyrQelListOfTopologicalObject& other, VyrQelList<VyrQelTopWire>& guides);
};
