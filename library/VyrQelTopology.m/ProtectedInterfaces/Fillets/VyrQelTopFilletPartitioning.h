// The partitioning of the fillets of a topology: it activates fillet wires so that the fillets whose
// sizes the fillet rules ask for become domains of their own. Only what the topology building calls
// is declared here.
#pragma once

#include "VyrResult.h"

class VyrQelListOfTopologicalObject;
class VyrQelTopManagerAlgorithms;

class VyrQelTopFilletPartitioning
{
public:
  VyrQelTopFilletPartitioning() = default;
  VyrQelTopFilletPartitioning(const VyrQelTopFilletPartitioning&) = delete;
  VyrQelTopFilletPartitioning& operator=(const VyrQelTopFilletPartitioning&) = delete;
  virtual ~VyrQelTopFilletPartitioning() = default;

  // Reads the fillet rules for the domains given, or for the whole topology without them: S_OK when
  // there is work for Compute, S_FALSE without rule set or fillet rule, E_FAIL when a service is
  // missing.
  HRESULT Initialize(VyrQelTopManagerAlgorithms* algorithms, const VyrQelListOfTopologicalObject* domains);
  HRESULT Compute();

private:
  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
};
