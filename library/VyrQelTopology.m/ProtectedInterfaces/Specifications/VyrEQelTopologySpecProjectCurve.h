// Projects the CAD curves of "ConnectorList" into the topology as explicit external edges, within
// "ToleranceValue" (a length), reporting each curve that fails at its middle. For weld lines
// (late type "VyrQelExternalCurveWeldLocalSpec") it also treats the weld rows, either through the
// feature interactions or by removing the edges that interfere with the rows, and constrains the
// seam-weld extremities once every specification is applied. Late types
// "VyrQelExternalCurveLocalSpec", its "_Memory" form and the weld line.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQelExtITopologySpecification.h"
#include "VyrQelListOfPath.h"
#include "VyrRawCollint.h"

class VyrCell;
class VyrQelMapPtrToInt;
class VyrQelStSeedData;
class VyrQelTessCurve;
class VyrQelTopSeamWeld;
class VyrQelTopWire;

class VyrEQelTopologySpecProjectCurve : public VyrQelExtITopologySpecification
{
  VYR_DECLARE_CLASS(VyrEQelTopologySpecProjectCurve)

public:
  VyrEQelTopologySpecProjectCurve();
  ~VyrEQelTopologySpecProjectCurve() override;

  HRESULT Apply() override;
  bool IsValidSelection(int count, VyrBaseUnknown** objects) override;  // true
  HRESULT PostApply() override;

  // The CAD edges of one connector (or of all, for a null path), their paths, the connector tag of
  // each edge, whether each lies on a surface or solid body, and whether a curve projects several
  // times.
  HRESULT GetCurveEdges(VyrQelPath* connector, VyrListPtrVyrCell& edges, VyrQelListOfPath& paths,
                        VyrQelMapPtrToInt& edgeTags, VyrRawCollint& onBody, bool& multipleProjection);
  // The CAD edges of all the connectors, as GetCurveEdges gives them: those of the curves of the
  // composite data when the connectors come from it, else those of every connector listed.
  HRESULT GetAllCurveEdges(VyrListPtrVyrCell& edges, VyrQelListOfPath& paths, VyrQelMapPtrToInt& edgeTags,
                           VyrRawCollint& onBody, bool& multipleProjection);
  bool IsCompositeConnector();
  HRESULT GetCompositeConnectors(VyrQelListOfPath& paths);
  // The middle of a failed curve, where its error is reported.
  void ComputeErrorLocation(VyrQelPath* path, VyrCell* edge, double point[3]);

  // Seam-weld extremities.
  HRESULT ConstrainSeamWeldExtremities(const VyrListPtrVyrCell& edges, const VyrQelListOfPath& paths,
                                       int mode, bool multipleProjection);
  // Weld rows. height is the total of the rows used; heights of unused rows are 0.
  HRESULT ComputeFeatureInteractions(const VyrListPtrVyrCell& edges, const VyrQelListOfPath& paths,
                                     double height, const double heights[3], VyrQelStSeedData& seed);
  HRESULT RemoveInterferingEdges(const VyrListPtrVyrCell& edges, const VyrQelListOfPath& paths, double height,
                                 const double heights[3], VyrQelStSeedData& seed);
  // angle in radians; meshSize and height are lengths.
  HRESULT ReconnectedVertices(VyrQelTopWire* wire, VyrQelTessCurve* curve, VyrQelTopSeamWeld& weld,
                              VyrQelListOfTopologicalObject& vertices, double angle, double meshSize,
                              double height, VyrQelStSeedData& seed);

private:
  // The CAD edges of the connectors examined, in order; the outputs are filled, not emptied.
  HRESULT CollectCurveEdges(const VyrQelListOfPath& examined, VyrListPtrVyrCell& edges,
                            VyrQelListOfPath& paths, VyrQelMapPtrToInt& edgeTags, VyrRawCollint& onBody,
                            bool& multipleProjection);
};
