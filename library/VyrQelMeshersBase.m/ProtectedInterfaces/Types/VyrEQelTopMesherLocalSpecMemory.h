// The local specification of topology meshers: a studio specification keeps the topological objects
// it is given behind one geometry link, so that its support list holds a single path, the path to
// its link. Paths added later extend the link's list; removed ones leave it. Such a change takes the
// specification out of its specs manager (when it was registered), invalidates its computation and
// reloads it.
//
// What the link cannot resolve stays as given: the supports of a specification that is no studio
// specification, and paths to CAD cells or to other objects (a source mesh part).
#pragma once

#include "VyrEQelLocalSpecificationADP.h"

class VyrEQelTopMesherLocalSpecMemory : public VyrEQelLocalSpecificationADP
{
  VYR_DECLARE_CLASS(VyrEQelTopMesherLocalSpecMemory)

public:
  VyrEQelTopMesherLocalSpecMemory();
  ~VyrEQelTopMesherLocalSpecMemory() override;

  // E_INVALIDARG for no paths. A first path that ends on a geometry link is kept as given.
  HRESULT AddSupports(const char* name, const VyrQelListOfPath& paths) override;
  // An empty list empties the link's list; the link stays attached.
  HRESULT RemoveSupports(const char* name, const VyrQelListOfPath& paths) override;
};
