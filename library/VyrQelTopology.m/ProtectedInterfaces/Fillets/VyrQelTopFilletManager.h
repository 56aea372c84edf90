// The recognised fillets of one topology, held by its algorithm layer: recognition, count and
// removal of the fillets that touch given faces.
#pragma once

#include "VyrResult.h"

class VyrQelListOfTopologicalObject;
class VyrQelTopManagerAlgorithms;

class VyrQelTopFilletManager
{
public:
  explicit VyrQelTopFilletManager(VyrQelTopManagerAlgorithms* algorithms);
  virtual ~VyrQelTopFilletManager();
  VyrQelTopFilletManager(const VyrQelTopFilletManager&) = delete;
  VyrQelTopFilletManager& operator=(const VyrQelTopFilletManager&) = delete;

  HRESULT Initialize();
  // mode 0 for streams older than format 3 or version-0 records, 1 otherwise.
  HRESULT Compute(int mode);
  int GetNbFillets() const;
  // Removes the fillets that touch the faces; count receives their number.
  HRESULT RemoveFrom(const VyrQelListOfTopologicalObject& faces, int& count);

private:
  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
  int _NumberOfFillets = 0;
};
