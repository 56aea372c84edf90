/*
 * Holds the path, cells and mode that define a support, with a counted reference on the path.
 * Construction and assignment take that reference; assignment and destruction give the previous
 * one back. The body is not stored but looked up through the path on each request.
 */
#include "VyrQelSupportDefinition.h"

#include "VyrBody.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelTraceServices.h"

VyrQelSupportDefinition::VyrQelSupportDefinition(VyrQelPath* path, int mode, const VyrListPtrVyrCell* cells)
  : _path(path), _mode(mode)
{
  if (_path)
    _path->AddRef();
  if (cells)
    _cells = *cells;
  // Without cells the requested mode is dropped, so mode 2 with an empty list is kept as 0.
  if (!cells || cells->Size() == 0)
    _mode = 0;
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelSupportDefinition");
}

VyrQelSupportDefinition::VyrQelSupportDefinition(const VyrQelSupportDefinition& other)
  : VyrBaseUnknown(), _path(other._path), _cells(other._cells), _mode(other._mode)
{
  if (_path)
    _path->AddRef();
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelSupportDefinition");
}

VyrQelSupportDefinition& VyrQelSupportDefinition::operator=(const VyrQelSupportDefinition& other)
{
  if (this == &other)
    return *this;
  // Taken before the release below, so a path shared by both objects cannot reach a count of zero
  // in between.
  if (other._path)
    other._path->AddRef();
  if (_path)
    _path->Release();
  _path = other._path;
  _cells = other._cells;
  _mode = other._mode;
  return *this;
}

VyrQelSupportDefinition::~VyrQelSupportDefinition()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelSupportDefinition");
  if (_path)
    _path->Release();
  _path = nullptr;
}

VyrBody* VyrQelSupportDefinition::GetBody() const
{
  if (!_path)
    return nullptr;
  // Stays null when the lookup delivers no body.
  VyrBody* body = nullptr;
  VyrQelPathServices::GetBody(_path, body);
  return body;
}
