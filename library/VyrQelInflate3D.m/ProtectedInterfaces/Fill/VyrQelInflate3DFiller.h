// Closes the layer where sheets meet: solids between the condensed offset nodes along every
// junction (flat, tee and cross, fork, fan, fold, double tee, five sides) and at the vertices where
// junctions meet (corners). A junction or corner that cannot be filled is counted and listed; the
// rest of the layer stands.
#pragma once

#include "VyrQelStListOfObjects.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrIQelMeshPart;
class VyrQelInflate3DOffset;
class VyrQelInflate3DTopology;
class VyrQelPointOnSupport;
class VyrQelStudioBase;

class VyrQelInflate3DFiller
{
public:
  VyrQelInflate3DFiller(VyrQelStudioBase* studio, VyrIQelMeshPart* part, VyrQelInflate3DTopology* topology,
                        VyrQelInflate3DOffset* offset);
  ~VyrQelInflate3DFiller();
  VyrQelInflate3DFiller(const VyrQelInflate3DFiller&) = delete;
  VyrQelInflate3DFiller& operator=(const VyrQelInflate3DFiller&) = delete;

  // Collects the layer's solids, fills the junctions, then the corners.
  HRESULT Fill();
  // Called by `Fill` after the junctions.
  HRESULT FillCorners();

  // The solids of the volume partitions, and those that fill flat junctions (they continue the layer).
  const VyrQelStListOfObjects& GetLayerElements() const { return _layer; }
  const VyrQelStListOfObjects& GetFlatJunctionElements() const { return _flatJunction; }
  // The solids that fill the other junctions, and the corners.
  const VyrQelStListOfObjects& GetJunctionElements() const { return _junction; }
  const VyrQelStListOfObjects& GetCornerElements() const { return _corner; }
  std::int32_t GetFailedJunctions() const { return _failedJunctions; }
  std::int32_t GetFailedCorners() const { return _failedCorners; }
  std::int32_t GetPartiallyFailedJunctions() const { return _partiallyFailedJunctions; }

private:
  VyrQelStudioBase* _studio = nullptr;  // borrowed
  VyrIQelMeshPart* _part = nullptr;     // receives the errors
  VyrQelInflate3DTopology* _topology = nullptr;
  VyrQelInflate3DOffset* _offset = nullptr;
  std::unique_ptr<VyrQelPointOnSupport> _point;  // existing nodes move through it
  double _modelSize = -1.0;                      // computed on first use
  VyrQelStListOfObjects _layer;
  VyrQelStListOfObjects _flatJunction;
  VyrQelStListOfObjects _junction;
  VyrQelStListOfObjects _corner;
  std::int32_t _failedJunctions = 0;
  std::int32_t _failedCorners = 0;
  std::int32_t _partiallyFailedJunctions = 0;
  VyrQelCensusEntry _census{this, "VyrQelInflate3DFiller"};
};
