// An edge of the checker database: its length, its vertices, its faces and the angle between two of
// its faces along it.
#pragma once

#include "VyrMemoryPool.h"
#include "VyrQelGeomObject.h"
#include "VyrResult.h"

class VyrQelArrayOfPtr;
class VyrQelGeomFace;
class VyrQelGeomVertex;

class VyrQelGeomEdge : public VyrQelGeomObject
{
  VYR_DECLARE_POOL(VyrQelGeomEdge)

public:
  explicit VyrQelGeomEdge(VyrQelGeomDBManager* manager) : VyrQelGeomObject(manager) {}

  // The length, measured on the first request; -1 without topological edge.
  double GetLength();
  // The start and end vertices (a vertex used reversed is the end), null when absent.
  void GetVertices(VyrQelGeomVertex*& start, VyrQelGeomVertex*& end) const;
  // Appends the faces the edge bounds (the array is not cleared; a unique array skips those it holds).
  void GetConnectedFaces(VyrQelArrayOfPtr& faces) const;

  // The angle, in radians from 0 to pi, between the normals of two faces of the edge, measured at
  // `samples` points spread inside the edge (at i / (samples + 1)): its minimum, maximum and mean.
  // Where the faces run the edge in opposite senses (a consistently oriented shell), the second
  // normal is reversed, so that faces continuing flat across the edge read pi and faces folded back
  // onto each other read 0. E_FAIL for a missing face, fewer than one sample, a missing geometry or
  // curve on a face, or an edge that is not on the boundary of both faces.
  HRESULT EvalAngleBetweenFaces(VyrQelGeomFace* face1, VyrQelGeomFace* face2, int samples, double& min,
                                double& max, double& mean) const;

  void Dump() override;

private:
  double _length = -1.0;
};
