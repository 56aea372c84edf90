// Mesh analysis of a face partition or a studio: element counts and ratings, node regularity,
// edge-size deviation (lambda) against a target size, size ratios (delta), interior-angle
// deviation (omicron) and the mesh-flow key figures of the mesher statistics. Every out-argument is
// cleared first; bad input gives E_INVALIDARG.
#pragma once

#include "VyrResult.h"
#include "VyrString.h"

#include <cstdint>
#include <map>

class VyrIQelSizeMap;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelStEngineNodeAngle;
class VyrQelStListOfObjects;
class VyrQelStNode;

class VyrQelStAnalyzeMesh
{
public:
  using IntFigures = std::map<VyrString, std::int32_t>;
  using DoubleFigures = std::map<VyrString, double>;

  // An instance only stands in the trace census while it lives; every analysis is static.
  explicit VyrQelStAnalyzeMesh(VyrIQelStudio* studio);
  ~VyrQelStAnalyzeMesh();
  VyrQelStAnalyzeMesh(const VyrQelStAnalyzeMesh&) = delete;
  VyrQelStAnalyzeMesh& operator=(const VyrQelStAnalyzeMesh&) = delete;
  VyrIQelStudio* GetStudio() const { return _Studio; }

  static HRESULT AnalyzeMesh(VyrIQelStPartition* partition, int& nbTrias, int& nbQuads, int& nbBad, double& worst,
                             double& average, double& regularity, double& lambda, double* regularitySum = nullptr,
                             double* weightedRegularity = nullptr, double* weightedSum = nullptr);
  static HRESULT AnalyzeMesh(VyrIQelStudio* studio, int& nbTrias, int& nbQuads, int& nbBad, double& worst,
                             double& average, double& regularity, double& lambda, double* regularitySum = nullptr,
                             double* weightedRegularity = nullptr, double* weightedSum = nullptr);

  // Sizes are lengths in millimetres.
  static HRESULT ComputeMeshLambda(VyrQelStListOfObjects& edges, double meshSize, double minSize, double maxSize,
                                   int& nbEdges, int& nbBelow, int& nbAbove, double& meanLength, double& lambda,
                                   VyrIQelSizeMap* sizeMap = nullptr);
  static HRESULT ComputeMeshLambda(VyrIQelStPartition* partition, double meshSize, double minSize, double maxSize,
                                   int& nbEdges, int& nbBelow, int& nbAbove, double& meanLength, double& lambda,
                                   VyrIQelSizeMap* sizeMap = nullptr);
  static HRESULT ComputeMeshLambda(VyrIQelStudio* studio, double meshSize, double minSize, double maxSize,
                                   int& nbEdges, int& nbBelow, int& nbAbove, double& meanLength, double& lambda,
                                   VyrIQelSizeMap* sizeMap = nullptr);

  static HRESULT ComputeMeshRegularity(VyrQelStNode* node, int& irregularity,
                                       VyrQelStEngineNodeAngle* angles = nullptr, int* weight = nullptr);
  static HRESULT ComputeMeshRegularity(VyrIQelStPartition* partition, double& regularity, unsigned char allNodes);
  static HRESULT ComputeMeshRegularity(VyrIQelStudio* studio, double& regularity);

  static HRESULT ComputeDelta(VyrIQelStudio* studio, VyrIQelStPartition* partition, int nbLayers, double& delta,
                              int mode);
  static HRESULT ComputeOmicron(VyrIQelStudio* studio, VyrIQelStPartition* partition, double& omicron);

  // A target size of 0 or less stands for the studio's mesh size.
  static HRESULT ComputeMeshFlowKPIs(VyrIQelStudio* studio, IntFigures& counts, DoubleFigures& ratios,
                                     double targetSize);
  static HRESULT ComputeMeshFlowKPIs(VyrQelStListOfObjects& faces, IntFigures& counts, DoubleFigures& ratios,
                                     double targetSize);

private:
  VyrIQelStudio* _Studio = nullptr;
};
