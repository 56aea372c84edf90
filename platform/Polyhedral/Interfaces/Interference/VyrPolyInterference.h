// One interference between two bodies of the operands (or of one body with itself): its kind, the two
// bodies with their identifiers in the tree sets, and per body the triangles concerned.
//
// Kinds:
// - 1 clash: the bodies cross, or one holds the other (or a part of it) inside;
// - 2 contact: the bodies touch (faces lying on each other, an edge or a point resting on a face) but
//   neither crosses the other;
// - 3 clearance: the bodies are apart but closer than the clearance tolerance;
// - 4 warning: a body without inside (open faces) lies wholly inside a closed body, reported so when
//   the operator is asked to (VyrPolyInterferenceOper::AddWarningForSurfacicInclusion).
//
// Per body, two maps of triangles, face by face (VyrMapOfBodyFaceToMesh, meshes in the body's own
// coordinates): the meshes of the interference and the remaining triangles.
// - Clash: the triangles that cross the other body's triangles, and those inside the other body; the
//   remaining ones are the triangles in contact with the other or within the clearance tolerance of it
//   (the clearance operator) that are not in the meshes.
// - Contact: the touching triangles; no remaining ones.
// - Clearance: the triangles within the tolerance of the other body; no remaining ones.
// - Warning: every triangle of the included body; no remaining ones.
// The maps are empty unless the operator was in full result mode; the clearance meshes only when it
// was asked for them.
#pragma once

#include "VyrMapOfBodyFaceToMesh.h"

class VyrPolyBody;
class VyrPolyClashInterf;
class VyrPolyClearanceInterf;

enum class VyrPolyInterferenceKind : int
{
  Clash = 1,
  Contact = 2,
  Clearance = 3,
  Warning = 4,
};

class VyrPolyInterference
{
public:
  VyrPolyInterference(VyrPolyInterferenceKind kind, int id1, VyrPolyBody* body1, int id2, VyrPolyBody* body2);
  virtual ~VyrPolyInterference();
  VyrPolyInterference(const VyrPolyInterference&) = delete;
  VyrPolyInterference& operator=(const VyrPolyInterference&) = delete;

  // The kind as its number (1 clash, 2 contact, 3 clearance, 4 warning).
  int GetType() const { return static_cast<int>(_kind); }
  VyrPolyInterferenceKind GetKind() const { return _kind; }
  // The identifiers the two bodies entered their tree sets with; for a self-intersection both are
  // the body's.
  int GetFirstBodyId() const { return _id1; }
  int GetSecondBodyId() const { return _id2; }
  // The bodies (referenced by the interference).
  VyrPolyBody* GetFirstBody() const { return _body1; }
  VyrPolyBody* GetSecondBody() const { return _body2; }

  // The meshes of the interference and the remaining triangles on each body.
  VyrMapOfBodyFaceToMesh& GetFirstBodyMeshes() { return _meshes1; }
  VyrMapOfBodyFaceToMesh& GetFirstBodyRemainingTriangles() { return _remaining1; }
  VyrMapOfBodyFaceToMesh& GetSecondBodyMeshes() { return _meshes2; }
  VyrMapOfBodyFaceToMesh& GetSecondBodyRemainingTriangles() { return _remaining2; }
  const VyrMapOfBodyFaceToMesh& GetFirstBodyMeshes() const { return _meshes1; }
  const VyrMapOfBodyFaceToMesh& GetFirstBodyRemainingTriangles() const { return _remaining1; }
  const VyrMapOfBodyFaceToMesh& GetSecondBodyMeshes() const { return _meshes2; }
  const VyrMapOfBodyFaceToMesh& GetSecondBodyRemainingTriangles() const { return _remaining2; }

  // This interference as a clash or a clearance interference; null for another kind.
  virtual VyrPolyClashInterf* AsClash() { return nullptr; }
  virtual VyrPolyClearanceInterf* AsClearance() { return nullptr; }

private:
  VyrPolyInterferenceKind _kind;
  int _id1;
  int _id2;
  VyrPolyBody* _body1;
  VyrPolyBody* _body2;
  VyrMapOfBodyFaceToMesh _meshes1;
  VyrMapOfBodyFaceToMesh _remaining1;
  VyrMapOfBodyFaceToMesh _meshes2;
  VyrMapOfBodyFaceToMesh _remaining2;
};
