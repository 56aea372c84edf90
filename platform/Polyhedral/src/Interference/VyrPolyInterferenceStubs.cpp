// The interference operators, not yet computing.
#include "VyrMathTransformation.h"
#include "VyrPolyBody.h"
#include "VyrPolyBodyBVHTreeSet.h"
#include "VyrPolyClashInterf.h"
#include "VyrPolyClearanceInterf.h"
#include "VyrPolyInterfCaptureFilter.h"
#include "VyrPolyInterfClashClearanceOper.h"
#include "VyrPolyInterfDepenetrationList.h"
#include "VyrPolyInterfDepenetrationOper.h"
#include "VyrPolyInterferenceList.h"
#include "VyrPolyTaggedMesh.h"

// A small definition with just the two fields that the Entry accessors below read. It must stand
// ahead of them, since they dereference it. VyrPolyPlacedBody.h goes with a fuller type of the
// same name, and one program cannot hold both.
struct VyrPolyPlacedBody
{
  int id = 0;
  VyrPolyBody* body = nullptr;
};

// The operations here that return an HRESULT and have no work to do answer through VYR_NOT_YET.
// The member functions repeat signatures defined in the computing sources, so a program can link
// only one of the two sets.
HRESULT Poly::SetSkinType(VyrPolyBody*, int) { return VYR_NOT_YET("polyhedral interference"); }
int Poly::GetSkinType(const VyrPolyBody*) { return 0; }

// Gives null whatever the triangles, so a caller must test the pointer before use.
std::unique_ptr<VyrPolyTaggedMesh> VyrPolyTaggedMesh::Extract(const VyrIPolyMesh&, const std::vector<int>&)
{
  return nullptr;
}
// Echoes the number it is given, even one out of range, where the computing form answers 0.
int VyrPolyTaggedMesh::GetTriangleTag(int t) const { return t; }

VyrIPolyMesh* VyrMapOfBodyFaceToMesh::Find(const VyrPolyFace*) const { return nullptr; }
int VyrMapOfBodyFaceToMesh::GetNbTriangles() const { return 0; }
// Nothing is kept: the mesh arrives by value and is destroyed on return, which agrees with Find
// giving null and with a count of 0.
HRESULT VyrMapOfBodyFaceToMesh::Add(VyrPolyFace*, std::unique_ptr<VyrIPolyMesh>)
{
  return VYR_NOT_YET("polyhedral interference");
}

// The Entry accessors read through _body without a test, so an entry must come from an iterator
// that stands on a body.
int VyrPolyBodyBVHTreeSet::Entry::GetId() const { return _body->id; }
VyrPolyBody* VyrPolyBodyBVHTreeSet::Entry::GetBody() const { return _body->body; }
// A null placement is what SetOperands of the depenetration operator reads as the identity.
const VyrMathTransformation* VyrPolyBodyBVHTreeSet::Entry::GetPlacement() const { return nullptr; }
int VyrPolyBodyBVHTreeSet::Entry::GetEntityType() const { return 1; }
int VyrPolyBodyBVHTreeSet::Entry::GetNbTriangles() const { return 0; }
int VyrPolyBodyBVHTreeSet::Entry::GetNbLeaves() const { return 0; }
VyrPolyBodyBVHTreeSet::Entry VyrPolyBodyBVHTreeSet::Iterator::operator*() const
{
  // The entry wraps a plain pointer and owns nothing; it is good only while the set keeps the
  // body.
  return Entry(_set->_bodies[_at].get());
}
VyrPolyBodyBVHTreeSet::VyrPolyBodyBVHTreeSet(int type) : _type(type) {}
// Defaulted below the definition of VyrPolyPlacedBody, so that the type is complete where the
// bodies of the set are destroyed.
VyrPolyBodyBVHTreeSet::~VyrPolyBodyBVHTreeSet() = default;
HRESULT VyrPolyBodyBVHTreeSet::SetSpatialOptimizationMode(int) { return VYR_NOT_YET("polyhedral interference"); }
HRESULT VyrPolyBodyBVHTreeSet::SetBVType(int) { return VYR_NOT_YET("polyhedral interference"); }
HRESULT VyrPolyBodyBVHTreeSet::SetNbMaxTrianglesPerNode(int) { return VYR_NOT_YET("polyhedral interference"); }
// No body enters the set through this call, whatever the arguments.
HRESULT VyrPolyBodyBVHTreeSet::AddPolyBody(VyrPolyBody*, int, const VyrMathTransformation*, int)
{
  return VYR_NOT_YET("polyhedral interference");
}
HRESULT VyrPolyBodyBVHTreeSet::Build() { return VYR_NOT_YET("polyhedral interference"); }

