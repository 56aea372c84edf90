// The connectivities known to the mesh model, by name.
#pragma once

#include "VyrResult.h"

#include <span>
#include <string_view>

class VyrIQelConnectivity;

class VyrQelConnectivityServices
{
public:
  // "BAR" (also "BAR2"), "BAR3", "TR3", "TR6", "QD4", "QD8", "TE4", "TE10", "PY5", "PY13", "WE6",
  // "WE15", "HE8", "HE20"; null for any other name.
  static VyrIQelConnectivity* GetConnectivity(std::string_view name);
  // The same; E_INVALIDARG and null for an unknown name.
  static HRESULT GetConnectivity(std::string_view name, VyrIQelConnectivity*& connectivity);

  // The connectivity of a given dimension, corner count and order ("QD8" for 2, 4, 2); null if none.
  static VyrIQelConnectivity* FindConnectivity(int dimension, int cornerCount, int order);

  // Every connectivity, in the order of the list above.
  static std::span<VyrIQelConnectivity* const> GetAllConnectivities();
};
