// The clash and clearance operator: as the clash operator, and besides it reports bodies apart but
// closer than the clearance tolerance (clearance interferences, with their minimal distance); in a
// clash the triangles within the tolerance of the other body are the remaining triangles.
//
// Its own settings: the clearance tolerance (at least 0), the clearance meshes (the triangles within
// the tolerance in the clearance interferences' maps), refined clearance areas (not computed here:
// the request is kept and reads back), the minimal distance (read back; the distance is measured in
// any case, since it decides the report).
#pragma once

#include "VyrPolyInterfClashOper.h"

class VyrPolyInterfClashClearanceOper : public VyrPolyInterfClashOper
{
public:
  explicit VyrPolyInterfClashClearanceOper(const VyrTolerance& tolerance) : VyrPolyInterfClashOper(tolerance) {}

  // E_INVALIDARG for a negative or non-finite tolerance (the tolerance stays).
  HRESULT SetClearanceTolerance(double tolerance);
  double GetClearanceTolerance() const { return _clearance; }
  void ComputeClearanceMeshes(int on) { _clearanceMeshes = on != 0; }
  void ComputeRefinedClearanceAreas(int on) { _refinedClearance = on != 0; }
  void ComputeMinDistance(int on) { _minDistance = on != 0; }
  bool ComputesClearanceMeshes() const { return _clearanceMeshes; }
  bool ComputesRefinedClearanceAreas() const { return _refinedClearance; }
  bool ComputesMinDistance() const { return _minDistance; }

  double GetReportDistance() const override { return _clearance; }

private:
  double _clearance = 0.0;
};
