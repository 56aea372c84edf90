// The capture of faces of another mesh part: the CAD faces listed by a local specification are
// grouped by body, their boundaries become external edges, the domains they cover are found and
// rebuilt so that the captured mesh's nodes fall on vertices.
//
// Initialize keeps the list of face paths (not owned; E_INVALIDARG for null). Execute reports its
// outcome in status as well: 0 success, other values as the failure cases.
#pragma once

#include "VyrIQelLocalSpecification.h"
#include "VyrRawColldouble.h"
#include "VyrResult.h"

class VyrFace;
class VyrPvqTopologicalOperator;
class VyrIQelAssociativity;
class VyrIQelLinkedShapes;
class VyrIQelMeshPart;
class VyrQelHashBPTab;
class VyrQelListOfPath;
class VyrQelListOfTopologicalObject;
class VyrQelMapPtrToPtr;
class VyrQelPath;
class VyrQelTopManager;
class VyrQelTopManagerAlgorithms;

class VyrQelTopExternalFacesCapture
{
public:
  VyrQelTopExternalFacesCapture() = default;
  VyrQelTopExternalFacesCapture(const VyrQelTopExternalFacesCapture&) = delete;
  VyrQelTopExternalFacesCapture& operator=(const VyrQelTopExternalFacesCapture&) = delete;
  virtual ~VyrQelTopExternalFacesCapture() = default;

  HRESULT Initialize(VyrQelListOfPath* paths);
  // tolerance is a length, at least 0.
  HRESULT Execute(const VyrIQelLocalSpecification_var& specification, VyrQelTopManagerAlgorithms* algorithms,
                  VyrIQelLinkedShapes* linkedShapes, int specificationNumber, double tolerance, int& status);
  // The domains of the manager that the source mesh's faces cover (tolerance a length).
  HRESULT RetrieveDomains(VyrQelTopManager* manager, VyrIQelAssociativity* associativity, double tolerance,
                          VyrQelListOfTopologicalObject& domains, int& status);

  // Fills the three maps; the face lists of bodyFaces are new and the maps of paths hold a reference
  // on each path: the caller gives them back.
  static HRESULT ComputeGroupOfFaces(VyrQelListOfPath* paths, VyrQelMapPtrToPtr& bodyFaces,
                                     VyrQelMapPtrToPtr& facePaths, VyrQelMapPtrToPtr& boundaryPaths);
  static HRESULT ComputeCandidatePoints(VyrQelPath* path, VyrFace* face, VyrIQelAssociativity* associativity,
                                        double tolerance, int& count, VyrRawColldouble& params);
  static HRESULT ComputeNextPoint(VyrQelPath* path, VyrFace* face, VyrPvqTopologicalOperator* op,
                                  double tolerance, int count, VyrRawColldouble& params, int& index,
                                  unsigned char& found, double point[3], double normal[3]);
  static HRESULT BuildAssociativityLinks(VyrIQelAssociativity* associativity, VyrIQelMeshPart* meshPart,
                                         VyrQelListOfTopologicalObject& objects, double tolerance,
                                         VyrQelMapPtrToPtr& objectNodes, VyrQelMapPtrToPtr& nodeObjects);
  static HRESULT BuildBoundaryMeshEdges(VyrIQelAssociativity* associativity, VyrIQelMeshPart* meshPart,
                                        VyrQelListOfPath* paths, VyrQelHashBPTab& table);

private:
  VyrQelListOfPath* _Paths = nullptr;
};
