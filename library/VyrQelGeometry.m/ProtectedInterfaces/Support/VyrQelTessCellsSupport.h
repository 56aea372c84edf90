// A support made only of the tess curves of a list of CAD edges, tessellated together.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQelTessSupport.h"

class VyrQelTessCellsSupport : public VyrQelTessSupport
{
public:
  VyrQelTessCellsSupport();
  ~VyrQelTessCellsSupport() override;

  // Tessellates the edges with the given sag (raised to 1.1 times the factory's resolution) into
  // curves in the global frame of the path; ends in state Finished. E_FAIL for a null path or list,
  // an empty list, a first edge without factory, or a support already in use. A null edge or one of
  // unknown orientation is fatal.
  HRESULT Initialize(VyrQelPath* path, VyrListPtrVyrCell* edges, double sag);
};
