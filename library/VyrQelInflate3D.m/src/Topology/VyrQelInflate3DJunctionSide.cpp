// A wing of a junction: a chain of node copies with their in-face directions.
#include "VyrQelInflate3DJunctionSide.h"

#include "VyrQelInflate3DJunction.h"

#include <new>

VyrQelInflate3DJunctionSide::VyrQelInflate3DJunctionSide(VyrQelInflate3DJunction* junction)
    : _junction(junction)
{
  // A null junction is accepted: the side then takes no type from one and is registered nowhere.
  if (_junction)
  {
    // The type is copied before AddSide runs, so the junction receives a side that already carries
    // it.
    _type = _junction->GetType();
    _junction->AddSide(this);
  }
}

VyrQelInflate3DJunctionSide::~VyrQelInflate3DJunctionSide()
{
  // The back pointer is cleared first, so that Reset runs on a side that no longer points to its
  // junction.
  _junction = nullptr;
  Reset();
}

HRESULT VyrQelInflate3DJunctionSide::GetVector(int index, std::array<double, 3>& vector) const
{
  // The directions stay unallocated until the first SetVector, so a valid index alone is not
  // enough.
  if (index < 0 || index >= static_cast<int>(_nodes.size()) || _vectors.empty())
    return VYR_FAIL("no direction is stored at this node of the side");
  const auto at = 3 * static_cast<std::size_t>(index);
  vector = {_vectors[at], _vectors[at + 1], _vectors[at + 2]};
  return S_OK;
}

HRESULT VyrQelInflate3DJunctionSide::SetVector(int index, const std::array<double, 3>& vector)
{
  if (index < 0 || index >= static_cast<int>(_nodes.size()))
    return VYR_FAIL("the side has no node at this index");
  if (_vectors.empty())
  {
    try
    {
      // The first direction set makes room for the whole side; nodes not yet set read as the zero
      // vector.
      _vectors.assign(3 * _nodes.size(), 0.0);
    }
    catch (const std::bad_alloc&)
    {
      return E_OUTOFMEMORY;
    }
  }
  const auto at = 3 * static_cast<std::size_t>(index);
  // Three doubles per node in one flat array: node 2 occupies places 6, 7 and 8.
  _vectors[at] = vector[0];
  _vectors[at + 1] = vector[1];
  _vectors[at + 2] = vector[2];
  return S_OK;
}

HRESULT VyrQelInflate3DJunctionSide::SetVector(int index, double x, double y, double z)
{
  return SetVector(index, std::array<double, 3>{x, y, z});
}

HRESULT VyrQelInflate3DJunctionSide::SetEndVector(const VyrQelInflate3DVertexRecord* record,
                                                  const std::array<double, 3>& vector)
{
  if (!record)
    return S_OK;
  // The start is tested first: if one record is both ends, node 0 gets the direction.
  if (record == _start)
    return SetVector(0, vector);
  if (record == _end)
    return SetVector(static_cast<int>(_nodes.size()) - 1, vector);
  return VYR_FAIL("the record is neither end of the side");
}
