/*
 * Builds a path from one object: the chain is the object it extends, if there is one, followed by
 * the object itself. A body or a cell also becomes the geometry the path designates. The caller
 * receives the new path and must release it.
 */
#include "VyrQelPathFactory.h"

#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrQelPath.h"

HRESULT VyrQelPathFactory::BuildFromObject(VyrBaseUnknown* object, VyrQelPath*& path)
{
  path = nullptr;
  if (!object)
    return E_INVALIDARG;
  auto* built = new VyrQelPath;
  if (VyrBaseUnknown* host = object->GetExtendedObject())
    built->AddObject(host);
  built->AddObject(object);
  // A path built on the geometry itself designates it.
  if (auto* body = dynamic_cast<VyrBody*>(object))
    built->SetBody(body);
  else if (auto* cell = dynamic_cast<VyrCell*>(object))
  {
    built->SetBody(cell->GetBody());
    built->SetCells({cell});
  }
  path = built;
  return S_OK;
}
