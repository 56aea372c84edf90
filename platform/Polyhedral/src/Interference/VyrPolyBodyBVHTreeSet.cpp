/*
 * Collects placed bodies for the interference operators and builds a bounding-volume tree over the
 * triangles of each. The setters only store options, which Build then hands to every body, so they
 * must be set before it to affect the trees. Entries read straight through to a body the set
 * holds.
 */
#include "VyrPolyBodyBVHTreeSet.h"

#include "VyrPolyBody.h"
#include "VyrPolyPlacedBody.h"

namespace
{
constexpr int kOnlySetType = 1;
constexpr int kFaceTriangles = 1;  // the only entity type
}  // namespace

int VyrPolyBodyBVHTreeSet::Entry::GetId() const { return _body->id; }
VyrPolyBody* VyrPolyBodyBVHTreeSet::Entry::GetBody() const { return _body->body; }
const VyrMathTransformation* VyrPolyBodyBVHTreeSet::Entry::GetPlacement() const
{
  return _body->placed ? &_body->placement : nullptr;
}
int VyrPolyBodyBVHTreeSet::Entry::GetEntityType() const { return _body->entityType; }
int VyrPolyBodyBVHTreeSet::Entry::GetNbTriangles() const { return _body->NbTriangles(); }
int VyrPolyBodyBVHTreeSet::Entry::GetNbLeaves() const
{
  // Leaves are the nodes without a left child: a root split once gives three nodes and two leaves.
  // Before Build there are no nodes and the count is 0.
  int leaves = 0;
  for (const VyrPolyBVHNode& node : _body->nodes)
    leaves += node.left < 0 ? 1 : 0;
  return leaves;
}

VyrPolyBodyBVHTreeSet::Entry VyrPolyBodyBVHTreeSet::Iterator::operator*() const
{
  return Entry(_set->_bodies[_at].get());
}

VyrPolyBodyBVHTreeSet::VyrPolyBodyBVHTreeSet(int type) : _type(type) {}

VyrPolyBodyBVHTreeSet::~VyrPolyBodyBVHTreeSet() = default;

HRESULT VyrPolyBodyBVHTreeSet::SetSpatialOptimizationMode(int mode)
{
  if (mode != 0 && mode != 1)
    return E_INVALIDARG;
  _spatialMode = mode;
  return S_OK;
}

HRESULT VyrPolyBodyBVHTreeSet::SetBVType(int type)
{
  if (type != static_cast<int>(VyrPolyBVType::Sphere) && type != static_cast<int>(VyrPolyBVType::Box))
    return E_INVALIDARG;
  _bvType = type;
  return S_OK;
}

HRESULT VyrPolyBodyBVHTreeSet::SetNbMaxTrianglesPerNode(int count)
{
  if (count < 1)
    return E_INVALIDARG;
  _maxTriangles = count;
  return S_OK;
}

HRESULT VyrPolyBodyBVHTreeSet::AddPolyBody(VyrPolyBody* body, int id, const VyrMathTransformation* placement,
                                           int entityType)
{
  // The constructor accepts any set type, so an unsupported one is first refused here.
  if (!body || id < 0 || entityType != kFaceTriangles || _type != kOnlySetType)
    return E_INVALIDARG;
  if (_built)
    return VYR_FAIL("a body enters a tree set whose trees are built");
  // Each body is allocated on its own, so pointers held by entries survive growth of the vector.
  _bodies.push_back(std::make_unique<VyrPolyPlacedBody>(body, id, placement, entityType));
  return S_OK;
}

HRESULT VyrPolyBodyBVHTreeSet::Build()
{
  for (const auto& body : _bodies)
    body->Build(_bvType, _spatialMode, _maxTriangles);
  // Set even for an empty set, which then takes no more bodies.
  _built = true;
  return S_OK;
}
