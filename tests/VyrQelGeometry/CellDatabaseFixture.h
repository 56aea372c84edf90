// A body loaded into a fresh compact cell database, for the tests of the database and of its entry
// points.
#pragma once

#include "VyrBody.h"
#include "VyrQelBDTopoAttrb.h"
#include "VyrQelGeomOperators.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"

#include <vector>

// A body loaded into a fresh database.
struct Loaded
{
  explicit Loaded(VyrBody_var loadedBody, double smallEdgeFactor = 100.0) : body(loadedBody)
  {
    VyrQelPath* path = nullptr;
    if (FAILED(VyrQelPathFactory::BuildFromObject(body.operator->(), path)))
      return;
    definition = new VyrQelSupportDefinition(path, 0, nullptr);
    path->Release();
    operators.SetSmallEdgesTolerance(smallEdgeFactor);
    loaded = operators.AddBody(definition, nullptr);
  }
  ~Loaded()
  {
    if (definition)
      definition->Release();
  }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;

  std::vector<Attrb*> Records(int type) const
  {
    std::vector<Attrb*> records;
    for (Attrb* record = nullptr; operators.Next(type, record);)
      records.push_back(record);
    return records;
  }

  VyrBody_var body;
  VyrQelSupportDefinition* definition = nullptr;
  VyrQelGeomOperators operators;
  HRESULT loaded = E_FAIL;
};
