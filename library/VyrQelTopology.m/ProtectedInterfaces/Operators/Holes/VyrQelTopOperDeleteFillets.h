// Operator 006: deletes the fillets that touch given faces, at building step 10. Every face of the
// record is an operand; a list with null entries is refused rather than recorded short.
#pragma once

#include "VyrQelTopOperator.h"

#include <memory>

class VyrQelListOfTopologicalObject;

class VyrQelTopOperDeleteFillets : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperDeleteFillets)

public:
  VyrQelTopOperDeleteFillets();
  ~VyrQelTopOperDeleteFillets() override;

  // Clones the list (none: no list, count 0).
  void SetFaces(const VyrQelListOfTopologicalObject* faces);
  int GetNumberOfDeletedFillets() const { return _NumberOfDeleted; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  std::unique_ptr<VyrQelListOfTopologicalObject> _Faces;
  int _NumberOfFaces = 0;
  int _NumberOfDeleted = 0;
};
