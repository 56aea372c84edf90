// Which CAD cells make up a support: the support path of a body, and optionally a list of cells with
// a selection mode (0 every cell, 1 the listed cells are left out, 2 only the listed cells).
//
// A reference-counted component; it holds one reference on its path.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrListPtrVyrCell.h"

class VyrBody;
class VyrQelPath;

class VyrQelSupportDefinition : public VyrBaseUnknown
{
public:
  // The mode is forced to 0 when no cell list or an empty one is given.
  VyrQelSupportDefinition(VyrQelPath* path, int mode, const VyrListPtrVyrCell* cells);
  VyrQelSupportDefinition(const VyrQelSupportDefinition& other);
  VyrQelSupportDefinition& operator=(const VyrQelSupportDefinition& other);
  ~VyrQelSupportDefinition() override;

  // The body at the end of the path, null without path.
  VyrBody* GetBody() const;
  VyrQelPath* GetSupport() const { return _path; }
  const VyrListPtrVyrCell* GetCells() const { return &_cells; }
  int GetMode() const { return _mode; }

private:
  VyrQelPath* _path = nullptr;
  VyrListPtrVyrCell _cells;
  int _mode = 0;
};
