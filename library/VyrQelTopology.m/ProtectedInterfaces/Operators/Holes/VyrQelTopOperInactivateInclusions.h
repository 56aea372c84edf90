// Operator 003: deletes inclusions, small connected sets of faces that stand apart from the part:
// in a sheet model islands whose area is a tiny fraction of the largest set, in a solid closed
// shells whose box lies inside another set's box and is smaller than the topology size. The face
// deletion service is shared with operator 004.
#pragma once

#include "VyrQelTopOperator.h"

#include <vector>

class VyrQelListOfTopologicalObject;
class VyrQelTopFacesConnexComponent;

class VyrQelTopOperInactivateInclusions : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperInactivateInclusions)

public:
  VyrQelTopOperInactivateInclusions();
  ~VyrQelTopOperInactivateInclusions() override;

  // Releases the components, both counts 0, then the base Reset.
  void ResetOperator();
  int GetNumberOfInclusions() const { return _NumberOfInclusions; }
  int GetNumberOfInactivated() const { return _NumberOfInactivated; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

  // Deletes the faces; withoutTessFace also deletes those without tess face.
  static HRESULT DeleteFaces(VyrQelListOfTopologicalObject& faces, int withoutTessFace);

private:
  void ReleaseComponents();
  // The chain of connected sets of the active faces; every face takes its set's number.
  HRESULT BuildConnexComponents();
  HRESULT Inactivate2DInclusions(const std::vector<VyrQelTopFacesConnexComponent*>& components, double ratio,
                                 double topologySize);
  HRESULT Inactivate3DInclusions(const std::vector<VyrQelTopFacesConnexComponent*>& components,
                                 double topologySize);

  VyrQelTopFacesConnexComponent* _Components = nullptr;  // owned chain
  int _NumberOfInactivated = 0;
  int _NumberOfInclusions = 0;
  int _NumberOfComponents = 0;
};
