// The shell topology: its build and its queries. The completion of its vertices lies beside it.
#include "VyrQelInflate3DTopology.h"

#include "VyrQelInflate3DJunction.h"
#include "VyrQelInflate3DVertex.h"

namespace
{
constexpr int kListRoom = 128;  // edge and vertex records, to start with
}  // namespace

VyrQelInflate3DTopology::VyrQelInflate3DTopology(VyrBaseUnknown* meshObject, VyrQelStudioOfMesh* studio)
    : _meshObject(meshObject),
      _studio(studio)
{
  _edges.reserve(kListRoom);
  _vertices.reserve(kListRoom);
}

VyrQelInflate3DTopology::~VyrQelInflate3DTopology()
{
  _edges.clear();
  _vertices.clear();
  _meshObject = nullptr;
  _studio = nullptr;
}

HRESULT VyrQelInflate3DTopology::Build(const VyrQelHashPTab&)
{
  return VYR_NOT_YET("inflate: shell topology");
}

VyrQelInflate3DVertex* VyrQelInflate3DTopology::GetVertex(const VyrQelStNode*) const
{
  VYR_NOT_YET("inflate: shell topology");
  return nullptr;
}

double VyrQelInflate3DTopology::GetCharacteristicLength()
{
  VYR_NOT_YET("inflate: shell topology");
  return _length;
}

VyrQelInflate3DJunction* VyrQelInflate3DTopology::CreateEdge(const std::vector<VyrQelStEdge*>&,
                                                             VyrQelInflate3DVertex*, VyrQelInflate3DVertex*)
{
  VYR_NOT_YET("inflate: shell topology");
  return nullptr;
}
