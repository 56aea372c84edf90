#include "VyrQelTopFacesClustering.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"

VyrQelTopFacesClustering::VyrQelTopFacesClustering(VyrQelTopManagerAlgorithms* algorithms)
    : _Algorithms(algorithms)
{}

VyrQelTopFacesClustering::~VyrQelTopFacesClustering()
{
  delete _EdgeTable;
  delete[] _CurvatureValues;
  delete[] _TangencyValues;
}

HRESULT VyrQelTopFacesClustering::Initialize(VyrQelListOfTopologicalObject* edges, double meshSize,
                                             double maxFaceCurvatureAngle, double maxEdgeTangencyAngle,
                                             unsigned char borderMode)
{
  if (!edges || edges->Size() == 0)
    return E_INVALIDARG;
  _MeshSize = meshSize;
  _MaxFaceCurvatureAngle = maxFaceCurvatureAngle;
  _MaxEdgeTangencyAngle = maxEdgeTangencyAngle;
  _BorderMode = borderMode;
  return VYR_NOT_YET("face clustering");
}

HRESULT VyrQelTopFacesClustering::Build() { return VYR_NOT_YET("face clustering"); }