HRESULT VyrPolyInterfCaptureFilter::AppendCapture(int, VyrPolyBody*, VyrIPolySurface*, const VyrRawCollint&, int,
                                                  VyrPolyBody*, VyrIPolySurface*, const VyrRawCollint&)
{
  return VYR_NOT_YET("polyhedral interference");
}
bool VyrPolyInterfCaptureFilter::IsCaptured(const VyrIPolySurface*, int, const VyrIPolySurface*, int) const
{
  // No vertex couple counts as captured, in line with AppendCapture above, which records none.
  return false;
}
bool VyrPolyInterfCaptureFilter::JoinsSurfaces(const VyrIPolySurface*, const VyrIPolySurface*) const { return false; }

// Takes no reference on the bodies, and the defaulted destructor gives none back. The two must
// change together, or the reference counts no longer balance. The bodies must outlive the
// interference if they are to be used through it.
VyrPolyInterference::VyrPolyInterference(VyrPolyInterferenceKind kind, int id1, VyrPolyBody* body1, int id2,
                                         VyrPolyBody* body2)
    : _kind(kind), _id1(id1), _id2(id2), _body1(body1), _body2(body2)
{}
VyrPolyInterference::~VyrPolyInterference() = default;

HRESULT VyrPolyClashInterf::GetPenetrationData(double& depth, double direction[3], double point[3]) const
{
  // The outputs are cleared ahead of the answer, so a caller that ignores the result still reads
  // zeros and not uninitialised memory.
  depth = 0.0;
  for (int i = 0; i < 3; ++i)
    direction[i] = point[i] = 0.0;
  return VYR_NOT_YET("polyhedral interference");
}
// Discards the data, which is why GetPenetrationData has only zeros to give.
void VyrPolyClashInterf::SetPenetrationData(double, const double[3], const double[3], int) {}
void VyrPolyClearanceInterf::GetClosestPoints(double onFirst[3], double onSecond[3]) const
{
  // Both points come back as the origin, whatever was passed to SetMinDistance.
  for (int i = 0; i < 3; ++i)
    onFirst[i] = onSecond[i] = 0.0;
}
void VyrPolyClearanceInterf::SetMinDistance(double, const double[3], const double[3]) {}

// Leaves the items in the order in which they were appended.
void VyrPolyInterferenceList::Sort() {}

VyrPolyInterferenceOper::VyrPolyInterferenceOper(const VyrTolerance& tolerance) : _tolerance(tolerance) {}
// Run makes no list here, so there is no result to release.
VyrPolyInterferenceOper::~VyrPolyInterferenceOper() = default;
HRESULT VyrPolyInterferenceOper::SetGranularityLevel(int) { return VYR_NOT_YET("polyhedral interference"); }
HRESULT VyrPolyInterferenceOper::SetPenetrationVectorGranularity(int) { return VYR_NOT_YET("polyhedral interference"); }
HRESULT VyrPolyInterferenceOper::AddInputCoupleFilter(VyrPolyInterfCaptureFilter*)
{
  return VYR_NOT_YET("polyhedral interference");
}
HRESULT VyrPolyInterferenceOper::RemoveInputCoupleFilter(VyrPolyInterfCaptureFilter*)
{
  return VYR_NOT_YET("polyhedral interference");
}
HRESULT VyrPolyInterferenceOper::Run() { return VYR_NOT_YET("polyhedral interference"); }
HRESULT VyrPolyInterferenceOper::GetResult(VyrPolyInterferenceList*& list) const
{
  // Set to null so that the caller can test the pointer and has nothing to release.
  list = nullptr;
  return VYR_NOT_YET("polyhedral interference");
}
HRESULT VyrPolyInterfClashClearanceOper::SetClearanceTolerance(double) { return VYR_NOT_YET("polyhedral interference"); }

VyrPolyInterfDepenetrationOper::VyrPolyInterfDepenetrationOper(const VyrTolerance& tolerance) : _tolerance(tolerance) {}
VyrPolyInterfDepenetrationOper::~VyrPolyInterfDepenetrationOper() = default;
// The operands are not stored, so Run has none to work on either.
HRESULT VyrPolyInterfDepenetrationOper::SetOperands(VyrPolyBody*, const VyrMathTransformation*, int, VyrPolyBody*,
                                                    const VyrMathTransformation*, int)
{
  return VYR_NOT_YET("polyhedral interference");
}
HRESULT VyrPolyInterfDepenetrationOper::Run() { return VYR_NOT_YET("polyhedral interference"); }
HRESULT VyrPolyInterfDepenetrationOper::GetResult(VyrPolyInterfDepenetrationList*& list) const
{
  list = nullptr;
  return VYR_NOT_YET("polyhedral interference");
}
