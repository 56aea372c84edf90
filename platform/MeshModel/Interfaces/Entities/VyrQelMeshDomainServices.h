// Services on mesh domains.
#pragma once

#include "VyrResult.h"

class VyrQelMeshDomain;

class VyrQelMeshDomainServices
{
public:
  // Freezes (1) or unfreezes (0) a domain. With `withElements` 1 the domain's elements take the same
  // state in the host's display (their work mark is left alone). E_INVALIDARG for a null domain,
  // S_FALSE when the domain already was in that state.
  static HRESULT SetFreezed(VyrQelMeshDomain* domain, int freezed, int withElements);
};
