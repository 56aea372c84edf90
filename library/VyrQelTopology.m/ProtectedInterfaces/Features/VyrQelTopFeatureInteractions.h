// The interactions between the rows of quadrangles along seam-weld lines and the recognised features
// of a topology: the proximities between rows and features, the topology edits that give the rows
// room, the vertices inactivated and the edges reconnected.
//
// Made on the algorithm layer, initialised with the weld wires and the row heights, run once,
// destroyed. The caller keeps the wires and the weld.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrResult.h"

#include <vector>

class VyrQelTopManagerAlgorithms;
class VyrQelTopSeamWeld;
class VyrQelStSeedData;

class VyrQelTopFeatureInteractions
{
public:
  explicit VyrQelTopFeatureInteractions(VyrQelTopManagerAlgorithms* algorithms);
  virtual ~VyrQelTopFeatureInteractions();
  VyrQelTopFeatureInteractions(const VyrQelTopFeatureInteractions&) = delete;
  VyrQelTopFeatureInteractions& operator=(const VyrQelTopFeatureInteractions&) = delete;

  // E_INVALIDARG for no wire, fewer than one row or a negative height.
  HRESULT Initialize(const VyrQelArrayOfPtr& wires, int count, const double* heights, VyrQelTopSeamWeld* weld,
                     VyrQelStSeedData* seed, double size);
  // Further wires to treat with the first ones.
  VyrQelArrayOfPtr& GetFurtherWires() { return _FurtherWires; }
  HRESULT Run();
  int GetNumberOfInteractions() const { return _Interactions; }

private:
  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
  VyrQelArrayOfPtr _Wires;
  VyrQelArrayOfPtr _FurtherWires;
  std::vector<double> _Heights;
  VyrQelTopSeamWeld* _Weld = nullptr;
  VyrQelStSeedData* _Seed = nullptr;
  double _Size = 0.0;
  int _Interactions = 0;
};
